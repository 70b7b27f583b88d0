/*
 * Scores a position from sente's side, positive when sente stands better, and measures how far the
 * game has advanced. UpdateStage writes progress and stage into the position; Evaluate reads them
 * without refreshing them and uses them to shift weight from formations, pawn advance and piece
 * activity towards king safety and pieces in hand. EvalCache stands in front of Evaluate and
 * returns a stored score when the whole key agrees. The piece-square functions read the king table
 * held in the position, so InitKingTable must have filled it first.
 */
#include "table/shogi/engine/shogi_eval.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "table/shogi/engine/formation.h"
#include "table/shogi/engine/move_gen.h"

namespace shogi {

const int kHandPressure[8] = {0, 5, 5, 7, 5, 3, 2, 1};

namespace {

const uint8_t kBase[9][9] = {{0, 2, 4, 6, 6, 6, 4, 2, 0}, {2, 2, 4, 6, 6, 6, 4, 2, 2}, {4, 4, 6, 7, 7, 7, 6, 4, 4},
                             {5, 6, 7, 7, 8, 7, 7, 6, 5}, {6, 7, 7, 8, 8, 8, 7, 7, 6}, {5, 6, 7, 7, 8, 7, 7, 6, 5},
                             {4, 4, 6, 7, 7, 7, 6, 4, 4}, {2, 2, 4, 6, 6, 6, 4, 2, 2}, {0, 2, 4, 6, 6, 6, 4, 2, 0}};

const int8_t kKingRelative[17][17] = {
    {-18, -16, -14, -12, -10, -8, -6, -4, -2, -4, -6, -8, -10, -12, -14, -16, -18},
    {-16, -14, -12, -10, -8, -6, -4, -2, 0, -2, -4, -6, -8, -10, -12, -14, -16},
    {-14, -12, -10, -8, -6, -4, -2, 0, 4, 0, -2, -4, -6, -8, -10, -12, -14},
    {-12, -10, -8, -6, -4, -2, 0, 4, 8, 4, 0, -2, -4, -6, -8, -10, -12},
    {-10, -8, -6, -4, -2, 0, 4, 8, 12, 8, 4, 0, -2, -4, -6, -8, -10},
    {-6, -4, -2, 0, 2, 6, 10, 12, 16, 12, 10, 6, 2, 0, -2, -4, -6},
    {-8, -4, -1, 1, 3, 8, 14, 20, 22, 20, 14, 8, 3, 1, -1, -4, -8},
    {-12, -8, -4, 0, 6, 10, 18, 22, 22, 22, 18, 10, 6, 0, -4, -8, -12},
    {-10, -6, -2, 2, 4, 8, 16, 22, 22, 22, 16, 8, 4, 2, 2, -6, -10},
    {-14, -10, -6, -2, 2, 6, 10, 20, 18, 20, 10, 6, 2, -2, -6, -10, -14},
    {-20, -16, -12, -8, -4, 0, 8, 10, 12, 10, 8, 0, -4, -8, -12, -16, -20},
    {-20, -20, -16, -12, -8, -4, 0, 2, 6, 2, 0, -4, -8, -12, -16, -20, -20},
    {-20, -20, -20, -16, -12, -8, -4, -2, 0, -2, -4, -8, -12, -16, -20, -20, -20},
    {-20, -20, -20, -18, -14, -10, -6, -4, -2, -4, -6, -10, -14, -18, -20, -20, -20},
    {-20, -20, -20, -20, -16, -12, -8, -6, -4, -6, -8, -12, -16, -20, -20, -20, -20},
    {-20, -20, -20, -20, -18, -14, -10, -8, -6, -8, -10, -14, -18, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -16, -12, -10, -8, -10, -12, -16, -20, -20, -20, -20, -20}};

const int kPieceWeight[2][8] = {{999, 28, 26, 28, 22, 16, 14, 10}, {999, 38, 36, 28, 28, 28, 28, 28}};
const int kPromotionGain[8] = {0, 20, 20, 0, 6, 12, 16, 24};
const float kThreatWeights[6] = {1.0f, 0.7f, 0.5f, 0.4f, 0.3f, 0.2f};

int KV(const ShogiPosition& p, int diff) {
  // Rows lie 17 squares apart, so each pair of row and column differences from -8 to 8 has an
  // index of its own. One row less and two columns more is 221 - 17 + 2 = 206.
  int index = 221 + diff;
  return index >= 0 && index < 442 ? p.kingTable[index] : -20;
}

// The king-distance weights of the piece-square term, scaled once per king-table value
// (-128..127) instead of in floating point for every square asked.
struct ScaledKingValues {
  int value[256];
  explicit ScaledKingValues(double scale) {
    // The cast cuts toward zero: a table value of 22 becomes 17 at scale 0.8 and 39 at scale 1.8.
    for (int v = -128; v < 128; ++v) value[v + 128] = static_cast<int>(scale * v);
  }
  int operator()(int v) const { return value[v + 128]; }
};
const ScaledKingValues kOwnKingScaled(0.8), kEnemyKingScaled(1.8);

// Turns the offset so that a negative row part means ahead of that side's king, which lets one
// table serve both sides.
int KingDiff(int sq, int king, int kingSide) { return kingSide == 0 ? sq - king : king - sq; }

bool Safe(const ShogiPosition& p, int owner, int sq) { return p.OnBoard(sq) && p.A(1 - owner, sq) == 0; }

// Can the piece promote safely in a move or two: the promotion-threat tests.
bool CanPromoteSafely(const ShogiPosition& p, int i) {
  const PieceEntry& e = p.pieces[i];
  const int s = e.side, sq = e.square, row = RowOf(sq), fwd = Forward(s);
  const bool inZone = InZone(s, sq);
  // Follows one line for as long as the piece has an attack entry on it, so a blocked line ends
  // the walk without a look at the board.
  auto walk = [&](int from, int step, bool needZone) {
    for (int x = from; p.OnBoard(x) && p.P(i, x) != 0; x += step)
      if (Safe(p, s, x) && (!needZone || InZone(s, x))) return true;
    return false;
  };
  static const int rookSteps[4] = {-17, -1, 1, 17};
  static const int bishopSteps[4] = {-18, -16, 16, 18};
  switch (e.kind) {
    case kRook:
    case kBishop: {
      const int* steps = e.kind == kRook ? rookSteps : bishopSteps;
      // A move that starts in the zone may promote wherever it ends, so here one unattacked square
      // on any line is enough.
      if (inZone) {
        for (int k = 0; k < 4; ++k)
          if (walk(sq + steps[k], steps[k], false)) return true;
        return false;
      }
      // The walk begins on the zone's nearest row. A rook whose file is blocked before that row
      // has no attack entry there, and the walk ends at once.
      if (e.kind == kRook) return walk(Square(s == 0 ? 2 : 6, ColOf(sq)), fwd, false);
      int d1 = s == 0 ? -18 : 18, d2 = s == 0 ? -16 : 16;
      return walk(sq + d1, d1, true) || walk(sq + d2, d2, true);
    }
    case kLance: {
      bool back = s == 0 ? row >= 4 : row <= 4;
      int start = back ? Square(s == 0 ? 2 : 6, ColOf(sq)) : sq + fwd;
      // Unlike the other pieces, a lance also counts on a square the enemy attacks, provided its
      // own side attacks that square more often.
      for (int x = start; p.OnBoard(x) && p.P(i, x) != 0; x += fwd)
        if (Safe(p, s, x) || p.A(1 - s, x) < p.A(s, x)) return true;
      return false;
    }
    case kKnight:
      // The jump covers two rows, so for sente row 4 is the farthest start that still lands in the
      // zone, on row 2.
      if (s == 0 ? row > 4 : row < 4) return false;
      return Safe(p, s, sq + 2 * fwd - 1) || Safe(p, s, sq + 2 * fwd + 1);
    case kSilver: {
      if (s == 0 ? row > 3 : row < 5) return false;
      static const int steps[5] = {-18, -17, -16, 16, 18};
      for (int st : steps) {
        int x = sq + (s == 0 ? st : -st);
        if (Safe(p, s, x) && (inZone || InZone(s, x))) return true;
      }
      return false;
    }
    case kPawn:
      if (s == 0 ? row > 3 : row < 5) return false;
      return Safe(p, s, sq + fwd);
    default:
      return false;
  }
}

float PositionTaking(const ShogiPosition& p) {
  static const float senteRow[9] = {3, 3, 3, 3, 2, 1, 0.3f, 0, 0};
  float sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kPawn || e.promoted || e.square == kOff) continue;
    int row = RowOf(e.square), col = ColOf(e.square), fwd = Forward(e.side);
    // Gote reads the same table from the other end with the sign turned. A sente pawn on the
    // centre square starts at 2, gains 2 if the two squares ahead are empty, doubles to 8 if
    // guarded, and ends at 12 after the centre factor. The order matters, as the bonus for open
    // squares is doubled too.
    float o = e.side == 0 ? senteRow[row] : -senteRow[8 - row];
    bool open = p.OnBoard(e.square + fwd) && p.IsEmpty(e.square + fwd) &&
                (!p.OnBoard(e.square + 2 * fwd) || p.IsEmpty(e.square + 2 * fwd));
    if (e.side == 0 && o >= 2 && open) o += 2;
    if (e.side == 1 && o <= -2 && open) o -= 2;
    if (p.A(e.side, e.square) > 0) o *= 2;
    if (col == 4 && row == 4) o *= 1.5f;
    if (col == 0 || col == 8) o *= 1.25f;
    sum += o;
  }
  return sum;
}

