/*
 * Generates shogi moves into a MoveList, either all of them or a selection such as checks,
 * captures, evasions or drops. The generators share Gen, which builds moves, applies the promotion
 * and drop rules and can filter moves made while in check. They read the position's attack counts,
 * attacker bits and hand data, so these must match the board on entry. What they list may still
 * leave the own king attacked: MarkLegal scores the list by making and undoing the doubtful moves,
 * and KeepScore then drops the failures, in the order LegalMoves uses. Some generators clear the
 * list and others append, which matters when they are combined.
 */
#include "table/shogi/engine/move_gen.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "table/shogi/engine/move_order.h"
#include "table/shogi/engine/shogi_eval.h"

namespace shogi {
namespace {

// Steps are written from side 0's view: one row is 17, one column is 1, and -17 is straight ahead.
// Dir negates them for side 1.
const int kRookLines[4] = {-17, -1, 1, 17};
const int kBishopLines[4] = {-18, -16, 16, 18};
const int kGoldSteps[6] = {-18, -17, -16, -1, 1, 17};
const int kSilverSteps[5] = {-18, -17, -16, 16, 18};
const int kKnightSteps[2] = {-35, -33};
const int kDropOrder[7] = {kRook, kBishop, kGold, kSilver, kKnight, kLance, kPawn};

inline int Dir(int side, int step) { return side == 0 ? step : -step; }
// Attack values from 1 to 127 are direct attacks. The line tests below start at 2, so a value of 1
// is direct without counting as a line attack; larger values need separate care.
inline bool Direct(uint8_t v) { return v >= 1 && v <= 127; }
inline int LastRow(int side) { return side == 0 ? 0 : 8; }
// With n = 2 this covers rows 0 and 1 for side 0, and rows 7 and 8 for side 1.
inline bool OnLastRows(int side, int sq, int n) {
  int r = RowOf(sq);
  return side == 0 ? r < n : r > 8 - n;
}

// Generation context: list, position and the in-check filter.
struct Gen {
  MoveList& list;
  ShogiPosition& p;
  int inCheck = 0;
  int filter = 0;

  void Emit(const ShogiMove& m) {
    // The filter needs both flags: a generator that leaves them at 0 lists moves that ignore a
    // check.
    if (inCheck && filter && !MayEvadeCheck(m, p)) return;
    list.Push(m);
  }

  ShogiMove Board(int i, int to, int promote) const {
    const PieceEntry& e = p.pieces[i];
    ShogiMove m;
    m.piece = static_cast<uint8_t>(i);
    m.kind = e.kind;
    m.side = e.side;
    m.from = e.square;
    m.wasPromoted = e.promoted;
    m.to = static_cast<uint8_t>(to);
    m.promote = static_cast<uint8_t>(promote);
    uint8_t c = p.At(to);
    // Only an occupied square has a piece index below kMaxPieces; otherwise the capture fields
    // keep their defaults.
    if (c < kMaxPieces) {
      m.captured = c;
      m.capturedKind = p.pieces[c].kind;
      m.capturedPromoted = p.pieces[c].promoted;
    }
    return m;
  }

  // The origin is left at its default, and MarkLegal tells a drop from a board move by from being
  // kOff.
  ShogiMove Drop(int i, int to) const {
    const PieceEntry& e = p.pieces[i];
    ShogiMove m;
    m.piece = static_cast<uint8_t>(i);
    m.kind = e.kind;
    m.side = e.side;
    m.to = static_cast<uint8_t>(to);
    return m;
  }

