// The stopwatch's time display and its two games.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// Checks the stopwatch's arithmetic, its ten-second game and its free-running mode, with time
// counted in sixtieths of a second. The Watch tests set the mode, state and time directly and then
// run single frames, each of which adds 2 while the watch runs. The last test checks the digit
// models placed on the watch's nodes.
TEST(WatchDigits, SixtiethsShowAsMinutesSecondsAndHundredths) {
  const struct {
    int time;
    int digits[6];
  } cases[] = {{600, {0, 0, 1, 0, 0, 0}},  {1234, {0, 0, 2, 0, 5, 6}}, {30, {0, 0, 0, 0, 5, 0}},
               {212400, {5, 9, 0, 0, 0, 0}}, {2, {0, 0, 0, 0, 0, 3}},   {58, {0, 0, 0, 0, 9, 6}}};
  for (const auto& c : cases) {
    int d[6];
    // 1234 is 20 seconds and 34 sixtieths; 34 * 100 / 60 is 56.67, cut to 56.
    WatchDigits(c.time, d);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], c.digits[i]) << c.time << " digit " << i;
  }
}

struct Watch : ::testing::Test {
  RecordingHost h;
  Party party{&h};
  WatchTool t;
  void SetUp() override { ASSERT_TRUE(WatchLoad(t, party)); }
};

TEST_F(Watch, TheResultPictureFollowsTheStopTime) {
  const struct {
    int time;
    float v;
    int se;
  } cases[] = {{598, 104, 4}, {600, 168, 3}, {602, 136, 4}};
  for (const auto& c : cases) {
    // Starts 2 short, because the frame that reads the stop press still adds its 2.
    t.mode = 1, t.state = 1, t.time = c.time - 2, t.resultTimer = 0;
    h.se.clear();
    // The star of the 600 case would otherwise still be in the world for the 602 case.
    h.inWorld.erase(t.starModel);
    h.Press(kFiR);
    WatchTenSeconds(t);
    ASSERT_EQ(t.state, 4);
    ASSERT_EQ(t.time, c.time);
    WatchDraw(t);
    auto shown = h.WithPicture(0, c.v);
    shown.erase(std::remove_if(shown.begin(), shown.end(), [&](const SpriteCall& s) { return s.texture != t.p01Texture; }),
                shown.end());
    ASSERT_EQ(shown.size(), 1u) << c.time;
    EXPECT_EQ(shown[0].screen.x, 144);
    for (int i = 0; i < 15; ++i) WatchTenSeconds(t);
    EXPECT_EQ(h.se.back(), c.se);
    EXPECT_EQ(h.inWorld.count(t.starModel), c.time == 600 ? 1u : 0u);
  }
}

TEST_F(Watch, RunningOnStopsAtTwentySeconds) {
  t.mode = 1, t.state = 1;
  // 600 frames reach 1200; the extra one shows that the time does not pass it.
  for (int i = 0; i < 601; ++i) WatchTenSeconds(t);
  EXPECT_EQ(t.state, 4);
  EXPECT_EQ(t.time, 1200);
}

TEST_F(Watch, TheFreeWatchStopsAtFiftyNineMinutesAndItsStopFrameCounts) {
  t.mode = 2, t.state = 1, t.time = 212398;
  WatchStopwatch(t);
  EXPECT_EQ(t.state, 1);
  // The limit was reached on the frame before, and only this one stops the watch.
  WatchStopwatch(t);
  EXPECT_EQ(t.state, 0);
  EXPECT_EQ(t.time, 212400);
  t.state = 1, t.time = 100;
  h.Press(kFiR);
  WatchStopwatch(t);
  EXPECT_EQ(t.time, 102);
  // Both buttons act on one frame: the time is cleared and the watch starts, without adding 2 yet.
  h.Press(kFiR | kFiL);
  WatchStopwatch(t);
  EXPECT_EQ(t.state, 1);
  EXPECT_EQ(t.time, 0);
}

TEST_F(Watch, AMissingNodeSkipsOnlyItsDigit) {
  h.missingNodes = {"Null3"};
  t.mode = 1, t.time = 1234;
  UpdateTime(t);
  EXPECT_EQ(std::count(h.traces.begin(), h.traces.end(), "Index GetError"), 1);
  // Digit 2 of 1234 should become 2, but it keeps 0 because its node is missing.
  EXPECT_EQ(t.shown[2], 0);
  EXPECT_EQ(t.shown[4], 5);
  EXPECT_TRUE(h.inWorld.count(WatchCopy(t, 4, 5)));
  EXPECT_FALSE(h.inWorld.count(WatchCopy(t, 4, 0)));
}

}  // namespace
