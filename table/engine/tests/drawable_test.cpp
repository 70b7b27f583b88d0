// Drawables, boxes, the fade and the portraits, read back from the display list they write.
#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/ge/ge.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/tests/display_list.h"
#include "tools/pictures/pictures.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

namespace ge = platform::ge::cmd;

// A 160 x 120 32-bit GIM, the size of a portrait sheet.
std::vector<uint8_t> Sheet(uint32_t colour) {
  tools::pictures::GimPicture p;
  p.width = 160, p.height = 120;
  // The colour is stored low byte first, so 0xFF000001 becomes the bytes 01 00 00 FF in each
  // pixel.
  for (int i = 0; i < 160 * 120; ++i)
    for (int b = 0; b < 4; ++b) p.pixels.push_back(static_cast<uint8_t>(colour >> (8 * b)));
  return tools::pictures::writeGim(p);
}

// A package holding the eight portrait sheets, a small picture and a member that is no picture.
class Media : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the tests share one opened package and must leave it as it
  // is.
  static void SetUpTestSuite() {
    std::vector<ppk::Member> members;
    // File numbers start at 1 while character numbers start at 0. Each sheet is filled with its
    // own colour value.
    for (int c = 1; c <= 8; ++c) members.push_back({"public/image/char0" + std::to_string(c) + ".gim", Sheet(0xFF000000u | c)});
    members.push_back({"public/image/text.gim", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}});
    // Kept in a static beside the package, so the bytes it was opened on stay in place for every
    // test.
    image_ = new std::vector<uint8_t>(ppk::WritePackage(members));
    package_ = new Package;
    ASSERT_EQ(package_->Open(image_->data(), image_->data() + image_->size()), 1);
  }
  static Package* package_;
  static std::vector<uint8_t>* image_;
};
Package* Media::package_ = nullptr;
std::vector<uint8_t>* Media::image_ = nullptr;

TEST(Drawable, SpritesAreDrawnInStripsOf16) {
  Drawable d;
  // Alpha and the other three components travel in separate list commands; the recorder joins them
  // again, so the expected colour is the whole value.
  d.SetColor(0x80112233);
  const struct {
    int width;
    std::vector<RecordedSprite> sprites;
  } cases[] = {
      {16, {{{10, 20, 16, 8}, {3, 4, 16, 8}, 0x80112233}}},
      {17, {{{10, 20, 16, 8}, {3, 4, 16, 8}, 0x80112233}, {{26, 20, 1, 8}, {19, 4, 1, 8}, 0x80112233}}},
      {0, {}},
      {-5, {}},
  };
  // Width 17 leaves a strip one pixel wide at x = 10 + 16 = 26, whose source moves by the same 16,
  // from 3 to 19. Zero and negative widths give no strip.
  for (const auto& c : cases) {
    RecordedList list = RecordList([&] { d.DrawSprite(10, 20, c.width, 8, 3, 4); });
    EXPECT_EQ(list.sprites, c.sprites) << c.width;
    EXPECT_EQ(list.lastWord.count(ge::kMaterialAmbient), 1u) << "state and colour are written even for no strip";
  }
  // 40 splits into 16, 16 and 8, so the third strip starts at x = 32.
  RecordedList wide = RecordList([&] { d.DrawSprite(0, 0, 40, 8, 0, 0); });
  ASSERT_EQ(wide.sprites.size(), 3u);
  EXPECT_EQ(wide.sprites[2].dest, (IRect{32, 0, 8, 8}));
}

TEST(Drawable, ScaledDrawsOneSpriteUnlessTheSizesAreEqual) {
  Drawable d;
  // A stretch from 20 x 10 to 100 x 50 stays whole, since strips are used only for a copy at the
  // same size.
  RecordedList scaled = RecordList([&] { d.DrawSpriteScaled(5, 6, 100, 50, 1, 2, 20, 10); });
  EXPECT_EQ(scaled.sprites, (std::vector<RecordedSprite>{{{5, 6, 100, 50}, {1, 2, 20, 10}, 0xFFFFFFFF}}));
  RecordedList same = RecordList([&] { d.DrawRect({5, 6, 20, 10}, {1, 2, 20, 10}); });
  EXPECT_EQ(same.sprites.size(), 2u) << "equal sizes go through the strips";
}

