/*
 * Loads GIM pictures and TIM2 images and palettes into the texture and CLUT records that the
 * emitters read. A GIM texture owns a decoded picture object, loaded a second time into main
 * memory when its levels would run past video memory. TIM2 data is converted in place, with flags
 * in the file marking finished steps so a later load does not repeat them, and the records then
 * point into that file, which must outlive them. Model layers are bound to a texture table by
 * name.
 */
#include "engine/qmx/qmxtexture.h"

#include <algorithm>
#include <cstring>

#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxtim2.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/memory.h"

namespace {

constexpr int kMaxSide = 512;

// Number of significant bits of n - 1: the GE's size exponent.
std::uint32_t CeilLog2(std::uint32_t n) {
  // Sides 129 to 256 all give 8, and both 0 and 1 give 0.
  std::uint32_t bits = 0;
  for (std::uint32_t v = n ? n - 1 : 0; v; v >>= 1) ++bits;
  return bits;
}

// Formats outside 0 to 3 say nothing about alpha here, so the caller's present value is kept.
std::uint8_t AlphaOfFormat(int format, std::uint8_t keep) {
  if (format == 0) return 0;
  if (format >= 1 && format <= 3) return 1;
  return keep;
}

int GeFormatOfType(int type) {
  switch (type) {
    case 1: return 1;
    case 3: return 3;
    case 4: return 4;
    case 5: return 5;
    default: return 0;
  }
}

// Codes 2 to 5 map to 4 to 7, the filters that use mip levels. A code past the table gives 0.
std::uint8_t FilterOf(std::uint32_t code) {
  static const std::uint8_t table[6] = {0, 1, 4, 5, 6, 7};
  return code < 6 ? table[code] : 0;
}

// Stretches alpha from a range where 128 is opaque to one where 255 is. It must run once per
// image: 64 becomes 127, and a second pass would make that 253. The alpha-done flag of the picture
// prevents this.
void ScaleAlpha(std::uint8_t* pixels, std::uint32_t bytes) {
  for (std::uint32_t i = 3; i < bytes; i += 4) {
    std::uint32_t a = pixels[i];
    pixels[i] = static_cast<std::uint8_t>(a >= 128 ? 255 : a * 255 / 128);
  }
}

std::uint32_t Pow2(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// The bytes from a level's address the GE may read: the picture is drawn as a level of the powers
// of two of its sides, rows of the wider of that width and its pitch (16-byte rows and groups of 8
// rows when swizzled), however few of those rows the picture fills.
std::size_t LevelReach(const SceGimImage& image, int level) {
  // With level type 0 each level keeps the full size; otherwise level n is the size shifted right
  // by n, at least 1.
  const bool halves = image.levelType != 0;
  const std::uint32_t w = halves ? std::max(1, image.width >> level) : std::uint32_t(image.width);
  const std::uint32_t h = halves ? std::max(1, image.height >> level) : std::uint32_t(image.height);
  // A 32-bit level of 100 by 20 with a pitch of 112 counts as 128 texels, 512 bytes a row, over 32
  // rows: 16384 bytes, though the picture itself fills only 8960.
  const std::size_t texels = std::max<std::size_t>(Pow2(w), std::size_t(std::max(0, image.bufferWidth[level])));
  const std::size_t rowBytes = (texels * std::size_t(image.bpp) / 8 + 15) & ~std::size_t{15};
  return rowBytes * std::max<std::uint32_t>(Pow2(h), 8);
}

// The caller owns the returned picture. A failed load, or one without an image, deletes the object
// and gives null.
SceGimPicture* LoadPicture(const void* data, std::size_t size) {
  SceGimPicture* picture = sceGimPictureCreate();
  if (!picture) return nullptr;
  if (sceGimPictureLoad(picture, data, size) != 0 || !picture->image) {
    sceGimPictureDelete(picture);
    return nullptr;
  }
  return picture;
}

// A picture whose levels the spare video memory cannot hold whole is loaded again into main
// memory, where the GE draws it all the same.
SceGimPicture* LoadPictureWhole(const void* data, std::size_t size) {
  SceGimPicture* picture = LoadPicture(data, size);
  // A failed load also returns here, since the check answers false for null.
  if (!qmxPictureReachesPastVram(picture)) return picture;
  // Deleted before the reload, so the two copies never exist together. `data` must therefore still
  // be readable for a second load.
  sceGimPictureDelete(picture);
  const std::uint8_t placement = vlibModuleConfig.vramPlacement;
  vx::heap::SetVramEnabled(0);
  picture = LoadPicture(data, size);
  // Restored whether or not the reload succeeded; otherwise later allocations would keep avoiding
  // video memory.
  vx::heap::SetVramEnabled(placement);
  return picture;
}

}  // namespace

bool qmxPictureReachesPastVram(const SceGimPicture* picture) {
  if (!picture || !picture->image) return false;
  const SceGimImage& image = *picture->image;
  constexpr std::uint64_t kVramEnd = platform::memory::kVramBase + platform::memory::kVramSize;
  // Addresses run through all levels of one frame before the next: with 3 levels, index 4 is level
  // 1 of frame 1. Levels already outside video memory are skipped.
  for (int i = 0; i < image.frames * image.levels; ++i) {
    if (!vx::heap::IsVram(image.address[i])) continue;
    // The uncached bit is cleared so that the address compares with the plain end of video memory.
    // The sum below is 64-bit and cannot wrap; ending exactly at the limit still fits.
    const std::uint32_t address = platform::memory::toConsole(image.address[i]) & ~platform::memory::kUncachedBit;
    if (address + std::uint64_t(LevelReach(image, i % image.levels)) > kVramEnd) return true;
  }
  return false;
}

// For a fresh record only: nothing is released, so a picture held by the record would be lost.
int qmxTextureInit(qmxTexture* t) {
  std::memset(t, 0, sizeof *t);
  return 0;
}

int qmxTextureRelease(qmxTexture* t) {
  // Only a GIM record owns its source. For TIM2 the source points into the caller's file and must
  // not be deleted here.
  if (t->state == kQmxTextureGim && t->source) sceGimPictureDelete(static_cast<SceGimPicture*>(t->source));
  if (t->state == kQmxTextureGim) t->source = nullptr;
  t->state = kQmxTextureEmpty;
  qmxTextureFreeVram(t);
  return 0;
}

int qmxTextureFromPicture(qmxTexture* t, const void* data, std::size_t size, int) {
  // The old picture goes first, so a failed load leaves the record empty rather than with its
  // former texture.
  qmxTextureRelease(t);
  t->ready = 0;
  SceGimPicture* picture = LoadPictureWhole(data, size);
  if (!picture) return kQmxLoadFailed;
  const SceGimImage* image = picture->image;
  // Formats 4 to 7 are indexed, so whether there is alpha depends on the palette's format.
  if (image->format >= 4 && image->format <= 7) {
    if (picture->palette) t->alpha = AlphaOfFormat(picture->palette->format, t->alpha);
  } else {
    t->alpha = AlphaOfFormat(image->format, t->alpha);
  }
  t->state = kQmxTextureGim;
  t->source = picture;
  t->function = 0;
  t->magFilter = 1;
  t->minFilter = image->levels < 2 ? 1 : 5;
  t->levels = static_cast<std::uint8_t>(image->levels);
  t->levelMode = 0;
  t->levelBias = 0.0f;
  t->slope = 0.0f;
  t->width = static_cast<std::uint16_t>(image->width);
  t->height = static_cast<std::uint16_t>(image->height);
  // An oversized picture is reported as bad data with ready still 0, yet the record already owns
  // it and qmxTextureRelease frees it.
  if (image->width > kMaxSide || image->height > kMaxSide) return kQmxBadData;
  t->ready = 1;
  return kQmxOk;
}

// Reorders each group of 8 rows into blocks 16 bytes wide and 8 rows high, each block stored whole
// before the next. With 32-byte rows, the second half of row 0 moves from byte 16 to byte 128.
// `scratch` must hold one group, 32 * rowWords bytes.
void qmxTextureSwizzle(void* rows, int height, int rowWords, void* scratch) {
  if (rowWords <= 0 || rowWords % 4 != 0) return;  // rows must be whole 16-byte chunks
  auto* base = static_cast<std::uint8_t*>(rows);
  auto* out = static_cast<std::uint8_t*>(scratch);
  const int rowBytes = rowWords * 4, chunks = rowWords / 4;
  // A last group of fewer than 8 rows would reach past the level: it stays linear.
  for (int group = 0; group + 8 <= height; group += 8) {
    std::uint8_t* g = base + std::size_t(group) * rowBytes;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < chunks; ++c) std::memcpy(out + (8 * c + r) * 16, g + r * rowBytes + c * 16, 16);
    // The group is built in scratch and copied back whole, because writing in place would
    // overwrite chunks not yet read.
    std::memcpy(g, out, std::size_t(32) * rowWords);
  }
}

