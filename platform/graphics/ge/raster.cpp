// Rasterisation and the per-fragment pipeline. Pixels are sampled at their centres; triangle edges
// follow the top-left rule, so triangles sharing an edge cover each pixel once.
#include "platform/graphics/ge/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/kernel/memory.h"

namespace platform::ge {
namespace {

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// x / 255 for 0 <= x <= 65534 (products of two 8-bit values with rounding), without a division.
inline int div255(int x) { return (x + 1 + (x >> 8)) >> 8; }
inline int mul8(int a, int b) { return div255(a * b + 127); }
inline int channel(uint32_t c, int i) { return (c >> (8 * i)) & 255; }
inline uint32_t pack(int r, int g, int b, int a) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

[[gnu::always_inline]] inline bool compare(uint32_t func, uint32_t a, uint32_t b) {
  switch (func & 7) {
    case kNever: return false;
    case kAlways: return true;
    case kEqual: return a == b;
    case kNotEqual: return a != b;
    case kLess: return a < b;
    case kLessEqual: return a <= b;
    case kGreater: return a > b;
    default: return a >= b;
  }
}

// All ones for true: the pixel loops select with masks of their pixels' width, which the compiler
// vectorises where it leaves selections between booleans of different widths alone.
inline uint32_t mask(bool b) { return 0u - uint32_t(b); }

// A test function as the outcomes it accepts, so that a loop can test with a function known only
// when it runs without branching on it.
struct Outcomes {
  uint32_t less, equal, greater;  // masks
  explicit Outcomes(uint32_t func) {
    constexpr uint8_t kAccepted[8] = {0, 7, 2, 5, 1, 3, 4, 6};  // kNever .. kGreaterEqual: less 1, equal 2, greater 4
    uint32_t accepted = kAccepted[func & 7];
    less = mask(accepted & 1), equal = mask(accepted & 2), greater = mask(accepted & 4);
  }
  [[gnu::always_inline]] uint32_t passes(uint32_t a, uint32_t b) const {
    return (mask(a < b) & less) | (mask(a == b) & equal) | (mask(a > b) & greater);
  }
};

// ---- Frame buffer pixels --------------------------------------------------------------------------

inline uint32_t readPixel(const RasterSetup& r, const uint8_t* p) {
  if (r.format == 3) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return fromFormat(uint32_t(r.format), v);
}

inline uint16_t encode16(int format, uint32_t c, int dither) {
  int cr = channel(c, 0), cg = channel(c, 1), cb = channel(c, 2), ca = channel(c, 3);
  if (dither) cr = clamp255(cr + dither), cg = clamp255(cg + dither), cb = clamp255(cb + dither);
  switch (format) {
    case 0: return uint16_t(cr >> 3 | (cg >> 2) << 5 | (cb >> 3) << 11);
    case 1: return uint16_t(cr >> 3 | (cg >> 3) << 5 | (cb >> 3) << 10 | (ca >> 7) << 15);
    default: return uint16_t(cr >> 4 | (cg >> 4) << 4 | (cb >> 4) << 8 | (ca >> 4) << 12);
  }
}

// Stores colour c; the bits set in keep (0xAABBGGRR) stay as they are in the buffer. Dithering
// applies to the new colour only, so kept bits of a 16-bit pixel never change.
inline void writePixel(const RasterSetup& r, uint8_t* p, uint32_t c, int x, int y, uint32_t keep = 0) {
  if (r.format == 3) {
    if (keep) {
      uint32_t old;
      std::memcpy(&old, p, 4);
      c = (c & ~keep) | (old & keep);
    }
    std::memcpy(p, &c, 4);
    return;
  }
  int dither = r.dither && !r.clear ? r.ditherMatrix[(y & 3) * 4 + (x & 3)] : 0;
  uint16_t v = encode16(r.format, c, dither);
  if (keep) {
    uint16_t old, keepBits = encode16(r.format, keep, 0);
    std::memcpy(&old, p, 2);
    v = uint16_t((v & ~keepBits) | (old & keepBits));
  }
  std::memcpy(p, &v, 2);
}

// ---- Stencil, blending, logic op ------------------------------------------------------------------

int stencilStep(int format) { return format == 3 ? 1 : (format == 2 ? 17 : 255); }

int stencilOp(const RasterSetup& r, uint32_t op, int value) {
  int step = stencilStep(r.format);
  switch (op) {
    case kKeep: return value;
    case kZero: return 0;
    case kReplace: return int(r.stencilRef);
    case kInvert: return 255 - value;
    case kIncrement: return std::min(value + step, 255);
    case kDecrement: return std::max(value - step, 0);
    default: return value;
  }
}

int blendFactor(uint32_t code, int i, uint32_t other, int srcA, int dstA, uint32_t fixed) {
  switch (code) {
    case kOtherColour: return channel(other, i);
    case kOneMinusOtherColour: return 255 - channel(other, i);
    case kSourceAlpha: return srcA;
    case kOneMinusSourceAlpha: return 255 - srcA;
    case kDestinationAlpha: return dstA;
    case kOneMinusDestinationAlpha: return 255 - dstA;
    case kDoubleSourceAlpha: return std::min(2 * srcA, 255);
    case kOneMinusDoubleSourceAlpha: return std::max(255 - 2 * srcA, 0);
    case kDoubleDestinationAlpha: return std::min(2 * dstA, 255);
    case kOneMinusDoubleDestinationAlpha: return std::max(255 - 2 * dstA, 0);
    default: return channel(fixed, i);
  }
}

// The usual blend: source alpha and one minus source alpha, for every source alpha alike, each
// channel div255(s * a + d * (255 - a) + 127). Red and blue share one 32-bit product in lanes of 16
// bits: a lane's sum stays below 65408 through the division's steps, so lanes never carry into each
// other, and a run needs a third of the multiplications.
inline uint32_t blendSourceAlpha(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24, inv = 255 - a;
  uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * inv + 0x007F007Fu;
  uint32_t g = ((src >> 8) & 255) * a + ((dst >> 8) & 255) * inv + 127;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  return rb | uint32_t(div255(int(g))) << 8 | a << 24;
}

// blendSourceAlpha over a run, four pixels at a time in lanes of 16 bits, where the multiplications
// are the vector unit's own (a 32-bit product is not, on the base x86-64 instruction set).
void blendSourceAlphaRun(const uint32_t* src, const uint32_t* dst, int n, uint32_t* out) {
  using Pixels = uint32_t __attribute__((vector_size(16)));
  using Lanes = uint16_t __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pixels s, d;
    std::memcpy(&s, src + i, sizeof s);
    Pixels a32 = s >> 24;
    // Pictures are mostly opaque or clear in stretches: four opaque pixels blend to themselves.
    uint64_t alphas[2];
    std::memcpy(alphas, &a32, sizeof alphas);
    if ((alphas[0] & alphas[1]) == 0x000000FF000000FFu) {
      std::memcpy(out + i, &s, sizeof s);
      continue;
    }
    std::memcpy(&d, dst + i, sizeof d);
    Lanes a = Lanes(a32 | a32 << 16), inv = 255 - a;
    Lanes rb = Lanes(s & 0x00FF00FFu) * a + Lanes(d & 0x00FF00FFu) * inv + 127;
    Lanes g = Lanes((s >> 8) & 0x00FF00FFu) * a + Lanes((d >> 8) & 0x00FF00FFu) * inv + 127;
    rb = (rb + 1 + (rb >> 8)) >> 8;
    g = (g + 1 + (g >> 8)) >> 8;
    Pixels blended = Pixels(rb) | ((Pixels(g) << 8) & 0x0000FF00u) | (s & 0xFF000000u);
    std::memcpy(out + i, &blended, sizeof blended);
  }
  for (; i < n; i++) out[i] = blendSourceAlpha(src[i], dst[i]);
}

// Source alpha plus (Subtract false) or minus (true) a fixed white destination factor: the
// destination's share d * 255 divides out exactly, so each channel is min(255, d + mul8(s, a)) or
// max(0, mul8(s, a) - d), as the general blend finds it; alpha is the source's.
template <bool Subtract>
inline uint32_t blendWhite(uint32_t src, uint32_t dst) {
  int a = channel(src, 3), out[3];
  for (int i = 0; i < 3; i++) {
    int m = mul8(channel(src, i), a), d = channel(dst, i);
    out[i] = Subtract ? std::max(m - d, 0) : std::min(m + d, 255);
  }
  return pack(out[0], out[1], out[2], a);
}

// blendWhite over a run, four pixels at a time in lanes of 16 bits (as blendSourceAlphaRun).
template <bool Subtract>
void blendWhiteRun(const uint32_t* src, const uint32_t* dst, int n, uint32_t* out) {
  using Pixels = uint32_t __attribute__((vector_size(16)));
  using Unsigned = uint16_t __attribute__((vector_size(16)));  // the products, up to 65152
  using Lanes = int16_t __attribute__((vector_size(16)));      // the sums, -255 to 510
  auto channels = [](Lanes m, Lanes d) {
    Lanes v = Subtract ? m - d : m + d;
    Lanes low = v < 0, high = v > 255;  // all ones where true
    return (v & ~low & ~high) | (255 & high);
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pixels s, d;
    std::memcpy(&s, src + i, sizeof s);
    std::memcpy(&d, dst + i, sizeof d);
    Pixels a32 = s >> 24;
    Unsigned a = Unsigned(a32 | a32 << 16);
    Unsigned rb = Unsigned(s & 0x00FF00FFu) * a + 127, g = Unsigned((s >> 8) & 0x00FF00FFu) * a + 127;
    rb = (rb + 1 + (rb >> 8)) >> 8, g = (g + 1 + (g >> 8)) >> 8;
    Lanes outRb = channels(Lanes(rb), Lanes(d & 0x00FF00FFu));
    Lanes outG = channels(Lanes(g), Lanes((d >> 8) & 0x00FF00FFu));
    Pixels blended = Pixels(outRb) | ((Pixels(outG) << 8) & 0x0000FF00u) | (s & 0xFF000000u);
    std::memcpy(out + i, &blended, sizeof blended);
  }
  for (; i < n; i++) out[i] = blendWhite<Subtract>(src[i], dst[i]);
}

// The same with an opaque source taken as it is, which blendSourceAlpha gives too.
inline uint32_t sourceAlphaBlend(uint32_t src, uint32_t dst) {
  return channel(src, 3) == 255 ? src : blendSourceAlpha(src, dst);
}

uint32_t blendColours(const RasterSetup& r, uint32_t src, uint32_t dst) {
  if (r.alphaBlend) return sourceAlphaBlend(src, dst);
  int srcA = channel(src, 3), dstA = channel(dst, 3);
  int out[3];
  for (int i = 0; i < 3; i++) {
    int s = channel(src, i), d = channel(dst, i);
    int v;
    switch (r.blendEq) {
      case kMin: v = std::min(s, d); break;
      case kMax: v = std::max(s, d); break;
      case kAbs: v = std::abs(s - d); break;
      default: {
        int fs = blendFactor(r.blendSrc, i, dst, srcA, dstA, r.fixA);
        int fd = blendFactor(r.blendDst, i, src, srcA, dstA, r.fixB);
        int a = s * fs, b = d * fd;
        int sum = r.blendEq == kSubtract ? a - b : (r.blendEq == kReverseSubtract ? b - a : a + b);
        v = sum <= 0 ? 0 : (sum + 127) / 255;
        break;
      }
    }
    out[i] = clamp255(v);
  }
  return pack(out[0], out[1], out[2], srcA);
}

uint32_t logicOp(uint32_t op, uint32_t s, uint32_t d) {
  switch (op & 15) {
    case 0: return 0;
    case 1: return s & d;
    case 2: return s & ~d;
    case 3: return s;
    case 4: return ~s & d;
    case 5: return d;
    case 6: return s ^ d;
    case 7: return s | d;
    case 8: return ~(s | d);
    case 9: return ~(s ^ d);
    case 10: return ~d;
    case 11: return s | ~d;
    case 12: return ~s;
    case 13: return ~s | d;
    case 14: return ~(s & d);
    default: return 0xFFFFFFFFu;
  }
}

// ---- The fragment ----------------------------------------------------------------------------------

void clearFragment(const RasterSetup& r, int x, int y, int z, uint32_t colour) {
  uint8_t* p = r.colour + (size_t(y) * r.stride + x) * (r.format == 3 ? 4 : 2);
  if (r.clearFlags & (clear::kColour | clear::kStencil)) {
    uint32_t keep = (r.clearFlags & clear::kColour ? 0 : 0x00FFFFFFu) | (r.clearFlags & clear::kStencil ? 0 : 0xFF000000u);
    writePixel(r, p, colour, x, y, keep);
  }
  if (r.clearFlags & clear::kDepth) r.depth[size_t(y) * r.depthStride + x] = uint16_t(z);
}

// The tests, blending and write of one fragment of colour src (after texturing and fog).
void writeFragment(const RasterSetup& r, int x, int y, int z, uint32_t src) {
  if (r.clear) return clearFragment(r, x, y, z, src);
  if (!r.through && (uint32_t(z) < r.minDepth || uint32_t(z) > r.maxDepth)) return;
  if (r.plain) {
    uint8_t* p = r.colour + (size_t(y) * r.stride + x) * (r.format == 3 ? 4 : 2);
    writePixel(r, p, r.blend ? blendColours(r, src, readPixel(r, p)) : src, x, y);
    return;
  }
  if (r.alphaTest && !compare(r.alphaFunc, channel(src, 3) & r.alphaMask, r.alphaRef & r.alphaMask)) return;
  if (r.colourTest) {
    bool same = (src & r.colourMask) == (r.colourRef & r.colourMask);
    uint32_t f = r.colourFunc & 3;
    if (f == 0 || (f == 2 && !same) || (f == 3 && same)) return;
  }
  uint8_t* p = r.colour + (size_t(y) * r.stride + x) * (r.format == 3 ? 4 : 2);
  if (!r.stencilTest && !r.blend && !r.logic && r.writeMask == 0) {
    // Nothing reads the buffer's colour: only the depth test remains.
    if (r.depthTest) {
      uint16_t* zp = r.depth + size_t(y) * r.depthStride + x;
      if (!compare(r.depthFunc, uint32_t(z), *zp)) return;
      if (r.depthWrite) *zp = uint16_t(z);
    }
    writePixel(r, p, src, x, y);
    return;
  }
  uint32_t dst = readPixel(r, p);
  int stencil = r.format == 0 ? 0 : channel(dst, 3);
  auto writeStencil = [&](uint32_t op) {
    if (r.format == 0) return;
    writePixel(r, p, uint32_t(stencilOp(r, op, stencil)) << 24, x, y, 0x00FFFFFFu | (r.writeMask & 0xFF000000u));
  };
  if (r.stencilTest && !compare(r.stencilFunc, r.stencilRef & r.stencilMask, uint32_t(stencil) & r.stencilMask)) {
    writeStencil(r.stencilFail);
    return;
  }
  uint16_t* zp = r.depth ? r.depth + size_t(y) * r.depthStride + x : nullptr;
  if (r.depthTest) {
    if (!compare(r.depthFunc, uint32_t(z), *zp)) {
      if (r.stencilTest) writeStencil(r.stencilDepthFail);
      return;
    }
    if (r.depthWrite) *zp = uint16_t(z);
  }
  uint32_t out = r.blend ? blendColours(r, src, dst) : src;
  if (r.stencilTest) out = (out & 0x00FFFFFFu) | uint32_t(stencilOp(r, r.stencilPass, stencil)) << 24;
  if (r.logic) out = (logicOp(r.logicOp, out, dst) & 0x00FFFFFFu) | (out & 0xFF000000u);
  writePixel(r, p, out, x, y, r.writeMask);
}

// The texture function: vertex colour c with texel tex. Inlined into the pixel loops, where its
// choices are the same for every fragment of a primitive and so predicted.
[[gnu::always_inline]] inline uint32_t textureFunction(const RasterSetup& r, const int c[4], uint32_t tex) {
  int cr = c[0], cg = c[1], cb = c[2], ca = c[3];
  int tr = channel(tex, 0), tg = channel(tex, 1), tb = channel(tex, 2), ta = channel(tex, 3);
  switch (r.texFunction) {
    case kTexModulate:
      cr = mul8(cr, tr), cg = mul8(cg, tg), cb = mul8(cb, tb);
      if (r.texAlpha) ca = mul8(ca, ta);
      break;
    case kTexDecal:
      if (r.texAlpha) {
        cr = div255(cr * (255 - ta) + tr * ta + 127);
        cg = div255(cg * (255 - ta) + tg * ta + 127);
        cb = div255(cb * (255 - ta) + tb * ta + 127);
      } else {
        cr = tr, cg = tg, cb = tb;
      }
      break;
    case kTexBlend: {
      uint32_t e = r.envColour;
      cr = div255(cr * (255 - tr) + channel(e, 0) * tr + 127);
      cg = div255(cg * (255 - tg) + channel(e, 1) * tg + 127);
      cb = div255(cb * (255 - tb) + channel(e, 2) * tb + 127);
      if (r.texAlpha) ca = mul8(ca, ta);
      break;
    }
    case kTexReplace:
      cr = tr, cg = tg, cb = tb;
      if (r.texAlpha) ca = ta;
      break;
    default:
      cr = std::min(cr + tr, 255), cg = std::min(cg + tg, 255), cb = std::min(cb + tb, 255);
      if (r.texAlpha) ca = mul8(ca, ta);
      break;
  }
  if (r.texDouble) cr = std::min(cr * 2, 255), cg = std::min(cg * 2, 255), cb = std::min(cb * 2, 255);
  return pack(cr, cg, cb, ca);
}

// Modulation of a run of texels by one vertex colour, as textureFunction finds it: each channel
// mul8(c, t), alpha too where the texture's alpha counts, else the vertex's. Four texels at a time in
// lanes of 16 bits, where every product with its rounding stays below 65153.
void modulateRun(bool texAlpha, const int c[4], uint32_t* run, int n) {
  using Pixels = uint32_t __attribute__((vector_size(16)));
  using Lanes = uint16_t __attribute__((vector_size(16)));
  const uint32_t alpha = texAlpha ? 0 : uint32_t(c[3]) << 24, keep = texAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
  const Pixels rbColour = Pixels{} + (uint32_t(c[0]) | uint32_t(c[2]) << 16);
  const Pixels gaColour = Pixels{} + (uint32_t(c[1]) | uint32_t(c[3]) << 16);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pixels t;
    std::memcpy(&t, run + i, sizeof t);
    Lanes rb = Lanes(t & 0x00FF00FFu) * Lanes(rbColour) + 127, ga = Lanes((t >> 8) & 0x00FF00FFu) * Lanes(gaColour) + 127;
    rb = (rb + 1 + (rb >> 8)) >> 8, ga = (ga + 1 + (ga >> 8)) >> 8;
    Pixels out = ((Pixels(rb) | Pixels(ga) << 8) & keep) | alpha;
    std::memcpy(run + i, &out, sizeof out);
  }
  for (; i < n; i++) {
    uint32_t t = run[i];
    uint32_t a = texAlpha ? uint32_t(mul8(c[3], channel(t, 3))) : uint32_t(c[3]);
    run[i] = pack(mul8(c[0], channel(t, 0)), mul8(c[1], channel(t, 1)), mul8(c[2], channel(t, 2)), int(a));
  }
}

