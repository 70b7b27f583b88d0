// The 2D layer's sprite calls of a test's screen, recorded through the linker's wrapping of
// `v2dBase::DrawSpriteAt` and `v2dBase::FillRect` (the executable links with both wrapped).
#pragma once

#include <vector>

namespace menu_record {

struct Sprite {
  float rect[4];
  int source[4];  // left, top, width, height in texels
  int texture;
  float colour[4];
};
extern std::vector<Sprite> gSprites;
extern int gFills;  // rectangles filled below the full-screen ones

}  // namespace menu_record
