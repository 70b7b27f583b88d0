// The 2D layer's sprite calls of a test's screen, recorded through the linker's wrapping of
// `v2dBase::DrawSpriteAt`, `v2dBase::DrawSpriteScaled` and `v2dBase::FillRect` (the executable
// links with the three wrapped).
#pragma once

#include <vector>

#include "games/krakel/menu/menu_sheets.h"

namespace menu_record {

struct Sprite {
  float rect[4];
  int source[4];  // left, top, width, height in texels
  int texture;
  float colour[4];
};
extern std::vector<Sprite> gSprites;
extern int gFills;  // rectangles filled below the full-screen ones

// The recorded sprites of texture `texture` whose top is at y, left to right: a line of glyphs.
std::vector<Sprite> SpritesInLine(int texture, float y);

// How often the piece of texture `texture` was drawn at (x, y) in w x h pixels (its own size when
// 0).
int DrawnPiece(int texture, const SheetPiece& from, float x, float y, float w = 0, float h = 0);

// The cells drawn of a nine-cell frame filling (x, y, w, h) with corners of c pixels, cell k (left
// to right, top to bottom) cut at piece(k) of texture `texture`.
template <typename Piece>
int NineCellsDrawn(int texture, Piece piece, float c, float x, float y, float w, float h) {
  const float left[3] = {x, x + c, x + w - c}, top[3] = {y, y + c, y + h - c};
  const float width[3] = {c, w - 2 * c, c}, height[3] = {c, h - 2 * c, c};
  int n = 0;
  for (int cell = 0; cell < 9; ++cell)
    n += DrawnPiece(texture, piece(cell), left[cell % 3], top[cell / 3], width[cell % 3], height[cell / 3]);
  return n;
}

}  // namespace menu_record
