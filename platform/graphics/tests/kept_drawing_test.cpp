// A headless run skips drawing into the display buffers and keeps that drawing, so that whatever
// reads a display buffer later sees what drawing every frame would have left there. Each program
// here runs twice on a console thread, once drawing every frame and once as a headless run with
// its screenshots, and both runs' reads must agree byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/ge/ge.h"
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

struct Corner {
  uint16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};

struct Memory {
  alignas(16) uint32_t list[2][16384];
  alignas(16) uint32_t call[1024];
  alignas(16) uint32_t queued[4096];
  alignas(16) uint32_t texture[64 * 64];
  alignas(16) uint32_t copy[64 * 64];
  alignas(16) uint8_t indexed[64 * 64];
  alignas(16) uint32_t clut[256];
  alignas(16) Corner corners[2];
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
    swap();
  }
  void swap() {
    sceGuSwapBuffers();
    drawing_ ^= kSecondBuffer;
  }
  // The VRAM offset of the buffer the frames draw into.
  uint32_t drawing() const { return drawing_; }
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
  uint32_t drawing_ = 0;
};

constexpr int kCornerType = sce::kGuTexture16Bit | sce::kGuColor8888 | sce::kGuVertex16Bit | sce::kGuTransform2D;

void corners(Corner* c, int x, int y, int w, int h, uint32_t colour, int u, int v, int z) {
  c[0] = {uint16_t(u), uint16_t(v), colour, int16_t(x), int16_t(y), int16_t(z), 0};
  c[1] = {uint16_t(u + w), uint16_t(v + h), colour, int16_t(x + w), int16_t(y + h), int16_t(z), 0};
}

// A sprite whose corners lie in the list.
void box(int x, int y, int w, int h, uint32_t colour, int u = 0, int v = 0, int z = 0) {
  auto* c = static_cast<Corner*>(sceGuGetMemory(2 * sizeof(Corner)));
  corners(c, x, y, w, h, colour, u, v, z);
  sceGuDrawArray(sce::kGuSprites, kCornerType, 2, nullptr, c);
}

