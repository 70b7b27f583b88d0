// The system font library: library memory through the caller's callbacks, font information,
// character metrics and glyph images of the Japanese font.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/system/font.h"

namespace {

// The blocks the library holds at the moment: fontAlloc adds them, fontFree removes them, and
// TearDown expects none to be left.
std::set<void*> live;
int allocations;

// A failed allocation is handed on as null and not recorded, so live holds real blocks only.
void* fontAlloc(void*, SceUInt32 size) {
  void* p = platform::memory::allocate(sce::kPartitionUser, size, 16, false);
  if (p) live.insert(p), ++allocations;
  return p;
}

void fontFree(void*, void* p) {
  // erase gives 0 for a pointer that did not come from fontAlloc or was given back before, so
  // foreign and double frees both fail here.
  EXPECT_EQ(live.erase(p), 1u) << "freed memory the library took";
  platform::memory::release(p);
}

// Each test gets a new library with the Japanese font open, renders into the shared guarded
// buffer, and has the library's memory accounted for at the end.
class Font : public ::testing::Test {
 protected:
  void SetUp() override {
    live.clear();
    allocations = 0;
    SceFontNewLibParams params{};
    // SetUp itself uses one of the two places; the test of the open limit relies on exactly one
    // being free.
    params.numFonts = 2;
    params.allocFunc = fontAlloc;
    params.freeFunc = fontFree;
    // Starting from -1 shows that the call really writes its result.
    int error = -1;
    lib = sceFontNewLib(&params, &error);
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(error, 0);
    SceFontStyle style{};
    style.hSize = style.vSize = 20;
    style.language = SCE_FONT_LANGUAGE_JAPANESE;
    int index = sceFontFindOptimumFont(lib, &style, &error);
    ASSERT_EQ(error, 0);
    font = sceFontOpen(lib, index, 1, &error);
    ASSERT_NE(font, nullptr) << std::hex << error;
  }

  // The font is left open on purpose of the check: sceFontDoneLib has to close it and release its
  // memory as well.
  void TearDown() override {
    EXPECT_EQ(sceFontDoneLib(lib), 0);
    EXPECT_TRUE(live.empty()) << "the library gave back all its memory";
  }

  // Renders a character into a 4-bit buffer of 32 x 32 pixels with guard bytes around it.
  void render(unsigned code, SceUInt32 format, int x64, int y64, int clipX = 0, int clipY = 0, int clipW = 32,
              int clipH = 32) {
    // The guard value goes over the whole buffer first, then the picture between the guards is
    // cleared, so a non-zero pixel was drawn by the glyph.
    std::memset(buffer, 0xEE, sizeof buffer);
    std::memset(buffer + kGuard, 0, 16 * 32);
    SceFontGlyphImage image{};
    image.pixelFormat = format;
    // Positions count 1/64 pixel: 5 * 64 places the glyph at pixel 5.
    image.xPos64 = x64;
    image.yPos64 = y64;
    image.bufWidth = 32;
    image.bufHeight = 32;
    // 32 pixels of 4 bits fill 16 bytes.
    image.bytesPerLine = 16;
    image.buffer = buffer + kGuard;
    ASSERT_EQ(sceFontGetCharGlyphImage_Clip(font, code, &image, clipX, clipY, clipW, clipH), 0);
  }

  // Two pixels share a byte. In the normal format the odd one is the high half: x = 5 reads byte 2
  // of its line, upper four bits. In the reversed format the even pixel is the high one.
  int pixel(int x, int y, SceUInt32 format = SCE_FONT_PIXELFORMAT_4) const {
    uint8_t b = buffer[kGuard + y * 16 + x / 2];
    bool high = (x & 1) == (format == SCE_FONT_PIXELFORMAT_4 ? 1 : 0);
    return high ? b >> 4 : b & 15;
  }

  bool guardsIntact() const {
    for (int i = 0; i < kGuard; ++i) {
      // The picture takes 16 * 32 = 512 bytes, so the second guard starts there.
      if (buffer[i] != 0xEE || buffer[kGuard + 512 + i] != 0xEE) return false;
    }
    return true;
  }

