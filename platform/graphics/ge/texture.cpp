// Texture sampling over console memory: every level is checked against the memory map when a
// primitive starts, so texel reads need no further checks.
#include "platform/graphics/ge/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/kernel/memory.h"

namespace platform::ge {
namespace {

// Bytes a level spans from its address: whole rows of the buffer width, and whole 16-byte by
// 8-row blocks when swizzled.
size_t levelSpan(const TextureLevel& l, int bits, bool swizzled) {
  size_t rowBytes = (size_t(std::max(l.bufferWidth, l.width)) * bits + 7) / 8;
  size_t rows = size_t(l.height);
  if (swizzled) {
    rowBytes = (rowBytes + 15) & ~size_t(15);
    rows = (rows + 7) & ~size_t(7);
  }
  return rowBytes * rows;
}

// Two 8-bit lanes per product: each lane's sum stays below 65536, so the lanes never mix.
uint32_t lerpColour(uint32_t a, uint32_t b, int f) {  // f in 0..256
  uint32_t g = 256 - uint32_t(f), h = uint32_t(f);
  uint32_t even = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * h + 0x00800080u) >> 8 & 0x00FF00FFu;
  uint32_t odd = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * h + 0x00800080u) >> 8 & 0x00FF00FFu;
  return even | odd << 8;
}

// lerpColour of four pixel pairs at once, in lanes of 16 bits: a channel's sum stays below 65409.
using Pixels = uint32_t __attribute__((vector_size(16)));
using Lanes = uint16_t __attribute__((vector_size(16)));
inline Pixels lerpColours(Pixels a, Pixels b, Pixels f) {
  Lanes h = Lanes(f | f << 16), g = 256 - h;
  Lanes even = Lanes(a & 0x00FF00FFu) * g + Lanes(b & 0x00FF00FFu) * h + 128;
  Lanes odd = Lanes((a >> 8) & 0x00FF00FFu) * g + Lanes((b >> 8) & 0x00FF00FFu) * h + 128;
  return Pixels(even >> 8) | Pixels(odd >> 8) << 8;
}

// lerpColour(a[i], b[i], f[i]) over a run, into a. Not inlined and with inputs not const: GCC would
// otherwise warn that the callers' arrays, filled by loops, may be unset.
[[gnu::noinline]] void lerpRun(uint32_t* a, uint32_t* b, int* f, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pixels va, vb, vf;
    std::memcpy(&va, a + i, sizeof va), std::memcpy(&vb, b + i, sizeof vb), std::memcpy(&vf, f + i, sizeof vf);
    va = lerpColours(va, vb, vf);
    std::memcpy(a + i, &va, sizeof va);
  }
  for (; i < n; i++) a[i] = lerpColour(a[i], b[i], f[i]);
}

// Fetches texels through Fetch(t, l, x, y).
template <auto Fetch>
struct Level {
  // Two neighbours of a row blended. A neighbour of weight 0 adds nothing and is not fetched: past
  // an image's last column or row it may lie beyond the picture's data. Pictures drawn one texel
  // to a pixel, as most are, never fetch it.
  [[gnu::always_inline]] static uint32_t lerpRow(const TextureSetup& t, const TextureLevel& l, int xa, int xb, int y,
                                                 int wx) {
    const uint32_t a = Fetch(t, l, xa, y);
    return wx == 0 ? a : lerpColour(a, Fetch(t, l, xb, y), wx);
  }

  // The two texels the linear filter blends along one axis and the second one's weight (0..255).
  struct Taps {
    int a, b, weight;
  };
  [[gnu::always_inline]] static Taps taps(float p, int size, bool clamp) {
    p -= 0.5f;
    float f = std::floor(p);
    int i = int(f);
    return {wrap(i, size, clamp), wrap(i + 1, size, clamp), int((p - f) * 256.0f)};
  }

  [[gnu::always_inline]] static uint32_t filtered(const TextureSetup& t, const TextureLevel& l, const Taps& x,
                                                  const Taps& y) {
    uint32_t top = lerpRow(t, l, x.a, x.b, y.a, x.weight);
    return y.weight == 0 ? top : lerpColour(top, lerpRow(t, l, x.a, x.b, y.b, x.weight), y.weight);
  }

  [[gnu::always_inline]] static uint32_t sample(const TextureSetup& t, const TextureLevel& l, float u, float v,
                                                bool linear) {
    if (!linear) {
      int x = wrap(int(std::floor(u)), l.width, t.clampU);
      int y = wrap(int(std::floor(v)), l.height, t.clampV);
      return Fetch(t, l, x, y);
    }
    return filtered(t, l, taps(u, l.width, t.clampU), taps(v, l.height, t.clampV));
  }