int PieceValue(const ShogiPosition& p, int i) { return kBoardValue[p.pieces[i].promoted][p.pieces[i].kind]; }

float LancePin(const ShogiPosition& p) {
  // Only lances of the side not on move are looked at, each lined up against two pieces of the
  // side to move. The result is positive when sente owns the lance.
  const int stm = p.sideToMove, owner = 1 - stm;
  float sum = 0;
  bool smallInHand = p.hands[stm][kPawn] || p.hands[stm][kLance] || p.hands[stm][kKnight];
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kLance || e.side != owner || e.promoted || e.square == kOff || p.A(stm, e.square) > 0) continue;
    int fwd = Forward(owner), x = e.square + fwd;
    while (p.OnBoard(x) && p.IsEmpty(x)) x += fwd;
    if (!p.OnBoard(x) || p.pieces[p.At(x)].side == owner) continue;
    int front = p.At(x);
    bool bishop = p.pieces[front].kind == kBishop && !p.pieces[front].promoted;
    // A cheap piece in hand can be dropped between the lance and its target to shut the line, so
    // the pin then counts only against an unpromoted bishop.
    if (!bishop && smallInHand) continue;
    if (PieceValue(p, front) <= 12) continue;
    x += fwd;
    while (p.OnBoard(x) && p.IsEmpty(x)) x += fwd;
    if (!p.OnBoard(x) || p.pieces[p.At(x)].side == owner) continue;
    int rear = p.At(x);
    int rv = p.pieces[rear].kind == kKing ? 80 : PieceValue(p, rear);
    // The lance wins one of the two pieces at best, so the lesser value counts; a king behind is
    // entered as 80.
    float worth = static_cast<float>(std::min(PieceValue(p, front), rv));
    sum += owner == 0 ? worth : -worth;
  }
  return sum;
}

