// The untextured box drawable: filled rectangles, frames and one-pixel lines in its colour, each
// drawn as filled rectangles of positive size. Sizes in pixels; a negative size extends the
// rectangle to the left of x or above y.
#pragma once

#include "table/engine/draw/drawable.h"

class RectSprite : public Drawable {
 public:
  RectSprite();
  // The drawable's reset with texturing off.
  void ResetState() override;

  void FillRect(int x, int y, int width, int height);
  void FillRect(const IRect& r) { FillRect(r.x, r.y, r.width, r.height); }
  // A frame `thickness` pixels wide inside the rectangle.
  void DrawFrame(int x, int y, int width, int height, int thickness);
  void DrawFrame(const IRect& r, int thickness) { DrawFrame(r.x, r.y, r.width, r.height, thickness); }
  void DrawHLine(int x, int y, int width) { FillRect(x, y, width, 1); }
  void DrawVLine(int x, int y, int height) { FillRect(x, y, 1, height); }
};
