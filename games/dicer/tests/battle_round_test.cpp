// BATTLE against the computer in-process over the real field rules, driven a frame at a time
// through the game-state machine: the menu's sides, settings and colours, the countdowns, a whole
// round with the idle human judged from the rights it logged, the replay that ends the same way,
// NEXT and EXIT.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/battle/battle.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/puzzle_world.h"
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

// Drives the game through its own globals: `Press` and `Frames` advance it, and `FramesUntil`
// watches `roundPhase` and `gameState` for the next stage. The fixture's hook appends each gain or
// loss of a face to `events`, from which `Rebuild` restores the rows and `Judge` names a winner
// independently of the game's result. Replay tests save the first round's outcome and compare it
// after the second. The last test stands apart from the fixture and checks what a mode's exit does
// to a loaded scene.
constexpr int kPhasePlay = 1, kPhaseReady = 4, kPhaseHanded = 32;

struct RightEvent {
  int player, face, square;
  bool gained;
};
// At namespace scope because the hook's lambda captures nothing. It keeps growing across rounds
// until a test clears it.
std::vector<RightEvent> events;

class BattleRound : public SubMenuTest<GameStep> {
 protected:
  // Puts the game into the BATTLE menu without going through the main menu. The start routine
  // fills the mode's record, and the 40 frames at the end take the state machine from the menu's
  // entry state to where the first press is read.
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    soundLoad(kModeBattle);
    modeKind = kModeBattle;
    BTreset();
    BTinitSubMenu();
    modeRecord = &modeRecords[kModeBattle];
    DiceTimingSet();
    battleHooks.rightChanged = [](int p, int face, int square, bool gained) { events.push_back({p, face, square, gained}); };
    events.clear();
    gameState = kStateSubMenuEntry;
    Frames(40);
  }
  // The condition is tested before the first frame, so one that already holds costs no frame.
  // Running into the limit is no failure in itself; the expectation after the call has to catch
  // it.
  static int FramesUntil(bool (*done)(), int limit = 20000) {
    int n = 0;
    while (!done() && n < limit) Frame(), ++n;
    return n;
  }
  static bool Playing() { return roundPhase == kPhasePlay; }
  static bool Handed() { return roundPhase == kPhaseHanded; }
  static bool InMenu() { return gameState == kStateSubMenu; }
  // Both are needed: the phase alone could be seen while the state machine is still outside play.
  static bool Ready() { return roundPhase == kPhaseReady && gameState == kStatePlay; }

  // The rows as the logged gains and losses leave them.
  static void Rebuild(int rows[2][7]) {
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < 7; ++i) rows[p][i] = 0;
    // Events apply in order, so the last one for a square decides. Face 4 gained on square 2,
    // lost, then 5 gained there leaves 5. Index 0 stays unused, as squares count from 1.
    for (const RightEvent& e : events) rows[e.player][e.square] = e.gained ? e.face : 0;
  }
  // The judge worked out again from rebuilt rows whose flights have all landed: a full row wins,
  // both or none by the sums, equal sums draw.
  static int Judge(const int rows[2][7]) {
    // Fullness is compared before sums: an open row of 2, 3, 4, 5 (sum 14) beats 6, 6, 6, 0 (sum
    // 18). Only the first `count[p]` squares are looked at, since the two sides may play with
    // different numbers.
    bool full[2];
    int sum[2];
    for (int p = 0; p < 2; ++p) {
      full[p] = true, sum[p] = 0;
      for (int i = 1; i <= battleRights.count[p]; ++i) {
        full[p] = full[p] && rows[p][i] != 0;
        sum[p] += rows[p][i];
      }
    }
    if (full[0] != full[1]) return full[0] ? kBattleWin1 : kBattleWin2;
    return sum[0] > sum[1] ? kBattleWin1 : sum[1] > sum[0] ? kBattleWin2 : kBattleDraw;
  }
  // A negative square holds a face still in flight.
  static bool FlightsLanded() {
    for (int p = 0; p < 2; ++p)
      for (int i = 1; i <= kSquares; ++i)
        if (battleRights.square[p][i] < 0) return false;
    return true;
  }
  // A whole round from the countdown: the human idles.
  static void PlayRound() {
    // The first wait is essential: during the countdown the second condition is already true and
    // would return at once. Its limit of 6000 frames bounds the round itself.
    FramesUntil(Playing);
    FramesUntil([] { return !Playing(); }, 6000);
  }
};

