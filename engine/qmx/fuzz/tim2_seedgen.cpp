// Writes the TIM2 reader's seed files with the picture writer: every image type, mip levels,
// 16- and 32-bit palettes, several pictures in one file and pictures wide enough to swizzle.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/pictures/pictures.h"

namespace {

using tools::pictures::Tim2Picture;

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 29 + 3);
  return v;
}

void Save(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& data) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  Save(dir, "rgba16_mips.tm2", tools::pictures::writeTim2({Tim2Picture{1, 16, 16, 3, Bytes(512 + 128 + 32), 0, 0, {}, 0x60}}));
  Save(dir, "rgba32_wide.tm2", tools::pictures::writeTim2({Tim2Picture{3, 64, 16, 1, Bytes(64 * 16 * 4), 0, 0, {}, 0x1E0}}));
  Save(dir, "two_pictures.tm2",
       tools::pictures::writeTim2({Tim2Picture{5, 16, 16, 1, Bytes(256), 3, 256, Bytes(1024), 0x60},
                                   Tim2Picture{4, 8, 8, 2, Bytes(32 + 8), 1, 16, Bytes(32), 0x60}}));
  Save(dir, "rgb24.tm2", tools::pictures::writeTim2({Tim2Picture{2, 3, 3, 1, Bytes(27), 0, 0, {}, 0x60}}));
  return 0;
}
