// The generated tile sheets: every cell the sprites read is painted, with the colours that tell
// the tiles apart.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "table/mahjong/data/mahjong_members.h"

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
  for (const auto& [name, bytes] : mahjong_members::Members()) {
    names.insert(name);
    // The tile sheets hold too many colours for a palette; the table's plain pictures take one.
    if (name.find("/hai_") != std::string::npos || name.find("/mini_") != std::string::npos) {
      EXPECT_GT(bytes.size(), 512u * 256u * 4u) << name;
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"private/image/hai_open1.gim", "private/image/hai_open2.gim",
                                          "private/image/hai_secret.gim", "private/image/mini_open1.gim",
                                          "private/image/mini_open2.gim", "private/image/mini_secret.gim",
                                          "private/image/base.gim", "private/image/charbase.gim",
                                          "private/image/baseitem.gim", "private/image/number.gim"}));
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
        EXPECT_GE(Count(sheet, cell, mahjong_members::kRedFrame), 2 * (cell.width + cell.height)) << kind;
      }
    }
  }
}

}  // namespace
