// Consoles of the installed module on loopback, each its own process with its own Memory Stick
// and nickname, on one virtual clock. TRIAL: the host opens a LIMITED room from the TRIAL menu, the
// other console finds it from a "MULTI PLAY" start and joins, the host lets it in and both play
// the whole round in lock-step on different pads to its result, go back to the TRIAL menu with the
// link still up and start a second round, which the host quits from the pause menu. BATTLE and
// WARS each have a short run quit from the pause menu, after which the client leaves, and a run
// that plays the first round to its end and starts the second; WARS also runs on four consoles;
// rooms refuse through the kick dialog, and a full TRIAL room refuses a third console.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "games/dicer/tests/battle_log_judge.h"
#include "games/dicer/tests/wars_log_lives.h"
#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunFrames = 4300;  // vertical blanks each console runs
// Vertical blanks a host runs on after a client that hands over to the launcher near its end, so
// that the host is still running while the client's next module comes in.
constexpr int kHostOutlastsFrames = 1500;
constexpr int kWalkFrom = 2300, kWalkTo = 3700;  // vertical blanks of the walks

// A walk that turns every `every` vertical blanks through its own round of directions.
std::string Walk(const std::vector<const char*>& turns, int every, int from = kWalkFrom, int to = kWalkTo) {
  std::ostringstream s;
  int turn = 0;
  for (int f = from; f < to; f += every, turn = (turn + 1) % int(turns.size()))
    s << f << "-" << f + every / 2 << " pad " << turns[turn] << "\n";
  return s.str();
}

// START pauses at `at`; DOWN after `step` vertical blanks and CIRCLE after two take the pause
// menu's quit.
std::string PauseQuit(int at, int step) {
  std::ostringstream s;
  s << at << "-" << at + 3 << " pad start\n"
    << at + step << "-" << at + step + 3 << " pad down\n"
    << at + 2 * step << "-" << at + 2 * step + 3 << " pad circle\n";
  return s.str();
}

// `button` pressed for four vertical blanks from `at`.
std::string Press(int at, const char* button) {
  return std::to_string(at) + "-" + std::to_string(at + 3) + " pad " + button + "\n";
}

// The answers: yes to going on without save data, then the layer's error dialogs. The title's menu
// (RETURN): MULTI MODE, HOST; the main menu LEFT to TRIAL; DOWN to LIMITED and
// CIRCLE opens the room; once the other console is in, DOWN to continue, CIRCLE, CIRCLE to start.
std::string TrialHostSetUp() {
  return "answer message yes\nanswer message ok\nanswer message ok\n"
         "300-303 pad down\n"
         "350-353 pad circle\n"
         "420-423 pad circle\n"
         "800-803 pad left\n"
         "900-903 pad circle\n"
         "1300-1303 pad down\n"
         "1330-1333 pad circle\n"
         "1600-1603 pad down\n"
         "1650-1653 pad circle\n"
         "1750-1753 pad circle\n";
}

// "MULTI PLAY": CIRCLE joins the listed host; CIRCLE starts once the host let it in.
std::string TrialClientSetUp() { return "1450-1453 pad circle\n1800-1803 pad circle\n"; }

const std::vector<const char*> kHostTurns = {"up", "right", "down", "right", "down", "left", "left", "up"};
const std::vector<const char*> kClientTurns = {"down", "left", "up", "left", "up", "right", "right", "down", "down"};

// The first round's opening walks.
std::string HostScript() { return TrialHostSetUp() + Walk(kHostTurns, 24); }
std::string ClientScript() { return TrialClientSetUp() + Walk(kClientTurns, 30); }

// TRIAL to its result and on: the walks through the whole LIMITED round; CIRCLE through the
// result, the rankings and the result menu back to the TRIAL menu; CIRCLE there starts the second
// round, which the host quits from the pause menu.
constexpr int kTrialWalkTo = 12950;                    // vertical blank: the first round is over by then
constexpr int kTrialOnFrom = 13250, kTrialOnTo = 13800;  // vertical blanks: CIRCLE every 150 through the result
constexpr int kTrialAgainAt = 13850;                   // vertical blank: CIRCLE on the TRIAL menu
// Vertical blanks: the second round's first hundred frames, then the host's quit.
constexpr int kTrialSecondWalkFrom = 14100, kTrialSecondWalkTo = 14300, kTrialPauseAt = 14310;
constexpr int kTrialFrames = 14700;

std::string TrialRounds(const std::vector<const char*>& turns, int every) {
  std::string s = Walk(turns, every, kWalkFrom, kTrialWalkTo);
  for (int at = kTrialOnFrom; at < kTrialOnTo; at += 150) s += Press(at, "circle");
  s += Press(kTrialAgainAt, "circle");
  return s + Walk(turns, every, kTrialSecondWalkFrom, kTrialSecondWalkTo);
}