TEST_F(BattleRound, MenuSidesSettingsAndColours) {
  const int cursor = battleFlow.cursor;
  ASSERT_EQ(cursor, kBattleCursorStart);
  Press(kPadRight);
  EXPECT_EQ(battleFlow.editedSide, 1) << "LEFT or RIGHT on START switch the edited side";
  EXPECT_EQ(gameState, kStateSubMenu);
  Press(kPadDown);
  // The right side's controls are mirrored, so LEFT raises its speed from 2 to 3 while the left
  // side keeps 2.
  Press(kPadLeft);
  EXPECT_EQ(battleFlow.speedLevel[1], 3) << "the right side raises with LEFT";
  EXPECT_EQ(battleFlow.speedLevel[0], 2);
  Press(kPadDown);
  Press(kPadRight);
  EXPECT_EQ(battleRights.count[1], 3) << "and lowers with RIGHT";
  Press(kPadRight);
  EXPECT_EQ(battleRights.count[1], 3) << "never below 3";
  // Two UPs undo the two DOWNs and return to START, where LEFT switches the side again instead of
  // changing a setting.
  Press(kPadUp);
  Press(kPadUp);
  Press(kPadLeft);
  EXPECT_EQ(battleFlow.editedSide, 0);
  Press(kPadSelect);
  // Waits for the colour step started by SELECT to finish before reading the colours.
  FramesUntil([] { return battleFlow.menuSub == 0; }, 200);
  EXPECT_EQ(battleFlow.colour[0], 2) << "with colours 0 and 1 taken, 0 steps to 2";
  EXPECT_EQ(battleFlow.colour[1], 1);
  Press(kPadCross);
  EXPECT_EQ(nextModeKind, kModeMenu) << "CROSS leaves for the main menu";
}

TEST_F(BattleRound, HudFrom90FramesBeforeTheStartAndCountdowns150Then90) {
  Press(kPadCircle);
  ASSERT_TRUE(Ready());
  EXPECT_EQ(battleFlow.countdown, kFirstCountdown - 1) << "the press's second frame counts one";
  // Stops one frame short, so the next single frame shows the HUD appearing exactly at 90.
  FramesUntil([] { return battleFlow.countdown == 91; });
  EXPECT_FALSE(BThudVisible());
  Frame();
  EXPECT_TRUE(BThudVisible());
  FramesUntil(Playing);
  EXPECT_EQ(walkers[1].computer, kComBattleCode) << "the second walker is the computer";
  EXPECT_EQ(walkers[0].computer, 0);
  // Fills the left row by hand so that player 0 wins without moving. Such direct writes do not
  // pass through the hook and leave no entry in `events`.
  battleRights.square[0][1] = 2, battleRights.square[0][2] = 3, battleRights.square[0][3] = 4, battleRights.square[0][4] = 5;
  FramesUntil(Handed);
  EXPECT_EQ(battleFlow.result, kBattleWin1);
  EXPECT_EQ(battleFlow.wins[0], 1);
  Frames(61);
  Press(kPadCircle);  // NEXT
  FramesUntil(Ready, 20);
  // Later rounds start from the shorter countdown, again with one frame already counted by the
  // press.
  EXPECT_EQ(battleFlow.countdown, kNextCountdown - 1);
  EXPECT_FALSE(battleFlow.replaying);
  EXPECT_EQ(com.level, 1) << "one win ahead: level 1";
}

TEST_F(BattleRound, AWholeRoundIsJudgedFromItsRightsAndItsReplayEndsTheSame) {
  Press(kPadCircle);
  PlayRound();
  ASSERT_TRUE(endState.kind == 2 || endState.kind == 8) << endState.kind;
  // Flights still under way at time up do not count; the logged rows must still agree.
  int rows[2][7];
  Rebuild(rows);
  for (int p = 0; p < 2; ++p)
    for (int i = 1; i <= kSquares; ++i) {
      // Blocked squares never receive a face, so the rebuilt row has 0 there and cannot be
      // compared.
      if (battleRights.square[p][i] == kSquareBlocked) continue;
      // A gain is logged while the face may still be flying: a square at -4 has to match a logged
      // 4.
      EXPECT_EQ(rows[p][i], std::abs(battleRights.square[p][i])) << p << " " << i;
    }
  // The rebuilt rows cannot tell a flying face from a landed one, so the winner is worked out
  // again only when nothing is in the air.
  if (FlightsLanded()) {
    EXPECT_EQ(Judge(rows), battleFlow.result);
  }
  EXPECT_FALSE(events.empty()) << "the computer wins faces while the human idles";
  // Taken before the replay, which runs through the same globals and refills `events`.
  const int result = battleFlow.result, wins0 = battleFlow.wins[0], wins1 = battleFlow.wins[1];
  EXPECT_EQ(battleFlow.rounds, 1);
  const std::vector<RightEvent> first = events;

  FramesUntil(Handed);
  Frames(62);
  Press(kPadDown);  // REPLAY
  Press(kPadCircle);
  // Cleared before the replay's countdown ends, so that the list holds the second round alone.
  events.clear();
  FramesUntil(Ready, 20);
  EXPECT_TRUE(battleFlow.replaying);
  PlayRound();
  // Has to stop the test on a mismatch, because the loop below indexes both lists by the first
  // one's size.
  ASSERT_EQ(events.size(), first.size()) << "the replay wins and loses the same faces";
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(events[i].player, first[i].player) << i;
    EXPECT_EQ(events[i].face, first[i].face) << i;
    EXPECT_EQ(events[i].square, first[i].square) << i;
  }
  EXPECT_EQ(battleFlow.result, result);
  EXPECT_EQ(battleFlow.wins[0], wins0);
  EXPECT_EQ(battleFlow.wins[1], wins1);
  EXPECT_EQ(battleFlow.rounds, 1) << "a replay counts no round";

  FramesUntil(Handed);
  Frames(62);
  Press(kPadUp);  // wraps from NEXT to EXIT
  Press(kPadCircle);
  FramesUntil(InMenu, 20);
  EXPECT_EQ(gameState, kStateSubMenu) << "EXIT leads back to the BATTLE menu";
  EXPECT_EQ(battleFlow.wins[0], wins0) << "the series survives the menu";
}