float KingRookProximity(const ShogiPosition& p) {
  float sum = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind != kRook || e.square == kOff) continue;
    int k = FindKing(p, e.side);
    if (k < 0) continue;
    int ks = p.pieces[k].square;
    // The distance is the larger of the row and column gaps, at most 8. A sente rook two squares
    // from its own king costs 0.5 * (2 - 8) = -3, and the same for gote gives +3.
    int d = std::max(std::abs(ColOf(ks) - ColOf(e.square)), std::abs(RowOf(ks) - RowOf(e.square)));
    sum += e.side == 0 ? 0.5f * static_cast<float>(d - 8) : 0.5f * static_cast<float>(8 - d);
  }
  return sum;
}

// The square of the first piece of attacker whose attack entry at sq is non-zero.
int FirstAttackerSquare(const ShogiPosition& p, int attacker, int sq) {
  for (uint64_t bits = p.Attackers(sq); bits != 0; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    if (p.pieces[i].side == attacker && p.pieces[i].square != kOff) return p.pieces[i].square;
  }
  return -1;
}

// n is the number of replies left to a side in check, or -1 when it is not in check. The fewer the
// replies, the larger the extra, which is 0 from four replies on.
int CheckBonus(const ShogiPosition& p, int n) {
  const int stm = p.sideToMove;
  int bonus = 0;
  const int extra = n == 1 ? 30 : n == 2 ? 20 : n == 3 ? 10 : 0;
  for (int attacker = 0; attacker < 2; ++attacker) {
    if (!IsAttackedAt(p, attacker)) continue;
    int sign = attacker == 0 ? 1 : -1, defender = 1 - attacker;
    // The side to move already attacks the enemy king and could take it, hence the far larger
    // bonus.
    if (stm == attacker) {
      bonus = 600 * sign;
      continue;
    }
    int ks = p.pieces[FindKing(p, defender)].square;
    int s = FirstAttackerSquare(p, attacker, ks);
    int b = 30;
    if (s >= 0) {
      // The checking piece is worth 60 when its own side guards it more often than the defender
      // attacks it, 40 when it is neither guarded nor attacked, and 30 otherwise. With a single
      // reply left, the first case makes 90.
      if (p.A(defender, s) < p.A(attacker, s)) b = 60;
      else if (p.A(defender, s) == 0) b = 40;
    }
    bonus = sign * (b + extra);
  }
  return bonus;
}

}  // namespace

