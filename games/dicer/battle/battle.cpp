// BATTLE's face rights, judge and spawner over the field records.
#include "games/dicer/battle/battle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "games/dicer/field/field.h"

// Keeps BATTLE's two rows of face squares and decides rounds from them. A linked face is claimed
// as a negative word, flies to its square through a gain record and turns positive on landing,
// while the opponent's copy is marked and emptied. The judge counts landed faces, so a round is
// not won by a face still in flight. The effects must be stepped once per frame for flights to
// land, and sounds and screen positions pass through hooks that may be null. The spawner works on
// the field's dice, apart from the squares.
BattleRights battleRights;
BattleHooks battleHooks;

namespace {

BattleRights& R = battleRights;

constexpr std::uint8_t kNoSteal = 255;  // the field's steal mark when nothing was stolen
// The face is added to the voice base, so faces 1 to 6 use cues 60 to 65.
constexpr int kFaceVoiceBase = 59, kRightOwnedCue = 28, kReachCue = 78;
constexpr int kReachVoice[kBattlePlayers] = {42, 35};
constexpr int kSpeedTable[kBattleSpeedLevels + 1] = {92, 108, 124, 140, 164, 198, 240};
constexpr int kBusyDice = 24, kCrowdedDice = 37, kFullDice = 40;
constexpr int kFastEvery = 10, kSlowEvery = 90;  // frames
constexpr int kSpawnCells = 8;

bool Valid(int n) { return n >= 0 && n < kBattlePlayers; }
bool ValidSquare(int i) { return i >= 1 && i <= kSquares; }

void Cue(int cue, int player) {
  if (battleHooks.cue != nullptr) battleHooks.cue(cue, player);
}

void Changed(int n, int face, int i, bool gained) {
  if (battleHooks.rightChanged != nullptr) battleHooks.rightChanged(n, face, i, gained);
}

void Target(GainEffect& g, int n, int i) {
  g.target[0] = BattleSquareX(n, i);
  g.target[1] = kSquareY;
}

// The flight is done: the face becomes owned.
void Land(GainEffect& g) {
  int& word = R.square[g.player][g.square];
  if (word < 0) word = -word;
  Cue(kRightOwnedCue, g.player);
  BTreachUpdate(g.player);
  g.face = 0;
}

// With limit 1 it counts empty and flying squares alike: the row 3, -5, 0, 2, 7, 7 gives 2.
int BelowCount(int n, int limit) {
  int c = 0;
  for (int i = 1; i <= kSquares; ++i) c += R.square[n][i] < limit ? 1 : 0;
  return c;
}

// The order matters: the die is allocated last, once the cell has passed every test.
bool SpawnAt(int x, int y) {
  return CellType(x, y) == kCellFree && !WalkerAt(x, y) && !WalkerNear(x, y, 2) &&
         DiceAlloc(x, y, DiceRandomOrientation(0), 0) != kNoDie;
}

// A walker boxed in on the floor, or (on a crowded field) one with no die under it, gets a die.
bool SpawnUnderWalker(int n, bool crowded) {
  const WalkerRecord& w = walkers[n];
  const bool enclosed = WalkerIsEnclosed(n);
  const bool bare = crowded && w.state != kWalkerOut && w.dieUnder == kNoDie &&
                    CellAt(w.cellX, w.cellY).die == kNoDie;
  if (!enclosed && !bare) return false;
  return DiceAlloc(w.cellX, w.cellY, DiceRandomOrientation(0), 0) != kNoDie;
}

}  // namespace

// Out-of-range counts do not go to the nearest limit: 2 and 7 both become 4.
int BattleSquareCount(int count) { return count >= kMinSquares && count <= kSquares ? count : kDefaultSquares; }

// The rows mirror each other: squares 1 to 6 lie at 28 to 148 for player 0 and at 452 down to 332
// for player 1.
float BattleSquareX(int player, int square) {
  const int i = std::clamp(square, 1, kSquares) - 1;
  return player == 0 ? 28.0f + 24.0f * float(i) : 452.0f - 24.0f * float(i);
}

// With a count of 4, squares 5 and 6 become blocked. Flights and marks are left as they are;
// BTrightEffectsReset clears those.
void BTrightsReset() {
  for (int n = 0; n < kBattlePlayers; ++n) {
    R.count[n] = BattleSquareCount(R.count[n]);
    for (int i = 1; i <= kSquares; ++i) R.square[n][i] = i <= R.count[n] ? 0 : kSquareBlocked;
  }
}

// Takes the first empty square and returns its index. Returns 0 when the row is full or the face
// is already there, flying faces included.
int BTrightClaim(int n, int face) {
  if (!Valid(n) || BTrightIndex(n, face) != 0) return 0;
  for (int i = 1; i <= kSquares; ++i) {
    if (R.square[n][i] != 0) continue;
    R.square[n][i] = -face;
    Changed(n, face, i, true);
    return i;
  }
  return 0;
}

