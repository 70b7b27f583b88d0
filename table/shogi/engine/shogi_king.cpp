// King safety, king lines and piece activity terms.
#include <algorithm>
#include <cstdlib>

#include "table/shogi/engine/shogi_eval.h"

namespace shogi {
namespace {

// The six rows run from three ahead of the king to two behind it, and the columns from two on one
// side to two on the other. Index 3 is the king's own row, and the 0 in it leaves out the king's
// own square.
const int kZone[6][5] = {{1, 3, 4, 3, 1}, {2, 4, 6, 4, 2}, {3, 8, 10, 8, 3},
                         {3, 6, 0, 6, 3}, {1, 4, 3, 4, 1}, {0, 1, 1, 1, 0}};
const int kZonePiece[2][8] = {{0, 6, 6, 8, 7, 4, 3, 2}, {0, 12, 12, 8, 8, 8, 8, 9}};
// Indexed by side and row, side 1 being the mirror of side 0. A side 0 king on row 1 earns 26, and
// on rows 6 to 8 it earns nothing.
const int kEntering[2][9] = {{16, 26, 20, 16, 8, 4, 0, 0, 0}, {0, 0, 0, 4, 8, 16, 20, 26, 16}};

bool OwnCamp(int side, int row) { return side == 0 ? row >= 6 : row <= 2; }

// Sum of min(0, base + credits of the pieces strictly between from and king) along a line.
float LinePenalty(const ShogiPosition& p, int from, int king, int step, int base, int ownCredit, int otherCredit,
                  int side) {
  int credit = 0;
  // Here side is the king's owner. Blockers soften the penalty step by step: with base -18 and
  // ownCredit 5, one own piece leaves -13, while four give 2, which min cuts to 0. The step must
  // land exactly on king; a line that leaves the board counts as 0.
  for (int x = from + step; x != king; x += step) {
    if (!p.OnBoard(x)) return 0;
    if (!p.IsEmpty(x)) credit += p.pieces[p.At(x)].side == side ? ownCredit : otherCredit;
  }
  return static_cast<float>(std::min(0, base + credit));
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

namespace ShogiEval {

// Higher is better for side, and a missing king gives 0. The neighbour and zone terms read the
// attack counts, so the attack tables must match the board before this is called.
float KingSafety(const ShogiPosition& p, int side, int /*report*/) {
  int king = FindKing(p, side);
  if (king < 0) return 0;
  const int other = 1 - side, ks = p.pieces[king].square, r = RowOf(ks), c = ColOf(ks);
  const bool sideToMove = p.sideToMove == side;
  float h = 0;
  // On its home row a king pays 18 in the central column, 13 in the columns next to it and 8
  // elsewhere.
  if (r == (side == 0 ? 8 : 0)) {
    h = -8;
    if (c == 4) h -= 10;
    else if (c == 3 || c == 5) h -= 5;
  }
  float f = 0;
  int nt = 0, nm = 0, nu = 0, nl = 0, ne = 0;
  for (int k = 0; k < 8; ++k) {
    int n = ks + kSteps[k];
    if (!p.OnBoard(n)) {
      // Neighbours 5 to 7 lie behind a side 0 king and 0 to 2 behind a side 1 king. A missing
      // neighbour is worth 2, except behind a king that is still in its own camp.
      bool behind = side == 0 ? k >= 5 : k <= 2;
      if (!(OwnCamp(side, r) && behind)) f += 2;
      continue;
    }
    // The king's own attack is part of as, so a neighbour held by the king alone against one
    // attacker counts as equal, not as lost.
    int ao = p.A(other, n), as = p.A(side, n);
    if (p.IsEmpty(n)) {
      ++nt;
      if (ao > 0) {
        ++nm;
        if (as < ao) ++nu;
      } else {
        int cn = ColOf(n);
        // For a king one or two columns from the side edge, an escape square one column nearer the
        // centre is worth half.
        bool edge = (c == 1 && cn == 2) || (c == 2 && cn == 3) || (c == 7 && cn == 6) || (c == 6 && cn == 5);
        f += edge ? 1.5f : 3;
      }
    }
    if (as < ao) ++nl;
    else if (as == ao) ++ne;
  }
  bool gold = p.hands[other][kGold] > 0, silver = p.hands[other][kSilver] > 0;
  float a = 0, b = 0, cv = 0;
  // Example: two attacked empty neighbours and a gold in the enemy's hand give -16. If the enemy
  // is on move this becomes -32, and a square with fewer defenders than attackers doubles it again
  // to -64.
  if (nm > 0) {
    a = static_cast<float>(-(gold ? 8 : silver ? 6 : 4) * nm);
    if (!sideToMove) a *= 2;
    if (nu > 0) a *= 2;
  }
  if (nt > 0 && nm == nt) {
    b = static_cast<float>(-(gold ? 16 : silver ? 14 : 10) * nm);
    if (!sideToMove) b *= 2;
    if (nu > 0) a *= 3;
  }
  if (nl > 0) {
    // This also holds when there is no empty neighbour, both counts being 0, so a fully boxed-in
    // king pays the higher rate too.
    if (nm == nt) cv = static_cast<float>((sideToMove ? -30 : -60) * nl);
    else cv = static_cast<float>((sideToMove ? -12 : -24) * nl);
  }
  if (ne > 0) cv -= static_cast<float>((sideToMove ? 5 : 10) * ne);
  float own = 0, opp = 0, mine = 0, theirs = 0;
  for (int v = 0; v < 6; ++v) {
    // Counts rows from the side's own view, so v = 0 is three rows towards the enemy for either
    // side.
    int zr = side == 0 ? r + v - 3 : r - (v - 3);
    if (zr < 0 || zr > 8) continue;
    for (int bb = 0; bb < 5; ++bb) {
      int zc = c + bb - 2;
      float q = static_cast<float>(kZone[v][bb]);
      // Columns past the side edge are credited like a square with two own attacks, 2 * q * 2.
      // Rows past the edge were skipped above and add nothing.
      if (zc < 0 || zc > 8) {
        own += 4 * q;
        continue;
      }
      int s = Square(zr, zc);
      int ao = p.A(other, s), as = p.A(side, s);
      own += 2 * q * static_cast<float>(as);
      opp -= 2 * q * static_cast<float>(ao);
      if (ao > 0) opp -= (ao < as ? 6 : ao == as ? 10 : 14) * q;
      if (p.IsEmpty(s)) continue;
      const PieceEntry& e = p.pieces[p.At(s)];
      float pv = q * static_cast<float>(kZonePiece[e.promoted][e.kind]);
      if (e.side == side) {
        // When the king stands near a side edge, its own pieces between it and that edge count
        // half.
        bool far = (c < 3 && zc < c) || (c > 5 && zc > c);
        mine += far ? 0.5f * pv : pv;
      } else if (sideToMove && ao < as) {
        // An enemy piece in the zone costs its plain weight if side is on move and has more
        // attackers on it, 1.5 times that when the numbers are equal, and double otherwise.
        theirs -= pv;
      } else if (sideToMove && ao == as) {
        theirs -= 1.5f * pv;
      } else {
        theirs -= 2 * pv;
      }
    }
  }
  float hp = -8;
  // Looks at most three squares ahead. The test is on kind alone, so a promoted pawn also lifts
  // the penalty.
  for (int k = 1, x = ks + Forward(side); k <= 3 && p.OnBoard(x); ++k, x += Forward(side)) {
    if (!p.IsEmpty(x) && p.pieces[p.At(x)].kind == kPawn && p.pieces[p.At(x)].side == side) {
      hp = 0;
      break;
    }
  }
  float en = static_cast<float>(kEntering[side][r]);
  return 0.8f * (h + f + a + b + cv + 0.1f * own + 0.1f * opp + 0.2f * mine + 0.2f * theirs + hp + en);
}

float BishopLine(const ShogiPosition& p, int side) {
  int king = FindKing(p, side);
  if (king < 0) return 0;
  int ks = p.pieces[king].square;
  float sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kBishop || e.side == side || e.square == kOff) continue;
    int dr = RowOf(ks) - RowOf(e.square), dc = ColOf(ks) - ColOf(e.square);
    // Equal row and column distances mean a shared diagonal, and the two signs then form a step of
    // 16 or 18, either way, that reaches the king exactly.
    if (dr == 0 || std::abs(dr) != std::abs(dc)) continue;
    sum += LinePenalty(p, e.square, ks, 17 * Sign(dr) + Sign(dc), -18, 5, 3, side);
  }
  return sum;
}

float RookLine(const ShogiPosition& p, int side) {
  int king = FindKing(p, side);
  if (king < 0) return 0;
  int ks = p.pieces[king].square, enemyKing = FindKing(p, 1 - side);
  float sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kRook || e.side == side || e.square == kOff) continue;
    int dr = RowOf(ks) - RowOf(e.square), dc = ColOf(ks) - ColOf(e.square);
    if (dc == 0 && dr != 0) {
      // With both kings in this column the base drops to -7, so two own blockers cancel it (-7 +
      // 10); the usual -14 takes three.
      bool shared = enemyKing >= 0 && ColOf(p.pieces[enemyKing].square) == ColOf(ks);
      sum += LinePenalty(p, e.square, ks, 17 * Sign(dr), shared ? -7 : -14, 5, 3, side);
    } else if (dr == 0 && dc != 0) {
      sum += LinePenalty(p, e.square, ks, Sign(dc), -16, 5, 3, side);
    }
  }
  return sum;
}

