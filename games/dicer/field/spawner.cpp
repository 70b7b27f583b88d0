// The field reset of a round, the game's one random stream and the TRIAL dice spawner.
#include "engine/kit/kitrandom.h"
#include "games/dicer/field/field.h"

// Decides when and where a new die enters the field. SpawnLevelStart loads a levelTable row into
// the shared spawner state, and DiceSpawn then counts calls in sinceLast, asks MayCome whether a
// die is due, and tries one random cell. A placed die clears the count and shortens the interval
// down to the row's minimum. SpawnQuotaUse lowers the quota that TRcanLevelUp tests. Positions and
// orientations come from RandomInt, so the order and number of draws decide the dice that follow.
SpawnerState spawner;

namespace {

constexpr std::int64_t kLevelStartWait = -120;  // frames
constexpr int kLimitedDice = 40;
constexpr int kNearCells = 2;
constexpr int kCellsPerHuman = 12;
// Frames of the full-field wait, by level div 10.
constexpr int kFullFieldWait[11] = {300, 240, 240, 200, 160, 140, 100, 60, 60, 60, 300};

int Cells() { return fieldContext.width * fieldContext.height; }

int HumanWalkers() {
  int h = 0;
  for (const WalkerRecord& w : walkers) h += w.life != 0 && w.computer == 0 ? 1 : 0;
  return h;
}

// On 49 cells, state 0 or 4 turns to 1 at 44 dice, and state 2 turns to 5 at 40 or fewer. Other
// states are left as they are.
void MusicFollowsFill(int dice) {
  int& music = fieldContext.musicState;
  if (dice >= Cells() - 5 && (music == 0 || music == 4)) music = 1;
  else if (music == 2 && dice <= Cells() - 9) music = 5;
}

// Before the interval has passed, a die may come only below the low mark and on even frames; after
// it, below the high mark; at or above that, only after the full-field wait. With row 1 at level
// 1, that means under 20 dice before 240, under 22 from 240, and any number from 300. The two
// later checks can still refuse.
bool MayCome(int dice) {
  const FieldContext& c = fieldContext;
  const LevelRow& row = levelTable[spawner.row];
  const std::int64_t t = spawner.sinceLast;
  bool may;
  if (t < spawner.interval) may = dice < row.low && (c.frame & 1) == 0;
  else if (dice < row.high) may = true;
  else {
    // Clamping the level to 0 through 100 keeps the index within the eleven waits.
    const int decade = (c.level < 0 ? 0 : c.level > 100 ? 100 : c.level) / 10;
    may = t >= kFullFieldWait[decade];
  }
  if (c.limited == 1 && dice >= kLimitedDice) return false;
  // In this timed mode, spawning stops one rise time before the end, counted at 60 frames a
  // second.
  if ((c.spawnModeA == 2 || c.spawnModeB == 2) && c.frame > c.spawnSeconds * 60 - FieldTime(kTimeRise)) return false;
  return may;
}

// Reuses the lowest empty record below DiceUsed, or gives kNoDie when there is none.
int FirstEmptyRecord() {
  for (int n = 0; n < DiceUsed(); ++n)
    if (diceRecords[n].state == kDieEmpty) return n;
  return kNoDie;
}

}  // namespace

