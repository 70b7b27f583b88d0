#include "table/mahjong/data/tile_faces.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mahjong_members {

namespace {

using tools::pictures::Canvas;

constexpr uint32_t kNumeralInk = tools::pictures::Rgba(25, 25, 70);
constexpr uint32_t kStickNode = tools::pictures::Rgba(150, 210, 150);
constexpr int kGlyphPixels = 64;  // the size a glyph is rendered at before it is shrunk to its box

// A glyph rendered large, cut to its ink and shrunk into the box, keeping its proportions (a flat
// numeral stays flat): each pixel takes the ink when enough of the texels it covers are inked. Tiles are small and drawn without filtering,
// so strokes are solid ink, never half-blended.
void InkGlyph(Canvas& c, const IRect& box, uint32_t ink, const std::string& text) {
  const int width = tools::pictures::TextWidth(kGlyphPixels, text) + 8;
  Canvas big(width, kGlyphPixels * 3 / 2, 0);
  big.Text(4, 4, kGlyphPixels, tools::pictures::Rgba(255, 255, 255), text);
  int left = big.width(), right = -1, top = big.height(), bottom = -1;
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x)
      if ((big.at(x, y) >> 24) > 64) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  if (right < 0) return;
  const int inkW = right - left + 1, inkH = bottom - top + 1;
  // The fitted size: the whole box along the side that limits, in proportion along the other.
  const bool wide = inkW * box.height >= inkH * box.width;
  const int w = wide ? box.width : std::max(1, (inkW * box.height + inkH / 2) / inkH);
  const int h = wide ? std::max(1, (inkH * box.width + inkW / 2) / inkW) : box.height;
  const int ox = box.x + (box.width - w) / 2, oy = box.y + (box.height - h) / 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int u0 = left + x * inkW / w, u1 = std::max(u0 + 1, left + (x + 1) * inkW / w);
      const int v0 = top + y * inkH / h, v1 = std::max(v0 + 1, top + (y + 1) * inkH / h);
      int sum = 0;
      for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u) sum += static_cast<int>(big.at(u, v) >> 24);
      if (sum * 100 >= 32 * 255 * (u1 - u0) * (v1 - v0)) c.Fill(ox + x, oy + y, 1, 1, ink);
    }
  }
}

// A filled round dot of diameter d with its top-left corner at (x, y); dots of 5 pixels and more
// keep a ring's hole in the middle, as printed circles do.
void Dot(Canvas& c, int x, int y, int d, uint32_t ink) {
  const double r = d / 2.0, hole = d >= 5 ? r / 3.0 : 0.0;
  for (int j = 0; j < d; ++j) {
    for (int i = 0; i < d; ++i) {
      const double dx = i + 0.5 - r, dy = j + 0.5 - r, q = dx * dx + dy * dy;
      if (q <= r * r + 0.25 && q >= hole * hole) c.Fill(x + i, y + j, 1, 1, ink);
    }
  }
}

// A bamboo stick w x h with a light node across its middle when it is long enough to show one.
void Stick(Canvas& c, int x, int y, int w, int h, uint32_t ink) {
  c.Fill(x, y, w, h, ink);
  if (h >= 6) c.Fill(x, y + h / 2, w, 1, kStickNode);
}

// Where the marks of a suit tile of value 1-9 sit: columns and rows of a grid, in halves of a cell.
struct Layout {
  int columns, rows;
  std::vector<std::pair<int, int>> at;  // (column, row) in half steps
};

Layout MarksOf(int value) {
  switch (value) {
    case 1: return {1, 1, {{0, 0}}};
    case 2: return {1, 2, {{0, 0}, {0, 2}}};
    case 3: return {3, 3, {{0, 0}, {2, 2}, {4, 4}}};
    case 4: return {2, 2, {{0, 0}, {2, 0}, {0, 2}, {2, 2}}};
    case 5: return {3, 3, {{0, 0}, {4, 0}, {2, 2}, {0, 4}, {4, 4}}};
    case 6: return {2, 3, {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {0, 4}, {2, 4}}};
    case 7: return {3, 4, {{0, 0}, {2, 1}, {4, 2}, {0, 4}, {4, 4}, {0, 6}, {4, 6}}};
    case 8: return {2, 4, {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {0, 4}, {2, 4}, {0, 6}, {2, 6}}};
    default: return {3, 3, {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}, {4, 2}, {0, 4}, {2, 4}, {4, 4}}};
  }
}

