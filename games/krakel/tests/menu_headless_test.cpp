// The installed action game's menus run headless on a copy of the built disc: the boot states, the
// title's intro, prompt and menu, and the ways out to the launcher and the online viewer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "games/krakel/tests/menu_states.h"
#include "games/krakel/tests/room_ports.h"
#include "games/krakel/tests/title_timing.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"\n";
constexpr char kViewerLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx argument "
    "\"disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx\"\n";
// The boot load's dialogs on an empty Memory Stick: the load finds no save, its message is taken.
constexpr char kBootLoad[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";
using krakel_title::kTitleClose;
using krakel_title::kTitleOpen;
using krakel_title::Press;
// Vertical blanks: the loads, the title's opening and intro (36 frames), the choices, leaving (66
// frames) and closing.
constexpr int kFrames = 600 + kTitleOpen + kTitleClose;

using krakel_log::States;

// Where the title's pictures are probed: each character's cap at its resting place, where no later
// picture covers it, and the logo's plate.
struct Probe {
  const char* what;
  int x, y, r, g, b;
};
constexpr Probe kScenery[] = {{"piece 1", 365, 40, 210, 50, 50},   {"piece 2", 440, 112, 50, 80, 210},
                              {"piece 3", 340, 195, 210, 190, 40}, {"piece 4", 262, 178, 50, 160, 70},
                              {"piece 5", 395, 212, 220, 110, 170}, {"logo", 18, 26, 230, 120, 20}};
// Caption k's colour, and the cursor bar's at the left edge of a row.
bool Caption(const Image& i, int k, int r, int g, int b) { return Is(i, 40, 147 + 26 * k, r, g, b); }
bool Bar(const Image& i, int k) { return Is(i, 33, 144 + 26 * k, 250, 220, 60); }

}  // namespace

TEST(Headless, MenuReturnToLauncher) {
  ModuleRun run(kModule, "menu_return");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  // Shots after the title's opening: the intro, the menu open, moved, leaving.
  constexpr int kIntro = kTitleOpen + 60, kOpen = kTitleOpen + 195, kMoved = kTitleOpen + 215, kLeaving = kTitleOpen + 300;
  const std::string script = std::string(kBootLoad) + Press(kTitleOpen + 200, "down") + Press(kTitleOpen + 210, "down") +
                             Press(kTitleOpen + 220, "circle");
  const std::string log = run.Start(script, kFrames, {kIntro, kOpen, kMoved, kLeaving}, "RETURN");
  EXPECT_EQ(States(log), "28 0 ") << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;
  const Image intro = ReadPng(run.Shot(kIntro));
  EXPECT_FALSE(Is(intro, 325, 79, 220, 110, 170)) << "the last piece has not landed yet";
  // The menu is open from the start (no prompt), its four captions in their colours, the bar on 0.
  const Image open = ReadPng(run.Shot(kOpen));
  for (const Probe& p : kScenery) EXPECT_TRUE(Is(open, p.x, p.y, p.r, p.g, p.b)) << p.what;
  EXPECT_TRUE(Caption(open, 0, 200, 60, 60) && Caption(open, 1, 60, 90, 200) && Caption(open, 2, 90, 90, 90) &&
              Caption(open, 3, 180, 70, 120));
  EXPECT_TRUE(Bar(open, 0));
  EXPECT_FALSE(Bar(open, 2));
  const Image moved = ReadPng(run.Shot(kMoved));
  EXPECT_TRUE(Bar(moved, 2)) << "two steps down";
  EXPECT_FALSE(Bar(moved, 0));
  // Leaving: the screen holds still until the title ends.
  EXPECT_TRUE(Bar(ReadPng(run.Shot(kLeaving)), 2));
}

TEST(Headless, MenuOnlineViewer) {
  ModuleRun run(kModule, "menu_viewer");
  const std::string log = run.Start(
      std::string(kBootLoad) + Press(kTitleOpen + 200, "up") + Press(kTitleOpen + 220, "circle"), kFrames, {}, "RETURN");
  EXPECT_NE(log.find(kViewerLine), std::string::npos) << "up wraps to the last choice:\n" << log;
  EXPECT_NE(log.find("online viewer: started for disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx\n"),
            std::string::npos)
      << log;
}

TEST(Headless, MenuBoot) {
  ModuleRun run(kModule, "menu_boot");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  // The boot credit and the boot load's opening movie take the first 720 vertical blanks.
  // Shots after the title's opening: the prompt, the menu.
  constexpr int kPrompt = kTitleOpen + 925, kMenu = kTitleOpen + 945;
  const std::string script = std::string(kBootLoad) + Press(kTitleOpen + 920, "circle") + Press(kTitleOpen + 930, "start") +
                             Press(kTitleOpen + 950, "down") + Press(kTitleOpen + 960, "down") +
                             Press(kTitleOpen + 970, "circle");
  const std::string log = run.Start(script, kFrames + 720, {kPrompt, kMenu}, "");
  EXPECT_EQ(States(log), "31 28 0 ") << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  const Image prompt = ReadPng(run.Shot(kPrompt));
  EXPECT_GT(Count(prompt, 16, 176, 150, 200, [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }), 60)
      << "the prompt's words; circle before START does nothing";
  EXPECT_FALSE(Caption(prompt, 0, 200, 60, 60));
  const Image menu = ReadPng(run.Shot(kMenu));
  EXPECT_TRUE(Caption(menu, 0, 200, 60, 60)) << "START opens the menu";
  EXPECT_TRUE(Bar(menu, 0)) << "on caption 0";
}

TEST(Headless, MenuMultiPlay) {
  ModuleRun run(kModule, "menu_multi");
  ASSERT_TRUE(krakel_rooms::UseFreePorts());
  run.AddOption("--clock-group 1:" + (run.dir() / "clock").string());  // the link's waits in virtual time
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log = run.Start("200-201 pad cross\n", kFrames, {150}, "MULTI PLAY");
  EXPECT_EQ(States(log), "30 ") << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << "leaving the room search leaves the game:\n" << log;
  EXPECT_GT(Lit(ReadPng(run.Shot(150)), 54, 48, 118, 64), 30) << "the room search's first header word";
}