  // Rule P (primed: knights, lances and pawns promote whenever they reach the zone).
  void WithPromotion(int i, int to, bool primed = false) {
    const PieceEntry& e = p.pieces[i];
    int s = e.side, from = e.square;
    // These have no promotion to choose, so one plain move is enough.
    if (e.promoted || e.kind == kGold || e.kind == kKing) {
      Emit(Board(i, to, 0));
      return;
    }
    bool zoneTo = InZone(s, to), zoneFrom = InZone(s, from);
    switch (e.kind) {
      case kRook:
      case kBishop:
        // Rooks and bishops get only the promoted form when either end of the move lies in the
        // zone; the plain form is not listed.
        Emit(Board(i, to, zoneTo || zoneFrom ? 1 : 0));
        return;
      case kSilver:
        // A silver gets both forms, since the promoted piece moves like a gold and loses its
        // backward diagonals.
        Emit(Board(i, to, 0));
        if (zoneTo || zoneFrom) Emit(Board(i, to, 1));
        return;
      case kPawn:
        // Testing the target alone is enough for pawns, knights and lances: they only move
        // forward, so a move that starts in the zone also ends in it.
        Emit(Board(i, to, zoneTo ? 1 : 0));
        return;
      default:  // knight, lance
        if (primed && zoneTo) {
          // On the last two rows only the promoted form is listed, which covers the squares where
          // a knight or lance could never move again. Elsewhere in the zone both forms come out
          // unless primed asks for promotion alone.
          Emit(Board(i, to, 1));
        } else if (OnLastRows(s, to, 2)) {
          Emit(Board(i, to, 1));
        } else {
          Emit(Board(i, to, 0));
          if (zoneTo) Emit(Board(i, to, 1));
        }
        return;
    }
  }

  bool Target(int side, int to) const {
    // The board test comes first so that the piece lookup is made only for squares on the board.
    if (!p.OnBoard(to)) return false;
    uint8_t o = p.At(to);
    return o == kEmpty || p.pieces[o].side != side;
  }

  void Steps(int i, const int* steps, int n) {
    int s = p.pieces[i].side, from = p.pieces[i].square;
    for (int k = 0; k < n; ++k) {
      int to = from + Dir(s, steps[k]);
      if (Target(s, to)) WithPromotion(i, to);
    }
  }

  void Lines(int i, const int* steps, int n) {
    int s = p.pieces[i].side, from = p.pieces[i].square;
    for (int k = 0; k < n; ++k) {
      int t = Dir(s, steps[k]);
      for (int to = from + t; p.OnBoard(to); to += t) {
        uint8_t o = p.At(to);
        // An own piece stops the line before its square; an enemy piece stops it after the capture
        // has been listed.
        if (o != kEmpty && p.pieces[o].side == s) break;
        WithPromotion(i, to);
        if (o != kEmpty) break;
      }
    }
  }

  void BoardMoves(int i) {
    const PieceEntry& e = p.pieces[i];
    int s = e.side;
    if (e.kind == kKing) {
      for (int st : kSteps) {
        int to = e.square + Dir(s, st);
        // Squares the enemy attacks are left out here, yet MarkLegal still makes and tests king
        // moves.
        if (Target(s, to) && p.A(1 - s, to) == 0) Emit(Board(i, to, 0));
      }
      return;
    }
    if (e.kind == kRook) {
      Lines(i, kRookLines, 4);
      if (e.promoted) Steps(i, kBishopLines, 4);
      return;
    }
    if (e.kind == kBishop) {
      Lines(i, kBishopLines, 4);
      if (e.promoted) Steps(i, kRookLines, 4);
      return;
    }
    // This test must follow the rook and bishop branches: promoted, those keep their lines and
    // gain single steps, while the other promoted pieces move like a gold.
    if (e.kind == kGold || e.promoted) {
      Steps(i, kGoldSteps, 6);
      return;
    }
    static const int forward[1] = {-17};
    switch (e.kind) {
      case kSilver: Steps(i, kSilverSteps, 5); break;
      case kKnight: Steps(i, kKnightSteps, 2); break;
      case kLance: Lines(i, forward, 1); break;
      case kPawn: Steps(i, forward, 1); break;
    }
  }

  // Rule D; the pawn-drop-mate test only when asked.
  bool DropAllowed(int kind, int side, int to, bool mateTest) {
    if (!p.OnBoard(to) || !p.IsEmpty(to)) return false;
    if (kind == kKnight && OnLastRows(side, to, 2)) return false;
    if ((kind == kLance || kind == kPawn) && RowOf(to) == LastRow(side)) return false;
    if (kind == kPawn) {
      if (p.pawnFiles[side][ColOf(to)]) return false;
      if (mateTest) {
        ShogiMove m = Drop(FindHandPiece(p, kPawn, side), to);
        if (PawnDropMates(m, p)) return false;
      }
    }
    return true;
  }

  void DropIf(int kind, int side, int to, bool mateTest = true) {
    int i = FindHandPiece(p, kind, side);
    if (i >= 0 && DropAllowed(kind, side, to, mateTest)) Emit(Drop(i, to));
  }

