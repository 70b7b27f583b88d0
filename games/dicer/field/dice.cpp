// Die codes and their turns, the cell grid and the dice records with their per-frame states.
#include <cmath>
#include <numbers>

#include "engine/system/vlibdebug.h"
#include "games/dicer/field/field.h"
#include "games/dicer/trial/trial.h"

// Moves dice over a square grid in which die records and cells refer to each other by index and
// must be changed together. DiceUpdateAll steps the records in use by state: rising, sinking,
// rolling or sliding. A move starts in DiceMoveStart, advances in StepRoll or StepSlide and ends
// in DiceArrive, which settles the target cell, stands the die through DicePlace and then runs the
// link rules. DiceJoinVanish sets a die sinking, and StepSink later empties its record and cell.
// Sizes and times come from fieldContext, calls out go through fieldHooks, and random draws share
// one stream, so their order affects the result.
FieldContext fieldContext;

// Copies only the level and spawn rules; the field size, the current level and the dice timings in
// the context keep their values.
void FieldContextSettings(FieldContext& c, const TrialGameSettings& s) {
  c.limited = s.limited;
  c.firstLevel = s.firstLevel;
  c.lastLevel = s.lastLevel;
  c.spawnInterval = s.spawnInterval;
  c.spawnB = s.spawnB;
  c.spawnC = s.spawnC;
  c.spawnModeA = s.spawnModeA;
  c.spawnModeB = s.spawnModeB;
  c.spawnSeconds = s.spawnSeconds;
  c.levelCap = s.levelCap;
}
// Slots start null, so each call below tests its slot first; a new call must do the same.
FieldHooks fieldHooks;
DiceRecord diceRecords[kDiceTable];
FieldCell fieldCells[kFieldCells][kFieldCells];

// Indexed by direction: 1 is +y, 2 is +x, 3 is -y, 4 is -x. Entry 0 is no step, so the target of a
// die with moveDir 0 is its own cell.
const int kStepX[5] = {0, 0, 1, 0, -1};
const int kStepY[5] = {0, 1, 0, -1, 0};

// Column i holds the codes with top i + 1, and the rows are the four turns of that top: 0x123,
// 0x135, 0x154 and 0x142 follow one another under direction 5 of nextState. OrientationForFace
// relies on this layout.
const std::uint16_t kOrientationTable[4][6] = {
    {0x123, 0x214, 0x312, 0x415, 0x513, 0x624},
    {0x135, 0x231, 0x326, 0x421, 0x536, 0x632},
    {0x142, 0x246, 0x351, 0x456, 0x541, 0x645},
    {0x154, 0x263, 0x365, 0x462, 0x564, 0x653},
};

// The first five words are in the order of the kTime indices. Each slow value is twice the normal
// one, so the vanish to rise ratio that DiceJoinVanish uses is 5 in both sets (240 / 45 and 480 /
// 90, rounded down).
const int kDiceTimingNormal[8] = {240, 35, 60, 45, 25, 1, 3, 6};
const int kDiceTimingSlow[8] = {480, 70, 120, 90, 50, 2, 6, 12};

