// Move lists and the move generators: complete, checking, evasion and selective generators.
// Every generator produces pseudo-legal moves; legality is settled by the callers.
#pragma once

#include "table/shogi/engine/shogi_position.h"

namespace shogi {

constexpr int kMoveListCapacity = 601;

// Only the first count moves hold anything: a new list leaves its slots unwritten, since the
// searches make one per node, and filling 601 slots each time was a large share of their time.
struct MoveList {
  union {
    ShogiMove moves[kMoveListCapacity];
  };
  int count = 0;

  MoveList() {}
  MoveList(const MoveList& other) : count(other.count) { CopyMoves(other); }
  MoveList& operator=(const MoveList& other) {
    count = other.count;
    CopyMoves(other);
    return *this;
  }

  void Clear() { count = 0; }
  bool Push(const ShogiMove& m) {
    if (count >= kMoveListCapacity) return false;
    moves[count++] = m;
    return true;
  }
  ShogiMove& operator[](int i) { return moves[i]; }
  const ShogiMove& operator[](int i) const { return moves[i]; }

 private:
  void CopyMoves(const MoveList& other) {
    for (int i = 0; i < other.count; ++i) moves[i] = other.moves[i];
  }
};

namespace MoveGen {

void PieceMoves(MoveList& list, ShogiPosition& p, int piece, int dropsAllowed, uint8_t dropDone[8],
                int inCheck, int filter);
void PieceBoardMoves(MoveList& list, ShogiPosition& p, int piece, int inCheck, int filter);
void AllMoves(MoveList& list, ShogiPosition& p, int side, int dropsAllowed, int filter);
void CheckingDrops(MoveList& list, ShogiPosition& p, int side);
void CheckCandidates(MoveList& list, ShogiPosition& p, int side);
void KingEscapes(MoveList& list, ShogiPosition& p, int side, int emptyFirst);
void CaptureChecker(MoveList& list, ShogiPosition& p, int side, int emptyFirst);
void InterposeMoves(MoveList& list, ShogiPosition& p, int side, int emptyFirst);
void InterposeDrops(MoveList& list, ShogiPosition& p, int side, int emptyFirst);
void PromotionMoves(MoveList& list, ShogiPosition& p, int piece);
void Recaptures(MoveList& list, ShogiPosition& p, int side, const ShogiMove* previous);
void ThreatenedPieceMoves(MoveList& list, ShogiPosition& p, int side, const ShogiMove* previous);
void KingApproach(MoveList& list, ShogiPosition& p, int side);
void Captures(MoveList& list, ShogiPosition& p, int side);
void TacticalDrops(MoveList& list, ShogiPosition& p, int side);
void SquareDrops(MoveList& list, ShogiPosition& p, int side);

// Every legal move of the side to move (all moves, drops included, then the legality filter).
void LegalMoves(MoveList& list, ShogiPosition& p);

}  // namespace MoveGen

// True when the side to move has at least one legal move (unfiltered generation).
bool HasLegalMove(ShogiPosition& p);

// Legality mark: score 1 for a move that leaves the mover's king safe, 0 otherwise.
void MarkLegal(MoveList& list, ShogiPosition& p);
int KeepScore(MoveList& list, int value);

}  // namespace shogi
