// Static exchange and tactical tests.
#include <algorithm>
#include <bit>

#include "table/shogi/engine/move_order.h"
#include "table/shogi/engine/shogi_eval.h"

namespace shogi {

// Added to a piece's board value when it is captured, because the taker also gains it in hand. It
// is indexed by kind alone, so promotion affects only the board value.
const int kCaptureValue[8] = {999, 50, 46, 32, 26, 20, 16, 6};

namespace {

// King cover masks of a piece dropped on neighbour i (bit 8: the drop checks).
const int kCoverMask[8][8] = {{0},
                              {326, 0, 0, 306, 396, 0, 417, 0},
                              {0, 384, 288, 0, 0, 260, 0, 258},
                              {286, 265, 273, 354, 452, 0, 416, 0},
                              {280, 264, 272, 0, 0, 256, 0, 256},
                              {0},
                              {320, 0, 0, 0, 0, 0, 0, 0},
                              {0}};
// Offsets as seen by an attacker moving up the board, negated for the other side; neighbour 0 is
// the square directly in front of the king. Bit i of the cover masks belongs to entry i. The mask
// 286 for a gold on neighbour 0 is 256 + 16 + 8 + 4 + 2: the check and neighbours 1 to 4.
const int kNeighbour[8] = {17, 16, 18, -1, 1, -18, -17, -16};

// Kept as a position's exchange target when the exchanges were valued and none gains: the
// evaluation asks several times per node, most often where nothing is to be won.
constexpr int kNoTarget = -2;

int Value(const ShogiPosition& p, int i) { return kBoardValue[p.pieces[i].promoted][p.pieces[i].kind]; }

ShogiMove DropOf(const ShogiPosition& p, int piece, int to) {
  ShogiMove m;
  m.piece = static_cast<uint8_t>(piece);
  m.kind = p.pieces[piece].kind;
  m.side = p.pieces[piece].side;
  m.to = static_cast<uint8_t>(to);
  return m;
}

}  // namespace

namespace ShogiEval {

// The result is kept in the position for each side, with -1 meaning not yet valued. Whatever moves
// a piece must put -1 back, or the old answer is returned.
int ExchangeValue(ShogiPosition& p, int& target, int side) {
  if (p.exchangeTarget[side] != -1) {
    target = p.exchangeTarget[side] == kNoTarget ? -1 : p.exchangeTarget[side];
    return p.exchangeValue[side];
  }
  int king = FindKing(p, side);
  int ks = king >= 0 ? p.pieces[king].square : -1;
  bool inCheck = king >= 0 && p.A(1 - side, ks) > 0;
  int best = 0;
  target = -1;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.side == side || e.kind == kKing || e.square == kOff || p.A(side, e.square) == 0) continue;
    // In check, only captures of a piece that attacks the king are considered.
    if (inCheck && p.P(i, ks) == 0) continue;
    int d = StaticExchange(p, e.square, side);
    // Values are from sente's view, so sente seeks the largest and gote the smallest. Starting
    // from 0 stands for not capturing at all, and on a tie the lower piece index stays.
    if (side == 0 ? d > best : d < best) {
      best = d;
      target = i;
    }
  }
  p.exchangeValue[side] = best;
  p.exchangeTarget[side] = target == -1 ? kNoTarget : target;
  return best;
}

int StaticExchange(const ShogiPosition& p, int square, int side) {
  int lists[2][kMaxPieces], keys[2][kMaxPieces], n[2] = {0, 0};
  int costs[kMaxPieces];  // written for the listed attackers only: the exchange reads no other piece's
  for (uint64_t bits = p.Attackers(square); bits != 0; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    if (p.pieces[i].square == kOff) continue;
    int s = p.pieces[i].side;
    lists[s][n[s]++] = i;
  }
  // Without a capturer nothing is won, so the exposures are valued only when there is one.
  if (n[side] == 0) return 0;
  for (int s = 0; s < 2; ++s)
    for (int j = 0; j < n[s]; ++j) {
      int i = lists[s][j];
      costs[i] = ExposureCost(p, i, square);
      // Each side captures with its cheapest piece first. The 10000 sends attackers whose entry is
      // 128 or more behind the others, and the exposure cost delays a piece that is needed where
      // it stands.
      keys[s][j] = costs[i] + Value(p, i) + kCaptureValue[p.pieces[i].kind] + (p.P(i, square) >= 128 ? 10000 : 0);
    }
  SortAttackers(lists[0], keys[0], n[0]);
  SortAttackers(lists[1], keys[1], n[1]);
  return ExchangeSearch(p, side, 0, square, p.At(square), n[0], n[1], lists[0], lists[1], 0, 0, costs);
}

