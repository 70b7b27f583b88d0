// Boards: the cell masks of each mode and level, dealing and refilling cells, and the generator
// that fills a challenge board with groups of digits that each join into an expression of zero.
#include <array>
#include <initializer_list>

#include "engine/system/vlibdebug.h"
#include "games/digito/play/digito_rules.h"

namespace {

using Mask = std::array<std::int32_t, kBoardCells>;

// Digit cells (1) in the given columns of the given rows; blank cells the cursor visits (-1).
constexpr void Mark(Mask& m, std::initializer_list<int> rows, std::initializer_list<int> columns, int value) {
  for (int r : rows)
    for (int c : columns) m[r * kBoardColumns + c] = value;
}
constexpr Mask Endless(int first, int last) {
  Mask m{};
  for (int r = 0; r < kBoardRows; ++r)
    for (int c = first; c <= last; ++c) m[r * kBoardColumns + c] = 1;
  return m;
}
constexpr Mask Challenge(int level) {
  Mask m{};
  switch (level) {
    case 0:
      Mark(m, {1}, {4}, 1), Mark(m, {2}, {3, 4, 5}, 1), Mark(m, {1}, {3, 5}, -1);
      break;
    case 1:
      Mark(m, {0, 3}, {2, 4, 6}, 1), Mark(m, {1, 2}, {3, 4, 5}, 1);
      Mark(m, {0, 3}, {3, 5}, -1), Mark(m, {1, 2}, {2, 6}, -1);
      break;
    case 2:
      Mark(m, {0, 3}, {1, 2, 4, 6, 7}, 1), Mark(m, {1, 2}, {2, 3, 4, 5, 6}, 1);
      Mark(m, {0, 3}, {3, 5}, -1), Mark(m, {1, 2}, {1, 7}, -1);
      break;
    case 3:
      Mark(m, {0, 3}, {0, 3, 4, 5, 8}, 1), Mark(m, {1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1);
      Mark(m, {0, 3}, {1, 2, 6, 7}, -1);
      break;
    default:
      m = Endless(0, 8);
  }
  return m;
}

constexpr Mask kE[5] = {Endless(0, 8), Endless(1, 7), Endless(2, 6), Endless(3, 5), Endless(4, 4)};
constexpr Mask kC[5] = {Challenge(0), Challenge(1), Challenge(2), Challenge(3), Challenge(4)};

}  // namespace

const std::int32_t* digitoMask(int mode, int level) { return (mode == kChallenge ? kC : kE)[level].data(); }

int challengeLevel(int problem) { return problem < 5 ? 0 : problem < 25 ? 1 : problem < 50 ? 2 : problem < 75 ? 3 : 4; }

void TDigitoGame::SetLevels(int level) {
  boardLevel = opLevel = level;
  mask = digitoMask(mode, level);
}

int TDigitoGame::StartCell() const {
  static const std::int32_t kStart[2][5] = {{0, 1, 2, 3, 4}, {13, 2, 1, 0, 0}};
  return kStart[mode][boardLevel];
}

void TDigitoGame::Reset(int readSettings) {
  state = 1;
  stateFrames = 0, dealt = 0, cursorShown = 0, markFrames = 0;
  readSettings = readSettings && records != nullptr;
  if (readSettings) mode = records->mode == kChallenge ? kChallenge : kEndless;
  cursorGrid = kGridBoard, opRow = opColumn = 0, exprLength = 0, zeroFlag = 0, lives = 0;
  if (mode == kChallenge) {
    if (readSettings) {
      const int stored = records->storedProblem;
      runKind = records->challengeStart == 1 ? 1 : 0;
      number = runKind == 1 ? 0 : (stored >= 0 && stored <= 99 ? stored : 0);
    } else {
      runKind = 0;
    }
    SetLevels(challengeLevel(number));
  } else {
    runKind = 0, number = 0;
    SetLevels(0);
  }
  timeLeft = kFullTime, pendingTime = 0, answers = 0, score = 0, counterStop = levelMax = 0;
  elapsedSeconds = secondFrames = 0;
  const int start = StartCell();
  boardRow = start / kBoardColumns, boardColumn = start % kBoardColumns;
  EmptyGrids();
  ResetParen();
}

int TDigitoGame::RandomDigit() {
  if (opLevel == 0 || zeroFlag || vlibRand(50) != 0) return int(vlibRand(9)) + 1;
  zeroFlag = 1;
  return 0;
}

void TDigitoGame::LayCell(int cell) {
  int kind = kBlank;
  if (mask[cell] == 1) {
    if (mode == kEndless) {
      kind = RandomDigit();
    } else {
      kind = digitoCellCursor < kBoardCells ? digitoCellValues[digitoCellCursor++] : -1;
      if (kind < 0 || kind > 9) kind = kBlank;
    }
  }
  AddPanel(kind, kGridBoard, cell, kStartAppear);
  view_->Sound(kSeLaid);
}

void TDigitoGame::UpdateBoard(int refillAllowed) {
  if (!refillAllowed || mode != kEndless) return;
  for (int cell = 0; cell < kBoardCells; ++cell) {
    if (refill[cell] < 0) continue;
    if (--refill[cell] != 0) continue;
    if (board[cell] >= 0) continue;
    const int index = AddPanel(RandomDigit(), kGridBoard, cell, kStartFadeIn);
    // The timer runs down to -1 on the next frame and stops.
    refill[cell] = 0;
    view_->Sound(kSeLaid);
    if (index >= 0 && cursorGrid == kGridBoard && cell == boardRow * kBoardColumns + boardColumn)
      panels[index].selected = 1;
  }
}

int TDigitoGame::ProblemSolved() const {
  for (int cell = 0; cell < kBoardCells; ++cell)
    if (mask[cell] == 1 && board[cell] >= 0) return 0;
  return 1;
}

// ---- the generator ----------------------------------------------------------------------------

std::int32_t digitoCellValues[kBoardCells];
std::int32_t digitoCellCursor = 0;
std::int32_t digitoNumbers[6];
std::int32_t digitoOpCodes[5];
std::int32_t digitoZeroChecks = 0;

void SetupChallengeBoard(int level) {
  for (std::int32_t& v : digitoCellValues) v = -1;
  digitoCellCursor = 0;
  struct Group {
    int kinds, n, times;
  };
  static const Group kGroups[5][2] = {{{2, 4, 1}, {0, 0, 0}}, {{3, 6, 2}, {0, 0, 0}}, {{4, 5, 4}, {0, 0, 0}},
                                      {{4, 6, 3}, {4, 5, 2}}, {{4, 6, 6}, {0, 0, 0}}};
  static const int kCells[5] = {4, 12, 20, 28, 36};
  if (level < 0 || level > 4) return;
  for (const Group& g : kGroups[level])
    for (int t = 0; t < g.times; ++t) MakeZeroGroup(kCells[level], g.kinds, g.n);
}

void MakeZeroGroup(int cells, int kinds, int n) {
  for (int i = 0; i < n; ++i) digitoNumbers[i] = int(vlibRand(9)) + 1;
  for (int i = 0; i < n - 1; ++i) digitoOpCodes[i] = int(vlibRand(kinds));
  if (!TryDigit(0, kinds, n))
    for (int i = 0; i < n; ++i) digitoNumbers[i] = 0;
  for (int i = 0; i < n; ++i) {
    int c = int(vlibRand(cells));
    for (int probe = 0; probe < cells; ++probe, c = (c + 1) % cells) {
      if (digitoCellValues[c] != -1) continue;
      digitoCellValues[c] = digitoNumbers[i];
      break;
    }
  }
}

int TryDigit(int i, int kinds, int n) {
  for (int t = 0; t < 9; ++t) {
    if (i == n - 1 ? CheckZero(n) : TryOperator(i, kinds, n)) return 1;
    digitoNumbers[i] = digitoNumbers[i] % 9 + 1;
  }
  return 0;
}

int TryOperator(int i, int kinds, int n) {
  for (int t = 0; t < kinds; ++t) {
    if (TryDigit(i + 1, kinds, n)) return 1;
    digitoOpCodes[i] = (digitoOpCodes[i] + 1) % kinds;
  }
  return 0;
}

float EvalTerm(int n, int& p) {
  float numerator = float(digitoNumbers[p]), denominator = 1.0f;
  while (p < n - 1 && digitoOpCodes[p] >= 2) {
    const bool times = digitoOpCodes[p] == 2;
    ++p;
    (times ? numerator : denominator) *= float(digitoNumbers[p]);
  }
  return numerator / denominator;
}

int CheckZero(int n) {
  ++digitoZeroChecks;
  int p = 0;
  float total = EvalTerm(n, p);
  while (p < n - 1) {
    const bool plus = digitoOpCodes[p] == 0;
    ++p;
    const float term = EvalTerm(n, p);
    total = plus ? total + term : total - term;
  }
  return total == 0.0f ? 1 : 0;
}
