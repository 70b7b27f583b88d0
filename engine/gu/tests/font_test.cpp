/*
 * Tests the text code conversions and two glyph caches, one copying glyphs from the built-in font
 * and one filling its cells from the system font. GetGlyph answers a cell index, and the tests
 * then read the public cells, order and texture to see what was stored, evicted or still waiting.
 * Tests that wait for the display or write a call list run inside runConsole.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gu/vlibgu.h"
#include "engine/gu/vxfont.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/display.h"
#include "platform/kernel/scheduler.h"

using vx::gu::d2::PictureFont;
using vx::gu::d2::PspSystemFont;

namespace {

// Distinct double-byte codes: row 0x88.. kanji with valid trail bytes.
std::uint16_t Kanji(int i) { return static_cast<std::uint16_t>((0x89 + i / 150) << 8 | (0x40 + i % 150 + (i % 150 >= 0x3F))); }

// Reads the cells directly, because asking through GetGlyph would load a missing code and change
// the cache being checked.
bool CellHolds(const PictureFont& f, std::uint16_t code) {
  for (int i = 0; i < f.CellCount(); ++i)
    if (f.cells[i].code == code) return true;
  return false;
}

// A texture row is 128 bytes for 256 texels, so a cell's 16 texels are 8 bytes starting at x / 2.
// The count is of nonzero bytes, at most 128 for a cell.
int InkOf(const PictureFont& f, int cell) {
  int ink = 0;
  const auto& c = f.cells[cell];
  for (int row = 0; row < 16; ++row)
    for (int b = 0; b < 8; ++b) ink += f.texture[(c.y + row) * 128 + c.x / 2 + b] != 0;
  return ink;
}

}  // namespace

TEST(GlyphCodes, FullWidthAndIndexes) {
  EXPECT_EQ(vlibAsciiToSjis(65), 0x8260);
  EXPECT_EQ(vlibAsciiToSjis(' '), 0x8140);
  EXPECT_EQ(vlibAsciiToSjis(10), 0xFFFF);
  EXPECT_EQ(vlibAsciiToSjis(0), 0);
  EXPECT_EQ(vlibAsciiToSjis(0x889F), 0x889F);
  EXPECT_EQ(vlibSjisGlyphIndex(0xA540), 0);
  // The 31 rows 0x81 to 0x9F, of 188 codes each, come before it: 31 * 188 = 5828.
  EXPECT_EQ(vlibSjisGlyphIndex(0xE040), 5828);
  EXPECT_EQ(vlibSjisGlyphIndex(0x8140), 0);
  EXPECT_EQ(vlibSjisGlyphIndex(0x8141), 1);
  EXPECT_EQ(vlibSjisGlyphIndex(0x8180), 63);  // trail bytes from 0x80 skip 0x7F
  EXPECT_EQ(vlibSjisGlyphIndex(0x8230), 0);
  EXPECT_EQ(vlibSjisGlyphIndex(0xFFFF), 0);
}

TEST(PictureFont, GlyphsComeFromTheBuiltInFont) {
  PictureFont font;
  ASSERT_EQ(font.CellCount(), 256);
  EXPECT_EQ(font.cells[0].x, 240);
  EXPECT_EQ(font.cells[0].y, 240);
  // Cells run back from the bottom right corner: 17 is 16 + 1, so one row and one column in, 240 -
  // 16 = 224.
  EXPECT_EQ(font.cells[17].x, 224);
  EXPECT_EQ(font.cells[17].y, 224);
  int a = font.GetGlyph('A');
  EXPECT_EQ(font.cells[a].code, 0x8260);
  EXPECT_EQ(font.cells[a].ready, 1);
  EXPECT_GT(InkOf(font, a), 10);
  int kanji = font.GetGlyph(0x8E9A);  // 字
  EXPECT_GT(InkOf(font, kanji), 20);
  int newline = font.GetGlyph(10);
  EXPECT_EQ(font.cells[newline].code, 0xFFFF);
  EXPECT_EQ(InkOf(font, newline), 0);  // bitmap 0 is blank
  EXPECT_EQ(font.GetGlyph('A'), a);    // found again, no copy
}

TEST(PictureFont, TheTwoHundredFiftySeventhGlyphEvictsTheOldest) {
  PictureFont font;
  int firstCell = font.GetGlyph(Kanji(0));
  for (int i = 1; i < 256; ++i) font.GetGlyph(Kanji(i));
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(CellHolds(font, Kanji(i))) << i;
  int cell = font.GetGlyph(Kanji(256));
  EXPECT_EQ(cell, firstCell);
  EXPECT_FALSE(CellHolds(font, Kanji(0)));
  EXPECT_TRUE(CellHolds(font, Kanji(1)));
}

TEST(PictureFont, PromotionOnlyBeyondThreeQuarters) {
  PictureFont font;
  for (int i = 0; i < 256; ++i) font.GetGlyph(Kanji(i));
  // Most recent first: Kanji(255) at position 0, Kanji(i) at position 255 - i.
  int at100 = font.order[100], at200 = font.order[200];
  EXPECT_EQ(font.cells[at100].code, Kanji(155));
  // Three quarters of 256 is 192, so a hit at position 100 leaves the order alone, while one at
  // 200 moves to the front.
  font.GetGlyph(Kanji(155));
  EXPECT_EQ(font.order[100], at100);
  font.GetGlyph(Kanji(55));
  EXPECT_EQ(font.order[0], at200);
}

TEST(PictureFont, CellsThatDoNotFitLeaveNoCells) {
  PictureFont font;
  for (auto size : {std::pair{0, 0}, std::pair{300, 16}, std::pair{16, 257}}) {
    font.SetCellSize(size.first, size.second);
    EXPECT_EQ(font.CellCount(), 0);
    // 0 is also a real cell index, so it is CellCount that tells a caller there is no cell.
    EXPECT_EQ(font.GetGlyph('A'), 0);
    font.DrawGlyph(vlibGlyphDraw{0xFFFFFFFF, 0, 0, 0, 16, 16, 0});  // nothing to draw, nothing read
  }
  font.SetCellSize(16, 16);
  EXPECT_EQ(font.CellCount(), 256);
}

TEST(SystemFont, OneNewGlyphPerVerticalBlank) {
  platform::kernel::runConsole([] {
    PspSystemFont font;
    EXPECT_GT(font.CellCount(), 0);
    EXPECT_EQ(font.cellWidth % 2, 0);
    sceDisplayWaitVblankStart();
    const std::uint16_t codes[3] = {0x82A0, 0x82A2, 0x82A4};  // あ い う
    int cells[3];
    for (int i = 0; i < 3; ++i) cells[i] = font.GetGlyph(codes[i]);
    EXPECT_EQ(font.cells[cells[0]].ready, 1);
    EXPECT_EQ(font.cells[cells[0]].code, 0x3042);
    // A waiting glyph already has its cell; a later GetGlyph for the same code fills it.
    EXPECT_EQ(font.cells[cells[1]].ready, 0);
    EXPECT_EQ(font.cells[cells[2]].ready, 0);
    sceDisplayWaitVblankStart();
    // The first glyph is ready and needs no load, so this blank's one load goes to the second.
    for (int i = 0; i < 3; ++i) font.GetGlyph(codes[i]);
    EXPECT_EQ(font.cells[cells[1]].ready, 1);
    EXPECT_EQ(font.cells[cells[2]].ready, 0);
    sceDisplayWaitVblankStart();
    for (int i = 0; i < 3; ++i) font.GetGlyph(codes[i]);
    EXPECT_EQ(font.cells[cells[2]].ready, 1);
    return 0;
  });
}

TEST(PictureFont, GlyphsStopAtAFullList) {
  platform::kernel::runConsole([] {
    PictureFont font;
    int cell = font.GetGlyph('A');
    // A call list of 1 KB followed by a guard: a thousand glyphs must not write past it.
    auto* memory = static_cast<std::uint8_t*>(vlibAlloc(1024 + 256));
    std::memset(memory + 1024, 0xA5, 256);
    vlibGuBeginCallList(memory, 1024);
    font.BeginDraw();
    // Even one 4-byte word per glyph would need 4000 bytes, so the list of 1024 must fill up.
    for (int i = 0; i < 1000; ++i) font.DrawGlyph(vlibGlyphDraw{0xFFFFFFFF, 0, 0, 0, 16, 16, std::uint16_t(cell)});
    for (int i = 0; i < 100; ++i) font.DrawBox(vlibGlyphDraw{0xFFFFFFFF, 0, 0, 0, 16, 16, 0});
    EXPECT_LE(vlibGuEndCallList(), 1024);
    int damaged = 0;
    for (int i = 0; i < 256; ++i) damaged += memory[1024 + i] != 0xA5;
    EXPECT_EQ(damaged, 0);
    vlibFree(memory);
    return 0;
  });
}