std::string TrialHostScript() { return TrialHostSetUp() + TrialRounds(kHostTurns, 24) + PauseQuit(kTrialPauseAt, 100); }
std::string TrialClientScript() { return TrialClientSetUp() + TrialRounds(kClientTurns, 30); }

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Matches(const std::string& log, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

// The play frames both logs ran are the same; a run cut short in play may leave one console a
// frame or two ahead of the other.
void ExpectSameFramesWhereBothRan(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t both = std::min(a.size(), b.size());
  EXPECT_LE(std::max(a.size(), b.size()) - both, 2u);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + both, b.begin())) << "both consoles run the same frames";
}

class Consoles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Console n runs in its own folder: its settings (nickname) beside its Memory Stick.
  std::unique_ptr<net_test::ConsoleProcess> Start(int n, const char* argument, const char* name, const std::string& script,
                                                  const std::vector<std::string>& clock, int frames) {
    const fs::path home = dir_ / ("c" + std::to_string(n));
    fs::create_directories(home / "ms");
    std::ofstream(home / "settings.ini") << "nickname = " << name << "\nclock = 2026-03-09 10:00:00\n";
    std::vector<std::string> words = {"--disc", DICER_DISC, "--argument", argument, "--frames", std::to_string(frames),
                                      "--log", (home / "log.txt").string()};
    words.insert(words.end(), clock.begin(), clock.end());
    return std::make_unique<net_test::ConsoleProcess>(DICER_MODULE, dir_, n, script, home / "ms", words);
  }

  // Both consoles run to their last frame (the host `hostMore` vertical blanks after it); `during`
  // acts on them while they run.
  void Run(const std::string& hostScript,
           const std::function<void(net_test::ConsoleProcess& host, net_test::ConsoleProcess& client)>& during = {},
           const std::string& clientScript = ClientScript(), int frames = kRunFrames, int hostMore = 0) {
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 4)).c_str(), 1);
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, 2);
    auto host = Start(1, "RETURN", "HOSTA", hostScript, clock, frames + hostMore);
    auto client = Start(2, "MULTI PLAY", "GUESTB", clientScript, clock, frames);
    if (during) during(*host, *client);
    EXPECT_EQ(host->Wait(), 0) << host->Log();
    client->Wait();
    host_ = Read(dir_ / "c1" / "log.txt");
    client_ = Read(dir_ / "c2" / "log.txt");
  }

  const fs::path dir_ = fs::temp_directory_path() / ("dicer_consoles_" + std::to_string(getpid()));
  std::string host_, client_;
};

