#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "console_buffer.h"
#include "engine/qmx/qmxcontext.h"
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
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 0.5f}}) {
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

namespace {

constexpr uint32_t kFrameBytes = 0x10000;

// A context in console memory with one frame begun.
struct ViewSetup : ::testing::Test {
  uint8_t* memory = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, 2 * kFrameBytes, 128, false));
  qmxContext context;
  ViewSetup() {
    qmxContextInit(&context, qmxAddressOf(memory), 2 * kFrameBytes, 2);
    qmxContextBeginFrame(&context);
  }
  ~ViewSetup() override {
    qmxContextEndFrame(&context);
    platform::memory::release(memory);
  }
};

constexpr float kHalfWidth = 0.5f * 480 / 272;
qmxCameraParams camera() {
  return {1, 100, -kHalfWidth, kHalfWidth, -0.5f, 0.5f, 65535, 0, 0, 479, 0, 271, 2048 - 240, 2048 - 136};
}

qmxVector transform(const qmxMatrix& m, const qmxVector& v) {
  qmxVector q;
  qmxVectorTransform(&q, &m, &v);
  return q;
}
// Screen position through a clip matrix and a viewport matrix.
qmxVector screenOf(const qmxMatrix& clip, const qmxMatrix& viewport, const qmxVector& p) {
  const qmxVector q = transform(clip, p);
  return transform(viewport, {q.x / q.h, q.y / q.h, q.z / q.h, 1});
}

