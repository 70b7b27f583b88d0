// The picture library: GIM, TIM2, BMP and TGA readers into GE-ready images.
#include "platform/graphics/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/kernel/memory.h"

namespace {

// ---- Checked reading -----------------------------------------------------------------------------

struct Bytes {
  const uint8_t* p;
  size_t size;
  // The count is compared with what is left after the offset, as offset + count could wrap round
  // for large values from a file. Of 16 bytes, has(12, 4) holds, while has(12, 5) and has(17, 0)
  // do not.
  bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
  uint32_t u8(size_t o) const { return has(o, 1) ? p[o] : 0; }
  uint32_t u16(size_t o) const { return has(o, 2) ? uint32_t(p[o] | p[o + 1] << 8) : 0; }
  // Little-endian, like the 16-bit read. Past the end the result is 0, which a caller can't tell
  // from a stored 0, so the readers test the size of a header before they read its fields.
  uint32_t u32(size_t o) const { return has(o, 4) ? uint32_t(p[o] | p[o + 1] << 8 | p[o + 2] << 16 | uint32_t(p[o + 3]) << 24) : 0; }
  // Nothing is checked here. The caller must have tested the range, or the new size would promise
  // bytes that are not there.
  Bytes sub(size_t offset, size_t count) const { return {p + offset, count}; }
};

// ---- Decoded images before they move into GE memory ------------------------------------------------

struct Plane {
  std::vector<uint8_t> bytes;
  // In pixels, not bytes, and it includes the padding at the end of each row.
  int bufferWidth = 0;
};

struct Decoded {
  // The format is the GE pixel format from 0 to 7, and order 1 means swizzled. With levelType 0
  // every level keeps the full size; with 1 each level halves the one before.
  int format = 0, order = 0, width = 0, height = 0, bpp = 0, levelType = 0, levels = 1, frames = 1;
  // Frame by frame, so level l of frame f is plane f * levels + l. With 3 levels, level 1 of frame
  // 2 is plane 7.
  std::vector<Plane> planes;  // frames x levels
};

// What a reader fills in before any hook memory is taken. A reader can give up half way and leave
// nothing to free.
struct Picture {
  int kind = 0;
  Decoded image;
  bool hasPalette = false;
  Decoded palette;
  std::vector<SceGimSequenceEntry> sequence;
  bool blend = false;
};

int bitsOf(int format) {
  // Formats 0 to 3 hold colours and 4 to 7 hold palette indices. An unknown format gives 0 bits.
  static const int bits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
  return format >= 0 && format < 8 ? bits[format] : 0;
}
// Works for any step, not just powers of two, but a step of 0 would divide by zero. Rounding 13 up
// to 16 gives 16, and 16 stays 16.
size_t alignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }
int levelSide(int side, int level, int levelType) { return levelType ? std::max(1, side >> level) : side; }
// The side is unsigned, so a negative width from a BMP turns into a huge one and is refused.
bool sideOk(uint32_t side) { return side >= 1 && side <= uint32_t(sce::kPictureMaxSide); }
bool indexed(int format) { return format >= 4; }

// Rows of `rowBytes` copied into a plane whose rows take a whole number of 16 bytes.
Plane packRows(const uint8_t* src, size_t srcStride, int width, int height, int bpp) {
  Plane plane;
  // Rounded up to whole bytes: 5 pixels of 4 bits take 3 bytes. The stride below then becomes 16
  // bytes, which is a buffer width of 32 pixels.
  size_t rowBytes = (size_t(width) * bpp + 7) / 8;
  size_t stride = alignUp(rowBytes, 16);
  plane.bufferWidth = int(stride * 8 / bpp);
  plane.bytes.assign(stride * height, 0);
  // Source and target strides differ, so the copy goes row by row. The caller must have checked
  // that all source rows can be read; the target's padding stays zero.
  for (int y = 0; y < height; ++y) std::memcpy(&plane.bytes[y * stride], src + y * srcStride, rowBytes);
  return plane;
}

// 0xAABBGGRR pixels as one 32-bit plane.
Plane rgbaPlane(const std::vector<uint32_t>& pixels, int width, int height) {
  return packRows(reinterpret_cast<const uint8_t*>(pixels.data()), size_t(width) * 4, width, height, 32);
}

// ---- GIM -------------------------------------------------------------------------------------------

// Most bytes the planes of one image may take (every frame and level).
constexpr size_t kMaxImageBytes = 16u << 20;

constexpr uint16_t kGimRoot = 0x02, kGimPicture = 0x03, kGimImage = 0x04, kGimPalette = 0x05, kGimSequence = 0x06;
constexpr uint32_t kMaxSequence = 256;