namespace ShogiEval {

void InitKingTable(ShogiPosition& p) {
  std::memset(p.kingTable, 0, sizeof p.kingTable);
  for (int dr = -8; dr <= 8; ++dr)
    for (int dc = -8; dc <= 8; ++dc) p.kingTable[221 + 17 * dr + dc] = kKingRelative[dr + 8][dc + 8];
}

int PieceSquare(const ShogiPosition& p, int square, int side) {
  int po = 0, pa = 0;
  int own = FindKing(p, side);
  if (own >= 0) {
    // A target square, when set, replaces the king's real square, but only for the side's own
    // king; the enemy's term below uses the real one.
    int k = p.targetKing[side] >= 0 ? p.targetKing[side] : p.pieces[own].square;
    po = kOwnKingScaled(KV(p, KingDiff(square, k, side)));
  }
  int enemy = FindKing(p, 1 - side);
  if (enemy >= 0) pa = kEnemyKingScaled(KV(p, KingDiff(square, p.pieces[enemy].square, 1 - side)));
  // The two pulls are not added: a piece is rated by whichever king it is better placed for. A
  // missing king contributes 0.
  return kBase[RowOf(square)][ColOf(square)] + std::max(po, pa);
}

int PieceSquareTerm(const ShogiPosition& p, int kind, int side, int promoted, int square) {
  if (kind == kKing) return 0;
  int sq = square;
  // An unpromoted knight or lance acts ahead of itself, so it is rated one square forward unless
  // that leaves the board.
  if (!promoted && (kind == kKnight || kind == kLance) && p.OnBoard(square + Forward(side))) sq += Forward(side);
  int v = PieceSquare(p, sq, side) * kPieceWeight[promoted][kind];
  if ((kind == kRook || kind == kBishop) && v < 0) v = 0;
  return v;
}

int PieceSquareTotals(const ShogiPosition& p, int& sente, int& gote) {
  sente = gote = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square == kOff || e.kind == kKing) continue;
    int v = PieceSquareTerm(p, e.kind, e.side, e.promoted, e.square);
    // Gote's total is kept negative, so the sum returned is already sente's lead.
    if (e.side == 0) sente += v;
    else gote -= v;
  }
  return sente + gote;
}

