// GU lists run by the GE: nested call lists, the finish callback, strips of sceGuDrawArrayN, image
// copies, and the buffer swap the display shows. Pixels are read back from VRAM.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/graphics/gu.h"
#include "platform/graphics/window.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"

namespace {

struct Memory {
  uint32_t direct[4096];
  uint32_t call[1024];
  uint32_t copy[16 * 16];
};

uint32_t* vram() { return static_cast<uint32_t*>(sceGeEdramGetAddr()); }
uint32_t pixel(int x, int y, uint32_t offset = 0) { return vram()[offset / 4 + y * 512 + x]; }

// Runs body on a console thread with GU set up on a 8888 draw buffer at 0 and display at 0x88000.
void withGu(const std::function<void(Memory&)>& body) {
  platform::kernel::runConsole([&] {
    SceUID block = sceKernelAllocPartitionMemory(2, "gu test", 0, sizeof(Memory), nullptr);
    auto* m = static_cast<Memory*>(sceKernelGetBlockHeadAddr(block));
    std::memset(vram(), 0, 0x154000);
    sceGuInit();
    sceGuStart(sce::kGuDirect, m->direct);
    sceGuDrawBuffer(sce::kGuPsm8888, nullptr, 512);
    sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
    sceGuDepthBuffer(reinterpret_cast<void*>(0x110000), 512);
    sceGuOffset(2048 - 240, 2048 - 136);
    sceGuViewport(2048, 2048, 480, 272);
    sceGuScissor(0, 0, 480, 272);
    sceGuEnable(sce::kGuScissorTest);
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    body(*m);
    sceGuTerm();
    return 0;
  });
}

struct Corner {
  uint32_t colour;
  int16_t x, y, z, pad;
};

void box(int x, int y, int w, int h, uint32_t colour) {
  auto* v = static_cast<Corner*>(sceGuGetMemory(2 * sizeof(Corner)));
  v[0] = {colour, int16_t(x), int16_t(y), 0, 0};
  v[1] = {colour, int16_t(x + w), int16_t(y + h), 0, 0};
  sceGuDrawArray(sce::kGuSprites, sce::kGuColor8888 | sce::kGuVertex16Bit | sce::kGuTransform2D, 2, nullptr, v);
}

int gFinished = -1;
void onFinish(int id) { gFinished = id; }

TEST(GuRun, CallListOpenedInsideTheFrameListRunsWhereItIsCalled) {
  withGu([](Memory& m) {
    sceGuSetCallback(sce::kGuCallbackFinish, onFinish);
    sceGuStart(sce::kGuDirect, m.direct);
    sceGuStart(sce::kGuCall, m.call);  // built while the frame list is open
    box(10, 10, 4, 4, 0xFF0000FF);
    int size = sceGuFinish();
    EXPECT_EQ(m.call[size / 4 - 1], 0x0B000000u);
    box(0, 0, 20, 20, 0xFF00FF00);  // back in the frame list
    sceGuCallList(m.call);          // the red box over the green one
    box(18, 18, 2, 2, 0xFFFF0000);
    sceGuFinishId(7);
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    EXPECT_EQ(pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(11, 11), 0xFF0000FFu);
    EXPECT_EQ(pixel(19, 19), 0xFFFF0000u);
    EXPECT_EQ(gFinished, 7);
    sceGuSetCallback(sce::kGuCallbackFinish, nullptr);
  });
}

TEST(GuRun, ArrayOfStripsDrawsEveryStrip) {
  withGu([](Memory& m) {
    struct Vertex {
      uint32_t colour;
      float x, y, z;
    };
    sceGuStart(sce::kGuDirect, m.direct);
    auto* v = static_cast<Vertex*>(sceGuGetMemory(3 * 4 * sizeof(Vertex)));
    for (int s = 0; s < 3; ++s) {
      float x0 = float(s * 10), x1 = x0 + 5;
      uint32_t c = 0xFF000000u | (0xFFu << (8 * s));
      v[s * 4 + 0] = {c, x0, 5, 0};
      v[s * 4 + 1] = {c, x0, 0, 0};
      v[s * 4 + 2] = {c, x1, 5, 0};
      v[s * 4 + 3] = {c, x1, 0, 0};
    }
    sceGuDrawArrayN(sce::kGuTriangleStrip, sce::kGuColor8888 | sce::kGuVertex32BitF | sce::kGuTransform2D, 4, 3,
                    nullptr, v);
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    EXPECT_EQ(pixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(pixel(12, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(22, 2), 0xFFFF0000u);
  });
}

TEST(GuRun, ImageCopyAndClearReachTheBuffers) {
  withGu([](Memory& m) {
    sceGuStart(sce::kGuDirect, m.direct);
    sceGuClearColor(0xFF123456);
    sceGuClear(sce::kGuColorBufferBit);
    box(100, 100, 3, 2, 0xFFABCDEF);
    sceGuCopyImage(sce::kGuPsm8888, 100, 100, 3, 2, 512, vram(), 0, 0, 16, m.copy);
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    EXPECT_EQ(pixel(479, 271) & 0xFFFFFF, 0x123456u);  // alpha carries the clear stencil
    EXPECT_EQ(m.copy[0], 0xFFABCDEFu);
    EXPECT_EQ(m.copy[16 + 2], 0xFFABCDEFu);
    EXPECT_EQ(m.copy[3], 0u);
  });
}

TEST(GuRun, SwapShowsTheDrawnBufferAndDrawsIntoTheOther) {
  withGu([](Memory& m) {
    sceGuDisplay(1);
    sceGuStart(sce::kGuDirect, m.direct);
    box(0, 0, 1, 1, 0xFF0000FF);
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    EXPECT_EQ(sceGuSwapBuffers(), reinterpret_cast<void*>(0x88000));
    sceDisplayWaitVblankStart();
    EXPECT_EQ(platform::display::shownFrame().address, platform::memory::kVramBase);
    sceGuStart(sce::kGuDirect, m.direct);  // the frame list now draws into the second buffer
    box(0, 0, 1, 1, 0xFF00FF00);
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(0, 0, 0x88000), 0xFF00FF00u);
    EXPECT_EQ(sceGuSwapBuffers(), nullptr);
  });
  // Tests run on virtual time, as headless runs do: no window, SDL untouched.
  EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(GuRun, WindowScaleIsTheLargestWholeFit) {
  EXPECT_EQ(platform::graphics::windowScale(960, 544), 2);
  EXPECT_EQ(platform::graphics::windowScale(1500, 900), 3);
  EXPECT_EQ(platform::graphics::windowScale(959, 1000), 1);
  EXPECT_EQ(platform::graphics::windowScale(100, 50), 1);
}

}  // namespace

namespace {

TEST(GuRun, RepeatedStartUpsKeepTheFinishCallback) {
  // More start-ups than the GE has callback slots: each one still gets its finish callback.
  for (int i = 0; i < 20; ++i) sceGuInit();
  gFinished = -1;
  withGu([](Memory& m) {
    sceGuSetCallback(sce::kGuCallbackFinish, onFinish);
    sceGuStart(sce::kGuDirect, m.direct);
    sceGuFinishId(3);
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    sceGuSetCallback(sce::kGuCallbackFinish, nullptr);
  });
  EXPECT_EQ(gFinished, 3);
}

}  // namespace
