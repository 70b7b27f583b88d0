// Label layout, the text drawing helper and the koi-koi option texts.
#include <gtest/gtest.h>

#include "table/engine/tests/display_list.h"
#include "table/engine/text/labels.h"

namespace {

// The input and expected result of one layout: extent is the size of the text, align is 0 for
// left, 1 for centred and 2 for right, and src is the part of the text that lands in dest.
struct LayoutCase {
  const char* name;
  IRect extent, box;
  int percent, align;
  uint8_t clip;
  IRect dest, src;
};

TEST(fontTexture, LayoutPlacesAndClips) {
  // At 50 %, 200 by 20 becomes 100 by 10 and must end at 100 + 300, so x is 300. An odd room of 99
  // is halved to 49. Clipping a centred text from 400 to 300 cuts 50 from each side of the source.
  // In the left-aligned clip at 50 % the source is the box divided by the scale, 600 by 40,
  // although the text is only 20 high. An unknown alignment gives an empty destination but keeps
  // the source.
  const LayoutCase cases[] = {
      {"right at 50 %", {0, 0, 200, 20}, {100, 10, 300, 20}, 50, 2, 0, {300, 10, 100, 10}, {0, 0, 200, 20}},
      {"left", {0, 0, 200, 20}, {100, 10, 300, 20}, 100, 0, 1, {100, 10, 200, 20}, {0, 0, 200, 20}},
      {"centred, odd room", {0, 0, 201, 20}, {100, 10, 300, 20}, 100, 1, 1, {149, 10, 201, 20}, {0, 0, 201, 20}},
      {"centred, clipped", {0, 0, 400, 20}, {0, 0, 300, 20}, 100, 1, 1, {0, 0, 300, 20}, {50, 0, 300, 20}},
      {"right, clipped", {0, 0, 400, 20}, {0, 0, 300, 20}, 100, 2, 1, {0, 0, 300, 20}, {100, 0, 300, 20}},
      {"left, clipped at 50 %", {0, 0, 800, 20}, {0, 0, 300, 20}, 50, 0, 1, {0, 0, 300, 20}, {0, 0, 600, 40}},
      {"overflow without clip", {0, 0, 400, 20}, {0, 0, 300, 20}, 100, 1, 0, {-50, 0, 400, 20}, {0, 0, 400, 20}},
      {"clip at 0 % is unscaled", {0, 0, 400, 20}, {0, 0, 300, 10}, 0, 1, 1, {0, 0, 300, 10}, {50, 0, 300, 10}},
      {"clip at -5 % is unscaled", {0, 0, 400, 20}, {0, 0, 300, 10}, -5, 0, 1, {0, 0, 300, 10}, {0, 0, 300, 10}},
      {"unknown alignment", {0, 0, 100, 20}, {10, 10, 300, 20}, 100, 3, 0, {0, 0, 0, 0}, {0, 0, 100, 20}},
  };
  for (const LayoutCase& c : cases) {
    fontTexture label;
    label.SetExtent(c.extent);
    label.SetPercent(c.percent);
    label.SetAlign(c.align);
    label.SetClip(c.clip);
    label.SetBox(c.box);
    EXPECT_EQ(label.GetDest(), c.dest) << c.name;
    EXPECT_EQ(label.GetSrc(), c.src) << c.name;
  }
}

TEST(fontTexture, AnAllZeroBoxKeepsTheLayout) {
  fontTexture label;
  label.SetExtent({0, 0, 200, 20});
  label.SetBox({100, 10, 300, 20});
  // These are copies taken while the box is set; once it is cleared, the later SetPercent must not
  // lay the text out again.
  const IRect dest = label.GetDest(), src = label.GetSrc();
  label.SetBox({});
  label.SetPercent(50);
  EXPECT_EQ(label.GetDest(), dest);
  EXPECT_EQ(label.GetSrc(), src);
  EXPECT_TRUE(RecordList([&] { label.Draw(0xFFFFFFFF); }).sprites.empty()) << "no text, nothing drawn";
}

// The library object is made before the first test and deleted after the last, so it outlives the
// face that each test gets for itself.
class Labels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lib_ = new FontLib; }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  static FontLib* lib_;
  FontFace face_{0};
};
FontLib* Labels::lib_ = nullptr;

TEST_F(Labels, ARenderedLabelDrawsItsSourceIntoItsBox) {
  fontTexture label;
  label.SetText(face_, "\x82\xA0\x82\xA2\x82\xA4");  // three kana
  EXPECT_GT(label.GetExtent().width, 20);
  label.SetAlign(fontTexture::kRight);
  label.SetBox({100, 50, 200, 30});
  RecordedList list = RecordList([&] { label.Draw(0xFF00FF00); });
  ASSERT_FALSE(list.sprites.empty());
  // The text may be drawn as several sprites, so the right edge, 100 + 200, is checked on the last
  // one and the left edge on the first.
  const IRect& last = list.sprites.back().dest;
  EXPECT_EQ(last.x + last.width, 300) << "right-aligned in the box";
  EXPECT_EQ(list.sprites[0].dest.x, 300 - label.GetExtent().width);
  EXPECT_EQ(list.sprites[0].colour, 0xFF00FF00u);
}

