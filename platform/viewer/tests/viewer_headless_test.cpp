// The installed viewer run headless on a copy of the built disc: its message, answered by the
// script, and the hand-back it chooses for the argument its caller gave.
#include <gtest/gtest.h>

#include <string>

#include "platform/viewer/tests/viewer_screen.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kViewer[] = "basic/htmlviewer.prx";
constexpr char kKrakel[] = "disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx";
constexpr int kShot = 40;     // vertical blank: the dialog is up
constexpr int kFrames = 200;  // the answer comes after 60, the hand-back at once

TEST(Viewer, ShowsItsMessageAndHandsBackWithReturn) {
  ModuleRun run(kViewer, "back");
  run.StandIn("krakel/src/krakel.qmx.prx", "game stand-in");
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  const std::string log = run.Start("answer message ok frames=60\n", kFrames, {kShot}, kKrakel);
  EXPECT_TRUE(viewer_screen::ShowsMessage(ReadPng(run.Shot(kShot)))) << run.Shot(kShot);
  tools::contact_sheet::WriteModuleSheet("htmlviewer", run.dir().string());
  EXPECT_NE(log.find(std::string("online viewer: started for ") + kKrakel), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("sceKernelLoadExec: ") + kKrakel + " argument \"RETURN\"\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("game stand-in started with:"), std::string::npos) << log;
  EXPECT_NE(log.find("[--argument] [RETURN]"), std::string::npos) << log;
  EXPECT_EQ(log.find("launcher stand-in"), std::string::npos) << log;
}

TEST(Viewer, StaysUntilTheMessageIsAnswered) {
  ModuleRun run(kViewer, "unanswered");
  run.StandIn("krakel/src/krakel.qmx.prx", "game stand-in");
  const std::string log = run.Start("", kFrames, {kFrames - 1}, kKrakel);
  EXPECT_TRUE(viewer_screen::ShowsMessage(ReadPng(run.Shot(kFrames - 1))));
  EXPECT_EQ(log.find("sceKernelLoadExec"), std::string::npos) << log;
}

// Arguments that name no module the viewer may return to send it to the launcher with the empty
// word; a refused launcher ends the program.
TEST(Viewer, AnyOtherArgumentGoesToTheLauncher) {
  const struct {
    const char* name;
    std::string argument;
    const char* refusal;  // the log line of the refusal, before the launcher's hand-over
  } cases[] = {
      {"escape", "disc0:/PSP_GAME/USRDIR/krakel/../../SYSDIR/x.prx", "no module to return to"},
      {"itself", "disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx", "no module to return to"},
      {"outside", "ms0:/PSP/GAME/x.prx", "no module to return to"},
      {"missing", "disc0:/PSP_GAME/USRDIR/none/src/none.qmx.prx",
       "disc0:/PSP_GAME/USRDIR/none/src/none.qmx.prx argument \"RETURN\" (no module installed there)"},
  };
  for (const auto& c : cases) {
    ModuleRun run(kViewer, c.name);
    run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    const std::string log = run.Start("answer message ok\n", kFrames, {}, c.argument);
    EXPECT_NE(log.find(c.refusal), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"\n"),
              std::string::npos)
        << c.name << "\n" << log;
    EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find("[--argument] []\n"), std::string::npos) << c.name << "\n" << log;
  }
  ModuleRun lost(kViewer, "no_launcher");
  std::filesystem::remove(lost.dir() / "disc/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx");
  const std::string log = lost.Start("answer message ok\n", kFrames, {}, "RETURN");
  EXPECT_NE(log.find("online viewer: the launcher did not start"), std::string::npos) << log;
}

}  // namespace
