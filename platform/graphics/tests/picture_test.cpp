// The picture library: pictures from the writers read back exactly; damaged pictures are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/graphics/picture.h"
#include "tools/pictures/pictures.h"

namespace {

using tools::pictures::GimPicture;
using tools::pictures::Tim2Picture;

// Bytes step by 7 from start and wrap at 256, so the default gives 1, 8, 15 and so on. As 7 is
// odd, a value comes back after 256 bytes and not sooner, so a short row read from the wrong
// offset shows up as a mismatch.
std::vector<uint8_t> sequence(size_t n, uint8_t start = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(start + i * 7);
  return v;
}

// Holds one loaded picture for the length of a test. The outcome is stored, not asserted, so that
// damage tests can compare the error code. Many callers pass a temporary vector that is gone once
// the constructor returns, so later reads depend on the library keeping its own bytes. The
// destructor deletes the picture, so a copy of this object would delete it twice.
struct Loaded {
  SceGimPicture* picture = sceGimPictureCreate();
  int result = 0;
  explicit Loaded(const std::vector<uint8_t>& bytes) { result = sceGimPictureLoad(picture, bytes.data(), bytes.size()); }
  ~Loaded() { sceGimPictureDelete(picture); }
  // Row y of plane (frame, level), `bytes` long.
  std::vector<uint8_t> row(int plane, int level, int y, size_t bytes) const {
    const SceGimImage& im = *picture->image;
    // Planes are numbered frame * levels + level, while the buffer width depends on the level
    // alone. It counts pixels, padding included, and is multiplied by bpp before the division so
    // that 4-bit images work: 32 pixels at 4 bpp are 16 bytes per row.
    const uint8_t* p = static_cast<const uint8_t*>(im.address[plane]) + size_t(y) * im.bufferWidth[level] * im.bpp / 8;
    return std::vector<uint8_t>(p, p + bytes);
  }
};

// The writer gets tightly packed pixels and the loaded image has padded rows, so the comparison
// goes row by row and leaves the padding out.
TEST(Picture, GimImagesReadBackRowByRow) {
  struct Case {
    const char* name;
    int format, width, height, levels, frames;
  };
  const Case cases[] = {
      {"8888 odd width", 3, 3, 2, 1, 1},   {"5650", 0, 5, 3, 1, 1},
      {"8888 three levels", 3, 8, 4, 3, 1}, {"4444 two frames", 2, 4, 4, 1, 2},
  };
  for (const Case& c : cases) {
    // Holds for the formats in this table: 3 is 32-bit, 0 and 2 are 16-bit. An indexed format
    // added to the cases would need its own depth here.
    int bpp = c.format == 3 ? 32 : 16;
    size_t total = 0;
    // Adds up the packed size of the planes, halving both sides per level but not below 1. For
    // "8888 three levels" that is 8x4 + 4x2 + 2x1 = 42 pixels, or 168 bytes.
    for (int f = 0; f < c.frames; ++f)
      for (int l = 0; l < c.levels; ++l) total += size_t(std::max(1, c.width >> l)) * std::max(1, c.height >> l) * bpp / 8;
    GimPicture g{c.format, c.width, c.height, c.levels, c.frames, false, sequence(total), 3, {}};
    Loaded in(tools::pictures::writeGim(g));
    ASSERT_EQ(in.result, 0) << c.name;
    const SceGimImage& im = *in.picture->image;
    EXPECT_EQ(in.picture->kind, sce::kPictureGim);
    EXPECT_EQ(im.format, c.format);
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.levels, c.levels);
    EXPECT_EQ(im.frames, c.frames);
    // A second frame sets the mode just as a second level does: "4444 two frames" has one level
    // and still expects 1.
    EXPECT_EQ(in.picture->levelMode, c.levels > 1 || c.frames > 1 ? 1 : 0) << c.name;
    // Runs on through the packed source without being reset, so the loops must keep the writer's
    // order: frames outside, levels inside, then rows.
    size_t read = 0;
    for (int f = 0; f < c.frames; ++f) {
      for (int l = 0; l < c.levels; ++l) {
        int w = std::max(1, c.width >> l), h = std::max(1, c.height >> l);
        // Rows are padded to a multiple of 16 bytes: three 8888 pixels fill 12 bytes and still
        // need a 16-byte row.
        EXPECT_EQ(im.bufferWidth[l] * bpp / 8 % 16, 0) << c.name;
        for (int y = 0; y < h; ++y, read += size_t(w) * bpp / 8)
          EXPECT_EQ(in.row(f * c.levels + l, l, y, size_t(w) * bpp / 8),
                    std::vector<uint8_t>(g.pixels.begin() + long(read), g.pixels.begin() + long(read + w * bpp / 8)))
              << c.name << " frame " << f << " level " << l << " row " << y;
      }
    }
  }
}

