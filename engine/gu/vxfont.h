// Text through a glyph cache: a 256 x 256 texture of 4-bit texels holding recently drawn glyphs in
// fixed-size cells, reused least recently used first. The picture font copies glyphs from the
// built-in 16 x 16 Shift-JIS bitmap font; the system font renders them with the platform's font
// library. Character codes are Shift-JIS (1..254 single bytes, larger values lead << 8 | trail).
#pragma once

#include <cstdint>

#include "platform/system/font.h"

struct vlibGlyphDraw {
  std::uint32_t colour;
  std::int16_t x, y, z;
  std::int16_t width, height;  // on-screen size of a full cell
  std::uint16_t cell;          // a cell index, or a character code for DrawCode
};

// The built-in font's blob (header, index map, 128-byte bitmaps), supplied with the engine.
extern const std::uint8_t vlibBuiltinFont[];
extern const std::uint32_t vlibBuiltinFontSize;

// Single-byte codes 32..126 become their full-width characters; 0, 0xFFFF and double-byte codes
// stay; other codes below 255 give 0xFFFF, or the full-width space in a lenient build.
std::uint16_t vlibAsciiToSjis(std::uint32_t code);
// The built-in font's index of a code: 0 for 0, 0xFFFF and codes outside Shift-JIS's rows; a
// lenient build converts single bytes first and indexes every code without those tests.
std::uint16_t vlibSjisGlyphIndex(std::uint32_t code);
// Whether this deliverable's text conversions are the lenient ones. The engine answers false; the
// deliverables that build them define their own answering true.
bool vlibTextLenientCodes();

namespace vx::gu::d2 {

struct GlyphCell {
  std::int16_t x, y;
  std::uint16_t code;
  std::int16_t offsetX, offsetY;
  std::int16_t width, height;
  std::uint8_t ready;
};

class Font {
 public:
  static constexpr int kTextureSide = 256;
  static constexpr int kTextureBytes = kTextureSide * kTextureSide / 2;
  static constexpr int kRowBytes = kTextureSide / 2;

  Font();
  virtual ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  virtual int GetGlyph(std::uint32_t code) = 0;

  void SetCellSize(int width, int height);
  int CacheGlyph(std::uint32_t code) { return GetGlyph(code & 0xFFFF); }
  void BeginDraw();
  void DrawGlyph(const vlibGlyphDraw& record);
  void DrawCode(const vlibGlyphDraw& record);
  void DrawBox(const vlibGlyphDraw& record);
  void EndDraw() {}
  int CellCount() const { return columns * rows; }

  std::uint16_t cellWidth = 0, cellHeight = 0;
  std::int32_t columns = 0, rows = 0;
  std::uint8_t* texture = nullptr;
  GlyphCell* cells = nullptr;
  std::int32_t* order = nullptr;

 protected:
  // The cache position of `code` (promoted to the front when found beyond `limit`); the least
  // recently used cell when absent. -1 when the font has no cells.
  int Lookup(std::uint16_t code, int limit);
};

class PictureFont : public Font {
 public:
  explicit PictureFont(std::uint32_t source = 0);
  int GetGlyph(std::uint32_t code) override;

  std::uint32_t source;
};

class PspSystemFont : public Font {
 public:
  PspSystemFont();
  ~PspSystemFont() override;
  int GetGlyph(std::uint32_t code) override;

  SceFontHandle handle = nullptr;
};

}  // namespace vx::gu::d2

void* vlibFontAlloc(void* user, SceUInt32 size);
void vlibFontFree(void* user, void* pointer);