  // Every non-king piece of side with a direct attack on sq moves there, until n attackers met.
  void AttackersTo(int side, int sq, int n, bool primed, bool kingIfSafe, bool fromLast) {
    int met = 0;
    // The bits are piece indexes and may include attacks that are not direct, hence the second
    // test. For pieces 1 and 4 the scan takes 1 first, or 4 when fromLast is set.
    for (uint64_t bits = p.Attackers(sq); bits != 0 && met < n;) {
      const int i = fromLast ? 63 - std::countl_zero(bits) : std::countr_zero(bits);
      bits &= ~(uint64_t{1} << i);
      const PieceEntry& e = p.pieces[i];
      if (e.side != side || e.square == kOff || !Direct(p.P(i, sq))) continue;
      // The king counts as met even when its move is not listed, so n can be the side's full
      // attack count on the square.
      ++met;
      if (e.kind == kKing) {
        if (kingIfSafe && p.A(1 - side, sq) == 0) Emit(Board(i, sq, 0));
        continue;
      }
      WithPromotion(i, sq, primed);
    }
  }
};

bool EnemyKingOnBoard(const ShogiPosition& p, int side) { return FindKing(p, 1 - side) >= 0; }

// Enemy sliders with a line attack on the square; 0 when none or another piece also checks.
int LineCheckers(const ShogiPosition& p, int side, int ks, int* out) {
  // The count of line checkers is compared with the total number of attackers on the king's
  // square. One line checker among two attackers gives 0, since a piece placed in between could
  // not stop the other check.
  int n = 0;
  for (uint64_t bits = p.SlidersAt(ks); bits != 0; bits &= bits - 1) {
    const int b = std::countr_zero(bits);
    uint8_t v = p.P(b, ks);
    if (p.pieces[b].side != side && v >= 2 && v <= 127) out[n++] = b;
  }
  if (n == 0 || n < p.A(1 - side, ks)) return 0;
  return n;
}

bool AnyLineAttack(const ShogiPosition& p, const int* checkers, int n, int sq) {
  for (int k = 0; k < n; ++k) {
    uint8_t v = p.P(checkers[k], sq);
    if (v >= 2 && v <= 127) return true;
  }
  return false;
}

}  // namespace

namespace MoveGen {

void PieceMoves(MoveList& list, ShogiPosition& p, int i, int dropsAllowed, uint8_t dropDone[8], int inCheck,
                int filter) {
  Gen g{list, p, inCheck, filter};
  const PieceEntry& e = p.pieces[i];
  if (e.square != kOff) {
    g.BoardMoves(i);
    return;
  }
  // Equal pieces in hand would give the same drops, so only the first of a kind lists them. The
  // caller passes dropDone zeroed and keeps it for all pieces of one side.
  if (!dropsAllowed || dropDone[e.kind]) return;
  dropDone[e.kind] = 1;
  // The range runs from the first to the last board square and crosses the gaps between rows,
  // which DropAllowed rejects.
  for (int sq = 38; sq <= 182; ++sq)
    if (g.DropAllowed(e.kind, e.side, sq, true)) g.Emit(g.Drop(i, sq));
}

void PieceBoardMoves(MoveList& list, ShogiPosition& p, int i, int inCheck, int filter) {
  // Nothing is added for a piece in hand or when the enemy king is off the board.
  if (p.pieces[i].square == kOff || !EnemyKingOnBoard(p, p.pieces[i].side)) return;
  Gen g{list, p, inCheck, filter};
  g.BoardMoves(i);
}

void AllMoves(MoveList& list, ShogiPosition& p, int side, int dropsAllowed, int filter) {
  list.Clear();
  uint8_t dropDone[8] = {};
  // IsAttackedAt takes the attacking side, so this asks whether the opponent attacks this side's
  // king.
  int inCheck = IsAttackedAt(p, 1 - side);
  for (int i = 0; i < p.pieceCount; ++i)
    if (p.pieces[i].side == side) PieceMoves(list, p, i, dropsAllowed, dropDone, inCheck, filter);
}

void CheckingDrops(MoveList& list, ShogiPosition& p, int side) {
  int king = FindKing(p, 1 - side);
  // Without an enemy king the list is left as it was, not cleared; otherwise it is emptied, so
  // callers run this before adding other moves.
  if (king < 0) return;
  list.Clear();
  Gen g{list, p};
  const int K = p.pieces[king].square;
  for (int kind : kDropOrder) {
    int i = FindHandPiece(p, kind, side);
    if (i < 0) continue;
    switch (kind) {
      case kRook:
      case kBishop: {
        const int* lines = kind == kRook ? kRookLines : kBishopLines;
        for (int k = 3; k >= 0; --k) {
          int t = Dir(side, lines[k]);
          // Walking outwards from the king over empty squares finds the places from which the line
          // back to it is open.
          for (int sq = K + t; p.OnBoard(sq) && p.IsEmpty(sq); sq += t) g.Emit(g.Drop(i, sq));
        }
        break;
      }
      case kGold:
      case kSilver:
      case kKnight: {
        const int* steps = kind == kGold ? kGoldSteps : kind == kSilver ? kSilverSteps : kKnightSteps;
        int n = kind == kGold ? 6 : kind == kSilver ? 5 : 2;
        for (int k = 0; k < n; ++k) {
          // The step is taken backwards from the king: a side 0 knight with step -35 is dropped on
          // K + 35, from where it hits K. That square always has a move ahead, so no last-row test
          // is needed.
          int sq = K - Dir(side, steps[k]);
          if (p.OnBoard(sq) && p.IsEmpty(sq)) g.Emit(g.Drop(i, sq));
        }
        break;
      }
      case kLance: {
        int t = Dir(side, 17);
        for (int sq = K + t; p.OnBoard(sq) && p.IsEmpty(sq); sq += t) g.Emit(g.Drop(i, sq));
        break;
      }
      case kPawn: {
        int sq = K + Dir(side, 17);
        // Of the pawn rules, two pawns on a file and mate by a pawn drop need testing; the last
        // row cannot occur in front of which the king stands.
        if (p.OnBoard(sq) && p.IsEmpty(sq) && !p.pawnFiles[side][ColOf(sq)]) {
          ShogiMove m = g.Drop(i, sq);
          if (!PawnDropMates(m, p)) g.Emit(m);
        }
        break;
      }
    }
  }
}

void CheckCandidates(MoveList& list, ShogiPosition& p, int side) {
  list.Clear();
  // The drops come first because CheckingDrops clears the list. The board moves after them are
  // only candidates: nothing here tests that they give check.
  CheckingDrops(list, p, side);
  int inCheck = IsAttackedAt(p, 1 - side);
  int king = FindKing(p, 1 - side);
  if (king < 0) return;
  int kr = RowOf(p.pieces[king].square), kc = ColOf(p.pieces[king].square);
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.side != side || e.square == kOff || e.kind == kKing) continue;
    int dc = std::abs(ColOf(e.square) - kc), dr = std::abs(RowOf(e.square) - kr);
    // Cheap distance limits spare generating moves of pieces too far from the king. A gold needs
    // one step to move and one to attack, so 2 rows and 2 columns suffice; a lance may be one
    // column off because it can promote beside the king's file. Rooks and bishops are not limited.
    bool near = true;
    if (e.kind == kGold || (e.promoted && e.kind >= kSilver)) near = dc <= 2 && dr <= 2;
    else if (e.kind == kSilver) near = dc <= 2 && dr <= 2;
    else if (e.kind == kPawn) near = dc <= 1 && dr <= 2;
    else if (e.kind == kLance) near = dc <= 1;
    else if (e.kind == kKnight) near = dc <= 3 && dr <= 5;
    if (near) PieceBoardMoves(list, p, i, inCheck, 1);
  }
}

