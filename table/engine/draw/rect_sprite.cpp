// The box drawable.
#include "table/engine/draw/rect_sprite.h"

#include <cstdlib>

// Boxes, frames and lines all end in FillRect, which turns negative sizes into positive ones for
// DrawSprite.
RectSprite::RectSprite() { ResetState(); }

void RectSprite::ResetState() {
  Drawable::ResetState();
  ClearFlags(kTexture);
}

void RectSprite::FillRect(int x, int y, int width, int height) {
  DrawSprite(width < 0 ? x + width : x, height < 0 ? y + height : y, std::abs(width), std::abs(height), 0, 0);
}

void RectSprite::DrawFrame(int x, int y, int width, int height, int t) {
  // The horizontal bars leave out the corners, which the vertical bars cover, so a translucent
  // colour is not blended twice there.
  FillRect(x + t, y, width - 2 * t, t);
  FillRect(x, y, t, height);
  FillRect(x + t, y + height - t, width - 2 * t, t);
  FillRect(x + width - t, y, t, height);
}