namespace {

constexpr std::uint16_t kInitialCode = 0x645;
constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
constexpr float kStandHeight = -500.0f;  // world units: a standing die's centre
constexpr float kSunkHeight = 500.0f;    // world units: a die wholly in the floor
constexpr float kDippedHeight = -400.0f;  // world units: a die a walker presses down
constexpr float kTipRadius = 705.0f;     // world units: half the diagonal of a die

// Top and A are enough as a key, because they fix B on a die whose opposite faces add up to 7.
struct RotationKey {
  std::uint8_t top, a;
  RotationEntry entry;
};
// One entry per (top, A) pair, in the models' order.
constexpr RotationKey kRotations[24] = {
    {1, 2, {{0, 0, 0}, 2, 1}},    {1, 3, {{1, 1, -1}, 1, 1}},   {1, 4, {{1, -1, 1}, 1, 1}},
    {1, 5, {{2, 0, 2}, 2, -1}},   {2, 1, {{-1, 0, 2}, 1, -1}},  {2, 3, {{-1, 0, 1}, 1, -1}},
    {2, 4, {{-1, 0, -1}, 1, -1}}, {2, 6, {{-1, 0, 0}, 1, -1}},  {3, 1, {{-1, -1, 2}, 1, -1}},
    {3, 2, {{2, 2, 1}, 2, 1}},    {3, 5, {{2, 0, 1}, 2, -1}},   {3, 6, {{1, 1, 2}, 1, 1}},
    {4, 1, {{-1, 1, 2}, 1, -1}},  {4, 2, {{0, 0, 1}, 2, 1}},    {4, 5, {{2, 0, -1}, 2, -1}},
    {4, 6, {{-1, -1, 0}, 1, -1}}, {5, 1, {{-1, 2, 2}, 1, -1}},  {5, 3, {{-1, 2, 1}, 1, -1}},
    {5, 4, {{-1, 2, -1}, 1, -1}}, {5, 6, {{-1, 2, 0}, 1, -1}},  {6, 2, {{2, 2, 0}, 2, 1}},
    {6, 3, {{-1, -1, 1}, 1, -1}}, {6, 4, {{-1, 1, -1}, 1, -1}}, {6, 5, {{2, 0, 0}, 2, -1}},
};

// The MANUAL pages' start dice: 0-based cells and codes.
struct ListDie {
  std::int8_t x, y;
  std::uint16_t code;
};
constexpr ListDie kManualListA[20] = {
    {2, 2, 0x653}, {5, 5, 0x246}, {0, 1, 0x326}, {1, 0, 0x564}, {4, 1, 0x231}, {7, 6, 0x541}, {6, 7, 0x536},
    {3, 5, 0x231}, {2, 4, 0x263}, {2, 6, 0x645}, {3, 2, 0x135}, {4, 5, 0x123}, {6, 2, 0x263}, {5, 7, 0x564},
    {7, 4, 0x421}, {4, 0, 0x326}, {6, 6, 0x536}, {3, 6, 0x462}, {2, 5, 0x351}, {6, 1, 0x135}};
constexpr ListDie kManualListB[30] = {
    {1, 1, 0x653}, {2, 4, 0x456}, {4, 2, 0x123}, {6, 6, 0x456}, {8, 4, 0x351}, {1, 4, 0x456}, {0, 8, 0x326},
    {4, 8, 0x326}, {0, 5, 0x135}, {8, 8, 0x135}, {6, 8, 0x154}, {7, 0, 0x123}, {1, 3, 0x312}, {6, 7, 0x135},
    {9, 6, 0x135}, {4, 4, 0x123}, {2, 1, 0x135}, {1, 8, 0x123}, {1, 9, 0x263}, {2, 6, 0x326}, {3, 8, 0x645},
    {4, 1, 0x564}, {7, 8, 0x536}, {3, 2, 0x564}, {4, 5, 0x326}, {2, 9, 0x513}, {3, 6, 0x154}, {1, 5, 0x645},
    {1, 2, 0x154}, {9, 2, 0x123}};

// Shared by all accesses outside the grid and rewritten at each one, so a reference to it must not
// be kept as storage.
FieldCell gWallCell;

// Sets the resting angles afresh from the code, so what a roll left in the rotation does not build
// up over many moves.
void RotationFromCode(DiceRecord& die) {
  const RotationEntry& entry = DiceRotationEntry(die.code);
  for (int i = 0; i < 3; ++i) die.rotation[i] = float(entry.angles[i]) * kQuarter;
  die.rotation[3] = 0.0f;
}

// The half cell puts the die at the cell's centre: cell 3 gives 3 * 1000 + 500 = 3500.
void SetPosition(DiceRecord& die, int x, int y, float height) {
  die.position[0] = float(x) * kCellUnits + 500.0f;
  die.position[1] = height;
  die.position[2] = float(y) * kCellUnits + 500.0f;
  die.position[3] = 1.0f;
}

// A column drawn for "any top but k" (k = 2..5): column first, then the row.
std::uint16_t AnyTopBut(int k) {
  // Skipping column k - 1 keeps the other five equally likely. For k = 3, draws 0 and 1 give tops
  // 1 and 2, and draws 2 to 4 give tops 4 to 6.
  const int c = RandomInt(5);
  const int r = RandomInt(4);
  return kOrientationTable[r][c < k - 1 ? c : c + 1];
}

// The request of a face value: 0 any, 1..6 that top, -1..-6 any top but that one.
std::uint16_t OrientationForFace(int v) {
  if (v == 0) {
    // The row is drawn in a statement of its own because the order of two draws inside one
    // expression is not fixed by the language, and another order would give another die from the
    // same stream.
    const int r = RandomInt(4);
    return kOrientationTable[r][RandomInt(6)];
  }
  if (v > 0) return kOrientationTable[RandomInt(4)][v - 1];
  // Tops 1 and 6 are the end columns, so leaving one out needs only a shorter or shifted range.
  // These branches draw the row first, while AnyTopBut draws the column first; merging them would
  // change the dice a seed gives.
  if (v == -1) {
    const int r = RandomInt(4);
    return kOrientationTable[r][1 + RandomInt(5)];
  }
  if (v == -6) {
    const int r = RandomInt(4);
    return kOrientationTable[r][RandomInt(5)];
  }
  return AnyTopBut(-v);
}

void Print(const char* text) {
  if (fieldHooks.print != nullptr) fieldHooks.print(text);
  else vlibPrintf(0, "%s", text);
}

// The height of a rising die t frames into its rise of U frames.
float RiseHeight(int t, int rise) {
  const float f = float(t) / float(rise);
  // Starts slowly and speeds up: 500 at t = 0, 187.5 halfway and -500 at t = rise, the standing
  // height.
  return kSunkHeight - 250.0f * f * (1.0f + 3.0f * f);
}

void StepRiseEarly(int n, DiceRecord& die) {
  const int rise = FieldTime(kTimeRise);
  // The timer starts below zero and goes up by one per call, so it meets both rise / 2 and 0
  // exactly once, and equality tests are enough.
  if (die.timer == rise / 2) die.state = kDieRiseLate;
  // Through the delay and the first frames the height is held at that of frame 5, about 463 for a
  // rise of 45, so the die already shows a little above its sunk height.
  die.position[1] = RiseHeight(die.timer < 5 ? 5 : die.timer, rise);
  if (die.timer == 0) FieldCue(11);
  ++die.timer;
  (void)n;
}

void StepRiseLate(int n, DiceRecord& die) {
  const int rise = FieldTime(kTimeRise);
  if (die.timer < rise) {
    die.position[1] = RiseHeight(die.timer, rise);
    ++die.timer;
  }
  // Tested again after the increment, so the die stands in the same frame its timer reaches the
  // end. DicePlace then sets the exact height and resets the timer.
  if (die.timer >= rise) DicePlace(n, die.cellX, die.cellY, die.code, die.kind);
}

// A die leaves the field: walkers on it fall and its cell is freed.
void DieRemove(int n, DiceRecord& die) {
  WalkerDropOff(n);
  FieldCellSetNoDie(die.cellX, die.cellY);
  DiceClear(n);
}

void StepSink(int n, DiceRecord& die) {
  const int vanish = FieldTime(kTimeVanish);
  // The halfway change comes first, so a die whose timer has already run out passes through the
  // late state and leaves in the same call.
  if (die.state == kDieSinkEarly && die.timer <= vanish / 2) die.state = kDieSinkLate;
  if (die.state == kDieSinkLate && die.timer <= 0) {
    // The hooks run before DieRemove, while the record still holds its cell, position and link
    // owner.
    if (FieldModeIs(kFieldWars, 7) && fieldHooks.attackFromDie != nullptr) fieldHooks.attackFromDie(n, kNoWalker);
    if (fieldHooks.smokeStart != nullptr) fieldHooks.smokeStart(n);
    DieRemove(n, die);
    FieldCue(18);
    return;
  }
  // The height follows the timer alone: with a vanish time of 240, timer 240 gives -500, 120 gives
  // 0 and 0 would give 500. Adding time to the timer therefore lifts the die again.
  die.position[1] = kSunkHeight - float(die.timer) * kCellUnits / float(vanish);
  --die.timer;
}

void StepHappy(int n, DiceRecord& die) {
  // The die does not move in this state; it keeps its cell until a call finds the timer below 1.
  if (die.timer >= 1) --die.timer;
  else DieRemove(n, die);
}

int TargetX(const DiceRecord& die) { return die.cellX + kStepX[die.moveDir]; }
int TargetY(const DiceRecord& die) { return die.cellY + kStepY[die.moveDir]; }

// Moves the die's centre along its direction, `timer` frames into a move of D frames.
void MoveAlong(DiceRecord& die, float d) {
  // Worked out from the cell and the timer, not added to the last position, so a roll running
  // backward retraces the same path.
  const float offset = float(die.timer) * kCellUnits / d;
  die.position[0] = float(die.cellX) * kCellUnits + 500.0f + float(kStepX[die.moveDir]) * offset;
  die.position[2] = float(die.cellY) * kCellUnits + 500.0f + float(kStepY[die.moveDir]) * offset;
}

// Shared by rolls and slides: true when the arrival bits were the frame's work.
bool ArrivalMark(DiceRecord& die, float d) {
  // One frame, a quarter into the move, only marks the target cell and leaves the die where it
  // was. With D = 20 that is timer 5. A backward roll can pass the mark again, and the end of the
  // move clears it.
  if (die.timer != int(d) / 4) return false;
  FieldCellSetArrival(TargetX(die), TargetY(die), die.moveDir);
  return true;
}

int LandingCue(int kind) { return kind == 3 ? 16 : kind == 1 ? 15 : 14; }

void StepRoll(int n, DiceRecord& die) {
  die.timer += die.reverse ? -1 : 1;
  const float d = MoveFrames(die.mover);
  // A forward roll is at 1 or more here, so 0 means the roll came back. The step is returned first
  // because DiceArrive takes one for any arrival, which leaves the count unchanged.
  if (fieldContext.modeKind == kFieldPuzzle && die.timer == 0) ++walkers[0].stepsLeft;
  // The die is back where it started. DiceArrive gets its own cell and old code and does not see
  // the target, so the target's reservation has to be lifted here.
  if (die.timer < 1) {
    FieldCellClearArrival(TargetX(die), TargetY(die));
    FieldCellClearType(TargetX(die), TargetY(die));
    DiceArrive(n, die.cellX, die.cellY, die.code);
    return;
  }
  if (float(die.timer) > d) {
    FieldCellClearArrival(TargetX(die), TargetY(die));
    // Read before DiceArrive, which places the record again and runs the link rules.
    const int kind = die.kind;
    DiceArrive(n, TargetX(die), TargetY(die), nextState(die.code, die.moveDir));
    FieldCue(LandingCue(kind));
    return;
  }
  if (!ArrivalMark(die, d)) {
    MoveAlong(die, d);
    const float f = float(die.timer) / d;
    // Counted from the angle at the start of the move, so the die has turned exactly a quarter at
    // f = 1 and returns to its start angle when f goes back to 0.
    die.rotation[die.moveAxis] = die.moveStartAngle + float(die.moveSense) * kQuarter * f;
    // The centre swings over the lower edge: from a start height of -500 it is near -498 at f = 0
    // and 1 and reaches -705 at f = 0.5, about 205 units higher.
    die.position[1] = die.moveStartHeight + 500.0f -
                      kTipRadius * std::sin(std::numbers::pi_v<float> * (0.25f + 0.5f * f));
  }
  WalkerRideRoll(n);
}

// A slide keeps the code and has no way back: the reverse flag is not read here.
void StepSlide(int n, DiceRecord& die) {
  ++die.timer;
  const float d = MoveFrames(die.mover);
  if (float(die.timer) > d) {
    FieldCellClearArrival(TargetX(die), TargetY(die));
    DiceArrive(n, TargetX(die), TargetY(die), die.code);
    return;
  }
  if (!ArrivalMark(die, d)) MoveAlong(die, d);
  WalkerRideSlide(n);
}

// The die o in the target cell goes to the cell the arriving die n left.
void SwapOnArrival(int n, int o, int x, int y, int fromX, int fromY) {
  DiceRecord& other = diceRecords[o];
  FieldCellSetType(x, y, kCellFree);
  CellAt(x, y).die = std::int16_t(n);
  FieldCellSetType(fromX, fromY, kCellFree);
  other.cellX = fromX;
  other.cellY = fromY;
  other.position[0] = float(fromX) * kCellUnits + 500.0f;
  other.position[2] = float(fromY) * kCellUnits + 500.0f;
  CellAt(fromX, fromY).die = std::int16_t(o);
  WalkerLiftOnRise(o);
}

}  // namespace

