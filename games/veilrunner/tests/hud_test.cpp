// The display queued for each battle state, on a canvas that records the sprites.
#include <gtest/gtest.h>

#include <vector>

#include "games/veilrunner/hud/veil_hud.h"
#include "games/veilrunner/tests/veil_fixture.h"

namespace {

// Draws the display onto a canvas that stores each call as a record, then checks places, source
// cells, colours and layers by index. The first 54 records are the road's 52 sprites and the two
// icons, so the banner and pause tests look only at what follows them. The first two tests drive a
// battle through the fixture with spawning switched off; the other two set a battle object's
// fields by hand and draw it once.
struct Queued {
  VeilSheet sheet;
  float destination[4], source[4], colour[4];
  int layer;
  bool fill;
};

class Recorder : public VeilCanvas {
 public:
  void Clear() override { queued.clear(); }
  void Sprite(VeilSheet sheet, const float* d, const float* s, const float* c, int layer) override {
    // Four floats are copied from each pointer, so a record stays valid after the caller's arrays
    // are gone.
    queued.push_back({sheet, {d[0], d[1], d[2], d[3]}, {s[0], s[1], s[2], s[3]}, {c[0], c[1], c[2], c[3]}, layer, false});
  }
  void Fill(const float* d, const float* c, int layer) override {
    // A fill has no sheet or source, so Display and zeros stand in for them; only the fill flag
    // tells it from a sprite.
    queued.push_back({VeilSheet::Display, {d[0], d[1], d[2], d[3]}, {}, {c[0], c[1], c[2], c[3]}, layer, true});
  }
  // The queued sprites past the road and the two icons.
  std::vector<Queued> Extra() const { return {queued.begin() + 54, queued.end()}; }
  std::vector<Queued> queued;
};

TEST(Hud, RoadAndIconsFromStartToGoal) {
  Battle t;
  // This must follow the Battle, whose constructor clears the script.
  scriptedRand = noSpawns;
  Recorder canvas;
  veilDrawHud(t.b, &canvas);
  ASSERT_EQ(canvas.queued.size(), 54u);
  EXPECT_EQ(canvas.queued[0].destination[0], 21);
  EXPECT_EQ(canvas.queued[51].destination[0], 21 + 8 * 51);
  // The lord starts at 504000, which at 3600 units a pixel is 140 pixels past the road's left end
  // at 21.
  EXPECT_EQ(canvas.queued[52].destination[0], 161);  // the lord
  EXPECT_EQ(canvas.queued[52].layer, 2);
  EXPECT_EQ(canvas.queued[53].destination[0], 21);   // the pursuers
  EXPECT_EQ(canvas.queued[53].source[1], 46);
  t.ToPlay();
  // With no enemies the pursuers never gain, so this runs until the lord reaches the goal, within
  // Until's default limit.
  t.Until([&] { return t.b.outcome != kVeilRunning; });
  veilDrawHud(t.b, &canvas);
  // The goal at 1468800 is 408 pixels along, so 21 + 408 = 429. Reading index 52 again works
  // because the second draw replaces the first one's records.
  EXPECT_EQ(canvas.queued[52].destination[0], 429);
}

TEST(Hud, IconFramesCycleFasterOnceTheGapIsSmall) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  int changes = 0, last = t.b.lordIconFrame;
  for (int i = 0; i < 60; ++i) {
    t.Frame();
    changes += t.b.lordIconFrame != last;
    last = t.b.lordIconFrame;
  }
  EXPECT_EQ(t.b.iconHold, 48);
  // Both sides run at the same speed, so without passes the gap would stay at its opening 504000;
  // the test narrows it by hand and lets one frame refresh the level and hold.
  t.b.pursuerPos = t.b.lordPos - 216000;
  t.Frame();
  EXPECT_EQ(t.b.iconLevel, 3);
  EXPECT_EQ(t.b.iconHold, 4);
  int fastChanges = 0;
  for (int i = 0; i < 60; ++i) {
    t.Frame();
    fastChanges += t.b.lordIconFrame != last;
    last = t.b.lordIconFrame;
  }
  // Comparing two counts over equal stretches keeps the test independent of the exact frame on
  // which an icon changes.
  EXPECT_GT(fastChanges, 2 * changes);
}

