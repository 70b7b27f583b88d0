// The rhythm tool's beats and its menu.
#include <gtest/gtest.h>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// Drives the rhythm tool one frame at a time against a recording host, checking which sound falls
// on which frame and how the menu moves between its states. SetUp loads the tool and clears its
// sub-state and timer. Clicks presses circle through the menu, then runs the beat and pairs each
// new sound with its frame; the beat tests read those pairs.
struct Rhythm : ::testing::Test {
  RecordingHost h;
  Party party{&h};
  RhythmTool t;
  void SetUp() override {
    ASSERT_TRUE(RhythmLoad(t, party));
    t.sub = 0;
    t.timer = 0;
  }
  // Starts the panel's tempo and returns the frame (from the start press) of each click with its
  // sound, over `frames` frames.
  std::vector<std::pair<int, int>> Clicks(int panel, int frames) {
    t.panel = panel;
    h.Press(kFiCircle);
    RhythmMenu(t);
    EXPECT_EQ(t.mode, 1);
    // Emptied here so that a sound from the start press is not counted as a click.
    h.se.clear();
    std::vector<std::pair<int, int>> clicks;
    for (int f = 1; f <= frames; ++f) {
      const std::size_t before = h.se.size();
      RhythmBeat(t);
      for (std::size_t i = before; i < h.se.size(); ++i) clicks.push_back({f, h.se[i]});
    }
    return clicks;
  }
};

TEST_F(Rhythm, BeatsFollowTheTempoTableFromTheFirstStepAfterTheFiguresStand) {
  const struct {
    int panel;
    int beat;  // frames between beats
  } cases[] = {{0, 20}, {1, 15}, {2, 10}};
  for (const auto& c : cases) {
    SetUp();
    // At 20 frames a beat the eighth click falls on 30 + 7 * 20 = 170, within the 190 frames run.
    const auto clicks = Clicks(c.panel, 29 + 8 * c.beat + 1);
    ASSERT_GE(clicks.size(), 8u);
    EXPECT_EQ(clicks[0].first, 30) << "the figures stand on frame 29";
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(clicks[i].first, 30 + int(i) * c.beat) << "panel " << c.panel << " beat " << i;
      EXPECT_EQ(clicks[i].second, i % 4 < 2 ? 8 : 9);
    }
  }
}

TEST_F(Rhythm, TheRestOptionMakesTheSecondBeatARest) {
  h.Press(kFiR);
  RhythmMenu(t);
  EXPECT_EQ(t.restOption, 1);
  // At 10 frames a beat, 69 frames hold clicks at 30, 40, 50 and 60, so four are found only if the
  // rest still sounds.
  const auto clicks = Clicks(2, 29 + 40);
  ASSERT_GE(clicks.size(), 4u);
  EXPECT_EQ(clicks[0].second, 8);
  EXPECT_EQ(clicks[1].second, 9);
  EXPECT_EQ(h.modelFile[t.figure[1]], "rhy_4rest.qms.psp.qmr");
}

TEST_F(Rhythm, StoppingClosesTheDoorAndTheMenuReturns) {
  Clicks(0, 40);
  h.Press(kFiCross);
  RhythmBeat(t);
  EXPECT_EQ(t.mode, 0);
  for (int i = 0; i < 29; ++i) RhythmMenu(t);
  EXPECT_EQ(t.sub, 3);
  RhythmMenu(t);
  EXPECT_EQ(t.sub, 0) << "the returning door ends at 30 frames";
  EXPECT_EQ(t.figure[0], 0);
}

TEST_F(Rhythm, ADirectionWithCircleMovesFirst) {
  h.Press(kFiDown | kFiRight | kFiCircle);
  RhythmMenu(t);
  EXPECT_EQ(t.panel, 3);
  EXPECT_EQ(t.sub, 2) << "panel 3 leaves";
  for (int i = 0; i < 14; ++i) EXPECT_EQ(RhythmMenu(t), 1);
  EXPECT_EQ(RhythmMenu(t), 0);
}

}  // namespace
