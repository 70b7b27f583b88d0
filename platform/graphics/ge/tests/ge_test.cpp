// Display lists built in each test, run through the interpreter, checked by pixel probes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/ge.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace ge = platform::ge;
namespace cmd = platform::ge::cmd;
namespace memory = platform::memory;
namespace vt = platform::ge::vtype;

namespace {

constexpr uint32_t kList = 0x09000000;
constexpr uint32_t kVertices = 0x09100000;
constexpr uint32_t kTexture = 0x09200000;
constexpr uint32_t kClut = 0x09300000;
constexpr uint32_t kAreaEnd = 0x09400000;  // the fixed addresses above lie below this
constexpr uint32_t kDepthOffset = 0x110000;

template <typename T>
T* at(uint32_t address) {
  return static_cast<T*>(memory::fromConsole(address));
}

// Through-mode vertex: 16-bit texture coordinates, 8888 colour, 16-bit position.
struct ThroughVertex {
  uint16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};
constexpr uint32_t kThroughType = vt::kTexture16 | vt::kColour8888 | vt::kVertex16 | vt::kThrough;

uint32_t rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

class GeTest : public testing::Test {
 protected:
  // The fixed addresses are one block of the user partition, taken once for the whole program.
  static void SetUpTestSuite() {
    static const SceUID area = sceKernelAllocPartitionMemory(sce::kPartitionUser, "ge test area", sce::kBlockAddress,
                                                             kAreaEnd - kList, memory::fromConsole(kList));
    ASSERT_GE(area, 0);
  }

  void SetUp() override {
    memory::ensureMapped();
    ge::reset();
    std::memset(memory::fromConsole(memory::kVramBase), 0, memory::kVramSize);
    words_ = at<uint32_t>(kList);
    count_ = 0;
    vertexAt_ = kVertices;
    frameBuffer(ge::kTex8888);
  }

  void emit(uint8_t c, uint32_t argument) { words_[count_++] = ge::word(c, argument); }
  void emitFloat(uint8_t c, float f) { emit(c, ge::floatArgument(f)); }
  uint32_t here() const { return kList + 4 * count_; }

  void frameBuffer(uint32_t format) {
    emit(cmd::kFrameBufferAddress, 0);
    emit(cmd::kFrameBufferWidth, 512);
    emit(cmd::kFrameBufferFormat, format);
    emit(cmd::kDepthBufferAddress, kDepthOffset);
    emit(cmd::kDepthBufferWidth, 512);
    scissor(0, 0, 479, 271);
    format_ = format;
  }
  void scissor(int left, int top, int right, int bottom) {
    emit(cmd::kScissor1, uint32_t(left | top << 10));
    emit(cmd::kScissor2, uint32_t(right | bottom << 10));
  }
  void address(uint8_t c, uint32_t a) {
    emit(cmd::kBase, (a >> 8) & 0x0F0000);
    emit(c, a & 0xFFFFFF);
  }

  // Writes vertices to memory and draws them.
  template <typename V>
  void draw(uint32_t type, uint32_t vertexType, const std::vector<V>& v) {
    std::memcpy(at<void>(vertexAt_), v.data(), v.size() * sizeof(V));
    emit(cmd::kVertexType, vertexType);
    address(cmd::kVertexAddress, vertexAt_);
    emit(cmd::kPrimitive, uint32_t(v.size()) | type << 16);
    vertexAt_ += uint32_t(v.size() * sizeof(V) + 15) & ~15u;
  }
  void sprite(int x0, int y0, int x1, int y1, uint32_t colour, int z = 0, int u0 = 0, int v0 = 0, int u1 = 0, int v1 = 0) {
    draw<ThroughVertex>(ge::kSprites, kThroughType,
                        {{uint16_t(u0), uint16_t(v0), colour, int16_t(x0), int16_t(y0), int16_t(z), 0},
                         {uint16_t(u1), uint16_t(v1), colour, int16_t(x1), int16_t(y1), int16_t(z), 0}});
  }
  void texture(uint32_t format, uint32_t address, int logW, int logH, int bufferWidth, bool swizzled) {
    emit(cmd::kTextureMode, swizzled ? 1 : 0);
    emit(cmd::kTextureFormat, format);
    emit(cmd::kTextureAddress0, address & 0xFFFFFF);
    emit(cmd::kTextureBufferWidth0, uint32_t(bufferWidth) | ((address >> 24) & 0x0F) << 16);
    emit(cmd::kTextureSize0, uint32_t(logW | logH << 8));
    emit(cmd::kTextureFilter, 0);
    emit(cmd::kTextureFunction, ge::kTexReplace | 1 << 8);
    emit(cmd::kTextureFlush, 0);
    emit(cmd::kTextureEnable, 1);
  }
  void clut(uint32_t format, int shift, int mask, int start, int blocks) {
    emit(cmd::kClutAddress, kClut & 0xFFFFFF);
    emit(cmd::kClutAddressUpper, kClut >> 8 & 0x0F0000);
    emit(cmd::kClutLoad, uint32_t(blocks));
    emit(cmd::kClutFormat, format | uint32_t(shift) << 2 | uint32_t(mask) << 8 | uint32_t(start) << 16);
  }
  // An orthographic view: x, y in -1..1 map to the screen, z -1 (near) to depth 65535.
  void view3d() {
    emitFloat(cmd::kViewportScaleX, 240), emitFloat(cmd::kViewportScaleY, -136);
    emitFloat(cmd::kViewportCentreX, 2048), emitFloat(cmd::kViewportCentreY, 2048);
    emit(cmd::kScreenOffsetX, (2048 - 240) << 4), emit(cmd::kScreenOffsetY, (2048 - 136) << 4);
    emitFloat(cmd::kViewportScaleZ, -32768), emitFloat(cmd::kViewportCentreZ, 32767);
    emit(cmd::kMinDepth, 0), emit(cmd::kMaxDepth, 65535);
  }

  ge::Outcome run() {
    emit(cmd::kFinish, 0);
    emit(cmd::kEnd, 0);
    return ge::execute(kList);
  }

  uint32_t pixel(int x, int y) const {
    if (format_ == ge::kTex8888) return at<uint32_t>(memory::kVramBase)[y * 512 + x];
    return at<uint16_t>(memory::kVramBase)[y * 512 + x];
  }
  void setPixel(int x, int y, uint32_t v) {
    if (format_ == ge::kTex8888) {
      at<uint32_t>(memory::kVramBase)[y * 512 + x] = v;
    } else {
      at<uint16_t>(memory::kVramBase)[y * 512 + x] = uint16_t(v);
    }
  }
  uint16_t depth(int x, int y) const { return at<uint16_t>(memory::kVramBase + kDepthOffset)[y * 512 + x]; }
  void setDepth(int x, int y, uint16_t z) { at<uint16_t>(memory::kVramBase + kDepthOffset)[y * 512 + x] = z; }

  uint32_t* words_;
  size_t count_;
  uint32_t vertexAt_;
  uint32_t format_;
};

// ---- Clear mode and scissor ---------------------------------------------------------------------

TEST_F(GeTest, ClearModeWritesOnlyTheFlaggedBuffers) {
  struct Case {
    uint32_t flags;
    uint32_t colour;
    uint16_t depth;
  };
  const uint32_t before = rgba(1, 2, 3, 4);
  const Case cases[] = {
      {ge::clear::kColour, rgba(10, 20, 30, 4), 0x1111},
      {ge::clear::kStencil, rgba(1, 2, 3, 40), 0x1111},
      {ge::clear::kDepth, before, 0x4321},
      {ge::clear::kColour | ge::clear::kStencil | ge::clear::kDepth, rgba(10, 20, 30, 40), 0x4321},
  };
  for (const Case& c : cases) {
    SetUp();
    for (int x = 0; x < 8; x++) setPixel(x, 0, before), setDepth(x, 0, 0x1111);
    emit(cmd::kDepthTestEnable, 1);
    emit(cmd::kDepthTest, ge::kNever);  // clear mode ignores the tests
    emit(cmd::kClearMode, 1 | c.flags << 8);
    sprite(0, 0, 4, 1, rgba(10, 20, 30, 40), 0x4321);
    emit(cmd::kClearMode, 0);
    ASSERT_EQ(run(), ge::Outcome::kEnded);
    EXPECT_EQ(pixel(3, 0), c.colour) << c.flags;
    EXPECT_EQ(depth(3, 0), c.depth) << c.flags;
    EXPECT_EQ(pixel(4, 0), before) << "sprite covers x 0..3 only";
  }
}

TEST_F(GeTest, ScissorLimitsEveryPrimitiveInclusively) {
  scissor(10, 20, 29, 39);
  sprite(0, 0, 480, 272, rgba(255, 0, 0, 255));
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(10, 20), rgba(255, 0, 0, 255));
  EXPECT_EQ(pixel(29, 39), rgba(255, 0, 0, 255));
  EXPECT_EQ(pixel(9, 20), 0u);
  EXPECT_EQ(pixel(10, 19), 0u);
  EXPECT_EQ(pixel(30, 39), 0u);
  EXPECT_EQ(pixel(29, 40), 0u);
}

// ---- Textures ---------------------------------------------------------------------------------------

// Reference decoders written apart from the engine's.
// Widening repeats the top bits below the value: 5 bits abcde become abcdeabc.
uint32_t expand(uint32_t v, int bits) {
  uint32_t out = 0;
  for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? v << shift : v >> -shift;
  return out & 255;
}
uint32_t decode16(uint32_t format, uint32_t p) {
  switch (format) {
    case ge::kTex5650: return rgba(expand(p & 31, 5), expand(p >> 5 & 63, 6), expand(p >> 11 & 31, 5), 255);
    case ge::kTex5551: return rgba(expand(p & 31, 5), expand(p >> 5 & 31, 5), expand(p >> 10 & 31, 5), p >> 15 ? 255 : 0);
    default: return rgba(expand(p & 15, 4), expand(p >> 4 & 15, 4), expand(p >> 8 & 15, 4), expand(p >> 12, 4));
  }
}

// Byte offset of byte column xb, row y in a swizzled texture whose rows are rowBytes long.
size_t swizzledOffset(size_t xb, size_t y, size_t rowBytes) {
  return ((y / 8) * (rowBytes / 16) + xb / 16) * 128 + (y % 8) * 16 + xb % 16;
}

TEST_F(GeTest, EveryTextureFormatLinearAndSwizzled) {
  const uint32_t formats[] = {ge::kTex5650, ge::kTex5551, ge::kTex4444, ge::kTex8888,
                              ge::kTexT4,   ge::kTexT8,   ge::kTexT16,  ge::kTexT32};
  const int bits[] = {16, 16, 16, 32, 4, 8, 16, 32};
  constexpr int kW = 32, kH = 16;
  // The CLUT: 256 entries of 8888 colours, entry i = (i, 255 - i, 3i, 255).
  for (int i = 0; i < 256; i++) at<uint32_t>(kClut)[i] = rgba(i, 255 - i, (3 * i) & 255, 255);
  for (int f = 0; f < 8; f++) {
    for (bool swizzled : {false, true}) {
      SetUp();
      size_t rowBytes = size_t(kW) * bits[f] / 8;
      uint8_t* tex = at<uint8_t>(kTexture);
      std::memset(tex, 0, 4096);
      std::vector<uint32_t> expected(kW * kH);
      for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) {
          uint32_t raw = uint32_t(x * 7 + y * 13 + x * y) * 2654435761u;
          uint32_t value = bits[f] == 32 ? raw : raw & ((1u << bits[f]) - 1);
          if (formats[f] == ge::kTexT16 || formats[f] == ge::kTexT32) value &= 0xFF;  // index into the 256 entries
          size_t xb = size_t(x) * bits[f] / 8;
          size_t offset = swizzled ? swizzledOffset(xb, y, rowBytes) : y * rowBytes + xb;
          if (bits[f] == 4) {
            tex[offset] |= uint8_t(value << (x & 1) * 4);
          } else {
            std::memcpy(tex + offset, &value, bits[f] / 8);
          }
          if (formats[f] >= ge::kTexT4) {
            expected[y * kW + x] = at<uint32_t>(kClut)[value];
          } else {
            expected[y * kW + x] = formats[f] == ge::kTex8888 ? value : decode16(formats[f], value);
          }
        }
      }
      if (formats[f] >= ge::kTexT4) clut(3, 0, 0xFF, 0, 32);
      texture(formats[f], kTexture, 5, 4, kW, swizzled);
      sprite(0, 0, kW, kH, 0xFFFFFFFF, 0, 0, 0, kW, kH);
      ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
      int wrong = 0;
      for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) wrong += pixel(x, y) != expected[y * kW + x];
      }
      EXPECT_EQ(wrong, 0) << "format " << formats[f] << (swizzled ? " swizzled" : " linear") << " first texel "
                          << std::hex << pixel(0, 0) << " expected " << expected[0];
    }
  }
}

