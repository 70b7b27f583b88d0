// Transposition table of 36-byte cells with open addressing, and the move-list cache that
// keeps whole reply lists as packed moves.
#pragma once

#include <cstdint>
#include <memory>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct PackedMove {
  uint8_t kind = 255, from = 0, to = 0, promote = 0;
};

struct TransCell {
  uint32_t hash1 = 0, hash2 = 0, pack = 0;
  int32_t score = 0;
  uint8_t mode = 0, side = 255, bound = 0, depth = 0;
  PackedMove best, second;
  int32_t listStart = -1;
  uint8_t listLength = 0;

  bool Empty() const { return side == 255; }
};

constexpr int kTransTableBytes = 3 << 20;
constexpr int kMoveCacheBytes = 1 << 20;
constexpr int kCellBytes = 36;

PackedMove Pack(const ShogiMove* m);

struct TransTable {
  int64_t cellCount = -1;
  uint32_t fill = 0;
  std::unique_ptr<TransCell[]> cells;
  // One byte per cell: 0 empty, else a fingerprint of its first hash word. A full table's chains
  // run to dozens of cells; the walks step through these bytes and read only the cells that may
  // match, instead of every cell on the way. Every write of a cell is followed by its Retag.
  std::unique_ptr<uint8_t[]> tags;
  uint32_t misses = 0;

  void Create(int bytes);
  void Clear();
  void ResetDepths();
  static void MakeCell(TransCell& c, uint32_t h1, uint32_t h2, uint32_t pack, int score, int alpha, int beta,
                       int side, int mode, int depth, const ShogiMove* best, const ShogiMove* second);
  static void CopyCell(TransCell& dst, const TransCell& src);
  TransCell* Find(const ShogiPosition& p, int mode);
  TransCell* FindDominated(const ShogiPosition& p, int mode);
  TransCell* Probe(const ShogiPosition& p, int mode);
  TransCell* FindAt(const ShogiPosition& p, uint32_t w1, uint32_t w2, uint32_t start, int mode);
  void Store(const ShogiPosition& p, const TransCell& record);
  void StoreAt(const ShogiPosition& p, uint32_t start, const TransCell& record);
  bool Full() const { return cellCount > 0 && static_cast<int64_t>(fill) * 100 / cellCount >= 90; }
  // A key's first cell and the cell probed after i; stepping wraps without a division.
  int64_t Home(uint32_t key) const { return key % static_cast<uint32_t>(cellCount); }
  int64_t Next(int64_t i) const { return i + 1 == cellCount ? 0 : i + 1; }
  static uint8_t Tag(uint32_t hash1) { return hash1 >> 24 != 0 ? static_cast<uint8_t>(hash1 >> 24) : 1; }
  // From cell i on, wrapping, the first cell that is empty or carries this tag.
  int64_t Candidate(int64_t i, uint8_t tag) const;
  void Retag(const TransCell& c);
  void Put(TransCell& c, const TransCell& record);

  static int CompareHands(uint32_t a, uint32_t b);
  static int CellMove(const ShogiPosition& p, const TransCell* cell, ShogiMove& out, int which);
  static int UnpackMove(const PackedMove& pm, ShogiMove& out, const ShogiPosition& p);
};

struct MoveCache {
  std::unique_ptr<PackedMove[]> moves;
  int capacity = 0;
  int fill = 0;
  int misses = 0;

  void Create(int bytes);
  int Append(const MoveList& list, int& start, int& length);
  int Restore(MoveList& list, const ShogiPosition& p, int start, int length);
};

}  // namespace shogi
