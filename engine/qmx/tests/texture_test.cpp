#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/qmx/qmxtim2.h"
#include "engine/qmx/qmxvram.h"
#include "engine/qmx/tests/console_buffer.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/display.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/memory.h"
#include "tools/pictures/pictures.h"
#include "tools/qmx/qmxwriter.h"

namespace {

using tools::pictures::Tim2Picture;
using tools::pictures::writeTim2;

Tim2Picture Picture(int type, int width, int height, int levels = 1) {
  Tim2Picture p;
  p.type = type;
  p.width = width;
  p.height = height;
  p.levels = levels;
  static const int bits[6] = {0, 16, 24, 32, 4, 8};
  for (int l = 0; l < levels; ++l) {
    int w = width >> l, h = height >> l;
    std::size_t bytes = (std::size_t(w) * h * bits[type] / 8 + 15) & ~std::size_t{15};
    p.pixels.resize(p.pixels.size() + bytes, 0x11);
  }
  if (type >= 4) {
    p.colours = type == 4 ? 16 : 256;
    p.clutType = 3;
    for (int i = 0; i < p.colours; ++i) {
      std::uint32_t c = tools::pictures::tim2Colour(0xFF000000u | std::uint32_t(i));
      for (int b = 0; b < 4; ++b) p.palette.push_back(std::uint8_t(c >> (8 * b)));
    }
  }
  return p;
}

}  // namespace

TEST(Tim2Blocks, LevelSizesAndAddresses) {
  auto file = writeTim2({Picture(4, 16, 16, 2), Picture(2, 3, 3)});
  ASSERT_EQ(qmxTim2Check(file.data(), std::uint32_t(file.size())), 1);
  std::uint8_t* first = qmxTim2Picture(file.data(), std::uint32_t(file.size()), 0);
  int w = 0, h = 0;
  EXPECT_EQ(qmxTim2LevelSize(first, 0, &w, &h), 128u);
  EXPECT_EQ(qmxTim2LevelSize(first, 1, &w, &h), 32u);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(qmxImageLevelData(first, 1), qmxImageLevelData(first, 0) + 128);
  EXPECT_EQ(qmxImageLevelData(first, 2), nullptr);
  EXPECT_EQ(qmxTim2PaletteCount(first), 1);
  EXPECT_EQ(qmxTim2Palette(first), first + qmxTim2U16(first, qmxTim2::kHeaderSize) + qmxTim2U32(first, qmxTim2::kImageSize));
  std::uint8_t* second = qmxTim2Picture(file.data(), std::uint32_t(file.size()), 1);
  EXPECT_EQ(second, first + qmxTim2U32(first, 0));
  EXPECT_EQ(qmxTim2LevelSize(second, 0, nullptr, nullptr), 32u);  // 27 bytes aligned up
  EXPECT_EQ(qmxTim2Picture(file.data(), std::uint32_t(file.size()), 2), nullptr);
}

// Level 0 of a 16 x 16 picture of each image type: 16, 24, 32, 4 and 8 bits a pixel.
TEST(Tim2Blocks, LevelSizeOfEachType) {
  const std::uint32_t expected[6] = {256, 512, 768, 1024, 128, 256};  // type 0 and others: 8 bits
  for (int type = 0; type < 6; ++type) {
    std::uint8_t picture[48] = {};
    picture[qmxTim2::kWidth] = picture[qmxTim2::kHeight] = 16;
    picture[qmxTim2::kImageType] = std::uint8_t(type);
    EXPECT_EQ(qmxTim2LevelSize(picture, 0, nullptr, nullptr), expected[type]) << type;
  }
}

TEST(Tim2Blocks, HeaderCheck) {
  struct Case {
    const char* magic;
    std::uint8_t version, format;
    int kind;
  } cases[] = {{"TIM2", 4, 0, 1}, {"TIM2", 4, 1, 1}, {"TIM2", 4, 2, 0}, {"TIM2", 3, 9, 1},
               {"TIM2", 0x82, 0, 1}, {"CLT2", 4, 0, 2}, {"TIM3", 4, 0, 0}, {"XIM2", 4, 0, 0}, {"TIM2", 5, 0, 0}};
  for (const Case& c : cases) {
    std::uint8_t header[128] = {};
    std::memcpy(header, c.magic, 4);
    header[4] = c.version;
    header[5] = c.format;
    EXPECT_EQ(qmxTim2Check(header, sizeof header), c.kind) << c.magic << " " << int(c.version) << " " << int(c.format);
    // A file shorter than its header (16 bytes, or 128 when the format byte is not 0) is none.
    EXPECT_EQ(qmxTim2Check(header, c.format ? 127 : 15), 0) << c.magic << " " << int(c.format);
  }
}

