/*
 * Checks how plays change the table of a trick and which plays may answer them. Most tests go
 * through Trick, which pairs a set of rules with a table: Put records a play, and Beat asks about
 * a possible answer without recording it. Tests switch house rules on after the Trick is built and
 * before the first Put. Card values are strengths, not printed ranks: 1 is the three, 6 the eight,
 * 13 the two and 14 a joker, so a printed number from 3 to 10 is its value plus 2.
 */
#include <gtest/gtest.h>

#include <vector>

#include "table/daifugo/rules/daifugo_table.h"

namespace {

using Cards = std::vector<DaifugoCard>;
// Jokers share the value 14 and differ only in suit, which lets the table tell the two apart.
constexpr DaifugoCard kJoker{14, 1}, kJoker2{14, 2};

struct Trick {
  DaifugoRules rules;
  DaifugoTable table;
  // Reset sees the default rules, because a test can change them only after construction. Such
  // changes take effect through the rules passed to later calls.
  Trick() { table.Reset(rules); }
  // Goes straight to the table without asking CanBeat, so a test can also put cards that would not
  // be a legal answer.
  void Put(Cards cards) { table.Put(cards.data(), static_cast<int>(cards.size()), rules, true); }
  // Takes the cards by value because sorting reorders them in place, so a test may list them in
  // any order. Sorting must come before the run test and before the play is built. The spare
  // argument is the number of jokers that could still be added.
  int Beat(Cards cards, int spare = 0) const {
    SortCards(cards.data(), static_cast<int>(cards.size()));
    bool sequence = IsSequenceLead(cards.data(), static_cast<int>(cards.size()), rules);
    return table.CanBeat(PlayOfCards(cards.data(), static_cast<int>(cards.size()), sequence), rules, spare);
  }
};

TEST(Table, SequenceMustLieWhollyAbove) {
  Trick t;
  t.Put({{3, 2}, {4, 2}, {5, 2}});  // 5-6-7 of hearts
  EXPECT_EQ(t.table.sequence, 1);
  EXPECT_EQ(t.table.topValue, 5);
  EXPECT_EQ(t.Beat({{6, 1}, {7, 1}, {8, 1}}), kBeatExact);  // 8-9-10
  // The top card 6 is above 5, but the run starts at 4. Its lowest card must also be above the old
  // top.
  EXPECT_EQ(t.Beat({{4, 1}, {5, 1}, {6, 1}}), kBeatNo);     // 6-7-8
  EXPECT_EQ(t.Beat({{6, 1}, {6, 2}, {6, 3}}), kBeatNo);     // a group does not answer a run
}

TEST(Table, KindOfTheFirstPlay) {
  struct Case {
    Cards cards;
    bool straights;
    int sequence;
    int top;
  };
  // With straights allowed, the two jokers extend the 5 to a run of 5, 6 and 7, hence the top 7.
  // Two natural fives rule out a run, and two cards are too few for one.
  const Case cases[] = {
      {{{5, 1}, kJoker, kJoker2}, true, 1, 7},    // one card and two jokers: a run
      {{{5, 1}, kJoker, kJoker2}, false, 0, 5},   // without straights: a triple
      {{{5, 1}, {5, 2}, kJoker}, true, 0, 5},     // 5-5-joker: a group
      {{{5, 1}, kJoker}, true, 0, 5},             // a card and a joker: a pair
      {{{5, 1}, {7, 1}, kJoker}, true, 1, 7},     // the joker fills the gap
  };
  for (const Case& c : cases) {
    Trick t;
    t.rules.straightsAllowed = c.straights;
    t.Put(c.cards);
    EXPECT_EQ(t.table.sequence, c.sequence);
    EXPECT_EQ(t.table.topValue, c.top);
  }
  Trick gap;
  gap.Put({{5, 1}, {7, 1}, kJoker});
  EXPECT_EQ(gap.table.trickCards[1], kJoker);  // drawn in the gap it fills
}

TEST(Table, JokerReturn) {
  struct Case {
    int rule;
    Cards play;
    int result;
  };
  // Rule 1 wants the spade 3 alone, and a further 3 beside it makes the play too large. Rule 2
  // wants exactly three 3s, and rule 0 allows no return.
  const Case cases[] = {
      {1, {{1, kSpade}}, kBeatExact}, {1, {{1, kSpade}, {1, kHeart}}, kBeatOver}, {1, {{1, kHeart}}, kBeatNo},
      {2, {{1, 1}, {1, 2}, {1, 3}}, kBeatExact}, {2, {{1, 1}, {1, 2}}, kBeatNo}, {2, {{1, kSpade}}, kBeatNo},
      {0, {{1, kSpade}}, kBeatNo},
  };
  for (const Case& c : cases) {
    Trick t;
    t.rules.jokerReturn = c.rule;
    t.Put({kJoker});
    EXPECT_EQ(t.Beat(c.play), c.result) << c.rule << " " << c.play.size();
    // Only an exact answer can be laid, so the checks of the returned state below apply to those
    // cases alone.
    if (c.result != kBeatExact) continue;
    t.Put(c.play);
    EXPECT_EQ(t.table.topValue, DaifugoTable::kReturned);
    // The count is 1 even when three 3s returned the joker under rule 2.
    EXPECT_EQ(t.table.trickCardCount, 1);
    EXPECT_EQ(t.Beat({kJoker2}), kBeatNo);
    EXPECT_EQ(t.Beat({{13, 2}}), kBeatNo);
  }
  Trick other;
  other.rules.jokerReturn = 1;
  other.Put({kJoker});
  EXPECT_EQ(other.Beat({{5, kSpade}}), kBeatNo) << "only the return card answers a lone joker";
}

// Whether the card that returns a joker may still come: the spade 3, or three of the four 3s.
TEST(Table, JokerReturnStillOut) {
  struct Case {
    int rule;
    Cards seen;
    bool out;
  };
  // Under rule 2, one seen 3 leaves three, which is just enough. Two seen leave only two, so the
  // return can no longer come.
  const Case cases[] = {
      {1, {}, true}, {1, {{1, kSpade}}, false}, {1, {{1, kHeart}, {1, kClub}}, true},
      {2, {{1, kSpade}}, true}, {2, {{1, kHeart}, {1, kClub}}, false}, {0, {}, false},
  };
  for (const Case& c : cases) {
    Trick t;
    t.rules.jokerReturn = c.rule;
    if (!c.seen.empty()) t.Put(c.seen);
    EXPECT_EQ(t.table.JokerReturnOut(t.rules), c.out) << c.rule << " " << c.seen.size();
  }
}

TEST(Table, SuitLock) {
  Trick t;
  t.rules.suitLockMode = 2;
  t.Put({{3, kSpade}, {3, kHeart}});
  // One play cannot lock. It takes a second play in the same suits.
  EXPECT_EQ(t.table.lockedSuits, 0);
  t.Put({{4, kSpade}, {4, kHeart}});
  EXPECT_EQ(t.table.lockedSuits, SuitBit(kSpade) | SuitBit(kHeart));
  // Tints are indexed by card: the first pair takes 0 and 1, so 2 is the first card of the locking
  // play.
  EXPECT_EQ(t.table.trickTints[2], kTintSuitLock);
  EXPECT_EQ(t.Beat({{6, kHeart}, {6, kDiamond}}), kBeatNo);
  EXPECT_EQ(t.Beat({{6, kHeart}, {6, kSpade}}), kBeatExact);
  EXPECT_EQ(t.Beat({{6, kHeart}, kJoker}), kBeatNo);    // a joker does not stand in for a locked suit
  EXPECT_EQ(t.Beat({kJoker, kJoker2}), kBeatExact);     // except in a group of jokers
  const DaifugoCard hand[] = {{6, kHeart}, {6, kDiamond}, kJoker};
  uint8_t marks[3];
  // Both locked suits are needed. The hand has the heart but no spade, and the joker may not
  // replace it, so nothing is marked.
  EXPECT_EQ(t.table.MarkGroupCards(hand, 3, t.rules, 6, marks), 0);
  const DaifugoCard locked[] = {{6, kSpade}, {6, kHeart}, {6, kClub}};
  EXPECT_EQ(t.table.MarkGroupCards(locked, 3, t.rules, 6, marks), 2);
  EXPECT_EQ(marks[2], 0);

  Trick top;
  top.rules.suitLockMode = 2;
  top.Put({{12, kClub}});
  top.Put({{13, kClub}});
  EXPECT_EQ(top.table.lockedSuits, SuitBit(kClub)) << "the highest ordinary card locks too";
}

TEST(Table, NumberLock) {
  Trick t;
  t.rules.numberLock = 1;
  t.Put({{3, 1}});
  t.Put({{4, 2}});
  EXPECT_EQ(t.table.nextValue, 5);
  EXPECT_EQ(t.table.trickTints[1], kTintNumberLock);
  EXPECT_EQ(t.Beat({{6, 1}}), kBeatNo);
  EXPECT_EQ(t.Beat({{5, 1}}), kBeatExact);
  const DaifugoCard hand[] = {{5, 3}, {6, 3}, {7, 3}};
  uint8_t marks[3];
  // With the next value fixed at 5, asking for sixes marks nothing although the hand holds one.
  EXPECT_EQ(t.table.MarkGroupCards(hand, 3, t.rules, 6, marks), 0);
  EXPECT_EQ(t.table.MarkGroupCards(hand, 3, t.rules, 5, marks), 1);
}

TEST(Table, BothLocksTint) {
  Trick t;
  t.rules.numberLock = 1;
  t.rules.suitLockMode = 2;
  t.Put({{3, 1}});
  t.Put({{4, 1}});
  EXPECT_EQ(t.table.trickTints[1], kTintBothLocks);
}

TEST(Table, CanBeatResults) {
  Trick t;
  t.Put({{5, 1}, {5, 2}});
  EXPECT_EQ(t.Beat({{7, 1}, {7, 2}}), kBeatExact);
  EXPECT_EQ(t.Beat({{7, 1}, {7, 2}, {7, 3}}), kBeatOver);
  // One seven and one spare joker make up the pair. Without the spare, the same card is too few.
  EXPECT_EQ(t.Beat({{7, 1}}, 1), kBeatWithJokers);
  EXPECT_EQ(t.Beat({{7, 1}}, 0), kBeatNo);
  EXPECT_EQ(t.Beat({{5, 3}, {5, 4}}), kBeatNo);  // strictly higher
}

TEST(Table, RevolutionTest) {
  struct Case {
    Cards cards;
    bool withoutJoker, straightRevolution, revolution;
  };
  // Four of a kind makes a revolution, and a joker may be the fourth card only when withoutJoker
  // is off. A run of four counts only with straightRevolution.
  const Case cases[] = {
      {{{5, 1}, {5, 2}, {5, 3}, {5, 4}}, true, true, true},
      {{{5, 1}, {5, 2}, {5, 3}, kJoker}, false, true, true},
      {{{5, 1}, {5, 2}, {5, 3}, kJoker}, true, true, false},
      {{{5, 1}, {5, 2}, {5, 3}}, false, true, false},
      {{{3, 1}, {4, 1}, {5, 1}, {6, 1}}, false, true, true},
      {{{3, 1}, {4, 1}, {5, 1}, {6, 1}}, false, false, false},
  };
  for (const Case& c : cases) {
    Trick t;
    t.rules.revolutionWithoutJoker = c.withoutJoker;
    t.rules.straightRevolution = c.straightRevolution;
    t.Put(c.cards);
    EXPECT_EQ(t.table.IsRevolution(t.rules), c.revolution);
    EXPECT_EQ(t.table.revolutions, c.revolution ? 1 : 0);
  }
}

TEST(Table, Inversion) {
  Trick t;
  t.Put({{2, kSpade}});
  ASSERT_FALSE(t.table.IsUnseen(2, kSpade));
  t.table.Invert(t.rules);
  // A value v turns into 14 - v, so 2 becomes 12. The record of seen cards has to move with it, or
  // the wrong cards would count as unseen.
  EXPECT_EQ(t.table.topValue, 12);
  EXPECT_FALSE(t.table.IsUnseen(12, kSpade));
  EXPECT_TRUE(t.table.IsUnseen(2, kSpade));
  EXPECT_EQ(t.table.trickCards[0].value, 12);

  Trick run;
  run.Put({{3, 2}, {4, 2}, {5, 2}});
  run.table.Invert(run.rules);
  // The values 3, 4 and 5 turn into 11, 10 and 9, so the new top comes from the lowest card and is
  // not 14 - 5.
  EXPECT_EQ(run.table.topValue, 11);  // 11-10-9: the old lowest card is the new top

  Trick returned;
  returned.rules.jokerReturn = 1;
  returned.Put({kJoker});
  returned.Put({{1, kSpade}});
  returned.table.Invert(returned.rules);
  EXPECT_EQ(returned.table.topValue, DaifugoTable::kReturned);  // still unbeatable

  Trick locked;
  locked.rules.numberLock = 1;
  locked.Put({{3, 1}});
  locked.Put({{4, 1}});
  locked.table.Invert(locked.rules);
  EXPECT_EQ(locked.table.topValue, 10);
  // The next value follows the new top, 10 + 1. Mirroring the old next value 5 would give 9, which
  // lies below the top.
  EXPECT_EQ(locked.table.nextValue, 11);
}

TEST(Table, MarkSequenceFillsGapsWithJokers) {
  Trick t;
  const DaifugoCard hand[] = {{5, 2}, {7, 2}, {8, 1}, kJoker};
  uint8_t marks[4];
  // The joker stands in for the missing 6 between 5 and 7. The 8 is of another suit, so it cannot
  // extend the run.
  EXPECT_EQ(t.table.MarkSequenceCards(hand, 4, t.rules, 5, kHeart, marks), 3);
  EXPECT_EQ(marks[2], 0);
  EXPECT_EQ(marks[3], 1);
  const DaifugoCard top[] = {{12, 2}, {13, 2}, kJoker};
  EXPECT_EQ(t.table.MarkSequenceCards(top, 3, t.rules, 12, kHeart, marks), 2);  // no card above the two
}

TEST(Table, TrickCardsStayInside) {
  Trick t;
  t.rules.straightsAllowed = 0;
  // Puts 60 cards into one trick without clearing it, so the stored cards must stop at the array's
  // size.
  for (int round = 0; round < 30; ++round) t.Put({{1, 1}, {1, 2}});
  EXPECT_LE(t.table.trickCardsUsed, DaifugoTable::kTrickCards);
}

TEST(Table, ForbiddenFinishers) {
  DaifugoRules rules;
  rules.noJokerFinish = rules.noTwoFinish = rules.noEightFinish = 1;
  EXPECT_TRUE(rules.IsForbiddenFinisher(kJoker));
  EXPECT_TRUE(rules.IsForbiddenFinisher({13, 1}));
  EXPECT_TRUE(rules.IsForbiddenFinisher({6, 1}));  // the eight
  EXPECT_FALSE(rules.IsForbiddenFinisher({1, 1}));
  // The flag swaps the ends of the order: the ban on the two at 13 then falls on the 3 at value 1.
  // With elevenBackActive on, the same holds without the flag.
  EXPECT_TRUE(rules.IsForbiddenFinisher({1, 1}, true));  // the other end, after a revolution
  rules.elevenBackActive = 1;
  EXPECT_TRUE(rules.IsForbiddenFinisher({1, 1}));
  // Still 13 here, even though the eight at value 6 is forbidden as well and elevenBackActive is
  // on.
  EXPECT_EQ(rules.ForbiddenFromValue(), 13);
}

}  // namespace