// A sequence block's data: header size, entry count, flags (bit 0 blend), entries offset; then
// entries of image frame, palette frame (16 bits each) and duration (32 bits, in 1/60 s).
bool readGimSequence(const Bytes& data, Picture& pic) {
  if (!data.has(0, 16)) return false;
  uint32_t count = data.u16(2), flags = data.u16(4), at = data.u32(8);
  // The count is bounded before it sizes the range that is tested, and entries may start anywhere
  // in the block's data.
  if (count < 1 || count > kMaxSequence || !data.has(at, size_t(count) * 8)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t duration = data.u32(at + i * 8 + 4);
    if (duration == 0) return false;  // an entry that never ends its turn would stall the sequence
    pic.sequence.push_back({uint16_t(data.u16(at + i * 8)), uint16_t(data.u16(at + i * 8 + 2)), duration});
  }
  pic.blend = flags & 1;
  return true;
}

// One image or palette block's data: the image header, the offset table and the planes.
bool readGimImage(const Bytes& data, bool paletteBlock, Decoded& out) {
  // The last field read is the 16-bit frame count at offset 46, so 48 bytes cover them all.
  if (!data.has(0, 48)) return false;
  uint32_t headerSize = data.u16(0), format = data.u16(4), order = data.u16(6);
  uint32_t width = data.u16(8), height = data.u16(10), bpp = data.u16(12);
  uint32_t pitchAlign = data.u16(14), heightAlign = data.u16(16);
  uint32_t indexStart = data.u32(24), levelType = data.u16(40), levels = data.u16(42), frames = data.u16(46);
  // The stored bit depth must agree with the format, because the plane sizes below are worked out
  // from it.
  if (headerSize < 48 || format > 7 || bpp != uint32_t(bitsOf(int(format))) || order > 1) return false;
  // A palette is a single row of at most 256 entries in one of the colour formats.
  if (paletteBlock && (format > 3 || height != 1 || width > 256)) return false;
  if (!sideOk(width) || !sideOk(height) || levels < 1 || levels > 8 || frames < 1 || frames > 64) return false;
  // Both alignments are divisors in alignUp, so zero has to be refused here.
  if (levelType > 2 || pitchAlign == 0 || pitchAlign > 256 || heightAlign == 0 || heightAlign > 64) return false;
  if (order == 1 && (pitchAlign % 16 || heightAlign % 8)) return false;  // swizzled blocks are 16 x 8
  if (!data.has(indexStart, size_t(levels) * frames * 4)) return false;
  // Level types 1 and 2 are both kept as 1, the type whose levels halve.
  out = Decoded{int(format), int(order), int(width), int(height), int(bpp), levelType ? 1 : 0, int(levels), int(frames), {}};
  size_t total = 0;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t l = 0; l < levels; ++l) {
      uint32_t offset = data.u32(indexStart + (f * levels + l) * 4);
      int w = levelSide(int(width), int(l), out.levelType), h = levelSide(int(height), int(l), out.levelType);
      // Each level has its own padded row size. A level 20 pixels wide at 4 bits needs 10 bytes a
      // row, which a pitch of 16 makes 16.
      size_t stride = alignUp((size_t(w) * bpp + 7) / 8, pitchAlign);
      size_t rows = alignUp(size_t(h), heightAlign);
      if (!data.has(offset, stride * rows)) return false;
      total += stride * rows;  // planes may share bytes: the sum is bounded, not only each plane
      if (total > kMaxImageBytes) return false;
      // Swizzled data is stored in blocks, not rows, so it is copied whole with its padding.
      // Packing it row by row would scramble the picture.
      if (order == 1) {
        Plane plane;
        plane.bufferWidth = int(stride * 8 / bpp);
        plane.bytes.assign(data.p + offset, data.p + offset + stride * rows);
        out.planes.push_back(std::move(plane));
      } else {
        // The file's pitch may be less than 16 bytes, so plain rows are laid out again to the
        // stride packRows uses.
        out.planes.push_back(packRows(data.p + offset, stride, w, h, int(bpp)));
      }
    }
  }
  return true;
}

// Walks the blocks of one level (root, picture) and reads the first image and palette found.
bool readGimBlocks(const Bytes& file, size_t begin, size_t end, int depth, Picture& pic) {
  size_t at = begin;
  while (at < end) {
    if (!file.has(at, 16) || end - at < 16) return false;
    uint32_t id = file.u16(at), size = file.u32(at + 4), childOffset = file.u32(at + 8), dataOffset = file.u32(at + 12);
    // A size of at least 16 makes each round move forward, so the loop ends. The other tests keep
    // children and data inside their own block, and with that the subtraction below can't wrap.
    if (size < 16 || size > end - at || childOffset < 16 || childOffset > size || dataOffset < 16 || dataOffset > size)
      return false;
    Bytes data = file.sub(at + dataOffset, size - dataOffset);
    // The depth limit bounds the recursion whatever the file says: root blocks at depth 0,
    // pictures at 1, their contents at 2. A container met at depth 2 is stepped over, as is a
    // block with an unknown id.
    if ((id == kGimRoot || id == kGimPicture) && depth < 2) {
      if (!readGimBlocks(file, at + childOffset, at + size, depth + 1, pic)) return false;
    } else if (id == kGimImage && pic.image.planes.empty()) {
      if (!readGimImage(data, false, pic.image)) return false;
    } else if (id == kGimPalette && !pic.hasPalette) {
      if (!readGimImage(data, true, pic.palette)) return false;
      pic.hasPalette = true;
    } else if (id == kGimSequence && pic.sequence.empty()) {
      if (!readGimSequence(data, pic)) return false;
    }
    at += size;
  }
  return true;
}

