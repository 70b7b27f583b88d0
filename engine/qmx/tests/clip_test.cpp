#include <gtest/gtest.h>

#include <array>
#include <cstring>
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
};
std::vector<Prim> prims(const qmxWord* from, const qmxWord* to) {
  std::vector<Prim> out;
  uint32_t base = 0, vaddr = 0;
  for (const qmxWord* p = from; p < to; ++p) {
    const uint32_t cmd = *p >> 24;
    if (cmd == 0x10) base = (*p & 0x0F0000) << 8;
    if (cmd == 0x01) vaddr = base | (*p & 0xFFFFFF);
    if (cmd == 0x08) p = reinterpret_cast<const qmxWord*>(static_cast<uintptr_t>(base | (*p & 0xFFFFFF))) - 1;
    if (cmd == 0x04) out.push_back({*p, vaddr});
  }
  return out;
}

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
  EXPECT_EQ(qmxDrawPrimitive(out.data(), qmxMatrixIdentityConst(), 7, 0x180, 3, 0, 0), out.data());
}

}  // namespace
