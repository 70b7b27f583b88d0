// The ante battle: its tables and prizes, the ante value it refuses, the revenant's throw
// positions, its set-up on the border and the script that drives it to the throw.
#include "games/krakel/battle/btl_ante.h"

#include <string>

#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

constexpr int kCell = 4096;
constexpr int kRv0 = kSprKindRevenantFirst;

TEST(AnteTables, ThePrizeByTheThrowPosition) {
  const int losers[4] = {2, 3, 4, 5};  // winner slot 0: the others' slots + 1
  struct Case {
    int members, t, code, member;
  } cases[] = {
      {2, 0, 2, 2}, {2, 1, 1, 0}, {2, 2, 0, 1},                              // two members
      {3, 0, 2, 2}, {3, 1, 2, 3}, {3, 2, 1, 0}, {3, 3, 0, 1},                // three
      {5, 3, 2, 5}, {5, 4, 1, 0}, {5, 5, 0, 1},                              // five
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + " members, value " + std::to_string(c.t));
    const BtlAntePrize p = BtlAnteGetPrize(c.members, c.t, 0, losers);
    EXPECT_EQ(p.code, c.code);
    EXPECT_EQ(p.member, c.member);
  }
  const int afterWinner3[3] = {1, 2, 3};  // slots 0, 1, 2 lost, slot 3 won
  EXPECT_EQ(BtlAnteGetPrize(4, 4, 3, afterWinner3).member, 4) << "the skull: the winner's own slot + 1";
  EXPECT_EQ(BtlAnteGetPrize(4, 2, 3, afterWinner3).member, 3) << "the loser listed at the value";
}

// Positions 0..n-2 lie by the losers' parts, n-1 by the network item, n by the skull; a value
// outside 0..n or a count outside 2..5 has none.
TEST(AnteTables, ThrowPositionsAndTheValuesRefused) {
  struct Case {
    int members, t;
    bool ok;
    BtlAnteCell at;
  } cases[] = {{2, 0, true, {7, 10}}, {2, 2, true, {11, 0}}, {3, 1, true, {11, 10}}, {4, 4, true, {7, 10}},
               {5, 3, true, {11, 10}}, {5, 5, true, {7, 10}}, {2, 3, false, {}},      {2, -1, false, {}},
               {5, 6, false, {}},      {1, 0, false, {}},      {6, 0, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + " members, value " + std::to_string(c.t));
    BtlAnteCell at{-1, -1};
    EXPECT_EQ(BtlAnteThrowPos(c.members, c.t, &at), c.ok);
    if (c.ok) EXPECT_EQ(at.col * 100 + at.row, c.at.col * 100 + c.at.row);
  }
  ASSERT_NE(BtlAnteItemsOf(3), nullptr);
  EXPECT_EQ(BtlAnteItemsOf(3)->parts[1].row, 6);
  EXPECT_EQ(BtlAnteItemsOf(2)->skull.col, 11);
  EXPECT_EQ(BtlAnteItemsOf(6), nullptr);
}

TEST(AnteTables, ThePanelBlinksAndStopsTheWaitOnCircle) {
  BtlAntePanelGet() = {};
  int blinks = 0;
  for (int f = 1; f <= 61; ++f) {
    EXPECT_EQ(BtlAntePanelUpdate(0), 1);
    if (f == 30) EXPECT_EQ(BtlAntePanelGet().blink, 1);
    blinks += BtlAntePanelGet().blink;
  }
  EXPECT_EQ(blinks, 31) << "lit from the 30th frame to the 60th";
  EXPECT_EQ(BtlAntePanelGet().blink, 0) << "past 60 both start again";
  EXPECT_EQ(BtlAntePanelGet().blinkCount, 0);
  EXPECT_EQ(BtlAntePanelUpdate(BPAD_A), 0);
  EXPECT_EQ(BtlAntePanelUpdate(BPAD_B), 1);
}

class AnteField : public BombField {
 protected:
  void OpenAnte() {
    Open(kBtlModeVersus, 36);
    BtlRevenantInstall();
    w = BtlGetMapWidth();
    h = BtlGetMapHeight();
  }
  // One frame of the object pass of network versus with slot 0's pad.
  void Step(std::uint32_t pad) {
    BtlPsSetPad(0, &pad);
    SprObjForEach(BtlGetLoopHooks().sprObjStep);
    BtlGetLoopHooks().fireUpdate();
  }
  int w = 0, h = 0;
};