bool readGim(const Bytes& file, Picture& pic) {
  // The 12 bytes compared take in the zero that ends the text.
  if (!file.has(0, 16) || std::memcmp(file.p, "MIG.00.1PSP", 12) != 0) return false;
  if (!readGimBlocks(file, 16, file.size, 0, pic) || pic.image.planes.empty()) return false;
  // Tested after the walk, since a sequence block may come before the image or palette its entries
  // point into.
  for (const SceGimSequenceEntry& e : pic.sequence)
    if (e.imageFrame >= pic.image.frames || (pic.hasPalette && e.paletteFrame >= pic.palette.frames)) return false;
  // An indexed image can't be shown without a palette; one that holds colours needs none.
  return !indexed(pic.image.format) || pic.hasPalette;
}

// ---- TIM2 ------------------------------------------------------------------------------------------

// The GE colour of a TIM2 32-bit pixel: alpha 0..128 becomes 0..255.
uint32_t tim2Alpha(uint32_t rgba) {
  uint32_t a = rgba >> 24;
  // So 64 becomes 127, half way, and anything from 128 up is fully opaque.
  a = a >= 128 ? 255 : a * 255 / 128;
  return (rgba & 0xFFFFFF) | a << 24;
}

// Colours of a TIM2 palette (16-bit, 24-bit or 32-bit entries) as 16-bit or 32-bit GE entries.
bool readTim2Palette(const Bytes& clut, uint32_t clutType, uint32_t colours, int imageType, Decoded& out) {
  uint32_t entryKind = clutType & 0x1F;
  int bytes = entryKind == 1 ? 2 : entryKind == 2 ? 3 : entryKind == 3 ? 4 : 0;
  if (!bytes || colours == 0 || colours > 256 * 64 || !clut.has(0, size_t(colours) * bytes)) return false;
  // 16-bit entries stay as they are, and 24-bit ones are widened to 32 bits with full alpha.
  std::vector<uint8_t> entries(size_t(colours) * (bytes == 2 ? 2 : 4));
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* e = clut.p + size_t(i) * bytes;
    if (bytes == 2) {
      entries[i * 2] = e[0];
      entries[i * 2 + 1] = e[1];
    } else {
      uint32_t c = bytes == 3 ? uint32_t(e[0] | e[1] << 8 | e[2] << 16) | 0xFF000000u
                              : tim2Alpha(uint32_t(e[0] | e[1] << 8 | e[2] << 16 | uint32_t(e[3]) << 24));
      std::memcpy(&entries[i * 4], &c, 4);
    }
  }
  // 8-bit palettes are stored with entries 8-15 and 16-23 of every 32 exchanged unless the type's
  // bit 0x40 says linear; 4-bit palettes the other way round.
  bool shuffled = (imageType == 5) != ((clutType & 0x40) != 0);
  if (shuffled) {
    size_t entryBytes = bytes == 2 ? 2 : 4;
    // Entry 8 trades places with 16, 9 with 17, up to 15 with 23. A last group of fewer than 32
    // entries is left alone, so a 16-colour palette is not changed at all.
    for (size_t group = 0; group + 32 <= colours; group += 32)
      for (size_t i = 8; i < 16; ++i)
        std::swap_ranges(&entries[(group + i) * entryBytes], &entries[(group + i + 1) * entryBytes],
                         &entries[(group + i + 8) * entryBytes]);
  }
  int perPalette = imageType == 4 ? 16 : 256;
  // The width is the number of colours the file really has, up to one palette: 512 colours for an
  // 8-bit image give 256, and 100 give 100.
  out = Decoded{bytes == 2 ? 1 : 3, 0, int(std::min<uint32_t>(colours, uint32_t(perPalette))), 1, bytes == 2 ? 16 : 32, 0, 1, 1, {}};
  // Only the first palette is kept (as many entries as the image's indices reach, padded).
  Plane plane;
  size_t entryBytes = bytes == 2 ? 2 : 4;
  plane.bytes.assign(alignUp(size_t(perPalette) * entryBytes, 32), 0);
  // Whichever is shorter sets the length: extra palettes are cut off, and missing entries stay
  // zero.
  std::memcpy(plane.bytes.data(), entries.data(), std::min(entries.size(), plane.bytes.size()));
  plane.bufferWidth = perPalette;
  out.planes.push_back(std::move(plane));
  return true;
}

