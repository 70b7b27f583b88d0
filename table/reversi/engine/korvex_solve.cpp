// The exact endgame solver: the final disc difference from the side to move's view, over the
// solver's chained list of empty squares.
#include "table/reversi/engine/korvex.h"

namespace Korvex {

namespace {

inline uint8_t& Next(int x) { return board.link[x + kSolveList]; }

bool Adjacent(int x, int last) {
  int d = x > last ? x - last : last - x;
  return d == 1 || d == 8 || d == 9 || d == 10;
}

int OpponentFlips(int square) {
  board.side ^= 3;
  int g = CountFlips(square);
  board.side ^= 3;
  return g;
}

bool OpponentCanMove() {
  board.side ^= 3;
  bool any = false;
  for (int x = Next(kListHead); x != kListHead && !any; x = Next(x)) any = CountFlips(x) > 0;
  board.side ^= 3;
  return any;
}

int GameOverValue() {
  int own = 0, opp = 0;
  for (int s = 10; s <= 80; ++s) {
    own += board.sq[s] == board.side;
    opp += board.sq[s] == (board.side ^ 3);
  }
  if (opp == 0) return 63;
  if (own == 0) return -63;
  return board.diff;
}

}  // namespace

int Solve(int alpha, int beta, int lastMove) {
  ++nodeCount;
  if (board.discs == 63) {
    const int x = Next(kListHead);
    if (int f = CountFlips(x)) return board.diff + 2 * f + 1;
    if (int g = OpponentFlips(x)) return board.diff - (2 * g + 1);
    return board.diff;
  }
  int best = -65;
  bool any = false;
  for (int pass = 0; pass < 2; ++pass) {
    for (int prev = kListHead, x = Next(prev); x != kListHead; prev = x, x = Next(x)) {
      if (Adjacent(x, lastMove) != (pass == 0)) continue;
      if (!MakeMove(x)) continue;
      Next(prev) = Next(x);
      const int v = -Solve(-beta, -alpha, x);
      Next(prev) = static_cast<uint8_t>(x);
      UndoMove();
      any = true;
      if (v > best) {
        best = v;
        if (v > alpha) alpha = v;
        if (v >= beta) return v;
      }
    }
  }
  if (any) return best;
  // No move: pass when the opponent can move, otherwise the game is over.
  if (!OpponentCanMove()) return GameOverValue();
  MakeMove(0);
  const int v = -Solve(-beta, -alpha, 0);
  UndoMove();
  return v;
}

}  // namespace Korvex
