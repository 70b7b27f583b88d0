// Integer points and rectangles of the table games' 2D layout, in screen or texture pixels.
#pragma once

struct IPoint {
  int x = 0;  // pixels (also a width)
  int y = 0;  // pixels (also a height)

  IPoint& Offset(int dx, int dy);
  // Scales both by p percent (truncating toward zero) when p > 0; otherwise unchanged.
  IPoint& ScalePercent(int p);
  IPoint& Copy(const IPoint& other);
};

struct IRect {
  int x = 0, y = 0;           // pixels
  int width = 0, height = 0;  // pixels

  IRect& Set(const IPoint& position, const IPoint& size);
  IRect& Copy(const IRect& other);
  IPoint GetSize() const { return {width, height}; }
  bool IsZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
  // The smallest rectangle holding both.
  static IRect Union(const IRect& a, const IRect& b);
  bool operator==(const IRect&) const = default;
};
