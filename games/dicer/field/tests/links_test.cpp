// Links: groups and their sizes, extended groups and chains, the Happy One, scores, announcements,
// steal marks, spark delays and the WARS reactions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "games/dicer/field/tests/harness.h"

namespace {

// Codes showing top faces 1 to 6.
constexpr std::uint16_t kTop[7] = {0, 0x123, 0x214, 0x312, 0x415, 0x513, 0x624};

// Places a die that has just come to rest and resolves it for player 0.
int Land(int n, int x, int y, int face, int player = 0) {
  // The die stands at once, without a roll or rise, so only the link rules are exercised. The
  // first hex digit of a code is its top face, as in 0x312 for a 3.
  DicePlace(n, x, y, kTop[face], 0);
  return LinkResolve(player, n);
}

// States are bits, so one call can count both halves of the sinking.
int Sinking() { return DiceCountState(kDieSinkEarly | kDieSinkLate); }

TEST(Links, GroupsVanishFromTheirFaceValue) {
  struct Case {
    int face;
    int others;  // dice of the face already in the row
    bool vanish;
  };
  // A face of n needs n dice including the landed one: five 6s in the row plus the sixth vanish,
  // four plus one stay.
  const Case cases[] = {{2, 1, true}, {2, 0, false}, {3, 2, true}, {3, 1, false}, {6, 5, true}, {6, 4, false}};
  for (const Case& c : cases) {
    FieldTestReset({.width = 10, .height = 10});
    // The walker is kept far from the row, so that it does not stand on a die under test.
    PutWalker(0, 9, 9);
    for (int i = 0; i < c.others; ++i) DicePlace(i + 1, 2 + i, 2, kTop[c.face], 0);
    Land(0, 2 + c.others, 2, c.face);
    EXPECT_EQ(Sinking(), c.vanish ? c.others + 1 : 0) << c.face << " with " << c.others;
  }
}

TEST(Links, LShapeOfThreesAndItsExtension) {
  FieldTestReset({});
  PutWalker(0, 7, 7);
  DicePlace(1, 2, 2, kTop[3], 0);
  DicePlace(2, 2, 3, kTop[3], 0);
  // The three dice touch only by their sides, at (2, 2), (2, 3) and (3, 3), so the group has to be
  // followed around the corner. The result is its size.
  EXPECT_EQ(Land(0, 3, 3, 3), 3);
  EXPECT_EQ(Sinking(), 3);
  EXPECT_EQ(walkers[0].chain, 1);
  EXPECT_EQ(CallsNamed("chainPopup").back().b, 0);
  // Ten frames take the timers from 240 to 230; the next link then adds 35, and the cap brings 265
  // back to 240.
  for (int i = 0; i < 10; ++i) DiceUpdateAll();
  EXPECT_EQ(Land(3, 4, 3, 3), 4);
  // Old members and the new die end on the same chain number, so the next extension can start from
  // whichever die it touches.
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(diceRecords[n].chain, 2);
    EXPECT_EQ(diceRecords[n].state, kDieSinkEarly);
  }
  EXPECT_EQ(diceRecords[0].timer, 240) << "the sinking members got E more frames, at most V";
  EXPECT_EQ(walkers[0].chain, 2);
  EXPECT_EQ(walkers[0].bestChain, 2);
  EXPECT_EQ(CallsNamed("chainPopup").back().b, 1);
}

TEST(Links, TrialScoresFaceTimesCountTimesChain) {
  FieldTestReset({});
  PutWalker(0, 7, 7);
  for (int i = 0; i < 3; ++i) DicePlace(i + 1, 1 + i, 2, kTop[4], 0);
  Land(0, 4, 2, 4);
  // 4 (face) * 4 (dice) * 1 (chain) = 16. The next link has five dice on chain 2: 4 * 5 * 2 = 40.
  EXPECT_EQ(walkers[0].score, 16);
  Land(5, 5, 2, 4);
  EXPECT_EQ(walkers[0].score, 16 + 40);
  EXPECT_EQ(walkers[0].linkCount, 2);
  // Copied by value, since the list that CallsNamed returns is gone after this line. Field b holds
  // face times count, 4 * 5 = 20, and c the chain.
  const HookCall popup = CallsNamed("scorePopup").back();
  EXPECT_EQ(popup.b, 20);
  EXPECT_EQ(popup.c, 2);

  FieldTestReset({.modeKind = kFieldBattle});
  PutWalker(0, 7, 7);
  for (int i = 0; i < 3; ++i) DicePlace(i + 1, 1 + i, 2, kTop[4], 0);
  Land(0, 4, 2, 4);
  EXPECT_EQ(walkers[0].score, 0) << "only TRIAL scores";
  ASSERT_EQ(CallCount("linkRights"), 1);
  EXPECT_EQ(CallsNamed("linkRights")[0].c, 4);
}

