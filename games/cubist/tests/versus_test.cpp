// The cube puzzle between consoles on loopback, each console its own process of the installed
// module with its own input script, Memory Stick folder and nickname: the host's room found and
// joined, the start value shared, the same questions and pads frame by frame, a loser and a
// winner, a guest taken away in play, and a start with "MULTI PLAY" and the wireless switch off.
// The consoles' lobbies run in real time, so the tests wait for logged states, never for frames.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

// The menus before the lobby run in virtual time, so their presses sit at fixed frames: the top
// menu's MULTI MODE, then HOST (or SEARCH), then the mode menu's START. In the lobby and the game
// the host presses CIRCLE every 20 frames (START once it may, CIRCLE on the result); a guest holds
// DOWN and SQUARE (it walks to the front edge and hurries its cubes out) and presses CIRCLE every
// 30 frames (the join, then its marks).
std::string HostScript(int circleFrom = 800) {
  std::string s = "answer message yes\nanswer message ok\nanswer message ok\nanswer message ok\n"
                  "200-203 pad down\n240-243 pad circle\n400-403 pad circle\n560-563 pad circle\n";
  for (int f = circleFrom; f < 20000; f += 20) s += std::to_string(f) + "-" + std::to_string(f + 3) + " pad circle\n";
  return s;
}

std::string GuestScript() {
  std::string s = "answer message yes\nanswer message ok\nanswer message ok\nanswer message ok\n"
                  "200-203 pad down\n240-243 pad circle\n380-383 pad down\n420-423 pad circle\n"
                  "580-583 pad circle\n800-20000 pad down square\n";
  for (int f = 800; f < 20000; f += 30) s += std::to_string(f) + "-" + std::to_string(f + 3) + " pad down square circle\n";
  return s;
}

class Console : public net_test::ConsoleProcess {
 public:
  // clock: the consoles' shared clock (net_test::ClockGroup), or none to follow real time.
  Console(const fs::path& dir, int n, const std::string& script, const std::string& argument = "RETURN",
          const std::vector<std::string>& clock = {})
      : ConsoleProcess(CUBIST_EXECUTABLE, dir, n, script, Folder(dir, n) / "ms", Words(argument, clock)),
        ms_(dir / ("c" + std::to_string(n)) / "ms") {}
  bool SavedAnything() const {
    if (!fs::exists(ms_)) return false;
    for (const auto& e : fs::recursive_directory_iterator(ms_))
      if (e.path().filename() == "DATA.BIN") return true;
    return false;
  }
  std::string Line(const std::string& pattern) const {
    std::smatch m;
    const std::string log = Log();
    return std::regex_search(log, m, std::regex(pattern)) ? m.str() : "";
  }
  // The frame digests of the lockstep, by net frame.
  std::map<int, std::string> Frames() const {
    std::map<int, std::string> frames;
    const std::string log = Log();
    const std::regex line("cubist: net frame (\\d+) pads ([0-9a-f]{8})");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
      frames[std::stoi((*it)[1])] = (*it)[2];
    return frames;
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> q;
    const std::string log = Log();
    const std::regex line("cubist: player \\d question \\d+");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
      q.push_back(it->str());
    return q;
  }
  // Waits until the log holds `text` at least n times (polling as WaitForLog does).
  bool WaitForCount(const std::string& text, int n, int seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Count(text) < n && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Count(text) >= n;
  }
  int Count(const std::string& text) const {
    const std::string log = Log();
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

 private:
  static fs::path Folder(const fs::path& dir, int n) {
    const fs::path folder = dir / ("c" + std::to_string(n));
    fs::create_directories(folder / "ms");
    std::ofstream(folder / "settings.ini") << "nickname = CONSOLE" << n << "\n";
    return folder;
  }
  static std::vector<std::string> Words(const std::string& argument, const std::vector<std::string>& clock) {
    std::vector<std::string> words = {"--disc", CUBIST_DISC, "--frames", "40000", "--argument", argument};
    words.insert(words.end(), clock.begin(), clock.end());
    return words;
  }
  fs::path ms_;
};

class Versus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cubist_versus_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const int base = net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 4);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

constexpr int kWait = 120;  // seconds a logged state may take to come, under load

