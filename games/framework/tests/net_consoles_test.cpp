// The two-console module fw_netpair on loopback, each console its own process with its own Memory
// Stick folder and settings: a room found, joined and played in both forms with the host's
// settings and seed on both consoles and identical per-frame digests; four consoles in two rooms
// with a refused third console and a killed one; a console whose wireless switch is off.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/pictures/png_reader.h"
#include "tools/headless/headless_run.h"

namespace {

namespace fs = std::filesystem;

// The main page's "マルチ" and the host-or-client page's choice as keys at fixed vertical blanks
// (nothing there waits on a partner), then pads that differ per console: runs of L, R, triangle and
// square (which the lobby does not read), and answers for the layer's communication-error dialogs.
// choiceAt: the vertical blank of the client's choice (a console that comes late to the lobby).
std::string ScriptOf(int n, const std::string& role, const std::string& extra = "", int choiceAt = 600) {
  static const char* const kButtons[] = {"ltrigger", "rtrigger triangle", "square", "triangle", "ltrigger square", "rtrigger", "triangle rtrigger"};
  std::ostringstream s;
  s << "answer message ok\nanswer message ok\nanswer message ok\n" << extra;
  s << "120-123 pad down\n160-163 pad circle\n";
  // The client chooses well after the host, so that the host's room is seen open and empty first.
  if (role == "host") s << "300-303 pad right\n340-343 pad circle\n";
  else s << choiceAt << "-" << choiceAt + 3 << " pad circle\n";
  for (int k = 0; k < 1200; ++k) {
    int first = 700 + k * 17 + n * 5;
    s << first << "-" << first + 5 + (k + n) % 7 << " pad " << kButtons[(k * 3 + n) % 7] << "\n";
  }
  return s.str();
}

class Console : public net_test::ConsoleProcess {
 public:
  // The first argument word is the role ("host" or "client"); clock: the consoles' shared clock
  // (net_test::ClockGroup), or none for a console alone.
  Console(const std::string& program, const fs::path& dir, int n, const std::vector<std::string>& args,
          const std::vector<std::string>& clock = {}, const std::string& extraScript = "", int choiceAt = 600)
      : ConsoleProcess(program, dir, n, ScriptOf(n, args.at(0), extraScript, choiceAt), Folder(dir, n) / "ms",
                       Words(args, clock)) {}

