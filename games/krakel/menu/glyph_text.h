// Texts drawn glyph by glyph from the name font picture (menu texture 6, "kra_font"), which holds
// every character a player's name can have: the room screens' names of hosts and members and
// their own full-width words and digits, and the customization's part names. The customization's
// copy of the font (texture 14) also holds the circled digits, which stand for the pictures of
// special parts' names, in the glyph row after the name entry's.
#pragma once

#include <cstdint>

#include "games/krakel/menu/name_table.h"

namespace vlib::graphics {
class v2dBase;
}  // namespace vlib::graphics

constexpr int kRoomFontTexture = 6;  // menu texture number

// The glyph of a double-byte Shift-JIS character in the name font picture, -1 for none (the
// full-width space, characters no name can have).
int RoomGlyphOf(std::uint8_t lead, std::uint8_t trail);
// The glyph of a circled digit ①..⑩, -1 for any other character.
constexpr int kNameGlyphCircled = kNameGlyphCount;  // the glyph of ①
int CircledGlyphOf(std::uint8_t lead, std::uint8_t trail);

// Draws `sjis` (at most `maxChars` characters, ended by its terminator) 16 pixels square with a
// 16-pixel advance from (x, y) in white at `alpha`; a character without a glyph, or a single byte,
// leaves its place empty. Nothing is drawn where the picture did not load. From texture
// `texture`, in `size` pixels square with an advance of `advance` pixels (0: as much as the size);
// from the customization's copy (any texture but 6) the circled digits and the single-byte
// capitals A-Z are drawn too.
void RoomGlyphText(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, const char* sjis, float x, float y,
                   int maxChars, float alpha = 1.0f, int texture = kRoomFontTexture, float size = 16.0f,
                   float advance = 0.0f);
