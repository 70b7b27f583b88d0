// The two-screen controls view's slide and pulse.
#include <gtest/gtest.h>

#include "games/framework/menu/controlpages.h"

namespace {

// Frames until the slide stops.
int settle(FwControlPages* c) {
  // The limit of 100 turns a slide that never stops into a failed count instead of a hanging test.
  int frames = 0;
  while (c->slide != 0 && frames < 100) c->Advance(), ++frames;
  return frames;
}

TEST(FwControlPages, CrossDuringASlideSoundsAndStays) {
  FwControlPages c;
  EXPECT_TRUE(c.Input(false, FwControlPages::kRight).moved);
  c.Advance();
  // Cancel and leave are separate answers: during a slide the press is still reported, but the
  // page may not be left.
  const FwControlPages::Answer a = c.Input(true, FwControlPages::kNone);
  EXPECT_TRUE(a.cancel);
  EXPECT_FALSE(a.leave);
  // One Advance has already moved the view by 16, so 464 of the 480 remain, which is 29 steps.
  EXPECT_EQ(settle(&c), 29);  // 480 / 16 in all
  EXPECT_EQ(c.offset, 480);
  const FwControlPages::Answer still = c.Input(true, FwControlPages::kNone);
  EXPECT_TRUE(still.cancel);
  EXPECT_TRUE(still.leave);
}

TEST(FwControlPages, RightOnPageTwoAndLeftOnPageOneDoNothing) {
  FwControlPages c;
  EXPECT_FALSE(c.Input(false, FwControlPages::kLeft).moved);
  EXPECT_EQ(c.slide, 0);
  c.Input(false, FwControlPages::kRight);
  settle(&c);
  EXPECT_FALSE(c.Input(false, FwControlPages::kRight).moved);
  EXPECT_EQ(c.slide, 0);
  EXPECT_TRUE(c.Input(false, FwControlPages::kLeft).moved);
  EXPECT_EQ(settle(&c), 30);
  EXPECT_EQ(c.offset, 0);
}

TEST(FwControlPages, ArrowBlinksOverTwentyFrames) {
  FwControlPages c;
  for (int i = 0; i < 10; ++i) c.Advance();
  // Compared with a tolerance because the value is built up over ten floating-point steps.
  EXPECT_NEAR(c.blink, 1, 1e-5);
  for (int i = 0; i < 10; ++i) c.Advance();
  EXPECT_NEAR(c.blink, 0, 1e-5);
  EXPECT_EQ(c.blinkDirection, 1);
}

}  // namespace
