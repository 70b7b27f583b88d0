// The package end to end on the graphics engine: a generated model (a skinned column with a box
// and a ball on top, over a floor) and a generated motion are read from files, fixed up, sampled
// and drawn animated for 60 frames with two directional lights and fog; and a model of two walls
// textured with a GIM and a TIM2 picture, bound through a texture table; walls of GIM pictures
// animated in their image or their palette (each alone and with frame blending) drawn frame
// after frame; and walls of a mipmapped GIM picture at four distances. The frames are written as
// PNG files and checked by pixel probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/qmx/qmxdraw.h"
#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxsample.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/qmx/qmxview.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/ge.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/screen.h"
#include "console_buffer.h"
#include "tools/pictures/pictures.h"
#include "tools/qmx/qmxwriter.h"

namespace ge = platform::ge;
namespace memory = platform::memory;

namespace {

constexpr int kBones = 3;
constexpr uint32_t kFrameBytes = 0x60000;
constexpr uint32_t kDepthOffset = 0x88000;
constexpr uint32_t kClearColour = 0xFF302010;

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads a file into console memory, where its offsets can become 32-bit pointers.
std::pair<void*, uint32_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  void* p = memory::allocate(sce::kPartitionUser, bytes.size(), 64, false);
  std::memcpy(p, bytes.data(), bytes.size());
  return {p, uint32_t(bytes.size())};
}

void writeFixtures(const std::filesystem::path& dir) {
  qmxtool::Model m;
  const int red = m.AddMaterial("red", {1, 0.2f, 0.2f, 1});
  const int green = m.AddMaterial("green", {0.2f, 1, 0.2f, 1});
  const int grey = m.AddMaterial("grey", {0.6f, 0.6f, 0.6f, 1});
  const int column = m.AddSkinnedColumn("column", kBones, 1.0f, 0.4f, 16, green);
  std::vector<uint16_t> remap;
  for (int b = 0; b < kBones; ++b) {
    m.AddNode(b == 0 ? "null1" : "bone" + std::to_string(b), b - 1, qmxtool::Translation(0, b ? 1.0f : 0, 0));
    remap.push_back(uint16_t(b));
  }
  m.Attach(0, column, remap);
  const int head = m.AddNode("R_Head", kBones - 1, qmxtool::Translation(0, 1.6f, 0));
  m.Attach(head, m.AddBox("head", {0.6f, 0.6f, 0.6f}, red));
  m.Attach(m.AddNode("z_ball_null", head, qmxtool::Translation(1.2f, 0, 0)), m.AddSphere("ball", 0.4f, 6, 8, red));
  m.Attach(0, m.AddPlane("floor", 8, 8, grey));
  writeFile(dir / "figure.qmr", m.Write());

  qmxtool::Motion sway(60.0f);
  for (int b = 0; b < kBones; ++b)
    sway.AddTrack(b == 0 ? "null1" : "bone" + std::to_string(b))
        .Key(0, {0, b ? 1.0f : 0, 0}, qmxtool::QuatZ(0))
        .Key(30, {0, b ? 1.0f : 0, 0}, qmxtool::QuatZ(b ? 0.25f : 0))
        .Key(60, {0, b ? 1.0f : 0, 0}, qmxtool::QuatZ(0));
  writeFile(dir / "sway.qmm", sway.Write());
}

class QmxView : public testing::Test {
 protected:
  void SetUp() override {
    memory::ensureMapped();
    ge::reset();
    frameMemory_ = static_cast<uint8_t*>(memory::allocate(sce::kPartitionUser, 2 * kFrameBytes, 128, false));
    head_ = static_cast<qmxWord*>(memory::allocate(sce::kPartitionUser, 4096, 64, false));
    qmxContextInit(&context_, qmxAddressOf(frameMemory_), 2 * kFrameBytes, 2);
    qmxPackageVectorInit();
  }
  void TearDown() override {
    memory::release(frameMemory_);
    memory::release(head_);
  }

