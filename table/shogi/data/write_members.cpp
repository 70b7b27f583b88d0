// Writes the shogi module's package members as files under OUTDIR, by their package names.
//
//   shogi_members FONT OUTDIR
#include <cstdio>

#include "table/shogi/data/shogi_members.h"
#include "tools/pictures/canvas.h"

int main(int argc, char** argv) {
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: shogi_members FONT OUTDIR\n");
    return 2;
  }
  return table_members::WriteMembers(shogi_members::Members(), argv[2]) ? 0 : 1;
}
