// Counts the leaf positions of the legal move tree to a depth with the engine's generator.
#pragma once

#include <cstdint>
#include <memory>

#include "table/shogi/engine/move_gen.h"

namespace shogi::test {

inline uint64_t Perft(ShogiPosition& p, int depth) {
  auto list = std::make_unique<MoveList>();
  MoveGen::LegalMoves(*list, p);
  if (depth <= 1) return static_cast<uint64_t>(list->count);
  UndoRecord u;
  SaveUndo(p, u);
  uint64_t total = 0;
  for (int i = 0; i < list->count; ++i) {
    MakeMove(p, (*list)[i], 0);
    total += Perft(p, depth - 1);
    UndoMove(p, u, (*list)[i]);
  }
  return total;
}

}  // namespace shogi::test