  // The engine's own frame list around the package's: buffers, a clear, the call, the end.
  void runFrame() {
    qmxWord* p = head_;
    *p++ = qmxCmd(0x9C, 0), *p++ = qmxCmd(0x9D, 512), *p++ = qmxCmd(0xD2, 3);
    *p++ = qmxCmd(0x9E, kDepthOffset), *p++ = qmxCmd(0x9F, 512);
    *p++ = qmxCmd(0x4C, (2048 - 240) << 4), *p++ = qmxCmd(0x4D, (2048 - 136) << 4);
    *p++ = 0xD4000000, *p++ = 0xD5043DDF;
    *p++ = 0xD3000701;  // clear colour, stencil and depth
    qmxWord* data = p + 2;
    p = qmxWriteSkip(p, 24);
    const struct {
      uint32_t colour;
      int16_t x, y, z, pad;
    } corners[2] = {{kClearColour, 0, 0, 0, 0}, {kClearColour, 480, 272, 0, 0}};
    std::memcpy(data, corners, sizeof corners);
    p = qmxWritePrimitive(p, 6, 0x80011C, 2, 0, qmxCached(data));
    *p++ = 0xD3000000;
    p = qmxWriteCall(p, qmxContextGetListStart(&context_));
    *p++ = 0x0F000000, *p++ = 0x0C000000;
    ASSERT_EQ(ge::execute(qmxAddressOf(head_)), ge::Outcome::kEnded) << ge::lastError();
  }

  // Camera at (0, 2, 9) looking along -z, its y axis down the screen: world +x is screen right
  // and world +y screen up; a unit at depth d covers 272 / d pixels.
  const qmxViewRecord* setupView() {
    qmxMatrix view;
    const qmxVector eye = {0, 2, 9, 1}, forward = {0, 0, -1, 0}, up = {0, -1, 0, 0};
    qmxMatrixLookAt(&view, &eye, &forward, &up);
    const qmxCameraParams camera = {1, 60, -0.5f * 480 / 272, 0.5f * 480 / 272, -0.5f, 0.5f, 65535, 0,
                                    0, 479, 0, 271, 2048 - 240, 2048 - 136};
    return qmxSetupView(&context_, &camera, &view);
  }
  static int screenX(float x, float z) { return int(240 + x * 272 / (9 - z)); }
  static int screenY(float y, float z) { return int(136 - (y - 2) * 272 / (9 - z)); }

  void writeScreenshot(const std::filesystem::path& png) {
    platform::display::Frame shown{memory::kVramBase, 512, 3};
    ASSERT_TRUE(platform::display::writePng(png.string(), platform::display::frameRgba(shown), 480, 272));
    EXPECT_GT(std::filesystem::file_size(png), 100u);
  }

  uint32_t pixel(int x, int y) const {
    return static_cast<const uint32_t*>(memory::fromConsole(memory::kVramBase))[y * 512 + x];
  }

  // One frame of a model at its rest pose, lit from the camera's side, through the texture table
  // set on the context.
  void drawTexturedFrame(qmxModelFile* model) {
    const qmxDirectionalLight light = {{0, 0, -1, 0}, {1, 1, 1, 1}};
    qmxLightDesc desc;
    qmxLightDescInit(&desc);
    desc.ambient = {0.2f, 0.2f, 0.2f, 1};  // lit vertices take the ambient alpha
    desc.directionalCount = 1;
    desc.directional = &light;
    std::vector<qmxMatrix> local(qmxModel::NodeCount(model)), palette(local.size());
    qmxModelCopyBaseMatrices(model, local.data());
    qmxModelWorldMatrices(model, palette.data(), local.data());
    qmxMatrix world;
    qmxMatrixIdentity(&world);
    qmxContextBeginFrame(&context_);
    qmxRenderList* l = qmxContextNewRenderList(&context_, 0);
    ASSERT_NE(l, nullptr);
    qmxRenderListSetView(l, setupView());
    qmxRenderListSetLights(l, qmxLightSetBuild(&context_, &desc));
    EXPECT_EQ(qmxContextDrawModel(l, model, palette.data(), &world, nullptr), 0);
    ASSERT_EQ(qmxContextEndFrame(&context_), 0);
    runFrame();
  }

  uint8_t* frameMemory_ = nullptr;
  qmxWord* head_ = nullptr;
  qmxContext context_;
};

int channel(uint32_t c, int i) { return int(c >> (8 * i) & 0xFF); }

