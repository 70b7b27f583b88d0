// Static evaluation of a position from sente's view, the game stage, the piece-square table,
// the static exchange and tactical tests, and the king-safety and activity terms.
#pragma once

#include <cstdint>
#include <memory>

#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct Formation;

struct ThreatRecord {
  int active = 0;
  int value = 0;  // bonus for the move ordering
  int target = -1;
  int attackerCount = 0;
  int attackers[kMaxPieces] = {};
};

namespace ShogiEval {

int Evaluate(ShogiPosition& p, const Formation* f0, const Formation* f1, int report);

// The evaluations of one think. Re-searches and later iterations meet many leaves again; a
// position is taken as met only when everything the evaluation reads agrees: where each piece
// of the list stands, with its side and promotion (the exchanges break ties by piece index), the
// side to move, the progress, stage, material and piece-square totals. The board, hands and
// attack tables follow from the piece list, whose kinds a think never changes.
// A full journal changes what the legality tests may try, so such a position is evaluated afresh.
class EvalCache {
 public:
  explicit EvalCache(int entryCount);
  // Forgets every evaluation: a new think may bring another piece list.
  void Clear() { ++generation_; }
  int Evaluate(ShogiPosition& p, const Formation* f0, const Formation* f1);

 private:
  struct Key {
    uint16_t pieces[kMaxPieces];  // square, side and promotion
    int32_t progress, material, psTotal;
    uint8_t sideToMove, stage, pieceCount, spare;
  };
  struct Entry {
    Key key;
    uint32_t generation;
    int32_t score;
  };
  std::unique_ptr<Entry[]> entries_;
  uint32_t mask_;
  uint32_t generation_ = 1;
  const Formation* formations_[2] = {nullptr, nullptr};
};

int UpdateStage(ShogiPosition& p);
float PromotionThreats(const ShogiPosition& p);
int PieceSquare(const ShogiPosition& p, int square, int side);
int PieceSquareTotals(const ShogiPosition& p, int& sente, int& gote);
// The single-piece term that the move maker adds and subtracts (0 for kings).
int PieceSquareTerm(const ShogiPosition& p, int kind, int side, int promoted, int square);
void InitKingTable(ShogiPosition& p);

// Static exchange and tactical tests.
int ExchangeValue(ShogiPosition& p, int& target, int side);
int StaticExchange(const ShogiPosition& p, int square, int side);
int ExposureCost(const ShogiPosition& p, int piece, int captureSquare);
void SortAttackers(int* pieces, int* keys, int n);
int ExchangeSearch(const ShogiPosition& p, int side, int value, int square, int piece, int cs, int cg,
                   const int* senteList, const int* goteList, int ns, int ng, const int* costs);
void OpponentThreat(ThreatRecord& t, ShogiPosition& p);
int KnightFork(const ShogiPosition& p, int piece);
int DropMate(ShogiPosition& p, int side);
int CanDeclare(const ShogiPosition& p);

// King safety and activity.
float KingSafety(const ShogiPosition& p, int side, int report);
float BishopLine(const ShogiPosition& p, int side);
float RookLine(const ShogiPosition& p, int side);
float LanceLine(const ShogiPosition& p, int side);
float SilverActivity(const ShogiPosition& p, int side);
float MajorFreedom(const ShogiPosition& p);

}  // namespace ShogiEval

extern const int kCaptureValue[8];
extern const int kHandPressure[8];

}  // namespace shogi
