// The frame buffer registry and the conversion of the shown frame, and the PNG writer.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"

namespace k = platform::kernel;
namespace display = platform::display;
namespace memory = platform::memory;

TEST(Display, FrameBufferChangesAtTheNextVblankUnlessImmediateOrHeld) {
  k::runConsole([] {
    void* vram = sceGeEdramGetAddr();
    void* second = static_cast<char*>(vram) + 512 * 272 * 4;
    EXPECT_EQ(sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufImmediate), 0);
    EXPECT_EQ(display::shownFrame().address, memory::kVramBase);
    EXPECT_EQ(sceDisplaySetFrameBuf(second, 512, sce::kPixel5650, sce::kSetBufNextFrame), 0);
    EXPECT_EQ(display::shownFrame().address, memory::kVramBase);
    void* top = nullptr;
    int stride = 0, format = -1;
    sceDisplayGetFrameBuf(&top, &stride, &format, sce::kSetBufNextFrame);
    EXPECT_EQ(top, second);
    EXPECT_EQ(format, sce::kPixel5650);
    sceDisplayWaitVblankStart();
    EXPECT_EQ(display::shownFrame().address, memory::toConsole(second));
    EXPECT_EQ(display::shownFrame().format, sce::kPixel5650);

    sceDisplaySetHoldMode(1);
    sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufImmediate);
    sceDisplayWaitVblankStart();
    EXPECT_EQ(display::shownFrame().address, memory::toConsole(second)) << "a held display keeps its frame";
    return 0;
  });
  EXPECT_EQ(display::shownFrame().address, 0u) << "the display is reset with the run";
}

TEST(Display, PixelFormatsConvertToRgba) {
  struct Case {
    int format;
    uint32_t pixel;
    uint8_t r, g, b;
  } cases[] = {
      {sce::kPixel8888, 0x80302010, 0x10, 0x20, 0x30},
      {sce::kPixel5650, 0xf800, 0, 0, 255},   // blue in the high bits
      {sce::kPixel5650, 0x07e0, 0, 255, 0},
      {sce::kPixel5551, 0x001f, 255, 0, 0},
      {sce::kPixel5551, 0x7c00, 0, 0, 255},
      {sce::kPixel4444, 0x0f0f, 255, 0, 255},
  };
  auto* vram = static_cast<uint8_t*>(sceGeEdramGetAddr());
  for (const Case& c : cases) {
    int bpp = c.format == sce::kPixel8888 ? 4 : 2;
    // The pixel at (3, 2) of a 512-wide frame.
    uint8_t* at = vram + (2 * 512 + 3) * bpp;
    std::memcpy(at, &c.pixel, bpp);
    std::vector<uint8_t> rgba = display::frameRgba({memory::kVramBase, 512, c.format});
    const uint8_t* out = &rgba[(2 * 480 + 3) * 4];
    EXPECT_EQ(out[0], c.r) << c.format;
    EXPECT_EQ(out[1], c.g) << c.format;
    EXPECT_EQ(out[2], c.b) << c.format;
    EXPECT_EQ(out[3], 255);
    std::memset(at, 0, bpp);
  }
  // No frame, or one outside the console's memory: black.
  std::vector<uint8_t> none = display::frameRgba({});
  EXPECT_EQ(none.size(), 480u * 272 * 4);
  EXPECT_EQ(none[0], 0);
  std::vector<uint8_t> outside = display::frameRgba({0x0bfff000, 512, sce::kPixel8888});
  EXPECT_EQ(outside[0], 0);
}

TEST(Display, WritesPngFiles) {
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("platform_kernel_display_test_" + std::to_string(getpid()) + ".png");
  std::vector<uint8_t> rgba(480 * 272 * 4, 200);
  ASSERT_TRUE(display::writePng(file.string(), rgba, 480, 272));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.string().c_str()));
  EXPECT_EQ(image.width, 480u);
  EXPECT_EQ(image.height, 272u);
  png_image_free(&image);
  std::filesystem::remove(file);
  EXPECT_FALSE(display::writePng("/nonexistent-dir/x.png", rgba, 480, 272));
}

// ---- Skipping frames no one sees -----------------------------------------------------------------

namespace {

void waitUntil(int64_t vblank) {
  while (k::vcount() < vblank) sceDisplayWaitVblankStart();
}

}  // namespace

// Drawing into a display buffer is skipped whenever the run skips, a screenshot near or not (the
// graphics engine keeps it for whatever reads the buffer); only the buffer's own start counts.
TEST(DisplayDrawPlan, DrawingIntoDisplayBuffersIsSkipped) {
  display::drawOnlyForScreenshots({100, 20});
  const size_t kBytes = (271 * 512 + 480) * 4;
  k::runConsole([&] {
    auto* vram = static_cast<char*>(sceGeEdramGetAddr());
    uint32_t shown = memory::toConsole(vram), other = shown + 512 * 272 * 4;
    sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
    EXPECT_TRUE(display::skipping());
    for (int64_t v : {1, 19, 20, 99}) {
      waitUntil(v);
      EXPECT_EQ(display::skippedBuffer(shown), kBytes) << "at vertical blank " << v;
    }
    EXPECT_EQ(display::skippedBuffer(shown | memory::kUncachedBit), kBytes) << "the uncached mirror is the same buffer";
    EXPECT_EQ(display::skippedBuffer(other), 0u) << "a buffer the display never had may be a texture";
    EXPECT_EQ(display::skippedBuffer(shown + 4096), 0u) << "a target inside a display buffer is drawn";
    return 0;
  });
  EXPECT_FALSE(display::skipping()) << "the end of the run ends skipping";
  EXPECT_EQ(display::skippedBuffer(memory::kVramBase), 0u);
}