TEST_F(GeTest, ClutShiftMaskStartAndEntryFormats) {
  struct Case {
    uint32_t clutFormat;
    int shift, mask, start;
    uint8_t index;
    int entry;  // CLUT entry read
  };
  const Case cases[] = {
      {3, 0, 0xFF, 0, 0x35, 0x35},  // plain
      {3, 4, 0x0F, 0, 0x35, 0x03},  // high nibble
      {3, 0, 0x0F, 1, 0x35, 0x15},  // low nibble, second block of 16
      {3, 1, 0x07, 2, 0x0E, 0x27},  // shift 1, mask 3 bits, start 32
      {1, 0, 0xFF, 0, 0x12, 0x12},  // 16-bit 5551 entries
      {1, 0, 0xFF, 16, 0x12, 0x112},  // 16-bit entries reach 512
  };
  for (const Case& c : cases) {
    SetUp();
    for (int i = 0; i < 512; i++) {
      if (c.clutFormat == 3 && i < 256) at<uint32_t>(kClut)[i] = rgba(i, 7, 9, 255);
      if (c.clutFormat != 3) at<uint16_t>(kClut)[i] = uint16_t(0x8000 | (i & 31) | ((i >> 5) & 31) << 5);
    }
    at<uint8_t>(kTexture)[0] = c.index;
    clut(c.clutFormat, c.shift, c.mask, c.start, 32);
    texture(ge::kTexT8, kTexture, 0, 0, 16, false);
    sprite(0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 0, 1, 1);
    ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    uint32_t want = c.clutFormat == 3 ? rgba(c.entry, 7, 9, 255) : decode16(1, 0x8000 | (c.entry & 31) | ((c.entry >> 5) & 31) << 5);
    EXPECT_EQ(pixel(0, 0), want) << "shift " << c.shift << " mask " << c.mask << " start " << c.start;
  }
}

// Each draw of an indexed texture reads the CLUT loaded last, in the format set last, whatever
// earlier draws decoded.
TEST_F(GeTest, ADrawReadsTheCurrentClutAfterAReloadOrAFormatChange) {
  constexpr uint32_t kSecondClut = kClut + 0x400;
  for (int i = 0; i < 256; i++) at<uint32_t>(kClut)[i] = rgba(i, 1, 1, 255), at<uint32_t>(kSecondClut)[i] = rgba(i, 2, 2, 255);
  at<uint8_t>(kTexture)[0] = 0x35;
  auto loadFrom = [&](uint32_t address, int shift) {
    emit(cmd::kClutAddress, address & 0xFFFFFF);
    emit(cmd::kClutAddressUpper, address >> 8 & 0x0F0000);
    emit(cmd::kClutLoad, 32);
    emit(cmd::kClutFormat, 3 | uint32_t(shift) << 2 | 0xFFu << 8);
  };
  texture(ge::kTexT8, kTexture, 0, 0, 16, false);
  loadFrom(kClut, 0);
  sprite(0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 0, 1, 1);
  loadFrom(kSecondClut, 0);
  sprite(1, 0, 2, 1, 0xFFFFFFFF, 0, 0, 0, 1, 1);
  loadFrom(kClut, 0);
  sprite(2, 0, 3, 1, 0xFFFFFFFF, 0, 0, 0, 1, 1);
  emit(cmd::kClutFormat, 3 | 4u << 2 | 0xFFu << 8);  // the same CLUT, the index's high nibble
  sprite(3, 0, 4, 1, 0xFFFFFFFF, 0, 0, 0, 1, 1);
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(0, 0), rgba(0x35, 1, 1, 255));
  EXPECT_EQ(pixel(1, 0), rgba(0x35, 2, 2, 255));
  EXPECT_EQ(pixel(2, 0), rgba(0x35, 1, 1, 255));
  EXPECT_EQ(pixel(3, 0), rgba(0x03, 1, 1, 255));
}

TEST_F(GeTest, ThroughSpritesWithFlippedTextureCoordinatesMirror) {
  uint32_t* tex = at<uint32_t>(kTexture);
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) tex[y * 8 + x] = rgba(x * 30, y * 30, 0, 255);
  }
  texture(ge::kTex8888, kTexture, 3, 3, 8, false);
  sprite(0, 0, 8, 8, 0xFFFFFFFF, 0, 8, 0, 0, 8);    // mirrored in u
  sprite(10, 0, 18, 8, 0xFFFFFFFF, 0, 0, 8, 8, 0);  // mirrored in v
  sprite(28, 8, 20, 0, 0xFFFFFFFF, 0, 0, 0, 8, 8);  // corners given right-bottom to left-top: mirrored both
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) {
      EXPECT_EQ(pixel(x, y), tex[y * 8 + (7 - x)]) << x << "," << y;
      EXPECT_EQ(pixel(10 + x, y), tex[(7 - y) * 8 + x]) << x << "," << y;
      EXPECT_EQ(pixel(20 + x, y), tex[(7 - y) * 8 + (7 - x)]) << x << "," << y;
    }
  }
}

// An 8-bit indexed sprite one texel to a pixel takes its row's texels in order while the row stays
// inside the image, and wraps or clamps once it leaves it past the last column.
TEST_F(GeTest, IndexedSpriteRowsWrapAndClampAtTheImageEdge) {
  for (int i = 0; i < 256; i++) at<uint32_t>(kClut)[i] = rgba(i, 255 - i, 7, 255);
  uint8_t* tex = at<uint8_t>(kTexture);
  for (int i = 0; i < 16 * 16; i++) tex[i] = uint8_t(i * 7 + 3);
  const struct {
    int u0;
    bool clamp;
  } cases[] = {{0, false}, {1, false}, {8, false}, {15, false}, {1, true}, {8, true}};
  for (const auto& c : cases) {
    SetUp();
    clut(3, 0, 0xFF, 0, 32);
    texture(ge::kTexT8, kTexture, 4, 4, 16, false);
    emit(cmd::kTextureWrap, c.clamp ? 0x101 : 0);
    sprite(0, 0, 16, 2, 0xFFFFFFFF, 0, c.u0, 0, c.u0 + 16, 2);  // u0 = 0 fills the row exactly
    ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    for (int x = 0; x < 16; x++) {
      int column = c.clamp ? std::min(c.u0 + x, 15) : (c.u0 + x) & 15;
      EXPECT_EQ(pixel(x, 1), at<uint32_t>(kClut)[tex[16 + column]]) << "u0 " << c.u0 << ", clamp " << c.clamp << ", x " << x;
    }
  }
}

TEST_F(GeTest, TextureFunctionsWithRgbRgbaAndDoubling) {
  const uint32_t texel = rgba(200, 100, 0, 128);
  const uint32_t vertex = rgba(255, 128, 64, 255);
  const uint32_t env = rgba(0, 255, 255, 0);
  struct Case {
    uint32_t function;
    bool alpha, doubling;
    uint32_t want;
  };
  const Case cases[] = {
      {ge::kTexModulate, true, false, rgba(200, 50, 0, 128)},
      {ge::kTexModulate, false, false, rgba(200, 50, 0, 255)},
      {ge::kTexModulate, true, true, rgba(255, 100, 0, 128)},
      {ge::kTexDecal, true, false, rgba(227, 114, 32, 255)},  // vertex * (1 - 128/255) + texel * 128/255
      {ge::kTexDecal, false, false, rgba(200, 100, 0, 255)},
      {ge::kTexBlend, true, false, rgba(55, 178, 64, 128)},  // vertex * (1 - texel) + env * texel
      {ge::kTexReplace, true, false, texel},
      {ge::kTexReplace, false, false, rgba(200, 100, 0, 255)},
      {ge::kTexAdd, true, false, rgba(255, 228, 64, 128)},
  };
  for (const Case& c : cases) {
    SetUp();
    at<uint32_t>(kTexture)[0] = texel;
    texture(ge::kTex8888, kTexture, 0, 0, 4, false);
    emit(cmd::kTextureFunction, c.function | uint32_t(c.alpha) << 8 | uint32_t(c.doubling) << 16);
    emit(cmd::kTextureEnvColour, env & 0xFFFFFF);
    sprite(0, 0, 1, 1, vertex, 0, 0, 0, 1, 1);
    ASSERT_EQ(run(), ge::Outcome::kEnded);
    EXPECT_EQ(pixel(0, 0), c.want) << "function " << c.function << " alpha " << c.alpha << " double " << c.doubling
                                   << std::hex << " got " << pixel(0, 0);
  }
}

