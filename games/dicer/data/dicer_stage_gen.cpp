// The generator of PUZZLE's stages, run at build time over the field rules the game runs.
//
// Stages 1 and 2 and TODAY record 2 are the set problems the game opens with. Every other stage
// starts as a cleared picture: dice in groups of one top face, each group as big as its face
// (two 3s never link, three do), some of them fixed to the floor, on a floor with holes. The
// walker then plays random moves from a die through the real rules, and the field they leave,
// with no link made on the way, is the stage. The solver then finds its shortest solution; that
// is the stage's step limit, and the stage is kept when the limit is in its group's range and no
// earlier stage is the same up to turning, mirroring and shifting. Each kept stage is played once
// more from its built form with its limit, as the game plays it, and must clear.
//
// Difficulty rises by group of ten: more dice, a bigger floor with more holes, more fixed dice,
// longer solutions. The TODAY records spread over the same groups. Any stage that cannot be made
// or proven fails the build. Writes the stage tables (argument 1) and the solutions (argument 2).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "games/dicer/field/field.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/puzzle/solver.h"
#include "platform/kernel/host_heap.h"

namespace {

constexpr int kSide = kPuzzleSide;

struct Lcg {
  std::uint32_t state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % std::uint32_t(n));
  }
  int Between(int lo, int hi) { return lo + Next(hi - lo + 1); }
};

// What a group of ten asks for.
struct Group {
  int width, height;    // floor rectangle, cells
  int holesLo, holesHi;  // holes inside it
  int diceLo, diceHi;
  int fixedLo, fixedHi;  // dice fixed to the floor
  int stepsLo, stepsHi;  // shortest solution
  int scramble;          // costly moves played away from the cleared picture
};
constexpr Group kGroups[10] = {
    {4, 4, 0, 0, 2, 3, 0, 0, 1, 3, 3},  {4, 5, 0, 1, 3, 3, 0, 0, 2, 4, 4},  {5, 5, 0, 1, 3, 4, 0, 0, 3, 5, 5},
    {5, 5, 1, 2, 4, 4, 0, 1, 3, 6, 6},  {5, 6, 1, 2, 4, 5, 1, 1, 4, 6, 7},  {6, 6, 1, 3, 5, 5, 1, 1, 4, 7, 8},
    {6, 6, 2, 3, 5, 6, 1, 2, 5, 8, 9},  {6, 7, 2, 3, 6, 6, 1, 2, 6, 9, 10}, {7, 7, 2, 4, 6, 7, 2, 2, 7, 10, 11},
    {7, 7, 3, 4, 7, 8, 2, 3, 8, 11, 12}};

PuzzleStage Rectangle(int x0, int x1, int y0, int y1) {
  PuzzleStage s{};
  for (int y = y0; y <= y1; ++y) s.floor[y] = std::uint8_t(((1 << (x1 + 1)) - 1) & ~((1 << x0) - 1));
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

PuzzleStage RecordTwo() {
  PuzzleStage s = Rectangle(1, 4, 2, 5);
  s.dice[0] = {3, 4, 0x123, 0};
  s.dice[1] = {2, 3, 0x312, 0};
  s.dice[2] = {3, 3, 0x231, 0};
  s.diceCount = 3;
  s.startX = 3;
  s.startY = 4;
  s.steps = 2;
  return s;
}

bool Floor(const PuzzleStage& s, int x, int y) {
  return x >= 0 && y >= 0 && x < kSide && y < kSide && (s.floor[y] >> x & 1);
}

// The stage the same up to turning, mirroring and shifting: the least of its eight pictures, each
// shifted to the corner, each die by its cell, top face and kind.
std::string Shape(const PuzzleStage& s) {
  std::string best;
  for (int t = 0; t < 8; ++t) {
    auto map = [t](int x, int y) {
      if (t & 4) x = kSide - 1 - x;
      for (int r = 0; r < (t & 3); ++r) {
        const int ox = x;
        x = kSide - 1 - y;
        y = ox;
      }
      return std::array<int, 2>{x, y};
    };
    int minX = kSide, minY = kSide;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (Floor(s, x, y)) {
          const auto [mx, my] = map(x, y);
          minX = std::min(minX, mx), minY = std::min(minY, my);
        }
    std::vector<std::string> parts;
    std::string floor(kSide * kSide, '.');
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (Floor(s, x, y)) {
          const auto [mx, my] = map(x, y);
          floor[(my - minY) * kSide + mx - minX] = '#';
        }
    for (int i = 0; i < s.diceCount; ++i) {
      const auto [mx, my] = map(s.dice[i].x, s.dice[i].y);
      parts.push_back({char('a' + (my - minY) * kSide + mx - minX), char('0' + kDieTop(s.dice[i].code)),
                       char('0' + s.dice[i].kind)});
    }
    std::sort(parts.begin(), parts.end());
    const auto [wx, wy] = map(s.startX, s.startY);
    std::string picture = floor + char('a' + (wy - minY) * kSide + wx - minX);
    for (const std::string& p : parts) picture += p;
    if (best.empty() || picture < best) best = picture;
  }
  return best;
}

// Floor cells next to one another, all reachable from the first.
bool Connected(const PuzzleStage& s) {
  int total = 0, sx = -1, sy = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (Floor(s, x, y)) ++total, sx = x, sy = y;
  std::vector<std::array<int, 2>> todo{{sx, sy}};
  std::set<int> reached{sy * kSide + sx};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (int d = 1; d <= 4; ++d) {
      const int nx = x + kStepX[d], ny = y + kStepY[d];
      if (Floor(s, nx, ny) && reached.insert(ny * kSide + nx).second) todo.push_back({nx, ny});
    }
  }
  return int(reached.size()) == total;
}

