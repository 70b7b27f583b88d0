// The general brain on small open fields: condition words, step types, the ring scan and its
// urgency, the scorer, direction order and paths, and the executor's aborts.
#include <tuple>

#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/npc/tests/npc_field.h"

namespace {

using NpcBrain = NpcField;

// The low bits of a word choose the kind, and the cell, count or value it is tested against sits
// in the bytes above. Each kind appears with a matching and a failing argument where it takes one.
// Kinds past the last known one, 12 and 0x7f here, are false, so their negation is true.
TEST_F(NpcBrain, ConditionKindsNegationAndUnknownKinds) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  Place(1, 1, 6, 5);  // an opponent (no team battle)
  FieldMapSetAttr(3, 3, CELL_ITEM);
  FieldMapSetAttr(3, 4, CELL_BOMB);
  FieldMapSetAttr(3, 5, CELL_SOFT);
  FieldMapSetCurLayer(2, 2, 95);
  FieldMapSelectLayer(0, 0, 0);
  FieldMapSetCurLayer(2, 2, 95);
  // 95 and 96 sit on either side of the limit for kind 5: (2, 2) must fail and (2, 3) must hold.
  FieldMapSetCurLayer(2, 3, 96);
  npc.chara->action = 7;
  const std::tuple<std::uint32_t, bool> cases[] = {
      {NpcCond(0), false}, {NpcCond(1), true},
      {NpcCond(3, 5, 5), true}, {NpcCond(3, 5, 6), false},
      {NpcCond(4, 5, 5), true}, {NpcCond(5, 2, 2), false}, {NpcCond(5, 2, 3), true},
      {NpcCond(6, 6, 5), true}, {NpcCond(6, 5, 5), false},  // the own slot does not count
      {NpcCond(7, 6, 5), true},  // outside team battle every slot has team 0, the own team
      {NpcCond(8, 3, 3), true}, {NpcCond(8, 3, 4), false},
      {NpcCond(9, 3, 4), true}, {NpcCond(9, 3, 3), false},
      {NpcCond(10, 3, 5), true}, {NpcCond(10, 3, 4), false},
      {NpcCond(11, 7), true}, {NpcCond(11, 8), false},
      {NpcCond(12), false}, {NpcCond(0x7f), false},
      {NpcCond(1) | kNpcCondNegate, false}, {NpcCond(0) | kNpcCondNegate, true},
      {NpcCond(12) | kNpcCondNegate, true}, {NpcCond(9, 3, 3) | kNpcCondNegate, true},
  };
  for (const auto& [word, expected] : cases) {
    // NpcCondition takes the word by reference and may write to it, so the constant table entry is
    // copied first.
    std::uint32_t w = word;
    EXPECT_EQ(NpcCondition(npc, w), expected) << std::hex << word;
  }
}

// The count sits above the low byte and drops by one on each false answer, in the caller's own
// word. A count of 3 thus gives three false answers, leaving 2, 1 and 0, and is true on the fourth
// call.
TEST_F(NpcBrain, CountConditionRunsOutAndWritesBack) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  std::uint32_t word = 2 + 256 * 3;
  for (const std::uint32_t left : {2u, 1u, 0u}) {
    EXPECT_FALSE(NpcCondition(npc, word));
    EXPECT_EQ(word, 2 + 256 * left);
  }
  EXPECT_TRUE(NpcCondition(npc, word));
}

// Each axis is tried alone with the other at zero, so a check that forgot one axis or one sign
// would fail. The last offset that still counts as centred is 511 either way; 512 is out.
TEST_F(NpcBrain, CentredConditionEdgesAt511) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  for (const auto& [offset, expected] : {std::pair{511, true}, {-511, true}, {512, false}, {-512, false}})
    for (const bool alongX : {true, false}) {
      Offset(npc, 5, 5, alongX ? offset : 0, alongX ? 0 : offset);
      std::uint32_t word = NpcCond(4, 5, 5);
      EXPECT_EQ(NpcCondition(npc, word), expected) << offset << (alongX ? " x" : " y");
    }
}

