// PUZZLE's rules: results, the day's list, the stage builders, the stage select's cursor and the
// round's end test, all on the common field rules.
#include "games/dicer/puzzle/puzzle.h"

#include "games/dicer/field/field.h"

// Holds the puzzle mode's state in one global, `puzzle`, and turns a stage into a live field. The
// cursor and the set switch change the selected stage and set, and these two pick the slot where a
// clear is stored. A build resets the field, then lays holes, dice, start and hint, and last fixes
// the number of dice records. The end test compares its tally with that number, so a stage must be
// built before a round is checked.
PuzzleState puzzle;

// The order is part of the record format: entry 4 x group + rotation is what an orientation byte
// selects, so moving entries changes every stored die.
const std::uint16_t kPuzzleCodes[24] = {0x123, 0x135, 0x154, 0x142, 0x214, 0x246, 0x263, 0x231,
                                        0x312, 0x326, 0x365, 0x351, 0x415, 0x456, 0x462, 0x421,
                                        0x513, 0x536, 0x564, 0x541, 0x624, 0x645, 0x653, 0x632};

namespace {

constexpr int kHole = 3;  // cell type of a hole
constexpr int kFixedColumns = 4, kFixedRowsShown = 5, kTodayColumns = 2;

// A record's cell byte: (6 - y) x 7 + x; false for 49 and up (127 or more means none).
bool DecodeCell(std::uint8_t byte, int& x, int& y) {
  if (byte >= kPuzzleSide * kPuzzleSide) return false;
  // Byte 9 gives x = 2 and y = 6 - 1 = 5. A refused byte leaves x and y untouched.
  x = byte % kPuzzleSide;
  y = kPuzzleSide - 1 - byte / kPuzzleSide;
  return true;
}

void PrepareField() {
  fieldContext.modeKind = kFieldPuzzle;
  fieldContext.width = fieldContext.height = kPuzzleSide;
  fieldContext.walkers = 1;
  fieldContext.startDice = 0;
  // The full record count holds only while the stage is laid; PuzzleBuild narrows it at its end.
  fieldContext.diceRecords = kDiceRecords;
  FieldReset();
  DiceInitAll();
}

}  // namespace

void PuzzleBuild(const PuzzleStage& s) {
  PrepareField();
  for (int y = 0; y < kPuzzleSide; ++y)
    for (int x = 0; x < kPuzzleSide; ++x)
      if (!(s.floor[y] >> x & 1)) FieldSetCell(x, y, kHole);
  for (int i = 0; i < s.diceCount; ++i) DiceSetup(i, s.dice[i].x, s.dice[i].y, s.dice[i].code, s.dice[i].kind);
  PuzzleSetStart(s.startX, s.startY, s.steps);
  // Comes after the start, because PuzzleSetHint copies walker 0's remaining steps into stepTotal.
  PuzzleSetHint(s.hintFace, s.hintCount);
  // The mode's record count: the records from 0 that stand on the field.
  int count = 0;
  while (count < kDiceRecords && diceRecords[count].cellX > 0) ++count;
  fieldContext.diceRecords = count;
}

namespace {

// Returns a reference so that PuzzleRoundCheck can write through it. A stage out of range falls
// back to slot 0.
int& ResultOfSelected() {
  if (puzzle.set == 1) {
    const int at = puzzle.stage >= 1 && puzzle.stage <= kTodayStages ? puzzle.stage - 1 : 0;
    return puzzle.todayResults[at];
  }
  return puzzle.fixedResults[puzzle.stage >= 1 && puzzle.stage <= kPuzzleStages ? puzzle.stage - 1 : 0];
}

bool FixedMove(int direction) {
  PuzzleState& p = puzzle;
  const int column = (p.stage - 1) % kFixedColumns;
  switch (direction) {
    case 1:
      if (p.stage <= kFixedColumns) return false;
      // Scrolls only from the top shown row: with listTop 5, UP from stage 6 gives listTop 1 and
      // stage 2.
      if (p.stage < p.listTop + kFixedColumns && p.listTop > kFixedColumns) p.listTop -= kFixedColumns;
      p.stage -= kFixedColumns;
      return true;
    case 3:
      if (p.stage >= p.stageCount - 3) return false;
      // Scrolls only from the bottom shown row: with listTop 1, DOWN from stage 17 gives listTop 5
      // and stage 21.
      if (p.stage >= p.listTop + kFixedColumns * (kFixedRowsShown - 1) &&
          p.listTop + kFixedColumns * kFixedRowsShown <= p.stageCount)
        p.listTop += kFixedColumns;
      p.stage += kFixedColumns;
      return true;
    case 4:
      if (p.stage <= 1) return false;
      if (column == 0 && p.listTop > kFixedColumns) p.listTop -= kFixedColumns;
      --p.stage;
      return true;
    case 2:
      if (p.stage >= p.stageCount) return false;
      // Leaving a row's last column scrolls from whichever row is shown. With 100 stages listTop
      // stops at 81, so the last page is 81 to 100.
      if (column == kFixedColumns - 1 && p.listTop < p.stageCount - 19) p.listTop += kFixedColumns;
      ++p.stage;
      return true;
  }
  return false;
}

// The ten stages fit without scrolling, so listTop is left alone. LEFT and RIGHT run on across
// rows: LEFT from 3 lands on 2.
bool TodayMove(int direction) {
  PuzzleState& p = puzzle;
  const int step = direction == 1 ? -kTodayColumns : direction == 3 ? kTodayColumns : direction == 4 ? -1 : 1;
  const bool allowed = direction == 1 ? p.stage >= 3
                       : direction == 3 ? p.stage <= p.stageCount - 2
                       : direction == 4 ? p.stage >= 2
                                        : p.stage < p.stageCount;
  if (!allowed) return false;
  p.stage += step;
  return true;
}

}  // namespace

