// The turn rules both game flows share: redeals, where a card lands, captures into the piles and
// numbers that arrive from outside.
#include <gtest/gtest.h>

#include <initializer_list>

#include "table/koikoi/rules/play_table.h"
#include "table/koikoi/rules/tests/koikoi_fixture.h"

namespace {

class Turns : public koikoi_test::TableTest {};

}  // namespace

// Cards are numbered four to a month, so 0 to 3 are month 0 and 12 to 15 month 3. Four of a month
// on the field or in either hand forces a redeal with the rule off too, while three need
// handThree.
TEST_F(Turns, RedealTestsRunInTheirOrder) {
  // Three of a month in the quiet seat's hand are dealt again at once, but in the notice seat's
  // hand only when the redeal is requested.
  const int quiet = 1, notice = 0;
  const struct {
    const char* what;
    std::initializer_list<int> field, dealer, other;
    bool handThree, requested, redeal;
    // With -1 the marks are not looked at, which does not mean that no card is marked.
    int highlighted;  // a card the test marks, -1 none
  } cases[] = {
      {"field four", {0, 1, 2, 3, 4, 8, 12, 16}, {5, 9}, {6, 10}, false, false, true, -1},
      {"dealer four", {4, 8}, {0, 1, 2, 3, 5}, {6, 10}, false, false, true, 3},
      {"other four", {4, 8}, {5, 9}, {12, 13, 14, 15, 16}, false, false, true, 15},
      {"quiet three", {4, 8}, {5, 9}, {12, 13, 14, 16}, true, false, true, 14},
      {"quiet three, rule off", {4, 8}, {5, 9}, {12, 13, 14, 16}, false, false, false, -1},
      {"notice three unconfirmed", {4, 8}, {20, 21, 22}, {6, 10}, true, false, false, -1},
      {"notice three confirmed", {4, 8}, {20, 21, 22}, {6, 10}, true, true, true, 22},
      {"no runs", {4, 8}, {5, 9, 10}, {6, 11, 14}, true, true, false, -1},
  };
  for (const auto& c : cases) {
    // The cases share one table, so a mark left by an earlier case could satisfy a later one.
    for (TFuda* card : table_.all) card->highlighted = 0;
    table_.switches.handThree = c.handThree;
    Field(c.field);
    Hand(0, c.dealer);
    Hand(1, c.other);
    EXPECT_EQ(table_.NeedsRedeal(quiet, notice, c.requested), c.redeal) << c.what;
    if (c.highlighted >= 0) {
      EXPECT_TRUE(table_.all[c.highlighted]->highlighted) << c.what;
    }
  }
}

// Given 0, 1, 2 and 3, the search for three stops at 0 to 2 and leaves card 3 unmarked. A single
// card and an empty hand must give false.
TEST_F(Turns, ThreeOfAMonthAlsoFiresOnFour) {
  Hand(0, {0, 1, 2, 3});
  EXPECT_TRUE(PlayTable::HasThreeOfMonth(table_.hands[0]));
  EXPECT_FALSE(table_.all[3]->highlighted) << "the first run of three";
  Hand(0, {0});
  EXPECT_FALSE(PlayTable::HasThreeOfMonth(table_.hands[0]));
  table_.hands[0].clear();
  EXPECT_FALSE(PlayTable::HasFourOfMonth(table_.hands[0]));
}

// A choice needs two slots of the month with cards of different kinds: 0 and 3 ask the player,
// while 2 and 3, both chaff, do not. The stack of 12, 13 and 14 fills one slot and is simply
// taken.
TEST_F(Turns, CardsLandByTheSlotsOfTheirMonth) {
  using L = PlayTable::Landing;
  const struct {
    std::initializer_list<int> field;
    int month;
    L landing;
  } cases[] = {{{4, 8}, 0, L::kField}, {{4, 8}, 1, L::kFirst}, {{12, 13, 14, 0}, 3, L::kFirst},
               {{2, 3, 8}, 0, L::kFirst}, {{0, 3, 8}, 0, L::kChoose}, {{3, 1, 8}, 0, L::kChoose}};
  for (const auto& c : cases) {
    Field(c.field);
    EXPECT_EQ(table_.LandingFor(c.month), c.landing) << "month " << c.month;
  }
}

// The stack of month 3 splits into animal 12, ribbon 13 and chaff 14. The cup, 32, makes two
// animals and, with the switch on, also a second chaff card.
TEST_F(Turns, CapturesGoToTheCurrentSeatsPilesAndTheCupMaybeTwice) {
  TAdhocPlayer dealer;
  for (bool cupAsChaff : {false, true}) {
    // Starting a new round empties the piles, otherwise the second pass would find the cards of
    // the first.
    table_.BeginRound(dealer);
    table_.switches.cupAsChaff = cupAsChaff;
    table_.current = 1;
    Field({12, 13, 14});
    table_.AddCaptures(table_.TakeMatch(3, false));
    table_.AddCapture(table_.all[32]);
    EXPECT_EQ(table_.piles[1][kAnimal].size(), 2u);
    EXPECT_EQ(table_.piles[1][kRibbon].size(), 1u);
    EXPECT_EQ(table_.piles[1][kChaff].size(), cupAsChaff ? 2u : 1u);
    EXPECT_TRUE(table_.piles[0][kAnimal].empty());
  }
}

TEST_F(Turns, NumbersFromOutsideAreChecked) {
  // Seat 1 holds two cards, so index 2 is just past the end. Each refused call returns null and
  // must leave the hand as it was.
  Hand(1, {5, 9});
  EXPECT_EQ(table_.TakeFromHand(1, 2), nullptr);
  EXPECT_EQ(table_.TakeFromHand(1, -1), nullptr);
  EXPECT_EQ(table_.TakeFromHand(2, 0), nullptr);
  EXPECT_EQ(table_.hands[1].size(), 2u);
  EXPECT_EQ(table_.TakeFromHand(1, 1), table_.all[9]);
  EXPECT_EQ(table_.hands[1].size(), 1u);
  EXPECT_EQ(table_.CardByNumber(47), table_.all[47]);
  // Card numbers run from 0 to 47, so 48 is the first one refused.
  EXPECT_EQ(table_.CardByNumber(48), nullptr);
  EXPECT_EQ(table_.CardByNumber(-1), nullptr);
  Field({4, 8});
  // Months run from 0 to 11, so 12 and -1 find no slot.
  EXPECT_EQ(table_.TakeMatch(12, false), nullptr);
  EXPECT_EQ(table_.TakeMatch(-1, true), nullptr);
}
