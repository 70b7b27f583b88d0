// The cube puzzle's rules in-process: the intelligence curve, the question records and files,
// the question choice, the cube wave, the player, the stage progression, the camera's margin, the
// 2D layer's text and numbers and the menus' repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/system/vlibdebug.h"
#include "games/cubist/data/planner.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/modes/cubist_title.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/tests/disc_archives.h"
#include "games/cubist/view/cubist_v3d.h"
#include "games/cubist/view/primitive_tank.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- Intelligence ---------------------------------------------------------------------------------

TEST(IntelligenceScore, CurveWithDefaultOptions) {
  // The cast to unsigned drops the fraction. The pair 1000000 and 1000001 fixes the side on which
  // the curve jumps: the limit itself still gives 400, one point more gives 405.
  const struct {
    std::uint32_t score;
    unsigned expected;
  } cases[] = {{0, 0}, {10000, 7}, {100000, 70}, {500000, 226}, {1000000, 400}, {1000001, 405}, {2000000, 998}};
  for (const auto& c : cases) {
    EXPECT_EQ(unsigned(CubistIntelligence(c.score, 1, 0)), c.expected) << c.score;
  }
}

TEST(IntelligenceScore, OptionFactorsAndClampedIndexes) {
  // The factors work on the unrounded value: the truncated 226 x 1.2 x 1.15 would give only 311,
  // so the fraction has to be kept until the end.
  EXPECT_EQ(unsigned(CubistIntelligence(500000, 0, 2)), 313u) << "guide off 1.2, speed 2 1.15";
  EXPECT_EQ(CubistIntelligence(1000000, 1, 3), CubistIntelligence(1000000, 1, 9)) << "speeds above 3 use 1.2";
  EXPECT_FLOAT_EQ(CubistIntelligence(1000000, 1, 3), 480.0f);
  // Out-of-range options are pulled to the nearest valid value: 5 counts as 1, -3 as 0 and speed
  // -1 as 0.
  EXPECT_EQ(CubistIntelligence(1000000, 5, 0), CubistIntelligence(1000000, 1, 0)) << "guide word held to 0..1";
  EXPECT_EQ(CubistIntelligence(1000000, -3, -1), CubistIntelligence(1000000, 0, 0));
}

// ---- Question records and files ------------------------------------------------------------------

cubist::QuestionGrid Grid(int w, int d, int standard, std::vector<int> kinds) {
  cubist::QuestionGrid g;
  g.width = w;
  g.depth = d;
  g.standard = standard;
  for (std::size_t i = 0; i < kinds.size(); ++i) g.kinds[i] = std::uint8_t(kinds[i]);
  return g;
}

TEST(QuestionFile, PackedAndRawRecordsOfTheSameQuestion) {
  const cubist::QuestionGrid g = Grid(4, 2, 3, {0, 1, 2, 0, 0, 0, 0, 1});
  const std::vector<std::uint8_t> packed = cubist::PackQuestion(g);
  // The first byte is the record's length with itself included, and the rest is E, low byte first:
  // 0x02 + 0x26 x 256 = 9730. The kinds read as a base-3 number with the first cell highest give
  // 1216, and 1216 x 8 cells + (standard 3 - 1) = 9730.
  EXPECT_EQ(packed, (std::vector<std::uint8_t>{0x03, 0x02, 0x26})) << "E = 9730";
  const std::vector<std::uint8_t> raw = cubist::RawQuestion(g);
  // A raw record carries its length negated, which tells it from a packed one: length byte,
  // standard and eight kinds make 10.
  EXPECT_EQ(std::int8_t(raw[0]), -10);
  for (const auto* record : {&packed, &raw}) {
    cubist::QuestionGrid out;
    cubist::DecodeQuestion(record->data(), record->size(), 4, 2, &out);
    EXPECT_EQ(out.standard, 3);
    EXPECT_EQ(0, std::memcmp(out.kinds, g.kinds, 8));
  }
}

TEST(QuestionFile, EmptyNumberAndBadRecordsAreAllNormalWithStandardOne) {
  const std::vector<std::vector<std::uint8_t>> records = {
      {0x01},                                   // E = 0
      {0x03, 0x02},                             // runs past the file's end
      std::vector<std::uint8_t>(40, 0x22),      // 33 code bytes: over the 32 of the number
      {std::uint8_t(-10), 7, 1, 1}};            // raw record cut short
  for (const auto& r : records) {
    cubist::QuestionGrid out;
    // The 9s show whether the decoder writes all eight cells itself even when it rejects the
    // record.
    std::memset(out.kinds, 9, sizeof out.kinds);
    cubist::DecodeQuestion(r.data(), r.size(), 4, 2, &out);
    EXPECT_EQ(out.standard, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out.kinds[i], 0);
  }
}

TEST(QuestionFile, OffsetWalkStopsAtCountZeroByteAndFileEnd) {
  // Three records announced, two present, then the end of the file without the zero byte.
  const std::vector<std::uint8_t> file = {3, 0, 0x02, 0x05, std::uint8_t(-4), 1, 0, 0};
  std::vector<std::uint32_t> offsets;
  // The return value is the count announced in the header, not the number of records found.
  // Offsets count from behind the two-byte header: the first record is 2 bytes long, the second 4,
  // and the file ends at 6, so the entries after them stay 0.
  EXPECT_EQ(cubist::QuestionOffsets(file.data(), file.size(), &offsets), 3);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 2, 0, 0}));
  const std::vector<std::uint8_t> counted = {1, 0, 0x01, 0x01, 0x01, 0};
  // Two more one-byte records follow in the file, but the count of 1 ends the walk before them.
  EXPECT_EQ(cubist::QuestionOffsets(counted.data(), counted.size(), &offsets), 1);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 0})) << "the walk stops at the count";
  EXPECT_EQ(cubist::QuestionOffsets(counted.data(), 1, &offsets), 0) << "shorter than its header";
}

// A file of two 100ATTACK records of class 0: numbers 0 and 1 read them; a number outside the
// file, the one just past the last record too, reads the empty record (standard 1, no cube set).
TEST(QuestionFile, NumbersOutsideTheFileReadTheEmptyRecord) {
  Question100Attack reader;
  const int w = reader.ClassWidth(0), d = reader.ClassDepth(0);
  std::vector<int> kinds0(std::size_t(w * d), 0), kinds1(std::size_t(w * d), 0);
  // The two records mark opposite ends of the grid, the first cell and the last, so a wrong record
  // or a shifted cell is noticed.
  kinds0[0] = 1;
  kinds1[std::size_t(w * d - 1)] = 2;
  const std::vector<std::uint8_t> record0 = cubist::PackQuestion(Grid(w, d, 2, kinds0));
  const std::vector<std::uint8_t> record1 = cubist::PackQuestion(Grid(w, d, 3, kinds1));
  std::vector<std::uint8_t> file = {2, 0};
  file.insert(file.end(), record0.begin(), record0.end());
  file.insert(file.end(), record1.begin(), record1.end());
  file.push_back(0);
  // This fills the global table that QuestionReadAttack reads. The call with a null file at the
  // end empties it again, so later tests do not see these two records.
  QuestionOffsetsBuild(&attackQuestions, file.data(), file.size());
  const std::vector<int> empty(std::size_t(w * d), 0);
  const struct {
    int number;
    int standard;
    const std::vector<int>* kinds;
  } cases[] = {{0, 2, &kinds0}, {1, 3, &kinds1}, {2, 1, &empty}, {-1, 1, &empty}, {99, 1, &empty}};
  // Number 2 equals the record count and is the first one outside; its place in the file holds the
  // closing zero byte. The same reader is used throughout, so the empty record must also overwrite
  // the cubes of the question before it.
  for (const auto& c : cases) {
    QuestionReadAttack(&reader, c.number);
    EXPECT_EQ(reader.standard, c.standard) << c.number;
    for (int i = 0; i < w * d; ++i) EXPECT_EQ(reader.grid[i], (*c.kinds)[std::size_t(i)]) << c.number << " cell " << i;
  }
  QuestionOffsetsBuild(&attackQuestions, nullptr, 0);
}