TEST_F(Versus, TwoConsoles) {
  Console host(dir_, 1, HostScript(), "RETURN", net_test::ClockGroup(dir_, 2));
  Console guest(dir_, 2, GuestScript(), "RETURN", net_test::ClockGroup(dir_, 2));
  ASSERT_TRUE(guest.WaitForLog("cubist: room 0 listed", kWait)) << guest.Log();
  EXPECT_NE(guest.Line("cubist: room 0 listed: [^\n]*"), "") << guest.Log();
  EXPECT_EQ(guest.Line("cubist: room 0 listed: [^\n]*"), "cubist: room 0 listed: CONSOLE1 EASY STAGE 1/3");
  for (Console* c : {&host, &guest})
    ASSERT_TRUE(c->WaitForLog("cubist: versus result left", kWait)) << c->Log();
  // Back on the top menu after the result, not on the mode menu.
  for (Console* c : {&host, &guest}) ASSERT_TRUE(c->WaitForLog("left\ncubist: top menu", kWait)) << c->Log();
  host.Kill();
  guest.Kill();
  const std::string h = host.Log(), g = guest.Log();

  // The host's cursor reached START before the start; the start value is odd and reached both.
  EXPECT_LT(h.find("cubist: host lobby cursor on START"), h.find("cubist: host starts with 2 players")) << h;
  std::smatch start;
  ASSERT_TRUE(std::regex_search(h, start, std::regex("host starts with 2 players, start value (\\d+)"))) << h;
  const int value = std::stoi(start[1]);
  EXPECT_EQ(value & 1, 1);
  const std::string setUp = "cubist: net game stage 9 seed " + std::to_string(value) + " players 2 local ";
  EXPECT_NE(h.find(setUp + "0"), std::string::npos) << h;
  EXPECT_NE(g.find(setUp + "1"), std::string::npos) << g;
  EXPECT_NE(g.find("cubist: guest joined as member 1"), std::string::npos) << g;

  // The same questions, and every frame's pads the same on both consoles.
  EXPECT_GE(host.Questions().size(), 2u);
  EXPECT_EQ(host.Questions(), guest.Questions());
  const auto hf = host.Frames(), gf = guest.Frames();
  int common = 0;
  for (const auto& [frame, digest] : hf) {
    auto it = gf.find(frame);
    if (it == gf.end()) continue;
    ++common;
    EXPECT_EQ(it->second, digest) << "net frame " << frame;
  }
  EXPECT_GT(common, 200);

  EXPECT_NE(h.find("cubist: versus result WIN"), std::string::npos) << h;
  EXPECT_NE(g.find("cubist: versus result LOSE"), std::string::npos) << g;
  EXPECT_FALSE(host.SavedAnything());
  EXPECT_FALSE(guest.SavedAnything());
}

// Three consoles: the host waits until both guests are in (its CIRCLE comes late enough), starts
// with three members, every console sets up the same three-player game with its own slot, and all
// three draw the same questions and pads; the two guests fall, the host wins.
TEST_F(Versus, ThreeConsoles) {
  Console host(dir_, 1, HostScript(1100), "RETURN", net_test::ClockGroup(dir_, 3));
  Console one(dir_, 2, GuestScript(), "RETURN", net_test::ClockGroup(dir_, 3));
  Console two(dir_, 3, GuestScript(), "RETURN", net_test::ClockGroup(dir_, 3));
  for (Console* c : {&host, &one, &two})
    ASSERT_TRUE(c->WaitForLog("cubist: versus result left", kWait)) << c->Log();
  for (Console* c : {&host, &one, &two}) c->Kill();
  std::smatch start;
  const std::string h = host.Log();
  ASSERT_TRUE(std::regex_search(h, start, std::regex("host starts with 3 players, start value (\\d+)"))) << h;
  const std::string setUp = "cubist: net game stage 9 seed " + start[1].str() + " players 3 local ";
  EXPECT_NE(h.find(setUp + "0"), std::string::npos) << h;
  std::string locals;
  for (Console* c : {&one, &two}) {
    const std::string line = c->Line(setUp + "\\d");
    ASSERT_NE(line, "") << c->Log();
    locals += line.back();
  }
  std::sort(locals.begin(), locals.end());
  EXPECT_EQ(locals, "12") << "the guests are members 1 and 2";
  EXPECT_GE(host.Questions().size(), 3u);
  const auto hf = host.Frames();
  for (Console* c : {&one, &two}) {
    EXPECT_EQ(c->Questions(), host.Questions());
    int common = 0;
    for (const auto& [frame, digest] : c->Frames()) {
      auto it = hf.find(frame);
      if (it == hf.end()) continue;
      ++common;
      EXPECT_EQ(it->second, digest) << "net frame " << frame;
    }
    EXPECT_GT(common, 200);
    EXPECT_NE(c->Log().find("cubist: versus result LOSE"), std::string::npos);
  }
  EXPECT_NE(h.find("cubist: versus result WIN"), std::string::npos) << h;
}