// The texture function over a run of texels with one vertex colour. Modulating by white keeps the
// texel's colour (mul8(255, t) is t); only alpha may change.
void textureRun(const RasterSetup& r, const int c[4], uint32_t* run, int n) {
  const bool modulate = r.texFunction == kTexModulate && !r.texDouble;
  bool white = modulate && c[0] == 255 && c[1] == 255 && c[2] == 255;
  if (modulate && !white) {
    modulateRun(r.texAlpha, c, run, n);
  } else if (!white) {
    for (int i = 0; i < n; i++) run[i] = textureFunction(r, c, run[i]);
  } else if (!r.texAlpha) {
    for (int i = 0; i < n; i++) run[i] = (run[i] & 0x00FFFFFFu) | uint32_t(c[3]) << 24;
  } else if (c[3] != 255) {
    for (int i = 0; i < n; i++) run[i] = (run[i] & 0x00FFFFFFu) | uint32_t(mul8(c[3], int(run[i] >> 24))) << 24;
  }
}

// Texturing, secondary colour and fog of a fragment with vertex colour c.
// The texel is used when the primitive is textured.
[[gnu::always_inline]] inline uint32_t shadeTexel(const RasterSetup& r, const int c[4], const int sc[3], uint32_t texel,
                                                  float fog) {
  uint32_t out = pack(c[0], c[1], c[2], c[3]);
  if (r.textured && !r.clear) out = textureFunction(r, c, texel);
  if (r.secondary && !r.clear) {
    out = pack(std::min(channel(out, 0) + sc[0], 255), std::min(channel(out, 1) + sc[1], 255),
               std::min(channel(out, 2) + sc[2], 255), channel(out, 3));
  }
  if (r.fog && !r.clear) {
    int f = int(std::clamp(fog, 0.0f, 1.0f) * 255.0f + 0.5f);
    uint32_t fc = r.fogColour;
    out = pack(div255(channel(out, 0) * f + channel(fc, 0) * (255 - f) + 127),
               div255(channel(out, 1) * f + channel(fc, 1) * (255 - f) + 127),
               div255(channel(out, 2) * f + channel(fc, 2) * (255 - f) + 127), channel(out, 3));
  }
  return out;
}

