// The computer-player records and their per-frame drive: reset, preferences, the pad word with
// its disease compensation, the re-plan turns, notifications, and the brain playing a battle.
#include <set>

#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/npc/tests/npc_field.h"

namespace {

using NpcRecords = NpcField;

// Wins of 0, 2 and 1 for slots 1, 2 and 3 give the order 2, 3, 1. The enemies mask holds one bit
// per slot, so slots 1 to 3 make 0xe, and the record's own bit 0 stays clear.
TEST_F(NpcRecords, PreferenceListOrdersOpponentsByWins) {
  Open(11, 9, kBtlModeStory);
  const int wins[] = {0, 0, 2, 1};
  for (int slot = 1; slot <= 3; ++slot) {
    Place(slot, slot, 2 * slot, 2);
    BtlSetupGet()->slots[slot].wins = std::int8_t(wins[slot]);
  }
  BtlNpc& npc = Npc(0, 0, 5, 5);
  EXPECT_EQ(npc.targetChoice[0], 2);
  EXPECT_EQ(npc.targetChoice[1], 3);
  EXPECT_EQ(npc.targetChoice[2], 1);
  EXPECT_EQ(npc.target, 2);
  EXPECT_EQ(npc.enemies, 0xe);
  EXPECT_EQ(npc.rvTarget, -1);
  EXPECT_EQ(npc.firstThink, 1);
  // An out target gives way to the next preference; with all out the last one stays.
  BtlPsSetState(2, kPsOut);
  BtlNpcCtrlDrive();
  EXPECT_EQ(npc.target, 3);
  BtlPsSetState(3, kPsOut);
  BtlPsSetState(1, kPsOut);
  BtlNpcCtrlDrive();
  EXPECT_EQ(npc.target, 3);
  BtlPsSetState(1, kPsInPlay);
  // Slot 1 is last in the list but now the only one in play, so the drive must search the whole
  // list again rather than step on from the current target.
  BtlNpcCtrlDrive();
  EXPECT_EQ(npc.target, 1);
}

TEST_F(NpcRecords, TeamBattleSplitsAlliesFromEnemies) {
  Open(11, 9, kBtlModeStory);
  BtlSetupSetTeamBattle(1);
  for (int slot = 1; slot <= 3; ++slot) Place(slot, slot, 2 * slot, 2);
  BtlSetupSetTeam(0, 0);
  BtlSetupSetTeam(1, 1);
  BtlSetupSetTeam(2, 0);
  BtlSetupSetTeam(3, 1);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  // Bit 2 is the team mate in slot 2. The record's own bit 0 is left out of the mask although slot
  // 0 is on that team. 0xa is slots 1 and 3.
  EXPECT_EQ(npc.allies, 0x4);
  EXPECT_EQ(npc.enemies, 0xa);
  // Two opponents: the third preference names slot 0.
  EXPECT_EQ(npc.targetChoice[2], 0);
}

TEST_F(NpcRecords, ReversedControlsAreCompensatedOnlyAfterTheReaction) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  // Slot 0 must not be the thinker here, so that the pad word comes only from the fields set by
  // hand below.
  BtlNpcGetBlock()->thinker = 5;
  BtlPsSetDisease(0, 7, -1);
  npc.padDir = 0x13;
  npc.reaction = 1;
  EXPECT_EQ(NpcGetPad(0), 0x13);
  EXPECT_EQ(npc.padDir, 0x13);
  npc.reaction = 0;
  // Reversal swaps 0x1 with 0x4 and 0x2 with 0x8 and keeps 0x10, so 0x13 becomes 0x1c.
  EXPECT_EQ(NpcGetPad(0), 0x1c);
  EXPECT_EQ(npc.padDir, 0x1c);  // written back
  // The direction is set afresh because the last call left the swapped value in the record. 0x2
  // turns into 0x8, and the button bit 0x20 is joined to it unswapped, giving 0x28.
  npc.padDir = 0x2;
  npc.padButtons = 0x20;
  EXPECT_EQ(NpcGetPad(0), 0x28);
}