float LanceLine(const ShogiPosition& p, int side) {
  int king = FindKing(p, side);
  if (king < 0) return 0;
  int ks = p.pieces[king].square;
  float sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kLance || e.promoted || e.side == side || e.square == kOff) continue;
    if (ColOf(e.square) != ColOf(ks)) continue;
    // An unpromoted lance attacks straight ahead only, so the king must be on the side it faces:
    // higher rows for a side 1 lance, lower rows for side 0.
    bool inFront = e.side == 1 ? RowOf(ks) > RowOf(e.square) : RowOf(ks) < RowOf(e.square);
    if (inFront) sum += LinePenalty(p, e.square, ks, Forward(e.side), -10, 3, 2, side);
  }
  return sum;
}

float SilverActivity(const ShogiPosition& p, int side) {
  int king = FindKing(p, side);
  if (king < 0) return 0;
  // Mirrors the columns for side 1 so that both sides share the comparisons below.
  auto ownCol = [&](int sq) { return side == 0 ? ColOf(sq) : 8 - ColOf(sq); };
  int rc = -1;
  for (int i = 0; i < p.pieceCount && rc < 0; ++i)
    if (p.pieces[i].kind == kRook && p.pieces[i].side == side && p.pieces[i].square != kOff)
      rc = ownCol(p.pieces[i].square);
  if (rc < 0) return 0;
  int kc = ownCol(p.pieces[king].square);
  // The sign tells which half the rook is on, with the king on the other half or in the centre.
  // Both conditions hold when king and rook are in column 4, and then 1 wins. At the standard
  // start, king 4 and rook 7 give 1.
  int dir = (kc < 5 && rc > 3) ? 1 : (kc > 3 && rc < 5) ? -1 : 0;
  if (dir == 0) return 0;
  float sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kSilver || e.side != side || e.square == kOff) continue;
    int col = ownCol(e.square);
    // Silvers on the rook's half, centre column included, score one point per row advanced: a side
    // 0 silver on row 5 adds 3.
    if (dir == 1 ? col >= 4 : col <= 4)
      sum += static_cast<float>(side == 0 ? 8 - RowOf(e.square) : RowOf(e.square));
  }
  return sum;
}