StageCase PuzzleStageCase(int stage) { return {(stage - 1) / 10, stage % 10}; }

PuzzleStage PuzzleDecodeRecord(const std::uint8_t* record) {
  PuzzleStage s{};
  for (int y = 0; y < kPuzzleSide; ++y) s.floor[y] = std::uint8_t(record[kPuzzleSide - 1 - y] & 0x7F);
  for (int i = 0; i < 9; ++i) {
    int x = 0, y = 0;
    const std::uint8_t o = record[8 + 2 * i];
    // A damaged record never places a die off the grid or with a code outside the 24.
    if (!DecodeCell(record[7 + 2 * i], x, y) || o >= 30) continue;
    // Each group of five values is four rotations plus a fifth for kind 4, which takes the group's
    // first code. For o = 14, the index is 0 + 4 x 2 = 8, giving 0x312 with kind 4. Skipped
    // entries leave no gap, since diceCount grows only here.
    s.dice[s.diceCount++] = {std::int8_t(x), std::int8_t(y), kPuzzleCodes[o % 5 % 4 + 4 * (o / 5)],
                             std::int8_t(o % 5 == 4 ? 4 : 0)};
  }
  if (!DecodeCell(record[25], s.startX, s.startY)) s.startX = s.startY = kPuzzleSide / 2;
  const int steps = record[26];
  s.steps = steps < 1 ? 1 : steps > kPuzzleMaxSteps ? kPuzzleMaxSteps : steps;
  return s;
}

void PuzzleEncodeRecord(const PuzzleStage& s, std::uint8_t* record) {
  auto cell = [](int x, int y) { return std::uint8_t((kPuzzleSide - 1 - y) * kPuzzleSide + x); };
  for (int y = 0; y < kPuzzleSide; ++y) record[kPuzzleSide - 1 - y] = s.floor[y];
  for (int i = 0; i < 9; ++i) {
    std::uint8_t orientation = 0;
    // A kind 4 die keeps its group but not its rotation: 0x326 is entry 9, written as 2 x 5 + 4 =
    // 14. A code not in the table is written as 0.
    for (int c = 0; i < s.diceCount && c < 24; ++c)
      if (kPuzzleCodes[c] == s.dice[i].code) orientation = std::uint8_t(c / 4 * 5 + (s.dice[i].kind == 4 ? 4 : c % 4));
    record[7 + 2 * i] = i < s.diceCount ? cell(s.dice[i].x, s.dice[i].y) : 127;
    record[8 + 2 * i] = orientation;
  }
  record[25] = cell(s.startX, s.startY);
  record[26] = std::uint8_t(s.steps);
}

int PuzzleResultMerge(int old, int stepsLeft) {
  // Lower is better: -5 replaces -3, and a later clear with 3 left keeps -5.
  if (stepsLeft > 0) return old == 0 || old == 2 || -stepsLeft < old ? -stepsLeft : old;
  return old < 0 ? old : 2;
}

// Seeds first, so the draws follow from the date value. A number already listed is drawn again,
// which keeps the ten distinct.
void PZreset(std::uint32_t dateValue) {
  RandomSeed(dateValue);
  int filled = 0;
  while (filled < kTodayStages) {
    const int number = RandomInt(kTodayRecords) + 1;
    bool known = false;
    for (int i = 0; i < filled; ++i) known = known || puzzle.today[i] == number;
    if (!known) puzzle.today[filled++] = number;
  }
}

void PuzzleSetHint(int face, int count) {
  puzzle.hintFace = face;
  puzzle.hintCount = count;
  puzzle.stepTotal = walkers[0].stepsLeft;
}

int PuzzleSelectedResult() { return ResultOfSelected(); }

bool PuzzleCursorStep(int direction) {
  PuzzleState& p = puzzle;
  if (direction == 0) {
    p.repeatCount = p.lastDirection = 0;
    return false;
  }
  // Calls are swallowed while the count runs, even if the direction has changed; only a release
  // clears it early. A refused move sets no count, so it is tried again on the next call.
  if (p.repeatCount > 0) {
    --p.repeatCount;
    return false;
  }
  const bool moved = p.set == 1 ? TodayMove(direction) : FixedMove(direction);
  if (!moved) return false;
  // Compared before lastDirection is updated: the first move waits 24 calls, further ones in the
  // same direction 12.
  p.repeatCount = direction == p.lastDirection ? 12 : 24;
  p.lastDirection = direction;
  p.reloadCountdown = 2;
  p.reloadPending = true;
  return true;
}

void PuzzleSwitchSet() {
  PuzzleState& p = puzzle;
  p.remembered[p.set] = p.stage;
  p.set ^= 1;
  p.stage = p.remembered[p.set];
  p.stageCount = p.set == 1 ? kTodayStages : kPuzzleStages;
  p.reloadCountdown = 2;
  p.reloadPending = true;
}

void PuzzleRoundStart() {
  walkers[0].life = 99;
  walkers[0].speed = kPuzzleWalkerSpeed;
  walkers[0].idleCount = 0;
}

int PuzzleEndKind() {
  // Tested before the steps, so a clear on the very last step counts as cleared, not as a failure.
  if (DiceCountState(kMaskVanishing) + DiceCountState(0) == fieldContext.diceRecords) return 16;
  return walkers[0].stepsLeft <= 0 ? 32 : 0;
}

int PuzzleRoundCheck() {
  const int end = PuzzleEndKind();
  if (end == 16) {
    int& result = ResultOfSelected();
    // Repeating the check with the same steps left changes nothing, as the merge keeps an equal
    // result.
    result = PuzzleResultMerge(result, walkers[0].stepsLeft);
  }
  return end;
}
