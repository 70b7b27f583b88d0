// Package textures: the record through which the renderer binds a picture (its source, sizes,
// filters and prepared GE words, headed by its texture-cache client), built from a GIM picture
// through the platform picture library or from a picture of a TIM2 file; and the colour-table
// record built from a TIM2 palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/qmx/qmxvram.h"

struct SceGimPicture;

constexpr int kQmxTextureWords = 25;

struct qmxTexture {
  qmxVramClient cache;
  std::uint32_t word;
  std::uint32_t ready;
  void* source;  // SceGimPicture (state 3) or the TIM2 picture (state 1)
  std::uint32_t geWords[kQmxTextureWords];
  std::uint32_t geCount;
  std::uint32_t envColour;
  std::uint16_t width, height;
  std::uint8_t state;
  std::uint8_t function;
  std::uint8_t alpha;
  std::uint8_t doubling;
  std::uint8_t minFilter;
  std::uint8_t magFilter;
  std::uint8_t wrapS, wrapT;
  std::uint8_t levels;
  std::uint8_t levelMode;
  float levelBias;
  float slope;
};

enum : std::uint8_t { kQmxTextureEmpty = 0, kQmxTextureTim2 = 1, kQmxTextureGim = 3 };

struct qmxClut {
  qmxVramClient cache;
  std::uint32_t word;
  std::uint32_t ready;
  std::uint8_t* data;
  std::uint32_t count;
  std::uint32_t bytes;
  std::uint8_t units;
  std::uint8_t format;
  std::uint8_t state;
};

// Results.
constexpr int kQmxOk = 0;
constexpr int kQmxLoadFailed = 1;
constexpr int kQmxBadData = 3;
constexpr int kQmxNoPalette = 11;

// Package flags kept in a TIM2 picture header's format byte.
enum : std::uint8_t { kQmxTim2AlphaDone = 1, kQmxTim2PaletteAlphaDone = 2, kQmxTim2Swizzled = 4 };

int qmxTextureInit(qmxTexture* texture);
int qmxTextureRelease(qmxTexture* texture);
int qmxTextureFromPicture(qmxTexture* texture, const void* data, std::size_t size, int options);
// A TIM2 file of `size` bytes: a picture, level or palette that runs past it (or past its picture)
// is damaged data (3). The scratch of the swizzle holds kQmxSwizzleScratchBytes.
constexpr std::uint32_t kQmxSwizzleScratchBytes = 16384;
int qmxTextureFromImage(qmxTexture* texture, void* file, std::uint32_t size, int index, void* scratch);
int qmxTextureFromImageNoScratch(qmxTexture* texture, void* file, std::uint32_t size, int index);
int qmxTextureFromImageScratch(qmxTexture* texture, void* file, std::uint32_t size, int index, void* scratch);
int qmxClutFromPalette(qmxClut* clut, void* file, std::uint32_t size, int index);
// True when a level of the picture lies in video memory so near its end that the rows the GE
// reads for it run past VRAM (the GE would refuse it, and the rest of the display list).
bool qmxPictureReachesPastVram(const SceGimPicture* picture);

int qmxTextureGetWidth(const qmxTexture* texture, int level);
int qmxTextureGetHeight(const qmxTexture* texture, int level);
void qmxTextureFreeVram(qmxTexture* texture);
void qmxClutFreeVram(qmxClut* clut);
void qmxClutInit(qmxClut* clut);
void qmxClutRelease(qmxClut* clut);
// Binds every texture layer of every material of a model to the first entry of `table` (16-byte
// entries whose first word is the console address of a name) with the layer's texture name, or
// -1. 0 when every named layer found its entry, 1 when one did not.
struct qmxModelFile;
int qmxModelBindTextures(qmxModelFile* file, const void* table, int count);

// Converts `height` rows of `rowWords` 32-bit words in place to the GE's swizzled layout (blocks of
// 16 bytes by 8 rows). Only whole groups of 8 rows are converted; rows must be a multiple of 16
// bytes, and `scratch` must hold one group (32 x rowWords bytes).
void qmxTextureSwizzle(void* rows, int height, int rowWords, void* scratch);
void qmxTextureSwizzleStack(void* rows, int height, int rowWords);
