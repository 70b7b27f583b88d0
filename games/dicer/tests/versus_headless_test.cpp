// Whole games against the computer, the installed module run headless to their results: BATTLE
// from the main menu through a three-minute round, its judge, the result screen, the replay and
// the way out to the launcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "games/dicer/tests/battle_log_judge.h"
#include "tools/headless/headless_run.h"
#include "games/dicer/tests/sheet_shots.h"

namespace {

using namespace headless;
using battle_log::Matches;

constexpr char kModule[] = "dicer/src/dicer.qmx.prx";

struct DicerRun : ModuleRun {
  explicit DicerRun(const std::string& name) : ModuleRun(kModule, name) {
    std::ofstream(dir() / "settings.ini") << "clock = 2026-03-09 10:00:00\n";
    StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  }
};

// From the title's list (RETURN): SINGLE MODE, CIRCLE on the main menu's BATTLE, START; the human
// idles through the round, which the computer wins at time up. On the result's end menu DOWN to
// REPLAY and CIRCLE; CIRCLE skips the replay to its end; UP wraps to EXIT, CIRCLE; CROSS leaves
// the BATTLE menu, CROSS the main menu; on the title's list UP twice to EXTRA, CIRCLE: the
// launcher.
constexpr char kBattleToTheLauncher[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "750-753 pad circle\n"
    "1160-1163 pad circle\n"
    "12700-12703 pad down\n"
    "12750-12753 pad circle\n"
    "13550-13553 pad circle\n"
    "13650-13653 pad up\n"
    "13700-13703 pad circle\n"
    "13810-13813 pad cross\n"
    "14100-14103 pad cross\n"
    "14300-14303 pad up\n"
    "14350-14353 pad up\n"
    "14450-14453 pad circle\n";
constexpr int kBattleToTheLauncherFrames = 14700;  // vertical blanks
// Vertical blanks: play shortly before time up; the result's banner; the result with the series
// count and the end menu.
constexpr int kPlayShot = 12200, kBannerShot = 12500, kCountShot = 12660;

bool Red(const unsigned char* p) { return p[0] > p[2] + 60 && p[0] > 120; }
bool Blue(const unsigned char* p) { return p[2] > p[0] + 60; }

// A whole BATTLE against the computer: the judge found again from the rights logged, the result
// screen, the replay playing the recorded frames again until CIRCLE skips it to the same result,
// and EXIT, CROSS and EXTRA out to the launcher.
TEST(Headless, BattleAgainstComToItsResult) {
  DicerRun run("battle_result");
  const std::string log = run.Start(kBattleToTheLauncher, kBattleToTheLauncherFrames, {kPlayShot, kBannerShot, kCountShot}, "RETURN");
  for (const auto& [shot, name] : {std::pair{kBannerShot, "43 BATTLE result banner"}, std::pair{kCountShot, "44 BATTLE result"}})
    dicer_test::KeepForSheet(run.Shot(shot), name);
  EXPECT_EQ(Matches(log, "dicer: (mode \\d+) netRole 0"),
            (std::vector<std::string>{"mode 10", "mode 0", "mode 2", "mode 0", "mode 10", "mode 11"}))
      << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""), std::string::npos)
      << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;

  const std::size_t replay = log.find("dicer: battle round 2 ");
  ASSERT_NE(replay, std::string::npos) << log;
  const std::string round = log.substr(0, replay), again = log.substr(replay);
  const int squares[2] = {4, 4};
  battle_log::ExpectJudged(round, squares);
  EXPECT_TRUE(Matches(round, "dicer: battle right (player 0 .*)").empty()) << "the idle human wins nothing";
  const std::vector<std::string> ends = Matches(round, "dicer: battle end (result \\d) perfect \\d sums \\d+ \\d+ (wins \\d+ \\d+)");
  ASSERT_EQ(ends.size(), 1u) << round;
  EXPECT_EQ(ends[0], "result 1") << "the computer wins against the idle human";

  // The replay starts from the round's seed and plays its frames again.
  const std::vector<std::string> seed = Matches(round, "dicer: battle round 1 (seed \\d+) replay 0 countdown 150");
  ASSERT_EQ(seed.size(), 1u) << round;
  EXPECT_EQ(Matches(again, "dicer: battle round 2 (seed \\d+) replay 1 countdown 90"), seed) << again;
  const std::vector<std::string> first = Matches(round, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  const std::vector<std::string> replayed = Matches(again, "dicer: frame (\\d+ digest [0-9a-f]{16})");
  ASSERT_EQ(first.size(), 5401u) << "a digest a play frame to time up";
  ASSERT_GT(replayed.size(), 300u) << again;
  ASSERT_LT(replayed.size(), first.size());
  EXPECT_TRUE(std::equal(replayed.begin(), replayed.end(), first.begin())) << "the replay plays the recorded frames";
  const std::vector<std::string> skipped = Matches(again, "dicer: battle replay skipped (result \\d wins \\d+ \\d+) rounds 1");
  ASSERT_EQ(skipped.size(), 1u) << again;
  const std::string wins = Matches(round, "dicer: battle end result \\d perfect \\d sums \\d+ \\d+ (wins \\d+ \\d+)")[0];
  EXPECT_EQ(skipped[0], ends[0] + " " + wins) << "the skip ends with the round's result and counts";
  EXPECT_EQ(Matches(log, "dicer: (battle sub-menu versus 1)").size(), 2u) << "EXIT leads to the BATTLE menu:\n" << log;

  // The banner alone in the sky above the emptied field, then the series count 0 VS 1 in the
  // players' colours with the end menu.
  const Image play = ReadPng(run.Shot(kPlayShot)), banner = ReadPng(run.Shot(kBannerShot)), count = ReadPng(run.Shot(kCountShot));
  EXPECT_GT(Lit(banner, 180, 75, 345, 95), 150) << "COM WIN";
  EXPECT_LT(Lit(banner, 180, 100, 345, 120), 20) << "nothing below it";
  EXPECT_GT(Lit(play, 180, 100, 345, 120), 200) << "where play showed the dice";
  EXPECT_EQ(Count(banner, 166, 128, 190, 152, Red) + Count(banner, 276, 128, 300, 152, Blue), 0) << "no count yet";
  EXPECT_GT(Count(count, 166, 128, 190, 152, Red), 10) << "the human's 0";
  EXPECT_GT(Count(count, 276, 128, 300, 152, Blue), 10) << "the computer's 1";
  EXPECT_GT(Lit(count, 170, 182, 310, 262), Lit(banner, 170, 182, 310, 262) + 3000) << "NEXT, REPLAY, EXIT";
}

}  // namespace
