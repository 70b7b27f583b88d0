// Position analysis and static value: the line analysis marks flippable and unsafe discs, the
// disc weighing turns the marks into weak-disc totals and move values, the corner analysis
// values the four corners and their edges, and the mobility weighs the move values.
#include "table/reversi/engine/korvex.h"

#include <algorithm>
#include <cstring>

namespace Korvex {

// Values the position on the shared board for the side to move. Analyse is the core: it exchanges
// the colours when White is to move, clears the planes, then runs the line analysis, the disc
// weighing, the corners and the mobility. That order is fixed, because each stage reads what
// earlier ones left in board.flags, board.own, board.opp, board.link and the totals in an. Score
// and CountMoves each run a full Analyse and then read those totals. BlendWeights sets up the
// tables that the weighing reads.
int ownMoves = 0;

namespace {

// The analysis always sees the side to move as colour 1.
constexpr uint8_t kOwn = 1, kOpp = 2;

// Totals of one analysis, reset at its start. The disc counts must be filled before the lines are
// analysed, because the wipe-out tests compare run lengths with them.
struct Analysis {
  int edgeTotal;
  int safeBalance;
  int ownWeak, oppWeak;
  int ownMobility, oppMobility;
  int ownCount, oppCount;   // moves
  int ownDiscs, oppDiscs;
};
Analysis an;

// Reads outside the plane are border: the corner walks may step past the edge.
inline uint8_t At(int x) { return x >= 0 && x < kPlaneSize ? board.sq[x] : kBorder; }
inline bool IsOwn(int x) { return At(x) == kOwn; }
inline bool IsOpp(int x) { return At(x) == kOpp; }
inline bool IsEmpty(int x) { return At(x) == kEmpty; }
inline bool IsBorder(int x) { return At(x) == kBorder; }
inline bool IsDisc(int x) { return IsOwn(x) || IsOpp(x); }
inline uint8_t F(int x) { return x >= 0 && x < kPlaneSize ? board.flags[x] : 0; }
inline int M(int x) { return x >= 0 && x < kPlaneSize ? board.own[x] : 0; }
inline int N(int x) { return x >= 0 && x < kPlaneSize ? board.opp[x] : 0; }
// A disc counts as safe only by the absence of kUnsafe, so the answer has meaning only after
// AnalyseLines has run.
inline bool IsSafe(int x) { return IsDisc(x) && !(F(x) & kUnsafe); }
// Unsafe, but not marked as flippable by a move available now.
inline bool Loose(int x) { return (F(x) & kUnsafe) && !(F(x) & kFlippable); }
// IsBorder is also true for indices outside the plane, so this test doubles as the bounds check
// for the write.
inline void SetK(int x, int v) {
  if (!IsBorder(x)) board.corner[x] = static_cast<uint8_t>(v);
}
// The values gathered here are not points: WeighMobility uses them as indices into
// weights.mobility, and any nonzero value counts as a move.
inline void AddMove(int8_t* plane, int x, int v) {
  if (!IsBorder(x)) plane[x] = static_cast<int8_t>(plane[x] + v);
}

// 1 ^ 3 is 2 and 2 ^ 3 is 1, so a second call restores the board. Only board.sq changes; the
// bitboards keep the real colours.
void SwapColours() {
  for (int s = 10; s <= 80; ++s)
    if (board.sq[s] == kBlack || board.sq[s] == kWhite) board.sq[s] ^= 3;
}

// ---- Line analysis --------------------------------------------------------------------------

struct Run {
  int start, length;  // indices into the line
  uint8_t colour;
};

// `from` and `to` are the numbers of discs left unmarked at the start and the end of the run.
void MarkRun(const int* sq, const Run& r, uint8_t bits, int from, int to) {
  for (int i = r.start + from; i < r.start + r.length - to; ++i) board.flags[sq[i]] |= bits;
}

// Called for flippable runs only: when the run holds all the opponent's discs, one move takes them
// all. The 3000 replaces the total so far, and the corner values are still added to it later.
void CheckWipeOut(const Run& r) {
  if (r.colour == kOpp && r.length == an.oppDiscs) an.edgeTotal = 3000;
}

// One group (a stretch of discs without an empty square) of a line.
void AnalyseGroup(const int* sq, int len, int gs, int ge, int g, uint8_t bit) {
  // A line has at most eight squares, so even discs of alternating colour fit.
  Run runs[8];
  int nr = 0;
  for (int i = gs; i < ge;) {
    int j = i;
    while (j < ge && board.sq[sq[j]] == board.sq[sq[i]]) ++j;
    runs[nr++] = {i, j - i, board.sq[sq[i]]};
    i = j;
  }
  for (int k = 0; k < nr; ++k) {
    const Run& r = runs[k];
    const int first = sq[r.start], last = sq[r.start + r.length - 1];
    if (k == nr - 1 && ge == len) {  // R reaches the board's edge
      // A lone run against the edge is judged by its edge disc, whose kUnsafe can only come from a
      // line analysed earlier. The order of kLineTable therefore affects the result.
      if (nr == 1 && g > 0 && r.length > 1 && (board.flags[last] & kUnsafe)) {
        MarkRun(sq, r, kUnsafe, 0, 1);
        board.flags[first] |= kOpenEnds;
      }
      return;
    }
    if (k < nr - 1) {  // followed by another run
      // Empty, A, B: the owner of B can play on the empty square and flip run A.
      if (k == 0 && g >= 1) {
        board.flags[first] |= bit;
        MarkRun(sq, r, kUnsafe | kFlippable, 0, 0);
        CheckWipeOut(r);
      } else if (k == 1 && g >= 2) {
        // Empty, empty, A, B, A: if B plays next to the group and flips the first A, A can answer
        // on the outer empty square and flip the whole stretch. So B is unsafe although nothing
        // flips it now.
        MarkRun(sq, r, kUnsafe, 0, 0);
        // Here that reply would take all the own discs. The move value of 50 lies just past the
        // range WeighMobility sums, so the move is counted but starts without mobility worth.
        if (runs[0].colour == kOpp && r.length == an.ownDiscs) board.own[sq[gs - 1]] = 50;
      }
      continue;
    }
    // followed by an empty square
    if (ge + 1 < len && board.sq[sq[ge + 1]] == kEmpty && k >= 2) {
      MarkRun(sq, runs[k - 1], kUnsafe, 0, 0);
      if (r.colour == kOpp && runs[k - 1].length == an.ownDiscs) board.own[sq[ge]] = 50;
    }
    if (k >= 1) {
      const int pFirst = sq[runs[k - 1].start];
      board.flags[last] |= bit;
      // In a group of two runs with an empty square on each side, the first run received `bit`
      // above. Each run can then be flipped from its own side, and both outer ends are marked.
      if (board.flags[pFirst] & bit) {
        board.flags[last] |= kSecondEnd;
        board.flags[pFirst] |= kSecondEnd;
      }
      MarkRun(sq, r, kUnsafe | kFlippable, 0, 0);
      CheckWipeOut(r);
    } else if (g > 0) {
      board.flags[first] |= kOpenEnds;
      board.flags[last] |= kOpenEnds;
      // A lone run that starts at the edge: the mirror of the edge case above, so the edge disc
      // keeps its flags and the rest become unsafe with it.
      MarkRun(sq, r, kUnsafe, 0, 0);
    } else if ((board.flags[first] & kUnsafe) && r.length > 1) {
      board.flags[last] |= kOpenEnds;
      MarkRun(sq, r, kUnsafe, 1, 0);
    }
  }
}

void AnalyseLine(int start, int step, uint8_t bit) {
  int sq[8], len = 0;
  for (int x = start; board.sq[x] != kBorder; x += step) sq[len++] = x;
  int i = 0, g = 0;
  bool firstGroup = true;
  while (i < len) {
    int empties = 0;
    while (i < len && board.sq[sq[i]] == kEmpty) ++i, ++empties;
    if (i == len) return;
    // Before the first group g is the full distance from the edge, where 0 means touching it.
    // Between groups it is 1 or 2, since AnalyseGroup only asks whether there are none, one or
    // more.
    g = firstGroup ? empties : (empties >= 2 ? 2 : 1);
    firstGroup = false;
    int ge = i;
    while (ge < len && board.sq[sq[ge]] != kEmpty) ++ge;
    AnalyseGroup(sq, len, i, ge, g, bit);
    if (ge == len) return;
    i = ge;
  }
}

void AnalyseLines() {
  const uint8_t* t = kLineTable;
  // Each table entry is a step, a flag bit and a list of start squares closed by 0; a 0 in place
  // of a step ends the table.
  while (*t) {
    int step = *t++;
    uint8_t bit = *t++;
    while (*t) AnalyseLine(*t++, step, bit);
    ++t;
  }
}

// ---- Disc weighing --------------------------------------------------------------------------

void AddIncrements(int8_t* plane, int x, const int8_t* pattern) {
  static constexpr int kSteps[4] = {8, 9, 10, 1};
  for (int i = 0; i < 4; ++i) {
    // A weak disc gives value to both neighbours in a direction, even if one is occupied.
    // WeighMobility passes over occupied squares, as it walks the list of empty ones.
    if (!pattern[i + 1]) continue;
    AddMove(plane, x - kSteps[i], pattern[i + 1]);
    AddMove(plane, x + kSteps[i], pattern[i + 1]);
  }
}

// Also threads the empty squares, in ascending order, into a ring that starts and ends at
// kListHead; WeighMobility and CountMoves walk it.
void WeighDiscs() {
  int prev = kListHead;
  for (int s = 10; s <= 80; ++s) {
    uint8_t c = board.sq[s];
    if (c == kBorder) continue;
    if (c == kEmpty) {
      board.link[prev] = static_cast<uint8_t>(s);
      prev = s;
      continue;
    }
    uint8_t f = board.flags[s];
    if (!(f & kUnsafe)) {
      an.safeBalance += c == kOwn ? 1 : -1;
      continue;
    }
    // The low flag bits select the pattern row. An own disc uses one bit more, so rows 32 to 63
    // are reached by own discs only.
    int p = c == kOwn ? (f & 0x3f) : (f & 0x1f);
    if (!p) continue;
    const int8_t* pattern = weights.pattern[p];
    int weak = pattern[0] + weights.square[s - 10];
    if (c == kOwn) {
      an.ownWeak += weak;
      // The planes cross over: a weak own disc creates moves for the opponent, and the other way
      // round.
      AddIncrements(board.opp, s, pattern);
    } else {
      an.oppWeak += weak;
      AddIncrements(board.own, s, pattern);
    }
  }
  board.link[prev] = kListHead;
}

// ---- Corner analysis ------------------------------------------------------------------------

int RestWalk(int v, int x, int s) {
  while (!IsBorder(x) && !IsSafe(x)) {
    v += 30;
    x += s;
  }
  return v;
}

// The tail walk after a corner run; `mine` is the colour whose tail it is.
int Tail(int a, int x, int s, bool ownSide) {
  auto mine = [&](int y) { return ownSide ? IsOwn(y) : IsOpp(y); };
  auto theirs = [&](int y) { return ownSide ? IsOpp(y) : IsOwn(y); };
  auto moveM = [&](int y) { return ownSide ? M(y) : N(y); };
  auto moveN = [&](int y) { return ownSide ? N(y) : M(y); };
  a -= 50;
  // `n` is the running cost and `a` the cost charged so far. `n` passes into `a` only at a disc of
  // the other colour, or at a gap where the tail's side has no move.
  int n = a;
  for (;;) {
    if (theirs(x)) a = n - 50;
    if (IsSafe(x) || IsBorder(x)) return a;
    int y = x + s;
    if (IsDisc(y)) {
      x = y;
      n -= 50;
      continue;
    }
    // Reached, for example, from a start value of 10: 10 - 50 is -40, and four more discs bring it
    // to -240, a run of five. The result is then -490.
    if (n == -240 && moveM(y) == 0 && moveN(y) == 0) return n - 250;
    if (IsBorder(y)) {
      x = y;
      break;
    }
    x = y + s;
    if (!mine(x) || (F(x) & kSecondEnd)) break;
    n -= 100;
    if (moveM(y) == 0) a = n;
  }
  return RestWalk(a, x, s);
}

int OwnCornerEdge(int corner, int s) {
  int x = corner + s, v = 0;
  while (IsOwn(x)) x += s;
  if (IsOpp(x)) {
    if (!(F(x) & kFlippable)) return Tail(0, x + s, s, true);
    while (IsOpp(x)) {
      v += 100;
      x += s;
    }
    SetK(x, 4);
    x += s;
  }
  if (IsBorder(x)) return 0;
  if (IsEmpty(x) && N(x) != 0 && (M(x) == 0 || v != 0) && IsOwn(x + s) &&
      !(F(x + s) & kSecondEnd))
    return Tail(v, x + s, s, true);
  return RestWalk(v, x + s, s);
}

int OppCornerEdge(int corner, int s) {
  int x = corner + s, b = 0, c = 0;
  while (IsOpp(x)) x += s;
  if (IsBorder(x)) return 0;
  if (IsOwn(x)) {
    if (!(F(x) & kFlippable)) return Tail(0, x + s, s, false);
    while (IsOwn(x)) {
      c += 50;
      x += s;
    }
    int q = x + s;
    if (IsBorder(q)) return 0;
    if (IsEmpty(q)) {
      b = 2 * c;
      x = q;
      c = 0;
    }
  }
  int q = x + s;
  if (M(x) != 0 && ((IsOpp(q) && !(F(q) & kSecondEnd)) || (IsOwn(q) && !Loose(q)))) {
    SetK(x, 6);
    return Tail(b - c, q, s, false);
  }
  return RestWalk(b + 2 * c, x + s, s);
}

// Values one edge for an own move into the empty corner. Discs in `b` count 50 against when the
// opponent has a move behind them and a tail follows, but double in favour on the plain walk: two
// discs give -100 or +200.
int EmptyEdgeOwn(const CornerRecord& r) {
  const int s = r.s, t = r.t;
  int x = r.corner + s, a = 0, b = 0;
  if (IsOpp(x) && (F(x) & kFlippable))
    for (; IsOpp(x); x += s) a += 100;
  if (IsOwn(x)) {
    if (IsSafe(x)) return a;
    for (; IsOwn(x); x += s) a += 100;
  }
  if (IsOpp(x)) {
    if (IsSafe(x)) return a;
    for (; IsOpp(x); x += s) b += 50;
  }
  int c = N(x);
  if (c == 0 && a + b == 0 && IsOpp(x + 2 * t)) c = 1;
  int y = x + s;
  if (c != 0) {
    if (IsBorder(y)) return a;
    if ((IsOpp(y) && !Loose(y)) || (IsOwn(y) && !(F(y) & kSecondEnd)))
      return Tail(a - b + 10, y, s, true);
  }
  return RestWalk(a + 2 * b, y, s);
}

// `flag` is set but never cleared here, so one edge, or an own disc diagonal to the corner, is
// enough for CornerValue to use the sum.
int EmptyEdgeOpp(const CornerRecord& r, bool& flag) {
  const int s = r.s, t = r.t;
  const uint8_t m7 = r.masks[1], m8 = r.masks[2];
  int x = r.corner + s, v = 0;
  if (IsOwn(x) && (F(x) & kFlippable)) {
    for (; IsOwn(x); x += s) v += 100;
    if (IsSafe(x)) {
      flag = true;
      return v;
    }
    for (; IsOpp(x); x += s) v += 100;
    if (IsOwn(x)) {
      flag = true;
    } else {
      SetK(x, 6);
      // Five counted discs put x six steps from the corner, four put it five steps away. Both
      // tests therefore look at the same square, diagonal to the far corner, through different
      // masks.
      if ((v == 500 && IsOpp(x + t) && (F(x + t) & m8)) ||
          (v == 400 && IsOpp(x + s + t) && (F(x + s + t) & m7)) ||
          (IsOpp(x + s) && !(F(x + s) & kFlippable)) ||
          (IsOwn(x + s) && (F(x + s) & kFlippable)))
        flag = true;
    }
  } else if (IsOpp(x)) {
    if (IsSafe(x)) return 0;
    for (; IsOpp(x); x += s) v += 100;
  }
  int c = 0;
  if (IsOwn(x)) {
    if (IsSafe(x)) return v;
    for (; IsOwn(x); x += s) c += 50;
  }
  int d = M(x);
  if (d == 0 && v + c == 0 && IsOwn(x + 2 * t)) d = 1;
  int y = x + s;
  if (d != 0) {
    if (IsBorder(y)) return v;
    if ((IsOpp(y) && !(F(y) & kSecondEnd)) || (IsOwn(y) && !Loose(y)))
      return Tail(v - c + 10, y, s, false);
  }
  return RestWalk(v + 2 * c, y, s);
}

// The run test shared by the C-square values: a run of four ending next to an empty square
// whose cross neighbour (one step back) carries m8, or a run of three whose cross neighbour
// has m7; `quiet` also asks that the side to move has no move on that empty square.
bool RunClosed(int j, int z, const CornerRecord& r, bool byOwn, bool quiet = false) {
  auto owner = [&](int y) { return byOwn ? IsOwn(y) : IsOpp(y); };
  const int s = r.s, t = r.t;
  if (j == 4 && IsEmpty(z) && (!quiet || M(z) == 0) && owner(z + t - s) &&
      (F(z + t - s) & r.masks[2]))
    return true;
  return j == 3 && owner(z + t) && (F(z + t) & r.masks[1]);
}

// The result is a cost that CornerValue subtracts, so -50 for a run of six is a small gain.
// Otherwise it grows with the run: `full` is 500 for three discs.
int OwnCSquare(int x, const CornerRecord& r) {
  const int s = r.s, t = r.t;
  if (IsSafe(x)) return 0;
  int j = 0, e = x;
  for (; IsDisc(e); e += s) ++j;
  bool second = false;
  if ((F(x) & kFlippable) && !IsBorder(e) && IsDisc(e + s)) {
    ++j;
    for (e += s; IsDisc(e); e += s) ++j;
    second = true;
  }
  int p = (F(x) & kFlippable) && !second ? e + s : e;
  int r2 = p + s;
  if (j > 5) return -50;
  if (j == 5 && M(e) != 0 && !(IsOpp(e + t) && (F(e + t) & r.masks[2]))) return -50;
  const int full = 100 * j + 200;
  if (IsOpp(r2)) {
    if (N(p) == 0) return 200;
    if (IsSafe(r2)) return full;
    if (F(r2) & kFlippable) return 300;
    int z = r2;
    for (; IsOpp(z); z += s) ++j;
    z += s;
    if (!RunClosed(j, z, r, false, true) && !IsOpp(z)) return 300;
    return 100 * j + 200;
  }
  if (IsOwn(r2)) {
    if (M(p) != 0) return 300;
    if (!(F(r2) & kFlippable) && N(p) == 0) return 300;
    if ((F(r2) & kFlippable) && (F(r2) & kSecondEnd)) return 300;
    return full;
  }
  int z = r2 + s;
  if (IsEmpty(z) && j < 3) return 400;
  if (N(p) == 0) return 200;
  if (!RunClosed(j, z, r, false)) {
    if (!IsOpp(z)) return 300;
    if (M(p) != 0 || (F(z) & kFlippable)) return 300;
  }
  return full;
}

int OppCSquare(int x, const CornerRecord& r, int& flag) {
  const int s = r.s, t = r.t;
  if (IsSafe(x)) return 0;
  int j = 0, y = x;
  for (; IsOpp(y); y += s) ++j;
  if (j > 5) return -50;
  // Five discs from the corner's neighbour leave y as the last square before the far corner.
  if (j == 5 && (IsEmpty(y + s) || IsBorder(y + s)) && N(y) != 0) {
    int z = y + t;
    if (IsEmpty(z) || IsBorder(z)) {
      SetK(z, 3);
      if (M(z) == 0) return -50;
    } else if (IsOpp(z) || !(F(z) & r.masks[2])) {
      return -50;
    }
  }
  const int mv = M(y), p = y + s;
  if (IsOwn(p)) {
    if (mv == 0) return 200;
    if ((F(p) & kUnsafe) && !(F(p) & kFlippable)) {
      int w = p;
      for (; IsOwn(w); w += s) ++j;
      w += s;
      if (!RunClosed(j, w, r, true) && !IsOwn(w)) return 300;
    }
  } else if (IsOpp(p)) {
    if (F(p) & kFlippable) {
      if (F(p) & kSecondEnd) return 300;
    } else if (mv == 0) {
      return 300;
    }
  } else {
    if (j < 3 && IsEmpty(p + s)) return 400;
    if (mv == 0) return 200;
    int z = p + s;
    if (!RunClosed(j, z, r, true)) {
      if (IsOwn(z) && (F(z) & kFlippable)) return 300;
      if (!IsDisc(z)) return 300;
      if (IsOpp(z) && !(F(z) & kFlippable)) return 200;
    }
  }
  // A nonzero flag makes CornerValue drop the base and use this value plus the other edge: two
  // discs give 400.
  flag = 100 * j + 200;
  return flag;
}

void AdjustCSquare(int x, const CornerRecord& r) {
  const int q = x + r.s, cross = x + r.t;
  const uint8_t m8 = r.masks[2];
  if (M(x) != 0) {
    if (IsEmpty(q)) AddMove(board.own, x, 3);
    else if ((IsOwn(q) && (F(q) & kFlippable)) || (IsOpp(q) && !(F(q) & kSecondEnd)))
      AddMove(board.own, x, 6);
    if (IsOpp(cross) && (F(cross) & m8)) AddMove(board.own, x, 5);
  }
  if (N(x) != 0) {
    if (IsEmpty(q)) AddMove(board.opp, x, 3);
    else if ((IsOwn(q) && !(F(q) & kSecondEnd)) || (IsOpp(q) && (F(q) & kFlippable)))
      AddMove(board.opp, x, 6);
    if (IsOwn(cross) && (F(cross) & m8)) AddMove(board.opp, x, 5);
  }
}

int OwnMoveCorner(int corner, const CornerRecord& r1, const CornerRecord& r2) {
  int v = std::max(EmptyEdgeOwn(r1) + EmptyEdgeOwn(r2) + 400, 200);
  // v is at least 200, so the mark is at least 1: 400 gives 1 and 700 gives 2.
  SetK(corner, v / 512 + 1);
  return v;
}

int CornerValue(const CornerRecord& r1, const CornerRecord& r2) {
  const int corner = r1.corner, c1 = corner + r1.s, c2 = corner + r1.t, xsq = c1 + r1.t;
  if (IsOwn(corner)) return 300 + OwnCornerEdge(corner, r1.s) + OwnCornerEdge(corner, r2.s);
  if (IsOpp(corner)) return -300 - OppCornerEdge(corner, r1.s) - OppCornerEdge(corner, r2.s);
  if (M(corner) != 0) return OwnMoveCorner(corner, r1, r2);
  if (N(corner) != 0) {
    bool flag = IsOwn(xsq);
    int sum = EmptyEdgeOpp(r1, flag);
    sum += EmptyEdgeOpp(r2, flag);
    if (flag) return -std::max(sum + 400, 200);
  }
  int base = 0;
  if (IsOpp(xsq)) {
    for (int k = 1; k <= 4; ++k)
      if (F(xsq + k * (r1.s + r1.t)) & kFlippable) return OwnMoveCorner(corner, r1, r2);
    base = 200;
  } else if (IsOwn(xsq)) {
    base = -200;
  } else {
    if (M(xsq)) AddMove(board.own, xsq, 6);
    if (N(xsq)) AddMove(board.opp, xsq, 6);
  }
  // This must come before the branches on c1, which may return early.
  if (IsEmpty(c2)) AdjustCSquare(c2, r2);
  int h;
  if (IsOpp(c1)) {
    int flag = 0, m = OppCSquare(c1, r1, flag);
    if (flag) return EmptyEdgeOwn(r2) + flag;
    h = m + base;
  } else if (IsOwn(c1)) {
    h = base - OwnCSquare(c1, r1);
  } else {
    AdjustCSquare(c1, r1);
    h = base;
  }
  if (IsOpp(c2)) {
    int flag = 0, m = OppCSquare(c2, r2, flag);
    if (flag) return EmptyEdgeOwn(r1) + flag;
    return h + m;
  }
  if (IsOwn(c2)) return h - OwnCSquare(c2, r2);
  return h;
}

// ---- Mobility -------------------------------------------------------------------------------

int ScaleMobility(int s) {
  if (s <= 200) return 4 * s;
  if (s > 500) return s + 900;
  return 2 * s + 400;
}

void WeighMobility() {
  int ownSum = 0, oppSum = 0;
  an.ownCount = an.oppCount = 0;
  for (int x = board.link[kListHead]; x != kListHead; x = board.link[x]) {
    int c = board.own[x], i = board.opp[x];
    if (c != 0) {
      ++an.ownCount;
      // A square open to both sides moves to later table entries. Only the local copies change,
      // not the planes.
      if (i != 0) c += 2, i += 3;
    }
    if (i != 0) ++an.oppCount;
    if (c > 0 && c < 50) ownSum += weights.mobility[c];
    if (i > 0 && i < 50) oppSum += weights.mobility[i];
  }
  an.ownMobility = ScaleMobility(ownSum);
  an.oppMobility = ScaleMobility(oppSum);
}

}  // namespace

void Analyse() {
  const bool swap = board.side == kWhite;
  if (swap) SwapColours();
  std::memset(board.flags, 0, sizeof board.flags);
  std::memset(board.own, 0, sizeof board.own);
  std::memset(board.opp, 0, sizeof board.opp);
  std::memset(board.corner, 0, sizeof board.corner);
  std::memset(board.link, 0, kPlaneSize);  // the solver's list behind it stays
  an = Analysis{};
  for (int s = 10; s <= 80; ++s) {
    if (board.sq[s] == kOwn) ++an.ownDiscs;
    if (board.sq[s] == kOpp) ++an.oppDiscs;
  }
  AnalyseLines();
  WeighDiscs();
  for (int c = 0; c < 8; c += 2) an.edgeTotal += CornerValue(kCornerRecords[c], kCornerRecords[c + 1]);
  WeighMobility();
  ownMoves = an.ownCount;
  // Every path must reach this line, or the board would be left with its colours exchanged.
  if (swap) SwapColours();
}

int Score() {
  Analyse();
  if (an.ownCount || an.oppCount)
    return an.ownMobility + an.edgeTotal + 100 * an.safeBalance + an.oppWeak - an.oppMobility -
           an.ownWeak;
  // Neither side can move, so the disc difference decides: +4 gives 3400 and -4 gives -3400, while
  // ±9999 means that one colour is gone.
  const int d = board.diff, n = board.discs;
  if (d > 0) return d == n ? 9999 : 100 * d + 3000;
  if (d < 0) return -d == n ? -9999 : 100 * d - 3000;
  return 0;
}

// Returns 0 when only the opponent can move and -1 when nobody can. chosenMove names a square only
// if there is exactly one move; otherwise it stays 255.
int CountMoves() {
  Analyse();
  moveCount = an.ownCount;
  chosenMove = 255;
  if (moveCount == 0 && an.oppCount == 0) {
    moveCount = -1;
  } else if (moveCount == 1) {
    for (int x = board.link[kListHead]; x != kListHead; x = board.link[x])
      if (board.own[x]) chosenMove = x;
  }
  return moveCount;
}

void BlendWeights() {
  weights = kDefaultWeights;
  const int u = gameSeed & 0xff;
  // A weighted mean in 256ths: 10 and 20 with u = 128 give 15. With u = 0 the defaults stay as
  // they are.
  auto blend = [u](int a, int b) { return ((256 - u) * a + u * b) >> 8; };
  for (int i = 0; i < 72; ++i)
    weights.square[i] =
        static_cast<uint8_t>(blend(kDefaultWeights.square[i], kAlternativeWeights.square[i]));
  // Only the weak-disc column is blended; the neighbour increments keep their default values.
  for (int p = 0; p < 64; ++p)
    weights.pattern[p][0] = static_cast<int8_t>(
        blend(kDefaultWeights.pattern[p][0], kAlternativeWeights.pattern[p][0]));
  for (int i = 1; i < 50; ++i)
    weights.mobility[i] =
        static_cast<uint8_t>(blend(kDefaultWeights.mobility[i], kAlternativeWeights.mobility[i]));
  SeedRandom(gameSeed);
}

}  // namespace Korvex
