// The installed cube puzzle run headless on a copy of the built disc: input scripts drive it
// through the title menu, the mode choice and a stage to its game over, and out through EXTRA and
// OFFICIAL SITE; screenshots are probed at named places, the log and the hand-over argument read.
#include "games/cubist/tests/headless_run.h"

namespace {

using namespace cubist_headless;

// The runs below start with "RETURN", which skips the opening movie, so that their frame numbers
// do not depend on its length.
// The road to the first stage and through its game over: SINGLE MODE, the stage-mode box, a step
// to the second column (a normal cube at the front), a mark on the player's cell, a step back, the capture when the front row rests on the mark, then
// waiting at the front edge until the lost row takes the player.
const char kToGameOver[] =
    "200-203 pad circle\n"
    "420-423 pad circle\n"
    "796-803 pad left\n"
    "806-809 pad circle\n"
    "812-850 pad down\n"
    "1010-1013 pad circle\n"
    "1030-2400 pad down\n";

constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";

// The title screen's labels, cursor bar and title letters.
void ExpectTitle(const Image& title) {
  for (int y : {8, 28, 48, 68}) EXPECT_GT(Lit(title, 12, y, 220, y + 20), 20) << "label at y " << y;
  EXPECT_GT(Reddish(title, 8, 7, 236, 15), 100) << "cursor bar at (8, 7)";
  EXPECT_TRUE(BarOnRow(title, 0));
  EXPECT_FALSE(BarOnRow(title, 1));
  EXPECT_GT(Lit(title, 56, 223, 232, 243), 30) << "title letters at y 223";
  EXPECT_GT(Count(title, 290, 40, 420, 60,
                  [](const unsigned char* p) { return p[2] > 150 && p[0] < 100 && p[1] < 140; }),
            500)
      << "the stage-mode plate in the upper-right frame";
}

}  // namespace

TEST(Headless, TitleStageAndExtra) {
  ModuleRun run("extra");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string script = std::string(kToGameOver) +
                             "3400-3403 pad cross\n"
                             "3600-3603 pad down\n"
                             "3700-3703 pad down\n"
                             "3800-3803 pad circle\n";
  const std::string log = run.Start(script, 4600, {190, 400, 600, 1100, 2200, 2850, 3300}, "RETURN");

  ExpectTitle(ReadPng(run.Shot(190)));
  const Image boxes = ReadPng(run.Shot(400));
  EXPECT_GT(Blue(boxes, 16, 160, 232, 168), 400) << "100ATTACK box frame";
  EXPECT_GT(Blue(boxes, 248, 160, 464, 168), 400) << "Survival box frame";

  const Image stage = ReadPng(run.Shot(600));
  EXPECT_GT(Lit(stage, 16, 16, 48, 24), 100) << "panel box at (16, 16)";
  EXPECT_GT(Lit(stage, 52, 34, 68, 48), 10) << "score at (52, 28)";
  EXPECT_EQ(Lit(stage, 68, 34, 100, 48), 0) << "the score is 0 before a capture";
  EXPECT_GT(Lit(stage, 90, 117, 390, 155), 200) << "1st STAGE";

  const Image captured = ReadPng(run.Shot(1100));
  EXPECT_GT(Lit(captured, 84, 34, 100, 48), 10) << "100 points: a third digit";

  EXPECT_GT(Lit(ReadPng(run.Shot(2200)), 70, 117, 410, 155), 300) << "GAME OVER caption";
  const Image over = ReadPng(run.Shot(2850));
  EXPECT_GT(Red(over, 140, 120, 196, 152), 300) << "game-over banner at (136, 116)";
  EXPECT_GT(Lit(over, 240, 117, 312, 145), 60) << "intelligence digits at (240, 117)";
  EXPECT_GT(Blue(ReadPng(run.Shot(3300)), 16, 160, 232, 168), 400) << "back to the mode choice";

  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
  EXPECT_NE(log.find("[--argument] []"), std::string::npos) << "one empty word:\n" << log;
  EXPECT_NE(log.find("[--headless]"), std::string::npos) << "the host options travel:\n" << log;
}

TEST(Headless, ReturnComesBackToTitle) {
  ModuleRun run("return");
  const std::string log = run.Start("", 200, {150}, "RETURN");
  ExpectTitle(ReadPng(run.Shot(150)));
}

TEST(Headless, OfficialSiteHandsOverWithOwnPath) {
  ModuleRun run("site");
  const char script[] =
      "200-203 pad up\n"
      "300-303 pad circle\n";
  const std::string absent = run.Start(script, 900, {}, "RETURN");
  EXPECT_NE(absent.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx argument "
                        "\"disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx\" (no module installed there)"),
            std::string::npos)
      << absent;
  run.StandIn("basic/htmlviewer.prx", "viewer stand-in");
  const std::string log = run.Start(script, 900, {}, "RETURN");
  EXPECT_NE(log.find("viewer stand-in started with:"), std::string::npos) << log;
  EXPECT_NE(log.find("[--argument] [disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx]"), std::string::npos)
      << log;
}

TEST(Headless, MultiPlayCursor) {
  ModuleRun run("multi");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  // Opened on MULTI MODE; UP wraps to EXTRA (OFFICIAL SITE and SINGLE MODE cannot be reached);
  // DOWN comes back to MULTI MODE, DOWN again to EXTRA, which is confirmed. The opening movie
  // plays first (three seconds, 180 vertical blanks).
  const char script[] =
      "380-383 pad up\n"
      "440-443 pad down\n"
      "500-503 pad down\n"
      "560-563 pad circle\n";
  const std::string log = run.Start(script, 1180, {330, 410, 470}, "MULTI PLAY");
  const Image opened = ReadPng(run.Shot(330)), up = ReadPng(run.Shot(410)), down = ReadPng(run.Shot(470));
  EXPECT_TRUE(BarOnRow(opened, 1) && !BarOnRow(opened, 0)) << "opened on MULTI MODE";
  EXPECT_TRUE(BarOnRow(up, 2) && !BarOnRow(up, 3)) << "UP wraps to EXTRA, not OFFICIAL SITE";
  EXPECT_TRUE(BarOnRow(down, 1) && !BarOnRow(down, 0)) << "DOWN wraps to MULTI MODE";
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
}

TEST(Headless, ScriptRunTwiceGivesEqualPictures) {
  ModuleRun first("twice1"), second("twice2");
  const std::string script = "200-203 pad circle\n420-423 pad circle\n800-803 pad circle\n";
  first.Start(script, 1000, {300, 600, 900}, "RETURN");
  second.Start(script, 1000, {300, 600, 900}, "RETURN");
  for (int frame : {300, 600, 900}) {
    const Image a = ReadPng(first.Shot(frame)), b = ReadPng(second.Shot(frame));
    ASSERT_FALSE(a.rgba.empty());
    EXPECT_EQ(a.rgba, b.rgba) << "frame " << frame;
  }
}