// Modulation rounds each channel of every texel value by every vertex colour value, over whole
// runs of a through-mode picture, alpha from the texture or from the vertex.
TEST_F(GeTest, ModulationRoundsEveryChannelOfEveryTexel) {
  auto texel = [](int x) { return rgba(x, 255 - x, (x * 7) & 255, (x * 3 + 5) & 255); };
  auto colour = [](int a) { return rgba(a, (a * 5 + 1) & 255, 255 - a, (a * 3) & 255); };
  uint32_t* tex = at<uint32_t>(kTexture);
  for (int y = 0; y < 256; y++) {
    for (int x = 0; x < 256; x++) tex[y * 256 + x] = texel(x);
  }
  for (bool texAlpha : {true, false}) {
    SetUp();
    texture(ge::kTex8888, kTexture, 8, 8, 256, false);
    emit(cmd::kTextureFunction, ge::kTexModulate | uint32_t(texAlpha) << 8);
    for (int16_t a = 0; a < 256; a++) {
      const uint32_t c = colour(a);
      const int16_t y1 = int16_t(a + 1);
      const uint16_t v0 = uint16_t(a), v1 = uint16_t(a + 1);
      draw<ThroughVertex>(ge::kTriangleStrip, kThroughType,
                          {{0, v0, c, 0, a, 0, 0}, {256, v0, c, 256, a, 0, 0}, {0, v1, c, 0, y1, 0, 0}, {256, v1, c, 256, y1, 0, 0}});
    }
    ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    int wrong = 0;
    for (int a = 0; a < 256; a++) {
      for (int x = 0; x < 256; x++) {
        uint32_t want = 0;
        for (int i = 0; i < 4; i++) {
          const int cc = (colour(a) >> (8 * i)) & 255, tc = (texel(x) >> (8 * i)) & 255;
          want |= uint32_t(i == 3 && !texAlpha ? cc : (cc * tc + 127) / 255) << (8 * i);
        }
        wrong += pixel(x, a) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "texture alpha " << texAlpha;
  }
}

TEST_F(GeTest, LinearFilterAveragesNeighbouringTexels) {
  uint32_t* tex = at<uint32_t>(kTexture);
  tex[0] = rgba(0, 0, 0, 255), tex[1] = rgba(200, 100, 50, 255);
  tex[2] = tex[0], tex[3] = tex[1];
  texture(ge::kTex8888, kTexture, 1, 1, 2, false);
  emit(cmd::kTextureFilter, ge::kLinear | 1 << 8);
  emit(cmd::kTextureWrap, 1 | 1 << 8);  // clamp
  // One pixel over two texels: its centre is at texel coordinate 1.0, halfway between two texel centres.
  draw<ThroughVertex>(ge::kSprites, kThroughType,
                      {{0, 0, 0xFFFFFFFF, 0, 0, 0, 0}, {2, 2, 0xFFFFFFFF, 1, 1, 0, 0}});
  // Texel for pixel: the linear filter gives back the texels themselves.
  sprite(10, 0, 12, 2, 0xFFFFFFFF, 0, 0, 0, 2, 2);
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(0, 0), rgba(100, 50, 25, 255));
  EXPECT_EQ(pixel(10, 0), tex[0]);
  EXPECT_EQ(pixel(11, 1), tex[3]);
}

TEST_F(GeTest, RepeatWrapAndConstantMipLevel) {
  uint32_t* tex = at<uint32_t>(kTexture);
  const uint32_t texels[4] = {rgba(10, 0, 0, 255), rgba(20, 0, 0, 255), rgba(30, 0, 0, 255), rgba(40, 0, 0, 255)};
  std::memcpy(tex, texels, sizeof texels);
  texture(ge::kTex8888, kTexture, 2, 0, 4, false);
  sprite(0, 0, 8, 1, 0xFFFFFFFF, 0, 0, 0, 8, 1);  // u 0..8 over a texture 4 wide: repeats
  // Level 0 (8x8) red, level 1 (4x4) green; a constant level of 1.0 picks level 1.
  const uint32_t level1 = kTexture + 0x1000;
  for (int i = 0; i < 64; i++) at<uint32_t>(kTexture + 0x100)[i] = rgba(255, 0, 0, 255);
  for (int i = 0; i < 16; i++) at<uint32_t>(level1)[i] = rgba(0, 255, 0, 255);
  texture(ge::kTex8888, kTexture + 0x100, 3, 3, 8, false);
  emit(cmd::kTextureMode, 1u << 16);  // two levels
  emit(cmd::kTextureAddress0 + 1, level1 & 0xFFFFFF);
  emit(cmd::kTextureBufferWidth0 + 1, 4 | ((level1 >> 24) & 0x0F) << 16);
  emit(cmd::kTextureSize0 + 1, 2 | 2 << 8);
  emit(cmd::kTextureFilter, ge::kNearestMipNearest);
  emit(cmd::kTextureLevel, 1 | 0x10 << 16);
  sprite(0, 2, 8, 10, 0xFFFFFFFF, 0, 0, 0, 8, 8);
  emit(cmd::kTextureLevel, 1);  // constant level 0
  sprite(10, 2, 18, 10, 0xFFFFFFFF, 0, 0, 0, 8, 8);
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  for (int x = 0; x < 8; x++) EXPECT_EQ(pixel(x, 0), texels[x % 4]) << x;
  EXPECT_EQ(pixel(4, 5), rgba(0, 255, 0, 255));
  EXPECT_EQ(pixel(14, 5), rgba(255, 0, 0, 255));
}

TEST_F(GeTest, TextureScaleOffsetAndProjectionMapping) {
  struct V {
    float uv[2];
    float p[3];
  };
  const uint32_t red = rgba(255, 0, 0, 255), blue = rgba(0, 0, 255, 255);
  at<uint32_t>(kTexture)[0] = red, at<uint32_t>(kTexture)[1] = blue;
  view3d();
  texture(ge::kTex8888, kTexture, 1, 0, 2, false);
  emit(cmd::kTextureWrap, 1 | 1 << 8);
  const uint32_t type = vt::kTextureFloat | vt::kVertexFloat;
  // Top band: u 0..1 as given, left half red and right half blue.
  draw<V>(ge::kSprites, type, {{{0, 0}, {-1, 1, 0}}, {{1, 1}, {1, 0.5f, 0}}});
  // Second band: u * 0.5 + 0.5: blue throughout.
  emitFloat(cmd::kTexScaleU, 0.5f), emitFloat(cmd::kTexOffsetU, 0.5f);
  draw<V>(ge::kSprites, type, {{{0, 0}, {-1, 0.5f, 0}}, {{1, 1}, {1, 0, 0}}});
  emitFloat(cmd::kTexScaleU, 1), emitFloat(cmd::kTexOffsetU, 0);
  // Third band: coordinates from the model position through the texture matrix, s = 0.5 - 0.5 x:
  // red on the right, blue on the left.
  emit(cmd::kTextureMapMode, ge::kMapProjection | ge::kFromPosition << 8);
  const float texGen[12] = {-0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 1};
  emit(cmd::kTexGenNumber, 0);
  for (float f : texGen) emitFloat(cmd::kTexGenData, f);
  draw<V>(ge::kSprites, type, {{{0, 0}, {-1, 0, 0}}, {{0, 0}, {1, -0.5f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(100, 20), red);
  EXPECT_EQ(pixel(400, 20), blue);
  EXPECT_EQ(pixel(100, 90), blue);
  EXPECT_EQ(pixel(400, 90), blue);
  EXPECT_EQ(pixel(100, 160), blue);
  EXPECT_EQ(pixel(400, 160), red);
}

// ---- Blending and per-pixel tests ------------------------------------------------------------------

TEST_F(GeTest, BlendEquationsAndFactors) {
  const uint32_t dst = rgba(100, 200, 50, 64);
  struct Case {
    uint32_t equation, source, destination, fixA, fixB;
    uint32_t src;
    uint32_t want;  // RGB; the alpha written is the source's
  };
  const uint32_t white = 0xFFFFFF, black = 0;
  const Case cases[] = {
      {ge::kAdd, ge::kFixed, ge::kFixed, white, white, rgba(200, 100, 0, 255), rgba(255, 255, 50, 255)},
      {ge::kSubtract, ge::kFixed, ge::kFixed, white, white, rgba(200, 100, 0, 255), rgba(100, 0, 0, 255)},
      {ge::kReverseSubtract, ge::kFixed, ge::kFixed, white, white, rgba(200, 100, 0, 255), rgba(0, 100, 50, 255)},
      {ge::kMin, ge::kFixed, ge::kFixed, black, black, rgba(200, 100, 0, 255), rgba(100, 100, 0, 255)},
      {ge::kMax, ge::kFixed, ge::kFixed, black, black, rgba(200, 100, 0, 255), rgba(200, 200, 50, 255)},
      {ge::kAbs, ge::kFixed, ge::kFixed, black, black, rgba(200, 100, 0, 255), rgba(100, 100, 50, 255)},
      // Source alpha 255: the source; source alpha 0: the destination.
      {ge::kAdd, ge::kSourceAlpha, ge::kOneMinusSourceAlpha, 0, 0, rgba(10, 20, 30, 255), rgba(10, 20, 30, 255)},
      {ge::kAdd, ge::kSourceAlpha, ge::kOneMinusSourceAlpha, 0, 0, rgba(10, 20, 30, 0), rgba(100, 200, 50, 0)},
      // 102 / 255 of the source and 153 / 255 of the destination: 0.4 and 0.6.
      {ge::kAdd, ge::kSourceAlpha, ge::kOneMinusSourceAlpha, 0, 0, rgba(250, 0, 100, 102), rgba(160, 120, 70, 102)},
      // Destination alpha 64 doubled: 128 / 255 of the source; the destination factor 255 - 128.
      {ge::kAdd, ge::kDoubleDestinationAlpha, ge::kOneMinusDoubleDestinationAlpha, 0, 0, rgba(255, 0, 0, 255),
       rgba(178, 100, 25, 255)},
      // Source factor "other colour" is the destination colour: src * dst / 255.
      {ge::kAdd, ge::kOtherColour, ge::kFixed, 0, black, rgba(255, 51, 255, 255), rgba(100, 40, 50, 255)},
      // Destination factor "other colour" is the source colour.
      {ge::kAdd, ge::kFixed, ge::kOtherColour, black, 0, rgba(255, 51, 0, 255), rgba(100, 40, 0, 255)},
      {ge::kAdd, ge::kFixed, ge::kOneMinusOtherColour, black, 0, rgba(255, 51, 0, 255), rgba(0, 160, 50, 255)},
      {ge::kAdd, ge::kDestinationAlpha, ge::kFixed, 0, black, rgba(255, 255, 255, 255), rgba(64, 64, 64, 255)},
      {ge::kAdd, ge::kOneMinusDestinationAlpha, ge::kFixed, 0, black, rgba(255, 255, 255, 255), rgba(191, 191, 191, 255)},
      {ge::kAdd, ge::kDoubleSourceAlpha, ge::kFixed, 0, black, rgba(100, 100, 100, 200), rgba(100, 100, 100, 200)},
      {ge::kAdd, ge::kOneMinusDoubleSourceAlpha, ge::kFixed, 0, black, rgba(255, 255, 255, 100), rgba(55, 55, 55, 100)},
      {ge::kAdd, ge::kFixed, ge::kFixed, rgba(51, 102, 0, 0), rgba(0, 0, 255, 0), rgba(255, 255, 255, 255),
       rgba(51, 102, 50, 255)},
  };
  for (const Case& c : cases) {
    SetUp();
    setPixel(0, 0, dst);
    emit(cmd::kBlendEnable, 1);
    emit(cmd::kBlendMode, c.source | c.destination << 4 | c.equation << 8);
    emit(cmd::kBlendFixedA, c.fixA & 0xFFFFFF);
    emit(cmd::kBlendFixedB, c.fixB & 0xFFFFFF);
    sprite(0, 0, 1, 1, c.src);
    ASSERT_EQ(run(), ge::Outcome::kEnded);
    EXPECT_EQ(pixel(0, 0), c.want) << "equation " << c.equation << " factors " << c.source << "/" << c.destination
                                   << std::hex << " got " << pixel(0, 0);
  }
}

// The source-alpha blend rounds each channel to the nearest of (s a + d (255 - a)) / 255 for every
// source alpha: one row of 256 destination values per alpha, under a one-colour sprite and a
// one-colour triangle pair, which take different run writers.
TEST_F(GeTest, SourceAlphaBlendRoundsEveryChannelForEveryAlpha) {
  auto destination = [](int x) { return rgba(x, 255 - x, (x * 7) & 255, 255 - x / 2); };
  auto source = [](int a) { return rgba((a * 3) & 255, (a * 5 + 1) & 255, 255 - a, a); };
  for (bool triangles : {false, true}) {
    SetUp();
    for (int y = 0; y < 256; y++) {
      for (int x = 0; x < 256; x++) setPixel(x, y, destination(x));
    }
    emit(cmd::kBlendEnable, 1), emit(cmd::kBlendMode, ge::kSourceAlpha | ge::kOneMinusSourceAlpha << 4);
    for (int16_t a = 0; a < 256; a++) {
      const uint32_t c = source(a);
      const int16_t y1 = int16_t(a + 1);
      if (triangles) {
        draw<ThroughVertex>(ge::kTriangleStrip, kThroughType,
                            {{0, 0, c, 0, a, 0, 0}, {0, 0, c, 256, a, 0, 0}, {0, 0, c, 0, y1, 0, 0}, {0, 0, c, 256, y1, 0, 0}});
      } else {
        sprite(0, a, 256, y1, c);
      }
    }
    ASSERT_EQ(run(), ge::Outcome::kEnded);
    int wrong = 0;
    for (int a = 0; a < 256; a++) {
      const uint32_t s = source(a);
      for (int x = 0; x < 256; x++) {
        const uint32_t d = destination(x);
        uint32_t want = uint32_t(a) << 24;
        for (int i = 0; i < 3; i++) {
          const int sc = (s >> (8 * i)) & 255, dc = (d >> (8 * i)) & 255;
          want |= uint32_t((sc * a + dc * (255 - a) + 127) / 255) << (8 * i);
        }
        wrong += pixel(x, a) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << (triangles ? "triangles" : "sprites");
  }
}

TEST_F(GeTest, DepthTestGreaterOrEqualKeepsTheNearerFragment) {
  for (int x = 0; x < 3; x++) setDepth(x, 0, 0x8000);
  emit(cmd::kDepthTestEnable, 1);
  emit(cmd::kDepthTest, ge::kGreaterEqual);
  sprite(0, 0, 1, 1, rgba(255, 0, 0, 255), 0x7FFF);  // farther: fails
  sprite(1, 0, 2, 1, rgba(255, 0, 0, 255), 0x8000);  // equal: passes
  sprite(2, 0, 3, 1, rgba(255, 0, 0, 255), 0x9000);  // nearer: passes
  emit(cmd::kDepthWriteDisable, 1);
  sprite(0, 1, 1, 2, rgba(0, 255, 0, 255), 0x9000);  // passes without writing depth
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(depth(0, 0), 0x8000);
  EXPECT_EQ(pixel(1, 0), rgba(255, 0, 0, 255));
  EXPECT_EQ(pixel(2, 0), rgba(255, 0, 0, 255));
  EXPECT_EQ(depth(2, 0), 0x9000);
  EXPECT_EQ(pixel(0, 1), rgba(0, 255, 0, 255));
  EXPECT_EQ(depth(0, 1), 0);
}

TEST_F(GeTest, TransformedTrianglesResolveByDepthInEitherOrder) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  for (bool nearFirst : {true, false}) {
    SetUp();
    for (int y = 0; y < 272; y++) {
      for (int x = 0; x < 480; x++) setDepth(x, y, 0);
    }
    view3d();
    emit(cmd::kDepthTestEnable, 1);
    emit(cmd::kDepthTest, ge::kGreaterEqual);
    emit(cmd::kShadeMode, 1);
    std::vector<V> nearTri = {{rgba(255, 0, 0, 255), -0.5f, -0.5f, -0.5f}, {rgba(255, 0, 0, 255), 0.5f, -0.5f, -0.5f},
                              {rgba(255, 0, 0, 255), 0, 0.5f, -0.5f}};
    std::vector<V> farTri = nearTri;
    for (V& v : farTri) v.colour = rgba(0, 0, 255, 255), v.z = 0.5f;
    const uint32_t type = vt::kColour8888 | vt::kVertexFloat;
    draw(ge::kTriangles, type, nearFirst ? nearTri : farTri);
    draw(ge::kTriangles, type, nearFirst ? farTri : nearTri);
    ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    EXPECT_EQ(pixel(240, 136), rgba(255, 0, 0, 255)) << nearFirst;
    EXPECT_EQ(depth(240, 136), 32767 + 16384) << nearFirst;
    EXPECT_EQ(pixel(100, 136), 0u);
  }
}

TEST_F(GeTest, StencilTestAndOperations) {
  struct Case {
    uint32_t func, ref, fail, depthFail, pass;
    bool depthPasses;
    uint8_t want;      // stencil (alpha) after the fragment
    bool colourWritten;
  };
  const uint8_t initial = 0x10;
  const Case cases[] = {
      {ge::kEqual, 0x10, ge::kKeep, ge::kKeep, ge::kIncrement, true, 0x11, true},
      {ge::kEqual, 0x11, ge::kZero, ge::kKeep, ge::kKeep, true, 0x00, false},
      {ge::kNotEqual, 0x11, ge::kKeep, ge::kKeep, ge::kReplace, true, 0x11, true},
      {ge::kAlways, 0x22, ge::kKeep, ge::kInvert, ge::kKeep, false, 0xEF, false},
      {ge::kAlways, 0x22, ge::kKeep, ge::kKeep, ge::kDecrement, true, 0x0F, true},
      {ge::kLess, 0x08, ge::kKeep, ge::kKeep, ge::kZero, true, 0x00, true},  // reference 8 < stencil 16
      {ge::kGreater, 0x08, ge::kReplace, ge::kKeep, ge::kZero, true, 0x08, false},
  };
  for (const Case& c : cases) {
    SetUp();
    setPixel(0, 0, rgba(1, 1, 1, initial));
    setDepth(0, 0, 0x8000);
    emit(cmd::kStencilTestEnable, 1);
    emit(cmd::kStencilTest, c.func | c.ref << 8 | 0xFFu << 16);
    emit(cmd::kStencilOp, c.fail | c.depthFail << 8 | c.pass << 16);
    emit(cmd::kDepthTestEnable, 1);
    emit(cmd::kDepthTest, ge::kGreaterEqual);
    sprite(0, 0, 1, 1, rgba(200, 200, 200, 0x77), c.depthPasses ? 0x9000 : 0x100);
    ASSERT_EQ(run(), ge::Outcome::kEnded);
    EXPECT_EQ(pixel(0, 0) >> 24, c.want) << "func " << c.func << " ref " << c.ref;
    EXPECT_EQ((pixel(0, 0) & 0xFF) == 200, c.colourWritten) << "func " << c.func << " ref " << c.ref;
  }
}

TEST_F(GeTest, AlphaTestColourTestMasksAndLogicOp) {
  emit(cmd::kAlphaTestEnable, 1);
  emit(cmd::kAlphaTest, ge::kGreater | 0x80 << 8 | 0xFFu << 16);
  sprite(0, 0, 1, 1, rgba(255, 0, 0, 0x80));  // not greater: dropped
  sprite(1, 0, 2, 1, rgba(255, 0, 0, 0x81));
  emit(cmd::kAlphaTestEnable, 0);
  emit(cmd::kColourTestEnable, 1);
  emit(cmd::kColourTest, 3);  // not equal
  emit(cmd::kColourReference, 0x0000FF);
  emit(cmd::kColourTestMask, 0x0000FF);
  sprite(2, 0, 3, 1, rgba(255, 9, 9, 255));  // red channel equals the reference: dropped
  sprite(3, 0, 4, 1, rgba(254, 9, 9, 255));
  emit(cmd::kColourTestEnable, 0);
  emit(cmd::kColourMask, 0x00FF00);  // green is kept from the buffer
  emit(cmd::kAlphaMask, 0xFF);
  setPixel(4, 0, rgba(1, 2, 3, 4));
  sprite(4, 0, 5, 1, rgba(100, 100, 100, 100));
  emit(cmd::kColourMask, 0);
  emit(cmd::kAlphaMask, 0);
  emit(cmd::kLogicOpEnable, 1);
  emit(cmd::kLogicOp, 6);  // xor
  setPixel(5, 0, rgba(0x0F, 0xF0, 0xFF, 0));
  sprite(5, 0, 6, 1, rgba(0xFF, 0xFF, 0x0F, 0x33));
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(1, 0), rgba(255, 0, 0, 0x81));
  EXPECT_EQ(pixel(2, 0), 0u);
  EXPECT_EQ(pixel(3, 0), rgba(254, 9, 9, 255));
  EXPECT_EQ(pixel(4, 0), rgba(100, 2, 100, 4));
  EXPECT_EQ(pixel(5, 0), rgba(0xF0, 0x0F, 0xF0, 0x33));
}

// The fragment runs of a 32-bit buffer are written by a loop chosen per primitive, and fragments
// that fail the depth test are not shaded there; runs of one opaque colour skip the source-alpha
// blend. A colour test that passes everything sends the same fragments through the general
// per-fragment pipeline instead; both must leave the same colours and depths for every test, blend,
// write mask and depth-write setting, for textured Gouraud-shaded and plain flat primitives, at the
// scissor's edges too.
class FragmentRunTest : public GeTest {
 protected:
  struct Setting {
    uint32_t alphaTest;  // 0 off, else the function
    uint32_t depthTest;  // 8 off, else the function
    int blend;           // 0 off, 1 source alpha, 2 fixed factors added, 3 and 4 source alpha plus and minus white
    bool depthWrite;
    uint32_t writeMask;  // the bits of the buffer kept (alpha in the top byte)
    bool textured;       // else flat-shaded without a texture
  };

  // Draws over a buffer and depth buffer of varied values; returns both buffers' first rows.
  std::vector<uint32_t> render(const Setting& s, bool general) {
    ge::reset();
    count_ = 0, vertexAt_ = kVertices;
    frameBuffer(ge::kTex8888);
    for (int y = 0; y < 48; y++) {
      for (int x = 0; x < 64; x++) {
        setPixel(x, y, uint32_t(x * 2654435761u ^ y * 40503u));
        setDepth(x, y, uint16_t(x * 1031 + y * 977));
      }
    }
    // Texels of every alpha, with opaque rows in the middle: opaque stretches of a run.
    uint32_t* texels = at<uint32_t>(kTexture);
    for (int i = 0; i < 16 * 16; i++) texels[i] = uint32_t(i * 2246822519u) | (i / 16 % 12 >= 4 ? 0xFF000000u : 0);
    texture(ge::kTex8888, kTexture, 4, 4, 16, false);
    emit(cmd::kTextureFilter, ge::kLinear | ge::kLinear << 8);
    emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
    emit(cmd::kTextureEnable, s.textured);
    scissor(3, 2, 40, 30);
    emit(cmd::kAlphaTestEnable, s.alphaTest != 0), emit(cmd::kAlphaTest, s.alphaTest | 0x40 << 8 | 0xFFu << 16);
    emit(cmd::kDepthTestEnable, s.depthTest < 8), emit(cmd::kDepthTest, s.depthTest & 7);
    emit(cmd::kDepthWriteDisable, !s.depthWrite);
    emit(cmd::kBlendEnable, s.blend != 0);
    const uint32_t modes[] = {0, ge::kSourceAlpha | ge::kOneMinusSourceAlpha << 4, ge::kFixed | ge::kFixed << 4,
                              ge::kSourceAlpha | ge::kFixed << 4 | ge::kAdd << 8,
                              ge::kSourceAlpha | ge::kFixed << 4 | ge::kSubtract << 8};
    emit(cmd::kBlendMode, modes[s.blend]);
    emit(cmd::kBlendFixedA, 0x604020), emit(cmd::kBlendFixedB, s.blend >= 3 ? 0xFFFFFF : 0x80C0FF);
    emit(cmd::kColourTestEnable, general), emit(cmd::kColourTest, 1);
    emit(cmd::kColourMask, s.writeMask & 0xFFFFFF), emit(cmd::kAlphaMask, s.writeMask >> 24);
    emit(cmd::kShadeMode, s.textured);
    // Triangles whose depth and alpha vary across them and whose spans start and end on the
    // scissor, drawn twice so that the second time meets depths equal to its own and a third time
    // opaque, and a translucent and an opaque sprite crossing the scissor's corner.
    std::vector<ThroughVertex> triangles = {{0, 0, rgba(255, 40, 90, 0), 0, 0, 0, 0},
                                            {16, 0, rgba(30, 255, 90, 255), 48, 4, 30000, 0},
                                            {0, 16, rgba(90, 40, 255, 160), 6, 40, int16_t(60000), 0},
                                            {16, 16, rgba(200, 200, 40, 255), 40, 30, int16_t(65535), 0},
                                            {3, 5, rgba(20, 160, 240, 90), 3, 2, 12000, 0},
                                            {9, 1, rgba(250, 250, 250, 20), 41, 18, int16_t(45000), 0}};
    draw(ge::kTriangles, kThroughType, triangles);
    for (ThroughVertex& v : triangles) v.colour ^= 0x00FFFFFF;
    draw(ge::kTriangles, kThroughType, triangles);
    for (ThroughVertex& v : triangles) v.colour = (v.colour | 0xFF000000u) ^ 0x00505050;
    draw(ge::kTriangles, kThroughType, triangles);
    sprite(30, 20, 50, 40, rgba(180, 90, 200, 130), 20000, 0, 0, 16, 16);
    sprite(36, 26, 46, 36, rgba(20, 190, 100, 255), 50000, 0, 0, 16, 16);
    EXPECT_EQ(run(), ge::Outcome::kEnded);
    std::vector<uint32_t> out;
    for (int y = 0; y < 48; y++) {
      for (int x = 0; x < 64; x++) out.push_back(pixel(x, y)), out.push_back(depth(x, y));
    }
    return out;
  }
};

TEST_F(FragmentRunTest, RunsMatchTheGeneralPipelineForEveryTestBlendMaskAndDepthWrite) {
  for (uint32_t alphaTest : {0u, uint32_t(ge::kGreater), uint32_t(ge::kLessEqual), uint32_t(ge::kEqual)}) {
    for (uint32_t depthTest = 0; depthTest <= 8; depthTest++) {
      for (int blend = 0; blend < 5; blend++) {
        for (bool depthWrite : {true, false}) {
          for (uint32_t writeMask : {0u, 0xFF000000u, 0x0FF0F00Fu}) {
            for (bool textured : {true, false}) {
              Setting s{alphaTest, depthTest, blend, depthWrite, writeMask, textured};
              SCOPED_TRACE(testing::Message() << "alpha test " << alphaTest << ", depth test " << depthTest << ", blend "
                                              << blend << ", depth write " << depthWrite << ", write mask " << std::hex
                                              << writeMask << ", textured " << textured);
              EXPECT_EQ(render(s, false), render(s, true));
            }
          }
        }
      }
    }
  }
}

// A textured quad of two through-mode triangles samples each run of fragments with one call when
// both filters agree, with the nearest filter where the linear one's texel centres fall on the
// pixel centres; with different minifying and magnifying filters it samples fragment by fragment
// through the general sampler. Two quads drawn each way over the same background must match for
// every format, both filters, filter weights of none (1:1) and halves (doubled), texels mirrored,
// moved by part of a texel or sheared, a white, a coloured and a Gouraud-shaded modulation and the
// alpha-tested blend.
TEST_F(GeTest, ThroughTrianglesSampleRunsAsTheGeneralSamplerDoes) {
  struct Vertex {
    float u, v;
    uint32_t colour;
    int16_t x, y, z, pad;
  };
  constexpr uint32_t kType = vt::kTextureFloat | vt::kColour8888 | vt::kVertex16 | vt::kThrough;
  // Texel coordinates at the quad's left and right edges, top and bottom, and the right edge's
  // rise: the quad covers 16 texels at scale 1. A quarter texel right and down puts texel centres
  // on every other pixel centre at scale 2; the shear keeps the rows' first texels centred.
  struct Placement {
    const char* name;
    float left, right, top, bottom, rise;
  };
  const Placement placements[] = {{"aligned", 0, 16, 0, 16, 0},
                                  {"mirrored", 16, 0, 0, 16, 0},
                                  {"wrapped", 8, 24, -4, 12, 0},
                                  {"half a texel right", 0.5f, 16.5f, 0, 16, 0},
                                  {"a quarter texel right and down", 0.25f, 16.25f, 0.25f, 16.25f, 0},
                                  {"a quarter texel down", 0, 16, 0.25f, 16.25f, 0},
                                  {"sheared", 0, 16, -0.125f, 15.875f, 4}};
  for (int i = 0; i < 256; i++) at<uint32_t>(kClut)[i] = rgba(i, 255 - i, (3 * i) & 255, (i * 37) & 255);
  uint32_t* texels = at<uint32_t>(kTexture);
  for (int i = 0; i < 16 * 16; i++) texels[i] = uint32_t(i * 2654435761u);
  for (uint32_t format : {uint32_t(ge::kTex8888), uint32_t(ge::kTexT8), uint32_t(ge::kTex4444)}) {
    for (uint32_t filter : {uint32_t(ge::kNearest), uint32_t(ge::kLinear)}) {
      for (int scale : {1, 2}) {
        for (uint32_t colour : {0xFFFFFFFFu, rgba(200, 90, 255, 140), 0u}) {
          for (const Placement& p : placements) {
            // 0: colours that vary over the quad, shaded fragment by fragment after the run's sampling.
            const bool gouraud = colour == 0;
            const uint32_t corner[4] = {gouraud ? rgba(255, 0, 90, 255) : colour, gouraud ? rgba(20, 255, 90, 120) : colour,
                                        gouraud ? rgba(90, 40, 255, 200) : colour, gouraud ? rgba(200, 200, 40, 255) : colour};
            SetUp();
            for (int y = 0; y < 40; y++) {
              for (int x = 0; x < 80; x++) setPixel(x, y, uint32_t(x % 40 * 2654435761u ^ y * 40503u));  // twice the same
            }
            clut(3, 0, 0xFF, 0, 32);
            texture(format, kTexture, 4, 4, 16, false);
            emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
            emit(cmd::kAlphaTestEnable, 1), emit(cmd::kAlphaTest, ge::kGreater | 0x30 << 8 | 0xFFu << 16);
            emit(cmd::kBlendEnable, 1), emit(cmd::kBlendMode, ge::kSourceAlpha | ge::kOneMinusSourceAlpha << 4);
            emit(cmd::kShadeMode, gouraud);
            const int16_t size = int16_t(16 * scale);
            for (int16_t left : {int16_t(0), int16_t(40)}) {
              // The magnifying filter decides at these scales; the minifying one only picks the path.
              uint32_t minFilter = left == 0 ? filter : (filter == ge::kLinear ? ge::kNearest : ge::kLinear);
              emit(cmd::kTextureFilter, minFilter | filter << 8);
              const int16_t right = int16_t(left + size);
              draw<Vertex>(ge::kTriangleStrip, kType,
                           {{p.left, p.top, corner[0], left, 0, 0, 0},
                            {p.right, p.top + p.rise, corner[1], right, 0, 0, 0},
                            {p.left, p.bottom, corner[2], left, size, 0, 0},
                            {p.right, p.bottom + p.rise, corner[3], right, size, 0, 0}});
            }
            ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
            int wrong = 0, drawn = 0;
            for (int y = 0; y < size; y++) {
              for (int x = 0; x < size; x++) {
                wrong += pixel(x, y) != pixel(x + 40, y);
                drawn += pixel(x, y) != uint32_t(x * 2654435761u ^ y * 40503u);
              }
            }
            EXPECT_EQ(wrong, 0) << "format " << format << ", filter " << filter << ", scale " << scale << ", colour "
                                << std::hex << colour << ", " << p.name;
            EXPECT_GT(drawn, size * size / 4) << "the alpha test lets most fragments through";
          }
        }
      }
    }
  }
}

// A flat-coloured textured quad in perspective runs the texture function over each run at once;
// fog that stays at its far end (every fragment keeps its colour) sends the same fragments through
// the per-fragment shading. Both must leave the same pixels for direct and indexed textures, both
// filters and a white, a translucent white and a coloured modulation, blended over a varied
// background.
TEST_F(GeTest, PerspectiveFlatTrianglesShadeRunsAsFragmentByFragment) {
  struct V {
    float u, v;
    uint32_t colour;
    float x, y, z;
  };
  constexpr uint32_t kType = vt::kTextureFloat | vt::kColour8888 | vt::kVertexFloat;
  // Eye z from -2 to -6 between near 1 and far 10; w = -z.
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0f / 9, -1, 0, 0, -20.0f / 9, 0};
  for (int i = 0; i < 256; i++) at<uint32_t>(kClut)[i] = rgba(i, 255 - i, (3 * i) & 255, (i * 37) & 255);
  uint32_t* texels = at<uint32_t>(kTexture);
  for (int i = 0; i < 16 * 16; i++) texels[i] = uint32_t(i * 2654435761u);
  auto render = [&](uint32_t format, uint32_t filter, uint32_t colour, bool fog) {
    SetUp();
    for (int y = 0; y < 272; y++) {
      for (int x = 0; x < 480; x++) setPixel(x, y, uint32_t(x * 2654435761u ^ y * 40503u));
    }
    view3d();
    emit(cmd::kProjectionNumber, 0);
    for (float f : projection) emitFloat(cmd::kProjectionData, f);
    clut(3, 0, 0xFF, 0, 32);
    texture(format, kTexture, 4, 4, 16, false);
    emit(cmd::kTextureFilter, filter | filter << 8);
    emit(cmd::kTextureFunction, ge::kTexModulate | 1 << 8);
    emit(cmd::kBlendEnable, 1), emit(cmd::kBlendMode, ge::kSourceAlpha | ge::kOneMinusSourceAlpha << 4);
    emit(cmd::kFogEnable, fog), emitFloat(cmd::kFogFar, 100.0f), emitFloat(cmd::kFogRange, 1.0f);
    emit(cmd::kFogColour, 0x0000FF);
    draw<V>(ge::kTriangleStrip, kType,
            {{0, 0, colour, -1.9f, -1.5f, -2}, {3, 0, colour, 1.7f, -1.5f, -2}, {0, 2.5f, colour, -3.3f, 1.5f, -6},
             {3, 2.5f, colour, 3.1f, 1.5f, -6}});
    EXPECT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    std::vector<uint32_t> out;
    for (int y = 0; y < 272; y++) {
      for (int x = 0; x < 480; x++) out.push_back(pixel(x, y));
    }
    return out;
  };
  for (uint32_t format : {uint32_t(ge::kTex8888), uint32_t(ge::kTexT8)}) {
    for (uint32_t filter : {uint32_t(ge::kNearest), uint32_t(ge::kLinear)}) {
      for (uint32_t colour : {0xFFFFFFFFu, rgba(255, 255, 255, 140), rgba(200, 90, 255, 140)}) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", filter " << filter << ", colour " << std::hex << colour);
        std::vector<uint32_t> runs = render(format, filter, colour, false);
        EXPECT_EQ(runs, render(format, filter, colour, true));
        int drawn = 0;
        for (int y = 0; y < 272; y++) {
          for (int x = 0; x < 480; x++) drawn += runs[size_t(y) * 480 + x] != uint32_t(x * 2654435761u ^ y * 40503u);
        }
        EXPECT_GT(drawn, 20000) << "the quad covers much of the screen";
      }
    }
  }
}

TEST_F(GeTest, SixteenBitBuffersWithDither) {
  SetUp();
  count_ = 0;
  frameBuffer(ge::kTex5650);
  sprite(0, 0, 2, 1, rgba(0xFF, 0x84, 0x08, 255));
  emit(cmd::kDitherEnable, 1);
  emit(cmd::kDither0, 0x0007);  // +7 at x 0 of row 0, 0 at x 1
  sprite(0, 1, 2, 2, rgba(0x01, 0x01, 0x01, 255));
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(0, 0), 0x1F | (0x84 >> 2) << 5 | 1u << 11);
  EXPECT_EQ(pixel(0, 1), 0u) << "row 1 of the matrix is 0";
  SetUp();
  count_ = 0;
  frameBuffer(ge::kTex5650);
  emit(cmd::kDitherEnable, 1);
  emit(cmd::kDither0, 0x0007);
  sprite(0, 0, 2, 1, rgba(0x01, 0x01, 0x01, 255));
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(0, 0), 1u | 2u << 5 | 1u << 11) << "1 + 7 = 8 reaches the next 5- and 6-bit steps";
  EXPECT_EQ(pixel(1, 0), 0u);
}

