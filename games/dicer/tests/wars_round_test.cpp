// WARS against the computer in-process over the real field rules, driven a frame at a time
// through the game-state machine: the menu's player count and speed with their cues, the computer
// slots and absent slots of a round, and a whole match with the idle human played to its winner,
// every player's life worked out again from the attacks, crushes and heals it received, the
// CONGRATULATIONS screen and the way back to the WARS menu.
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/end_effects.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

// What each player was dealt (by landed shots and crushes) and healed this round, from the rules'
// own reports.
struct Ledger {
  int damage[kWarsSlots] = {};
  int heals[kWarsSlots] = {};
  bool down[kWarsSlots] = {};
};
Ledger ledger;

class WarsRoundTest : public SubMenuTest<GameStep> {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    soundLoad(kModeWars);
    modeKind = kModeWars;
    WRreset();
    WRinitMode();
    modeRecord = &modeRecords[kModeWars];
    DiceTimingSet();
    warsHooks.damage = [](int target, int damage) { ledger.damage[target] += damage; };
    warsHooks.heal = [](int p) { ++ledger.heals[p]; };
    warsHooks.knockDown = [](int p) { ledger.down[p] = true; };
    ledger = Ledger{};
    gameState = kStateSubMenuEntry;
    Frames(20);
  }
  static int FramesUntil(bool (*done)(), int limit = 20000) {
    int n = 0;
    while (!done() && n < limit) Frame(), ++n;
    return n;
  }
  static bool Playing() { return roundPhase == kWarsPhasePlay; }
  static bool Handed() { return roundPhase == kWarsPhaseResult; }
  static bool Ready() { return roundPhase == kWarsPhaseReady && gameState == kStatePlay; }
  static bool InMenu() { return gameState == kStateSubMenu; }
  // Sets the count on the count screen, then START.
  static void Start(int count) {
    while (warsRound.playerCount < count) Press(kPadRight);
    while (warsRound.playerCount > count) Press(kPadLeft);
    Press(kPadCircle);
    Press(kPadCircle);
  }
  // Each player's life as its ledger leaves it: knocked down at 0, else 99 less what was dealt,
  // plus what was healed, with the change still pending.
  static void CheckLives() {
    for (int n = 0; n < WarsPlayerCount(); ++n) {
      if (ledger.down[n]) {
        EXPECT_EQ(walkers[n].life, 0) << n;
        EXPECT_FALSE(WarsStanding(n)) << n << " down, or out once the end began";
        continue;
      }
      EXPECT_EQ(walkers[n].life + warsRound.pending[n], kWarsMaxLife - ledger.damage[n] + ledger.heals[n]) << n;
    }
  }
};

TEST_F(WarsRoundTest, MenuCountAndSpeedCueOnlyOnAChange) {
  ASSERT_TRUE(warsFlow.countScreen);
  EXPECT_EQ(warsRound.playerCount, 5);
  Press(kPadRight);
  EXPECT_EQ(Cues(74), 0) << "5 is the most";
  Press(kPadLeft);
  Frames(10);  // past the cue's cooldown
  Press(kPadLeft);
  EXPECT_EQ(warsRound.playerCount, 3);
  EXPECT_EQ(Cues(74), 2);
  Press(kPadCircle);
  EXPECT_FALSE(warsFlow.countScreen);
  Press(kPadDown);
  ASSERT_EQ(warsFlow.cursor, kWarsCursorSpeed);
  Press(kPadRight);
  Frames(10);
  Press(kPadRight);
  EXPECT_EQ(warsRound.speedLevel, 3);
  EXPECT_EQ(Cues(4), 1) << "3 is the fastest";
  Press(kPadDown);
  Press(kPadCircle);
  EXPECT_EQ(nextModeKind, kModeMenu) << "EXIT leaves for the main menu";
}

TEST_F(WarsRoundTest, TwoPlayersLeaveSlotsTwoToFourAbsent) {
  Start(2);
  ASSERT_TRUE(Ready());
  EXPECT_EQ(warsFlow.countdown, kWarsFirstCountdown - 1);
  EXPECT_EQ(walkers[1].computer, kComWarsCode + 1);
  EXPECT_EQ(walkers[0].computer, 0);
  for (int n = 2; n < kWarsSlots; ++n) {
    EXPECT_EQ(walkers[n].state, kWalkerOut) << n;
    EXPECT_EQ(walkers[n].life, 0) << n;
  }
  EXPECT_EQ(CellAt(2, 2).die, 0);
  EXPECT_EQ(walkers[0].cellX, 2);
  EXPECT_EQ(walkers[1].cellX, 3);
  EXPECT_EQ(walkers[1].cellY, 5);
  FramesUntil(Playing);
  EXPECT_EQ(walkers[0].speed, 140) << "speed level 2 is the table's fourth entry";
}

