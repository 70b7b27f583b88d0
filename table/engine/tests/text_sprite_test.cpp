// Fonts and text sprites with the system font.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/ge/ge.h"
#include "table/engine/tests/display_list.h"
#include "table/engine/text/text_sprite.h"

namespace {

// Runs Shift-JIS and UTF-16 texts through sprites with the system font and checks line splitting,
// measured rectangles, 4-bit texture pixels and the recorded display list. The font library is
// created once before the fixture's first test and deleted after its last, so a face built in
// between finds it. A typical test sets a text, renders it, then reads measurements or records a
// draw. The final test stays outside the fixture because it needs the library to be absent.
class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lib_ = new FontLib; }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  static FontLib* lib_;
  FontFace face_{0};
};
FontLib* Text::lib_ = nullptr;

// Coverage of the texture pixel (x, y): 0 to 15.
int Pixel(const TextSprite& t, int x, int y) {
  // Two pixels share a byte, the even x in the low four bits. In a texture 32 wide, pixel (5, 1)
  // is in byte 1 * 32 / 2 + 5 / 2 = 18, high half.
  const uint8_t byte = t.GetTexture()[y * t.GetTextureWidth() / 2 + x / 2];
  return x % 2 ? byte >> 4 : byte & 15;
}

// Scans columns x0 up to but not including x1 over the full texture height; an empty range gives
// false.
bool AnyPixel(const TextSprite& t, int x0, int x1) {
  for (int y = 0; y < t.GetTextureHeight(); ++y)
    for (int x = x0; x < x1; ++x)
      if (Pixel(t, x, y)) return true;
  return false;
}

TEST_F(Text, TheFontPoolSharesOneFontPerStyle) {
  ASSERT_NE(FontLib::Handle(), nullptr);
  ASSERT_NE(face_.GetFont(), nullptr);
  FontFace again(0);
  EXPECT_EQ(again.GetFont(), face_.GetFont());
  again.Select(1);
  EXPECT_NE(again.GetFont(), nullptr);
  again.Select(99);
  EXPECT_EQ(again.GetFont(), nullptr) << "no such style row";
}

TEST_F(Text, LineBreaksSplitTheText) {
  TextSprite t(face_);
  t.SetTextSjis("AB\r\nCD");
  EXPECT_EQ(t.GetLineCount(), 2);
  // A lone line feed does not break a line; the carriage return does.
  t.SetTextSjis("AB\nCD");
  EXPECT_EQ(t.GetLineCount(), 1);
  t.SetTextSjis("A\r\r\rB\r\r");
  EXPECT_EQ(t.GetLineCount(), 4) << "empty lines between texts exist, none at the end";
  t.SetTextSjis("\r\n\r\n");
  EXPECT_EQ(t.GetLineCount(), 0);
  // With no lines left, rendering still yields a texture of the smallest size seen here, 32 x 32,
  // with a text width of 0.
  t.Render(0, -1, -1, 24, 1);
  EXPECT_EQ(t.GetTextureWidth(), 32);
  EXPECT_EQ(t.GetTextureHeight(), 32);
  EXPECT_EQ(t.GetTextWidth(), 0);
}

TEST_F(Text, RenderingMeasuresLinesAndTextures) {
  TextSprite t(face_);
  t.SetTextSjis("AB\r\nCD");
  t.Render(0, -1, -1, 24, 1);
  const LineRect first = t.GetLineRect(0), second = t.GetLineRect(1);
  EXPECT_EQ(first.y, 0);
  EXPECT_EQ(second.y, 24);
  EXPECT_GT(first.width, 8);
  EXPECT_GT(first.height, 8);
  // These three checks pin one value: if the second line is 20 high it ends at 44, and the
  // multiple of 24 in 44 to 67 is 48.
  EXPECT_EQ(t.GetTextHeight() % 24, 0) << "rounded up to the pitch";
  EXPECT_GE(t.GetTextHeight(), second.y + second.height);
  EXPECT_LT(t.GetTextHeight(), second.y + second.height + 24);
  EXPECT_GE(t.GetTextWidth(), std::max(first.width, second.width));
  EXPECT_GE(t.GetTextureWidth(), t.GetTextWidth());
  EXPECT_EQ(t.GetLineRect(2), LineRect{});
  EXPECT_EQ(t.GetLineRect(-1), LineRect{});
  EXPECT_TRUE(AnyPixel(t, 0, first.width));
  EXPECT_FALSE(AnyPixel(t, t.GetTextWidth() + 1, t.GetTextureWidth())) << "nothing right of the text";
  // Only the second line.
  t.Render(1, 1, -1, 24, 1);
  EXPECT_EQ(t.GetLineRect(0).y, 0);
  EXPECT_EQ(t.GetLineRect(1), LineRect{});
}

