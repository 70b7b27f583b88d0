// PUZZLE's stage data. Stages 1 and 2 and TODAY record 2 are the two set problems the game opens
// with; every other stage is one of them turned in quarter turns about the field's centre and
// moved inside the 7 x 7 field, which keeps it solvable by the same moves turned alike (a quarter
// turn maps RIGHT to UP, UP to LEFT, LEFT to DOWN, DOWN to RIGHT and a code (top, A, B) to
// (top, 7 - B, A)). The variants are listed in one fixed order (`PuzzleVariants`): stages 3 to 100
// take the first 98 in turn, the TODAY records other than 2 the next, wrapping with one step more
// when the list runs out.
#include "games/dicer/puzzle/puzzle.h"

#include <initializer_list>
#include <vector>

#include "games/dicer/puzzle/variants.h"

const std::uint16_t kPuzzleCodes[24] = {0x123, 0x135, 0x154, 0x142, 0x214, 0x246, 0x263, 0x231,
                                        0x312, 0x326, 0x365, 0x351, 0x415, 0x456, 0x462, 0x421,
                                        0x513, 0x536, 0x564, 0x541, 0x624, 0x645, 0x653, 0x632};

namespace {

constexpr std::uint8_t Rows(int x0, int x1, int y0, int y1, int y) {
  return y < y0 || y > y1 ? 0 : std::uint8_t(((1 << (x1 + 1)) - 1) & ~((1 << x0) - 1));
}

PuzzleStage Rectangle(int x0, int x1, int y0, int y1) {
  PuzzleStage s{};
  for (int y = 0; y < kPuzzleSide; ++y) s.floor[y] = Rows(x0, x1, y0, y1, y);
  return s;
}

PuzzleStage StageOne() {
  PuzzleStage s = Rectangle(1, 4, 1, 4);
  s.dice[0] = {2, 2, 0x312, 0};
  s.dice[1] = {3, 2, 0x231, 0};
  s.dice[2] = {3, 3, 0x123, 0};
  s.diceCount = 3;
  s.startX = s.startY = 3;
  s.steps = 2;
  s.hintFace = s.hintCount = 3;
  return s;
}

PuzzleStage StageTwo() {
  PuzzleStage s = Rectangle(1, 3, 1, 3);
  s.dice[0] = {2, 2, 0x214, 0};
  s.dice[1] = {3, 2, 0x312, 0};
  s.diceCount = 2;
  s.startX = 3;
  s.startY = 2;
  s.steps = 2;
  s.hintFace = s.hintCount = 2;
  return s;
}

std::uint16_t TurnCode(std::uint16_t code) {
  const int top = code >> 8 & 0xF, a = code >> 4 & 0xF, b = code & 0xF;
  return std::uint16_t(top << 8 | (7 - b) << 4 | a);
}

void TurnCell(int& x, int& y) {
  const int oldX = x;
  x = kPuzzleSide - 1 - y;
  y = oldX;
}

void Shift(int& x, int& y, const PuzzleVariant& v) {
  for (int r = 0; r < v.turns; ++r) TurnCell(x, y);
  x += v.dx;
  y += v.dy;
}

bool SameVariant(const PuzzleVariant& a, const PuzzleVariant& b) {
  return a.base == b.base && a.turns == b.turns && a.dx == b.dx && a.dy == b.dy;
}

// Every turn and every shift that keeps a base's floor inside the field, bases interleaved; the
// three given problems left out.
std::vector<PuzzleVariant> ListVariants() {
  const PuzzleVariant given[3] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}};
  std::vector<PuzzleVariant> lists[2];
  for (int base = 0; base < 2; ++base)
    for (int d = -3; d <= 3; ++d)
      for (int e = -3; e <= 3; ++e)
        for (int turns = 0; turns < 4; ++turns) {
          const PuzzleVariant v{base, turns, d, e, 0};
          bool keep = PuzzleVariantFits(v);
          for (const PuzzleVariant& g : given) keep = keep && !SameVariant(v, g);
          if (keep) lists[base].push_back(v);
        }
  std::vector<PuzzleVariant> all;
  for (std::size_t i = 0; i < lists[0].size() || i < lists[1].size(); ++i)
    for (const std::vector<PuzzleVariant>& list : lists)
      if (i < list.size()) all.push_back(list[i]);
  return all;
}

std::uint8_t CellByte(int x, int y) { return std::uint8_t((kPuzzleSide - 1 - y) * kPuzzleSide + x); }

std::uint8_t OrientationByte(std::uint16_t code, int kind) {
  for (int i = 0; i < 24; ++i)
    if (kPuzzleCodes[i] == code) return std::uint8_t(i / 4 * 5 + (kind == 4 ? 4 : i % 4));
  return 0;
}

