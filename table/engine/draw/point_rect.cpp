// Integer points and rectangles.
#include "table/engine/draw/point_rect.h"

#include <algorithm>

// The point and rectangle setters change the object in place and return it, so that calls can be
// chained.
IPoint& IPoint::Offset(int dx, int dy) {
  x += dx;
  y += dy;
  return *this;
}

IPoint& IPoint::ScalePercent(int p) {
  if (p > 0) {
    x = x * p / 100;
    y = y * p / 100;
  }
  return *this;
}

IPoint& IPoint::Copy(const IPoint& other) { return *this = other; }

IRect& IRect::Set(const IPoint& position, const IPoint& size) {
  x = position.x, y = position.y, width = size.x, height = size.y;
  return *this;
}

IRect& IRect::Copy(const IRect& other) { return *this = other; }

IRect IRect::Union(const IRect& a, const IRect& b) {
  // An all-zero rectangle is not skipped but counts as the point (0, 0): with {10, 10, 5, 5} it
  // gives {0, 0, 15, 15}.
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}
