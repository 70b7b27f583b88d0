// The cube puzzle's OFFICIAL SITE on an empty Memory Stick, through the installed online viewer:
// the viewer says it is not available here, and once that is answered the game starts again at
// its title, as after any "RETURN".
#include <string>

#include "games/cubist/tests/headless_run.h"
#include "platform/viewer/tests/viewer_screen.h"

namespace {

using namespace cubist_headless;

// "RETURN" opens the title on SINGLE MODE: up wraps to OFFICIAL SITE. The game saves on its way
// out, so its second start finds the save and asks nothing.
const char kScript[] =
    "answer message yes\n"
    "200-203 pad up\n"
    "300-303 pad circle\n"
    "answer message ok frames=60\n";
// Vertical blanks: the viewer's message, and the title again.
constexpr int kViewerShot = 660, kTitleShot = 900, kFrames = 920;

}  // namespace

TEST(Headless, OfficialSiteComesBackToTheTitle) {
  ModuleRun run(kModule, "site_return");
  const std::string log = run.Start(kScript, kFrames, {kViewerShot, kTitleShot}, "RETURN");
  EXPECT_TRUE(viewer_screen::ShowsMessage(ReadPng(run.Shot(kViewerShot)))) << run.Shot(kViewerShot);
  EXPECT_NE(log.find("online viewer: started for disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx argument \"RETURN\"\n"),
            std::string::npos)
      << log;
  ExpectTitle(ReadPng(run.Shot(kTitleShot)));
}