void KingEscapes(MoveList& list, ShogiPosition& p, int side, int emptyFirst) {
  // The evasion generators can be chained on one list by passing 0 here. With a nonzero value the
  // list is emptied even if there is no king.
  if (emptyFirst) list.Clear();
  int king = FindKing(p, side);
  if (king < 0) return;
  Gen g{list, p};
  int ks = p.pieces[king].square;
  for (int st : kSteps) {
    int to = ks + Dir(side, st);
    if (g.Target(side, to) && p.A(1 - side, to) == 0) g.Emit(g.Board(king, to, 0));
  }
}

void CaptureChecker(MoveList& list, ShogiPosition& p, int side, int emptyFirst) {
  if (emptyFirst) list.Clear();
  int king = FindKing(p, side);
  if (king < 0) return;
  Gen g{list, p};
  int ks = p.pieces[king].square;
  for (uint64_t bits = p.Attackers(ks); bits != 0; bits &= bits - 1) {
    const int j = std::countr_zero(bits);
    const PieceEntry& c = p.pieces[j];
    if (c.side == side || c.square == kOff || !Direct(p.P(j, ks))) continue;
    int n = p.A(side, c.square);
    // The king is not used as the capturer, since KingEscapes already lists its captures. With two
    // checkers the captures of both are listed, and a move that answers only one is left for the
    // legality test.
    if (n > 0) g.AttackersTo(side, c.square, n, false, false, false);
  }
}