float PromotionThreats(const ShogiPosition& p) {
  int lists[2][kMaxPieces], counts[2] = {0, 0};
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square == kOff || e.promoted || e.kind == kKing || e.kind == kGold) continue;
    if (CanPromoteSafely(p, i)) lists[e.side][counts[e.side]++] = kPromotionGain[e.kind];
  }
  for (int s = 0; s < 2; ++s) std::sort(lists[s], lists[s] + counts[s], [](int a, int b) { return a > b; });
  int next[2] = {0, 0}, turn = p.sideToMove;
  float sum = 0;
  for (int taken = 0; taken < 6; ++taken) {
    // The sides take turns, starting with the side to move, each taking its largest remaining
    // gain; when one list is empty the other side goes on. With 24 and 20 for sente on move and 12
    // for gote, the sum is 24 - 0.7 * 12 + 0.5 * 20 = 25.6.
    int from = next[turn] < counts[turn] ? turn : 1 - turn;
    if (next[from] >= counts[from]) break;
    int v = lists[from][next[from]++];
    sum += kThreatWeights[taken] * static_cast<float>(from == 0 ? v : -v);
    turn = 1 - turn;
  }
  return sum;
}

int UpdateStage(ShogiPosition& p) {
  int pressure[2];
  for (int x = 0; x < 2; ++x) {
    int s = 0;
    for (int k = kRook; k <= kPawn; ++k)
      s += p.hands[x][k] * kHandPressure[k] - static_cast<int>(0.3 * p.hands[1 - x][k] * kHandPressure[k]);
    // Pressure on a king grows with the attacker's hand, less three tenths of the defender's, and
    // falls as that king's safety rises. Only a positive value adds to progress below.
    pressure[x] = static_cast<int>(static_cast<float>(s) - KingSafety(p, 1 - x, 0));
  }
  int t = -1;
  int x = ExchangeValue(p, t, p.sideToMove);
  int ht = 0;
  for (int s = 0; s < 2; ++s)
    for (int k = kRook; k <= kPawn; ++k) ht += HandValue(k, p.hands[s][k]);
  int z = 0;
  float adv = 0;
  int att = 0;
  static const int zoneBonus[8] = {0, 0, 0, 3, 2, 1, 1, 0};
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    // The piece the side to move gains most by taking is treated like one already in hand: it adds
    // a flat 4 and nothing for its place.
    if (e.square == kOff || i == t) {
      adv += 4;
      continue;
    }
    int row = RowOf(e.square), col = ColOf(e.square);
    att += p.A(1 - e.side, e.square);
    if (e.kind != kKing && InZone(e.side, e.square)) {
      int ek = FindKing(p, 1 - e.side);
      int kc = ek >= 0 ? ColOf(p.pieces[ek].square) : 4;
      bool major = e.kind == kRook || e.kind == kBishop;
      // Rooks and bishops count the same anywhere in the zone, while other pieces count more the
      // nearer their column is to the enemy king's. A pawn two columns away gives 8 - 2 = 6, and a
      // promoted one 11 - 2 = 9.
      if (!e.promoted) z += major ? 6 : 8 - std::abs(col - kc) + zoneBonus[e.kind];
      else z += major ? 10 : 11 - std::abs(col - kc);
    }
    // Rows advanced from the side's own back row. The offsets below make a pawn on its starting
    // row (a = 2) and a rook or bishop on its own (a = 1) add nothing.
    float a = static_cast<float>(e.side == 0 ? 8 - row : row);
    switch (e.kind) {
      case kKing: adv += a * 1.4f; break;
      case kRook:
      case kBishop: adv += (a - 1) * 1.3f; break;
      case kSilver: adv += a * 1.3f; break;
      case kPawn: adv += a - 2; break;
      default: adv += a * 1.2f; break;
    }
  }
  int advance = static_cast<int>(0.8f * adv + 0.5f);
  if (advance < 0) advance = 0;
  int both = 0;
  for (int sq = 38; sq <= 182; ++sq)
    if (p.OnBoard(sq) && p.A(0, sq) > 0 && p.A(1, sq) > 0) ++both;
  int progress = p.ply / 2 + std::max({0, pressure[0], pressure[1]}) + std::abs(p.material + x) / 3 + ht / 6 + z +
                 advance + 2 * att + both;
  p.progress = progress;
  // The stage numbers are not in order of time: 0 is the opening range, 2 the middle and 1 the
  // late one. Compare them for equality, not with less or greater.
  p.stage = progress < 60 ? 0 : progress < 120 ? 2 : 1;
  return p.stage;
}