[[gnu::always_inline]] inline uint32_t shade(const RasterSetup& r, const int c[4], const int sc[3], float s, float t, float lod, float fog) {
  uint32_t texel = 0;
  if (r.textured && !r.clear) texel = r.sample ? r.sample(r.texture, s, t) : sampleTexture(r.texture, s, t, lod);
  return shadeTexel(r, c, sc, texel, fog);
}

// The texel columns of a sprite's rows in 16.16 fixed point: pixel x samples s(x) = sa + (x + 0.5 -
// ax) * ds, so the first pixel centre's column and the step are the same on every row.
struct RowColumns {
  int64_t u, du;
};
RowColumns rowColumns(const TextureSetup& t, float sa, float ax, float ds, int minX) {
  double w = double(t.level[0].width);
  return {std::llround(std::clamp((double(sa) + (double(minX) + 0.5 - ax) * ds) * w, -1e12, 1e12) * 65536.0),
          std::llround(std::clamp(double(ds) * w, -1e6, 1e6) * 65536.0)};
}

// Nearest texels of one sprite row at texture coordinate tc.
void fetchRow(const TextureSetup& t, RowColumns columns, float tc, int n, uint32_t* out) {
  const TextureLevel& l = t.level[0];
  int y = wrap(int(std::floor(tc * float(l.height))), l.height, t.clampV);
  const int64_t u = columns.u, du = columns.du;
  auto column = [&](int i) { return wrap(int((u + du * i) >> 16), l.width, t.clampU); };
  if (!t.swizzled && t.format == kTex8888) {
    const uint8_t* row = l.data + size_t(y) * l.bufferWidth * 4;
    for (int i = 0; i < n; i++) std::memcpy(&out[i], row + 4 * column(i), 4);
  } else if (!t.swizzled && t.format == kTexT4 && !(l.bufferWidth & 1)) {
    const uint8_t* row = l.data + size_t(y) * l.bufferWidth / 2;
    for (int i = 0; i < n; i++) {
      int x = column(i);
      out[i] = t.palette[(row[x >> 1] >> ((x & 1) * 4)) & 15];
    }
  } else if (!t.swizzled && t.format == kTexT8) {
    const uint8_t* row = l.data + size_t(y) * l.bufferWidth;
    // One texel to a pixel within the image, as most pictures are drawn: the columns need no wrap.
    const int64_t x0 = u >> 16;
    if (du == 65536 && x0 >= 0 && x0 + n <= l.width) {
      row += x0;
      for (int i = 0; i < n; i++) out[i] = t.palette[row[i]];
    } else {
      for (int i = 0; i < n; i++) out[i] = t.palette[row[column(i)]];
    }
  } else {
    for (int i = 0; i < n; i++) out[i] = fetchTexel(t, l, column(i), y);
  }
}