struct StepCase {
  int action, arg, chara;
  bool bombHere, button;  // a bomb on the own cell; the button may be used
  int mode;
  // When this is false only the return value is compared, so the dir and buttons of a refused row
  // carry no meaning.
  bool ok;
  std::uint16_t dir, buttons;
};

// Direction n goes into the pad as bit 1 << n, so direction 3 is 0x8. Type 16 uses the direction
// together with a button chosen by the mode: 0x20 in mode 2, 0x800 in mode 3 and 0x10 in mode 0.
TEST_F(NpcBrain, StepTypesWriteThePadOrFail) {
  const StepCase cases[] = {
      {2, -1, 0, false, true, 0, true, 0x10, 0x40},    {2, -1, 0, true, true, 0, false, 0, 0},
      {4, -1, 0, true, true, 0, true, 0, 0x10},     {4, -1, 0, false, true, 0, false, 0, 0},
      {5, 3, 0, false, true, 0, true, 0x8 | 0x40, 0},
      {6, 2, 0, false, true, 0, true, 0x4 | 0x20, 0x40}, {6, 2, 0, false, false, 0, false, 0, 0x40},
      {6, -1, 19, false, true, 0, true, 0x20, 0x20},
      {8, 1, 0, false, true, 0, true, 0, 0},
      {12, 0, 0, false, true, 0, true, 0x1 | 0x400, 0x40}, {12, 0, 0, false, false, 0, false, 0, 0x40},
      {13, 1, 0, false, true, 0, true, 0x2 | 0x800, 0x40}, {13, 1, 0, false, false, 0, false, 0, 0x40},
      {14, 2, 0, false, true, 0, true, 0x4, 0x10},
      {16, 3, 0, false, true, 2, true, 0x8, 0x20}, {16, 3, 0, false, true, 3, true, 0x8, 0x800},
      {16, 3, 0, false, true, 0, true, 0x8, 0x10},
      {17, 0, 0, false, true, 0, true, 0x1, 0},
  };
  for (const StepCase& c : cases) {
    Open(11, 9);
    BtlNpc& npc = Npc(0, c.chara, 5, 5);
    if (c.bombHere) FieldMapSetAttr(5, 5, CELL_BOMB);
    if (!c.button) BtlPsSetSkill(0, 1);  // a skill running holds the button
    npc.mode = std::uint8_t(c.mode);
    // A button is already set before the step runs, which shows what each type does with it: type
    // 2 leaves 0x40 alone, type 4 replaces it with 0x10, and type 5 moves it into padDir and
    // clears padButtons.
    npc.padButtons = 0x40;
    NpcStep step{1, std::uint8_t(c.action), std::int8_t(c.arg), 0};
    const bool ok = NpcStepRun(npc, step);
    EXPECT_EQ(ok, c.ok) << "step " << c.action;
    if (ok) {
      EXPECT_EQ(npc.padDir, c.dir) << "step " << c.action;
      EXPECT_EQ(npc.padButtons, c.buttons) << "step " << c.action;
    }
    // Each row needs a fresh field, so the fixture is closed by hand here. GoogleTest calls
    // TearDown again after the body, so it has to bear a second call in a row.
    TearDown();
  }
}

// The timers are the values on both sides of each change: 241 still gives type 2, 240 down to 121
// gives type 3, and 120 gives type 8.
TEST_F(NpcBrain, BombStepSetsCharacter29sBombTypeByModeTimer) {
  for (const auto& [timer, type] : {std::pair{241, 2}, {240, 3}, {121, 3}, {120, 8}}) {
    Open(11, 9);
    BtlNpc& npc = Npc(0, 29, 5, 5);
    npc.modeTimer = timer;
    NpcStep step{1, 2, -1, 0};
    ASSERT_TRUE(NpcStepRun(npc, step));
    EXPECT_EQ(npc.chara->chara.specialBomb, type) << timer;
    TearDown();
  }
}

