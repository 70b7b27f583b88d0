// Models drawn through the GU library and run by the graphics engine; pixels read back from VRAM.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/graphics/gum.h"
#include "platform/graphics/model/gmo.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "tools/gmo/gmo_writer.h"
#include "tools/pictures/pictures.h"

namespace {

using namespace tools::gmo;

uint32_t* vram() { return static_cast<uint32_t*>(sceGeEdramGetAddr()); }
uint32_t pixel(int x, int y) { return vram()[y * 512 + x]; }
// Colour without alpha: a clear writes the stencil value into the alpha bits.
uint32_t rgb(int x, int y) { return pixel(x, y) & 0xFFFFFF; }

// Runs body on a console thread with GU on an 8888 buffer, an orthographic view of x and y from
// -2 to 2 (120 pixels per unit across, 68 down), the model drawn into a cleared frame.
void drawFrame(const std::function<void()>& body) {
  platform::kernel::runConsole([&] {
    SceUID block = sceKernelAllocPartitionMemory(2, "gmo test", 0, 64 * 1024, nullptr);
    void* list = sceKernelGetBlockHeadAddr(block);
    sceGuInit();
    sceGuStart(sce::kGuDirect, list);
    sceGuDrawBuffer(sce::kGuPsm8888, nullptr, 512);
    sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
    sceGuDepthBuffer(reinterpret_cast<void*>(0x110000), 512);
    sceGuOffset(2048 - 240, 2048 - 136);
    sceGuViewport(2048, 2048, 480, 272);
    sceGuDepthRange(65535, 0);
    sceGuScissor(0, 0, 480, 272);
    sceGuEnable(sce::kGuScissorTest);
    sceGuDisable(sce::kGuDepthTest);
    sceGuClearColor(0xFF000000);
    sceGuClear(sce::kGuColorBufferBit);
    sceGuTexFunc(sce::kGuTfxReplace, sce::kGuTccRgba);
    sceGuTexFilter(sce::kGuNearest, sce::kGuNearest);
    sceGumMatrixMode(sce::kGuProjection);
    sceGumLoadIdentity();
    sceGumOrtho(-2, 2, -2, 2, -10, 10);
    sceGumMatrixMode(sce::kGuView);
    sceGumLoadIdentity();
    sceGumMatrixMode(sce::kGuModel);
    sceGumLoadIdentity();
    sceGumUpdateMatrix();
    body();
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    sceGuTerm();
    sceKernelFreePartitionMemory(block);
    return 0;
  });
}

std::vector<uint8_t> gim(uint32_t rgba) {
  tools::pictures::GimPicture g;
  g.width = g.height = 4;
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 4; ++c) g.pixels.push_back(uint8_t(rgba >> (8 * c)));
  return tools::pictures::writeGim(g);
}

struct Loaded {
  std::vector<uint8_t> file;
  SceGmoModel* model;
};

Loaded loadPlane(uint32_t colour, std::vector<uint8_t> texture) {
  Model m;
  m.parts.push_back(plane("plane", 1.0f, colour, texture.empty() ? -1 : 0));
  if (!texture.empty()) m.textures.push_back({"skin.gim", texture});
  m.motions.push_back({"slide", 10.0f, {{"plane", 0, {{0, {0, 0, 0}, {0, 0, 0}}, {10, {1, 0, 0}, {0, 0, 0}}}}}});
  Loaded l{write({m}), sceGmoModelCreate()};
  EXPECT_EQ(sceGmoModelLoad(l.model, l.file.data(), l.file.size(), 0), 0);
  return l;
}

constexpr int kPosed = sce::kGmoDrawMatrices | sce::kGmoDrawPose;

