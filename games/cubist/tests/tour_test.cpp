// The README's run without a display: scripts/run itself plays its scripted tour headless on the
// build's disc, and every screenshot it writes shows the screen its name says.
#include <cstdio>
#include <string>

#include "games/cubist/tests/headless_run.h"
#include "tools/contact_sheet/contact_sheet.h"

namespace {

using namespace cubist_headless;

// Runs scripts/run as a player without a display would, with the build already done.
collection_test::CommandRun RunTour(const fs::path& out, const fs::path& ms) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY TOUR_NO_BUILD=1 BUILD_DIR='" +
                              std::string(TOUR_BUILD) + "' TOUR_OUT='" + out.string() + "' TOUR_MS='" +
                              ms.string() + "' '" +
                              std::string(TOUR_SCRIPT) + "'";
  return collection_test::RunCommand(command);
}

}  // namespace

// The tour's Memory Stick is emptied first: a leftover there (a save of an earlier tour or game)
// would turn the game onto another road than the one the script's frames follow.
TEST(Tour, ScriptedRunShowsEveryScreenAndHandsOver) {
  const fs::path out = fs::path(testing::TempDir()) / "cubist_tour";
  fs::remove_all(out);
  const fs::path ms = fs::path(testing::TempDir()) / "cubist_tour_ms";
  const fs::path leftover = ms / "PSP/SAVEDATA/QRTZ40029/leftover";
  fs::create_directories(leftover.parent_path());
  std::ofstream(leftover) << "from an earlier run";

  const auto [log, status] = RunTour(out, ms);
  ASSERT_EQ(status, 0) << log;
  EXPECT_FALSE(fs::exists(leftover)) << "the tour's Memory Stick was not emptied";

  const Image title = ReadPng((out / "tour-title.png").string());
  ExpectTitle(title);
  ExpectTitleLine(title);
  ExpectModeBoxes(ReadPng((out / "tour-modes.png").string()));
  ExpectFirstStage(ReadPng((out / "tour-stage.png").string()));
  ExpectCaptured(ReadPng((out / "tour-capture.png").string()));
  ExpectGameOverCaption(ReadPng((out / "tour-gameover.png").string()));
  ExpectResult(ReadPng((out / "tour-result.png").string()));
  ExpectNewRecord(ReadPng((out / "tour-records.png").string()));
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""),
            std::string::npos)
      << "EXTRA hands over to the launcher:\n" << log;
  tools::contact_sheet::WriteModuleSheet("cubist", out.string());
}
