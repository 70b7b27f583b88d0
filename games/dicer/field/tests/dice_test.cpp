// Dice records: rising, sinking, relinking, moves and their arrival, start dice, bounds.
#include <gtest/gtest.h>

#include "games/dicer/field/tests/harness.h"

namespace {

// Each scenario builds a small field, places dice straight into numbered records, starts a link,
// roll or slide, and steps the dice frame by frame to pin the exact frame on which a state
// changes. Records, cells, walkers and the context are globals, so FieldTestReset has to come
// first; timings, speeds and dice set before it would be lost. Sounds and effects are read back
// from the calls that the harness's hooks record. A cell is 1000 world units wide, and direction 2
// is +x.
constexpr int kSlow[5] = {480, 70, 120, 90, 50};

void SetSlow() {
  // The slots are V, E, H, U and Q in that order, each twice its normal value (240, 35, 60, 45,
  // 25). FieldTestReset assigns a fresh context, so this has to run after it.
  for (int i = 0; i < 5; ++i) fieldContext.timing[i] = kSlow[i];
}

void Steps(int frames) {
  // Only the dice are stepped: no walker update or spawner runs here and fieldContext.frame stays
  // put, so the tests count pure dice frames.
  for (int i = 0; i < frames; ++i) DiceUpdateAll();
}

// Frame counts under one timing set: q is the wait below the floor, u the rise, v the sinking and
// h the stay of a Happy One.
struct TimingCase {
  bool slow;
  int q, u, v, h;
};
const TimingCase kTimings[] = {{false, 25, 45, 240, 60}, {true, 50, 90, 480, 120}};

// From placing to standing takes Q + U frames. With normal timings that is 25 of waiting, then 1 +
// 21 + 1 + 21 + 1 = 45 of rising.
TEST(Dice, RiseWaitsThenCountsForLinksThenStands) {
  for (const TimingCase& t : kTimings) {
    FieldTestReset({});
    if (t.slow) SetSlow();
    ASSERT_TRUE(DiceTryPlace(0, 3, 3, 0x645, 0));
    EXPECT_EQ(CallCount("pillar"), 1);
    const DiceRecord& die = diceRecords[0];
    Steps(t.q);
    // Waiting just below the floor: the top shows 37 units (normal timings) above it.
    if (!t.slow) {
      EXPECT_NEAR(die.position[1], 462.96f, 0.01f);
    }
    EXPECT_EQ(CallsNamed("se").back().a, 12);
    Steps(1);
    EXPECT_EQ(CallsNamed("se").back().a, 11) << "the rise starts with its cue";
    Steps(t.u / 2 - 1);
    EXPECT_EQ(die.state, kDieRiseEarly);
    Steps(1);
    EXPECT_EQ(die.state, kDieRiseLate) << "counts for links " << t.u / 2 << " frames into the rise";
    Steps(t.u - t.u / 2 - 2);
    EXPECT_EQ(die.state, kDieRiseLate);
    Steps(1);
    EXPECT_EQ(die.state, kDieStanding);
    // Height is negative upward, and the top lies 500 above the centre. So 462.96 showed 37.04
    // units of the die, and -500 rests its full 1000 units on the floor.
    EXPECT_EQ(die.position[1], -500.0f);
    EXPECT_EQ(fieldCells[3][3].die, 0);
  }
}

TEST(Dice, LinkedDieSinksAThousandUnitsThenLeaves) {
  for (const TimingCase& t : kTimings) {
    FieldTestReset({});
    if (t.slow) SetSlow();
    // DicePlace gives a die that already stands, so the sinking can start without a rise.
    DicePlace(4, 2, 2, 0x312, 0);
    // False means that the die was not vanishing yet; the same call on a sinking die returns true,
    // as the relink test shows.
    EXPECT_FALSE(DiceJoinVanish(4, 0));
    const DiceRecord& die = diceRecords[4];
    EXPECT_EQ(die.timer, t.v);
    Steps(t.v / 2);
    EXPECT_EQ(die.state, kDieSinkEarly);
    // The first step still uses the full timer, so after v / 2 steps the height comes from v / 2 +
    // 1 frames left: 500 - 121 * 1000 / 240 = -4.17 with normal timings.
    EXPECT_NEAR(die.position[1], 500.0f - (t.v / 2 + 1) * 1000.0f / t.v, 0.01f);
    Steps(1);
    EXPECT_EQ(die.state, kDieSinkLate);
    // This makes v steps in total, and one frame's share of the way, 1000 / v, is still left. The
    // die goes on step v + 1.
    Steps(t.v / 2 - 1);
    EXPECT_NEAR(die.position[1], 500.0f - 1000.0f / t.v, 0.01f) << "sunk linearly over V frames";
    EXPECT_EQ(die.state, kDieSinkLate);
    Steps(1);
    EXPECT_EQ(die.state, kDieEmpty);
    EXPECT_EQ(fieldCells[2][2].die, kNoDie);
    EXPECT_EQ(CallsNamed("smoke").size(), 1u);
    EXPECT_EQ(CallsNamed("se").back().a, 18);
  }
}

TEST(Dice, RelinkedDieGainsTimeUpToV) {
  for (const TimingCase& t : kTimings) {
    FieldTestReset({});
    if (t.slow) SetSlow();
    // E, the time that one more link adds to a die already sinking.
    const int e = t.slow ? 70 : 35;
    DicePlace(0, 2, 2, 0x312, 0);
    DiceJoinVanish(0, 0);
    // Ten frames leave 230 of 240. Adding 35 would give 265, so the cap at V becomes visible; a
    // link right after the first could not tell a cap from no gain.
    Steps(10);
    EXPECT_TRUE(DiceJoinVanish(0, 0));
    EXPECT_EQ(diceRecords[0].timer, t.v) << "capped at V";
    // A timer set by hand just below half lets the gain cross the middle: 110 + 35 = 145 is above
    // 120, so the late state has to turn back into the early one.
    diceRecords[0].timer = t.v / 2 - 10;
    diceRecords[0].state = kDieSinkLate;
    EXPECT_TRUE(DiceJoinVanish(0, 0));
    EXPECT_EQ(diceRecords[0].timer, t.v / 2 - 10 + e);
    EXPECT_EQ(diceRecords[0].state, kDieSinkEarly) << "back above half time";
    // Three joins give chain 3; the one whose time was capped counts as well.
    EXPECT_EQ(diceRecords[0].chain, 3);
  }
}

TEST(Dice, RisingDieLinkedLateSinksScaled) {
  FieldTestReset({});
  DiceTryPlace(0, 2, 2, 0x312, 0);
  diceRecords[0].state = kDieRiseLate;
  diceRecords[0].timer = 30;
  EXPECT_FALSE(DiceJoinVanish(0, 1));
  EXPECT_EQ(diceRecords[0].state, kDieSinkEarly);
  // 150 is 30 times 5, the whole part of V / U = 240 / 45; an unrounded ratio would have given
  // 160.
  EXPECT_EQ(diceRecords[0].timer, 150);
  EXPECT_EQ(walkers[1].vanished, 1);
  // The counters are indexed by face minus one, so the 3 on top of 0x312 lands in slot 2.
  EXPECT_EQ(walkers[1].vanishedFace[2], 1);
}

TEST(Dice, HappyOneClearsAfterH) {
  for (const TimingCase& t : kTimings) {
    FieldTestReset({});
    if (t.slow) SetSlow();
    DicePlace(0, 2, 2, 0x123, 0);
    EXPECT_EQ(HappyOneVanish(3), 1);
    // The die is still there after H frames and goes on the next one, which is step 61 with normal
    // timings.
    Steps(t.h);
    EXPECT_EQ(diceRecords[0].state, kDieHappy);
    Steps(1);
    EXPECT_EQ(diceRecords[0].state, kDieEmpty);
    EXPECT_EQ(fieldCells[2][2].die, kNoDie);
  }
}

// Seven frames at 130 units cover 910 and the eighth makes 1040, past the 1000 of a cell, hence 1
// + 6 steps still rolling and one more to land.
TEST(Dice, RollAtSpeed130MarksArrivalAtOneAndLandsAtEight) {
  FieldTestReset({});
  PutWalker(0, 6, 6);
  DicePlace(0, 2, 2, 0x645, 0);
  DiceRollStart(0, 0, 2);
  EXPECT_EQ(CellType(2, 2), kCellLeaving);
  EXPECT_EQ(CellType(3, 2), kCellArriving);
  Steps(1);
  // The arrival bits sit above the cell type, from bit 8 up, and hold the same number as the
  // roll's direction.
  EXPECT_EQ((fieldCells[3][2].flags & kCellArrivalMask) >> 8, 2);
  Steps(6);
  EXPECT_EQ(diceRecords[0].state, kDieRolling);
  Steps(1);
  EXPECT_EQ(diceRecords[0].state, kDieStanding);
  EXPECT_EQ(diceRecords[0].code, nextState(0x645, 2));
  EXPECT_EQ(fieldCells[3][2].die, 0);
  // Comparing the whole word shows that both the cell type and the arrival mark were taken back,
  // which CellType alone would not.
  EXPECT_EQ(fieldCells[3][2].flags, 0);
  EXPECT_EQ(fieldCells[2][2].die, kNoDie);
  EXPECT_EQ(CallsNamed("se").back().a, 14);
}

TEST(Dice, RollTurnedBackLandsHomeResolvesLinksCostsNoStep) {
  FieldTestReset({.modeKind = kFieldPuzzle});
  PuzzleSetStart(5, 5, 7);
  // No PutWalker here, so the speed that the roll depends on is set by hand.
  walkers[0].speed = 130;
  DicePlace(0, 2, 2, 0x214, 0);
  DicePlace(1, 2, 3, 0x231, 0);  // a 2 beside it: the pair links when the roll ends at home
  DiceRollStart(0, 0, 2);
  Steps(3);
  DiceRollReverse(0);
  // Three frames back undo the 3 * 130 = 390 units rolled so far, so the die is home again without
  // having reached the next cell.
  Steps(3);
  EXPECT_EQ(diceRecords[0].cellX, 2);
  EXPECT_EQ(diceRecords[0].code, 0x214);
  EXPECT_EQ(fieldCells[2][2].die, 0);
  EXPECT_EQ(CellType(3, 2), kCellFree);
  EXPECT_EQ(diceRecords[0].state, kDieSinkEarly) << "the link ran at home";
  EXPECT_EQ(walkers[0].stepsLeft, 7);
}

// A die pushed by no walker moves at the field's own walker speed, costs no PUZZLE step, and on
// landing reads no walker's record: it forms no group for anyone, even beside its own face.
TEST(Dice, RollByNoWalkerTakesTheFieldSpeedAndLinksForNoOne) {
  for (const int mover : {kNoWalker, 0}) {
    FieldTestReset({.modeKind = kFieldPuzzle});
    PuzzleSetStart(5, 5, 7);
    walkers[0].speed = 130;          // 8 frames a cell
    fieldContext.walkerSpeed = 250;  // 4 frames a cell
    DicePlace(0, 2, 2, 0x645, 0);    // rolls east onto a 2
    DicePlace(1, 3, 3, 0x246, 0);    // a 2 beside the landing cell
    DiceRollStart(0, mover, 2);
    // Four frames at 250 cover exactly 1000 units and the die still counts as rolling, so it lands
    // on the fifth. At 130 it lands on the eighth.
    const int frames = mover == kNoWalker ? 4 : 7;
    Steps(frames);
    EXPECT_EQ(diceRecords[0].state, kDieRolling) << mover;
    Steps(1);
    EXPECT_EQ(diceRecords[0].cellX, 3) << "landed after " << frames + 1 << " frames; mover " << mover;
    EXPECT_EQ(diceRecords[0].mover, mover);
    if (mover == 0) {
      EXPECT_EQ(diceRecords[0].state, kDieSinkEarly) << "the walker's pair of 2s links";
      EXPECT_EQ(walkers[0].vanished, 2);
      // The expectations below hold only for the roll without a walker.
      continue;
    }
    EXPECT_EQ(walkers[0].stepsLeft, 7) << "no walker's step";
    EXPECT_EQ(diceRecords[0].state, kDieStanding) << "no link without a walker";
    EXPECT_EQ(diceRecords[1].state, kDieStanding);
    EXPECT_EQ(diceRecords[0].linkOwner, kNoWalker);
    EXPECT_EQ(walkers[0].vanished, 0);
    EXPECT_EQ(CallCount("spark") + CallCount("scorePopup"), 0);
  }
}

TEST(Dice, RollOntoSinkingDieCrushesItOntoRisingDieSwapsIt) {
  FieldTestReset({.modeKind = kFieldWars});
  PutWalker(0, 6, 6);
  DicePlace(0, 2, 2, 0x645, 0);
  DicePlace(1, 3, 2, 0x312, 0);
  DiceJoinVanish(1, 0);
  diceRecords[1].state = kDieSinkLate;
  // With 100 frames left the sinking die would outlast the roll's 8, so it is the landing that
  // empties record 1 and not its own timer.
  diceRecords[1].timer = 100;
  DiceRollStart(0, 0, 2);
  Steps(8);
  EXPECT_EQ(diceRecords[1].state, kDieEmpty);
  EXPECT_EQ(fieldCells[3][2].die, 0);
  ASSERT_EQ(CallCount("attackFromDie"), 1);
  EXPECT_EQ(CallsNamed("attackFromDie")[0].a, 1);

  FieldTestReset({});
  PutWalker(0, 6, 6);
  DicePlace(0, 2, 2, 0x645, 0);
  DiceTryPlace(1, 3, 2, 0x312, 0);
  DiceRollStart(0, 0, 2);
  for (int i = 0; i < 8; ++i) DiceUpdateAll();
  EXPECT_EQ(fieldCells[3][2].die, 0);
  // The rising die moves to the cell that the roller left. The cell's die number, the record's
  // cellX and its world position (2 * 1000 + 500 = 2500) have to change together.
  EXPECT_EQ(fieldCells[2][2].die, 1);
  EXPECT_EQ(diceRecords[1].cellX, 2);
  EXPECT_EQ(diceRecords[1].position[0], 2500.0f);
  // Eight frames are well within the wait of 25 before the rise, so the swapped die is still in
  // its first state.
  EXPECT_EQ(diceRecords[1].state, kDieRiseEarly);
  EXPECT_EQ(CellType(2, 2), kCellFree);
}

TEST(Dice, KindTwoSlidePassesToTheRow) {
  struct Case {
    int rowLength;
    int slidesOn;  // record that takes the slide
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}}) {
    FieldTestReset({.modeKind = kFieldPuzzle});
    PutWalker(0, 7, 7);
    DicePlace(0, 1, 3, 0x645, 2);
    // The row begins at x = 3, leaving just x = 2 free for record 0 to slide into.
    for (int i = 1; i <= c.rowLength; ++i) DicePlace(i, 2 + i, 3, 0x312, 2);
    DiceSlideStart(0, 0, 2);
    Steps(8);
    EXPECT_EQ(diceRecords[0].state, kDieStanding);
    EXPECT_EQ(diceRecords[0].cellX, 2) << "stops before the row";
    // The far end of the row takes the slide. With dice at x = 3 and 4, record 2 moves on and
    // record 1 between them stays where it is.
    for (int i = 1; i <= c.rowLength; ++i)
      EXPECT_EQ(diceRecords[i].state, i == c.slidesOn ? kDieSliding : kDieStanding) << "row " << c.rowLength;
  }
}

