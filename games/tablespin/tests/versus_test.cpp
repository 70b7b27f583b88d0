// Two consoles on loopback, each its own process of the installed module: the host sets "３ゲーム"
// and "難しい" and opens a room, the client joins and plays by the host's settings from the far
// end, on one virtual clock. A whole match to its result: the same digest every frame, the same
// points, each replayed by the rules, the hit sparks asked for at every hit; a match the host quits
// from the pause menu. Both consoles end back at the title with their streaks unchanged. A start
// the host cancels with cross is reported to the client as the host's cancel.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "games/tablespin/tests/ts_replay.h"
#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMatchFrames = 12600;  // vertical blanks each console runs: the match ends near 11700
constexpr int kQuitFrames = 6600;    // the same, for the match the host quits
constexpr int kPlayFrom = 2600;      // vertical blank of the first in-play press

// Keys at vertical blanks, each held for three, after the answers: yes to going on without save
// data at start-up, then the layer's error dialogs.
std::string Script(const std::vector<std::pair<int, const char*>>& keys) {
  std::ostringstream s;
  s << "answer message yes\nanswer message ok\nanswer message ok\nanswer message ok\n";
  for (const auto& [at, key] : keys) s << at << "-" << at + 3 << " pad " << key << "\n";
  return s.str();
}

// Title "始める"; "設定": "３ゲーム" and "難しい"; back, "マルチ", "SET UP A ROOM"; START once the
// client is in. In play triangle every 160 vertical blanks: 1P's toss falls (77 frames) before
// the next press, so the host loses its serves, and it swings at 2P's balls when it happens to.
// quitAt: where START, down and circle quit from the pause menu (0: never).
std::string HostScript(int pressesTo, int quitAt) {
  std::vector<std::pair<int, const char*>> keys = {
      {400, "circle"}, {600, "down"},  {640, "down"},   {680, "circle"},  {760, "circle"},
      {860, "circle"}, {920, "down"},  {960, "circle"}, {1020, "down"},   {1060, "circle"}, {1120, "cross"},
      {1200, "up"},    {1240, "circle"}, {1320, "right"}, {1360, "circle"}, {2400, "down"},  {2440, "circle"}};
  for (int at = kPlayFrom; at < pressesTo; at += 160) keys.push_back({at, "triangle"});
  if (quitAt > 0) {
    keys.push_back({quitAt, "start"});
    keys.push_back({quitAt + 100, "down"});
    keys.push_back({quitAt + 200, "circle"});
  }
  return Script(keys);
}

// Title "始める", "マルチ", "ENTER A ROOM", the host's room. In play triangle twice 48 frames apart
// and again 52 frames on: a toss and its hit inside the serve window (44..56 frames of the toss),
// so 2P serves in; the same presses swing at 1P's balls.
std::string ClientScript(int pressesTo) {
  std::vector<std::pair<int, const char*>> keys = {
      {400, "circle"}, {600, "down"}, {640, "circle"}, {1700, "circle"}, {1900, "circle"}};
  for (int at = kPlayFrom; at < pressesTo; at += 200) {
    keys.push_back({at, "triangle"});
    keys.push_back({at + 96, "triangle"});
  }
  return Script(keys);
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Digests(const std::string& log) {
  std::vector<std::string> d;
  std::regex line("tablespin digest ([0-9a-f]{8})");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    d.push_back((*it)[1].str());
  return d;
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every hit asks for a spark just before its trace ("swing S loser L ball X Y Z"): "pt_chk1 0" and
// "pt_chk2" with the side of the ball's depth when no spark lives, "pt_chk1 1" alone when one
// does. Returns the sparks made.
int CheckSparkRequests(const std::string& log) {
  const std::vector<std::string> lines = Lines(log);
  int made = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float z = 0;
    if (std::sscanf(lines[i].c_str(), "swing %*d loser %*d ball %*f %*f %f", &z) != 1) continue;
    const std::string at = "before line " + std::to_string(i + 1) + ": " + lines[i];
    if (i >= 1 && lines[i - 1] == "pt_chk1 1") continue;
    if (i < 2) {
      ADD_FAILURE() << at;
      continue;
    }
    EXPECT_EQ(lines[i - 2], "pt_chk1 0") << at;
    EXPECT_EQ(lines[i - 1], z > 0 ? "pt_chk2 1" : "pt_chk2 0") << at;
    ++made;
  }
  return made;
}

// Two consoles run together for a number of vertical blanks, then their logs and saves checked.
class TsVersus : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Run(int frames, const std::string& hostScript, const std::string& clientScript) {
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 4)).c_str(), 1);
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, 2);
    std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
    for (int n : {1, 2}) {
      std::vector<std::string> words = {"--disc",   TABLESPIN_DISC, "--argument", "NORMAL",
                                        "--frames", std::to_string(frames),
                                        "--log",    (dir_ / ("log" + std::to_string(n) + ".txt")).string()};
      words.insert(words.end(), clock.begin(), clock.end());
      fs::create_directories(dir_ / ("ms" + std::to_string(n)));
      consoles.push_back(std::make_unique<net_test::ConsoleProcess>(TABLESPIN_MODULE, dir_, n,
                                                                    n == 1 ? hostScript : clientScript,
                                                                    dir_ / ("ms" + std::to_string(n)), words));
    }
    for (auto& c : consoles) EXPECT_EQ(c->Wait(), 0) << c->Log();
    host_ = Read(dir_ / "log1.txt");
    client_ = Read(dir_ / "log2.txt");
  }

  // Both played by the host's settings (the client's own difficulty is "易しい") with equal digests
  // every frame, left the match for the title and kept the host's settings, their streaks none.
  void CheckBothConsoles(std::size_t minFrames) {
    EXPECT_NE(host_.find("tablespin match mode 11 length 0 difficulty 1 camera 0"), std::string::npos) << host_;
    EXPECT_NE(client_.find("tablespin match mode 12 length 0 difficulty 1 camera 1"), std::string::npos) << client_;
    const std::vector<std::string> h = Digests(host_), c = Digests(client_);
    EXPECT_GT(h.size(), minFrames);
    EXPECT_EQ(h, c);
    const unsigned char expect[24] = {0, 0, 0, 0, 1, 0, 0, 0};
    for (int n : {1, 2}) {
      const std::string& log = n == 1 ? host_ : client_;
      const std::size_t over = log.find("tablespin match over, streak 0");
      ASSERT_NE(over, std::string::npos) << "console " << n;
      EXPECT_NE(log.find("vlibSoundPlay bgm 0", over), std::string::npos) << "back to the title's music";
      const std::string data = Read(dir_ / ("ms" + std::to_string(n)) / "PSP/SAVEDATA/QRTZ40029-10/DATA.BIN");
      EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(expect), 24)) << "console " << n;
    }
  }

  const fs::path dir_ = fs::temp_directory_path() / ("tablespin_versus_" + std::to_string(getpid()));
  std::string host_, client_;
};