TEST(PackageTextures, Tim2TextureWordsAndLevelLimit) {
  auto file = writeTim2({Picture(3, 256, 128, 8)});
  qmxTexture t;
  qmxTextureInit(&t);
  ASSERT_EQ(qmxTextureFromImageNoScratch(&t, file.data(), std::uint32_t(file.size()), 0), 0);
  EXPECT_EQ(t.levels, 7);
  EXPECT_EQ(t.geCount, 4u + 3 * 7);
  EXPECT_EQ(t.geWords[0], 0xC2060001u);
  EXPECT_EQ(t.geWords[1], 0xC3000003u);
  std::uint8_t* picture = qmxTim2Picture(file.data(), std::uint32_t(file.size()), 0);
  std::uint32_t level0 = std::uint32_t(reinterpret_cast<std::uintptr_t>(qmxImageLevelData(picture, 0)));
  EXPECT_EQ(t.geWords[3], 0xA0000000u | (level0 & 0xFFFFFF));
  EXPECT_EQ(t.geWords[4] & 0xFFFF, 256u);
  EXPECT_EQ(t.geWords[5], 0xB8000708u);  // height 128: 7, width 256: 8
  EXPECT_EQ(t.geWords[8], 0xB9000607u);  // level 1: 128 x 64
  EXPECT_EQ(t.geWords[t.geCount - 1], 0xCB000000u);
  EXPECT_EQ(file[4], 0x82);
  EXPECT_EQ(picture[qmxTim2::kFlags] & 5, 5);
  EXPECT_EQ(qmxTextureGetWidth(&t, 9), 1);
  // 24-bit pictures are refused.
  auto rgb = writeTim2({Picture(2, 8, 8)});
  EXPECT_EQ(qmxTextureFromImageNoScratch(&t, rgb.data(), std::uint32_t(rgb.size()), 0), 3);
}

TEST(PackageTextures, GimSizeLimit) {
  for (int width : {512, 513}) {
    tools::pictures::GimPicture gim;
    gim.format = 4;
    gim.width = width;
    gim.height = 8;
    gim.pixels.assign(std::size_t((width + 1) / 2) * 8, 0);
    gim.palette.assign(16 * 4, 0xFF);
    auto bytes = tools::pictures::writeGim(gim);
    qmxTexture t;
    qmxTextureInit(&t);
    int result = qmxTextureFromPicture(&t, bytes.data(), bytes.size(), 0);
    EXPECT_EQ(result, width == 512 ? 0 : 3) << width;
    EXPECT_EQ(t.ready, width == 512 ? 1u : 0u);
    EXPECT_EQ(t.state, kQmxTextureGim);
    EXPECT_EQ(t.alpha, 1);  // from the 8888 palette
    qmxTextureRelease(&t);
    EXPECT_EQ(t.state, kQmxTextureEmpty);
  }
  qmxTexture t;
  qmxTextureInit(&t);
  const std::uint8_t junk[16] = {'M', 'I', 'G', '.'};
  EXPECT_EQ(qmxTextureFromPicture(&t, junk, sizeof junk, 0), 1);
  EXPECT_EQ(t.state, kQmxTextureEmpty);
}

TEST(PackageTextures, SwizzleStaysInsideALevelOfOddHeight) {
  // 64-byte rows, 12 rows: one whole group of 8 and a tail of 4 that must be left alone.
  const int rowBytes = 64, height = 12;
  std::vector<std::uint8_t> memory(rowBytes * height + 64, 0xEE);
  std::uint8_t* rows = memory.data() + 32;
  for (int i = 0; i < rowBytes * height; ++i) rows[i] = std::uint8_t(i / 16);
  std::vector<std::uint8_t> before(rows, rows + rowBytes * height);
  qmxTextureSwizzleStack(rows, height, rowBytes / 4);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(memory[i], 0xEE);
    EXPECT_EQ(memory[32 + rowBytes * height + i], 0xEE);
  }
  // Chunk (row r, column c) of the group lands at 16-byte position 8c + r.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rows[(8 * c + r) * 16], before[r * rowBytes + c * 16]) << r << "," << c;
  EXPECT_TRUE(std::equal(before.begin() + 8 * rowBytes, before.end(), rows + 8 * rowBytes));
}