// ---- Codes ---------------------------------------------------------------------------------------

std::uint16_t nextState(std::uint16_t code, int direction) {
  // Opposite faces add up to 7, so a face turned out of sight comes back as 7 minus itself.
  // Direction 1 turns 0x123 into 0x263, and direction 3 turns that back. Direction 5 spins the die
  // in place and keeps the top.
  const int top = (code >> 8) & 0xF, a = (code >> 4) & 0xF, b = code & 0xF;
  int nt, na, nb;
  switch (direction) {
    case 1: nt = a, na = 7 - top, nb = b; break;
    case 2: nt = 7 - b, na = a, nb = top; break;
    case 3: nt = 7 - a, na = top, nb = b; break;
    case 4: nt = b, na = a, nb = 7 - top; break;
    case 5: nt = top, na = b, nb = 7 - a; break;
    default: Print("dir error in nextState()!\n"); return 0;
  }
  return std::uint16_t((nt << 8) | (na << 4) | nb);
}

// A code whose top and A are no valid pair gets the first entry rather than an error.
const RotationEntry& DiceRotationEntry(std::uint16_t code) {
  const int top = (code >> 8) & 0xF, a = (code >> 4) & 0xF;
  for (const RotationKey& key : kRotations)
    if (key.top == top && key.a == a) return key.entry;
  return kRotations[0].entry;
}