TEST(Dice, KindTwoSlidesOnAcrossFreeCells) {
  FieldTestReset({.modeKind = kFieldPuzzle});
  PutWalker(0, 7, 7);
  DicePlace(0, 1, 3, 0x645, 2);
  DiceSlideStart(0, 0, 2);
  // Six cells at 8 frames each take 48 frames; the remaining 12 show that the die stays at the
  // edge.
  for (int i = 0; i < 60; ++i) DiceUpdateAll();
  EXPECT_EQ(diceRecords[0].cellX, 7) << "slides to the field's edge";
  EXPECT_EQ(diceRecords[0].state, kDieStanding);
}

TEST(Dice, KindTwoThatLinksOnLandingSinksInPlace) {
  FieldTestReset({.modeKind = kFieldPuzzle});
  PutWalker(0, 7, 7);
  DicePlace(0, 1, 3, 0x214, 2);
  DicePlace(1, 2, 4, 0x231, 0);  // a 2 beside the landing cell
  DiceSlideStart(0, 0, 2);
  Steps(8);
  EXPECT_EQ(diceRecords[0].cellX, 2);
  EXPECT_EQ(diceRecords[0].state, kDieSinkEarly);
  // A slide that went on would have marked (3, 3) as its target, so a free cell shows that the
  // link was settled before the next move.
  EXPECT_EQ(CellType(3, 3), kCellFree);
}

