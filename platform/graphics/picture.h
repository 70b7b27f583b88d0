// The picture library: reads a picture from memory (GIM, TIM2, BMP or TGA, told apart by their first
// bytes), keeps its images and palettes in memory the GE can read, and writes the GE texture state
// that selects it into the open display list.
//
// Pictures are outside data: every size, count and offset is checked before use, and a damaged
// picture is refused with an error code; nothing is read outside the bytes given.
//
// Every image is kept in a GE pixel format with rows of a whole number of 16 bytes: GIM images as
// they are stored (their formats are the GE's), TIM2 16-bit, 32-bit and indexed images likewise
// (24-bit pixels become 32-bit, the TIM2 alpha scale 0..128 becomes 0..255, palettes in linear
// order), BMP and TGA pictures as 32-bit colour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sce {
// Picture kinds, from the first bytes.
constexpr int kPictureGim = 1;   // "MIG."
constexpr int kPictureTim2 = 2;  // "TIM2"
constexpr int kPictureBmp = 3;   // "BM"
constexpr int kPictureTga = 4;   // anything else
// Results of sceGimPictureLoad.
constexpr int kPictureErrorArgument = static_cast<int>(0x80010001);
constexpr int kPictureErrorFormat = static_cast<int>(0x80010002);   // damaged or unsupported picture
constexpr int kPictureErrorMemory = static_cast<int>(0x80010003);   // a memory hook gave nothing
// Largest width or height of a picture the library keeps.
constexpr int kPictureMaxSide = 1024;
}  // namespace sce

// One image or palette: every frame and mip level, each at its own address.
struct SceGimImage {
  int format;       // GE pixel format (sce::kGuPsm5650 .. kGuPsmT32)
  int order;        // 0 linear, 1 swizzled (the GE's swizzled texture layout)
  int width, height;  // level 0, in pixels (palettes: entries x 1)
  int bpp;          // bits per pixel
  int pitchAlign;   // bytes each row is rounded up to
  int levelType;    // 0 one level, 1 levels halve from one to the next
  int levels;       // 1 to 8
  int frames;       // at least 1
  void** address;   // frames x levels: address[frame * levels + level]
  int* bufferWidth; // per level: pixels per row
};

// A GIM frame sequence: which image and palette frame show, and for how long (in 1/60 s).
struct SceGimSequenceEntry {
  uint16_t imageFrame, paletteFrame;
  uint32_t duration;
};
struct SceGimSequence {
  int count;
  int blend;  // 1: the GE blends each frame with the next (texture levels 0 and 1)
  SceGimSequenceEntry* entries;
};

struct SceGimPicture {
  int kind;                // sce::kPictureGim .. kPictureTga; 0 when empty
  SceGimImage* image;      // null when empty
  SceGimImage* palette;    // null without a palette
  int levelMode;           // 0: one level and one frame; otherwise levels or frames are used
  int frameBlend;          // 1 to blend the current and next frame (from the sequence)
  int bufferWidth;         // level 0 buffer width in pixels
  int clutBlocks;          // 32-byte blocks of one palette frame
  int imageFrame, nextImageFrame;
  int paletteFrame, nextPaletteFrame;
  int clutShift, clutMask, clutStart;
  SceGimSequence* sequence;  // null without one: the first frame shows
  int position;              // entry of the sequence showing
  float time;                // 1/60 s spent in that entry
};

// Memory hooks: one pair for the picture objects and their records, one pair for the pixel and
// palette data the GE reads (16-byte aligned, inside the console's memory). Null restores the
// default (the user partition for both).
using SceGimAlloc = void* (*)(unsigned int size);
using SceGimFree = void (*)(void* p);
void sceGimPictureSetMemoryHooks(SceGimAlloc alloc, SceGimFree free);
void sceGimPictureSetTextureMemoryHooks(SceGimAlloc alignedAlloc, SceGimFree alignedFree);

// An empty picture; null when the hook gives no memory.
SceGimPicture* sceGimPictureCreate();
// Reads a picture from memory, replacing what the picture held; the bytes are copied. 0, or an
// sce::kPictureError code (the picture is then empty).
int sceGimPictureLoad(SceGimPicture* picture, const void* data, size_t size);
// Frees the images and palettes; the picture stays, empty.
void sceGimPictureRelease(SceGimPicture* picture);
// Frees the picture and what it holds.
void sceGimPictureDelete(SceGimPicture* picture);
// Writes the texture state of the picture's current frame (texture mode, every level, and the
// palette) into the open display list. Nothing for an empty picture.
void sceGimPictureSetTexture(const SceGimPicture* picture);
// Moves the picture's frame sequence on by `seconds` (looping); nothing without a sequence.
void sceGimPictureAdvance(SceGimPicture* picture, float seconds);
// The kind the first bytes name (sce::kPictureGim .. kPictureTga), 0 for fewer than 4 bytes.
int sceGimPictureKind(const void* data, size_t size);