// The host's removal question opens on NO and CIRCLE on NO only closes it; YES removes the guest,
// whose lobby shows the removed message and stays in the room list (it joins again); with no guest
// left CROSS opens the host's cancel question; the guest's CROSS withdraws its join.
TEST_F(Versus, KickAndWithdraw) {
  // The host, in cycles: UP UP to seat 1, CIRCLE (question on NO), CIRCLE (closes), CIRCLE, LEFT
  // (YES), CIRCLE (removes), CROSS (cancel question when no guest is left), CROSS (closes it). Before a
  // guest has joined only the two CROSS act.
  std::string host = "answer message yes\n200-203 pad down\n240-243 pad circle\n400-403 pad circle\n"
                     "560-563 pad circle\n";
  static const char* const kCycle[9] = {"up", "up", "circle", "circle", "circle", "left", "circle", "cross", "cross"};
  for (int base = 1100; base < 1500; base += 100)
    for (int k = 0; k < 9; ++k)
      host += std::to_string(base + 8 * k) + "-" + std::to_string(base + 8 * k + 3) + " pad " + kCycle[k] + "\n";
  std::string guest = "answer message yes\n200-203 pad down\n240-243 pad circle\n380-383 pad down\n"
                      "420-423 pad circle\n580-583 pad circle\n";
  for (int f = 800; f < 1700; f += 30) guest += std::to_string(f) + "-" + std::to_string(f + 3) + " pad circle\n";
  for (int f = 1900; f < 2100; f += 40) guest += std::to_string(f) + "-" + std::to_string(f + 3) + " pad cross\n";
  Console h(dir_, 1, host, "RETURN", net_test::ClockGroup(dir_, 2));
  Console g(dir_, 2, guest, "RETURN", net_test::ClockGroup(dir_, 2));
  ASSERT_TRUE(h.WaitForLog("cubist: host removed guest seat 1", kWait)) << h.Log();
  ASSERT_TRUE(g.WaitForLog("cubist: guest lobby join lost (message 1)", kWait)) << g.Log();
  ASSERT_TRUE(g.WaitForCount("cubist: guest joined as member 1", 2, kWait)) << "back in the room list\n" << g.Log();
  ASSERT_TRUE(g.WaitForLog("cubist: guest withdrew its join", kWait)) << g.Log();
  ASSERT_TRUE(g.WaitForLog("cubist: lobby left; back to the mode menu", kWait)) << g.Log();
  h.Kill();
  g.Kill();
  const std::string hl = h.Log();
  const std::size_t open = hl.find("cubist: host removal question open on NO");
  ASSERT_NE(open, std::string::npos) << hl;
  EXPECT_LT(open, hl.find("cubist: host removal question closed on NO")) << hl;
  EXPECT_LT(hl.find("cubist: host removal question closed on NO"), hl.find("cubist: host removed guest seat 1"));
  EXPECT_NE(hl.find("cubist: host cancel question open", hl.find("cubist: host removed guest seat 1")),
            std::string::npos)
      << "the cancel path after the last guest left\n" << hl;
  EXPECT_EQ(hl.find("cubist: host starts"), std::string::npos);
}

// A guest taken away in play: the host's game ends with result 5 and its menus come back.
TEST_F(Versus, GuestLostEndsGame) {
  Console host(dir_, 1, HostScript());
  Console guest(dir_, 2, GuestScript());
  for (Console* c : {&host, &guest})
    ASSERT_TRUE(c->WaitForLog("cubist: start synchronisation done", kWait)) << c->Log();
  ASSERT_TRUE(host.WaitForLog("cubist: net frame 30 ", kWait)) << host.Log();
  guest.Kill();
  ASSERT_TRUE(host.WaitForLog("cubist: net game ended (result 5)", kWait)) << host.Log();
  EXPECT_TRUE(host.WaitForCount("cubist: top menu", 2, kWait)) << host.Log();
  host.Kill();
  EXPECT_EQ(host.Log().find("cubist: versus result"), std::string::npos) << "no result after a lost game";
  EXPECT_FALSE(host.SavedAnything());
}

// Started with "MULTI PLAY" the HOST row cannot be reached (the role menu opens on SEARCH and UP
// wraps to QUIT); with the wireless switch off the set-up answers 9 and the mode menu returns.
TEST_F(Versus, MultiPlayOnlySearch) {
  // The top menu opens on MULTI MODE after the opening movie; CIRCLE, then UP twice on the role menu (SEARCH to QUIT and
  // back to SEARCH: HOST would have taken the first UP and QUIT the second), CIRCLE, the mode
  // menu's START with the switch off.
  const std::string script = "answer message ok\nanswer message ok\n"
                             "60 wlan-off\n800-803 pad circle\n960-963 pad up\n1000-1003 pad up\n"
                             "1040-1043 pad circle\n1200-1203 pad circle\n";
  Console console(dir_, 1, script, "MULTI PLAY");
  ASSERT_TRUE(console.WaitForLog("cubist: lobby left; back to the mode menu", kWait)) << console.Log();
  console.Kill();
  const std::string log = console.Log();
  EXPECT_NE(log.find("cubist: net set-up as guest failed (9)"), std::string::npos) << log;
  EXPECT_EQ(log.find("as host"), std::string::npos) << log;
}

}  // namespace
