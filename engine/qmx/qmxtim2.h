// Accessors of a TIM2 picture file in memory: the header check, the n-th picture, the size and
// address of a mip level and the palette.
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
}  // namespace qmxTim2

int qmxTim2Check(const void* file);
std::uint8_t* qmxTim2Picture(const void* file, int n);
bool qmxTim2NoLevels(const void* picture);
std::uint32_t qmxTim2LevelSize(const void* picture, int n, int* width, int* height);
std::uint8_t* qmxImageLevelData(const void* picture, int n);
int qmxTim2PaletteCount(const void* picture);
std::uint8_t* qmxTim2Palette(const void* picture);

// Little-endian fields of a picture header.
std::uint16_t qmxTim2U16(const void* picture, int offset);
std::uint32_t qmxTim2U32(const void* picture, int offset);