// Textured walls: pictures of 16 x 16 texels in four blocks of 8 x 8, colours as 0xBBGGRR (the
// frame buffer's byte order) in block order top left, top right, bottom left, bottom right.
constexpr int kSide = 16;
constexpr std::array<uint32_t, 4> kGimBlocks = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};  // red green blue yellow
constexpr std::array<uint32_t, 4> kTim2Blocks = {0xFFFFFF, 0xFF00FF, 0xFFFF00, 0x0080FF};  // white magenta cyan orange
// Palette indices of the TIM2 blocks: within the entries that the file stores exchanged (8-23)
// and outside them, so that a palette used in the file's order shows the wrong colours.
constexpr std::array<uint8_t, 4> kTim2Indices = {2, 9, 17, 30};

int blockOf(int x, int y) { return (y >= kSide / 2) * 2 + (x >= kSide / 2); }

void putColour(std::vector<uint8_t>& palette, int entry, uint32_t rgba) {
  for (int i = 0; i < 4; ++i) palette[4 * entry + i] = uint8_t(rgba >> (8 * i));
}

// A GIM picture of 4-bit indices (the low nibble the left texel) into a 32-bit palette.
std::vector<uint8_t> gimBlocks() {
  tools::pictures::GimPicture gim;
  gim.format = 4;
  gim.width = gim.height = kSide;
  gim.pixels.assign(kSide * kSide / 2, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) gim.pixels[(y * kSide + x) / 2] |= uint8_t((1 + blockOf(x, y)) << 4 * (x & 1));
  gim.palette.assign(16 * 4, 0);
  for (int b = 0; b < 4; ++b) putColour(gim.palette, 1 + b, 0xFF000000 | kGimBlocks[b]);
  return tools::pictures::writeGim(gim);
}

// A TIM2 picture of 8-bit indices into a 256-entry palette of 32-bit colours.
std::vector<uint8_t> tim2Blocks() {
  tools::pictures::Tim2Picture tim2;
  tim2.type = 5;
  tim2.width = tim2.height = kSide;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) tim2.pixels.push_back(kTim2Indices[blockOf(x, y)]);
  tim2.colours = 256;
  tim2.palette.assign(256 * 4, 0);
  for (int b = 0; b < 4; ++b)
    putColour(tim2.palette, kTim2Indices[b], tools::pictures::tim2Colour(0xFF000000 | kTim2Blocks[b]));
  return tools::pictures::writeTim2({tim2});
}

// A 2 x 2 wall facing +z (towards the camera) with the picture upright on it: its top row along
// the top edge, its left column at -x. Emissive white, so the texels show unchanged.
int addWall(qmxtool::Model& m, const std::string& name, const std::string& texture) {
  qmxtool::Material material;
  material.name = name;
  qmxtool::Layer layer;
  layer.texture = texture;
  layer.emissive = true;
  material.layers.push_back(layer);
  qmxtool::Mesh mesh;
  mesh.name = name;
  mesh.material = m.AddMaterial(material);
  mesh.primitives.push_back({4, {}});
  const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};  // x y u v
  for (const auto& c : corners) {
    qmxtool::Vertex v;
    v.position = {c[0], c[1], 0};
    v.normal = {0, 0, 1};
    v.u = c[2], v.v = c[3];
    mesh.vertices.push_back(v);
  }
  return m.AddMesh(mesh);
}

// Walls centred at x = -3 (GIM picture) and x = 3 (TIM2 picture), at eye height.
std::vector<uint8_t> wallsModel() {
  qmxtool::Model m;
  const int root = m.AddNode("null1", -1, qmxtool::Identity());
  m.Attach(m.AddNode("left", root, qmxtool::Translation(-3, 2, 0)), addWall(m, "gim_wall", "blocks_gim"));
  m.Attach(m.AddNode("right", root, qmxtool::Translation(3, 2, 0)), addWall(m, "tim2_wall", "blocks_tim2"));
  return m.Write();
}

// The engine's side of textures in console memory: the texture table (its entries name their
// texture and point at its records) and the records themselves.
struct TextureTable {
  qmxTextureBinding entries[2];
  char names[2][16];
  qmxTexture gim, tim2;
  qmxClut clut;
};

