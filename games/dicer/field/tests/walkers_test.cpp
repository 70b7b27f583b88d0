// Walkers: movement, separation, the draw of every cell change, pushing, rolling, stepping down,
// crushes, enclosure and the update order.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "games/dicer/field/tests/harness.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// These repeat the private pad bits in walkers.cpp and have to change together with them.
constexpr std::uint32_t kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80;

// Replaces the whole pad of walker n. It stays held over later frames until the next call, and 0
// releases it.
void Hold(std::uint32_t pad, int n = 0) { fieldContext.padHeld[n] = pad; }

// Each case runs one frame from the cell centre at 4500, so the offset is a single step of 130. A
// diagonal is shortened on both axes: 130 * 0.70711 is about 91.92 along x and along z.
TEST(Walkers, PadDirectionsMoveAndFace) {
  struct Case {
    std::uint32_t pad;
    float dx, dz;  // multiples of the speed
    float facing;
  };
  const float diag = 0.70711f;
  const Case cases[] = {
      {kUp, 0, 1, kPi},           {kDown, 0, -1, 0},           {kRight, 1, 0, 3 * kPi / 2},
      {kLeft, -1, 0, kPi / 2},    {kRight | kUp, diag, diag, 5 * kPi / 4},
      {kRight | kDown, diag, -diag, 7 * kPi / 4},              {kLeft | kUp, -diag, diag, 3 * kPi / 4},
      {kLeft | kDown, -diag, -diag, kPi / 4},
  };
  for (const Case& c : cases) {
    FieldTestReset({});
    PutWalker(0, 4, 4);
    Hold(c.pad);
    FieldTestFrame();
    EXPECT_NEAR(walkers[0].position[0] - 4500.0f, c.dx * 130.0f, 0.01f) << c.pad;
    EXPECT_NEAR(walkers[0].position[2] - 4500.0f, c.dz * 130.0f, 0.01f) << c.pad;
    EXPECT_NEAR(walkers[0].targetFacing, c.facing, 1e-5f) << c.pad;
    EXPECT_EQ(walkers[0].animation, 1);
  }
}

// Around the midpoint 3500 the pair moves to 3200 and 3800. Both share one z, so Separate shifts
// each by 1 in opposite directions, which gives the dz of 2 and a distance of about 600.003,
// inside the tolerance.
TEST(Walkers, CloseWalkersArePushedToSixHundred) {
  FieldTestReset({.walkers = 2});
  PutWalker(0, 3, 3);
  PutWalker(1, 3, 3);
  walkers[0].position[0] = 3300.0f;
  walkers[1].position[0] = 3700.0f;
  FieldTestFrame();
  const float dx = walkers[1].position[0] - walkers[0].position[0];
  const float dz = walkers[1].position[2] - walkers[0].position[2];
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 600.0f, 0.01f);
  EXPECT_NEAR(walkers[0].position[0], 3200.0f, 0.01f);
  // On one line, one of them is nudged off it.
  EXPECT_EQ(std::fabs(dz), 2.0f);

  FieldTestReset({.walkers = 2});
  PutWalker(0, 3, 3);
  PutWalker(1, 3, 3);
  FieldTestFrame();
  EXPECT_EQ(walkers[0].position[0], walkers[1].position[0]) << "walkers at one point stay";
  EXPECT_EQ(walkers[0].position[2], walkers[1].position[2]);
}

// Counts draws by comparing generator positions: after the crossing the next value has to equal
// the one that follows a single RandomInt(2) from the same seed. No draw, or a second one, would
// shift the sequence.
TEST(Walkers, EveryCellChangeDrawsOnce) {
  FieldTestReset({});
  PutWalker(0, 3, 3);
  walkers[0].position[0] = 3950.0f;
  RandomSeed(11);
  FieldTestFrame();  // stays in its cell: no draw
  Hold(kRight);
  FieldTestFrame();  // crosses into (4, 3) along one axis
  ASSERT_EQ(walkers[0].cellX, 4);
  const int next = RandomInt(1 << 30);
  RandomSeed(11);
  RandomInt(2);
  EXPECT_EQ(next, RandomInt(1 << 30));
}

