// The generated tile sheets: every cell the sprites read is painted, with the colours that tell
// the tiles apart.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "table/mahjong/app/lobby_cells.h"
#include "table/mahjong/data/mahjong_members.h"
#include "table/mahjong/data/module_members.h"
#include "table/mahjong/data/portraits.h"

namespace {

using mahjong_members::TileSheet;

class TileSheets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)); }
};

HaiEntry Entry(int code, int look) {
  HaiEntry e;
  e.code = static_cast<HaiCode>(code);
  e.look = static_cast<uint8_t>(look);
  return e;
}

// Counts the cell's pixels of a colour.
int Count(const tools::pictures::Canvas& c, const IRect& cell, uint32_t colour) {
  int n = 0;
  for (int y = cell.y; y < cell.y + cell.height; ++y)
    for (int x = cell.x; x < cell.x + cell.width; ++x) n += c.at(x, y) == colour;
  return n;
}

TEST_F(TileSheets, MembersByName) {
  std::set<std::string> names;
  for (const auto& member : mahjong_members::Members()) names.insert(member.first);
  EXPECT_EQ(names, (std::set<std::string>{"private/image/hai_open1.gim", "private/image/hai_open2.gim",
                                          "private/image/hai_secret.gim", "private/image/mini_open1.gim",
                                          "private/image/mini_open2.gim", "private/image/mini_secret.gim",
                                          "private/image/base.gim", "private/image/charbase.gim",
                                          "private/image/baseitem.gim", "private/image/number.gim",
                                          "private/image/dlgpause.gim", "public/image/char01.gim", "public/image/char02.gim",
                                          "public/image/char03.gim", "public/image/char04.gim", "public/image/char05.gim",
                                          "public/image/char06.gim", "public/image/char07.gim", "public/image/char08.gim"}));
}

// Every character lies inside its own 18-pixel cell: a glyph spilling into the next cell would
// show in the digit drawn beside it.
TEST_F(TileSheets, NumberSheetKeepsEachCharacterInItsCell) {
  const tools::pictures::Canvas sheet = mahjong_members::NumberSheet();
  ASSERT_EQ(sheet.width(), 18 * 14);
  ASSERT_EQ(sheet.height(), 24);
  for (int cell = 0; cell < 14; ++cell) {
    int inked = 0, leftEdge = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 18; ++x) inked += (sheet.at(18 * cell + x, y) >> 24) > 128;
      leftEdge += (sheet.at(18 * cell, y) >> 24) > 0;
    }
    EXPECT_GT(inked, 4) << "cell " << cell;
    EXPECT_EQ(leftEdge, 0) << "cell " << cell << " touches the one before";
  }
}

// The board and the windows shrink a digit cell to 7 x 17 pixels and the rasteriser samples
// the nearest texel, column x of the sprite reading texel (x + 0.5) x 18 / 7: a stroke narrower
// than the gap between two sampled columns vanishes (a thin "0" then reads as a "3"). Every run
// of ink along a row of a digit must therefore hold at least one sampled column.
TEST_F(TileSheets, NumberSheetDigitsKeepTheirStrokesAtTheBoardsSize) {
  const tools::pictures::Canvas sheet = mahjong_members::NumberSheet();
  constexpr int kCell = 18, kCellHeight = 24, kWidth = 7, kHeight = 17;  // texels, pixels
  for (int digit = 0; digit < 10; ++digit) {
    for (int row = 0; row < kHeight; ++row) {
      const int v = (2 * row + 1) * kCellHeight / (2 * kHeight);
      bool sampled[kCell] = {};
      for (int x = 0; x < kWidth; ++x) sampled[(2 * x + 1) * kCell / (2 * kWidth)] = true;
      int runStart = -1;
      bool hit = false;
      for (int u = 0; u <= kCell; ++u) {
        const bool ink = u < kCell && (sheet.at(kCell * digit + u, v) >> 24) >= 128;
        if (ink && runStart < 0) runStart = u, hit = false;
        if (ink) hit = hit || sampled[u];
        if (!ink && runStart >= 0) {
          EXPECT_TRUE(hit) << "digit " << digit << " texel row " << v << ": the stroke at " << runStart << "-" << u - 1
                           << " falls between sampled columns";
          runStart = -1;
        }
      }
    }
  }
}