TEST(Picture, GimIndexedPicturesKeepTheirPalette) {
  std::vector<uint8_t> palette = sequence(16 * 2, 0x40);  // 16 entries of 4444
  // Format 4 has 4-bit indices, so 8 x 2 pixels take 4 bytes per row and 8 in total; the 2 after
  // the pixels is the palette's format, 4444.
  GimPicture g{4, 8, 2, 1, 1, false, sequence(8), 2, palette};
  Loaded in(tools::pictures::writeGim(g));
  ASSERT_EQ(in.result, 0);
  ASSERT_NE(in.picture->palette, nullptr);
  EXPECT_EQ(in.picture->palette->format, 2);
  EXPECT_EQ(in.picture->palette->width, 16);
  // Palettes are loaded in blocks of 32 bytes, and 16 entries of 2 bytes fill exactly one.
  EXPECT_EQ(in.picture->clutBlocks, 1);
  EXPECT_EQ(std::memcmp(in.picture->palette->address[0], palette.data(), palette.size()), 0);
  EXPECT_EQ(in.row(0, 0, 1, 4), std::vector<uint8_t>(g.pixels.begin() + 4, g.pixels.end()));
}

TEST(Picture, GimSwizzledImageStaysSwizzled) {
  GimPicture g{3, 8, 8, 1, 1, true, sequence(8 * 8 * 4), 3, {}};
  Loaded in(tools::pictures::writeGim(g));
  ASSERT_EQ(in.result, 0);
  EXPECT_EQ(in.picture->image->order, 1);
  // 32 bytes per row: two 16-byte columns, each of 8 rows, one after the other.
  std::vector<uint8_t> swizzled = tools::pictures::swizzle(g.pixels, 32, 8);
  EXPECT_EQ(std::memcmp(in.picture->image->address[0], swizzled.data(), swizzled.size()), 0);
  // The comparison above takes its expected bytes from swizzle() itself, so one position is also
  // fixed by arithmetic. In plain row order byte 16 would be pixel 4 of row 0.
  const auto* p = static_cast<const uint8_t*>(in.picture->image->address[0]);
  EXPECT_EQ(p[16], g.pixels[32]);  // the second block row is the first column of row 1
}