TEST(GmoDraw, PlaneCoversItsSquareAndFollowsTheWorldMatrixAndMotion) {
  Loaded l = loadPlane(0xFF00FF00, {});
  drawFrame([&] {
    sceGmoModelUpdate(l.model);
    sceGmoModelDraw(l.model, kPosed);
  });
  EXPECT_EQ(pixel(240, 136), 0xFF00FF00u);
  EXPECT_EQ(pixel(240 + 110, 136 + 60), 0xFF00FF00u);  // inside the corner
  EXPECT_EQ(rgb(240 + 130, 136), 0u);                  // beyond the right edge
  // The motion at frame 10 moves it one unit right: 120 pixels.
  sceGmoModelSetMotion(l.model, 0, 0.0f);
  sceGmoModelAdvanceMotion(l.model, 10.0f);
  drawFrame([&] {
    sceGmoModelUpdate(l.model);
    sceGmoModelDraw(l.model, kPosed);
  });
  EXPECT_EQ(rgb(240 - 60, 136), 0u);
  EXPECT_EQ(pixel(240 + 180, 136), 0xFF00FF00u);
  // The world matrix moves it too; without the pose bit only the world matrix counts.
  ScePspFMatrix4 world{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}};
  sceGmoModelSetWorldMatrix(l.model, &world);
  drawFrame([&] {
    sceGmoModelUpdate(l.model);
    sceGmoModelDraw(l.model, sce::kGmoDrawMatrices);
  });
  EXPECT_EQ(rgb(240, 136 + 34), 0u);
  EXPECT_EQ(pixel(240, 136 - 100), 0xFF00FF00u);
  sceGmoModelDelete(l.model);
}

TEST(GmoDraw, TextureBindsOnlyInTexturedMode) {
  Loaded l = loadPlane(0xFF00FF00, gim(0xFF0000FF));
  drawFrame([&] {
    sceGmoModelUpdate(l.model);
    sceGmoModelDraw(l.model, kPosed | sce::kGmoDrawTextures);
  });
  EXPECT_EQ(pixel(240, 136), 0xFF0000FFu);
  drawFrame([&] { sceGmoModelDraw(l.model, kPosed); });
  EXPECT_EQ(pixel(240, 136), 0xFF00FF00u);
  // A replacement picture shows in its place.
  SceGimPicture* blue = sceGimPictureCreate();
  std::vector<uint8_t> bytes = gim(0xFFFF0000);
  ASSERT_EQ(sceGimPictureLoad(blue, bytes.data(), bytes.size()), 0);
  sceGmoModelSetTexture(l.model, 0, blue);
  drawFrame([&] { sceGmoModelDraw(l.model, kPosed | sce::kGmoDrawTextures); });
  EXPECT_EQ(pixel(240, 136), 0xFFFF0000u);
  sceGmoModelDelete(l.model);
  sceGimPictureDelete(blue);
}

TEST(GmoDraw, CullModeKeepsCullingAndOtherModesTurnItOff) {
  // The plane drawn once under each front-face order: with culling kept exactly one order drops
  // it; with culling turned off both draw it.
  Loaded l = loadPlane(0xFF00FF00, {});
  for (int mode : {kPosed, kPosed | sce::kGmoDrawCull}) {
    drawFrame([&] {
      sceGuFrontFace(sce::kGuCw);
      sceGuEnable(sce::kGuCullFace);
      sceGmoModelUpdate(l.model);
      sceGmoModelDraw(l.model, mode);
    });
    uint32_t front = pixel(240, 136);
    drawFrame([&] {
      sceGuFrontFace(sce::kGuCcw);
      sceGuEnable(sce::kGuCullFace);
      sceGmoModelDraw(l.model, mode);
    });
    uint32_t back = pixel(240, 136);
    if (mode & sce::kGmoDrawCull) {
      EXPECT_EQ((front == 0xFF00FF00u) + (back == 0xFF00FF00u), 1) << "one order culls it";
      EXPECT_EQ((front & 0xFFFFFF) == 0 || (back & 0xFFFFFF) == 0, true);
    } else {
      EXPECT_EQ(front, 0xFF00FF00u);
      EXPECT_EQ(back, 0xFF00FF00u);
    }
  }
  sceGmoModelDelete(l.model);
}

}  // namespace