std::vector<std::uint8_t> ReadDiscFile(const char* name) {
  std::ifstream in(std::string(CUBIST_DATA) + "/" + name, std::ios::binary);
  // A file that cannot be opened gives an empty vector and no error, so a caller has to check the
  // size if it matters.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(QuestionFile, DiscFilesAndClassTables) {
  const std::vector<std::uint8_t> remix = ReadDiscFile("remix.cmp"), attack = ReadDiscFile("attack.cmp");
  ASSERT_GT(remix.size(), 2u);
  std::vector<std::uint32_t> offsets;
  EXPECT_EQ(cubist::QuestionOffsets(remix.data(), remix.size(), &offsets), 9679);
  EXPECT_EQ(cubist::QuestionOffsets(attack.data(), attack.size(), &offsets), 100);
  EXPECT_EQ(remix.back(), 0) << "a zero byte ends the records";
  StageTablesPrepare();
  // The running total of the class counts. Classes lie one after another in the file, so a
  // section's firstQuestion must equal the sum of the counts of all classes before its own.
  int first = 0;
  for (int c = 0; c < kNormalClasses; ++c) {
    // The kind list ends at width -1 and each section list at classIndex -1. A class may occur in
    // several sections, and each of them is checked.
    for (const StageKind* k = normalStageKinds; k->width != -1; ++k)
      for (const Section* s = k->sections; s->classIndex != -1; ++s)
        if (s->classIndex == c) {
          EXPECT_EQ(s->firstQuestion, first) << "class " << c;
          EXPECT_EQ(s->depth, kNormalClassTable[c].depth);
          EXPECT_EQ(k->width, kNormalClassTable[c].width) << "sections of the kind's width";
        }
    first += kNormalClassTable[c].count;
  }
  EXPECT_EQ(first - kNormalClassTable[19].count, 9555);
  // Every record of the file is valid for its class: standard 1..w x d, a normal or advantage cube.
  cubist::QuestionOffsets(remix.data(), remix.size(), &offsets);
  // Never reset between classes, because the records run straight on from one class to the next.
  // The class supplies only the width and depth needed to decode them.
  int index = 0;
  for (int c = 0; c < kNormalClasses; ++c)
    for (int q = 0; q < kNormalClassTable[c].count; ++q, ++index) {
      const int w = kNormalClassTable[c].width, d = kNormalClassTable[c].depth;
      cubist::QuestionGrid g;
      cubist::DecodeQuestion(remix.data() + 2 + offsets[index], remix.size() - 2 - offsets[index], w, d, &g);
      ASSERT_GE(g.standard, 1);
      ASSERT_LE(g.standard, w * d);
      // At least one cube must not be forbidden (kind 2), or the question would have nothing to
      // capture.
      ASSERT_TRUE(std::any_of(g.kinds, g.kinds + w * d, [](std::uint8_t k) { return k != 2; })) << index;
    }
}

// ---- A stage in-process -------------------------------------------------------------------------

class StageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gApp = new DUZAZOVIZav();
    gApp->startFlag = 1;
    playerCount = 1;
    demoMode = 0;
    gameResult = 0;
    stageOverride = -5;
    CubistResetOptions();
    StageTablesPrepare();
    std::memset(playerPad, 0, sizeof playerPad);
    CubistSetKeyType(0, 1);  // CIRCLE marks, CROSS captures, TRIANGLE bombs, SQUARE accelerates
    ASSERT_TRUE(RegisterDiscArchives());
    // A music bank counts as loaded, so a stage's music loads nothing (there is no loader here).
    title_sound_reset();
    cubistSound.bgmHandle = 0;
  }
  void TearDown() override {
    // Deleting a null pointer does nothing, so a test that uses only one of gGame and stage is
    // covered. Tests that delete their stage themselves set the pointer to null, which prevents a
    // second delete here.
    delete gGame;
    gGame = nullptr;
    delete stage;
    delete gApp;
    gApp = nullptr;
  }
  // A bare stage of a platform w wide and `rows` long, its question area from the first cell.
  Stage* Bare(int w, int rows) {
    stage = new Stage(nullptr, 0);
    stage->Init(nullptr);
    stage->width = std::int16_t(w);
    stage->widthCopy = std::uint8_t(w);
    stage->rows = std::int16_t(rows);
    // Cells are 100 units square and the platform is centred on x = 0, with its back edge at z =
    // 2000. A width of 4 and 12 rows give x from -200 to 200 and a front edge at z = 800. Row 0 is
    // at the back, so z falls as the row number rises.
    stage->xMax = float(w * 50);
    stage->xMin = -stage->xMax;
    stage->zBack = 2000;
    stage->zFront = float(2000 - rows * 100);
    stage->firstCell = 0;
    return stage;
  }
  void Question(int w, int d, int standard, std::vector<int> kinds) {
    stage->question.width = std::int8_t(w);
    stage->question.depth = std::int8_t(d);
    stage->question.standard = std::uint8_t(standard);
    for (std::size_t i = 0; i < kinds.size(); ++i) stage->question.grid[i] = std::uint8_t(kinds[i]);
    // The wave takes its cubes from the question, so the fields above have to be filled first. The
    // wave then stands in its pause, phase 1.
    CubeWaveStart(stage->wave);
  }
  void Pad(std::uint32_t held, std::uint32_t pressed = 0) {
    // The buttons stay as set until the next call, so several player steps in a row see the same
    // pad.
    playerPad[0].held = held;
    playerPad[0].pressed = pressed;
  }
  Stage* stage = nullptr;
};

// ---- Cube wave ------------------------------------------------------------------------------------

using CubeWave_ = StageFixture;

TEST_F(CubeWave_, SpeedZeroPausesTwentyFiveAndRollsTwentyFive) {
  Bare(4, 12);
  Question(4, 2, 3, {0, 0, 0, 0, 0, 0, 0, 0});
  CubeWave* w = stage->wave;
  int pause = 0;
  // Phase 1 is the pause between rolls and phase 0 the roll itself.
  while (w->phase == 1) {
    CubeWaveStep(w);
    ++pause;
  }
  EXPECT_EQ(pause, 26) << "25 frames counted, the 26th starts the roll";
  int roll = 0;
  while (w->phase == 0) {
    CubeWaveStep(w);
    ++roll;
  }
  // 90 degrees divided by 3.6 gives the 25 frames.
  EXPECT_EQ(roll, 25) << "a quarter turn of 3.6 degrees a frame";
  EXPECT_EQ(w->rowsRolled, 1);
  EXPECT_EQ(w->cubes[0].z, 1800.0f) << "the back row moved one row forward";
  EXPECT_EQ(w->turns, 0) << "rolls before the first capture are no turns of the clear bonus";
}

TEST_F(CubeWave_, AccelerateTurnsFortyFiveHoldsTwoAndCompletesOnTheFourth) {
  Bare(4, 12);
  Question(4, 2, 3, {0, 0, 0, 0, 0, 0, 0, 0});
  CubeWave* w = stage->wave;
  w->accelerate = 1;
  int pause = 0;
  while (w->phase == 1) {
    CubeWaveStep(w);
    ++pause;
  }
  EXPECT_EQ(pause, 4) << "three frames of pause, the fourth starts the roll";
  std::vector<float> angles;
  // The limit of ten keeps a roll that never completes from hanging the test; the size check below
  // then fails.
  while (w->phase == 0 && angles.size() < 10) {
    CubeWaveStep(w);
    angles.push_back(w->angle);
  }
  ASSERT_EQ(angles.size(), 4u);
  // The cubes turn 45 degrees in the first frame and hold there for two more. The fourth frame
  // completes the quarter turn in one go.
  EXPECT_FLOAT_EQ(angles[0], kPi / 4);
  EXPECT_FLOAT_EQ(angles[1], kPi / 4);
  EXPECT_FLOAT_EQ(angles[2], kPi / 4);
  EXPECT_EQ(angles[3], 0.0f) << "complete: back to 0 for the next roll";
}

