// PUZZLE's rules: the result rule, the day's list, the stage tables and their builders, stages
// played through the real field rules, the stage select's cursor and set switch.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "games/dicer/field/tests/harness.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/puzzle/solver.h"
#include "games/dicer/puzzle/stage_data.h"

namespace {

// Pad bits by direction: 0 is no key, then 1 UP, 2 RIGHT, 3 DOWN, 4 LEFT. The step tables below
// share this numbering, so the three have to keep the same order.
constexpr std::uint32_t kPadBits[5] = {0, 0x10, 0x20, 0x40, 0x80};
// UP raises y, so the rows of the field count upward.
constexpr int kStepX[5] = {0, 0, 1, 0, -1}, kStepY[5] = {0, 1, 0, -1, 0};

// One frame of the bare field, walkers before dice. The round's end test is not part of it, so
// tests that walk by hand call PuzzleRoundCheck themselves.
void Frame() {
  WalkerUpdateAll();
  DiceUpdateAll();
}

bool AnyMoving() { return DiceCountState(kMaskMoving) != 0; }

// Walks walker 0 one cell in a direction; walking off a die rolls it, and the pad is let go once
// the roll has begun so that the walker rides it one cell only. Then the field settles.
void Walk(int direction) {
  // The centre of the target cell in world units, 1000 to a cell: from cell 4 to the LEFT it is 3
  // * 1000 + 500 = 3500. The field's y runs along position[2].
  const float tx = (walkers[0].cellX + kStepX[direction]) * 1000.0f + 500.0f;
  const float tz = (walkers[0].cellY + kStepY[direction]) * 1000.0f + 500.0f;
  // Ends when a die starts to roll or the centre is reached. The limit of 30 frames keeps a walk
  // against a wall from looping for ever.
  for (int f = 0; f < 30 && !AnyMoving(); ++f) {
    // Only the distance along the walk counts: a ride leaves the walker off the cell's centre.
    const float left = kStepX[direction] != 0 ? std::fabs(walkers[0].position[0] - tx)
                                              : std::fabs(walkers[0].position[2] - tz);
    // Closer than half a frame's stride is as near as the walker gets; one more frame would carry
    // it past the centre.
    if (left < kPuzzleWalkerSpeed / 2.0f) break;
    fieldContext.padHeld[0] = kPadBits[direction];
    Frame();
  }
  fieldContext.padHeld[0] = 0;
  for (int f = 0; f < 30 && AnyMoving(); ++f) Frame();
}

// Gives an empty field and a fresh puzzle state, with no stored results, on which one of the stage
// builders then has to run.
void StartRound() {
  FieldTestReset({.modeKind = kFieldPuzzle, .width = kPuzzleSide, .height = kPuzzleSide, .records = 0});
  puzzle = PuzzleState{};
}

// Plays a stored solution on the built stage as the mode does, frame by frame with the round's
// end test (which stores the result): the end kind, 0 when the moves leave it still playing.
int PlaySolution(const StageSolution& solution) {
  PuzzleRoundStart();
  for (int i = 0; i < solution.count; ++i) {
    // All solutions share one move table; each names its first entry and its count. A move holds
    // its direction for `hold` frames and then leaves the pad free for `wait` frames, in which the
    // roll can finish.
    const PuzzleMove& m = kStageMoves[solution.first + i];
    for (int f = 0; f < m.hold + m.wait; ++f) {
      // Tested before each frame, so that no further input reaches a round that has ended. The
      // call after the loops covers the very last frame.
      if (const int end = PuzzleRoundCheck()) return end;
      PuzzleFrame(f < m.hold ? kPadBits[m.direction] : 0);
    }
  }
  return PuzzleRoundCheck();
}

TEST(Puzzle, ResultRuleKeepsTheBest) {
  struct Case {
    int old, left, stored;
  };
  // 0 is not cleared, 2 is cleared with no step left, and -n is cleared with n left. More steps
  // left win: -2 with 3 left becomes -3, with 1 left it stays -2. A clear with steps left also
  // beats a 2, and a count below zero is treated as none left.
  const Case cases[] = {{0, 1, -1}, {2, 1, -1}, {-2, 1, -2}, {-2, 3, -3}, {-2, 0, -2},
                        {0, 0, 2},  {2, 0, 2},  {0, -1, 2}, {-5, 5, -5}};
  for (const Case& c : cases) EXPECT_EQ(PuzzleResultMerge(c.old, c.left), c.stored) << c.old << " " << c.left;
}

TEST(Puzzle, TodaysListIsTenDistinctNumbersFromTheDateAlone) {
  PZreset(131465993);
  std::vector<int> first(puzzle.today, puzzle.today + kTodayStages);
  EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 10u);
  for (int n : first) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, kTodayRecords);
  }
  RandomInt(7);  // draws in between change nothing: the list depends on the date only
  PZreset(131465993);
  EXPECT_EQ(std::vector<int>(puzzle.today, puzzle.today + kTodayStages), first);
  // The very next date number must already give another list.
  PZreset(131465994);
  EXPECT_NE(std::vector<int>(puzzle.today, puzzle.today + kTodayStages), first);
}

