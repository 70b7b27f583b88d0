// Writers of the console's picture files, GIM and TIM2, for tests and the demo disc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools::pictures {

// A GIM picture of one image (and a palette for indexed formats). Pixels are given in the GE pixel
// format `format` (0 5650, 1 5551, 2 4444, 3 8888, 4 4-bit index, 5 8-bit index, 6 and 7 16- and
// 32-bit index), frame after frame and level after level, every row ceil(width x bits / 8) bytes
// of the level's width; each level has half the size of the one before (at least 1).
struct GimPicture {
  int format = 3;
  int width = 0, height = 0;
  int levels = 1;
  int frames = 1;
  bool swizzle = false;           // store in the GE's swizzled layout
  std::vector<uint8_t> pixels;
  int paletteFormat = 3;          // 0..3, for indexed formats
  std::vector<uint8_t> palette;   // entries in paletteFormat, frame after frame; empty: no palette block
  // Frame sequence (empty: none): image frame, palette frame, duration in 1/60 s.
  struct Step {
    int imageFrame, paletteFrame, duration;
  };
  std::vector<Step> sequence = {};
  bool blend = false;             // the sequence blends each frame into the next
  int paletteFrames = 1;          // frames of the palette, each an equal share of `palette`
};
std::vector<uint8_t> writeGim(const GimPicture& picture);

// One picture of a TIM2 file. `type`: 1 16-bit (5551), 2 24-bit, 3 32-bit (alpha 0..128), 4 4-bit
// index, 5 8-bit index. Pixels as the type stores them, level after level, rows packed; the
// palette in linear order, `clutType` 1 (16-bit), 2 (24-bit) or 3 (32-bit) entries.
struct Tim2Picture {
  int type = 3;
  int width = 0, height = 0;
  int levels = 1;
  std::vector<uint8_t> pixels;
  int clutType = 3;
  int colours = 0;
  std::vector<uint8_t> palette;
  uint64_t tex1 = 0x60;  // second texture register word: linear filters
};
std::vector<uint8_t> writeTim2(const std::vector<Tim2Picture>& pictures);

// 0xAABBGGRR colours with alpha 0..255 as TIM2 32-bit colours (alpha 0..128).
uint32_t tim2Colour(uint32_t rgba);

// Rows of `rowBytes` (a multiple of 16) and `height` (a multiple of 8) in the GE's swizzled layout:
// blocks of 16 bytes by 8 rows, block after block along each band of 8 rows.
std::vector<uint8_t> swizzle(const std::vector<uint8_t>& rows, size_t rowBytes, int height);

}  // namespace tools::pictures
