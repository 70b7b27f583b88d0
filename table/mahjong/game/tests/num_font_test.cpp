// Numbers drawn from the digit set: sign, thousands commas, alignment and the cells taken.
#include <gtest/gtest.h>

#include <vector>

#include "table/engine/draw/drawable.h"
#include "table/engine/tests/display_list.h"
#include "table/mahjong/game/num_font.h"

namespace {

// A plus appears just for positive values when the sign flag is set, so 0 stays bare, while a
// minus is kept even with the flag off. Grouping counts digits alone: -123 gets no comma after its
// sign.
TEST(TableWindows, NumbersAreSignedAndGrouped) {
  struct Case { int value; bool grouping, sign; const char* text; };
  const Case cases[] = {
      {12000, true, true, "+12,000"}, {-800, true, true, "-800"},     {0, true, true, "0"},
      {1234567, true, false, "1,234,567"}, {-123456, true, false, "-123,456"}, {-123, true, false, "-123"},
      {12000, false, true, "+12000"},
  };
  for (const Case& c : cases) EXPECT_EQ(numFontUtil(nullptr, c.value, {12, 16}, c.grouping, c.sign).Text(), c.text);
}

TEST(TableWindows, NumberDrawsItsCellsRightAligned) {
  Drawable digits;
  const numFontUtil number(&digits, 12000, {12, 16}, true, true);
  const auto sprites = RecordList([&] { number.Draw({100, 10, 200, 24}, 2, 0xFF4DD7FE, -1); }).sprites;
  // "+12,000": six characters of 12 pixels and a comma of 6 end at the rectangle's right edge.
  struct Cell { int x, width, u; };
  // The text is 78 wide, so it starts at 300 - 78 = 222. The comma's slot begins at 258, but its
  // sprite sits one pixel further right without moving the next digit from 264. Source cells are
  // 18 apart: digit 2 at 36, the comma at 180, the plus at 216.
  const Cell expected[] = {{222, 12, 216}, {234, 12, 18}, {246, 12, 36}, {259, 6, 180},
                           {264, 12, 0},   {276, 12, 0},  {288, 12, 0}};
  ASSERT_EQ(sprites.size(), std::size(expected));
  for (size_t i = 0; i < sprites.size(); ++i) {
    EXPECT_EQ(sprites[i].dest.x, expected[i].x) << i;
    EXPECT_EQ(sprites[i].dest.width, expected[i].width) << i;
    EXPECT_EQ(sprites[i].dest.y, 10) << i;
    EXPECT_EQ(sprites[i].dest.height, 16) << i;
    EXPECT_EQ(sprites[i].src.x, expected[i].u) << i;
    EXPECT_EQ(sprites[i].colour, 0xFF4DD7FEu) << i;
  }
}

TEST(TableWindows, CentredNumberSplitsTheSpareWidth) {
  Drawable digits;
  const numFontUtil zero(&digits, 0, {18, 24}, true, true);
  // The last argument, 20, is the width being centred here; the 18-pixel cell would give 41
  // instead of 40.
  const auto sprites = RecordList([&] { zero.Draw({0, 0, 101, 24}, 1, 0xFFFFFFFF, 20); }).sprites;
  ASSERT_FALSE(sprites.empty());  // an unscaled cell arrives in strips
  EXPECT_EQ(sprites.front().dest.x, 40) << "(101 - 20) / 2 rounded down";
  EXPECT_EQ(sprites.front().src.x, 0);
}

}  // namespace