// Each read of pixels no screenshot plans for turns skipping off for good; reads beside the display
// buffers and the planned screenshot's own read leave it on.
TEST(DisplayDrawPlan, UnforeseenReadsOfADisplayBufferEndSkipping) {
  struct Case {
    const char* name;
    std::function<void(char* vram)> read;
    bool ends;
  } cases[] = {
      {"sceDisplayGetFrameBuf",
       [](char*) {
         void* top = nullptr;
         sceDisplayGetFrameBuf(&top, nullptr, nullptr, sce::kSetBufNextFrame);
       },
       true},
      {"a read of the buffer's last byte",
       [](char* vram) { display::noteRead(memory::toConsole(vram) + (271 * 512 + 479) * 4 + 3, 1); }, true},
      {"a read through the uncached mirror",
       [](char* vram) { display::noteRead(memory::toConsole(vram) | memory::kUncachedBit, 4); }, true},
      {"a frame read between screenshots",
       [](char* vram) { display::frameRgba({memory::toConsole(vram), 512, sce::kPixel8888}); }, true},
      {"a read just past the buffer",
       [](char* vram) { display::noteRead(memory::toConsole(vram) + (271 * 512 + 480) * 4, 4096); }, false},
      {"the screenshot's read at its vertical blank",
       [](char* vram) {
         waitUntil(5);
         display::frameRgba({memory::toConsole(vram), 512, sce::kPixel8888});
       },
       false},
  };
  for (const Case& c : cases) {
    display::drawOnlyForScreenshots({5});
    bool after = false;
    k::runConsole([&] {
      auto* vram = static_cast<char*>(sceGeEdramGetAddr());
      sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
      c.read(vram);
      after = display::skipping();
      return 0;
    });
    EXPECT_EQ(after, !c.ends) << c.name;
  }
}

// An afterimage reads the shown frame every frame while it lasts: skipping pauses from its first
// read, stays paused while the reads go on, and resumes half a second (30 vertical blanks) after
// the last; a later read pauses it again. A declared reader never resumes.
TEST(DisplayDrawPlan, SkippingResumesHalfASecondAfterTheLastUnforeseenRead) {
  display::drawOnlyForScreenshots({});
  std::vector<std::pair<int64_t, bool>> seen;  // vertical blank, skipping then
  k::runConsole([&seen] {
    void* vram = sceGeEdramGetAddr();
    sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
    const uint32_t at = memory::toConsole(vram);
    for (int64_t v = 1; v <= 100; ++v) {
      waitUntil(v);
      if ((v >= 10 && v <= 20) || v == 80) display::noteRead(at, 4);
      seen.push_back({v, display::skipping()});
    }
    return 0;
  });
  for (const auto& [v, skips] : seen) {
    const bool paused = (v >= 10 && v <= 20 + 30) || (v >= 80 && v <= 80 + 30);
    EXPECT_EQ(skips, !paused) << "vertical blank " << v;
  }
  display::drawOnlyForScreenshots({});
  bool resumed = true;
  k::runConsole([&resumed] {
    display::readsShownFrames();
    waitUntil(60);
    resumed = display::skipping();
    return 0;
  });
  EXPECT_FALSE(resumed) << "a declared reader";
}

// A run without screenshots skips too; the diagnostic switch and a program that declares its own
// frame reads keep every frame.
TEST(DisplayDrawPlan, DrawAllSwitchAndDeclaredReadersKeepEveryFrame) {
  struct Case {
    const char* name;
    bool drawAll;
    bool declaresReads;
    bool skips;
  } cases[] = {
      {"a run without screenshots", false, false, true},
      {"the draw-all switch", true, false, false},
      {"a program that reads its frames itself", false, true, false},
  };
  for (const Case& c : cases) {
    if (c.drawAll) {
      ASSERT_EQ(setenv("COLLECTION_DRAW_ALL", "1", 1), 0);
    }
    display::drawOnlyForScreenshots({});
    unsetenv("COLLECTION_DRAW_ALL");
    k::runConsole([&c] {
      if (c.declaresReads) display::readsShownFrames();
      void* vram = sceGeEdramGetAddr();
      sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
      waitUntil(3);
      EXPECT_EQ(display::skipping(), c.skips) << c.name;
      EXPECT_EQ(display::skippedBuffer(memory::toConsole(vram)) != 0, c.skips) << c.name;
      return 0;
    });
  }
}