TEST(Puzzle, StageGroupsAndCases) {
  // The group is (stage - 1) / 10 and the case is stage % 10, so the tenth stage of a group has
  // case 0 but still belongs to it: 10 gives group 0, 100 gives group 9, and 11 opens group 1.
  EXPECT_EQ(PuzzleStageCase(10).group, 0);
  EXPECT_EQ(PuzzleStageCase(10).caseNumber, 0);
  EXPECT_EQ(PuzzleStageCase(100).group, 9);
  EXPECT_EQ(PuzzleStageCase(100).caseNumber, 0);
  EXPECT_EQ(PuzzleStageCase(1).caseNumber, 1);
  EXPECT_EQ(PuzzleStageCase(11).group, 1);
}

TEST(Puzzle, RecordTwoDecodes) {
  const PuzzleStage s = PuzzleDecodeRecord(PuzzleTodayRecord(2));
  // Each row is a bit mask with bit x for column x. 0x1E has bits 1 to 4 set, so the floor is x 1
  // to 4 in rows 2 to 5.
  for (int y = 0; y < kPuzzleSide; ++y) EXPECT_EQ(s.floor[y], y >= 2 && y <= 5 ? 0x1E : 0) << y;
  ASSERT_EQ(s.diceCount, 3);
  const PuzzleDie want[3] = {{3, 4, 0x123, 0}, {2, 3, 0x312, 0}, {3, 3, 0x231, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.dice[i].x, want[i].x);
    EXPECT_EQ(s.dice[i].y, want[i].y);
    EXPECT_EQ(s.dice[i].code, want[i].code);
    EXPECT_EQ(s.dice[i].kind, 0);
  }
  // The start is the cell of the first die, so the walker begins on top of it.
  EXPECT_EQ(s.startX, 3);
  EXPECT_EQ(s.startY, 4);
  EXPECT_EQ(s.steps, 2);
}

TEST(Puzzle, StagesOneAndTwoBuildAsGiven) {
  StartRound();
  PZbuildFixed(1);
  EXPECT_EQ(fieldContext.diceRecords, 3);
  EXPECT_EQ(diceRecords[0].cellX, 3);
  EXPECT_EQ(diceRecords[0].cellY, 3);
  EXPECT_EQ(diceRecords[0].code, 0x312);
  EXPECT_EQ(diceRecords[1].code, 0x231);
  EXPECT_EQ(diceRecords[2].code, 0x123);
  EXPECT_EQ(walkers[0].cellX, 4);
  EXPECT_EQ(walkers[0].cellY, 4);
  EXPECT_EQ(walkers[0].level, 1) << "the walker starts on die 2";
  EXPECT_EQ(walkers[0].stepsLeft, 2);
  EXPECT_EQ(puzzle.hintFace, 3);
  EXPECT_EQ(puzzle.stepTotal, 2);
  EXPECT_EQ(CellType(1, 1), kCellWall) << "outside x, y = 1 .. 4 are holes";
  EXPECT_EQ(CellType(2, 2), kCellFree);
  EXPECT_EQ(CellType(6, 5), kCellWall);

  // Built straight over stage 1 without a reset, so that the builder has to clear the previous
  // stage's dice, floor and hint by itself.
  PZbuildFixed(2);
  EXPECT_EQ(fieldContext.diceRecords, 2);
  EXPECT_EQ(diceRecords[0].code, 0x214);
  EXPECT_EQ(diceRecords[1].code, 0x312);
  EXPECT_EQ(diceRecords[2].cellX, 0) << "stage 1's third die is gone";
  EXPECT_EQ(walkers[0].cellX, 4);
  EXPECT_EQ(walkers[0].cellY, 3);
  EXPECT_EQ(puzzle.hintFace, 2);
  EXPECT_EQ(CellType(5, 3), kCellWall);
}