std::uint16_t DiceRandomOrientation(int v) {
  // Above 6 (or below -6) a chance of p % picks the face f, else any face but f. The summary of
  // this rule gives 12 a 10 % chance of a 6; the formula below, which replays follow, gives 20 %.
  if (v >= 7 || v <= -7) {
    const int k = v >= 7 ? v : -v;
    const int f = k % 6 == 0 ? 6 : k % 6;
    const int p = (k / 6) * 10;
    const bool picked = RandomInt(100) < p;
    // A negative request swaps the two outcomes. 9 gives k = 9, f = 3, p = 10: a 3 in 10 % of
    // draws, else any other top. -9 gives any top but 3 in 10 % and a 3 in the rest.
    v = (picked == (v >= 7)) ? f : -f;
  }
  return OrientationForFace(v);
}

// ---- Cells -------------------------------------------------------------------------------------

FieldCell& CellAt(int x, int y) {
  if (x < 0 || y < 0 || x >= kFieldCells || y >= kFieldCells) {
    // Reads outside the grid meet a wall; writes there are lost.
    gWallCell = {kNoDie, kCellWall};
    return gWallCell;
  }
  return fieldCells[x][y];
}

// Records 101 to 107 are returned as they are; only indices outside the table fall back to the
// sentinel.
DiceRecord& DieRecord(int n) {
  if (n < 0 || n >= kDiceTable) return diceRecords[kNoDie];
  return diceRecords[n];
}

