// GIM and TIM2 writers.
#include "tools/pictures/pictures.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tools::pictures {
namespace {

// Stores the low 16 bits, low byte first, and drops higher bits. The buffer is not grown, so the
// caller must have sized it past at + 1.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
// Rounds up to a multiple of a: with a = 16, 20 becomes 32 while 32 and 0 stay as they are.
size_t alignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }
int bitsOf(int format) {
  static const int bits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
  // The check must precede the lookup, as the table has entries only for formats 0 to 7.
  if (format < 0 || format > 7) throw std::invalid_argument("GIM format");
  return bits[format];
}
// Halves once per level, rounding down but never below 1: a side of 5 goes 5, 2, 1, 1.
int side(int s, int level) { return std::max(1, s >> level); }

// One GIM block: header (id, size, child offset, data offset) and its payload.
std::vector<uint8_t> block(uint16_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out(16 + payload.size(), 0);
  put16(out, 0, id);
  // The size counts the header and the payload. Since nested blocks are passed as payload, a
  // parent's size covers all its children.
  put32(out, 4, uint32_t(out.size()));
  put32(out, 8, 16);
  put32(out, 12, 16);
  std::copy(payload.begin(), payload.end(), out.begin() + 16);
  return out;
}

// An image or palette block's data: 48-byte header, offset table, planes.
std::vector<uint8_t> imageData(int format, int width, int height, int levels, int frames, bool swizzled,
                               const std::vector<uint8_t>& pixels) {
  int bpp = bitsOf(format);
  // swizzle works on bands of 8 rows, so a swizzled plane is padded to a multiple of 8 rows; a
  // 4-row level is stored as 8.
  size_t heightAlign = swizzled ? 8 : 1;
  // The table has one 4-byte offset per level of each frame, padded so that the planes start on a
  // 16-byte boundary. A single plane needs 4 bytes, rounded to 16, and starts at 48 + 16 = 64.
  size_t tableBytes = alignUp(size_t(levels) * frames * 4, 16);
  size_t at = 48 + tableBytes;
  std::vector<uint8_t> planes;
  std::vector<uint32_t> offsets;
  size_t read = 0;
  for (int f = 0; f < frames; ++f) {
    for (int l = 0; l < levels; ++l) {
      int w = side(width, l), h = side(height, l);
      // The input rows are packed to whole bytes, the stored ones to 16 bytes. At 4 bits, a width
      // of 5 reads 3 bytes and stores 16; at 32 bits it reads 20 and stores 32.
      size_t rowBytes = (size_t(w) * bpp + 7) / 8, stride = alignUp(rowBytes, 16);
      size_t rows = alignUp(size_t(h), heightAlign);
      // Throws before the copy could read past the input. Pixels left over after the last level
      // are ignored.
      if (read + rowBytes * h > pixels.size()) throw std::invalid_argument("GIM pixels too short");
      std::vector<uint8_t> plane(stride * rows, 0);
      for (int y = 0; y < h; ++y) std::memcpy(&plane[y * stride], &pixels[read + y * rowBytes], rowBytes);
      read += rowBytes * h;
      // The plane is already padded here, which gives swizzle the row and height multiples it
      // relies on.
      if (swizzled) plane = swizzle(plane, stride, int(rows));
      // Taken before the plane is appended, so it marks the plane's start, counted from the start
      // of this image header rather than of the block or file.
      offsets.push_back(uint32_t(at + planes.size()));
      planes.insert(planes.end(), plane.begin(), plane.end());
    }
  }
  std::vector<uint8_t> out(48 + tableBytes, 0);
  put16(out, 0, 48);
  put16(out, 4, uint32_t(format));
  put16(out, 6, swizzled ? 1 : 0);
  put16(out, 8, uint32_t(width));
  put16(out, 10, uint32_t(height));
  put16(out, 12, uint32_t(bpp));
  put16(out, 14, 16);
  put16(out, 16, uint32_t(heightAlign));
  put16(out, 18, 2);
  put32(out, 24, 48);
  put32(out, 28, uint32_t(48 + tableBytes));
  put32(out, 32, uint32_t(48 + tableBytes + planes.size()));
  put16(out, 40, levels > 1 ? 1 : 0);
  put16(out, 42, uint32_t(levels));
  put16(out, 44, frames > 1 ? 3 : 0);
  put16(out, 46, uint32_t(frames));
  for (size_t i = 0; i < offsets.size(); ++i) put32(out, 48 + i * 4, offsets[i]);
  out.insert(out.end(), planes.begin(), planes.end());
  return out;
}

}  // namespace