// The rules that every stage shares, whether it comes from the fixed table or from a decoded
// record. `what` and `n` only name the stage in a failure.
void ExpectWellFormed(const PuzzleStage& s, const char* what, int n) {
  // The range is tested before the shift, so a cell off the 7 by 7 grid reads as no floor instead
  // of reaching past the rows.
  auto floor = [&](int x, int y) { return x >= 0 && y >= 0 && x < 7 && y < 7 && (s.floor[y] >> x & 1); };
  EXPECT_TRUE(floor(s.startX, s.startY)) << what << n;
  EXPECT_GE(s.steps, 1) << what << n;
  EXPECT_LE(s.steps, kPuzzleMaxSteps) << what << n;
  // 0 means no hint; a hint can name the faces 2 to 6 but not 1.
  EXPECT_TRUE(s.hintFace == 0 || (s.hintFace >= 2 && s.hintFace <= 6)) << what << n;
  std::set<int> cells;
  for (int i = 0; i < s.diceCount; ++i) {
    EXPECT_TRUE(floor(s.dice[i].x, s.dice[i].y)) << what << n << " die " << i;
    // y * 7 + x numbers each cell once, for example x 3, y 4 gives 31. The insertion fails when
    // two dice share a cell.
    EXPECT_TRUE(cells.insert(s.dice[i].y * 7 + s.dice[i].x).second) << what << n << " die " << i;
    bool known = false;
    for (std::uint16_t code : kPuzzleCodes) known = known || code == s.dice[i].code;
    EXPECT_TRUE(known) << what << n << " die " << i;
  }
}

TEST(Puzzle, EveryStageAndRecordIsWellFormed) {
  for (int s = 1; s <= kPuzzleStages; ++s) ExpectWellFormed(PuzzleFixedStage(s), "stage ", s);
  for (int r = 1; r <= kTodayRecords; ++r) {
    const std::uint8_t* record = PuzzleTodayRecord(r);
    // Nine dice entries of two bytes, the cell and then the orientation, fill bytes 7 to 24; byte
    // 25 is the start cell. An entry without a die has a cell value of 127 or more, and its
    // orientation still has to stay below 30.
    for (int i = 0; i < 9; ++i) {
      EXPECT_TRUE(record[7 + 2 * i] < 49 || record[7 + 2 * i] >= 127) << r;
      EXPECT_LT(record[8 + 2 * i], 30) << r;
    }
    EXPECT_LT(record[25], 49) << r;
    const PuzzleStage s = PuzzleDecodeRecord(record);
    EXPECT_EQ(s.hintFace, 0);
    ExpectWellFormed(s, "record ", r);
  }
}

TEST(Puzzle, DamagedRecordsStayOnTheGridAndTheCodeList) {
  std::uint8_t record[kTodayRecordBytes];
  // Every field starts out of range. Three of the nine entries are overwritten below, and the six
  // left at 0xFF must be dropped like the two bad ones.
  for (std::uint8_t& b : record) b = 0xFF;
  record[7] = 48, record[8] = 29;   // the last cell, the last orientation: kept, fixed kind
  record[9] = 49, record[10] = 0;   // past the grid: dropped
  record[11] = 3, record[12] = 30;  // past the code list: dropped
  const PuzzleStage s = PuzzleDecodeRecord(record);
  ASSERT_EQ(s.diceCount, 1);
  // Cell 48 is 6 * 7 + 6, the last column of the last row, and comes out as y 0: the record counts
  // its rows from the other end than the field does.
  EXPECT_EQ(s.dice[0].x, 6);
  EXPECT_EQ(s.dice[0].y, 0);
  EXPECT_EQ(s.dice[0].code, 0x624);
  EXPECT_EQ(s.dice[0].kind, 4);
  // 0xFF steps are cut to the largest allowed number instead of being refused.
  EXPECT_EQ(s.steps, kPuzzleMaxSteps);
  EXPECT_EQ(s.startX, 3) << "a start off the grid takes the centre";
  // A row has seven columns, so the eighth bit of the 0xFF must not survive.
  EXPECT_EQ(s.floor[0], 0x7F);
}