int CellType(int x, int y) { return CellAt(x, y).flags & kCellTypeMask; }
// Keeps the arrival bits, unlike FieldCellClear, which resets the type, the arrival bits and the
// die number together.
void FieldCellSetType(int x, int y, int type) {
  FieldCell& cell = CellAt(x, y);
  cell.flags = std::uint16_t((cell.flags & ~kCellTypeMask) | (type & kCellTypeMask));
}
void FieldCellClearType(int x, int y) { FieldCellSetType(x, y, kCellFree); }
// Takes cells counted from 0, as DiceSetup and DicePut do; the other cell functions count from 1.
void FieldCellClearTypeAt(int x, int y) { FieldCellClearType(x + 1, y + 1); }
void FieldCellSetNoDie(int x, int y) { CellAt(x, y).die = kNoDie; }
void FieldCellClear(int x, int y) { CellAt(x, y) = {kNoDie, 0}; }
void FieldCellSetArrival(int x, int y, int direction) {
  FieldCell& cell = CellAt(x, y);
  cell.flags = std::uint16_t((cell.flags & ~kCellArrivalMask) | ((direction & 0xF) << 8));
}
void FieldCellClearArrival(int x, int y) { CellAt(x, y).flags &= std::uint16_t(~kCellArrivalMask); }

// ---- Shared words --------------------------------------------------------------------------------

int DiceUsed() {
  const int n = fieldContext.diceRecords;
  return n < 0 ? 0 : n > kDiceRecords ? kDiceRecords : n;
}

// The result need not be whole. A move ends on the first timer above it: speed 60 gives 16.67 and
// ends at 17, while speed 50 gives 20 and ends at 21.
float MoveFrames(int walker) {
  const int speed = walker >= 0 && walker < kWalkers ? walkers[walker].speed : fieldContext.walkerSpeed;
  // A speed below 1 (a damaged replay's settings) would make the move endless.
  return kCellUnits / float(speed < 1 ? 1 : speed);
}

int FieldTime(int word) { return fieldContext.timing[word]; }

bool FieldModeIs(int kind, int manualPage) {
  return fieldContext.modeKind == kind ||
         (fieldContext.modeKind == kFieldManual && fieldContext.manualPage == manualPage);
}

void FieldCue(int cue) {
  if (fieldHooks.sePlay != nullptr) fieldHooks.sePlay(cue);
}

// ---- Dice records --------------------------------------------------------------------------------

void DicePlace(int n, int x, int y, std::uint16_t code, int kind) {
  DiceRecord& die = DieRecord(n);
  // The sentinel stands for an empty place wherever a cell names no die, so it must not become a
  // standing die.
  if (&die == &diceRecords[kNoDie]) return;
  die.state = kDieStanding;
  die.kind = kind;
  die.cellX = x;
  die.cellY = y;
  die.code = code;
  // Overwrites the whole cell, type and arrival bits included, without looking at what was there.
  // The caller has to deal with a previous die and with the cell this die came from.
  CellAt(x, y) = {std::int16_t(n), 0};
  SetPosition(die, x, y, kStandHeight);
  RotationFromCode(die);
  // Mover, link owner and chain are left alone, so a chain lasts through moves and DiceArrive's
  // link step still finds it.
  die.moveDir = 0;
  die.reverse = 0;
  die.timer = 0;
}

void DiceSetup(int n, int x, int y, std::uint16_t code, int kind) { DicePlace(n, x + 1, y + 1, code, kind); }

// Resets the record only, so a cell that still names it must be freed or overwritten by the
// caller. The code is kept, and the rotation is taken from it.
void DiceClear(int n) {
  DiceRecord& die = DieRecord(n);
  die.state = kDieEmpty;
  die.cellX = die.cellY = 0;
  SetPosition(die, 0, 0, kSunkHeight);
  RotationFromCode(die);
  die.moveDir = 0;
  die.kind = 0;
  die.reverse = 0;
  die.mover = kNoWalker;
  die.linkOwner = kNoWalker;
  die.moveStartAngle = 0.0f;
  die.chain = 0;
  die.timer = 0;
}

