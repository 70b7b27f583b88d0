#include "engine/qmx/qmxtim2.h"

#include <cstring>

namespace {

const std::uint8_t* Bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

// Offset of the first picture: 16, or 128 when the format byte is not 0.
std::uint32_t FirstPicture(const std::uint8_t* file) { return file[5] ? 128 : 16; }

// Bytes a picture holds after its header (total size - header size), or -1 when its header is
// larger than the picture or smaller than the fixed header: pixels and palettes are converted in
// place, so they must never overlap the header fields the conversion reads.
std::int64_t PictureBody(const void* picture) {
  const std::uint32_t header = qmxTim2U16(picture, qmxTim2::kHeaderSize);
  if (header < qmxTim2::kPictureHeaderBytes) return -1;
  return std::int64_t(qmxTim2U32(picture, qmxTim2::kTotalSize)) - header;
}

// Bytes of level n, aligned up to 16, without the 32-bit wrap of the accessor's result: a huge
// picture's level must not pass for a small one when it is checked against the file.
std::uint64_t LevelBytes(const void* picture, int n) {
  std::uint64_t pixels = std::uint64_t(qmxTim2U16(picture, qmxTim2::kWidth) >> n) *
                         std::uint64_t(qmxTim2U16(picture, qmxTim2::kHeight) >> n), bytes;
  switch (Bytes(picture)[qmxTim2::kImageType]) {
    case 1: bytes = pixels * 2; break;
    case 2: bytes = pixels * 3; break;
    case 3: bytes = pixels * 4; break;
    case 4: bytes = pixels / 2; break;
    default: bytes = pixels; break;
  }
  return (bytes + 15) & ~std::uint64_t{15};
}

}  // namespace

std::uint16_t qmxTim2U16(const void* picture, int offset) {
  const std::uint8_t* b = Bytes(picture) + offset;
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t qmxTim2U32(const void* picture, int offset) {
  const std::uint8_t* b = Bytes(picture) + offset;
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

int qmxTim2Check(const void* file, std::uint32_t size) {
  const std::uint8_t* b = Bytes(file);
  if (size < 16 || size < FirstPicture(b)) return 0;
  int kind = 0;
  if (std::memcmp(b, "TIM2", 4) == 0) kind = 1;
  else if (b[0] == 0x43 && b[1] == 0x4C && b[2] == 0x54) kind = 2;
  if (!kind) return 0;
  std::uint8_t version = b[4], format = b[5];
  if (version == 3 || version == 0x82 || (version == 4 && format < 2)) return kind;
  return 0;
}

std::uint8_t* qmxTim2Picture(const void* file, std::uint32_t size, int n) {
  const std::uint8_t* b = Bytes(file);
  if (size < 16) return nullptr;
  int count = b[6] | b[7] << 8;
  if (n < 0 || n >= count) return nullptr;
  // Each picture up to n must hold its fixed header and end inside the file.
  std::uint64_t at = FirstPicture(b);
  for (int i = 0;; ++i) {
    if (at + qmxTim2::kPictureHeaderBytes > size) return nullptr;
    std::uint32_t total = qmxTim2U32(b + at, qmxTim2::kTotalSize);
    if (total < qmxTim2::kPictureHeaderBytes || at + total > size) return nullptr;
    if (i == n) return const_cast<std::uint8_t*>(b + at);
    at += total;
  }
}

bool qmxTim2NoLevels(const void* picture) { return Bytes(picture)[qmxTim2::kLevels] == 0; }

std::uint32_t qmxTim2LevelSize(const void* picture, int n, int* width, int* height) {
  if (width) *width = qmxTim2U16(picture, qmxTim2::kWidth) >> n;
  if (height) *height = qmxTim2U16(picture, qmxTim2::kHeight) >> n;
  return std::uint32_t(LevelBytes(picture, n));
}

std::uint8_t* qmxImageLevelData(const void* picture, int n) {
  if (n < 0 || n >= Bytes(picture)[qmxTim2::kLevels]) return nullptr;
  std::uint64_t offset = 0;
  for (int i = 0; i < n; ++i) offset += LevelBytes(picture, i);
  std::int64_t body = PictureBody(picture);
  if (body < 0 || offset + LevelBytes(picture, n) > std::uint64_t(body)) return nullptr;
  return const_cast<std::uint8_t*>(Bytes(picture)) + qmxTim2U16(picture, qmxTim2::kHeaderSize) + offset;
}

int qmxTim2PaletteCount(const void* picture) {
  int colours = qmxTim2U16(picture, qmxTim2::kColours);
  switch (Bytes(picture)[qmxTim2::kImageType]) {
    case 4: return (colours + 15) >> 4;
    case 5: return (colours + 255) >> 8;
    default: return 0;
  }
}

std::uint8_t* qmxTim2Palette(const void* picture, std::uint32_t bytes) {
  if (qmxTim2U16(picture, qmxTim2::kColours) == 0) return nullptr;
  std::int64_t body = PictureBody(picture);
  if (body < 0 || std::uint64_t(qmxTim2U32(picture, qmxTim2::kImageSize)) + bytes > std::uint64_t(body)) return nullptr;
  return const_cast<std::uint8_t*>(Bytes(picture)) + qmxTim2U16(picture, qmxTim2::kHeaderSize) +
         qmxTim2U32(picture, qmxTim2::kImageSize);
}
