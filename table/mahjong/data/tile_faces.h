// The printed faces of the tiles: numerals over 萬 for characters, dot patterns for circles,
// sticks for bamboo, the four wind kanji, the blank white dragon, 發 in green and 中 in red; a
// red five is printed in red and framed in red. Faces are drawn upright at any size and turned
// for the seat they are seen from.
#pragma once

#include <cstdint>

#include "table/engine/draw/point_rect.h"
#include "tools/pictures/canvas.h"

namespace mahjong_members {

// Colours (0xAABBGGRR, as the pictures store them): face ground, ink per suit (man, pin, sou,
// honours), the red-five frame and the backs of tile sets 0 and 1.
constexpr uint32_t kFace = tools::pictures::Rgba(250, 246, 230);
constexpr uint32_t kSuitInk[4] = {tools::pictures::Rgba(200, 30, 30), tools::pictures::Rgba(30, 60, 200),
                                  tools::pictures::Rgba(20, 140, 40), tools::pictures::Rgba(30, 30, 30)};
constexpr uint32_t kRedFrame = tools::pictures::Rgba(255, 0, 0);
constexpr uint32_t kBacks[2] = {tools::pictures::Rgba(230, 140, 30), tools::pictures::Rgba(40, 110, 220)};

// The face of tile kind 0-33 (red: the red five), upright, width x height pixels.
tools::pictures::Canvas UprightFace(int kind, bool red, int width, int height);

// Paints the face into a sheet's cell, turned for facing 0-3: 0 upright, 1 its top to the left
// (seen from the right-hand seat), 2 upside down, 3 its top to the right.
void PaintFace(tools::pictures::Canvas& sheet, const IRect& cell, int kind, bool red, int facing);

}  // namespace mahjong_members