bool readTim2Level(const Bytes& src, int type, int w, int h, Plane& plane) {
  static const int bitsByType[6] = {0, 16, 24, 32, 4, 8};
  // The caller lets types 1 to 5 through, so the index stays inside the table and the empty entry
  // 0 is not used.
  int bits = bitsByType[type];
  size_t stride = (size_t(w) * bits + 7) / 8;
  if (!src.has(0, stride * h)) return false;
  if (type == 2 || type == 3) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    // Rows have no padding at 24 and 32 bits, so pixel i starts at i times the pixel's bytes, with
    // no need to go row by row.
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint8_t* p = src.p + i * (bits / 8);
      pixels[i] = type == 2 ? (uint32_t(p[0] | p[1] << 8 | p[2] << 16) | 0xFF000000u)
                            : tim2Alpha(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24));
    }
    plane = rgbaPlane(pixels, w, h);
  } else {
    plane = packRows(src.p, stride, w, h, bits);
  }
  return true;
}

bool readTim2(const Bytes& file, Picture& pic) {
  // The 16-bit count of pictures must not be zero; just the first picture is read.
  if (!file.has(0, 16) || std::memcmp(file.p, "TIM2", 4) != 0 || file.u16(6) == 0) return false;
  // Byte 5 tells whether the file header is padded to 128 bytes or is 16 bytes long.
  size_t at = file.u8(5) ? 128 : 16;
  if (!file.has(at, 48)) return false;
  Bytes head = file.sub(at, file.size - at);
  uint32_t total = head.u32(0), clutSize = head.u32(4), imageSize = head.u32(8), headerSize = head.u16(12);
  uint32_t colours = head.u16(14), mipmaps = head.u8(17), clutType = head.u8(18), type = head.u8(19);
  uint32_t width = head.u16(20), height = head.u16(22);
  // Each size is compared with what the parts before it leave over. The order matters: the earlier
  // tests keep the unsigned subtractions from wrapping.
  if (total > head.size || headerSize < 48 || headerSize > total || imageSize > total - headerSize ||
      clutSize > total - headerSize - imageSize)
    return false;
  if (type < 1 || type > 5 || !sideOk(width) || !sideOk(height)) return false;
  // A stored level count of 0 is read as one level, and more than 7 are cut to 7.
  int levels = std::clamp<int>(int(mipmaps), 1, 7);
  static const int format[6] = {0, sce::kGuPsm5551, sce::kGuPsm8888, sce::kGuPsm8888, sce::kGuPsmT4, sce::kGuPsmT8};
  static const int bits[6] = {0, 16, 24, 32, 4, 8};
  pic.image = Decoded{format[type], 0, int(width), int(height), bitsOf(format[type]), levels > 1 ? 1 : 0, levels, 1, {}};
  Bytes image = head.sub(headerSize, imageSize);
  size_t offset = 0;
  for (int l = 0; l < levels; ++l) {
    int w = levelSide(int(width), l, 1), h = levelSide(int(height), l, 1);
    // Each level fills a multiple of 16 bytes and the next one starts after it: a 4 x 4 level of
    // 4-bit pixels has 8 bytes but takes 16.
    size_t levelBytes = alignUp((size_t(w) * h * bits[type] + 7) / 8, 16);
    if (!image.has(offset, levelBytes)) return false;
    Plane plane;
    if (!readTim2Level(image.sub(offset, levelBytes), int(type), w, h, plane)) return false;
    pic.image.planes.push_back(std::move(plane));
    offset += levelBytes;
  }
  if (type >= 4) {
    // The palette lies behind the image data. Its range was covered by the size tests above.
    if (!readTim2Palette(head.sub(headerSize + imageSize, clutSize), clutType, colours, int(type), pic.palette))
      return false;
    pic.hasPalette = true;
  }
  return true;
}

// ---- BMP -------------------------------------------------------------------------------------------

