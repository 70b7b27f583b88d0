// Writes the table-game engine's own package members as files under OUTDIR, by their package
// names: koi-koi's, or those of daifugo and reversi.
//
//   table_members koikoi|cards FONT OUTDIR
#include <cstdio>
#include <string>

#include "table/engine/data/engine_members.h"
#include "tools/pictures/canvas.h"

int main(int argc, char** argv) {
  if (argc != 4 || !tools::pictures::OpenFont(argv[2])) {
    std::fprintf(stderr, "usage: table_members koikoi|cards FONT OUTDIR\n");
    return 2;
  }
  const std::string game = argv[1];
  return table_members::WriteMembers(game == "koikoi" ? table_members::KoikoiMembers() : table_members::CardMembers(),
                                     argv[3])
             ? 0
             : 1;
}