TEST_F(CubeWave_, CapturePointsAndTheForbiddenRow) {
  const struct {
    int kind;
    int origin;
    std::uint32_t points;
    int cellAfter;
    int penalty;
  } cases[] = {{0, 0, 100, 5, 0}, {0, 3, 200, 5, 0}, {1, 0, 200, 3, 0}, {1, 3, 400, 3, 0}, {2, 0, 0, 5, 1}};
  for (const auto& c : cases) {
    Bare(4, 12);
    Question(4, 1, 1, {c.kind, 0, 0, 0});
    // The cell under the first cube is set to kind 2, a detonated mark. Its second byte is the
    // mark's origin: 3 is what a bomb blast writes, and it doubles the points, 100 to 200 for a
    // normal cube and 200 to 400 for an advantage cube.
    stage->cells[0][0] = 2;
    stage->cells[0][1] = std::uint8_t(c.origin);
    // Question already started the wave once, before the mark was there. Starting it again
    // captures the cube at once, with no step needed. An advantage cube leaves kind 3 in its cell,
    // the others leave the spent kind 5.
    CubeWaveStep(stage->wave);
    EXPECT_EQ(stage->score, c.points) << "kind " << c.kind << " origin " << c.origin;
    EXPECT_EQ(stage->cells[0][0], c.cellAfter);
    EXPECT_EQ(stage->forbiddenPenalty, c.penalty);
    EXPECT_EQ(stage->wave->cubes[0].state, 3) << "captured";
    EXPECT_EQ(stage->wave->cleanWave, c.kind == 2 ? 0 : 1);
    EXPECT_EQ(stage->wave->turns, 1) << "the turn count starts at the first capture";
    delete stage;
    stage = nullptr;
  }
}

TEST_F(CubeWave_, CubesPastTheFrontEscapeForbiddenOnlyWhenRunOver) {
  Bare(2, 3);
  Question(2, 1, 1, {0, 2});
  CubeWave* w = stage->wave;
  // Half a cell beyond the front edge. The loop moves every slot of the wave's cube array, whether
  // the question uses it or not.
  for (Cube& c : w->cubes) c.z = stage->zFront - 50;
  CubeWaveStep(w);
  EXPECT_EQ(stage->escapedCubes, 1) << "the normal cube escapes, the forbidden one does not";
  EXPECT_EQ(w->cleanWave, 0);
  Bare(2, 3);
  Question(2, 1, 1, {2, 2});
  // 2 is the value PlayerRunOver sets when the cubes knock the player down.
  stage->wave->accelerate = 2;
  for (Cube& c : stage->wave->cubes) c.z = stage->zFront - 50;
  CubeWaveStep(stage->wave);
  EXPECT_EQ(stage->escapedCubes, 2) << "run over: forbidden cubes count too";
}

TEST_F(CubeWave_, CapturedCubesVanishAfterTheAnimationAndTurnsCountRolls) {
  Bare(2, 12);
  Question(2, 2, 1, {0, 0, 0, 0});
  CubeWave* w = stage->wave;
  stage->cells[0][0] = 2;  // under cube 0 of the back row
  CubeWaveStep(w);
  EXPECT_EQ(w->capturing, 1);
  EXPECT_EQ(w->liveCount, 4) << "still there while it sinks";
  // Starts at 1 because the step that made the capture is counted too: 1 + 76 = 77.
  int frames = 1;
  while (w->capturing && frames < 500) {
    CubeWaveStep(w);
    ++frames;
  }
  EXPECT_EQ(frames, 77) << "from the pause's 25 the counter passes 100 after 76 more frames";
  EXPECT_EQ(w->liveCount, 3);
  EXPECT_EQ(w->cubes[0].present, 0);
  // The other cube of the back row is still there, so losing one cube does not shorten the wave.
  EXPECT_EQ(stage->waveRows, 2) << "rows between the first and the last present cube";
  // Each completed roll adds a turn while normal cubes remain.
  for (int roll = 0; roll < 2; ++roll) {
    const int rolled = w->rowsRolled;
    while (w->rowsRolled == rolled) CubeWaveStep(w);
  }
  // The capture set the count to 1, and the two rolls since then each added one.
  EXPECT_EQ(w->turns, 3);
  // Set by hand to reach the state after the last normal cube without playing it out; the next
  // roll must then leave the turns alone.
  w->normalRemaining = 0;
  const int rolled = w->rowsRolled;
  while (w->rowsRolled == rolled) CubeWaveStep(w);
  EXPECT_EQ(w->turns, 3) << "no turn once no normal cube remains";
}

TEST_F(CubeWave_, FallingCubesLeaveBelowTheScreen) {
  Bare(2, 3);
  Question(2, 1, 1, {0, 2});
  CubeWave* w = stage->wave;
  w->accelerate = 2;
  for (Cube& c : w->cubes) c.z = stage->zFront - 50;
  int frames = 0;
  while (w->liveCount > 0 && frames < 100) {
    CubeWaveStep(w);
    ++frames;
  }
  // With t counted from 0, the drops add up to 4920 after 30 falling frames and 5208 after 31, so
  // the cube is gone in the 31st, or the 32nd counting the frame that starts the fall.
  EXPECT_EQ(frames, 32) << "one frame to start falling, then 48 + 8 t a frame until past 5000";
  EXPECT_EQ(w->cubes[0].present, 0);
  EXPECT_EQ(w->forbiddenRemaining, 0) << "the forbidden cube counted off";
  EXPECT_EQ(w->normalRemaining, 0);
}

TEST_F(CubeWave_, OnlyForbiddenCubesLeftAreTakenInSurvival) {
  // Mode 0 is the stage game and mode 2 survival. The same wave of two forbidden cubes is left
  // standing in the first and captured by the game itself in the second.
  for (int mode : {0, 2}) {
    Bare(2, 12);
    gApp->playMode = mode;
    Question(2, 1, 1, {2, 2});
    CubeWaveStep(stage->wave);
    EXPECT_EQ(stage->wave->onlyForbidden, mode == 2 ? 1 : 0);
    EXPECT_EQ(stage->wave->cubes[0].state, mode == 2 ? 3 : 1);
    EXPECT_EQ(stage->score, 0u);
    EXPECT_EQ(stage->forbiddenPenalty, 0) << "taken without a row";
    delete stage;
    stage = nullptr;
  }
  gApp->playMode = 0;
}

TEST_F(CubeWave_, MarkOperations) {
  Bare(4, 2);
  // kind, timer, flags of eight cells.
  const std::uint8_t marks[8][3] = {{2, 16, 1}, {5, 16, 2}, {2, 15, 1}, {1, 16, 1},
                                    {3, 16, 2}, {5, 3, 1},  {2, 3, 2},  {0, 0, 0}};
  // Every operation changes the cells, so they are refilled from the table before the next one.
  // The origin byte, index 1, is not touched.
  auto fill = [&] {
    for (int i = 0; i < 8; ++i) {
      stage->cells[i][0] = marks[i][0];
      stage->cells[i][2] = marks[i][1];
      stage->cells[i][3] = marks[i][2];
    }
  };
  auto kinds = [&] {
    std::vector<int> k;
    for (int i = 0; i < 8; ++i) k.push_back(stage->cells[i][0]);
    return k;
  };
  fill();
  StageClearOldMarks(stage);
  // Only kinds 2 and 5 with a timer above 15 go. Cell 2 stays because its timer is exactly 15,
  // cells 3 and 4 because their kinds 1 and 3 are not cleared by age.
  EXPECT_EQ(kinds(), (std::vector<int>{0, 0, 2, 1, 3, 5, 2, 0})) << "detonated and spent past 15";
  fill();
  StageClearFlaggedMarks(stage, 1);
  // Cells 0, 2 and 5 carry flag 1 and are of kind 2 or 5. Cell 3 has the flag too but is a mark
  // not yet detonated, so it stays.
  EXPECT_EQ(kinds(), (std::vector<int>{0, 5, 0, 1, 3, 0, 2, 0})) << "the player's detonations";
  fill();
  StageClearSpentMarks(stage);
  EXPECT_EQ(kinds(), (std::vector<int>{2, 0, 2, 1, 3, 0, 2, 0}));
  fill();
  StageSpendMarks(stage);
  // Spending turns each detonated mark (2) into a spent one (5) and keeps the other kinds.
  EXPECT_EQ(kinds(), (std::vector<int>{5, 5, 5, 1, 3, 5, 5, 0}));
  stage->rows = 1;
  fill();
  StageSpendMarks(stage);
  // With one row of width 4 only cells 0 to 3 are covered, so cell 6 in the second row keeps its
  // 2.
  EXPECT_EQ(stage->cells[6][0], 2) << "only the question area's rows";
}