TEST_F(QmxView, AnimatedFigureWithTwoLightsAndFog) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_view";
  std::filesystem::create_directories(dir);
  writeFixtures(dir);
  auto [modelData, modelSize] = readFile(dir / "figure.qmr");
  auto [motionData, motionSize] = readFile(dir / "sway.qmm");
  ASSERT_EQ(qmxModelFix(modelData, modelSize), 0);
  ASSERT_EQ(qmxMotionRelocate(motionData, motionSize), 0);
  const qmxModelFile* model = static_cast<const qmxModelFile*>(modelData);
  const qmxMotionFile* motion = static_cast<const qmxMotionFile*>(motionData);
  ASSERT_EQ(qmxMotionTrackCount(motion), kBones);

  const qmxDirectionalLight lights[2] = {{{-1, -1, 1, 0}, {1, 1, 1, 1}}, {{1, 0, 0.5f, 0}, {0.3f, 0.3f, 0.6f, 1}}};
  qmxLightDesc desc;
  qmxLightDescInit(&desc);
  desc.ambient = {0.2f, 0.2f, 0.2f, 1};
  desc.directionalCount = 2;
  desc.directional = lights;
  qmxFogDesc fogDesc;
  qmxFogInit(&fogDesc);
  fogDesc.colour = {0.5f, 0.5f, 0.9f, 1};
  fogDesc.d0 = 12, fogDesc.t0 = 0, fogDesc.d1 = 40, fogDesc.t1 = 1;

  std::vector<qmxBonePose> poses(kBones);
  std::vector<qmxMatrix> local(qmxModel::NodeCount(model)), palette(local.size());
  qmxModelCopyBaseMatrices(model, local.data());
  uint16_t list[1 + kBones] = {kBones};
  for (int b = 0; b < kBones; ++b) list[1 + b] = uint16_t(b);
  qmxMatrix nearWorld, farWorld;
  qmxMatrixIdentity(&nearWorld);
  qmxMatrixIdentity(&farWorld);
  farWorld.m[3][0] = -6, farWorld.m[3][2] = -30;
  for (int frame = 0; frame < 60; ++frame) {
    qmxContextBeginFrame(&context_);
    qmxRenderList* l = qmxContextNewRenderList(&context_, 0);
    ASSERT_NE(l, nullptr);
    qmxRenderListSetView(l, setupView());
    qmxRenderListSetLights(l, qmxLightSetBuild(&context_, &desc));
    qmxRenderListSetFog(l, qmxFogCompile(&context_, &fogDesc));
    qmxMotionSamplePose(motion, poses.data(), 0x111, float(frame));
    qmxBonePalette(poses.data(), local.data(), list);
    qmxModelWorldMatrices(model, palette.data(), local.data());
    EXPECT_EQ(qmxContextDrawModel(l, model, palette.data(), &nearWorld, nullptr), 0);
    EXPECT_EQ(qmxContextDrawModel(l, model, palette.data(), &farWorld, nullptr), 0);
    ASSERT_EQ(qmxContextEndFrame(&context_), 0);
    runFrame();
  }
  writeScreenshot(dir / "qmx_view.png");

  // Background in the top corner; the near figure's green column and red head; the far figure
  // fogged towards the fog colour; the floor grey.
  EXPECT_EQ(pixel(2, 2) & 0xFFFFFF, kClearColour & 0xFFFFFF);
  int greenPixels = 0, redPixels = 0, fogged = 0;
  for (int y = 0; y < 272; ++y)
    for (int x = 0; x < 480; ++x) {
      const uint32_t c = pixel(x, y);
      const int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
      if (g > r + 40 && g > b + 40) ++greenPixels;
      if (r > g + 40 && r > b + 40) ++redPixels;
      if (b > r + 30 && b > 150) ++fogged;  // drawn far away, near the fog colour
    }
  EXPECT_GT(greenPixels, 200);
  EXPECT_GT(redPixels, 200);
  EXPECT_GT(fogged, 20);
  memory::release(modelData);
  memory::release(motionData);
}