TEST_F(NpcBrain, MashHoldsLevelWaitPlusOneToThreeAndToggles) {
  Open(11, 9);
  BtlNpc& npc = Npc(0, 0, 5, 5, 2);  // level byte 3 is 5
  NpcStep step{1, 10, 0, 0};
  int frames = 0, toggles = 0, held = 0;
  std::uint8_t hold = npc.mashHold;
  for (; toggles < 40; ++frames) {
    NpcStepRun(npc, step);
    EXPECT_EQ(npc.padDir, npc.mashHold ? 0x10 : 0);
    if (npc.mashHold != hold) {
      // The stretch before the first toggle started from the record's initial hold and not from a
      // toggle, so its length is not checked.
      if (toggles > 0) {
        // The count includes the toggling frame itself: a wait of 5, a draw of 1 to 3 and that one
        // frame make a stretch of 7 to 9 frames.
        EXPECT_GE(held, 5 + 1 + 1);
        EXPECT_LE(held, 5 + 3 + 1);
      }
      ++toggles;
      held = 0;
      hold = npc.mashHold;
    }
    ++held;
  }
}

// Rings are diamonds: ring r holds the 4 * r cells whose column and row distances add up to r, so
// radius 2 gives 1 + 4 + 8 = 13 candidates. With scanDir 0 each ring starts straight below the
// centre and goes on by left, up and right. Candidate order matters because the pick settles ties
// by it.
TEST_F(NpcBrain, RingScanVisitsRingsInOrderFromScanDir) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  npc.scanDir = 0;
  npc.scanRadius = 2;
  NpcRingScan(npc);
  const std::pair<int, int> expected[] = {{5, 5}, {5, 6}, {4, 5}, {5, 4}, {6, 5}, {5, 7}, {4, 6},
                                          {3, 5}, {4, 4}, {5, 3}, {6, 4}, {7, 5}, {6, 6}};
  ASSERT_EQ(npc.candidateCount, std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(npc.candidates[i].x, expected[i].first) << i;
    EXPECT_EQ(npc.candidates[i].y, expected[i].second) << i;
    EXPECT_EQ(npc.candidates[i].ring, i == 0 ? 0 : i < 5 ? 1 : 2);
  }
}

// Of the 13 cells within radius 2 of (2, 5), six drop out: (0, 5) on the border, (2, 6), (1, 4),
// (2, 4) and (3, 5) by their own attributes, and (4, 5), which is open itself but has all four
// sides blocked. (2, 7) stays although the soft block lies between it and the player, so a
// candidate is not yet known to be reachable.
TEST_F(NpcBrain, RingScanLeavesOutBorderBlockedAndWalledInCells) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 2, 5);
  FieldMapSetAttr(2, 6, CELL_SOFT);
  FieldMapSetAttr(1, 4, CELL_PBWARN);
  FieldMapSetAttr(2, 4, CELL_WALL);
  // (4, 5) walled on four sides.
  for (const auto& [x, y] : {std::pair{5, 5}, {4, 4}, {4, 6}, {3, 5}}) FieldMapSetAttr(unsigned(x), unsigned(y), CELL_HARD);
  npc.scanDir = 0;
  npc.scanRadius = 2;
  NpcRingScan(npc);
  for (int i = 0; i < npc.candidateCount; ++i) {
    const NpcCandidate& c = npc.candidates[i];
    EXPECT_GT(c.x, 0);
    EXPECT_FALSE(FieldMapGetAttr(c.x, c.y) & 0x1171000u) << int(c.x) << "," << int(c.y);
    EXPECT_NE(c.walls, 15);
  }
  EXPECT_EQ(npc.candidateCount, 7);  // (2, 5), (1, 5), (2, 7), (1, 6), (2, 3), (3, 4), (3, 6)
  for (const auto& [x, y] : {std::pair{2, 6}, {3, 5}, {2, 4}, {4, 5}, {0, 5}, {1, 4}})
    for (int i = 0; i < npc.candidateCount; ++i)
      EXPECT_FALSE(npc.candidates[i].x == x && npc.candidates[i].y == y) << x << "," << y;
}