// ---- Player -------------------------------------------------------------------------------------

using Player_ = StageFixture;

TEST_F(Player_, DirectionsUpBeatsDownAndDiagonalsWalkSevenTenths) {
  const struct {
    std::uint32_t held;
    float dx, dz, facing;
  } cases[] = {{kPadUp | kPadDown, 0, 12, kPi},
               {kPadLeft | kPadRight, 12, 0, 3 * kPi / 2},
               {kPadUp | kPadLeft, -8.4f, 8.4f, 3 * kPi / 4},
               {kPadDown | kPadRight, 8.4f, -8.4f, 7 * kPi / 4}};
  for (const auto& c : cases) {
    Bare(9, 20);
    Question(9, 1, 1, std::vector<int>(9, 0));
    // Without cubes nothing can block the player or run it over, so the result depends on the pad
    // alone.
    stage->wave->cubeCount = 0;
    stage->player->x = 0;
    stage->player->z = 1000;
    stage->player->moveSpeed = 12;
    stage->player->state = 4;
    Pad(c.held);
    PlayerStep(stage->player);
    // A diagonal step is 12 x 0.7 = 8.4 on each axis, and the new position is cut to a whole
    // number: up and left lead from (0, 1000) to (-8, 1008), down and right to (8, 991). The
    // truncation applies to the position and not to the step.
    EXPECT_EQ(stage->player->x, std::trunc(c.dx)) << c.held;
    EXPECT_EQ(stage->player->z, std::trunc(1000 + c.dz)) << c.held;
    EXPECT_FLOAT_EQ(stage->player->facing, c.facing);
    delete stage;
    stage = nullptr;
  }
}

