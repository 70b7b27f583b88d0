// Every stage with gimmick objects played by the installed module, headless, for 1,500 frame
// passes and then given up in the pause menu: the stage's objects in the trace, their changes
// over time, and the field map as the set-up found it after the release. Screenshots of three
// stages show what the objects look like: the speed panels' levels, the searchlights' coloured
// spots on the dimmed field, and the wind's smear.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tools/headless/headless_run.h"

namespace {

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kVblanksPerFrame = 2;
constexpr int kLearnVblanks = 600;  // a battle is running by then
// On the boss stages, after the boss's entrance (111 frames there; the run fails at once should
// an entrance outlast it). The boss's skills shake the screen, which draws every frame, so the
// runs there are kept short.
constexpr int kBossLearnVblanks = 1500;
constexpr int kPasses = 1500;
constexpr int kBossPasses = 600;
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

using headless::Count;
using headless::Image;
using Pixel = const unsigned char*;

bool Near(Pixel p, const std::array<int, 3>& c, int within) {
  return std::abs(p[0] - c[0]) < within && std::abs(p[1] - c[1]) < within && std::abs(p[2] - c[2]) < within;
}

// The speed panels' label colours (levels 1..5, the stop panel first) as the battle's light shows
// a flat face: a little over half their brightness.
int LevelPanelPixels(const Image& image) {
  static const float kFills[6][3] = {{0.85f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.9f}, {0.1f, 0.7f, 0.9f},
                                     {0.1f, 0.75f, 0.2f}, {0.9f, 0.8f, 0.1f}, {1.0f, 0.5f, 0.0f}};
  return Count(image, 0, 30, image.width, image.height, [](Pixel p) {
    for (const auto& f : kFills) {
      const float dot = (p[0] * f[0] + p[1] * f[1] + p[2] * f[2]) / 255.0f;
      const float k = dot / (f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
      bool close = k >= 0.5f && k <= 0.65f;
      for (int c = 0; c < 3 && close; ++c) close = std::abs(p[c] - k * f[c] * 255.0f) < 8;
      if (close) return true;
    }
    return false;
  });
}

// On the dark stage: the hues (a bit each for red, green, blue) of the brightly lit pixels below
// the display, leaving out the soft blocks, which no searchlight lights; a hue counts where it
// covers a spot's worth of pixels, not a few on an edge.
std::set<int> SpotHues(const Image& image) {
  static const std::array<int, 3> kSoft[3] = {{118, 30, 61}, {133, 36, 71}, {102, 24, 51}};
  constexpr int kSpotPixels = 100;
  std::array<int, 8> pixels{};
  Count(image, 0, 30, image.width, image.height, [&](Pixel p) {
    const int top = std::max({p[0], p[1], p[2]});
    if (top < 90 || std::any_of(std::begin(kSoft), std::end(kSoft), [&](const auto& c) { return Near(p, c, 30); }))
      return false;
    ++pixels[(p[0] * 10 >= top * 6) | (p[1] * 10 >= top * 6) << 1 | (p[2] * 10 >= top * 6) << 2];
    return true;
  });
  std::set<int> hues;
  for (int h = 0; h < 8; ++h)
    if (pixels[h] >= kSpotPixels) hues.insert(h);
  return hues;
}

// The dimmed floor of the dark stage: its grey at a fifth of the light.
int DimFloorPixels(const Image& image) {
  return Count(image, 0, 30, image.width, image.height, [](Pixel p) { return Near(p, {38, 38, 38}, 8); });
}

// The score box at the top of the display never changes in these runs: pixels of it that differ
// between two screenshots.
int ScoreBoxChanges(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 3; y < 26; ++y)
    for (int x = 10; x < 160; ++x)
      n += Near(a.At(x, y), {b.At(x, y)[0], b.At(x, y)[1], b.At(x, y)[2]}, 40) ? 0 : 1;
  return n;
}

// Screenshots after the battle runs (vertical blanks), by record; at 2 a frame the wind of the
// fan stages blows from frame 451 to 691.
std::vector<int> ShotsOf(int record) {
  switch (record) {
    case 26: return {400, 1600};
    case 28: return {400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400};
    case 30: return {400, 800, 1200};
    default: return {};
  }
}

void CheckShots(const headless::ModuleRun& run, int record, int running) {
  std::vector<Image> shots;
  for (int f : ShotsOf(record)) shots.push_back(headless::ReadPng(run.Shot(running + f)));
  if (record == 26) {
    for (const Image& shot : shots) EXPECT_GT(LevelPanelPixels(shot), 50) << "the level panels in view";
  }
  if (record == 28) {
    std::set<int> hues;
    std::size_t most = 0;  // hues seen at once
    for (const Image& shot : shots) {
      EXPECT_GT(DimFloorPixels(shot), 1000) << "the dimmed field";
      const std::set<int> more = SpotHues(shot);
      most = std::max(most, more.size());
      hues.insert(more.begin(), more.end());
    }
    EXPECT_GE(hues.size(), 2u) << "spots of more than one colour over the run";
    // The view shows a part of the field, which the lights wander in and out of.
    EXPECT_GE(most, 3u) << "three spots of their three colours in one view";
  }
  if (record == 30) {
    EXPECT_EQ(ScoreBoxChanges(shots[0], shots[1]), 0) << "calm: no smear";
    EXPECT_GT(ScoreBoxChanges(shots[1], shots[2]), 200) << "the wind smears the screen sideways";
  }
}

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
  std::ofstream(run.dir() / "host/krakel_battle.txt") << "mode 0\ntype " << stage.record << "\ntime 5\nintro 0\n" << players;
  const bool boss = stage.record == 14 || stage.record == 38;
  const std::string learn = run.Start("", boss ? kBossLearnVblanks : kLearnVblanks, {});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(learn, m, std::regex(R"(krakel: phase 3 result \d+ elapsed \d+ vcount (\d+))"))) << learn;
  const int running = std::stoi(m[1]);
  // The pause menu: START, two items down, decide (give up).
  const int pause = running + (boss ? kBossPasses : kPasses) * kVblanksPerFrame;
  const std::string script = Press("start", pause) + Press("down", pause + kPressGap) +
                             Press("down", pause + 2 * kPressGap) + Press("circle", pause + 3 * kPressGap);
  std::vector<int> shots;
  for (int f : ShotsOf(stage.record)) shots.push_back(running + f);
  const std::string log = run.Start(script, pause + 600, shots);

  const std::string header = "krakel: gimmick type " + std::to_string(stage.record) + " family " +
                             std::to_string(stage.family) + " objects " + std::to_string(stage.objects) + "\n";
  EXPECT_NE(log.find(header), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: gimmick field map restored\n"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: phase 4 result 1"), std::string::npos) << "given up\n" << log;
  const bool changed = std::regex_search(log, std::regex(R"(krakel: gimmick step (\d+) pool \d+ state)"));
  if (ChangesByTime(stage.family)) {
    EXPECT_TRUE(changed) << log;
  }
  if (stage.record == 22) {
    // On the small warp stage the computer players walk into the holes: a used hole draws its next
    // destination (its attr changes after the set-up).
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(krakel: gimmick step ([2-9]|\d\d+) pool [0-3] state 2 attr)"))) << log;
  }
  CheckShots(run, stage.record, running);
}

std::vector<int> Records() {
  std::vector<int> out;
  for (const Stage& s : kStages) out.push_back(s.record);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Records, GimmickStage, ::testing::ValuesIn(Records()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