TEST_F(Consoles, TrialTwoConsoles) {
  Run(TrialHostScript(), {}, TrialClientScript(), kTrialFrames);
  EXPECT_NE(client_.find("dicer: search row HOSTA TRIAL 1/2"), std::string::npos) << "the search lists the host:\n"
                                                                                  << client_;
  EXPECT_NE(host_.find("dicer: trial room open rule 1"), std::string::npos) << host_;
  EXPECT_NE(host_.find("dicer: trial partner accepted"), std::string::npos) << host_;
  EXPECT_NE(client_.find("dicer: link partner confirmed by the host"), std::string::npos) << client_;
  const std::vector<std::string> h = Matches(host_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  const std::vector<std::string> c = Matches(client_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  EXPECT_GT(h.size(), 5400u + 100u) << "a whole round and some of the next:\n" << host_;
  EXPECT_EQ(h, c) << "both consoles run the same frames";
  const std::vector<std::string> links = Matches(host_, "dicer: trial link player (\\d) ");
  EXPECT_NE(std::find(links.begin(), links.end(), "0"), links.end()) << "player 1 links dice";
  EXPECT_NE(std::find(links.begin(), links.end(), "1"), links.end()) << "and player 2";
  EXPECT_EQ(Matches(client_, "dicer: trial (link player \\d .*)"), Matches(host_, "dicer: trial (link player \\d .*)"));
  const std::vector<std::string> seeds = Matches(host_, "dicer: link round seed (\\d+)");
  EXPECT_EQ(Matches(client_, "dicer: link round seed (\\d+)"), seeds);
  ASSERT_EQ(seeds.size(), 2u) << host_;
  EXPECT_NE(seeds[0], seeds[1]) << "every round has a new seed";
  // The LIMITED round's end at its time limit, and both results with the pair's one score in the
  // two-player LIMITED ranking (category 3).
  const std::vector<std::string> ends = Matches(host_, "dicer: trial end kind \\d+ level \\d+ frames 5400 score (\\d+)");
  ASSERT_EQ(ends.size(), 1u) << host_;
  EXPECT_GT(std::stoi(ends[0]), 0) << "the linked dice scored";
  for (const std::string* log : {&host_, &client_}) {
    EXPECT_EQ(Matches(*log, "dicer: trial end kind \\d+ level \\d+ frames 5400 score (\\d+)"), ends) << *log;
    EXPECT_EQ(Matches(*log, "dicer: trial result place \\d+ category (\\d) score (?:\\d+)"), std::vector<std::string>{"3"}) << *log;
    EXPECT_EQ(Matches(*log, "dicer: trial result place \\d+ category \\d score (\\d+)"), ends) << *log;
    EXPECT_EQ(Matches(*log, "dicer: (round mode 1 playKind 1) seed").size(), 2u) << *log;
    EXPECT_EQ(Matches(*log, "dicer: (trial menu sub-screen 0)").size(), 3u)
        << "back at the TRIAL menu after the result and after the quit:\n" << *log;
    EXPECT_EQ(log->find("dicer: link message"), std::string::npos) << "no link error:\n" << *log;
  }
  // Each round started once both consoles had reported their characters loaded.
  for (const std::string* log : {&host_, &client_}) {
    std::size_t at = 0;
    for (const std::string& seed : seeds) {
      const std::size_t loaded = log->find("dicer: trial link characters loaded", at);
      at = log->find("dicer: link round seed " + seed, at);
      ASSERT_NE(at, std::string::npos) << *log;
      EXPECT_LT(loaded, at) << "the characters before the round's start:\n" << *log;
    }
  }
  // The host's quit broke the second round off: the client's TRIAL menu says so, the host's not.
  const std::size_t second = client_.find("dicer: link round seed " + seeds[1]);
  EXPECT_NE(client_.find("dicer: link notice ゲームが中断されました。", second), std::string::npos) << client_;
  EXPECT_EQ(host_.find("dicer: link notice"), std::string::npos) << host_;
}

// The client taken away in the middle of the round: the host's lock-step waits, then says the link
// failed and goes back to the main menu, well before its run ends (about 700 frames after the
// loss at the latest).
TEST_F(Consoles, TrialClientLostMidRound) {
  Run(HostScript(), [](net_test::ConsoleProcess& host, net_test::ConsoleProcess& client) {
    ASSERT_TRUE(host.WaitForLog("dicer: frame 300 digest")) << host.Log();
    client.Kill();
  });
  const std::size_t error = host_.find("dicer: link message 通信エラーが発生しました。");
  ASSERT_NE(error, std::string::npos) << host_;
  EXPECT_NE(host_.find("dicer: mode 0 netRole 11", error), std::string::npos) << "the main menu after it:\n" << host_;
  EXPECT_EQ(host_.find("dicer: trial end"), std::string::npos) << "the round did not end by its rules";
}

// BATTLE: the host opens its room from the main menu's BATTLE, the other console joins it from a
// "MULTI PLAY" start, the host lets it in, and each sets its own side (the host speed 4 and three
// squares, the client speed 1 and four).
std::string BattleHostSetUp() {
  return "answer message yes\nanswer message ok\nanswer message ok\n"
         "300-303 pad down\n"
         "350-353 pad circle\n"
         "420-423 pad circle\n"
         "800-803 pad circle\n"
         "1250-1253 pad down\n"
         "1300-1303 pad circle\n"
         "1410-1413 pad down\n"
         "1430-1433 pad right\n"
         "1450-1453 pad right\n"
         "1470-1473 pad down\n"
         "1490-1493 pad left\n"
         "1510-1513 pad up\n"
         "1530-1533 pad up\n"
         "1550-1553 pad circle\n";
}

std::string BattleClientSetUp() {
  return "1100-1103 pad circle\n"
         "1410-1413 pad down\n"
         "1430-1433 pad right\n"
         "1450-1453 pad up\n"
         "1570-1573 pad circle\n";
}

constexpr int kBattleWalkFrom = 1950;  // vertical blank: play has begun

// Both play in lock-step on their own walks until the host quits the round from the pause menu,
// which takes both back to the BATTLE menu; the client then leaves and the host says so.
constexpr int kBattleQuitFrames = 3450;
constexpr int kBattleQuitWalkTo = 2550, kBattleQuitPauseAt = 2600;  // vertical blanks

TEST_F(Consoles, BattleTwoConsoles) {
  Run(BattleHostSetUp() + Walk(kHostTurns, 24, kBattleWalkFrom, kBattleQuitWalkTo) + PauseQuit(kBattleQuitPauseAt, 60), {},
      BattleClientSetUp() + Walk(kClientTurns, 30, kBattleWalkFrom, kBattleQuitWalkTo) + Press(kBattleQuitPauseAt + 260, "cross"),
      kBattleQuitFrames, kHostOutlastsFrames);
  EXPECT_NE(client_.find("dicer: search row HOSTA BATTLE 1/2"), std::string::npos) << client_;
  EXPECT_NE(host_.find("dicer: battle partner accepted"), std::string::npos) << host_;
  EXPECT_NE(client_.find("dicer: link partner confirmed by the host"), std::string::npos) << client_;
  for (const std::string* log : {&host_, &client_})
    EXPECT_EQ(Matches(*log, "dicer: battle round 1 seed \\d+ replay 0 countdown 150 level \\d+ (squares \\d \\d)"),
              std::vector<std::string>{"squares 3 4"})
        << "each console's own square count reached the other:\n" << *log;
  EXPECT_EQ(Matches(client_, "dicer: link round (seed \\d+)"), Matches(host_, "dicer: link round (seed \\d+)"));
  const std::vector<std::string> h = Matches(host_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  const std::vector<std::string> c = Matches(client_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  EXPECT_GT(h.size(), 250u) << host_;
  EXPECT_EQ(h, c) << "both consoles run the same frames";
  EXPECT_EQ(Matches(client_, "dicer: (battle right .*)"), Matches(host_, "dicer: (battle right .*)"));
  for (const std::string* log : {&host_, &client_})
    EXPECT_EQ(Matches(*log, "dicer: (battle sub-menu versus 2)").size(), 2u) << "back at the BATTLE menu:\n" << *log;
  const std::size_t cancelled = host_.find("dicer: link message ＣＬＩＥＮＴがキャンセルしました。");
  ASSERT_NE(cancelled, std::string::npos) << host_;
  EXPECT_NE(host_.find("dicer: mode 0 netRole 11", cancelled), std::string::npos) << "the main menu after it:\n" << host_;
  EXPECT_NE(client_.find("dicer: mode 11 netRole 12"), std::string::npos) << "a MULTI PLAY start leaves for the launcher:\n" << client_;
}

// The first round played on both consoles to its judge; CIRCLE on the result takes both back to
// the BATTLE menu and CIRCLE on START begins the second round, from a new seed.
constexpr int kBattleJudgeFrames = 13740;
constexpr int kBattleWalkTo = 12700;   // vertical blank: the first round is over by then
constexpr int kBattleBackAt = 13130;   // vertical blank of CIRCLE on the result: back to the BATTLE menu
constexpr int kBattleAgainAt = 13280;  // vertical blank of CIRCLE on START: the second round
constexpr int kBattleSecondWalkFrom = 13630;  // vertical blank: the second round plays

std::string BattleRounds(const std::vector<const char*>& turns, int every) {
  return Walk(turns, every, kBattleWalkFrom, kBattleWalkTo) + Press(kBattleBackAt, "circle") +
         Press(kBattleAgainAt, "circle") + Walk(turns, every, kBattleSecondWalkFrom, kBattleJudgeFrames);
}

TEST_F(Consoles, BattleTwoConsolesToTheJudge) {
  Run(BattleHostSetUp() + BattleRounds(kHostTurns, 24), {}, BattleClientSetUp() + BattleRounds(kClientTurns, 30),
      kBattleJudgeFrames);
  for (const std::string* log : {&host_, &client_})
    EXPECT_EQ(Matches(*log, "dicer: battle round \\d seed \\d+ replay 0 countdown (\\d+) level \\d+ squares 3 4"),
              (std::vector<std::string>{"150", "150"}))
        << "each console's own square count reached the other, in both rounds (each from the BATTLE menu):\n" << *log;
  const std::vector<std::string> seeds = Matches(host_, "dicer: link round seed (\\d+)");
  EXPECT_EQ(Matches(client_, "dicer: link round seed (\\d+)"), seeds);
  ASSERT_EQ(seeds.size(), 2u) << host_;
  EXPECT_NE(seeds[0], seeds[1]) << "every round has a new seed";
  const std::vector<std::string> h = Matches(host_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  const std::vector<std::string> c = Matches(client_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  EXPECT_GT(h.size(), 5401u + 30u) << "a whole round and some of the next:\n" << host_;
  ExpectSameFramesWhereBothRan(h, c);
  const std::vector<std::string> rights = Matches(host_, "dicer: (battle right .*)");
  EXPECT_FALSE(rights.empty()) << host_;
  EXPECT_EQ(Matches(client_, "dicer: (battle right .*)"), rights);

  // The first round's judge, the same on both consoles and found again from the rights logged.
  const std::vector<std::string> ends = Matches(host_, "dicer: (battle end .*)");
  ASSERT_EQ(ends.size(), 1u) << host_;
  EXPECT_EQ(Matches(client_, "dicer: (battle end .*)"), ends);
  const int squares[2] = {3, 4};
  battle_log::ExpectJudged(host_.substr(0, host_.find("dicer: battle round 2")), squares);
  for (const std::string* log : {&host_, &client_}) {
    EXPECT_EQ(Matches(*log, "dicer: (battle sub-menu versus 2)").size(), 2u) << "back at the BATTLE menu after the result:\n" << *log;
    EXPECT_EQ(log->find("dicer: link message"), std::string::npos) << "no link error:\n" << *log;
  }
}

// WARS: the host picks four players on the main menu's WARS and opens its room; the other console
// finds "HOSTA WARS 1/4" from a "MULTI PLAY" start and joins; the host closes the room at its start
// line with two consoles linked (the other two slots become computer players), confirms and
// starts; the client starts 60 frames after it.
std::string WarsHostSetUp() {
  return "answer message yes\nanswer message ok\nanswer message ok\n"
         "300-303 pad down\n"
         "350-353 pad circle\n"
         "420-423 pad circle\n"
         "800-803 pad right\n"
         "830-833 pad circle\n"
         "1220-1223 pad left\n"
         "1260-1263 pad circle\n"
         "1700-1703 pad down\n"
         "1730-1733 pad circle\n"
         "1760-1763 pad circle\n"
         "1810-1813 pad circle\n";
}

std::string WarsClientSetUp() { return "1500-1503 pad circle\n"; }

constexpr int kWarsWalkFrom = 2550;  // vertical blank: play has begun

// Both play in lock-step until the host quits from the pause menu, which takes both back to the
// WARS menu; the client then leaves and the host says so.
constexpr int kWarsQuitFrames = 3680;
constexpr int kWarsQuitWalkTo = 2900, kWarsQuitPauseAt = 2950;  // vertical blanks

TEST_F(Consoles, WarsTwoConsoles) {
  Run(WarsHostSetUp() + Walk(kHostTurns, 24, kWarsWalkFrom, kWarsQuitWalkTo) + PauseQuit(kWarsQuitPauseAt, 60), {},
      WarsClientSetUp() + Walk(kClientTurns, 30, kWarsWalkFrom, kWarsQuitWalkTo) + Press(kWarsQuitPauseAt + 240, "cross"),
      kWarsQuitFrames, kHostOutlastsFrames);
  EXPECT_NE(client_.find("dicer: search row HOSTA WARS 1/4"), std::string::npos) << "an open room offers its count:\n" << client_;
  EXPECT_NE(host_.find("dicer: wars room closed linked 2 players 4"), std::string::npos) << host_;
  EXPECT_NE(host_.find("dicer: wars members confirmed linked 2 players 4"), std::string::npos) << host_;
  EXPECT_NE(client_.find("dicer: link partner confirmed by the host"), std::string::npos) << client_;
  for (const std::string* log : {&host_, &client_}) {
    EXPECT_EQ(Matches(*log, "dicer: wars round start lan_seed \\d+ (round 0 linked 2)"), std::vector<std::string>{"round 0 linked 2"}) << *log;
    EXPECT_EQ(Matches(*log, "dicer: (wars round 1 players 4 speed 2)").size(), 1u) << *log;
  }
  EXPECT_EQ(Matches(client_, "dicer: link round (seed \\d+)"), Matches(host_, "dicer: link round (seed \\d+)"));
  EXPECT_EQ(Matches(host_, "dicer: link round (seed \\d+)").size(), 1u) << host_;
  const std::vector<std::string> h = Matches(host_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  const std::vector<std::string> c = Matches(client_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  EXPECT_GT(h.size(), 150u) << host_;
  EXPECT_EQ(h, c) << "both consoles run the same frames";
  EXPECT_EQ(Matches(client_, "dicer: (wars (?:attack|crush|heal|knock-down) .*)"),
            Matches(host_, "dicer: (wars (?:attack|crush|heal|knock-down) .*)"));
  for (const std::string* log : {&host_, &client_}) {
    EXPECT_EQ(Matches(*log, "dicer: (wars menu players \\d+ netRole \\d+)").size(), 1u) << *log;
    EXPECT_EQ(Matches(*log, "dicer: (wars sub-menu rounds 0)").size(), 2u) << "back at the WARS menu after the quit:\n" << *log;
    EXPECT_EQ(log->find("dicer: link message 通信エラー"), std::string::npos) << "no link error:\n" << *log;
  }
  const std::size_t cancelled = host_.find("dicer: link message ２Ｐがキャンセルしました。");
  ASSERT_NE(cancelled, std::string::npos) << host_;
  EXPECT_NE(host_.find("dicer: mode 0 netRole 11", cancelled), std::string::npos) << "the main menu after it:\n" << host_;
  EXPECT_NE(client_.find("dicer: mode 11 netRole 12"), std::string::npos) << "a MULTI PLAY start leaves for the launcher:\n" << client_;
}

// The first round played on both consoles to its end; CIRCLE takes both through the result and
// the score to the second round, from the host's seed plus the round.
constexpr int kWarsEndFrames = 13860;
constexpr int kWarsWalkTo = 13050;                     // vertical blank: the first round is over by then
constexpr int kWarsOnFrom = 13150, kWarsOnTo = 13700;  // vertical blanks: CIRCLE every 100 through the result and score

std::string WarsRounds(const std::vector<const char*>& turns, int every) {
  std::string s = Walk(turns, every, kWarsWalkFrom, kWarsWalkTo);
  for (int at = kWarsOnFrom; at < kWarsOnTo; at += 100) s += Press(at, "circle");
  return s;
}

TEST_F(Consoles, WarsTwoConsolesRoundToItsEnd) {
  Run(WarsHostSetUp() + WarsRounds(kHostTurns, 24), {}, WarsClientSetUp() + WarsRounds(kClientTurns, 30), kWarsEndFrames);
  for (const std::string* log : {&host_, &client_}) {
    EXPECT_EQ(Matches(*log, "dicer: wars round start lan_seed \\d+ (round \\d linked 2)"),
              (std::vector<std::string>{"round 0 linked 2", "round 1 linked 2"}))
        << *log;
    EXPECT_EQ(Matches(*log, "dicer: (wars round \\d players 4 speed 2)"),
              (std::vector<std::string>{"wars round 1 players 4 speed 2", "wars round 2 players 4 speed 2"}))
        << *log;
  }
  // Every round runs from the host's seed of its start plus the round.
  const std::vector<std::string> starts = Matches(host_, "dicer: wars round start (lan_seed \\d+ round \\d)");
  const std::vector<std::string> seeds = Matches(host_, "dicer: link round seed (\\d+)");
  EXPECT_EQ(Matches(client_, "dicer: link round seed (\\d+)"), seeds);
  ASSERT_EQ(seeds.size(), 2u) << host_;
  ASSERT_EQ(starts.size(), 2u) << host_;
  for (int r = 0; r < 2; ++r) {
    int lanSeed = 0, round = -1;
    ASSERT_EQ(std::sscanf(starts[r].c_str(), "lan_seed %d round %d", &lanSeed, &round), 2);
    EXPECT_EQ(std::stoi(seeds[r]), lanSeed + round) << starts[r];
  }
  const std::vector<std::string> h = Matches(host_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  const std::vector<std::string> c = Matches(client_, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  EXPECT_GT(h.size(), 5401u + 30u) << "a whole round and some of the next:\n" << host_;
  ExpectSameFramesWhereBothRan(h, c);
  const std::vector<std::string> events = Matches(host_, "dicer: (wars (?:attack|crush|heal|knock-down) .*)");
  EXPECT_FALSE(events.empty()) << "the round saw attacks or crushes:\n" << host_;
  EXPECT_EQ(Matches(client_, "dicer: (wars (?:attack|crush|heal|knock-down) .*)"), events);

  // The first round's end, the same on both consoles, with every life found again from the log.
  const std::string ends = "dicer: (wars (?:end|life \\d:|round 1 winner) .*)";
  ASSERT_FALSE(Matches(host_, ends).empty()) << host_;
  EXPECT_EQ(Matches(client_, ends), Matches(host_, ends));
  const std::size_t first = host_.find("dicer: wars round 1 players"), second = host_.find("dicer: wars round 2 players");
  ASSERT_NE(second, std::string::npos);
  wars_log::ExpectLives(host_.substr(first, second - first), 4);
  const std::vector<std::string> winner = Matches(host_, "dicer: wars end kind \\d+ winner (\\d+)");
  ASSERT_EQ(winner.size(), 1u);
  EXPECT_EQ(Matches(host_, "dicer: wars round 1 winner (\\d+) wins"), winner) << "the score counts the round's winner";

  for (const std::string* log : {&host_, &client_})
    EXPECT_EQ(log->find("dicer: link message"), std::string::npos) << "no link error:\n" << *log;
}

}  // namespace

namespace {

// WARS on four consoles and a fifth: the host keeps five players and opens its room; three
// consoles join from "MULTI PLAY" starts; the host closes the room at its start line with four
// linked (the fifth slot a computer player), confirms and starts. A fifth console asks to join
// the closed room: the host refuses it at once and, without a member slot, the fifth's check of
// the link fails. All four play the round in lock-step until one client is taken away: the
// others say the link failed; the host goes back to the main menu, the other clients to the title
// select, which leaves for the launcher after a "MULTI PLAY" start.
constexpr int kFourFrames = 5200;                           // vertical blanks each console runs
constexpr int kFourWalkFrom = 2700, kFourWalkTo = 4200;     // vertical blanks
constexpr int kFourLostAtFrame = 300;                       // play frame after which client 3 is taken away

std::string FourHostScript() {
  return "answer message yes\nanswer message ok\nanswer message ok\n"
         "300-303 pad down\n"
         "350-353 pad circle\n"
         "420-423 pad circle\n"
         "800-803 pad right\n"
         "830-833 pad circle\n"
         "1260-1263 pad circle\n"
         "1850-1853 pad down\n"
         "1870-1873 pad down\n"
         "1890-1893 pad down\n"
         "1920-1923 pad circle\n"
         "1950-1953 pad circle\n"
         "2000-2003 pad circle\n" +
         Walk(kHostTurns, 24, kFourWalkFrom, kFourWalkTo);
}

// OK to the system's dialog of a lost link; CIRCLE on the search's first row at `joinAt`, then a
// walk of its own.
std::string FourClientScript(int joinAt, const std::vector<const char*>& turns, int every) {
  return "answer message ok\n" + Press(joinAt, "circle") + Walk(turns, every, kFourWalkFrom, kFourWalkTo);
}

TEST_F(Consoles, WarsFourConsoles) {
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 6)).c_str(), 1);
  const std::vector<std::string> clock = net_test::ClockGroup(dir_, 5);
  std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
  consoles.push_back(Start(1, "RETURN", "HOSTA", FourHostScript(), clock, kFourFrames));
  consoles.push_back(Start(2, "MULTI PLAY", "GUESTB", FourClientScript(1500, {"down", "left", "up", "right"}, 30), clock, kFourFrames));
  consoles.push_back(Start(3, "MULTI PLAY", "GUESTC", FourClientScript(1580, {"left", "up", "right", "down"}, 36), clock, kFourFrames));
  consoles.push_back(Start(4, "MULTI PLAY", "GUESTD", FourClientScript(1660, {"right", "down", "left", "up"}, 42), clock, kFourFrames));
  consoles.push_back(Start(5, "MULTI PLAY", "GUESTE", Press(2050, "circle"), clock, kFourFrames));
  ASSERT_TRUE(consoles[3]->WaitForLog("dicer: frame " + std::to_string(kFourLostAtFrame) + " digest")) << consoles[3]->Log();
  consoles[3]->Kill();
  EXPECT_EQ(consoles[0]->Wait(), 0) << consoles[0]->Log();
  for (std::size_t i = 1; i < consoles.size(); ++i)
    if (i != 3) consoles[i]->Wait();
  std::vector<std::string> logs;
  for (int n = 1; n <= 5; ++n) logs.push_back(Read(dir_ / ("c" + std::to_string(n)) / "log.txt"));
  const std::string& host = logs[0];

  EXPECT_NE(host.find("dicer: wars room open players 5"), std::string::npos) << host;
  EXPECT_NE(host.find("dicer: wars room closed linked 4 players 5"), std::string::npos) << host;
  EXPECT_NE(host.find("dicer: wars members confirmed linked 4 players 5"), std::string::npos) << host;
  const std::vector<std::string> seeds = Matches(host, "dicer: link round seed (\\d+)");
  ASSERT_EQ(seeds.size(), 1u) << host;
  const std::vector<std::string> h = Matches(host, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  EXPECT_GT(h.size(), std::size_t(kFourLostAtFrame)) << host;
  for (int n = 1; n < 4; ++n) {
    const std::string& log = logs[n];
    EXPECT_EQ(Matches(log, "dicer: (wars round 1 players 5 speed 2)").size(), 1u) << log;
    EXPECT_EQ(Matches(log, "dicer: link round seed (\\d+)"), seeds) << log;
    std::vector<std::string> c = Matches(log, "dicer: frame (\\d+ digest [0-9a-f]{16})");
    ASSERT_GT(c.size(), std::size_t(kFourLostAtFrame)) << log;
    // The consoles stop where each saw the loss: the frames they all ran are the same.
    const std::size_t both = std::min(c.size(), h.size());
    EXPECT_TRUE(std::equal(c.begin(), c.begin() + both, h.begin())) << "console " << n + 1 << " runs the host's frames";
  }
  EXPECT_EQ(Matches(host, "dicer: wars round \\d players (\\d)"), std::vector<std::string>{"5"});

  // The fifth finds the room with its four consoles and is refused: the host had decided its room,
  // so the join failed, and it says so rather than waiting for a member slot that never comes.
  const std::string& fifth = logs[4];
  EXPECT_NE(fifth.find("dicer: mode 3 netRole 12"), std::string::npos) << "it asks to join:\n" << fifth;
  EXPECT_EQ(fifth.find("dicer: link partner confirmed"), std::string::npos) << fifth;
  EXPECT_EQ(fifth.find("dicer: wars round 1"), std::string::npos) << fifth;
  const std::size_t refused = fifth.find("dicer: link message 参加できませんでした。");
  ASSERT_NE(refused, std::string::npos) << "the join failed:\n" << fifth;
  EXPECT_EQ(fifth.find("dicer: link message 通信エラーが発生しました。"), std::string::npos) << fifth;
  EXPECT_NE(fifth.find("dicer: mode 11 netRole 12", refused), std::string::npos) << fifth;

  // The loss of console 4: the others say so; the host goes to the main menu, the clients to the
  // title select and on to the launcher.
  for (int n : {0, 1, 2}) {
    const std::string& log = logs[n];
    const std::size_t error = log.find("dicer: link message 通信エラーが発生しました。");
    ASSERT_NE(error, std::string::npos) << "console " << n + 1 << ":\n" << log;
    const std::string after = n == 0 ? "dicer: mode 0 netRole 11" : "dicer: mode 11 netRole 12";
    EXPECT_NE(log.find(after, error), std::string::npos) << "console " << n + 1 << ":\n" << log;
    EXPECT_EQ(log.find("dicer: wars end"), std::string::npos) << "the round did not end by its rules";
  }
}

}  // namespace

namespace {

// The host refuses the console that joined through its kick dialog (CIRCLE on the joined player's
// row, RIGHT to yes, CIRCLE): the host stays in its room, waiting for another; the kicked console
// says so and, started from "MULTI PLAY", leaves for the launcher.
struct KickCase {
  const char* mode;
  std::string hostScript, clientScript;
  const char* hostLine;  // the host's log line of the kick
};

TEST_F(Consoles, KickedClientsHearOfIt) {
  const std::string title = "answer message yes\n300-303 pad down\n350-353 pad circle\n420-423 pad circle\n";
  const KickCase cases[] = {
      {"TRIAL",
       title + "800-803 pad left\n900-903 pad circle\n1300-1303 pad down\n1330-1333 pad circle\n" + Press(1600, "circle") +
           Press(1630, "right") + Press(1660, "circle"),
       Press(1450, "circle"), "dicer: trial host kicked the joined player"},
      {"BATTLE", title + "800-803 pad circle\n" + Press(1250, "circle") + Press(1280, "right") + Press(1310, "circle"),
       Press(1100, "circle"), "dicer: battle host kicked the joined player"},
      {"WARS",
       title + "800-803 pad right\n830-833 pad circle\n1260-1263 pad circle\n" + Press(1800, "circle") +
           Press(1830, "right") + Press(1860, "circle"),
       Press(1650, "circle"), "dicer: wars host kicked player 1"},
  };
  for (const KickCase& k : cases) {
    SCOPED_TRACE(k.mode);
    Run(k.hostScript, {}, k.clientScript, 2500);
    EXPECT_NE(client_.find(std::string("dicer: search row HOSTA ") + k.mode), std::string::npos) << client_;
    const std::size_t kicked = host_.find(k.hostLine);
    ASSERT_NE(kicked, std::string::npos) << host_;
    const std::size_t refused = client_.find("dicer: link notice ゲーム参加を拒否されました。");
    ASSERT_NE(refused, std::string::npos) << "its menu says the join was refused:\n" << client_;
    const std::size_t notice = client_.find("dicer: link message ＨＯＳＴにキックされました。", refused);
    ASSERT_NE(notice, std::string::npos) << client_;
    EXPECT_NE(client_.find("dicer: mode 11 netRole 12", notice), std::string::npos) << "out to the launcher:\n" << client_;
    EXPECT_EQ(client_.find("dicer: link partner confirmed"), std::string::npos) << client_;
    EXPECT_EQ(host_.find("dicer: link message"), std::string::npos) << "the host's room stays open:\n" << host_;
    EXPECT_EQ(host_.find("dicer: mode 0 netRole 11", kicked), std::string::npos) << host_;
    SetUp();
  }
}

}  // namespace


namespace {

// A third console finds the TRIAL room that its two players fill and is refused with the room
// full notice; the two in the room stay in it, and the host's partner joins its settings.
TEST_F(Consoles, TrialRoomRefusesAThirdConsole) {
  constexpr int kFrames = 2600;  // vertical blanks
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 5)).c_str(), 1);
  const std::vector<std::string> clock = net_test::ClockGroup(dir_, 3);
  const std::string hostScript = "answer message yes\nanswer message ok\n300-303 pad down\n350-353 pad circle\n"
                                 "420-423 pad circle\n800-803 pad left\n900-903 pad circle\n1300-1303 pad down\n"
                                 "1330-1333 pad circle\n";
  auto host = Start(1, "RETURN", "HOSTA", hostScript, clock, kFrames);
  auto second = Start(2, "MULTI PLAY", "GUESTB", Press(1450, "circle"), clock, kFrames);
  auto third = Start(3, "MULTI PLAY", "GUESTC", Press(1800, "circle"), clock, kFrames);
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  second->Wait();
  third->Wait();
  const std::string h = Read(dir_ / "c1" / "log.txt"), b = Read(dir_ / "c2" / "log.txt"), c = Read(dir_ / "c3" / "log.txt");
  EXPECT_NE(b.find("dicer: mode 1 netRole 12"), std::string::npos) << "the second joins TRIAL:\n" << b;
  EXPECT_NE(c.find("dicer: search row HOSTA TRIAL"), std::string::npos) << "the third finds the room:\n" << c;
  const std::size_t refused = c.find("dicer: link message 定員オーバーです。参加できませんでした。");
  ASSERT_NE(refused, std::string::npos) << c;
  EXPECT_NE(c.find("dicer: mode 11 netRole 12", refused), std::string::npos) << "out to the launcher:\n" << c;
  EXPECT_EQ(h.find("dicer: link message"), std::string::npos) << "the host's room stays:\n" << h;
  EXPECT_EQ(b.find("dicer: link message"), std::string::npos) << "so does its partner:\n" << b;
}

}  // namespace