TEST(Puzzle, StageOnePlaysToResultTwo) {
  StartRound();
  PZbuildFixed(1);
  PuzzleRoundStart();
  // The walker rides die 2 from cell 4, 4 to 3, 4, and the roll brings a 3 to the top. It then
  // crosses the dice by way of 3, 3 to 4, 3, from where the last roll goes UP into the cell die 2
  // has left.
  Walk(4);
  EXPECT_EQ(walkers[0].stepsLeft, 1) << "the roll LEFT costs a step";
  EXPECT_EQ(kDieTop(diceRecords[2].code), 3);
  EXPECT_EQ(diceRecords[2].cellX, 3);
  Walk(3);
  Walk(2);
  EXPECT_EQ(walkers[0].stepsLeft, 1) << "walking over dice costs nothing";
  EXPECT_EQ(PuzzleRoundCheck(), 0);
  Walk(1);
  EXPECT_EQ(walkers[0].stepsLeft, 0);
  EXPECT_EQ(DiceCountState(kMaskVanishing), 3) << "three 3s vanish";
  // 16 is the end kind of a cleared round, 32 that of one out of steps, 0 that of one still going.
  // No step is left, so the stored result is 2.
  EXPECT_EQ(PuzzleRoundCheck(), 16);
  EXPECT_EQ(puzzle.fixedResults[0], 2);
}

TEST(Puzzle, EveryStageClearsWithItsSolutionOnItsLastStep) {
  for (int s = 1; s <= kPuzzleStages; ++s) {
    // Each stage needs a fresh field, because the one before ends with its dice still vanishing.
    StartRound();
    PZbuildFixed(s);
    // The result is stored by stage number, so this has to be set before the solution is played
    // for the check of entry s - 1.
    puzzle.stage = s;
    EXPECT_EQ(PuzzleFixedStage(s).steps, kFixedSolutions[s - 1].steps) << "stage " << s;
    EXPECT_EQ(PlaySolution(kFixedSolutions[s - 1]), 16) << "stage " << s;
    EXPECT_EQ(walkers[0].stepsLeft, 0) << "stage " << s << ": the limit is the shortest solution";
    EXPECT_EQ(puzzle.fixedResults[s - 1], 2) << "stage " << s;
  }
  for (int r = 1; r <= kTodayRecords; ++r) {
    StartRound();
    PZbuildToday(r);
    EXPECT_EQ(PlaySolution(kTodaySolutions[r - 1]), 16) << "record " << r;
    EXPECT_EQ(walkers[0].stepsLeft, 0) << "record " << r;
  }
}

// The stages grow harder by group of ten: their mean step limit and mean dice count rise.
TEST(Puzzle, GroupsGrowHarder) {
  // Each group has exactly ten stages, so comparing totals is the same as comparing means. Equal
  // totals pass; only a drop fails.
  int lastSteps = 0, lastDice = 0;  // totals over the group's ten stages
  for (int group = 0; group < 10; ++group) {
    int steps = 0, dice = 0;
    for (int s = group * 10 + 1; s <= group * 10 + 10; ++s) {
      steps += PuzzleFixedStage(s).steps;
      dice += PuzzleFixedStage(s).diceCount;
    }
    EXPECT_GE(steps, lastSteps) << "group " << group;
    EXPECT_GE(dice, lastDice) << "group " << group;
    lastSteps = steps, lastDice = dice;
  }
  EXPECT_GE(lastSteps, 60) << "the last ten take six steps or more on average";
}