TEST_F(QmxView, TexturedWallsShowTheirPicturesUpright) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_view";
  std::filesystem::create_directories(dir);
  writeFile(dir / "walls.qmr", wallsModel());
  writeFile(dir / "blocks.gim", gimBlocks());
  writeFile(dir / "blocks.tm2", tim2Blocks());
  auto [modelData, modelSize] = readFile(dir / "walls.qmr");
  auto [gimData, gimSize] = readFile(dir / "blocks.gim");
  auto [tim2Data, tim2Size] = readFile(dir / "blocks.tm2");
  ASSERT_EQ(qmxModelFix(modelData, modelSize), 0);
  auto* model = static_cast<qmxModelFile*>(modelData);

  auto* textures = static_cast<TextureTable*>(memory::allocate(sce::kPartitionUser, sizeof(TextureTable), 64, false));
  std::memset(static_cast<void*>(textures), 0, sizeof *textures);
  qmxTextureInit(&textures->gim);
  qmxTextureInit(&textures->tim2);
  qmxClutInit(&textures->clut);
  ASSERT_EQ(qmxTextureFromPicture(&textures->gim, gimData, gimSize, 0), 0);
  ASSERT_EQ(qmxTextureFromImageNoScratch(&textures->tim2, tim2Data, std::uint32_t(tim2Size), 0), 0);
  ASSERT_EQ(qmxClutFromPalette(&textures->clut, tim2Data, std::uint32_t(tim2Size), 0), 0);
  // The TIM2 texture comes first in the table, so that a layer bound by position and not by
  // name would show the other picture.
  std::strcpy(textures->names[0], "blocks_tim2");
  std::strcpy(textures->names[1], "blocks_gim");
  textures->entries[0] = {qmxAddressOf(textures->names[0]), qmxAddressOf(&textures->tim2),
                          qmxAddressOf(&textures->clut), 0};
  textures->entries[1] = {qmxAddressOf(textures->names[1]), qmxAddressOf(&textures->gim), 0, 0};
  ASSERT_EQ(qmxModelBindTextures(model, textures->entries, 2), 0);
  qmxContextSetTextureTable(&context_, textures->entries, 2);

  // A few frames, so that the textures are placed again in caches that remember the last frame.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    drawTexturedFrame(model);
  }
  writeScreenshot(dir / "qmx_view_textured.png");

  // Each block at the centre of its quarter of the wall, and the background beside each wall.
  const struct {
    const char* picture;
    float x;
    const std::array<uint32_t, 4>& blocks;
  } walls[2] = {{"GIM", -3, kGimBlocks}, {"TIM2", 3, kTim2Blocks}};
  const char* const blockNames[4] = {"top left", "top right", "bottom left", "bottom right"};
  for (const auto& wall : walls) {
    for (int b = 0; b < 4; ++b) {
      const int x = screenX(wall.x + (b & 1 ? 0.5f : -0.5f), 0), y = screenY(2 + (b & 2 ? -0.5f : 0.5f), 0);
      const uint32_t c = pixel(x, y);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(channel(c, i), channel(wall.blocks[b], i), 8)
            << wall.picture << " wall, " << blockNames[b] << " block at (" << x << ", " << y << "): 0x" << std::hex
            << (c & 0xFFFFFF);
    }
    EXPECT_EQ(pixel(screenX(wall.x, 0), screenY(3.3f, 0)) & 0xFFFFFF, kClearColour & 0xFFFFFF) << wall.picture;
    EXPECT_EQ(pixel(screenX(wall.x + 1.3f, 0), screenY(2, 0)) & 0xFFFFFF, kClearColour & 0xFFFFFF) << wall.picture;
  }
  qmxTextureRelease(&textures->gim);
  qmxTextureRelease(&textures->tim2);
  qmxClutRelease(&textures->clut);
  memory::release(textures);
  memory::release(modelData);
  memory::release(gimData);
  memory::release(tim2Data);
}

