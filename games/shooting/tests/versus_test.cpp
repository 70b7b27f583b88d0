// Two consoles on loopback, each its own process of the installed module with its own Memory
// Stick folder and a clock in a different week: the host opens a room, the client joins, and both
// play the host's one-minute run with the host's week keys, logging the same digest of the game
// every frame; the result shows win, lose or draw by the scores (a run without shots a draw) and
// nothing is saved. A start cancelled with CROSS during the hand-shake returns both consoles to the
// title, the partner saying who cancelled.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "games/shooting/hud/stg_parts.h"
#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"
#include "tools/headless/probes.h"
#include "tools/pictures/png_reader.h"

namespace {

namespace fs = std::filesystem;

struct Key {
  int at, length;  // vertical blanks
  std::string buttons;
};
using Keys = std::vector<Key>;

// The keys, after the answers for the missing save data and the layer's error dialogs.
std::string Script(const Keys& keys) {
  std::ostringstream s;
  s << "answer message yes\nanswer message ok\nanswer message ok\nanswer message ok\n";
  for (const Key& k : keys) s << k.at << "-" << k.at + k.length << " pad " << k.buttons << "\n";
  return s.str();
}

// Title "ゲーム開始", "マルチ", then the host "SET UP A ROOM" and, once the client is in, START at
// vertical blank 1340; the client "ENTER A ROOM" and the host's room.
Keys Lobby(int n) {
  Keys keys = {{400, 3, "circle"}, {600, 3, "down"}, {640, 3, "circle"}};
  if (n == 1) keys.insert(keys.end(), {{700, 3, "right"}, {740, 3, "circle"}, {1300, 3, "down"}, {1340, 3, "circle"}});
  else keys.insert(keys.end(), {{900, 3, "circle"}, {1100, 3, "circle"}});
  return keys;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Digests(const std::string& log) {
  std::vector<std::string> d;
  const std::regex line("stg digest ([0-9a-f]{8})");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    d.push_back((*it)[1].str());
  return d;
}

int PartIndex(const std::string& label) {
  const std::vector<StgPart> parts = stgParts();
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].label == label) return static_cast<int>(i);
  return -1;
}

// The outcome a result screenshot shows for ship `ship` ("WIN", "LOSE", "DRAW" or "" for none),
// read from the fill colour at the corner of its box (x 52 or 308, y 188, clear of the label).
std::string Outcome(const fs::path& png, int ship) {
  const tools::pictures::RgbaImage image = tools::pictures::readRgbaPng(png.string());
  if (image.width != 480 || image.height != 272) return "no screenshot";
  const unsigned char* p = image.At(ship ? 310 : 54, 190);
  const std::pair<const char*, const char*> outcomes[3] = {{"WIN", "勝ち"}, {"LOSE", "負け"}, {"DRAW", "引き分け"}};
  for (const auto& [outcome, label] : outcomes) {
    const std::uint32_t rgb = stgPartColour(PartIndex(label));
    if (headless::NearRgb(p, rgb, 6)) return outcome;
  }
  return "";
}

class StgVersus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("shooting_versus_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 2)).c_str(),
           1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Console n's Memory Stick folder; its settings (nickname, a clock in its own week) sit beside it.
  fs::path Ms(int n) const { return dir_ / ("c" + std::to_string(n)) / "ms"; }
  std::string Log(int n) const { return Read(dir_ / ("log" + std::to_string(n) + ".txt")); }
  // Starts both consoles on one clock, each with its script and further words, for `frames`
  // vertical blanks, and waits for their end.
  void Run(const Keys (&keys)[2], int frames, const std::vector<std::string> (&extra)[2]) {
    static const char* const kClocks[2] = {"2007-04-04 09:30:00", "2007-04-18 21:15:00"};
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, 2);
    std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
    for (int n : {1, 2}) {
      fs::create_directories(Ms(n));
      std::ofstream(Ms(n).parent_path() / "settings.ini")
          << "nickname = PLAYER" << n << "\nclock = " << kClocks[n - 1] << "\n";
      std::vector<std::string> words = {"--disc", SHOOTING_DISC, "--argument", "NORMAL", "--frames", std::to_string(frames),
                                        "--log", (dir_ / ("log" + std::to_string(n) + ".txt")).string()};
      words.insert(words.end(), clock.begin(), clock.end());
      words.insert(words.end(), extra[n - 1].begin(), extra[n - 1].end());
      consoles.push_back(
          std::make_unique<net_test::ConsoleProcess>(SHOOTING_MODULE, dir_, n, Script(keys[n - 1]), Ms(n), words));
    }
    for (auto& c : consoles) EXPECT_EQ(c->Wait(), 0) << c->Log();
  }
  // Each console's screenshot of the result, 100 vertical blanks before the host leaves it.
  std::vector<std::string> ResultShot(int n) const {
    return {"--screenshot", "5900:" + (dir_ / ("result" + std::to_string(n) + ".png")).string()};
  }
  // The two-ship result both consoles logged, its scores (empty when missing or unequal), and
  // each console's result screenshot showing WIN, LOSE or DRAW per ship as the scores say.
  std::vector<int> Result() const {
    const std::string host = Log(1), client = Log(2);
    std::smatch result;
    const std::regex line("stg result vcount=\\d+ ships=2 score=(\\d+),(\\d+) [^\n]*");
    if (!std::regex_search(host, result, line)) {
      ADD_FAILURE() << "no two-ship result: " << host;
      return {};
    }
    if (client.find(result.str()) == std::string::npos) {
      ADD_FAILURE() << "not the same result on the client: " << client;
      return {};
    }
    const std::vector<int> score = {std::stoi(result[1]), std::stoi(result[2])};
    for (int ship : {0, 1}) {
      const int other = score[1 - ship];
      const std::string want = score[ship] > other ? "WIN" : score[ship] < other ? "LOSE" : "DRAW";
      for (int n : {1, 2})
        EXPECT_EQ(Outcome(dir_ / ("result" + std::to_string(n) + ".png"), ship), want)
            << "ship " << ship << " on console " << n;
    }
    return score;
  }
  fs::path dir_;
};