TEST(Drawable, ResetAndFlagsDriveTheRenderState) {
  Drawable d;
  // The flags are cleared first so that the value 3 below can only come from ResetState.
  d.SetFlags(0);
  d.ResetState();
  EXPECT_EQ(d.GetFlags(), 3u);
  RecordedList list = RecordList([&] { d.DrawSprite(0, 0, 1, 1, 0, 0); });
  EXPECT_EQ(list.lastWord[ge::kBlendMode], 0x032u) << "add, source alpha, one minus source alpha";
  EXPECT_EQ(list.lastWord[0xC9], 0x100u) << "modulate with the texture's alpha";
  EXPECT_EQ(list.lastWord[ge::kBlendEnable], 1u);
  EXPECT_EQ(list.lastWord[ge::kTextureEnable], 1u);
  EXPECT_EQ(list.lastWord[0xC7], 0x101u) << "clamp";
  EXPECT_EQ(list.lastWord[0xC6], 0x000u) << "nearest";
  // The flags last between draws: setting them writes nothing by itself, and the state words are
  // looked for in the next recorded draw.
  d.AddFlags(Drawable::kLinear | Drawable::kRepeat);
  list = RecordList([&] { d.DrawSprite(0, 0, 1, 1, 0, 0); });
  EXPECT_EQ(list.lastWord[0xC6], 0x101u);
  EXPECT_EQ(list.lastWord[0xC7], 0x000u);
  d.ClearFlags(Drawable::kLinear);
  EXPECT_EQ(d.GetFlags(), 3u | Drawable::kRepeat);
  // With no flags the draw still writes the enable words, as zeros, so it does not inherit
  // blending or texturing from an earlier draw.
  d.SetFlags(0);
  list = RecordList([&] { d.DrawSprite(0, 0, 1, 1, 0, 0); });
  EXPECT_EQ(list.lastWord[0xC6], 0x000u);
  EXPECT_EQ(list.lastWord[ge::kBlendEnable], 0u);
  EXPECT_EQ(list.lastWord[ge::kTextureEnable], 0u);
}

TEST(RectSprite, BoxesAreUntexturedPositiveRectangles) {
  RectSprite r;
  EXPECT_EQ(r.GetFlags(), Drawable::kBlend);
  // A negative size extends left and up from the given point: 100 - 20 = 80 and 50 - 10 = 40, the
  // same box as the next call.
  RecordedList negative = RecordList([&] { r.FillRect(100, 50, -20, -10); });
  RecordedList positive = RecordList([&] { r.FillRect(80, 40, 20, 10); });
  EXPECT_EQ(negative.sprites, positive.sprites);
  EXPECT_EQ(positive.lastWord[ge::kTextureEnable], 0u);
  ASSERT_EQ(positive.sprites.size(), 2u);
  EXPECT_EQ(positive.sprites[0].dest, (IRect{80, 40, 16, 10}));
  EXPECT_EQ(positive.sprites[1].dest, (IRect{96, 40, 4, 10}));

  // The frame's four bars, read back as the union of their strips.
  RecordedList frame = RecordList([&] { r.DrawFrame(IRect{12, 6, 455, 235}, 2); });
  std::vector<IRect> bars;
  for (const RecordedSprite& s : frame.sprites) {
    // A strip continues the last bar if it starts where that bar ends, on the same row and with
    // the same height. The left bar shares its y with the top one but starts at 12, not 465, so
    // they stay apart.
    if (!bars.empty() && bars.back().y == s.dest.y && bars.back().x + bars.back().width == s.dest.x &&
        bars.back().height == s.dest.height)
      bars.back() = IRect::Union(bars.back(), s.dest);
    else
      bars.push_back(s.dest);
  }
  // The horizontal bars are shortened by 2 at both ends, 455 - 4 = 451, and the vertical ones take
  // the corners. No pixel is covered twice, which would show with a translucent colour.
  EXPECT_EQ(bars, (std::vector<IRect>{{14, 6, 451, 2}, {12, 6, 2, 235}, {14, 239, 451, 2}, {465, 6, 2, 235}}));
  EXPECT_TRUE(RecordList([&] { r.FillRect(5, 5, 0, 10); }).sprites.empty());
  EXPECT_EQ(RecordList([&] { r.DrawHLine(3, 4, 5); }).sprites[0].dest, (IRect{3, 4, 5, 1}));
  EXPECT_EQ(RecordList([&] { r.DrawVLine(3, 4, 5); }).sprites[0].dest, (IRect{3, 4, 1, 5}));
}