// The board draws the comma 3 pixels wide: sampled the same way it still shows a mark.
TEST_F(TileSheets, NumberSheetCommaShowsAtThreePixelsWide) {
  const tools::pictures::Canvas sheet = mahjong_members::NumberSheet();
  constexpr int kCommaU = 180, kCell = 18, kCellHeight = 24, kWidth = 3, kHeight = 17;  // texels, pixels
  int inked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      inked += (sheet.at(kCommaU + (2 * x + 1) * kCell / (2 * kWidth), (2 * y + 1) * kCellHeight / (2 * kHeight)) >> 24) >= 128;
  EXPECT_GE(inked, 4);
}

TEST_F(TileSheets, EveryCellIsPaintedInItsColours) {
  for (const HaiSheetGeometry* g : {&kHaiGeometry, &kHaiMiniGeometry}) {
    const tools::pictures::Canvas sheets[3] = {TileSheet(*g, 0), TileSheet(*g, 1), TileSheet(*g, 2)};
    for (int look = 0; look < 64; ++look) {
      if (look & 0x18) continue;  // owner bits do not draw
      const int facing = look & 3, set = look >> 5 & 1;
      const bool standing = look & 4;
      const tools::pictures::Canvas& sheet = sheets[standing ? 2 : facing % 2];
      const IRect back = HaiCellRect(*g, Entry(0, look));
      EXPECT_GT(Count(sheet, back, mahjong_members::kBacks[set]), back.width * back.height / 2) << look;
      EXPECT_EQ(Count(sheet, back, mahjong_members::kBacks[1 - set]), 0) << look;
      if (standing && facing % 2) continue;  // standing faces are drawn upright only
      for (int kind = 0; kind < 34; ++kind) {
        const IRect cell = HaiCellRect(*g, Entry(0x80 | kind, look));
        ASSERT_LE(cell.x + cell.width, sheet.width());
        ASSERT_LE(cell.y + cell.height, sheet.height());
        EXPECT_GT(Count(sheet, cell, mahjong_members::kFace), 0) << look << " kind " << kind;
        EXPECT_GT(Count(sheet, cell, mahjong_members::kSuitInk[kind / 9]), 0) << look << " kind " << kind;
        EXPECT_EQ(Count(sheet, cell, mahjong_members::kRedFrame), 0) << look << " kind " << kind;
      }
      for (int kind : {4, 13, 22}) {
        const IRect cell = HaiCellRect(*g, Entry(0xC0 | kind, look));
        EXPECT_GE(Count(sheet, cell, mahjong_members::kRedFrame), 2 * (cell.width + cell.height) - 4) << kind;
      }
    }
  }
}

// The pixels of a cell, row by row.
std::vector<uint32_t> Pixels(const tools::pictures::Canvas& c, const IRect& cell) {
  std::vector<uint32_t> out;
  for (int y = cell.y; y < cell.y + cell.height; ++y)
    for (int x = cell.x; x < cell.x + cell.width; ++x) out.push_back(c.at(x, y));
  return out;
}

// Separate marks printed inside a face (inside its frame): 4-connected runs of pixels that are
// not the face's ground.
int Marks(const tools::pictures::Canvas& face) {
  const int w = face.width(), h = face.height();
  std::vector<int> seen(static_cast<size_t>(w * h), 0);
  int marks = 0;
  for (int start = 0; start < w * h; ++start) {
    const int sx = start % w, sy = start / w;
    if (sx < 2 || sy < 2 || sx >= w - 2 || sy >= h - 2 || seen[start] || face.at(sx, sy) == mahjong_members::kFace) continue;
    ++marks;
    std::vector<int> todo{start};
    seen[start] = 1;
    while (!todo.empty()) {
      const int p = todo.back();
      todo.pop_back();
      const int x = p % w, y = p / w;
      for (const auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy, q = ny * w + nx;
        if (nx < 2 || ny < 2 || nx >= w - 2 || ny >= h - 2 || seen[q] || face.at(nx, ny) == mahjong_members::kFace) continue;
        seen[q] = 1;
        todo.push_back(q);
      }
    }
  }
  return marks;
}

int CountIn(const tools::pictures::Canvas& c, uint32_t colour) { return Count(c, {0, 0, c.width(), c.height()}, colour); }