void qmxTextureSwizzleStack(void* rows, int height, int rowWords) {
  if (std::uint32_t(rowWords) * 32 > kQmxSwizzleScratchBytes) return;  // a group must fit the scratch
  alignas(16) std::uint8_t scratch[kQmxSwizzleScratchBytes];
  qmxTextureSwizzle(rows, height, rowWords, scratch);
}

int qmxTextureFromImage(qmxTexture* t, void* file, std::uint32_t size, int index, void* scratch) {
  qmxTextureFreeVram(t);
  // The checks up to the level loop come before any change to the file, so refused data stays as
  // it was.
  if (!qmxTim2Check(file, size)) return kQmxBadData;
  std::uint8_t* picture = qmxTim2Picture(file, size, index);
  if (!picture) return kQmxBadData;
  int type = picture[qmxTim2::kImageType];
  if (type == 2) return kQmxBadData;
  int levels = std::min<int>(picture[qmxTim2::kLevels], 7);
  // Every level is converted in place: one that runs past the picture refuses the file untouched.
  for (int i = 0; i < levels; ++i)
    if (!qmxImageLevelData(picture, i)) return kQmxBadData;
  t->width = qmxTim2U16(picture, qmxTim2::kWidth);
  t->height = qmxTim2U16(picture, qmxTim2::kHeight);
  std::uint8_t& flags = picture[qmxTim2::kFlags];
  std::uint32_t* w = t->geWords;
  // Word layout: three leading words, three per level, one closing word. Seven levels, the most
  // accepted, take 25.
  w[0] = 0xC2000001u | (std::uint32_t(levels - 1) & 7) << 16;
  w[1] = 0xC3000000u | std::uint32_t(GeFormatOfType(type));
  w[2] = 0xCB000000u;
  for (int i = 0; i < levels; ++i) {
    int lw = 0, lh = 0;
    std::uint32_t bytes = qmxTim2LevelSize(picture, i, &lw, &lh);
    std::uint8_t* data = qmxImageLevelData(picture, i);
    if (type == 3 && !(flags & kQmxTim2AlphaDone)) ScaleAlpha(data, bytes);
    std::uint32_t rowBytes = lh ? bytes / std::uint32_t(lh) : 0;
    // A level at most 16 bytes wide and 8 rows high is a single block, which reads the same in
    // either order, so it needs no swizzling.
    if ((rowBytes > 16 || lh > 8) && !(flags & kQmxTim2Swizzled)) {
      // The caller's scratch holds one group of 16384 bytes, as the stack's does; a wider level
      // stays linear either way.
      if (!scratch) qmxTextureSwizzleStack(data, lh, int(rowBytes / 4));
      else if (rowBytes * 8 <= kQmxSwizzleScratchBytes) qmxTextureSwizzle(data, lh, int(rowBytes / 4), scratch);
    }
    // The address is split over two words. For 0x08A12340 and a level of 256 by 128, the words are
    // 0xA0A12340, 0xA8080100 (top address bits and width) and 0xB8000708 (size exponents 7 and 8).
    std::uint32_t address = platform::memory::toConsole(data);
    w[3 + 3 * i] = (0xA0u + i) << 24 | (address & 0xFFFFFF);
    w[4 + 3 * i] = (0xA8u + i) << 24 | ((address >> 24) & 0xF) << 16 | (std::uint32_t(lw) & 0xFFFF);
    w[5 + 3 * i] = (0xB8u + i) << 24 | CeilLog2(std::uint32_t(lh)) << 8 | CeilLog2(std::uint32_t(lw));
  }
  w[3 + 3 * levels] = 0xCB000000u;
  t->geCount = 4 + 3 * std::uint32_t(levels);
  static_cast<std::uint8_t*>(file)[4] = 0x82;
  // Set after all levels are done. Without these flags, loading the same file bytes again would
  // scale the alpha and swizzle the rows twice.
  flags |= kQmxTim2AlphaDone | kQmxTim2Swizzled;
  t->state = kQmxTextureTim2;
  t->function = 0;
  t->alpha = 1;
  t->source = picture;
  // Bit 5 holds the magnifying filter code and bits 6 to 8 the minifying one: 0x160 gives codes 1
  // and 5, hence filters 1 and 7.
  std::uint32_t tex1 = qmxTim2U32(picture, qmxTim2::kTex1);
  t->magFilter = FilterOf(tex1 >> 5 & 1);
  t->minFilter = FilterOf(tex1 >> 6 & 7);
  t->levels = static_cast<std::uint8_t>(levels);
  t->levelMode = 0;
  t->levelBias = 0.0f;
  t->slope = 0.0f;
  t->ready = 1;
  return kQmxOk;
}

