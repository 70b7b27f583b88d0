// Every stage with gimmick objects played by the installed module, headless, for 1,500 frame
// passes and then given up in the pause menu: the stage's objects in the trace, their changes
// over time, and the field map as the set-up found it after the release.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tools/headless/headless_run.h"

namespace {

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kVblanksPerFrame = 2;
constexpr int kLearnVblanks = 600;  // a battle is running by then
constexpr int kBossLearnVblanks = 4200;  // on the boss stages, after the boss's entrance (at most 1,800 frames)
constexpr int kPasses = 1500;
constexpr int kPressGap = 20;        // vertical blanks between the pause menu's presses

struct Stage {
  int record, family, objects;
};

// Records with objects, their family and object count.
const Stage kStages[] = {{1, 1, 5},   {2, 2, 40},  {3, 3, 17},  {4, 4, 12},  {5, 5, 8},   {6, 6, 6},   {7, 7, 4},
                         {8, 8, 10},  {9, 9, 29},  {10, 10, 54}, {11, 11, 58}, {12, 12, 2},  {13, 13, 7},  {14, 14, 1},
                         {15, 2, 40}, {16, 3, 17}, {17, 1, 5},  {18, 6, 6},  {19, 9, 29}, {20, 13, 7}, {22, 1, 4},
                         {23, 2, 24}, {24, 3, 9},  {25, 4, 8},  {26, 5, 8},  {27, 6, 4},  {28, 7, 4},  {29, 8, 6},
                         {30, 9, 21}, {31, 10, 12}, {32, 11, 40}, {33, 12, 2}, {34, 13, 4}, {37, 5, 8}, {38, 14, 1}};

// Families whose objects change with time alone: speed levels, searchlight colours, the wind,
// pillars and dressing-pad colours.
bool ChangesByTime(int family) { return family == 5 || family == 7 || family == 9 || family == 10 || family == 12; }

std::string Press(const char* button, int vblank) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 1) + " pad " + button + "\n";
}

const Stage* StageOf(int record) {
  for (const Stage& s : kStages)
    if (s.record == record) return &s;
  return nullptr;
}

class GimmickStage : public ::testing::TestWithParam<int> {};

TEST_P(GimmickStage, RunsItsObjectsAndRestoresTheFieldMap) {
  const Stage& stage = *StageOf(GetParam());
  headless::ModuleRun run(kModule, "gimmick_stage_" + std::to_string(stage.record));
  run.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
  // Where the objects change by time alone the stage's enemies stand (human slots with idle pads):
  // no enemy may catch the idle player before the change shows.
  const char* players = ChangesByTime(stage.family) ? "kinds 1 1 1 1 1\n" : "npc 3\n";
  std::ofstream(run.dir() / "host/krakel_battle.txt") << "mode 0\ntype " << stage.record << "\ntime 5\n" << players;
  const bool boss = stage.record == 14 || stage.record == 38;
  const std::string learn = run.Start("", boss ? kBossLearnVblanks : kLearnVblanks, {});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(learn, m, std::regex(R"(krakel: phase 3 result \d+ elapsed \d+ vcount (\d+))"))) << learn;
  const int running = std::stoi(m[1]);
  // The pause menu: START, two items down, decide (give up).
  const int pause = running + kPasses * kVblanksPerFrame;
  const std::string script = Press("start", pause) + Press("down", pause + kPressGap) +
                             Press("down", pause + 2 * kPressGap) + Press("circle", pause + 3 * kPressGap);
  const std::string log = run.Start(script, pause + 600, {});

  const std::string header = "krakel: gimmick type " + std::to_string(stage.record) + " family " +
                             std::to_string(stage.family) + " objects " + std::to_string(stage.objects) + "\n";
  EXPECT_NE(log.find(header), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: gimmick field map restored\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: phase 4 result 1"), std::string::npos) << "given up\n" << log;
  const bool changed = std::regex_search(log, std::regex(R"(krakel: gimmick step (\d+) pool \d+ state)"));
  if (ChangesByTime(stage.family)) {
    EXPECT_TRUE(changed) << log;
  }
}

std::vector<int> Records() {
  std::vector<int> out;
  for (const Stage& s : kStages) out.push_back(s.record);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Records, GimmickStage, ::testing::ValuesIn(Records()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