namespace {

// A die's place in the list is also its record number.
void PlaceList(const ListDie* list, int count) {
  for (int i = 0; i < count; ++i) DiceSetup(i, list[i].x, list[i].y, list[i].code, 0);
}

// The first record of the random fill, after the mode's fixed start dice.
int PlaceStartDice() {
  const FieldContext& c = fieldContext;
  switch (c.modeKind) {
    case kFieldTrial:
      if (c.limited != 0) {
        DicePlace(0, 4, 4, DiceRandomOrientation(0), 0);
        return 1;
      }
      DicePlace(0, 3, 3, DiceRandomOrientation(0), 0);
      DicePlace(1, 5, 5, DiceRandomOrientation(0), 0);
      return 2;
    case kFieldBattle:
      DicePlace(0, 3, 3, DiceRandomOrientation(0), 0);
      DicePlace(1, 6, 6, DiceRandomOrientation(0), 0);
      return 2;
    case kFieldWars:
      // The hook places the dice, but the random fill starts at the number of walkers whatever the
      // hook did, so its dice belong in the records below that number.
      if (fieldHooks.placeStartDice != nullptr) fieldHooks.placeStartDice();
      return c.walkers;
    case kFieldManual:
      if (c.manualPage == 6) PlaceList(kManualListA, 20);
      if (c.manualPage == 7) PlaceList(kManualListB, 30);
      return 0;
    default: return 0;
  }
}

// The type is tested as well as the die, because the target of a running move may hold no die yet
// and is already taken.
bool CellTakesDie(int x, int y) { return CellAt(x, y).die == kNoDie && CellType(x, y) == kCellFree; }

bool AnyFreeCell() {
  for (int x = 1; x <= fieldContext.width; ++x)
    for (int y = 1; y <= fieldContext.height; ++y)
      if (CellTakesDie(x, y)) return true;
  return false;
}

}  // namespace

// The cells must be set up beforehand: their types decide where dice may go, and nothing here
// clears them.
void DiceInitAll() {
  for (int n = 0; n < kDiceRecords; ++n) {
    // Set before DiceClear, which derives the rotation from the code.
    diceRecords[n].code = kInitialCode;
    diceRecords[n].kind = 0;
    DiceClear(n);
  }
  const int limit = fieldContext.startDice < kDiceRecords ? fieldContext.startDice : kDiceRecords;
  for (int n = PlaceStartDice(); n < limit; ++n) {
    // A start count above the free cells (a damaged replay's settings) would draw for ever.
    if (!AnyFreeCell()) break;
    for (;;) {
      const int x = RandomInt(fieldContext.width), y = RandomInt(fieldContext.height);
      // A taken cell costs two draws and is drawn again, so the number of draws depends on how
      // full the field is.
      if (!CellTakesDie(x + 1, y + 1)) continue;
      DicePlace(n, x + 1, y + 1, DiceRandomOrientation(0), 0);
      break;
    }
  }
  diceRecords[kNoDie].cellX = diceRecords[kNoDie].cellY = 0;
  for (int n = 0; n < kDiceRecords; ++n) {
    // Start dice end with kind 0 and no mover, owner or chain, whatever the mode's hook gave them.
    DiceRecord& die = diceRecords[n];
    die.mover = die.linkOwner = kNoWalker;
    die.chain = 0;
    die.moveStartAngle = 0.0f;
    die.kind = 0;
  }
}

bool DiceTryPlace(int n, int x, int y, std::uint16_t code, int kind) {
  if (!CellTakesDie(x, y) || n < 0 || n >= kDiceRecords) return false;
  DicePlace(n, x, y, code, kind);
  DiceRecord& die = diceRecords[n];
  // These lines must follow DicePlace, which leaves the die standing with timer 0. With a delay of
  // 25 and a rise of 45 the timer runs from -25 to 45, so the die stands after 70 updates. Its
  // cell is taken from the start.
  die.position[1] = kSunkHeight;
  die.timer = -FieldTime(kTimeRiseDelay);
  die.state = kDieRiseEarly;
  WalkerLiftOnRise(n);
  if (fieldHooks.pillarStart != nullptr) fieldHooks.pillarStart(die.position);
  FieldCue(12);
  return true;
}

int DiceAlloc(int x, int y, std::uint16_t code, int kind) {
  // Only the first empty record is tried. If the cell refuses the die, another record would fail
  // too, so the answer is kNoDie.
  for (int n = 0; n < DiceUsed(); ++n)
    if (diceRecords[n].state == kDieEmpty) return DiceTryPlace(n, x, y, code, kind) ? n : kNoDie;
  return kNoDie;
}

void DicePut(int x, int y, std::uint16_t code, int kind) { DiceAlloc(x + 1, y + 1, code, kind); }

// Mask 0 counts empty records, since the empty state has no bit to test. Other masks count dice in
// any of the named states, so 0x6 counts rolling and sliding ones.
int DiceCountState(std::uint32_t mask) {
  int count = 0;
  for (int n = 0; n < DiceUsed(); ++n) {
    const std::uint32_t state = diceRecords[n].state;
    if (mask == 0 ? state == 0 : (state & mask) != 0) ++count;
  }
  return count;
}