// True when a sprite maps one texel to one pixel with texel centres on pixel centres: the linear
// filter then returns the texels themselves, so the sprite may be sampled as nearest.
bool texelAligned(const RasterSetup& r, const ScreenVertex& a, float sa, float ta, float ds, float dt, int minX, int minY) {
  const TextureSetup& t = r.texture;
  if (t.levels > 1 && (t.minFilter & 4)) return false;
  const TextureLevel& l = t.level[0];
  float w = float(l.width), h = float(l.height);
  float u = (sa + (float(minX) + 0.5f - a.x) * ds) * w, v = (ta + (float(minY) + 0.5f - a.y) * dt) * h;
  return std::fabs(ds * w) == 1.0f && std::fabs(dt * h) == 1.0f && u - std::floor(u) == 0.5f && v - std::floor(v) == 0.5f;
}

// Samples a run of through-mode coordinates (s + ds i, t + dt i) as a row of texels when their
// centres fall on its pixel centres, one texel to a pixel along one row of texels: both filters then
// give the texels themselves. The coordinates scale by the level's size exactly; below 2^22 texels
// every coordinate of the run is exact too, so the test holds for each fragment. False when they
// do not.
bool sampleAlignedRow(const RasterSetup& r, float s, float ds, float t, float dt, const uint8_t* live, int n,
                      uint32_t* out) {
  const TextureLevel& l = r.texture.level[0];
  float u = s * float(l.width), du = ds * float(l.width), v = t * float(l.height);
  float column = std::floor(u), row = std::floor(v);
  if (!(dt == 0 && (du == 1.0f || du == -1.0f) && u - column == 0.5f && v - row == 0.5f &&
        std::fabs(u) + float(n) < 4194304.0f && std::fabs(v) < 4194304.0f)) {
    return false;
  }
  r.sampleRow(r.texture, int(column), int(du), int(row), live, n, out);
  return true;
}

// Writes a run of fragments with their own depths one by one through the whole pipeline.
void writeFragments(const RasterSetup& r, int x0, int y, const int* z, const uint32_t* src, int n) {
  for (int i = 0; i < n; i++) writeFragment(r, x0 + i, y, z[i], src[i]);
}

// Runs on a 32-bit buffer without stencil or colour tests or logic op: writeFragment's steps with
// its choices made once per primitive (DepthFunc -1: no depth test; Blend 0: none, 1: source alpha,
// 2: any other, 3 and 4: source alpha plus and minus a fixed white; Masked: the write mask keeps
// some of the buffer's bits). Depths are those toDepth
// gives, so in through mode they always lie in the range the test accepts.
template <bool AlphaTest, int DepthFunc, int Blend, bool Masked>
void writeSpan32(const RasterSetup& r, int x0, int y, const int* z, const uint32_t* src, int n) {
  uint32_t* dst = reinterpret_cast<uint32_t*>(r.colour) + size_t(y) * r.stride + x0;
  uint32_t keep = Masked ? r.writeMask : 0;
  auto merge = [keep](uint32_t s, uint32_t old) { return Masked ? (s & ~keep) | (old & keep) : s; };
  uint16_t* zp = DepthFunc >= 0 ? r.depth + size_t(y) * r.depthStride + x0 : nullptr;
  uint32_t lo = r.through ? 0 : r.minDepth, hi = r.through ? 0xFFFF : r.maxDepth;
  auto depthPasses = [](uint32_t a, uint32_t b) { return DepthFunc < 0 || compare(uint32_t(DepthFunc), a, b); };
  const uint32_t alphaRef = r.alphaRef & r.alphaMask, alphaMask = r.alphaMask;
  if constexpr (Blend != 2) {
    // Every pixel and depth is written back, changed or not, and the tests' functions are fixed for
    // the loop or taken as the outcomes they accept, so nothing branches on the data (which is hard
    // to predict) and the compiler vectorises the loop; an opaque source blends to itself.
    const Outcomes alphaFunc(AlphaTest ? r.alphaFunc : uint32_t(kAlways));
    const uint32_t write = mask(DepthFunc >= 0 && r.depthWrite);
    uint32_t blended[Blend ? 1024 : 1];
    if constexpr (Blend == 1) blendSourceAlphaRun(src, dst, n, blended);
    if constexpr (Blend >= 3) blendWhiteRun<Blend == 4>(src, dst, n, blended);
    for (int i = 0; i < n; i++) {
      uint32_t d = uint32_t(z[i]), s = src[i], old = dst[i];
      uint32_t ok = mask(d >= lo) & mask(d <= hi);
      if constexpr (AlphaTest) ok &= alphaFunc.passes((s >> 24) & alphaMask, alphaRef);
      if constexpr (DepthFunc >= 0) {
        uint32_t oldZ = zp[i];
        ok &= mask(depthPasses(d, oldZ));
        zp[i] = uint16_t((d & ok & write) | (oldZ & ~(ok & write)));
      }
      if constexpr (Blend != 0) s = blended[i];
      dst[i] = (merge(s, old) & ok) | (old & ~ok);
    }
    return;
  }
  for (int i = 0; i < n; i++) {
    uint32_t d = uint32_t(z[i]), s = src[i];
    if (d < lo || d > hi) continue;
    if (AlphaTest && !compare(r.alphaFunc, (s >> 24) & alphaMask, alphaRef)) continue;
    if constexpr (DepthFunc >= 0) {
      if (!depthPasses(d, zp[i])) continue;
      if (r.depthWrite) zp[i] = uint16_t(d);
    }
    dst[i] = merge(blendColours(r, s, dst[i]), dst[i]);
  }
}