// The first object turns into its slot's revenant and, within the call, comes out at the right
// side edge (the middle column counts as the right half) and runs clockwise to the middle of the
// bottom edge.
TEST_F(AnteField, TheRevenantRunsToTheMiddleOfTheBottomEdgeAtOnce) {
  OpenAnte();
  SprObj* rv = SetAntiRevenant();
  ASSERT_EQ(rv, owner) << "the winner's own element";
  EXPECT_EQ(rv->kind, kRv0);
  EXPECT_EQ((rv->x + 2048) >> 12, w / 2);
  EXPECT_EQ(rv->y, (h - 1) * kCell);
  EXPECT_EQ(SprObjGetDir(rv), 2) << "facing into the arena";
  EXPECT_GE(rv->action, kRvReady);
  EXPECT_LE(rv->action, kRvAiming);
  EXPECT_EQ(BtlPsGetRevenantState(0), 1);
  EXPECT_EQ(FieldMapGetAttr(1, 1) & CELL_CHARA, 0u) << "the character's cell bit is gone";
  EXPECT_EQ(BtlPsGetPad(0), 0u) << "the forced pad is not left behind";
}

TEST_F(AnteField, CheckAntiPosHoldsInsideTheWindowOnTheRowOnly) {
  OpenAnte();
  EXPECT_EQ(CheckAntiPos(7, 10, kRv0), 0) << "no revenant";
  SprObj* rv = SetAntiRevenant();
  ASSERT_NE(rv, nullptr);
  struct Case {
    int x, row, expected;
  } cases[] = {{7 * kCell + 1023, 10, 0}, {7 * kCell + 1024, 10, 1}, {7 * kCell + 1536, 10, 1},
               {7 * kCell + 1537, 10, 0}, {7 * kCell + 1280, 9, 0},  {8 * kCell + 1280, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    SprObjSetPos(rv, c.x, rv->y, 0);
    EXPECT_EQ(CheckAntiPos(7, c.row, kRv0), c.expected);
  }
  EXPECT_EQ(CheckAntiPos(7, 10, kRv0 + 1), 0) << "another slot's revenant";
}

// The script: a lap with left and cross until (7, 10), left on to the throw position, circle
// there; the throw leaves from that position into the arena.
TEST_F(AnteField, TheScriptLapsThenThrowsFromTheThrowPosition) {
  struct Case {
    BtlAnteCell at;
    int facing;
  } cases[] = {{{7, 10}, 2}, {{3, 0}, 0}, {{11, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.col) + " " + std::to_string(c.at.row));
    OpenAnte();
    SprObj* rv = SetAntiRevenant();
    ASSERT_NE(rv, nullptr);
    int s = 0, frames = 0, lapFrames = -1;
    bool wentRound = false;
    for (; s < 3 && frames < 2000; ++frames) {
      const std::uint16_t pad = BtlAnteScriptPad(s, kRv0, c.at);
      if (s == 0) {
        EXPECT_EQ(pad, BPAD_LEFT | BPAD_B);
        wentRound = wentRound || rv->y == 0;
      }
      if (s >= 1 && lapFrames < 0) lapFrames = frames;
      if (s == 1) EXPECT_EQ(pad, BPAD_LEFT);
      if (s == 3) {
        EXPECT_EQ(pad, BPAD_A);
        EXPECT_EQ(CheckAntiPos(c.at.col, c.at.row, kRv0), 1);
        ASSERT_EQ(rv->action, kRvAiming) << "holding its bomb by then";
      }
      Step(pad);
    }
    ASSERT_EQ(s, 3);
    EXPECT_TRUE(wentRound) << "the lap passes the top edge";
    EXPECT_GT(lapFrames, 300);
    EXPECT_EQ(rv->action, kRvThrown);
    EXPECT_EQ(SprObjGetDir(rv), c.facing);
    EXPECT_EQ(BtlAnteScriptPad(s, kRv0, c.at), 0);
    EXPECT_EQ(s, 4) << "then the steps count the frames";
    TearDown();
  }
}

// A value that indexes no throw position, or a battle without a winner among the members, is
// refused before anything of the field changes.
TEST_F(AnteField, TheLoopRefusesABadValueOrNoWinnerBeforeTouchingTheField) {
  struct Case {
    const char* name;
    int ante, winner;
  } cases[] = {{"value above the member count", 3, 0}, {"negative value", -1, 0}, {"no winner", 1, -1},
               {"the winner an absent slot", 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAnte();
    Place(1, 1, 13, 9);
    for (int slot = 2; slot < 5; ++slot) BtlSetupSetKind(slot, 0);  // two members
    BtlSetupSetAnteRand(c.ante);
    BtlSetupSetWinners(c.winner == 0, c.winner == 1, c.winner == 2, c.winner == 3, c.winner == 4);
    EXPECT_EQ(btl_AntiLoop(), -1);
    EXPECT_EQ(owner->kind, 0) << "no revenant set up";
    EXPECT_NE(BtlPsGetObj(1), nullptr) << "the loser's character is still there";
    TearDown();
  }
}

}  // namespace
