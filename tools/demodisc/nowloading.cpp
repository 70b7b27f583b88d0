// Writes the loading picture every module shows during a hand-over: a raw 512x272 picture of
// 32-bit pixels (red, green, blue, alpha bytes in memory order), the first 480 columns visible.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 512, kHeight = 272, kVisible = 480;

uint32_t pixel(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;
}

// A dark blue field with a row of eight light squares at the lower right, the usual sign that
// something is loading.
std::vector<uint32_t> picture() {
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = pixel(16, 24, uint8_t(48 + y * 40 / kHeight));
  for (int i = 0; i < 8; ++i) {
    const int left = kVisible - 24 - (8 - i) * 14, top = kHeight - 30;
    const uint8_t level = uint8_t(120 + i * 16);
    for (int y = top; y < top + 8; ++y)
      for (int x = left; x < left + 8; ++x) pixels[y * kWidth + x] = pixel(level, level, level);
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nowloading OUT.dat\n");
    return 2;
  }
  const std::vector<uint32_t> pixels = picture();
  std::vector<uint8_t> bytes;
  for (uint32_t p : pixels)
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(p >> (8 * k)));
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
