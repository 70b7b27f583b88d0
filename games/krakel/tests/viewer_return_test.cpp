// The action game's OFFICIAL SITE on an empty Memory Stick, through the installed online viewer:
// the viewer says it is not available here, and once that is answered the game starts again at
// its title, as after any "RETURN".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "games/krakel/tests/menu_states.h"
#include "games/krakel/tests/title_timing.h"
#include "platform/viewer/tests/viewer_screen.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;
using krakel_title::kTitleOpen;
using krakel_title::Press;

// Each start from "RETURN" takes the boot load's dialogs on the empty Memory Stick.
constexpr char kBootLoad[] = "answer savedata ok frames=1\nanswer message ok frames=1\n";
// Vertical blanks: the viewer's message (up for 70 after the game's title has closed), and the
// title open again once the game has started anew.
constexpr int kViewerShot = 800, kTitleShot = 1100, kFrames = 1120;


}  // namespace

TEST(Headless, OfficialSiteComesBackToTheTitle) {
  ModuleRun run("krakel/src/krakel.qmx.prx", "site_return");
  // Up wraps to OFFICIAL SITE; the viewer's OK; the second start's boot load.
  const std::string script = std::string(kBootLoad) + Press(kTitleOpen + 200, "up") +
                             Press(kTitleOpen + 220, "circle") + "answer message ok frames=60\n" + kBootLoad;
  const std::string log = run.Start(script, kFrames, {kViewerShot, kTitleShot}, "RETURN");
  EXPECT_TRUE(viewer_screen::ShowsMessage(ReadPng(run.Shot(kViewerShot)))) << run.Shot(kViewerShot);
  EXPECT_NE(log.find("online viewer: started for disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx argument \"RETURN\"\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(krakel_log::Values(log, "krakel: launch mode "), "3 3 ") << log;
  EXPECT_EQ(krakel_log::States(log), "28 0 28 0 ") << "the title again:\n" << log;
  // The title's menu, open on its first choice: the logo and the cursor bar on ONE PLAYER.
  const Image title = ReadPng(run.Shot(kTitleShot));
  EXPECT_TRUE(Is(title, 18, 26, 230, 120, 20)) << "the logo";
  EXPECT_TRUE(Is(title, 33, 144, 250, 220, 60)) << "the bar on the first choice";
}