void InterposeMoves(MoveList& list, ShogiPosition& p, int side, int emptyFirst) {
  if (emptyFirst) list.Clear();
  int king = FindKing(p, side);
  if (king < 0) return;
  int ks = p.pieces[king].square, checkers[12];
  int n = LineCheckers(p, side, ks, checkers);
  // Zero means there is no line check or some check that cannot be blocked, so no interposing move
  // is of use.
  if (n == 0) return;
  Gen g{list, p};
  for (int st : kSteps) {
    int t = Dir(side, st);
    // A square between the king and a line checker is attacked by that checker, so the walk can
    // end at the first square the enemy does not attack, or at any piece.
    for (int sq = ks + t; p.OnBoard(sq) && p.IsEmpty(sq) && p.A(1 - side, sq) > 0; sq += t) {
      if (p.A(side, sq) < 2) continue;
      if (!AnyLineAttack(p, checkers, n, sq)) break;
      g.AttackersTo(side, sq, p.A(side, sq), false, false, false);
    }
  }
}

void InterposeDrops(MoveList& list, ShogiPosition& p, int side, int emptyFirst) {
  if (emptyFirst) list.Clear();
  int king = FindKing(p, side);
  if (king < 0) return;
  int ks = p.pieces[king].square, checkers[12];
  int n = LineCheckers(p, side, ks, checkers);
  if (n == 0) return;
  bool any = false;
  for (int k = kRook; k <= kPawn; ++k) any = any || p.hands[side][k] > 0;
  // An empty hand ends the work before any square is walked.
  if (!any) return;
  Gen g{list, p};
  for (int st : kSteps) {
    int t = Dir(side, st);
    for (int sq = ks + t; p.OnBoard(sq) && p.IsEmpty(sq) && p.A(1 - side, sq) > 0; sq += t) {
      // A drop square needs at least one own attacker, so the dropped piece is guarded; next to
      // the king the king itself may be that guard.
      if (p.A(side, sq) < 1) continue;
      if (!AnyLineAttack(p, checkers, n, sq)) break;
      for (int kind : kDropOrder) g.DropIf(kind, side, sq, false);
    }
  }
}

// Lists only promoting moves of one piece and appends them without clearing the list. It skips
// kings, golds, promoted pieces and pieces in hand.
void PromotionMoves(MoveList& list, ShogiPosition& p, int i) {
  const PieceEntry& e = p.pieces[i];
  if (e.square == kOff || e.kind == kKing || e.kind == kGold || e.promoted) return;
  Gen g{list, p};
  int s = e.side, from = e.square, row = RowOf(from);
  bool inZone = InZone(s, from);
  auto line = [&](int t) {
    for (int to = from + t; p.OnBoard(to); to += t) {
      uint8_t o = p.At(to);
      if (o != kEmpty && p.pieces[o].side == s) break;
      if (inZone || InZone(s, to)) g.Emit(g.Board(i, to, 1));
      if (o != kEmpty) break;
    }
  };
  auto step = [&](int to, bool ok) {
    if (ok && g.Target(s, to)) g.Emit(g.Board(i, to, 1));
  };
  bool near4 = s == 0 ? row <= 3 : row >= 5;
  switch (e.kind) {
    case kRook:
      // From outside the zone only forward lines can enter it, so the sideways and backward ones
      // are skipped; from inside, every direction promotes.
      if (inZone) for (int t : kRookLines) line(Dir(s, t));
      else line(Dir(s, -17));
      break;
    case kBishop:
      if (inZone) for (int t : kBishopLines) line(Dir(s, t));
      else {
        line(Dir(s, -18));
        line(Dir(s, -16));
      }
      break;
    case kSilver:
      // One step from row 3 reaches the zone for side 0, as does one from row 5 for side 1;
      // farther back no silver or pawn move can promote.
      if (near4)
        for (int t : kSilverSteps) step(from + Dir(s, t), inZone || InZone(s, from + Dir(s, t)));
      break;
    case kKnight:
      // A knight jumps two rows, so it can start one row farther back: from row 4 it lands on row
      // 2.
      if (s == 0 ? row <= 4 : row >= 4)
        for (int t : kKnightSteps) step(from + Dir(s, t), p.OnBoard(from + Dir(s, t)) && InZone(s, from + Dir(s, t)));
      break;
    case kLance:
      for (int to = from + Dir(s, -17); p.OnBoard(to); to += Dir(s, -17)) {
        uint8_t o = p.At(to);
        if (o != kEmpty && p.pieces[o].side == s) break;
        if (InZone(s, to)) g.Emit(g.Board(i, to, 1));
        if (o != kEmpty) break;
      }
      break;
    case kPawn:
      if (near4) step(from + Dir(s, -17), InZone(s, from + Dir(s, -17)));
      break;
  }
}