TEST_F(Player_, KnockedDownTenRollingFramesThenEighteenGettingUp) {
  Bare(4, 12);
  Question(4, 1, 1, {0, 0, 0, 0});
  Player* p = stage->player;
  p->z = 1500;
  PlayerRunOver(p);
  EXPECT_EQ(p->state, 1);
  EXPECT_EQ(stage->wave->accelerate, 2);
  stage->wave->phase = 1;
  // Thirty steps are three times what the knock-down lasts, so if paused frames counted, the
  // player would be up by now.
  for (int i = 0; i < 30; ++i) PlayerStep(p);
  EXPECT_EQ(p->state, 1) << "pausing frames do not count";
  stage->wave->phase = 0;
  int frames = 0;
  while (p->state == 1) {
    PlayerStep(p);
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  frames = 0;
  while (p->state == 2) {
    PlayerStep(p);
    ++frames;
  }
  EXPECT_EQ(frames, 18);
  EXPECT_EQ(p->state, 4);
}

TEST_F(Player_, MarkPlacesOnlyOnThePlatformAndCaptureDetonates) {
  Bare(4, 12);
  Question(4, 1, 1, {0, 0, 0, 0});
  stage->updateTasks[kTaskWaveStep].enable = 1;
  stage->wave->cubeCount = 0;
  Player* p = stage->player;
  p->x = -150;
  p->z = 1450;  // row 5, column 0
  Pad(0, kPadCircle);
  PlayerStep(p);
  // The column is (-150 + 200) / 100 = 0 and the row (2000 - 1450) / 100 = 5, both rounded down.
  // On a platform four wide that is cell 5 x 4 + 0 = 20.
  EXPECT_EQ(p->markedCell, 20);
  EXPECT_EQ(stage->cells[20][0], 1);
  Pad(0, kPadCross);
  PlayerStep(p);
  EXPECT_EQ(stage->cells[20][0], 2) << "detonated";
  EXPECT_EQ(stage->cells[20][3], 1) << "the player's detonation flag";
  EXPECT_EQ(p->markedCell, -1);
  // Outside the platform's rows (carried past the back): nothing is written, before the cells
  // neither.
  stage->rows = 3;
  Pad(0, kPadCircle);
  PlayerStep(p);
  // The player still stands in row 5, but with three rows left that row no longer belongs to the
  // platform.
  EXPECT_EQ(p->markedCell, -1);
  // (2000 - 2300) / 100 is row -3. Used as an index it would point in front of the cell array, so
  // the lower bound has to be checked as well.
  p->z = 2300;  // a negative row
  stage->firstCell = 0;
  PlayerStep(p);
  EXPECT_EQ(p->markedCell, -1);
}

TEST_F(Player_, BombBlastsAroundAdvantageMarksWithoutChaining) {
  Bare(4, 12);
  Question(4, 1, 1, {0, 0, 0, 0});
  stage->updateTasks[kTaskWaveStep].enable = 1;
  stage->wave->cubeCount = 0;
  stage->cells[5][0] = 3;   // row 1, column 1
  stage->cells[6][0] = 3;   // row 1, column 2
  stage->cells[0][0] = 1;   // a cell already marked stays
  stage->cells[16][0] = 3;  // row 4, column 0: its blast does not wrap into row 3
  stage->player->z = 1000;
  // TRIANGLE sets off each advantage mark (3) over the 3 x 3 cells around it. Cells 5 and 6
  // together cover rows 0 to 2, which are cells 0 to 11; cell 16 covers columns 0 and 1 of rows 3
  // to 5.
  Pad(0, kPadTriangle);
  PlayerStep(stage->player);
  EXPECT_EQ(stage->cells[0][0], 1);
  for (int cell : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    EXPECT_EQ(stage->cells[cell][0], 2) << cell;
    // Origin 3 marks the cell as detonated by a bomb, which doubles the points of the cubes
    // captured there.
    EXPECT_EQ(stage->cells[cell][1], 3) << cell;
  }
  // One column to the left of cell 16 would be index 15, the last cell of row 3, so the column has
  // to be checked and not just the index.
  EXPECT_EQ(stage->cells[15][0], 0) << "no wrap from column 0 to the row before";
  EXPECT_EQ(stage->cells[20][0], 2) << "the blast below the edge mark";
  EXPECT_EQ(stage->cells[14][0], 0) << "row 3 column 2 is outside every blast";
}

TEST_F(Player_, EdgesStopThePlayerAndPressingShowsItsPose) {
  const struct {
    float x, z;
    std::uint32_t held;
    float wantX, wantZ;
    int state;
  } cases[] = {  // two frames each
      {-199, 1500, kPadLeft, -199, 1500, 5},     // against the left edge, facing left
      {-199, 1500, kPadUp | kPadLeft, -199, 1516, 0},  // two steps of 8.4, truncated
      {199, 1500, kPadRight, 199, 1500, 5},      // against the right edge
      {0, 1979, kPadUp, 0, 1979, 4},             // the back edge: zBack - 21, nothing to press
      {0, 1000, kPadDown, 0, 976, 0},
  };
  for (const auto& c : cases) {
    Bare(4, 12);
    Question(4, 1, 1, {0, 0, 0, 0});
    stage->wave->cubeCount = 0;
    stage->risenRows = 1;
    Player* p = stage->player;
    p->x = c.x;
    p->z = c.z;
    p->moveSpeed = 12;
    p->state = 4;
    Pad(c.held);
    PlayerStep(p);
    PlayerStep(p);
    // The two axes are stopped separately: in the second case x is held at the edge while z goes
    // from 1500 over 1508 to 1516. State 5 is the pressing pose, 0 walking and 4 standing.
    EXPECT_EQ(p->x, c.wantX) << c.x << "," << c.z;
    EXPECT_EQ(p->z, c.wantZ) << c.x << "," << c.z;
    EXPECT_EQ(p->state, c.state) << c.x << "," << c.z;
    delete stage;
    stage = nullptr;
  }
  // Facing right at the left edge is no pressing.
  Bare(4, 12);
  Question(4, 1, 1, {0, 0, 0, 0});
  stage->wave->cubeCount = 0;
  stage->player->x = -199;
  stage->player->z = 1500;
  stage->player->facing = 3 * kPi / 2;
  Pad(0);
  PlayerStep(stage->player);
  EXPECT_EQ(stage->player->state, 4);
}

TEST_F(Player_, CarriedByTheRiseInsteadOfStoppingAtTheBack) {
  Bare(4, 12);
  Question(4, 1, 1, {0, 0, 0, 0});
  stage->wave->cubeCount = 0;
  stage->updateTasks[kTaskSectionRise].enable = 1;
  Player* p = stage->player;
  p->z = 1975;
  p->moveSpeed = 12;
  Pad(kPadUp);
  PlayerStep(p);
  EXPECT_EQ(p->state, 6);
  Pad(0);
  PlayerStep(p);
  // The first step takes the player past the usual stop at 1979, to 1975 + 12 = 1987, and the next
  // one brings it 8 back towards the front.
  EXPECT_EQ(p->z, 1979.0f) << "forced forward at 8 a frame";
}

TEST_F(Player_, MarkingOverMarks) {
  // In a normal game a new mark may replace a detonated (2) or spent (5) cell, but not an
  // advantage mark (3) or one already waiting (1). In the demo only an empty cell takes a mark.
  const struct {
    int kind;
    int demo;
    bool placed;
  } cases[] = {{0, 0, true}, {2, 0, true}, {5, 0, true}, {3, 0, false}, {1, 0, false},
               {0, 1, true}, {2, 1, false}, {5, 1, false}};
  for (const auto& c : cases) {
    Bare(4, 12);
    Question(4, 1, 1, {0, 0, 0, 0});
    stage->updateTasks[kTaskWaveStep].enable = 1;
    stage->wave->cubeCount = 0;
    demoMode = c.demo;
    stage->player->x = -150;
    stage->player->z = 1450;
    stage->cells[20][0] = std::uint8_t(c.kind);
    Pad(0, kPadCircle);
    PlayerStep(stage->player);
    EXPECT_EQ(stage->player->markedCell, c.placed ? 20 : -1) << c.kind << " " << c.demo;
    demoMode = 0;
    delete stage;
    stage = nullptr;
  }
}

TEST_F(Player_, FallingInStageModeChasesWithTheCamera) {
  Bare(4, 12);
  Question(4, 1, 1, {0, 0, 0, 0});
  Player* p = stage->player;
  PlayerStartFall(p);
  EXPECT_EQ(p->state, 3);
  EXPECT_EQ(stageInPlay, 0);
  // fallY is how far the lost row has dropped. The test writes it directly to jump between the
  // stages of the fall and does not wait for the row to get there.
  p->fallY = 500;
  PlayerStep(p);
  EXPECT_EQ(camera.cameraMode, 190);
  EXPECT_EQ(p->y, 500.0f) << "following the lost row";
  p->fallY = 2500;
  PlayerStep(p);
  PlayerStep(p);
  EXPECT_EQ(camera.cameraMode, 192) << "recentred once past 2000";
  p->fallY = 130000;
  PlayerStep(p);
  // The end of the fall hands over from one task to the other: the player's step switches itself
  // off and the game-over movement takes its place.
  EXPECT_EQ(stage->updateTasks[kTaskPlayerStep].enable, 0);
  EXPECT_EQ(stage->updateTasks[kTaskGameOverMove].enable, 1);
  EXPECT_EQ(captionCode, 4) << "GAME OVER";
}

// ---- Stage progression --------------------------------------------------------------------------

using StageProgress = StageFixture;

TEST_F(StageProgress, ClearBonusByTurnsAgainstStandard) {
  // More turns than the standard pay 2000, exactly the standard 10000 and fewer 15000. The last
  // two both count as perfect.
  const struct {
    int turns, standard;
    std::uint32_t bonus;
    int kind;
  } cases[] = {{5, 3, 2000, 1}, {3, 3, 10000, 2}, {2, 3, 15000, 3}};
  for (const auto& c : cases) {
    Bare(4, 12);
    // The perfect count is a global that outlives the stage, so it is cleared for each case.
    perfectCount[0] = 0;
    stage->wave->turns = std::uint8_t(c.turns);
    stage->wave->standard = std::uint8_t(c.standard);
    StageClearBonus(stage);
    EXPECT_EQ(stage->score, c.bonus);
    EXPECT_EQ(bonusKind, c.kind);
    EXPECT_EQ(perfectCount[0], c.kind == 1 ? 0 : 1);
    delete stage;
    stage = nullptr;
  }
}

TEST_F(StageProgress, CleanClearAddsAFrontRowUpToFifty) {
  for (int rows : {20, 49}) {
    Bare(4, rows);
    stage->risenRows = 0;
    stage->advanceZ = std::int16_t(stage->zFront - 100);
    stage->updateTasks[kTaskRowAdvance].enable = 1;
    const float front = stage->zFront;
    // Sixty frames are more than the movement needs. The checks below would also notice if it went
    // on to add a second row.
    for (int i = 0; i < 60; ++i) StageRowAdvance(stage);
    EXPECT_EQ(stage->rows, rows == 20 ? 21 : 50);
    EXPECT_EQ(stage->zFront, front - 100);
    // 49 rows on the platform and one risen row already make 50, so the same movement must now add
    // nothing.
    stage->rows = 49;
    stage->risenRows = 1;
    stage->advanceFrames = 0;
    for (int i = 0; i < 60; ++i) StageRowAdvance(stage);
    EXPECT_EQ(stage->rows, 49) << "rows and risen rows together stay at 50";
    delete stage;
    stage = nullptr;
  }
}

TEST_F(StageProgress, RecordsListOrderEqualKeyAboveScoreZeroOut) {
  EXPECT_EQ(StageRecordStage(5000, 0, 10, 1), 1);
  EXPECT_EQ(StageRecordStage(9000, 0, 10, 0), 1);
  // Both entries have 5000 points, so the newer one takes place 2 behind the 9000 and pushes the
  // older to place 3. The return value is the place counted from 1, and 199 means not entered.
  EXPECT_EQ(StageRecordStage(5000, 0, 11, 1), 2) << "an equal key goes above the existing entry";
  EXPECT_EQ(saveRecord.stageRecords[1].intelligence, 11);
  EXPECT_EQ(saveRecord.stageRecords[2].intelligence, 10);
  EXPECT_EQ(StageRecordStage(0, 0, 0, 0), 199) << "score 0 is not entered";
  EXPECT_EQ(saveRecord.stageRecords[3].score, 0u);
  EXPECT_EQ(StageRecordStage(200000000, 0, 5000, 5000), 1);
  EXPECT_EQ(saveRecord.stageRecords[0].score, 99999999u) << "limited";
  EXPECT_EQ(saveRecord.stageRecords[0].intelligence, 999);
  EXPECT_EQ(saveRecord.stageRecords[0].perfect, 999);
  // The list holds 100 entries. These push out all the low scores and leave 99999999 on top with
  // 99 entries of 1000000 below it.
  for (int i = 0; i < 100; ++i) StageRecordStage(1000000, 0, 1, 0);
  EXPECT_EQ(StageRecordStage(1, 0, 0, 0), 199) << "below all 100 entries";
}

TEST_F(StageProgress, NextStageAdvancesTheKindAndSetsUpThePlatform) {
  // Kind 255 is "none yet", and one more in a byte gives 0. Kinds 0 to 19 go round in a circle,
  // while 20 and 33 repeat themselves. In mode 1 the kind stays as it was chosen.
  const struct {
    int mode, kind, next;
  } cases[] = {{0, 255, 0}, {0, 0, 1}, {0, 18, 19}, {0, 19, 0}, {0, 20, 20}, {0, 33, 33}, {1, 4, 4}};
  for (const auto& c : cases) {
    Bare(4, 12);
    gApp->playMode = c.mode;
    stage->stageKinds = c.mode == 1 ? attackStageKinds : normalStageKinds;
    stage->stageKind = std::uint8_t(c.kind);
    stage->NextStage();
    EXPECT_EQ(stage->stageKind, c.next) << c.kind;
    const StageKind& k = stage->stageKinds[c.next];
    EXPECT_EQ(stage->width, k.width);
    EXPECT_EQ(stage->rows, k.length);
    EXPECT_EQ(stage->xMax, float(k.width * 50));
    EXPECT_EQ(stage->zFront, float(2000 - k.length * 100));
    // As with the kind, 255 stands before the first section, so the next advance arrives at
    // section 0.
    EXPECT_EQ(stage->sectionIndex, 255);
    EXPECT_EQ(floorGateCount, 21 - k.length) << "the local player's border";
    delete stage;
    stage = nullptr;
  }
  gApp->playMode = 0;
}

// A stage whose current section is the last of its kind's list, with a question played.
Stage* AtListEnd(Stage* s, int kind) {
  s->stageKinds = normalStageKinds;
  s->stageKind = std::uint8_t(kind);
  Section* last = normalStageKinds[kind].sections;
  while (last[1].classIndex != -1) ++last;
  // The clear sequence begins only when no section is left, a question has been played and no
  // risen row remains, so the lines from here on set up all of these.
  s->section = last;
  s->sectionIndex = std::uint8_t(last - normalStageKinds[kind].sections);
  s->questionsStarted = 1;
  s->risenRows = 0;
  return s;
}

TEST_F(StageProgress, StageClearSequenceMovesToTheNextKind) {
  AtListEnd(Bare(4, 12), 0);
  gApp->stages[0] = stage;
  std::vector<int> captions;
  for (int f = 1; f <= 209; ++f) {
    StageSectionStep(stage);
    if (f == 37 || f == 119) captions.push_back(captionCode);
    // Checked in every frame, so moving on even one frame early fails with the frame's number.
    ASSERT_EQ(stage->stageKind, 0) << "frame " << f;
  }
  EXPECT_EQ(captions, (std::vector<int>{9, 7})) << "CLEAR, then STAGE BONUS";
  EXPECT_EQ(stage->inputLocked, 1);
  // 20 units a frame for 61 frames, which puts the start of the lift at frame 149 of these 209.
  EXPECT_EQ(camera.liftY, 61 * 20);
  StageSectionStep(stage);
  EXPECT_EQ(stage->stageKind, 1) << "frame 210 moves on";
  EXPECT_EQ(stage->sectionIndex, 0);
  EXPECT_EQ(stage->updateTasks[kTaskSectionRise].enable, 1);
  EXPECT_EQ(saveRecord.highestStage, 1);
  EXPECT_EQ(gameResult, 0);
  // The fixture deletes the stage before gApp, so gApp must not go on pointing at it.
  gApp->stages[0] = nullptr;
}

TEST_F(StageProgress, NinthStageClearWinsAtFrame195) {
  AtListEnd(Bare(9, 30), 8);
  gApp->stages[0] = stage;
  stage->score = 500000;
  // One frame short of the win; the result must still be 0 here and change with the single step
  // below.
  for (int f = 1; f <= 194; ++f) StageSectionStep(stage);
  EXPECT_EQ(gameResult, 0);
  StageSectionStep(stage);
  EXPECT_EQ(gameResult, 10);
  EXPECT_EQ(stage->intelligence, 226u);
  EXPECT_EQ(gameOverValue, 226);
  EXPECT_EQ(saveRecord.stageRecords[0].score, 500000u);
  gApp->stages[0] = nullptr;
}

TEST_F(StageProgress, WaveFinishedCheckLosesRowsAndPaysCleanClears) {
  const struct {
    int escaped, penalty, live, clean, mode;
    int rowsLost, escapedAfter, penaltyAfter;
    std::uint32_t score;
  } cases[] = {
      {4, 0, 0, 0, 0, 1, 0, 0, 0},      // a width of escaped cubes: one row
      {3, 2, 0, 0, 0, 1, 3, 1, 0},      // a forbidden capture: one row, one still owed
      {0, 0, 0, 1, 0, 0, 0, 0, 15000},  // clean and empty: the bonus (turns 0 < standard 1)
      {0, 0, 2, 1, 0, 0, 0, 0, 0},      // cubes still live
      {0, 0, 0, 1, 1, 0, 0, 0, 0},      // 100ATTACK pays no bonus here
  };
  for (const auto& c : cases) {
    Bare(4, 12);
    gApp->playMode = c.mode;
    gApp->stages[0] = stage;
    // A row is lost for each full width of escaped cubes, here 4, and that many are taken off the
    // count. With 3 the count stays and waits for more.
    stage->escapedCubes = std::uint8_t(c.escaped);
    stage->forbiddenPenalty = c.penalty;
    stage->wave->liveCount = std::uint8_t(c.live);
    stage->wave->cleanWave = std::uint8_t(c.clean);
    stage->wave->standard = 1;
    StageWaveFinishedCheck(stage);
    // One check takes at most one row: a penalty of 2 costs one now and leaves 1 for a later
    // check.
    EXPECT_EQ(12 - stage->rows, c.rowsLost) << c.escaped << " " << c.penalty;
    EXPECT_EQ(stage->falling, c.rowsLost);
    EXPECT_EQ(stage->updateTasks[kTaskRowLoss].enable, c.rowsLost);
    EXPECT_EQ(stage->escapedCubes, c.escapedAfter);
    EXPECT_EQ(stage->forbiddenPenalty, c.penaltyAfter);
    EXPECT_EQ(stage->score, c.score);
    EXPECT_EQ(stage->updateTasks[kTaskRowAdvance].enable, c.score ? 1 : 0);
    gApp->stages[0] = nullptr;
    gApp->playMode = 0;
    delete stage;
    stage = nullptr;
  }
}

TEST_F(StageProgress, ReadyForANewQuestion) {
  // 100ATTACK (mode 1) is always ready, and risen rows still waiting make the other modes ready
  // whatever is owed. With no risen rows, a penalty or a running row loss holds the question back,
  // unless a full width of escaped cubes is there as in the fourth case.
  const struct {
    int mode, risen, escaped, penalty, rowLoss;
    bool ready;
  } cases[] = {{1, 0, 0, 5, 1, true},  {0, 2, 0, 5, 1, true},  {0, 0, 0, 1, 0, false},
               {0, 0, 4, 1, 0, true},  {0, 0, 0, 0, 1, false}, {2, 2, 0, 0, 0, true}};
  for (const auto& c : cases) {
    Bare(4, 12);
    gApp->playMode = c.mode;
    stage->risenRows = std::uint8_t(c.risen);
    stage->escapedCubes = std::uint8_t(c.escaped);
    stage->forbiddenPenalty = c.penalty;
    stage->updateTasks[kTaskRowLoss].enable = c.rowLoss;
    EXPECT_EQ(StageReadyForQuestion(stage), c.ready) << c.mode << c.risen << c.escaped << c.penalty << c.rowLoss;
    delete stage;
    stage = nullptr;
  }
  gApp->playMode = 0;
}

// A stage driven through its first stage kind: the rise, the questions, until its first question
// is in play; then the chosen questions of a game avoid question 0 while the history is young.
TEST_F(StageProgress, FirstStageRisesAndTakesItsFirstQuestion) {
  const std::vector<std::uint8_t> remix = ReadDiscFile("remix.cmp");
  QuestionOffsetsBuild(&normalQuestions, remix.data(), remix.size());
  gGame = new Game();
  // The game creates this stage and enters it in gApp. The fixture's own stage pointer stays null,
  // and its TearDown deletes the game.
  GameCreateStages(gGame);
  Stage* s = gApp->stages[0];
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->stageKind, 0) << "stage number 0 starts the first kind";
  EXPECT_EQ(s->width, 4);
  s->RunUpdateTasks();
  EXPECT_EQ(captionCode, 13) << "1st STAGE";
  int frames = 0;
  // The limit stops the test from hanging if the first question never comes into play; the checks
  // below would then fail.
  while (!s->updateTasks[kTaskWaveStep].enable && frames < 1000) {
    s->RunUpdateTasks();
    s->RunDrawTasks();
    ++frames;
  }
  EXPECT_EQ(s->risenRows, 6) << "nine rows rose, three entered by the question";
  EXPECT_EQ(s->wave->cubeCount, 12) << "class 1: 4 x 3";
  // Class 0 holds the first 400 questions, so those of class 1 have the numbers 400 to 799.
  EXPECT_GE(s->questionNumber, 400);
  EXPECT_LT(s->questionNumber, 800);
  EXPECT_NE(s->questionNumber, 400) << "question 0 of the class is in the history";
  QuestionOffsetsBuild(&normalQuestions, nullptr, 0);
}

