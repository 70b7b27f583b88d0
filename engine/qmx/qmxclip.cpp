// Software triangle clipping against the clip volume (Sutherland-Hodgman over six planes), with
// the decoding of the vertex attributes it carries through.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/qmx/qmxview.h"

namespace {

// Bytes per component, indexed by a two-bit format field; 0 means the attribute is absent.
const uint32_t kComponent[4] = {0, 1, 2, 4};
// Bytes per packed colour, indexed by the three-bit colour field; values 0 to 3 carry no colour.
const uint32_t kColour[8] = {0, 0, 0, 0, 2, 2, 2, 4};

// One flat array, so a single loop interpolates every attribute together with the clip position
// the remaining planes are tested against.
struct ClipVertex {
  float f[20];  // position (4), normal (4), texture (4), colour (4), clip position (4)
};
constexpr int kPos = 0, kNormal = 4, kTex = 8, kColourAt = 12, kClip = 16;

uint32_t alignTo(uint32_t n, uint32_t g) { return g > 1 && n % g ? n + g - n % g : n; }

// Holds the byte offsets of the attributes within a vertex. For type 0x19E (16-bit texture, 32-bit
// colour, float position) the alignment is 4, the colour starts at 4, the position at 8 and the
// vertex takes 20 bytes.
struct Decoder {
  uint32_t type;
  qmxVertexLayoutInfo layout;
  uint32_t texAt, colourAt, normalAt;
  const qmxMatrix* clip;

  explicit Decoder(uint32_t vertexType, const qmxMatrix* m) : type(vertexType), layout(qmxVertexLayout(vertexType)), clip(m) {
    const uint32_t g = layout.alignment;
    texAt = 0;
    colourAt = alignTo(2 * kComponent[type & 3], g);
    normalAt = alignTo(colourAt + kColour[type >> 2 & 7], g);
  }

  // Fixed-point values scale so that 128 or 32768 becomes 1.0; an unsigned byte therefore reaches
  // 255 / 128, just under 2. The wider reads go through memcpy, so p needs no alignment.
  static float scalar(const uint8_t* p, uint32_t size, bool isSigned) {
    if (size == 1) return isSigned ? float(int8_t(*p)) / 128.0f : float(*p) / 128.0f;
    if (size == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return isSigned ? float(int16_t(v)) / 32768.0f : float(v) / 32768.0f;
    }
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }

  void colour(const uint8_t* p, float* out) const {
    uint32_t v = 0;
    // Copies just the bytes the format has into a zeroed word, so a 16-bit colour leaves the upper
    // half clear.
    std::memcpy(&v, p, kColour[type >> 2 & 7]);
    switch (type >> 2 & 7) {
      case 4:
        out[0] = float(v & 31) / 31, out[1] = float(v >> 5 & 63) / 63, out[2] = float(v >> 11 & 31) / 31, out[3] = 1;
        break;
      case 5:
        out[0] = float(v & 31) / 31, out[1] = float(v >> 5 & 31) / 31, out[2] = float(v >> 10 & 31) / 31;
        out[3] = v & 0x8000 ? 1.0f : 0.0f;
        break;
      case 6:
        for (int i = 0; i < 4; ++i) out[i] = float(v >> (4 * i) & 15) / 15;
        break;
      case 7:
        for (int i = 0; i < 4; ++i) out[i] = float(v >> (8 * i) & 255) / 255;
        break;
      default:
        break;
    }
  }

