// Writes the daifugo module's package members as files under OUTDIR, by their package names.
//
//   daifugo_members FONT OUTDIR
#include <cstdio>

#include "table/daifugo/data/daifugo_members.h"
#include "tools/pictures/canvas.h"

int main(int argc, char** argv) {
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: daifugo_members FONT OUTDIR\n");
    return 2;
  }
  return table_members::WriteMembers(daifugo_members::Members(), argv[2]) ? 0 : 1;
}