TEST_F(GeTest, SixteenBitMasksAndStencilWritesKeepTheOtherBitsUnderDither) {
  count_ = 0;
  frameBuffer(ge::kTex4444);
  // Stencil 3 in the alpha nibble; green nibble 9 would become 10 if dither reached it.
  setPixel(0, 0, 0x3193);
  setPixel(1, 0, 0x3193);
  emit(cmd::kDitherEnable, 1);
  emit(cmd::kDither0, 0x7777);
  emit(cmd::kStencilTestEnable, 1);
  emit(cmd::kStencilTest, ge::kNever);
  emit(cmd::kStencilOp, ge::kIncrement);  // on failure: stencil + 1
  sprite(0, 0, 1, 1, rgba(255, 255, 255, 255));
  emit(cmd::kStencilTestEnable, 0);
  emit(cmd::kColourMask, 0x00FF00);  // green kept
  emit(cmd::kAlphaMask, 0xFF);       // alpha kept
  sprite(1, 0, 2, 1, rgba(0, 0, 0, 0));
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(0, 0), 0x4193u) << "only the stencil nibble changes";
  EXPECT_EQ(pixel(1, 0), 0x3090u) << "green and alpha kept; red and blue written as 0 + 7 (below one 4-bit step)";
}

TEST_F(GeTest, FogBlendsTowardsTheFogColourWithDistance) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  view3d();
  // View space z runs towards the viewer; the vertices lie at view z -0.5 between near 0 and far 1.
  emit(cmd::kFogEnable, 1);
  emitFloat(cmd::kFogFar, 1.0f);
  emitFloat(cmd::kFogRange, 1.0f);
  emit(cmd::kFogColour, 0x0000FF);
  const uint32_t white = rgba(255, 255, 255, 255);
  draw<V>(ge::kSprites, vt::kColour8888 | vt::kVertexFloat, {{white, -0.5f, 0.5f, -0.5f}, {white, 0.5f, -0.5f, -0.5f}});
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(240, 136), rgba(255, 128, 128, 255));
}