bool readBmp(const Bytes& file, Picture& pic) {
  // 14 bytes of file header and the 40 of the smallest info header taken here.
  if (!file.has(0, 54)) return false;
  uint32_t pixelOffset = file.u32(10), infoSize = file.u32(14);
  int32_t width = int32_t(file.u32(18)), height = int32_t(file.u32(22));
  uint32_t bpp = file.u16(28), compression = file.u32(30), used = file.u32(46);
  bool topDown = height < 0;
  // Worked out in 64 bits, as the lowest 32-bit height has no positive counterpart in 32 bits.
  int64_t rows = topDown ? -int64_t(height) : height;
  if (infoSize < 40 || !sideOk(uint32_t(width)) || rows < 1 || rows > sce::kPictureMaxSide) return false;
  if (!(bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32) || !(compression == 0 || (compression == 3 && bpp == 32)))
    return false;
  // A stored count of 0 stands for a full palette, 16 or 256 colours.
  uint32_t colours = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
  if (bpp <= 8 && colours > (1u << bpp)) return false;
  size_t paletteAt = 14 + size_t(infoSize);
  if (!file.has(paletteAt, size_t(colours) * 4)) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
  size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
  if (!file.has(pixelOffset, stride * size_t(rows))) return false;
  std::vector<uint32_t> pixels(size_t(width) * rows);
  bool anyAlpha = false;
  for (int64_t y = 0; y < rows; ++y) {
    // Rows are stored bottom first unless the height was negative, so row 0 of the result is
    // normally the last one in the file.
    const uint8_t* row = file.p + pixelOffset + stride * size_t(topDown ? y : rows - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t b, g, r, a = 255;
      if (bpp <= 8) {
        // At 4 bits the left pixel is in the high half of the byte: 0x5A holds index 5 and then
        // 10.
        uint32_t index = bpp == 8 ? row[x] : (row[x / 2] >> (x & 1 ? 0 : 4)) & 15;
        // The palette may be shorter than the indices can reach, and an index beyond it would read
        // other bytes as a colour.
        if (index >= colours) return false;
        const uint8_t* e = file.p + paletteAt + index * 4;
        b = e[0], g = e[1], r = e[2];
      } else {
        const uint8_t* p = row + size_t(x) * (bpp / 8);
        b = p[0], g = p[1], r = p[2];
        if (bpp == 32) {
          a = p[3];
          anyAlpha |= a != 0;
        }
      }
      pixels[size_t(y) * width + x] = r | g << 8 | b << 16 | a << 24;
    }
  }
  // 32-bit pictures whose fourth byte is zero everywhere carry no alpha: they are opaque.
  if (bpp == 32 && !anyAlpha)
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  pic.image = Decoded{sce::kGuPsm8888, 0, width, int(rows), 32, 0, 1, 1, {}};
  pic.image.planes.push_back(rgbaPlane(pixels, width, int(rows)));
  return true;
}

// ---- TGA -------------------------------------------------------------------------------------------

uint32_t tgaColour(const uint8_t* p, uint32_t depth) {
  switch (depth) {
    case 8: return p[0] | p[0] << 8 | p[0] << 16 | 0xFF000000u;
    case 15:
    case 16: {
      uint32_t v = p[0] | p[1] << 8;
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      uint32_t a = depth == 16 && !(v & 0x8000) ? 0 : 255;
      // Five bits become eight by repeating the top ones below, so 0 stays 0, 16 becomes 132 and
      // 31 becomes a full 255.
      return (r << 3 | r >> 2) | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2) << 16 | a << 24;
    }
    case 24: return p[2] | p[1] << 8 | p[0] << 16 | 0xFF000000u;
    default: return p[2] | p[1] << 8 | p[0] << 16 | uint32_t(p[3]) << 24;
  }
}