 private:
  // The console's own folder: its settings (the nickname) beside its Memory Stick folder.
  static fs::path Folder(const fs::path& dir, int n) {
    fs::path folder = dir / ("c" + std::to_string(n));
    fs::create_directories(folder / "ms");
    std::ofstream(folder / "settings.ini") << "nickname = PLAYER" << n << "\nclock = 2026-12-17 09:30:00\n";
    return folder;
  }
  static std::vector<std::string> Words(const std::vector<std::string>& args, const std::vector<std::string>& clock) {
    std::vector<std::string> words = {"--disc", FW_NETPAIR_DISC};
    for (auto& a : args) words.push_back("--argument"), words.push_back(a);
    words.insert(words.end(), clock.begin(), clock.end());
    return words;
  }
};

std::vector<std::string> Digests(const std::string& out) {
  std::vector<std::string> d;
  std::regex line("fw_netpair: play (\\d+) digest ([0-9a-f]{8})");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    d.push_back((*it)[1].str() + " " + (*it)[2].str());
  return d;
}

std::string Line(const std::string& out, const std::string& start) {
  std::smatch m;
  if (std::regex_search(out, m, std::regex("fw_netpair: " + start + "[^\n]*"))) return m.str();
  return "";
}

// A pixel of a lobby screenshot against a placeholder cell's colour, as drawn in white (1.0), in
// the unlit grey (0.7) or in the dark grey (0.4) of the unlit buttons and unselected rooms.
struct Probe {
  const char* what;
  int x, y;
  int cell;
  float tint;
};

std::uint32_t Tinted(int cell, float f) {
  const std::uint32_t rgb = tools::fwsheet::cellColour(cell);
  const auto c = [&](int shift) { return std::uint32_t(float(rgb >> shift & 0xFF) * f) << shift; };
  return c(16) | c(8) | c(0);
}

bool Near(const unsigned char* p, std::uint32_t rgb) { return headless::NearSum(p, headless::Rgb(rgb), 24); }

// The screenshot the console took when it first drew the named lobby state.
void ExpectScreen(const fs::path& ms, const std::string& shot, const std::vector<Probe>& probes) {
  const tools::pictures::RgbaImage image = tools::pictures::readRgbaPng((ms / (shot + ".png")).string());
  ASSERT_EQ(image.width, 480) << shot;
  ASSERT_EQ(image.height, 272) << shot;
  for (const Probe& p : probes) {
    const unsigned char* at = image.At(p.x, p.y);
    EXPECT_TRUE(Near(at, Tinted(p.cell, p.tint)))
        << shot << ": " << p.what << " at (" << p.x << ", " << p.y << ") wants cell " << p.cell << " x " << p.tint
        << ", got " << int(at[0]) << " " << int(at[1]) << " " << int(at[2]);
  }
}

// Screen positions (pixels) of the lobby: the host-or-client buttons at (112, 40) and (288, 40),
// the first room row's bar from (104, 84) with its row number at x 112 and 128 and players /
// maximum at x 152, 168 and 184 (y 88), the second row at y 124, the name box from (216, 124),
// START, KICK and BREAK at x 136, 232 and 328 (y 156). Each probe sits in a cell's corner, clear of
// its label.
void ExpectLobbyScreens(const fs::path& hostMs, const fs::path& clientMs) {
  using tools::fwsheet::kLobbyButtons;
  using tools::fwsheet::kLobbyChoice;
  using tools::fwsheet::kLobbyDigits;
  using tools::fwsheet::kLobbySlash;
  ExpectScreen(clientMs, "choice", {{"ENTER A ROOM lit", 114, 42, kLobbyChoice, 1.0f},
                                    {"SET UP A ROOM unlit", 290, 42, kLobbyChoice + 1, 0.7f}});
  ExpectScreen(hostMs, "host-alone",
               {{"SET UP A ROOM lit", 290, 42, kLobbyChoice + 1, 1.0f},
                {"ENTER A ROOM unlit", 114, 42, kLobbyChoice, 0.7f},
                {"room bar's left cap", 106, 86, 45, 1.0f},
                {"one player", 153, 89, kLobbyDigits + 1, 1.0f},
                {"slash", 169, 89, kLobbySlash, 1.0f},
                {"of two", 185, 89, kLobbyDigits + 2, 1.0f},
                {"START dark without a client", 138, 158, kLobbyButtons, 0.4f},
                {"KICK dark without a client", 234, 158, kLobbyButtons + 1, 0.4f},
                {"BREAK under the cursor", 330, 158, kLobbyButtons + 2, 1.0f},
                {"name box's left cap", 217, 126, 108, 1.0f}});
  ExpectScreen(hostMs, "host-client",
               {{"two players", 153, 89, kLobbyDigits + 2, 1.0f},
                {"START unlit with a client", 138, 158, kLobbyButtons, 0.7f},
                {"KICK unlit with a client", 234, 158, kLobbyButtons + 1, 0.7f},
                {"BREAK under the cursor", 330, 158, kLobbyButtons + 2, 1.0f}});
  ExpectScreen(clientMs, "client-list",
               {{"ENTER A ROOM lit", 114, 42, kLobbyChoice, 1.0f},
                {"selected row's bar", 106, 86, 45, 1.0f},
                {"row number 0", 113, 89, kLobbyDigits, 1.0f},
                {"row number 1", 129, 89, kLobbyDigits + 1, 1.0f},
                {"one player", 153, 89, kLobbyDigits + 1, 1.0f},
                {"of two", 185, 89, kLobbyDigits + 2, 1.0f},
                {"no second row (the screen's cell 34)", 106, 126, 34, 1.0f}});
  ExpectScreen(clientMs, "client-wait",
               {{"the joined room's bar", 106, 86, 45, 1.0f},
                {"row number 1", 129, 89, kLobbyDigits + 1, 1.0f},
                {"its name box", 217, 126, 108, 1.0f},
                {"no host buttons (the screen's cell 34)", 138, 158, 34, 1.0f}});
}

class FwNetConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fw_net_consoles_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 4)).c_str(),
           1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Dir(const std::string& name) {
    fs::create_directories(dir_ / name);
    return dir_ / name;
  }
  fs::path dir_;
};

