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

namespace {

namespace fs = std::filesystem;

// The main page's "マルチ" and the host-or-client page's choice as keys at fixed vertical blanks
// (nothing there waits on a partner), then pads that differ per console: runs of L, R, triangle and
// square (which the lobby does not read), and answers for the layer's communication-error dialogs.
std::string ScriptOf(int n, const std::string& role, const std::string& extra = "") {
  static const char* const kButtons[] = {"ltrigger", "rtrigger triangle", "square", "triangle", "ltrigger square", "rtrigger", "triangle rtrigger"};
  std::ostringstream s;
  s << "answer message ok\nanswer message ok\nanswer message ok\n" << extra;
  s << "120-123 pad down\n160-163 pad circle\n";
  if (role == "host") s << "300-303 pad right\n";
  s << "340-343 pad circle\n";
  for (int k = 0; k < 1200; ++k) {
    int first = 400 + k * 17 + n * 5;
    s << first << "-" << first + 5 + (k + n) % 7 << " pad " << kButtons[(k * 3 + n) % 7] << "\n";
  }
  return s.str();
}

class Console : public net_test::ConsoleProcess {
 public:
  // The first argument word is the role ("host" or "client").
  Console(const std::string& program, const fs::path& dir, int n, const std::vector<std::string>& args,
          const std::string& extraScript = "")
      : ConsoleProcess(program, dir, n, ScriptOf(n, args.at(0), extraScript), Folder(dir, n) / "ms", Words(args)) {}

 private:
  // The console's own folder: its settings (the nickname) beside its Memory Stick folder.
  static fs::path Folder(const fs::path& dir, int n) {
    fs::path folder = dir / ("c" + std::to_string(n));
    fs::create_directories(folder / "ms");
    std::ofstream(folder / "settings.ini") << "nickname = PLAYER" << n << "\nclock = 2026-12-17 09:30:00\n";
    return folder;
  }
  static std::vector<std::string> Words(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--disc", FW_NETPAIR_DISC};
    for (auto& a : args) words.push_back("--argument"), words.push_back(a);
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

TEST_F(FwNetConsoles, TwoConsoles) {
  struct Form {
    const char* program;
    const char* word;
    const char* settings;  // the host's settings as the play scene logs them, without the seed
  } forms[] = {
      {FW_NETPAIR_SHOOTING, "6501", "time 1 keys 25 18 1 length 0 difficulty 0"},
      {FW_NETPAIR_TABLESPIN, "3", "time 0 keys 0 0 0 length 1 difficulty 1"},
  };
  for (const Form& f : forms) {
    const fs::path dir = Dir(fs::path(f.program).filename().string());
    Console host(f.program, dir, 1, {"host", std::string("settings=") + f.word, "shots"});
    Console client(f.program, dir, 2, {"client", "cancel", "shots"});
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
  }
}

// Consoles 1 and 2 form room A; console 3 is refused by A and then hosts room B, which console 4
// joins. Both pairs play with identical digests; console 2 is killed and console 1 reports the
// lost link and returns to the title while B plays on.
TEST_F(FwNetConsoles, FourConsoles) {
  const fs::path dir = Dir("four");
  const std::string program = FW_NETPAIR_SHOOTING;
  // Console 3 finds room A while it is open and asks to join once console 2 is in it.
  Console c1(program, dir, 1, {"host", "settings=6501", "hold=900", "frames=1500"});
  Console c3(program, dir, 3, {"client", "await-go", "then-host", "settings=1"});
  ASSERT_TRUE(c3.WaitFor("fw_netpair: a room is listed", 120)) << c3.Log();
  Console c2(program, dir, 2, {"client", "frames=1500"});
  ASSERT_TRUE(c1.WaitFor("fw_netpair: a client is in the room", 120)) << c1.Log();
  std::ofstream(dir / "c3" / "ms" / "go") << "go\n";
  ASSERT_TRUE(c3.WaitFor("fw_netpair: setting up a room of its own", 120)) << c3.Log();
  const std::string refused = c3.Log();
  EXPECT_NE(refused.find("lobby: client state 8"), std::string::npos) << refused;
  EXPECT_NE(refused.find("ticker \"定員オーバーです。参加できませんでした。\""), std::string::npos) << refused;
  ASSERT_TRUE(c1.WaitFor("fw_netpair: play settings", 120)) << c1.Log();
  Console c4(program, dir, 4, {"client", "cancel"});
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
  Console host(FW_NETPAIR_SHOOTING, dir, 1, {"host"}, "1 wlan-off\n");
  EXPECT_EQ(host.Wait(), 0) << host.Log();
  const std::string h = host.Log();
  EXPECT_NE(h.find("net message: 通信接続に失敗しました。"), std::string::npos) << h;
  EXPECT_NE(h.find("ticker \"通信接続に失敗しました。\""), std::string::npos) << h;
  EXPECT_NE(h.find("fw_netpair: lobby back on the host-or-client page"), std::string::npos) << h;
}

}  // namespace