TEST(Links, ChainAnnouncementKinds) {
  FieldTestReset({});
  PutWalker(0, 7, 7);
  DicePlace(1, 2, 2, kTop[2], 0);
  Land(0, 3, 2, 2);
  std::vector<int> kinds;
  // The first link made chain 1, so these ten rounds make chains 2 to 11. Only the tenth chain
  // gets kind 2; the eleventh is back to kind 1.
  for (int k = 0; k < 10; ++k) {
    diceRecords[0].timer = diceRecords[1].timer = 200;
    DicePlace(2, 2, 3, kTop[2], 0);
    LinkResolve(0, 2);
    // The record and its cell are emptied separately, so that the next round can put record 2 on
    // (2, 3) again.
    DiceClear(2);
    fieldCells[2][3].die = kNoDie;
  }
  for (const HookCall& call : CallsNamed("chainPopup")) kinds.push_back(call.b);
  ASSERT_EQ(kinds.size(), 11u);
  EXPECT_EQ(kinds[0], 0);
  EXPECT_EQ(kinds[1], 1);
  EXPECT_EQ(walkers[0].chain, 11);
  EXPECT_EQ(kinds[9], 2) << "the tenth chain";
  EXPECT_EQ(kinds[10], 1);
}

TEST(Links, HappyOneClearsStandingOnesButTheOneUnderTheWalker) {
  FieldTestReset({});
  DicePlace(1, 6, 6, kTop[1], 0);
  DicePlace(2, 1, 7, kTop[1], 0);
  DicePlace(3, 7, 1, kTop[1], 0);  // the walker stands on this one
  DicePlace(4, 5, 1, kTop[5], 0);
  PutWalker(0, 7, 1);
  DicePlace(5, 3, 4, kTop[4], 0);
  EXPECT_EQ(Land(0, 3, 3, 1), 0) << "beside a standing die nothing happens";
  EXPECT_EQ(DiceCountState(kDieHappy), 0);
  // Linked for walker 1, so that walker 0's score below comes from the Ones alone.
  DiceJoinVanish(5, 1);
  // The same die is resolved again; only its neighbour's state has changed. A One needs a
  // vanishing die beside it, not merely a die.
  EXPECT_EQ(Land(0, 3, 3, 1), 1);
  for (int n : {0, 1, 2}) EXPECT_EQ(diceRecords[n].state, kDieHappy) << n;
  EXPECT_EQ(diceRecords[3].state, kDieStanding);
  EXPECT_EQ(diceRecords[4].state, kDieStanding);
  EXPECT_EQ(walkers[0].score, 3);
  EXPECT_EQ(walkers[0].vanishedFace[0], 3);
  EXPECT_EQ(CallCount("happy"), 3);
}

TEST(Links, WarsHappyOneHealsWhileLifeIsBelow99) {
  FieldTestReset({.modeKind = kFieldWars});
  // Has to follow the reset, which replaces the whole set of hooks.
  fieldHooks.pendingLife = [](int) { return 2; };
  PutWalker(0, 7, 7);
  walkers[0].life = 95;
  for (int n = 1; n <= 4; ++n) DicePlace(n, n, 6, kTop[1], 0);
  DicePlace(5, 3, 4, kTop[4], 0);
  DiceJoinVanish(5, 1);
  // The recording hook leaves life alone. This one raises it, so the limit is met after two of the
  // Ones: 95 + 2 = 97 and 96 + 2 = 98 pass, 97 + 2 = 99 does not.
  fieldHooks.heal = [](int p) {
    hookCalls.push_back({"heal", p});
    ++walkers[p].life;
  };
  Land(0, 3, 3, 1);
  EXPECT_EQ(CallCount("heal"), 2) << "95 + 2 and 96 + 2 are below 99; 97 + 2 is not";
}