TEST(QuestionFile, AnswerRecordsSwapTheTriggerBits) {
  // 37 bytes hold two full records of 16. The five bytes left over must not count as a third.
  std::vector<std::uint8_t> file(16 * 2 + 5, 0);  // two records and a cut one
  const std::uint32_t held = 0x100 | 0x800 | 0x2000, pressed = 0x200 | 0x400;
  std::memcpy(&file[0], &held, 4);
  std::memcpy(&file[4], &pressed, 4);
  file[12] = 200;
  file[13] = 30;
  vlibPadPublished pads[4];
  // Filled with ones so that entries the function leaves alone can be told from entries it clears.
  std::memset(pads, 0xFF, sizeof pads);
  EXPECT_EQ(CubistAnswerRecords(file.data(), file.size(), pads, 4), 2);
  // Bits 0x100 and 0x200 change places, and so do 0x400 and 0x800. Other bits such as 0x2000 pass
  // through.
  EXPECT_EQ(pads[0].held, 0x200u | 0x400 | 0x2000);
  EXPECT_EQ(pads[0].pressed, 0x100u | 0x800);
  EXPECT_EQ(pads[0].repeat, pads[0].pressed);
  // The shift binds tighter than the or, so this is 200 + 30 x 256 = 7880, with the first stick
  // byte in the low half.
  EXPECT_EQ(pads[0].analog, 200u | 30u << 8);
  EXPECT_EQ(pads[2].held, 0u) << "the rest of the buffer is cleared";
  EXPECT_EQ(CubistAnswerRecords(file.data(), file.size(), pads, 1), 1) << "at most the room";
}