// The cell is in ring 2, where the margin works out at 48. Danger 100 leaves 52 and gives 255 - 52
// = 203, 49 leaves 1 and gives 254, and 48 or less stops at 255. Danger 255 is a case of its own:
// it gives 0, not the 48 the subtraction would yield.
TEST_F(NpcBrain, UrgencyFromDangerLessTheRingMargin) {
  for (const auto& [danger, urgency] : {std::pair{255, 0}, {100, 203}, {40, 255}, {48, 255}, {49, 254}}) {
    Open(11, 11);
    BtlNpc& npc = Npc(0, 0, 5, 5);
    FieldMapSelectLayer(0, 0, 0);
    FieldMapSetCurLayer(5, 7, danger);
    npc.scanDir = 0;
    npc.scanRadius = 2;
    NpcRingScan(npc);
    // With scanDir 0, index 5 is the first cell of ring 2, straight below the player; the test
    // depends on that scan order.
    ASSERT_EQ(npc.candidates[5].x, 5);
    ASSERT_EQ(npc.candidates[5].y, 7);
    EXPECT_EQ(npc.candidates[5].urgency, urgency) << danger;
    TearDown();
  }
}

// One candidate is scored at all four levels, and the result changes only between levels 1 and 2,
// by 64.
TEST_F(NpcBrain, ScorerOrdersUrgencyPredictionRingAndShape) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  const NpcCandidate c{0, 2, 3, 3, 0, 7};
  for (const auto& [level, score] : {std::pair{0, 11328}, {1, 11328}, {2, 11392}, {3, 11392}}) {
    npc.level = std::uint8_t(level);
    RandAhead(4, 0);
    EXPECT_EQ(NpcGeneralScore(npc, c), score) << level;
  }
}

TEST_F(NpcBrain, PickTakesTheLowestScoreAndTheEarlierOnTies) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  npc.candidateCount = 4;
  const int scores[] = {30, 10, 10, -1};
  // The index is stored twice: in urgency, where the scorer below uses it to look up the score,
  // and in x, which tells the checks which candidate was returned.
  for (int i = 0; i < 4; ++i) npc.candidates[i] = {0, 0, std::uint8_t(i), 0, std::uint8_t(i), 0};
  static const int* table = scores;
  npc.scorer = [](BtlNpc&, const NpcCandidate& c) { return table[c.urgency]; };
  EXPECT_EQ(NpcPick(npc)->x, 1);
  EXPECT_EQ(npc.candidates[3].used, 1);  // a negative score rejects
  EXPECT_EQ(NpcPick(npc)->x, 2);
  EXPECT_EQ(NpcPick(npc)->x, 0);
  // Each call takes its winner out of later picks, so after 1, 2 and 0 only the rejected candidate
  // is left and the result is null.
  EXPECT_EQ(NpcPick(npc), nullptr);
}

// The order is the longer axis towards the goal, the shorter axis towards it, the shorter axis
// away, then the longer axis away. From (5, 5) to (8, 4) that is right 3, up 2, down 0, left 1.
// With no distance on the shorter axis, left comes before right or down before up is not tested;
// on the goal itself there is no order and the call returns false.
TEST_F(NpcBrain, DirectionOrderTowardsTheGoal) {
  int order[4];
  ASSERT_TRUE(NpcDirOrder(5, 5, 8, 4, order));
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{3, 2, 0, 1}));
  ASSERT_TRUE(NpcDirOrder(5, 5, 5, 9, order));
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{0, 1, 3, 2}));
  ASSERT_TRUE(NpcDirOrder(5, 5, 2, 7, order));
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{1, 0, 2, 3}));
  EXPECT_FALSE(NpcDirOrder(5, 5, 5, 5, order));
}

