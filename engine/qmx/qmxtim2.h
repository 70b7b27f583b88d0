// Accessors of a TIM2 picture file in memory: the header check, the n-th picture, the size and
// address of a mip level and the palette. The file's size bounds every picture: a picture whose
// header or total size runs past the file is not there, and a level or palette that runs past its
// picture's total size is not there either.
#pragma once

#include <cstdint>

// Picture header fields read by the package (offsets within a picture).
namespace qmxTim2 {
constexpr int kTotalSize = 0;
constexpr int kImageSize = 8;
constexpr int kHeaderSize = 12;
constexpr int kColours = 14;
constexpr int kFlags = 16;  // the package's own flags (format byte)
constexpr int kLevels = 17;
constexpr int kClutType = 18;
constexpr int kImageType = 19;
constexpr int kWidth = 20;
constexpr int kHeight = 22;
constexpr int kTex1 = 32;
constexpr int kLevelSizes = 64;
constexpr std::uint32_t kPictureHeaderBytes = 48;  // the fixed part of a picture header, bytes
}  // namespace qmxTim2

// 1 picture file, 2 palette file, 0 invalid or shorter than its file header (size in bytes).
int qmxTim2Check(const void* file, std::uint32_t size);
// Picture n of a file of `size` bytes, or null when n is not below the picture count or picture n
// (or one before it) does not lie whole inside the file.
std::uint8_t* qmxTim2Picture(const void* file, std::uint32_t size, int n);
bool qmxTim2NoLevels(const void* picture);
std::uint32_t qmxTim2LevelSize(const void* picture, int n, int* width, int* height);
// Level n's pixels, or null when n is not below the level count or the level ends past the
// picture's total size.
std::uint8_t* qmxImageLevelData(const void* picture, int n);
int qmxTim2PaletteCount(const void* picture);
// The palette, or null when the colour count is 0 or `bytes` of palette from its start would run
// past the picture's total size.
std::uint8_t* qmxTim2Palette(const void* picture, std::uint32_t bytes = 0);

// Little-endian fields of a picture header.
std::uint16_t qmxTim2U16(const void* picture, int offset);
std::uint32_t qmxTim2U32(const void* picture, int offset);
