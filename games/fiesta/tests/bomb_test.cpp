// The fuse bomb's rules, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// Starts each test as BombLoad leaves the tool, in mode 0, the penalty choice. Mode 1 shows the
// sequence, 2 takes the input and 3 shows the penalty. During input, sub is 0 while buttons are
// awaited, 1 after a right sequence, 2 after a wrong button, 3 when defused and 4 when exploded.
struct Bomb : ::testing::Test {
  RecordingHost h;
  Party party{&h};
  BombTool t;
  void SetUp() override { ASSERT_TRUE(BombLoad(t, party)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) BombUpdate(t);
  }
  // Straight into input of a sequence at a level.
  void Input(int level, std::initializer_list<int> required) {
    // The fuse time is left alone, so a test that depends on it sets it itself.
    t.mode = 2;
    t.sub = 0;
    t.level = level;
    t.timer = 0;
    t.position = 0;
    int i = 0;
    for (int c : required) t.required[i++] = c;
    // Button codes run from 0 for up to 7 for square, so 8 marks a slot with nothing entered.
    for (int& e : t.entered) e = 8;
  }
  // Slot i shows (its alpha passes 0) on the frame after `every` x i frames of the show.
  void ExpectShowing(float every, int frames) {
    int seen = 0;
    for (int frame = 1; frame <= frames; ++frame) {
      Frames(1);
      // An inner loop, since one frame may reveal more than one slot. At 2.5 frames a slot, slot 1
      // is due on frame 3 and slot 9 on frame 23; the upper bound allows one whole frame plus
      // rounding.
      for (; seen < 10 && t.slotAlpha[seen] > 0; ++seen) {
        EXPECT_GE(float(frame), every * float(seen)) << "slot " << seen;
        EXPECT_LE(float(frame), every * float(seen) + 1.01f) << "slot " << seen;
      }
    }
    EXPECT_EQ(seen, 10);
  }
  int SlotSounds() const { return int(std::count(h.se.begin(), h.se.end(), 6)); }
};

TEST_F(Bomb, SlotsShowEveryTwoAndAHalfFramesAndTwiceAsFastAfterAWrongButton) {
  t.mode = 1;
  // Staggered below zero, so the slots pass 0 one after another while all of them rise together.
  for (int i = 0; i < 10; ++i) t.slotAlpha[i] = -0.1f * float(i);
  ExpectShowing(2.5f, 24);
  EXPECT_EQ(SlotSounds(), 10);
  h.se.clear();
  Input(0, {1, 1, 1});
  h.Press(kFiUp);  // wrong
  Frames(1);
  ASSERT_EQ(t.sub, 2);
  Frames(31);
  ASSERT_EQ(t.mode, 1);
  ExpectShowing(1.25f, 13);
  EXPECT_EQ(t.level, 0) << "a wrong button keeps the level";
}

TEST_F(Bomb, TwoButtonsOnOneFrameAreOnePressOfTheLaterOne) {
  Input(0, {5, 4, 4});
  h.Press(kFiCircle | kFiTriangle);
  Frames(1);
  EXPECT_EQ(t.entered[0], 5);
  EXPECT_EQ(t.position, 1);
  // One press sound for two buttons shows that the earlier one was dropped, not entered and
  // overwritten.
  EXPECT_EQ(std::count(h.se.begin(), h.se.end(), 7), 1);
  EXPECT_EQ(h.se.back(), 3);
  h.Press(kFiSquare | kFiCross);  // square (7) comes after cross (6)
  Frames(1);
  EXPECT_EQ(t.entered[1], 7);
  EXPECT_EQ(t.sub, 2);
}

TEST_F(Bomb, TheFuseBurnsSixHundredFramesAlsoWhileASequenceIsAcknowledged) {
  Input(0, {0, 0, 0});
  h.Press(kFiUp), h.Press(kFiUp), h.Press(kFiUp);
  Frames(3);
  ASSERT_EQ(t.sub, 1);
  const int before = t.fuseTime;
  Frames(31);
  EXPECT_EQ(t.mode, 1);
  EXPECT_EQ(t.level, 1);
  // The fuse gains 2 a frame: 31 frames make 62, and 600 frames make the 1200 that explodes it.
  EXPECT_EQ(t.fuseTime - before, 62);
  t.fuseTime = 0;
  Input(1, {0, 0, 0, 0});
  Frames(599);
  EXPECT_EQ(t.sub, 0);
  Frames(1);
  EXPECT_EQ(t.sub, 4);
  EXPECT_EQ(t.fuseTime, 1200);
  EXPECT_EQ(h.se.back(), 9);
}

TEST_F(Bomb, TheFifthButtonOnTheFrameOfFuseTwelveHundredStillDefuses) {
  Input(2, {3, 3, 3, 3, 3});
  t.position = 4;
  // As if four right buttons were already in, leaving only the last one to press.
  t.entered[0] = t.entered[1] = t.entered[2] = t.entered[3] = 3;
  t.fuseTime = 1198;
  h.Press(kFiRight);
  Frames(1);
  EXPECT_EQ(t.fuseTime, 1200);
  // The fuse reaches 1198 + 2 = 1200 on this frame, yet the completed sequence takes precedence
  // over the explosion.
  EXPECT_EQ(t.sub, 1);
  Frames(1);
  EXPECT_EQ(t.sub, 3);
  const int stopped = t.fuseTime;
  Frames(10);
  EXPECT_EQ(t.fuseTime, stopped) << "a defused fuse stops";
  Frames(51);
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.level, 0);
}

TEST_F(Bomb, AnExplosionShowsThePenaltyAndKeepsIt) {
  t.penalty = 6;
  Input(0, {0, 0, 0});
  t.fuseTime = 1198;
  Frames(1);
  ASSERT_EQ(t.sub, 4);
  // From the explosion it takes 61 frames to the penalty screen, 16 until its sub returns to 0 and
  // 49 more to the choice.
  Frames(61);
  EXPECT_EQ(t.mode, 3);
  EXPECT_EQ(t.sub, 5);
  Frames(16);
  EXPECT_EQ(t.sub, 0);
  Frames(49);
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.penalty, 6);
  EXPECT_TRUE(h.Traced("bomb: penalty 6"));
}

TEST_F(Bomb, TheFuseIsLitNinetyFramesAfterTheChoice) {
  h.Press(kFiCircle);
  Frames(1);
  Frames(90);
  EXPECT_EQ(t.mode, 0);
  Frames(1);
  EXPECT_EQ(t.mode, 1);
  EXPECT_EQ(h.se.back(), 8);
  // Counts generator calls, since each one records its limit even when no value is scripted.
  EXPECT_EQ(int(h.randLimits.size()), 3);
}

TEST_F(Bomb, AnUnknownModeEndsTheTool) {
  t.mode = 7;
  EXPECT_EQ(BombUpdate(t), 0);
  EXPECT_TRUE(h.Traced("MODE ERROR"));
}

}  // namespace