TEST(Dice, KindFourNeverMoves) {
  FieldTestReset({});
  PutWalker(0, 2, 2);
  DicePlace(0, 2, 2, 0x645, 4);
  DiceRollStart(0, 0, 2);
  // Neither start may leave a trace: the state stays standing and the target cell is not marked as
  // arriving.
  DiceSlideStart(0, 0, 2);
  EXPECT_EQ(diceRecords[0].state, kDieStanding);
  EXPECT_EQ(CellType(3, 2), kCellFree);
}

TEST(Dice, StartDicePerMode) {
  struct Case {
    int modeKind, limited, manualPage;
    std::vector<std::pair<int, int>> fixed;  // cells of records 0, 1, ...
  };
  const Case cases[] = {
      {kFieldTrial, 1, 0, {{4, 4}}},
      {kFieldTrial, 0, 0, {{3, 3}, {5, 5}}},
      {kFieldBattle, 0, 0, {{3, 3}, {6, 6}}},
  };
  for (const Case& c : cases) {
    FieldTestReset({.modeKind = c.modeKind, .records = 67, .startDice = 9});
    // TRIAL puts one die in the centre when limited is set and two off the centre otherwise, so
    // this has to be set after the reset and before DiceInitAll.
    fieldContext.limited = c.limited;
    // The dice after the fixed ones go to random cells; the seed makes a failure repeatable.
    RandomSeed(5);
    DiceInitAll();
    for (std::size_t i = 0; i < c.fixed.size(); ++i) {
      EXPECT_EQ(diceRecords[i].cellX, c.fixed[i].first);
      EXPECT_EQ(diceRecords[i].cellY, c.fixed[i].second);
    }
    EXPECT_EQ(DiceCountState(kDieStanding), 9);
    // A cell names one record, so nine matches also prove that no two dice share a cell.
    for (int n = 0; n < 9; ++n) EXPECT_EQ(fieldCells[diceRecords[n].cellX][diceRecords[n].cellY].die, n);
  }
  FieldTestReset({.modeKind = kFieldManual, .width = 10, .height = 10, .records = 51});
  fieldContext.manualPage = 6;
  DiceInitAll();
  EXPECT_EQ(DiceCountState(kDieStanding), 20);
  EXPECT_EQ(diceRecords[0].code, 0x653);
  EXPECT_EQ(fieldCells[3][3].die, 0);
  fieldContext.manualPage = 7;
  // Page 7 is laid out on the same context, without a harness reset, so the cells that page 6
  // filled have to be emptied first.
  FieldReset();
  DiceInitAll();
  EXPECT_EQ(DiceCountState(kDieStanding), 30);
  EXPECT_EQ(fieldCells[10][3].die, 29);
  EXPECT_EQ(diceRecords[29].code, 0x123);
}