void DiceUpdateAll() {
  // Runs from the highest record down, and the order shows: a die set sliding by another's arrival
  // moves in the same frame if its number is lower, and in the next frame if it is higher.
  for (int n = DiceUsed() - 1; n >= 0; --n) {
    DiceRecord& die = diceRecords[n];
    switch (die.state) {
      case kDieRiseEarly: StepRiseEarly(n, die); break;
      case kDieRiseLate: StepRiseLate(n, die); break;
      case kDieSinkEarly:
      case kDieSinkLate: StepSink(n, die); break;
      case kDieHappy: StepHappy(n, die); break;
      case kDieRolling: StepRoll(n, die); break;
      case kDieSliding: StepSlide(n, die); break;
      default: break;
    }
  }
}

// ---- Moves ----------------------------------------------------------------------------------------

void DiceMoveStart(int n, int walker, int direction, std::uint32_t state) {
  DiceRecord& die = DieRecord(n);
  // A die of kind 4 cannot be moved; its record and both cells stay as they were.
  if (die.kind == 4) {
    WalkerBlock(walker);
    return;
  }
  die.state = state;
  die.mover = std::int16_t(walker);
  die.moveDir = direction;
  die.timer = 0;
  const RotationEntry& entry = DiceRotationEntry(die.code);
  if (direction == 1 || direction == 3) {
    die.moveAxis = 0;
    die.moveSense = direction == 1 ? -1 : 1;
  } else {
    // Directions 1 and 3 turn about the model's x axis in any orientation, but the axis for 2 and
    // 4 depends on how the die lies. Code 0x123 has axis 2 and sense 1, so direction 2 turns it by
    // +1 and direction 4 by -1.
    die.moveAxis = entry.axis;
    die.moveSense = direction == 4 ? -entry.sense : entry.sense;
  }
  die.moveStartAngle = die.rotation[die.moveAxis];
  // Both cells are reserved for the length of the move, so CellTakesDie refuses them. The old cell
  // keeps the die's number until DiceArrive. Whether the target is open is for the caller to
  // check.
  FieldCellSetType(die.cellX, die.cellY, kCellLeaving);
  FieldCellSetType(TargetX(die), TargetY(die), kCellArriving);
  // A die pressed down is 100 units low. Without this, the start height would carry that dip
  // through the whole arc of the roll.
  if (die.position[1] == kDippedHeight) die.position[1] = kStandHeight;
  die.moveStartHeight = die.position[1];
}

void DiceRollStart(int n, int walker, int direction) { DiceMoveStart(n, walker, direction, kDieRolling); }

void DiceSlideStart(int n, int walker, int direction) {
  DiceMoveStart(n, walker, direction, kDieSliding);
  FieldCue(13);
}

// Only sets the flag: StepRoll then counts the timer down, and DicePlace clears the flag at the
// end.
void DiceRollReverse(int n) { DieRecord(n).reverse = 1; }

void DiceArrive(int n, int x, int y, std::uint16_t code) {
  DiceRecord& die = diceRecords[n];
  // Mover, direction, old cell and slide state are read now because DicePlace overwrites most of
  // them before they are used.
  const int m = die.mover;
  const int o = CellAt(x, y).die;
  const bool fromSlide = die.state == kDieSliding;
  const int direction = die.moveDir;
  const int fromX = die.cellX, fromY = die.cellY;
  if (FieldModeIs(kFieldPuzzle, 8) && m >= 0 && m < kWalkers && walkers[m].stepsLeft > 0) {
    const int before = walkers[m].stepsLeft--;
    // Cues 30, 31 and 32 sound when 3, 2 and 1 steps are left.
    if (before >= 2 && before <= 4) FieldCue(34 - before);
  }
  const DiceRecord& other = DieRecord(o);
  // A roll that came back finds its own number in the cell; counting that as empty keeps the die
  // from swapping with itself. The state is copied because the other record may be cleared below.
  const std::uint32_t otherState = o == n ? kDieEmpty : other.state;
  // A standing or rising die changes places with the arriving one. Otherwise the old cell is
  // emptied, but if it names another die by now, only its type is freed and that die stays.
  if ((otherState & kMaskOccupies) != 0) SwapOnArrival(n, o, x, y, fromX, fromY);
  else if (CellAt(fromX, fromY).die == n) FieldCellClear(fromX, fromY);
  else FieldCellSetType(fromX, fromY, kCellFree);
  // A sinking die is replaced. The hook and the walkers come before DiceClear, while its record is
  // still filled, and its cell needs no freeing because DicePlace overwrites it.
  if (otherState == kDieSinkEarly || otherState == kDieSinkLate) {
    if (FieldModeIs(kFieldWars, 7) && fieldHooks.attackFromDie != nullptr) fieldHooks.attackFromDie(o, m);
    WalkerDropOff(o);
    DiceClear(o);
  }
  if (m >= 0 && m < kWalkers && walkers[m].dieUnder == n && walkers[m].level == 1) WalkerKeepInCell(m, x, y);
  DicePlace(n, x, y, code, die.kind);
  // Links are looked for only once the die stands in its new cell with its new code.
  LinkResolve(m, n);
  WalkerCrushCheck(n);
  // A die its own landing linked sinks where it stands instead of sliding on.
  if (fromSlide && die.kind == 2 && die.state == kDieStanding && DiceCanSlideOn(n, m, direction))
    DiceSlideStart(n, m, direction);
}