// The solver over the field rules: stage 1's two-step answer, none in one step, and a stage it
// cannot clear at all (a lone die never links).
TEST(Puzzle, SolverFindsTheShortestAndOnlyRealSolutions) {
  StartRound();
  PuzzleSolution found;
  // Up to 5 steps are allowed, yet the answer must have 2, which shows that the search returns the
  // shortest.
  ASSERT_TRUE(PuzzleSolve(PuzzleFixedStage(1), {.maxSteps = 5}, found));
  EXPECT_EQ(found.steps, 2);
  EXPECT_EQ(found.lastFace, 3);
  EXPECT_EQ(found.lastCount, 3);
  EXPECT_EQ(PuzzlePlay(PuzzleFixedStage(1), found.moves.data(), int(found.moves.size())), 16);
  // `found` is handed to two failing searches here and below, and its moves are played once more
  // at the end. The test therefore relies on a failed search leaving the earlier answer in place.
  EXPECT_FALSE(PuzzleSolve(PuzzleFixedStage(1), {.maxSteps = 1}, found));
  PuzzleStage lone = PuzzleFixedStage(2);
  // Cuts the list down to its first die; the rest of stage 2 stays as it is.
  lone.diceCount = 1;
  EXPECT_FALSE(PuzzleSolve(lone, {.maxSteps = 6}, found));
  // Played with one step too few, the stored solution fails on the step limit.
  PuzzleStage short1 = PuzzleFixedStage(1);
  short1.steps = 1;
  EXPECT_EQ(PuzzlePlay(short1, found.moves.data(), int(found.moves.size())), 32);
}

TEST(Puzzle, RunningOutOfStepsFails) {
  StartRound();
  PZbuildFixed(2);
  PuzzleRoundStart();
  Walk(3);  // rolls the die DOWN: a step, no link
  EXPECT_EQ(PuzzleRoundCheck(), 0);
  Walk(1);  // and back UP (the walker rides it)
  EXPECT_EQ(walkers[0].stepsLeft, 0);
  EXPECT_EQ(PuzzleRoundCheck(), 32);
  EXPECT_EQ(puzzle.fixedResults[1], 0);
}

TEST(Puzzle, TurnedBackRollCostsNoStep) {
  StartRound();
  PZbuildFixed(1);
  PuzzleRoundStart();
  // LEFT is held until die 2 begins to roll, and RIGHT then turns it back before it has landed.
  // The die must end in its old cell with its old code, and both steps must still be there.
  fieldContext.padHeld[0] = kPadBits[4];
  for (int f = 0; f < 40 && !AnyMoving(); ++f) Frame();
  // Stops the test when no roll began, since the checks below would then hold without showing
  // anything.
  ASSERT_TRUE(AnyMoving());
  fieldContext.padHeld[0] = kPadBits[2];
  for (int f = 0; f < 40 && AnyMoving(); ++f) Frame();
  fieldContext.padHeld[0] = 0;
  EXPECT_EQ(diceRecords[2].cellX, 4);
  EXPECT_EQ(diceRecords[2].code, 0x123);
  EXPECT_EQ(walkers[0].stepsLeft, 2);
}

struct CursorCase {
  int set, stage, listTop, direction;
  int wantStage, wantTop;
  bool moved;
};