// Prepares a record for NpcBuildPath, which appends to the queue, so the step count has to go back
// to zero first. pathFlags is left as the last build set it, which lets a test see that the next
// build clears it.
BtlNpc& Goal(BtlNpc& npc, int x, int y) {
  npc.goal = {0, 0, std::uint8_t(x), std::uint8_t(y), 0, 0};
  npc.planKind = kNpcPlanGeneral;
  npc.stepCount = 0;
  return npc;
}

TEST_F(NpcBrain, PathGoesRoundObstaclesAndQueuesCentredMoves) {
  Open(13, 11);
  BtlNpc& npc = Goal(Npc(0, 0, 3, 5), 6, 5);
  FieldMapSetAttr(4, 5, CELL_BOMB);
  ASSERT_TRUE(NpcBuildPath(npc));
  ASSERT_EQ(npc.pathLength, 5);  // round the bomb: down, right, right, right, up
  EXPECT_EQ(npc.stepCount, 5);
  int x = 3, y = 5;
  for (int i = 0; i < npc.pathLength; ++i) {
    const NpcStep& s = npc.steps[i];
    EXPECT_EQ(s.action, 1);
    x += kBtlDirSteps[s.arg].col;
    y += kBtlDirSteps[s.arg].row;
    // Each move lasts until the player is centred on the cell it enters, so the next turn starts
    // from a cell's middle.
    EXPECT_EQ(s.until, NpcCond(4, x, y));
    EXPECT_FALSE(FieldMapGetAttr(unsigned(x), unsigned(y)) & 0x131800u);
  }
  EXPECT_EQ(std::pair(x, y), std::pair(6, 5));
  EXPECT_EQ(std::pair(int(npc.goalX), int(npc.goalY)), std::pair(6, 5));
}

// Ten cell contents are tried on the goal. A CELL_WALL cell can be entered moving down from row 4
// but not moving up from row 6, and items 9 and 14 block the path where item 0 does not.
TEST_F(NpcBrain, PathRefusesBlockedCellsSkullsAndOneWayCellsButDownwards) {
  struct Case {
    std::uint32_t bits;
    int item;
    int fromY;  // the goal (5, 5) entered from above (fromY 4) or from below (fromY 6)
    bool found;
  };
  const Case cases[] = {
      {CELL_SOFT, -1, 4, false}, {CELL_HARD, -1, 4, false}, {CELL_PBLOCK, -1, 4, false},
      {CELL_NOWALK, -1, 4, false}, {CELL_BOMB, -1, 4, false}, {CELL_WALL, -1, 4, true},
      {CELL_WALL, -1, 6, false}, {CELL_ITEM, 9, 4, false}, {CELL_ITEM, 14, 4, false}, {CELL_ITEM, 0, 4, true},
  };
  for (const Case& c : cases) {
    Open(11, 11);
    // A corridor x = 5 with walls either side: the goal can only be entered along it.
    for (int y = 1; y <= 9; ++y)
      for (const int x : {4, 6}) FieldMapSetAttr(unsigned(x), unsigned(y), CELL_HARD);
    BtlNpc& npc = Goal(Npc(0, 0, 5, c.fromY), 5, 5);
    BtlItemCreatePool();
    if (c.item >= 0) BtlItemEntry(5, 5, c.item, kItemEntryAppear, 0);
    // A cell without an item reports -1, the same value the table uses for no item, so one check
    // serves both sorts of row.
    ASSERT_EQ(BtlItemGetKind(5, 5), c.item);
    FieldMapSetAttr(5, 5, c.bits);
    EXPECT_EQ(NpcBuildPath(npc), c.found) << std::hex << c.bits << " item " << c.item << " from " << c.fromY;
    BtlItemDeletePool();
    TearDown();
  }
}