// The writer's plan replayed on a stage: the disc's small questions were kept with the turns the
// planning controller took, so playing them again clears them in exactly their standard.
TEST(StagePlay, WritersPlanClearsInItsStandardForAPerfect) {
  const std::vector<std::uint8_t> remix = ReadDiscFile("remix.cmp");
  std::vector<std::uint32_t> offsets;
  cubist::QuestionOffsets(remix.data(), remix.size(), &offsets);
  int perfect = 0;
  for (int q = 0; q < 40; ++q) {
    cubist::QuestionGrid grid;
    cubist::DecodeQuestion(remix.data() + 2 + offsets[q], remix.size() - 2 - offsets[q], 4, 2, &grid);
    // The plan is played on a platform 12 rows longer than the question, 14 rows for these
    // questions of depth 2.
    const cubist::data::PlanResult play = cubist::data::PlayQuestion(grid, grid.depth + 12);
    // The writer keeps only plans within the standard's range 1 .. w x d.
    if (!play.cleared || play.turns > 8) continue;
    EXPECT_EQ(play.turns, grid.standard) << "question " << q;
    // The 10000 is what StageClearBonus pays when the turns equal the standard, and 100 is the
    // least that one captured cube brings.
    EXPECT_GE(play.score, 10000u + 100u) << "PERFECT and at least one capture";
    perfect += play.turns == grid.standard;
  }
  EXPECT_GE(perfect, 30) << "most of the class's questions are the planner's";
}

// ---- Question choice -----------------------------------------------------------------------------

TEST(QuestionChoice, SeededGroupShares) {
  StageTablesPrepare();
  gApp = new DUZAZOVIZav();
  Stage stage(nullptr, 0);
  const struct {
    int classIndex, count;
    std::vector<int> groupSizes;
    std::vector<double> shares;
  } cases[] = {{0, 400, {200, 200}, {50.0 / 97, 47.0 / 97}},
               {5, 610, {200, 200, 200, 10}, {45.0 / 98, 45.0 / 98, 0, 8.0 / 98}},
               {7, 608, {200, 200, 200, 5, 3}, {45.0 / 99, 45.0 / 99, 0, 4.0 / 99, 5.0 / 99}},
               {9, 616, {200, 200, 200, 12, 4}, {38.0 / 99, 58.0 / 99, 0, 1.0 / 99, 2.0 / 99}}};
  for (const auto& c : cases) {
    // The last value is the class's question count, and it must equal the sum of groupSizes for
    // the counting below to work.
    Section section{std::int16_t(c.classIndex), 1, 0, 0, 2, 2, 0, std::int16_t(c.count)};
    stage.section = &section;
    // A fixed seed makes the draws the same on every run, so the test cannot fail by chance.
    vlibRandSeed(1234);
    // One slot more than there are groups catches numbers beyond the last one.
    std::vector<int> hits(c.groupSizes.size() + 1, 0);
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) {
      // The group is found by taking off the sizes in turn: in class 5 the number 410 loses 200
      // twice, and the remaining 10 falls in group 2. That group, numbers 400 to 599, has a share
      // of 0.
      int n = stage.GetFinalQNumber(), group = 0;
      while (group < int(c.groupSizes.size()) && n >= c.groupSizes[group]) n -= c.groupSizes[group++];
      ++hits[group];
    }
    for (std::size_t g = 0; g < c.shares.size(); ++g)
      EXPECT_NEAR(double(hits[g]) / draws, c.shares[g], 0.01) << "class " << c.classIndex << " group " << g;
    EXPECT_EQ(hits.back(), 0) << "nothing beyond the groups";
  }
  Section empty{3, 1, 0, 0, 2, 2, 0, 0};
  stage.section = &empty;
  EXPECT_EQ(stage.GetFinalQNumber(), 0) << "a class without questions";
  // The section is a local that is destroyed before the stage, so the stage lets go of it first.
  stage.section = nullptr;
  delete gApp;
  gApp = nullptr;
}

// ---- Camera ---------------------------------------------------------------------------------------

using Camera = StageFixture;

TEST_F(Camera, FollowTargetSwingsBeyondTheMargin) {
  Bare(4, 20);  // margin 4 x 50 - 190 = 10
  gApp->stages[0] = stage;
  cubist_v3d_player_new(0, 0);
  const struct {
    float x, target;
  } cases[] = {{10, 10}, {11, 13}, {-10, -10}, {-12, -16}, {0, 0}};
  // Inside the margin the camera aims at the player. Beyond it, twice the excess is added: 11
  // gives 11 + 2 x 1 = 13, and -12 gives -12 - 2 x 2 = -16.
  for (const auto& c : cases) {
    camera = CubistCamera{};
    cubist_v3d_set_camera_mode(103);
    cubist_v3d_player_pos(0, c.x, 0, 1000);
    // The camera approaches its target over several frames, and fifty are enough for it to arrive
    // from a fresh start in every case.
    for (int i = 0; i < 50; ++i) cubist_v3d_set_camera_loc();
    EXPECT_EQ(camera.followX, c.target) << "player at " << c.x;
    EXPECT_LE(camera.eye[2], 800.0f);
  }
  cubist_v3d_player_term();
  gApp->stages[0] = nullptr;
}

