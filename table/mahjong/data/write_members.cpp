// Writes the mahjong module's package members as files under OUTDIR, by their package names.
//
//   mahjong_members FONT OUTDIR
#include <cstdio>

#include "table/mahjong/data/module_members.h"

int main(int argc, char** argv) {
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: mahjong_members FONT OUTDIR\n");
    return 2;
  }
  return table_members::WriteMembers(mahjong_members::ModuleMembers(), argv[2]) ? 0 : 1;
}