TEST_F(NpcRecords, OnlyTheThinkerDrawsAndSelectsItsLayer) {
  Open(11, 9);
  Npc(0, 0, 2, 2);
  Npc(1, 1, 8, 6);
  FieldMapSelectLayer(0, 0, 0);
  // A mark in layer 0 shows whether a call for a record that is not the thinker rewrites the map.
  // The selected layer must also stay the one chosen above.
  FieldMapSetCurLayer(3, 3, 7);
  BtlNpcGetBlock()->thinker = 1;
  // Comparing the generator's state before and after a call reveals any random draw, whatever
  // value it gave. A stray draw would shift the sequence for every later user of the generator.
  std::uint32_t before = vlibRandMain;
  NpcGetPad(0);
  EXPECT_EQ(vlibRandMain, before);
  EXPECT_EQ(FieldMapGet()->current, FieldMapGet()->layers[0]);
  EXPECT_EQ(FieldMapGetLayer(0, 3, 3), 7);
  NpcGetPad(1);
  EXPECT_NE(vlibRandMain, before);
  EXPECT_EQ(FieldMapGet()->current, FieldMapGet()->layers[1]);
}

TEST_F(NpcRecords, ThinkerWrapsAtFourInNetworkVersusElseEleven) {
  for (const auto& [mode, wrap] : {std::pair{kBtlModeVersus, 4}, {kBtlModeStory, 11}, {kBtlModeChallenge, 11}}) {
    // Each mode needs a fresh field, so the loop tears down by hand. The framework calls TearDown
    // once more after the body, which therefore has to tolerate a second call.
    Open(11, 9, mode);
    BtlNpcCreate();
    for (int frame = 1; frame <= wrap; ++frame) {
      BtlNpcCtrlDrive();
      // With a wrap of 4 the thinker reads 1, 2, 3, 0 after the four drives. It starts at 0 and
      // moves on at the end of each drive.
      EXPECT_EQ(BtlNpcGetBlock()->thinker, frame % wrap) << mode;
    }
    TearDown();
  }
}

TEST_F(NpcRecords, FirstTurnOnlyClearsFirstThinkThenScans) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  BtlNpcCtrlDrive();  // thinker 0: the first turn
  EXPECT_EQ(npc.firstThink, 0);
  EXPECT_EQ(npc.state, kNpcWait);
  // Three drives pass the turn through slots 1 to 3, so the fifth drive belongs to slot 0 again.
  // This relies on the field's default mode wrapping at 4.
  for (int frame = 1; frame < 4; ++frame) BtlNpcCtrlDrive();
  BtlNpcCtrlDrive();  // thinker 0 again
  EXPECT_EQ(npc.state, kNpcScan);
  // The thinker is now 1, so this shows that a scan once started moves on to the plan without
  // waiting for the record's next turn.
  BtlNpcCtrlDrive();
  EXPECT_EQ(npc.state, kNpcPlan);
  EXPECT_GT(npc.candidateCount, 0);
}

TEST_F(NpcRecords, BorderRingStopsAllButCharacter28) {
  for (const auto& [chara, acts] : {std::pair{0, false}, {28, true}}) {
    Open(11, 9);
    BtlNpc& npc = Npc(0, chara, 0, 4);
    // Clearing the flag skips the turn that would only clear it, so a single drive is enough to
    // show whether the scan starts. Column 0 puts the character on the border ring.
    npc.firstThink = 0;
    BtlNpcCtrlDrive();
    EXPECT_EQ(npc.state == kNpcScan, acts) << chara;
    TearDown();
  }
}

// One notified action and its expected effect. `reset` means the state returns to waiting with a
// reaction of 15, and `hitMode` means the mode becomes 10 with the old mode kept in prevMode.
struct ActCase {
  int act;
  bool reset, hitMode;
  std::uint16_t dir, buttons;  // after the notice, from 0x4 and 0x30
};