// entryCount must be a power of two, since count - 1 serves as the slot mask. The entries start
// with generation 0 and the cache with 1, so an unused entry never matches at first.
EvalCache::EvalCache(int entryCount)
    : entries_(std::make_unique<Entry[]>(static_cast<size_t>(entryCount))),
      mask_(static_cast<uint32_t>(entryCount - 1)) {}

int EvalCache::Evaluate(ShogiPosition& p, const Formation* f0, const Formation* f1) {
  static_assert(std::has_unique_object_representations_v<Key>, "keys are compared byte by byte");
  if (JournalFull(p)) return ShogiEval::Evaluate(p, f0, f1, 0);
  // The formations are not part of the key, so a change of either pointer has to forget all
  // scores. They are compared by address: a formation edited in place needs a Clear from the
  // caller.
  if (f0 != formations_[0] || f1 != formations_[1]) {
    Clear();
    formations_[0] = f0;
    formations_[1] = f1;
  }
  // Zeroing the key matters, because the unused piece slots and the spare byte take part in the
  // byte comparison.
  Key key{};
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    // The square takes the low eight bits, the side bit 8 and the promotion bit 9: a promoted gote
    // piece on square 38 gives 38 + 256 + 512 = 806.
    key.pieces[i] = static_cast<uint16_t>(e.square | e.side << 8 | e.promoted << 9);
  }
  key.progress = p.progress;
  key.material = p.material;
  key.psTotal = p.psTotal;
  key.sideToMove = static_cast<uint8_t>(p.sideToMove);
  key.stage = static_cast<uint8_t>(p.stage);
  key.pieceCount = static_cast<uint8_t>(p.pieceCount);
  // The hash only picks the slot. Since the full key is compared afterwards, two positions sharing
  // a slot merely replace each other and cannot take over each other's score.
  const uint32_t slot = (p.hash3 ^ p.hash1 >> 11 ^ static_cast<uint32_t>(p.progress) * 0x9E3779B1u ^
                         static_cast<uint32_t>(p.sideToMove)) & mask_;
  Entry& e = entries_[slot];
  if (e.generation == generation_ && std::memcmp(&e.key, &key, sizeof key) == 0) return e.score;
  e.key = key;
  e.generation = generation_;
  e.score = ShogiEval::Evaluate(p, f0, f1, 0);
  return e.score;
}

