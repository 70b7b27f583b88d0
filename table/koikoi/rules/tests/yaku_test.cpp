// Yaku detection turn by turn, the round points, the dialog's markers and the match rating.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "table/koikoi/rules/tests/koikoi_fixture.h"
#include "table/koikoi/rules/yaku.h"

using koikoi_test::CardBox;

namespace {

// handThree keeps its default because detection does not read it.
RuleSwitches Rules(bool rainFour, bool viewing, bool washes, bool cupAsChaff) {
  RuleSwitches r;
  r.rainFourBrights = rainFour;
  r.viewing = viewing;
  r.rainWashes = washes;
  r.cupAsChaff = cupAsChaff;
  return r;
}

// One player's round: each turn adds its captures and runs detection.
class Round {
 public:
  explicit Round(const RuleSwitches& rules) : rules_(rules) {}
  // The piles and the record carry over from turn to turn, so Detect compares with the turn
  // before. cupAsChaff acts when the cards are put in the piles, not in Detect.
  bool Turn(std::initializer_list<int> captured) {
    box_.Capture(piles_, captured, rules_.cupAsChaff);
    return record.Detect(piles_, rules_);
  }
  KoikoiYaku record;

 private:
  RuleSwitches rules_;
  CardBox box_;
  FudaList piles_[kKindCount];
};

}  // namespace

// 40 is the rain man. 0, 40 and 8 are three brights but score nothing. 28 then makes the rain yaku
// for 12 or, with the switch off, plain three brights for 6.
TEST(Yaku, RainManAmongBrightsWaitsForTheFourth) {
  for (bool rainFour : {true, false}) {
    Round r(Rules(rainFour, true, true, false));
    EXPECT_FALSE(r.Turn({0, 40}));
    EXPECT_FALSE(r.Turn({8})) << "three brights with the rain man make nothing";
    EXPECT_FALSE(r.record.threeBrights);
    EXPECT_TRUE(r.Turn({28}));
    EXPECT_EQ(r.record.rainFourBrights, rainFour);
    EXPECT_EQ(r.record.threeBrights, !rainFour);
    EXPECT_EQ(r.record.RoundPoints(), rainFour ? 12 : 6);
  }
}

// The count goes from 2 to 4 in one turn, so the step at three is never seen and its flag stays
// clear.
TEST(Yaku, BrightsGrowingByTwoInOneTurnMakeTheBiggerYaku) {
  Round r(Rules(true, true, true, false));
  EXPECT_FALSE(r.Turn({0, 8}));
  EXPECT_TRUE(r.Turn({28, 44}));
  EXPECT_TRUE(r.record.fourBrights);
  EXPECT_FALSE(r.record.threeBrights);
  EXPECT_EQ(r.record.RoundPoints(), 13);
}

// The flags of three, four and five brights end up set together, yet the score goes 6, 13, 15 and
// is never their sum.
TEST(Yaku, OnlyTheBestBrightYakuScores) {
  Round r(Rules(true, true, true, false));
  EXPECT_TRUE(r.Turn({0, 8, 28}));
  EXPECT_EQ(r.record.RoundPoints(), 6);
  EXPECT_TRUE(r.Turn({44}));
  EXPECT_TRUE(r.record.threeBrights) << "flags stay";
  EXPECT_EQ(r.record.RoundPoints(), 13);
  EXPECT_TRUE(r.Turn({40}));
  EXPECT_EQ(r.record.RoundPoints(), 15);
  YakuMarkers m;
  m.Mark(r.record);
  EXPECT_TRUE(m.held[YakuMarkers::kFive]);
  EXPECT_FALSE(m.held[YakuMarkers::kFour]);
  EXPECT_FALSE(m.held[YakuMarkers::kThree]);
}

TEST(Yaku, RainManWashesTheViewingYakuAway) {
  // Taken after the pair: the yaku goes, and the rain man alone is no new yaku.
  Round after(Rules(true, true, true, false));
  EXPECT_TRUE(after.Turn({28, 32}));
  EXPECT_EQ(after.record.RoundPoints(), 3);
  // moonViewing stays set, but the rain flag takes its 3 mon away. Detect does not compare the
  // rain flag, so the turn reports nothing new.
  EXPECT_FALSE(after.Turn({40}));
  EXPECT_TRUE(after.record.rain);
  EXPECT_EQ(after.record.RoundPoints(), 0);
  YakuMarkers m;
  m.Mark(after.record);
  EXPECT_FALSE(m.held[YakuMarkers::kMoonViewing]);

  // Held before the pair: only the rain flag.
  Round before(Rules(true, true, true, false));
  // With the rain man already held, completing the pair sets the rain flag in place of
  // moonViewing.
  EXPECT_FALSE(before.Turn({40}));
  EXPECT_FALSE(before.Turn({28, 32}));
  EXPECT_FALSE(before.record.moonViewing);
  EXPECT_TRUE(before.record.rain);

  // Without the washing rule the rain man changes nothing; without viewing there is no pair.
  Round dry(Rules(true, true, false, false));
  EXPECT_FALSE(dry.Turn({40}));
  EXPECT_TRUE(dry.Turn({8, 32}));
  EXPECT_EQ(dry.record.RoundPoints(), 3);
  Round none(Rules(true, false, true, false));
  EXPECT_FALSE(none.Turn({8, 32, 28}));
}

