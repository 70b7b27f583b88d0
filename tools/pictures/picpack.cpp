// picpack: turns a PNG picture into a GIM (.gim) or TIM2 (.tm2) picture for the demo disc.
//   picpack IN.png OUT.gim [--format 8888|5551|4444|5650]
//   picpack IN.png OUT.tm2
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/pictures/pictures.h"

using namespace tools::pictures;

namespace {

// 0xAABBGGRR as a 16-bit GE colour of the format.
uint16_t pack16(uint32_t c, int format) {
  // Red sits in the lowest byte of the input and alpha in the highest, and the packed formats keep
  // that order from the low bits up. Each case drops the low bits of a channel instead of
  // rounding.
  uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF, a = c >> 24;
  switch (format) {
    // Format 0 has no room for alpha. For r=255, g=128, b=0 this gives 31 | 32 << 5 | 0 = 0x041F.
    case 0: return uint16_t(r >> 3 | (g >> 2) << 5 | (b >> 3) << 11);
    // Alpha shrinks to one bit here: 127 becomes 0 and 128 becomes 1.
    case 1: return uint16_t(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | (a >= 128 ? 0x8000 : 0));
    // main passes only 0, 1 or 2, so this case stands for format 2.
    default: return uint16_t(r >> 4 | (g >> 4) << 4 | (b >> 4) << 8 | (a >> 4) << 12);
  }
}

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  // The length test comes first because size() - n is unsigned and would wrap for a string shorter
  // than the tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--format") == 0)) {
    std::fprintf(stderr, "usage: picpack IN.png OUT.gim|OUT.tm2 [--format 8888|5551|4444|5650]\n");
    return 2;
  }
  std::string format = argc == 5 ? argv[4] : "8888";
  // The numbers are those of GimPicture::format, and -1 marks a name that is not known.
  int geFormat = format == "5650" ? 0 : format == "5551" ? 1 : format == "4444" ? 2 : format == "8888" ? 3 : -1;
  std::string out = argv[2];
  if (geFormat < 0 || !(endsWith(out, ".gim") || endsWith(out, ".tm2"))) {
    std::fprintf(stderr, "picpack: unknown format or extension\n");
    return 2;
  }
  png_image png{};
  // libpng requires a zeroed structure with its version set before the read begins.
  png.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgba;
  if (png_image_begin_read_from_file(&png, argv[1])) {
    // The format must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts the
    // picture to four bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(png));
    // Clearing the buffer sends a failed decode to the same empty check as a file that could not
    // be opened.
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
  }
  if (rgba.empty()) {
    std::fprintf(stderr, "picpack: cannot read %s\n", argv[1]);
    return 1;
  }
  int w = int(png.width), h = int(png.height);
  std::vector<uint8_t> bytes;
  if (endsWith(out, ".tm2")) {
    std::vector<uint8_t> pixels(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
      uint32_t c;
      std::memcpy(&c, &rgba[i], 4);
      // Only alpha changes, from 0..255 to TIM2's 0..128, so the pixel stays four bytes.
      c = tim2Colour(c);
      std::memcpy(&pixels[i], &c, 4);
    }
    bytes = writeTim2({Tim2Picture{3, w, h, 1, pixels, 0, 0, {}, 0x60}});
  } else if (geFormat == 3) {
    bytes = writeGim({3, w, h, 1, 1, false, rgba, 3, {}});
  } else {
    std::vector<uint8_t> pixels(size_t(w) * h * 2);
    // Four bytes are read and two written for each pixel, hence the separate index scales.
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      uint32_t c;
      std::memcpy(&c, &rgba[i * 4], 4);
      uint16_t p = pack16(c, geFormat);
      std::memcpy(&pixels[i * 2], &p, 2);
    }
    bytes = writeGim({geFormat, w, h, 1, 1, false, pixels, 3, {}});
  }
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  // A failed open also leaves the stream in a failed state, so one check covers both opening and
  // writing.
  if (!file) {
    std::fprintf(stderr, "picpack: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