  ClipVertex decode(const uint8_t* v) const {
    ClipVertex c{};
    // Takes the position from the last 12 bytes, which holds for float positions alone;
    // qmxClipsVertexType admits no others.
    std::memcpy(&c.f[kPos], v + layout.size - 12, 12);
    c.f[kPos + 3] = 1;
    const uint32_t ts = kComponent[type & 3], ns = kComponent[type >> 5 & 3];
    for (int i = 0; i < 2 && ts; ++i) c.f[kTex + i] = scalar(v + texAt + i * ts, ts, false);
    colour(v + colourAt, &c.f[kColourAt]);
    for (int i = 0; i < 3 && ns; ++i) c.f[kNormal + i] = scalar(v + normalAt + i * ns, ns, true);
    const qmxVector pos = {c.f[0], c.f[1], c.f[2], 1};
    qmxVector q;
    qmxVectorTransform(&q, clip, &pos);
    c.f[kClip] = q.x, c.f[kClip + 1] = q.y, c.f[kClip + 2] = q.z, c.f[kClip + 3] = q.h;
    return c;
  }
};

// One bit per plane the vertex lies beyond: x, y, z above in bits 0 to 2, below in bits 3 to 5. A
// bit shared by all three vertices rejects the triangle, and no bit in any of them means it needs
// no clipping.
uint32_t outcode(const ClipVertex& v) {
  const float x = v.f[kClip], y = v.f[kClip + 1], z = v.f[kClip + 2], s = std::fabs(v.f[kClip + 3]);
  return (x > s) | (y > s) << 1 | (z > s) << 2 | (x < -s) << 3 | (y < -s) << 4 | (z < -s) << 5;
}

// Signed distance to plane `bit`: positive outside.
float distance(const ClipVertex& v, int bit) {
  // Plane numbers match the outcode bits. With x = 5 and h = 4, plane 0 gives 5 - 4 = 1, outside;
  // x = -5 gives 1 for plane 3.
  const int k = bit % 3;
  return bit < 3 ? v.f[kClip + k] - v.f[kClip + 3] : -(v.f[kClip + k] + v.f[kClip + 3]);
}

// Clips the triangle and writes it as a fan of inline vertices.
qmxWord* clipTriangle(qmxWord* p, const Decoder& d, ClipVertex a, ClipVertex b, ClipVertex c, bool odd) {
  ClipVertex buffers[2][10];
  int n = 3;
  buffers[0][0] = a;
  // Odd triangles of a strip run the other way round; swapping two vertices gives them the winding
  // of the even ones.
  buffers[0][1] = odd ? c : b;
  buffers[0][2] = odd ? b : c;
  int in = 0;
  for (int bit = 5; bit >= 0 && n > 0; --bit) {
    const ClipVertex* src = buffers[in];
    ClipVertex* dst = buffers[in ^ 1];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const ClipVertex& cur = src[i];
      const ClipVertex& next = src[(i + 1) % n];
      const float hc = distance(cur, bit), hn = distance(next, bit);
      // Exact arithmetic keeps a clipped triangle at nine vertices; rounding on nearly collinear
      // vertices could add crossings, so the buffer bound is checked on every append.
      if (hc <= 0 && m < 10) dst[m++] = cur;
      // The edge crosses the plane, so one distance is positive and the other is not; their
      // difference, the divisor below, cannot be zero. Distances 1 and -3 give t = 0.25, and 0.75
      // * 1 + 0.25 * -3 = 0 puts the new vertex on the plane.
      if ((hc <= 0) != (hn <= 0) && m < 10) {
        const float h = bit < 3 ? hc : -hc, hNext = bit < 3 ? hn : -hn;
        const float t = std::fabs(h / (hNext - h));
        ClipVertex& o = dst[m++];
        for (int k = 0; k < 20; ++k) o.f[k] = cur.f[k] * (1 - t) + next.f[k] * t;
      }
    }
    n = m;
    in ^= 1;
  }
  if (n == 0) return p;
  const uint32_t out = d.layout.outputType;
  // Output vertices use the widest formats: 8 bytes of texture, 4 of colour, 12 of normal, 12 of
  // position. Each term must match a copy in the loop below.
  const uint32_t size = 12 + ((out & 3) ? 8 : 0) + ((out >> 2 & 7) ? 4 : 0) + ((out >> 5 & 3) ? 12 : 0);
  // The vertices sit inside the command stream, behind the two words of the skip that jumps over
  // them.
  qmxWord* data = p + 2;
  qmxWord* after = qmxWriteSkip(p, size * n);
  uint8_t* w = reinterpret_cast<uint8_t*>(data);
  for (int i = 0; i < n; ++i) {
    const ClipVertex& v = buffers[in][i];
    if (out & 3) std::memcpy(w, &v.f[kTex], 8), w += 8;
    if (out >> 2 & 7) {
      const qmxVector c = {v.f[kColourAt], v.f[kColourAt + 1], v.f[kColourAt + 2], v.f[kColourAt + 3]};
      const uint32_t packed = qmxColourPack(&c);
      std::memcpy(w, &packed, 4), w += 4;
    }
    if (out >> 5 & 3) std::memcpy(w, &v.f[kNormal], 12), w += 12;
    std::memcpy(w, &v.f[kPos], 12), w += 12;
  }
  *after++ = qmxCmd(0x12, out);
  *after++ = qmxBase(qmxCached(data));
  *after++ = qmxCmd(0x01, qmxCached(data));
  *after++ = 0x04050000 | uint32_t(n);
  return after;
}

