/*
 * Scores moves from static position data so that promising ones can be tried first, and answers
 * questions about a move before it is played: whether it checks, may answer a check or fits the
 * board. The code reads attack counts (A), per-piece attack bytes (P) and slider sets that
 * describe the position before the move. ExchangeGain feeds the general, checking and evasion
 * scorers, which turn its side 0 sign to the mover's view; OrderMoves also adds OrderMoves2 and
 * GivesCheck. LeavesNoReply plays the move on the position and takes it back, and GivesCheck can
 * reach it through PawnDropMates.
 */
#include "table/shogi/engine/move_order.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

#include "table/shogi/engine/formation.h"
#include "table/shogi/engine/move_gen.h"

namespace shogi {
namespace {

// Two-row tables are indexed [promoted][kind], single-row ones [kind], so their columns must stay
// in step with the order of the piece kinds.
const int kPlacementWeight[2][8] = {{999, 28, 26, 28, 22, 16, 14, 10}, {999, 38, 36, 28, 28, 28, 28, 28}};
const int kSupportBonus[8] = {0, 1, 1, 2, 2, 3, 3, 4};
const int kKindBonus[2][8] = {{5, 7, 6, 5, 4, 2, 1, 0}, {5, 8, 7, 5, 5, 5, 5, 5}};
const int kCheckKindBonus[8] = {0, 10, 10, 20, 15, 6, 4, 2};
const int kEvasionKindBonus[2][8] = {{14, 9, 8, 12, 10, 6, 4, 2}, {0, 13, 13, 12, 12, 12, 12, 12}};
const int kInterposeKindBonus[8] = {0, 10, 10, 20, 15, 6, 4, 2};
const int kDefenceValue[2][8] = {{0, 14, 14, 12, 11, 9, 8, 4}, {0, 16, 16, 12, 12, 12, 12, 12}};
// Step lists are written for side 0, whose forward step is -17: rows lie 17 apart, neighbouring
// columns 1 apart, and diagonals are therefore 16 or 18. Step() negates them for side 1.
const int kRookLines[4] = {-17, -1, 1, 17};
const int kBishopLines[4] = {-18, -16, 16, 18};
const int kGoldSteps[6] = {-18, -17, -16, -1, 1, 17};
const int kSilverSteps[5] = {-18, -17, -16, 16, 18};

// An attack byte of 1 is a one-step attack, and 2 to 127 a line attack whose direction index is
// the byte minus 2. Larger bytes are non-zero but do not count as direct attacks, so testing for
// non-zero is a wider test than Direct.
inline bool Direct(uint8_t v) { return v >= 1 && v <= 127; }
inline bool Line(uint8_t v) { return v >= 2 && v <= 127; }
inline int Step(int side, int s) { return side == 0 ? s : -s; }
int V(const ShogiPosition& p, int i) { return kBoardValue[p.pieces[i].promoted][p.pieces[i].kind]; }
int Distance(int a, int b) { return std::max(std::abs(RowOf(a) - RowOf(b)), std::abs(ColOf(a) - ColOf(b))); }

// Calls fn(square) for every square a piece of this kind attacks from sq; lines stop at the
// first piece, with `vacated` counted as empty.
template <typename Fn>
void ForEachAttack(const ShogiPosition& p, int kind, int promoted, int side, int sq, int vacated, Fn fn) {
  // When a piece moves, its old square must not stop its own line, or a rook sliding away from the
  // king along a file would seem blocked by itself.
  auto occupied = [&](int x) { return x != vacated && !p.IsEmpty(x); };
  auto steps = [&](const int* st, int n) {
    for (int k = 0; k < n; ++k)
      if (p.OnBoard(sq + Step(side, st[k]))) fn(sq + Step(side, st[k]));
  };
  auto lines = [&](const int* st, int n) {
    for (int k = 0; k < n; ++k)
      for (int x = sq + Step(side, st[k]); p.OnBoard(x); x += Step(side, st[k])) {
        // The blocking square is reported before the line stops, whichever side holds it, so
        // callers see both captures and guarded pieces.
        fn(x);
        if (occupied(x)) break;
      }
  };
  static const int forward[1] = {-17};
  static const int knight[2] = {-35, -33};
  switch (kind) {
    case kKing: steps(kSteps, 8); return;
    case kRook: lines(kRookLines, 4); if (promoted) steps(kBishopLines, 4); return;
    case kBishop: lines(kBishopLines, 4); if (promoted) steps(kRookLines, 4); return;
    default: break;
  }
  // King, rook and bishop have already returned, so a promoted piece reaching this point moves
  // like a gold; the tests for unpromoted kinds must stay below it.
  if (kind == kGold || promoted) return steps(kGoldSteps, 6);
  if (kind == kSilver) return steps(kSilverSteps, 5);
  if (kind == kKnight) return steps(knight, 2);
  if (kind == kLance) return lines(forward, 1);
  steps(forward, 1);
}

}  // namespace

// Tells whether a pawn drop would be mate. The cheap tests can only answer no; a yes needs the
// full reply search in LeavesNoReply, which plays the drop on p and undoes it.
bool PawnDropMates(const ShogiMove& m, ShogiPosition& p) {
  if (m.kind != kPawn || m.from != kOff || m.side == kOff) return false;
  const int s = m.side, e = 1 - s, king = FindKing(p, e);
  if (king < 0 || m.to + Forward(s) != p.pieces[king].square) return false;
  if (p.A(s, m.to) == 0) return false;  // the king simply takes the pawn
  const int K = p.pieces[king].square;
  for (int st : kSteps) {
    int n = K + st;
    if (!p.OnBoard(n) || n == m.to) continue;
    // A square held by the king's own side is no flight square, while one held by the dropper's
    // piece can still be captured if nothing guards it.
    if (!p.IsEmpty(n) && p.pieces[p.At(n)].side == e) continue;
    if (p.A(s, n) == 0) return false;  // a free flight square
  }
  // Exact test: a pinned defender cannot take the pawn, so count the real replies.
  return ShogiSearchOrder::LeavesNoReply(m, p);
}

// Works on the position before the move. A direct check is tested first and returns at once, so a
// double check leaves *discovered at 0; it becomes 1 only when the moving piece merely opens a
// line. Special moves never count as checks.
bool GivesCheck(const ShogiMove& m, ShogiPosition& p, int* discovered) {
  if (discovered) *discovered = 0;
  if (m.side == kOff || m.special != 0) return false;
  const int s = m.side, king = FindKing(p, 1 - s);
  if (king < 0) return false;
  const int K = p.pieces[king].square, to = m.to;
  const int promoted = (m.wasPromoted || m.promote) ? 1 : 0;
  bool direct = false;
  ForEachAttack(p, m.kind, promoted, s, to, m.from, [&](int x) { direct = direct || x == K; });
  // A pawn drop that mates is an illegal move, so it is reported as no check.
  if (direct && m.kind == kPawn && m.from == kOff && PawnDropMates(m, p)) direct = false;
  if (direct) return true;
  if (m.from == kOff || p.A(s, m.from) == 0) return false;
  // Looks for a friendly slider whose line reaches the square being left, then walks on from
  // there. Meeting the king means discovered check; meeting another piece, or the destination,
  // where the moved piece blocks the line again, ends the walk.
  for (uint64_t bits = p.SlidersAt(m.from); bits != 0; bits &= bits - 1) {
    const int g = std::countr_zero(bits);
    if (g == m.piece || p.pieces[g].side != s || !Line(p.P(g, m.from))) continue;
    int d = p.P(g, m.from) - 2;
    // A lance has a single direction, so its index is 0 rather than one taken from the attack
    // byte.
    int t = SlideStep(p.pieces[g].kind, s, p.pieces[g].kind == kLance ? 0 : d);
    for (int x = m.from + t; p.OnBoard(x) && x != to; x += t) {
      if (x == K) {
        if (discovered) *discovered = 1;
        return true;
      }
      if (!p.IsEmpty(x)) break;
    }
  }
  return false;
}

// A quick filter, not a legality test. King moves pass unexamined, as does capturing a piece that
// directly attacks the king, even if a second checker remains. Other moves must land on a checking
// line with support.
bool MayEvadeCheck(const ShogiMove& m, const ShogiPosition& p) {
  if (m.kind == kKing) return true;
  const int s = m.side, e = 1 - s, king = FindKing(p, s);
  if (king < 0) return false;
  const int ks = p.pieces[king].square;
  if (m.captured != kOff && Direct(p.P(m.captured, ks))) return true;
  bool onLine = false;
  for (int k = 0; k < p.sliderCount && !onLine; ++k) {
    int b = p.sliders[k];
    // Equal bytes for the destination and the king mean that the slider reaches both in the same
    // direction, so the destination lies on the checking line.
    onLine = p.pieces[b].side == e && Line(p.P(b, ks)) && p.P(b, m.to) == p.P(b, ks);
  }
  if (!onLine) return false;
  // A drop needs one friendly attacker behind it. A board move needs two, because the count, taken
  // before the move, already includes the mover.
  if (m.from == kOff) return p.A(s, m.to) > 0 && p.A(e, m.to) > 0;
  return p.A(e, m.to) > 0 && p.A(s, m.to) >= 2;
}

// Tests whether a move kept from elsewhere fits this position: the piece must still have the
// recorded side, kind, square and promotion state. A special value of 1 passes without board
// tests. It does not test whether the mover's king is left attacked, so that remains for the
// caller.
bool IsPlayable(ShogiMove& m, const ShogiPosition& p, int side) {
  if (m.side != kOff && m.special == 1) return true;
  if (m.side != side || m.special != 0 || m.piece >= p.pieceCount || !p.OnBoard(m.to)) return false;
  const PieceEntry& e = p.pieces[m.piece];
  if (e.side != side || e.kind != m.kind || e.square != m.from || e.promoted != m.wasPromoted) return false;
  if (m.promote && (m.kind == kKing || m.kind == kGold || e.promoted)) return false;
  uint8_t o = p.At(m.to);
  if (m.captured != kOff) {
    if (o != m.captured) return false;
    const PieceEntry& c = p.pieces[o];
    if (c.kind != m.capturedKind || c.promoted != m.capturedPromoted || c.side == side) return false;
  }
  if (m.from == kOff) {
    // Pawns and lances may not be dropped on the last row, nor knights on the last two, since they
    // could never move from there. The file test prevents a second unpromoted pawn on one file.
    int row = RowOf(m.to);
    if (o != kEmpty || m.promote) return false;
    if ((m.kind == kPawn || m.kind == kLance) && row == (side == 0 ? 0 : 8)) return false;
    if (m.kind == kKnight && (side == 0 ? row <= 1 : row >= 7)) return false;
    if (m.kind == kPawn && p.pawnFiles[side][ColOf(m.to)]) return false;
    return true;
  }
  if (!Direct(p.P(m.piece, m.to))) return false;
  if (o != kEmpty && p.pieces[o].side == side) return false;
  if (m.promote && !InZone(side, m.from) && !InZone(side, m.to)) return false;
  // The move may have been recorded when the destination was empty. The capture fields are filled
  // in from the present board, so m can change even though this is a test.
  if (m.captured == kOff && o != kEmpty) {
    m.captured = o;
    m.capturedKind = p.pieces[o].kind;
    m.capturedPromoted = p.pieces[o].promoted;
  }
  return true;
}

namespace ShogiSearchOrder {

// Plays m, generates the opponent's moves including drops, and returns true when none is legal. It
// does not ask whether the opponent is in check. A refused move, or one leaving the mover's own
// king attacked, gives false.
bool LeavesNoReply(const ShogiMove& m, ShogiPosition& p) {
  const int saved = p.sideToMove;
  // The move may belong to the side not on turn, so the turn is switched for the trial and
  // restored on every path, including a refused move.
  p.sideToMove = m.side;
  UndoRecord u;
  SaveUndo(p, u);
  bool mate = false;
  int r = MakeMove(p, m, 1);
  if (r != kMakeRefused) {
    if (r == 0 && !IsAttackedAt(p, 1 - m.side)) {
      // A list holds 601 move slots, so it goes on the heap rather than on the stack of a deep
      // search.
      auto list = std::make_unique<MoveList>();
      MoveGen::AllMoves(*list, p, 1 - m.side, 1, 0);
      MarkLegal(*list, p);
      mate = KeepScore(*list, 1) == 0;
    }
    UndoMove(p, u, m);
  }
  p.sideToMove = saved;
  return mate;
}

// Returns the material result of the move and the exchange that may follow, positive for side 0
// whoever moves. For side 1, a capture worth 30 with an exposure cost of 5 starts at -30 + 5 =
// -25, which callers negate to 25.
int ExchangeGain(const ShogiMove& m, const ShogiPosition& p) {
  const int s = m.side, e = 1 - s, to = m.to;
  int start = 0;
  if (m.captured != kOff) start = kBoardValue[m.capturedPromoted][m.capturedKind] + kCaptureValue[m.capturedKind];
  if (s == 1) start = -start;
  if (m.from != kOff) {
    int cost = ShogiEval::ExposureCost(p, m.piece, to);
    start += s == 0 ? -cost : cost;
  }
  // Costs are written for the listed attackers only: the exchange reads no other piece's.
  int lists[2][kMaxPieces], keys[2][kMaxPieces], n[2] = {0, 0}, costs[kMaxPieces];
  for (uint64_t bits = p.Attackers(to); bits != 0; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    // The mover is passed to the exchange separately as the piece standing on the square, so
    // listing it as well would let it capture twice.
    if (i == m.piece || p.pieces[i].square == kOff) continue;
    int o = p.pieces[i].side;
    lists[o][n[o]++] = i;
  }
  // Without a recapture the gain is the capture alone, so the exposures are valued only with one.
  if (n[e] == 0) return start;
  for (int o = 0; o < 2; ++o)
    for (int j = 0; j < n[o]; ++j) {
      int i = lists[o][j];
      costs[i] = ShogiEval::ExposureCost(p, i, to);
      keys[o][j] = costs[i] + kCaptureValue[p.pieces[i].kind] + V(p, i);
    }
  ShogiEval::SortAttackers(lists[0], keys[0], n[0]);
  ShogiEval::SortAttackers(lists[1], keys[1], n[1]);
  return ShogiEval::ExchangeSearch(p, e, start, to, m.piece, n[0], n[1], lists[0], lists[1], 0, 0, costs);
}

// Values what the moved piece newly does from its destination: guarding friends, threatening
// enemies, preparing promotion, less what its departure exposes. The gain is from the mover's
// view, and a losing move earns nothing here.
int OrderMoves2(const ShogiMove& m, const ShogiPosition& p, int gain, const ShogiMove* previous) {
  if (m.special != 0 || m.side == kOff || gain < 0) return 0;
  const int s = m.side, e = 1 - s, k = m.kind;
  const int promoted = (m.wasPromoted || m.promote) ? 1 : 0;
  const int v = kBoardValue[promoted][k];
  const bool prevReal = previous && previous->IsRealMove();
  float defence = 0;
  int threats[64], nt = 0;
  auto consider = [&](int x) {
    if (p.IsEmpty(x) || x == m.from) return;
    int o = p.At(x);
    const PieceEntry& pe = p.pieces[o];
    if (pe.side == s) {
      // Guarding counts more for a piece under attack and less for one already guarded. A base of
      // 12 becomes 19.2 when attacked, or 11.52 when attacked but already guarded.
      float d = static_cast<float>(kDefenceValue[pe.promoted][pe.kind]);
      if (p.A(e, x) > 0) d *= 1.6f;
      if (p.A(s, x) > 0) d *= 0.6f;
      if (prevReal && p.P(previous->piece, x) != 0) d *= 1.2f;
      defence += d;
    } else if (nt < 64) {
      // An unguarded target counts in full; a guarded one counts by what remains after losing the
      // mover, and is dropped if nothing remains.
      int value = V(p, o);
      if (p.A(e, x) == 0) threats[nt++] = value;
      else if (value - v > 0) threats[nt++] = value - v;
    }
  };
  ForEachAttack(p, k, promoted, s, m.to, m.from, [&](int x) {
    // Squares the piece already reached are skipped, so that only new effects of the move are
    // rewarded.
    if (x == m.from || (m.from != kOff && p.P(m.piece, x) != 0)) return;
    consider(x);
  });
  bool promotionThreat = false;
  if ((k == kRook || k == kBishop) && !m.wasPromoted && !m.promote) {
    ForEachAttack(p, k, 0, s, m.to, m.from, [&](int x) {
      if (InZone(s, x) && p.A(e, x) == 0) promotionThreat = true;
    });
  }
  float exposure = 0;
  if (m.from != kOff) {
    // Leaving the square may open lines through it. The first piece beyond is a new target or ward
    // for a friendly slider, but a loss risk when an enemy slider now reaches one of ours. If that
    // walk meets the destination first, the line is closed again.
    for (uint64_t bits = p.SlidersAt(m.from); bits != 0; bits &= bits - 1) {
      const int g = std::countr_zero(bits);
      uint8_t pv = p.P(g, m.from);
      if (g == m.piece || !Line(pv)) continue;
      const PieceEntry& ge = p.pieces[g];
      int t = SlideStep(ge.kind, ge.side, ge.kind == kLance ? 0 : pv - 2);
      int x = m.from + t;
      while (p.OnBoard(x) && x != m.to && p.IsEmpty(x)) x += t;
      if (!p.OnBoard(x) || x == m.to) continue;
      if (ge.side == s) {
        consider(x);
      } else if (p.A(e, m.from) > 0 && !Line(p.P(g, m.to)) && p.pieces[p.At(x)].side == s) {
        float value = static_cast<float>(V(p, p.At(x)));
        exposure += p.A(s, x) > 0 ? value * 0.6f : value;
      }
    }
  }
  std::sort(threats, threats + nt, [](int a, int b) { return a > b; });
  // One threat is easily answered, so it earns 0.3 of its value, at most 16. With two or more, the
  // opponent can save the largest, so the second counts: threats of 50 and 30 give 1.6 * 30 = 48,
  // while 50 alone gives 15.
  float threat = nt == 1 ? std::min(0.3f * static_cast<float>(threats[0]), 16.0f)
                 : nt >= 2 ? 1.6f * static_cast<float>(threats[1])
                           : 0.0f;
  float promotion = promotionThreat ? static_cast<float>(kBoardValue[1][k] - v) * 0.6f : 0;
  return static_cast<int>(promotion + 0.4f * defence + threat - 0.6f * exposure + 0.5f);
}

// Adds many small terms into S, all from the mover's view, and stores the clamped sum in m.score.
// The optional pointers may be null, which skips their terms; with a history table, normaliser
// must not be zero.
void OrderMoves(ShogiMove& m, ShogiPosition& p, const ShogiMove* previous, const ShogiMove* threat,
                const Formation* strategy, const ThreatRecord* tr, const uint16_t* history, int normaliser) {
  if (m.special != 0 || m.side == kOff) {
    m.score = 0;
    return;
  }
  const int s = m.side, e = 1 - s, k = m.kind, to = m.to, from = m.from;
  const bool drop = from == kOff, capture = m.captured != kOff;
  const int promotedAfter = (m.wasPromoted || m.promote) ? 1 : 0;
  const int pr = std::min(p.progress, 180);
  // Material weighs 2.2 at progress 0 and falls to 1.0 at 180, where progress is capped, while the
  // placement terms below grow with pr.
  const double E = 2.2 - pr / 150.0;
  const int enemyKing = FindKing(p, e);
  const int K = enemyKing >= 0 ? p.pieces[enemyKing].square : -1;
  const int kc = K >= 0 ? ColOf(K) : -100;
  const int fwd = Forward(s);
  // Before a board move the mover itself attacks the destination, so real support needs a count of
  // two; a dropped piece is not yet counted.
  const bool supported = drop ? p.A(s, to) >= 1 : p.A(s, to) >= 2;
  double S = 0;

  if (history) {
    // History is addressed by kind and promotion state before the move, then by destination, 81
    // squares per code, so the table needs 16 * 81 entries.
    int code = k + 8 * m.wasPromoted;
    S += static_cast<int>(static_cast<double>(history[code * 81 + RowOf(to) * 9 + ColOf(to)]) / normaliser * 32);
  }
  int G = ExchangeGain(m, p);
  if (s == 1) G = -G;
  const int F = static_cast<int>(G * E);
  S += F;
  if (m.promote) {
    int d = static_cast<int>((kBoardValue[1][k] - kBoardValue[0][k]) * E);
    // A promoted piece about to be lost keeps little of its new value, so a losing exchange halves
    // the promotion bonus.
    S += F < 0 ? d / 2 : d;
  }
  if (strategy && p.stage != 1 && strategy->total > 0) {
    const uint8_t* map = strategy->grids[s * 8 + k];
    int before = drop ? 0 : map[from];
    // Rewards moving towards the formation's preferred squares, as a percentage of its total. A
    // rise of 5 in a total of 50 at progress 60 gives 10 * 0.9 = 9.
    S += static_cast<int>(100.0 * (map[to] - before) / strategy->total * (1.8 - 0.015 * pr));
  }
  if (supported) S += kSupportBonus[k];
  S += OrderMoves2(m, p, F, previous);
  int discovered = 0;
  const bool check = GivesCheck(m, p, &discovered);
  if (check) {
    // A losing check gets part of its loss back, since F is negative here. At F = -20 an ordinary
    // check adds 30 + 10 = 40 and a discovered one 30 + 16 = 46, for net 20 and 26.
    S += F >= 0 ? 40 : discovered ? 30 - static_cast<int>(0.8 * F) : 30 - static_cast<int>(0.5 * F);
    int gs = p.hands[s][kGold] + p.hands[s][kSilver] - ((drop && (k == kGold || k == kSilver)) ? 1 : 0);
    if (p.A(e, to) < 2 && gs >= 2) S += 10;
  }
  // The second argument is the attacking side, so this asks whether the enemy attacks the mover's
  // own king.
  const bool inCheck = IsAttackedAt(p, e) != 0;
  if (inCheck && k == kKing) {
    // Judges the king's new surroundings: free or friendly neighbours raise kk, attacked squares,
    // enemy pieces and the board edge lower it. A straight retreat into its own last two rows
    // starts at 2 instead of 6.
    int kk = (to == from - fwd && (s == 0 ? RowOf(to) >= 7 : RowOf(to) <= 1)) ? 2 : 6;
    for (int st : kSteps) {
      int n = to + st;
      if (n == from) kk -= 4;
      else if (!p.OnBoard(n)) kk -= 2;
      else if (p.IsEmpty(n)) kk += p.A(e, n) == 0 ? 4 : -4;
      else {
        kk += p.pieces[p.At(n)].side == s ? 4 : -4;
        kk += p.A(e, n) == 0 ? 4 : -4;
      }
    }
    S += static_cast<int>(1.4 * kk);
  }
  if (!check && K >= 0 && Adjacent(to, K)) {
    S += (F < 0 && !supported) ? 8 : 16;
    if (k == kSilver && RowOf(to) == RowOf(K)) S += F < 0 ? 20 - static_cast<int>(0.2 * F) : 20;
  }
  if (!drop && p.A(e, from) > 0) {
    double value = k == kKing ? 100 : kBoardValue[m.wasPromoted][k];
    // An unguarded piece under attack gains its full value by leaving, or half if the new square
    // is attacked too. A guarded one gains only its value beyond the attacker's, and only when the
    // new square is free of attack.
    if (p.A(s, from) == 0) {
      if (p.A(e, to) > 0) value /= 2;
      S += static_cast<int>(value * E);
    } else if (p.A(e, to) == 0) {
      int attacker = -1;
      for (uint64_t bits = p.Attackers(from); bits != 0; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        if (p.pieces[i].side == e && p.pieces[i].square != kOff && Direct(p.P(i, from))) attacker = i;
      }
      if (attacker >= 0) value = std::max(0.0, value - V(p, attacker));
      S += static_cast<int>(value * E);
    }
  }
  if (drop) {
    int n = p.hands[s][k];
    int j = static_cast<int>((kBoardValue[0][k] + HandValue(k, n - 1) - HandValue(k, n)) * pr / 60.0);
    // Only the cost of giving up a piece in hand is kept: when its board value covers the loss in
    // hand value, the term is zero rather than a bonus. n must be at least 1 for a drop.
    j = std::min(j, 0);
    if (k == kRook || k == kBishop) {
      j /= 2;
      if (InZone(s, to)) j += 16;
    }
    S += j;
  }
  const int front = to + fwd;
  // An unpromoted knight or bishop cannot capture the piece directly in front of it, so facing it
  // there is an attack without a direct reply.
  if ((k == kGold || k == kSilver || k == kLance || k == kPawn) && p.OnBoard(front) && !p.IsEmpty(front) &&
      p.pieces[p.At(front)].side == e) {
    const PieceEntry& fe = p.pieces[p.At(front)];
    if (fe.kind == kKnight && !fe.promoted) {
      S += 4;
    } else if (fe.kind == kBishop && !fe.promoted) {
      S += 16;
      if (k == kLance && !m.wasPromoted && !m.promote) {
        // An unpromoted lance also bears on whatever stands behind the bishop. A king there counts
        // as 80, adding 40.
        int x = front + fwd;
        while (p.OnBoard(x) && p.IsEmpty(x)) x += fwd;
        if (p.OnBoard(x) && p.pieces[p.At(x)].side == e)
          S += (p.pieces[p.At(x)].kind == kKing ? 80 : V(p, p.At(x))) / 2;
      }
    }
  }
  if (k != kKing) {
    const int weightAfter = kPlacementWeight[promotedAfter][k];
    const bool far = K < 0 || std::abs(kc - ColOf(to)) > 1;
    double A, B;
    if (drop) {
      // A dropped knight is valued one square ahead, nearer to where it will act, if that square
      // is on the board.
      int q = ShogiEval::PieceSquare(p, (k == kKnight && p.OnBoard(front)) ? front : to, s);
      A = q * weightAfter * 0.5;
      B = (q - 12) * 2.0;
      // The comma joins both scalings under the one condition; splitting them into separate
      // statements would apply the second to other kinds.
      if (k == kRook || k == kBishop) A *= 0.2, B *= 0.2;
      if (k == kLance) A *= 0.5, B *= far ? 0.6 : 0.2;
    } else {
      int qf = ShogiEval::PieceSquare(p, from, s), qt = ShogiEval::PieceSquare(p, to, s);
      A = qt * weightAfter - qf * kPlacementWeight[m.wasPromoted][k];
      B = qt - 12;
      if (k == kRook || k == kBishop) A *= 0.2, B *= 0.5;
      if (k == kLance && !m.promote) A *= 0.5, B *= far ? 0.75 : 0.5;
      if (capture)
        A += kBoardValue[m.capturedPromoted][m.capturedKind] * ShogiEval::PieceSquare(p, to, e);
    }
    // Placement counts more as the game advances. Going from 10 to 20 at weight 28 gives A = 280,
    // and at progress 180 this adds 0.5 * 280 * 0.12 + 0.5, cut to 17.
    S += static_cast<int>(pr / 360.0 * A * 0.12 + 0.5);
    // Only squares rated below 12 matter here, as a penalty. A board move to a square rated 8 at
    // progress 180 gives -4 * 0.5 * 4 = -8, before any scaling by kind.
    S += static_cast<int>(std::min(B, 0.0) * pr / 360.0 * 4);
  }
  if (k == kPawn && p.A(e, to) > 0) {
    int lines = 0;
    for (uint64_t bits = p.SlidersAt(to); bits != 0; bits &= bits - 1) {
      const int g = std::countr_zero(bits);
      if (p.pieces[g].side == e && p.P(g, to) > 1) ++lines;
    }
    if (lines >= 2) S += 6;
    // The advancing pawn is taken out of the count, so this compares its true supporters with the
    // enemy's attackers.
    int mine = p.A(s, to) - (drop ? 0 : 1);
    if (mine >= p.A(e, to)) S += 4;
  }
  if (previous && previous->IsRealMove()) {
    if (!drop && capture && m.captured == previous->piece) S += 16;
    else if (!drop && Direct(p.P(previous->piece, from))) S += 8;
    if (k == kPawn && front == previous->to) S += 4;
  }
  if (threat && threat->IsRealMove()) {
    // The first matching case wins, so their order matters: taking the square of a threatened drop
    // comes before the penalty for entering the threat's destination. A move that neither answers
    // the capture threat nor gives check is charged part of the piece at risk, less if it is
    // guarded.
    if (threat->from == kOff && threat->to == to) S += 20;
    else if (threat->to == to) S -= static_cast<int>(kBoardValue[threat->wasPromoted][threat->kind] * E * 0.8);
    else if (capture && m.captured == threat->piece) S += 20;
    else if (!drop && from == threat->to) S += 16;
    else if (threat->captured != kOff && !check) {
      double f = p.A(s, threat->to) > 0 ? 0.3 : 0.6;
      S -= static_cast<int>(kBoardValue[threat->capturedPromoted][threat->capturedKind] * E * f);
    }
  }
  // A supported pawn push is worth more when a friendly rook or unpromoted lance stands behind it
  // on an open file.
  if (k == kPawn && !drop && !m.wasPromoted && p.A(s, to) >= 2) {
    int x = from - fwd;
    while (p.OnBoard(x) && p.IsEmpty(x)) x -= fwd;
    if (p.OnBoard(x) && p.pieces[p.At(x)].side == s) {
      const PieceEntry& be = p.pieces[p.At(x)];
      if (be.kind == kRook) S += 6;
      else if (be.kind == kLance && !be.promoted) S += 4;
    }
  }
  if (tr && tr->active && tr->target >= 0 && !check && !inCheck) {
    // The record's value is the default for moves that do not deal with the threat directly.
    // Moving the target to an unattacked square sets 4, and capturing a listed attacker sets 8.
    int bonus = tr->value;
    if (m.piece == tr->target && !drop && p.A(e, to) == 0) bonus = 4;
    for (int j = 0; j < tr->attackerCount; ++j)
      if (capture && m.captured == tr->attackers[j]) bonus = 8;
    S += bonus;
  }
  S += kKindBonus[m.wasPromoted][k];
  const int lastRow = s == 0 ? 0 : 8;
  // A piece moving like a gold has no forward squares left on the last row.
  if (RowOf(to) == lastRow && (k == kGold || (promotedAfter && k >= kSilver))) S -= 6;
  if (k == kPawn && p.OnBoard(front) && !p.IsEmpty(front)) {
    const PieceEntry& fe = p.pieces[p.At(front)];
    if (fe.side == s && fe.kind == kGold) S += 5;
    if (fe.side == e) S += 4;
  }
  if (k == kSilver && !drop && (to - from == fwd - 1 || to - from == fwd + 1)) S += 4;
  if (K >= 0) {
    int diff = std::abs(to - K);
    // Square differences divisible by 16 or 18 lie on a diagonal: two diagonal steps differ by 32
    // or 36. Pieces between are ignored, and a bishop already on a diagonal with the king earns
    // nothing.
    if (k == kBishop && diff != 0 && (diff % 16 == 0 || diff % 18 == 0)) {
      int before = drop ? 0 : std::abs(from - K);
      bool stood = !drop && before != 0 && (before % 16 == 0 || before % 18 == 0);
      if (!stood) S += 12;
    }
    if (k == kRook) {
      if (ColOf(to) == kc) S += (!drop && ColOf(from) == kc) ? 0 : 8;
      else if (RowOf(to) == RowOf(K)) S += (!drop && RowOf(from) == RowOf(K)) ? 0 : 6;
    }
    // A lance on the king's file earns more when the enemy has no pawn in hand and none on that
    // file to shield the king.
    if (k == kLance && ColOf(to) == kc)
      S += (p.hands[e][kPawn] == 0 && !p.pawnFiles[e][kc]) ? 18 : 8;
    bool edge = (ColOf(to) == 0 && kc < 3) || (ColOf(to) == 8 && kc > 5);
    if (edge) {
      bool plainLance = k == kLance && !m.wasPromoted && !m.promote;
      S += (supported && !plainLance) ? 6 : 4;
      if (k == kSilver && F < 0) S += 2;
    }
    if (k == kKnight && !m.wasPromoted && !drop && RowOf(from) == RowOf(K) && Adjacent(from, K))
      S += p.hands[s][kGold] > 0 ? 10 : 5;
  }
  // The bonus for a pawn nearing promotion fades with progress: 16 at 0, 8 at 90 and 0 at 180.
  if (k == kPawn && !m.wasPromoted && !m.promote && F >= 0 && (s == 0 ? RowOf(to) <= 3 : RowOf(to) >= 5))
    S += static_cast<int>(16 - pr * 16 / 180.0 + 0.5);
  // The penalties for idle moves must not touch captures, drops or a piece escaping attack, which
  // have a purpose of their own.
  const bool quiet = !drop && !capture && p.A(e, from) == 0;
  if (quiet && k == kLance && !m.wasPromoted && !m.promote) S -= 6;
  if (quiet && (k == kRook || k == kBishop) && !m.promote) S -= 6;
  if (quiet && k == kKnight && !m.promote && (RowOf(from) == 0 || RowOf(from) == 8) &&
      (ColOf(to) == 0 || ColOf(to) == 8))
    S -= 10;
  if (p.stage == 0 && !drop && (s == 0 ? RowOf(to) > RowOf(from) : RowOf(to) < RowOf(from))) S -= 4;
  // Dropping a lance further back leaves it a longer line: side 0 gets +4 on row 8 and -3 on row
  // 1.
  if (k == kLance && drop) S += s == 0 ? RowOf(to) - 4 : 4 - RowOf(to);
  // The score is 16 bits wide, so the sum is clamped first to prevent a large total from wrapping
  // round.
  m.score = static_cast<int16_t>(std::clamp(S, -30000.0, 30000.0));
}

// Ranks checking moves by unscaled exchange result, promotion gain and kind.
void CheckMoveScore(ShogiMove& m, const ShogiPosition& p) {
  const int s = m.side, king = FindKing(p, 1 - s);
  int G = ExchangeGain(m, p);
  if (s == 1) G = -G;
  int S = G + (m.promote ? kBoardValue[1][m.kind] - kBoardValue[0][m.kind] : 0) + kCheckKindBonus[m.kind];
  if (king >= 0) {
    const int K = p.pieces[king].square;
    bool longPiece = m.kind == kRook || m.kind == kBishop || (m.kind == kLance && !m.wasPromoted && !m.promote);
    bool defenderHolds = false;
    for (int k = kRook; k <= kPawn; ++k) defenderHolds = defenderHolds || p.hands[1 - s][k] > 0;
    // A check from two or more squares away can be blocked by a drop, so it loses 8 when the
    // defender holds any piece in hand.
    if (longPiece && Distance(m.to, K) >= 2 && defenderHolds) S -= 8;
    if ((m.kind == kGold || m.wasPromoted) && m.to + Forward(s) == K) S += G < 0 ? 10 : 20;
  }
  m.score = static_cast<int16_t>(std::clamp(S, -30000, 30000));
}

// Ranks replies to check. King moves are judged by their neighbouring squares, and other moves
// gain from a supporter besides the mover. The optional moves may be null; matching hash or reply
// adds 16 or 10.
void EvasionScore(ShogiMove& m, const ShogiPosition& p, const ShogiMove* previous, const ShogiMove* hash,
                  const ShogiMove* reply) {
  const int s = m.side, e = 1 - s;
  int G = ExchangeGain(m, p);
  if (s == 1) G = -G;
  int S = G;
  if (m.kind != kKing && p.A(s, m.to) >= 2) S += 4;
  if (m.kind == kKing) {
    if (m.to != m.from - Forward(s)) S += 5;
    for (int st : kSteps) {
      int n = m.to + st;
      if (n == m.from) S -= 4;
      else if (!p.OnBoard(n)) S -= 2;
      else if (!p.IsEmpty(n)) S += p.pieces[p.At(n)].side == s ? 4 : 0;
      else S += p.A(e, n) == 0 ? 3 : 0;
    }
  }
  if (hash && SameMove(m, *hash)) S += 16;
  if (reply && SameMove(m, *reply)) S += 10;
  // Capturing the piece that just moved earns more than another capture, as it is often the one
  // giving check.
  if (m.captured != kOff) S += (previous && previous->IsRealMove() && m.captured == previous->piece) ? 24 : 16;
  S += kEvasionKindBonus[m.wasPromoted][m.kind];
  m.score = static_cast<int16_t>(std::clamp(S, -30000, 30000));
}

// Ranks blocking moves without an exchange calculation. The low base of -30 is eased to -14 for
// the hash move, and blocks close to the king are preferred.
void InterposeScore(ShogiMove& m, const ShogiPosition& p, const ShogiMove* hash, const ShogiMove* reply) {
  const int s = m.side, king = FindKing(p, s);
  int S = (hash && SameMove(m, *hash)) ? -14 : -30;
  if (reply && SameMove(m, *reply)) S += 10;
  if (king >= 0) {
    // A block next to the king adds 16, one two squares away 12, and it turns negative beyond five
    // squares.
    S += 20 - 4 * Distance(m.to, p.pieces[king].square);
    if (m.to - Forward(s) == p.pieces[king].square) S += 8;
  }
  S += kInterposeKindBonus[m.kind];
  if (p.A(s, m.to) > 0) S += 4;
  m.score = static_cast<int16_t>(S);
}

}  // namespace ShogiSearchOrder
}  // namespace shogi