// A GIM picture under a name in a one-entry texture table, all in console memory as the engine
// keeps them: the table entry names the texture and points at its record.
class NamedGimTexture {
 public:
  NamedGimTexture(const char* name, const std::vector<uint8_t>& file) : file_(file) {
    table_ = static_cast<Table*>(memory::allocate(sce::kPartitionUser, sizeof(Table), 64, false));
    std::memset(static_cast<void*>(table_), 0, sizeof *table_);
    qmxTextureInit(&table_->texture);
    built_ = qmxTextureFromPicture(&table_->texture, file_.data(), file_.size(), 0);
    std::snprintf(table_->name, sizeof table_->name, "%s", name);
    table_->entry = {qmxAddressOf(table_->name), qmxAddressOf(&table_->texture), 0, 0};
  }
  ~NamedGimTexture() {
    qmxTextureRelease(&table_->texture);
    memory::release(table_);
  }
  NamedGimTexture(const NamedGimTexture&) = delete;
  NamedGimTexture& operator=(const NamedGimTexture&) = delete;
  int built() const { return built_; }
  qmxTexture& texture() { return table_->texture; }
  const qmxTextureBinding& entry() const { return table_->entry; }

 private:
  struct Table {
    qmxTextureBinding entry;
    char name[16];
    qmxTexture texture;
  };
  ConsoleBuffer file_;
  Table* table_;
  int built_;
};

// Several named textures as one table on the context, in console memory.
struct TextureList {
  explicit TextureList(std::initializer_list<const NamedGimTexture*> textures) : count(uint32_t(textures.size())) {
    entries = static_cast<qmxTextureBinding*>(
        memory::allocate(sce::kPartitionUser, sizeof(qmxTextureBinding) * count, 64, false));
    qmxTextureBinding* e = entries;
    for (const NamedGimTexture* t : textures) *e++ = t->entry();
  }
  ~TextureList() { memory::release(entries); }
  TextureList(const TextureList&) = delete;
  TextureList& operator=(const TextureList&) = delete;
  qmxTextureBinding* entries;
  uint32_t count;
};

// 32-bit texels of solid colours (0xBBGGRR, opaque), one colour per plane: frame after frame and
// level after level, each level half the size of the one before.
std::vector<uint8_t> solidPlanes(int side, int levels, const std::vector<uint32_t>& colours) {
  std::vector<uint8_t> pixels;
  for (size_t plane = 0; plane < colours.size(); ++plane) {
    const int s = std::max(1, side >> (plane % levels));
    for (int i = 0; i < s * s; ++i)
      for (int c = 0; c < 4; ++c) pixels.push_back(uint8_t((0xFF000000 | colours[plane]) >> (8 * c)));
  }
  return pixels;
}

// Walls of 2 x 2 facing the camera, each textured with the named texture and centred at a point.
struct WallAt {
  std::string texture;
  qmxVector centre;
};
ConsoleBuffer texturedWalls(const std::vector<WallAt>& walls) {
  qmxtool::Model m;
  const int root = m.AddNode("null1", -1, qmxtool::Identity());
  for (size_t i = 0; i < walls.size(); ++i) {
    const std::string name = "wall" + std::to_string(i);
    const qmxVector& c = walls[i].centre;
    m.Attach(m.AddNode(name, root, qmxtool::Translation(c.x, c.y, c.z)), addWall(m, name, walls[i].texture));
  }
  return ConsoleBuffer(m.Write());
}

// An animated picture: three frames of 16 x 16 texels in solid colours, shown by a sequence out of
// frame order with durations of 1, 2 and 3 sixtieths of a second.
constexpr std::array<uint32_t, 3> kFrameColours = {0x0000FF, 0x00FF00, 0xFF0000};  // red green blue
std::vector<uint8_t> animatedGim(bool blend) {
  tools::pictures::GimPicture gim;
  gim.width = gim.height = kSide;
  gim.frames = 3;
  gim.pixels = solidPlanes(kSide, 1, {kFrameColours.begin(), kFrameColours.end()});
  gim.sequence = {{0, 0, 1}, {2, 0, 2}, {1, 0, 3}};
  gim.blend = blend;
  return tools::pictures::writeGim(gim);
}
// The same animation in the palette: one image of 4-bit indices, all texels index 1, and three
// palette frames whose entry 1 takes the frame colours, shown by the same sequence.
std::vector<uint8_t> animatedPaletteGim(bool blend) {
  tools::pictures::GimPicture gim;
  gim.format = 4;
  gim.width = gim.height = kSide;
  gim.pixels.assign(kSide * kSide / 2, 0x11);
  gim.paletteFrames = 3;
  gim.palette.assign(3 * 16 * 4, 0);
  for (int f = 0; f < 3; ++f) putColour(gim.palette, 16 * f + 1, 0xFF000000 | kFrameColours[size_t(f)]);
  gim.sequence = {{0, 0, 1}, {0, 2, 2}, {0, 1, 3}};
  gim.blend = blend;
  return tools::pictures::writeGim(gim);
}
// The frame shown by each drawn frame: every draw moves the sequence on by 1/60 s before its
// texture words are written, so the first draw is 1/60 s in (the second entry, frame 2), and the
// sequence loops every 6/60 s. The next frame is the one of the entry that follows.
constexpr int kShownFrames = 12;
constexpr std::array<int, kShownFrames> kShownFrame = {2, 2, 1, 1, 1, 0, 2, 2, 1, 1, 1, 0};
constexpr std::array<int, kShownFrames> kNextFrame = {1, 1, 0, 0, 0, 2, 1, 1, 0, 0, 0, 2};