// The marks of a circles or bamboo tile inside the face's inner box, a pixel apart at least.
void Marks(Canvas& c, const IRect& inner, int value, bool sticks, uint32_t ink, uint32_t accent) {
  const Layout l = MarksOf(value);
  const int cellW = (inner.width - (l.columns - 1)) / l.columns, cellH = (inner.height - (l.rows - 1)) / l.rows;
  const int usedW = l.columns * cellW + l.columns - 1, usedH = l.rows * cellH + l.rows - 1;
  const int ox = inner.x + (inner.width - usedW) / 2, oy = inner.y + (inner.height - usedH) / 2;
  for (size_t k = 0; k < l.at.size(); ++k) {
    const int x = ox + l.at[k].first * (cellW + 1) / 2, y = oy + l.at[k].second * (cellH + 1) / 2;
    // The middle mark of the five and the nine in the accent colour, as the printed tiles mix
    // their inks.
    const bool accented = value % 2 == 1 && value >= 5 && k == l.at.size() / 2;
    const uint32_t colour = accented ? accent : ink;
    if (sticks) {
      const int w = std::max(1, (cellW + 1) / 2);
      Stick(c, x + (cellW - w) / 2, y, w, cellH, colour);
    } else {
      const int d = std::min(cellW, cellH);
      Dot(c, x + (cellW - d) / 2, y + (cellH - d) / 2, d, colour);
      // The single circle: a large ring round a dot of the accent colour.
      if (value == 1) Dot(c, x + (cellW - d / 3) / 2, y + (cellH - d / 3) / 2, d / 3, accent);
    }
  }
}

const char* const kNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const kHonours[7] = {"東", "南", "西", "北", "", "發", "中"};

}  // namespace

Canvas UprightFace(int kind, bool red, int width, int height) {
  Canvas c(width, height, kFace);
  c.Outline(0, 0, width, height, 1, red ? kRedFrame : kSuitInk[3]);
  const IRect inner{2, 2, width - 4, height - 4};
  const int suit = kind / 9, value = kind % 9 + 1;
  if (suit == 0) {
    const int split = inner.height * 9 / 20;
    InkGlyph(c, {inner.x, inner.y, inner.width, split}, red ? kSuitInk[0] : kNumeralInk, kNumerals[value - 1]);
    InkGlyph(c, {inner.x, inner.y + split + 1, inner.width, inner.height - split - 1}, kSuitInk[0], "萬");
  } else if (suit < 3) {
    const bool sticks = suit == 2;
    const uint32_t ink = red ? kSuitInk[0] : kSuitInk[suit];
    const uint32_t accent = sticks ? ink : kSuitInk[0];
    // The one of bamboo stands as a single tall stick with a red tip, the bird's place on the tile.
    if (sticks && value == 1) {
      const int w = std::max(2, inner.width / 3);
      Stick(c, inner.x + (inner.width - w) / 2, inner.y + 2, w, inner.height - 2, ink);
      c.Fill(inner.x + (inner.width - w) / 2, inner.y, w, 2, kSuitInk[0]);
    } else {
      Marks(c, inner, value, sticks, ink, red ? ink : accent);
    }
  } else if (kind != 31) {
    const uint32_t ink = kind == 32 ? kSuitInk[2] : kind == 33 ? kSuitInk[0] : kSuitInk[3];
    InkGlyph(c, inner, ink, kHonours[kind - 27]);
  }
  return c;
}

void PaintFace(Canvas& sheet, const IRect& cell, int kind, bool red, int facing) {
  const bool sideways = facing % 2 == 1;
  const Canvas face = UprightFace(kind, red, sideways ? cell.height : cell.width, sideways ? cell.width : cell.height);
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      // (u, v): the upright face's pixel that lands at (x, y) once the face is turned.
      int u = x, v = y;
      if (facing == 1) u = face.width() - 1 - y, v = x;
      if (facing == 2) u = face.width() - 1 - x, v = face.height() - 1 - y;
      if (facing == 3) u = y, v = face.height() - 1 - x;
      sheet.Fill(cell.x + x, cell.y + y, 1, 1, face.at(u, v));
    }
  }
}

}  // namespace mahjong_members