void Encode(const PuzzleStage& s, std::uint8_t* record) {
  for (int y = 0; y < kPuzzleSide; ++y) record[kPuzzleSide - 1 - y] = s.floor[y];
  for (int i = 0; i < 9; ++i) {
    const bool present = i < s.diceCount;
    record[7 + 2 * i] = present ? CellByte(s.dice[i].x, s.dice[i].y) : 127;
    record[8 + 2 * i] = present ? OrientationByte(s.dice[i].code, s.dice[i].kind) : 0;
  }
  record[25] = CellByte(s.startX, s.startY);
  record[26] = std::uint8_t(s.steps);
}

PuzzleStage Reordered(const PuzzleStage& s, std::initializer_list<int> order) {
  PuzzleStage out = s;
  int i = 0;
  for (int from : order) out.dice[i++] = s.dice[from];
  return out;
}

struct Tables {
  PuzzleStage fixed[kPuzzleStages];
  std::uint8_t today[kTodayRecords][kTodayRecordBytes];
  PuzzleVariant fixedVariant[kPuzzleStages];
  PuzzleVariant todayVariant[kTodayRecords];
};

const Tables& BuiltTables() {
  static const Tables tables = [] {
    Tables t{};
    const std::vector<PuzzleVariant> list = ListVariants();
    std::size_t next = 0;
    auto take = [&] {
      PuzzleVariant v = list[next % list.size()];
      v.extraSteps = int(next / list.size());
      ++next;
      return v;
    };
    t.fixedVariant[0] = {0, 0, 0, 0, 0};
    t.fixedVariant[1] = {1, 0, 0, 0, 0};
    for (int s = 2; s < kPuzzleStages; ++s) t.fixedVariant[s] = take();
    for (int r = 0; r < kTodayRecords; ++r) t.todayVariant[r] = r == 1 ? PuzzleVariant{0, 0, 0, 1, 0} : take();
    for (int s = 0; s < kPuzzleStages; ++s) t.fixed[s] = PuzzleVariantStage(t.fixedVariant[s]);
    for (int r = 0; r < kTodayRecords; ++r) {
      PuzzleStage s = PuzzleVariantStage(t.todayVariant[r]);
      // Record 2 lists stage 1's dice starting from the one the walker stands on.
      if (r == 1) s = Reordered(s, {2, 0, 1});
      Encode(s, t.today[r]);
    }
    return t;
  }();
  return tables;
}

}  // namespace

bool PuzzleVariantFits(const PuzzleVariant& v) {
  const PuzzleStage base = v.base == 0 ? StageOne() : StageTwo();
  for (int y = 0; y < kPuzzleSide; ++y)
    for (int x = 0; x < kPuzzleSide; ++x) {
      if (!(base.floor[y] >> x & 1)) continue;
      int nx = x, ny = y;
      Shift(nx, ny, v);
      if (nx < 0 || ny < 0 || nx >= kPuzzleSide || ny >= kPuzzleSide) return false;
    }
  return true;
}

PuzzleStage PuzzleVariantStage(const PuzzleVariant& v) {
  const PuzzleStage base = v.base == 0 ? StageOne() : StageTwo();
  PuzzleStage s = base;
  for (std::uint8_t& row : s.floor) row = 0;
  for (int y = 0; y < kPuzzleSide; ++y)
    for (int x = 0; x < kPuzzleSide; ++x) {
      if (!(base.floor[y] >> x & 1)) continue;
      int nx = x, ny = y;
      Shift(nx, ny, v);
      s.floor[ny] = std::uint8_t(s.floor[ny] | 1 << nx);
    }
  for (int i = 0; i < s.diceCount; ++i) {
    int x = s.dice[i].x, y = s.dice[i].y;
    Shift(x, y, v);
    s.dice[i].x = std::int8_t(x);
    s.dice[i].y = std::int8_t(y);
    for (int r = 0; r < v.turns; ++r) s.dice[i].code = TurnCode(s.dice[i].code);
  }
  Shift(s.startX, s.startY, v);
  s.steps += v.extraSteps;
  return s;
}

int PuzzleTurnDirection(int direction, int turns) {
  for (int r = 0; r < turns; ++r) direction = (direction + 2) % 4 + 1;
  return direction;
}

const PuzzleVariant& PuzzleFixedVariant(int stage) {
  return BuiltTables().fixedVariant[stage >= 1 && stage <= kPuzzleStages ? stage - 1 : 0];
}
const PuzzleVariant& PuzzleTodayVariant(int record) {
  return BuiltTables().todayVariant[record >= 1 && record <= kTodayRecords ? record - 1 : 0];
}

const PuzzleStage& PuzzleFixedStage(int stage) {
  return BuiltTables().fixed[stage >= 1 && stage <= kPuzzleStages ? stage - 1 : 0];
}

const std::uint8_t* PuzzleTodayRecord(int record) {
  return BuiltTables().today[record >= 1 && record <= kTodayRecords ? record - 1 : 0];
}
