// The board diagram reader on any text: a diagram is read whole (1) or refused (0); a position
// it accepts is one the engine can play from, so its legal moves are generated and each is made
// and taken back, leaving the position as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_position.h"
#include "table/shogi/engine/shogi_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace shogi;
  static auto* position = new ShogiPosition;
  static auto* moves = new MoveList;
  if (!ShogiText::ReadDiagram(*position, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const PositionKey before = GetKey(*position);
  MoveGen::LegalMoves(*moves, *position);
  for (int i = 0; i < moves->count; ++i) {
    UndoRecord u;
    SaveUndo(*position, u);
    const ShogiMove m = (*moves)[i];
    if (MakeMove(*position, m, 1) == kMakeRefused) continue;
    UndoMove(*position, u, m);
  }
  if (!(GetKey(*position) == before)) std::abort();
  return 0;
}