int BTrightIndex(int n, int face) {
  if (!Valid(n) || face == 0) return 0;
  for (int i = 1; i <= kSquares; ++i)
    if (R.square[n][i] != kSquareBlocked && std::abs(R.square[n][i]) == face) return i;
  return 0;
}

// Starts the mark of a lost face and must run before BTrightClear, since it reads the face from
// the square. Flying faces get no mark.
void BTrightTake(int n, int i) {
  if (!Valid(n) || !ValidSquare(i) || R.square[n][i] <= 0 || R.square[n][i] == kSquareBlocked) return;
  R.marks[n][i - 1] = {kRemovalFrames, R.square[n][i]};
  // Losing a face opens a square again, so neither the reach flag nor a flight's claim to fill the
  // last square holds any longer.
  R.reach[n] = 0;
  for (GainEffect& g : R.gains)
    if (g.face != 0 && g.player == n) g.last = false;
}

// Writes 0 whatever the square held, so a blocked one would open up. Callers pass an index from
// BTrightIndex, which skips blocked squares.
void BTrightClear(int n, int i) {
  if (!Valid(n) || !ValidSquare(i)) return;
  const int face = std::abs(R.square[n][i]);
  R.square[n][i] = 0;
  if (face != 0 && face != kSquareBlocked) Changed(n, face, i, false);
}

void BTrightEffectStart(int cellX, int cellY, int face, int i, int n, int frames) {
  GainEffect* flying = nullptr;
  for (GainEffect& g : R.gains)
    if (g.face == face) flying = &g;
  if (flying != nullptr) {
    // Both players won the face in quick succession: the picture turns from where it is now.
    GainEffect& g = *flying;
    // t is the part of the flight already done: with 30 of 120 frames left it is 0.75, so a start
    // of 100 and a target of 200 give a new start of 175.
    const float t = g.totalFrames > 0 ? float(g.totalFrames - g.framesLeft) / float(g.totalFrames) : 1.0f;
    for (int k = 0; k < 2; ++k) g.start[k] += (g.target[k] - g.start[k]) * t;
    Target(g, n, i);
    g.player = n, g.square = i;
    g.framesLeft = g.totalFrames = frames;
    // Needs the face to be claimed already, because a flying face counts as filling its square.
    g.last = BTrightsFull(n);
    for (GainEffect& other : R.gains)
      if (&other != &g && other.face != 0 && other.player != n) other.last = false;
    return;
  }
  auto freeRecord = std::find_if(std::begin(R.gains), std::end(R.gains), [](const GainEffect& g) { return g.face == 0; });
  if (freeRecord == std::end(R.gains)) {
    // With no free record there is no landing to turn the word positive, so the face becomes owned
    // at once.
    if (Valid(n) && ValidSquare(i) && R.square[n][i] < 0) R.square[n][i] = -R.square[n][i];
    return;
  }
  GainEffect& g = *freeRecord;
  g = GainEffect{};
  if (battleHooks.project != nullptr) battleHooks.project(cellX, cellY, g.start);
  Target(g, n, i);
  g.face = face, g.player = n, g.square = i;
  g.framesLeft = g.totalFrames = frames;
  g.last = BTrightsFull(n);
}

// The claim and the flight come before the opponent's loss. If the opponent's copy was still
// flying, its flight is thus turned towards n first, and the square it was heading for is emptied
// afterwards.
void BTlinkRights(int die, int n, int face, int frames) {
  const int i = BTrightClaim(n, face);
  if (i == 0) return;
  const DiceRecord& d = DieRecord(die);
  BTrightEffectStart(d.cellX, d.cellY, face, i, n, frames);
  // The field stores 255 for "nothing stolen": only a clean link says the face's name.
  if (stealMarks[n] == kNoSteal) Cue(kFaceVoiceBase + face, n);
  const int j = BTrightIndex(1 - n, face);
  if (j != 0) {
    BTrightTake(1 - n, j);
    BTrightClear(1 - n, j);
  }
}

// Player n loses the face to the opponent. If the opponent has no empty square the claim gives 0
// and the face is simply lost. The crush note is sent even when n did not hold the face.
void BTcrushTransfer(int n, int face, int mover, int cellX, int cellY) {
  if (!Valid(n)) return;
  const int j = BTrightIndex(n, face);
  if (j != 0) {
    BTrightTake(n, j);
    const int k = BTrightClaim(1 - n, face);
    if (k != 0) BTrightEffectStart(cellX, cellY, face, k, 1 - n, kRightsFlightFrames);
    BTrightClear(n, j);
  }
  if (battleHooks.crushNote != nullptr) battleHooks.crushNote(mover);
}

bool BTrightsFull(int n) {
  if (!Valid(n)) return false;
  for (int i = 1; i <= kSquares; ++i)
    if (R.square[n][i] == 0) return false;
  return true;
}