// A host and a client play 600 frames; the pair's digests agree frame by frame.
void ExpectPairAgrees(Console& host, Console& client, const std::string& settings) {
  const std::string h = host.Out(), c = client.Out();
  EXPECT_EQ(Line(h, "play settings"), "fw_netpair: play settings " + settings) << h;
  EXPECT_EQ(Line(c, "play settings"), Line(h, "play settings")) << c;
  const auto hd = Digests(h), cd = Digests(c);
  EXPECT_EQ(hd.size(), 600u) << h;
  EXPECT_EQ(hd, cd);
  std::smatch m;
  for (const std::string* out : {&h, &c}) {
    ASSERT_TRUE(std::regex_search(*out, m, std::regex("pads differed in (\\d+) frames"))) << *out;
    EXPECT_GT(std::stoi(m[1]), 100) << "the two consoles' scripted pads reached the records";
  }
}

// Both forms at once: consoles 1 and 2 play shooting, 3 and 4 table tennis (their game
// identifiers keep the pairs apart).
TEST_F(FwNetConsoles, TwoConsoles) {
  struct Form {
    const char* program;
    const char* word;
    const char* settings;  // the host's settings as the play scene logs them, without the seed
    int host;              // the host's console number; its client has the next
  } forms[] = {
      {FW_NETPAIR_SHOOTING, "6501", "time 1 keys 25 18 1 length 0 difficulty 0", 1},
      {FW_NETPAIR_TABLESPIN, "3", "time 0 keys 0 0 0 length 1 difficulty 1", 3},
  };
  std::vector<std::unique_ptr<Console>> consoles;
  const std::vector<std::string> clock = net_test::ClockGroup(dir_, 4);
  for (const Form& f : forms) {
    const fs::path dir = Dir(fs::path(f.program).filename().string());
    consoles.push_back(std::make_unique<Console>(
        f.program, dir, f.host, std::vector<std::string>{"host", std::string("settings=") + f.word, "shots"}, clock));
    consoles.push_back(std::make_unique<Console>(f.program, dir, f.host + 1,
                                                 std::vector<std::string>{"client", "cancel", "shots"}, clock));
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const Form& f = forms[i];
    SCOPED_TRACE(f.program);
    Console& host = *consoles[2 * i];
    Console& client = *consoles[2 * i + 1];
    EXPECT_EQ(client.Wait(), 0) << client.Log();
    EXPECT_EQ(host.Wait(), 0) << host.Log();
    const std::string h = host.Log(), c = client.Log();
    EXPECT_NE(c.find("lobby: client sees the host start"), std::string::npos) << c;
    std::smatch seed;
    ASSERT_TRUE(std::regex_search(h, seed, std::regex("play settings .* seed ([0-9a-f]{8})"))) << h;
    EXPECT_NE(Line(c, "start settings"), Line(h, "start settings")) << "the client starts from its own settings";
    ExpectPairAgrees(host, client, std::string(f.settings) + " seed " + seed[1].str());
    EXPECT_NE(h.find("net message: ＣＬＩＥＮＴがキャンセルしました。"), std::string::npos) << h;
    EXPECT_NE(h.find("ticker \"ＣＬＩＥＮＴがキャンセルしました。\""), std::string::npos) << h;
    for (const char* shot : {"fw_netpair: shot choice", "fw_netpair: shot host-alone", "fw_netpair: shot host-client"})
      EXPECT_NE(h.find(shot), std::string::npos) << h;
    for (const char* shot : {"fw_netpair: shot choice", "fw_netpair: shot client-list", "fw_netpair: shot client-wait"})
      EXPECT_NE(c.find(shot), std::string::npos) << c;
    const fs::path dir = dir_ / fs::path(f.program).filename();
    ExpectLobbyScreens(dir / ("c" + std::to_string(f.host)) / "ms", dir / ("c" + std::to_string(f.host + 1)) / "ms");
  }
}