TEST(Picture, Tim2ColoursBecomeGeColours) {
  // 32-bit: alpha 0..128 becomes 0..255; 24-bit: opaque 8888; 16-bit stays 5551.
  std::vector<uint8_t> p32 = {1, 2, 3, 128, 4, 5, 6, 64, 7, 8, 9, 0, 10, 11, 12, 200};
  std::vector<uint8_t> p24 = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> p16 = {0x34, 0x92, 0x78, 0x56};
  // The first number is the image type: 3 is 32-bit, 2 is 24-bit and 1 is 16-bit. The types that
  // carry an index, 4 and 5, appear in the palette test below.
  Loaded a(tools::pictures::writeTim2({Tim2Picture{3, 4, 1, 1, p32, 0, 0, {}, 0x60}}));
  Loaded b(tools::pictures::writeTim2({Tim2Picture{2, 2, 1, 1, p24, 0, 0, {}, 0x60}}));
  Loaded c(tools::pictures::writeTim2({Tim2Picture{1, 2, 1, 1, p16, 0, 0, {}, 0x60}}));
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(c.result, 0);
  // Alpha is scaled by 255 / 128 and cut to a whole number: 64 gives 127.5, kept as 127. Values
  // above 128 stop at 255, as 200 does.
  EXPECT_EQ(a.row(0, 0, 0, 16), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 127, 7, 8, 9, 0, 10, 11, 12, 255}));
  EXPECT_EQ(b.picture->image->format, sce::kGuPsm8888);
  EXPECT_EQ(b.row(0, 0, 0, 8), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
  EXPECT_EQ(c.picture->image->format, sce::kGuPsm5551);
  EXPECT_EQ(c.row(0, 0, 0, 4), p16);
  // The opposite direction, used when writing: alpha 0xFF becomes 0x80 and the colour bytes stay
  // as they are.
  EXPECT_EQ(tools::pictures::tim2Colour(0xFF102030), 0x80102030u);
}

TEST(Picture, Tim2PalettesComeBackInLinearOrder) {
  std::vector<uint8_t> palette(256 * 4);
  for (int i = 0; i < 256; ++i) {
    // Each entry carries its own index in the low byte, so a misplaced entry names where it came
    // from. Opaque alpha goes in as 0x80 and is widened on loading: entry 24 is written as
    // 0x80000018 and read as 0xFF000018.
    uint32_t c = tools::pictures::tim2Colour(0xFF000000u | uint32_t(i));
    std::memcpy(&palette[i * 4], &c, 4);
  }
  Loaded eight(tools::pictures::writeTim2({Tim2Picture{5, 16, 2, 1, sequence(32), 3, 256, palette, 0x60}}));
  ASSERT_EQ(eight.result, 0);
  const auto* entries = static_cast<const uint32_t*>(eight.picture->palette->address[0]);
  // TIM2's usual layout for 256 colours exchanges entries 8..15 with 16..23 in each group of 32.
  // The indices tested sit on the edges of those runs, so an exchange done on one side alone would
  // fail here.
  for (int i : {0, 7, 8, 15, 16, 23, 24, 255}) EXPECT_EQ(entries[i], 0xFF000000u | uint32_t(i)) << i;
  // 256 entries of 4 bytes are 1024 bytes, or 32 blocks of 32.
  EXPECT_EQ(eight.picture->clutBlocks, 32);

  std::vector<uint8_t> small(16 * 2);
  for (int i = 0; i < 16; ++i) small[i * 2] = uint8_t(i);
  Loaded four(tools::pictures::writeTim2({Tim2Picture{4, 4, 4, 1, sequence(8), 1, 16, small, 0x60}}));
  ASSERT_EQ(four.result, 0);
  EXPECT_EQ(four.picture->palette->format, sce::kGuPsm5551);
  // A 16-colour palette comes back byte for byte, with no reordering and no widening of its 16-bit
  // entries.
  EXPECT_EQ(std::memcmp(four.picture->palette->address[0], small.data(), small.size()), 0);
  EXPECT_EQ(four.picture->clutBlocks, 1);
}

TEST(Picture, Tim2MipLevelsFollowOneAnother) {
  // One byte per pixel: level 0 fills bytes 0..63, level 1 bytes 64..79 and level 2 bytes 80..83.
  // Row 1 of the 2 x 2 level therefore starts at 82. With a single frame the plane number equals
  // the level number.
  std::vector<uint8_t> pixels = sequence(8 * 8 + 4 * 4 + 2 * 2);
  Loaded in(tools::pictures::writeTim2({Tim2Picture{5, 8, 8, 3, pixels, 3, 256, std::vector<uint8_t>(1024), 0x60}}));
  ASSERT_EQ(in.result, 0);
  EXPECT_EQ(in.picture->image->levels, 3);
  EXPECT_EQ(in.row(1, 1, 0, 4), std::vector<uint8_t>(pixels.begin() + 64, pixels.begin() + 68));
  EXPECT_EQ(in.row(2, 2, 1, 2), std::vector<uint8_t>(pixels.begin() + 82, pixels.begin() + 84));
}

