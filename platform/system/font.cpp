#include "platform/system/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <unistd.h>

#include "platform/kernel/asan.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

// The library and each open font live in memory from the caller's allocation callback; the
// FreeType objects they hold live on the host.
struct SceFontLib {
  uint32_t magic;
  SceFontNewLibParams params;
  FT_Library freetype;
  SceUInt32 openFonts;
  SceFontObject* fonts;  // open fonts, linked
};

struct SceFontObject {
  uint32_t magic;
  SceFontLib* lib;
  FT_Face face;      // the gothic: metrics and every glyph it has
  FT_Face fallback;  // a Latin font for the signs the gothic lacks (™), or null
  FT_Face loaded;    // the face whose glyph slot holds the last loaded character
  SceFontObject* next;
};

namespace {

constexpr uint32_t kLibMagic = 0x464c4942;   // "FLIB"
constexpr uint32_t kFontMagic = 0x464f4e54;  // "FONT"
constexpr int kPixelSize = 16;               // the em of the system font, in pixels
constexpr int kResolution = 72;              // dots per inch: one point is one pixel

// The installed fonts: the Japanese gothic, wherever the font package put it.
const char* const kGothicFiles[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"};

// The console's system font has signs our gothic lacks (™): those come from this font, when present.
const char* const kFallbackFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

void setError(int* errorCode, int value) {
  if (errorCode && platform::memory::validRange(errorCode, sizeof *errorCode)) *errorCode = value;
}

// A handle may name memory its owner has freed since: in a sanitizer build that memory is
// poisoned and holds no library or font.
template <typename T>
bool readable(const T* p) {
  return p && platform::memory::validRange(p, sizeof *p) && !platform::asan::poisoned(p, sizeof *p);
}

bool validLib(SceFontLibHandle lib) { return readable(lib) && lib->magic == kLibMagic; }

bool validFont(SceFontHandle font) { return readable(font) && font->magic == kFontMagic && validLib(font->lib); }

float pixels(long v26_6) { return float(v26_6) / 64.0f; }

SceFontStyle installedStyle() {
  SceFontStyle s{};
  s.hSize = s.vSize = float(kPixelSize);
  s.hResolution = s.vResolution = float(kResolution);
  s.weight = 1.0f;
  s.family = SCE_FONT_FAMILY_SANS_SERIF;
  s.style = SCE_FONT_STYLE_REGULAR;
  s.language = SCE_FONT_LANGUAGE_JAPANESE;
  std::strcpy(s.name, "IPAGothic");
  std::strcpy(s.fileName, "ipag.ttf");
  return s;
}

FT_Face openFace(FT_Library freetype, const char* file) {
  FT_Face face = nullptr;
  if (!file || FT_New_Face(freetype, file, 0, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) == 0) return face;
  FT_Done_Face(face);
  return nullptr;
}

// Loads a character's glyph into font->loaded's slot, rendered as 8-bit coverage when asked; a
// character the gothic lacks comes from the fallback font if that has it.
bool loadChar(SceFontHandle font, unsigned code, bool render) {
  FT_Int32 flags = FT_LOAD_DEFAULT | (render ? FT_LOAD_RENDER : 0);
  font->loaded = font->face;
  if (font->fallback && FT_Get_Char_Index(font->face, code) == 0 && FT_Get_Char_Index(font->fallback, code) != 0)
    font->loaded = font->fallback;
  if (FT_Load_Char(font->loaded, code, flags) != 0) return false;
  const FT_Bitmap& b = font->loaded->glyph->bitmap;
  return !render || b.pixel_mode == FT_PIXEL_MODE_GRAY;
}

void closeFont(SceFontHandle font) {
  SceFontLib* lib = font->lib;
  for (SceFontObject** p = &lib->fonts; *p; p = &(*p)->next) {
    if (*p == font) {
      *p = font->next;
      break;
    }
  }
  --lib->openFonts;
  FT_Done_Face(font->face);
  if (font->fallback) FT_Done_Face(font->fallback);
  font->magic = 0;
  lib->params.freeFunc(lib->params.userData, font);
}

// Puts one coverage value (0..255) into the image at (x, y), keeping the larger of the old and
// the new value so that glyphs whose boxes touch do not erase each other.
void plot(const SceFontGlyphImage& image, uint8_t* base, int x, int y, uint8_t coverage) {
  uint8_t* line = base + size_t(y) * image.bytesPerLine;
  if (image.pixelFormat == SCE_FONT_PIXELFORMAT_8) {
    line[x] = std::max(line[x], coverage);
    return;
  }
  uint8_t v = uint8_t((coverage * 15 + 127) / 255);
  bool high = (x & 1) == (image.pixelFormat == SCE_FONT_PIXELFORMAT_4 ? 1 : 0);
  uint8_t& byte = line[x / 2];
  uint8_t old = high ? byte >> 4 : byte & 15;
  if (v <= old) return;
  byte = high ? uint8_t((byte & 0x0F) | v << 4) : uint8_t((byte & 0xF0) | v);
}

int drawGlyph(SceFontHandle font, unsigned code, SceFontGlyphImage* image, int clipX, int clipY, int clipW,
              int clipH) {
  platform::kernel::checkpoint();
  if (!validFont(font) || !platform::memory::validRange(image, sizeof *image)) return SCE_FONT_ERROR_ARG;
  const SceFontGlyphImage& im = *image;
  if (im.pixelFormat > SCE_FONT_PIXELFORMAT_8) return SCE_FONT_ERROR_ARG;
  int bitsPerPixel = im.pixelFormat == SCE_FONT_PIXELFORMAT_8 ? 8 : 4;
  if (size_t(im.bytesPerLine) * 8 < size_t(im.bufWidth) * bitsPerPixel) return SCE_FONT_ERROR_ARG;
  uint8_t* base = static_cast<uint8_t*>(im.buffer.get());
  if (!platform::memory::validRange(base, size_t(im.bytesPerLine) * im.bufHeight)) return SCE_FONT_ERROR_ARG;
  if (!loadChar(font, code, true)) return 0;  // nothing to draw
  const FT_Bitmap& b = font->loaded->glyph->bitmap;
  int left = (im.xPos64 + 32) >> 6, top = (im.yPos64 + 32) >> 6;
  int x0 = std::max({0, clipX, left}), y0 = std::max({0, clipY, top});
  int x1 = int(std::min<int64_t>({im.bufWidth, int64_t(clipX) + clipW, int64_t(left) + b.width}));
  int y1 = int(std::min<int64_t>({im.bufHeight, int64_t(clipY) + clipH, int64_t(top) + b.rows}));
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = b.buffer + (y - top) * b.pitch;
    for (int x = x0; x < x1; ++x) {
      if (uint8_t c = row[x - left]) plot(im, base, x, y, c);
    }
  }
  return 0;
}

}  // namespace