// Column 1 to column 9 is eight moves, the longest path accepted; column 10 needs a ninth. A
// failed build leaves the queue empty rather than holding part of a path.
TEST_F(NpcBrain, PathLongerThanEightCellsIsNotFound) {
  Open(13, 5);
  BtlNpc& npc = Goal(Npc(0, 0, 1, 2), 9, 2);
  ASSERT_TRUE(NpcBuildPath(npc));
  EXPECT_EQ(npc.pathLength, 8);
  Goal(npc, 10, 2);
  EXPECT_FALSE(NpcBuildPath(npc));
  EXPECT_EQ(npc.stepCount, 0);
}

TEST_F(NpcBrain, GoalOnOwnCellCentresOrQueuesNothing) {
  struct Case {
    int ox, oy, dir;
  };
  // The bounds match the centred condition: at 512 off, one move back towards the middle is
  // queued, for example down (0) when the player is 512 too high. At 511 nothing is queued, and
  // the build still succeeds, so an empty queue is not a failure.
  const Case cases[] = {{0, -512, 0}, {0, 512, 2}, {-512, 0, 3}, {512, 0, 1}, {511, -511, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    Open(11, 11);
    BtlNpc& npc = Goal(Npc(0, 0, 5, 5), 5, 5);
    Offset(npc, 5, 5, c.ox, c.oy);
    ASSERT_TRUE(NpcBuildPath(npc));
    EXPECT_EQ(npc.pathLength, 0);
    if (c.dir < 0) {
      EXPECT_EQ(npc.stepCount, 0) << c.ox << "," << c.oy;
    } else {
      ASSERT_EQ(npc.stepCount, 1) << c.ox << "," << c.oy;
      EXPECT_EQ(npc.steps[0].arg, c.dir);
      EXPECT_EQ(npc.steps[0].until, NpcCond(4, 5, 5));
    }
    TearDown();
  }
}

// The dead-end flag speaks of the path found, not of branches the search gave up.
TEST_F(NpcBrain, DeadEndFlagDescribesTheFoundPathOnly) {
  Open(13, 11);
  // From (3, 5) to (7, 5). The search first tries right: (4, 5), then right (5, 5) is a dead end
  // pocket whose exit is watched; make (6, 5) hard so the search backs out through down.
  BtlNpc& npc = Goal(Npc(0, 0, 3, 5), 6, 7);
  Place(1, 1, 9, 9);
  // Bit 1 stands for slot 1, the opponent placed above, and matches the standing bit 0x2 put on
  // the map below.
  npc.watched = 0x2;
  // Case 1: second cell (4, 6)? Build a dead end at (4, 5): walls up and right, the cell beyond
  // it in direction 3 is (5, 5) which the opponent stands beside.
  FieldMapSetAttr(4, 4, CELL_HARD);
  FieldMapSetAttr(5, 5, CELL_HARD);
  // This closes the last side but one of (4, 5): only the way back to (3, 5) is open, so the
  // search must enter the pocket, give it up and go down instead.
  FieldMapSetAttr(4, 6, CELL_HARD);
  FieldMapSetAttr(5, 4, 0x2);  // the opponent's standing bit next to the pocket's far side
  ASSERT_TRUE(NpcBuildPath(npc));
  EXPECT_EQ(npc.pathFlags, 0) << "the abandoned branch through the pocket must not flag the path";
  // The found path's second cell is a dead end beside the watched opponent: flagged.
  Goal(npc, 4, 5);
  // Starting one cell further left makes (4, 5) the second and last cell of the path, so the same
  // pocket now belongs to the path found. The record's cell is changed along with the position.
  npc.cellX = 2;
  Offset(npc, 2, 5, 0, 0);
  ASSERT_TRUE(NpcBuildPath(npc));
  ASSERT_EQ(npc.pathLength, 2);
  EXPECT_EQ(npc.pathFlags, 1);
  // A new build starts clear.
  Goal(npc, 3, 6);
  ASSERT_TRUE(NpcBuildPath(npc));
  EXPECT_EQ(npc.pathFlags, 0);
}

TEST_F(NpcBrain, QueueRefusesTheThirtyThirdStep) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  for (int i = 0; i < kNpcSteps; ++i) ASSERT_TRUE(NpcAppend(npc, 0, -1, 0));
  EXPECT_FALSE(NpcAppend(npc, 1, 2, 1));
  EXPECT_EQ(npc.stepCount, kNpcSteps);
  // The refused step had action 1, so a 0 here shows that it did not overwrite the last slot.
  EXPECT_EQ(npc.steps[kNpcSteps - 1].action, 0);
}

