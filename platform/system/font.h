// The console's system font library over FreeType, with the Japanese gothic font from the system's
// font packages. Sizes and positions are in pixels, or in 26.6 fixed point (1/64 pixel) where the
// names end in I or 64; glyph images are coverage values (4 or 8 bits a pixel) written into the
// caller's buffer, clipped to it and to a clip rectangle.
#pragma once

#include "platform/kernel/types.h"
#include "platform/system/utility.h"

using SceFontLibHandle = struct SceFontLib*;
using SceFontHandle = struct SceFontObject*;

struct SceFontNewLibParams {
  void* userData;
  SceUInt32 numFonts;  // fonts open at the same time, at most
  void* cacheData;
  void* (*allocFunc)(void* userData, SceUInt32 size);
  void (*freeFunc)(void* userData, void* p);
  // File and error callbacks: the fonts are host files here, so these are not called.
  void* openFunc;
  void* closeFunc;
  void* readFunc;
  void* seekFunc;
  void* errorFunc;
  void* ioFinishFunc;
};

constexpr uint16_t SCE_FONT_FAMILY_SANS_SERIF = 1;
constexpr uint16_t SCE_FONT_FAMILY_SERIF = 2;
constexpr uint16_t SCE_FONT_STYLE_REGULAR = 1;
constexpr uint16_t SCE_FONT_LANGUAGE_JAPANESE = 1;
constexpr uint16_t SCE_FONT_LANGUAGE_LATIN = 2;

struct SceFontStyle {
  float hSize;  // points
  float vSize;
  float hResolution;  // dots per inch
  float vResolution;
  float weight;
  uint16_t family;
  uint16_t style;
  uint16_t styleSub;
  uint16_t language;
  uint16_t region;
  uint16_t country;
  char name[64];
  char fileName[64];
  SceUInt32 attributes;
  SceUInt32 expire;
};

struct SceFontInfo {
  // 26.6 fixed point.
  int maxGlyphWidthI;
  int maxGlyphHeightI;
  int maxGlyphAscenderI;
  int maxGlyphDescenderI;
  int maxGlyphLeftXI;
  int maxGlyphBaseYI;
  int minGlyphCenterXI;
  int maxGlyphTopYI;
  int maxGlyphAdvanceXI;
  int maxGlyphAdvanceYI;
  // The same in pixels.
  float maxGlyphWidthF;
  float maxGlyphHeightF;
  float maxGlyphAscenderF;
  float maxGlyphDescenderF;
  float maxGlyphLeftXF;
  float maxGlyphBaseYF;
  float minGlyphCenterXF;
  float maxGlyphTopYF;
  float maxGlyphAdvanceXF;
  float maxGlyphAdvanceYF;
  uint16_t maxGlyphWidth;  // whole pixels, rounded up
  uint16_t maxGlyphHeight;
  SceUInt32 charMapLength;
  SceUInt32 shadowMapLength;
  SceFontStyle fontStyle;
  uint8_t bpp;  // 4
  uint8_t reserved[3];
};

// Character information (60 bytes): the bitmap in pixels, then the outline's metrics in 26.6.
struct SceFontCharInfo {
  SceUInt32 bitmapWidth;
  SceUInt32 bitmapHeight;
  int bitmapLeft;  // from the pen position to the bitmap's left edge
  int bitmapTop;   // from the baseline up to the bitmap's top edge
  int width;
  int height;
  int ascender;
  int descender;
  int horizontalBearingX;
  int horizontalBearingY;
  int verticalBearingX;
  int verticalBearingY;
  int horizontalAdvance;
  int verticalAdvance;
  uint8_t reserved[4];
};
static_assert(sizeof(SceFontCharInfo) == 60);

constexpr SceUInt32 SCE_FONT_PIXELFORMAT_4 = 0;      // two pixels a byte, the left one in the low nibble
constexpr SceUInt32 SCE_FONT_PIXELFORMAT_4_REV = 1;  // the left one in the high nibble
constexpr SceUInt32 SCE_FONT_PIXELFORMAT_8 = 2;

struct SceFontGlyphImage {
  SceUInt32 pixelFormat;
  int xPos64;  // where the bitmap's top-left corner goes, 26.6
  int yPos64;
  uint16_t bufWidth;
  uint16_t bufHeight;
  uint16_t bytesPerLine;
  uint16_t reserved;
  SceAddr<void> buffer;
};

constexpr int SCE_FONT_ERROR_NOMEMORY = static_cast<int>(0x80460001);
constexpr int SCE_FONT_ERROR_LIBID = static_cast<int>(0x80460002);
constexpr int SCE_FONT_ERROR_ARG = static_cast<int>(0x80460003);
constexpr int SCE_FONT_ERROR_NOFILE = static_cast<int>(0x80460004);
constexpr int SCE_FONT_ERROR_FILEOPEN = static_cast<int>(0x80460005);
constexpr int SCE_FONT_ERROR_TOOMANYOPENED = static_cast<int>(0x80460009);

// The library takes its own memory, and each open font's, through the allocation callbacks.
SceFontLibHandle sceFontNewLib(SceFontNewLibParams* params, int* errorCode);
int sceFontDoneLib(SceFontLibHandle lib);  // closes the fonts still open
int sceFontGetNumFontList(SceFontLibHandle lib, int* errorCode);
// The index of the installed font closest to the style (any field 0 matches anything).
int sceFontFindOptimumFont(SceFontLibHandle lib, SceFontStyle* style, int* errorCode);
SceFontHandle sceFontOpen(SceFontLibHandle lib, int index, int mode, int* errorCode);
int sceFontClose(SceFontHandle font);
int sceFontGetFontInfo(SceFontHandle font, SceFontInfo* info);
int sceFontGetCharInfo(SceFontHandle font, unsigned charCode, SceFontCharInfo* info);
int sceFontGetCharGlyphImage(SceFontHandle font, unsigned charCode, SceFontGlyphImage* image);
int sceFontGetCharGlyphImage_Clip(SceFontHandle font, unsigned charCode, SceFontGlyphImage* image, int clipX,
                                  int clipY, int clipWidth, int clipHeight);

namespace platform::system {

// The host file of the system font (the first of its usual places that exists).
const char* systemFontFile();
// The host file of the font for the signs the system font lacks (™); null when none is installed.
const char* fallbackFontFile();

}  // namespace platform::system
