// The story prologue's rules: the scroll by elapsed vertical blanks, the fades by frames, the
// circle that cuts it short once the fade-in is over; and the line layout.
#include <gtest/gtest.h>

#include "games/veilrunner/play/veil_prologue.h"

namespace {

// Updates of 2 ticks until the prologue finishes; the number of updates, with circle pressed on
// update `circleAt` (1-based; 0 never).
int RunPrologue(veil_menuTitle& t, int circleAt, int limit = 2000) {
  int now = 0;
  t.Start(now);
  for (int n = 1; n <= limit; ++n) {
    now += 2;
    t.Update(now, n == circleAt);
    if (t.finished) return n;
  }
  return -1;
}

TEST(Prologue, EndsAloneAfter1120TicksAndATenFrameFade) {
  veil_menuTitle t;
  // Tick 1120 (update 560) passes the scroll's end and starts the fade-out on that frame.
  EXPECT_EQ(RunPrologue(t, 0), 560 + 9);
  EXPECT_EQ(t.scroll, 256 * 2 * 569);
  EXPECT_EQ(t.fadeAlpha, 1.0f);
}

TEST(Prologue, CircleIsIgnoredInTheFadeInAndLaterStartsTheFadeOut) {
  struct Case {
    int circleAt, finishedAt;
  };
  // The fade-in ends on update 10; a circle after it fades out over the next 10 updates.
  for (const Case& c : {Case{1, 569}, Case{9, 569}, Case{11, 21}, Case{100, 110}}) {
    SCOPED_TRACE(c.circleAt);
    veil_menuTitle t;
    EXPECT_EQ(RunPrologue(t, c.circleAt), c.finishedAt);
  }
}

TEST(Prologue, FadesCountFramesAndTheScrollCountsTicks) {
  veil_menuTitle t;
  t.Start(100);
  t.Update(106, false);  // a slow frame of 6 ticks
  EXPECT_EQ(t.scroll, 256 * 6);
  EXPECT_FLOAT_EQ(t.fadeAlpha, 0.9f);
  EXPECT_EQ(t.LineY(0), 288 + 18 - 3);
  EXPECT_EQ(t.LineY(2), 288 + 18 - 3 + 36);
}

TEST(Prologue, BlankLinesBetweenTheParagraphs) {
  for (int blank : {1, 4, 7, 10}) EXPECT_STREQ(kPrologueText[blank], "　") << blank;
}

}  // namespace