TEST(Links, StealMarks) {
  FieldTestReset({.modeKind = kFieldBattle, .walkers = 2});
  PutWalker(0, 7, 7);
  PutWalker(1, 7, 1);
  DicePlace(1, 2, 2, kTop[2], 0);
  Land(0, 3, 2, 2, 0);
  // 255 is the mark of a link that took nothing from another player. In the two steals below the
  // mark is the former owner's index plus 2: 2 for walker 0 and 3 for walker 1.
  EXPECT_EQ(stealMarks[0], 255);
  Land(2, 3, 3, 2, 1);
  EXPECT_EQ(stealMarks[1], 2);
  ASSERT_EQ(CallCount("seAt"), 1);
  EXPECT_EQ(CallsNamed("seAt")[0].a, 36) << "player 2 in BATTLE";
  Land(3, 4, 3, 2, 0);
  EXPECT_EQ(stealMarks[0], 3) << "the group now belongs to player 2";
  EXPECT_EQ(CallsNamed("seAt")[1].a, 20);
  Land(4, 6, 6, 4, 0);
  EXPECT_EQ(stealMarks[0], 3) << "a link too small leaves the mark";
}

TEST(Links, SparkDelaysInBufferOrder) {
  FieldTestReset({});
  PutWalker(0, 7, 7);
  // A cross of 5s around the landed die, one arm longer.
  const int cells[5][2] = {{3, 5}, {2, 3}, {3, 2}, {4, 3}, {3, 4}};
  // Record 1 is the end of the long arm, yet its spark comes last, so the order follows the search
  // outward from the landed die and not the record numbers.
  for (int i = 0; i < 5; ++i) DicePlace(i + 1, cells[i][0], cells[i][1], kTop[5], 0);
  RandomSeed(3);
  EXPECT_EQ(Land(0, 3, 3, 5), 6);
  // Buffer order: the landed die, then its neighbours +y, +x, -y, -x, then the +y arm's end.
  const int order[6][2] = {{3, 3}, {3, 4}, {4, 3}, {3, 2}, {2, 3}, {3, 5}};
  const std::vector<HookCall> sparks = CallsNamed("spark");
  ASSERT_EQ(sparks.size(), 6u);
  // The same seed replays the draws made during the link. This matches only if each spark takes
  // one draw, in buffer order; the arm's end, two cells away, gets 10 to 12.
  RandomSeed(3);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(sparks[i].a, order[i][0] * 1000 + 500) << i;
    EXPECT_EQ(sparks[i].b, order[i][1] * 1000 + 500) << i;
    const int distance = std::abs(order[i][0] - 3) + std::abs(order[i][1] - 3);
    EXPECT_EQ(sparks[i].c, 5 * distance + RandomInt(3)) << i;
  }
}

// In the first link the landed die is followed by record 1, which still stands, so an attack goes
// out. In the second the search runs 2, 0, 1 and ends on a die that is already sinking.
TEST(Links, WarsAttackOnlyWhenTheLastMemberWasNotVanishing) {
  FieldTestReset({.modeKind = kFieldWars});
  PutWalker(0, 7, 7);
  DicePlace(1, 2, 2, kTop[2], 0);
  Land(0, 3, 2, 2);
  ASSERT_EQ(CallCount("attack"), 1);
  EXPECT_EQ(CallsNamed("attack")[0].b, 4);
  // The new die lands before the group: the group's last member is already sinking.
  Land(2, 4, 2, 2);
  EXPECT_EQ(CallCount("attack"), 1);
  EXPECT_EQ(Sinking(), 3);
}

TEST(Links, NoMoverNothingHappens) {
  FieldTestReset({});
  DicePlace(1, 2, 2, kTop[2], 0);
  DicePlace(0, 3, 2, kTop[2], 0);
  // The return value is 1 even though two matching dice touch, so without a walker it is not the
  // size of a group.
  EXPECT_EQ(LinkResolve(kNoWalker, 0), 1);
  EXPECT_EQ(Sinking(), 0);
}

}  // namespace
