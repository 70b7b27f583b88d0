// Writes the koi-koi module's package members as files under OUTDIR, by their package names.
//
//   koikoi_members FONT OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "table/koikoi/data/koikoi_members.h"
#include "tools/pictures/canvas.h"

int main(int argc, char** argv) {
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: koikoi_members FONT OUTDIR\n");
    return 2;
  }
  bool ok = true;
  for (const auto& [name, bytes] : koikoi_members::Members()) {
    const std::filesystem::path file = std::filesystem::path(argv[2]) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ok &= bool(out);
  }
  return ok ? 0 : 1;
}
