#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "console_buffer.h"
#include "engine/qmx/qmxview.h"

namespace {

std::vector<uint8_t> positions(const std::vector<std::array<float, 3>>& v) {
  std::vector<uint8_t> bytes(v.size() * 12);
  std::memcpy(bytes.data(), v.data(), bytes.size());
  return bytes;
}

// The PRIM words in order, and the inline data each one draws.
struct Prim {
  uint32_t word;
  uint32_t vertexAddress;
  uint32_t indexAddress;  // 0 when the primitive has none of its own
};
std::vector<Prim> prims(const qmxWord* from, const qmxWord* to) {
  std::vector<Prim> out;
  uint32_t base = 0, vaddr = 0, iaddr = 0;
  for (const qmxWord* p = from; p < to; ++p) {
    const uint32_t cmd = *p >> 24;
    if (cmd == 0x10) base = (*p & 0x0F0000) << 8;
    if (cmd == 0x01) vaddr = base | (*p & 0xFFFFFF);
    if (cmd == 0x02) iaddr = base | (*p & 0xFFFFFF);
    if (cmd == 0x08) p = reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(base | (*p & 0xFFFFFF))) - 1;
    if (cmd == 0x04) out.push_back({*p, vaddr, iaddr}), iaddr = 0;
  }
  return out;
}

template <class T>
T read(uint32_t address, uint32_t offset = 0) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address + offset)), sizeof v);
  return v;
}

// Bytes of a vertex type's fields laid out one after another.
struct VertexBytes {
  std::vector<uint8_t> bytes;
  template <class T>
  VertexBytes& put(T v) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), b, b + sizeof v);
    return *this;
  }
  VertexBytes& pad(size_t n) { return bytes.resize(bytes.size() + n), *this; }
  VertexBytes& position(float x, float y, float z) { return put(x).put(y).put(z); }
};

TEST(QmxClip, VertexLayout) {
  EXPECT_EQ(qmxVertexLayout(0x180).size, 12u);
  EXPECT_EQ(qmxVertexLayout(0x180).outputType, 0x180u);
  const qmxVertexLayoutInfo all = qmxVertexLayout(0x1FF);
  EXPECT_EQ(all.size, 8u + 4 + 12 + 12);
  EXPECT_EQ(all.alignment, 4u);
  // 16-bit texture coordinates, 5650 colour, 8-bit normal, float position.
  const qmxVertexLayoutInfo mixed = qmxVertexLayout(2 | 4 << 2 | 1 << 5 | 3 << 7);
  EXPECT_EQ(mixed.size, 4u + 2 + 3 + 3 + 12);  // each part aligned to 4 bytes
  EXPECT_EQ(mixed.outputType, 0x1FFu);
}

TEST(QmxClip, OneVertexBeyondTheSideGivesAQuadrilateral) {
  ConsoleBuffer vertices(positions({{0, 0, 0}, {1.5f, 0, 0}, {0, 0.5f, 0}}));
  std::vector<qmxWord> out(256, 0);
  const qmxWord* end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 3, 0x180, 3, 0,
                                        qmxAddressOf(vertices.data()));
  const std::vector<Prim> p = prims(out.data(), end);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].word, 0x04050004u);
  const float* v = reinterpret_cast<const float*>(static_cast<uintptr_t>(p[0].vertexAddress));
  for (int i = 0; i < 4; ++i) EXPECT_LE(v[3 * i], 1.0f + 1e-6f);
  // Inside triangles are written from the list's own data; wholly outside ones not at all.
  ConsoleBuffer inside(positions({{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}}));
  end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 3, 0x180, 6, 0, qmxAddressOf(inside.data()));
  const std::vector<Prim> q = prims(out.data(), end);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].word, 0x04030003u);
  EXPECT_EQ(q[0].vertexAddress, qmxAddressOf(inside.data()));
}