// Walks the output in order and fetches each 16-byte piece from its place in the linear rows. With
// rows of 32 bytes, output byte 16 comes from source byte 32 (the second row), and output byte
// 128, the second block, from source byte 16. Sizes off the multiples would make it read or write
// out of bounds.
std::vector<uint8_t> swizzle(const std::vector<uint8_t>& rows, size_t rowBytes, int height) {
  std::vector<uint8_t> out(rows.size());
  size_t o = 0;
  for (int band = 0; band < height; band += 8)
    for (size_t column = 0; column < rowBytes; column += 16)
      for (int r = 0; r < 8; ++r, o += 16) std::memcpy(&out[o], &rows[(band + r) * rowBytes + column], 16);
  return out;
}

// Builds from the inside out: the image, palette and sequence blocks become the payload of block
// 0x03, which becomes the payload of block 0x02. Each size is therefore final when its header is
// written.
std::vector<uint8_t> writeGim(const GimPicture& p) {
  std::vector<uint8_t> children = block(0x04, imageData(p.format, p.width, p.height, p.levels, p.frames, p.swizzle, p.pixels));
  // A palette given with a direct colour format is left out of the file.
  if (p.format >= 4 && !p.palette.empty()) {
    if (p.paletteFrames < 1) throw std::invalid_argument("GIM palette frames");
    // The palette is stored as an image one row high, with its entries as the width. 64 bytes at
    // 32 bits are 16 entries; split over two palette frames, the width is 8.
    int entries = int(p.palette.size() * 8 / bitsOf(p.paletteFormat)) / p.paletteFrames;
    std::vector<uint8_t> palette =
        block(0x05, imageData(p.paletteFormat, entries, 1, 1, p.paletteFrames, false, p.palette));
    children.insert(children.end(), palette.begin(), palette.end());
  }
  if (!p.sequence.empty()) {
    // A 16-byte header comes first, then 8 bytes a step: two 16-bit frame numbers and a 32-bit
    // duration.
    std::vector<uint8_t> seq(16 + 8 * p.sequence.size(), 0);
    put16(seq, 0, 16);
    put16(seq, 2, uint32_t(p.sequence.size()));
    put16(seq, 4, p.blend ? 1 : 0);
    put32(seq, 8, 16);
    for (size_t i = 0; i < p.sequence.size(); ++i) {
      put16(seq, 16 + 8 * i, uint32_t(p.sequence[i].imageFrame));
      put16(seq, 18 + 8 * i, uint32_t(p.sequence[i].paletteFrame));
      put32(seq, 20 + 8 * i, uint32_t(p.sequence[i].duration));
    }
    std::vector<uint8_t> sequence = block(0x06, seq);
    children.insert(children.end(), sequence.begin(), sequence.end());
  }
  std::vector<uint8_t> picture = block(0x03, children);
  std::vector<uint8_t> root = block(0x02, picture);
  std::vector<uint8_t> out = {'M', 'I', 'G', '.', '0', '0', '.', '1', 'P', 'S', 'P', 0, 0, 0, 0, 0};
  out.insert(out.end(), root.begin(), root.end());
  return out;
}