template <bool AlphaTest, int DepthFunc, bool Masked>
SpanWriter span32(int blend) {
  switch (blend) {
    case 0: return writeSpan32<AlphaTest, DepthFunc, 0, Masked>;
    case 1: return writeSpan32<AlphaTest, DepthFunc, 1, Masked>;
    case 3: return writeSpan32<AlphaTest, DepthFunc, 3, Masked>;
    case 4: return writeSpan32<AlphaTest, DepthFunc, 4, Masked>;
    default: return writeSpan32<AlphaTest, DepthFunc, 2, Masked>;
  }
}

template <bool AlphaTest, bool Masked>
SpanWriter span32(int depthFunc, int blend) {
  switch (depthFunc) {
    case kNever: return span32<AlphaTest, kNever, Masked>(blend);
    case kAlways: return span32<AlphaTest, kAlways, Masked>(blend);
    case kEqual: return span32<AlphaTest, kEqual, Masked>(blend);
    case kNotEqual: return span32<AlphaTest, kNotEqual, Masked>(blend);
    case kLess: return span32<AlphaTest, kLess, Masked>(blend);
    case kLessEqual: return span32<AlphaTest, kLessEqual, Masked>(blend);
    case kGreater: return span32<AlphaTest, kGreater, Masked>(blend);
    case kGreaterEqual: return span32<AlphaTest, kGreaterEqual, Masked>(blend);
    default: return span32<AlphaTest, -1, Masked>(blend);
  }
}

template <bool Masked>
SpanWriter span32(bool alphaTest, int depthFunc, int blend) {
  return alphaTest ? span32<true, Masked>(depthFunc, blend) : span32<false, Masked>(depthFunc, blend);
}

// Clear mode on a 32-bit buffer: clearFragment over a run.
void clearSpan32(const RasterSetup& r, int x0, int y, const int* z, const uint32_t* src, int n) {
  if (r.clearFlags & (clear::kColour | clear::kStencil)) {
    uint32_t keep = (r.clearFlags & clear::kColour ? 0 : 0x00FFFFFFu) | (r.clearFlags & clear::kStencil ? 0 : 0xFF000000u);
    uint32_t* dst = reinterpret_cast<uint32_t*>(r.colour) + size_t(y) * r.stride + x0;
    for (int i = 0; i < n; i++) dst[i] = (src[i] & ~keep) | (dst[i] & keep);
  }
  if (r.clearFlags & clear::kDepth) {
    uint16_t* zp = r.depth + size_t(y) * r.depthStride + x0;
    for (int i = 0; i < n; i++) zp[i] = uint16_t(z[i]);
  }
}

// The writer of runs for a primitive's state; without the blend when `blend` is false.
SpanWriter spanWriter(const RasterSetup& r, bool blend) {
  if (r.clear && r.format == 3) return clearSpan32;
  if (r.clear || r.format != 3 || r.stencilTest || r.colourTest || r.logic) return writeFragments;
  int depthFunc = r.depthTest ? int(r.depthFunc) : -1;
  blend = blend && r.blend;
  // The additive glow and its subtracting twin: source alpha against a fixed white.
  bool white = r.blendSrc == kSourceAlpha && r.blendDst >= kFixed && (r.fixB & 0xFFFFFF) == 0xFFFFFF &&
               (r.blendEq == kAdd || r.blendEq == kSubtract);
  int kind = !blend ? 0 : r.alphaBlend ? 1 : white ? (r.blendEq == kAdd ? 3 : 4) : 2;
  return r.writeMask ? span32<true>(r.alphaTest, depthFunc, kind) : span32<false>(r.alphaTest, depthFunc, kind);
}

// Marks the fragments of a run that the depth test lets through now and says whether any is. The
// others would leave no trace in the span writer, so they need no shading.
bool markLive(const RasterSetup& r, int x0, int y, const int* z, int n, uint8_t* live) {
  if (!r.earlyDepth) {
    std::fill(live, live + n, true);
    return true;
  }
  const uint16_t* zp = r.depth + size_t(y) * r.depthStride + x0;
  uint32_t lo = r.through ? 0 : r.minDepth, hi = r.through ? 0xFFFF : r.maxDepth;
  const Outcomes depthFunc(r.depthFunc);
  uint32_t any = 0;
  for (int i = 0; i < n; i++) {
    uint32_t d = uint32_t(z[i]);
    uint32_t ok = mask(d >= lo) & mask(d <= hi) & depthFunc.passes(d, zp[i]);
    live[i] = ok & 1;
    any |= ok;
  }
  return any != 0;
}

inline int toDepth(float z) { return int(std::clamp(z, 0.0f, 65535.0f)); }

// toDepth(z0 + dz * i) for the n fragments of a run. Rounding keeps the sequence monotonic, so when
// both ends lie in the depth range every depth does and none needs clamping.
void runDepths(float z0, float dz, int n, int* out) {
  float last = z0 + dz * float(n - 1);
  if (z0 >= 0.0f && z0 <= 65535.0f && last >= 0.0f && last <= 65535.0f) {
    for (int i = 0; i < n; i++) out[i] = int(z0 + dz * float(i));
  } else {
    for (int i = 0; i < n; i++) out[i] = toDepth(z0 + dz * float(i));
  }
}
inline int toColour(float v) { return clamp255(int(v + 0.5f)); }

// Level of detail from texel area per pixel area (for the minifying filter and mip levels).
float levelOfDetail(const RasterSetup& r, float texelArea, float pixelArea, float w) {
  const TextureSetup& t = r.texture;
  if (t.levelMode == 1) return t.levelBias;
  if (t.levelMode == 2) return std::log2(std::max(std::fabs(w) * t.slope, 1e-20f)) + t.levelBias;
  if (pixelArea <= 0 || texelArea <= 0) return t.levelBias;
  return 0.5f * std::log2(texelArea / pixelArea) + t.levelBias;
}

}  // namespace

namespace {

// The offset in VRAM that a buffer's address registers name: buffers always lie in VRAM.
uint32_t vramOffset(uint32_t low, uint32_t high) { return ((low & 0xFFFFFF) | (high & 0xFF0000) << 8) & (memory::kVramSize - 1); }

}  // namespace

uint32_t colourBufferAddress(const State& s) {
  return memory::kVramBase + vramOffset(s.reg[cmd::kFrameBufferAddress], s.reg[cmd::kFrameBufferWidth]);
}