std::string AfterResult(const std::string& log) {
  const std::size_t at = log.find("stg result");
  return at == std::string::npos ? "" : log.substr(at);
}

// Through the run both ships sweep and fire, 160 vertical blanks a round, the client the other
// way round; on the result the host's CIRCLE (both consoles read it) leaves for the setup pages.
TEST_F(StgVersus, TwoConsoles) {
  Keys keys[2] = {Lobby(1), Lobby(2)};
  const char* const sweeps[2][2] = {{"right circle", "left square"}, {"left triangle", "right square"}};
  for (int n : {0, 1})
    for (int at = 2000; at < 5400; at += 160)
      keys[n].insert(keys[n].end(), {{at, 79, sweeps[n][0]}, {at + 80, 79, sweeps[n][1]}});
  keys[0].push_back({6000, 3, "circle"});
  Run(keys, 6150, {ResultShot(1), ResultShot(2)});
  const std::string host = Log(1), client = Log(2);
  // The client's own week (15 to 21 April) would give keys 14, 20, 0: it plays the host's.
  for (const std::string* log : {&host, &client}) {
    EXPECT_NE(log->find("key1 = 0, key2 = 6, key3 = 0"), std::string::npos) << *log;
    EXPECT_EQ(log->find("key1 = 14"), std::string::npos) << *log;
  }
  const std::vector<std::string> h = Digests(host), c = Digests(client);
  EXPECT_GT(h.size(), 1800u) << "a digest every frame of a one-minute run";
  EXPECT_EQ(h.size(), c.size());
  const auto parted = std::mismatch(h.begin(), h.end(), c.begin(), c.end());
  EXPECT_TRUE(parted.first == h.end() && parted.second == c.end())
      << "the consoles part at frame " << parted.first - h.begin();
  const std::vector<int> score = Result();
  ASSERT_EQ(score.size(), 2u);
  EXPECT_GT(score[0], 0) << "the host's ship scored";
  EXPECT_GT(score[1], 0) << "the client's ship scored";
  for (int n : {1, 2}) {
    EXPECT_FALSE(fs::exists(Ms(n) / "PSP/SAVEDATA/QRTZ40029-09")) << "a two-ship run saves nothing, console " << n;
    EXPECT_NE(AfterResult(Log(n)).find("enterSetupScene"), std::string::npos) << "back to the setup pages: " << Log(n);
  }
}

// Neither ship fires and enemies take no points away: 0 to 0 is a draw on both ships' boxes, on both
// consoles.
TEST_F(StgVersus, DrawnResult) {
  Keys keys[2] = {Lobby(1), Lobby(2)};
  keys[0].push_back({6000, 3, "circle"});
  Run(keys, 6150, {ResultShot(1), ResultShot(2)});
  EXPECT_EQ(Result(), (std::vector<int>{0, 0}));
}

// The host taps CROSS from just after START on, and the first tap its start hand-shake reads
// cancels: back at the title (its first item opens the setup pages again) with no message and no
// play. Its cancel bit reaches the client, which had already passed the hand-shake and waits for
// the game to begin: the client reports the host's cancel, not a broken link, and returns to the
// title too.
TEST_F(StgVersus, CancelStart) {
  Keys keys[2] = {Lobby(1), Lobby(2)};
  for (int at = 1350; at < 1500; at += 8) keys[0].push_back({at, 3, "cross"});
  for (Keys& k : keys) k.push_back({2200, 3, "circle"});
  Run(keys, 2500, {{}, {}});
  const std::string host = Log(1), client = Log(2);
  const std::size_t started = host.find("lobby: host start");
  ASSERT_NE(started, std::string::npos) << host;
  EXPECT_NE(host.find("enterSetupScene", started), std::string::npos) << "the host at the title again: " << host;
  EXPECT_EQ(host.find("net message"), std::string::npos) << host;
  const std::size_t cancel = client.find("net message: ＨＯＳＴがキャンセルしました。");
  ASSERT_NE(cancel, std::string::npos) << client;
  EXPECT_EQ(client.find("net message: 通信エラーが発生しました。"), std::string::npos) << client;
  EXPECT_NE(client.find("enterSetupScene", cancel), std::string::npos) << "the client at the title again: " << client;
  for (const std::string* log : {&host, &client}) {
    EXPECT_EQ(log->find("stg play"), std::string::npos) << *log;
    EXPECT_TRUE(Digests(*log).empty());
  }
}

}  // namespace