void Recaptures(MoveList& list, ShogiPosition& p, int side, const ShogiMove* previous) {
  list.Clear();
  // A kOff side marks an empty record rather than a move.
  if (!previous || previous->side == kOff || previous->special == 1) return;
  int d = previous->to, n = p.A(side, d);
  if (n == 0 || p.At(d) >= kMaxPieces) return;
  Gen g{list, p};
  // The capture square is the previous move's target. The king may recapture if the enemy does not
  // attack that square, and higher piece indexes are listed first.
  g.AttackersTo(side, d, n, false, true, true);
}

void ThreatenedPieceMoves(MoveList& list, ShogiPosition& p, int side, const ShogiMove* previous) {
  list.Clear();
  if (!previous || previous->side == kOff || previous->special != 0) return;
  uint8_t dropDone[8] = {};
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.side != side || e.square == kOff || e.kind == kKing) continue;
    // Only pieces directly attacked by the one that just moved are taken. Drops are off, so the
    // zeroed dropDone is there only to satisfy the call.
    if (Direct(p.P(previous->piece, e.square))) PieceMoves(list, p, i, 0, dropDone, 0, 0);
  }
}

void KingApproach(MoveList& list, ShogiPosition& p, int side) {
  list.Clear();
  CheckingDrops(list, p, side);
  int king = FindKing(p, 1 - side);
  if (king < 0) return;
  Gen g{list, p};
  int K = p.pieces[king].square;
  for (int st : kSteps) {
    int sq = K + st;
    // Two own attackers are required, so that when one moves in beside the king another still
    // covers the square.
    if (!g.Target(side, sq) || p.A(side, sq) < 2) continue;
    // The kings lead the piece list and are left out.
    for (uint64_t bits = p.Attackers(sq) & ~uint64_t{3}; bits != 0; bits &= bits - 1) {
      const int i = std::countr_zero(bits);
      const PieceEntry& e = p.pieces[i];
      if (e.side == side && e.square != kOff && e.kind != kKing && Direct(p.P(i, sq)))
        g.WithPromotion(i, sq, true);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    const int* lines = pass == 0 ? kRookLines : kBishopLines;
    int kind = pass == 0 ? kRook : kBishop;
    for (int k = 0; k < 4; ++k) {
      int t = lines[k];
      // The square next to the king must be empty, or a rook or bishop farther out could not see
      // the king. Targets start two steps away, because the loop above handles the neighbouring
      // squares.
      if (!p.OnBoard(K + t) || !p.IsEmpty(K + t)) continue;
      for (int sq = K + 2 * t; g.Target(side, sq); sq += t) {
        // The target must be reached by the side and free of enemy attack, so the slider cannot
        // simply be taken there.
        if (p.A(side, sq) > 0 && p.A(1 - side, sq) == 0) {
          for (uint64_t bits = p.Attackers(sq); bits != 0; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            const PieceEntry& e = p.pieces[i];
            if (e.side != side || e.kind != kind || e.square == kOff || !Direct(p.P(i, sq))) continue;
            bool promote = !e.promoted && (InZone(side, sq) || InZone(side, e.square));
            g.Emit(g.Board(i, sq, promote ? 1 : 0));
          }
        }
        if (!p.IsEmpty(sq)) break;
      }
    }
  }
}

void Captures(MoveList& list, ShogiPosition& p, int side) {
  // Victims are visited in piece order, not by value, and the king captures only on squares the
  // enemy does not attack.
  list.Clear();
  Gen g{list, p};
  for (int j = 0; j < p.pieceCount; ++j) {
    const PieceEntry& c = p.pieces[j];
    if (c.side == side || c.square == kOff) continue;
    int n = p.A(side, c.square);
    if (n > 0) g.AttackersTo(side, c.square, n, false, true, false);
  }
}

void TacticalDrops(MoveList& list, ShogiPosition& p, int side) {
  list.Clear();
  Gen g{list, p};
  const int enemy = 1 - side;
  // Rooks and bishops go to the three farthest rows, on squares the enemy does not attack. That is
  // rows 0 to 2 for side 0 and 8 to 6 for side 1.
  if (p.hands[side][kRook] > 0 || p.hands[side][kBishop] > 0) {
    for (int k = 0; k < 3; ++k) {
      int row = side == 0 ? k : 8 - k;
      for (int col = 0; col < 9; ++col) {
        int sq = Square(row, col);
        if (!p.IsEmpty(sq) || p.A(enemy, sq) != 0) continue;
        g.DropIf(kRook, side, sq);
        g.DropIf(kBishop, side, sq);
      }
    }
  }
  if (p.hands[side][kPawn] > 0) {
    for (int col = 0; col < 9; ++col) {
      if (p.pawnFiles[side][col]) continue;
      // Counting starts at 1 because a pawn may not be dropped on the last row; side 1 gets rows
      // 7, 6 and 5. The square needs at least as many own attackers as enemy ones.
      for (int k = 1; k <= 3; ++k) {
        int sq = Square(side == 0 ? k : 8 - k, col);
        if (p.IsEmpty(sq) && p.A(side, sq) >= p.A(enemy, sq)) g.DropIf(kPawn, side, sq);
      }
    }
  }
  bool minor = p.hands[side][kGold] || p.hands[side][kSilver] || p.hands[side][kKnight] || p.hands[side][kLance];
  if (!minor) return;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.side != side || e.kind != kPawn || e.square == kOff) continue;
    // The other pieces go directly in front of an own pawn, within the four farthest rows. Only
    // the gold needs the attack balance and is kept off the last row; DropIf rejects knights and
    // lances that would have no move.
    int sq = e.square + Forward(side);
    int row = RowOf(sq);
    if (!p.OnBoard(sq) || !p.IsEmpty(sq) || (side == 0 ? row > 3 : row < 5)) continue;
    if (row != LastRow(side) && p.A(side, sq) >= p.A(enemy, sq)) g.DropIf(kGold, side, sq);
    g.DropIf(kSilver, side, sq);
    g.DropIf(kKnight, side, sq);
    g.DropIf(kLance, side, sq);
  }
}