TEST_F(Camera, FollowNeverOvershootsAndDistanceSnapsFirst) {
  Bare(9, 20);
  gApp->stages[0] = stage;
  cubist_v3d_player_new(0, 0);
  camera = CubistCamera{};
  cubist_v3d_set_camera_mode(103);
  // On a platform 9 wide the margin is 9 x 50 - 190 = 260, so 37 lies well inside and is itself
  // the target.
  cubist_v3d_player_pos(0, 37, 0, 1000);
  float last = 0;
  for (int i = 0; i < 20; ++i) {
    cubist_v3d_set_camera_loc();
    EXPECT_LE(camera.followX, 37.0f);
    // Together with the upper bound this shows a steady approach: the camera neither swings back
    // nor passes the player on the way.
    EXPECT_GE(camera.followX, last);
    last = camera.followX;
  }
  EXPECT_EQ(camera.followX, 37.0f);
  EXPECT_EQ(camera.distance, float(cameraDistance[saveRecord.cameraRow][0] + 400)) << "taken at once";
  cubist_v3d_player_term();
  gApp->stages[0] = nullptr;
}

// ---- 2D layer -------------------------------------------------------------------------------------

int QueuedSprites() {
  int n = 0;
  for (const auto& e : hudFrame->entries_)
    if (e.list) n += e.list->count;
  return n;
}

TEST(HudLayer, AdvancesAndNumbers) {
  EXPECT_EQ(cubist_hud_advance(0, 'I'), 8);
  EXPECT_EQ(cubist_hud_advance(0, 'i'), 8);
  EXPECT_EQ(cubist_hud_advance(0, '.'), 8);
  EXPECT_EQ(cubist_hud_advance(0, 'A'), 16);
  EXPECT_EQ(cubist_hud_advance(0, 'b'), 12);
  EXPECT_EQ(cubist_hud_advance(1, 'A'), 12);
  EXPECT_EQ(cubist_hud_advance(3, 'i'), 32);
  EXPECT_EQ(cubist_hud_advance(2, 'i'), 24);
  EXPECT_EQ(cubist_hud_advance(6, 'x'), 0);
  hudFrame = new vlib::graphics::v2dBase();
  // -1 marks a picture as not loaded. The numbers and letters are then queued as plain rectangles,
  // one for each character, so the sprite count gives the number of characters.
  for (int& slot : hudPicture) slot = -1;  // flat rectangles: pictures not loaded
  cubist_hud_number(100, 100, 0, 0, 7, 3, 0);
  EXPECT_EQ(QueuedSprites(), 3) << "007";
  hudFrame->ClearSprites();
  // The last argument drops leading zeros, and the field of three digits then queues only what the
  // value needs.
  cubist_hud_number(100, 100, 0, 0, 7, 3, 1);
  EXPECT_EQ(QueuedSprites(), 1) << "only the seven";
  hudFrame->ClearSprites();
  // With 0 as the digit count the number takes as many digits as its value has, and at least one.
  cubist_hud_number(100, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(QueuedSprites(), 1) << "zero has one digit";
  hudFrame->ClearSprites();
  cubist_hud_text(0, 0, 0, 0, "GAME");
  EXPECT_EQ(QueuedSprites(), 4) << "one sprite a byte";
  vlibObjectRelease(hudFrame);
  hudFrame = nullptr;
  for (int& slot : hudPicture) slot = 0;
}

// ---- Menus ----------------------------------------------------------------------------------------

TEST(TitleMenu, HeldDirectionRepeatsEveryThirtyFrames) {
  // A full counter makes the first held frame act. After that the counter has to fill up again,
  // which gives the 30 frames between moves.
  repeatCounter = 30;
  localPad.held = kPadDown;
  std::vector<int> acted;
  for (int frame = 0; frame < 95; ++frame)
    if (title_direction()) acted.push_back(frame);
  EXPECT_EQ(acted, (std::vector<int>{0, 30, 60, 90}));
  localPad.held = kPadUp | kPadRight;
  EXPECT_EQ(title_direction(), 0u) << "two axes at once are no direction";
  localPad.held = 0;
  // One call with nothing held re-arms the counter, so UP below counts as a new press and not as a
  // repeat.
  title_direction();
  localPad.held = kPadUp;
  EXPECT_EQ(title_direction(), std::uint32_t(kPadUp)) << "a fresh press acts at once";
  localPad.held = 0;
}

TEST(TitleMenu, CursorBarSlidesAndPulses) {
  barTop = 7;
  barPhase = 0;
  // Far from its target the bar moves 16 a frame: 7, 23, 39, 55. With 12 left it slows to 4 a
  // frame: 59, 63, 67.
  title_bar_step(67);  // 60 away: 16 a frame
  EXPECT_EQ(barTop, 23);
  EXPECT_EQ(barPhase, 20) << "held while moving";
  title_bar_step(67);
  title_bar_step(67);
  EXPECT_EQ(barTop, 55);
  title_bar_step(67);  // 12 away: 4 a frame
  EXPECT_EQ(barTop, 59);
  title_bar_step(67);
  title_bar_step(67);
  EXPECT_EQ(barTop, 67) << "never past the target";
  barPhase = 40;
  // The bar stands on its target, so the pulse runs again, and 40 is its last value before it
  // starts over.
  title_bar_step(67);
  EXPECT_EQ(barPhase, 0) << "wraps from 40 to 0";
}

}  // namespace

// ---- Primitive batch frame ----------------------------------------------------------------------

namespace {

TEST(PrimitiveTank, RecordsCommandsWithTheirPayloads) {
  vlib::graphics::vlibPrimitiveTank tank;
  EXPECT_EQ(tank.commands.capacity, 1024u) << "a new buffer grows once";
  const float vertices[16] = {}, colours[16] = {};
  EXPECT_EQ(tank.AddStrip({0, vertices, colours}), 0) << "no vertices";
  EXPECT_EQ(tank.AddStrip({4, nullptr, colours}), 0) << "no vertex array";
  EXPECT_EQ(tank.commands.used, 0u);
  tank.AddReset();
  EXPECT_EQ(tank.AddStrip({4, vertices, colours}), 1);
  const float white[4] = {1, 1, 1, 1};
  tank.AddRectOutline(white, 0, 0, 10, 10);
  // Each command is one 4-byte word, so six of them make 24 bytes.
  EXPECT_EQ(tank.commands.used, 4u * 6) << "reset, strip, four lines";
  // The strip stores four floats of position and four of colour for each vertex: 4 x 32 = 128
  // bytes. Each of the four lines adds 48.
  EXPECT_EQ(tank.payload.used, 128u + 4 * 48);
  std::uint32_t strip;
  std::memcpy(&strip, tank.commands.data + 4, 4);
  // The upper 16 bits hold the vertex count and the lower 16 the command code. The word is read at
  // byte 4 because the reset command comes first.
  EXPECT_EQ(strip, 4u * 65536 + 6);
  tank.Reset();
  EXPECT_EQ(tank.commands.used, 0u);
  EXPECT_EQ(tank.commands.capacity, 1024u) << "arrays stay allocated";
  tank.Draw();  // no commands: nothing to draw, no world needed
}

TEST(PrimitiveTank, AnItemLargerThanAStepGrowsUntilItFits) {
  vlib::graphics::vlibPrimitiveTank tank;
  std::vector<float> vertices(200 * 4, 1.0f), colours(200 * 4, 0.5f);
  EXPECT_EQ(tank.AddStrip({200, vertices.data(), colours.data()}), 1);
  // 200 vertices at 32 bytes each. That is more than six growth steps of 1024, so a single step
  // for the item would not be enough.
  EXPECT_EQ(tank.payload.used, 6400u);
  EXPECT_GE(tank.payload.capacity, 6400u);
  EXPECT_EQ(tank.payload.capacity % 1024, 0u);
  float last;
  // The colours lie behind the vertices, so the last float of the payload is the last colour. A
  // copy cut short at the end would not give 0.5 here.
  std::memcpy(&last, tank.payload.data + 6400 - 4, 4);
  EXPECT_EQ(last, 0.5f) << "the colours were copied whole";
}

}  // namespace