// The caller's scratch holds one group of 16384 bytes: a level whose group of 8 rows is larger
// (rows of 4096 bytes here) stays linear instead of running past it.
TEST(PackageTextures, ScratchHoldsOneGroupOf16KB) {
  for (int width : {512, 1024}) {
    auto file = writeTim2({Picture(3, width, 8)});
    std::vector<std::uint8_t> scratch(kQmxSwizzleScratchBytes + 64, 0xEE);
    std::uint8_t* level = qmxImageLevelData(qmxTim2Picture(file.data(), std::uint32_t(file.size()), 0), 0);
    for (int i = 0; i < width * 8 * 4; ++i) level[i] = std::uint8_t(i / 16);  // each chunk its number
    const std::vector<std::uint8_t> before(level, level + width * 8 * 4);
    qmxTexture t;
    qmxTextureInit(&t);
    ASSERT_EQ(qmxTextureFromImageScratch(&t, file.data(), std::uint32_t(file.size()), 0, scratch.data()), 0);
    EXPECT_TRUE(std::all_of(scratch.begin() + kQmxSwizzleScratchBytes, scratch.end(), [](std::uint8_t b) { return b == 0xEE; }));
    // Alpha is rescaled in both; only the narrower level is swizzled (its first row's second chunk
    // is now row 1's first).
    EXPECT_EQ(level[16] == before[width * 4], width == 512) << width;
  }
}

TEST(PackageTextures, PaletteConvertsOnce) {
  auto file = writeTim2({Picture(5, 16, 16)});
  std::uint8_t* picture = qmxTim2Picture(file.data(), std::uint32_t(file.size()), 0);
  std::uint8_t* palette = qmxTim2Palette(picture);
  picture[qmxTim2::kClutType] &= ~0x40;  // stored exchanged
  std::vector<std::uint8_t> original(palette, palette + 256 * 4);
  qmxClut clut;
  qmxClutInit(&clut);
  ASSERT_EQ(qmxClutFromPalette(&clut, file.data(), std::uint32_t(file.size()), 0), 0);
  EXPECT_EQ(clut.count, 1u);
  EXPECT_EQ(clut.bytes, 32u * 2 * 16);
  EXPECT_EQ(clut.format, 3);
  EXPECT_EQ(clut.state, 2);
  EXPECT_EQ(palette[8 * 4], original[16 * 4]);  // entries 8-15 and 16-23 exchanged
  EXPECT_EQ(palette[3], 255);                   // alpha 128 scaled to 255
  std::vector<std::uint8_t> once(palette, palette + 256 * 4);
  ASSERT_EQ(qmxClutFromPalette(&clut, file.data(), std::uint32_t(file.size()), 0), 0);
  EXPECT_TRUE(std::equal(once.begin(), once.end(), palette));
  auto direct = writeTim2({Picture(3, 8, 8)});
  EXPECT_EQ(qmxClutFromPalette(&clut, direct.data(), std::uint32_t(direct.size()), 0), 11);
}

