// Texts in the name font's glyphs; see glyph_text.h.
#include "games/krakel/menu/glyph_text.h"

#include <map>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/name_table.h"

namespace {

const std::map<std::uint16_t, int>& Glyphs() {
  static const std::map<std::uint16_t, int> glyphs = [] {
    std::map<std::uint16_t, int> out;
    const NameGlyphs& table = NameGlyphTable();
    for (int i = 0; i < kNameGlyphCount; ++i) {
      const NameCell& c = table.cell[i];
      const char* code = c.page >= 0 ? NameCellCode(c.page, c.row, c.col) : nullptr;
      if (code != nullptr) out.emplace(std::uint16_t(std::uint8_t(code[0]) << 8 | std::uint8_t(code[1])), i);
    }
    return out;
  }();
  return glyphs;
}

// Lead bytes of double-byte Shift-JIS characters.
bool IsLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The glyph of the character at `text`. The customization's copy of the font also draws the
// circled digits, and single-byte letters as their full-width forms.
int GlyphOf(const std::uint8_t* text, bool pair, int texture) {
  const bool customization = texture != kRoomFontTexture;
  if (!pair) return customization && text[0] >= 'A' && text[0] <= 'Z' ? RoomGlyphOf(0x82, std::uint8_t(0x60 + text[0] - 'A')) : -1;
  const int glyph = RoomGlyphOf(text[0], text[1]);
  return glyph < 0 && customization ? CircledGlyphOf(text[0], text[1]) : glyph;
}

}  // namespace

int RoomGlyphOf(std::uint8_t lead, std::uint8_t trail) {
  const auto at = Glyphs().find(std::uint16_t(lead << 8 | trail));
  return at == Glyphs().end() ? -1 : at->second;
}

int CircledGlyphOf(std::uint8_t lead, std::uint8_t trail) {
  return lead == 0x87 && trail >= 0x40 && trail <= 0x49 ? kNameGlyphCircled + (trail - 0x40) : -1;
}

void RoomGlyphText(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, const char* sjis, float x, float y,
                   int maxChars, float alpha, int texture, float size, float advance) {
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  const float step = advance > 0.0f ? advance : size;
  const auto* text = reinterpret_cast<const std::uint8_t*>(sjis);
  for (int n = 0; text != nullptr && *text != 0 && n < maxChars; ++n, x += step) {
    // A lead byte before the terminator is a character of its own.
    const bool pair = IsLead(text[0]) && text[1] != 0;
    const int glyph = GlyphOf(text, pair, texture);
    text += pair ? 2 : 1;
    if (glyph < 0) continue;
    const SheetPiece from = {1 + kNameGlyphPitch * (glyph % kNameGlyphsPerRow), 1 + kNameGlyphPitch * (glyph / kNameGlyphsPerRow),
                             kNameGlyphSize, kNameGlyphSize};
    MenuPicture(layer, textureIds, texture, from, x, y, size, size, colour);
  }
}
