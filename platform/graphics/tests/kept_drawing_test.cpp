// A headless run skips drawing into the display buffers and keeps that drawing, so that whatever
// reads a display buffer later sees what drawing every frame would have left there. Each program
// here runs twice on a console thread, once drawing every frame and once as a headless run with
// its screenshots, and both runs' reads must agree byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"

namespace display = platform::display;
namespace memory = platform::memory;

namespace {

constexpr int kStride = 512;
constexpr uint32_t kSecondBuffer = 0x88000;  // VRAM offsets
constexpr uint32_t kDepth = 0x110000;
constexpr uint32_t kOffscreen = 0x160000;

struct Memory {
  alignas(16) uint32_t list[2][16384];
  alignas(16) uint32_t texture[64 * 64];
  alignas(16) uint32_t copy[64 * 64];
};

uint8_t* vram() { return static_cast<uint8_t*>(sceGeEdramGetAddr()); }

// What the program's reads found: the planned screenshots, and the reads it made itself.
struct Reads {
  std::vector<std::vector<uint8_t>> shots;
  std::vector<std::vector<uint8_t>> own;
};

// The program's frames go through GU on two 8888 buffers (VRAM 0 and 0x88000) with a depth buffer.
class Program {
 public:
  explicit Program(Memory& m) : m_(m) {}

  // One frame: the drawing, the wait for its end, the vertical blank and the swap.
  void frame(const std::function<void()>& draw) {
    list(draw);
    sceDisplayWaitVblankStart();
    sceGuSwapBuffers();
  }
  // A list run to its end outside the frame's rhythm.
  void list(const std::function<void()>& draw) {
    sceGuStart(sce::kGuDirect, m_.list[current_]);
    current_ ^= 1;
    draw();
    sceGuFinish();
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
  }
  Memory& memory() { return m_; }

 private:
  Memory& m_;
  int current_ = 0;
};

struct Corner {
  uint16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};
constexpr int kCornerType = sce::kGuTexture16Bit | sce::kGuColor8888 | sce::kGuVertex16Bit | sce::kGuTransform2D;

void box(int x, int y, int w, int h, uint32_t colour, int u = 0, int v = 0) {
  auto* c = static_cast<Corner*>(sceGuGetMemory(2 * sizeof(Corner)));
  c[0] = {uint16_t(u), uint16_t(v), colour, int16_t(x), int16_t(y), 0, 0};
  c[1] = {uint16_t(u + w), uint16_t(v + h), colour, int16_t(x + w), int16_t(y + h), 0, 0};
  sceGuDrawArray(sce::kGuSprites, kCornerType, 2, nullptr, c);
}

// A 64x64 texture of the program's memory, sampled as it is.
void useTexture(const void* pixels, int bufferWidth = 64) {
  sceGuEnable(sce::kGuTexture2D);
  sceGuTexMode(sce::kGuPsm8888, 0, 0, 0);
  sceGuTexImage(0, 64, 64, bufferWidth, pixels);
  sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgba);
  sceGuTexFilter(sce::kGuNearest, sce::kGuNearest);
}