TEST(QmxClip, StripRunsClippedTrianglesAndAnOddCopiedTriangle) {
  // Outcodes: 0 x, 1 x, 2 xy, 3 y, 4 y, 5 xy, 6 x, 7 x: the triangles ending at 3 and 6 straddle,
  // the others are rejected.
  ConsoleBuffer v(positions({{2, 0, 0}, {1.5f, -0.5f, 0}, {2, 2, 0}, {-0.5f, 1.5f, 0}, {-0.5f, 1.5f, 0},
                             {2, 2, 0}, {1.5f, -0.5f, 0}, {2, 0, 0}}));
  const uint32_t base = qmxAddressOf(v.data());
  std::vector<qmxWord> out(512, 0);
  const qmxWord* end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 4, 0x180, 8, 0, base);
  const std::vector<Prim> p = prims(out.data(), end);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].word, 0x04040003u);  // strip 0-2
  EXPECT_EQ(p[0].vertexAddress, base);
  EXPECT_EQ(p[1].word & 0xFFFF0000, 0x04050000u);  // clipped (1, 3, 2)
  EXPECT_EQ(p[2].word, 0x04040004u);  // strip 2-5
  EXPECT_EQ(p[2].vertexAddress, base + 2 * 12);
  EXPECT_EQ(p[3].word & 0xFFFF0000, 0x04050000u);  // clipped (4, 5, 6)
  EXPECT_EQ(p[4].word, 0x04040003u);  // the copied triangle (5, 7, 6)
  const float* copied = reinterpret_cast<const float*>(static_cast<uintptr_t>(p[4].vertexAddress));
  const float* src = reinterpret_cast<const float*>(v.data());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(copied[k], src[5 * 3 + k]);
    EXPECT_EQ(copied[3 + k], src[7 * 3 + k]);
    EXPECT_EQ(copied[6 + k], src[6 * 3 + k]);
  }
}

TEST(QmxClip, WeightedOrThroughVerticesAreNeverClipped) {
  ConsoleBuffer vertices(positions({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}));
  std::vector<qmxWord> out(64, 0);
  for (uint32_t type : {0x180u | 1u << 14, 0x180u | 1u << 18, 0x800100u}) {
    const qmxWord* end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 3, type, 3, 0, qmxAddressOf(vertices.data()));
    EXPECT_EQ(end[-1], 0x04030003u) << type;
  }
  // Types above 6 write nothing unless the vertices are weighted, morphed or through mode, whatever
  // the position format.
  for (uint32_t type : {0x180u, 0x100u, 0x80u}) {
    EXPECT_EQ(qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 7, type, 3, 0, 0), out.data()) << type;
  }
  const qmxWord* end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 7, 0x180 | 1 << 14, 3, 0, 0);
  EXPECT_EQ(end[-1], 0x04070003u);
}

// A triangle of 16-bit texture coordinates, 4444 colours, 8-bit normals and float positions with
// its second vertex beyond x = s: the fan carries every attribute, decoded and interpolated.
TEST(QmxClip, ClippedFanCarriesDecodedAttributes) {
  const uint32_t type = 2 | 6 << 2 | 1 << 5 | 3 << 7;
  ASSERT_EQ(qmxVertexLayout(type).size, 24u);
  VertexBytes v;
  v.put<uint16_t>(32768).put<uint16_t>(0).put<uint16_t>(0xF00F).pad(2);
  v.put<int8_t>(127).put<int8_t>(0).put<int8_t>(-128).pad(1).position(0, 0, 0);
  v.put<uint16_t>(0).put<uint16_t>(16384).put<uint16_t>(0x0F00).pad(2);
  v.put<int8_t>(0).put<int8_t>(64).put<int8_t>(0).pad(1).position(2, 0, 0);
  v.put<uint16_t>(0).put<uint16_t>(0).put<uint16_t>(0x0F00).pad(2);
  v.put<int8_t>(0).put<int8_t>(64).put<int8_t>(0).pad(1).position(0, 0.5f, 0);
  ConsoleBuffer vertices(v.bytes);
  std::vector<qmxWord> out(256, 0);
  const qmxWord* end =
      qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 3, type, 3, 0, qmxAddressOf(vertices.data()));
  const std::vector<Prim> p = prims(out.data(), end);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].word, 0x04050004u);  // a, the crossing on a-b, the crossing on b-c, c
  EXPECT_EQ(end[-4], 0x120001FFu);    // float texture, 8888 colour, float normal, float position
  const uint32_t at = p[0].vertexAddress, stride = 36;
  const struct {
    int vertex;
    float u, v;
    uint32_t colour;
    float nx, ny, nz, x, y;
  } expected[] = {
      {0, 1.0f, 0, 0xFF0000FF, 127 / 128.0f, 0, -1, 0, 0},
      {1, 0.5f, 0.25f, 0x7F7F007F, 127 / 256.0f, 0.25f, -0.5f, 1, 0},
      {2, 0, 0.25f, 0x00FF0000, 0, 0.5f, 0, 1, 0.25f},
      {3, 0, 0, 0x00FF0000, 0, 0.5f, 0, 0, 0.5f},
  };
  for (const auto& e : expected) {
    const uint32_t o = e.vertex * stride;
    EXPECT_FLOAT_EQ(read<float>(at, o), e.u) << e.vertex;
    EXPECT_FLOAT_EQ(read<float>(at, o + 4), e.v) << e.vertex;
    EXPECT_EQ(read<uint32_t>(at, o + 8), e.colour) << e.vertex;
    EXPECT_FLOAT_EQ(read<float>(at, o + 12), e.nx) << e.vertex;
    EXPECT_FLOAT_EQ(read<float>(at, o + 16), e.ny) << e.vertex;
    EXPECT_FLOAT_EQ(read<float>(at, o + 20), e.nz) << e.vertex;
    EXPECT_FLOAT_EQ(read<float>(at, o + 24), e.x) << e.vertex;
    EXPECT_FLOAT_EQ(read<float>(at, o + 28), e.y) << e.vertex;
  }
}

