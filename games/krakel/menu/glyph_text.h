// The room screens' texts drawn glyph by glyph from the name font picture (menu texture 6,
// "kra_font"), which holds every character a player's name can have: the names of hosts and
// members, and the screens' own full-width words and digits.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
}  // namespace vlib::graphics

constexpr int kRoomFontTexture = 6;  // menu texture number

// The glyph of a double-byte Shift-JIS character in the name font picture, -1 for none (the
// full-width space, characters no name can have).
int RoomGlyphOf(std::uint8_t lead, std::uint8_t trail);

// Draws `sjis` (at most `maxChars` characters, ended by its terminator) 16 pixels square with a
// 16-pixel advance from (x, y) in white at `alpha`; a character without a glyph, or a single byte,
// leaves its place empty. Nothing is drawn where the picture did not load.
void RoomGlyphText(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, const char* sjis, float x, float y,
                   int maxChars, float alpha = 1.0f);