// Rows 1 to 100 are the STANDARD levels; LIMITED rewrites row 0 from its settings.
LevelRow levelTable[kLevelRows] = {
    {200, 200, 0, 20, 20, 0},   {240, 240, 0, 20, 22, 15}, {220, 160, 2, 22, 24, 15}, {220, 160, 3, 25, 30, 15},
    {190, 120, 4, 25, 32, 15},  {220, 200, 0, 22, 24, 15}, {180, 160, 2, 25, 28, 15}, {160, 150, 2, 25, 32, 15},
    {150, 130, 2, 25, 34, 15},  {180, 100, 4, 25, 38, 15}, {180, 180, 0, 24, 26, 20}, {150, 100, 2, 25, 34, 20},
    {150, 100, 3, 25, 40, 20},  {150, 100, 4, 25, 38, 20}, {120, 80, 2, 25, 41, 20},  {170, 170, 0, 24, 26, 20},
    {170, 100, 2, 25, 34, 20},  {140, 100, 2, 25, 41, 20}, {130, 90, 2, 25, 39, 20},  {160, 70, 4, 25, 42, 20},
    {160, 160, 0, 25, 29, 25},  {140, 90, 2, 25, 36, 25},  {140, 90, 3, 25, 42, 25},  {140, 90, 4, 25, 40, 25},
    {100, 70, 2, 28, 44, 25},   {150, 150, 0, 25, 30, 25}, {150, 110, 2, 25, 36, 25}, {140, 90, 2, 25, 43, 25},
    {130, 80, 2, 25, 41, 25},   {150, 60, 4, 28, 45, 25},  {140, 140, 0, 25, 32, 30}, {130, 80, 2, 25, 36, 30},
    {130, 80, 3, 25, 43, 30},   {130, 80, 4, 25, 41, 30},  {90, 60, 2, 28, 44, 30},   {130, 130, 0, 25, 34, 30},
    {130, 100, 2, 25, 38, 30},  {120, 80, 2, 25, 45, 30},  {100, 70, 2, 25, 42, 30},  {130, 50, 4, 28, 45, 30},
    {120, 120, 0, 25, 36, 30},  {120, 70, 2, 25, 39, 30},  {120, 70, 3, 25, 45, 30},  {120, 70, 4, 25, 43, 30},
    {80, 50, 2, 30, 46, 35},    {110, 110, 0, 25, 38, 30}, {110, 80, 2, 25, 40, 30},  {100, 70, 2, 25, 46, 30},
    {90, 60, 2, 25, 43, 30},    {120, 40, 4, 30, 47, 35},  {120, 120, 0, 25, 38, 30}, {120, 50, 2, 25, 42, 30},
    {120, 50, 3, 25, 46, 30},   {120, 50, 4, 25, 44, 30},  {60, 40, 1, 30, 46, 40},   {120, 120, 0, 25, 38, 30},
    {110, 90, 2, 25, 43, 30},   {100, 70, 2, 25, 46, 30},  {90, 60, 2, 25, 44, 30},   {120, 40, 4, 30, 46, 40},
    {110, 110, 0, 25, 38, 30},  {110, 40, 2, 25, 44, 30},  {110, 40, 3, 25, 46, 30},  {110, 40, 4, 25, 44, 30},
    {50, 40, 1, 30, 46, 50},    {110, 110, 0, 25, 38, 30}, {100, 70, 1, 25, 44, 30},  {90, 60, 1, 25, 46, 30},
    {80, 50, 1, 25, 44, 30},    {120, 30, 4, 30, 46, 55},  {100, 100, 0, 25, 39, 30}, {100, 40, 2, 25, 44, 30},
    {100, 40, 3, 25, 46, 30},   {100, 40, 4, 25, 44, 30},  {50, 30, 1, 30, 46, 60},   {100, 100, 0, 25, 39, 30},
    {90, 60, 1, 25, 44, 30},    {80, 50, 1, 25, 46, 30},   {70, 40, 1, 25, 44, 30},   {110, 20, 4, 30, 46, 65},
    {90, 90, 0, 25, 40, 30},    {90, 40, 2, 25, 44, 30},   {90, 40, 3, 25, 46, 30},   {90, 40, 4, 25, 44, 30},
    {50, 20, 1, 30, 46, 70},    {90, 90, 0, 25, 40, 30},   {70, 50, 1, 25, 44, 30},   {60, 40, 1, 25, 46, 30},
    {50, 30, 1, 25, 44, 30},    {120, 10, 4, 30, 46, 75},  {90, 90, 0, 25, 41, 30},   {90, 30, 2, 25, 43, 30},
    {90, 30, 3, 25, 46, 30},    {90, 30, 4, 25, 44, 30},   {50, 20, 1, 25, 46, 80},   {80, 80, 0, 25, 42, 30},
    {80, 50, 1, 25, 46, 30},    {60, 40, 1, 25, 45, 30},   {120, 10, 6, 34, 47, 60},  {120, 20, 1, 38, 46, 90},
    {120, 20, 1, 38, 46, 5},
};

// Playable cells count from 1, so index 0 and everything past width or height become wall. The
// loops cover the whole array, which clears what a larger earlier field left behind. Dice records
// are not touched.
void FieldReset() {
  const FieldContext& c = fieldContext;
  for (int x = 0; x < kFieldCells; ++x)
    for (int y = 0; y < kFieldCells; ++y) {
      const bool playable = x >= 1 && x <= c.width && y >= 1 && y <= c.height;
      fieldCells[x][y] = {kNoDie, std::uint16_t(playable ? kCellFree : kCellWall)};
    }
}

// Callers count cells from 0, while the field counts from 1 inside its wall.
void FieldSetCell(int x, int y, int type) { FieldCellSetType(x + 1, y + 1, type); }

