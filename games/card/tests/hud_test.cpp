// The card battle's overlay as queued pictures.
#include <gtest/gtest.h>

#include <vector>

#include "games/card/hud/card_hud.h"
#include "games/card/tests/card_fixture.h"

namespace {

// Checks the overlay by drawing it into a recorder instead of onto a screen. A test sets fields of
// a battle directly or plays it to a certain point, calls cardDrawHud, and then looks up the
// queued pictures by the corner of the sheet they are cut from. That corner identifies a glyph or
// plate, while the destination rectangle tells where it lies and whether it is turned. A negative
// width or height means the picture is drawn turned.
struct Queued {
  float d[4], s[4], c[4];
};

class Recorder : public CardCanvas {
 public:
  void Clear() override { pictures.clear(); }
  void Picture(const float d[4], const float s[4], const float c[4]) override {
    Queued q;
    for (int i = 0; i < 4; ++i) q.d[i] = d[i], q.s[i] = s[i], q.c[i] = c[i];
    pictures.push_back(q);
  }
  // Only the alpha and width of the latest fill are kept; alpha starts at -1, so a missing fill
  // cannot pass for a transparent one.
  void Fill(const float r[4], const float c[4]) override { fillAlpha = c[3], fillWidth = r[2]; }
  // The pictures cut from the sheet at (left, top).
  std::vector<Queued> From(float left, float top) const {
    std::vector<Queued> found;
    for (const Queued& q : pictures)
      if (q.s[0] == left && q.s[1] == top) found.push_back(q);
    return found;
  }
  std::vector<Queued> pictures;
  float fillAlpha = -1, fillWidth = 0;
};

TEST(CardHud, GaugeSplitsAtTheLead) {
  struct Case {
    int points1, points2;
    float split;
  };
  // The bar runs from 154 to 326 with its middle at 240. A lead of ten points moves the split the
  // full 86 units, so one point is worth 8.6: 2 against 1 gives 248.6. A lead of 30 is held at the
  // same end as 10.
  for (const Case& c : {Case{0, 0, 240}, Case{7, 7, 240}, Case{10, 0, 326}, Case{0, 10, 154}, Case{30, 0, 326},
                        Case{2, 1, 248.6f}}) {
    Match m(cardRuleWord(0, 0, 0));
    m.b.state = kCardPlay;
    m.b.points[0] = c.points1, m.b.points[1] = c.points2;
    m.b.UpdateGauge();
    // Put straight on its target so that the drawn split does not depend on how far the gauge has
    // moved.
    m.b.gauge = m.b.gaugeTarget;
    Recorder r;
    cardDrawHud(m.b, &r);
    const auto bar1 = r.From(466, 82), bar2 = r.From(474, 82);
    ASSERT_EQ(bar1.size(), 1u);
    ASSERT_EQ(bar2.size(), 1u);
    EXPECT_FLOAT_EQ(bar1[0].d[0], 154);
    EXPECT_FLOAT_EQ(bar1[0].d[0] + bar1[0].d[2], c.split);
    EXPECT_FLOAT_EQ(bar2[0].d[0], c.split);
    EXPECT_FLOAT_EQ(bar2[0].d[0] + bar2[0].d[2], 326);
    EXPECT_EQ(bar1[0].d[1], 134);
  }
}

// The timer digit queued for player 1 (the left edge of its glyph / 48), -1 for none.
int timerDigit(const Recorder& r) {
  // Glyphs lie 48 apart on the sheet, so a left edge of 144 reads as digit 3.
  for (const Queued& q : r.pictures)
    if (q.d[0] == 96 && q.d[1] == 149 && q.s[1] == 0) return int(q.s[0] / 48);
  return -1;
}

TEST(CardHud, TimerDigitCountsStartedSeconds) {
  Match m(cardRuleWord(0, 0, 0));
  m.ToPlay();
  // Play may begin before input is open, so wait for the input step before counting frames.
  m.Until([&] { return m.b.flow == kCardInput; });
  Recorder r;
  std::vector<int> digits;
  // The frame runs before the drawing, so the last digit is taken after the battle has left the
  // input step.
  while (m.b.flow == kCardInput) {
    m.Frame();
    cardDrawHud(m.b, &r);
    digits.push_back(timerDigit(r));
  }
  ASSERT_EQ(digits.size(), 153u);
  // A digit lasts 30 frames: indices 0 to 29 show 5, index 30 shows 4, and five such spans bring 0
  // at index 150.
  for (int f = 0; f < 30; ++f) EXPECT_EQ(digits[f], 5) << f;
  EXPECT_EQ(digits[30], 4);
  EXPECT_EQ(digits[150], 0);  // time up
  EXPECT_EQ(digits[152], 0);
}

TEST(CardHud, PlayerTwoDigitsTurnedInTwoPlayerMode) {
  for (int mode : {0, 1}) {
    Match m(cardRuleWord(mode, 1, 0));
    m.b.state = kCardPlay;
    m.b.shownPoints[1] = 37;
    // Started seconds are rounded up: 61 frames are two full spans of 30 and one frame more, hence
    // 3.
    m.b.timer = 61;  // digit 3
    Recorder r;
    cardDrawHud(m.b, &r);
    // The score digits lie 16 apart on the sheet: the 3 of 37 is at 3 * 16 = 48 and the 7 at 7 *
    // 16 = 112. The timer's 3 is at 3 * 48 = 144.
    const auto tens = r.From(48, 229), units = r.From(112, 229), timers = r.From(144, 0);
    ASSERT_EQ(tens.size(), 1u);
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(timers.size(), 2u);  // both players
    if (mode == 0) {
      EXPECT_EQ(tens[0].d[0], 344);
      EXPECT_GT(tens[0].d[2], 0);
      EXPECT_EQ(timers[1].d[0], 336);
      EXPECT_GT(timers[1].d[3], 0);
    } else {
      // Turned digits start from their right edge and extend left, and the tens lie to the right
      // of the units so that the number reads correctly from across the table. The timer likewise
      // starts at 336 + 48 = 384.
      EXPECT_EQ(tens[0].d[0], 376);
      EXPECT_EQ(units[0].d[0], 360);
      EXPECT_LT(tens[0].d[2], 0);
      EXPECT_LT(tens[0].d[3], 0);
      EXPECT_EQ(timers[1].d[0], 384);
      EXPECT_LT(timers[1].d[2], 0);
      EXPECT_LT(timers[1].d[3], 0);
    }
  }
}

TEST(CardHud, ButtonsOnlyForHeldSlotsDuringInput) {
  for (int mode : {0, 1}) {
    Match m(cardRuleWord(mode, 0, 0));
    const std::int32_t p1[3] = {0, -1, 2}, p2[3] = {12, 13, 14};
    setHands(&m.b, p1, p2);
    Recorder r;
    cardDrawHud(m.b, &r);
    EXPECT_EQ(r.From(337, 81).size(), 1u);
    EXPECT_EQ(r.From(377, 81).size(), 0u);  // slot 1 is empty
    EXPECT_EQ(r.From(417, 81).size(), 1u);
    EXPECT_EQ(r.From(337, 41).size(), mode == 1 ? 1u : 0u);
    // The hands are unchanged, so only the step of play can make the buttons disappear.
    m.b.flow = kCardDeal;
    cardDrawHud(m.b, &r);
    EXPECT_EQ(r.From(337, 81).size(), 0u);
  }
}

TEST(CardHud, ResultPicturesByWinnerAndMode) {
  struct Case {
    int mode, winner;
    float plateLeft, labelTop;
    bool turned;
  };
  // Against the machine, a win by player 2 has its own label on the same plate. With two players
  // the winner's label is shared, and player 2 gets another plate, with both pictures turned.
  const Case cases[] = {{0, 1, 337, 189, false}, {0, 2, 337, 223, false}, {1, 1, 337, 189, false},
                        {1, 2, 418, 189, true}};
  for (const Case& c : cases) {
    Match m(cardRuleWord(c.mode, 0, 0));
    m.b.winner = c.winner;
    m.b.result.visible = 1;
    m.b.result.step = 3;
    Recorder r;
    cardDrawHud(m.b, &r);
    const auto plate = r.From(c.plateLeft, 122), label = r.From(326, c.labelTop);
    ASSERT_EQ(plate.size(), 1u);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].d[2] < 0, c.turned);
    EXPECT_EQ(plate[0].d[3] < 0, c.turned);
  }
  Match m(cardRuleWord(0, 0, 0));
  m.b.result.visible = 1;
  m.b.result.step = 3;
  Recorder r;
  cardDrawHud(m.b, &r);
  EXPECT_EQ(r.From(0, 142).size(), 1u);  // the draw picture
}

TEST(CardHud, PauseMenuDimsTheOtherItemAndFadeCoversLast) {
  Match m(cardRuleWord(0, 0, 0));
  m.b.state = kCardPauseMenu;
  m.b.cursor = 1;
  // The cover's alpha is one minus the fade, so 0.25 gives 0.75.
  m.b.fade = 0.25f;
  Recorder r;
  cardDrawHud(m.b, &r);
  ASSERT_EQ(r.pictures.size(), 3u);
  EXPECT_FLOAT_EQ(r.From(424, 160)[0].c[0], 0.4f);
  EXPECT_FLOAT_EQ(r.From(244, 227)[0].c[0], 1.0f);
  EXPECT_FLOAT_EQ(r.fillAlpha, 0.75f);
  EXPECT_FLOAT_EQ(r.fillWidth, 480);
}

}  // namespace
