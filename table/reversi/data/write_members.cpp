// Writes the reversi module's package members as files under OUTDIR, by their package names.
//
//   reversi_members FONT OUTDIR
#include <cstdio>

#include "table/reversi/data/reversi_members.h"
#include "tools/pictures/canvas.h"

int main(int argc, char** argv) {
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: reversi_members FONT OUTDIR\n");
    return 2;
  }
  return table_members::WriteMembers(reversi_members::Members(), argv[2]) ? 0 : 1;
}