bool prepareRaster(const State& s, bool through, RasterSetup& r, std::string& error) {
  const uint32_t* g = s.reg;
  uint32_t fbOffset = vramOffset(g[cmd::kFrameBufferAddress], g[cmd::kFrameBufferWidth]);
  uint32_t zOffset = vramOffset(g[cmd::kDepthBufferAddress], g[cmd::kDepthBufferWidth]);
  r.colour = static_cast<uint8_t*>(memory::fromConsole(memory::kVramBase + fbOffset));
  r.depth = static_cast<uint16_t*>(memory::fromConsole(memory::kVramBase + (zOffset & ~1u)));
  r.stride = int(g[cmd::kFrameBufferWidth] & 0x7FC);
  r.depthStride = int(g[cmd::kDepthBufferWidth] & 0x7FC);
  r.format = int(g[cmd::kFrameBufferFormat] & 3);
  r.through = through;
  r.left = int(g[cmd::kScissor1] & 0x3FF), r.top = int((g[cmd::kScissor1] >> 10) & 0x3FF);
  r.right = int(g[cmd::kScissor2] & 0x3FF), r.bottom = int((g[cmd::kScissor2] >> 10) & 0x3FF);
  if (g[cmd::kRegion2] != 0) {
    r.left = std::max(r.left, int(g[cmd::kRegion1] & 0x3FF));
    r.top = std::max(r.top, int((g[cmd::kRegion1] >> 10) & 0x3FF));
    r.right = std::min(r.right, int(g[cmd::kRegion2] & 0x3FF));
    r.bottom = std::min(r.bottom, int((g[cmd::kRegion2] >> 10) & 0x3FF));
  }
  // Rows past the end of VRAM are never written.
  auto lastRow = [&](uint32_t offset, int stride, int bytes) {
    int64_t room = int64_t(memory::kVramSize) - offset - int64_t(r.right + 1) * bytes;
    if (room < 0) return -1;
    return stride == 0 ? 1023 : int(std::min<int64_t>(room / (int64_t(stride) * bytes), 1023));
  };
  r.bottom = std::min(r.bottom, lastRow(fbOffset, r.stride, r.format == 3 ? 4 : 2));
  uint32_t clearMode = g[cmd::kClearMode];
  r.clear = clearMode & 1;
  r.clearFlags = (clearMode >> 8) & 7;
  r.depthTest = !r.clear && (g[cmd::kDepthTestEnable] & 1);
  r.depthWrite = !(g[cmd::kDepthWriteDisable] & 1);
  if (r.depthTest || (r.clear && (r.clearFlags & clear::kDepth))) {
    r.bottom = std::min(r.bottom, lastRow(zOffset, r.depthStride, 2));
  }
  r.gouraud = g[cmd::kShadeMode] & 1;
  r.depthFunc = g[cmd::kDepthTest] & 7;
  r.minDepth = g[cmd::kMinDepth] & 0xFFFF;
  r.maxDepth = g[cmd::kMaxDepth] & 0xFFFF;
  r.alphaFunc = g[cmd::kAlphaTest] & 7;
  r.alphaTest = (g[cmd::kAlphaTestEnable] & 1) && r.alphaFunc != kAlways;  // which lets every fragment through
  r.alphaRef = (g[cmd::kAlphaTest] >> 8) & 0xFF;
  r.alphaMask = (g[cmd::kAlphaTest] >> 16) & 0xFF;
  r.colourTest = g[cmd::kColourTestEnable] & 1;
  r.colourFunc = g[cmd::kColourTest] & 3;
  r.colourRef = g[cmd::kColourReference] & 0xFFFFFF;
  r.colourMask = g[cmd::kColourTestMask] & 0xFFFFFF;
  r.stencilTest = g[cmd::kStencilTestEnable] & 1;
  r.stencilFunc = g[cmd::kStencilTest] & 7;
  r.stencilRef = (g[cmd::kStencilTest] >> 8) & 0xFF;
  r.stencilMask = (g[cmd::kStencilTest] >> 16) & 0xFF;
  r.stencilFail = g[cmd::kStencilOp] & 7;
  r.stencilDepthFail = (g[cmd::kStencilOp] >> 8) & 7;
  r.stencilPass = (g[cmd::kStencilOp] >> 16) & 7;
  r.textured = g[cmd::kTextureEnable] & 1;
  r.fog = !through && (g[cmd::kFogEnable] & 1);
  r.fogColour = g[cmd::kFogColour];
  r.blend = g[cmd::kBlendEnable] & 1;
  r.blendSrc = g[cmd::kBlendMode] & 15;
  r.blendDst = (g[cmd::kBlendMode] >> 4) & 15;
  r.blendEq = (g[cmd::kBlendMode] >> 8) & 7;
  r.fixA = g[cmd::kBlendFixedA];
  r.fixB = g[cmd::kBlendFixedB];
  r.logic = g[cmd::kLogicOpEnable] & 1;
  r.logicOp = g[cmd::kLogicOp] & 15;
  r.writeMask = (g[cmd::kColourMask] & 0xFFFFFF) | (g[cmd::kAlphaMask] & 0xFF) << 24;
  r.dither = (g[cmd::kDitherEnable] & 1) && r.format != 3;
  for (int row = 0; row < 4; row++) {
    for (int col = 0; col < 4; col++) {
      int v = int((g[cmd::kDither0 + row] >> (4 * col)) & 15);
      r.ditherMatrix[row * 4 + col] = int8_t(v >= 8 ? v - 16 : v);
    }
  }
  r.texFunction = g[cmd::kTextureFunction] & 7;
  r.texAlpha = (g[cmd::kTextureFunction] >> 8) & 1;
  r.texDouble = (g[cmd::kTextureFunction] >> 16) & 1;
  r.envColour = g[cmd::kTextureEnvColour];
  r.secondary = !through && (g[cmd::kLightingEnable] & 1) && (g[cmd::kLightMode] & 1);
  r.alphaBlend = r.blendEq == kAdd && r.blendSrc == kSourceAlpha && r.blendDst == kOneMinusSourceAlpha;
  r.plain = !r.alphaTest && !r.colourTest && !r.stencilTest && !r.depthTest && !r.logic && r.writeMask == 0;
  r.writeSpan = spanWriter(r, true);
  r.writeOpaqueSpan = r.alphaBlend ? spanWriter(r, false) : r.writeSpan;
  r.earlyDepth = r.depthTest && r.writeSpan != writeFragments;
  r.nearest = false;
  r.sample = nullptr;
  r.sampleSpan = nullptr;
  r.sampleRow = nullptr;
  if (r.textured && !r.clear) {
    if (!prepareTexture(s, r.texture, error)) return false;
    const TextureSetup& t = r.texture;
    bool mip = t.levels > 1 && (t.minFilter & 4);
    r.nearest = !(t.minFilter & 1) && !t.magFilter && !mip;
    if (!mip && (t.minFilter & 1) == t.magFilter) {
      r.sample = levelZeroSampler(t, t.magFilter);
      r.sampleSpan = levelZeroSpanSampler(t, t.magFilter);
      r.sampleRow = levelZeroRowSampler(t);
    }
  }
  return true;
}

