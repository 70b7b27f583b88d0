// The OPTION screen's drawing over the recording layer: the volume gauges' filled marks, clamped
// for stored volumes outside 0 to 100, and the rows' offsets as they slide.
#include <gtest/gtest.h>

#include <vector>

#include "engine/kit/kitgame.h"
#include "games/dicer/app/game.h"
#include "games/dicer/modes/option_mode.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::Sprite;

constexpr int kFilledMark = 47;

class OptionScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModeOption, 1, 10, nullptr);
    OptionInitMode();
    gameState = kStateSubMenu;
    optionState.openFrames = 30;  // settled
  }
  void TearDown() override { modeRecord = nullptr; }

  // Marks of the gauge at a row's y drawn in preset 0's red (the filled ones).
  static int FilledAt(float centreY) {
    int n = 0;
    for (const Sprite& s : face_test::OfKind(1))
      if (face_test::CellOf(s, 1) == kFilledMark && s.y + s.h / 2 == centreY && s.colour[1] < 0.5f) ++n;
    return n;
  }
  static int MarksAt(float centreY) {
    int n = 0;
    for (const Sprite& s : face_test::OfKind(1))
      if (face_test::CellOf(s, 1) == kFilledMark && s.y + s.h / 2 == centreY) ++n;
    return n;
  }

  ModeRecord record_{};
};

TEST_F(OptionScreens, GaugesFillByTensAndNeverPastTen) {
  struct Case {
    int se, bgm, seFilled, bgmFilled;
  } const cases[] = {{100, 0, 10, 0}, {50, 10, 5, 1}, {59, 99, 5, 9}, {250, -30, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.se << " " << c.bgm);
    optionRecord.seVolume = c.se;
    optionRecord.bgmVolume = c.bgm;
    face_test::Reset();
    OptionAddPrintMenu(nullptr);
    EXPECT_EQ(FilledAt(120), c.seFilled);
    EXPECT_EQ(FilledAt(140), c.bgmFilled);
    EXPECT_EQ(MarksAt(120), 10);
    EXPECT_EQ(MarksAt(140), 10);
  }
}

TEST_F(OptionScreens, RowsSlideInOneAfterAnother) {
  struct Case {
    int v;
    float o0, o1, o3;
  } const cases[] = {{0, 507, 507, 507}, {1, 482, 507, 507}, {5, 282, 507, 507}, {13, 0, 132, 507},
                     {15, 0, 32, 507},   {16, 0, 7, 482},    {27, 0, 0, 1},      {28, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    float o[4];
    OptionSlideOffsets(c.v, o);
    EXPECT_EQ(o[0], c.o0);
    EXPECT_EQ(o[1], c.o1);
    EXPECT_EQ(o[3], c.o3);
  }
}

}  // namespace