// Reach means exactly one square is not yet owned. Cues sound for n alone; the other player's flag
// is refreshed silently.
void BTreachUpdate(int n) {
  if (!Valid(n)) return;
  R.reach[n] = BelowCount(n, 1) == 1 ? 1 : 0;
  if (R.reach[n] != 0) {
    Cue(kReachCue, n);
    Cue(kReachVoice[n], n);
  }
  R.reach[1 - n] = BelowCount(1 - n, 1) == 1 ? 1 : 0;
}

void BTrightEffectsReset() {
  for (GainEffect& g : R.gains) g = GainEffect{};
  for (auto& row : R.marks)
    for (RemovalMark& m : row) m = RemovalMark{};
}

void BTrightEffectsStep(bool paused) {
  for (GainEffect& g : R.gains) {
    if (g.face == 0) continue;
    // A new flight loses one frame here even during a pause, which keeps this test from holding
    // again. A flight of 120 frames lands on its 120th unpaused step.
    if (g.framesLeft == g.totalFrames) {
      --g.framesLeft;  // the first frame only counts
      continue;
    }
    if (!paused) --g.framesLeft;
    if (g.framesLeft <= 0) Land(g);
  }
  for (auto& row : R.marks)
    for (RemovalMark& m : row)
      if (m.framesLeft > 0 && !paused) --m.framesLeft;
}

int BTownedSum(int n) {
  int sum = 0;
  for (int i = 1; i <= R.count[n] && i <= kSquares; ++i)
    if (R.square[n][i] > 0 && R.square[n][i] != kSquareBlocked) sum += R.square[n][i];
  return sum;
}

int BTfillWinner() {
  const bool full1 = BelowCount(0, 1) == 0, full2 = BelowCount(1, 1) == 0;
  if (full1 && full2) return kBattleDraw;
  if (full1) return kBattleWin1;
  return full2 ? kBattleWin2 : kBattleNoResult;
}

// A single full row wins whatever the sums are; with both or neither full, the higher sum of owned
// faces wins. It names a leader at any time, so BTfillWinner is the one that tells whether a row
// is complete.
int BTjudge() {
  const int r = BTfillWinner();
  if (r == kBattleWin1 || r == kBattleWin2) return r;
  const int s1 = BTownedSum(0), s2 = BTownedSum(1);
  return s1 > s2 ? kBattleWin1 : s2 > s1 ? kBattleWin2 : kBattleDraw;
}

bool BTisPerfect(int result) {
  if (result != kBattleWin1 && result != kBattleWin2) return false;
  // The two win results double as player indices 0 and 1, which is why a draw has to be turned
  // away first.
  const int loser = 1 - result;
  for (int i = 1; i <= R.count[result]; ++i)
    if (R.square[result][i] == 0) return false;
  return BTownedSum(loser) == 0;
}

BattleRoundEnd BTroundEnd(bool timeUp) {
  const int result = BTjudge();
  return {result, !timeUp && BTisPerfect(result)};
}

int BattleWinAdd(int wins) { return wins >= kMaxWins ? kMaxWins : wins + 1; }

// Clamping before the step lets a stray value move from the nearest limit: 9 in the range 3 to 6
// becomes 5 on a lowering press.
int BattleSettingStep(int value, int lo, int hi, int side, int pad) {
  const int raise = side == 0 ? pad : -pad;
  return std::clamp(std::clamp(value, lo, hi) + (raise > 0 ? 1 : raise < 0 ? -1 : 0), lo, hi);
}

// With own 4 and other 0, the step gives 5, wraps to 0, meets the other side's colour and ends at
// 1.
int BattleColourNext(int own, int other) {
  int c = own + 1 == other ? own + 2 : own + 1;
  if (c > 4) c = 0;
  if (c == other) ++c;
  return c;
}

int BTspeedValue(int level) { return kSpeedTable[std::clamp(level, 0, kBattleSpeedLevels - 1)]; }

// Places at most one die per call. A boxed-in walker is served on any frame; otherwise up to 24
// dice allow a try every 10 frames and more than 24 every 90. Above 37, with none sinking, walkers
// without a die come first, and from 40 on no random die is added.
bool BTdiceSpawn(int t) {
  for (int n = 0; n < kBattlePlayers; ++n)
    if (SpawnUnderWalker(n, false)) return true;
  const int dice = DiceUsed() - DiceCountState(kDieEmpty);
  if (dice <= kBusyDice) {
    if (t % kFastEvery != 0) return false;
  } else {
    if (t % kSlowEvery != 0) return false;
    if (dice > kCrowdedDice && DiceCountState(kDieSinkLate | kDieSinkEarly) == 0)
      for (int n = 0; n < kBattlePlayers; ++n)
        if (SpawnUnderWalker(n, true)) return true;
    if (dice >= kFullDice) return false;
  }
  // One random cell is tried; if it is taken, the spawner waits for the next due frame.
  const int x = RandomInt(kSpawnCells) + 1, y = RandomInt(kSpawnCells) + 1;
  return SpawnAt(x, y);
}
