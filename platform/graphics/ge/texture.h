// Texture sampling: the pixel formats (direct colour and CLUT indexed), swizzled layout, CLUT
// modes, mip levels, wrap and clamp, nearest and linear filters. Colours are 0xAABBGGRR.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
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
  uint32_t palette[256];  // the CLUT entry of every texel value of a 4- or 8-bit texture
  // What palette holds: the CLUT load and the CLUT and texture formats it was decoded for.
  uint64_t paletteVersion = 0;
  uint32_t paletteFormats = 0;  // 0: nothing decoded
};

// Reads the texture registers; false with error set when a used level lies outside the memory map
// or the format is not supported.
bool prepareTexture(const State& s, TextureSetup& t, std::string& error);
// Bytes level n of a prepared texture spans from its data: whole rows of its buffer width, and whole
// 16-byte by 8-row blocks when swizzled.
size_t levelBytes(const TextureSetup& t, int n);
// Decodes the palette of a 4- or 8-bit texture prepared from s, unless it already holds that one.
// Only a draw that is seen needs it.
void preparePalette(const State& s, TextureSetup& t);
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

constexpr int bitsPerTexel(uint32_t format) {
  constexpr int kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
  return kBits[format & 7];
}

constexpr bool indexed(uint32_t format) { return format >= kTexT4 && format <= kTexT32; }

inline int wrap(int x, int size, bool clamp) {
  if (clamp) return x < 0 ? 0 : (x >= size ? size - 1 : x);
  return x & (size - 1);
}

[[gnu::always_inline]] inline uint32_t clutEntry(const TextureSetup& t, uint32_t raw) {
  uint32_t index = ((raw >> t.clutShift) & t.clutMask) | (t.clutStart << 4);
  if (t.clutFormat == 3) {
    uint32_t v;
    std::memcpy(&v, t.clut + (index & 255) * 4, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, t.clut + (index & 511) * 2, 2);
  return fromFormat(t.clutFormat, v);
}

// The texel at integer coordinates of a level (already wrapped or clamped), for one format and
// layout known when compiling, so the sampling loops need no decisions per texel.
template <uint32_t Format, bool Swizzled>
inline uint32_t fetchTexelOf(const TextureSetup& t, const TextureLevel& l, int x, int y) {
  constexpr int bits = bitsPerTexel(Format);
  size_t bitOffset;
  if constexpr (Swizzled) {
    size_t rowBytes = ((size_t(l.bufferWidth) * bits + 7) / 8 + 15) & ~size_t(15);
    size_t xBits = size_t(x) * bits;
    size_t xb = xBits >> 3;
    size_t block = (size_t(y) >> 3) * (rowBytes >> 4) + (xb >> 4);
    bitOffset = (block * 128 + (size_t(y) & 7) * 16 + (xb & 15)) * 8 + (xBits & 7);
  } else {
    bitOffset = (size_t(y) * l.bufferWidth + x) * bits;
  }
  const uint8_t* p = l.data + (bitOffset >> 3);
  uint32_t raw;
  if constexpr (bits == 4) {
    raw = (*p >> (bitOffset & 4)) & 15;
  } else if constexpr (bits == 8) {
    raw = *p;
  } else if constexpr (bits == 16) {
    raw = uint32_t(p[0]) | uint32_t(p[1]) << 8;
  } else {
    std::memcpy(&raw, p, 4);
  }
  if constexpr (bits <= 8) return t.palette[raw];
  if constexpr (indexed(Format)) return clutEntry(t, raw);
  return fromFormat(Format, raw);
}

// The same for the texture's own format and layout.
uint32_t fetchTexel(const TextureSetup& t, const TextureLevel& l, int x, int y);

// A sampler of level 0 at normalised coordinates with its filter, format and layout fixed: chosen
// once per primitive in place of the general sampling per fragment.
using Sampler = uint32_t (*)(const TextureSetup& t, float s, float tc);
Sampler levelZeroSampler(const TextureSetup& t, bool linear);
// The same over a run of fragments: out[i] = sampler(t, s[i], tc[i]) where live[i], else 0. One
// call per run keeps the format's fetch and the filter inlined in the loop.
using SpanSampler = void (*)(const TextureSetup& t, const float* s, const float* tc, const uint8_t* live, int n,
                             uint32_t* out);
SpanSampler levelZeroSpanSampler(const TextureSetup& t, bool linear);
// The nearest texels of level 0 along a row: out[i] = the texel at column x + step * i (step 1 or
// -1) of row y, wrapped or clamped, where live[i], else 0.
using RowSampler = void (*)(const TextureSetup& t, int x, int step, int y, const uint8_t* live, int n, uint32_t* out);
RowSampler levelZeroRowSampler(const TextureSetup& t);

}  // namespace platform::ge