// Frames of pushing since the last release until the die slides, with the walker starting a cell away.
int PushFramesUntilSlide(int releaseAt) {
  int pushes = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Hold(frame == releaseAt ? 0 : kRight);
    FieldTestFrame();
    // Only an unbroken run counts; a frame that neither pushes nor slides starts again from 0.
    pushes = walkers[0].pushCount > 0 || diceRecords[0].state == kDieSliding ? pushes + 1 : 0;
    if (frame == releaseAt) {
      EXPECT_EQ(walkers[0].pushCount, 0) << "a release resets the push";
    }
    if (diceRecords[0].state == kDieSliding) return pushes;
  }
  return -1;
}

// From 2500 at 130 a frame the walker passes 3000 on the fourth frame, which is the first push.
// Thirteen pushes bring pushCount to 13, and the fourteenth finds it there and starts the slide.
TEST(Walkers, PushSlidesOnTheFourteenthFrame) {
  FieldTestReset({});
  PutWalker(0, 2, 3);
  DicePlace(0, 3, 3, 0x645, 0);
  EXPECT_EQ(PushFramesUntilSlide(-1), 14);
  EXPECT_EQ(walkers[0].cellX, 2) << "the pusher stays behind the die";

  FieldTestReset({});
  PutWalker(0, 2, 3);
  DicePlace(0, 3, 3, 0x645, 0);
  // Frame 9 comes after six pushes, so a count that survived the release would bring the slide
  // early.
  EXPECT_EQ(PushFramesUntilSlide(9), 14) << "pushes before the release do not count";
}

TEST(Walkers, WalkingOffADieRollsItAndBackTurnsItBack) {
  struct Case {
    int backAfter;  // frames of the roll before walking back
    bool turnsBack;
  };
  // At speed 130 a move lasts 7.69 frames; 60 % of it is 4.6.
  for (const Case c : {Case{2, true}, Case{4, true}, Case{6, false}}) {
    FieldTestReset({});
    DicePlace(0, 3, 3, 0x645, 0);
    PutWalker(0, 3, 3);
    Hold(kRight);
    int frames = 0;
    while (diceRecords[0].state != kDieRolling && frames++ < 20) FieldTestFrame();
    ASSERT_EQ(diceRecords[0].state, kDieRolling);
    EXPECT_EQ(diceRecords[0].moveDir, 2);
    EXPECT_EQ(walkers[0].dieUnder, 0);
    // The frame that started the roll counts as the first, so the loop begins at 1.
    for (int i = 1; i < c.backAfter; ++i) FieldTestFrame();
    Hold(kLeft);
    FieldTestFrame();
    EXPECT_EQ(diceRecords[0].reverse != 0, c.turnsBack) << c.backAfter;
    // Released so that the walker starts no further roll; twelve frames outlast a move of 7.69.
    Hold(0);
    for (int i = 0; i < 12; ++i) FieldTestFrame();
    EXPECT_EQ(diceRecords[0].cellX, c.turnsBack ? 3 : 4) << c.backAfter;
    EXPECT_EQ(diceRecords[0].code, c.turnsBack ? 0x645 : nextState(0x645, 2)) << c.backAfter;
  }
}

// Returns the frame on which the walker leaves the vanishing die for column 4, or -1 if that takes
// more than 60 frames.
int FramesToStepDown(int modeKind) {
  FieldTestReset({.modeKind = modeKind});
  DicePlace(0, 3, 3, 0x645, 0);
  PutWalker(0, 3, 3);
  DiceJoinVanish(0, 5);
  Hold(kRight);
  for (int frame = 1; frame <= 60; ++frame) {
    FieldTestFrame();
    if (walkers[0].cellX == 4) return frame;
  }
  return -1;
}

// The difference cancels the walk to the edge, which both modes share. In puzzle mode the first
// crossing goes through; in the other mode it is the thirtieth in a row, 29 frames later.
TEST(Walkers, SinkingDieHoldsAboutThirtyFramesButNotInPuzzle) {
  const int held = FramesToStepDown(kFieldTrial);
  const int puzzle = FramesToStepDown(kFieldPuzzle);
  ASSERT_GT(puzzle, 0);
  EXPECT_GE(held - puzzle, 28);
  EXPECT_LE(held - puzzle, 32);
  EXPECT_EQ(walkers[0].level, 0);
}