// Faces read as printed tiles at both sizes: circles show as many dots and bamboo as many sticks
// as their value, the numerals of the characters sit over a red 萬, the white dragon is blank,
// 發 is green and 中 red, and a red five prints its marks in red.
TEST_F(TileSheets, FacesShowTheirPrintedMarks) {
  using mahjong_members::kSuitInk;
  using mahjong_members::UprightFace;
  for (const IPoint size : {IPoint{16, 25}, IPoint{12, 19}, IPoint{20, 20}, IPoint{15, 15}}) {
    const std::string at = " at " + std::to_string(size.x) + "x" + std::to_string(size.y);
    for (int value = 2; value <= 9; ++value) {
      EXPECT_EQ(Marks(UprightFace(8 + value, false, size.x, size.y)), value) << "circles " << value << at;
      EXPECT_EQ(Marks(UprightFace(17 + value, false, size.x, size.y)), value) << "bamboo " << value << at;
    }
    std::set<std::vector<uint32_t>> numerals;
    for (int kind = 0; kind < 9; ++kind) {
      const tools::pictures::Canvas face = UprightFace(kind, false, size.x, size.y);
      const int upper = size.y * 2 / 5;
      EXPECT_EQ(Count(face, {0, 0, size.x, upper}, kSuitInk[0]), 0) << "numeral " << kind + 1 << at;
      EXPECT_GT(Count(face, {0, upper, size.x, size.y - upper}, kSuitInk[0]), size.x) << "萬 under " << kind + 1 << at;
      numerals.insert(Pixels(face, {0, 0, size.x, upper}));
    }
    EXPECT_EQ(numerals.size(), 9u) << at;
    const tools::pictures::Canvas white = UprightFace(31, false, size.x, size.y), green = UprightFace(32, false, size.x, size.y),
                                  red = UprightFace(33, false, size.x, size.y);
    EXPECT_EQ(Marks(white), 0) << at;
    EXPECT_GT(CountIn(green, kSuitInk[2]), 10) << at;
    EXPECT_EQ(CountIn(green, kSuitInk[0]), 0) << at;
    EXPECT_GT(CountIn(red, kSuitInk[0]), 10) << at;
    EXPECT_EQ(CountIn(red, kSuitInk[2]), 0) << at;
    std::set<std::vector<uint32_t>> winds;
    for (int kind = 27; kind < 31; ++kind) winds.insert(UprightFace(kind, false, size.x, size.y).pixels());
    EXPECT_EQ(winds.size(), 4u) << at;
    EXPECT_EQ(CountIn(UprightFace(13, true, size.x, size.y), kSuitInk[1]), 0) << "red five of circles" << at;
    EXPECT_EQ(Marks(UprightFace(13, true, size.x, size.y)), 5) << at;
    EXPECT_EQ(CountIn(UprightFace(22, true, size.x, size.y), kSuitInk[2]), 0) << "red five of bamboo" << at;
  }
}

// A face in the sheets is turned for the seat it is seen from: the top seat's upside down, the
// side seats' a quarter turn each way, so that the left seat's is the right seat's turned round.
TEST_F(TileSheets, FacesAreTurnedForTheirFacing) {
  const auto turned = [](const std::vector<uint32_t>& p) { return std::vector<uint32_t>(p.rbegin(), p.rend()); };
  for (const HaiSheetGeometry* g : {&kHaiGeometry, &kHaiMiniGeometry}) {
    const tools::pictures::Canvas upright = TileSheet(*g, 0), sideways = TileSheet(*g, 1);
    for (int kind = 0; kind < 34; ++kind) {
      const auto f0 = Pixels(upright, HaiCellRect(*g, Entry(0x80 | kind, 0)));
      const auto f2 = Pixels(upright, HaiCellRect(*g, Entry(0x80 | kind, 2)));
      const auto f1 = Pixels(sideways, HaiCellRect(*g, Entry(0x80 | kind, 1)));
      const auto f3 = Pixels(sideways, HaiCellRect(*g, Entry(0x80 | kind, 3)));
      EXPECT_EQ(f2, turned(f0)) << kind;
      EXPECT_EQ(f3, turned(f1)) << kind;
      // The right seat's face has the tile's top at its left edge: the 萬 of a character lies right.
      if (kind < 9) {
        const IRect cell = HaiCellRect(*g, Entry(0x80 | kind, 1));
        EXPECT_GT(Count(sideways, {cell.x + cell.width / 2, cell.y, cell.width / 2, cell.height}, mahjong_members::kSuitInk[0]),
                  Count(sideways, {cell.x, cell.y, cell.width / 2, cell.height}, mahjong_members::kSuitInk[0]))
            << kind;
      }
    }
  }
}

