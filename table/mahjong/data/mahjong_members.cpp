#include "table/mahjong/data/mahjong_members.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "table/mahjong/data/portraits.h"

namespace mahjong_members {

namespace {

using tools::pictures::Canvas;

void Back(Canvas& c, const IRect& cell, int set) {
  c.Fill(cell.x, cell.y, cell.width, cell.height, kBacks[set]);
  c.Outline(cell.x, cell.y, cell.width, cell.height, 1, kSuitInk[3]);
}

HaiEntry Entry(int code, int facing, bool standing, int set) {
  HaiEntry e;
  e.code = static_cast<HaiCode>(code);
  e.SetFacing(facing);
  e.SetStanding(standing);
  e.look = static_cast<uint8_t>(e.look | set << 5);
  return e;
}

}  // namespace

// The upright sheet holds facings 0 and 2, the sideways sheet 1 and 3; the standing sheet the
// upright faces and every standing back.
Canvas TileSheet(const HaiSheetGeometry& geometry, int sheet) {
  Canvas c(512, 256, 0);
  const bool standing = sheet == 2;
  for (int facing = 0; facing < 4; ++facing) {
    const bool upright = facing % 2 == 0;
    for (int set = 0; set < 2; ++set) {
      if (standing || upright == (sheet == 0)) {
        if (!standing || upright) {
          for (int kind = 0; kind < 34; ++kind) {
            PaintFace(c, HaiCellRect(geometry, Entry(0x80 | kind, facing, standing, set)), kind, false, facing);
          }
          for (int kind : {4, 13, 22})
            PaintFace(c, HaiCellRect(geometry, Entry(0xC0 | kind, facing, standing, set)), kind, true, facing);
        }
        Back(c, HaiCellRect(geometry, Entry(0, facing, standing, set)), set);
      }
    }
  }
  return c;
}

Canvas NumberSheet() {
  constexpr int kCellWidth = 18, kCellHeight = 24;  // pixels
  const std::string characters = "0123456789,-+/";
  Canvas c(kCellWidth * static_cast<int>(characters.size()), kCellHeight, 0);
  // The glyphs are struck three times a texel apart: drawn 7 pixels wide the board samples every
  // second or third texel column, and the font's two-texel strokes would fall between them. The
  // comma, drawn 3 pixels wide (every sixth column), is struck across the middle of its cell.
  for (size_t i = 0; i < characters.size(); ++i) {
    const int spread = characters[i] == ',' ? 3 : 1;  // texels either side
    for (int dx = -spread; dx <= spread; ++dx)
      c.TextCentred(kCellWidth * static_cast<int>(i) + dx, 0, kCellWidth, kCellHeight, 22,
                    tools::pictures::Rgba(255, 255, 255), std::string(1, characters[i]));
  }
  return c;
}

namespace {

// A triangle, one pixel row at a time: pointing down from its top edge, or up to its top vertex.
void Triangle(Canvas& c, int x, int y, int w, int h, bool down, uint32_t colour) {
  for (int row = 0; row < h; ++row) {
    const int inset = (down ? row : h - 1 - row) * w / (2 * h);
    c.Fill(x + inset, y + row, w - 2 * inset, 1, colour);
  }
}

void Labelled(Canvas& c, const IRect& cell, uint32_t ground, uint32_t ink, const std::string& text) {
  c.Fill(cell.x, cell.y, cell.width, cell.height, ground);
  c.TextCentred(cell.x, cell.y, cell.width, cell.height, cell.height - 2, ink, text);
}

// A die's face, 18 x 18: its pips (a large red one for the one) on a white ground.
void Die(Canvas& c, int x, int y, int value, uint32_t ground, uint32_t pip) {
  c.Fill(x, y, 18, 18, ground);
  c.Outline(x, y, 18, 18, 1, tools::pictures::Rgba(150, 150, 150));
  // Pip places in thirds of the face: (column, row) 0-2.
  static const std::vector<std::pair<int, int>> kPips[7] = {
      {}, {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
      {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
  const int size = value == 1 ? 6 : 4;
  for (const auto& [column, row] : kPips[value]) {
    const int cx = x + 4 + 5 * column, cy = y + 4 + 5 * row;  // the pip's centre
    for (int j = -size / 2; j < size / 2; ++j)
      for (int i = -size / 2; i < size / 2; ++i)
        if ((i + 0.5) * (i + 0.5) + (j + 0.5) * (j + 0.5) <= size * size / 4.0 + 0.5) c.Fill(cx + i + 1, cy + j + 1, 1, 1, pip);
  }
}

}  // namespace

std::vector<table_members::Member> Members() {
  std::vector<table_members::Member> members;
  for (const HaiSheetGeometry* g : {&kHaiGeometry, &kHaiMiniGeometry}) {
    for (int sheet = 0; sheet < 3; ++sheet) members.emplace_back(g->sheetNames[sheet], TileSheet(*g, sheet).Gim());
  }
  // The backgrounds are plain: anything written on them would show through the table.
  for (const TablePicture& p : kTablePictures) members.emplace_back(std::string("private/image/") + p.name, Canvas(p.width, p.height, p.ground).Gim());
  members.emplace_back("private/image/baseitem.gim", PartsSheet().Gim());
  members.emplace_back("private/image/number.gim", NumberSheet().Gim());
  members.emplace_back("private/image/dlgpause.gim", PauseButtons().Gim());
  // The players' portraits, which the settings and the lobby show too.
  for (int n = 1; n <= 8; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "public/image/char%02d.gim", n);
    members.emplace_back(name, PortraitSheet(n).Gim());
  }
  return members;
}

Canvas PauseButtons() {
  using tools::pictures::Rgba;
  Canvas c(256, 256, 0);
  struct Button {
    int v;
    bool lit;
    const char* label;
  };
  static const Button kButtons[] = {{0, false, "ゲームをやめる"}, {72, true, "ゲームをやめる"}, {48, false, "ゲームにもどる"},
                                    {120, true, "ゲームにもどる"}, {144, false, "はい"}, {192, true, "はい"},
                                    {168, false, "いいえ"}, {216, true, "いいえ"}};
  for (const Button& b : kButtons) {
    c.Fill(0, b.v, 180, 24, b.lit ? Rgba(250, 170, 40) : Rgba(90, 90, 110));
    c.TextCentred(0, b.v, 180, 24, 15, Rgba(255, 255, 255), b.label);
  }
  return c;
}

Canvas PartsSheet() {
  using tools::pictures::Rgba;
  const uint32_t white = Rgba(255, 255, 255), ink = Rgba(26, 36, 74), gold = Rgba(254, 215, 77);
  Canvas c(256, 256, 0);
  c.Fill(0, 0, 127, 73, Rgba(20, 60, 35));  // the centre panel
  c.Outline(0, 0, 127, 73, 2, Rgba(200, 180, 120));
  c.Outline(0, 73, 137, 64, 2, gold);  // the turn's board row: a frame, the row shows through
  const char* const winds[4] = {"東", "南", "西", "北"};
  for (int k = 0; k < 4; ++k) Labelled(c, {127 + 16 * k, 0, 16, 16}, white, ink, winds[k]);
  const char* const flags[3] = {"親", "割", "焼"};  // dealer, wall break, never won; 127 is blank
  for (int k = 0; k < 3; ++k) Labelled(c, {143 + 16 * k, 16, 16, 16}, gold, ink, flags[k]);
  for (int value = 1; value <= 6; ++value) Die(c, 127 + 18 * (value - 1), 32, value, white, value == 1 ? kSuitInk[0] : ink);
  Labelled(c, {127, 50, 40, 12}, Rgba(60, 120, 200), white, "PLAYER");
  Labelled(c, {167, 50, 30, 12}, Rgba(150, 60, 60), white, "COM");
  // A standing tile beside the tiles-left count: its back on top, a dot on its face, so that it
  // reads as a tile and not as a blank.
  c.Fill(197, 50, 8, 12, kFace);
  c.Fill(197, 50, 8, 4, kBacks[1]);
  c.Fill(200, 56, 2, 3, kSuitInk[0]);
  c.Outline(197, 50, 8, 12, 1, ink);
  c.Fill(205, 50, 27, 6, white);  // the riichi stick: one red dot
  c.Fill(217, 52, 3, 2, kSuitInk[0]);
  c.Fill(205, 56, 27, 6, white);  // the honba stick: two rows of dots
  for (int x = 209; x < 230; x += 4) c.Fill(x, 57, 2, 1, ink), c.Fill(x, 60, 2, 1, ink);
  Triangle(c, 127, 62, 11, 7, true, gold);   // the choice marker over a tile
  Triangle(c, 138, 62, 13, 8, false, gold);  // the pointer under a seat-draw tile
  c.Fill(137, 76, 61, 25, white);  // the speech bubble; its word is drawn over it
  c.Outline(137, 76, 61, 25, 2, ink);
  // The win window's button marks: circle ("次へ") and triangle (the page).
  Labelled(c, {137, 101, 14, 14}, white, Rgba(200, 40, 40), "\xe2\x97\x8b");
  Labelled(c, {151, 101, 14, 14}, white, Rgba(30, 140, 60), "\xe2\x96\xb3");
  return c;
}

}  // namespace mahjong_members