bool readTga(const Bytes& file, Picture& pic) {
  if (!file.has(0, 18)) return false;
  uint32_t idLength = file.u8(0), mapType = file.u8(1), type = file.u8(2);
  uint32_t mapFirst = file.u16(3), mapLength = file.u16(5), mapDepth = file.u8(7);
  uint32_t width = file.u16(12), height = file.u16(14), depth = file.u8(16), descriptor = file.u8(17);
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3: palette, colour and grey.
  bool rle = type >= 9;
  uint32_t base = rle ? type - 8 : type;
  if (!(base >= 1 && base <= 3) || !sideOk(width) || !sideOk(height) || mapType > 1) return false;
  bool depthOk = base == 1 ? depth == 8 : base == 3 ? depth == 8 : (depth == 15 || depth == 16 || depth == 24 || depth == 32);
  if (!depthOk || (base == 1 && (mapType != 1 || !(mapDepth == 15 || mapDepth == 16 || mapDepth == 24 || mapDepth == 32))))
    return false;
  size_t mapAt = 18 + idLength, mapEntry = (mapDepth + 7) / 8;
  // A colour or grey picture may carry a map too. It is not used, but its bytes still have to be
  // skipped to reach the pixels.
  size_t mapBytes = mapType ? size_t(mapLength) * mapEntry : 0;
  if (!file.has(mapAt, mapBytes)) return false;
  size_t at = mapAt + mapBytes, pixelBytes = (depth + 7) / 8, count = size_t(width) * height;
  std::vector<uint32_t> pixels(count);
  // Reads one pixel from the file and fails if it lies past the end or its index is outside the
  // map. The map may start above 0: with a first index of 16, index 20 is entry 4.
  auto colourAt = [&](size_t offset, uint32_t& out) {
    if (!file.has(offset, pixelBytes)) return false;
    if (base != 1) {
      out = tgaColour(file.p + offset, depth);
      return true;
    }
    uint32_t index = file.p[offset];
    if (index < mapFirst || index - mapFirst >= mapLength) return false;
    out = tgaColour(file.p + mapAt + (index - mapFirst) * mapEntry, mapDepth);
    return true;
  };
  for (size_t i = 0; i < count;) {
    size_t run = 1;
    bool repeat = false;
    if (rle) {
      if (!file.has(at, 1)) return false;
      uint32_t header = file.p[at++];
      // The low seven bits hold the length less one, and the top bit says whether one pixel is
      // repeated. A header of 0x83 is one pixel shown 4 times, and 0x03 is 4 pixels in a row.
      run = (header & 0x7F) + 1;
      repeat = header & 0x80;
      // A run may cross from one row to the next but not the end of the picture, or the writes
      // below would leave the vector.
      if (run > count - i) return false;
    }
    for (size_t k = 0; k < run; ++k) {
      if (!colourAt(at, pixels[i + k])) return false;
      // In a repeat run the position stays put, so each turn reads the same pixel. It moves on
      // once, after the loop.
      if (!repeat) at += pixelBytes;
    }
    if (repeat) at += pixelBytes;
    i += run;
  }
  // Without this bit the rows are stored bottom first and are turned over below.
  bool topDown = descriptor & 0x20;
  std::vector<uint32_t> ordered(count);
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(&ordered[size_t(y) * width], &pixels[size_t(topDown ? y : height - 1 - y) * width], width * 4);
  pic.image = Decoded{sce::kGuPsm8888, 0, int(width), int(height), 32, 0, 1, 1, {}};
  pic.image.planes.push_back(rgbaPlane(ordered, int(width), int(height)));
  return true;
}

// ---- Memory ----------------------------------------------------------------------------------------

void* defaultAlloc(unsigned int size) { return platform::memory::allocate(2, size, 16, false); }
void defaultFree(void* p) { platform::memory::release(p); }

// Memory is given back through whatever hooks are set at that moment, not the ones that supplied
// it. Change a pair only while no picture holds memory from it.
struct Hooks {
  SceGimAlloc alloc = defaultAlloc;
  SceGimFree free = defaultFree;
  SceGimAlloc texAlloc = defaultAlloc;
  SceGimFree texFree = defaultFree;
};
Hooks& H() {
  static Hooks h;
  return h;
}

// Palettes keep room for one palette in front of their first frame. A blended CLUT load takes the
// next frame's palette as the second half of a load that starts one palette before it (the first
// half is loaded over at once), so for the first frame that load starts in front of the frame.
size_t paletteLead(const SceGimImage& palette) { return alignUp(size_t(palette.width) * palette.bpp / 8, 32); }

// Also takes an image that commit could build only in part. The palette lead is worked out again
// from width and bit depth, so these must not change while the image lives, or the wrong address
// is freed.
void freeImage(SceGimImage* image, bool palette) {
  if (!image) return;
  if (image->address) {
    // Every plane lies in one block, after the lead of a palette.
    if (image->address[0]) H().texFree(static_cast<uint8_t*>(image->address[0]) - (palette ? paletteLead(*image) : 0));
    H().free(image->address);
  }
  if (image->bufferWidth) H().free(image->bufferWidth);
  H().free(image);
}

// Moves a decoded image into hook memory: one 16-byte aligned block holding every plane, each
// rounded up to 64 bytes, or for a palette to 32 bytes, so a CLUT load of whole 32-byte blocks
// stays inside it and the frames of a palette lie one after the other as a two-frame load expects.
SceGimImage* commit(const Decoded& d, bool palette) {
  const size_t round = palette ? 32 : 64;
  auto* image = static_cast<SceGimImage*>(H().alloc(sizeof(SceGimImage)));
  if (!image) return nullptr;
  *image = SceGimImage{d.format, d.order, d.width, d.height, d.bpp, 16, d.levelType, d.levels, d.frames, nullptr, nullptr};
  const size_t lead = palette ? paletteLead(*image) : 0;
  // A palette of 256 entries of 32 bits takes 1024 bytes of lead and 1024 for each frame, 2048 for
  // a single frame.
  size_t total = lead;
  for (const Plane& p : d.planes) total += alignUp(p.bytes.size(), round);
  image->address = static_cast<void**>(H().alloc(unsigned(sizeof(void*) * d.planes.size())));
  image->bufferWidth = static_cast<int*>(H().alloc(unsigned(sizeof(int) * d.levels)));
  // The hook takes a 32-bit size. A larger total counts as a failed allocation instead of being
  // cut down to a small block.
  uint8_t* block = total <= 0xFFFFFFFFu ? static_cast<uint8_t*>(H().texAlloc(unsigned(total))) : nullptr;
  if (!image->address || !image->bufferWidth || !block) {
    if (block) H().texFree(block);
    // The hook's memory is not cleared, so without this freeImage would take a stray value for the
    // block. The block itself is given back just above.
    if (image->address) image->address[0] = nullptr;
    freeImage(image, palette);
    return nullptr;
  }
  std::memset(block, 0, lead);
  block += lead;
  for (size_t i = 0; i < d.planes.size(); ++i) {
    std::memcpy(block, d.planes[i].bytes.data(), d.planes[i].bytes.size());
    image->address[i] = block;
    block += alignUp(d.planes[i].bytes.size(), round);
  }
  // One width for each level, taken from the first frame; the frames share the same sizes, so it
  // holds for all of them.
  for (int l = 0; l < d.levels; ++l) image->bufferWidth[l] = d.planes[size_t(l)].bufferWidth;
  return image;
}