SceFontLibHandle sceFontNewLib(SceFontNewLibParams* params, int* errorCode) {
  platform::kernel::checkpoint();
  if (!params || !platform::memory::validRange(params, sizeof *params) || !params->allocFunc || !params->freeFunc ||
      params->numFonts == 0) {
    setError(errorCode, SCE_FONT_ERROR_ARG);
    return nullptr;
  }
  void* memory = params->allocFunc(params->userData, sizeof(SceFontLib));
  if (!memory) {
    setError(errorCode, SCE_FONT_ERROR_NOMEMORY);
    return nullptr;
  }
  SceFontLib* lib = new (memory) SceFontLib{kLibMagic, *params, nullptr, 0, nullptr};
  if (FT_Init_FreeType(&lib->freetype) != 0) {
    lib->magic = 0;
    params->freeFunc(params->userData, memory);
    setError(errorCode, SCE_FONT_ERROR_NOMEMORY);
    return nullptr;
  }
  setError(errorCode, 0);
  return lib;
}

int sceFontDoneLib(SceFontLibHandle lib) {
  platform::kernel::checkpoint();
  if (!validLib(lib)) return SCE_FONT_ERROR_LIBID;
  while (lib->fonts) closeFont(lib->fonts);
  FT_Done_FreeType(lib->freetype);
  lib->magic = 0;
  lib->params.freeFunc(lib->params.userData, lib);
  return 0;
}

int sceFontGetNumFontList(SceFontLibHandle lib, int* errorCode) {
  platform::kernel::checkpoint();
  if (!validLib(lib)) return setError(errorCode, SCE_FONT_ERROR_LIBID), SCE_FONT_ERROR_LIBID;
  setError(errorCode, 0);
  return 1;
}

int sceFontFindOptimumFont(SceFontLibHandle lib, SceFontStyle* style, int* errorCode) {
  platform::kernel::checkpoint();
  if (!validLib(lib)) return setError(errorCode, SCE_FONT_ERROR_LIBID), SCE_FONT_ERROR_LIBID;
  if (!style || !platform::memory::validRange(style, sizeof *style))
    return setError(errorCode, SCE_FONT_ERROR_ARG), SCE_FONT_ERROR_ARG;
  // One font is installed; it carries Japanese and Latin, so it is the best match of every style.
  setError(errorCode, 0);
  return 0;
}

