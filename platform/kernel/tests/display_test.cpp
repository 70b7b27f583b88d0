// The frame buffer registry and the conversion of the shown frame, and the PNG writer.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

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
