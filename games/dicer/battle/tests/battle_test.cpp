// BATTLE's face rights, judge and spawner on a small field.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "games/dicer/battle/battle.h"
#include "games/dicer/field/tests/harness.h"

namespace {

// Drives the BATTLE rights, judge, spawner and menu helpers through direct calls and checks the
// global state they leave behind. The fixture resets the field, battleRights, the hooks and this
// cue log before each rule or spawner test, because those globals outlive a test. A rights test
// typically fills the rows, lets a link or crush start a flight, steps the effects until the face
// lands, then reads the squares, marks or cues. The spawner tests instead fill the field to a
// chosen number of dice and pass frame numbers by hand. The menu tests are pure calls and need no
// fixture.
std::vector<std::pair<int, int>> cues;  // cue, player

class BattleRules : public ::testing::Test {
 protected:
  void SetUp() override {
    FieldSetup s;
    s.modeKind = kFieldBattle;
    s.width = s.height = 8;
    s.walkers = 2;
    s.records = 67;
    FieldTestReset(s);
    // BTlinkRights plays the face voice on this value, so a mark left from an earlier test would
    // silence it.
    for (std::uint8_t& m : stealMarks) m = 255;
    battleRights = BattleRights{};
    battleHooks = BattleHooks{};
    battleHooks.cue = [](int cue, int player) { cues.push_back({cue, player}); };
    // Ten pixels a cell keep flight starts easy to check: a die at (3, 3) projects to (30, 30).
    battleHooks.project = [](int x, int y, float* screen) { screen[0] = float(x * 10), screen[1] = float(y * 10); };
    cues.clear();
    BTrightsReset();
  }
  // Squares are numbered from 1. The row length becomes the open count, and squares past it get 7,
  // the blocked value: {2, 3, 4} opens three squares and blocks 4 to 6. Positive entries are owned
  // faces, negative ones are in flight, and 0 is an empty square. Rows leaves gains, marks and
  // reach as they were, so flights started earlier keep running.
  static void Rows(std::vector<int> a, std::vector<int> b) {
    const std::vector<int>* rows[2] = {&a, &b};
    for (int n = 0; n < 2; ++n) {
      battleRights.count[n] = int(rows[n]->size());
      for (int i = 1; i <= kSquares; ++i) battleRights.square[n][i] = i <= int(rows[n]->size()) ? (*rows[n])[i - 1] : 7;
    }
  }
  static int Die(int x, int y, int top) {
    const int n = Stand(x, y, kOrientationTable[0][0]);
    // Replaces just the top face in bits 8-11; the other faces stay those of the first
    // orientation. For top 4 the field becomes 0x400. The result need not be a real orientation,
    // so these dice suit tests that read the top and not ones that roll.
    diceRecords[n].code = std::uint16_t((diceRecords[n].code & ~0xF00) | (top << 8));
    return n;
  }
  static bool Heard(int cue, int player) {
    for (const auto& c : cues)
      if (c.first == cue && c.second == player) return true;
    return false;
  }
  static void Fly(int frames) {
    // Flights in these tests last 120 frames, so callers step 121 times to be past the landing.
    for (int i = 0; i < frames; ++i) BTrightEffectsStep(false);
  }
};

// A face counts as held from the moment its flight starts, not from its landing. Otherwise a
// second link during the 120 frames would reserve another square for the same face.
TEST_F(BattleRules, HeldFaceIsNotClaimedAgainAndAFullRowGainsNothing) {
  const int die = Die(3, 3, 4);
  BTlinkRights(die, 0, 4, 120);
  EXPECT_EQ(battleRights.square[0][1], -4);  // flying
  BTlinkRights(die, 0, 4, 120);
  EXPECT_EQ(battleRights.square[0][2], 0) << "a face in flight is held";
  Fly(121);
  EXPECT_EQ(battleRights.square[0][1], 4);
  BTlinkRights(die, 0, 4, 120);
  EXPECT_EQ(battleRights.square[0][2], 0) << "an owned face is held";

  // With no 0 left in the row there is nowhere to put the 4, and the opponent must not lose it for
  // nothing: room has to be settled before the face is taken away.
  Rows({2, 3, 5, 6}, {4, 0, 0, 0});
  BTlinkRights(die, 0, 4, 120);
  EXPECT_EQ(BTrightIndex(1, 4), 1) << "the opponent keeps the face when the row is full";
  EXPECT_EQ(BTrightIndex(0, 4), 0);
}

// The loser's square empties at once while the winner's is still in flight, so the face never
// counts for both. Squares count from 1 but marks from 0: the 3 lost from square 2 is marked at
// index 1.
TEST_F(BattleRules, WinningAFaceTheOpponentOwnsTakesItAndMarksIt) {
  Rows({0, 0, 0, 0}, {6, 3, 0, 0});
  BTlinkRights(Die(2, 2, 3), 0, 3, 120);
  EXPECT_EQ(battleRights.square[0][1], -3);
  EXPECT_EQ(battleRights.square[1][2], 0);
  EXPECT_EQ(battleRights.marks[1][1].framesLeft, kRemovalFrames);
  EXPECT_EQ(battleRights.marks[1][1].face, 3);
}

TEST_F(BattleRules, FaceVoicePlaysOnlyWithoutASteal) {
  const int die = Die(2, 2, 5);
  BTlinkRights(die, 1, 5, 120);
  // The face voice is cue 59 plus the face, here 64.
  EXPECT_TRUE(Heard(59 + 5, 1)) << "255 is the field's no-steal mark";
  cues.clear();
  stealMarks[0] = std::uint8_t(die);
  BTlinkRights(die, 0, 5, 120);
  EXPECT_FALSE(Heard(64, 0));
  // No frames are stepped here, so BTrightIndex must also find a face that is still flying.
  EXPECT_EQ(BTrightIndex(0, 5), 1) << "a stolen link still wins the face";
}

TEST_F(BattleRules, HappyOneClaimsFaceOneOnlyWhenADieVanished) {
  // LinkResolve reaches the rights through this hook; without it the face would never be claimed.
  fieldHooks.linkRights = BTlinkRights;
  const int one = Die(3, 3, 1);
  // The vanishing neighbour is what makes the lone 1 eligible to resolve.
  diceRecords[Die(4, 3, 5)].state = kDieSinkLate;
  PutWalker(0, 3, 3);  // the only 1 is under the player: nothing vanishes
  ASSERT_EQ(walkers[0].dieUnder, one);
  LinkResolve(0, one);
  EXPECT_EQ(BTrightIndex(0, 1), 0);
  // Moving the player off the die lets the 1 itself vanish, and this time the claim follows.
  PutWalker(0, 6, 6);
  walkers[0].dieUnder = kNoDie;
  LinkResolve(0, one);
  EXPECT_EQ(BTrightIndex(0, 1), 1) << "face 1 is won like any other";
}

TEST_F(BattleRules, SquareCountsOutsideThreeToSixBecomeFour) {
  // Columns: requested count, open squares, blocked squares. Open and blocked add up to six; a 7
  // is not cut to 6 but falls back to 4, as 2 and -1 do.
  const int cases[][3] = {{3, 3, 3}, {6, 6, 0}, {2, 4, 2}, {7, 4, 2}, {-1, 4, 2}};
  for (const auto& c : cases) {
    battleRights.count[0] = c[0];
    BTrightsReset();
    int open = 0, blocked = 0;
    for (int i = 1; i <= kSquares; ++i) {
      open += battleRights.square[0][i] == 0;
      blocked += battleRights.square[0][i] == kSquareBlocked;
    }
    EXPECT_EQ(open, c[1]) << c[0];
    EXPECT_EQ(blocked, c[2]) << c[0];
  }
}

// A round ends on a full row or on time up. When both rows are full, or time runs out, the higher
// sum of faces wins and equal sums draw. PERFECT needs a win by filling the row against an
// opponent who holds nothing.
TEST_F(BattleRules, JudgeTable) {
  struct Case {
    std::vector<int> a, b;
    bool timeUp;
    int result;
    bool perfect;
  };
  const Case cases[] = {
      {{2, 3, 4}, {5, 0, 0, 0}, false, kBattleWin1, false},
      {{2, 3, 4}, {0, 0, 0, 0}, false, kBattleWin1, true},
      {{6, 0, 0}, {2, 3, 4}, false, kBattleWin2, false},
      {{2, 3, 4}, {5, 6, 2}, false, kBattleWin2, false},  // both full: 9 against 13
      {{6, 5, 4}, {1, 2, 3, 4, 5}, false, kBattleDraw, false},  // 15 and 15
      {{6, 5, 4}, {4, 5, 6}, false, kBattleDraw, false},
      {{6, 0, 0}, {5, 0, 0}, true, kBattleWin1, false},
      {{0, 0, 0}, {0, 0, 0}, true, kBattleDraw, false},
      {{2, 3, 4}, {0, 0, 0}, true, kBattleWin1, false},  // time up never gives PERFECT
  };
  for (const Case& c : cases) {
    Rows(c.a, c.b);
    const BattleRoundEnd e = BTroundEnd(c.timeUp);
    EXPECT_EQ(e.result, c.result) << c.a.size() << " " << c.b.size();
    EXPECT_EQ(e.perfect, c.perfect) << c.a.size() << " " << c.b.size();
  }
  // These rows would be PERFECT for player 1, so the two refusals come from the result passed in,
  // not from the rows.
  Rows({2, 3, 4}, {0, 0, 0});
  EXPECT_FALSE(BTisPerfect(kBattleDraw));
  EXPECT_FALSE(BTisPerfect(kBattleNoResult));
}

// Blocked squares make a short row complete but must not add their 7s: player 1 sums to 15, not
// 36. BTfillWinner sees two full rows and calls a draw; BTjudge then compares 15 with 16 and gives
// player 2 the win.
TEST_F(BattleRules, BlockedSquaresCountForCompletionNotTheSum) {
  Rows({6, 5, 4}, {4, 5, 6, 1});
  // Player 1 has three open squares and three blocked: full with 15; player 2 full with 16.
  EXPECT_EQ(BTfillWinner(), kBattleDraw);
  EXPECT_EQ(BTownedSum(0), 15);
  EXPECT_EQ(BTjudge(), kBattleWin2);
}

TEST_F(BattleRules, AFaceStolenInFlightTurnsFromWhereItIs) {
  BTlinkRights(Die(3, 3, 5), 0, 5, 120);
  // A reference, not a copy: the steal below rewrites this same slot, so the position must be
  // worked out before it.
  GainEffect& g = battleRights.gains[0];
  EXPECT_FLOAT_EQ(g.start[0], 30.0f);
  Fly(61);
  ASSERT_LT(g.framesLeft, 70);
  // The share of the flight already flown, applied linearly between start and target. With a
  // little over half of 120 frames gone, t is just above 0.5.
  const float t = float(g.totalFrames - g.framesLeft) / float(g.totalFrames);
  const float x = g.start[0] + (g.target[0] - g.start[0]) * t;
  const float y = g.start[1] + (g.target[1] - g.start[1]) * t;
  BTlinkRights(Die(6, 6, 5), 1, 5, 120);
  EXPECT_EQ(g.player, 1);
  EXPECT_EQ(g.square, 1);
  EXPECT_FLOAT_EQ(g.start[0], x);
  EXPECT_FLOAT_EQ(g.start[1], y);
  EXPECT_FLOAT_EQ(g.target[0], BattleSquareX(1, 1));
  // The redirected flight starts over with the full length, which is why another 121 steps are
  // needed to land it.
  EXPECT_EQ(g.framesLeft, 120);
  EXPECT_EQ(battleRights.square[0][1], 0);
  EXPECT_EQ(battleRights.gains[1].face, 0) << "the flight is redirected, not doubled";
  Fly(121);
  EXPECT_EQ(battleRights.square[1][1], 5);
}

TEST_F(BattleRules, CrushMovesTheVictimsFaceToTheCrusherWhenRoomIsLeft) {
  int notes = 0;
  static int* noted = &notes;
  battleHooks.crushNote = [](int) { ++*noted; };
  Rows({3, 5, 0, 0}, {0, 0, 0, 0});
  // Arguments run victim, face, crusher, then the cell. The face leaves the victim's square 2 at
  // once and starts its flight to the crusher's first empty square.
  BTcrushTransfer(0, 5, 1, 4, 4);
  EXPECT_EQ(battleRights.square[0][2], 0);
  EXPECT_EQ(battleRights.square[1][1], -5);
  EXPECT_EQ(notes, 1);
  Rows({3, 5, 0, 0}, {1, 2, 4, 6});
  BTcrushTransfer(0, 5, 1, 4, 4);
  EXPECT_EQ(battleRights.square[0][2], 0) << "the victim loses the face even when the crusher has no room";
  EXPECT_EQ(BTrightIndex(1, 5), 0);
  Rows({3, 0, 0, 0}, {0, 0, 0, 0});
  BTcrushTransfer(0, 5, 1, 4, 4);
  EXPECT_EQ(battleRights.square[0][1], 3) << "a face the victim does not own moves nothing";
}

TEST_F(BattleRules, WithTenFlightsBusyAFaceIsOwnedAtOnce) {
  // A slot is free when its face is 0, so any other value keeps it taken. With no free slot there
  // is no flight to finish the claim later, and the square gets 2 straight away instead of -2.
  for (int i = 0; i < kGainEffects; ++i) battleRights.gains[i].face = 7;  // busy
  BTlinkRights(Die(3, 3, 2), 0, 2, 120);
  EXPECT_EQ(battleRights.square[0][1], 2);
}

// Reach means one square short of a full row: {2, 3} plus 4 makes three of four. Both players get
// cue 78, followed by a cue of their own, 42 for the first player and 35 for the second.
TEST_F(BattleRules, ReachCuesFollowThePlayer) {
  Rows({2, 3, 0, 0}, {0, 0, 0, 0});
  BTlinkRights(Die(3, 3, 4), 0, 4, 120);
  Fly(121);
  EXPECT_EQ(battleRights.reach[0], 1);
  EXPECT_TRUE(Heard(78, 0));
  EXPECT_TRUE(Heard(42, 0));
  EXPECT_EQ(battleRights.reach[1], 0);
  cues.clear();
  Rows({0, 0, 0, 0}, {2, 3, 0, 0});
  BTlinkRights(Die(5, 5, 6), 1, 6, 120);
  Fly(121);
  EXPECT_TRUE(Heard(78, 1));
  EXPECT_TRUE(Heard(35, 1));
  EXPECT_FALSE(Heard(42, 1));
}

TEST_F(BattleRules, WinsStopAt99AndSpeedsFollowTheTable) {
  EXPECT_EQ(BattleWinAdd(0), 1);
  EXPECT_EQ(BattleWinAdd(98), 99);
  EXPECT_EQ(BattleWinAdd(99), 99);
  EXPECT_EQ(BTspeedValue(0), 92);
  // Speed settings past the end of the table hold its last value, so 9 reads the same as 5.
  EXPECT_EQ(BTspeedValue(5), 198);
  EXPECT_EQ(BTspeedValue(9), 198);
}

// ---- Spawner ----------------------------------------------------------------------------------

class BattleSpawner : public BattleRules {
 protected:
  // Used records can include ones in the empty state, which are not dice on the field, so they are
  // subtracted.
  static int Dice() { return DiceUsed() - DiceCountState(kDieEmpty); }
  // Fills the field's rows from the bottom with standing dice until `count` stand.
  static void Fill(int count) {
    // Both loops test the count, since leaving the inner one must also end the outer. On an empty
    // 8 x 8 field Fill(40) covers rows 1 to 5 and leaves (8, 8) free for a walker.
    for (int y = 1; y <= 8 && Dice() < count; ++y)
      for (int x = 1; x <= 8 && Dice() < count; ++x)
        if (!WalkerAt(x, y) && CellAt(x, y).die == kNoDie) Stand(x, y, kOrientationTable[0][0]);
  }
  // The range includes from and excludes to, so (1, 90) stops at frame 89.
  static int Placements(int from, int to) {
    int placed = 0;
    for (int t = from; t < to; ++t) placed += BTdiceSpawn(t) ? 1 : 0;
    return placed;
  }
};

TEST_F(BattleSpawner, FastUpTo24ThenEvery90Frames) {
  RandomSeed(7);
  for (int t = 1; t < 10; ++t) EXPECT_FALSE(BTdiceSpawn(t));
  int tries = 0;
  // A permitted frame can still place nothing, so the loop tries frames 10, 20, 30 and so on until
  // one succeeds, giving up at 50.
  while (!BTdiceSpawn(10 * ++tries) && tries < 50) {}
  EXPECT_LT(tries, 50);
  Fill(25);
  RandomSeed(7);
  EXPECT_EQ(Placements(1, 90), 0) << "above 24 dice no frame but a multiple of 90 places";
  int placed = 0;
  for (int k = 1; k <= 40; ++k) placed += BTdiceSpawn(90 * k) ? 1 : 0;
  EXPECT_GT(placed, 0);
}

TEST_F(BattleSpawner, NoRandomDieFrom40AndABareWalkerGetsOneAbove37) {
  PutWalker(0, 8, 8);
  walkers[0].state = kWalkerNormal;
  Fill(40);
  RandomSeed(3);
  ASSERT_TRUE(BTdiceSpawn(90));
  EXPECT_EQ(CellAt(8, 8).die != kNoDie, true) << "the bare walker's cell";
  const int before = Dice();
  // The range holds the multiples of 90 from 180 to 1980, yet none places a die: the walker now
  // has one in its cell, and at 41 dice the random spawn is off.
  EXPECT_EQ(Placements(91, 2000), 0);
  EXPECT_EQ(Dice(), before);
}

TEST_F(BattleSpawner, NoDieUnderAWalkerWhileDiceVanish) {
  PutWalker(0, 8, 8);
  // 38 is above the 37 at which a bare walker would get a die, so the sinking die is what holds it
  // back.
  Fill(38);
  diceRecords[0].state = kDieSinkEarly;
  RandomSeed(3);
  BTdiceSpawn(90);
  EXPECT_EQ(CellAt(8, 8).die, kNoDie);
}

TEST_F(BattleSpawner, AnEnclosedWalkerAlwaysGetsADie) {
  PutWalker(0, 4, 4);
  for (int d = 1; d <= 4; ++d) Stand(4 + kStepX[d], 4 + kStepY[d], kOrientationTable[0][0]);
  ASSERT_TRUE(WalkerIsEnclosed(0));
  // Frame 3 is a multiple of neither 10 nor 90, so the enclosed walker bypasses both spawn
  // rhythms.
  EXPECT_TRUE(BTdiceSpawn(3)) << "on any frame";
  EXPECT_NE(CellAt(4, 4).die, kNoDie);
}

}  // namespace