void drawTriangle(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b0, const ScreenVertex& c0) {
  // Positions in 1/16 pixel; the sample point of pixel (x, y) is (16x + 8, 16y + 8).
  if (!std::isfinite(a.x + a.y + b0.x + b0.y + c0.x + c0.y)) return;
  auto fix = [](float v) { return int64_t(std::lrint(std::clamp(v, -16384.0f, 16384.0f) * 16.0f)); };
  int64_t ax = fix(a.x), ay = fix(a.y);
  int64_t bx = fix(b0.x), by = fix(b0.y), cx = fix(c0.x), cy = fix(c0.y);
  int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0) return;
  const ScreenVertex* v[3] = {&a, &b0, &c0};
  if (area < 0) {
    std::swap(bx, cx), std::swap(by, cy), std::swap(v[1], v[2]);
    area = -area;
  }
  int64_t px[3] = {ax, bx, cx}, py[3] = {ay, by, cy};
  int minX = std::max<int>(r.left, int((std::min({ax, bx, cx}) - 8 + 15) >> 4));
  int maxX = std::min<int>(r.right, int((std::max({ax, bx, cx}) - 8) >> 4));
  int minY = std::max<int>(r.top, int((std::min({ay, by, cy}) - 8 + 15) >> 4));
  int maxY = std::min<int>(r.bottom, int((std::max({ay, by, cy}) - 8) >> 4));
  if (minX > maxX || minY > maxY) return;
  // Edge i runs from vertex i+1 to i+2 and is zero on it; positive inside. Edges that are not
  // top or left edges lose their zero values, so a pixel on a shared edge belongs to one triangle.
  int64_t stepX[3], stepY[3], row[3];
  for (int i = 0; i < 3; i++) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    int64_t dx = px[k] - px[j], dy = py[k] - py[j];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    stepX[i] = -dy * 16;
    stepY[i] = dx * 16;
    int64_t sx = int64_t(minX) * 16 + 8, sy = int64_t(minY) * 16 + 8;
    row[i] = dx * (sy - py[j]) - dy * (sx - px[j]) - (topLeft ? 0 : 1);
  }
  double invStep[3];
  for (int i = 0; i < 3; i++) invStep[i] = stepX[i] != 0 ? 1.0 / double(stepX[i]) : 0.0;
  bool flatColour = true;
  for (int i = 1; i < 3; i++) {
    flatColour = flatColour && std::memcmp(v[i]->c, v[0]->c, sizeof v[0]->c) == 0 &&
                 std::memcmp(v[i]->sc, v[0]->sc, sizeof v[0]->sc) == 0;
  }
  // The attributes that vary, as planes over the pixel grid: value at (minX, minY), steps per
  // pixel in x and y. Barycentric weight i is edge i over the area.
  enum { kZ, kR, kG, kB, kA, kSR, kSG, kSB, kFog, kS, kT, kQ, kW, kCount };
  float vals[3][kCount];
  bool perspective = !r.through;
  for (int i = 0; i < 3; i++) {
    float w = perspective ? v[i]->rhw : 1.0f;
    float* o = vals[i];
    o[kZ] = v[i]->z;
    for (int k = 0; k < 4; k++) o[kR + k] = v[i]->c[k];
    for (int k = 0; k < 3; k++) o[kSR + k] = v[i]->sc[k];
    o[kFog] = v[i]->fog;
    o[kS] = v[i]->s * w, o[kT] = v[i]->t * w, o[kQ] = v[i]->q * w, o[kW] = w;
  }
  int used[kCount], nUsed = 0;
  used[nUsed++] = kZ;
  if (!flatColour) {
    for (int k = kR; k <= kA; k++) used[nUsed++] = k;
    if (r.secondary) {
      for (int k = kSR; k <= kSB; k++) used[nUsed++] = k;
    }
  }
  if (r.fog) used[nUsed++] = kFog;
  bool textured = r.textured && !r.clear;
  if (textured) {
    for (int k = kS; k <= kW; k++) used[nUsed++] = k;
  }
  double inv = 1.0 / double(area);
  float base[kCount] = {}, gx[kCount] = {}, gy[kCount] = {};
  for (int u = 0; u < nUsed; u++) {
    int k = used[u];
    // Relative to vertex 0, so a value equal at all three vertices stays exact.
    double d1 = double(vals[1][k]) - vals[0][k], d2 = double(vals[2][k]) - vals[0][k];
    double b = vals[0][k] + (double(row[1]) * d1 + double(row[2]) * d2) * inv;
    base[k] = float(b);
    gx[k] = float((double(stepX[1]) * d1 + double(stepX[2]) * d2) * inv);
    gy[k] = float((double(stepY[1]) * d1 + double(stepY[2]) * d2) * inv);
  }
  float lod = 0;
  if (textured) {
    const TextureLevel& l = r.texture.level[0];
    float u[3], w[3];
    for (int i = 0; i < 3; i++) {
      float qq = v[i]->q != 0 ? v[i]->q : 1.0f;
      u[i] = v[i]->s / qq * float(l.width), w[i] = v[i]->t / qq * float(l.height);
    }
    float texelArea = std::fabs((u[1] - u[0]) * (w[2] - w[0]) - (w[1] - w[0]) * (u[2] - u[0]));
    lod = levelOfDetail(r, texelArea, float(area) / 256.0f, 1.0f / std::max(v[0]->rhw, 1e-20f));
  }
  int c[4], sc[3];
  for (int i = 0; i < 4; i++) c[i] = toColour(v[2]->c[i]);
  for (int i = 0; i < 3; i++) sc[i] = toColour(v[2]->sc[i]);
  uint32_t colours[1024];
  int depths[1024];
  uint8_t live[1024];  // bytes, not bool: the loop marking them vectorises only so
  float spanS[1024], spanT[1024];  // texture coordinates of a run's fragments
  uint32_t texels[1024];
  bool plainColour = !textured && !r.fog && !(r.secondary && !r.clear);
  // One colour over the whole triangle: its runs are written from one row of it, with no shading
  // to save by testing depths first.
  const bool oneColour = plainColour && flatColour;
  SpanWriter writeOneColour = r.writeSpan;
  if (oneColour) {
    std::fill(colours, colours + (maxX - minX + 1), pack(c[0], c[1], c[2], c[3]));
    if (c[3] == 255) writeOneColour = r.writeOpaqueSpan;
  }
  // A flat-coloured textured triangle in through mode without fog or secondary colour (a 2D
  // picture): q is 1 everywhere, so the texels are sampled at s and t as they are, without the
  // general shading.
  bool throughTexels = textured && r.through && !r.fog && !r.secondary && flatColour && base[kQ] == 1.0f &&
                       gx[kQ] == 0 && gy[kQ] == 0;
  // One vertex colour over the texels, nothing added after them: the texture function runs over
  // the whole run at once.
  const bool flatTexels = textured && !r.fog && !r.secondary && flatColour;
  // In through mode without a depth test or clear, depths are only ever checked against the whole
  // range, which every depth passes: the runs' depths need not be found.
  const bool needDepths = !r.through || r.depthTest || r.clear;
  if (!needDepths) std::fill(depths, depths + (maxX - minX + 1), 0);
  for (int y = minY; y <= maxY; y++) {
    // The run of pixels inside all three edges: edge i is e + sx * k at pixel minX + k. The
    // quotient is estimated in floating point and corrected exactly.
    int64_t first = minX, last = maxX;
    for (int i = 0; i < 3; i++) {
      int64_t e = row[i], sx = stepX[i];
      if (sx > 0) {
        if (e < 0) {
          int64_t k = int64_t(double(-e) * invStep[i]);
          while (e + sx * k < 0) k++;
          while (k > 0 && e + sx * (k - 1) >= 0) k--;
          first = std::max(first, minX + k);
        }
      } else if (sx < 0) {
        if (e < 0) {
          last = minX - 1;
        } else {
          int64_t k = int64_t(double(e) * -invStep[i]);
          while (e + sx * k < 0) k--;
          while (e + sx * (k + 1) >= 0) k++;
          last = std::min(last, minX + k);
        }
      } else if (e < 0) {
        last = minX - 1;
      }
    }
    float dy = float(y - minY);
    if (first <= last) {
      int n = int(last - first + 1);
      float at[kCount];
      float dx = float(first - minX);
      for (int u = 0; u < nUsed; u++) at[used[u]] = base[used[u]] + gy[used[u]] * dy + gx[used[u]] * dx;
      if (needDepths) runDepths(at[kZ], gx[kZ], n, depths);
      if (oneColour) {
        writeOneColour(r, int(first), y, depths, colours, n);
        row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2];
        continue;
      }
      if (!markLive(r, int(first), y, depths, n, live)) {
        row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2];
        continue;
      }
      // The run's texels first, sampled in one pass from their coordinates.
      if (textured) {
        if (throughTexels) {
          for (int i = 0; i < n; i++) spanS[i] = at[kS] + gx[kS] * float(i), spanT[i] = at[kT] + gx[kT] * float(i);
        } else {
          // The divisor chosen first and divided by once: a loop without a division under a
          // condition vectorises.
          for (int i = 0; i < n; i++) {
            float fx = float(i);
            float qq = at[kQ] + gx[kQ] * fx, w = at[kW] + gx[kW] * fx;
            float d = 1.0f / (qq != 0 ? qq : (w != 0 ? w : 1.0f));
            spanS[i] = (at[kS] + gx[kS] * fx) * d, spanT[i] = (at[kT] + gx[kT] * fx) * d;
          }
        }
        if (r.sampleSpan) {
          if (!(throughTexels && sampleAlignedRow(r, at[kS], gx[kS], at[kT], gx[kT], live, n, texels)))
            r.sampleSpan(r.texture, spanS, spanT, live, n, texels);
        } else {
          for (int i = 0; i < n; i++) texels[i] = live[i] ? sampleTexture(r.texture, spanS[i], spanT[i], lod) : 0;
        }
      }
      if (flatTexels) {
        textureRun(r, c, texels, n);
        r.writeSpan(r, int(first), y, depths, texels, n);
        row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2];
        continue;
      }
      for (int i = 0; i < n; i++) {
        if (!live[i]) continue;
        float fx = float(i);
        auto value = [&](int k) { return at[k] + gx[k] * fx; };
        if (!flatColour) {
          for (int k = 0; k < 4; k++) c[k] = toColour(value(kR + k));
          if (r.secondary) {
            for (int k = 0; k < 3; k++) sc[k] = toColour(value(kSR + k));
          }
        }
        colours[i] = plainColour ? pack(c[0], c[1], c[2], c[3]) : shadeTexel(r, c, sc, textured ? texels[i] : 0, r.fog ? value(kFog) : 1.0f);
      }
      r.writeSpan(r, int(first), y, depths, colours, n);
    }
    row[0] += stepY[0], row[1] += stepY[1], row[2] += stepY[2];
  }
}

