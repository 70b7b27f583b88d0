// The room screens' glyph texts; see room_text.h.
#include "games/krakel/room/room_text.h"

#include <map>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/name_table.h"

namespace {

constexpr float kAdvance = 16.0f;  // pixels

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

}  // namespace

int RoomGlyphOf(std::uint8_t lead, std::uint8_t trail) {
  const auto at = Glyphs().find(std::uint16_t(lead << 8 | trail));
  return at == Glyphs().end() ? -1 : at->second;
}

void RoomGlyphText(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, const char* sjis, float x, float y,
                   int maxChars, float alpha) {
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  const auto* text = reinterpret_cast<const std::uint8_t*>(sjis);
  for (int n = 0; text != nullptr && *text != 0 && n < maxChars; ++n, x += kAdvance) {
    // A lead byte before the terminator is a character of its own.
    const bool pair = IsLead(text[0]) && text[1] != 0;
    const int glyph = pair ? RoomGlyphOf(text[0], text[1]) : -1;
    text += pair ? 2 : 1;
    if (glyph < 0) continue;
    const SheetPiece from = {1 + kNameGlyphPitch * (glyph % kNameGlyphsPerRow), 1 + kNameGlyphPitch * (glyph / kNameGlyphsPerRow),
                             kNameGlyphSize, kNameGlyphSize};
    MenuPicture(layer, textureIds, kRoomFontTexture, from, x, y, kAdvance, kAdvance, colour);
  }
}