  static constexpr int kGuard = 64;
  static uint8_t buffer[kGuard + 16 * 32 + kGuard];
  SceFontLibHandle lib = nullptr;
  SceFontHandle font = nullptr;
};

uint8_t Font::buffer[];

TEST_F(Font, FontInformationIsPlausible) {
  SceFontInfo info{};
  ASSERT_EQ(sceFontGetFontInfo(font, &info), 0);
  EXPECT_GE(info.maxGlyphHeight, 14);
  EXPECT_LE(info.maxGlyphHeight, 40);
  EXPECT_GE(info.maxGlyphWidth, 14);
  EXPECT_LE(info.maxGlyphWidth, 64);
  EXPECT_GT(info.maxGlyphAscenderF, 10.0f);
  EXPECT_LT(info.maxGlyphDescenderF, 0.0f);
  // The integer field holds the same height in 1/64 pixel.
  EXPECT_FLOAT_EQ(info.maxGlyphHeightF * 64, float(info.maxGlyphHeightI));
  EXPECT_EQ(info.fontStyle.language, SCE_FONT_LANGUAGE_JAPANESE);
  EXPECT_EQ(info.bpp, 4);
}

TEST_F(Font, HiraganaAHasFullWidthMetricsAndCoverage) {
  SceFontCharInfo a{}, latin{};
  ASSERT_EQ(sceFontGetCharInfo(font, 0x3042, &a), 0);  // あ
  EXPECT_EQ(a.horizontalAdvance, 16 * 64) << "a full-width character advances one em";
  EXPECT_GE(a.bitmapWidth, 10u);
  EXPECT_LE(a.bitmapWidth, 17u);
  EXPECT_GE(a.bitmapHeight, 10u);
  EXPECT_LE(a.bitmapHeight, 17u);
  EXPECT_GT(a.bitmapTop, 8);
  EXPECT_LE(a.bitmapTop, 16);
  EXPECT_GE(a.bitmapLeft, 0);
  ASSERT_EQ(sceFontGetCharInfo(font, 'A', &latin), 0);
  EXPECT_EQ(latin.horizontalAdvance, 8 * 64) << "half width";

  // The image is placed at (5, 7), which makes those the lower bounds of the box tested below; the
  // upper ones come from the metrics read above.
  render(0x3042, SCE_FONT_PIXELFORMAT_4, 5 * 64, 7 * 64);
  int covered = 0, maximum = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int v = pixel(x, y);
      if (v == 0) continue;
      ++covered;
      maximum = std::max(maximum, v);
      EXPECT_TRUE(x >= 5 && x < 5 + int(a.bitmapWidth) && y >= 7 && y < 7 + int(a.bitmapHeight)) << x << "," << y;
    }
  }
  EXPECT_GT(covered, 25);
  EXPECT_EQ(maximum, 15) << "solid strokes reach full coverage";
  EXPECT_TRUE(guardsIntact());

  // The reversed nibble order holds the same picture.
  uint8_t normal[512];
  // The next render overwrites the shared buffer, so the first picture has to be copied out.
  std::memcpy(normal, buffer + kGuard, sizeof normal);
  render(0x3042, SCE_FONT_PIXELFORMAT_4_REV, 5 * 64, 7 * 64);
  for (int i = 0; i < 512; ++i) {
    // Both halves of each byte change places: 0x3F would become 0xF3. The cast drops the bits
    // shifted above the byte.
    ASSERT_EQ(buffer[kGuard + i], uint8_t(normal[i] << 4 | normal[i] >> 4)) << i;
  }
}

TEST_F(Font, GlyphImagesStayInsideTheClipAndTheBuffer) {
  // The glyph starts at pixel 5 and is at least 10 wide, so a limit at 12 really cuts through it.
  render(0x3042, SCE_FONT_PIXELFORMAT_4, 5 * 64, 7 * 64, 0, 0, 12, 32);  // only x < 12
  int left = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (pixel(x, y) == 0) continue;
      EXPECT_LT(x, 12);
      ++left;
    }
  }
  // Without this an empty picture would pass the loop.
  EXPECT_GT(left, 0);
  // Placed half outside the buffer, on every side.
  for (auto [x, y] : {std::pair{-8, 4}, {24, 4}, {4, -8}, {4, 24}, {-1000, -1000}, {1000, 1000}}) {
    // A glyph partly or wholly outside is no error, since render expects 0; it must merely leave
    // the guards alone.
    render(0x3042, SCE_FONT_PIXELFORMAT_4, x * 64, y * 64);
    EXPECT_TRUE(guardsIntact()) << x << "," << y;
  }
  SceFontGlyphImage bad{};
  bad.pixelFormat = SCE_FONT_PIXELFORMAT_4;
  // 64 pixels of 4 bits need 32 bytes a line, but only 16 are given.
  bad.bufWidth = 64;  // wider than its lines
  bad.bufHeight = 32;
  bad.bytesPerLine = 16;
  bad.buffer = buffer + kGuard;
  EXPECT_EQ(sceFontGetCharGlyphImage(font, 0x3042, &bad), SCE_FONT_ERROR_ARG);
}

TEST_F(Font, OpenFontsAreLimitedAndHandlesChecked) {
  int error = 0;
  // Takes the last of the two places, so the next open must fail.
  SceFontHandle second = sceFontOpen(lib, 0, 0, &error);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sceFontOpen(lib, 0, 0, &error), nullptr);
  EXPECT_EQ(error, SCE_FONT_ERROR_TOOMANYOPENED);
  // All places are still taken, yet the answer is the argument error: the bad index is reported
  // ahead of the limit.
  EXPECT_EQ(sceFontOpen(lib, 3, 0, &error), nullptr);
  EXPECT_EQ(error, SCE_FONT_ERROR_ARG);
  EXPECT_EQ(sceFontClose(second), 0);
  EXPECT_EQ(sceFontClose(second), SCE_FONT_ERROR_ARG) << "closed already";
  SceFontInfo info;
  EXPECT_EQ(sceFontGetFontInfo(nullptr, &info), SCE_FONT_ERROR_ARG);
  EXPECT_EQ(sceFontDoneLib(nullptr), SCE_FONT_ERROR_LIBID);
  // Zeroed parameters carry no callbacks, without which no library is made.
  SceFontNewLibParams noAllocator{};
  noAllocator.numFonts = 1;
  EXPECT_EQ(sceFontNewLib(&noAllocator, &error), nullptr);
  EXPECT_EQ(error, SCE_FONT_ERROR_ARG);
  // The font still open is closed with the library (TearDown checks the memory).
}

}  // namespace
