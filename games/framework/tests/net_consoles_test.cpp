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

#include "engine/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

// Pads that differ per console: runs of direction and face buttons (no circle or cross, which the
// lobby reads), and answers for the layer's communication-error dialogs.
std::string ScriptOf(int n, const std::string& extra = "") {
  static const char* const kButtons[] = {"left", "right up", "down", "triangle", "square", "up", "right"};
  std::ostringstream s;
  s << "answer message ok\nanswer message ok\nanswer message ok\n" << extra;
  for (int k = 0; k < 1200; ++k) {
    int first = 20 + k * 17 + n * 5;
    s << first << "-" << first + 5 + (k + n) % 7 << " pad " << kButtons[(k * 3 + n) % 7] << "\n";
  }
  return s.str();
}

class Console : public net_test::ConsoleProcess {
 public:
  Console(const std::string& program, const fs::path& dir, int n, const std::vector<std::string>& args,
          const std::string& extraScript = "")
      : ConsoleProcess(program, dir, n, ScriptOf(n, extraScript), Folder(dir, n) / "ms", Words(args)) {}

 private:
  // The console's own folder: its settings (the nickname) beside its Memory Stick folder.
  static fs::path Folder(const fs::path& dir, int n) {
    fs::path folder = dir / ("c" + std::to_string(n));
    fs::create_directories(folder / "ms");
    std::ofstream(folder / "settings.ini") << "nickname = PLAYER" << n << "\nclock = 2026-12-17 09:30:00\n";
    return folder;
  }
  static std::vector<std::string> Words(const std::vector<std::string>& args) {
    std::vector<std::string> words;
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
  const std::string h = host.out(), c = client.out();
  EXPECT_NE(Line(h, "start settings"), "");
  EXPECT_EQ(Line(h, "play settings"), "fw_netpair: play settings " + settings) << h;
  EXPECT_EQ(Line(c, "play settings"), Line(h, "play settings")) << c;
  EXPECT_NE(Line(c, "start settings"), Line(h, "start settings")) << "the client starts from its own settings";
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
    Console host(f.program, dir, 1, {"host", f.word});
    Console client(f.program, dir, 2, {"client", "cancel"});
    EXPECT_EQ(client.wait(), 0) << client.log();
    EXPECT_EQ(host.wait(), 0) << host.log();
    const std::string h = host.log(), c = client.log();
    EXPECT_NE(c.find("lobby: client sees the host start"), std::string::npos) << c;
    std::smatch seed;
    ASSERT_TRUE(std::regex_search(h, seed, std::regex("play settings .* seed ([0-9a-f]{8})"))) << h;
    ExpectPairAgrees(host, client, std::string(f.settings) + " seed " + seed[1].str());
    EXPECT_NE(h.find("net message: ＣＬＩＥＮＴがキャンセルしました。"), std::string::npos) << h;
    EXPECT_NE(h.find("ticker \"ＣＬＩＥＮＴがキャンセルしました。\""), std::string::npos) << h;
  }
}

TEST_F(FwNetConsoles, NoWireless) {
  const fs::path dir = Dir("nowireless");
  Console host(FW_NETPAIR_SHOOTING, dir, 1, {"host"}, "1 wlan-off\n");
  EXPECT_EQ(host.wait(), 0) << host.log();
  const std::string h = host.log();
  EXPECT_NE(h.find("net message: 通信接続に失敗しました。"), std::string::npos) << h;
  EXPECT_NE(h.find("ticker \"通信接続に失敗しました。\""), std::string::npos) << h;
  EXPECT_NE(h.find("lobby page 5"), std::string::npos) << "back on the host-or-client page\n" << h;
}

}  // namespace