TEST(QmxClip, ColourFormatsOfClippedVertices) {
  const struct {
    uint32_t format, value, packed;
  } cases[] = {
      {4, 0xF81F, 0xFFFF00FF},  // 5650: red and blue full, alpha 1
      {5, 0x801F, 0xFF0000FF},  // 5551: alpha bit set
      {5, 0x7C00, 0x00FF0000},  // 5551: blue, alpha bit clear
      {6, 0x0F0F, 0x00FF00FF},  // 4444
      {7, 0x80402010, 0x80402010},
  };
  for (const auto& c : cases) {
    VertexBytes v;
    for (const auto [x, y] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 0.5f}}) {
      if (c.format == 7) v.put(c.value);
      else v.put(uint16_t(c.value)).pad(2);
      v.position(x, y, 0);
    }
    ConsoleBuffer vertices(v.bytes);
    std::vector<qmxWord> out(256, 0);
    const qmxWord* end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 3, c.format << 2 | 3 << 7, 3, 0,
                                          qmxAddressOf(vertices.data()));
    const std::vector<Prim> p = prims(out.data(), end);
    ASSERT_EQ(p.size(), 1u) << c.format;
    EXPECT_EQ(p[0].word, 0x04050004u) << c.format;
    EXPECT_EQ(read<uint32_t>(p[0].vertexAddress), c.packed) << c.format << " " << std::hex << c.value;
  }
}

// Indexed lists refer to their triangle's first index with the list's own vertex address;
// indexed strips clip an odd triangle in the order first, third, second.
TEST(QmxClip, IndexedListsAndStrips) {
  ConsoleBuffer vertices(positions({{0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, {2, 0.5f, 0}, {0, 0, 5}}));
  const uint32_t va = qmxAddressOf(vertices.data());
  const std::vector<uint16_t> listIndices = {4, 4, 4, 0, 1, 2};
  ConsoleBuffer list(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(listIndices.data()),
                                          reinterpret_cast<const uint8_t*>(listIndices.data()) + 12));
  std::vector<qmxWord> out(512, 0);
  const uint32_t type = 3 << 7 | 2 << 11;
  const qmxWord* end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 3, type, 6,
                                        qmxAddressOf(list.data()), va);
  std::vector<Prim> p = prims(out.data(), end);
  ASSERT_EQ(p.size(), 1u);  // the first triangle lies wholly beyond z = s
  EXPECT_EQ(p[0].word, 0x04030003u);
  EXPECT_EQ(p[0].indexAddress, qmxAddressOf(list.data()) + 6);
  EXPECT_EQ(p[0].vertexAddress, va);

  const std::vector<uint16_t> stripIndices = {0, 1, 2, 3};
  ConsoleBuffer strip(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(stripIndices.data()),
                                           reinterpret_cast<const uint8_t*>(stripIndices.data()) + 8));
  end = qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 4, type, 4, qmxAddressOf(strip.data()), va);
  p = prims(out.data(), end);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].word, 0x04040003u);  // triangle 0-2 as it is
  EXPECT_EQ(p[0].indexAddress, qmxAddressOf(strip.data()));
  EXPECT_EQ(p[1].word, 0x04050004u);  // triangle 1-3 clipped: 1, crossing on 1-3, crossing on 3-2, 2
  const uint32_t fan = p[1].vertexAddress;
  EXPECT_FLOAT_EQ(read<float>(fan, 4), 0.5f);                // vertex 1
  EXPECT_FLOAT_EQ(read<float>(fan, 12), 1.0f);               // on the edge from 1 to 3
  EXPECT_FLOAT_EQ(read<float>(fan, 16), 0.5f);
  EXPECT_FLOAT_EQ(read<float>(fan, 36), 0.5f);               // vertex 2
  EXPECT_FLOAT_EQ(read<float>(fan, 40), 0.0f);
}

}  // namespace