// More than a test: if a standing die of kind 2 blocks the way and can itself move on, it is set
// sliding here and this die stops. A row of such dice passes the push to its last one, and the
// recursion ends at a wall or another cell that is not free.
bool DiceCanSlideOn(int n, int mover, int direction) {
  const DiceRecord& die = DieRecord(n);
  const int x = die.cellX + kStepX[direction], y = die.cellY + kStepY[direction];
  if (CellType(x, y) != kCellFree) return false;
  const int next = CellAt(x, y).die;
  const DiceRecord& other = DieRecord(next);
  if (other.state == kDieEmpty) return true;
  if (other.state == kDieStanding && other.kind == 2 && DiceCanSlideOn(next, mover, direction))
    DiceSlideStart(next, mover, direction);
  return false;
}

// Returns true if the die was already sinking. The chain count and the link owner change in either
// case, so the last player to link a die owns it.
bool DiceJoinVanish(int n, int player) {
  DiceRecord& die = diceRecords[n];
  const int vanish = FieldTime(kTimeVanish);
  bool already = false;
  DiceChainAdd(player, n);
  if (die.state == kDieSinkEarly || die.state == kDieSinkLate) {
    // With the normal times, a late die at 100 goes to 135, is above 120 and becomes early again;
    // one at 230 would reach 265 and is held at 240. The cap keeps a die from rising above its
    // standing height.
    die.timer += FieldTime(kTimeExtend);
    if (die.state == kDieSinkLate && die.timer > vanish / 2) die.state = kDieSinkEarly;
    if (die.timer > vanish) die.timer = vanish;
    already = true;
  } else if (die.state == kDieStanding || die.state == kDieRiseLate) {
    // A die caught while rising starts partway through the sink: 30 frames into a rise of 45 gives
    // 30 * (240 / 45) = 30 * 5 = 150. The division is done first, in whole numbers, and the rise
    // time must not be 0.
    die.timer = die.state == kDieStanding ? vanish : die.timer * (vanish / FieldTime(kTimeRise));
    die.state = kDieSinkEarly;
    // Only a die that starts to sink now is counted, so extending it does not count it twice. With
    // kNoWalker no player's counters change, but the quota below is still used.
    if (player >= 0 && player < kWalkers) {
      WalkerRecord& w = walkers[player];
      const int face = kDieTop(die.code);
      if (w.vanished < kMaxCounter) ++w.vanished;
      if (face >= 1 && face <= 6 && w.vanishedFace[face - 1] < kMaxCounter) ++w.vanishedFace[face - 1];
    }
    SpawnQuotaUse();
  }
  die.linkOwner = std::int16_t(player);
  return already;
}

void DiceChainAdd(int player, int n) {
  DiceRecord& die = diceRecords[n];
  // The count stops at kMaxChain, but the hook is still called for later links.
  if (die.chain < kMaxChain) ++die.chain;
  if (fieldHooks.chainAdded != nullptr) fieldHooks.chainAdded(player, n);
}

// ---- Digest ---------------------------------------------------------------------------------

namespace {

// Hashes raw bytes in order, xor first and then multiply, wrapping at 64 bits. Changing the order
// of the Add calls or the type of a field changes the result, and 0.0 and -0.0 count as different.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& value) {
    Add(&value, sizeof value);
  }
};

}  // namespace

// The field, its dice and walkers in one number, so that two runs or two consoles compare frame
// by frame.
std::uint64_t FieldDigest() {
  Digest d;
  d.Add(fieldCells);
  for (int n = 0; n < kDiceRecords; ++n) {
    // Added field by field: hashing the whole record would take in padding bytes and the display
    // and colour that the scene step writes, so two equal fields could give different numbers.
    const DiceRecord& r = diceRecords[n];
    d.Add(r.position), d.Add(r.rotation), d.Add(r.state), d.Add(r.cellX), d.Add(r.cellY);
    d.Add(r.code), d.Add(r.timer), d.Add(r.chain), d.Add(r.linkOwner), d.Add(r.mover);
  }
  for (const WalkerRecord& w : walkers) {
    d.Add(w.position), d.Add(w.facing), d.Add(w.cellX), d.Add(w.cellY), d.Add(w.level), d.Add(w.state);
    d.Add(w.score), d.Add(w.chain), d.Add(w.vanished), d.Add(w.dieUnder), d.Add(w.life);
  }
  return d.h;
}