void SquareDrops(MoveList& list, ShogiPosition& p, int side) {
  list.Clear();
  const int kinds[5] = {kGold, kSilver, kKnight, kLance, kPawn};
  bool any = false;
  for (int k : kinds) any = any || p.hands[side][k] > 0;
  if (!any) return;
  Gen g{list, p};
  for (int sq = 38; sq <= 182; ++sq) {
    // A square is considered only if the side attacks it at least as often as the enemy, and the
    // next test asks for a square value of 30 or more.
    if (!p.OnBoard(sq) || !p.IsEmpty(sq) || p.A(side, sq) < p.A(1 - side, sq)) continue;
    if (ShogiEval::PieceSquare(p, sq, side) <= 29) continue;
    for (int k : kinds) g.DropIf(k, side, sq);
  }
}

void LegalMoves(MoveList& list, ShogiPosition& p) {
  // The check filter is off because MarkLegal tests the moves itself. It must run before
  // KeepScore, which reads the scores it writes.
  AllMoves(list, p, p.sideToMove, 1, 0);
  MarkLegal(list, p);
  KeepScore(list, 1);
}

}  // namespace MoveGen

bool HasLegalMove(ShogiPosition& p) {
  auto list = std::make_unique<MoveList>();
  MoveGen::LegalMoves(*list, p);
  return list->count > 0;
}

namespace {

// The side's pieces that an enemy ray reaches on its way to the king at `ks` (x-rays included):
// leaving such a square may uncover an attack on the king; leaving any other cannot. A ray stops
// at the first of the side's pieces, so each enemy slider adds at most one.
struct UncoverSquares {
  int squares[kMaxPieces];
  int count = 0;