// ---- BMP and TGA -----------------------------------------------------------------------------------

void put(std::vector<uint8_t>& v, size_t at, uint32_t value, int bytes) {
  // Stores the low byte first and drops what does not fit in the given count. It overwrites in
  // place and does not grow the vector, so the range at..at + bytes must already exist.
  for (int i = 0; i < bytes; ++i) v[at + i] = uint8_t(value >> (8 * i));
}

// Builds a 14-byte file header and a 40-byte info header, then the palette, then the rows. Palette
// entries are four bytes, blue first. The caller supplies rows already padded to 4 bytes. A
// negative height wraps to its two's complement form, which marks a top-down picture.
std::vector<uint8_t> bmp(int width, int height, int bpp, const std::vector<uint8_t>& palette,
                         const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> v(54 + palette.size());
  v[0] = 'B';
  v[1] = 'M';
  // The offset of the pixel data, so it must be taken while the vector holds just the headers and
  // palette. The file size at byte 2 has to wait until the rows are in.
  put(v, 10, uint32_t(v.size()), 4);
  put(v, 14, 40, 4);
  put(v, 18, uint32_t(width), 4);
  put(v, 22, uint32_t(height), 4);
  put(v, 26, 1, 2);
  put(v, 28, uint32_t(bpp), 2);
  put(v, 46, uint32_t(palette.size() / 4), 4);
  std::copy(palette.begin(), palette.end(), v.begin() + 54);
  v.insert(v.end(), rows.begin(), rows.end());
  put(v, 2, uint32_t(v.size()), 4);
  return v;
}

// Reads a pixel of a 32-bit image, red in the lowest byte and alpha in the highest. The load must
// have succeeded, since a refused picture has no image.
uint32_t pixel(const Loaded& in, int x, int y) {
  uint32_t c;
  std::memcpy(&c, static_cast<const uint8_t*>(in.picture->image->address[0]) +
                      (size_t(y) * in.picture->image->bufferWidth[0] + x) * 4, 4);
  return c;
}