// Compares the pixel's colour with an expected 0xBBGGRR colour, channel by channel.
testing::AssertionResult colourNear(uint32_t pixel, uint32_t expected, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(channel(pixel, i) - channel(expected, i)) > tolerance)
      return testing::AssertionFailure() << "0x" << std::hex << (pixel & 0xFFFFFF) << " is not near 0x" << expected;
  return testing::AssertionSuccess();
}

uint32_t average(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) out |= uint32_t((channel(a, i) + channel(b, i)) / 2) << (8 * i);
  return out;
}

TEST_F(QmxView, AnimatedPicturesShowTheFrameTheirSequenceReached) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_view";
  std::filesystem::create_directories(dir);
  // Image frames and palette frames, each alone and blending each frame into the next. Blended
  // image frames pair the current frame (level 0) with the next (level 1), and a blended palette
  // loads the current palette followed by the next; the record keeps one level, so the GE shows
  // the current frame in its current palette throughout.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    float x;
  } walls[4] = {{"frames", animatedGim(false), -4.5f},
                {"frames_blend", animatedGim(true), -1.5f},
                {"palettes", animatedPaletteGim(false), 1.5f},
                {"palettes_blend", animatedPaletteGim(true), 4.5f}};
  std::vector<std::unique_ptr<NamedGimTexture>> textures;
  std::vector<WallAt> placed;
  for (const auto& wall : walls) {
    textures.push_back(std::make_unique<NamedGimTexture>(wall.name, wall.file));
    ASSERT_EQ(textures.back()->built(), 0) << wall.name;
    placed.push_back({wall.name, {wall.x, 2, 0, 1}});
  }
  EXPECT_EQ(static_cast<SceGimPicture*>(textures[1]->texture().source)->frameBlend, 1);
  EXPECT_EQ(static_cast<SceGimPicture*>(textures[3]->texture().source)->frameBlend, 1);
  ConsoleBuffer model = texturedWalls(placed);
  auto* file = reinterpret_cast<qmxModelFile*>(model.data());
  ASSERT_EQ(qmxModelFix(file, model.size()), 0);
  TextureList list({textures[0].get(), textures[1].get(), textures[2].get(), textures[3].get()});
  ASSERT_EQ(qmxModelBindTextures(file, list.entries, int(list.count)), 0);
  qmxContextSetTextureTable(&context_, list.entries, list.count);

  for (int frame = 0; frame < kShownFrames; ++frame) {
    SCOPED_TRACE(frame);
    drawTexturedFrame(file);
    if (frame == 2) writeScreenshot(dir / "qmx_view_animated.png");
    const uint32_t shown = kFrameColours[size_t(kShownFrame[size_t(frame)])];
    for (const auto& wall : walls)
      EXPECT_TRUE(colourNear(pixel(screenX(wall.x, 0), screenY(2, 0)), shown, 8)) << wall.name;
  }
}