// The file's size bounds the reader: a file cut anywhere, a picture whose total size or header
// size runs past it, and a palette or level larger than its picture are refused as damaged data,
// and nothing is converted in place.
TEST(PackageTextures, Tim2ThatRunsPastItsSizeIsRefused) {
  // A 16 x 16 8-bit picture with 256 colours (48 + 256 + 1024 bytes), then a 32-bit one.
  const std::vector<std::uint8_t> good = writeTim2({Picture(5, 16, 16), Picture(3, 8, 8, 2)});
  const std::uint32_t firstEnd = 16 + qmxTim2U32(good.data() + 16, qmxTim2::kTotalSize);
  for (std::uint32_t cut = 0; cut < good.size(); ++cut) {
    std::vector<std::uint8_t> file = good;
    qmxTexture t;
    qmxTextureInit(&t);
    qmxClut clut;
    qmxClutInit(&clut);
    EXPECT_EQ(qmxTextureFromImageNoScratch(&t, file.data(), cut, 1), 3) << cut;
    if (cut < firstEnd) {
      EXPECT_EQ(qmxClutFromPalette(&clut, file.data(), cut, 0), 3) << cut;
    }
    EXPECT_EQ(file, good) << cut;
  }
  struct Damage {
    const char* what;
    int offset;  // a field of the first picture
    int bytes;
    std::uint32_t value;
    int texture, palette;  // the results
  } damages[] = {
      {"total size past the file", qmxTim2::kTotalSize, 4, 0x10000, 3, 3},
      {"total size below a picture header", qmxTim2::kTotalSize, 4, 40, 3, 3},
      {"header size past the picture", qmxTim2::kHeaderSize, 2, 0xFFFF, 3, 3},
      // Pixels and palette converted in place would rewrite the header fields read after them.
      {"header size below a picture header", qmxTim2::kHeaderSize, 2, 32, 3, 3},
      {"image size past the picture", qmxTim2::kImageSize, 4, 0x10000, 0, 3},
      {"more colours than the palette holds", qmxTim2::kColours, 2, 257, 0, 3},
      {"wider than the picture", qmxTim2::kWidth, 2, 128, 3, 0},
      {"taller than the picture", qmxTim2::kHeight, 2, 0x100, 3, 0},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<std::uint8_t> file = good;
    for (int i = 0; i < d.bytes; ++i) file[16 + d.offset + i] = std::uint8_t(d.value >> (8 * i));
    const std::vector<std::uint8_t> damaged = file;
    qmxTexture t;
    qmxTextureInit(&t);
    qmxClut clut;
    qmxClutInit(&clut);
    EXPECT_EQ(qmxTextureFromImageNoScratch(&t, file.data(), std::uint32_t(file.size()), 0), d.texture);
    EXPECT_EQ(qmxClutFromPalette(&clut, file.data(), std::uint32_t(file.size()), 0), d.palette);
    if (d.texture != 0 && d.palette != 0) {
      EXPECT_EQ(file, damaged) << "refused files stay as they were";
    }
  }
  // 32768 x 32768 32-bit pixels are 4 GB, which wrap to 0 in 32 bits: still far past the file.
  std::vector<std::uint8_t> huge = writeTim2({Picture(3, 8, 8)});
  for (int offset : {qmxTim2::kWidth, qmxTim2::kHeight}) huge[16 + offset] = 0, huge[16 + offset + 1] = 0x80;
  qmxTexture t;
  qmxTextureInit(&t);
  EXPECT_EQ(qmxTextureFromImageNoScratch(&t, huge.data(), std::uint32_t(huge.size()), 0), 3);
}

namespace {

struct Cache {
  qmxVramBlock blocks[32];
  qmxVramBlock* stack[32];
  qmxVramCache cache;
  Cache(std::uint32_t capacity) {
    qmxVramInit(&cache, blocks, 32, stack);
    qmxVramSetCapacity(&cache, capacity);
  }
  int Prepare(std::initializer_list<qmxVramClient*> clients) {
    std::vector<qmxVramClient*> list(clients);
    return qmxVramPrepare(&cache, list.data(), int(list.size()));
  }
};

qmxVramClient Client(std::uint32_t size) { return qmxVramClient{0, size, nullptr, 0}; }

int Count(qmxVramCache* c, int list) {
  int n = 0;
  for (qmxVramBlock* b = qmxVramFirst(c, list); !qmxVramIsEnd(c, b); b = b->next[list]) ++n;
  return n;
}

}  // namespace

TEST(VramCache, ResetLeavesOneFreeBlock) {
  Cache c(100);
  qmxVramSetBase(&c.cache, 40);
  qmxVramBlock* b = qmxVramFirst(&c.cache, 0);
  EXPECT_EQ(Count(&c.cache, 0), 1);
  EXPECT_EQ(b->size, 100u);
  EXPECT_EQ(b->flags, kQmxVramFree);
  qmxVramLayout(&c.cache);
  EXPECT_EQ(b->offset, 40u);
}

TEST(VramCache, PrepareCountsAClientOnceAndFitsExactly) {
  Cache c(100);
  qmxVramClient a = Client(60), b = Client(40), d = Client(1);
  // The same client twice in one prepare counts 60, not 120.
  EXPECT_EQ(c.Prepare({&a, &a}), 0);
  EXPECT_EQ(c.cache.locked, 60u);
  // 40 more is exactly the rest: no split, no free block left.
  EXPECT_EQ(c.Prepare({&b}), 0);
  EXPECT_EQ(b.block->size, 40u);
  EXPECT_EQ(Count(&c.cache, 0), 2);
  // Nothing more fits while both are locked.
  EXPECT_EQ(c.Prepare({&d}), kQmxVramNoFit);
  EXPECT_EQ(d.block, nullptr);
  qmxVramLayout(&c.cache);
  EXPECT_EQ(a.block->offset + b.block->offset, 60u);
}

