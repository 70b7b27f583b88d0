// The installed action game's menus run headless on a copy of the built disc: the boot states, the
// title's prompt and menu, and the ways out to the launcher and the online viewer.
#include <gtest/gtest.h>

#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"\n";
constexpr char kViewerLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx argument "
    "\"disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx\"\n";
constexpr int kFrames = 240;  // vertical blanks

// Where the menu's states were entered, in order, from the log.
std::string States(const std::string& log) {
  std::string states;
  const std::string mark = "krakel: menu state ";
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    states += log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()) + " ";
  return states;
}

// Lit pixels of the title's caption row k (the cursor's caption starts further left).
int CaptionRow(const Image& shot, int k) { return Lit(shot, 20, 143 + 26 * k, 240, 143 + 26 * k + 16); }

}  // namespace

TEST(Headless, MenuReturnToLauncher) {
  ModuleRun run(kModule, "menu_return");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log =
      run.Start("100-101 pad down\n110-111 pad down\n120-121 pad circle\n", kFrames, {95, 115}, "RETURN");
  EXPECT_EQ(States(log), "0 ") << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
  // The menu opens at once (no prompt) with its four choices; the cursor's caption sits left.
  const Image open = ReadPng(run.Shot(95));
  for (int k = 0; k < 4; ++k) EXPECT_GT(CaptionRow(open, k), 60) << "caption " << k;
  EXPECT_GT(Lit(open, 20, 143, 36, 159), 10) << "caption 0 under the cursor";
  EXPECT_LT(Lit(open, 20, 169, 36, 185), 3) << "caption 1 not under the cursor";
  const Image moved = ReadPng(run.Shot(115));
  EXPECT_GT(Lit(moved, 20, 195, 36, 211), 10) << "two steps down: caption 2 under the cursor";
  EXPECT_LT(Lit(moved, 20, 143, 36, 159), 3);
}

TEST(Headless, MenuOnlineViewer) {
  ModuleRun run(kModule, "menu_viewer");
  run.StandIn("basic/htmlviewer.prx", "viewer stand-in");
  const std::string log = run.Start("100-101 pad up\n120-121 pad circle\n", kFrames, {}, "RETURN");
  EXPECT_NE(log.find(kViewerLine), std::string::npos) << "up wraps to the last choice:\n" << log;
}

TEST(Headless, MenuBoot) {
  ModuleRun run(kModule, "menu_boot");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log = run.Start("90-91 pad circle\n100-101 pad start\n120-121 pad down\n130-131 pad down\n140-141 pad circle\n",
                                    kFrames, {95, 110}, "");
  EXPECT_EQ(States(log), "31 28 0 ") << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  const Image prompt = ReadPng(run.Shot(95));
  EXPECT_GT(Lit(prompt, 140, 180, 340, 196), 100) << "the prompt, circle before START does nothing";
  EXPECT_LT(CaptionRow(prompt, 0), 3);
  const Image menu = ReadPng(run.Shot(110));
  EXPECT_LT(Lit(menu, 140, 180, 340, 196) - CaptionRow(menu, 1), 100) << "the prompt is gone";
  EXPECT_GT(Lit(menu, 20, 143, 36, 159), 10) << "START opens the menu on caption 0";
}

TEST(Headless, MenuMultiPlay) {
  ModuleRun run(kModule, "menu_multi");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log = run.Start("100-101 pad cross\n", kFrames, {95}, "MULTI PLAY");
  EXPECT_EQ(States(log), "30 ") << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << "leaving the room search leaves the game:\n" << log;
  EXPECT_GT(Lit(ReadPng(run.Shot(95)), 120, 120, 360, 136), 100) << "the room search's name";
}
