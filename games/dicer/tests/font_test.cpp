// The bitmap font, colours, numbers and Kanji writers over the recording layer.
#include <gtest/gtest.h>

#include "games/dicer/app/game.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Spelled;

const ColorF kWhite{1, 1, 1, 1};

// The recorder, the font flash and colourPhase are global state that outlives a test, so each test
// starts from an empty recording, no flash and phase 0. Kanji is an alias of this fixture: its
// tests get the same reset but are listed under their own suite name.
class Font : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    FontFlashClear();
    colourPhase = 0.0f;
  }
};
using Kanji = Font;

TEST_F(Font, StringAdvancesByGlyphWidthsAndCentres) {
  const RectF r{10, 20, 20, 20};
  // The result is the x after the last character and its gap: "1" is drawn at 87, and 87 + 20 + 2
  // = 109.
  EXPECT_FLOAT_EQ(DrawFontString(r, kWhite, "A!b 1", false, 2.0f), 109.0f);
  // A, !, 1 have glyphs; "b" and the space draw nothing.
  ASSERT_EQ(R().sprites.size(), 3u);
  EXPECT_EQ(Spelled(R().sprites), "A!1");
  EXPECT_FLOAT_EQ(R().sprites[0].x, 10.0f);
  EXPECT_FLOAT_EQ(R().sprites[1].x, 31.0f);
  EXPECT_FLOAT_EQ(R().sprites[1].w, 16.0f) << "\"!\" is drawn 0.8 cells wide";
  EXPECT_FLOAT_EQ(R().sprites[2].x, 87.0f);
  // The width counts the trailing gap too: 109 - 10 = 99.
  EXPECT_FLOAT_EQ(FontStringWidth("A!b 1", r, 2.0f), 99.0f);
  R().sprites.clear();
  DrawFontStringCentered(r, kWhite, "A!b 1", false, 2.0f);
  // Centring ignores the rectangle's x of 10 and uses the 480-pixel screen: (480 - 99) / 2 =
  // 190.5.
  EXPECT_FLOAT_EQ(R().sprites.at(0).x, 190.5f);
  // A null string is accepted: it hands back the starting x and measures 0.
  EXPECT_FLOAT_EQ(DrawFontString(r, kWhite, nullptr, false, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(FontStringWidth(nullptr, r, 2.0f), 0.0f);
}

TEST_F(Font, CharacterMapCoversItsCodes) {
  const RectF r{0, 0, 20, 20};
  DrawFontString(r, kWhite, "0189AZ?@<&>#$%*+-/():.'!\"", false, 0.0f);
  EXPECT_EQ(Spelled(R().sprites), "0189AZ?@<&>#$%*+-/():.'!\"");
  R().sprites.clear();
  DrawFontString(r, kWhite, ",;=", false, 0.0f);
  EXPECT_EQ(Spelled(R().sprites), "\"\"\"") << "the comma, semicolon and equals sign share the quote's glyph";
  R().sprites.clear();
  EXPECT_FLOAT_EQ(DrawFontString(r, kWhite, "a[~", false, 0.0f), 60.0f) << "no glyph: a full cell";
  EXPECT_TRUE(R().sprites.empty());
  DrawFontSymbol(r, kWhite, 3);
  EXPECT_EQ(face_test::CellOf(R().sprites.at(0), 0), 81);
}

TEST_F(Font, OutlineIsThreePassesAGlyph) {
  const ColorF red{1, 0, 0, 0.5f};
  // The three passes advance the position once: 10 + 20 + 3 = 33.
  EXPECT_FLOAT_EQ(DrawFontGlyphOutlined(RectF{10, 20, 20, 20}, red, 48, true, 3.0f), 33.0f);
  DrawFontString(RectF{100, 20, 20, 20}, red, "A", true, 0.0f);
  ASSERT_EQ(R().sprites.size(), 6u);
  // `pass` is the index of a glyph's first sprite: 0 for the single glyph, 3 for the string's "A".
  // The order matters, as later sprites cover earlier ones: black at full size, black inset by 2
  // on each side, then the colour inset by 1.
  for (int pass : {0, 3}) {
    const float x = pass == 0 ? 10.0f : 100.0f;
    const auto& s = R().sprites;
    EXPECT_EQ((std::vector<float>{s[pass].x, s[pass].y, s[pass].w, s[pass].h}), (std::vector<float>{x, 20, 20, 20}));
    EXPECT_EQ((std::vector<float>{s[pass + 1].x, s[pass + 1].w}), (std::vector<float>{x + 2, 16}));
    EXPECT_EQ((std::vector<float>{s[pass + 2].x, s[pass + 2].w}), (std::vector<float>{x + 1, 18}));
    EXPECT_EQ(s[pass].colour[0], 0.0f);
    EXPECT_EQ(s[pass].colour[3], 0.5f) << "the outline takes the colour's alpha";
    EXPECT_EQ(s[pass + 1].colour[0], 0.0f);
    EXPECT_EQ(s[pass + 2].colour[0], 1.0f);
  }
}

TEST_F(Font, FlashWhitensColourButNotBlack) {
  ColorF red;
  ColorSetPreset(red, 0, false, 1.0f, 1.0f);
  FontFlashSet(0.5f);
  DrawFontString(RectF{0, 0, 20, 20}, red, "A", true, 0.0f);
  FontFlashClear();
  DrawFontString(RectF{0, 0, 20, 20}, red, "A", false, 0.0f);
  ASSERT_EQ(R().sprites.size(), 4u);
  const auto& s = R().sprites;
  // Sprite 2 is the outlined glyph's colour pass. The flash does more than add its 0.5, which
  // would leave green at about 0.695 instead of 1.
  EXPECT_EQ((std::vector<float>(s[2].colour, s[2].colour + 3)), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ((std::vector<float>(s[0].colour, s[0].colour + 3)), (std::vector<float>{0, 0, 0})) << "the outline stays black";
  EXPECT_FLOAT_EQ(s[3].colour[0], 0.703125f) << "cleared";
  EXPECT_FLOAT_EQ(s[3].colour[1], 0.195312f);
}

TEST_F(Font, NumbersFormat) {
  struct Case {
    int value;
    const char* text;
  };
  // Padding sets a minimum of two digits and never cuts a longer number.
  for (const Case& c : {Case{7, "07"}, Case{99, "99"}, Case{100, "100"}, Case{1000, "1000"}}) {
    R().sprites.clear();
    DrawFontNumberPad(RectF{0, 0, 20, 20}, kWhite, c.value, false, 0.0f);
    EXPECT_EQ(Spelled(R().sprites), c.text);
  }
  R().sprites.clear();
  DrawFontNumberDigits(RectF{0, 0, 20, 20}, kWhite, 42, 8, false, 0.0f);
  EXPECT_EQ(Spelled(R().sprites), "00000042");
  R().sprites.clear();
  // Digit counts of 0 and 9 are refused: nothing is drawn and the x comes back unchanged, while 8
  // above still works.
  for (int digits : {0, 9})
    EXPECT_FLOAT_EQ(DrawFontNumberDigits(RectF{5, 0, 20, 20}, kWhite, 42, digits, false, 0.0f), 5.0f);
  EXPECT_TRUE(R().sprites.empty());
  DrawFontNumber(RectF{0, 0, 20, 20}, kWhite, -12, false, 0.0f);
  EXPECT_EQ(Spelled(R().sprites), "-12");
}

TEST_F(Font, PulsesFollowTheFramePhase) {
  struct Case {
    float phase, pulse;
  };
  // The three samples fit 0.7 + 0.3 * sin(2 * pi * phase / 50): the middle, the crest and the
  // trough.
  for (const Case& c : {Case{0.0f, 0.7f}, Case{12.5f, 1.0f}, Case{37.5f, 0.4f}}) {
    colourPhase = c.phase;
    ColorF got;
    ColorPulse(got);
    EXPECT_NEAR(got.r, c.pulse, 1e-5);
    EXPECT_NEAR(lastPulse, c.pulse, 1e-5);
    EXPECT_EQ(got.a, 1.0f);
  }
  // The crest of the pulse, so the raised presets and the swing below are checked at their
  // largest.
  colourPhase = 12.5f;
  ColorF c;
  ColorSetPreset(c, 11, false, 0.5f, 1.0f);
  EXPECT_EQ(c.r, 0.5f) << "past the table: grey of the brightness";
  ColorSetPreset(c, 5, true, 1.0f, 1.0f);
  EXPECT_EQ(c.r, 1.0f) << "raised by 0.6 and clamped";
  EXPECT_NEAR(lastPulse, 0.6f, 1e-5);
  // At the crest the swing adds 0.3: red goes from 0.2 to 0.5, and blue would reach 1.2 but is
  // clamped to 1.
  ColorSet(c, 0.2f, 0.5f, 0.9f, 1.0f);
  ColorPulseSwing(c);
  EXPECT_NEAR(c.r, 0.5f, 1e-5);
  EXPECT_EQ(c.b, 1.0f);
}

// With 16-pixel cells and a gap of 1, a full-width character takes 17 pixels and a half-width one
// 8 + 1 = 9, so 17 + 17 + 9 = 43.
TEST_F(Kanji, WidthsCountHalfAndFullCharacters) {
  // "キロA": two full-width characters and one half.
  EXPECT_FLOAT_EQ(KanjiStringWidth("\x83\x4c\x83\x8d" "A", RectF{0, 0, 16, 16}, 1.0f), 43.0f);
  EXPECT_TRUE(IsAsciiString("PAUSE"));
  // The second byte, 0x4c, is the ASCII letter L by itself, so the lead byte 0x83 has to decide.
  EXPECT_FALSE(IsAsciiString("\x83\x4c"));
}

TEST_F(Kanji, IconsTakeTwoUnitsAndOffScreenCharactersAreNotWritten) {
  DrawKanjiTextIcons("A<I1>B", 100, 50, 16, 16, 2);
  ASSERT_EQ(R().areas.size(), 1u);
  // Six columns match the raw text's length, tag included, although the layout fills four units: A
  // at 0, the icon at 1 and 2, B at 3.
  EXPECT_EQ(R().areas[0].columns, 6);
  EXPECT_EQ(R().areas[0].writes, (std::vector<std::string>{"0:#65", "3:#66"}));
  ASSERT_EQ(R().sprites.size(), 1u);
  EXPECT_EQ(face_test::CellOf(R().sprites[0], 1), 42);
  EXPECT_FLOAT_EQ(R().sprites[0].x, 109.0f) << "one unit is 9 pixels";
  R() = {};
  // At x 456 each unit is 9 pixels: "AB" ends at 474, "C" starts at 474, the icon at 483 and the
  // last "D" at 501 lies wholly past the screen.
  DrawKanjiTextIcons("ABC<I0>D\x83\x4c", 456, 0, 16, 16, 2);
  EXPECT_EQ(R().areas.at(0).writes, (std::vector<std::string>{"0:#65", "1:#66", "2:#67"}));
  R() = {};
  DrawKanjiTextIcons("", 0, 0, 16, 16, 2);
  // Empty text opens no area at all.
  EXPECT_TRUE(R().areas.empty());
}

TEST_F(Kanji, OutlinedTextIsThreeAreas) {
  DrawKanjiStringOutlined(RectF{10, 20, 16, 16}, ColorF{1, 0, 0, 0.5f}, "AB", true, 1.0f);
  ASSERT_EQ(R().areas.size(), 3u);
  const auto& a = R().areas;
  // Cell width plus gap stays 17 in all three areas (16 + 1, 12 + 5, 14 + 3), which keeps the
  // inset characters lined up with the outline along the whole string.
  EXPECT_EQ((std::vector<int>{a[0].x, a[0].cellWidth, a[0].gap}), (std::vector<int>{10, 16, 1}));
  EXPECT_EQ((std::vector<int>{a[1].x, a[1].cellWidth, a[1].gap}), (std::vector<int>{12, 12, 5}));
  EXPECT_EQ((std::vector<int>{a[2].x, a[2].cellWidth, a[2].gap}), (std::vector<int>{11, 14, 3}));
  EXPECT_EQ(a[0].alphas.at(0), 0.5f);
  DrawKanjiLinesLower("X", "");
  DrawKanjiLinesUpper("X", "Y");
  // The empty second line of the lower pair opens no area, so a[4] and a[5] are already the upper
  // pair. `a` refers to the recorder's vector itself and therefore sees the areas added since.
  EXPECT_EQ((std::vector<int>{a[3].x, a[3].y, a[4].y, a[5].y}), (std::vector<int>{208, 228, 16, 40}));
}

}  // namespace