TEST_F(NpcRecords, NotificationsResetOrReleaseByActionState) {
  // Beyond the resets, the cases cover three outcomes: 7, 13 and 22 release the buttons but keep
  // the direction, 16 and 18 to 20 release both, and 1, 49 and 50 change nothing.
  const ActCase cases[] = {
      {0, true, false, 0, 0},       {6, true, false, 0, 0},       {9, true, false, 0, 0},
      {5, true, true, 0, 0},        {21, true, true, 0, 0},       {7, false, false, 4, 0},
      {13, false, false, 4, 0},     {22, false, false, 4, 0},     {16, false, false, 0, 0},
      {18, false, false, 0, 0},     {19, false, false, 0, 0},     {20, false, false, 0, 0},
      {1, false, false, 4, 0x30},   {49, false, false, 4, 0x30},  {50, false, false, 4, 0x30},
  };
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5, 1);
  for (const ActCase& c : cases) {
    npc.state = kNpcRun;
    npc.padDir = 4;
    npc.padButtons = 0x30;
    npc.mode = 3;
    npc.reaction = 0;
    NpcNotifyAct(0, c.act);
    EXPECT_EQ(npc.state, c.reset ? kNpcWait : kNpcRun) << c.act;
    EXPECT_EQ(npc.reaction, c.reset ? 15 : 0) << c.act;
    EXPECT_EQ(npc.padDir, c.dir) << c.act;
    EXPECT_EQ(npc.padButtons, c.buttons) << c.act;
    EXPECT_EQ(npc.mode, c.hitMode ? 10 : 3) << c.act;
    EXPECT_EQ(npc.prevMode, c.hitMode ? 3 : 0) << c.act;
    // Only the hit cases write prevMode. Without this the 3 saved by action 5 would still be there
    // for action 7, which expects 0.
    npc.prevMode = 0;
  }
  // Revenants (and the boss parts) are not told.
  for (const int kind : {17, 21}) {
    npc.chara->kind = std::uint8_t(kind);
    npc.state = kNpcRun;
    // Action 0 reset the record in the table above, so an unchanged state here can only come from
    // the character's kind.
    NpcNotifyAct(0, 0);
    EXPECT_EQ(npc.state, kNpcRun) << kind;
  }
}

TEST_F(NpcRecords, ItemTakenResetsThePlanWhateverTheKind) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  for (const int kind : {0, 9, 10, 14}) {
    npc.state = kNpcRun;
    npc.padButtons = 0x10;
    NpcSetParam(0, kind);
    EXPECT_EQ(npc.state, kNpcWait) << kind;
    EXPECT_EQ(npc.padButtons, 0) << kind;
  }
}

TEST_F(NpcRecords, CallsWithoutABlockOrOutsideTheSlotsDoNothing) {
  Open(11, 9);
  // Slot 0 gets a character, so the zero pad below comes from the absent record block and not from
  // an empty slot.
  Place(0, 0, 5, 5);
  EXPECT_EQ(NpcGetPad(0), 0);
  NpcNotifyAct(0, 5);
  NpcSetParam(0, 1);
  NpcNotifyPb(3, 3);
  BtlNpcCtrlDrive();
  BtlNpcSetLevel(0, 5);
  EXPECT_EQ(BtlNpcInit(0), 0);
  EXPECT_EQ(BtlNpcDelete(), 0);
  // From here the block exists and the same calls test the index range instead: 11 and -1 lie just
  // outside the records 0 to 10.
  BtlNpcCreate();
  EXPECT_EQ(BtlNpcGet(11), nullptr);
  EXPECT_EQ(BtlNpcGet(-1), nullptr);
  EXPECT_EQ(NpcGetPad(11), 0);
  NpcNotifyAct(11, 0);
  BtlNpcSetLevel(-1, 5);
  EXPECT_EQ(NpcGetPad(3), 0);  // no character
}

TEST_F(NpcRecords, PressureBlockNoticeDrawsByLevel) {
  Open(11, 9);
  BtlNpc& low = Npc(0, 0, 2, 2, 0);
  BtlNpc& high = Npc(1, 1, 8, 6, 3);
  int lowNoticed = 0, highNoticed = 0;
  for (int n = 0; n < 2000; ++n) {
    // Clearing pbX makes each round count separately, since a notice that is not taken leaves the
    // field as it was.
    low.pbX = high.pbX = 0;
    NpcNotifyPb(5, 6);
    lowNoticed += low.pbX == 5;
    highNoticed += high.pbX == 5 && high.pbY == 6;
  }
  // Over 2000 rounds 2 in 256 gives about 16 notices and 243 in 256 about 1898. Both limits lie
  // many standard deviations away, so the draw sequence hardly matters.
  EXPECT_LT(lowNoticed, 60);    // 2 in 256
  EXPECT_GT(highNoticed, 1800); // 243 in 256
}