// The alpha of the fade's rectangle in one drawn frame.
uint32_t FadeAlpha(Fade&, const std::function<int()>& draw, int* result = nullptr) {
  // The callable draws inside the recording, and its return value is handed out through the
  // pointer when the caller wants it.
  RecordedList list = RecordList([&] {
    const int r = draw();
    if (result) *result = r;
  });
  // The whole screen is covered, 30 * 16 = 480, so the last strip starts at 464. Its alpha is
  // taken to stand for the frame.
  EXPECT_EQ(list.sprites.size(), 30u) << "480 pixels in strips of 16";
  EXPECT_EQ(list.sprites.back().dest, (IRect{464, 0, 16, 272}));
  EXPECT_EQ(list.lastWord[ge::kTextureEnable], 0u);
  return list.sprites.back().colour >> 24;
}

TEST(Fade, SixtyFramesRunFromOpaqueToClear) {
  Fade fade;
  fade.Start(60);
  std::vector<uint32_t> alphas;
  std::vector<int> results;
  // A length of 60 has 61 positions, 0 to 60: the first 60 steps return 1 and the step that draws
  // the end position returns 0.
  for (int i = 0; i < 61; ++i) {
    int result;
    alphas.push_back(FadeAlpha(fade, [&] { return fade.Step(1); }, &result));
    results.push_back(result);
  }
  EXPECT_EQ(alphas.front(), 255u);
  // Half way, 30 * 255 / 60 is 127.5, cut to 127 before it is subtracted.
  EXPECT_EQ(alphas[30], 128u);  // 255 - 127
  EXPECT_EQ(alphas.back(), 0u);
  // Sorted when read backwards means that alpha never rises from one frame to the next.
  EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()));
  EXPECT_EQ(std::count(results.begin(), results.end(), 1), 60);
  EXPECT_EQ(results.back(), 0);
  EXPECT_EQ(fade.GetStatus(), 2);
  int after;
  EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Step(1); }, &after), 0u) << "after the end the end state stays";
  EXPECT_EQ(after, 0);
}

TEST(Fade, FramesOutsideTheLengthAndTranslucentColours) {
  Fade fade;
  fade.Start(60);
  int result;
  // A frame past the length draws as the last one and reports the end with 0; a negative frame
  // draws as the first and reports 1. The second argument turns the direction round, so the same
  // first frame is opaque.
  EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Draw(99, 0); }, &result), 255u);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Draw(-5, 0); }, &result), 0u);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Draw(-5, 1); }), 255u);
  fade.SetColor(0x80000000);
  // The colour's own alpha is the ceiling: positions just outside, at and between both ends stay
  // within 0x80 in either direction.
  for (int frame : {-1, 0, 30, 60, 61})
    for (int fadeIn : {0, 1}) EXPECT_LE(FadeAlpha(fade, [&] { return fade.Draw(frame, fadeIn); }), 0x80u);
  EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Draw(60, 0); }), 0x80u);
}

TEST(Fade, ALengthBelowOneCountsAsOne) {
  Fade fade;
  // A length of 1 has two positions. Step(0) draws the first clear and returns 1, then the second
  // opaque and returns 0, so even a length of 0 or less reaches its end.
  for (int length : {0, -3}) {
    fade.Start(length);
    int result;
    EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Step(0); }, &result), 0u);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FadeAlpha(fade, [&] { return fade.Step(0); }, &result), 255u);
    EXPECT_EQ(result, 0);
  }
}