TEST(Dice, StartCountAboveTheFreeCellsStops) {
  // With 100 records for the 80 dice asked for, the 25 cells are the limit. The placing has to end
  // once no cell is free, not go on searching.
  FieldTestReset({.width = 5, .height = 5, .records = 100, .startDice = 80});
  DiceInitAll();
  EXPECT_EQ(DiceCountState(kDieStanding), 25);
}

TEST(Dice, LastRecordSteppedIsZero) {
  FieldTestReset({});
  for (int n : {0, 2, 5}) {
    DicePlace(n, 1 + n, 1, 0x312, 0);
    diceRecords[n].state = kDieSinkLate;
    // A late sinking die with timer 0 ends in the next update and leaves one smoke call, so the
    // order of those calls reveals the order of stepping: from the highest record down to 0.
    diceRecords[n].timer = 0;
  }
  DiceUpdateAll();
  const std::vector<HookCall> smoke = CallsNamed("smoke");
  ASSERT_EQ(smoke.size(), 3u);
  EXPECT_EQ(smoke[0].a, 5);
  EXPECT_EQ(smoke[2].a, 0);
}

TEST(Dice, LookupsStayInsideTheTable) {
  FieldTestReset({});
  // kNoDie is itself an index into the table, of a record that reads as empty. Lookups with
  // numbers outside the table end there too, so the result is always a real record.
  EXPECT_EQ(&DieRecord(kNoDie), &diceRecords[kNoDie]);
  EXPECT_EQ(&DieRecord(-3), &diceRecords[kNoDie]);
  EXPECT_EQ(&DieRecord(4000), &diceRecords[kNoDie]);
  EXPECT_EQ(DieRecord(kNoDie).state, kDieEmpty);
  EXPECT_EQ(CellType(-1, 5), kCellWall);
  EXPECT_EQ(CellType(12, 5), kCellWall);
  EXPECT_EQ(CellAt(40, 2).die, kNoDie);
  EXPECT_EQ(DiceAlloc(0, 0, 0x123, 0), kNoDie) << "a wall cell takes no die";
  // A configured count above the table size is cut to kDiceRecords, which keeps loops up to
  // DiceUsed() inside the array.
  fieldContext.diceRecords = 1000;
  EXPECT_EQ(DiceUsed(), kDiceRecords);
}

TEST(Dice, SpeedZeroStillEndsTheMove) {
  FieldTestReset({});
  PutWalker(0, 6, 6);
  walkers[0].speed = 0;
  DicePlace(0, 2, 2, 0x645, 0);
  DiceRollStart(0, 0, 2);
  // Even one unit per frame would cross the cell in 1000 frames, so 1001 allows for that and a
  // landing frame. A speed of 0 taken literally would never finish.
  Steps(1001);
  EXPECT_EQ(diceRecords[0].state, kDieStanding);
  EXPECT_EQ(diceRecords[0].cellX, 3);
}

}  // namespace