struct Source {
  const Decoder& d;
  uint32_t vertexAddress, indexAddress, indexSize;
  // Without an index address the position is the index itself; otherwise 1, 2 or 4 bytes are
  // widened through a zeroed word.
  uint32_t index(uint32_t i) const {
    if (!indexAddress) return i;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(indexAddress)) + i * indexSize;
    uint32_t v = 0;
    std::memcpy(&v, p, indexSize);
    return v;
  }
  const uint8_t* raw(uint32_t i) const {
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(vertexAddress)) + index(i) * d.layout.size;
  }
  ClipVertex vertex(uint32_t i) const { return d.decode(raw(i)); }
};

// Draws the strip vertices from first to last inclusive. The length test adds on both sides,
// because last - first would wrap when two clipped triangles follow each other and last is below
// first.
qmxWord* stripRun(qmxWord* p, const Source& s, uint32_t type, uint32_t first, uint32_t last) {
  if (last + 1 < first + 3) return p;
  // A strip started at an odd vertex would have all its triangles turned round, so one triangle is
  // split off and the rest starts even.
  if (first & 1) {  // an odd start: its first triangle alone, copied in the order l, l + 2, l + 1
    const uint32_t size = s.d.layout.size;
    qmxWord* data = p + 2;
    p = qmxWriteSkip(p, 3 * size);
    uint8_t* w = reinterpret_cast<uint8_t*>(data);
    for (uint32_t k : {first, first + 2, first + 1}) std::memcpy(w, s.raw(k), size), w += size;
    p = qmxWritePrimitive(p, 4, type, 3, 0, qmxCached(data));
    ++first;
  }
  // The split may have used up the run: vertices 1 to 3 give one triangle and leave just 2 and 3.
  if (last + 1 < first + 3) return p;
  return qmxWritePrimitive(p, 4, type, last - first + 1, 0, s.vertexAddress + first * s.d.layout.size);
}

}  // namespace

qmxVertexLayoutInfo qmxVertexLayout(uint32_t type) {
  const uint32_t t = 2 * kComponent[type & 3], c = kColour[type >> 2 & 7], nz = kComponent[type >> 5 & 3],
                 pz = kComponent[type >> 7 & 3];
  uint32_t g = 1;
  // The widest component sets the alignment of every attribute and of the whole vertex.
  for (uint32_t v : {kComponent[type & 3], c, nz, pz}) g = v > g ? v : g;
  const uint32_t size = alignTo(alignTo(alignTo(alignTo(t, g) + c, g) + 3 * nz, g) + 3 * pz, g);
  // 0x1FF has every attribute in its widest format; each absent one is taken out by clearing its
  // field (3, 28 or 96). The position stays.
  uint32_t out = 0x1FF;
  if (!(type & 3)) out -= 3;
  if (!(type >> 2 & 7)) out -= 28;
  if (!(type >> 5 & 3)) out -= 96;
  return {size, out, g};
}