  template <bool Linear>
  static uint32_t levelZero(const TextureSetup& t, float s, float tc) {
    const TextureLevel& l = t.level[0];
    return sample(t, l, s * float(l.width), tc * float(l.height), Linear);
  }

  // The two texels the linear filter blends along one axis of a run and the second one's weight,
  // as taps finds them (floor as truncation corrected, which is exact below 2^22). A second texel
  // of weight 0 is not fetched (see lerpRow): the first stands in, and blends to itself.
  static void runTaps(const float* c, float scale, int size, bool clamp, int n, int* first, int* second, int* weight) {
    auto loop = [&]<bool Clamp>() {  // a loop for each mode, so that each vectorises
      for (int i = 0; i < n; i++) {
        float p = c[i] * scale - 0.5f;
        int texel = int(p);
        texel -= float(texel) > p;
        weight[i] = int((p - float(texel)) * 256.0f);
        first[i] = wrap(texel, size, Clamp);
        second[i] = weight[i] == 0 ? first[i] : wrap(texel + 1, size, Clamp);
      }
    };
    clamp ? loop.template operator()<true>() : loop.template operator()<false>();
  }

  // The linear filter over a run in passes: the texels and weights of both axes, the texels, then
  // the blends four at a time. False for a run with a coordinate of 2^22 texels or more (or not a
  // number), left to the texel-by-texel loop.
  static bool filteredRun(const TextureSetup& t, const TextureLevel& l, const float* s, const float* tc,
                          const uint8_t* live, int n, uint32_t* out) {
    const float w = float(l.width), h = float(l.height);
    int outside = 0, rising = 0;  // ints, not bools, so that the loop vectorises
    for (int i = 0; i < n; i++) {
      outside |= int(!(std::fabs(s[i] * w) < 4194304.0f)) | int(!(std::fabs(tc[i] * h) < 4194304.0f));
    }
    if (outside) return false;
    int xa[1024], xb[1024], wx[1024], ya[1024], yb[1024], wy[1024];
    runTaps(s, w, l.width, t.clampU, n, xa, xb, wx);
    runTaps(tc, h, l.height, t.clampV, n, ya, yb, wy);
    uint32_t second[1024], below[1024];
    auto blendedRow = [&](const int* y, uint32_t* a) {
      for (int i = 0; i < n; i++) {
        a[i] = live[i] ? Fetch(t, l, xa[i], y[i]) : 0;
        second[i] = live[i] ? Fetch(t, l, xb[i], y[i]) : 0;
      }
      lerpRun(a, second, wx, n);
    };
    blendedRow(ya, out);
    for (int i = 0; i < n; i++) rising |= wy[i];
    if (rising) {
      blendedRow(yb, below);
      lerpRun(out, below, wy, n);
    }
    return true;
  }

  template <bool Linear>
  static void levelZeroSpan(const TextureSetup& t, const float* s, const float* tc, const uint8_t* live, int n,
                            uint32_t* out) {
    const TextureLevel& l = t.level[0];
    const float w = float(l.width), h = float(l.height);
    if constexpr (!Linear) {
      for (int i = 0; i < n; i++) out[i] = live[i] ? sample(t, l, s[i] * w, tc[i] * h, false) : 0;
    } else {
      if (filteredRun(t, l, s, tc, live, n, out)) return;
      // The rows depend on t alone, which a run across a picture keeps: they are found again only
      // when it changes (a NaN never equals itself, so it is always found again).
      float rowT = std::numeric_limits<float>::quiet_NaN();
      Taps rows{};
      for (int i = 0; i < n; i++) {
        if (!live[i]) {
          out[i] = 0;
          continue;
        }
        if (!(tc[i] == rowT)) rows = taps(tc[i] * h, l.height, t.clampV), rowT = tc[i];
        out[i] = filtered(t, l, taps(s[i] * w, l.width, t.clampU), rows);
      }
    }
  }
};

// Texels x + step i (step 1 or -1, wrapped or clamped) of row y of level 0: out[i] where live[i],
// else 0. A row of 32-bit texels in linear layout that the run does not leave is copied as it is.
template <uint32_t Format, bool Swizzled>
void levelZeroRow(const TextureSetup& t, int x, int step, int y, const uint8_t* live, int n, uint32_t* out) {
  const TextureLevel& l = t.level[0];
  y = wrap(y, l.height, t.clampV);
  const int last = x + step * (n - 1);
  if (Format == kTex8888 && !Swizzled && step == 1 && x >= 0 && last < l.width) {
    std::memcpy(out, l.data + (size_t(y) * l.bufferWidth + x) * 4, size_t(n) * 4);
    for (int i = 0; i < n; i++) out[i] &= 0u - uint32_t(live[i]);
    return;
  }
  for (int i = 0; i < n; i++) {
    out[i] = live[i] ? fetchTexelOf<Format, Swizzled>(t, l, wrap(x + step * i, l.width, t.clampU), y) : 0;
  }
}