// A positive result favours side 0. A rook or bishop on the board scores the empty squares it can
// reach that the enemy does not attack; one in hand scores a flat 10.
float MajorFreedom(const ShogiPosition& p) {
  static const int rookSteps[4] = {-17, -1, 1, 17};
  static const float rookWeight[4] = {1.2f, 1.1f, 1.1f, 1.0f};
  static const int bishopSteps[4] = {-18, -16, 16, 18};
  static const float bishopWeight[4] = {1.2f, 1.2f, 1.0f, 1.0f};
  float F = 0;
  int hb = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kRook && e.kind != kBishop) continue;
    const float sign = e.side == 0 ? 1.0f : -1.0f;
    if (e.square == kOff) {
      F += 10 * sign;
      continue;
    }
    const bool rook = e.kind == kRook;
    int n = 0;
    float free = 0;
    for (int d = 0; d < 4; ++d) {
      // Negating the step for side 1 keeps the first weights tied to forward moves for both sides.
      int t = (rook ? rookSteps : bishopSteps)[d] * (e.side == 0 ? 1 : -1);
      for (int x = e.square + t; p.OnBoard(x) && p.IsEmpty(x); x += t) {
        // An attacked empty square earns nothing but does not end the ray; an occupied square
        // does.
        if (p.A(1 - e.side, x) != 0) continue;
        ++n;
        free += (rook ? rookWeight : bishopWeight)[d];
      }
    }
    F += sign * free;
    if (rook) continue;
    int row = RowOf(e.square), col = ColOf(e.square);
    float edge = 0;
    // Column and row penalties add up, so a bishop in a corner loses 12.
    if (col == 0 || col == 8) edge -= 6;
    else if (col == 1 || col == 7) edge -= 3;
    if (row == 0 || row == 8) edge -= 6;
    else if (row == 1 || row == 7) edge -= 3;
    F += sign * edge;
    if (e.promoted || n >= 3) continue;
    int front = e.square + Forward(e.side);
    if (!p.OnBoard(front)) continue;
    int ao = p.A(1 - e.side, front), as = p.A(e.side, front);
    int head;
    // The square in front matters for an unpromoted bishop with fewer than three free squares.
    // Losing that square costs 24 if the bishop has no free square at all and 10 otherwise, while
    // a defended square the enemy does not attack earns 6.
    if (as < ao) head = n == 0 ? -24 : -10;
    else if (n == 0 && p.IsEmpty(front) && as == ao) head = -24;
    else if (ao == 0) head = as > 0 ? 6 : 0;
    else head = -6;
    hb += e.side == 0 ? head : -head;
  }
  // The cast drops the fraction towards zero, so -24 becomes -28 in stage 0.
  if (p.stage == 0) hb = static_cast<int>(1.2 * hb);
  return static_cast<float>(static_cast<int>(1.2f * F + static_cast<float>(hb)));
}

}  // namespace ShogiEval
}  // namespace shogi
