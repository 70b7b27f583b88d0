// The dice puzzle's OFFICIAL SITE on an empty Memory Stick, through the installed online viewer:
// the viewer says it is not available here, and once that is answered the game starts again at
// its title select, as after any "RETURN".
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/viewer/tests/viewer_screen.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

// Each start from "RETURN" asks whether to play on without save data; the title select opens on
// its menu, two steps down to OFFICIAL SITE. Between the two starts, the viewer's OK.
const char kScript[] =
    "answer message yes\n"
    "300-303 pad down\n"
    "350-353 pad down\n"
    "400-403 pad circle\n"
    "answer message ok frames=60\n"
    "answer message yes\n";
// Vertical blanks: the viewer's message, and the title select open again on SINGLE MODE.
constexpr int kViewerShot = 640, kTitleShot = 1000, kFrames = 1020;

int White(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
}

}  // namespace

TEST(Headless, OfficialSiteComesBackToTheTitleSelect) {
  ModuleRun run("dicer/src/dicer.qmx.prx", "site_return");
  std::ofstream(run.dir() / "settings.ini") << "clock = 2026-03-09 10:00:00\n";
  const std::string log = run.Start(kScript, kFrames, {kViewerShot, kTitleShot}, "RETURN");
  EXPECT_TRUE(viewer_screen::ShowsMessage(ReadPng(run.Shot(kViewerShot)))) << run.Shot(kViewerShot);
  EXPECT_NE(log.find("online viewer: started for disc0:/PSP_GAME/USRDIR/dicer/src/dicer.qmx.prx\n"),
            std::string::npos)
      << log;
  const std::string back = "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/dicer/src/dicer.qmx.prx argument \"RETURN\"\n";
  const std::size_t returned = log.find(back);
  ASSERT_NE(returned, std::string::npos) << log;
  EXPECT_NE(log.find("dicer: mode 10 netRole 0", returned), std::string::npos) << "the title select again:\n" << log;
  // The menu with SINGLE MODE lit and MULTI MODE not.
  const Image title = ReadPng(run.Shot(kTitleShot));
  EXPECT_GT(White(title, 80, 62, 400, 94), 5000) << "SINGLE MODE";
  EXPECT_LT(White(title, 80, 100, 400, 133), 500) << "MULTI MODE";
}