TEST_F(QmxView, BlendedPictureSamplesTheNextFrameAsItsSecondLevel) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_view";
  std::filesystem::create_directories(dir);
  // The owner of the texture record weighs the two frames with a constant level of detail and a
  // filter that mixes neighbouring levels: level 0.0 shows the current frame, 1.0 the next one and
  // 0.5 the two half and half.
  NamedGimTexture blended("anim_blend", animatedGim(true));
  ASSERT_EQ(blended.built(), 0);
  qmxTexture& t = blended.texture();
  t.levels = 2;
  t.levelMode = 1;  // constant level: the bias
  t.minFilter = 6;  // nearest texel, linear between levels
  ConsoleBuffer walls = texturedWalls({{"anim_blend", {0, 2, 0, 1}}});
  auto* model = reinterpret_cast<qmxModelFile*>(walls.data());
  ASSERT_EQ(qmxModelFix(model, walls.size()), 0);
  TextureList list({&blended});
  ASSERT_EQ(qmxModelBindTextures(model, list.entries, 1), 0);
  qmxContextSetTextureTable(&context_, list.entries, 1);

  const float biases[3] = {0.0f, 1.0f, 0.5f};
  for (int frame = 0; frame < kShownFrames; ++frame) {
    SCOPED_TRACE(frame);
    const float bias = biases[frame % 3];
    t.levelBias = bias;
    drawTexturedFrame(model);
    if (frame == 2) writeScreenshot(dir / "qmx_view_blended.png");
    const uint32_t current = kFrameColours[size_t(kShownFrame[size_t(frame)])];
    const uint32_t next = kFrameColours[size_t(kNextFrame[size_t(frame)])];
    const uint32_t expected = bias == 0.0f ? current : bias == 1.0f ? next : average(current, next);
    EXPECT_TRUE(colourNear(pixel(screenX(0, 0), screenY(2, 0)), expected, 8)) << "level " << bias;
  }
}

// A mipmapped picture of 128 x 128 texels whose four levels are solid red, green, blue and yellow.
constexpr int kMipSide = 128;
constexpr std::array<uint32_t, 4> kLevelColours = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};

TEST_F(QmxView, MipmappedWallsFartherAwaySampleSmallerLevels) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qmx_view";
  std::filesystem::create_directories(dir);
  tools::pictures::GimPicture gim;
  gim.width = gim.height = kMipSide;
  gim.levels = int(kLevelColours.size());
  gim.pixels = solidPlanes(kMipSide, gim.levels, {kLevelColours.begin(), kLevelColours.end()});
  NamedGimTexture mip("mip", tools::pictures::writeGim(gim));
  ASSERT_EQ(mip.built(), 0);
  EXPECT_EQ(mip.texture().levels, kLevelColours.size());
  EXPECT_EQ(mip.texture().minFilter, 5);  // linear texels, nearest level

  // A 2-unit wall d units from the eye is 544 / d pixels wide, 128 texels on it: level of detail
  // log2(d / 4.25). Walls at distances 5, 9, 17 and 34 take levels 0 to 3 (detail 0.2, 1.1, 2.0
  // and 3.0), placed side by side on the screen.
  const float distances[4] = {5, 9, 17, 34};
  const float screenOffsets[4] = {-170, -60, 30, 120};
  std::vector<WallAt> placed;
  for (int i = 0; i < 4; ++i) placed.push_back({"mip", {screenOffsets[i] * distances[i] / 272, 2, 9 - distances[i], 1}});
  ConsoleBuffer walls = texturedWalls(placed);
  auto* model = reinterpret_cast<qmxModelFile*>(walls.data());
  ASSERT_EQ(qmxModelFix(model, walls.size()), 0);
  TextureList list({&mip});
  ASSERT_EQ(qmxModelBindTextures(model, list.entries, 1), 0);
  qmxContextSetTextureTable(&context_, list.entries, 1);
  drawTexturedFrame(model);
  writeScreenshot(dir / "qmx_view_mipmapped.png");

  for (int i = 0; i < 4; ++i) {
    const qmxVector& c = placed[size_t(i)].centre;
    const int x = screenX(c.x, c.z), y = screenY(2, c.z);
    EXPECT_TRUE(colourNear(pixel(x, y), kLevelColours[size_t(i)], 8))
        << "wall at distance " << distances[i] << ", at (" << x << ", " << y << "), should show level " << i;
  }
}

}  // namespace
