// Every module of the collection started headless on an empty Memory Stick, as on a console that
// never ran it: the script answers the questions a first run asks, the module reaches its title
// (probed at pixels only the title draws), and it ends cleanly when the run's frames are over.
#include <sys/wait.h>

#include "games/darts/darts_sheet.h"
#include "launcher/tests/launcher_run.h"

namespace {

using namespace launcher_test;

// A box (x0..x1, y0..y1 exclusive) that must hold at least `least` pixels near a colour.
struct Probe {
  int x0, y0, x1, y1;
  RgbColour colour;
  int least;
  const char* what;
};

struct FirstRun {
  const char* name;
  const char* executable;  // below the disc's PSP_GAME/USRDIR, or a test program's absolute path
  const char* script;      // the answers a first run needs, and what leads to the title
  int titleFrame;          // vertical blanks from the start
  const char* argument;    // the launch argument ("": none)
  std::vector<Probe> probes;
};

void PrintTo(const FirstRun& run, std::ostream* os) { *os << run.name; }

class FirstRunTest : public testing::TestWithParam<FirstRun> {};

TEST_P(FirstRunTest, ReachesTitleAndEndsCleanly) {
  const FirstRun& module = GetParam();
  headless::ModuleRun run(module.executable, std::string("first_run_") + module.name);
  const std::string log = run.Start(module.script, module.titleFrame + 4, {module.titleFrame}, module.argument);
  const int status = run.status();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n" << log;
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
  EXPECT_EQ(log.find("stays visible"), std::string::npos) << "an unanswered question:\n" << log;
  const Image title = ReadPng(run.Shot(module.titleFrame));
  ASSERT_EQ(title.width, 480) << log;
  for (const Probe& p : module.probes)
    EXPECT_GE(CountNearSum(title, p.x0, p.y0, p.x1, p.y1, p.colour), p.least) << p.what << "\n" << log;
}

RgbColour DartsCell(int cell) {
  const std::uint32_t rgb = darts::sheetMenuColour(cell);
  return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
}

// The launcher and the table games ask their first-run question in a message dialog; darts asks
// none; the cube puzzle's first run is the README's tour (cubist_tour_test).
INSTANTIATE_TEST_SUITE_P(
    Modules, FirstRunTest,
    testing::Values(
        FirstRun{"launcher", kLauncher, "answer message yes\n", 380, "",
                 {{0, 164, 480, 250, SlotColour(0), 30000, "the carousel's backdrop under the scene"},
                  {0, 262, 480, 268, SlotColour(2), 800, "the strip under the carousel"}}},
        FirstRun{"darts", "darts/src/darts.qmx.prx", "", 380, "NORMAL",
                 {{56, 0, 216, 64, DartsCell(4), 9000, "the title's left plate"},
                  {312, 0, 472, 64, DartsCell(5), 9000, "the title's right plate"}}},
        FirstRun{"reversi", "tgReversi/tgReversi.prx", "answer message ok\n", 950, "",
                 {{166, 160, 314, 175, {240, 200, 60}, 1800, "the menu's selected row"},
                  {166, 184, 314, 247, {40, 40, 60}, 4000, "the menu's other rows"}}},
        FirstRun{"table_smoke", TABLE_SMOKE, "answer message ok\n", 250, "",
                 {{0, 0, 480, 272, {32, 64, 128}, 130000, "the stand-in title's colour"}}},
        FirstRun{"koikoi_smoke", KOIKOI_SMOKE, "answer message ok\n", 140, "",
                 {{165, 159, 315, 176, {240, 224, 64}, 2000, "the title's selected strip"},
                  {165, 231, 315, 248, {0, 96, 128}, 2000, "the title's last strip"}}}),
    [](const testing::TestParamInfo<FirstRun>& info) { return std::string(info.param.name); });

}  // namespace
