// The controls pages' slide.
#include <gtest/gtest.h>

#include "games/card/card_menu.h"

namespace {

// Frames until the slide stops.
int settle(CardControls* c) {
  // The cap of 100 makes a slide that never stops fail the count instead of hanging the test.
  int frames = 0;
  while (c->slide != 0 && frames < 100) c->Advance(), ++frames;
  return frames;
}

TEST(CardControls, CrossDuringASlideSoundsAndStays) {
  CardControls c;
  EXPECT_EQ(c.Input(false, CardControls::kRight).se, 0);
  c.Advance();
  const CardControls::Answer a = c.Input(true, CardControls::kNone);
  EXPECT_EQ(a.se, 1);
  EXPECT_FALSE(a.leave);
  // A slide takes 480 / 16 = 30 frames, and one Advance has already run above.
  EXPECT_EQ(settle(&c), 29);  // 480 / 16 in all
  EXPECT_EQ(c.offset, 480);
  const CardControls::Answer still = c.Input(true, CardControls::kNone);
  EXPECT_EQ(still.se, 1);
  EXPECT_TRUE(still.leave);
}

TEST(CardControls, RightOnPageTwoAndLeftOnPageOneDoNothing) {
  CardControls c;
  EXPECT_EQ(c.Input(false, CardControls::kLeft).se, -1);
  EXPECT_EQ(c.slide, 0);
  c.Input(false, CardControls::kRight);
  settle(&c);
  // There is no page further right, so the answer is -1 for no sound and no slide starts.
  EXPECT_EQ(c.Input(false, CardControls::kRight).se, -1);
  EXPECT_EQ(c.slide, 0);
  EXPECT_EQ(c.Input(false, CardControls::kLeft).se, 0);
  EXPECT_EQ(settle(&c), 30);
  EXPECT_EQ(c.offset, 0);
}

TEST(CardControls, ArrowBlinksOverTwentyFrames) {
  CardControls c;
  // Ten frames up to full and ten back down; the direction then points up again for the next
  // blink.
  for (int i = 0; i < 10; ++i) c.Advance();
  EXPECT_NEAR(c.blink, 1, 1e-5);
  for (int i = 0; i < 10; ++i) c.Advance();
  EXPECT_NEAR(c.blink, 0, 1e-5);
  EXPECT_EQ(c.blinkDirection, 1);
}

}  // namespace