// The stream is the kit's twister, which belongs to this module's own kit build.
void RandomSeed(std::uint32_t seed) { kitMtSeed(seed); }
// Results run from 0 to n - 1. A random hook replaces the twister, and RandomSeed does not reach
// it.
int RandomInt(int n) { return fieldHooks.random != nullptr ? fieldHooks.random(n) : int(kitMtRand(n)); }

// Column c holds codes with face c + 1 on top, in four orientations. A bad index gives the first
// code instead of reading outside the table.
std::uint16_t SpawnTableGet(int row, int column) {
  if (row < 0 || row > 3 || column < 0 || column > 5) return kOrientationTable[0][0];
  return kOrientationTable[row][column];
}

void SpawnLevelStart() {
  const FieldContext& c = fieldContext;
  int row = 0;
  if (c.limited != 0) {
    const std::uint16_t interval = std::uint16_t(c.spawnInterval);
    // Equal start and minimum with a step of 0 keep the LIMITED interval constant. The row's quota
    // is carried over.
    levelTable[0] = {interval, interval, 0, std::uint16_t(c.spawnB), std::uint16_t(c.spawnC), levelTable[0].quota};
  } else {
    const int first = c.firstLevel, last = c.lastLevel, step = c.level - 1 < 0 ? 0 : c.level - 1;
    // Levels cycle through the range in either direction: for rows 10 to 12, level 5 gives 10 + 4
    // % 3 = 11, and for 12 down to 10, level 3 gives 12 - 2 = 10.
    row = first <= last ? first + step % (last - first + 1) : first - step % (first - last + 1);
    // The settings may come from a saved replay: rows past the table do not exist.
    row = row < 0 ? 0 : row >= kLevelRows ? kLevelRows - 1 : row;
  }
  spawner.interval = levelTable[row].interval;
  spawner.quota = levelTable[row].quota;
  // Starting below zero adds 120 calls before the interval is reached. Dice under the low mark can
  // still come meanwhile.
  spawner.sinceLast = kLevelStartWait;
  spawner.row = row;
}

// Reads the level from fieldContext, so the caller must raise it first.
void SpawnLevelUp(int caption) {
  SpawnLevelStart();
  if (caption != 0) FieldCue(26);
}

bool TRcanLevelUp() {
  const FieldContext& c = fieldContext;
  return spawner.quota <= 0 && c.level < 100 && (c.levelCap == 0 || c.level <= c.levelCap);
}

// May go below zero, which TRcanLevelUp accepts as used up.
void SpawnQuotaUse() { --spawner.quota; }

bool DemoSpawnPlace(int x, int y, int row, int column) {
  return DiceTryPlace(FirstEmptyRecord(), x + 1, y + 1, SpawnTableGet(row, column), 0);
}

bool DiceSpawn() {
  const FieldContext& c = fieldContext;
  if (c.demonstration) return fieldHooks.demoSpawn != nullptr && fieldHooks.demoSpawn() != 0;
  if (c.frame <= 1) return false;
  const int dice = DiceUsed() - DiceCountState(0);
  if (c.limited == 0) MusicFollowsFill(dice);
  const int humans = HumanWalkers();
  // An interval of 0xFFFF turns spawning off. The music check above still runs.
  if (spawner.interval == 0xFFFF) return false;
  if (MayCome(dice)) {
    // x is drawn before y, and only when a die may come. Swapping or skipping a draw would change
    // all later dice from the same seed.
    const int x = RandomInt(c.width), y = RandomInt(c.height);
    // Cells near a walker are refused only while the field has room: on 49 cells with two humans,
    // they are allowed from 25 dice on.
    const bool nearWalker = WalkerNear(x + 1, y + 1, kNearCells) && dice < Cells() - kCellsPerHuman * humans;
    if (!nearWalker && DiceTryPlace(FirstEmptyRecord(), x + 1, y + 1, DiceRandomOrientation(0), 0)) {
      // Row 98 goes from 120 in steps of 6 to 12, and then to its minimum of 10 instead of 6.
      const int next = int(spawner.interval) - int(levelTable[spawner.row].step);
      spawner.interval = std::uint16_t(next > levelTable[spawner.row].minimum ? next : levelTable[spawner.row].minimum);
      spawner.sinceLast = 0;
      return true;
    }
  }
  // A refused or failed placement also counts, so an overdue die is tried again on the next call
  // with a newly drawn cell.
  ++spawner.sinceLast;
  return false;
}
