// Test and bench helpers: set up positions from diagrams and random games on the engine's board,
// and count the leaves of its move tree.
#pragma once

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "table/reversi/engine/korvex.h"

namespace reversi_test {

// Sets the engine's board from 64 cells ('*' black, 'o' white, '.' empty; other characters
// are skipped), row 1 first.
inline void SetPosition(const std::string& diagram, int side) {
  using namespace Korvex;
  SetupStart(false);
  int cell = 0;
  for (char c : diagram) {
    if (c != '*' && c != 'o' && c != '.') continue;
    int sq = Square(cell % 8 + 1, cell / 8 + 1);
    board.sq[sq] = c == '*' ? kBlack : c == 'o' ? kWhite : kEmpty;
    ++cell;
  }
  int black = 0, white = 0;
  for (int s = 10; s <= 80; ++s) {
    black += board.sq[s] == kBlack;
    white += board.sq[s] == kWhite;
  }
  board.side = static_cast<int16_t>(side);
  board.discs = static_cast<int16_t>(black + white);
  board.diff = static_cast<int16_t>(side == kBlack ? black - white : white - black);
  board.changeTop = 0;
  SyncBitboards();
}

inline int Empties() {
  int n = 0;
  for (int s = 10; s <= 80; ++s) n += Korvex::board.sq[s] == Korvex::kEmpty;
  return n;
}

// Plays random legal moves (passing when needed) from the start until `empties` squares are
// left; false when the game ended first.
inline bool RandomPosition(std::mt19937& rng, int empties) {
  using namespace Korvex;
  SetupStart(false);
  while (Empties() > empties) {
    int moves[64], n = 0;
    for (int s = 10; s <= 80; ++s)
      if (IsLegal(s)) moves[n++] = s;
    if (n == 0) {
      board.side ^= 3;
      board.diff = static_cast<int16_t>(-board.diff);
      if (!HasMove()) return false;
      continue;
    }
    MakeMove(moves[rng() % n]);
    SyncPath();
  }
  return true;
}

struct Snapshot {
  uint8_t sq[Korvex::kPlaneSize];
  int side, discs, diff, changeTop;
  static Snapshot Take() {
    Snapshot s;
    std::copy(std::begin(Korvex::board.sq), std::end(Korvex::board.sq), s.sq);
    s.side = Korvex::board.side;
    s.discs = Korvex::board.discs;
    s.diff = Korvex::board.diff;
    s.changeTop = Korvex::board.changeTop;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::equal(sq, sq + Korvex::kPlaneSize, o.sq) && side == o.side &&
           discs == o.discs && diff == o.diff && changeTop == o.changeTop;
  }
};

// Leaves of the last two plies from the side to move's disc sets: its moves are followed on the
// sets alone and the replies counted from the move generator, with no board to keep. A side
// without a move hands the count to the opponent's moves; after a pass those are none, and the
// finished game is the one leaf that leaves.
inline uint64_t LastTwoPlies(uint64_t own, uint64_t opponent) {
  using namespace Korvex::bitboard;
  uint64_t moves = MoveSet(own, opponent);
  if (moves == 0) {
    const uint64_t replies = MoveSet(opponent, own);
    return replies ? static_cast<uint64_t>(std::popcount(replies)) : 1;
  }
  uint64_t n = 0;
  for (; moves; moves &= moves - 1) {
    const int bit = std::countr_zero(moves);
    const uint64_t flips = FlipSet(own, opponent, bit);
    const uint64_t replies = MoveSet(opponent & ~flips, own | flips | 1ull << bit);
    n += replies ? static_cast<uint64_t>(std::popcount(replies)) : 1;
  }
  return n;
}

// Leaves of the move tree `depth` plies deep from the engine's board, a pass counted as a ply.
// A finished game (both sides without a move) is one leaf however many plies were left. The
// board's moves and undos walk the tree down to two plies from its end, the last two are
// followed on the disc sets.
inline uint64_t Perft(int depth, bool passed = false) {
  using namespace Korvex;
  if (depth == 0) return 1;
  if (depth == 2) return LastTwoPlies(board.bits[board.side], board.bits[board.side ^ 3]);
  uint64_t moves = LegalMoves();
  if (moves == 0) {
    if (passed || depth == 1) return 1;
    MakeMove(0);
    const uint64_t n = Perft(depth - 1, true);
    UndoMove();
    return n;
  }
  if (depth == 1) return static_cast<uint64_t>(std::popcount(moves));
  uint64_t n = 0;
  for (; moves; moves &= moves - 1) {
    MakeMove(SquareOfBit(std::countr_zero(moves)));
    n += Perft(depth - 1);
    UndoMove();
  }
  return n;
}

}  // namespace reversi_test
