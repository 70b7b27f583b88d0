// The evaluation tables: square, pattern and mobility weights (default and alternative sets),
// the per-square direction lists, the line table, the corner records and the empty order.
#include "table/reversi/engine/korvex.h"

#include <array>

namespace Korvex {
namespace {

// Rows 1 to 4 of a square-weight set; rows 5 to 8 mirror them.
constexpr std::array<uint8_t, 72> MirrorRows(const uint8_t (&rows)[4][8]) {
  std::array<uint8_t, 72> out{};
  for (int r = 0; r < 8; ++r) {
    const uint8_t* src = rows[r < 4 ? r : 7 - r];
    for (int c = 0; c < 8; ++c) out[r * 9 + c] = src[c];
  }
  return out;
}

constexpr uint8_t kDefaultSquares[4][8] = {{0, 75, 75, 105, 105, 75, 75, 0},
                                           {75, 96, 45, 108, 108, 45, 96, 75},
                                           {75, 45, 45, 54, 54, 45, 45, 75},
                                           {105, 108, 54, 39, 39, 54, 108, 105}};
constexpr uint8_t kAlternativeSquares[4][8] = {{0, 54, 67, 97, 97, 67, 54, 0},
                                               {54, 95, 38, 90, 90, 38, 95, 54},
                                               {67, 38, 32, 48, 48, 32, 38, 67},
                                               {97, 90, 48, 31, 31, 48, 90, 97}};

// Pattern weights of the line bits 0..15 (1 horizontal, 2 down-right, 4 vertical, 8 down-left).
// They rise with the number of lines along which the disc can be flipped; the two diagonals and
// the two orthogonals are interchangeable, and two diagonals weigh a little less than a diagonal
// and an orthogonal because diagonal flips change fewer edge runs.
constexpr uint8_t kDefaultLineWeights[16] = {0,  69, 57, 93, 69, 96, 93, 120,
                                             57, 93, 84, 117, 93, 120, 117, 123};
constexpr uint8_t kAlternativeLineWeights[16] = {0,  60, 50, 81, 60, 84, 81, 105,
                                                 50, 81, 74, 102, 81, 105, 102, 108};
// A disc at the end of a run open on both sides (0x10) is weak even when it cannot be
// flipped yet; with line bits as well it weighs a little more than the lines alone.
constexpr uint8_t kDefaultOpenEnds = 30, kAlternativeOpenEnds = 26;
constexpr uint8_t kOpenEndsExtra = 10;

// Move-value increments per line, by the number of line bits: a square next to a disc that
// can be flipped along one line only gets 1 (the best mobility weight); more lines give a
// larger value, diagonals one more than orthogonals.
constexpr int8_t kOrthogonalIncrement[5] = {0, 1, 3, 5, 6};
constexpr int8_t kDiagonalIncrement[5] = {0, 1, 4, 6, 7};

constexpr std::array<std::array<int8_t, 5>, 64> Patterns(const uint8_t (&lineWeights)[16],
                                                         uint8_t openEnds) {
  std::array<std::array<int8_t, 5>, 64> out{};
  for (int p = 0; p < 64; ++p) {
    int lines = p & 15;
    int k = (lines & 1) + ((lines >> 1) & 1) + ((lines >> 2) & 1) + ((lines >> 3) & 1);
    int weight = lineWeights[lines];
    if (p & kOpenEnds) weight = lines ? weight + kOpenEndsExtra : openEnds;
    out[p][0] = static_cast<int8_t>(weight > 127 ? 127 : weight);
    out[p][1] = (lines & 8) ? kDiagonalIncrement[k] : 0;
    out[p][2] = (lines & 4) ? kOrthogonalIncrement[k] : 0;
    out[p][3] = (lines & 2) ? kDiagonalIncrement[k] : 0;
    out[p][4] = (lines & 1) ? kOrthogonalIncrement[k] : 0;
  }
  return out;
}

constexpr uint8_t kDefaultMobility[15] = {0, 172, 60, 118, 94, 76, 60, 48,
                                          38, 30, 24, 20, 16, 14, 12};
constexpr uint8_t kAlternativeMobility[15] = {0, 148, 90, 90, 76, 66, 55, 46,
                                              37, 28, 24, 20, 16, 14, 12};

constexpr WeightSet MakeSet(const uint8_t (&squares)[4][8], const uint8_t (&lineWeights)[16],
                            uint8_t openEnds, const uint8_t (&mobility)[15]) {
  WeightSet set{};
  auto sq = MirrorRows(squares);
  for (int i = 0; i < 72; ++i) set.square[i] = sq[i];
  auto patterns = Patterns(lineWeights, openEnds);
  for (int p = 0; p < 64; ++p)
    for (int j = 0; j < 5; ++j) set.pattern[p][j] = patterns[p][j];
  for (int i = 0; i < 50; ++i) set.mobility[i] = i < 15 ? mobility[i] : 10;
  return set;
}

// Directions in which at least two further squares lie on the board.
struct DirectionLists {
  int8_t storage[kPlaneSize][9];
  const int8_t* lists[kPlaneSize];
  DirectionLists() : storage{}, lists{} {
    for (int s = 0; s < kPlaneSize; ++s) {
      int n = 0;
      if (OnBoard(s)) {
        int row = s / 9, col = s % 9;
        for (int8_t d : kDirections) {
          int dr = d == -10 || d == -9 || d == -8 ? -1 : d == 8 || d == 9 || d == 10 ? 1 : 0;
          int dc = d - 9 * dr;
          int r2 = row + 2 * dr, c2 = col + 2 * dc;
          if (r2 >= 1 && r2 <= 8 && c2 >= 1 && c2 <= 8) storage[s][n++] = d;
        }
      }
      storage[s][n] = 0;
      lists[s] = storage[s];
    }
  }
};
const DirectionLists kLists;

}  // namespace

const int8_t kDirections[8] = {-10, -9, -8, -1, 1, 8, 9, 10};
const int8_t* const* const kDirectionListTable = kLists.lists;

const WeightSet kDefaultWeights =
    MakeSet(kDefaultSquares, kDefaultLineWeights, kDefaultOpenEnds, kDefaultMobility);
const WeightSet kAlternativeWeights = MakeSet(kAlternativeSquares, kAlternativeLineWeights,
                                              kAlternativeOpenEnds, kAlternativeMobility);
WeightSet weights = kDefaultWeights;

const uint8_t kLineTable[] = {
    9,  4,  10, 17, 0,                                          // columns a and h
    1,  1,  10, 19, 28, 37, 46, 55, 64, 73, 0,                  // rows
    9,  4,  11, 12, 13, 14, 15, 16, 0,                          // columns b..g
    10, 2,  15, 14, 13, 12, 11, 10, 19, 28, 37, 46, 55, 0,      // down-right diagonals
    8,  8,  12, 13, 14, 15, 16, 17, 26, 35, 44, 53, 62, 0,      // down-left diagonals
    0};

const CornerRecord kCornerRecords[8] = {
    {10, 1, 9, {1, 2, 4, 8}},    {10, 9, 1, {4, 2, 1, 8}},
    {17, 9, -1, {4, 8, 1, 2}},   {17, -1, 9, {1, 8, 4, 2}},
    {80, -1, -9, {1, 2, 4, 8}},  {80, -9, -1, {4, 2, 1, 8}},
    {73, -9, 1, {4, 8, 1, 2}},   {73, 1, -9, {1, 8, 4, 2}}};

const uint8_t kEmptyOrder[64] = {
    10, 17, 73, 80, 40, 41, 49, 50, 31, 32, 39, 48, 42, 51, 58, 59, 30, 33, 57, 60, 22, 23,
    38, 47, 43, 52, 67, 68, 12, 15, 28, 55, 35, 62, 75, 78, 13, 14, 37, 46, 44, 53, 76, 77,
    21, 24, 29, 56, 34, 61, 66, 69, 11, 16, 19, 64, 26, 71, 74, 79, 20, 25, 65, 70};

}  // namespace Korvex