// What the piece's own side stands to lose when it leaves its square to capture on t, because an
// enemy slider then reaches what is behind it. The first such loss found is returned, not the
// largest.
int ExposureCost(const ShogiPosition& p, int piece, int t) {
  const int s = p.pieces[piece].side, ps = p.pieces[piece].square;
  if (ps == kOff || p.A(1 - s, ps) == 0) return 0;
  for (uint64_t bits = p.SlidersAt(ps); bits != 0; bits &= bits - 1) {
    const int g = std::countr_zero(bits);
    const PieceEntry& ge = p.pieces[g];
    if (ge.side == s || ge.square == kOff) continue;
    uint8_t e = p.P(g, ps);
    // An equal entry at t means the piece stays on the slider's line, and a slider standing on t
    // is itself captured; neither exposes anything.
    if (e < 2 || e >= 128 || e == p.P(g, t) || ge.square == t) continue;
    int step = SlideStep(ge.kind, ge.side, ge.kind == kLance ? 0 : e - 2);
    int x = ps + step;
    while (p.OnBoard(x) && p.IsEmpty(x)) x += step;
    if (!p.OnBoard(x)) continue;
    const PieceEntry& hit = p.pieces[p.At(x)];
    if (hit.side != s) continue;
    // The piece is pinned to its king, so the cost is set high enough to make the capture
    // pointless.
    if (hit.kind == kKing) return 999;
    if (hit.kind >= kRook && hit.kind <= kSilver && p.A(s, x) == 0)
      return kBoardValue[hit.promoted][hit.kind] + kCaptureValue[hit.kind];
  }
  return 0;
}

void SortAttackers(int* pieces, int* keys, int n) {
  for (int i = 0; i < n; ++i) {
    int best = i;
    for (int j = i + 1; j < n; ++j)
      if (keys[j] < keys[best]) best = j;
    std::swap(keys[i], keys[best]);
    std::swap(pieces[i], pieces[best]);
  }
}

// a is the balance so far from sente's view, x the piece now on the square, cs and cg the
// capturers left. The side called must have one left, which StaticExchange and the tests on cg and
// cs ensure. Comparing with a lets either side stop. If sente's only capturer, worth 38, takes a
// piece worth 60 and is retaken, the result is 60 - 38 = 22; for a piece worth 20 it would be -18,
// so sente declines and 0 comes back.
int ExchangeSearch(const ShogiPosition& p, int side, int a, int square, int x, int cs, int cg, const int* sl,
                   const int* gl, int ns, int ng, const int* costs) {
  const int captured = Value(p, x) + kCaptureValue[p.pieces[x].kind];
  if (side == 0) {
    int y = sl[ns];
    int r = a + captured - costs[y];
    if (cg <= 0) {
      // The gain from promotion is added only when no recapture can follow, since otherwise the
      // promoted piece might be lost again.
      if (InZone(0, square) && !p.pieces[y].promoted)
        r += kBoardValue[1][p.pieces[y].kind] - kBoardValue[0][p.pieces[y].kind];
      return std::max(r, a);
    }
    return std::max(ExchangeSearch(p, 1, r, square, y, cs - 1, cg, sl, gl, ns + 1, ng, costs), a);
  }
  int y = gl[ng];
  int r = a - (captured - costs[y]);
  if (cs <= 0) {
    if (InZone(1, square) && !p.pieces[y].promoted)
      r -= kBoardValue[1][p.pieces[y].kind] - kBoardValue[0][p.pieces[y].kind];
    return std::min(r, a);
  }
  return std::min(ExchangeSearch(p, 0, r, square, y, cs, cg - 1, sl, gl, ns, ng + 1, costs), a);
}

void OpponentThreat(ThreatRecord& t, ShogiPosition& p) {
  double e = std::min(p.progress, 180);
  int target = -1;
  int x = ExchangeValue(p, target, 1 - p.sideToMove);
  // After this x is seen from the side to move, so a threatened loss is negative. A loss of 30 at
  // progress 0 gives 0.5 - 0.2 * 30 * 2.2 = -12.7, cut to -12.
  if (p.sideToMove == 1) x = -x;
  t.value = static_cast<int>(0.5 + 0.2 * x * (2.2 - e / 150));
  t.target = target;
  // The attacker list is filled only for a real target, so read it only when target is not
  // negative.
  if (target >= 0) {
    t.attackerCount = 0;
    int sq = p.pieces[target].square;
    for (uint64_t bits = p.Attackers(sq); bits != 0; bits &= bits - 1) {
      const int i = std::countr_zero(bits);
      if (p.pieces[i].side != p.sideToMove && p.pieces[i].square != kOff) t.attackers[t.attackerCount++] = i;
    }
  }
  t.active = 1;
}

int KnightFork(const ShogiPosition& p, int piece) {
  const PieceEntry& e = p.pieces[piece];
  if (e.kind != kKnight || e.promoted || e.square == kOff) return 0;
  int d1 = e.side == 0 ? -35 : 35, d2 = e.side == 0 ? -33 : 33;
  for (int d : {d1, d2}) {
    int sq = e.square + d;
    // Both landing squares must hold an enemy piece worth at least 16, so a knight with a jump off
    // the board never counts.
    if (!p.OnBoard(sq) || p.IsEmpty(sq)) return 0;
    int o = p.At(sq);
    if (p.pieces[o].side == e.side || Value(p, o) < 16) return 0;
  }
  return 1;
}

