// The 40 block layouts: stages 0..29 and versus stages 0..9 (layouts 30..39). The first stage and
// the first and last versus stage are drawn out; the others are laid from a shape, a count and a
// stacking rule on the 12 x 7 places of columns 4..15, so every count of the table holds exactly.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "games/block/block_game.h"

namespace {

constexpr int kFirstColumn = 4, kColumns = 12, kRows = 7, kPlaces = kColumns * kRows;

constexpr std::int32_t kCounts[kKdLayouts] = {
    56, 56, 46, 48, 84, 56, 92, 42, 92, 42,  92, 118, 75, 60, 102, 58, 72, 70, 124, 96,
    126, 48, 90, 85, 80, 44, 140, 119, 84, 168, 2, 44, 90, 84, 124, 48, 56, 70, 96, 0};

// The first stage by row over columns 7..12: n normal, N two normal stacked, h hard, i item.
constexpr const char* kFirstStage[kRows] = {"hhhhhh", "nnNNnn", "nNNNNn", "niNNnn", "nNNNNn", "nnNNnn", "hhhhhh"};

struct Place {
  int column, row;
};

// The order in which a shape fills the places.
int Rank(int shape, const Place& p) {
  const int dc2 = std::abs(2 * p.column - 19), dr = std::abs(p.row - 3);  // from the centre, doubled column
  switch (shape) {
    case 0: return dc2 + 2 * dr;                     // a diamond from the middle
    case 1: return 2 * (11 - dc2) + dr;               // columns from the ends inwards
    case 2: return 4 * (3 - dr) + dc2 / 2;            // rows from the walls inwards
    default: return ((p.column + p.row) & 1) * 100 + dc2;  // a chequer first
  }
}

std::vector<StageEntry> Drawn(int layout) {
  std::vector<StageEntry> out;
  if (layout == 0) {
    for (int row = 0; row < kRows; ++row)
      for (int c = 0; c < 6; ++c) {
        const char k = kFirstStage[row][c];
        const int kind = k == 'h' ? 1 : k == 'i' ? 2 : 0;
        out.push_back({kind, 7 + c, row, 0});
        if (k == 'N') out.push_back({0, 7 + c, row, 1});
      }
  } else if (layout == 30) {
    out = {{2, 9, 1, 0}, {2, 10, 5, 0}};
  }
  return out;
}

std::vector<StageEntry> Laid(int layout) {
  std::vector<Place> places;
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) places.push_back({kFirstColumn + c, r});
  const int shape = layout % 4;
  std::stable_sort(places.begin(), places.end(),
                   [shape](const Place& a, const Place& b) { return Rank(shape, a) < Rank(shape, b); });
  const int count = kCounts[layout];
  // Beyond one full floor the second level fills in the same order; odd layouts below it stack
  // half of their blocks on the other half.
  const int floor = count > kPlaces ? kPlaces : (layout & 1) ? (count + 1) / 2 : count;
  const bool versus = layout >= kKdStages;
  std::vector<StageEntry> out;
  for (int n = 0; n < count; ++n) {
    const int level = n < floor ? 0 : 1;
    const Place& p = places[level == 0 ? n : n - floor];
    int kind = 0;
    if (n % (versus ? 5 : 7) == 3) kind = 2;
    else if (level == 0 && (p.row == 0 || p.row == kRows - 1) && layout % 3 != 1) kind = 1;
    out.push_back({kind, p.column, p.row, level});
  }
  return out;
}

struct Table {
  std::array<std::vector<StageEntry>, kKdLayouts> entries;
  std::array<StageLayout, kKdLayouts> layouts;
  Table() {
    for (int i = 0; i < kKdLayouts; ++i) {
      entries[i] = i == 0 || i == 30 ? Drawn(i) : Laid(i);
      layouts[i] = {std::int32_t(entries[i].size()), entries[i].data()};
    }
  }
};

}  // namespace

const StageLayout& kdLayout(int index) {
  static const Table table;
  static const StageLayout empty{0, nullptr};
  return index >= 0 && index < kKdLayouts ? table.layouts[index] : empty;
}
