// Texture sampling: the pixel formats (direct colour and CLUT indexed), swizzled layout, CLUT
// modes, mip levels, wrap and clamp, nearest and linear filters. Colours are 0xAABBGGRR.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/ge/engine.h"

namespace platform::ge {

struct TextureLevel {
  const uint8_t* data;
  int width, height, bufferWidth;
};

struct TextureSetup {
  TextureLevel level[8];
  int levels;        // usable levels (1 to 8)
  uint32_t format;   // TextureFormat
  bool swizzled;
  const uint8_t* clut;
  uint32_t clutFormat, clutShift, clutMask, clutStart;
  bool clampU, clampV;
  uint32_t minFilter, magFilter;
  uint32_t levelMode;  // 0 automatic, 1 constant, 2 slope
  float levelBias, slope;
};

// Reads the texture registers; false with error set when a used level lies outside the memory map
// or the format is not supported.
bool prepareTexture(const State& s, TextureSetup& t, std::string& error);
// The texel at integer coordinates of a level (already wrapped or clamped).
uint32_t fetchTexel(const TextureSetup& t, const TextureLevel& l, int x, int y);
// Filtered sample at normalised coordinates (1.0 = the level-0 width) with a level of detail.
uint32_t sampleTexture(const TextureSetup& t, float s, float tc, float lod);

// Colour conversions shared with the frame buffer.
inline uint32_t from5650(uint32_t p) {
  uint32_t r = p & 31, g = (p >> 5) & 63, b = (p >> 11) & 31;
  return 0xFF000000u | ((b << 3 | b >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (r << 3 | r >> 2);
}
inline uint32_t from5551(uint32_t p) {
  uint32_t r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31;
  return ((p & 0x8000) ? 0xFF000000u : 0) | ((b << 3 | b >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (r << 3 | r >> 2);
}
inline uint32_t from4444(uint32_t p) {
  uint32_t r = p & 15, g = (p >> 4) & 15, b = (p >> 8) & 15, a = (p >> 12) & 15;
  return (a * 17) << 24 | (b * 17) << 16 | (g * 17) << 8 | (r * 17);
}
inline uint32_t fromFormat(uint32_t format, uint32_t p) {
  switch (format) {
    case 0: return from5650(p);
    case 1: return from5551(p);
    case 2: return from4444(p);
    default: return p;
  }
}

}  // namespace platform::ge