void blend() {
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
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
  blend();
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

namespace {

void clearAll(uint32_t colour) {
  sceGuClearColor(colour);
  sceGuClear(sce::kGuColorBufferBit | sce::kGuStencilBufferBit | sce::kGuDepthBufferBit);
}

// The texture, an 8-bit indexed one with its palette and a sprite's corners, all in the program's
// memory, drawn once and then written over by the program.
void rewrittenAfterTheFrame(Program& p, Reads&) {
  Memory& m = p.memory();
  for (int i = 0; i < 64 * 64; ++i) m.indexed[i] = uint8_t(i * 7);
  for (int i = 0; i < 256; ++i) m.clut[i] = 0xFF000000u | uint32_t(i) << 8 | uint32_t(255 - i);
  p.frame([&] {
    picture(m, 0xFF101010);
    sceGuEnable(sce::kGuTexture2D);
    sceGuTexMode(sce::kGuPsmT8, 0, 0, 0);
    sceGuClutMode(sce::kGuPsm8888, 0, 0xFF, 0);
    sceGuClutLoad(32, m.clut);
    sceGuTexImage(0, 64, 64, 64, m.indexed);
    box(100, 180, 64, 64, 0xFFFFFFFF);
    sceGuDisable(sce::kGuTexture2D);
    corners(m.corners, 200, 180, 40, 40, 0xFF00C0C0, 0, 0, 0);
    sceGuDrawArray(sce::kGuSprites, kCornerType, 2, nullptr, m.corners);
  });
  std::memset(m.texture, 0x7F, sizeof m.texture);
  std::memset(m.indexed, 3, sizeof m.indexed);
  std::memset(m.clut, 0x40, sizeof m.clut);
  corners(m.corners, 0, 0, 480, 272, 0xFFFFFFFF, 0, 0, 0);
  waitUntil(70);
}

// Frames that draw over the last without a clear, past the few a chain holds, then cleared ones,
// with screenshots among them.
void drawnOverWithoutClears(Program& p, Reads&) {
  for (int f = 0; f < 20; ++f) {
    p.frame([f] {
      if (f == 14) clearAll(0xFF203040);
      blend();
      box(10 + 20 * f, 10 + 9 * f, 40, 40, 0x60000000u | uint32_t(f * 40) << 8 | uint32_t(255 - f * 12));
    });
  }
  waitUntil(100);
}

// A background of opaque strips with no clear under it, once with a column left out.
void opaqueStrips(Program& p, Reads&) {
  for (int i = 0; i < 64 * 64; ++i) p.memory().texture[i] = 0xFF000000u | uint32_t(i * 40503u);
  for (int f = 0; f < 16; ++f) {
    p.frame([&, f] {
      useTexture(p.memory().texture);
      blend();
      for (int x = 0; x < 480; x += 16)
        if (f < 8 || x != 160) box(x, 0, 16, 272, 0xFFFFFFFF, x % 48, 0);
      sceGuDisable(sce::kGuTexture2D);
      box(30 * f, 100, 30, 30, 0x80FF8000);
    });
  }
  waitUntil(80);
}

// Depth-tested boxes after a clear of the depth buffer, which the two buffers share.
void depthTested(Program& p, Reads&) {
  for (int f = 0; f < 6; ++f) {
    p.frame([f] {
      clearAll(0xFF000040);
      sceGuEnable(sce::kGuDepthTest);
      sceGuDepthFunc(sce::kGuGequal);
      for (int i = 0; i < 5; ++i) box(40 * i + 8 * f, 30 * i, 100, 100, 0xFF000000u | uint32_t(50 * i) << 16 | 0x80, 0, 0, (i * 7 + f * 5) % 11 * 1000);
      sceGuDisable(sce::kGuDepthTest);
    });
  }
  waitUntil(70);
}

// A call list run twice in a frame, and a frame whose list runs in two passes across a stall.
void calledTwiceAndStalled(Program& p, Reads&) {
  Memory& m = p.memory();
  sceGuStart(sce::kGuCall, m.call);
  blend();
  box(50, 50, 80, 80, 0x80FF00FF);
  sceGuFinish();
  p.frame([&] {
    clearAll(0xFF303030);
    sceGuCallList(m.call);
    sceGuCallList(m.call);
  });
  // The other buffer, drawn by a list of its own that waits at its stall in the middle.
  sceGuStart(sce::kGuCall, m.queued);
  sceGuSendCommandi(0x9C, int(p.drawing()));
  sceGuSendCommandi(0x9D, kStride);
  clearAll(0xFF003000);
  box(10, 10, 200, 100, 0xFF0000FF);
  const int middle = sceGuCheckList() / 4;
  box(100, 50, 200, 100, 0x800000FF);
  const int size = sceGuFinish() / 4;
  m.queued[size - 1] = 0x0C000000;  // END for the RET a call list ends with
  const int id = sceGeListEnQueue(m.queued, &m.queued[middle], -1, nullptr);
  sceDisplayWaitVblankStart();
  sceGeListUpdateStallAddr(id, nullptr);
  p.swap();
  waitUntil(70);
}

// The program writes a picture of its own into the shown buffer over the drawing kept for it.
void programsOwnPicture(Program& p, Reads&) {
  p.frame([&] { picture(p.memory(), 0xFF402010); });
  p.frame([&] { picture(p.memory(), 0xFF102040); });
  sceDisplayWaitVblankStart();  // the frame shows
  uint8_t* shown = vram() + display::shownFrame().address - memory::kVramBase;
  for (int i = 0; i < kStride * 272; ++i) std::memcpy(shown + 4 * i, &p.memory().texture[i % (64 * 64)], 4);
  waitUntil(70);
}

// A block transfer into the shown buffer after the drawing kept for it.
void transferredInto(Program& p, Reads&) {
  p.frame([&] { picture(p.memory(), 0xFF402010); });
  sceDisplayWaitVblankStart();  // the frame shows
  void* shown = vram() + display::shownFrame().address - memory::kVramBase;
  p.list([&] { sceGuCopyImage(sce::kGuPsm8888, 0, 0, 64, 64, 64, p.memory().texture, 90, 30, kStride, shown); });
  waitUntil(70);
}

// A texture drawn offscreen every frame and sampled into the frame; the program then writes over
// the offscreen texture.
void drawnOffscreen(Program& p, Reads&) {
  for (int f = 0; f < 3; ++f) {
    p.frame([&p, f] {
      sceGuSendCommandi(0x9C, int(kOffscreen));
      sceGuSendCommandi(0x9D, 64);
      clearAll(0xFF000000u | uint32_t(f * 60));
      box(8 * f, 8, 20, 40, 0xFF00FF00);
      sceGuSendCommandi(0x9C, int(p.drawing()));
      sceGuSendCommandi(0x9D, kStride);
      clearAll(0xFF404040);
      useTexture(vram() + kOffscreen);
      box(200, 100, 64, 64, 0xFFFFFFFF);
      sceGuDisable(sce::kGuTexture2D);
    });
  }
  std::memset(vram() + kOffscreen, 0xFF, 64 * 64 * 4);
  waitUntil(70);
}

// A list that draws into the frame it makes, then into the shown frame: a depth test there on a
// depth buffer no clear of its drawing set makes that drawing rasterise, blended marks after it
// too, until an opaque box starts keeping it again.
void drawnIntoBoth(Program& p, Reads&) {
  for (int f = 0; f < 4; ++f) p.frame([f] { clearAll(0xFF102030 + uint32_t(f)); box(20 * f, 20, 30, 30, 0xFF00A0FF); });
  sceDisplayWaitVblankStart();
  p.list([&p] {
    clearAll(0xFF203010);
    box(100, 20, 30, 30, 0xFF00A0FF);
    sceGuSendCommandi(0x9C, int(p.drawing() ^ kSecondBuffer));
    sceGuSendCommandi(0x9E, int(kOffscreen));
    sceGuEnable(sce::kGuDepthTest);
    sceGuDepthFunc(sce::kGuGequal);
    box(200, 100, 50, 50, 0xFF00FF00, 0, 0, 100);
    sceGuDisable(sce::kGuDepthTest);
    blend();
    box(10, 200, 60, 20, 0x80FFFFFF);
    sceGuDisable(sce::kGuBlend);
    box(300, 10, 40, 40, 0xFF0000FF);
    blend();
    box(30, 190, 60, 20, 0x80FF00FF);
    sceGuDisable(sce::kGuBlend);
  });
  waitUntil(70);
}

// An animation of a frame a vertical blank, screenshots in its midst.
void animated(Program& p, Reads&) {
  for (int f = 0; f < 50; ++f) {
    p.frame([&, f] {
      clearAll(0xFF000000u | uint32_t(f * 5));
      useTexture(p.memory().texture);
      box(f * 9, 100 + f, 64, 64, 0xFFFFFFFF);
      sceGuDisable(sce::kGuTexture2D);
    });
  }
}

}  // namespace

// The drawing kept for a display buffer replays as drawing every frame would have drawn it, whatever
// the program did to the memory the drawing read, whatever the frames drew over, and whatever read
// the buffer meanwhile.
TEST(KeptDrawing, ReplaysAsDrawingEveryFrame) {
  struct Case {
    const char* name;
    std::vector<int64_t> shots;
    void (*program)(Program&, Reads&);
  } cases[] = {
      {"memory the drawing read, written over", {60}, rewrittenAfterTheFrame},
      {"frames over frames without clears", {9, 12, 19, 30, 95}, drawnOverWithoutClears},
      {"a background of opaque strips", {7, 12, 30, 70}, opaqueStrips},
      {"depth tests", {5, 9, 60}, depthTested},
      {"a call list twice, a stalled list", {60}, calledTwiceAndStalled},
      {"the program's own picture", {60}, programsOwnPicture},
      {"a block transfer into the frame", {60}, transferredInto},
      {"a texture drawn offscreen", {60}, drawnOffscreen},
      {"an animation", {5, 6, 17, 40, 51}, animated},
      {"a list into both buffers", {60}, drawnIntoBoth},
  };
  const std::vector<uint8_t> black = [] {
    std::vector<uint8_t> rgba(480 * 272 * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
  }();
  for (const Case& c : cases) {
    expectReadsAsDrawingEveryFrame(c.shots, c.program, c.name);
    const Reads skipped = runOnce(true, c.shots, c.program);
    for (const auto& shot : skipped.shots) EXPECT_NE(shot, black) << c.name << ": something shows";
  }
}