TEST(Walkers, CrushedWalkerWaitsTenFrames) {
  FieldTestReset({.modeKind = kFieldBattle});
  PutWalker(0, 3, 3);
  PutWalker(1, 6, 6);
  DicePlace(0, 3, 3, 0x312, 0);
  diceRecords[0].mover = 1;
  // Called directly, so crushTimer is a full 10 before the first frame: ten frames count it down
  // and the eleventh moves the walker.
  WalkerCrushCheck(0);
  EXPECT_EQ(walkers[0].state, kWalkerCrushed);
  ASSERT_EQ(CallCount("crushBattle"), 1);
  EXPECT_EQ(CallsNamed("crushBattle")[0].b, 3);
  EXPECT_EQ(CallsNamed("crushBattle")[0].c, 1);
  Hold(kRight);
  const float x = walkers[0].position[0];
  for (int i = 0; i < 10; ++i) FieldTestFrame();
  EXPECT_EQ(walkers[0].position[0], x);
  FieldTestFrame();
  EXPECT_GT(walkers[0].position[0], x);
}

TEST(Walkers, EnclosedOnlyWithNoFreeNeighbour) {
  struct Case {
    int x, y;       // walker cell on a 7 x 7 field
    int freeDir;    // neighbour left free; 0: none
    bool enclosed;
  };
  const Case cases[] = {
      {7, 4, 0, true},  {7, 4, 4, false}, {7, 4, 1, false}, {4, 7, 0, true},  {4, 7, 3, false},
      {4, 7, 2, false}, {4, 4, 0, true},  {4, 4, 2, false}, {1, 1, 0, true},  {1, 1, 1, false},
  };
  for (const Case& c : cases) {
    FieldTestReset({});
    PutWalker(0, c.x, c.y);
    int n = 0;
    for (int dir = 1; dir <= 4; ++dir) {
      const int x = c.x + kStepX[dir], y = c.y + kStepY[dir];
      if (dir != c.freeDir && CellType(x, y) == kCellFree) DicePlace(n++, x, y, 0x312, 0);
    }
    EXPECT_EQ(WalkerIsEnclosed(0), c.enclosed) << c.x << "," << c.y << " free " << c.freeDir;
  }
}

TEST(Walkers, UpdateOrderFollowsFrameParity) {
  struct Case {
    int modeKind, frame;
    std::vector<int> order;
  };
  // With three walkers in wars mode, frame 2 runs i = 2, 1, 0 and updates (i + 2) % 3, which gives
  // 1, 0, 2.
  const Case cases[] = {
      {kFieldTrial, 1, {0, 1, 2}}, {kFieldTrial, 2, {2, 1, 0}},
      {kFieldWars, 1, {1, 2, 0}},  {kFieldWars, 2, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    FieldTestReset({.modeKind = c.modeKind, .walkers = 3});
    for (int n = 0; n < 3; ++n) {
      PutWalker(n, 1 + 2 * n, 1);
      // WalkerUpdate calls comStep for computer walkers only, so the recorded calls show the
      // update order.
      walkers[n].computer = 1;
    }
    fieldContext.frame = c.frame;
    WalkerUpdateAll();
    std::vector<int> order;
    for (const HookCall& call : CallsNamed("comStep")) order.push_back(call.a);
    EXPECT_EQ(order, c.order) << c.modeKind << " frame " << c.frame;
  }
}

TEST(Walkers, StayInsideTheField) {
  FieldTestReset({});
  PutWalker(0, 7, 7);
  Hold(kRight | kUp);
  for (int i = 0; i < 20; ++i) FieldTestFrame();
  EXPECT_EQ(walkers[0].position[0], 7999.0f);
  EXPECT_EQ(walkers[0].position[2], 7999.0f);
  EXPECT_EQ(walkers[0].cellX, 7);
}

}  // namespace