namespace {

// Side 1 subtracts the pad value where side 0 adds it: from 2, pad -1 gives 3 on side 1 and 1 on
// side 0. Values stop at the limits and do not wrap.
TEST(BattleMenus, TheRightSideRaisesWithLeft) {
  struct Case {
    int value, lo, hi, side, pad, expected;
  };
  const Case cases[] = {
      {2, 0, 5, 0, +1, 3}, {2, 0, 5, 0, -1, 1}, {2, 0, 5, 1, -1, 3}, {2, 0, 5, 1, +1, 1},
      {5, 0, 5, 0, +1, 5}, {0, 0, 5, 1, +1, 0}, {6, 3, 6, 1, -1, 6}, {3, 3, 6, 0, -1, 3},
      {9, 3, 6, 0, 0, 6},  {-4, 0, 5, 1, 0, 0},  // values from elsewhere are clamped before use
  };
  for (const Case& c : cases)
    EXPECT_EQ(BattleSettingStep(c.value, c.lo, c.hi, c.side, c.pad), c.expected)
        << c.value << " side " << c.side << " pad " << c.pad;
}

// Steps through colours 0 to 4 and wraps, taking one more step when it lands on the other side's
// colour: from 3 with 4 taken the result is 0.
TEST(BattleMenus, ColourChangeSkipsTheOtherSide) {
  const int cases[][3] = {{0, 1, 2}, {1, 0, 2}, {3, 4, 0}, {4, 0, 1}, {4, 1, 0}, {2, 0, 3}};
  for (const auto& c : cases) EXPECT_EQ(BattleColourNext(c[0], c[1]), c[2]) << c[0] << " " << c[1];
  for (int own = 0; own < 5; ++own)
    for (int other = 0; other < 5; ++other) {
      if (own == other) continue;
      EXPECT_NE(BattleColourNext(own, other), other);
    }
}

}  // namespace