TEST_F(Labels, OptionTextsAndTheCounter) {
  OptionTextSet set(face_);
  set.RefreshTexts();
  EXPECT_EQ(set.Values(0).GetLineCount(), 3);
  EXPECT_EQ(set.Values(1).GetLineCount(), 2);
  EXPECT_EQ(set.Name(5).GetLineCount(), 1);
  EXPECT_EQ(set.Description(1).GetTextWidth(), 298) << "descriptions wrap at 298";
  EXPECT_EQ(set.Help(0).GetDest().y, 251);
  EXPECT_LE(set.Help(0).GetDest().width, set.Help(0).GetExtent().width * 80 / 100);
  RecordedList list = RecordList([&] { set.DrawCounter(3, 9); });
  // Source cells are 18 wide: 3 starts at 54 and 9 at 162, with cell 13, at 234, drawn between
  // them. On screen each takes 13 pixels, so the three stand edge to edge from x = 331.
  ASSERT_EQ(list.sprites.size(), 3u);
  EXPECT_EQ(list.sprites[0], (RecordedSprite{{331, 191, 13, 15}, {54, 0, 18, 20}, 0xFFFFFFFF}));
  EXPECT_EQ(list.sprites[1], (RecordedSprite{{344, 191, 13, 15}, {234, 0, 18, 20}, 0xFFFFFFFF}));
  EXPECT_EQ(list.sprites[2], (RecordedSprite{{357, 191, 13, 15}, {162, 0, 18, 20}, 0xFFFFFFFF}));
}

TEST_F(Labels, HelpLineThreeStandsBesideItsPartner) {
  OptionTextSet set(face_);
  for (bool host : {false, true}) {
    RecordedList list = RecordList([&] { set.DrawHelp(3, host); });
    ASSERT_EQ(list.sprites.size(), 2u);
    const IRect a = list.sprites[0].dest, b = list.sprites[1].dest;
    EXPECT_EQ(a.x + a.width, b.x) << "side by side";
    // The margins may differ by one because an odd remainder cannot be halved: 179 spare pixels
    // give 89 and 90.
    EXPECT_LE(std::abs((a.x - 0) - (480 - (b.x + b.width))), 1) << "centred on the screen";
  }
  RecordedList one = RecordList([&] { set.DrawHelp(1, false); });
  ASSERT_EQ(one.sprites.size(), 1u);
  EXPECT_EQ(one.sprites[0].dest, set.Help(1).GetDest());
}

TEST_F(Labels, NamesAndValuesAreCentredInTheirBox) {
  OptionTextSet set(face_);
  set.RefreshTexts();
  RecordedList list = RecordList([&] { set.DrawValue(0, 2, 100, 40, 200, 27, 200, 0xFF0000FF, true); });
  ASSERT_EQ(list.sprites.size(), 1u);
  const LineRect line = set.Values(0).GetLineRect(2);
  EXPECT_EQ(line.y, 48) << "the third value row";
  EXPECT_EQ(list.sprites[0].src, (IRect{line.x, line.y, line.width, 17}));
  // At 200 % the line of 17 grows to 34 in a box of 27. The division (27 - 34) / 2 rounds towards
  // zero to -3, so the text sticks out above the box, at y = 37.
  EXPECT_EQ(list.sprites[0].dest, (IRect{100 + (200 - 2 * line.width) / 2, 40 + (27 - 34) / 2, 2 * line.width, 34}));
  list = RecordList([&] { set.DrawName(1, 10, 20, -1, -1, 50, 0xFFFFFFFF, true); });
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].dest.x, 10) << "a negative box is not centred in";
  EXPECT_EQ(list.sprites[0].dest.height, 8);
  // Unlike -1, a size of 0 still centres, which puts the middle of the name on the given point:
  // half the width is taken from x, and half the height of 8 from y.
  list = RecordList([&] { set.DrawName(1, 10, 20, 0, 0, 50, 0xFFFFFFFF, true); });
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].dest.x, 10 - list.sprites[0].dest.width / 2) << "a zero box is centred in";
  EXPECT_EQ(list.sprites[0].dest.y, 20 - 4);
}

TEST_F(Labels, FontHelperAlignsLineZeroInItsRectangle) {
  TextSprite text(face_);
  text.SetTextSjis("ABC");
  text.Render(0, -1, -1, 24, 1);
  const LineRect line = text.GetLineRect(0);
  FontHelper helper(&text, 0xFF123456);
  for (int align : {0, 1, 2}) {
    RecordedList list = RecordList([&] { helper.DrawAligned({100, 30, 200, 40}, 50, align); });
    ASSERT_EQ(list.sprites.size(), 1u);
    const int width = line.width * 50 / 100;
    const int x = 100 + (align == 2 ? 200 - width : align == 1 ? (200 - width) / 2 : 0);
    EXPECT_EQ(list.sprites[0].dest, (IRect{x, 30, width, line.height / 2})) << align;
    EXPECT_EQ(list.sprites[0].colour, 0xFF123456u);
  }
  // The 40 pixels of width take three strips, of 16, 16 and 8.
  RecordedList at = RecordList([&] { helper.DrawAt({5, 6}, {40, 20}); });
  ASSERT_EQ(at.sprites.size(), 3u) << "the source takes the destination's size: unscaled strips";
  EXPECT_EQ(at.sprites[0].src, (IRect{0, 0, 16, 20}));
}


}  // namespace