// A picture of flat boxes, a blended box and a textured one over a cleared screen.
void picture(Memory& m, uint32_t ground) {
  for (int i = 0; i < 64 * 64; ++i) m.texture[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  sceGuClearColor(ground);
  sceGuClear(sce::kGuColorBufferBit | sce::kGuStencilBufferBit | sce::kGuDepthBufferBit);
  box(20, 20, 100, 60, 0xFF2040E0);
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  box(60, 50, 120, 80, 0x8000FF00);
  useTexture(m.texture);
  box(300, 100, 64, 64, 0xFFFFFFFF);
  sceGuDisable(sce::kGuTexture2D);
  sceGuDisable(sce::kGuBlend);
}

void waitUntil(int64_t vblank) {
  while (platform::kernel::vcount() < vblank) sceDisplayWaitVblankStart();
}

// The bytes of the display buffer the screen shows, as the program finds them.
std::vector<uint8_t> shownBuffer() {
  void* top = nullptr;
  int stride = 0, format = 0;
  sceDisplayGetFrameBuf(&top, &stride, &format, sce::kSetBufImmediate);
  const auto* bytes = static_cast<const uint8_t*>(top);
  return {bytes, bytes + size_t(stride) * sce::kDisplayHeight * 4};
}

Reads runOnce(bool skipping, const std::vector<int64_t>& shots, const std::function<void(Program&, Reads&)>& body) {
  Reads reads;
  if (skipping) display::drawOnlyForScreenshots(shots);
  platform::kernel::runConsole([&] {
    for (int64_t shot : shots) {
      platform::kernel::addVblankHook([shot, &reads](int64_t count) {
        if (count == shot) reads.shots.push_back(display::frameRgba(display::shownFrame()));
      });
    }
    SceUID block = sceKernelAllocPartitionMemory(sce::kPartitionUser, "kept drawing", 0, sizeof(Memory), nullptr);
    auto* m = static_cast<Memory*>(sceKernelGetBlockHeadAddr(block));
    std::memset(m, 0, sizeof *m);
    std::memset(vram(), 0, memory::kVramSize);
    sceGuInit();
    Program program(*m);
    program.list([] {
      sceGuDrawBuffer(sce::kGuPsm8888, nullptr, kStride);
      sceGuDispBuffer(480, 272, reinterpret_cast<void*>(kSecondBuffer), kStride);
      sceGuDepthBuffer(reinterpret_cast<void*>(kDepth), kStride);
      sceGuOffset(2048 - 240, 2048 - 136);
      sceGuViewport(2048, 2048, 480, 272);
      sceGuScissor(0, 0, 480, 272);
      sceGuEnable(sce::kGuScissorTest);
    });
    sceGuDisplay(1);
    // Both buffers become display buffers.
    for (int i = 0; i < 2; ++i) program.frame([] { sceGuClear(sce::kGuColorBufferBit); });
    body(program, reads);
    sceGuTerm();
    return 0;
  });
  return reads;
}

// Runs the program drawing every frame, then skipping; every read of both runs must agree.
void expectReadsAsDrawingEveryFrame(const std::vector<int64_t>& shots,
                                    const std::function<void(Program&, Reads&)>& body, const char* name) {
  const Reads all = runOnce(false, shots, body);
  const Reads skipped = runOnce(true, shots, body);
  ASSERT_EQ(all.shots.size(), shots.size()) << name;
  ASSERT_EQ(skipped.shots.size(), shots.size()) << name;
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_TRUE(all.shots[i] == skipped.shots[i]) << name << ": the screenshot at " << shots[i] << " differs";
  ASSERT_EQ(all.own.size(), skipped.own.size()) << name;
  for (size_t i = 0; i < all.own.size(); ++i) EXPECT_TRUE(all.own[i] == skipped.own[i]) << name << ": read " << i;
}

// The red, green and blue of the screenshot's pixel.
uint32_t rgb(const std::vector<uint8_t>& shot, int x, int y) {
  const uint8_t* p = &shot[(size_t(y) * 480 + x) * 4];
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

}  // namespace

// A picture drawn once and held for a hundred vertical blanks shows in the screenshot.
TEST(KeptDrawing, APictureHeldLongBeforeAScreenshotShowsInIt) {
  auto held = [](Program& p, Reads&) {
    p.frame([&] { picture(p.memory(), 0xFF402010); });
    waitUntil(130);
  };
  expectReadsAsDrawingEveryFrame({120}, held, "held picture");
  const Reads skipped = runOnce(true, {120}, held);
  ASSERT_EQ(skipped.shots.size(), 1u);
  EXPECT_EQ(rgb(skipped.shots[0], 5, 5), 0x402010u) << "the picture's ground";
  EXPECT_EQ(rgb(skipped.shots[0], 25, 25), 0x2040E0u) << "its first box";
}

// The program reads the held picture itself: through the frame buffer's address, a block transfer
// out of it, and a draw that samples it as a texture.
TEST(KeptDrawing, ReadsOfAHeldPictureFindIt) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(Program&)> read;
  } cases[] = {
      {"the frame buffer's address", [](Program&) { return shownBuffer(); }},
      {"a block transfer",
       [](Program& p) {
         p.list([&] {
           sceGuCopyImage(sce::kGuPsm8888, 16, 16, 64, 64, kStride, vram() + display::shownFrame().address -
                              memory::kVramBase, 0, 0, 64, p.memory().copy);
         });
         const auto* bytes = reinterpret_cast<const uint8_t*>(p.memory().copy);
         return std::vector<uint8_t>(bytes, bytes + sizeof p.memory().copy);
       }},
      {"a texture",
       [](Program& p) {
         p.list([&] {
           // An offscreen target of 64 pixels' stride.
           sceGuSendCommandi(0x9C, int(kOffscreen));
           sceGuSendCommandi(0x9D, 64);
           useTexture(vram() + display::shownFrame().address - memory::kVramBase, kStride);
           box(0, 0, 64, 64, 0xFFFFFFFF);
           sceGuDisable(sce::kGuTexture2D);
         });
         const uint8_t* bytes = vram() + kOffscreen;
         return std::vector<uint8_t>(bytes, bytes + 64 * 64 * 4);
       }},
  };
  for (const Case& c : cases) {
    expectReadsAsDrawingEveryFrame(
        {},
        [&c](Program& p, Reads& reads) {
          p.frame([&] { picture(p.memory(), 0xFF402010); });
          waitUntil(80);
          reads.own.push_back(c.read(p));
        },
        c.name);
  }
}