uint32_t sampleLevel(const TextureSetup& t, const TextureLevel& l, float u, float v, bool linear) {
  return Level<fetchTexel>::sample(t, l, u, v, linear);
}

// pick.template operator()<Format, Swizzled>() for the texture's format and layout.
template <typename Pick>
auto byFormat(const TextureSetup& t, Pick pick) {
  auto layout = [&]<uint32_t Format>() {
    return t.swizzled ? pick.template operator()<Format, true>() : pick.template operator()<Format, false>();
  };
  switch (t.format) {
    case kTex5650: return layout.template operator()<kTex5650>();
    case kTex5551: return layout.template operator()<kTex5551>();
    case kTex4444: return layout.template operator()<kTex4444>();
    case kTex8888: return layout.template operator()<kTex8888>();
    case kTexT4: return layout.template operator()<kTexT4>();
    case kTexT8: return layout.template operator()<kTexT8>();
    case kTexT16: return layout.template operator()<kTexT16>();
    default: return layout.template operator()<kTexT32>();
  }
}

}  // namespace

uint32_t fetchTexel(const TextureSetup& t, const TextureLevel& l, int x, int y) {
  switch (t.format * 2 + t.swizzled) {
    case kTex5650 * 2: return fetchTexelOf<kTex5650, false>(t, l, x, y);
    case kTex5650 * 2 + 1: return fetchTexelOf<kTex5650, true>(t, l, x, y);
    case kTex5551 * 2: return fetchTexelOf<kTex5551, false>(t, l, x, y);
    case kTex5551 * 2 + 1: return fetchTexelOf<kTex5551, true>(t, l, x, y);
    case kTex4444 * 2: return fetchTexelOf<kTex4444, false>(t, l, x, y);
    case kTex4444 * 2 + 1: return fetchTexelOf<kTex4444, true>(t, l, x, y);
    case kTex8888 * 2: return fetchTexelOf<kTex8888, false>(t, l, x, y);
    case kTex8888 * 2 + 1: return fetchTexelOf<kTex8888, true>(t, l, x, y);
    case kTexT4 * 2: return fetchTexelOf<kTexT4, false>(t, l, x, y);
    case kTexT4 * 2 + 1: return fetchTexelOf<kTexT4, true>(t, l, x, y);
    case kTexT8 * 2: return fetchTexelOf<kTexT8, false>(t, l, x, y);
    case kTexT8 * 2 + 1: return fetchTexelOf<kTexT8, true>(t, l, x, y);
    case kTexT16 * 2: return fetchTexelOf<kTexT16, false>(t, l, x, y);
    case kTexT16 * 2 + 1: return fetchTexelOf<kTexT16, true>(t, l, x, y);
    case kTexT32 * 2: return fetchTexelOf<kTexT32, false>(t, l, x, y);
    default: return fetchTexelOf<kTexT32, true>(t, l, x, y);
  }
}

Sampler levelZeroSampler(const TextureSetup& t, bool linear) {
  return byFormat(t, [linear]<uint32_t Format, bool Swizzled>() -> Sampler {
    using L = Level<fetchTexelOf<Format, Swizzled>>;
    return linear ? &L::template levelZero<true> : &L::template levelZero<false>;
  });
}

SpanSampler levelZeroSpanSampler(const TextureSetup& t, bool linear) {
  return byFormat(t, [linear]<uint32_t Format, bool Swizzled>() -> SpanSampler {
    using L = Level<fetchTexelOf<Format, Swizzled>>;
    return linear ? &L::template levelZeroSpan<true> : &L::template levelZeroSpan<false>;
  });
}

RowSampler levelZeroRowSampler(const TextureSetup& t) {
  return byFormat(t, []<uint32_t Format, bool Swizzled>() -> RowSampler { return &levelZeroRow<Format, Swizzled>; });
}

