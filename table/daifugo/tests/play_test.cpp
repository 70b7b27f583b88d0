// The daifugo play scene's parts that need no screen: the local player's buttons on the record
// (cursor, pass, clear, confirm), the table's layout and shown values, the card colour kinds, and
// the configuration scene's enabled flags.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "table/daifugo/daifugo_config.h"
#include "table/daifugo/daifugo_play.h"
#include "table/daifugo/rules/tests/fakes.h"

namespace {

class Buttons : public ::testing::Test {
 protected:
  Buttons() : game([] { return 77u; }, &display) {}

  // A custom game stepped to the local player's first selection (leading when `lead`, else after
  // another seat has led).
  void ToLocalTurn(bool lead) {
    DaifugoSettings settings;
    settings.playMode = 1;
    settings.characterIds = {0, 1, 2, 3};
    settings.choices[8] = 1;  // the holder of the three of spades leads: seats vary with the deal
    game.Prepare(settings);
    for (int i = 0; i < 20000; ++i) {
      const bool mine = game.flowState == DaifugoGame::kHumanSelect && game.waitCounter == 0;
      if (mine && game.table.IsEmpty() == lead) return;
      if (mine) {  // leading when a follow is wanted: lead the first card, then wait for a reply
        Press(kButtonCircle);
        Press(kButtonCircle);
      }
      game.Step();
    }
    FAIL() << "the local player never came to " << (lead ? "lead" : "follow");
  }
  void Press(int code) { DaifugoOnButton(game, code, [this](int e) { effects.push_back(e); }); }

