// The dice rules without a world: every throw's hand for both roles under every triples rule,
// the banker's classes, the comparisons with the banker, the stake limits and the payouts.
#include <gtest/gtest.h>

#include <string>

#include "games/pebblo/play/pebblo_rules.h"

namespace {

// Builds a rule set from the four settings that decide hands, ties and payouts. Every other field
// keeps its DiceRules default, so tests that depend on the player count or throw limit set those
// themselves.
DiceRules Rules(int triples, int p123 = 0, int p456 = 0, int draw = 0) {
  DiceRules r;
  r.payoutTriples = triples, r.payout123 = p123, r.payout456 = p456, r.drawRule = draw;
  return r;
}

// The reference: hands named by how the faces (values 1..6) fall, written as the players say them.
int ReferenceHand(int a, int b, int c, bool banker, int t, int p123, int p456) {
  // Index 0 stays unused, so a face value is its own index. The hand then follows from the counts
  // alone, whatever order the dice fell in.
  int count[7] = {};
  ++count[a], ++count[b], ++count[c];
  // A straight always counts for the banker, but for a child only when its own flag is on. Without
  // the flag, 1-2-3 gives a child 0, the same as no hand.
  if (count[1] && count[2] && count[3]) return banker || p123 ? 7 : 0;
  if (count[4] && count[5] && count[6]) return banker || p456 ? 8 : 0;
  for (int v = 1; v <= 6; ++v) {
    if (count[v] == 3) {
      // Below rule 5 a child's triple is just a point: 5-5-5 under rule 2 returns 5, and 1-1-1
      // returns 1.
      if (!banker && t < 5) return v;  // the pair and its odd die of the same value
      // Rules 5 to 9 repeat the banker's variants 0 to 4 and extend them to the children. Rule 7
      // therefore gives r = 2 to both roles, while rule 2 gives it to the banker alone.
      const int r = banker ? t % 5 : t - 5;
      //              r:    0   1   2   3   4
      const int one[5] = {9, 9, 9, 15, 6};
      const int five[5] = {15, 13, 13, 15, 6};
      if (v == 1) return one[r];
      if (v == 5) return five[r];
      // Variant 2 numbers the triples by face: 2, 3 and 4 become 10, 11 and 12, and 6 becomes 14.
      // The gap at 13 belongs to 5-5-5, which the table above has already returned.
      return r == 2 ? 10 + (v == 6 ? 4 : v - 2) : r == 4 ? 6 : 15;
    }
    if (count[v] == 2)
      for (int w = 1; w <= 6; ++w)
        if (count[w] == 1) return w;
  }
  // Three different faces that form neither straight, such as 1-2-4, end here.
  return 0;
}

// Compares evaluateHand with the reference for all 216 ordered throws, under ten triples rules,
// four settings of the straight flags and both roles.
TEST(Hands, AllThrowsBothRolesEveryTriplesRule) {
  for (int t = 0; t <= 9; ++t)
    for (int p = 0; p < 4; ++p)
      for (int role = 0; role < 2; ++role)
        for (int f = 0; f < 216; ++f) {
          // The three base-6 digits of f are the face indices: 47 gives 1, 1, 5, which are the
          // values 2-2-6 and so the point 6. evaluateHand takes indices from 0, the reference
          // takes values from 1.
          const std::int32_t faces[3] = {f / 36, f / 6 % 6, f % 6};
          std::int32_t sorted[3];
          const int hand = evaluateHand(faces, DiceRole(role), Rules(t, p & 1, p >> 1), sorted);
          ASSERT_EQ(hand, ReferenceHand(faces[0] + 1, faces[1] + 1, faces[2] + 1, role == 0, t, p & 1, p >> 1))
              << "T " << t << " role " << role << " faces " << faces[0] << faces[1] << faces[2] << " p " << p;
          // The sorted faces must be filled in ascending order for every throw, including those
          // that make no hand.
          ASSERT_LE(sorted[0], sorted[1]);
          ASSERT_LE(sorted[1], sorted[2]);
        }
}

struct HandCase {
  int a, b, c;  // face values
  DiceRole role;
  int t, p123, p456;
  int hand;
};

// Hands picked out by name, so that the HAND_ constants are tied to actual throws and not only to
// the reference's bare numbers.
TEST(Hands, NamedCases) {
  const HandCase cases[] = {
      {1, 1, 1, kRoleBanker, 2, 0, 0, HAND_111},
      {1, 1, 1, kRoleChild, 2, 0, 0, 1},  // a point of 1, which loses
      {5, 5, 5, kRoleChild, 6, 0, 0, HAND_555},
      {5, 5, 5, kRoleChild, 5, 0, 0, HAND_TRIPLE},
      {4, 5, 6, kRoleChild, 0, 0, 0, HAND_NONE},
      {6, 4, 5, kRoleChild, 0, 0, 1, HAND_456},
      {3, 2, 1, kRoleChild, 0, 0, 0, HAND_NONE},
      {3, 2, 1, kRoleChild, 0, 1, 0, HAND_123},
      {2, 2, 5, kRoleBanker, 0, 0, 0, 5},
      {2, 5, 5, kRoleBanker, 0, 0, 0, 2},
      {6, 6, 6, kRoleBanker, 4, 0, 0, 6},  // ロッポウ
      {3, 3, 3, kRoleBanker, 7, 0, 0, HAND_333},
      {1, 1, 1, kRoleBanker, 8, 0, 0, HAND_TRIPLE},
  };
  for (const HandCase& c : cases) {
    const std::int32_t faces[3] = {c.a - 1, c.b - 1, c.c - 1};
    std::int32_t sorted[3];
    EXPECT_EQ(evaluateHand(faces, c.role, Rules(c.t, c.p123, c.p456), sorted), c.hand)
        << c.a << c.b << c.c << " role " << c.role << " T " << c.t;
  }
}

TEST(Verdicts, BankerClasses) {
  // Indexed by hand code. Points 2 to 5 share class 6, since the children must still throw against
  // them; 1, 7 and 16 share class 2; 6 and 8 to 15 share class 1.
  const int classes[kHandCount] = {0, 2, 6, 6, 6, 6, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2};
  for (int h = 0; h < kHandCount; ++h) EXPECT_EQ(classifyBankerHand(h), classes[h]) << "hand " << h;
  EXPECT_EQ(classifyBankerHand(17), kThrowAgain);
  EXPECT_EQ(classifyBankerHand(-1), kThrowAgain);
}

TEST(Verdicts, ChildAgainstBankerAndTies) {
  struct Case {
    int child, banker, draw, verdict, throwsLeft;
  };
  // The allowance under throwLimit 0 is 3; a drawRule 1 tie sets 3 + 1, one to count off.
  const Case cases[] = {
      {HAND_NONE, 3, 0, kThrowAgain, 1}, {1, 5, 0, kChildLoses, 1},      {HAND_123, 2, 0, kChildLoses, 1},
      {HAND_OUT, 2, 0, kChildLoses, 1},  {6, 5, 0, kChildWins, 1},       {HAND_456, 5, 0, kChildWins, 1},
      {HAND_TRIPLE, 5, 0, kChildWins, 1}, {HAND_111, 5, 0, kChildWins, 1}, {4, 3, 0, kChildWins, 1},
      {2, 3, 0, kChildLoses, 1},         {3, 3, 0, kDraw, 1},            {3, 3, 2, kChildLoses, 1},
      {3, 3, 1, kThrowAgain, 4},
  };
  for (const Case& c : cases) {
    // Each case starts with one throw left, so an expected 1 means the call left the counter
    // alone. Only the tie under drawRule 1 changes it.
    std::int32_t left = 1;
    EXPECT_EQ(compareWithBanker(c.child, c.banker, Rules(0, 0, 0, c.draw), &left), c.verdict)
        << "child " << c.child << " banker " << c.banker << " draw " << c.draw;
    EXPECT_EQ(left, c.throwsLeft);
  }
  DiceRules one = Rules(0, 0, 0, 1);
  one.throwLimit = 2;  // one throw: the tie still restores the whole allowance
  std::int32_t left = 0;
  EXPECT_EQ(compareWithBanker(4, 4, one, &left), kThrowAgain);
  // Throw limit 2 allows one throw, so the counter becomes 1 + 1, even though it had already
  // reached 0.
  EXPECT_EQ(left, 2);
}

TEST(Limits, CoverAndMaxBet) {
  DiceRules r = Rules(6);
  r.playerCount = 8;
  // Rule 6 can pay a child tenfold, and eight seats leave seven children. The banker thus needs 7
  // * 10 = 70 points to cover a stake of one from each.
  EXPECT_TRUE(bankerCanCover(r, 70));
  EXPECT_FALSE(bankerCanCover(r, 69));
  // 500 / 70 is cut down to 7, which is below the child's own limit of 500 / 10 = 50. The smaller
  // of the two limits counts.
  EXPECT_EQ(maxBet(r, 500, 500), 7);
  EXPECT_EQ(maxBet(r, 500, 30), 3);   // child / 10
  EXPECT_EQ(maxBet(r, 69, 500), 0);
  EXPECT_TRUE(childCanStake(r, 10));
  EXPECT_FALSE(childCanStake(r, 9));
  struct Case {
    int t, players, banker, child, max;
  };
  // Each row follows from the highest multiple its rule can pay. Rule 7 with three players gives
  // 500 / (2 * 10) = 25, and rule 9, where nothing pays more than double, gives 300 / (3 * 2) = 50
  // with four.
  const Case cases[] = {{0, 2, 100, 100, 20}, {5, 2, 100, 100, 20}, {7, 3, 500, 500, 25},
                        {8, 2, 100, 100, 33}, {9, 4, 300, 300, 50}, {3, 2, 100, 100, 33}};
  for (const Case& c : cases) {
    DiceRules k = Rules(c.t);
    k.playerCount = c.players;
    EXPECT_EQ(maxBet(k, c.banker, c.child), c.max) << "T " << c.t;
  }
}

TEST(Payouts, MultipliersAndAmounts) {
  EXPECT_EQ(bankerPayoutMultiplier(Rules(0), HAND_456), 2);
  EXPECT_EQ(bankerPayoutMultiplier(Rules(0), HAND_111), 5);
  EXPECT_EQ(bankerPayoutMultiplier(Rules(1), HAND_111), 10);
  EXPECT_EQ(bankerPayoutMultiplier(Rules(5), HAND_111), 5);
  // The codes HAND_222 to HAND_666 are consecutive, and each pays its own face value.
  const int byFace[5] = {2, 3, 4, 5, 6};
  for (int h = HAND_222; h <= HAND_666; ++h) EXPECT_EQ(bankerPayoutMultiplier(Rules(2), h), byFace[h - HAND_222]);
  EXPECT_EQ(bankerPayoutMultiplier(Rules(0), HAND_TRIPLE), 3);
  // Under rule 4 a triple is read as the point 6, so it pays the single stake and not a triple's
  // multiple.
  EXPECT_EQ(bankerPayoutMultiplier(Rules(4), 6), 1);
  EXPECT_EQ(bankerLossMultiplier(HAND_123), 2);
  EXPECT_EQ(bankerLossMultiplier(1), 1);
  EXPECT_EQ(bankerLossMultiplier(HAND_OUT), 1);
  EXPECT_EQ(childPayoutMultiplier(Rules(5), HAND_111), 5);
  EXPECT_EQ(childPayoutMultiplier(Rules(6), HAND_111), 10);
  EXPECT_EQ(childPayoutMultiplier(Rules(6), HAND_555), 5);
  EXPECT_EQ(childPayoutMultiplier(Rules(0), 4), 1);
  // Loss amounts are signed changes to the child's points, whereas bankerLossMultiplier gives a
  // positive factor.
  EXPECT_EQ(childLossAmount(HAND_123, 7), -14);
  EXPECT_EQ(childLossAmount(1, 7), -7);
}

TEST(Settings, OutOfRangeValuesAreClamped) {
  PebbloSettings s{};
  // Each value lies outside its range and must land on the nearest end: a start choice of -3
  // becomes the first (100 points), and a reroll choice of 9 becomes the last, with one throw.
  s.players = 40, s.startPoints = -3, s.rerolls = 9, s.payArashi = 77, s.drawRule = -1, s.outOfBowl = 5;
  const DiceRules r = diceRulesFrom(s);
  EXPECT_EQ(r.playerCount, 8);
  EXPECT_EQ(startPointsValue(r), 100);
  EXPECT_EQ(throwAllowance(r), 1);
  EXPECT_EQ(r.payoutTriples, 9);
  EXPECT_EQ(r.drawRule, 0);
  EXPECT_EQ(r.outOfBowl, 2);
  // A match against the computer is always for two, whatever player count is stored; here that is
  // still 40.
  s.cpuMatch = 1;
  EXPECT_EQ(diceRulesFrom(s).playerCount, 2);
  DiceRules raw;  // a record not made by diceRulesFrom still never reads outside a table
  raw.payoutTriples = 99, raw.playerCount = 50, raw.startPoints = 7;
  // The limits clamp on their own as well: rule 99 counts as 9, paying at most double, and 50
  // players as 8, which leaves seven children.
  EXPECT_EQ(maxBet(raw, 700, 700), 700 / (7 * 2));
  EXPECT_EQ(startPointsValue(raw), 500);
}

TEST(Seats, PlacesBySide) {
  // Row n - 2 lists the places for n players, one digit per player in order. With two players,
  // player 0 sits at place 1 and player 1 at place 6.
  const char* const expected[7] = {"16", "157", "1346", "12356", "123456", "0123567", "01234567"};
  for (int n = 2; n <= 8; ++n) {
    std::string places;
    for (int p = 0; p < n; ++p) places += char('0' + seatPlace(n, p));
    EXPECT_EQ(places, expected[n - 2]);
  }
  EXPECT_TRUE(seatOnLeft(2, 0));
  EXPECT_FALSE(seatOnLeft(2, 1));
}

}  // namespace
