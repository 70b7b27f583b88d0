// Writes the table-game engine's own package members as files under OUTDIR, by their package
// names: koi-koi's, or those of daifugo and reversi.
//
//   table_members koikoi|cards FONT OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "table/engine/data/engine_members.h"
#include "tools/pictures/canvas.h"

int main(int argc, char** argv) {
  if (argc != 4 || !tools::pictures::OpenFont(argv[2])) {
    std::fprintf(stderr, "usage: table_members koikoi|cards FONT OUTDIR\n");
    return 2;
  }
  const std::string game = argv[1];
  bool ok = true;
  for (const auto& [name, bytes] : game == "koikoi" ? table_members::KoikoiMembers() : table_members::CardMembers()) {
    const std::filesystem::path file = std::filesystem::path(argv[3]) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ok &= bool(out);
  }
  return ok ? 0 : 1;
}
