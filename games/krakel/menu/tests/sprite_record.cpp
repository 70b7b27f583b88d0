// The recorder of sprite_record.h: each call is kept, then drawn as it would have been.
#include "games/krakel/menu/tests/sprite_record.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"

namespace menu_record {

// Calls to the three wrapped 2D functions land in the __wrap_ functions here, which record them
// and then pass the same arguments on to the __real_ ones, so the screen is still drawn. Sprites
// go to gSprites in call order and fills are merely counted in gFills; SpritesInLine and
// DrawnPiece search that record afterwards without changing it. Nothing here empties the two
// globals, so records pile up over frames and tests until the recorder's user clears them.
std::vector<Sprite> gSprites;
int gFills = 0;

// The top edge is compared exactly, so y must be the very float the screen passed. Sprites with
// the same left edge come out in no fixed order, as std::sort is not stable.
std::vector<Sprite> SpritesInLine(int texture, float y) {
  std::vector<Sprite> out;
  for (const Sprite& s : gSprites)
    if (s.texture == texture && s.rect[1] == y) out.push_back(s);
  std::sort(out.begin(), out.end(), [](const Sprite& a, const Sprite& b) { return a.rect[0] < b.rect[0]; });
  return out;
}

int DrawnPiece(int texture, const SheetPiece& from, float x, float y, float w, float h) {
  // Each size falls back on its own: a 16 x 8 piece asked for with w 0 and h 20 is looked for at
  // 16 x 20.
  w = w > 0 ? w : float(from.w), h = h > 0 ? h : float(from.h);
  return int(std::count_if(gSprites.begin(), gSprites.end(), [&](const Sprite& s) {
    // Colour takes no part in the match, so a piece drawn fully transparent counts too.
    return s.texture == texture && s.source[0] == from.x && s.source[1] == from.y && s.source[2] == from.w &&
           s.source[3] == from.h && s.rect[0] == x && s.rect[1] == y && s.rect[2] == w && s.rect[3] == h;
  }));
}

}  // namespace menu_record

using vlib::graphics::v2dBase;

// The mangled name encodes the namespace, method and parameter types, so a changed signature needs
// new names here and in the link options. The object comes as an explicit first parameter.
extern "C" void __real__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(v2dBase*, const float*, const float*, int,
                                                                         const float*, int);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(v2dBase* self, const float* rect,
                                                                         const float* source, int texture,
                                                                         const float* colour, int order) {
  // The source arrives as two corners and is kept as left, top, width and height, to compare with
  // a SheetPiece: 16, 32, 48, 40 becomes 16, 32, 32, 8. A null colour is kept as opaque white.
  menu_record::gSprites.push_back(
      {{rect[0], rect[1], rect[2], rect[3]},
       {int(source[0]), int(source[1]), int(source[2] - source[0]), int(source[3] - source[1])},
       texture,
       {colour ? colour[0] : 1.0f, colour ? colour[1] : 1.0f, colour ? colour[2] : 1.0f, colour ? colour[3] : 1.0f}});
  __real__ZN4vlib8graphics7v2dBase12DrawSpriteAtEPKfS3_iS3_i(self, rect, source, texture, colour, order);
}
extern "C" void __real__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(v2dBase*, const float*, int, float, float, float,
                                                                 float);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(v2dBase* self, const float* colour, int order,
                                                                 float x, float y, float w, float h) {
  // The width alone decides: a 480 x 20 band is not counted, a 479 wide one is.
  if (w < 480.0f) ++menu_record::gFills;
  __real__ZN4vlib8graphics7v2dBase8FillRectEPKfiffff(self, colour, order, x, y, w, h);
}
extern "C" void __real__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase*, const float*, const float*,
                                                                               int, const float*, int, float, float);
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(v2dBase* self, const float* rect,
                                                                               const float* corners, int texture,
                                                                               const float* colour, int order,
                                                                               float scale, float angle) {
  // Scale and angle are not kept, so an enlarged or turned sprite is found by the rectangle passed
  // in.
  menu_record::gSprites.push_back(
      {{rect[0], rect[1], rect[2], rect[3]},
       {int(corners[0]), int(corners[1]), int(corners[2] - corners[0]), int(corners[3] - corners[1])},
       texture,
       {colour ? colour[0] : 1.0f, colour ? colour[1] : 1.0f, colour ? colour[2] : 1.0f, colour ? colour[3] : 1.0f}});
  __real__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(self, rect, corners, texture, colour, order, scale,
                                                                   angle);
}