// Current and next frames from the sequence position (frame 0 and the following one without one).
void showPosition(SceGimPicture& p) {
  if (p.sequence) {
    const SceGimSequenceEntry& now = p.sequence->entries[p.position];
    // The last entry is followed by the first, and a sequence of one entry has itself as the next.
    const SceGimSequenceEntry& next = p.sequence->entries[(p.position + 1) % p.sequence->count];
    p.imageFrame = now.imageFrame;
    p.nextImageFrame = next.imageFrame;
    p.paletteFrame = now.paletteFrame;
    p.nextPaletteFrame = next.paletteFrame;
  } else {
    p.imageFrame = p.paletteFrame = 0;
    // With no sequence the next frame is 1, or 0 when there is just the one.
    p.nextImageFrame = p.image && p.image->frames > 1 ? 1 : 0;
    p.nextPaletteFrame = p.palette && p.palette->frames > 1 ? 1 : 0;
  }
}

int nextPow2(int v) {
  // So 1 stays 1, 5 becomes 8 and 480 becomes 512.
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

void sceGimPictureSetMemoryHooks(SceGimAlloc alloc, SceGimFree free) {
  // The hooks change as a pair: a null for either one brings back both defaults, so memory from
  // one allocator can't end up with the other's free.
  H().alloc = alloc && free ? alloc : defaultAlloc;
  H().free = alloc && free ? free : defaultFree;
}

void sceGimPictureSetTextureMemoryHooks(SceGimAlloc alignedAlloc, SceGimFree alignedFree) {
  // The hook is told the size alone, so it has to return memory aligned to 16 bytes by itself.
  H().texAlloc = alignedAlloc && alignedFree ? alignedAlloc : defaultAlloc;
  H().texFree = alignedAlloc && alignedFree ? alignedFree : defaultFree;
}

int sceGimPictureKind(const void* data, size_t size) {
  if (!data || size < 4) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  if (std::memcmp(p, "MIG.", 4) == 0) return sce::kPictureGim;
  if (std::memcmp(p, "TIM2", 4) == 0) return sce::kPictureTim2;
  if (p[0] == 'B' && p[1] == 'M') return sce::kPictureBmp;
  // A TGA has no mark at its start, so whatever is left over counts as one and readTga has to
  // refuse what is not.
  return sce::kPictureTga;
}

SceGimPicture* sceGimPictureCreate() {
  auto* picture = static_cast<SceGimPicture*>(H().alloc(sizeof(SceGimPicture)));
  if (picture) *picture = SceGimPicture{};
  return picture;
}

// Frees the contents but not the picture itself, and resets every field, so it can be released
// again or loaded anew.
void sceGimPictureRelease(SceGimPicture* picture) {
  if (!picture) return;
  freeImage(picture->image, false);
  freeImage(picture->palette, true);
  if (picture->sequence) {
    if (picture->sequence->entries) H().free(picture->sequence->entries);
    H().free(picture->sequence);
  }
  *picture = SceGimPicture{};
}

void sceGimPictureDelete(SceGimPicture* picture) {
  if (!picture) return;
  sceGimPictureRelease(picture);
  H().free(picture);
}

int sceGimPictureLoad(SceGimPicture* picture, const void* data, size_t size) {
  if (!picture || !data) return sce::kPictureErrorArgument;
  // The old contents go before the new data is read, so a load that fails leaves an empty picture,
  // not the former one.
  sceGimPictureRelease(picture);
  Bytes file{static_cast<const uint8_t*>(data), size};
  Picture pic;
  pic.kind = sceGimPictureKind(data, size);
  bool ok = pic.kind == sce::kPictureGim    ? readGim(file, pic)
            : pic.kind == sce::kPictureTim2 ? readTim2(file, pic)
            : pic.kind == sce::kPictureBmp  ? readBmp(file, pic)
            : pic.kind == sce::kPictureTga  ? readTga(file, pic)
                                            : false;
  if (!ok) return sce::kPictureErrorFormat;
  // The pixels are copied into hook memory, so the picture does not need the file's bytes after
  // the load.
  picture->image = commit(pic.image, false);
  picture->palette = pic.hasPalette ? commit(pic.palette, true) : nullptr;
  if (!picture->image || (pic.hasPalette && !picture->palette)) {
    sceGimPictureRelease(picture);
    return sce::kPictureErrorMemory;
  }
  picture->kind = pic.kind;
  picture->levelMode = (pic.image.levels > 1 || pic.image.frames > 1) ? 1 : 0;
  picture->bufferWidth = picture->image->bufferWidth[0];
  if (picture->palette) {
    int entryBytes = picture->palette->bpp / 8;
    // Entries an index of the image reaches (4-bit and 8-bit indices; wider ones reach them all).
    int used = picture->image->bpp <= 8 ? 1 << picture->image->bpp : picture->palette->width;
    // The CLUT loads in blocks of 32 bytes. A 4-bit image reaches 16 entries, which at 32 bits are
    // 64 bytes or 2 blocks, even if the palette holds 256. Four 16-bit entries make 8 bytes, which
    // still need one block.
    picture->clutBlocks = std::max(1, std::min(used, picture->palette->width) * entryBytes / 32);
  }
  picture->clutMask = 0xFF;
  if (!pic.sequence.empty()) {
    picture->sequence = static_cast<SceGimSequence*>(H().alloc(sizeof(SceGimSequence)));
    auto* entries = static_cast<SceGimSequenceEntry*>(H().alloc(unsigned(sizeof(SceGimSequenceEntry) * pic.sequence.size())));
    if (!picture->sequence || !entries) {
      if (entries) H().free(entries);
      if (picture->sequence) H().free(picture->sequence);
      // Cleared before the release, which would otherwise read the entries pointer of a sequence
      // that was never filled in.
      picture->sequence = nullptr;
      sceGimPictureRelease(picture);
      return sce::kPictureErrorMemory;
    }
    std::copy(pic.sequence.begin(), pic.sequence.end(), entries);
    *picture->sequence = SceGimSequence{int(pic.sequence.size()), pic.blend ? 1 : 0, entries};
    picture->frameBlend = picture->sequence->blend;
  }
  showPosition(*picture);
  return 0;
}

void sceGimPictureAdvance(SceGimPicture* picture, float seconds) {
  // Written as a negated test so that a NaN step is turned away along with zero and negative ones.
  if (!picture || !picture->sequence || !(seconds > 0.0f)) return;
  const SceGimSequence& seq = *picture->sequence;
  // The time counts sixtieths of a second since the current entry began, not since the start of
  // the sequence.
  picture->time += seconds * 60.0f;
  // Whole loops are skipped at once, so a long step costs no more than one loop.
  uint64_t loop = 0;
  // Summed in 64 bits, as up to 256 durations of 32 bits each may not fit in 32. The reader
  // refuses zero durations, so the sum is above zero for the fmod.
  for (int i = 0; i < seq.count; ++i) loop += seq.entries[i].duration;
  if (picture->time >= float(loop)) picture->time = std::fmod(picture->time, float(loop));
  // With durations 10 and 20 and the first entry current, a time of 25 moves to the second with 15
  // left. A time of 35 is one loop of 30 and 5 more, so the first entry stays.
  while (picture->time >= float(seq.entries[picture->position].duration)) {
    picture->time -= float(seq.entries[picture->position].duration);
    picture->position = (picture->position + 1) % seq.count;
  }
  showPosition(*picture);
}

void sceGimPictureSetTexture(const SceGimPicture* picture) {
  if (!picture || !picture->image) return;
  const SceGimImage& image = *picture->image;
  // The frame number is a field of the picture that others can set, so it is brought into range
  // before it picks an address.
  int frame = std::clamp(picture->imageFrame, 0, image.frames - 1);
  sceGuTexMode(image.format, image.levels - 1, 0, image.order);
  for (int l = 0; l < image.levels; ++l) {
    int w = levelSide(image.width, l, image.levelType), h = levelSide(image.height, l, image.levelType);
    // The GE wants texture sides that are powers of two, so the sides are rounded up while the
    // buffer width keeps the real row length. A texture 480 wide is set as 512.
    sceGuTexImage(l, nextPow2(w), nextPow2(h), image.bufferWidth[l], image.address[frame * image.levels + l]);
  }
  if (picture->palette) {
    const SceGimImage& palette = *picture->palette;
    int paletteFrame = std::clamp(picture->paletteFrame, 0, palette.frames - 1);
    sceGuClutMode(palette.format, picture->clutShift, picture->clutMask, picture->clutStart);
    sceGuClutLoad(picture->clutBlocks, palette.address[paletteFrame * palette.levels]);
  }
}