// ---- Transform, lighting, skinning, morphing, patches ----------------------------------------------

template <typename T>
void put(uint8_t* p, int offset, T value) {
  std::memcpy(p + offset, &value, sizeof value);
}

// Vertex layouts written byte by byte: each component sits at its own alignment, and the vertex
// size is rounded to the largest one. Each case draws points where its positions say.
TEST_F(GeTest, VertexLayoutsOfEveryComponentFormat) {
  struct Case {
    const char* name;
    uint32_t type;
    int stride;
    void (*fill)(uint8_t* v);  // two vertices
    uint32_t colour;
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"weights 8-bit x3, texture 16, colour 5650, normal 8, position 16",
       vt::kWeight8 | vt::weights(3) | vt::kTexture16 | vt::kColour5650 | vt::kNormal8 | vt::kVertex16, 20,
       [](uint8_t* v) {
         for (int i = 0; i < 2; i++) {
           uint8_t* p = v + 20 * i;
           p[0] = 64, p[1] = 64, p[2] = 0;  // weights 0.5, 0.5, 0
           put<uint16_t>(p, 8, 0xF800);     // blue
           p[10] = 0, p[11] = 0, p[12] = 127;
           put<int16_t>(p, 14, int16_t(i ? -8192 : 8192)), put<int16_t>(p, 16, -8192), put<int16_t>(p, 18, 0);
         }
       },
       rgba(0, 0, 255, 255), 300, 170, 180, 170},
      {"weight 16-bit, texture 8, colour 4444, normal float, position 8",
       vt::kWeight16 | vt::kTexture8 | vt::kColour4444 | vt::kNormalFloat | vt::kVertex8, 24,
       [](uint8_t* v) {
         for (int i = 0; i < 2; i++) {
           uint8_t* p = v + 24 * i;
           put<uint16_t>(p, 0, 32768);  // weight 1.0
           put<uint16_t>(p, 4, 0xF00F);  // red, opaque
           put<float>(p, 16, 1.0f);
           p[20] = uint8_t(i ? 0xC0 : 64), p[21] = 32, p[22] = 0;  // x 0.5 or -0.5, y 0.25
         }
       },
       rgba(255, 0, 0, 255), 360, 102, 120, 102},
      {"weights float x2, colour 5551, position float",
       vt::kWeightFloat | vt::weights(2) | vt::kColour5551 | vt::kVertexFloat, 24,
       [](uint8_t* v) {
         for (int i = 0; i < 2; i++) {
           uint8_t* p = v + 24 * i;
           put<float>(p, 0, 0.25f), put<float>(p, 4, 0.75f);
           put<uint16_t>(p, 8, 0x83E0);  // green, opaque
           put<float>(p, 12, i ? 0.75f : -0.75f), put<float>(p, 16, 0.5f), put<float>(p, 20, 0);
         }
       },
       rgba(0, 255, 0, 255), 60, 68, 420, 68},
  };
  for (const Case& c : cases) {
    SetUp();
    view3d();
    emit(cmd::kBoneNumber, 0);
    for (int bone = 0; bone < 3; bone++) {
      for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f}) emitFloat(cmd::kBoneData, f);
    }
    uint8_t* v = at<uint8_t>(kVertices);
    std::memset(v, 0, 64);
    c.fill(v);
    emit(cmd::kVertexType, c.type);
    address(cmd::kVertexAddress, kVertices);
    emit(cmd::kPrimitive, 2 | ge::kPoints << 16);
    ASSERT_EQ(run(), ge::Outcome::kEnded) << c.name << ": " << ge::lastError();
    EXPECT_EQ(pixel(c.x0, c.y0), c.colour) << c.name;
    EXPECT_EQ(pixel(c.x1, c.y1), c.colour) << c.name << " (second vertex: the stride is " << c.stride << ")";
  }
}

TEST_F(GeTest, SixteenBitIndicesPickVertices) {
  struct V {
    uint32_t colour;
    int16_t x, y, z, pad;
  };
  const uint32_t c = rgba(1, 2, 3, 255);
  std::vector<V> v = {{c, 5, 5, 0, 0}, {c, 6, 6, 0, 0}, {c, 7, 7, 0, 0}};
  std::memcpy(at<void>(kVertices), v.data(), v.size() * sizeof(V));
  const uint16_t indices[] = {2, 0};
  std::memcpy(at<void>(kClut), indices, sizeof indices);
  emit(cmd::kVertexType, vt::kColour8888 | vt::kVertex16 | vt::kIndex16 | vt::kThrough);
  address(cmd::kVertexAddress, kVertices);
  address(cmd::kIndexAddress, kClut);
  emit(cmd::kPrimitive, 2 | ge::kPoints << 16);
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(7, 7), c);
  EXPECT_EQ(pixel(5, 5), c);
  EXPECT_EQ(pixel(6, 6), 0u);
}