int qmxTextureFromImageNoScratch(qmxTexture* t, void* file, std::uint32_t size, int index) {
  return qmxTextureFromImage(t, file, size, index, nullptr);
}

int qmxTextureFromImageScratch(qmxTexture* t, void* file, std::uint32_t size, int index, void* scratch) {
  return qmxTextureFromImage(t, file, size, index, scratch);
}

int qmxClutFromPalette(qmxClut* clut, void* file, std::uint32_t size, int index) {
  qmxClutFreeVram(clut);
  // Cleared first, so after a failure qmxEmitClut writes nothing for this record.
  clut->state = 0;
  std::uint8_t* picture = qmxTim2Picture(file, size, index);
  if (!picture) return kQmxBadData;
  std::uint8_t& clutType = picture[qmxTim2::kClutType];
  int type = picture[qmxTim2::kImageType];
  int entryBytes, format;
  switch (clutType & 0x1F) {
    case 0: return kQmxNoPalette;
    case 1: entryBytes = 2, format = 1; break;
    case 3: entryBytes = 4, format = 3; break;
    default: return kQmxBadData;
  }
  int colours = qmxTim2U16(picture, qmxTim2::kColours);
  if (colours == 0) return kQmxNoPalette;
  // Every entry is read and rewritten: a palette that runs past its picture is damaged data.
  std::uint8_t* palette = qmxTim2Palette(picture, std::uint32_t(colours) * std::uint32_t(entryBytes));
  if (!palette) return kQmxBadData;
  // Swaps entries 8-15 with 16-23 in each full group of 32. Flipping bit 0x40 afterwards makes
  // this condition false on the next load, so the swap is not undone. A palette of 16 colours has
  // no full group: nothing moves, but the bit still flips.
  if ((type == 5 && !(clutType & 0x40)) || (type == 4 && (clutType & 0x40))) {
    for (int g = 0; g + 32 <= colours; g += 32) {
      std::uint8_t tmp[8 * 4];
      std::uint8_t* a = palette + (g + 8) * entryBytes;
      std::uint8_t* b = palette + (g + 16) * entryBytes;
      std::memcpy(tmp, a, 8 * entryBytes);
      std::memcpy(a, b, 8 * entryBytes);
      std::memcpy(b, tmp, 8 * entryBytes);
    }
    clutType ^= 0x40;
  }
  std::uint8_t& flags = picture[qmxTim2::kFlags];
  // Palette alpha has its own flag, apart from the image's, because the two are loaded by separate
  // calls in either order. Here 64 becomes 127, and values of 128 or more become 255.
  if (entryBytes == 4 && !(flags & kQmxTim2PaletteAlphaDone)) {
    for (int i = 0; i < colours; ++i) {
      std::uint32_t a = palette[i * 4 + 3];
      palette[i * 4 + 3] = static_cast<std::uint8_t>(std::min<std::uint32_t>(a * 255 / 128, 255));
    }
    flags |= kQmxTim2PaletteAlphaDone;
  }
  static_cast<std::uint8_t*>(file)[4] = 0x82;
  bool eightBit = type == 5;
  // Counts the palettes held, of 256 entries for 8-bit images and 16 otherwise, rounded up: 40
  // colours for a 4-bit image make 3. This is the range of qmxEmitClut's frame.
  clut->count = std::uint32_t(eightBit ? (colours + 255) / 256 : (colours + 15) / 16);
  // A unit is 32 bytes: 16 entries of 2 bytes make 1 unit, and 256 entries of 4 bytes make 32
  // units, or 1024 bytes.
  std::uint32_t unit = (entryBytes == 2 ? 1 : 2) * (eightBit ? 16 : 1);
  clut->bytes = 32 * unit;
  clut->units = static_cast<std::uint8_t>(unit);
  clut->data = palette;
  clut->ready = 1;
  clut->format = static_cast<std::uint8_t>(format);
  clut->state = 2;
  return kQmxOk;
}