qmxWord* qmxClipTriangles(qmxWord* p, const qmxMatrix* clip, uint32_t primitive, uint32_t type, uint32_t count,
                          uint32_t indexAddress, uint32_t vertexAddress) {
  const Decoder d(type, clip);
  // An index address with no index format in the type counts as unindexed.
  const uint32_t indexSize = indexAddress ? kComponent[type >> 11 & 3] : 0;
  const Source s{d, vertexAddress, indexSize ? indexAddress : 0, indexSize};
  if (primitive == 3) {
    for (uint32_t k = 0; k + 3 <= count; k += 3) {
      const ClipVertex a = s.vertex(k), b = s.vertex(k + 1), c = s.vertex(k + 2);
      const uint32_t ca = outcode(a), cb = outcode(b), cc = outcode(c);
      if (ca & cb & cc) continue;
      if (ca | cb | cc) {
        p = clipTriangle(p, d, a, b, c, false);
        continue;
      }
      // A clipped triangle before this one has switched the vertex type to the decoder's output
      // type, so the source type is set again for each.
      if (type) *p++ = qmxCmd(0x12, type);
      *p++ = qmxBase(vertexAddress);
      if (s.indexAddress) *p++ = qmxCmd(0x02, indexAddress + k * indexSize);
      *p++ = qmxCmd(0x01, s.indexAddress ? vertexAddress : vertexAddress + k * d.layout.size);
      *p++ = 0x04030003;
    }
    return p;
  }
  if (s.indexAddress) {
    for (uint32_t i = 2; i < count; ++i) {
      const ClipVertex a = s.vertex(i - 2), b = s.vertex(i - 1), c = s.vertex(i);
      const uint32_t ca = outcode(a), cb = outcode(b), cc = outcode(c);
      if (ca & cb & cc) continue;
      if (ca | cb | cc) {
        p = clipTriangle(p, d, a, b, c, i & 1);
        continue;
      }
      if (type) *p++ = qmxCmd(0x12, type);
      *p++ = qmxBase(vertexAddress);
      *p++ = qmxCmd(0x02, indexAddress + (i - 2) * indexSize);
      *p++ = qmxCmd(0x01, vertexAddress);
      *p++ = 0x04040003;
    }
    return p;
  }
  // First vertex of the strip part not yet drawn.
  uint32_t run = 0;
  for (uint32_t e = 2; e < count; ++e) {
    const ClipVertex a = s.vertex(e - 2), b = s.vertex(e - 1), c = s.vertex(e);
    const uint32_t ca = outcode(a), cb = outcode(b), cc = outcode(c);
    if ((ca & cb & cc) || !(ca | cb | cc)) continue;  // rejected or inside: it stays in its run
    // The run stops before this triangle's last vertex and resumes at its middle one. With six
    // vertices and the triangle ending at 3 crossing a plane, 0 to 2 are drawn, 1 to 3 clipped,
    // and 2 to 5 drawn at the end.
    p = stripRun(p, s, type, run, e - 1);
    p = clipTriangle(p, d, a, b, c, e & 1);
    run = e - 1;
  }
  // An empty strip must not reach count - 1, which would wrap.
  return count ? stripRun(p, s, type, run, count - 1) : p;
}

// The clipper decodes float positions and none of the features in the other tested bits, so types
// with those go out unclipped.
bool qmxClipsVertexType(uint32_t type) {
  return !(type >> 14 & 7) && !(type >> 18 & 7) && !(type >> 23 & 1) && (type >> 7 & 3) == 3;
}

qmxWord* qmxDrawPrimitive(qmxWord* p, const qmxMatrix* clip, uint32_t primitive, uint32_t type, uint32_t count,
                          uint32_t indexAddress, uint32_t vertexAddress) {
  if (!(type >> 14 & 7) && !(type >> 18 & 7) && !(type >> 23 & 1)) {
    if (primitive > 6) return p;
    if ((primitive == 3 || primitive == 4) && qmxClipsVertexType(type))
      return qmxClipTriangles(p, clip, primitive, type, count, indexAddress, vertexAddress);
  }
  return qmxWritePrimitive(p, primitive, type, count, indexAddress, vertexAddress);
}