TEST_F(TsVersus, TwoConsoles) {
  Run(kMatchFrames, HostScript(kMatchFrames, 0), ClientScript(kMatchFrames));
  CheckBothConsoles(4000);
  std::vector<std::string> scores[2];
  for (int n : {0, 1}) {
    const std::string& log = n == 0 ? host_ : client_;
    SCOPED_TRACE(n == 0 ? "host" : "client");
    std::istringstream in(log);
    const TsLoggedMatch match = tsReadLoggedMatch(in);
    const TsReplay replay = tsReplayPoints(match.points);
    for (const std::string& fault : replay.faults) ADD_FAILURE() << fault;
    // The host loses its serves to the falling toss and misses 2P's: 2P takes both games.
    EXPECT_EQ(replay.games[0], 0);
    EXPECT_EQ(replay.games[1], 2);
    EXPECT_EQ(match.result, "2P勝ち");
    EXPECT_GT(CheckSparkRequests(log), 0);
    for (const std::string& line : Lines(log))
      if (line.rfind("score ", 0) == 0) scores[n].push_back(line);
    const std::size_t won = log.find("2P勝ち");
    EXPECT_NE(log.find("tablespin match over, streak 0", won), std::string::npos) << "the match ends at its result";
  }
  EXPECT_EQ(scores[0], scores[1]);
}

// The host's quit from the pause menu ends the match on both consoles before any result.
TEST_F(TsVersus, HostQuitsFromThePause) {
  Run(kQuitFrames, HostScript(4600, 4700), ClientScript(4600));
  CheckBothConsoles(1000);
  for (const std::string* log : {&host_, &client_}) EXPECT_EQ(log->find("勝ち"), std::string::npos);
}

// A start cancelled on the console whose log is `leaver` (from `leftAt`, the lobby's or the play
// scene's line): it shows no message; the partner shows `message` and no link error; neither
// plays; both end at the title, where circle opens the setup pages again.
void CheckCancelled(const std::string& leaver, const char* leftAt, const std::string& partner, const char* message) {
  const std::size_t left = leaver.find(leftAt);
  ASSERT_NE(left, std::string::npos) << leaver;
  EXPECT_EQ(leaver.find("net message"), std::string::npos) << leaver;
  EXPECT_NE(leaver.find("enterSetupScene", left), std::string::npos) << "the leaver at the title again: " << leaver;
  const std::size_t cancel = partner.find(std::string("net message: ") + message);
  ASSERT_NE(cancel, std::string::npos) << partner;
  EXPECT_EQ(partner.find("net message: 通信エラーが発生しました。"), std::string::npos) << partner;
  EXPECT_NE(partner.find("enterSetupScene", cancel), std::string::npos) << "the partner at the title again: " << partner;
  for (const std::string* log : {&leaver, &partner}) {
    EXPECT_EQ(log->find("tablespin match mode"), std::string::npos) << "no match began: " << *log;
    EXPECT_TRUE(Digests(*log).empty());
  }
}

// The host taps CROSS from just after its START on: the first tap its start hand-shake reads
// cancels the start, and its cancel bit reaches the client, which reports the host's cancel (not
// a broken link).
TEST_F(TsVersus, HostCancelsTheStart) {
  std::string host = HostScript(0, 0), client = ClientScript(0);
  for (int at = 2450; at < 2600; at += 8) host += std::to_string(at) + "-" + std::to_string(at + 3) + " pad cross\n";
  for (std::string* s : {&host, &client}) *s += "3000-3003 pad circle\n";
  Run(3200, host, client);
  CheckCancelled(host_, "lobby: host start", client_, "ＨＯＳＴがキャンセルしました。");
}

// The client's start hand-shake lasts one frame (the host's end bit is already there), so its
// cross must come on the frame it enters play: vertical blank 2474 on this script's shared clock.
// The host, waiting in its hand-shake, reports the client's cancel; the client left from the play
// scene's start, not from the lobby.
TEST_F(TsVersus, ClientCancelsTheStart) {
  std::string host = HostScript(0, 0), client = ClientScript(0);
  client += "2473-2474 pad cross\n";
  for (std::string* s : {&host, &client}) *s += "3000-3003 pad circle\n";
  Run(3200, host, client);
  CheckCancelled(client_, "PLsetMode", host_, "ＣＬＩＥＮＴがキャンセルしました。");
  EXPECT_EQ(client_.find("lobby: client cancel"), std::string::npos) << client_;
}

}  // namespace