PuzzleStage MakeFloor(const Group& g, Lcg& draw) {
  for (;;) {
    const bool turned = draw.Next(2) == 1;
    const int w = turned ? g.height : g.width, h = turned ? g.width : g.height;
    const int x0 = draw.Between(0, kSide - w), y0 = draw.Between(0, kSide - h);
    PuzzleStage s = Rectangle(x0, x0 + w - 1, y0, y0 + h - 1);
    const int holes = draw.Between(g.holesLo, g.holesHi);
    for (int i = 0; i < holes; ++i) {
      const int x = draw.Between(x0, x0 + w - 1), y = draw.Between(y0, y0 + h - 1);
      s.floor[y] = std::uint8_t(s.floor[y] & ~(1 << x));
    }
    if (Connected(s)) return s;
  }
}

std::uint16_t CodeWithTop(int face, bool fixed, Lcg& draw) {
  return kPuzzleCodes[(face - 1) * 4 + (fixed ? 0 : draw.Next(4))];
}

// The cleared picture: groups of one face as big as the face, each a connected patch of floor,
// no two groups of one face touching.
bool PlaceGroups(PuzzleStage& s, int dice, Lcg& draw) {
  std::vector<int> faces, sizes;
  for (int left = dice; left > 0;) {
    const int face = draw.Between(2, std::min(left, 5));
    // A lone die left over could never vanish: it joins this group, which still links.
    const int size = left - face == 1 ? face + 1 : face;
    faces.push_back(face);
    sizes.push_back(size);
    left -= size;
  }
  int owner[kSide][kSide];
  for (auto& row : owner) std::fill(row, row + kSide, -1);
  for (int group = 0; group < int(faces.size()); ++group) {
    const int face = faces[group];
    std::vector<std::array<int, 2>> cells;
    for (int tries = 0; tries < 200 && int(cells.size()) < sizes[group]; ++tries) {
      int x, y;
      if (cells.empty()) {
        x = draw.Next(kSide), y = draw.Next(kSide);
      } else {
        const auto [cx, cy] = cells[draw.Next(int(cells.size()))];
        const int d = draw.Between(1, 4);
        x = cx + kStepX[d], y = cy + kStepY[d];
      }
      if (!Floor(s, x, y) || owner[y][x] != -1) continue;
      bool touches = false;
      for (int d = 1; d <= 4; ++d) {
        const int nx = x + kStepX[d], ny = y + kStepY[d];
        touches = touches || (Floor(s, nx, ny) && owner[ny][nx] != -1 && owner[ny][nx] != group &&
                              faces[owner[ny][nx]] == face);
      }
      if (touches) continue;
      owner[y][x] = group;
      cells.push_back({x, y});
    }
    if (int(cells.size()) < sizes[group]) return false;
    for (const auto& [x, y] : cells) s.dice[s.diceCount++] = {std::int8_t(x), std::int8_t(y), std::uint16_t(face), 0};
  }
  return true;
}

