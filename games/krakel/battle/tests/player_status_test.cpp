/*
 * Checks the state kept for each player slot in a battle: life state, items and their pick-up
 * history, diseases, counters and contacts. The fixture prepares the battle setup first, because
 * creating the status block reads which slots are taken, and installs a hook that records what the
 * computer players are told about diseases. Tests then drive single slots and read them back,
 * often beside a neighbouring value that must not change. Kept items live outside the block, so
 * they survive its creation anew and need their own clearing at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/player_status.h"

namespace {

std::vector<std::pair<int, int>> gToldNpc;  // (slot, disease) as the computer players heard it

class Status : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlSetupAlloc();
    BtlSetupReset();
    ASSERT_EQ(BtlPsCreate(), 0);
    gToldNpc.clear();
    // Static because only its address is handed over and the hooks are called long after SetUp has
    // returned. The lambda captures nothing, which is what lets it become a plain function
    // pointer.
    static const BtlNpcHooks hooks = {nullptr, [](int slot, int disease) { gToldNpc.push_back({slot, disease}); }, nullptr};
    BtlNpcSetHooks(&hooks);
  }
  void TearDown() override {
    BtlNpcSetHooks(nullptr);
    BtlPsDelete();
    // Deleting the block does not drop the items kept for the next battle; without this call they
    // would reach the following test.
    BtlPsClearGlobals();
    BtlSetupFree();
  }
  static std::vector<int> History(int slot) {
    std::vector<int> kinds;
    for (int i = 0; i < BtlPsGetHistoryLength(slot); ++i) kinds.push_back(BtlPsGetHistoryEntry(slot, i));
    return kinds;
  }
  // Drops the results, so an item that is refused only shows in the counts or the history.
  static void Apply(int slot, std::initializer_list<int> kinds) {
    for (int k : kinds) BtlPsApplyItem(slot, k);
  }
};

// Bit n of the mask stands for slot n. Emptying slot 3 takes 0x08 from 0xff and leaves 0xf7; slot
// 5 then takes 0x20 and leaves 0xd7. A changed kind takes effect at the slot's reset or at a new
// creation, and -1 means no ability.
TEST_F(Status, CreationFollowsTheSetupsSlots) {
  EXPECT_EQ(BtlPsGetActiveMask(), 0xff);
  BtlSetupSetKind(3, 0);
  BtlPsReset(3);
  EXPECT_EQ(BtlPsGetActiveMask(), 0xf7);
  BtlSetupSetKind(5, 0);
  ASSERT_EQ(BtlPsCreate(), 0);
  EXPECT_EQ(BtlPsGetActiveMask(), 0xd7);
  EXPECT_EQ(BtlPsGetHandAbility(0), -1);
  EXPECT_EQ(BtlPsGetPunchAbility(10), -1);
  EXPECT_EQ(BtlPsGetInvulnerable(0), 0);
}

// Slot 9 exists but lies past the eight bits of the mask, so its states must not touch it; an
// index wrapped to 9 - 8 = 1 would flip slot 1's bit.
TEST_F(Status, LifeStatesMoveOnlyTheirOwnSlotsBit) {
  BtlPsSetState(3, kPsKilled);
  EXPECT_EQ(BtlPsGetActiveMask(), 0xf7);
  for (int state : {kPsKilled, kPsOut, kPsInPlay, kPsRevenant}) {
    BtlPsSetState(9, state);
    EXPECT_EQ(BtlPsGetActiveMask(), 0xf7) << state;
    EXPECT_EQ(BtlPsGetState(9), state);
  }
  BtlPsSetState(3, kPsInPlay);
  EXPECT_EQ(BtlPsGetActiveMask(), 0xff);
  BtlPsSetState(1, kPsCrushed);
  BtlPsMarkEnd();
  EXPECT_EQ(BtlPsGetResultMark(0), 1);
  EXPECT_EQ(BtlPsGetResultMark(1), 2);
  // Slot 4 is in play just as slot 0 is and still carries no mark, so 0 must not be read as out of
  // the battle.
  EXPECT_EQ(BtlPsGetResultMark(4), 0);
  EXPECT_EQ(BtlPsGetState(1), kPsCrushed);  // the mark sits beside the life state
}

// Both items compete for the one hand ability, and the one picked up last wins. Picking up a held
// one again does not add a second but moves it to the newest place in the history: line bomb,
// glove becomes glove, line bomb. Removing answers 0, or -1 when the item is not held.
TEST_F(Status, GloveAndLineBombAreHeldOnceAndTheLaterOneRules) {
  Apply(0, {kItemLineBomb, kItemGlove});
  EXPECT_EQ(BtlPsGetItem(0, kItemLineBomb), 1);
  EXPECT_EQ(BtlPsGetItem(0, kItemGlove), 1);
  EXPECT_EQ(BtlPsGetHandAbility(0), kItemGlove);
  Apply(0, {kItemGlove});
  EXPECT_EQ(BtlPsGetItem(0, kItemGlove), 1);
  EXPECT_EQ(History(0), (std::vector<int>{kItemLineBomb, kItemGlove}));
  Apply(0, {kItemLineBomb, kItemPunch, kItemPunch});
  EXPECT_EQ(BtlPsGetHandAbility(0), kItemLineBomb);
  EXPECT_EQ(BtlPsGetPunchAbility(0), kItemPunch);
  EXPECT_EQ(History(0), (std::vector<int>{kItemGlove, kItemLineBomb, kItemPunch}));
  EXPECT_EQ(BtlPsRemoveItem(0, kItemPunch), 0);
  EXPECT_EQ(BtlPsGetPunchAbility(0), -1);
  EXPECT_EQ(BtlPsRemoveItem(0, kItemPunch), -1);
}

// Even turns store a speed up and odd ones a fire up, 32 of each. A full history refuses the item
// altogether, so neither its count nor the hand ability may change, or counts and history would
// disagree.
TEST_F(Status, HistoryHoldsSixtyFourEntries) {
  for (int n = 0; n < kPsHistoryMax; ++n) ASSERT_EQ(BtlPsApplyItem(2, n % 2 ? kItemFireUp : kItemSpeedUp), 1);
  EXPECT_EQ(BtlPsApplyItem(2, kItemBombUp), -1);
  EXPECT_EQ(BtlPsApplyItem(2, kItemGlove), -1);
  EXPECT_EQ(BtlPsGetItem(2, kItemBombUp), 0);
  EXPECT_EQ(BtlPsGetItem(2, kItemFireUp), 32);
  EXPECT_EQ(BtlPsGetItem(2, kItemSpeedUp), 32);
  EXPECT_EQ(BtlPsGetHistoryLength(2), 64);
  EXPECT_EQ(BtlPsGetHistoryEntry(2, 63), kItemFireUp);
  EXPECT_EQ(BtlPsGetHandAbility(2), -1);
  // Removing the newest of a kind shifts the later entries towards the oldest.
  EXPECT_EQ(BtlPsRemoveItem(2, kItemSpeedUp), 0);
  EXPECT_EQ(BtlPsGetHistoryEntry(2, 61), kItemFireUp);
  EXPECT_EQ(BtlPsGetHistoryEntry(2, 62), kItemFireUp);
  EXPECT_EQ(BtlPsGetHistoryLength(2), 63);
}

// Three answers have to be told apart: 1 for a stored item, 0 for a kind that is used at once and
// leaves no trace, -1 for a refusal. Kinds end at 14.
TEST_F(Status, UsedAtOnceKindsAndBadKindsAreNeverStored) {
  for (int kind : {10, 11, 13}) EXPECT_EQ(BtlPsApplyItem(1, kind), 0) << kind;
  for (int kind : {-1, 15, 200}) EXPECT_EQ(BtlPsApplyItem(1, kind), -1) << kind;
  EXPECT_EQ(BtlPsGetHistoryLength(1), 0);
  EXPECT_EQ(BtlPsRemoveItem(1, 15), -1);
}

// When the newest item is the last bomb up, the call drops nothing and answers -1; it does not
// reach for the speed up beneath it. BtlPsRemoveItem has no such protection, which is how the test
// gets rid of that bomb up later.
TEST_F(Status, DropNewestKeepsTheLastFireAndBombUp) {
  Apply(0, {kItemKick, kItemSpeedUp, kItemBombUp});
  EXPECT_EQ(BtlPsDropNewest(0), -1);
  EXPECT_EQ(BtlPsGetHistoryLength(0), 3);
  Apply(0, {kItemBombUp});
  EXPECT_EQ(BtlPsDropNewest(0), kItemBombUp);
  EXPECT_EQ(BtlPsGetItem(0, kItemBombUp), 1);
  BtlPsRemoveItem(0, kItemBombUp);
  EXPECT_EQ(BtlPsDropNewest(0), kItemSpeedUp);
  EXPECT_EQ(History(0), (std::vector<int>{kItemKick}));
  BtlPsRemoveItem(0, kItemKick);
  EXPECT_EQ(BtlPsDropNewest(0), -1);
  EXPECT_EQ(BtlPsGetBombCount(0), 0);
}

// All 11 bomb ups stay in the item count, while the capacity derived from them ends at 8. The
// state is read last to show that counting past either end of the placed bombs did not spill into
// it.
TEST_F(Status, BombCapacityAndPlacedBombsStopAtEight) {
  for (int n = 0; n < 11; ++n) BtlPsApplyItem(4, kItemBombUp);
  EXPECT_EQ(BtlPsGetItem(4, kItemBombUp), 11);
  EXPECT_EQ(BtlPsGetBombCount(4), 8);
  for (int n = 0; n < 10; ++n) BtlPsAddPlaced(4);
  EXPECT_EQ(BtlPsGetPlaced(4), 8);
  for (int n = 0; n < 10; ++n) BtlPsSubPlaced(4);
  EXPECT_EQ(BtlPsGetPlaced(4), 0);
  EXPECT_EQ(BtlPsGetState(4), kPsInPlay);
}

TEST_F(Status, DiseasesLastNineHundredSixtyFramesUnderTheRule) {
  // A time of -1 leaves the length to the setup's disease rule.
  BtlPsSetDisease(1, 7, -1);
  EXPECT_EQ(BtlPsGetDiseaseTime(1), kPsDiseaseFrames);
  int ended = 0, frames = 0;
  // The bound keeps a disease that never ends from hanging the test.
  while (!ended && frames < 2000) {
    ended = BtlPsTickDisease(1);
    ++frames;
  }
  EXPECT_EQ(frames, kPsDiseaseFrames);
  EXPECT_EQ(BtlPsGetDisease(1), 0);
  EXPECT_EQ(BtlPsTickDisease(1), 0);
  // The computer players hear of the start and of the end, the latter as disease 0, and not of the
  // ticks between.
  EXPECT_EQ(gToldNpc, (std::vector<std::pair<int, int>>{{1, 7}, {1, 0}}));

  BtlSetupSetDiseaseRule(0);
  BtlPsSetDisease(2, 3, -1);
  // With the rule at 0 the time stays -1 and means no end, so a tick must not count it down.
  EXPECT_EQ(BtlPsGetDiseaseTime(2), -1);
  for (int n = 0; n < 3000; ++n) ASSERT_EQ(BtlPsTickDisease(2), 0);
  EXPECT_EQ(BtlPsGetDisease(2), 3);
}

// A copy with -1 takes over the time the source has left, one frame short of the full length here,
// so passing a disease on does not renew it. Swapping with a healthy player hands it over
// entirely.
TEST_F(Status, DiseasesPassBetweenPlayers) {
  BtlPsSetDisease(0, 8, -1);
  BtlPsTickDisease(0);
  BtlPsCopyDisease(0, 1, -1);
  EXPECT_EQ(BtlPsGetDisease(1), 8);
  EXPECT_EQ(BtlPsGetDiseaseTime(1), kPsDiseaseFrames - 1);
  BtlPsSetDisease(2, 9, -1);
  BtlPsSwapDisease(1, 3);
  EXPECT_EQ(BtlPsGetDisease(1), 0);
  EXPECT_EQ(BtlPsGetDisease(3), 8);
  BtlPsMoveDisease(2, 4);
  EXPECT_EQ(BtlPsGetDisease(2), 0);
  EXPECT_EQ(BtlPsGetDiseaseTime(2), 0);
  EXPECT_EQ(BtlPsGetDisease(4), 9);
  // A move tells the new owner first and the cleared source last.
  EXPECT_EQ(gToldNpc.back(), (std::pair<int, int>{2, 0}));
}

// The hold count stops at 255; a wrapping byte would show 300 - 256 = 44. A tick answers 1 just
// once, on the step that reaches zero, and 0 afterwards, so a caller can act on the end without
// remembering it.
TEST_F(Status, CountersSaturateAndTicksReportTheirEnd) {
  for (int n = 0; n < 300; ++n) BtlPsCountHoldA(0);
  EXPECT_EQ(BtlPsGetHoldA(0), 255);
  EXPECT_EQ(BtlPsGetHoldB(0), 0);
  BtlPsClearHoldA(0);
  EXPECT_EQ(BtlPsGetHoldA(0), 0);
  BtlPsSetGrace(0, 2);
  EXPECT_EQ(BtlPsTickGrace(0), 0);
  EXPECT_EQ(BtlPsTickGrace(0), 1);
  EXPECT_EQ(BtlPsTickGrace(0), 0);
  // The value is cut to its low ten bits, 1025 - 1024 = 1, and the flags read below must not pick
  // up the lost bit or change as the time runs out.
  BtlPsSetReturnTime(0, 1025);  // ten bits
  EXPECT_EQ(BtlPsGetReturnTime(0), 1);
  BtlPsSetSkill(0, 1);
  BtlPsSetItemFlying(0, 1);
  EXPECT_EQ(BtlPsTickReturnTime(0), 1);
  EXPECT_EQ(BtlPsTickReturnTime(0), 0);
  EXPECT_EQ(BtlPsGetSkill(0), 1);
  EXPECT_EQ(BtlPsGetBossKick(0), 0);
  EXPECT_EQ(BtlPsGetItemFlying(0), 1);
}

// Ten additions make one super bomb, so the stock rises at 10, 20 and 30; the other fifteen find
// it full and leave the gauge at 0. After one is used the gauge fills again from 0, and using more
// than the stock holds stays at 0.
TEST_F(Status, SuperGaugeFillsTheStockUpToThree) {
  int raised = 0;
  for (int n = 0; n < 45; ++n) raised += BtlPsAddSuperGauge(0);
  EXPECT_EQ(raised, 3);
  EXPECT_EQ(BtlPsGetSuperBomb(0), 3);
  EXPECT_EQ(BtlPsGetSuperGauge(0), 0);
  BtlPsUseSuperBomb(0);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(BtlPsAddSuperGauge(0), 0);
  EXPECT_EQ(BtlPsGetSuperGauge(0), 9);
  EXPECT_EQ(BtlPsAddSuperGauge(0), 1);
  for (int n = 0; n < 4; ++n) BtlPsUseSuperBomb(0);
  EXPECT_EQ(BtlPsGetSuperBomb(0), 0);
}

// A contact is stored for both players, so either order of the slots finds it. Setting and
// clearing answer whether the pair was touching before the call, which tells a new contact from a
// lasting one.
TEST_F(Status, ContactsAreKeptInPairs) {
  EXPECT_EQ(BtlPsSetTouching(1, 4), 0);
  EXPECT_EQ(BtlPsTouching(4, 1), 1);
  EXPECT_EQ(BtlPsSetTouching(4, 1), 1);
  EXPECT_EQ(BtlPsClearTouching(4, 1), 1);
  EXPECT_EQ(BtlPsTouching(1, 4), 0);
  EXPECT_EQ(BtlPsSetTouching(1, 9), 0);  // the contact mask has eight bits
  EXPECT_EQ(BtlPsTouching(1, 9), 0);
}

// The new block starts empty, and the kept items come back only when BtlPsRecoverItem is called.
// They return in pick-up order because the later of glove and line bomb decides the hand ability.
// The door is not carried over.
TEST_F(Status, ItemsComeBackInTheirOrderInTheNextBattle) {
  Apply(0, {kItemBombUp, kItemFireUp, kItemDoor, kItemGlove, kItemBombUp, kItemKick});
  BtlPsKeepItems();
  EXPECT_EQ(BtlPsGetKeptFlag(), 6);
  EXPECT_EQ(BtlPsGetItem(0, kItemDoor), 0);
  ASSERT_EQ(BtlPsCreate(), 0);
  EXPECT_EQ(BtlPsGetHistoryLength(0), 0);
  BtlPsRecoverItem(0);
  EXPECT_EQ(History(0), (std::vector<int>{kItemBombUp, kItemFireUp, kItemGlove, kItemBombUp, kItemKick}));
  EXPECT_EQ(BtlPsGetItem(0, kItemBombUp), 2);
  EXPECT_EQ(BtlPsGetHandAbility(0), kItemGlove);
  // Clearing the skills keeps the plain items for the next battle, and the speed up only for this one.
  Apply(0, {kItemSpeedUp, kItemPunch});
  BtlPsClearSkills(0);
  EXPECT_EQ(History(0), (std::vector<int>{kItemBombUp, kItemFireUp, kItemBombUp}));
  ASSERT_EQ(BtlPsCreate(), 0);
  BtlPsRecoverItem(0);
  // The speed up was gone from the history right after the clear, yet it returns here, behind the
  // items that had stayed.
  EXPECT_EQ(History(0), (std::vector<int>{kItemBombUp, kItemFireUp, kItemBombUp, kItemSpeedUp}));
  EXPECT_EQ(BtlPsGetHandAbility(0), -1);
  BtlPsClearGlobals();
  EXPECT_EQ(BtlPsGetKeptFlag(), 0);
}

// The item select's record: kinds 0..2 by amount, kinds 3..6 only at a count of exactly one, word
// 8 choosing the bouncing (1) or piercing (2) bomb.
TEST_F(Status, TheItemSelectsRecordGivesItsItems) {
  // Kind k stands in word k + 1, so word 5 is the glove. The last row shows both refusals: a kick
  // count of 2 gives no kick, and 3 in word 8 chooses neither bomb.
  const struct {
    std::int32_t record[kItemRecordWords];
    int fire, bomb, speed, kick, glove, punch, line, bounce, pierce;
  } cases[] = {{{1, 3, 4, 0, 0, 1, 0, 0, 1}, 3, 4, 0, 0, 1, 0, 0, 1, 0},
               {{1, 3, 4, 3, 1, 0, 0, 0, 0}, 3, 4, 3, 1, 0, 0, 0, 0, 0},
               {{1, 6, 1, 0, 0, 0, 1, 0, 2}, 6, 1, 0, 0, 0, 1, 0, 0, 1},
               {{1, 0, 0, 0, 2, 0, 0, 1, 3}, 0, 0, 0, 0, 0, 0, 1, 0, 0}};
  for (const auto& c : cases) {
    // Labels a failure with its row: the third one reads 6 * 10 + 2 = 62.
    SCOPED_TRACE(c.fire * 10 + c.record[8]);
    // A new block drops the items of the row before, which would otherwise add up.
    ASSERT_EQ(BtlPsCreate(), 0);
    BtlPsApplyItemRecord(0, c.record);
    const int got[9] = {BtlPsGetItem(0, kItemFireUp), BtlPsGetItem(0, kItemBombUp),    BtlPsGetItem(0, kItemSpeedUp),
                        BtlPsGetItem(0, kItemKick),   BtlPsGetItem(0, kItemGlove),     BtlPsGetItem(0, kItemPunch),
                        BtlPsGetItem(0, kItemLineBomb), BtlPsGetItem(0, kItemBounceBomb), BtlPsGetItem(0, kItemPierceBomb)};
    const int want[9] = {c.fire, c.bomb, c.speed, c.kick, c.glove, c.punch, c.line, c.bounce, c.pierce};
    // Compared as vectors so that one failure prints all nine counts.
    EXPECT_EQ(std::vector<int>(got, got + 9), std::vector<int>(want, want + 9));
    EXPECT_EQ(BtlPsGetItem(1, kItemFireUp), 0) << "only the slot given";
  }
}

// Runs without the fixture, so neither a block nor a setup is prepared. Without a block, setters
// do nothing and getters answer their empty value: 0, null or -1. With one, slot 11 is the first
// past the end and behaves the same way.
TEST(StatusAbsent, AccessorsIgnoreAMissingBlockOrSlot) {
  BtlPsDelete();
  EXPECT_FALSE(BtlPsExists());
  const std::uint32_t word = 0x10;
  BtlPsSetPad(0, &word);
  BtlPsApplyItem(0, kItemBombUp);
  BtlPsSetDisease(0, 7, -1);
  BtlPsAddPlaced(0);
  EXPECT_EQ(BtlPsGetPad(0), 0u);
  EXPECT_EQ(BtlPsGetItem(0, kItemBombUp), 0);
  EXPECT_EQ(BtlPsGetDisease(0), 0);
  EXPECT_EQ(BtlPsGetObj(0), nullptr);
  EXPECT_EQ(BtlPsDropNewest(0), -1);
  ASSERT_EQ(BtlPsCreate(), 0);
  BtlPsSetPad(11, &word);
  BtlPsSetPad(-1, &word);
  // A null pad leaves the slot at 0; the word sent before the block existed was not remembered
  // either.
  BtlPsSetPad(0, nullptr);
  EXPECT_EQ(BtlPsGetPad(11), 0u);
  EXPECT_EQ(BtlPsGetPad(0), 0u);
  BtlPsSetState(11, kPsOut);
  EXPECT_EQ(BtlPsGetState(11), 0);
  BtlPsDelete();
}

}  // namespace