TEST_F(Media, TextureSpriteBindsOnEveryDraw) {
  TextureSprite sprite;
  EXPECT_EQ(sprite.Load(*package_, "public/image/char01.gim"), 1);
  EXPECT_EQ(RecordList([&] { sprite.DrawSprite(0, 0, 40, 40, 0, 0); }).binds, 1);
  // Equal sizes take the strip path, and a width of 40 gives three strips.
  RecordedList same = RecordList([&] { sprite.DrawSpriteScaled(0, 0, 40, 40, 0, 0, 40, 40); });
  EXPECT_EQ(same.binds, 2) << "the scaled draw binds, then its strip drawing binds again";
  EXPECT_EQ(same.sprites.size(), 3u);
  RecordedList rect = RecordList([&] { sprite.DrawRect({0, 0, 80, 80}, {0, 0, 40, 40}); });
  EXPECT_EQ(rect.binds, 1);
  EXPECT_EQ(rect.sprites.size(), 1u);
}

TEST_F(Media, ARefusedPictureLoadsNothing) {
  TextureSprite sprite;
  // The member exists in the package but its bytes are no picture, so this refusal comes from the
  // content and not from a missing name.
  EXPECT_EQ(sprite.Load(*package_, "public/image/text.gim"), 0);
  EXPECT_EQ(RecordList([&] { sprite.DrawSprite(0, 0, 16, 16, 0, 0); }).binds, 0) << "no texture is bound";
}

TEST_F(Media, PortraitsShareTheirSheet) {
  // This must run before any portrait of character 2 exists, since the sheet lives only as long as
  // a portrait uses it.
  EXPECT_EQ(TCharactor::SharedSheet(2), nullptr);
  auto a = std::make_unique<TCharactor>();
  auto b = std::make_unique<TCharactor>();
  a->Setup(*package_, 2, 0xFFA95797);
  const TextureSprite* sheet = TCharactor::SharedSheet(2);
  ASSERT_NE(sheet, nullptr);
  // 10 is brought to 10 - 8 = 2, so the second portrait takes the sheet already loaded and the
  // pointer stays the same.
  b->Setup(*package_, 10, 0xFFDC9134);
  EXPECT_EQ(b->GetCharacter(), 2);
  EXPECT_EQ(TCharactor::SharedSheet(2), sheet);
  // The first owner goes first: the sheet must outlive the portrait that loaded it as long as
  // another still uses it.
  a.reset();
  EXPECT_EQ(TCharactor::SharedSheet(2), sheet);
  b.reset();
  EXPECT_EQ(TCharactor::SharedSheet(2), nullptr);
  TCharactor c;
  c.Setup(*package_, 2, 0);
  EXPECT_NE(TCharactor::SharedSheet(2), nullptr) << "a later portrait loads the sheet again";
}

TEST_F(Media, CharacterNumbersAreBroughtIntoRange) {
  // The number is reduced modulo 8 into 0 to 7, also for negatives: -9 gives 7, where the %
  // operator alone would give -1.
  const struct {
    int n, character;
  } cases[] = {{0, 0}, {7, 7}, {9, 1}, {-1, 7}, {-8, 0}, {-9, 7}};
  for (const auto& c : cases) {
    TCharactor portrait;
    portrait.Setup(*package_, c.n, 0);
    EXPECT_EQ(portrait.GetCharacter(), c.character) << c.n;
  }
}