TEST_F(Text, ALongLineIsCutAt512) {
  TextSprite t(face_);
  t.SetTextSjis("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  t.Render(0, -1, -1, 24, 1);
  EXPECT_EQ(t.GetTextureWidth(), 512);
  EXPECT_EQ(t.GetTextWidth(), 512);
  EXPECT_EQ(t.GetLineRect(0).width, 512);
  EXPECT_TRUE(AnyPixel(t, 500, 512));
}

// A wrapped text stays one line: its rectangle grows over the rows, the third of which starts at y
// 48, and the texture width goes up from 100 to 128.
TEST_F(Text, WrappingContinuesOnRowsAPitchApart) {
  TextSprite t(face_);
  t.SetTextSjis("WWWWWWWWWWWWWWWWWWWWWWWWWWWW");  // about 300 pixels
  t.Render(0, -1, 100, 24, 1);
  EXPECT_EQ(t.GetTextWidth(), 100);
  EXPECT_EQ(t.GetTextureWidth(), 128);
  const LineRect line = t.GetLineRect(0);
  EXPECT_LE(line.width, 100);
  EXPECT_GT(line.height, 48) << "the line covers its three rows";
  EXPECT_FALSE(AnyPixel(t, 100, 128));
  EXPECT_GE(t.GetTextHeight(), 72);
}

TEST_F(Text, BackslashIsDrawnFullWidth) {
  TextSprite a(face_), b(face_);
  a.SetTextSjis("\\");
  b.SetTextSjis("\x81\x5F");  // U+FF3C
  a.Render(0, -1, -1, 24, 1);
  b.Render(0, -1, -1, 24, 1);
  // Equal areas make the byte count of the comparison below valid for both textures.
  ASSERT_EQ(a.GetTextureWidth() * a.GetTextureHeight(), b.GetTextureWidth() * b.GetTextureHeight());
  EXPECT_EQ(0, std::memcmp(a.GetTexture(), b.GetTexture(), a.GetTextureWidth() / 2 * a.GetTextureHeight()));
  // The flag is cleared before the text is set again, so the check holds whether the flag acts on
  // setting or on rendering.
  a.SetBackslashFlag(false);
  a.SetTextSjis("\\");
  a.Render(0, -1, -1, 24, 1);
  EXPECT_NE(a.GetLineRect(0).width, b.GetLineRect(0).width);
}

TEST_F(Text, TheTradeMarkSignIsDrawn) {
  // The save notices carry U+2122 after the stick's name; the gothic has no such glyph, so the
  // font library takes it from its fallback font, not the missing-glyph box nor nothing.
  const uint16_t sign[] = {0x30B9, 0x2122, 0}, alone[] = {0x30B9, 0};
  TextSprite a(face_), b(face_);
  // The size is in bytes and includes the terminator: 6 here, 4 for the text without the sign.
  // Both start with the same character, so the width of b marks where the sign begins in a.
  a.SetText(sign, sizeof sign);
  b.SetText(alone, sizeof alone);
  a.Render(0, -1, -1, 24, 1);
  b.Render(0, -1, -1, 24, 1);
  ASSERT_GT(a.GetTextWidth(), b.GetTextWidth());
  EXPECT_TRUE(AnyPixel(a, b.GetTextWidth() + 1, a.GetTextWidth())) << "the sign has ink";
  // Its ink lies in the upper half of the line, as a superscript sign does; the box would fill it.
  int low = 0;
  // Starts two rows below the middle to leave the sign some room: for a texture 32 high, rows 18
  // to 31 must be empty.
  for (int y = a.GetTextureHeight() / 2 + 2; y < a.GetTextureHeight(); ++y)
    for (int x = b.GetTextWidth() + 1; x < a.GetTextWidth(); ++x) low += Pixel(a, x, y) != 0;
  EXPECT_EQ(low, 0);
}

TEST_F(Text, APitchOfZeroRendersNothing) {
  TextSprite t(face_);
  t.SetTextSjis("AB");
  // A valid render comes first, so the null texture below proves that a bad pitch also discards
  // the earlier result.
  t.Render(0, -1, -1, 24, 1);
  ASSERT_NE(t.GetTexture(), nullptr);
  for (int pitch : {0, -24}) {
    t.Render(0, -1, -1, pitch, 1);
    EXPECT_EQ(t.GetTexture(), nullptr);
    EXPECT_TRUE(RecordList([&] { t.Draw(0, 0, -1, -1, 0, 0, -1, -1); }).sprites.empty());
  }
}

TEST_F(Text, DrawBindsThePaletteAndTheTexture) {
  TextSprite t(face_);
  EXPECT_EQ(t.GetFlags(), 3u | Drawable::kLinear);
  t.SetTextSjis("AB");
  EXPECT_TRUE(RecordList([&] { t.Draw(0, 0, -1, -1, 0, 0, -1, -1); }).sprites.empty()) << "not rendered yet";
  t.Render(0, -1, -1, 24, 1);
  t.SetColor(0xFF0000FF);
  RecordedList list = RecordList([&] { t.DrawRect({10, 20, 100, 24}, {0, 0, 50, 12}); });
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0], (RecordedSprite{{10, 20, 100, 24}, {0, 0, 50, 12}, 0xFF0000FF}));
  EXPECT_EQ(list.lastWord[platform::ge::cmd::kTextureMode] & 0xFF, 0u);
  EXPECT_EQ(list.lastWord[0xC3], 4u) << "4-bit indexed";
  EXPECT_EQ(list.lastWord[0xC4], 1u) << "16 palette entries of 16 bits: one 32-byte block";
  // Sizes of -1 take the text's own size. The draw may be split into several sprites side by side,
  // so the right edge is read from the last one and the height from the first.
  list = RecordList([&] { t.Draw(5, 6, -1, -1, 0, 0, -1, -1); });
  ASSERT_FALSE(list.sprites.empty());
  EXPECT_EQ(list.sprites.back().dest.x + list.sprites.back().dest.width, 5 + t.GetTextWidth());
  EXPECT_EQ(list.sprites[0].dest.height, t.GetTextHeight());
}

TEST(TextWithoutFont, SpritesStayEmpty) {
  FontFace face(0);  // no library: handle 0
  EXPECT_EQ(face.GetFont(), nullptr);
  TextSprite t(face);
  t.SetTextSjis("AB");
  t.Render(0, -1, -1, 24, 1);
  EXPECT_EQ(t.GetLineCount(), 0);
  EXPECT_EQ(t.GetTexture(), nullptr);
}

}  // namespace