qmxMatrix scaledAt(float half, float x, float y, float z) {
  qmxMatrix m;
  qmxMatrixIdentity(&m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = half;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

TEST_F(ViewSetup, PerspectiveVolumesOfATurnedCamera) {
  qmxMatrix view;
  qmxMatrixRotateY(&view, qmxMatrixIdentityConst(), 0.5f);
  view.m[3][0] = 1, view.m[3][1] = 2, view.m[3][2] = 5;
  qmxMatrix toWorld;
  qmxMatrixInverse(&toWorld, &view);
  const auto world = [&](float x, float y, float z) { return transform(toWorld, {x, y, z, 1}); };
  const qmxCameraParams p = camera();
  const qmxViewRecord* v = qmxSetupView(&context, &p, &view);
  ASSERT_NE(v, nullptr);
  const float ex = 479.0f / 481, ey = 271.0f / 273, step = 65535.0f / 4096;

  // The frustum's corners reach the viewport's corners and the narrowed depth range.
  const qmxVector low = screenOf(v->frustumClip, v->frustumViewport, world(-kHalfWidth, -0.5f, 1));
  EXPECT_NEAR(low.x, 1808, 1e-2f);
  EXPECT_NEAR(low.y, 1912, 1e-2f);
  EXPECT_NEAR(low.z, 65535 - step, 0.5f);
  const qmxVector high = screenOf(v->frustumClip, v->frustumViewport, world(100 * kHalfWidth, 50, 100));
  EXPECT_NEAR(high.x, 1808 + 479, 1e-2f);
  EXPECT_NEAR(high.y, 1912 + 271, 1e-2f);
  EXPECT_NEAR(high.z, step, 0.5f);

  // The guard volume's extents are the frustum's values at screen 64 and 4031.9375.
  const float gx0 = ((64 - 1808) * kHalfWidth + (2287 - 64) * -kHalfWidth) / 479;
  const float gy1 = ((4031.9375f - 1912) * 0.5f + (2183 - 4031.9375f) * -0.5f) / 271;
  const qmxVector left = world(10 * gx0, 0, 10), top = world(0, 10 * gy1, 10);
  EXPECT_NEAR(screenOf(v->frustumClip, v->frustumViewport, left).x, 64, 1e-2f);
  EXPECT_NEAR(screenOf(v->guardClip, v->guardViewport, left).x, 64, 1e-2f);
  const qmxVector guardTop = transform(v->guardClip, top);
  EXPECT_NEAR(guardTop.y / guardTop.h, ey, 1e-5f);
  EXPECT_NEAR(screenOf(v->guardClip, v->guardViewport, top).y, 4031.9375f, 1e-2f);

  // The blend volume lies the guard blend of the way out, and its screen matrix agrees with the
  // frustum's screen positions.
  const float g = context.guardBlend;
  const qmxVector blendLeft = transform(v->blendClip, world(10 * (-kHalfWidth + (gx0 + kHalfWidth) * g), 0, 10));
  EXPECT_NEAR(blendLeft.x / blendLeft.h, -ex, 1e-5f);
  for (const qmxVector& point : {world(0.3f, -0.2f, 4), world(-20, 7, 60)}) {
    const qmxVector f = screenOf(v->frustumClip, v->frustumViewport, point);
    const qmxVector b = transform(v->blendScreen, point);
    EXPECT_NEAR(b.x / b.h, f.x, 1e-2f);
    EXPECT_NEAR(b.y / b.h, f.y, 1e-2f);
  }

  // The GE's flipped view and projection multiply to the frustum clip matrix.
  qmxMatrix ge;
  qmxMatrixMultiply(&ge, &v->geProjection, &v->geView);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(ge.m[i][j], v->frustumClip.m[i][j], 1e-5f) << i << j;
  EXPECT_FLOAT_EQ(v->geView.m[3][1], -2);  // y and z flipped
  EXPECT_FLOAT_EQ(v->geView.m[3][2], -5);

  const qmxVector middle = world(3, 1, 50.5f);
  EXPECT_NEAR(qmxViewDepth(v, &middle), 0.5f, 1e-5f);
  const qmxVector forward = transform(view, v->forward);
  EXPECT_NEAR(forward.x, 0, 1e-6f);
  EXPECT_NEAR(forward.z, -1, 1e-6f);
  EXPECT_EQ(v->scissorX, 0);
  EXPECT_EQ(v->scissorWidth, 480);
  EXPECT_EQ(v->scissorHeight, 272);
  EXPECT_EQ(v->depthNear, 65535.0f);
  EXPECT_EQ(v->depthFar, 0.0f);
}

TEST_F(ViewSetup, DegenerateFrustumAndViewportAreWidened) {
  qmxCameraParams p = camera();
  p.left = p.right = 0.3f;  // widened to 0.0001 around 0.3 (near 1)
  p.y0 = p.y1 = 100;        // widened to 0.5 around 100
  const qmxViewRecord* v = qmxSetupView(&context, &p, qmxMatrixIdentityConst());
  ASSERT_NE(v, nullptr);
  const float ex = 479.0f / 481, ey = 0.5f / 2.5f;
  EXPECT_NEAR(v->frustumProjection.m[0][0], 2 * ex / 0.0001f, 20);
  EXPECT_NEAR(v->frustumProjection.m[2][0], -ex * 0.6f / 0.0001f, 20);
  EXPECT_NEAR(v->frustumViewport.m[1][1], -0.5f / (-2 * ey), 1e-4f);
  EXPECT_NEAR(v->frustumViewport.m[3][1], 100 + p.offsetY, 1e-3f);
  EXPECT_TRUE(std::isfinite(v->guardProjection.m[1][1]));
}

// A skin record of two unit boxes: the test covers the union of the bones' boxes, each placed by
// the palette entry its remap table names.
TEST_F(ViewSetup, SkinBoxTestTakesTheUnionOfItsBones) {
  const qmxCameraParams p = camera();
  const qmxViewRecord* v = qmxSetupView(&context, &p, qmxMatrixIdentityConst());
  const qmxMatrix unit = scaledAt(1, 0, 0, 0);
  std::vector<uint8_t> boxBytes(2 * sizeof(qmxMatrix));
  std::memcpy(boxBytes.data(), &unit, sizeof unit);
  std::memcpy(boxBytes.data() + sizeof unit, &unit, sizeof unit);
  ConsoleBuffer boxes(boxBytes);
  std::vector<uint8_t> record(16, 0);
  const uint32_t boxAddress = qmxAddressOf(boxes.data());
  const uint16_t bones = 2;
  std::memcpy(record.data() + 4, &boxAddress, 4);
  std::memcpy(record.data() + 14, &bones, 2);
  const qmxMatrix world = scaledAt(1, 0, 0, 10);
  const struct {
    uint16_t remap[2];
    float z0, z1;  // bone positions along z
    int result;
  } cases[] = {
      {{0, 1}, 0, 0, 1},      // both ahead, small
      {{0, 1}, 0, -30, 2},    // the second reaches behind the camera: the union straddles
      {{1, 1}, 0, -30, 0},    // both bones follow the second palette entry
      {{0, 1}, -30, -40, 0},  // both behind
  };
  for (const auto& c : cases) {
    const qmxMatrix palette[2] = {scaledAt(1, 0, 0, c.z0), scaledAt(1, 0, 0, c.z1)};
    EXPECT_EQ(qmxSkinBoxTest(v, c.remap, record.data(), &world, palette), c.result) << c.z0 << " " << c.z1;
  }
}

}  // namespace
