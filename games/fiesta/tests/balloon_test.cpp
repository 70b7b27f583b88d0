// The balloon pump's rules, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// A fresh host, party and tool for each test, with the intro skipped and play already running. The
// host is declared first because the party holds its address and must be gone before it.
struct Balloon : ::testing::Test {
  RecordingHost h;
  Party party{&h};
  BalloonTool t;
  void SetUp() override {
    ASSERT_TRUE(BalloonLoad(t, party));
    t.introState = 2;
    // States these tests reach: 0 choosing a penalty, 1 after the choice, 2 play, 3 burst, 4
    // success, 5 time over, 6 between a burst and the next choice.
    t.state = 2;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) BalloonUpdate(t);
  }
};

TEST_F(Balloon, AStrokeLastsSixteenFramesAndBlowsOnItsFourteenth) {
  // Both ends of each range of the draw: 0 to 49 blows 2 units, 50 to 79 blows 3, 80 to 99 blows
  // 4.
  const struct {
    int rand, units;
  } cases[] = {{0, 2}, {49, 2}, {50, 3}, {79, 3}, {80, 4}, {99, 4}};
  for (const auto& c : cases) {
    t.air = t.pendingAir = t.leftPhase = 0;
    t.state = 2;
    t.playTime = 0;
    h.rands = {c.rand};
    h.Press(0, kFiL);  // the stroke starts on the pad read of this frame
    Frames(1);
    ASSERT_EQ(t.leftPhase, 1);
    // The press frame only sets the phase to 1, so these 13 frames are the stroke's first 13, and
    // the blow comes on the 15th update of the case.
    Frames(13);
    EXPECT_EQ(t.air + t.pendingAir, 0);
    Frames(1);  // the 14th frame of the stroke
    EXPECT_EQ(t.air + t.pendingAir, c.units) << c.rand;
    Frames(1);
    EXPECT_NE(t.leftPhase, 0);
    Frames(1);
    EXPECT_EQ(t.leftPhase, 0) << "the stroke ends on its 16th frame";
  }
}

TEST_F(Balloon, AirInTheWindowWithIdlePumpsSucceedsEvenWithAirPending) {
  // The ends and the middle of the window. At most two pending units go in a frame, so 79 with 3
  // pending becomes 81 with 1 left.
  for (int air : {81, 85, 90}) {
    t.state = 2;
    t.air = air - 2;
    t.pendingAir = 3;
    t.playTime = 100;
    Frames(1);
    EXPECT_EQ(t.state, 4) << air;
    EXPECT_EQ(t.pendingAir, 1);
    EXPECT_EQ(h.se.back(), 3);
  }
  t.state = 2;
  t.air = 77;
  t.pendingAir = 2;
  // 77 + 2 = 79 is still short of 81, and with both pumps idle one unit leaks, leaving 78.
  Frames(1);
  EXPECT_EQ(t.state, 2);
  EXPECT_EQ(t.air, 78) << "out of the window it leaks";
}

TEST_F(Balloon, EightyNinePlusThreeBurstsOnceTheLastUnitIsIn) {
  t.air = 89;
  t.pendingAir = 3;
  t.leftPhase = 20;  // a stroke still runs: no success test
  Frames(1);
  EXPECT_EQ(t.air, 91);
  // 91 is already past 90, but one unit is still pending, so the burst waits a frame.
  EXPECT_EQ(t.state, 2);
  Frames(1);
  EXPECT_EQ(t.air, 92);
  EXPECT_EQ(t.state, 3);
  EXPECT_EQ(h.se.back(), 8);
  EXPECT_EQ(h.scale[t.balloonModel], 0.0f) << "the burst balloon stays hidden";
}

TEST_F(Balloon, ABurstWithIdlePumpsNeitherLeaksNorPumpsAgain) {
  t.air = 90;
  t.pendingAir = 1;
  // Both pump buttons arrive on the very frame of the burst and must start nothing.
  h.Press(0, kFiL | kFiR);
  Frames(1);
  ASSERT_EQ(t.state, 3);
  EXPECT_EQ(t.air, 91);
  EXPECT_EQ(h.scale[t.balloonModel], 0.0f);
  EXPECT_EQ(t.leftPhase + t.rightPhase, 0);
  EXPECT_EQ(std::count(h.se.begin(), h.se.end(), 6), 0);
}

TEST_F(Balloon, TheLimitIsFourHundredFiftyFrames) {
  Frames(450);
  EXPECT_EQ(t.state, 2);
  Frames(1);
  EXPECT_EQ(t.state, 5);
}

TEST_F(Balloon, TimeOverWithAirInTheWindowStillSucceeds) {
  t.playTime = 900;
  // Success wins over the expired time: the result is 4, not 5.
  t.air = 85;
  Frames(1);
  EXPECT_EQ(t.state, 4);
}

TEST_F(Balloon, ABurstKeepsThePenaltyAndASuccessResetsIt) {
  t.penalty = 7;
  t.air = 91;
  Frames(1);
  ASSERT_EQ(t.state, 3);
  // A burst takes 61 + 49 frames back to the choice by way of state 6, while a success takes 60
  // and goes there directly.
  Frames(61);
  EXPECT_EQ(t.state, 6);
  Frames(49);
  EXPECT_EQ(t.state, 0);
  EXPECT_EQ(t.penalty, 7);
  t.state = 2;
  t.air = 85;
  Frames(1);
  ASSERT_EQ(t.state, 4);
  Frames(60);
  EXPECT_EQ(t.state, 0);
  EXPECT_EQ(t.penalty, 0);
}

TEST_F(Balloon, PenaltyChoiceWrapsAndRepeatsEverySevenFrames) {
  t.state = 0;
  h.Press(kFiUp);
  Frames(1);
  EXPECT_EQ(t.penalty, 9);
  // Held but not newly pressed, so only the repeat can move the choice, once in seven reads: 9 to
  // 8.
  for (int i = 0; i < 7; ++i) h.pads.push_back({kFiUp, 0});
  Frames(7);
  EXPECT_EQ(t.penalty, 8);
  h.Press(kFiCircle, kFiR);  // CIRCLE and R together advance the pulse twice
  h.rands = {4};
  Frames(1);
  EXPECT_EQ(t.pulse, 4);
  EXPECT_EQ(t.penalty, 4);
  Frames(59);
  EXPECT_EQ(t.state, 0);
  Frames(1);
  EXPECT_EQ(t.state, 1);
}

}  // namespace