// A human player's expected cell: the way out of a dead end, else the cell ahead while walking.
TEST_F(NpcRecords, HumanPredictionFollowsTheWayOut) {
  Open(11, 9);
  Npc(0, 0, 8, 6);  // the computer player that watches
  Place(1, 1, 3, 3);
  BtlSetupSetKind(1, 1);
  // Cell (3, 3) is closed on its left, top and right, which leaves (3, 4) as its only open
  // neighbour and so the expected way out.
  for (const auto& [x, y] : {std::pair{2, 3}, {3, 2}, {4, 3}, {2, 4}}) FieldMapSetAttr(unsigned(x), unsigned(y), CELL_HARD);
  BtlNpcCtrlDrive();
  const BtlNpc& human = *BtlNpcGet(1);
  EXPECT_EQ(std::pair(int(human.predictX), int(human.predictY)), std::pair(3, 4));
  // Out in the open and standing: no prediction.
  for (const auto& [x, y] : {std::pair{2, 3}, {3, 2}, {4, 3}, {2, 4}}) FieldMapClearAttr(unsigned(x), unsigned(y), CELL_HARD);
  BtlNpcCtrlDrive();
  // 255 is the value that stands for no prediction.
  EXPECT_EQ(human.predictX, 255);
}

// Computer players of characters 0..2 play a battle on a versus stage through the battle's own
// pad gathering and character control: every pad word is one a human could give, the records stay
// in their bounds, and each leaves its corner.
TEST_F(NpcRecords, ThreeBrainsPlayTheBattleWithLegalPads) {
  Start(kBtlModeStory, 21);
  BtlNpcInstall();
  const int w = BtlGetMapWidth(), h = BtlGetMapHeight();
  const std::pair<int, int> corners[] = {{1, 1}, {w - 2, 1}, {1, h - 2}};
  // The cleared 4 by 4 area must reach inwards from each corner, so slot 1 counts x downwards from
  // the right edge and slot 2 counts y downwards from the far edge.
  for (int slot = 0; slot < 3; ++slot) {
    // The soft blocks spare the corners, as the battle lays them.
    for (int dx = 0; dx < 4; ++dx)
      for (int dy = 0; dy < 4; ++dy)
        FieldMapClearAttr(unsigned(corners[slot].first + (slot == 1 ? -dx : dx)), unsigned(corners[slot].second + (slot == 2 ? -dy : dy)), CELL_SOFT);
    Place(slot, slot, corners[slot].first, corners[slot].second);
  }
  BtlNpcCreate();
  std::set<std::pair<int, int>> cells[3];
  for (int frame = 0; frame < 300; ++frame) {
    // The order within a frame matters: pads are gathered from the plans of the previous drive,
    // the characters then act on them, and the drive plans from the new positions.
    BtlGatherPads(0);
    for (int slot = 0; slot < 3; ++slot) {
      const std::uint32_t pad = BtlPsGetPad(slot);
      // Only a single direction, 0x10 alone or nothing is accepted. Two directions together, or a
      // direction joined with 0x10, would fail.
      EXPECT_TRUE(pad == 0 || pad == 1 || pad == 2 || pad == 4 || pad == 8 || pad == 0x10) << std::hex << pad;
    }
    SprObjForEach(BtlCtrlProc);
    BtlNpcCtrlDrive();
    for (int slot = 0; slot < 3; ++slot) {
      const BtlNpc& npc = *BtlNpcGet(slot);
      ASSERT_LE(npc.state, kNpcRun);
      ASSERT_LE(npc.stepCount, kNpcSteps);
      ASSERT_LE(npc.pathLength, kNpcPathCells);
      ASSERT_LE(npc.candidateCount, kNpcCandidates);
      const SprObj* obj = BtlPsGetObj(slot);
      // Positions are fixed point with 4096 units to a cell, so the shift by 12 gives the cell.
      // The set ignores repeats, and a size above 1 means the character changed cell.
      cells[slot].insert({obj->x >> 12, obj->y >> 12});
    }
  }
  for (int slot = 0; slot < 3; ++slot) EXPECT_GT(cells[slot].size(), 1u) << slot;
}

}  // namespace
