// The menus' text pool and caption ticker over a text node of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/v3dtext.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/menu/menu_text.h"

namespace {

using vlib::graphics::v3dText;

// Gives every test a fresh text node behind the global MenuText pointer and frees it afterwards,
// so no strings carry over from one test to the next.
class MenuTextPool : public testing::Test {
 protected:
  void SetUp() override {
    text_ = new v3dText();
    // The pointer must be set before MenuTextReset, which clears the rows of the node it points
    // to.
    MenuText = text_;
    MenuTextAlpha = 1.0f;
    MenuTextReset();
  }
  void TearDown() override {
    // The global is cleared before the node is released, so that it never points to a released
    // node.
    MenuText = nullptr;
    // One test leaves the alpha at 0.5; the global outlives the fixture, so it is put back here
    // too.
    MenuTextAlpha = 1.0f;
    vlibObjectRelease(text_);
  }
  const vlibTextLine& Line(int area) const { return text_->lines_[area]; }
  // Reads the cells without a null check, so the area must have been set up. Area 40 has no cells
  // and is tested through Line instead.
  std::uint16_t Code(int area, int column) const { return Line(area).cells[column].code; }
  std::uint32_t Alpha(int area) const { return Line(area).colour >> 24; }

  v3dText* text_ = nullptr;
};

TEST_F(MenuTextPool, TheFortiethStringIsDroppedSilentlyAndAResetStartsAtAreaOne) {
  testing::internal::CaptureStderr();
  // String i goes to area i + 1: the 39 As fill areas 1 to 39, and the B would need area 40.
  for (int i = 0; i < 40; ++i) MenuTextPutStd(i < 39 ? "A" : "B", 0, float(i));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the menus' pool logs nothing past area 39";
  EXPECT_EQ(Code(39, 0), 'A');
  EXPECT_EQ(Line(40).cells, nullptr) << "area 40 is never set up";
  MenuTextReset();
  // MenuTextArea holds the last area used, and a put moves it on first. From 0 the next string
  // therefore lands in area 1.
  EXPECT_EQ(MenuTextArea, 0);
  EXPECT_EQ(Code(39, 0), 0) << "the reset clears the rows";
  MenuTextPutStd("C", 5, 6);
  EXPECT_EQ(MenuTextArea, 1);
  EXPECT_EQ(Code(1, 0), 'C');
  EXPECT_EQ(Line(1).x, 5.0f);
}

// Columns are counted in bytes, and cell width and spacing are halved for each. Four bytes with
// cells 16 and spacing 2 take 4 x (8 + 1) = 36 pixels, so the screen centre gives x = 240 - 18 =
// 222. Six bytes with 20 and 4 take 72, so the box's x gives 100 - 36 = 64. The standard writer
// also drops the fraction of x, 12.7 becoming 12.
TEST_F(MenuTextPool, PlacesAndCellsOfEachWriter) {
  struct Case {
    const char* what;
    void (*put)();
    float x, y, cellWidth, cellHeight, spacing;  // the area's line and its halved cells
    int columns;
  } cases[] = {
      {"screen centre, ABCD, cells 16, spacing 2",
       [] { MenuTextPutScreenCenter({0, 40, 16, 16}, kMenuWhite, "ABCD", 2); }, 222, 40, 8, 16, 1, 4},
      {"centred on the box's x", [] { MenuTextPutCenter({100, 30, 20, 24}, kMenuWhite, "ABCDEF", 4); }, 64, 30, 10,
       24, 2, 6},
      {"standard", [] { MenuTextPutStd("\x83\x76\x83\x8C", 12.7f, 9); }, 12, 9, 8, 16, 1, 4},
      {"default", [] { MenuTextPutDefault("XY", 3, 4, 12, 14, 6); }, 3, 4, 6, 14, 3, 2},
      {"in colour", [] { MenuTextPutColor(kMenuWhite, "XYZ", 7, 8, 10, 10, 0); }, 7, 8, 5, 10, 0, 3},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty pool, so its string is in area 1.
    MenuTextReset();
    c.put();
    ASSERT_EQ(MenuTextArea, 1) << c.what;
    const vlibTextLine& line = Line(1);
    EXPECT_EQ(line.x, c.x) << c.what;
    EXPECT_EQ(line.y, c.y) << c.what;
    EXPECT_EQ(line.columns, c.columns) << c.what;
    EXPECT_EQ(line.cellWidth, c.cellWidth) << c.what;
    EXPECT_EQ(line.cellHeight, c.cellHeight) << c.what;
    EXPECT_EQ(line.advanceX, c.cellWidth + c.spacing) << c.what;
  }
  MenuTextReset();
  MenuTextPutScreenCenter({0, 0, 16, 16}, kMenuWhite, "", 2);
  MenuTextPut({0, 0, 16, 16}, kMenuWhite, nullptr, 2);
  EXPECT_EQ(MenuTextArea, 0) << "an empty or missing text takes no area";
}

TEST_F(MenuTextPool, TheGlobalAlphaReplacesEveryStringsAlpha) {
  const float red[4] = {1, 0, 0, 0.8f};
  MenuTextPutColor(red, "A", 0, 0, 16, 16, 2);
  MenuTextAlpha = 0.5f;
  MenuTextPutColor(red, "A", 0, 0, 16, 16, 2);
  MenuTextPutStd("B", 0, 0);
  MenuTextPutClipped("C", 0, 0, 16, 16, 2);
  TelopPut("D", 0, 0);
  // 0.8 x 255 = 204, which is 0xCC; below, 0.5 x 255 = 127.5 is cut to 0x7F.
  EXPECT_EQ(Alpha(1), 0xCCu) << "at 1.0 the string's own alpha";
  for (int area = 2; area <= 5; ++area) EXPECT_EQ(Alpha(area), 0x7Fu) << "area " << area;
  // Red sits in the lowest byte of the packed colour, alpha in the highest.
  EXPECT_EQ(Line(2).colour & 0xFF, 0xFFu) << "the colour itself is kept";
}

TEST_F(MenuTextPool, ClippedPutKeepsTheCharactersReachingIntoTheScreen) {
  // Cells 16 with spacing 2: 9 pixels a byte column.
  struct Case {
    float x;
    const char* text;
    std::string shown;  // per byte column: the character put there, '.' none
  } cases[] = {
      {-30, "ABCDEFGH", "...DEFGH"},  // column 2 ends at -3, column 3 at 6
      {450, "ABCDEFGH", "ABCD...."},  // column 3 starts at 477, column 4 at 486
      {-12, "A\x83\x76" "B", ".**B"},  // the two-byte character ends at 15: kept
      {-30, "A\x83\x76" "B", "...B"},  // it ends at -3: left out with its two columns
  };
  for (const Case& c : cases) {
    MenuTextReset();
    MenuTextPutClipped(c.text, c.x, 0, 16, 16, 2);
    std::string shown;
    for (int column = 0; column < int(c.shown.size()); ++column) {
      const std::uint16_t code = Code(1, column);
      // A two-byte character keeps its whole code in its first column and leaves 0 in the second.
      // A 0 after a code above 0xFF is therefore its second half, shown as '*', and any other 0 is
      // an empty column.
      shown += code == 0 ? (column > 0 && Code(1, column - 1) > 0xFF ? '*' : '.') : code > 0xFF ? '*' : char(code);
    }
    EXPECT_EQ(shown, c.shown) << "x " << c.x;
  }
}

TEST_F(MenuTextPool, ALeadByteBeforeTheEndEndsTheText) {
  // A peer's name may be cut in the middle of a character: the lone lead byte is dropped, not kept
  // waiting in the area for the next string's first byte.
  MenuTextPutStd("AB\x83", 0, 0);
  EXPECT_EQ(Code(1, 0), 'A');
  EXPECT_EQ(Code(1, 1), 'B');
  EXPECT_EQ(Line(1).leadByte, 0);
  MenuTextPutClipped("C\x83", 0, 0, 16, 16, 2);
  EXPECT_EQ(Code(2, 0), 'C');
  EXPECT_EQ(Line(2).leadByte, 0);
  // Starting at -100 makes the put skip characters left of the screen before it takes an area, so
  // the cut character has to end that search as well.
  TelopPut("\x83", -100, 0);
  EXPECT_EQ(MenuTextArea, 2) << "skipping to the screen ends at the cut character";
}

// The fixture does not restore MenuTelop, so each test that reads it calls MenuTickerReset first.
class MenuTicker : public MenuTextPool {};

TEST_F(MenuTicker, WidthIsEighteenABytePerTextAtLeast480) {
  // 26 and 27 bytes stand on either side of the minimum: 26 x 18 = 468 is raised to 480, 27 x 18 =
  // 486 is kept.
  static const std::string kTexts[] = {"", "ABC", std::string(26, 'A'), std::string(27, 'A'), std::string(40, 'A')};
  const float widths[] = {480, 480, 480, 486, 720};
  for (int i = 0; i < 5; ++i) {
    // Setting the text already shown changes nothing, so another text is put in before each case.
    MenuTickerReset("x");
    TelopSetText(kTexts[i].c_str());
    EXPECT_EQ(MenuTelop.width, widths[i]) << kTexts[i].size() << " bytes";
    // The second copy starts one width behind the first, which enters at the right edge, 480.
    EXPECT_EQ(MenuTelop.secondX, 480 + widths[i]);
  }
}

TEST_F(MenuTicker, ANewTextEntersFastThenScrollsAtTwoAndTheSameTextKeepsItsPlace) {
  MenuTickerReset("HELP");
  EXPECT_EQ(MenuTelop.y, 252.0f);
  EXPECT_EQ(MenuTelop.firstX, 480.0f);
  // The fast counter starts at 16 but gives 15 fast steps: 480 - 15 x 15 = 255. The sixteenth
  // update already moves by 2, to 253.
  for (int frame = 1; frame <= 15; ++frame) {
    TelopUpdate();
    EXPECT_EQ(MenuTelop.firstX, 480.0f - 15.0f * float(frame)) << "frame " << frame;
  }
  TelopUpdate();
  EXPECT_EQ(MenuTelop.firstX, 480.0f - 225.0f - 2.0f);
  static const char kSame[] = "HELP";  // another pointer, the same words
  TelopSetText(kSame);
  EXPECT_EQ(MenuTelop.firstX, 253.0f) << "the same text does not restart";
  TelopSetText("OTHER");
  EXPECT_EQ(MenuTelop.firstX, 480.0f);
  // A new text reloads the fast counter as well as the place, so it enters quickly again.
  EXPECT_EQ(MenuTelop.fast, 16);
}

TEST_F(MenuTicker, DrawPutsOnlyTheVisiblePartOfBothCopies) {
  MenuTickerReset("ABCDEFGH");
  MenuTelop.firstX = -40;  // A, B and C lie left of -18 and are skipped
  MenuTelop.secondX = 440;
  MenuTickerDraw();
  // Each copy takes an area of its own, the first copy first. The checks below read both areas, so
  // the test stops here if one is missing.
  ASSERT_EQ(MenuTextArea, 2);
  // At 9 pixels a byte from -40, A, B and C start at -40, -31 and -22. D at -13 is the first not
  // left of -18, so the line starts there with the 5 remaining bytes.
  EXPECT_EQ(Line(1).x, -13.0f);
  EXPECT_EQ(Line(1).y, 252.0f);
  EXPECT_EQ(Line(1).columns, 5);
  EXPECT_EQ(Code(1, 0), 'D');
  EXPECT_EQ(Line(1).cellWidth, 8.0f);
  EXPECT_EQ(Line(1).advanceX, 9.0f);
  EXPECT_EQ(Line(2).columns, 8) << "(480 - 440) x 2 / 18 + 6 = 10 bytes fit, the text has 8";
  MenuTextReset();
  TelopPut("ABCDEFGHIJ", 470, 0);
  // 20 / 18 is cut to 1, and 1 + 6 leaves 7 of the ten bytes.
  EXPECT_EQ(Line(1).columns, 7) << "(480 - 470) x 2 / 18 + 6";
}

TEST_F(MenuTicker, ATooLongCaptionShowsTheWarning) {
  const std::string longest(180, 'A'), tooLong(200, 'A');
  TelopPut(longest.c_str(), 0, 0);
  EXPECT_EQ(Code(1, 0), 'A') << "180 bytes are still shown";
  TelopPut(tooLong.c_str(), 0, 0);
  const char kWarning[] = "Telop\x82\xcc\x95\xb6\x8e\x9a\x82\xaa\x92\xb7\x89\xdf\x82\xac";  // "Telopの文字が長過ぎ"
  // Five single bytes and seven two-byte characters make 19 columns. The two-byte codes thus start
  // at column 5 and the last one at 5 + 6 x 2 = 17.
  EXPECT_EQ(Line(2).columns, int(sizeof kWarning - 1));
  EXPECT_EQ(Code(2, 0), 'T');
  EXPECT_EQ(Code(2, 5), 0x82cc);
  EXPECT_EQ(Code(2, 17), 0x82ac);
}

}  // namespace