TEST(Yaku, CupCountsInBothPilesOnlyWithItsSwitch) {
  for (bool cupAsChaff : {true, false}) {
    Round r(Rules(true, false, true, cupAsChaff));
    // Four animals and nine chaff, each one short of its yaku. The cup adds the fifth animal for 1
    // mon and, with the switch on, the tenth chaff for 1 more.
    EXPECT_FALSE(r.Turn({4, 12, 16, 20, 2, 3, 6, 7, 10, 11, 14, 15, 18}));
    EXPECT_TRUE(r.Turn({32})) << "a fifth animal";
    EXPECT_TRUE(r.record.animals);
    EXPECT_EQ(r.record.chaff, cupAsChaff);
    EXPECT_EQ(r.record.RoundPoints(), cupAsChaff ? 2 : 1);
  }
}

// Five animals score 1. Card 2 is chaff and changes no held yaku, while 41 is the sixth animal and
// brings 2. Five ribbons and then a sixth, 42, add 2 more for a total of 4.
TEST(Yaku, OneMoreCardOfAHeldCountYakuIsNew) {
  Round r(Rules(true, true, true, false));
  EXPECT_TRUE(r.Turn({4, 12, 16, 24, 29}));
  EXPECT_FALSE(r.Turn({2})) << "a card of another count";
  EXPECT_TRUE(r.Turn({41}));
  EXPECT_EQ(r.record.RoundPoints(), 2);
  EXPECT_TRUE(r.Turn({1, 13, 17, 25, 33}));
  EXPECT_TRUE(r.Turn({42}));
  EXPECT_EQ(r.record.RoundPoints(), 4);

  // Chaff likewise: ten make the yaku, the eleventh is new again.
  std::vector<int> chaff;
  for (int c = 0; c < 48; ++c)
    if (TFuda::KindOf(c) == kChaff) chaff.push_back(c);
  Round plain(Rules(true, true, true, false));
  // Nine turns of one chaff card each stay below the ten that the yaku needs.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(plain.Turn({chaff[std::size_t(i)]})) << i;
  EXPECT_TRUE(plain.Turn({chaff[9]}));
  EXPECT_EQ(plain.record.RoundPoints(), 1);
  EXPECT_TRUE(plain.Turn({chaff[10]}));
  EXPECT_EQ(plain.record.RoundPoints(), 2);
}

// The last case holds two cards of each ribbon set: neither set is complete, and four ribbons are
// one short of the ribbon yaku.
TEST(Yaku, SetsOfThreeScoreSixEach) {
  const struct {
    std::initializer_list<int> cards;
    int mon;
  } cases[] = {{{1, 5, 9}, 6}, {{21, 33, 37}, 6}, {{20, 24, 36}, 6}, {{1, 5, 21, 33}, 0}};
  for (const auto& c : cases) {
    Round r(Rules(true, true, true, false));
    EXPECT_EQ(r.Turn(c.cards), c.mon > 0);
    EXPECT_EQ(r.record.RoundPoints(), c.mon);
  }
}

TEST(Yaku, PrivilegeScoresExactlyTen) {
  Round r(Rules(true, true, true, false));
  // Four brights and a set of three would score 13 + 6 = 19, so a result of 10 shows that the
  // privilege replaces the other yaku instead of adding to them.
  r.Turn({0, 8, 28, 44, 20, 24, 36});
  r.record.dealersPrivilege = 1;
  EXPECT_EQ(r.record.RoundPoints(), 10);
  YakuMarkers m;
  m.Mark(r.record);
  EXPECT_TRUE(m.held[YakuMarkers::kPrivilege]);
}

// 13 for four brights, 6 for the set of 20, 24 and 36, and 7 - 4 = 3 for the animals make 22. The
// cards of the set count among the seven animals too.
TEST(Yaku, RecordOfFourBrightsSetOfThreeAndSevenAnimalsScores22) {
  Round r(Rules(true, true, true, false));
  r.Turn({0, 8, 28, 44, 20, 24, 36, 4, 12, 16, 29});
  EXPECT_EQ(r.record.animalCount, 7);
  EXPECT_EQ(r.record.RoundPoints(), 22);
  YakuMarkers m;
  m.Mark(r.record);
  EXPECT_TRUE(m.held[YakuMarkers::kFour]);
  EXPECT_TRUE(m.held[YakuMarkers::kBoarDeerButterflies]);
  EXPECT_TRUE(m.held[YakuMarkers::kAnimals]);
  EXPECT_EQ(m.animalsExtra, 3);
  EXPECT_EQ(m.chaffExtra, 0);
}

// 441 is the peak. 882 is where the curve meets zero again, and 900 and -1 lie outside it and must
// give 0 as well.
TEST(Rating, RisesToThePeakAndFallsAgain) {
  const struct {
    int s, rating;
  } cases[] = {{0, 0}, {30, 36252}, {100, 63410}, {441, 99999}, {600, 93273}, {2, 9513}, {10, 21175}, {882, 0}, {900, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(MatchRating(c.s), c.rating) << c.s;
}