TEST_F(GeTest, LitSkinnedTriangleMovesWithItsBonesAndIsShadedByTheNormal) {
  struct V {
    float w[2];
    float n[3];
    float p[3];
  };
  view3d();
  emit(cmd::kLightingEnable, 1);
  emit(cmd::kLightEnable0, 1);
  emit(cmd::kLightType0, 0);  // directional, diffuse
  emitFloat(cmd::kLightPosition0, 0), emitFloat(cmd::kLightPosition0 + 1, 0), emitFloat(cmd::kLightPosition0 + 2, 1);
  emit(cmd::kLightDiffuse0, 0xFFFFFF);
  emit(cmd::kMaterialDiffuse, 0x0080FF);
  emit(cmd::kMaterialAlpha, 0xFF);
  emit(cmd::kAmbientAlpha, 0xFF);
  emit(cmd::kShadeMode, 1);
  // Bone 0 moves by (0.5, 0, 0), bone 1 by (0, 0.5, 0).
  const float bones[2][12] = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0}};
  emit(cmd::kBoneNumber, 0);
  for (const auto& bone : bones) {
    for (float f : bone) emitFloat(cmd::kBoneData, f);
  }
  const uint32_t type = vt::kWeightFloat | vt::weights(2) | vt::kNormalFloat | vt::kVertexFloat;
  draw<V>(ge::kTriangles, type,
          {{{0.5f, 0.5f}, {0, 0, 1}, {-0.1f, -0.1f, 0}},
           {{0.5f, 0.5f}, {0, 0, 1}, {0.1f, -0.1f, 0}},
           {{0.5f, 0.5f}, {0, 0, 1}, {0, 0.1f, 0}}});
  // A second mesh, all on bone 1, tilted away from the light: N.L = 0.8.
  draw<V>(ge::kTriangles, type,
          {{{0, 1}, {0.6f, 0, 0.8f}, {-0.6f, -0.1f, 0}},
           {{0, 1}, {0.6f, 0, 0.8f}, {-0.4f, -0.1f, 0}},
           {{0, 1}, {0.6f, 0, 0.8f}, {-0.5f, 0.1f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(300, 102), rgba(255, 128, 0, 255)) << "moved by (0.25, 0.25): screen (300, 102)";
  EXPECT_EQ(pixel(240, 136), 0u);
  EXPECT_EQ(pixel(120, 68), rgba(204, 102, 0, 255));
}

TEST_F(GeTest, PointLightAttenuationAndSeparateSpecular) {
  struct V {
    float n[3];
    float p[3];
  };
  view3d();
  emit(cmd::kLightingEnable, 1);
  emit(cmd::kLightEnable0, 1);
  emit(cmd::kLightType0, 1 << 8);  // point light, diffuse only
  emitFloat(cmd::kLightPosition0, 0), emitFloat(cmd::kLightPosition0 + 1, 0), emitFloat(cmd::kLightPosition0 + 2, 1000);
  emitFloat(cmd::kLightAttenuation0, 0), emitFloat(cmd::kLightAttenuation0 + 1, 0.0025f);
  emitFloat(cmd::kLightAttenuation0 + 2, 0);
  emit(cmd::kLightDiffuse0, 0xFFFFFF);
  emit(cmd::kMaterialDiffuse, 0xFFFFFF);
  emit(cmd::kMaterialAlpha, 0xFF), emit(cmd::kAmbientAlpha, 0xFF);
  // A sprite at z 0 facing the light 1000 units away: 1 / (0.0025 * 1000) = 0.4 of the diffuse colour.
  draw<V>(ge::kSprites, vt::kNormalFloat | vt::kVertexFloat, {{{0, 0, 1}, {-0.1f, 0.1f, 0}}, {{0, 0, 1}, {0.1f, -0.1f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(240, 136), rgba(102, 102, 102, 255));
}

TEST_F(GeTest, SpotLightCutsOffOutsideItsCone) {
  struct V {
    float n[3];
    float p[3];
  };
  view3d();
  emit(cmd::kLightingEnable, 1);
  emit(cmd::kLightEnable0, 1);
  emit(cmd::kLightType0, 2 << 8);  // spot, diffuse
  emitFloat(cmd::kLightPosition0, 0), emitFloat(cmd::kLightPosition0 + 1, 0), emitFloat(cmd::kLightPosition0 + 2, 1);
  emitFloat(cmd::kLightDirection0, 0), emitFloat(cmd::kLightDirection0 + 1, 0), emitFloat(cmd::kLightDirection0 + 2, -1);
  emitFloat(cmd::kLightAttenuation0, 1);
  emitFloat(cmd::kSpotExponent0, 1), emitFloat(cmd::kSpotCutoff0, 0.9f);
  emit(cmd::kLightDiffuse0, 0xFFFFFF), emit(cmd::kMaterialDiffuse, 0xFFFFFF);
  emit(cmd::kMaterialAlpha, 0xFF), emit(cmd::kAmbientAlpha, 0xFF);
  // A sprite takes the colour of its second vertex: under the light, and 0.9 to the side where
  // the cosine to the spot axis is 0.74.
  const uint32_t type = vt::kNormalFloat | vt::kVertexFloat;
  draw<V>(ge::kSprites, type, {{{0, 0, 1}, {-0.1f, 0.1f, 0}}, {{0, 0, 1}, {0, 0, 0}}});
  draw<V>(ge::kSprites, type, {{{0, 0, 1}, {0.8f, 0.1f, 0}}, {{0, 0, 1}, {0.9f, 0, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(230, 130), rgba(255, 255, 255, 255));
  EXPECT_EQ(pixel(440, 130), rgba(0, 0, 0, 255));
}

TEST_F(GeTest, EnvironmentMapTakesCoordinatesFromTheNormal) {
  struct V {
    float n[3];
    float p[3];
  };
  const uint32_t red = rgba(255, 0, 0, 255), blue = rgba(0, 0, 255, 255);
  at<uint32_t>(kTexture)[0] = red, at<uint32_t>(kTexture)[1] = blue;
  view3d();
  texture(ge::kTex8888, kTexture, 1, 0, 2, false);
  emit(cmd::kTextureWrap, 1 | 1 << 8);
  emit(cmd::kTextureMapMode, ge::kMapEnvironment);
  emit(cmd::kTextureShadeLights, 0);  // u and v from light 0
  emitFloat(cmd::kLightPosition0, 1), emitFloat(cmd::kLightPosition0 + 1, 0), emitFloat(cmd::kLightPosition0 + 2, 0);
  const uint32_t type = vt::kNormalFloat | vt::kVertexFloat;
  // s = (1 + n.l) / 2: 1 (blue) for a normal towards the light, 0 (red) away from it.
  draw<V>(ge::kSprites, type, {{{1, 0, 0}, {-0.5f, 0.5f, 0}}, {{1, 0, 0}, {-0.1f, -0.5f, 0}}});
  draw<V>(ge::kSprites, type, {{{-1, 0, 0}, {0.1f, 0.5f, 0}}, {{-1, 0, 0}, {0.5f, -0.5f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(180, 136), blue);
  EXPECT_EQ(pixel(300, 136), red);
}

TEST_F(GeTest, MorphTargetsBlendPositionsAndColours) {
  struct V {
    uint32_t colour;
    float p[3];
  };
  view3d();
  emit(cmd::kShadeMode, 1);
  emitFloat(cmd::kMorphWeight0, 0.5f);
  emitFloat(cmd::kMorphWeight0 + 1, 0.5f);
  const uint32_t red = rgba(255, 0, 0, 255), blue = rgba(0, 0, 255, 255);
  // Each vertex holds two targets: the triangle around (-0.5, 0) in red and around (0.5, 0) in blue.
  draw<V>(ge::kTriangles, vt::kColour8888 | vt::kVertexFloat | vt::morphs(2),
          {{red, {-0.6f, -0.1f, 0}}, {blue, {0.4f, -0.1f, 0}},
           {red, {-0.4f, -0.1f, 0}}, {blue, {0.6f, -0.1f, 0}},
           {red, {-0.5f, 0.1f, 0}}, {blue, {0.5f, 0.1f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(240, 136), rgba(128, 0, 128, 255));
  EXPECT_EQ(pixel(120, 136), 0u);
  EXPECT_EQ(pixel(360, 136), 0u);
}

TEST_F(GeTest, IndexedTriangleStripSharesVertices) {
  struct V {
    uint32_t colour;
    int16_t x, y, z, pad;
  };
  const uint32_t c = rgba(9, 99, 199, 255);
  std::memcpy(at<void>(kTexture), std::vector<V>{{c, 10, 10, 0, 0}, {c, 30, 10, 0, 0}, {c, 10, 30, 0, 0}, {c, 30, 30, 0, 0}}.data(),
              4 * sizeof(V));
  const uint8_t indices[] = {0, 1, 2, 3};
  std::memcpy(at<void>(kClut), indices, 4);
  emit(cmd::kVertexType, vt::kColour8888 | vt::kVertex16 | vt::kIndex8 | vt::kThrough);
  address(cmd::kVertexAddress, kTexture);
  address(cmd::kIndexAddress, kClut);
  emit(cmd::kPrimitive, 4 | ge::kTriangleStrip << 16);
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  int covered = 0;
  for (int y = 0; y < 40; y++) {
    for (int x = 0; x < 40; x++) covered += pixel(x, y) == c;
  }
  EXPECT_EQ(covered, 400) << "a 20x20 square, each pixel once";
  EXPECT_EQ(pixel(10, 10), c);
  EXPECT_EQ(pixel(29, 29), c);
  EXPECT_EQ(pixel(30, 29), 0u);
}

TEST_F(GeTest, TrianglesSharingAnEdgeCoverEachPixelOnceWhenBlended) {
  struct V {
    uint32_t colour;
    int16_t x, y, z, pad;
  };
  const uint32_t c = rgba(100, 0, 0, 255);
  emit(cmd::kBlendEnable, 1);
  emit(cmd::kBlendMode, ge::kFixed | ge::kFixed << 4 | ge::kAdd << 8);
  emit(cmd::kBlendFixedA, 0xFFFFFF), emit(cmd::kBlendFixedB, 0xFFFFFF);
  const uint32_t type = vt::kColour8888 | vt::kVertex16 | vt::kThrough;
  draw<V>(ge::kTriangles, type, {{c, 0, 0, 0, 0}, {c, 37, 5, 0, 0}, {c, 11, 29, 0, 0}, {c, 37, 5, 0, 0}, {c, 11, 29, 0, 0}, {c, 40, 40, 0, 0}});
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  int doubled = 0, single = 0;
  for (int y = 0; y < 45; y++) {
    for (int x = 0; x < 45; x++) doubled += (pixel(x, y) & 0xFF) == 200, single += (pixel(x, y) & 0xFF) == 100;
  }
  EXPECT_EQ(doubled, 0);
  EXPECT_GT(single, 600);
}

// Two triangles share a horizontal edge through the centres of row 10: added together every pixel
// is drawn once, and the row belongs to the triangle below it (its top edge), not the one above.
TEST_F(GeTest, APixelCentreOnAHorizontalEdgeBelongsToTheTriangleBelow) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  const uint32_t above = rgba(100, 0, 0, 255), below = rgba(0, 0, 100, 255);
  emit(cmd::kBlendEnable, 1);
  emit(cmd::kBlendMode, ge::kFixed | ge::kFixed << 4 | ge::kAdd << 8);
  emit(cmd::kBlendFixedA, 0xFFFFFF), emit(cmd::kBlendFixedB, 0xFFFFFF);
  const uint32_t type = vt::kColour8888 | vt::kVertexFloat | vt::kThrough;
  draw<V>(ge::kTriangles, type, {{above, 20, 0.25f, 0}, {above, 0.25f, 10.5f, 0}, {above, 40.25f, 10.5f, 0},
                                 {below, 0.25f, 10.5f, 0}, {below, 40.25f, 10.5f, 0}, {below, 20, 20.75f, 0}});
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  for (int x = 5; x < 35; x++) {
    EXPECT_EQ(pixel(x, 9), above) << x;
    EXPECT_EQ(pixel(x, 10), below) << x;
    EXPECT_EQ(pixel(x, 11), below) << x;
  }
}

// Fragments outside the depth range are dropped and those exactly on either end kept, on each way a
// fragment is written: plain sprite rows, fragments through the per-fragment tests (an alpha test
// that always passes), and triangles with their own depths, with and without a depth test that
// always passes, and blended (the source replacing the destination) without one.
TEST_F(GeTest, FragmentsOnTheEndsOfTheDepthRangeAreKept) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  const uint32_t c = rgba(0, 255, 0, 255);
  const struct { int depth; bool kept; } cases[] = {{0x0FFF, false}, {0x1000, true}, {0x8000, true}, {0x8001, false}};
  const struct { const char* name; bool alphaTest, depthTest, triangles, blend; } paths[] = {
      {"sprite row", false, false, false, false},
      {"per fragment", true, false, false, false},
      {"triangle with depth test", false, true, true, false},
      {"triangle", false, false, true, false},
      {"blended triangle", false, false, true, true},
  };
  for (const auto& [path, alphaTest, depthTest, triangles, blend] : paths) {
    SetUp();
    view3d();
    emit(cmd::kMinDepth, 0x1000), emit(cmd::kMaxDepth, 0x8000);
    if (alphaTest) emit(cmd::kAlphaTestEnable, 1), emit(cmd::kAlphaTest, ge::kGreaterEqual | 0xFFu << 16);
    if (depthTest) emit(cmd::kDepthTestEnable, 1), emit(cmd::kDepthTest, ge::kAlways);
    if (blend) {
      emit(cmd::kBlendEnable, 1), emit(cmd::kBlendMode, ge::kFixed | ge::kFixed << 4 | ge::kAdd << 8);
      emit(cmd::kBlendFixedA, 0xFFFFFF), emit(cmd::kBlendFixedB, 0);
    }
    for (int i = 0; i < 4; i++) {
      const float z = float(32767 - cases[i].depth) / 32768.0f;  // the viewport maps z to 32767 - 32768 z
      const float x0 = float(8 * i) / 240, x1 = float(8 * i + 4) / 240, y1 = -4.0f / 136;
      if (triangles) {
        draw<V>(ge::kTriangles, vt::kColour8888 | vt::kVertexFloat, {{c, x0, 0, z}, {c, x0, y1, z}, {c, x1, y1, z}});
      } else {
        draw<V>(ge::kSprites, vt::kColour8888 | vt::kVertexFloat, {{c, x0, 0, z}, {c, x1, y1, z}});
      }
    }
    ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(pixel(240 + 8 * i + 1, 139), cases[i].kept ? c : 0u) << path << std::hex << " depth " << cases[i].depth;
    }
  }
}

TEST_F(GeTest, CullingDropsFacesOfTheCulledWinding) {
  struct V {
    float p[3];
  };
  view3d();
  emit(cmd::kMaterialAmbient, 0xFFFFFF), emit(cmd::kMaterialAlpha, 0xFF);
  emit(cmd::kCullEnable, 1);
  emit(cmd::kCullFace, 0);  // clockwise faces culled
  // Counter-clockwise in the view (y up) on the left, clockwise on the right.
  draw<V>(ge::kTriangles, vt::kVertexFloat, {{{-0.6f, -0.1f, 0}}, {{-0.4f, -0.1f, 0}}, {{-0.5f, 0.1f, 0}}});
  draw<V>(ge::kTriangles, vt::kVertexFloat, {{{0.4f, -0.1f, 0}}, {{0.5f, 0.1f, 0}}, {{0.6f, -0.1f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_NE(pixel(120, 136), 0u);
  EXPECT_EQ(pixel(360, 136), 0u);
}

TEST_F(GeTest, NearPlaneClipsTrianglesThatCrossIt) {
  struct V {
    float p[3];
  };
  view3d();
  emit(cmd::kMaterialAmbient, 0xFFFFFF), emit(cmd::kMaterialAlpha, 0xFF);
  // Perspective projection with w = -z: the triangle runs from in front of the eye to behind it.
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
  emit(cmd::kProjectionNumber, 0);
  for (float f : projection) emitFloat(cmd::kProjectionData, f);
  draw<V>(ge::kTriangles, vt::kVertexFloat, {{{-0.5f, -0.5f, -1}}, {{0.5f, -0.5f, -1}}, {{0, -0.5f, 1}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_NE(pixel(240, 240), 0u) << "the part in front is drawn";
  EXPECT_EQ(pixel(240, 100), 0u) << "nothing from behind the eye wraps onto the screen";
}

TEST_F(GeTest, BezierPatchCoversItsControlSquare) {
  struct V {
    float p[3];
  };
  view3d();
  emit(cmd::kMaterialAmbient, 0x00FF00), emit(cmd::kMaterialAlpha, 0xFF);
  emit(cmd::kPatchDivision, 4 | 4 << 8);
  emit(cmd::kPatchPrimitive, 0);
  std::vector<V> control;
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 4; i++) control.push_back({{-0.5f + i / 3.0f, -0.5f + j / 3.0f, 0}});
  }
  std::memcpy(at<void>(vertexAt_), control.data(), control.size() * sizeof(V));
  emit(cmd::kVertexType, vt::kVertexFloat);
  address(cmd::kVertexAddress, vertexAt_);
  emit(cmd::kBezier, 4 | 4 << 8);
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(240, 136), rgba(0, 255, 0, 255));
  EXPECT_EQ(pixel(125, 72), rgba(0, 255, 0, 255));
  EXPECT_EQ(pixel(115, 136), 0u);
  EXPECT_EQ(pixel(240, 210), 0u);
}

TEST_F(GeTest, LinesAndPointsWithHugeAndInvalidCoordinates) {
  struct V {
    uint32_t colour;
    int16_t x, y, z, pad;
  };
  const uint32_t c = rgba(50, 60, 70, 255);
  const uint32_t type = vt::kColour8888 | vt::kVertex16 | vt::kThrough;
  draw<V>(ge::kLines, type, {{c, 10, 10, 0, 0}, {c, 20, 10, 0, 0}});
  draw<V>(ge::kLineStrip, type, {{c, 10, 20, 0, 0}, {c, 10, 25, 0, 0}, {c, 15, 25, 0, 0}});
  draw<V>(ge::kPoints, type, {{c, 30, 30, 0, 0}});
  struct F {
    uint32_t colour;
    float p[3];
  };
  view3d();
  const float nan = std::nanf("");
  const uint32_t floatType = vt::kColour8888 | vt::kVertexFloat;
  draw<F>(ge::kLines, floatType, {{c, {0, 0, 0}}, {c, {1e7f, 0, 0}}});  // from the centre far past the right edge
  draw<F>(ge::kTriangles, floatType, {{c, {nan, 0, 0}}, {c, {0.5f, 0, 0}}, {c, {0, 0.5f, 0}}});
  draw<F>(ge::kSprites, floatType, {{c, {nan, nan, 0}}, {c, {0.5f, 0.5f, 0}}});
  draw<F>(ge::kPoints, floatType, {{c, {1e30f, 1e30f, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  for (int x = 10; x < 20; x++) EXPECT_EQ(pixel(x, 10), c) << x;
  EXPECT_EQ(pixel(20, 10), 0u) << "the last pixel of a line is left to the next";
  EXPECT_EQ(pixel(10, 22), c);
  EXPECT_EQ(pixel(12, 25), c);
  EXPECT_EQ(pixel(30, 30), c);
  EXPECT_EQ(pixel(240, 136), c);
  EXPECT_EQ(pixel(479, 136), c);
  EXPECT_EQ(pixel(250, 120), 0u) << "nothing from the invalid triangle or sprite";
}

TEST_F(GeTest, PowerOnStateDrawsOnTheScreenOnly) {
  struct V {
    uint32_t colour;
    float p[3];
  };
  ge::reset();
  count_ = 0;
  emit(cmd::kFrameBufferWidth, 512);
  emit(cmd::kFrameBufferFormat, ge::kTex8888);
  emitFloat(cmd::kViewportScaleX, 240), emitFloat(cmd::kViewportScaleY, -136);
  emitFloat(cmd::kViewportCentreX, 240), emitFloat(cmd::kViewportCentreY, 136);
  emitFloat(cmd::kViewportScaleZ, -32768), emitFloat(cmd::kViewportCentreZ, 32767);
  const uint32_t c = rgba(3, 4, 5, 255);
  // A triangle reaching past the bottom-right corner; no depth range or scissor was set.
  draw<V>(ge::kTriangles, vt::kColour8888 | vt::kVertexFloat, {{c, {0, 0, 0}}, {c, {2, 0, 0}}, {c, {0, -2, 0}}});
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  EXPECT_EQ(pixel(300, 150), c);
  EXPECT_EQ(pixel(479, 137), c);
  EXPECT_EQ(pixel(480, 137), 0u) << "column 480 lies past the screen's scissor";
  EXPECT_EQ(at<uint32_t>(memory::kVramBase)[272 * 512 + 300], 0u) << "row 272 is the next buffer";
}

// ---- List control ----------------------------------------------------------------------------------

TEST_F(GeTest, CallReturnJumpAndBoundingBoxJump) {
  struct V {
    float p[3];
  };
  view3d();
  // A sub-list at kList + 0x800 draws a pixel-sized sprite and returns.
  uint32_t* sub = at<uint32_t>(kList + 0x800);
  ThroughVertex v[2] = {{0, 0, rgba(1, 2, 3, 255), 5, 5, 0, 0}, {0, 0, rgba(1, 2, 3, 255), 6, 6, 0, 0}};
  std::memcpy(at<void>(kVertices + 0x8000), v, sizeof v);
  sub[0] = ge::word(cmd::kVertexType, kThroughType);
  sub[1] = ge::word(cmd::kBase, (kVertices >> 8) & 0x0F0000);
  sub[2] = ge::word(cmd::kVertexAddress, (kVertices + 0x8000) & 0xFFFFFF);
  sub[3] = ge::word(cmd::kPrimitive, 2 | ge::kSprites << 16);
  sub[4] = ge::word(cmd::kReturn, 0);
  address(cmd::kCall, kList + 0x800);
  // A box far off to the right: the conditional jump skips the sprite after it.
  std::vector<V> box = {{{5, 5, 0}}, {{6, 5, 0}}, {{5, 6, 0}}, {{6, 6, 0}}};
  std::memcpy(at<void>(kVertices + 0x9000), box.data(), box.size() * sizeof(V));
  emit(cmd::kVertexType, vt::kVertexFloat);
  address(cmd::kVertexAddress, kVertices + 0x9000);
  emit(cmd::kBoundingBox, 4);
  size_t jumpAt = count_;
  emit(cmd::kBase, 0), emit(cmd::kBoxJump, 0);  // patched below
  sprite(10, 10, 11, 11, rgba(9, 9, 9, 255));
  uint32_t after = here();
  words_[jumpAt] = ge::word(cmd::kBase, (after >> 8) & 0x0F0000);
  words_[jumpAt + 1] = ge::word(cmd::kBoxJump, after & 0xFFFFFF);
  // A box in view: no jump.
  std::vector<V> inside = {{{-0.1f, -0.1f, 0}}, {{0.1f, 0.1f, 0}}};
  std::memcpy(at<void>(kVertices + 0xA000), inside.data(), inside.size() * sizeof(V));
  emit(cmd::kVertexType, vt::kVertexFloat);
  address(cmd::kVertexAddress, kVertices + 0xA000);
  emit(cmd::kBoundingBox, 2);
  size_t jump2 = count_;
  emit(cmd::kBase, 0), emit(cmd::kBoxJump, 0);
  sprite(12, 10, 13, 11, rgba(9, 9, 9, 255));
  uint32_t after2 = here();
  words_[jump2] = ge::word(cmd::kBase, (after2 >> 8) & 0x0F0000);
  words_[jump2 + 1] = ge::word(cmd::kBoxJump, after2 & 0xFFFFFF);
  // An unconditional jump over an unknown command.
  size_t jump3 = count_;
  emit(cmd::kBase, 0), emit(cmd::kJump, 0);
  emit(0xFD, 0);
  uint32_t after3 = here();
  words_[jump3] = ge::word(cmd::kBase, (after3 >> 8) & 0x0F0000);
  words_[jump3 + 1] = ge::word(cmd::kJump, after3 & 0xFFFFFF);
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(5, 5), rgba(1, 2, 3, 255));
  EXPECT_EQ(pixel(10, 10), 0u);
  EXPECT_EQ(pixel(12, 10), rgba(9, 9, 9, 255));
}

TEST_F(GeTest, BlockTransferCopiesARectangle) {
  uint32_t* src = at<uint32_t>(kTexture);
  for (int i = 0; i < 64 * 8; i++) src[i] = 0xA0000000u + uint32_t(i);
  emit(cmd::kTransferSource, kTexture & 0xFFFFFF);
  emit(cmd::kTransferSourceWidth, 64 | (kTexture >> 8 & 0xFF0000));
  emit(cmd::kTransferSourcePosition, 2 | 1 << 10);
  emit(cmd::kTransferDestination, memory::kVramBase & 0xFFFFFF);
  emit(cmd::kTransferDestinationWidth, 512 | (memory::kVramBase >> 8 & 0xFF0000));
  emit(cmd::kTransferDestinationPosition, 100 | 50 << 10);
  emit(cmd::kTransferSize, 3 | 1 << 10);  // 4 x 2 pixels
  emit(cmd::kTransferStart, 1);           // 32-bit pixels
  ASSERT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
  EXPECT_EQ(pixel(100, 50), 0xA0000000u + 64 + 2);
  EXPECT_EQ(pixel(103, 51), 0xA0000000u + 128 + 5);
  EXPECT_EQ(pixel(104, 50), 0u);
  EXPECT_EQ(pixel(100, 52), 0u);
}

// ---- Skipped frames ----------------------------------------------------------------------------------

// While a headless run skips frames, a draw into a display buffer leaves its pixels alone but keeps
// every other effect; a draw elsewhere (a texture in the making) is rasterised; a texture or a
// block transfer read from a display buffer makes every later draw count.
TEST_F(GeTest, SkippedFramesKeepListEffectsAndReadsOfDisplayBuffersEndSkipping) {
  constexpr uint32_t kTarget = 0x100000;  // a VRAM offset the display never shows
  const uint32_t blue = rgba(0, 0, 255, 255), green = rgba(0, 255, 0, 255);
  int finishes = 0;
  auto runCounting = [&] {
    emit(cmd::kFinish, 0);
    emit(cmd::kEnd, 0);
    ge::ListRun list;
    list.pc = kList;
    list.onFinish = [&finishes](uint32_t) { finishes++; };
    return ge::run(list);
  };
  platform::display::drawOnlyForScreenshots({1000});
  platform::kernel::runConsole([&] {
    sceDisplaySetFrameBuf(memory::fromConsole(memory::kVramBase), 512, sce::kPixel8888, sce::kSetBufNextFrame);
    sprite(0, 0, 8, 8, rgba(255, 0, 0, 255));
    EXPECT_EQ(runCounting(), ge::Outcome::kEnded) << ge::lastError();
    EXPECT_EQ(pixel(2, 2), 0u) << "the display buffer's draw was skipped";
    EXPECT_EQ(ge::state().vertexAddress, kVertices + 2 * sizeof(ThroughVertex)) << "the vertex address moved on";
    EXPECT_EQ(finishes, 1);

    count_ = 0;
    emit(cmd::kFrameBufferAddress, kTarget);
    sprite(0, 0, 8, 8, green);
    EXPECT_EQ(runCounting(), ge::Outcome::kEnded) << ge::lastError();
    EXPECT_EQ(at<uint32_t>(memory::kVramBase + kTarget)[2 * 512 + 2], green) << "a target the display never had";
    EXPECT_TRUE(platform::display::skipping());

    // A texture in the display buffer: skipping ends before the draw that samples it.
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) setPixel(x, y, blue);
    count_ = 0;
    emit(cmd::kFrameBufferAddress, 0);
    texture(ge::kTex8888, memory::kVramBase, 3, 3, 512, false);
    sprite(16, 0, 24, 8, rgba(255, 255, 255, 255), 0, 0, 0, 8, 8);
    EXPECT_EQ(runCounting(), ge::Outcome::kEnded) << ge::lastError();
    EXPECT_FALSE(platform::display::skipping());
    EXPECT_EQ(pixel(18, 2), blue) << "the sampling draw was rasterised";
    return 0;
  });

  // A block transfer out of a display buffer.
  platform::display::drawOnlyForScreenshots({1000});
  platform::kernel::runConsole([&] {
    sceDisplaySetFrameBuf(memory::fromConsole(memory::kVramBase), 512, sce::kPixel8888, sce::kSetBufNextFrame);
    count_ = 0;
    emit(cmd::kTransferSource, memory::kVramBase & 0xFFFFFF);
    emit(cmd::kTransferSourceWidth, 512 | (memory::kVramBase >> 8 & 0xFF0000));
    emit(cmd::kTransferSourcePosition, 0);
    emit(cmd::kTransferDestination, kTexture & 0xFFFFFF);
    emit(cmd::kTransferDestinationWidth, 64 | (kTexture >> 8 & 0xFF0000));
    emit(cmd::kTransferDestinationPosition, 0);
    emit(cmd::kTransferSize, 3 | 3 << 10);
    emit(cmd::kTransferStart, 1);
    EXPECT_TRUE(platform::display::skipping());
    EXPECT_EQ(run(), ge::Outcome::kEnded) << ge::lastError();
    EXPECT_FALSE(platform::display::skipping());
    return 0;
  });
}

// ---- Bad input ---------------------------------------------------------------------------------------

TEST_F(GeTest, BadListsEndWithAnErrorAndNeverCrashOrHang) {
  int errors = ge::errorCount();
  EXPECT_EQ(ge::execute(0x00001000), ge::Outcome::kFailed);
  EXPECT_NE(ge::lastError().find("outside the memory map"), std::string::npos);

  emit(0xF5, 0);
  EXPECT_EQ(run(), ge::Outcome::kFailed);
  EXPECT_NE(ge::lastError().find("unknown command 0xF5"), std::string::npos);

  // A jump to itself.
  SetUp();
  count_ = 0;
  address(cmd::kJump, kList + 4);
  EXPECT_EQ(run(), ge::Outcome::kFailed);
  EXPECT_NE(ge::lastError().find("budget"), std::string::npos);

  // Vertices outside the map, and past its end.
  for (uint32_t bad : {0x00002000u, memory::kMainBase + memory::kMainSize - 8}) {
    SetUp();
    emit(cmd::kVertexType, kThroughType);
    address(cmd::kVertexAddress, bad);
    emit(cmd::kPrimitive, 2 | ge::kSprites << 16);
    sprite(0, 0, 1, 1, rgba(1, 1, 1, 255));
    EXPECT_EQ(run(), ge::Outcome::kFailed) << std::hex << bad;
    EXPECT_EQ(pixel(0, 0), 0u) << "the list ended at the bad draw";
  }

  // A texture outside console memory (neither the map nor the program's image).
  SetUp();
  texture(ge::kTex8888, 0x03000000, 3, 3, 8, false);
  sprite(0, 0, 8, 8, rgba(1, 1, 1, 255), 0, 0, 0, 8, 8);
  EXPECT_EQ(run(), ge::Outcome::kFailed);

  // Return without a call, and a call stack overflow (a list that calls itself).
  SetUp();
  emit(cmd::kReturn, 0);
  EXPECT_EQ(run(), ge::Outcome::kFailed);
  SetUp();
  address(cmd::kCall, kList);
  EXPECT_EQ(run(), ge::Outcome::kFailed);
  EXPECT_EQ(ge::errorCount(), errors + 8);
}

TEST_F(GeTest, DrawingNeverWritesPastTheEndOfVram) {
  // A frame buffer near the end of VRAM with a large scissor: rows past the end are dropped.
  count_ = 0;
  emit(cmd::kFrameBufferAddress, 0x1FF000);
  emit(cmd::kFrameBufferWidth, 512);
  emit(cmd::kFrameBufferFormat, ge::kTex8888);
  scissor(0, 0, 1023, 1023);
  sprite(0, 0, 1023, 1023, rgba(7, 7, 7, 255));
  ASSERT_EQ(run(), ge::Outcome::kEnded);
  const uint32_t* last = at<uint32_t>(memory::kVramBase + memory::kVramSize - 4);
  EXPECT_EQ(*last, 0u) << "the row that would cross the end is not drawn";
  EXPECT_EQ(*at<uint32_t>(memory::kVramBase + 0x1FF000), rgba(7, 7, 7, 255));
}

// Random command words over random memory: every list must end (normally or with an error)
// without touching memory outside the map. Primitive counts are kept small so the test stays fast.
TEST_F(GeTest, RandomListsAlwaysEnd) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  uint32_t* data = at<uint32_t>(kVertices);
  for (int i = 0; i < 16384; i++) data[i] = next();
  // The commands the engine knows, found by running each alone.
  std::vector<uint8_t> known;
  for (int c = 0; c < 256; c++) {
    words_[0] = ge::word(uint8_t(c), 0), words_[1] = ge::word(cmd::kEnd, 0);
    int errors = ge::errorCount();
    ge::execute(kList);
    if (ge::errorCount() == errors || ge::lastError().find("unknown command") == std::string::npos) {
      known.push_back(uint8_t(c));
    }
  }
  ASSERT_GT(known.size(), 200u);
  for (int list = 0; list < 300; list++) {
    ge::reset();
    count_ = 0;
    frameBuffer(next() & 3);
    emit(cmd::kBase, (kVertices >> 8) & 0x0F0000);
    for (int i = 0; i < 200; i++) {
      uint32_t w = next();
      uint8_t c = known[(w >> 24) % known.size()];
      if (c == cmd::kEnd || c == cmd::kFinish) c = cmd::kNop;
      w = ge::word(c, w);
      if (c == cmd::kPrimitive || c == cmd::kBezier || c == cmd::kBoundingBox) w &= 0xFF07000F;
      if (c == cmd::kVertexAddress || c == cmd::kIndexAddress) w &= 0xFF00FFFF;
      if (c == cmd::kBase) w = ge::word(cmd::kBase, next() & 1 ? (kVertices >> 8) & 0x0F0000 : w);
      words_[count_++] = w;
    }
    ge::Outcome o = run();
    EXPECT_TRUE(o == ge::Outcome::kEnded || o == ge::Outcome::kFailed);
  }
}

// ---- Queue calls -------------------------------------------------------------------------------------

std::vector<std::pair<char, int>> g_raised;

TEST_F(GeTest, QueueRunsListsToTheStallAndReportsSignalAndFinish) {
  g_raised.clear();
  SceGeCallbackData cb = {};
  cb.signalFunc = [](int id, void* arg) { g_raised.push_back({'s', id + *static_cast<int*>(arg)}); };
  cb.finishFunc = [](int id, void*) { g_raised.push_back({'f', id}); };
  static int bias = 1000;
  cb.signalArg = &bias;
  int cbid = sceGeSetCallback(&cb);
  ASSERT_GE(cbid, 0);

  sprite(0, 0, 1, 1, rgba(5, 5, 5, 255));
  uint32_t stallAt = here();
  emit(cmd::kSignal, ge::kSignalContinue << 16 | 7);
  emit(cmd::kEnd, 0);
  sprite(1, 0, 2, 1, rgba(6, 6, 6, 255));
  emit(cmd::kFinish, 42);
  emit(cmd::kEnd, 0);
  uint32_t end = here();

  int qid = sceGeListEnQueue(at<void>(kList), at<void>(stallAt), cbid, nullptr);
  ASSERT_GE(qid, 0);
  EXPECT_EQ(pixel(0, 0), rgba(5, 5, 5, 255));
  EXPECT_EQ(pixel(1, 0), 0u);
  EXPECT_EQ(sceGeListSync(qid, sce::kGeSyncPeek), sce::kGeListStalling);
  EXPECT_EQ(sceGeDrawSync(sce::kGeSyncPeek), sce::kGeListStalling);
  EXPECT_TRUE(g_raised.empty());

  EXPECT_EQ(sceGeListUpdateStallAddr(qid, at<void>(end)), 0);
  EXPECT_EQ(pixel(1, 0), rgba(6, 6, 6, 255));
  EXPECT_EQ(sceGeListSync(qid, sce::kGeSyncWait), sce::kGeListCompleted);
  EXPECT_EQ(sceGeDrawSync(sce::kGeSyncWait), sce::kGeListCompleted);
  ASSERT_EQ(g_raised.size(), 2u);
  EXPECT_EQ(g_raised[0], std::make_pair('s', 1007));
  EXPECT_EQ(g_raised[1], std::make_pair('f', 42));

  EXPECT_EQ(sceGeUnsetCallback(cbid), 0);
  EXPECT_EQ(sceGeUnsetCallback(cbid), sce::kGeErrorInvalidId);
  EXPECT_EQ(sceGeListEnQueue(memory::fromConsole(0x1000), nullptr, -1, nullptr), sce::kGeErrorInvalidPointer);
  EXPECT_EQ(sceGeListUpdateStallAddr(-5, nullptr), sce::kGeErrorInvalidId);
}

TEST_F(GeTest, ListsBehindAStalledListWaitForIt) {
  const uint32_t red = rgba(255, 0, 0, 255), blue = rgba(0, 0, 255, 255);
  uint32_t stallAt = here();
  sprite(0, 0, 1, 1, red);
  emit(cmd::kEnd, 0);
  uint32_t endA = here();
  uint32_t listB = here();
  sprite(0, 0, 1, 1, blue);
  emit(cmd::kEnd, 0);
  int a = sceGeListEnQueue(at<void>(kList), at<void>(stallAt), -1, nullptr);
  int b = sceGeListEnQueue(at<void>(listB), nullptr, -1, nullptr);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(sceGeListSync(b, sce::kGeSyncPeek), sce::kGeListQueued);
  ASSERT_EQ(sceGeListUpdateStallAddr(a, at<void>(endA)), 0);
  EXPECT_EQ(pixel(0, 0), blue) << "the second list ran after the first";
  EXPECT_EQ(sceGeListSync(b, sce::kGeSyncPeek), sce::kGeListCompleted);
  EXPECT_EQ(sceGeListDeQueue(a), 0);
  EXPECT_EQ(sceGeListDeQueue(a), sce::kGeErrorInvalidId);
}

uint32_t g_followUp = 0;

TEST_F(GeTest, AFinishHandlerMayEnqueueTheNextList) {
  // The follow-up list draws one pixel.
  uint32_t follow = kList + 0x1000;
  size_t saved = count_;
  count_ = 0x1000 / 4;
  sprite(2, 0, 3, 1, rgba(8, 8, 8, 255));
  emit(cmd::kEnd, 0);
  count_ = saved;
  g_followUp = follow;
  SceGeCallbackData cb = {};
  cb.finishFunc = [](int, void*) { sceGeListEnQueue(memory::fromConsole(g_followUp), nullptr, -1, nullptr); };
  int cbid = sceGeSetCallback(&cb);
  ASSERT_GE(cbid, 0);
  sprite(0, 0, 1, 1, rgba(5, 5, 5, 255));
  emit(cmd::kFinish, 0);
  emit(cmd::kEnd, 0);
  ASSERT_GE(sceGeListEnQueue(at<void>(kList), nullptr, cbid, nullptr), 0);
  EXPECT_EQ(pixel(0, 0), rgba(5, 5, 5, 255));
  EXPECT_EQ(pixel(2, 0), rgba(8, 8, 8, 255));
  EXPECT_EQ(sceGeDrawSync(sce::kGeSyncPeek), sce::kGeListCompleted);
  sceGeUnsetCallback(cbid);
}

TEST_F(GeTest, ContextSaveAndRestoreBracketAList) {
  emit(cmd::kAmbientColour, 0x123456);
  emit(cmd::kWorldNumber, 0);
  run();
  SceGeContext* context = at<SceGeContext>(kClut);
  ASSERT_EQ(sceGeSaveContext(context), 0);
  ge::state().reg[cmd::kAmbientColour] = 0;
  ge::state().world[9] = 5;
  ASSERT_EQ(sceGeRestoreContext(context), 0);
  EXPECT_EQ(ge::state().reg[cmd::kAmbientColour], 0x123456u);
  EXPECT_EQ(ge::state().world[9], 0.0f);
}

}  // namespace
