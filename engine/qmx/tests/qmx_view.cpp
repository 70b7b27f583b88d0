// The package end to end on the graphics engine: a generated model (a skinned column with a box
// and a ball on top, over a floor) and a generated motion are read from files, fixed up, sampled
// and drawn animated for 60 frames with two directional lights and fog; the last frame is
// written as a PNG and checked by pixel probes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/qmx/qmxdraw.h"
#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxsample.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"
#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/ge.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/screen.h"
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

  uint32_t pixel(int x, int y) const {
    return static_cast<const uint32_t*>(memory::fromConsole(memory::kVramBase))[y * 512 + x];
  }

  uint8_t* frameMemory_ = nullptr;
  qmxWord* head_ = nullptr;
  qmxContext context_;
};

int channel(uint32_t c, int i) { return int(c >> (8 * i) & 0xFF); }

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

  // Camera at (0, 2, 9) looking along -z, its y axis down the screen.
  qmxMatrix view;
  const qmxVector eye = {0, 2, 9, 1}, forward = {0, 0, -1, 0}, up = {0, -1, 0, 0};
  qmxMatrixLookAt(&view, &eye, &forward, &up);
  const qmxCameraParams camera = {1, 60, -0.5f * 480 / 272, 0.5f * 480 / 272, -0.5f, 0.5f, 65535, 0,
                                  0, 479, 0, 271, 2048 - 240, 2048 - 136};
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
    qmxRenderListSetView(l, qmxSetupView(&context_, &camera, &view));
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
  const std::filesystem::path png = dir / "qmx_view.png";
  platform::display::Frame shown{memory::kVramBase, 512, 3};
  ASSERT_TRUE(platform::display::writePng(png.string(), platform::display::frameRgba(shown), 480, 272));
  EXPECT_GT(std::filesystem::file_size(png), 100u);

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

}  // namespace