// Every cell the table draws from the parts sheet is painted all over (the triangles at their
// middle), and each dice face carries ink; the space between the cells stays transparent.
TEST_F(TileSheets, PartsSheetPaintsEveryCellTheTableDraws) {
  const tools::pictures::Canvas sheet = mahjong_members::PartsSheet();
  ASSERT_EQ(sheet.width(), 256);
  ASSERT_EQ(sheet.height(), 256);
  const auto opaque = [&](const IRect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += (sheet.at(x, y) >> 24) == 0xFF;
    return n;
  };
  struct Cell { const char* name; IRect rect; };
  const Cell filled[] = {
      {"centre panel", {0, 0, 127, 73}}, {"east", {127, 0, 16, 16}}, {"north", {175, 0, 16, 16}},
      {"dealer", {143, 16, 16, 16}}, {"never won", {175, 16, 16, 16}}, {"die 1", {127, 32, 18, 18}},
      {"die 6", {217, 32, 18, 18}}, {"player label", {127, 50, 40, 12}}, {"computer label", {167, 50, 30, 12}},
      {"small tile", {197, 50, 8, 12}}, {"riichi stick", {205, 50, 27, 6}}, {"honba stick", {205, 56, 27, 6}},
      {"speech bubble", {137, 76, 61, 25}},
  };
  for (const Cell& c : filled) EXPECT_EQ(opaque(c.rect), c.rect.width * c.rect.height) << c.name;
  EXPECT_GT(opaque({130, 62, 5, 3}), 10) << "the marker's middle";
  EXPECT_GT(opaque({142, 66, 5, 4}), 10) << "the pointer's middle";
  EXPECT_EQ(opaque({127, 16, 16, 16}), 0) << "the blank flag cell";
  EXPECT_EQ(opaque({20, 150, 100, 100}), 0) << "outside the cells";
  // Each die shows its number as pips: as many separate marks on its white face.
  for (int value = 1; value <= 6; ++value) {
    tools::pictures::Canvas die(18, 18, 0);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 18; ++x) {
        const uint32_t p = sheet.at(127 + 18 * (value - 1) + x, 32 + y);
        die.Fill(x, y, 1, 1, p == tools::pictures::Rgba(255, 255, 255) ? mahjong_members::kFace : p);
      }
    EXPECT_EQ(Marks(die), value) << "die " << value;
  }
}

// The lobby draws its slots, backings and scroll arrows from cells of the second settings picture:
// each is painted, and the slot's frame leaves its middle clear for the figure.
TEST_F(TileSheets, SettingsPictureHoldsTheLobbysCells) {
  namespace cells = mahjong_lobby_cells;
  const tools::pictures::Canvas picture = mahjong_members::ConfigMenusPicture();
  const auto opaque = [&](const IRect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += (picture.at(x, y) >> 24) == 0xFF;
    return n;
  };
  const IRect frame = cells::kSlotFrame;
  EXPECT_EQ(opaque({frame.x, frame.y, frame.width, 2}), frame.width * 2) << "the frame's top";
  EXPECT_EQ(opaque({frame.x + 4, frame.y + 4, frame.width - 8, frame.height - 8}), 0) << "the frame's middle";
  EXPECT_EQ(opaque(cells::kBacking), cells::kBacking.width * cells::kBacking.height);
  std::set<std::vector<uint32_t>> arrows;
  for (const IPoint& at : cells::kArrows) {
    const IRect cell{at.x, at.y, cells::kArrow, cells::kArrow};
    EXPECT_GT(opaque(cell), 40) << at.x;
    std::vector<uint32_t> look;
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x) look.push_back(picture.at(cell.x + x, cell.y + y));
    arrows.insert(look);
  }
  EXPECT_EQ(arrows.size(), 4u) << "up, down, and both pressed look apart";
}

}  // namespace
namespace {

// A portrait is a figure on a clear ground: its corners let the seat's colour through, its face
// is opaque; every mood and every frame looks different, and so does every character.
TEST(PortraitSheets, FiguresOnAClearGroundForEachMoodAndFrame) {
  constexpr int kCell = mahjong_members::kPortraitCell;
  std::set<std::vector<uint32_t>> characters;
  for (int n = 1; n <= 8; ++n) {
    const tools::pictures::Canvas sheet = mahjong_members::PortraitSheet(n);
    std::set<std::vector<uint32_t>> cells;
    for (int row = 0; row < 3; ++row) {
      for (int mood = 0; mood < 4; ++mood) {
        const IRect cell{kCell * mood, kCell * row, kCell, kCell};
        EXPECT_EQ(sheet.at(cell.x + 1, cell.y + 1) >> 24, 0u) << n << " the top corner is clear";
        EXPECT_EQ(sheet.at(cell.x + 20, cell.y + 20) >> 24, 0xFFu) << n << " the face is opaque";
        cells.insert(Pixels(sheet, cell));
      }
    }
    EXPECT_EQ(cells.size(), 12u) << n;
    characters.insert(Pixels(sheet, {0, 0, kCell, kCell}));
  }
  EXPECT_EQ(characters.size(), 8u);
}

}  // namespace