// A candidate of a group: the cleared picture scrambled by random moves through the field rules,
// none of which made a link.
bool Scramble(const Group& g, Lcg& draw, PuzzleStage& out) {
  PuzzleStage s = MakeFloor(g, draw);
  if (!PlaceGroups(s, draw.Between(g.diceLo, g.diceHi), draw)) return false;
  for (int fixed = draw.Between(g.fixedLo, g.fixedHi); fixed > 0;) {
    PuzzleDie& d = s.dice[draw.Next(s.diceCount)];
    if (d.kind == 0) d.kind = 4, --fixed;
  }
  std::vector<int> movable;
  for (int i = 0; i < s.diceCount; ++i) {
    s.dice[i].code = CodeWithTop(s.dice[i].code, s.dice[i].kind == 4, draw);
    if (s.dice[i].kind == 0) movable.push_back(i);
  }
  const PuzzleDie& start = s.dice[movable[draw.Next(int(movable.size()))]];
  s.startX = start.x, s.startY = start.y;
  s.steps = kPuzzleMaxSteps;
  PuzzleBuild(s);
  PuzzleRoundStart();
  walkers[0].stepsLeft = 99;
  PuzzleFieldCopy before;
  int costly = 0;
  for (int tries = 0; tries < 12 * g.scramble && costly < g.scramble; ++tries) {
    before.Save();
    const PuzzleWalked w = PuzzleWalk(draw.Between(1, 4));
    if (w.face != 0 || w.cleared || walkers[0].life <= 0) {
      before.Restore();
      continue;
    }
    costly += w.cost;
  }
  if (costly < g.scramble) return false;
  out = s;
  out.diceCount = 0;
  for (int n = 0; n < fieldContext.diceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    out.dice[out.diceCount++] = {std::int8_t(d.cellX - 1), std::int8_t(d.cellY - 1), d.code, std::int8_t(d.kind)};
  }
  out.startX = walkers[0].cellX - 1;
  out.startY = walkers[0].cellY - 1;
  return true;
}

struct Made {
  PuzzleStage stage;
  PuzzleSolution solution;
};

[[noreturn]] void Fail(const char* what, int n) {
  std::fprintf(stderr, "dicer_stage_gen: %s %d\n", what, n);
  std::exit(1);
}

// The stage proven: built afresh with its limit and played with the solution, it clears; the
// search finds nothing shorter by construction (it looks at fields in order of steps).
void Prove(const Made& m, const char* what, int n) {
  if (m.solution.steps != m.stage.steps) Fail("step limit differs from the shortest solution for", n);
  if (PuzzlePlay(m.stage, m.solution.moves.data(), int(m.solution.moves.size())) != 16) Fail(what, n);
}

Made Given(const PuzzleStage& s, const char* what, int n) {
  Made m{s, {}};
  if (!PuzzleSolve(s, {.maxSteps = s.steps, .maxFields = 20000}, m.solution)) Fail(what, n);
  Prove(m, what, n);
  return m;
}

Made Generate(const Group& g, Lcg& draw, std::set<std::string>& shapes, bool hinted, int n) {
  for (int attempt = 0; attempt < 4000; ++attempt) {
    PuzzleStage s;
    if (!Scramble(g, draw, s) || shapes.count(Shape(s)) != 0) continue;
    Made m{s, {}};
    if (!PuzzleSolve(s, {.maxSteps = g.stepsHi, .maxFields = 6000}, m.solution)) continue;
    if (m.solution.steps < g.stepsLo) continue;
    m.stage.steps = m.solution.steps;
    m.stage.hintFace = hinted ? m.solution.lastFace : 0;
    m.stage.hintCount = hinted ? m.solution.lastCount : 0;
    Prove(m, "generated stage does not clear:", n);
    shapes.insert(Shape(m.stage));
    return m;
  }
  Fail("no stage found for", n);
}

void WriteStage(std::FILE* f, const PuzzleStage& s) {
  std::fprintf(f, "    {{");
  for (int y = 0; y < kSide; ++y) std::fprintf(f, "%s0x%02X", y ? ", " : "", s.floor[y]);
  std::fprintf(f, "}, {");
  for (int i = 0; i < s.diceCount; ++i)
    std::fprintf(f, "%s{%d, %d, 0x%03X, %d}", i ? ", " : "", s.dice[i].x, s.dice[i].y, s.dice[i].code, s.dice[i].kind);
  std::fprintf(f, "}, %d, %d, %d, %d, %d, %d},\n", s.diceCount, s.startX, s.startY, s.steps, s.hintFace, s.hintCount);
}