int Evaluate(ShogiPosition& p, const Formation* f0, const Formation* f1, int /*report*/) {
  // Progress is capped at 180, which keeps the weights below from running past their end values or
  // changing sign.
  const float E = static_cast<float>(std::min(p.progress, 180));
  const int stm = p.sideToMove;
  // -1 means the side to move is not in check, so that CheckBonus can tell this from a check with
  // no moves kept.
  int n = -1;
  if (IsAttackedAt(p, 1 - stm)) {
    MoveList list;
    MoveGen::AllMoves(list, p, stm, 1, 1);
    MarkLegal(list, p);
    n = KeepScore(list, 1);
    // The in-check filter leaves out undefended interpositions: only a side without any legal
    // move is mated.
    if (n == 0 && !HasLegalMove(p)) return stm == 0 ? -30000 : 30000;
  }
  const bool late = p.stage == 1;
  // Material weighs 2.4 at the start and falls to 1.8 at progress 180.
  float sum = static_cast<float>(p.material) * (2.4f - E / 300);

  int t1 = -1, t2 = -1;
  float x1 = static_cast<float>(ExchangeValue(p, t1, stm));
  int x2 = ExchangeValue(p, t2, 1 - stm);
  bool adjacent = t1 >= 0 && t2 >= 0 && Adjacent(p.pieces[t1].square, p.pieces[t2].square);
  // When the opponent threatens to win more elsewhere, the side to move may have to answer that
  // first, so its own exchange counts half. With neighbouring targets the two fights are taken as
  // one and nothing is halved.
  if (!adjacent && std::fabs(x1) < static_cast<float>(std::abs(x2))) x1 /= 2;
  sum += 0.8f * x1 * (2.4f - E / 300);
  sum += PromotionThreats(p) * (2.4f - E / 100);
  // The weights of the formation, pawn and silver terms all reach 0 at progress 120, where
  // UpdateStage begins stage 1. Leaving them out there causes no jump in the score; a change to
  // one of these slopes or to the stage limit has to keep that match.
  if (!late) {
    float a = f0 ? 50 * static_cast<float>(FormationFile::MatchRatio(*f0, p, 0)) : 0;
    float b = f1 ? 50 * static_cast<float>(FormationFile::MatchRatio(*f1, p, 1)) : 0;
    sum += (1 - E / 120) * (a - b);
  }
  // King safety has no weight at progress 0 and 1.4 at 180.
  sum += (KingSafety(p, 0, 1) - KingSafety(p, 1, 1)) * E * 7 / 900;
  // The right to move is worth more as the game advances, up to 12 points.
  sum += stm == 0 ? E / 15 : -E / 15;
  sum += static_cast<float>(CheckBonus(p, n));
  float lance = 0;
  if (p.hands[0][kPawn] == 0 && p.hands[1][kLance] > 0) lance = -8;
  if (p.hands[1][kPawn] == 0 && p.hands[0][kLance] > 0) lance = 8;
  sum += lance;
  // This weight fades to 0 at exactly 180, so skipping the call from there on changes nothing but
  // the time spent.
  if (E < 180) sum += MajorFreedom(p) * (1 - E / 180);
  if (!late) {
    sum += PositionTaking(p) * (2 - E / 60);
    sum += (SilverActivity(p, 0) - SilverActivity(p, 1)) * (1.6f - E / 75);
  }
  sum += static_cast<float>(p.psTotal) * (E / 225) * 0.12f;
  float hand = 0;
  for (int k = kRook; k <= kPawn; ++k) {
    int d = HandValue(k, p.hands[0][k]) - HandValue(k, p.hands[1][k]);
    if (k == kRook || k == kBishop) d = static_cast<int>(0.6 * d);
    hand += static_cast<float>(d);
  }
  sum += hand * E / 180;
  sum += LancePin(p) * 0.4f;
  sum += (BishopLine(p, 0) - BishopLine(p, 1)) + (RookLine(p, 0) - RookLine(p, 1)) + (LanceLine(p, 0) - LanceLine(p, 1));
  if (!late) sum += KingRookProximity(p);
  // Half a point away from zero before the cast rounds both signs alike, so mirrored positions get
  // mirrored scores: 3.6 becomes 4 and -3.6 becomes -4.
  if (sum > 0) sum += 0.5f;
  else if (sum < 0) sum -= 0.5f;
  return static_cast<int>(sum);
}

}  // namespace ShogiEval
}  // namespace shogi