TEST(VramCache, OverCapacityAndEvictionByRecency) {
  Cache c(100);
  qmxVramClient a = Client(50), b = Client(50), big = Client(101), d = Client(80);
  EXPECT_EQ(c.Prepare({&big}), 15);
  ASSERT_EQ(c.Prepare({&a, &b}), 0);
  qmxVramLayout(&c.cache);
  qmxVramEndFrame(&c.cache);
  // Next batch: only b is needed again, then d (80) must evict a and merge space.
  ASSERT_EQ(c.Prepare({&b}), 0);
  ASSERT_EQ(c.Prepare({&d}), 15);  // b's 50 locked plus 80 exceed 100
  qmxVramEndFrame(&c.cache);
  ASSERT_EQ(c.Prepare({&d}), 0);
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(b.block, nullptr);
  EXPECT_NE(d.block->flags & kQmxVramNew, 0u);
  qmxVramLayout(&c.cache);
  qmxVramEndFrame(&c.cache);
  // a comes back as a new block.
  ASSERT_EQ(c.Prepare({&a}), 0);
  EXPECT_NE(a.block->flags & kQmxVramNew, 0u);
  EXPECT_EQ(qmxNextPow2(0), 2u);
  EXPECT_EQ(qmxNextPow2(17), 32u);
  EXPECT_EQ(qmxNextPow2(64), 64u);
}

TEST(VramCache, LayoutReportsNewAndMovedBlocks) {
  Cache c(100);
  qmxVramClient a = Client(30), b = Client(30), d = Client(40), e = Client(50);
  ASSERT_EQ(c.Prepare({&a, &b, &d}), 0);
  qmxVramLayout(&c.cache);
  qmxVramEndFrame(&c.cache);
  EXPECT_EQ(b.block->offset, 30u);
  // b stays locked in the middle, so no run of 50 exists: a and d are evicted by recency and
  // their room becomes one new block at the start of the area, which pushes b up.
  qmxVramClearStats(&c.cache);
  ASSERT_EQ(c.Prepare({&b}), 0);
  ASSERT_EQ(c.Prepare({&e}), 0);
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(d.block, nullptr);
  qmxVramLayout(&c.cache);
  EXPECT_EQ(e.block->offset, 0u);
  EXPECT_EQ(b.block->offset, 70u);
  EXPECT_EQ(b.block->previousOffset, 30u);
  EXPECT_EQ(c.cache.statPlaced, 50u);
  EXPECT_EQ(c.cache.statMoved, 30u);
  EXPECT_EQ(qmxVramFirst(&c.cache, 5), b.block);
  EXPECT_NE(b.block->flags & kQmxVramMoved, 0u);
  qmxVramEndFrame(&c.cache);
  EXPECT_EQ(b.block->flags & (kQmxVramMoved | kQmxVramNew | kQmxVramLocked), 0u);
  EXPECT_EQ(c.cache.locked, 0u);
}

TEST(PackageTextures, ModelLayersBindToTheTableByName) {
  qmxtool::Model model;
  model.AddMaterial("wood", {1, 1, 1, 1}, "wood");
  model.AddMaterial("plain", {1, 1, 1, 1}, "");
  model.AddMaterial("stone", {1, 1, 1, 1}, "stone");
  model.AddBox("box", {1, 1, 1}, 0);
  ConsoleBuffer file(model.Write());
  ASSERT_EQ(qmxModelFix(file.data(), file.size()), 0);
  auto* m = reinterpret_cast<qmxModelFile*>(file.data());
  // Names in console memory, 16-byte entries: an empty name that must not match the empty layer.
  ConsoleBuffer names(std::vector<std::uint8_t>{'\0', 's', 't', 'o', 'n', 'e', '\0', 'w', 'o', 'o', 'd', '\0'});
  auto at = [&names](int offset) { return platform::memory::toConsole(names.data() + offset); };
  const std::uint32_t table[3][4] = {{at(0), 0, 0, 0}, {at(1), 0, 0, 0}, {at(7), 0, 0, 0}};
  auto boundIndex = [m](const char* material) {
    int i = qmxModel::Root(m)->FindMaterials(material);
    return std::int32_t(qmxMaterial::Layer(qmxModel::Material(m, i), 0)->Payload<std::uint32_t>()[7]);
  };
  EXPECT_EQ(qmxModelBindTextures(m, table, 3), 0);
  EXPECT_EQ(boundIndex("wood"), 2);
  EXPECT_EQ(boundIndex("stone"), 1);
  EXPECT_EQ(boundIndex("plain"), -1);
  // Without stone in the table the resolve reports the miss.
  EXPECT_EQ(qmxModelBindTextures(m, table, 1), 1);
  EXPECT_EQ(boundIndex("stone"), -1);
}