void WriteSolutions(std::FILE* f, const char* name, const std::vector<Made>& made, int& first) {
  std::fprintf(f, "const StageSolution %s[] = {\n", name);
  for (const Made& m : made) {
    std::fprintf(f, "    {%d, %d, %d},\n", first, int(m.solution.moves.size()), m.solution.steps);
    first += int(m.solution.moves.size());
  }
  std::fprintf(f, "};\n");
}

void Write(const char* tables, const char* solutions, const std::vector<Made>& fixed, const std::vector<Made>& today) {
  std::FILE* f = std::fopen(tables, "w");
  if (f == nullptr) Fail("cannot write the tables", 0);
  std::fprintf(f, "// Written by dicer_stage_gen at build time.\n#include \"games/dicer/puzzle/stage_data.h\"\n\n");
  std::fprintf(f, "const PuzzleStage kGeneratedStages[kPuzzleStages] = {\n");
  for (const Made& m : fixed) WriteStage(f, m.stage);
  std::fprintf(f, "};\n\nconst std::uint8_t kGeneratedToday[kTodayRecords][kTodayRecordBytes] = {\n");
  for (const Made& m : today) {
    std::uint8_t record[kTodayRecordBytes];
    PuzzleEncodeRecord(m.stage, record);
    std::fprintf(f, "    {");
    for (int i = 0; i < kTodayRecordBytes; ++i) std::fprintf(f, "%s%d", i ? ", " : "", record[i]);
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n");
  std::fclose(f);
  f = std::fopen(solutions, "w");
  if (f == nullptr) Fail("cannot write the solutions", 0);
  std::fprintf(f, "// Written by dicer_stage_gen at build time.\n#include \"games/dicer/puzzle/stage_data.h\"\n\n");
  int first = 0;
  WriteSolutions(f, "kFixedSolutions", fixed, first);
  WriteSolutions(f, "kTodaySolutions", today, first);
  std::fprintf(f, "const PuzzleMove kStageMoves[] = {\n");
  for (const std::vector<Made>* set : {&fixed, &today})
    for (const Made& m : *set)
      for (const PuzzleMove& move : m.solution.moves) std::fprintf(f, "    {%d, %d, %d},\n", move.direction, move.hold, move.wait);
  std::fprintf(f, "};\n");
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dicer_stage_gen TABLES.cpp SOLUTIONS.cpp\n");
    return 2;
  }
  // A tool of the build: its searches allocate from the C heap, not the console's.
  platform::HostHeapScope host;
  const auto began = std::chrono::steady_clock::now();
  std::set<std::string> shapes;
  std::vector<Made> fixed, today;
  Lcg draw{20261228u};
  for (int stage = 1; stage <= kPuzzleStages; ++stage) {
    const int group = (stage - 1) / 10;
    if (stage <= 2) fixed.push_back(Given(stage == 1 ? StageOne() : StageTwo(), "given stage does not clear:", stage));
    else fixed.push_back(Generate(kGroups[group], draw, shapes, true, stage));
    if (stage <= 2) shapes.insert(Shape(fixed.back().stage));
  }
  for (int record = 1; record <= kTodayRecords; ++record) {
    // Record 2 is stage 1 moved up a row, as the game has always had it.
    if (record == 2) today.push_back(Given(RecordTwo(), "given record does not clear:", record));
    else today.push_back(Generate(kGroups[(record - 1) % 10], draw, shapes, false, record));
    // The game reads the record, so the record is what must clear.
    std::uint8_t bytes[kTodayRecordBytes];
    PuzzleEncodeRecord(today.back().stage, bytes);
    today.back().stage = PuzzleDecodeRecord(bytes);
    Prove(today.back(), "TODAY record does not clear:", record);
  }
  Write(argv[1], argv[2], fixed, today);
  std::printf("dicer_stage_gen: shortest solutions by group of ten:");
  for (int group = 0; group < 10; ++group) {
    int lo = 99, hi = 0, sum = 0;
    for (int i = group * 10; i < group * 10 + 10; ++i) {
      const int steps = fixed[i].stage.steps;
      lo = std::min(lo, steps), hi = std::max(hi, steps), sum += steps;
    }
    std::printf(" %d-%d (mean %.1f)", lo, hi, sum / 10.0);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("; %.1f s\n", seconds);
  return 0;
}