TEST_F(WarsRoundTest, FiveWayRoundAgainstFourComputers) {
  Start(5);
  for (int n = 1; n < kWarsSlots; ++n) EXPECT_EQ(walkers[n].computer, kComWarsCode + n) << n;
  FramesUntil(Playing, 400);
  FramesUntil(Handed, kWarsRoundFrames + 400);
  ASSERT_TRUE(Handed());
  CheckLives();
  int dealt = 0;
  for (int n = 0; n < kWarsSlots; ++n) dealt += ledger.damage[n];
  EXPECT_GT(dealt, 0) << "the computers attack";
  const int winner = WRroundWinner();
  EXPECT_NE(winner, 0) << "the idle human does not win";
  EXPECT_EQ(warsFlow.winner, winner);
}

TEST_F(WarsRoundTest, AMatchAgainstTheComputerIsPlayedToItsWinner) {
  Start(2);
  int rounds = 0;
  while (WRfindWinner() == kNoWalker && rounds < 8) {
    ledger = Ledger{};
    FramesUntil(Playing, 400);
    FramesUntil(Handed, kWarsRoundFrames + 400);
    ASSERT_TRUE(Handed()) << "round " << rounds;
    CheckLives();
    const int winner = WRroundWinner();
    Frames(31);
    Press(kPadCircle);
    ASSERT_EQ(roundPhase, kWarsPhaseScore);
    if (winner != kNoWalker) {
      EXPECT_GE(warsRound.wins[winner], 1);
    }
    const int landings = Cues(68);
    Frames(45);
    EXPECT_EQ(Cues(68), landings + 1) << "the icon lands once";
    Press(kPadCircle);
    ++rounds;
  }
  ASSERT_NE(WRfindWinner(), kNoWalker) << "a match within 8 rounds";
  EXPECT_GE(Cues(42), 1) << "the reach voice at the second win";
  EXPECT_EQ(roundPhase, kWarsPhaseMatch);
  EXPECT_EQ(warsFlow.matchWinner, 1) << "the idle human never wins";
  EXPECT_EQ(warsRound.wins[1], kWarsMatchWins);
  EXPECT_EQ(walkers[1].animation, 18) << "the winner raised in the middle";
  EXPECT_FLOAT_EQ(walkers[1].position[1], -3600.0f);
  EXPECT_EQ(walkers[0].animation, 19);
  EXPECT_EQ(DiceCountState(0), DiceUsed()) << "no dice on the match screen";
  // The celebration: stardust when another player ended a win short, fireworks otherwise; the
  // fanfare at frame 10, the winner's paper burst at 60, the cheer at 120.
  bool close = false;
  for (int n = 0; n < 2; ++n) close = close || (n != 1 && warsRound.wins[n] == kWarsMatchWins - 1);
  EXPECT_EQ(endEffects.kind, close ? 4 : 2);
  const int fanfares = Cues(38), cheers = Cues(68);
  ASSERT_EQ(warsFlow.phaseFrames, 1) << "the release frame was the screen's frame 0";
  Frames(9);
  EXPECT_EQ(Cues(38), fanfares);
  Frame();
  EXPECT_EQ(Cues(38), fanfares + 1) << "frame 10";
  Frames(49);
  EXPECT_EQ(pieceBurst.count, 0) << "no burst before frame 60";
  Frame();
  EXPECT_EQ(pieceBurst.count, 50) << "frame 60";
  Frames(59);
  EXPECT_EQ(Cues(68), cheers);
  Frame();
  EXPECT_EQ(Cues(68), cheers + 1) << "frame 120";
  EXPECT_EQ(Cues(38), fanfares + 1) << "the fanfare once";
  Press(kPadCircle);
  FramesUntil(InMenu, kWarsExitFadeFrames + 4);
  EXPECT_EQ(gameState, kStateSubMenu) << "one CIRCLE leads back to the WARS menu";
  EXPECT_EQ(warsRound.wins[1], 0) << "the menu starts a new match";
}

}  // namespace