namespace {

// The engine's picture memory for one test: texture blocks from the spare VRAM behind the frame
// buffers (falling back to the engine heap) with VRAM placement on, as a module runs.
class SpareVram {
 public:
  SpareVram() : placement_(vlibModuleConfig.vramPlacement) {
    vx::heap::vramArea.SetRegion(Edram() + vx::heap::kVramAreaOffset, vx::heap::kVramAreaSize, false);
    vx::heap::SetVramEnabled(1);
    sceGimPictureSetTextureMemoryHooks(Alloc, Free);
  }
  ~SpareVram() {
    sceGimPictureSetTextureMemoryHooks(nullptr, nullptr);
    vx::heap::SetVramEnabled(placement_);
    vx::heap::vramArea.SetRegion(nullptr, 0);
  }
  static std::uint8_t* Edram() { return static_cast<std::uint8_t*>(sceGeEdramGetAddr()); }

 private:
  static void* Alloc(unsigned int size) { return vx::heap::AllocTexture(size); }
  static void Free(void* p) { vx::heap::FreeAny(p); }
  std::uint8_t placement_;
};

std::uint32_t Pow2(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// The bytes the GE may read from a level's address: its power-of-two rows of the wider of its
// power-of-two width and its row pitch (the span it checks before it draws).
std::size_t DeclaredSpan(const SceGimImage& image, int level) {
  const std::uint32_t w = std::max(1, image.width >> level), h = std::max(1, image.height >> level);
  const std::size_t texels = std::max<std::size_t>(Pow2(w), std::size_t(image.bufferWidth[level]));
  return (texels * std::size_t(image.bpp) / 8 + 15) / 16 * 16 * std::max<std::uint32_t>(Pow2(h), 8);
}

}  // namespace

// A picture of 256 x 152 is drawn as a level of 256 x 256: when it is placed at the end of video
// memory, the rows the GE may read run past VRAM and the whole list is refused. Such a picture
// goes to main memory instead; one that has room stays in VRAM.
TEST(PackageTextures, APictureWhoseLevelRunsPastVideoMemoryIsPlacedInMainMemory) {
  SpareVram vram;
  tools::pictures::GimPicture gim;
  gim.format = 3;
  gim.width = 256;
  gim.height = 152;
  gim.pixels.assign(std::size_t(256) * 152 * 4, 0x5A);
  const auto bytes = tools::pictures::writeGim(gim);
  const std::uint8_t* vramEnd = SpareVram::Edram() + sceGeEdramGetSize();
  // The room left at the end of VRAM: more than the picture, less than the level it declares.
  for (std::uint32_t room : {1u << 19, 200000u}) {
    void* filler = vx::heap::vramArea.Alloc(vx::heap::kVramAreaSize - room);
    ASSERT_NE(filler, nullptr);
    qmxTexture t;
    qmxTextureInit(&t);
    ASSERT_EQ(qmxTextureFromPicture(&t, bytes.data(), bytes.size(), 0), kQmxOk);
    const SceGimImage& image = *static_cast<SceGimPicture*>(t.source)->image;
    const auto* pixels = static_cast<const std::uint8_t*>(image.address[0]);
    EXPECT_EQ(pixels[0], 0x5A);
    EXPECT_TRUE(platform::memory::inMap(pixels, DeclaredSpan(image, 0))) << room;
    EXPECT_EQ(vx::heap::IsVram(pixels), room == 1u << 19) << room;
    if (vx::heap::IsVram(pixels)) {
      EXPECT_LE(pixels + DeclaredSpan(image, 0), vramEnd);
    }
    qmxTextureRelease(&t);
    vx::heap::vramArea.Free(filler);
  }
}