// Consoles 1 and 2 form room A; console 3 is refused by A and then hosts room B, which console 4
// joins. Both pairs play with identical digests; console 2 is killed and console 1 reports the
// lost link and returns to the title while B plays on. All four share one clock; the late comers
// come at fixed moments of it: console 2 enters the lobby after console 3 has seen room A open,
// console 3 asks to join only once console 2 is in A, console 4 enters once A plays.
TEST_F(FwNetConsoles, FourConsoles) {
  const fs::path dir = Dir("four");
  const std::string program = FW_NETPAIR_SHOOTING;
  const std::vector<std::string> clock = net_test::ClockGroup(dir, 4);
  // The moments are vertical blanks of the shared clock (the lobby's frames take two each), kept
  // a few dozen blanks apart: a lobby frame with a linked room costs the group many epochs, so
  // every frame of waiting shows in the run's time. Console 3 lists room A about 50 blanks after
  // its choice, console 2 is in A about 40 after its own; console 3 asks 100 blanks after its
  // listing, is refused at once, and needs about 370 blanks to be back on the host-or-client page
  // and open room B; console 1 holds A 100 blanks past console 2's coming. A choice falls between
  // the console's scripted runs of other buttons (ScriptOf), which would mask its circle.
  Console c1(program, dir, 1, {"host", "settings=6501", "hold=50", "frames=1500"}, clock);
  Console c3(program, dir, 3, {"client", "await=50", "then-host", "settings=1"}, clock, "", 400);
  Console c2(program, dir, 2, {"client", "frames=1500"}, clock, "", 440);
  Console c4(program, dir, 4, {"client", "cancel"}, clock, "", 968);
  ASSERT_TRUE(c3.WaitFor("fw_netpair: setting up a room of its own", 120)) << c3.Log();
  const std::string refused = c3.Log();
  EXPECT_LT(refused.find("fw_netpair: a room is listed"), refused.find("lobby: client state 8")) << refused;
  EXPECT_NE(refused.find("lobby: client state 8"), std::string::npos) << refused;
  EXPECT_NE(refused.find("ticker \"定員オーバーです。参加できませんでした。\""), std::string::npos) << refused;
  for (Console* c : {&c1, &c2}) ASSERT_TRUE(c->WaitFor("fw_netpair: play 600 digest", 180)) << c->Log();
  c2.Kill();
  EXPECT_EQ(c1.Wait(), 0) << c1.Log();
  const std::string one = c1.Log();
  EXPECT_NE(one.find("net message: 通信エラーが発生しました。"), std::string::npos) << one;
  EXPECT_NE(one.find("fw_netpair: back to the title"), std::string::npos) << one;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(one, m, std::regex("watchdog after (\\d+) held passes"))) << one;
  EXPECT_LE(std::stoi(m[1]), 150 + 31) << "within the layer's loss limit and the watchdog's count";
  std::vector<std::string> a1 = Digests(c1.Out()), a2 = Digests(c2.Out());
  ASSERT_GE(a1.size(), 600u);
  ASSERT_GE(a2.size(), 600u);
  a1.resize(600);
  a2.resize(600);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(c4.Wait(), 0) << c4.Log();
  EXPECT_EQ(c3.Wait(), 0) << c3.Log();
  const std::string three = c3.Out();
  std::smatch seed;
  ASSERT_TRUE(std::regex_search(three, seed, std::regex("play settings .* seed ([0-9a-f]{8})"))) << c3.Log();
  ExpectPairAgrees(c3, c4, "time 1 keys 0 0 0 length 0 difficulty 0 seed " + seed[1].str());
}

TEST_F(FwNetConsoles, NoWireless) {
  const fs::path dir = Dir("nowireless");
  Console host(FW_NETPAIR_SHOOTING, dir, 1, {"host"}, {}, "1 wlan-off\n");
  EXPECT_EQ(host.Wait(), 0) << host.Log();
  const std::string h = host.Log();
  EXPECT_NE(h.find("net message: 通信接続に失敗しました。"), std::string::npos) << h;
  EXPECT_NE(h.find("ticker \"通信接続に失敗しました。\""), std::string::npos) << h;
  EXPECT_NE(h.find("fw_netpair: lobby back on the host-or-client page"), std::string::npos) << h;
}

}  // namespace
