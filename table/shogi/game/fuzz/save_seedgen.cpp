// Writes the seeds of the save record fuzzer: a fresh record (best score only) and suspended
// games of a few lengths, played by always taking a fixed choice among the legal moves.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/game/shogi_record.h"

namespace {

void Write(const std::filesystem::path& file, const shogi::ShogiRecord& record) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(record.GetText(), shogi::ShogiRecord::kBytes);
  if (!out) {
    std::fprintf(stderr, "save_seedgen: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// Plays at most `moves` moves, fewer if a side runs out of legal ones, then writes head and match
// into one record.
shogi::ShogiRecord Suspended(int moves, const shogi::MatchOptions& options) {
  using namespace shogi;
  auto engine = std::make_unique<ShogiEngine>();
  ConfigureEngine(*engine, options);
  auto list = std::make_unique<MoveList>();
  for (int i = 0; i < moves; ++i) {
    MoveGen::LegalMoves(*list, engine->position);
    if (list->count == 0) break;
    // The choice depends only on i and the list's length, so each run gives the same game: at i =
    // 7 with 30 legal moves, 35 % 30 takes index 5.
    const ShogiMove m = (*list)[(i * 5) % list->count];
    MakeMove(engine->position, m, 1);
    engine->position.journalTop = 0;
    // Pushed after MakeMove, so the engine gets the position the move leads to.
    engine->PushMove(m, engine->position, std::string());
  }
  // In seconds, and set before WriteMatch reads the engine: 10 moves give 610 (0:10:10), while
  // 3723 is 1:02:03.
  engine->engineClock[0] = 61 * moves;
  engine->engineClock[1] = 3723;
  ShogiRecord record;
  record.WriteHead(12345, true);
  record.WriteMatch(options, *engine);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_seedgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  shogi::ShogiRecord fresh;
  fresh.WriteHead(0, false);
  Write(dir / "fresh", fresh);
  Write(dir / "first_10", Suspended(10, {0, 0, 1, 0, 0, 3, 2, 0, 0, 1}));
  // Values follow MatchOption's order: the player moves second with own handicap 2, so
  // ConfigureEngine calls SetupHandicap(0, 2), and opponent character 5 gives level 6.
  Write(dir / "second_handicap_41", Suspended(41, {1, 1, 0, 2, 0, 5, 7, 5, 1, 1}));
  return 0;
}