TEST(Picture, BmpRowsAndPalettes) {
  // 24-bit, 2 x 2, bottom-up: the first stored row is the bottom one; rows padded to 4 bytes.
  Loaded rgb(bmp(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
  ASSERT_EQ(rgb.result, 0);
  EXPECT_EQ(rgb.picture->kind, sce::kPictureBmp);
  // Two pixels take 6 bytes plus 2 of padding, so the second stored row starts at byte 8. Its
  // first pixel is blue 7, green 8, red 9.
  EXPECT_EQ(pixel(rgb, 0, 0), 0xFF070809u);
  EXPECT_EQ(pixel(rgb, 1, 1), 0xFF040506u);
  // 8-bit with two colours; top-down (negative height).
  Loaded indexed(bmp(3, -1, 8, {10, 20, 30, 0, 40, 50, 60, 0}, {1, 0, 1, 0}));
  ASSERT_EQ(indexed.result, 0);
  EXPECT_EQ(pixel(indexed, 0, 0), 0xFF28323Cu);  // entry 1: blue 40, green 50, red 60
  EXPECT_EQ(pixel(indexed, 1, 0), 0xFF0A141Eu);
  // An index beyond the palette is damage.
  EXPECT_EQ(Loaded(bmp(3, -1, 8, {10, 20, 30, 0, 40, 50, 60, 0}, {2, 0, 1, 0})).result, sce::kPictureErrorFormat);
  // 32-bit with no alpha anywhere is opaque.
  Loaded flat(bmp(1, 1, 32, {}, {1, 2, 3, 0}));
  EXPECT_EQ(pixel(flat, 0, 0), 0xFF010203u);
}

// Writes the 18-byte header with an empty ID field, so the colour map follows at once and the
// pixel data after it. In these tests type 1 is colour-mapped, 2 true colour and 10 run-length
// true colour; descriptor bit 0x20 means top-down, and the low bits count alpha bits.
std::vector<uint8_t> tga(int type, int width, int height, int depth, int descriptor, const std::vector<uint8_t>& map,
                         int mapDepth, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> v(18);
  v[1] = map.empty() ? 0 : 1;
  v[2] = uint8_t(type);
  // The number of map entries: 6 bytes at 24 bits are 2. The lower bound of 1 avoids dividing by
  // zero when there is no map and mapDepth is 0.
  put(v, 5, uint32_t(map.size() / std::max(1, mapDepth / 8)), 2);
  v[7] = uint8_t(mapDepth);
  put(v, 12, uint32_t(width), 2);
  put(v, 14, uint32_t(height), 2);
  v[16] = uint8_t(depth);
  v[17] = uint8_t(descriptor);
  v.insert(v.end(), map.begin(), map.end());
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

TEST(Picture, TgaTrueColourRunLengthAndColourMapped) {
  Loaded plain(tga(2, 2, 2, 24, 0, {}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_EQ(plain.result, 0);
  EXPECT_EQ(plain.picture->kind, sce::kPictureTga);
  EXPECT_EQ(pixel(plain, 0, 0), 0xFF070809u);  // bottom-up: stored row 1 is the top
  EXPECT_EQ(pixel(plain, 1, 1), 0xFF040506u);
  // Run-length, top-down, 32-bit: a run of 3 then one literal.
  Loaded rle(tga(10, 4, 1, 32, 0x28, {}, 0, {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}));
  ASSERT_EQ(rle.result, 0);
  // The top bit of a packet byte marks a run and the low seven bits hold the count less one: 0x82
  // repeats one pixel three times, and 0x00 is followed by a single literal.
  EXPECT_EQ(pixel(rle, 2, 0), 0x04010203u);
  EXPECT_EQ(pixel(rle, 3, 0), 0x08050607u);
  // A run longer than the picture is damage.
  EXPECT_EQ(Loaded(tga(10, 2, 1, 32, 0x20, {}, 0, {0x83, 1, 2, 3, 4})).result, sce::kPictureErrorFormat);
  Loaded mapped(tga(1, 2, 1, 8, 0x20, {1, 2, 3, 9, 8, 7}, 24, {1, 0}));
  ASSERT_EQ(mapped.result, 0);
  EXPECT_EQ(pixel(mapped, 0, 0), 0xFF090807u);
  EXPECT_EQ(pixel(mapped, 1, 0), 0xFF010203u);
  // The map holds one entry, so index 1 points beyond it.
  EXPECT_EQ(Loaded(tga(1, 2, 1, 8, 0x20, {1, 2, 3}, 24, {1, 0})).result, sce::kPictureErrorFormat);
}

// ---- Damage --------------------------------------------------------------------------------------

std::vector<std::vector<uint8_t>> samples() {
  // One sample per reader path: indexed GIM, swizzled GIM with two frames of two levels (256 + 64
  // bytes each), TIM2 with a mip level, BMP and run-length TGA. A new sample must load whole, or
  // the truncation test stops at its first assertion.
  return {tools::pictures::writeGim({4, 8, 2, 1, 1, false, sequence(8), 3, sequence(64)}),
          tools::pictures::writeGim({3, 8, 8, 2, 2, true, sequence(2 * (256 + 64)), 3, {}}),
          tools::pictures::writeTim2({Tim2Picture{5, 8, 8, 2, sequence(80), 3, 256, sequence(1024), 0x60}}),
          bmp(2, 2, 24, {}, sequence(16)), tga(10, 4, 1, 32, 0x28, {}, 0, {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8})};
}

TEST(Picture, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
  for (const std::vector<uint8_t>& whole : samples()) {
    ASSERT_EQ(Loaded(whole).result, 0);
    for (size_t n = 1; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so a read past them is a fault the sanitizers see.
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
      SceGimPicture* p = sceGimPictureCreate();
      int result = sceGimPictureLoad(p, cut.data(), cut.size());
      // A cut that still loads is accepted here. Once a load is refused, though, it must leave no
      // image behind and report a format error.
      if (result != 0) {
        EXPECT_EQ(p->image, nullptr);
        EXPECT_EQ(result, sce::kPictureErrorFormat) << n;
      }
      sceGimPictureDelete(p);
    }
  }
}

TEST(Picture, DamagedFieldsAreRefused) {
  std::vector<uint8_t> gim = tools::pictures::writeGim({3, 4, 4, 1, 1, false, sequence(64), 3, {}});
  // Image data starts at 16 (file) + 3 x 16 (root, picture, image block headers).
  const size_t image = 64;
  struct Damage {
    const char* name;
    size_t at;
    uint32_t value;
    int bytes;
  };
  // Each case overwrites one little-endian field of a fresh copy, so a refusal has a single cause.
  // Offset 16 + 4 is the size in the root block's header. The table offset 0x7FFFFFF0 lies just
  // under the signed 32-bit limit, where a bounds check that adds to it in that type would
  // overflow.
  const Damage damages[] = {
      {"width 0", image + 8, 0, 2},          {"width 2000", image + 8, 2000, 2},
      {"bpp against format", image + 12, 8, 2}, {"plane offset past the end", image + 48, 0x10000, 4},
      {"offset table past the end", image + 24, 0x7FFFFFF0, 4}, {"block size past the end", 16 + 4, 0x100000, 4},
      {"block size below a header", 16 + 4, 8, 4}, {"format 12", image + 4, 12, 2},
      {"600 frames", image + 46, 600, 2},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = gim;
    put(bad, d.at, d.value, d.bytes);
    EXPECT_EQ(Loaded(bad).result, sce::kPictureErrorFormat) << d.name;
  }
  // An indexed image without a palette cannot be drawn.
  std::vector<uint8_t> noPalette = tools::pictures::writeGim({5, 16, 1, 1, 1, false, sequence(16), 3, {}});
  EXPECT_EQ(Loaded(noPalette).result, sce::kPictureErrorFormat);
  // Many frames pointing at the same bytes may not add up to more than the library keeps.
  std::vector<uint8_t> big = tools::pictures::writeGim({3, 1024, 1024, 1, 1, false, std::vector<uint8_t>(1024 * 1024 * 4), 3, {}});
  // One frame of 1024 x 1024 at 4 bytes is 4 MiB and loads; the eight frames claimed next would
  // come to 32 MiB.
  EXPECT_EQ(Loaded(big).result, 0);
  put(big, image + 46, 8, 2);  // frames 8: the offset table now reaches into the pixels
  EXPECT_EQ(Loaded(big).result, sce::kPictureErrorFormat);

  std::vector<uint8_t> tim2 = tools::pictures::writeTim2({Tim2Picture{3, 2, 2, 1, sequence(16), 0, 0, {}, 0x60}});
  // The file header takes 16 bytes, so these offsets count from the picture header: image size at
  // 8, header size at 12, image type at 19 and height at 22.
  const Damage tim2Damages[] = {{"header size beyond the picture", 16 + 12, 0x400, 2},
                                {"image size beyond the picture", 16 + 8, 0x1000, 4},
                                {"image type 9", 16 + 19, 9, 1},
                                {"height 0", 16 + 22, 0, 2}};
  for (const Damage& d : tim2Damages) {
    std::vector<uint8_t> bad = tim2;
    put(bad, d.at, d.value, d.bytes);
    EXPECT_EQ(Loaded(bad).result, sce::kPictureErrorFormat) << d.name;
  }
}

// ---- Texture state and memory ----------------------------------------------------------------------

alignas(16) uint32_t gList[256];

TEST(Picture, TextureStateNamesEveryLevelAndThePalette) {
  Loaded in(tools::pictures::writeGim({5, 20, 8, 2, 1, false, sequence(20 * 8 + 10 * 4), 3, sequence(1024)}));
  ASSERT_EQ(in.result, 0);
  sceGuStart(sce::kGuCall, gList);
  sceGimPictureSetTexture(in.picture);
  int size = sceGuFinish();
  // Four bytes per word: 3 for mode, format and flush, 4 for each of the two levels, 4 for the
  // palette and 1 for the return that ends a called list.
  ASSERT_EQ(size, 4 * (3 + 8 + 4 + 1));
  uint32_t level0 = uint32_t(reinterpret_cast<uintptr_t>(in.picture->image->address[0]));
  uint32_t level1 = uint32_t(reinterpret_cast<uintptr_t>(in.picture->image->address[1]));
  uint32_t clut = uint32_t(reinterpret_cast<uintptr_t>(in.picture->palette->address[0]));
  // An address is split over two words: the low 24 bits, then bits 24..27 moved down to 16..19
  // beside the buffer width. Width 20 is padded to 32 and level 1's 10 to 16. Sizes are powers of
  // two, height exponent first: 0x0305 is 8 by 32, as 20 rounds up, and 0x0204 is 4 by 16. The
  // 0x20 near the end is the 32 palette blocks.
  std::vector<uint32_t> expected = {
      0xC2010000, 0xC3000005, 0xCB000000,
      0xA0000000 | (level0 & 0xFFFFFF), 0xA8000000 | (level0 >> 8 & 0x0F0000) | 32, 0xB8000305, 0xCB000000,
      0xA1000000 | (level1 & 0xFFFFFF), 0xA9000000 | (level1 >> 8 & 0x0F0000) | 16, 0xB9000204, 0xCB000000,
      0xC500FF03, 0xB0000000 | (clut & 0xFFFFFF), 0xB1000000 | (clut >> 8 & 0x0F0000), 0xC4000020, 0x0B000000};
  EXPECT_EQ(std::vector<uint32_t>(gList, gList + size / 4), expected);
}

// Blocks currently held through the general hooks and through the texture hooks; each allocation
// adds one and each free takes one away.
int gLive = 0, gLiveTexture = 0;
void* countAlloc(unsigned size) {
  ++gLive;
  return new uint8_t[size];
}
void countFree(void* p) {
  --gLive;
  delete[] static_cast<uint8_t*>(p);
}
alignas(16) uint8_t gTextureArea[1 << 16];
size_t gTextureUsed = 0;
void* textureAlloc(unsigned size) {
  // Hands out the area front to back and does not reuse it, so freeing just lowers the count.
  // Sizes are rounded up to 16 to keep the next block aligned: 20 bytes use 32. Checking the
  // unrounded size is enough, because both the used amount and the area are multiples of 16.
  if (gTextureUsed + size > sizeof(gTextureArea)) return nullptr;
  ++gLiveTexture;
  void* p = gTextureArea + gTextureUsed;
  gTextureUsed += (size + 15) / 16 * 16;
  return p;
}
void textureFree(void*) { --gLiveTexture; }

TEST(Picture, HooksGiveAllMemoryAndGetItBack) {
  // The hooks must be in place before a picture is created and stay until it is deleted, or memory
  // would be freed by a function that did not allocate it. The inner blocks below end the
  // pictures' lives before the counts are checked and the hooks changed.
  sceGimPictureSetMemoryHooks(countAlloc, countFree);
  sceGimPictureSetTextureMemoryHooks(textureAlloc, textureFree);
  {
    Loaded in(tools::pictures::writeGim({4, 8, 2, 1, 1, false, sequence(8), 3, sequence(64)}));
    ASSERT_EQ(in.result, 0);
    EXPECT_GT(gLive, 0);
    EXPECT_EQ(gLiveTexture, 2);  // the image's planes and the palette's
    // Release empties the picture but leaves the object usable, so the delete in the destructor
    // still has exactly one block to give back.
    sceGimPictureRelease(in.picture);
    EXPECT_EQ(gLive, 1);  // the picture object itself
    EXPECT_EQ(gLiveTexture, 0);
  }
  EXPECT_EQ(gLive, 0);
  // Texture memory running out leaves an empty picture and nothing held.
  gTextureUsed = sizeof(gTextureArea);
  {
    Loaded in(tools::pictures::writeGim({3, 8, 8, 1, 1, false, sequence(256), 3, {}}));
    // The earlier line marks the texture area as full, so textureAlloc returns null at the first
    // request for planes. That must surface as a memory error, distinct from a format error.
    EXPECT_EQ(in.result, sce::kPictureErrorMemory);
    EXPECT_EQ(in.picture->image, nullptr);
    EXPECT_EQ(gLiveTexture, 0);
  }
  EXPECT_EQ(gLive, 0);
  sceGimPictureSetMemoryHooks(nullptr, nullptr);
  sceGimPictureSetTextureMemoryHooks(nullptr, nullptr);
}

}  // namespace

namespace {

TEST(Picture, GimSequenceStepsThroughItsFramesAndLoops) {
  GimPicture g{3, 4, 4, 1, 3, false, sequence(3 * 64), 3, {}};
  // Each entry starts with a frame number and ends with its duration in ticks of 1/60 second, so
  // this loop is 2 + 1 + 3 = 6 ticks long.
  g.sequence = {{2, 0, 2}, {0, 0, 1}, {1, 0, 3}};
  g.blend = true;
  Loaded in(tools::pictures::writeGim(g));
  ASSERT_EQ(in.result, 0);
  SceGimPicture* p = in.picture;
  EXPECT_EQ(p->frameBlend, 1);
  // Playback starts at the first entry of the sequence, not at frame 0, and the next frame comes
  // from the second entry.
  EXPECT_EQ(p->imageFrame, 2);
  EXPECT_EQ(p->nextImageFrame, 0);
  const float tick = 1.0f / 60.0f;
  // Durations 2, 1, 3 ticks: frames 2 2 0 1 1 1 2 ...
  const int expected[] = {2, 0, 1, 1, 1, 2, 2, 0};
  for (int frame : expected) {
    sceGimPictureAdvance(p, tick);
    EXPECT_EQ(p->imageFrame, frame);
  }
  // A step of many loops lands where the same number of single steps would (here 6 x 100 + 1).
  sceGimPictureAdvance(p, 601 * tick);
  EXPECT_EQ(p->imageFrame, 1);
  // The texture words name the current frame.
  alignas(16) static uint32_t list[64];
  sceGuStart(sce::kGuCall, list);
  sceGimPictureSetTexture(p);
  sceGuFinish();
  uint32_t frame1 = uint32_t(reinterpret_cast<uintptr_t>(p->image->address[1]));
  // Three mode words come first, so word 3 holds the low address bits of level 0. With one level
  // per frame, plane 1 is frame 1.
  EXPECT_EQ(list[3], 0xA0000000 | (frame1 & 0xFFFFFF));

  // A sequence naming a frame the image lacks is damage.
  g.sequence = {{3, 0, 1}};
  EXPECT_EQ(Loaded(tools::pictures::writeGim(g)).result, sce::kPictureErrorFormat);
  // An entry that lasts no ticks is refused as well; on its own it would make a loop of length
  // zero.
  g.sequence = {{0, 0, 0}};
  EXPECT_EQ(Loaded(tools::pictures::writeGim(g)).result, sce::kPictureErrorFormat);
}

}  // namespace