bool prepareTexture(const State& s, TextureSetup& t, std::string& error) {
  t.format = s.reg[cmd::kTextureFormat] & 0xF;
  if (t.format > kTexT32) {
    error = "compressed texture formats are not supported";
    return false;
  }
  uint32_t mode = s.reg[cmd::kTextureMode];
  t.swizzled = mode & 1;
  t.levels = int((mode >> 16) & 7) + 1;
  int bits = bitsPerTexel(t.format);
  for (int n = 0; n < t.levels; n++) {
    uint32_t address = (s.reg[cmd::kTextureAddress0 + n] & 0xFFFFFF) |
                       ((s.reg[cmd::kTextureBufferWidth0 + n] >> 16) & 0x0F) << 24;
    uint32_t size = s.reg[cmd::kTextureSize0 + n];
    TextureLevel& l = t.level[n];
    l.width = 1 << std::min<uint32_t>(size & 0xF, 9);
    l.height = 1 << std::min<uint32_t>((size >> 8) & 0xF, 9);
    l.bufferWidth = int(s.reg[cmd::kTextureBufferWidth0 + n] & 0x7FF);
    if (l.bufferWidth == 0) l.bufferWidth = l.width;
    l.data = static_cast<const uint8_t*>(memory::fromConsole(address));
    // An image often fills less than the power-of-two size its level declares, so only the first
    // row must be memory a list may name (a sanitizer build reports a sample past the image).
    size_t span = levelSpan(l, bits, t.swizzled), firstRow = span / size_t(l.height);
    if (!memory::inConsoleSpace(l.data, firstRow) ||
        !(memory::inMap(l.data, span) || memory::inConsoleSpace(l.data, span))) {
      char text[96];
      std::snprintf(text, sizeof text, "texture level %d at 0x%08X lies outside the memory map", n, address);
      error = text;
      return false;
    }
  }
  uint32_t clut = s.reg[cmd::kClutFormat];
  t.clut = s.clut;
  t.clutFormat = clut & 3;
  t.clutShift = (clut >> 2) & 31;
  t.clutMask = (clut >> 8) & 0xFF;
  t.clutStart = (clut >> 16) & 31;
  uint32_t wrapMode = s.reg[cmd::kTextureWrap];
  t.clampU = wrapMode & 1;
  t.clampV = (wrapMode >> 8) & 1;
  uint32_t filter = s.reg[cmd::kTextureFilter];
  t.minFilter = filter & 7;
  t.magFilter = (filter >> 8) & 1;
  uint32_t level = s.reg[cmd::kTextureLevel];
  t.levelMode = level & 3;
  t.levelBias = float(int8_t((level >> 16) & 0xFF)) / 16.0f;
  t.slope = s.f(cmd::kTextureSlope);
  return true;
}

size_t levelBytes(const TextureSetup& t, int n) { return levelSpan(t.level[n], bitsPerTexel(t.format), t.swizzled); }

void preparePalette(const State& s, TextureSetup& t) {
  int bits = bitsPerTexel(t.format);
  if (bits > 8) return;
  // Decoded once per CLUT and format rather than for every texel read.
  uint32_t formats = (s.reg[cmd::kClutFormat] & 0x1FFFFF) | uint32_t(bits) << 24;
  if (t.paletteFormats == formats && t.paletteVersion == s.clutVersion) return;
  for (uint32_t raw = 0; raw < (1u << bits); raw++) t.palette[raw] = clutEntry(t, raw);
  t.paletteFormats = formats;
  t.paletteVersion = s.clutVersion;
}

uint32_t sampleTexture(const TextureSetup& t, float s, float tc, float lod) {
  bool mip = t.levels > 1 && (t.minFilter & 4);
  if (!mip) {
    const TextureLevel& l = t.level[0];
    bool linear = lod > 0 ? (t.minFilter & 1) : t.magFilter;
    return sampleLevel(t, l, s * float(l.width), tc * float(l.height), linear);
  }
  float clamped = std::clamp(lod, 0.0f, float(t.levels - 1));
  bool linear = lod > 0 ? (t.minFilter & 1) : t.magFilter;
  int n = int(clamped);
  if (!(t.minFilter & 2)) {
    n = std::min(int(clamped + 0.5f), t.levels - 1);
    const TextureLevel& l = t.level[n];
    return sampleLevel(t, l, s * float(l.width), tc * float(l.height), linear);
  }
  const TextureLevel& a = t.level[n];
  const TextureLevel& b = t.level[std::min(n + 1, t.levels - 1)];
  uint32_t ca = sampleLevel(t, a, s * float(a.width), tc * float(a.height), linear);
  uint32_t cb = sampleLevel(t, b, s * float(b.width), tc * float(b.height), linear);
  return lerpColour(ca, cb, int((clamped - float(n)) * 256.0f));
}

}  // namespace platform::ge