TEST(Hud, EachStateShowsItsBanner) {
  struct Case {
    int state, outcome, countdownShown, countdownIndex;
    VeilSheet sheet;
    float destination[4], source[4];
  };
  // The 72-wide pictures and the 270-wide banners share the centre x 242: 206 + 36 and 107 + 135.
  // The wide banners' source rows are 53 apart, from 197 to 356.
  const Case cases[] = {
      {kVeilEntrance, 0, 1, 0, VeilSheet::Display, {206, 57, 72, 52}, {292, 0, 72, 52}},
      {kVeilEntrance, 0, 1, 1, VeilSheet::Display, {206, 57, 72, 52}, {292, 52, 72, 52}},
      {kVeilEntrance, 0, 1, 2, VeilSheet::Display, {206, 57, 72, 52}, {219, 0, 72, 52}},
      {kVeilEntrance, 0, 1, 3, VeilSheet::Display, {107, 57, 270, 52}, {0, 197, 270, 52}},
      {kVeilPauseMenu, 0, 0, 0, VeilSheet::Pause, {152, 72, 176, 94}, {1, 1, 176, 94}},
      {kVeilFinish, 1, 0, 0, VeilSheet::Display, {107, 57, 270, 52}, {0, 250, 270, 52}},
      {kVeilResult, 1, 0, 0, VeilSheet::Display, {107, 57, 270, 52}, {0, 303, 270, 52}},
      {kVeilResult, 2, 0, 0, VeilSheet::Display, {107, 57, 270, 52}, {0, 356, 270, 52}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state * 10 + c.countdownIndex);
    veil_btlMain b;
    b.state = c.state, b.outcome = c.outcome, b.countdownShown = std::uint8_t(c.countdownShown);
    b.countdownIndex = c.countdownIndex;
    Recorder canvas;
    veilDrawHud(b, &canvas);
    const std::vector<Queued> extra = canvas.Extra();
    // Stops the test before extra[0] is read from an empty list.
    ASSERT_FALSE(extra.empty());
    EXPECT_EQ(extra[0].sheet, c.sheet);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(extra[0].destination[i], c.destination[i]);
      EXPECT_EQ(extra[0].source[i], c.source[i]);
    }
  }
}

TEST(Hud, PauseHighlightsTheCursorOverTheDim) {
  for (int cursor : {0, 1}) {
    veil_btlMain b;
    b.state = kVeilPauseMenu, b.pauseCursor = cursor, b.fadeAlpha = 0.5f;
    Recorder canvas;
    veilDrawHud(b, &canvas);
    const std::vector<Queued> extra = canvas.Extra();
    ASSERT_EQ(extra.size(), 3u);
    // The highlight moves down 34 pixels from the first choice to the second.
    EXPECT_EQ(extra[1].destination[1], cursor == 0 ? 87 : 121);
    EXPECT_EQ(extra[1].source[0], cursor == 0 ? 1 : 126);
    EXPECT_TRUE(extra[2].fill);
    EXPECT_EQ(extra[2].colour[3], 0.5f);
    EXPECT_EQ(extra[2].layer, 7);
  }
  // Both states get the same fadeAlpha, so the sizes show that play ignores it while the opening
  // pause queues one record.
  for (int state : {kVeilPlay, kVeilPauseOpening}) {
    veil_btlMain b;
    b.state = state, b.fadeAlpha = 0.3f;
    Recorder canvas;
    veilDrawHud(b, &canvas);
    EXPECT_EQ(canvas.Extra().size(), state == kVeilPlay ? 0u : 1u);
  }
}

}  // namespace