TEST(Puzzle, StageListCursor) {
  // Stages run row by row and stop at the ends without wrapping. DOWN from 17 gives 21, past the 1
  // to 20 in view, so the top goes to 5. Crossing a row's end sideways also moves the top by a
  // row: 4 to 5 takes it from 1 to 5 although 5 was in view. It stays within 1 to 81, so 84 to 85
  // leaves it alone.
  const CursorCase cases[] = {
      // the fixed set: 4 columns, 5 rows shown from the list top
      {0, 1, 1, 1, 1, 1, false},      {0, 2, 1, 3, 6, 1, true},      {0, 17, 1, 3, 21, 5, true},
      {0, 97, 81, 3, 97, 81, false},  {0, 21, 5, 1, 17, 5, true},    {0, 5, 5, 1, 1, 1, true},
      {0, 1, 1, 4, 1, 1, false},      {0, 9, 9, 4, 8, 5, true},      {0, 5, 1, 4, 4, 1, true},      {0, 4, 1, 2, 5, 5, true},
      {0, 100, 81, 2, 100, 81, false}, {0, 84, 81, 2, 85, 81, true},
      // TODAY'S puzzle: 2 columns, no list top
      {1, 2, 1, 1, 2, 1, false},      {1, 3, 1, 1, 1, 1, true},      {1, 8, 1, 3, 10, 1, true},
      {1, 9, 1, 3, 9, 1, false},      {1, 1, 1, 4, 1, 1, false},     {1, 10, 1, 2, 10, 1, false},
      {1, 5, 1, 2, 6, 1, true}};
  for (const CursorCase& c : cases) {
    // Also clears the repeat wait; without that, a case with the same direction as the one before
    // would be held back.
    puzzle = PuzzleState{};
    puzzle.set = c.set;
    puzzle.stageCount = c.set == 1 ? kTodayStages : kPuzzleStages;
    puzzle.stage = c.stage;
    puzzle.listTop = c.listTop;
    EXPECT_EQ(PuzzleCursorStep(c.direction), c.moved) << c.set << " " << c.stage << " dir " << c.direction;
    EXPECT_EQ(puzzle.stage, c.wantStage) << c.set << " " << c.stage << " dir " << c.direction;
    EXPECT_EQ(puzzle.listTop, c.wantTop) << c.set << " " << c.stage << " dir " << c.direction;
    // The stage is marked for rebuilding only when the cursor really moved.
    EXPECT_EQ(puzzle.reloadPending, c.moved);
  }
}

TEST(Puzzle, HeldDirectionRepeats) {
  puzzle = PuzzleState{};
  EXPECT_TRUE(PuzzleCursorStep(2));
  EXPECT_EQ(puzzle.repeatCount, 24) << "a new direction waits 24";
  int frames = 0;
  while (!PuzzleCursorStep(2)) ++frames;
  // 24 calls are refused while the wait runs down, and the next one moves.
  EXPECT_EQ(frames, 24);
  EXPECT_EQ(puzzle.repeatCount, 12) << "the same direction again waits 12";
  PuzzleCursorStep(0);
  EXPECT_TRUE(PuzzleCursorStep(2)) << "releasing clears the wait";
  // Three moves in all from stage 1: the first press, the repeat and the new press after the
  // release.
  EXPECT_EQ(puzzle.stage, 4);
}

TEST(Puzzle, TwoSetSwitchesReturn) {
  puzzle = PuzzleState{};
  puzzle.stage = 37;
  PuzzleSwitchSet();
  EXPECT_EQ(puzzle.set, 1);
  EXPECT_EQ(puzzle.stageCount, kTodayStages);
  EXPECT_EQ(puzzle.stage, 1);
  // Each set keeps its own stage: 37 has to come back on the second switch, and this 6 on the
  // third.
  puzzle.stage = 6;
  PuzzleSwitchSet();
  EXPECT_EQ(puzzle.stage, 37);
  EXPECT_EQ(puzzle.stageCount, kPuzzleStages);
  PuzzleSwitchSet();
  EXPECT_EQ(puzzle.stage, 6);
  EXPECT_TRUE(puzzle.reloadPending);
}

TEST(Puzzle, TodayResultsGoByListPosition) {
  StartRound();
  // Has to follow StartRound, which replaces the whole puzzle state and with it the day's list.
  PZreset(42);
  puzzle.set = 1;
  puzzle.stageCount = kTodayStages;
  puzzle.stage = 4;
  // Stage 4 is a position in the day's list, so its result sits at index 3, while the record that
  // is built and solved is the number found there, today[3].
  puzzle.todayResults[3] = -1;
  PuzzleBuildSelected();
  EXPECT_EQ(puzzle.shownResult, -1);
  EXPECT_EQ(PlaySolution(kTodaySolutions[puzzle.today[3] - 1]), 16);
  // The solution clears with no step left, which is worse than the stored -1, so the old result
  // must stand. The fixed stage in the same position must not be touched.
  EXPECT_LE(puzzle.todayResults[3], -1);
  EXPECT_EQ(puzzle.fixedResults[3], 0);
}

}  // namespace
