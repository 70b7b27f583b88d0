// Move tests shared by generation and search, the ordering scores, and the per-node set of
// moves already handed out.
#pragma once

#include <cstdint>
#include <cstring>

#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct Formation;

// One bit per (piece, destination, promote) plus a flag for the null move.
struct TriedSet {
  uint8_t bits[810];
  uint32_t pass;

  void Clear() {
    std::memset(bits, 0, sizeof bits);
    pass = 0;
  }
  static int Bit(const ShogiMove& m) {
    int sq = m.to - 38;
    return m.promote + 2 * (sq % 17) + 18 * (sq / 17) + 162 * m.piece;
  }
  bool Contains(const ShogiMove& m) const {
    if (m.special == 1) return pass != 0;
    int b = Bit(m);
    return (bits[b >> 3] >> (b & 7) & 1) != 0;
  }
  // 1 when the move was not yet marked (and marks it), 0 for a repeat.
  int Add(const ShogiMove& m) {
    if (Contains(m)) return 0;
    if (m.special == 1) {
      pass = 1;
    } else {
      int b = Bit(m);
      bits[b >> 3] = static_cast<uint8_t>(bits[b >> 3] | 1 << (b & 7));
    }
    return 1;
  }
};

// Pawn drop that mates: checks the king in front, and leaves the defender no legal reply.
bool PawnDropMates(const ShogiMove& m, ShogiPosition& p);
bool GivesCheck(const ShogiMove& m, ShogiPosition& p, int* discovered = nullptr);
bool MayEvadeCheck(const ShogiMove& m, const ShogiPosition& p);
// A stored or remembered move is valid in the position for side; fills in a capture it lacks.
bool IsPlayable(ShogiMove& m, const ShogiPosition& p, int side);

namespace ShogiSearchOrder {

bool LeavesNoReply(const ShogiMove& m, ShogiPosition& p);
int ExchangeGain(const ShogiMove& m, const ShogiPosition& p);
void OrderMoves(ShogiMove& m, ShogiPosition& p, const ShogiMove* previous, const ShogiMove* threat,
                const Formation* strategy, const ThreatRecord* threatRecord, const uint16_t* history,
                int normaliser);
int OrderMoves2(const ShogiMove& m, const ShogiPosition& p, int gain, const ShogiMove* previous);
void CheckMoveScore(ShogiMove& m, const ShogiPosition& p);
void EvasionScore(ShogiMove& m, const ShogiPosition& p, const ShogiMove* previous, const ShogiMove* hash,
                  const ShogiMove* reply);
void InterposeScore(ShogiMove& m, const ShogiPosition& p, const ShogiMove* hash, const ShogiMove* reply);

}  // namespace ShogiSearchOrder
}  // namespace shogi