uint32_t tim2Colour(uint32_t rgba) {
  uint32_t a = rgba >> 24;
  // Adding 127 rounds the quotient to the nearest value: 255 becomes 128, 128 becomes 64, and 1
  // becomes 1, so a visible pixel never turns fully transparent.
  return (rgba & 0xFFFFFF) | ((a * 128 + 127) / 255) << 24;
}

std::vector<uint8_t> writeTim2(const std::vector<Tim2Picture>& pictures) {
  static const int bits[6] = {0, 16, 24, 32, 4, 8};
  std::vector<uint8_t> out(16, 0);
  std::memcpy(out.data(), "TIM2", 4);
  out[4] = 4;
  put16(out, 6, uint32_t(pictures.size()));
  for (const Tim2Picture& p : pictures) {
    if (p.type < 1 || p.type > 5) throw std::invalid_argument("TIM2 type");
    // The level size table starts at byte 64 and exists only with more than one level: two levels
    // need 72 bytes, rounded to 80.
    size_t headerSize = p.levels > 1 ? alignUp(64 + 4 * size_t(p.levels), 16) : 48;
    std::vector<uint8_t> image;
    std::vector<uint32_t> levelSizes;
    size_t read = 0;
    for (int l = 0; l < p.levels; ++l) {
      // Rounding to whole bytes applies to the whole level, not to each row as in GIM: 3x3 at 4
      // bits is 36 bits, so 5 bytes.
      size_t bytes = (size_t(side(p.width, l)) * side(p.height, l) * bits[p.type] + 7) / 8;
      if (read + bytes > p.pixels.size()) throw std::invalid_argument("TIM2 pixels too short");
      size_t aligned = alignUp(bytes, 16);
      image.insert(image.end(), p.pixels.begin() + long(read), p.pixels.begin() + long(read + bytes));
      // Each level is padded to 16 bytes, and the sizes recorded in the header include that
      // padding, while read advances by the unpadded size.
      image.resize(image.size() + aligned - bytes, 0);
      levelSizes.push_back(uint32_t(aligned));
      read += bytes;
    }
    // Palettes of 8-bit pictures are stored with entries 8-15 and 16-23 of every 32 exchanged.
    std::vector<uint8_t> clut = p.palette;
    size_t entryBytes = p.clutType == 1 ? 2 : p.clutType == 2 ? 3 : 4;
    // Only complete groups of 32 entries are exchanged; a shorter tail keeps its linear order. The
    // copy in clut is reordered, so the caller's palette is untouched.
    if (p.type == 5)
      for (size_t g = 0; (g + 32) * entryBytes <= clut.size(); g += 32)
        std::swap_ranges(&clut[(g + 8) * entryBytes], &clut[(g + 16) * entryBytes], &clut[(g + 16) * entryBytes]);
    std::vector<uint8_t> head(headerSize, 0);
    // The total includes the header, so adding it to a picture's start gives the start of the next
    // one.
    put32(head, 0, uint32_t(headerSize + image.size() + clut.size()));
    put32(head, 4, uint32_t(clut.size()));
    put32(head, 8, uint32_t(image.size()));
    put16(head, 12, uint32_t(headerSize));
    put16(head, 14, uint32_t(p.colours));
    head[17] = uint8_t(p.levels);
    head[18] = p.type >= 4 ? uint8_t(p.clutType) : 0;
    head[19] = uint8_t(p.type);
    put16(head, 20, uint32_t(p.width));
    put16(head, 22, uint32_t(p.height));
    put32(head, 32, uint32_t(p.tex1));
    put32(head, 36, uint32_t(p.tex1 >> 32));
    if (p.levels > 1)
      for (size_t l = 0; l < levelSizes.size(); ++l) put32(head, 64 + 4 * l, levelSizes[l]);
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), image.begin(), image.end());
    out.insert(out.end(), clut.begin(), clut.end());
  }
  return out;
}

}  // namespace tools::pictures
