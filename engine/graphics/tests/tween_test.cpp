/*
 * Checks the timing of vlibTween, a ramp between two values, and of vlibTweenBlend, which fades
 * from one ramp to another. A ramp is given its range, placed with Reset and then moved by Step,
 * which scales the step by the global frame interval. The blend owns two ramps and reaches them
 * through the current and next pointers, so a handover exchanges roles rather than values.
 */
#include <gtest/gtest.h>

#include "engine/graphics/vlibtween.h"
#include "engine/system/vlibsystem.h"

namespace {

// Runs each test at a frame interval of two vertical blanks, restoring the old one.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = vlibModuleConfig.frameInterval;
    // The step counts below hold only at this interval: a step of 0.05 moves a ramp by 0.1 per
    // call.
    vlibModuleConfig.frameInterval = 2;
  }
  void TearDown() override { vlibModuleConfig.frameInterval = saved_; }
  std::int32_t saved_ = 0;
};

}  // namespace

TEST_F(TweenTest, ReachesTheEndOnThe30thAdvanceAtInterval2) {
  vlibTween tween;
  tween.Advance(tween.step);
  EXPECT_EQ(tween.value, 0.0f) << "a new ramp is finished and paused";
  tween.SetRange(0, 0.0f, 1.0f);
  tween.Reset(0.0f);
  for (int i = 1; i <= 29; ++i) {
    tween.Step();
    ASSERT_EQ(tween.finished, 0) << "call " << i;
  }
  EXPECT_NEAR(tween.value, 29.0f / 30.0f, 1e-5f);
  tween.Step();
  // The comparison is exact because the ramp is set to its end value; a plain sum of thirty float
  // steps could miss it slightly.
  EXPECT_EQ(tween.value, 1.0f);
  EXPECT_EQ(tween.finished, 1);
  EXPECT_EQ(tween.count, 1);
  tween.Step();
  EXPECT_EQ(tween.count, 1) << "a finished ramp stays put";
}

TEST_F(TweenTest, ResetClampsIntoTheRange) {
  struct Case {
    std::uint8_t loop;
    float t, value;
    std::uint8_t finished;
  };
  // Landing exactly on the end does not finish a ramp, only going past it does. Past the end, a
  // looping ramp goes back to its start instead of finishing.
  const Case cases[] = {{0, -5.0f, 0.0f, 0}, {0, 1.0f, 1.0f, 0}, {0, 2.0f, 1.0f, 1},
                        {1, 2.0f, 0.0f, 0}, {0, 0.5f, 0.5f, 0}};
  for (const Case& c : cases) {
    vlibTween tween;
    tween.SetRange(c.loop, 0.0f, 1.0f);
    tween.Reset(c.t);
    EXPECT_EQ(tween.value, c.value) << "t " << c.t << " loop " << int(c.loop);
    EXPECT_EQ(tween.finished, c.finished) << "t " << c.t << " loop " << int(c.loop);
  }
}

TEST_F(TweenTest, LoopingRampsCarryTheirOvershoot) {
  // d = 0.1 per call at interval 2.
  struct Case {
    float start, end, from, expected;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.95f, 0.05f},   // 0.5 d past the end: start + 0.5 d
      {0.0f, 1.0f, 0.91f, 0.0f},    // 0.1 d past: restarts at start
      {0.0f, 1.0f, 0.86f, 0.0f},    // stops 0.4 d before the end: restarts at start
      {1.0f, 0.0f, 0.04f, 1.0f},    // 0.6 d past: falling ramps always restart at start
  };
  for (const Case& c : cases) {
    vlibTween tween;
    tween.SetRange(1, c.start, c.end);
    // The sign of the step is dropped; the direction comes from the order of start and end.
    tween.SetStep(-0.05f);
    EXPECT_EQ(tween.step, 0.05f);
    tween.Reset(c.from);
    tween.Step();
    EXPECT_NEAR(tween.value, c.expected, 1e-5f) << "from " << c.from;
    // A loop is counted even when the end was not quite reached: 0.86 + 0.1 = 0.96 leaves less
    // than half a step, so the ramp wraps.
    EXPECT_EQ(tween.count, 1);
    EXPECT_EQ(tween.finished, 0);
  }
}

TEST_F(TweenTest, FallingRangeMovesDown) {
  vlibTween tween;
  tween.SetRange(0, 10.0f, 0.0f);
  EXPECT_EQ(tween.direction, -1.0f);
  tween.Reset(10.0f);
  tween.Step();
  EXPECT_LT(tween.value, 10.0f);
  tween.SetPaused(1);
  float held = tween.value;
  tween.Step();
  EXPECT_EQ(tween.value, held);
}

TEST_F(TweenTest, FadeHandsOverAfter30Advances) {
  vlibTweenBlend blend;
  blend.current->SetRange(1, 0.0f, 100.0f);
  blend.current->Reset(0.0f);
  blend.current->tag = 3;
  blend.next->tag = 4;
  vlibTween* incoming = blend.next;
  blend.Start(0, 0.0f, 1.0f, 0.0f, 0.5f);
  // The weight belongs to the current ramp and falls by 1/30 per advance here, leaving 1/30 after
  // 29 calls.
  EXPECT_EQ(blend.weight, 1.0f);
  for (int i = 1; i <= 29; ++i) {
    blend.Advance();
    ASSERT_EQ(blend.blending, 1) << "call " << i;
  }
  EXPECT_NEAR(blend.weight, 1.0f / 30.0f, 1e-5f);
  blend.Advance();
  EXPECT_EQ(blend.blending, 0);
  EXPECT_EQ(blend.current, incoming);
  EXPECT_EQ(blend.weight, 0.0f);
  EXPECT_EQ(blend.next->tag, -1);
  EXPECT_EQ(blend.next->finished, 1);
  EXPECT_EQ(blend.current->tag, 4);
  EXPECT_EQ(blend.IsFinished(), blend.current->finished);
}

TEST_F(TweenTest, SwapAndCancel) {
  vlibTweenBlend blend;
  blend.current->Reset(0.0f);
  blend.Start(0, 0.0f, 1.0f, 0.0f, 1.0f);
  blend.weight = 0.25f;
  vlibTween* active = blend.current;
  blend.Swap();
  // The weight is mirrored with the roles, 1 - 0.25 = 0.75, so each ramp keeps its share of the
  // mix.
  EXPECT_EQ(blend.weight, 0.75f);
  EXPECT_EQ(blend.next, active);
  blend.next->tag = 7;
  blend.Cancel();
  EXPECT_EQ(blend.blending, 0);
  EXPECT_EQ(blend.weight, 1.0f);
  EXPECT_EQ(blend.next->tag, -1);
}

TEST_F(TweenTest, ZeroLengthFadeEndsWithoutDividingByZero) {
  vlibTweenBlend blend;
  blend.current->Reset(0.0f);
  vlibTween* incoming = blend.next;
  blend.Start(0, 0.0f, 1.0f, 0.0f, 0.0f);
  blend.Advance();
  EXPECT_EQ(blend.blending, 0);
  EXPECT_EQ(blend.current, incoming);
  EXPECT_EQ(blend.weight, 0.0f);
}

TEST_F(TweenTest, CopiedBlendPointsAtItsOwnRamps) {
  vlibTweenBlend blend;
  // Swapping first makes current the second ramp, so the copy must keep the roles as well as point
  // into its own array; copied pointers would still lead to the source's ramps.
  blend.Swap();
  vlibTweenBlend copy(blend);
  EXPECT_EQ(copy.current, &copy.ramps[1]);
  EXPECT_EQ(copy.next, &copy.ramps[0]);
}
