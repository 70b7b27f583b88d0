// Writes a few small GIM and TIM2 pictures into a folder: the seeds of the picture fuzzer.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/pictures/pictures.h"

using namespace tools::pictures;

// The pattern depends only on the index, so each run writes the same seeds. Values wrap at 256:
// index 0 gives 5, index 20 gives 265 - 256 = 9.
static std::vector<uint8_t> bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 5);
  return v;
}

static void save(const std::string& dir, const char* name, const std::vector<uint8_t>& data) {
  std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  // A row is 5 x 4 = 20 bytes, so the writer has to pad it to 32.
  save(dir, "rgba.gim", writeGim({3, 5, 3, 1, 1, false, bytes(5 * 3 * 4), 3, {}}));
  // The 32 palette bytes are 16 entries of 16 bits, enough for every 4-bit index.
  save(dir, "index4.gim", writeGim({4, 8, 4, 1, 1, false, bytes(16), 2, bytes(32)}));
  // Each frame holds an 8x8 level (256 bytes) and a 4x4 level (64 bytes).
  save(dir, "mip_frames_swizzled.gim", writeGim({3, 8, 8, 2, 2, true, bytes(2 * (256 + 64)), 3, {}}));
  GimPicture animated{4, 8, 4, 1, 2, false, bytes(2 * 16), 3, bytes(64)};
  // The steps show image frame 1 before frame 0, both with palette frame 0.
  animated.sequence = {{1, 0, 2}, {0, 0, 5}};
  animated.blend = true;
  save(dir, "sequence.gim", writeGim(animated));
  save(dir, "rgba.tm2", writeTim2({Tim2Picture{3, 4, 2, 1, bytes(32), 0, 0, {}, 0x60}}));
  // The indices take 64 + 16 bytes, and 256 entries of 4 bytes make the palette.
  save(dir, "index8_mip.tm2", writeTim2({Tim2Picture{5, 8, 8, 2, bytes(80), 3, 256, bytes(1024), 0x60}}));
  save(dir, "index4_16bit.tm2", writeTim2({Tim2Picture{4, 4, 4, 1, bytes(8), 1, 16, bytes(32), 0x60}}));
  return 0;
}
