// The formation file reader on any text: at most the formations that fit are read, each grid
// from its own lines; the list is then matched and chosen from as a think does, for both sides,
// from the start and from a position further on.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "table/shogi/engine/formation.h"
#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_position.h"
#include "table/shogi/engine/sjis_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace shogi;
  static auto* list = new FormationFile;
  static auto* position = new ShogiPosition;
  static auto* moves = new MoveList;
  FormationFile::LoadText(*list, std::string_view(reinterpret_cast<const char*>(data), size));
  if (list->count < 0 || list->count > kMaxFormations || list->startCount > list->count) std::abort();

  int counter = 0;
  auto random = [&counter] { return counter++; };
  SetupStandard(*position);
  for (int ply = 0; ply < 3; ++ply) {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < list->count; ++i) {
        const Formation& f = list->formations[i];
        FormationFile::IsComplete(f, *position, side);
        FormationFile::FindByName(*list, f.next);
        FormationFile::SelectFor(*position, side, *list, f.group, random);
      }
      for (std::string_view name : {std::string_view(sjis::kAnyStrategy), std::string_view(sjis::kStaticRook),
                                    std::string_view(sjis::kRangingRook), std::string_view()})
        FormationFile::SelectFor(*position, side, *list, name, random);
    }
    // One legal move further (the first the generator gives).
    MoveGen::LegalMoves(*moves, *position);
    if (moves->count == 0 || MakeMove(*position, (*moves)[0], 0) != 0) break;
  }
  return 0;
}
