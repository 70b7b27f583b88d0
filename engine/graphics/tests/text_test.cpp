#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/vlibobject.h"
#include "engine/gu/vlibgu.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/scheduler.h"

using vlib::graphics::v3dText;

namespace {

std::uint16_t Code(const v3dText* text, int n, int column, int row = 0) {
  const vlibTextLine& line = text->lines_[n];
  return line.cells[row * line.columns + column].code;
}

// One glyph sprite as the font emits it: screen position and depth, on-screen size, colour and
// the texel corner of its glyph cell.
struct Sprite {
  int x, y, z, width, height;
  std::uint32_t colour;
  int u, v;
};

bool gRecording = false;
std::vector<Sprite> gSprites;
int gSpriteWidth = 0, gSpriteHeight = 0;
std::uint32_t gColour = 0;

}  // namespace

extern "C" void __real__Z15sceGuSpriteModeiiii(int, int, int, int);
extern "C" void __real__Z10sceGuColorj(unsigned);
extern "C" void __real__Z16vlibGuDrawSpriteiiiii(std::int32_t, std::int32_t, std::int32_t,
                                                 std::int32_t, std::int32_t);

extern "C" void __wrap__Z15sceGuSpriteModeiiii(int tw, int th, int sw, int sh) {
  gSpriteWidth = sw;
  gSpriteHeight = sh;
  __real__Z15sceGuSpriteModeiiii(tw, th, sw, sh);
}

extern "C" void __wrap__Z10sceGuColorj(unsigned colour) {
  gColour = colour;
  __real__Z10sceGuColorj(colour);
}

extern "C" void __wrap__Z16vlibGuDrawSpriteiiiii(std::int32_t x, std::int32_t y, std::int32_t z,
                                                 std::int32_t u, std::int32_t v) {
  if (gRecording) gSprites.push_back({x, y, z, gSpriteWidth, gSpriteHeight, gColour, u, v});
  __real__Z16vlibGuDrawSpriteiiiii(x, y, z, u, v);
}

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

// The text draw puts one sprite per written cell: columns spaced by the advance from the line's
// position (truncated), rows by the truncated row advance, two-cell characters twice as wide, each
// in its own colour; empty cells, hidden lines and characters written after the update are not
// drawn.
TEST(v3dText, TextDrawPlacesOneGlyphPerWrittenCell) {
  platform::kernel::runConsole([] {
    vlibTextInit();
    auto* text = new v3dText();
    text->SetLine(0, 0, 0, 8, 2);
    text->SetCellSize(0, 10, 12, 0, 0);
    vlibTextLine& line = text->lines_[0];
    line.x = 10.5f;
    line.y = 20.7f;
    line.advanceX = 12.5f;
    line.advanceY = 16.9f;
    text->SetColorPacked(0, 0xFF00FF00u);
    text->Print(0, "AB C\x82\xA0");
    text->SetColorPacked(0, 0x80402010u);
    text->Print(0, "\nA");
    text->SetLine(1, 100, 200, 4, 1);
    text->Print(1, "Z");
    text->ShowLine(1, 0);
    text->FrameUpdate();
    text->Print(0, "E");  // after the update: not prepared, not drawn

    auto* list = static_cast<std::uint8_t*>(vlibAlloc(16384));
    vlibGuBeginCallList(list, 16384);
    gSprites.clear();
    gRecording = true;
    text->DrawText();
    gRecording = false;
    vlibGuEndCallList();
    vlibFree(list);
    vlibObjectRelease(text);
    vlibTextTerm();
    return 0;
  });

  struct Expected {
    int x, y, width;
    std::uint32_t colour;
  };
  const Expected expected[] = {
      {10, 20, 10, 0xFF00FF00u},  // A at column 0
      {23, 20, 10, 0xFF00FF00u},  // B: 10.5 + 12.5
      {48, 20, 10, 0xFF00FF00u},  // C at column 3: the space between draws nothing
      {60, 20, 20, 0xFF00FF00u},  // the two-cell character at column 4 (60.5)
      {10, 36, 10, 0x80402010u},  // A on row 1: 20 + 16
  };
  ASSERT_EQ(gSprites.size(), std::size(expected));
  for (std::size_t i = 0; i < gSprites.size(); ++i) {
    const Sprite& s = gSprites[i];
    EXPECT_EQ(s.x, expected[i].x) << i;
    EXPECT_EQ(s.y, expected[i].y) << i;
    EXPECT_EQ(s.width, expected[i].width) << i;
    EXPECT_EQ(s.height, 12) << i;
    EXPECT_EQ(s.colour, expected[i].colour) << i;
    EXPECT_EQ(s.z, -1) << i;
  }
  // The glyphs come from the cells the update prepared: the same character, the same cell.
  EXPECT_EQ(gSprites[4].u, gSprites[0].u);
  EXPECT_EQ(gSprites[4].v, gSprites[0].v);
  EXPECT_TRUE(gSprites[1].u != gSprites[0].u || gSprites[1].v != gSprites[0].v);
}