  FakeDisplay display;
  DaifugoGame game;
  std::vector<int> effects;
};

TEST_F(Buttons, CursorWrapsOverTheHandAndStepsOverTheExchangeSlots) {
  ToLocalTurn(true);
  DaifugoSeat& seat = game.seats[game.localSeat];
  const int n = seat.cardCount;
  ASSERT_GE(n, 10);
  struct Case {
    int flow, rank, cursor, code, expected;
  } cases[] = {
      {DaifugoGame::kHumanSelect, 0, n - 1, kButtonRight, 0},
      {DaifugoGame::kHumanSelect, 0, 0, kButtonLeft, n - 1},
      {DaifugoGame::kHumanSelect, 0, 3, kButtonRight, 4},
      {DaifugoGame::kHumanSelect, 0, 3, kButtonLeft, 2},
      // Past the hand the cursor moves only beyond the limit: 16 in play, 13 + rank in the exchange.
      {DaifugoGame::kHumanSelect, 0, 15, kButtonRight, 15},
      {DaifugoGame::kHumanGive, 1, 14, kButtonRight, 15},
      {DaifugoGame::kHumanGive, 2, 14, kButtonRight, 14},
      {DaifugoGame::kHumanGive, 1, 15, kButtonLeft, 14},
      {DaifugoGame::kHumanGive, 1, 14, kButtonLeft, n - 1},
      {DaifugoGame::kHumanGive, 2, 14, kButtonLeft, 0},
  };
  for (const Case& c : cases) {
    game.flowState = c.flow;
    seat.rank = c.rank;
    game.cursor = c.cursor;
    effects.clear();
    Press(c.code);
    EXPECT_EQ(game.cursor, c.expected) << "flow " << c.flow << " rank " << c.rank << " from " << c.cursor;
    EXPECT_EQ(effects, std::vector<int>{DaifugoPlayScene::kEffectCursor});
  }
  // A paused record or one whose flow waits for nobody takes no button.
  game.flowState = DaifugoGame::kHumanSelect;
  game.cursor = 2;
  game.paused = 1;
  Press(kButtonRight);
  game.paused = 0;
  game.flowState = DaifugoGame::kOtherTurn;
  Press(kButtonRight);
  EXPECT_EQ(game.cursor, 2);
}

TEST_F(Buttons, TriangleOnAnEmptyTableDoesNothing) {
  ToLocalTurn(true);
  Press(kButtonTriangle);
  EXPECT_EQ(game.flowState, DaifugoGame::kHumanSelect);
}

TEST_F(Buttons, CrossClearsTheChoiceAndTrianglePassesWhenFollowing) {
  ToLocalTurn(false);
  DaifugoSeat& seat = game.seats[game.localSeat];
  seat.raised[0] = seat.raised[1] = 1;
  Press(kButtonCross);
  EXPECT_EQ(seat.raised[0] + seat.raised[1], 0);
  ASSERT_EQ(game.flowState, DaifugoGame::kHumanSelect);
  Press(kButtonTriangle);
  EXPECT_NE(game.flowState, DaifugoGame::kHumanSelect);
  EXPECT_TRUE(display.Played(7)) << "the pass";
}

TEST_F(Buttons, CircleAndTriangleBothConfirmTheForcedPass) {
  for (int code : {kButtonCircle, kButtonTriangle}) {
    ToLocalTurn(false);
    game.flowState = DaifugoGame::kConfirmPass;
    Press(kButtonCross);
    Press(kButtonLeft);
    EXPECT_EQ(game.flowState, DaifugoGame::kConfirmPass) << "only circle and triangle confirm";
    display.effects.clear();
    Press(code);
    EXPECT_NE(game.flowState, DaifugoGame::kConfirmPass) << code;
    EXPECT_TRUE(display.Played(7)) << code;
  }
}

TEST(DaifugoLayout, ScoresAreShownWithinFiveDigits) {
  const int cases[][2] = {{123456, 99999}, {-123456, -99999}, {99999, 99999}, {-5, -5}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(daifugo_layout::ShownScore(c[0]), c[1]) << c[0];
}

TEST(DaifugoLayout, TrickPlaysFanOutFromTheCentre) {
  struct Case {
    int i, k, spacing, left, top;
  } cases[] = {
      {0, 1, 20, 124, 130}, {1, 1, 20, 140, 126}, {0, 7, 20, 64, 130},   {0, 8, 18, 61, 130},
      {3, 10, 18, 59, 118}, {0, 11, 15, 49, 130}, {5, 13, 15, 50, 129}, {9, 2, 20, 130, 113},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(daifugo_layout::TrickSpacing(c.k), c.spacing) << c.k;
    EXPECT_EQ(daifugo_layout::TrickLeft(c.i, c.k), c.left) << c.i << " of " << c.k;
    EXPECT_EQ(daifugo_layout::TrickTop(c.i), c.top) << c.i;
  }
}

// The upper row's two exchange slots get their arrow above them, on the screen.
TEST(DaifugoLayout, CursorArrowOverEverySlot) {
  EXPECT_EQ(daifugo_layout::CursorArrowX(0), 17);
  EXPECT_EQ(daifugo_layout::CursorArrowX(13), 277);
  EXPECT_EQ(daifugo_layout::CursorArrowY(13), 208);
  EXPECT_EQ(daifugo_layout::CursorArrowX(14), 116);
  EXPECT_EQ(daifugo_layout::CursorArrowX(15), 147);
  EXPECT_EQ(daifugo_layout::CursorArrowY(14), 148);
  EXPECT_EQ(daifugo_layout::CursorArrowY(15), 148);
}

TEST(DaifugoCards, ColourKindsAndWhiteOutsideThem) {
  EXPECT_EQ(CardSprite::KindColour(0), 0xFFFFFFFFu);
  EXPECT_EQ(CardSprite::KindColour(3), 0x00808080u);  // played: invisible
  EXPECT_EQ(CardSprite::KindColour(5), 0xFF808080u);
  EXPECT_EQ(CardSprite::KindColour(6), 0xFF00FFFFu);
  EXPECT_EQ(CardSprite::KindColour(10), 0xFF80AAFFu);
  EXPECT_EQ(CardSprite::KindColour(11), 0xFFFFFFFFu);
  EXPECT_EQ(CardSprite::KindColour(-1), 0xFFFFFFFFu);
}

// Rows another row makes meaningless are disabled: the table lists the rows each change disables.
TEST(DaifugoConfig, RuleFlagsFollowTheRowsTheyDependOn) {
  struct Case {
    std::vector<std::pair<int, int>> choices;  // row, choice over the defaults
    std::vector<int> disabled;
  } cases[] = {
      {{}, {}},
      {{{1, 2}}, {3, 4}},
      {{{2, 1}}, {3}},
      {{{5, 2}}, {6, 7, 20}},
      {{{5, 2}, {9, 1}}, {6, 7, 10, 20}},
      {{{5, 2}, {11, 1}}, {6, 7, 10, 20}},
      {{{6, 1}}, {10, 11}},
      {{{9, 1}}, {10}},
      {{{16, 1}}, {17}},
      {{{19, 1}}, {20}},
  };
  for (const Case& c : cases) {
    DaifugoSettings s;
    std::copy(std::begin(DaifugoConfigScene::kDefaults), std::end(DaifugoConfigScene::kDefaults), s.choices.begin());
    // The eight-cut and the capital fall on, so that rows 10 and 17 follow the rows under test alone.
    s.choices[9] = s.choices[16] = 0;
    for (auto [row, choice] : c.choices) s.choices[row] = uint8_t(choice);
    s.enabled.fill(0);
    DaifugoConfigScene::ResetRuleFlags(s);
    for (int row = 0; row < DaifugoSettings::kRows; ++row) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), row) != c.disabled.end();
      EXPECT_EQ(s.enabled[row], off ? 0 : 1) << "row " << row << " with " << c.choices.size() << " changes";
    }
  }
}

}  // namespace