bool spritePixels(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b, int& minX, int& minY, int& maxX,
                  int& maxY) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  auto pixel = [](float v) { return int(std::ceil(std::clamp(v, -16384.0f, 16384.0f) - 0.5f)); };
  minX = std::max(r.left, pixel(x0)), maxX = std::min(r.right, pixel(x1) - 1);
  minY = std::max(r.top, pixel(y0)), maxY = std::min(r.bottom, pixel(y1) - 1);
  return minX <= maxX && minY <= maxY && a.x != b.x && a.y != b.y;
}

void drawSprite(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b) {
  int minX, minY, maxX, maxY;
  if (!spritePixels(r, a, b, minX, minY, maxX, maxY)) return;
  float qa = a.q != 0 ? a.q : 1.0f, qb = b.q != 0 ? b.q : 1.0f;
  float sa = a.s / qa, ta = a.t / qa;
  float ds = (b.s / qb - sa) / (b.x - a.x), dt = (b.t / qb - ta) / (b.y - a.y);
  float lod = 0;
  if (r.textured) {
    const TextureLevel& l = r.texture.level[0];
    float texelArea = std::fabs(ds * float(l.width) * dt * float(l.height));
    lod = levelOfDetail(r, texelArea, 1.0f, b.rhw != 0 ? 1.0f / b.rhw : 1.0f);
  }
  int c[4], sc[3];
  for (int i = 0; i < 4; i++) c[i] = toColour(b.c[i]);
  for (int i = 0; i < 3; i++) sc[i] = toColour(b.sc[i]);
  int z = toDepth(b.z);
  // Rows are textured and written in runs; fog and secondary colour take the per-fragment path.
  bool rows = !r.fog && !r.secondary && (!r.textured || r.clear || r.nearest || texelAligned(r, a, sa, ta, ds, dt, minX, minY));
  uint32_t run[1024];
  int n = maxX - minX + 1, depths[1024];
  std::fill(depths, depths + n, z);
  const RowColumns columns = rows && r.textured && !r.clear ? rowColumns(r.texture, sa, a.x, ds, minX) : RowColumns{};
  for (int y = minY; y <= maxY; y++) {
    SpanWriter write = r.writeSpan;
    float tt = ta + (float(y) + 0.5f - a.y) * dt;
    if (!rows) {
      for (int x = minX; x <= maxX; x++) {
        float ss = sa + (float(x) + 0.5f - a.x) * ds;
        run[x - minX] = shade(r, c, sc, ss, tt, lod, b.fog);
      }
    } else if (r.textured && !r.clear) {
      fetchRow(r.texture, columns, tt, n, run);
      textureRun(r, c, run, n);
    } else {
      std::fill(run, run + n, pack(c[0], c[1], c[2], c[3]));
      if (c[3] == 255 && !r.clear) write = r.writeOpaqueSpan;
    }
    write(r, minX, y, depths, run, n);
  }
}

void drawLine(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double steps = std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
  if (steps == 0) return;
  // Only the steps inside the clip rectangle (one pixel wider) are walked, however long the line.
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    return t0 <= t1;
  };
  if (!clip(-dx, a.x - (r.left - 1)) || !clip(dx, (r.right + 2) - a.x) || !clip(-dy, a.y - (r.top - 1)) ||
      !clip(dy, (r.bottom + 2) - a.y)) {
    return;
  }
  int64_t first = int64_t(std::floor(t0 * steps)), last = std::min(int64_t(std::ceil(t1 * steps)), int64_t(steps) - 1);
  for (int64_t i = first; i <= last; i++) {
    double t = double(i) / steps;
    float f = float(t);
    int x = int(std::floor(a.x + dx * t)), y = int(std::floor(a.y + dy * t));
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
    // Gouraud lines blend the end colours; flat lines take the second vertex's.
    int c[4], sc[3];
    for (int k = 0; k < 4; k++) c[k] = toColour(r.gouraud ? a.c[k] + (b.c[k] - a.c[k]) * f : b.c[k]);
    for (int k = 0; k < 3; k++) sc[k] = toColour(r.gouraud ? a.sc[k] + (b.sc[k] - a.sc[k]) * f : b.sc[k]);
    float qa = a.q != 0 ? a.q : 1.0f, qb = b.q != 0 ? b.q : 1.0f;
    float ss = a.s / qa + (b.s / qb - a.s / qa) * f, tt = a.t / qa + (b.t / qb - a.t / qa) * f;
    float z = a.z + (b.z - a.z) * f, fog = a.fog + (b.fog - a.fog) * f;
    writeFragment(r, x, y, toDepth(z), shade(r, c, sc, ss, tt, 0, fog));
  }
}

void drawPoint(const RasterSetup& r, const ScreenVertex& a) {
  if (!(std::fabs(a.x) < 16384.0f && std::fabs(a.y) < 16384.0f)) return;
  int x = int(std::floor(a.x)), y = int(std::floor(a.y));
  if (x < r.left || x > r.right || y < r.top || y > r.bottom) return;
  int c[4], sc[3];
  for (int k = 0; k < 4; k++) c[k] = toColour(a.c[k]);
  for (int k = 0; k < 3; k++) sc[k] = toColour(a.sc[k]);
  float q = a.q != 0 ? a.q : 1.0f;
  writeFragment(r, x, y, toDepth(a.z), shade(r, c, sc, a.s / q, a.t / q, 0, a.fog));
}

}  // namespace platform::ge
