#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/vlibobject.h"

using vlib::graphics::v3dText;

namespace {

std::uint16_t Code(const v3dText* text, int n, int column, int row = 0) {
  const vlibTextLine& line = text->lines_[n];
  return line.cells[row * line.columns + column].code;
}

}  // namespace

TEST(v3dText, TwoByteCharactersTakeTwoCells) {
  auto* text = new v3dText();
  text->SetLine(0, 10, 20, 10, 2);
  text->Print(0, "AB\x82\xA0");
  const vlibTextLine& line = text->lines_[0];
  EXPECT_EQ(line.cursorColumn, 4);
  EXPECT_EQ(Code(text, 0, 0), 'A');
  EXPECT_EQ(Code(text, 0, 1), 'B');
  EXPECT_EQ(Code(text, 0, 2), 0x82A0);
  EXPECT_EQ(Code(text, 0, 3), 0);
  EXPECT_EQ(line.cells[0].cellAttributes, v3dText::kSingleByte);
  EXPECT_EQ(line.cells[2].cellAttributes, 0);
  // The same character byte by byte.
  text->PutChar(0, 0x82);
  EXPECT_EQ(line.cursorColumn, 4) << "a lead byte waits";
  text->PutChar(0, 0xA0);
  EXPECT_EQ(Code(text, 0, 4), 0x82A0);
  EXPECT_EQ(line.cursorColumn, 6);
  // Spaces leave empty cells.
  text->Print(0, " \x81\x40");
  EXPECT_EQ(Code(text, 0, 6), 0);
  EXPECT_EQ(Code(text, 0, 7), 0);
  EXPECT_EQ(line.cursorColumn, 9);
  vlibObjectRelease(text);
}

TEST(v3dText, WrapOrDropAtTheLineEnd) {
  auto* text = new v3dText();
  text->SetLine(1, 0, 0, 4, 2);
  text->Print(1, "ABCDE");
  EXPECT_EQ(Code(text, 1, 3), 'D');
  EXPECT_EQ(Code(text, 1, 0, 1), 0) << "dropped without wrap";
  text->ClearLine(1);
  text->SetWrap(1, 1);
  text->Print(1, "ABCDE");
  EXPECT_EQ(Code(text, 1, 0, 1), 'E');
  text->Print(1, "FGHIJ");
  EXPECT_EQ(Code(text, 1, 3, 1), 'H');
  EXPECT_EQ(text->lines_[1].cursorRow, 2) << "the row past the last drops the rest";
  vlibObjectRelease(text);
}

TEST(v3dText, LineSetUpColoursAndLongFormats) {
  auto* text = new v3dText();
  text->SetLine(2, 5, 6, 1100, 1);
  text->SetCellSize(2, 12, 24, 0, 0);
  text->SetColorPacked(2, 0x11223344u);
  text->Print(2, "xy");
  text->SetLine(2, 5, 6, 1100, 1);
  EXPECT_EQ(text->lines_[2].cursorColumn, 2) << "same values only clear the text";
  EXPECT_EQ(Code(text, 2, 0), 0);
  EXPECT_EQ(text->lines_[2].colour, 0x11223344u);
  text->SetLine(2, 5, 7, 1100, 1);
  EXPECT_EQ(text->lines_[2].cursorColumn, 0);
  EXPECT_EQ(text->lines_[2].colour, 0xFFFFFFFFu);
  EXPECT_EQ(text->lines_[2].advanceX, 9.0f);
  EXPECT_EQ(text->lines_[2].advanceY, 18.0f);
  text->SetColorPacked(2, 0);
  EXPECT_EQ(text->lines_[2].colour, 0xFFFFFFFFu);
  const float colour[4] = {0, 0, 1, 1.2f};
  text->SetColor(2, colour);
  EXPECT_EQ(text->lines_[2].colour, 0xFFFF0000u);
  text->Printf(2, "%s", std::string(1050, 'a').c_str());
  EXPECT_EQ(text->lines_[2].cursorColumn, 1007);
  EXPECT_EQ(text->lines_[v3dText::kDebugLine].colour, 0xFF80FF80u);
  EXPECT_EQ(text->priority_, 17);
  EXPECT_EQ(text->drawer_->layer, 65525);
  text->SetLine(60, 0, 0, 4, 4);  // outside the 50 lines: ignored
  vlibObjectRelease(text);
}

// Both entry points: nothing before the package starts, then the default object, then the text
// object constructed last while it lives.
TEST(v3dText, DefaultTextOnceThePackageHasStarted) {
  vlibQmxDestroyContext();
  EXPECT_EQ(vlibTextGetDefault(), nullptr);
  EXPECT_EQ(vlibTextGetDefault2(), nullptr);
  EXPECT_FALSE(vlibQmxHasContext()) << "asking does not start the package";
  vlibQmxCreateContext();
  v3dText* fallback = vlibTextGetDefault();
  ASSERT_NE(fallback, nullptr);
  EXPECT_STREQ(fallback->GetName(), "default");
  EXPECT_EQ(vlibTextGetDefault2(), fallback);
  auto* current = new v3dText();
  EXPECT_EQ(vlibTextGetDefault(), current);
  EXPECT_EQ(vlibTextGetDefault2(), current);
  vlibObjectRelease(current);
  EXPECT_EQ(vlibTextGetDefault2(), fallback);
}

// A two-cell character can never fit a one-column line: it is dropped instead of spilling its
// second cell into the next row or past the grid.
TEST(v3dText, TwoCellCharacterOnAOneColumnLineIsDropped) {
  auto* text = new v3dText();
  text->SetLine(3, 0, 0, 1, 2);
  text->SetWrap(3, 1);
  text->PutChar(3, 0x82A0);
  EXPECT_EQ(Code(text, 3, 0, 0), 0);
  EXPECT_EQ(Code(text, 3, 0, 1), 0);
  text->Print(3, "A");
  EXPECT_EQ(Code(text, 3, 0, 1), 'A') << "one-cell characters still go in";
  vlibObjectRelease(text);
}

// The update prepares the written cells of shown lines only; hiding a line keeps its text.
TEST(v3dText, HiddenLinesKeepTheirTextButAreNotPrepared) {
  auto* text = new v3dText();
  text->SetLine(4, 0, 0, 8, 1);
  text->Print(4, "AB C");
  text->FrameUpdate();
  EXPECT_EQ(text->lines_[4].prepared, 3) << "the space is an empty cell";
  EXPECT_EQ(text->lines_[5].prepared, 0) << "a line without cells";
  text->ShowLine(4, 0);
  text->FrameUpdate();
  EXPECT_EQ(text->lines_[4].prepared, 0);
  text->ShowLine(4, 1);
  text->lines_[4].attributes |= v3dText::kNotDrawn;
  text->FrameUpdate();
  EXPECT_EQ(text->lines_[4].prepared, 0);
  text->lines_[4].attributes &= ~v3dText::kNotDrawn;
  text->FrameUpdate();
  EXPECT_EQ(text->lines_[4].prepared, 3);
  EXPECT_EQ(Code(text, 4, 3), 'C');
  EXPECT_EQ(vlibTextGetDefault(), vlibQmxHasContext() ? text : nullptr)
      << "the updated text becomes the current one";
  vlibObjectRelease(text);
}