// Never below 1: a width of 64 at level 7 shifts to 0 and is reported as 1.
int qmxTextureGetWidth(const qmxTexture* t, int level) {
  int v = t->width >> level;
  return v ? v : 1;
}

int qmxTextureGetHeight(const qmxTexture* t, int level) {
  int v = t->height >> level;
  return v ? v : 1;
}

// Detaches only the video memory cache entry; the record's source, words and state stay as they
// are.
void qmxTextureFreeVram(qmxTexture* t) { qmxVramClientDetach(&t->cache); }
void qmxClutFreeVram(qmxClut* clut) { qmxVramClientDetach(&clut->cache); }

void qmxClutInit(qmxClut* clut) { std::memset(clut, 0, sizeof *clut); }

// The palette memory belongs to the loaded file, so it is not freed here.
void qmxClutRelease(qmxClut* clut) {
  clut->state = 0;
  qmxClutFreeVram(clut);
}

// Stores in word 7 of each layer's payload the index of the table entry whose name equals the one
// in word 6, or -1. Table entries are four words apart with the name's console address first.
// Returns 1 if a named layer found no match; unnamed layers, and an empty table, do not count as
// failures.
int qmxModelBindTextures(qmxModelFile* file, const void* table, int count) {
  const auto* entries = static_cast<const std::uint32_t*>(table);
  int result = 0;
  for (int m = 0; m < qmxModel::MaterialCount(file); ++m) {
    const qmxChunkMaterial* material = qmxModel::Material(file, m);
    for (int l = 0; l < qmxMaterial::LayerCount(material); ++l) {
      auto* payload = qmxMaterial::Layer(material, l)->Payload<std::uint32_t>();
      if (!payload) continue;
      const char* name = static_cast<const char*>(platform::memory::fromConsole(payload[6]));
      std::int32_t index = -1;
      if (name && *name && count > 0) {
        // The loop stops at the first match, so with duplicate names the lowest index wins.
        for (int k = 0; k < count && index < 0; ++k) {
          const char* entry = static_cast<const char*>(platform::memory::fromConsole(entries[4 * k]));
          if (entry && std::strcmp(entry, name) == 0) index = k;
        }
        if (index < 0) result = 1;
      }
      payload[7] = static_cast<std::uint32_t>(index);
    }
  }
  return result;
}