TEST_F(NpcBrain, FifthBlockedMoveAbortsThePlan) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  FieldMapSetAttr(5, 6, CELL_HARD);
  // A plan check that always holds leaves the blocked moves as the one thing that can end this
  // plan.
  npc.planCheck = NpcCond(1);
  npc.state = kNpcRun;
  NpcAppend(npc, 1, 0, NpcCond(4, 5, 6));
  for (int frame = 1; frame <= 4; ++frame) {
    NpcExecute(npc);
    EXPECT_EQ(npc.state, kNpcRun) << frame;
    EXPECT_EQ(npc.padDir, 1);
  }
  // The four frames before still pressed down into the hard block; the fifth gives up, releases
  // the pad and sets the reaction delay to 60.
  NpcExecute(npc);
  EXPECT_EQ(npc.state, kNpcWait);
  EXPECT_EQ(npc.padDir, 0);
  EXPECT_EQ(npc.reaction, 60);
}

TEST_F(NpcBrain, ExecutorEndsStepsAndAbortsOnPlanCheckOrAllyDown) {
  Open(11, 11);
  BtlNpc& npc = Npc(0, 0, 5, 5);
  npc.state = kNpcRun;
  npc.planKind = kNpcPlanGeneral;
  npc.planCheck = NpcCond(1);
  // A count of 2 keeps this step running for two calls. On the third it ends, and the next step,
  // whose end condition is always true, ends within the same call.
  NpcAppend(npc, 17, 3, 2 + 256 * 2);
  NpcAppend(npc, 17, 1, NpcCond(1));
  for (int frame = 0; frame < 2; ++frame) {
    NpcExecute(npc);
    EXPECT_EQ(npc.padDir, 8);
    // The wait is back at 25 after each executed frame, so it does not run down while a step is
    // active.
    EXPECT_EQ(npc.stepWait, 25);
  }
  NpcExecute(npc);  // both steps end; the queue is done
  EXPECT_EQ(npc.state, kNpcWait);
  // An ally down aborts a general plan even while its check holds.
  npc.state = kNpcRun;
  npc.stepIndex = 0;
  // The count in this word has been used up by the run above. Condition 0 never holds, so the step
  // cannot end by itself and only the flag can stop the plan.
  npc.steps[0].until = 0;
  npc.flags = 4;
  NpcExecute(npc);
  EXPECT_EQ(npc.state, kNpcWait);
  // A false plan check aborts.
  npc.state = kNpcRun;
  // The flag is cleared so that the abort can come only from the plan check.
  npc.flags = 0;
  npc.planCheck = NpcCond(0);
  NpcExecute(npc);
  EXPECT_EQ(npc.state, kNpcWait);
}

// The shape depends on how many sides are blocked and, for two, on how they lie: neighbouring
// bits, with 3 and 0 counted as neighbours, give 2 (mask 9), while bits two apart give 3 (mask 5).
// One side gives 1, three give 4 and all four give 5.
TEST(NpcShapes, BlockedSidesMaskToShape) {
  const int expected[16] = {0, 1, 1, 2, 1, 3, 2, 4, 1, 2, 3, 4, 2, 4, 4, 5};
  for (int mask = 0; mask < 16; ++mask) EXPECT_EQ(NpcShape(mask), expected[mask]) << mask;
}

}  // namespace