// Looks for a mate in one by a drop beside the king, a knight drop or a pawn push. The bit masks
// only sift out hopeless tries cheaply; LeavesNoReply gives the final word on each move.
int DropMate(ShogiPosition& p, int side) {
  const int defender = 1 - side, king = FindKing(p, defender);
  if (king < 0) return 0;
  const int K = p.pieces[king].square, sgn = side == 0 ? 1 : -1;
  int blocked = 0, candidates[8], nc = 0;
  for (int i = 0; i < 8; ++i) {
    int n = K + sgn * kNeighbour[i];
    bool off = !p.OnBoard(n);
    bool defenderPiece = !off && !p.IsEmpty(n) && p.pieces[p.At(n)].side == defender;
    // A set bit means the king cannot go there: the edge, its own piece or a square the attacker
    // covers. An attacking piece without a guard leaves the bit clear, as the king could take it.
    if (off || defenderPiece || p.A(side, n) > 0) blocked |= 1 << i;
    // The king itself attacks every neighbour, so a defender count of 1 means that nothing but the
    // king could take the dropped piece, and the attacker's guard rules that out.
    if (!off && p.IsEmpty(n) && p.A(side, n) == 1 && p.A(defender, n) == 1) candidates[nc++] = i;
  }
  // Pawns are not listed, as giving mate with a dropped pawn is illegal in shogi; knights check
  // from farther off and follow below.
  static const int kinds[5] = {kRook, kBishop, kGold, kSilver, kLance};
  for (int c = 0; c < nc; ++c) {
    int i = candidates[c];
    for (int kind : kinds) {
      int piece = FindHandPiece(p, kind, side);
      // 511 is all eight neighbours plus the check bit, so the drop must give check and cover
      // every flight square still open.
      if (piece < 0 || (blocked | kCoverMask[kind][i]) != 511) continue;
      if (ShogiSearchOrder::LeavesNoReply(DropOf(p, piece, K + sgn * kNeighbour[i]), p)) return 1;
    }
  }
  int knight = FindHandPiece(p, kKnight, side);
  // A knight's check covers none of the king's neighbours, so all eight must be closed beforehand.
  if (knight >= 0 && blocked == 255) {
    for (int d : {33, 35}) {
      int sq = K + sgn * d;
      if (p.OnBoard(sq) && p.IsEmpty(sq) && p.A(defender, sq) == 0 &&
          ShogiSearchOrder::LeavesNoReply(DropOf(p, knight, sq), p))
        return 1;
    }
  }
  int from = K + sgn * 34, t = K + sgn * 17;
  if (p.OnBoard(from) && !p.IsEmpty(from) && p.OnBoard(t)) {
    int pawn = p.At(from);
    const PieceEntry& e = p.pieces[pawn];
    bool targetOk = p.IsEmpty(t) || p.pieces[p.At(t)].side == defender;
    // The attacker's count of 2 includes the pawn itself, which leaves one other piece to guard it
    // after the push.
    if (e.kind == kPawn && !e.promoted && e.side == side && targetOk && p.A(side, t) == 2 &&
        p.A(defender, t) == 1) {
      bool promotes = InZone(side, t);
      // A promoted pawn moves like a gold, so it takes the gold's mask for neighbour 0.
      if ((blocked | (promotes ? 286 : 320)) == 511) {
        ShogiMove m;
        m.piece = static_cast<uint8_t>(pawn);
        m.kind = kPawn;
        m.side = static_cast<uint8_t>(side);
        m.from = static_cast<uint8_t>(from);
        m.to = static_cast<uint8_t>(t);
        m.promote = promotes ? 1 : 0;
        if (!p.IsEmpty(t)) {
          m.captured = p.At(t);
          m.capturedKind = p.pieces[m.captured].kind;
          m.capturedPromoted = p.pieces[m.captured].promoted;
        }
        if (ShogiSearchOrder::LeavesNoReply(m, p)) return 1;
      }
    }
  }
  return 0;
}

// Tests a win by declaration: the king stands unattacked in the enemy camp with enough points and
// pieces. Pieces in hand give points but do not count towards the ten in camp, and pieces on the
// board outside the camp give neither.
int CanDeclare(const ShogiPosition& p) {
  const int s = p.sideToMove, king = FindKing(p, s);
  if (king < 0) return 0;
  int ks = p.pieces[king].square;
  if (!InZone(s, ks) || p.A(1 - s, ks) > 0) return 0;
  int points = 0, inCamp = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.side != s || e.kind == kKing) continue;
    int worth = (e.kind == kRook || e.kind == kBishop) ? 5 : 1;
    if (e.square == kOff) {
      points += worth;
    } else if (InZone(s, e.square)) {
      points += worth;
      ++inCamp;
    }
  }
  // A full set holds 54 points, so with limits of 28 and 27 both sides can never qualify in the
  // same position. Ten pieces in camp including a rook and a bishop make 18, and ten pawns in hand
  // bring sente to 28.
  return points >= (s == 0 ? 28 : 27) && inCamp >= 10 ? 1 : 0;
}

}  // namespace ShogiEval
}  // namespace shogi