TEST_F(BattleRound, CircleSkipsAReplayToTheRecordedEnd) {
  Press(kPadCircle);
  PlayRound();
  int rows[2][7];
  // Copies the whole table, with blocked and flying squares, so the later byte comparison covers
  // more than the faces that count. `rows` must keep the same shape as the game's table.
  std::memcpy(rows, battleRights.square, sizeof rows);
  const int result = battleFlow.result, wins1 = battleFlow.wins[1];
  FramesUntil(Handed);
  Frames(62);
  Press(kPadDown);
  Press(kPadCircle);
  FramesUntil(Playing, 200);
  // Lets the replay run well into play, so the skip has a half-finished round to replace.
  Frames(300);
  battleRights.square[0][1] = 6;  // whatever the replay holds now gives way to the recording
  Press(kPadCircle);
  EXPECT_EQ(roundPhase, 2048);
  EXPECT_EQ(battleFlow.result, result);
  EXPECT_EQ(battleFlow.wins[1], wins1);
  EXPECT_EQ(battleFlow.rounds, 1);
  EXPECT_EQ(std::memcmp(rows, battleRights.square, sizeof rows), 0);
  Press(kPadUp);
  Press(kPadCircle);
  FramesUntil(InMenu, 20);
  EXPECT_EQ(gameState, kStateSubMenu) << "the end menu runs after a skip";
}

}  // namespace

// Leaving BATTLE or WARS gives the die models their full alpha back and hides the burst's pieces,
// whatever the rounds left them at.
TEST(VersusExit, LeavesTheDiceWholeAndThePiecesHidden) {
  // Both modes run the same checks, and the trace names the mode in a failure message.
  for (int mode : {kModeBattle, kModeWars}) {
    SCOPED_TRACE(mode);
    OnConsole([mode] {
      FieldWorldOpen(mode == kModeBattle ? "battlepsp.arc" : "warspsp.arc", mode);
      SceneLoad();
      SceneShow();
      DiceModelsLoad(0);
      DiceModelsCreate(67);
      // The start routine fills the mode's record, so it must run before `exit` is called through
      // that record below.
      if (mode == kModeBattle) BTinitSubMenu();
      else WRinitMode();
      int dice = 0;
      // Slots without a model are passed over. The count makes sure at least one die was dimmed,
      // as the check after the exit would otherwise pass without testing anything.
      for (SceneSlot& s : scene.dice)
        if (s.model != nullptr) s.model->SetAlpha(0.25f), ++dice;
      ASSERT_GT(dice, 0);
      ASSERT_GT(scene.pieceCount, 0);
      // All pieces are made visible first, so finding them hidden later can only be the work of
      // the exit.
      for (int i = 0; i < scene.pieceCount; ++i) scene.pieces[i].model->SetHidden(0);
      modeRecords[mode].exit();
      for (SceneSlot& s : scene.dice)
        if (s.model != nullptr) EXPECT_EQ(s.model->GetAlphaByte(), 255u);
      for (int i = 0; i < scene.pieceCount; ++i) EXPECT_NE(scene.pieces[i].model->hidden_, 0) << "piece " << i;
      SceneRelease();
      PuzzleWorldClose();
    });
  }
}