TEST_F(Media, PortraitFramesFollowTheirDurations) {
  TCharactor p;
  p.Setup(*package_, 0, 0xFFA95797);  // direction 0: every frame 200
  // Each call adds 16 to the clock. Twelve make 192, still within 200; the 13th makes 208, which
  // moves to the next frame and keeps the 8 left over.
  for (int call = 1; call <= 12; ++call) p.Animate();
  EXPECT_EQ(p.GetFrame(), 0);
  p.Animate();
  EXPECT_EQ(p.GetFrame(), 1) << "the 13th call passes 200";
  EXPECT_EQ(p.GetClock(), 8);
  // A change of direction restarts frame and clock, so the next call leaves frame 0 and a clock of
  // 16.
  p.SetDirection(1);  // 200, 600, 200, 600
  p.Animate();
  EXPECT_EQ(p.GetFrame(), 0);
  EXPECT_EQ(p.GetClock(), 16);
  // A direction outside 0 to 3 is ignored altogether: the clock keeps its 16, so the animation
  // does not restart either.
  for (int bad : {4, -1}) {
    p.SetDirection(bad);
    EXPECT_EQ(p.GetDirection(), 1);
    EXPECT_EQ(p.GetClock(), 16);
  }
  // Frame 1 of direction 1 lasts 600: 38 calls (608 > 600) after the change.
  for (int call = 0; call < 12; ++call) p.Animate();
  EXPECT_EQ(p.GetFrame(), 1);
  // The clock enters this frame with 8 left over, so 37 calls bring it to exactly 600. A frame
  // ends only when its duration is passed, hence the one further call.
  for (int call = 0; call < 37; ++call) p.Animate();
  EXPECT_EQ(p.GetFrame(), 1);
  p.Animate();
  EXPECT_EQ(p.GetFrame(), 2);
  // Four frames use three rows of the sheet; row 0 returns between the other two.
  EXPECT_EQ(std::vector<int>({TCharactor::SheetRow(0), TCharactor::SheetRow(1), TCharactor::SheetRow(2),
                              TCharactor::SheetRow(3)}),
            (std::vector<int>{0, 1, 0, 2}));
}

TEST_F(Media, PortraitDrawsItsBoxThenItsCell) {
  TCharactor p;
  p.Setup(*package_, 3, 0xFFDC9134);
  p.SetDirection(2);
  for (int call = 0; call < 7; ++call) p.Animate();  // 112 > 100: frame 1, row 1
  ASSERT_EQ(p.GetFrame(), 1);
  RecordedList list = RecordList([&] { p.Draw(100, 50); });
  // Box and cell are 40 wide, so each is three strips: 0 to 2 are the box and 3 to 5 the cell. The
  // order matters, as the cell must lie over the box.
  ASSERT_EQ(list.sprites.size(), 6u);
  EXPECT_EQ(list.sprites[0], (RecordedSprite{{100, 50, 16, 40}, {0, 0, 16, 40}, 0xFFDC9134}));
  // The cell is 40 x 40: direction 2 gives the column at x = 80, and row 1 gives y = 40. It is
  // drawn in plain white, so the box colour does not tint it.
  EXPECT_EQ(list.sprites[3], (RecordedSprite{{100, 50, 16, 40}, {80, 40, 16, 40}, 0xFFFFFFFF}));
  EXPECT_EQ(list.binds, 3) << "the box draws through the sheet too; then the bind and the cell's own";
  EXPECT_EQ(list.lastWord[ge::kTextureEnable], 1u);
  // A portrait without Setup has no sheet and draws nothing, not even its box.
  TCharactor none;
  EXPECT_TRUE(RecordList([&] { none.Draw(0, 0); }).sprites.empty());
}

TEST(IPoint, ScalePercentAndOffset) {
  const struct {
    IPoint in;
    int percent;
    IPoint out;
  } cases[] = {{{-10, 10}, 33, {-3, 3}}, {{-10, 10}, 0, {-10, 10}}, {{-10, 10}, -50, {-10, 10}}, {{200, 20}, 50, {100, 10}}};
  // The result is cut toward zero: -10 * 33 / 100 is -3.3 and becomes -3, just as 3.3 becomes 3. A
  // percentage of zero or below leaves the point unchanged.
  for (const auto& c : cases) {
    IPoint p = c.in;
    p.ScalePercent(c.percent);
    EXPECT_EQ(p.x, c.out.x);
    EXPECT_EQ(p.y, c.out.y);
  }
  IPoint p{1, 2};
  EXPECT_EQ(p.Offset(3, -4).y, -2);
  // The union spans y from -5 to 10 and x from 0 to 15, so both sides are 15.
  EXPECT_EQ(IRect::Union({0, 0, 10, 10}, {5, -5, 10, 5}), (IRect{0, -5, 15, 15}));
}

}  // namespace