SceFontHandle sceFontOpen(SceFontLibHandle lib, int index, int mode, int* errorCode) {
  platform::kernel::checkpoint();
  (void)mode;  // where the font file is read from: the host file either way
  if (!validLib(lib)) return setError(errorCode, SCE_FONT_ERROR_LIBID), nullptr;
  if (index != 0) return setError(errorCode, SCE_FONT_ERROR_ARG), nullptr;
  if (lib->openFonts >= lib->params.numFonts) return setError(errorCode, SCE_FONT_ERROR_TOOMANYOPENED), nullptr;
  void* memory = lib->params.allocFunc(lib->params.userData, sizeof(SceFontObject));
  if (!memory) return setError(errorCode, SCE_FONT_ERROR_NOMEMORY), nullptr;
  FT_Face face = openFace(lib->freetype, platform::system::systemFontFile());
  if (!face) {
    lib->params.freeFunc(lib->params.userData, memory);
    return setError(errorCode, SCE_FONT_ERROR_FILEOPEN), nullptr;
  }
  SceFontObject* font = new (memory)
      SceFontObject{kFontMagic, lib, face, openFace(lib->freetype, platform::system::fallbackFontFile()), face, lib->fonts};
  lib->fonts = font;
  ++lib->openFonts;
  setError(errorCode, 0);
  return font;
}

int sceFontClose(SceFontHandle font) {
  platform::kernel::checkpoint();
  if (!validFont(font)) return SCE_FONT_ERROR_ARG;
  closeFont(font);
  return 0;
}

int sceFontGetFontInfo(SceFontHandle font, SceFontInfo* info) {
  platform::kernel::checkpoint();
  if (!validFont(font) || !platform::memory::validRange(info, sizeof *info)) return SCE_FONT_ERROR_ARG;
  FT_Face f = font->face;
  const FT_Size_Metrics& m = f->size->metrics;
  // The font's bounding box, scaled to the size in 26.6.
  long xMin = FT_MulFix(f->bbox.xMin, m.x_scale), xMax = FT_MulFix(f->bbox.xMax, m.x_scale);
  long yMin = FT_MulFix(f->bbox.yMin, m.y_scale), yMax = FT_MulFix(f->bbox.yMax, m.y_scale);
  SceFontInfo out{};
  out.maxGlyphWidthI = int(xMax - xMin);
  out.maxGlyphHeightI = int(yMax - yMin);
  out.maxGlyphAscenderI = int(yMax);
  out.maxGlyphDescenderI = int(yMin);
  out.maxGlyphLeftXI = int(xMin);
  out.maxGlyphBaseYI = int(yMax);
  out.minGlyphCenterXI = int((xMin + xMax) / 2);
  out.maxGlyphTopYI = int(yMax);
  out.maxGlyphAdvanceXI = int(m.max_advance);
  out.maxGlyphAdvanceYI = int(m.height);
  const int* fixed = &out.maxGlyphWidthI;
  float* real = &out.maxGlyphWidthF;
  for (int i = 0; i < 10; ++i) real[i] = pixels(fixed[i]);
  out.maxGlyphWidth = uint16_t(std::ceil(out.maxGlyphWidthF));
  out.maxGlyphHeight = uint16_t(std::ceil(out.maxGlyphHeightF));
  out.charMapLength = SceUInt32(f->num_glyphs);
  out.fontStyle = installedStyle();
  out.bpp = 4;
  *info = out;
  return 0;
}

int sceFontGetCharInfo(SceFontHandle font, unsigned code, SceFontCharInfo* info) {
  platform::kernel::checkpoint();
  if (!validFont(font) || !platform::memory::validRange(info, sizeof *info)) return SCE_FONT_ERROR_ARG;
  SceFontCharInfo out{};
  if (loadChar(font, code, true)) {
    const FT_GlyphSlot g = font->loaded->glyph;
    out.bitmapWidth = g->bitmap.width;
    out.bitmapHeight = g->bitmap.rows;
    out.bitmapLeft = g->bitmap_left;
    out.bitmapTop = g->bitmap_top;
    out.width = int(g->metrics.width);
    out.height = int(g->metrics.height);
    out.ascender = int(g->metrics.horiBearingY);
    out.descender = int(g->metrics.horiBearingY - g->metrics.height);
    out.horizontalBearingX = int(g->metrics.horiBearingX);
    out.horizontalBearingY = int(g->metrics.horiBearingY);
    out.verticalBearingX = int(g->metrics.vertBearingX);
    out.verticalBearingY = int(g->metrics.vertBearingY);
    out.horizontalAdvance = int(g->metrics.horiAdvance);
    out.verticalAdvance = int(g->metrics.vertAdvance);
  }
  *info = out;
  return 0;
}

int sceFontGetCharGlyphImage(SceFontHandle font, unsigned code, SceFontGlyphImage* image) {
  return drawGlyph(font, code, image, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
}

int sceFontGetCharGlyphImage_Clip(SceFontHandle font, unsigned code, SceFontGlyphImage* image, int clipX, int clipY,
                                  int clipWidth, int clipHeight) {
  return drawGlyph(font, code, image, clipX, clipY, clipWidth, clipHeight);
}

namespace platform::system {

const char* systemFontFile() {
  for (const char* file : kGothicFiles) {
    if (access(file, R_OK) == 0) return file;
  }
  return kGothicFiles[0];
}

const char* fallbackFontFile() {
  for (const char* file : kFallbackFiles) {
    if (access(file, R_OK) == 0) return file;
  }
  return nullptr;
}

}  // namespace platform::system