  UncoverSquares(const ShogiPosition& p, int side, int ks) {
    // A negative square yields an empty set, which MarkLegal uses when no set is needed.
    if (ks < 0) return;
    for (int k = 0; k < p.sliderCount; ++k) {
      const int b = p.sliders[k];
      const PieceEntry& e = p.pieces[b];
      if (e.side == side || e.square == kOff) continue;
      const int t = StepTowards(e, ks);
      if (t == 0) continue;
      // The step leads exactly to the king's square, so the loop ends there. The attack test
      // accepts values above 127 except kOff, which brings in squares reached only through other
      // pieces.
      for (int x = e.square + t; x != ks; x += t) {
        const uint8_t v = p.P(b, x);
        const uint8_t o = p.At(x);
        if (v >= 2 && v != kOff && o < kMaxPieces && p.pieces[o].side == side) squares[count++] = x;
      }
    }
  }

  bool Holds(int sq) const {
    for (int i = 0; i < count; ++i)
      if (squares[i] == sq) return true;
    return false;
  }

  // The slide step of the piece that runs from its square straight to `ks`, 0 when none does.
  static int StepTowards(const PieceEntry& e, int ks) {
    const int dr = RowOf(ks) - RowOf(e.square), dc = ColOf(ks) - ColOf(e.square);
    const bool straight = dr == 0 || dc == 0, diagonal = dr == dc || dr == -dc;
    // A bishop at row 2, column 2 and a king at row 6, column 6 give 17 + 1 = 18, which arrives in
    // four steps; a rook there gives 0. A promoted piece's extra single steps cross no square and
    // can be ignored.
    const int t = 17 * ((dr > 0) - (dr < 0)) + ((dc > 0) - (dc < 0));
    if (e.kind == kRook) return straight ? t : 0;
    if (e.kind == kBishop) return diagonal ? t : 0;
    return dc == 0 && t == Forward(e.side) ? t : 0;  // a lance
  }
};

}  // namespace

// A move is made and undone only when it could leave the king attacked: a king move, any move
// out of check, a king capture, or a piece leaving a square an enemy ray crosses on its way to
// the king. Every other move of a side not in check keeps the king as safe as it was.
void MarkLegal(MoveList& list, ShogiPosition& p) {
  const int s = p.sideToMove;
  const int king = FindKing(p, s);
  const int ks = king < 0 ? -1 : p.pieces[king].square;
  const bool inCheck = king >= 0 && p.A(1 - s, ks) != 0;
  // When the journal is full the shortcut below is off, so that each move goes through MakeMove
  // and a refusal is scored 0.
  const bool refused = JournalFull(p);
  const UncoverSquares uncover = king < 0 || inCheck ? UncoverSquares(p, s, -1) : UncoverSquares(p, s, ks);
  UndoRecord u;
  // One saved record serves the whole loop, because every move made is undone before the next is
  // tried.
  SaveUndo(p, u);
  for (int i = 0; i < list.count; ++i) {
    ShogiMove& m = list[i];
    const bool quiet = !refused && !inCheck && m.side == s && m.special == 0 && m.kind != kKing &&
                       !(m.captured != kOff && m.capturedKind == kKing);
    // A drop leaves no square, so outside check it cannot open a line to the king.
    if (quiet && (m.from == kOff || !uncover.Holds(m.from))) {
      m.score = 1;
      continue;
    }
    // A refused move is not undone, since it was not carried out.
    if (MakeMove(p, m, 0) == kMakeRefused) {
      m.score = 0;
      continue;
    }
    m.score = IsAttackedAt(p, 1 - s) ? 0 : 1;
    UndoMove(p, u, m);
  }
  // As a make and undo would have: the exchange results of the position are cleared.
  if (list.count > 0) {
    p.exchangeValue[0] = p.exchangeValue[1] = 0;
    p.exchangeTarget[0] = p.exchangeTarget[1] = -1;
  }
}

// Compacts the list in place and keeps the order. The write index never passes the read index, so
// no unread move is overwritten; the number kept is returned.
int KeepScore(MoveList& list, int value) {
  int n = 0;
  for (int i = 0; i < list.count; ++i)
    if (list[i].score == value) list[n++] = list[i];
  list.count = n;
  return n;
}

}  // namespace shogi
