// Counts the leaf positions of the legal move tree to a depth with the engine's generator.
#pragma once

#include <cstdint>
#include <vector>

#include "table/shogi/engine/move_gen.h"

namespace shogi::test {

// One list per remaining depth, made once: a list is large, so the count does not build one per node.
inline uint64_t PerftWith(ShogiPosition& p, int depth, MoveList* lists) {
  MoveList& list = lists[depth];
  MoveGen::LegalMoves(list, p);
  if (depth <= 1) return static_cast<uint64_t>(list.count);
  UndoRecord u;
  SaveUndo(p, u);
  uint64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    MakeMove(p, list[i], 0);
    total += PerftWith(p, depth - 1, lists);
    UndoMove(p, u, list[i]);
  }
  return total;
}

inline uint64_t Perft(ShogiPosition& p, int depth) {
  std::vector<MoveList> lists(static_cast<size_t>(depth < 1 ? 2 : depth + 1));
  return PerftWith(p, depth < 1 ? 1 : depth, lists.data());
}

}  // namespace shogi::test
