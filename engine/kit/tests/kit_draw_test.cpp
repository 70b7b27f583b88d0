// The kit's sheet drawing, frames and layout, with the layers' sprite and rectangle calls recorded
// (layer, destination, source, texture, colour, layer value).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitsheet.h"

using vlib::graphics::v2dBase;

namespace {

// One recorded layer call, sprite or rectangle. The arrays hold copies of the values, so an entry
// stays valid after the caller's own arrays are gone.
struct Queued {
  const v2dBase* layer;
  float dest[4];
  float source[4];
  int texture;
  float colour[4];
  int value;
};
std::vector<Queued> gQueued;

void Record(const v2dBase* layer, const float* rect, const float* source, int texture, const float* colour,
            int value) {
  // Source and colour start empty because either pointer may be null; the loop below then writes
  // -1 into all four places, which no source corner or colour in these cases uses.
  Queued q{layer, {rect[0], rect[1], rect[2], rect[3]}, {}, texture, {}, value};
  for (int i = 0; i < 4; ++i) {
    q.source[i] = source != nullptr ? source[i] : -1.0f;
    q.colour[i] = colour != nullptr ? colour[i] : -1.0f;
  }
  gQueued.push_back(q);
}

}  // namespace

// Stands in for the method through the linker's wrap option, with the layer as first argument.
// Scale and angle are not recorded, so these cases say nothing about them.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(
    v2dBase* self, const float* rect, const float* source, int texture, const float* colour, int value, float,
    float) {
  Record(self, rect, source, texture, colour, value);
}
// Flat rectangles go into the same queue as sprites, in call order, and are told apart by texture
// -1.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase14DrawRectScaledEPKfiffffff(
    v2dBase* self, const float* colour, int value, float x, float y, float width, float height, float, float) {
  const float rect[4] = {x, y, width, height};
  Record(self, rect, nullptr, -1, colour, value);
}

namespace {

// 69 cells: cell n has picture n % 2, texels (n, 2n), size 32 x 16 (cells 36..68 8 x 8), flip 0;
// cell 5 is mirrored left to right, cell 6 top to bottom, cell 7 both.
std::vector<kitCell> Cells() {
  std::vector<kitCell> cells;
  for (int n = 0; n < 69; ++n) {
    // Zero means the ordinary 32 x 16 size; from cell 36 on, both sides are 8, which keeps the
    // arithmetic of the window and frame cases small.
    const float side = n >= 36 ? 8.0f : 0.0f;
    cells.push_back({n % 2, float(n), float(2 * n), side ? side : 32.0f, side ? side : 16.0f, 0});
  }
  cells[5].flip = 1, cells[6].flip = 2, cells[7].flip = 3;
  return cells;
}

class KitDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    kitLayerFront = front_, kitLayerBack = back_;
    vlibPictureSheet::Init(&sheet_, 2, textures_, cells_.data(), int(cells_.size()));
    // The window, bar and frame functions take no sheet argument and draw from this global, so it
    // has to be set before they are called.
    kitSheet = &sheet_;
    kitFadeAlpha = 1.0f;
    gQueued.clear();
  }
  // The globals point into this fixture object, which ends after each case, so they are cleared
  // here. The registered game is dropped as well.
  void TearDown() override {
    kitLayerFront = kitLayerBack = nullptr;
    kitSheet = nullptr;
    kitRegisterGame(nullptr);
  }
  // Destinations of the queued sprites: cell texel x (left), x, y, width, height.
  std::vector<std::vector<float>> Placed() const {
    std::vector<std::vector<float>> out;
    // The source's left texel equals the cell number, because cell n starts at texel n. The first
    // value of each row therefore names the cell that was drawn.
    for (const Queued& q : gQueued) out.push_back({q.source[0], q.dest[0], q.dest[1], q.dest[2], q.dest[3]});
    return out;
  }

  v2dBase* front_ = test_layers::Layer(0);
  v2dBase* back_ = test_layers::Layer(1);
  std::int32_t textures_[2] = {7, 9};
  std::vector<kitCell> cells_ = Cells();
  vlibPictureSheet sheet_{};
};

TEST_F(KitDraw, CellsWhollyOffScreenAreSkipped) {
  // Cell 2 is 32 x 16. At x -32 its right edge sits exactly on 0 and it is still queued, while -33
  // is dropped; likewise 480 is queued and 481 dropped. The limits themselves count as on screen.
  const struct {
    float x, y;
    bool queued;
  } cases[] = {{-33, 0, false}, {-32, 0, true}, {480, 0, true}, {481, 0, false},
               {0, -17, false}, {0, -16, true}, {0, 272, true}, {0, 273, false}};
  for (const auto& c : cases) {
    gQueued.clear();
    vlibPictureSheet::DrawCell(&sheet_, 2, 3, c.x, c.y);
    EXPECT_EQ(gQueued.size(), c.queued ? 1u : 0u) << c.x << "," << c.y;
  }
}

TEST_F(KitDraw, CellSourceTextureFlipAndLayer) {
  vlibPictureSheet::DrawCell(&sheet_, 3, 4, 10, 20);
  vlibPictureSheet::DrawCell(&sheet_, 5, 4, 10, 20);
  vlibPictureSheet::DrawCell(&sheet_, 6, 4, 10, 20);
  vlibPictureSheet::DrawCellBack(&sheet_, 7, -2, 10, 20);
  ASSERT_EQ(gQueued.size(), 4u);
  const Queued& plain = gQueued[0];
  EXPECT_EQ(plain.layer, front_);
  EXPECT_EQ(plain.texture, 9);
  EXPECT_EQ(plain.value, 4);
  // Cell 3 starts at texel (3, 6), and adding 32 and 16 gives the right and bottom corners 35 and
  // 22. Its picture is 3 % 2 = 1, hence texture 9 above.
  EXPECT_EQ(std::vector<float>(plain.source, plain.source + 4), (std::vector<float>{3, 6, 35, 22}));
  EXPECT_EQ(std::vector<float>(plain.dest, plain.dest + 4), (std::vector<float>{10, 20, 32, 16}));
  // A mirrored cell starts at its far edge, 10 + 32 = 42, and runs back by a width of -32, so it
  // covers the same pixels as the plain one.
  EXPECT_EQ(std::vector<float>(gQueued[1].dest, gQueued[1].dest + 4), (std::vector<float>{42, 20, -32, 16}));
  EXPECT_EQ(std::vector<float>(gQueued[2].dest, gQueued[2].dest + 4), (std::vector<float>{10, 36, 32, -16}));
  EXPECT_EQ(std::vector<float>(gQueued[3].dest, gQueued[3].dest + 4), (std::vector<float>{42, 36, -32, -16}));
  EXPECT_EQ(gQueued[3].layer, back_);
  EXPECT_EQ(gQueued[3].texture, 9);
  EXPECT_EQ(gQueued[3].value, -2);
}

TEST_F(KitDraw, FadeAlphaReplacesTheColoursAlphaOnlyWhileNotOne) {
  const float colour[4] = {0.2f, 0.4f, 0.6f, 0.9f};
  vlibPictureSheet::DrawCellColored(&sheet_, 2, colour, 0, 0, 0);
  kitFadeAlpha = 0.5f;
  vlibPictureSheet::DrawCellColored(&sheet_, 2, colour, 0, 0, 0);
  vlibPictureSheet::DrawCell(&sheet_, 2, 0, 0, 0);
  ASSERT_EQ(gQueued.size(), 3u);
  EXPECT_FLOAT_EQ(gQueued[0].colour[3], 0.9f);
  EXPECT_FLOAT_EQ(gQueued[1].colour[3], 0.5f);
  EXPECT_FLOAT_EQ(gQueued[1].colour[0], 0.2f);
  EXPECT_FLOAT_EQ(gQueued[2].colour[3], 0.5f) << "white is faded too";
  // Flat rectangles keep their own colour.
  kitDrawFade(3, 0.25f);
  // The fade alpha is still 0.5 here, yet the rectangle is queued with the 0.25 it was given.
  EXPECT_EQ(std::vector<float>(gQueued[3].dest, gQueued[3].dest + 4), (std::vector<float>{0, 0, 480, 272}));
  EXPECT_EQ(std::vector<float>(gQueued[3].colour, gQueued[3].colour + 4), (std::vector<float>{0, 0, 0, 0.25f}));
  EXPECT_EQ(gQueued[3].layer, front_);
}

// Every call asks for a place well on screen, so an empty queue cannot come from the off-screen
// test. The cases are a number below and one just past the table, a null sheet, a picture index
// past the sheet's two, and a null layer.
TEST_F(KitDraw, CellsOutsideTheTableOrWithoutLayerDrawNothing) {
  vlibPictureSheet::DrawCell(&sheet_, -1, 0, 10, 10);
  vlibPictureSheet::DrawCell(&sheet_, 69, 0, 10, 10);
  vlibPictureSheet::DrawCell(nullptr, 2, 0, 10, 10);
  // Changing the table after Init takes effect because the sheet holds a pointer to these cells,
  // not a copy.
  cells_[3].picture = 2;  // beyond the sheet's two pictures
  vlibPictureSheet::DrawCell(&sheet_, 3, 0, 10, 10);
  kitLayerFront = nullptr;
  vlibPictureSheet::DrawCell(&sheet_, 2, 0, 10, 10);
  EXPECT_TRUE(gQueued.empty());
}

TEST_F(KitDraw, WindowBarAndFramesAtTheirPlaces) {
  const kitRect window{100, 50, 64, 40};
  kitDrawWindow(&window, 1);
  // With 8 pixel corners the right column starts at 100 + 64 - 8 = 156 and the bottom row at 50 +
  // 40 - 8 = 82. The stretched pieces fill what is left, 48 by 24. The order matters to the
  // comparison: corners, top, left, centre, right, bottom.
  EXPECT_EQ(Placed(), (std::vector<std::vector<float>>{{36, 100, 50, 8, 8},
                                                       {37, 156, 50, 8, 8},
                                                       {38, 100, 82, 8, 8},
                                                       {39, 156, 82, 8, 8},
                                                       {40, 108, 50, 48, 8},
                                                       {42, 100, 58, 8, 24},
                                                       {44, 108, 58, 48, 24},
                                                       {43, 156, 58, 8, 24},
                                                       {41, 108, 82, 48, 8}}));
  gQueued.clear();
  // Two 8 pixel corners use up the whole width of 16, so the top edge, centre and bottom edge
  // (entries 4, 6 and 8) are queued with width 0.
  const kitRect narrow{0, 0, 16, 40};
  kitDrawWindow(&narrow, 1);
  EXPECT_EQ(gQueued[4].dest[2], 0.0f);
  EXPECT_EQ(gQueued[6].dest[2], 0.0f);
  EXPECT_EQ(gQueued[8].dest[2], 0.0f);
  gQueued.clear();
  kitDrawBar(1, 10, 100, 200, 30);
  // The first middle starts 16 after the left cap's x and runs to the joint: 100 - 26 = 74. The
  // second starts 8 after the joint and runs to the right cap: 200 - 108 = 92.
  EXPECT_EQ(Placed(), (std::vector<std::vector<float>>{
                          {45, 10, 30, 8, 8}, {46, 26, 30, 74, 24}, {47, 100, 30, 8, 8}, {48, 108, 30, 92, 24},
                          {49, 200, 30, 8, 8}}));
}

TEST_F(KitDraw, FramesTakeTheirCellsSizesAndColours) {
  // Height 0 shows that these frames take only place and width from the rectangle; their height is
  // their own.
  const kitRect r{20, 40, 100, 0};
  using Frame = void (*)(const kitRect*, int, int);
  const struct {
    Frame draw;
    int first;
    float cap, height;
  } frames[] = {{kitDrawFrameA, 50, 16, 24}, {kitDrawFrameC, 56, 8, 40}, {kitDrawFrameD, 59, 8, 40},
                {kitDrawFrameE, 62, 8, 40}};
  for (const auto& f : frames) {
    for (int selected : {0, 1}) {
      gQueued.clear();
      f.draw(&r, selected, 2);
      const float c = selected ? 1.0f : 0.7f;
      // The middle piece is inset by the cap on both sides. For frame A that is 20 + 16 = 36 with
      // width 100 - 32 = 68, and the right cell starts at 120 - 16 = 104.
      ASSERT_EQ(Placed(), (std::vector<std::vector<float>>{{float(f.first), 20, 40, 8, 8},
                                                           {float(f.first + 1), 20 + f.cap, 40, 100 - 2 * f.cap, f.height},
                                                           {float(f.first + 2), 120 - f.cap, 40, 8, 8}}))
          << f.first;
      for (const Queued& q : gQueued) EXPECT_FLOAT_EQ(q.colour[0], c) << f.first << " selected " << selected;
    }
  }
  gQueued.clear();
  kitDrawFrameB(&r, 2);
  // Frame B has no selected state: it is laid out like frame A, with a cap of 16 and height 24,
  // and always drawn at full brightness.
  EXPECT_EQ(Placed(), (std::vector<std::vector<float>>{{53, 20, 40, 8, 8}, {54, 36, 40, 68, 24}, {55, 104, 40, 8, 8}}));
  EXPECT_FLOAT_EQ(gQueued[1].colour[1], 1.0f);
  gQueued.clear();
  kitDrawCell65(1, 30);
  kitDrawCell66(1, 31);
  kitDrawCell67(1, 32, 33);
  kitDrawCell68(1, 34, 35);
  // Cells 65 and 66 are given only an x; their rows are fixed at 36 and 231.
  EXPECT_EQ(Placed(), (std::vector<std::vector<float>>{
                          {65, 30, 36, 8, 8}, {66, 31, 231, 8, 8}, {67, 32, 33, 8, 8}, {68, 34, 35, 8, 8}}));
}

// What the module's writer was asked to write: text and place.
struct Written {
  std::string text;
  float x, y;
  bool operator==(const Written&) const = default;
};
// The writer below is a lambda without captures, so what it receives has to go to a list at file
// level.
std::vector<Written> gWritten;

TEST_F(KitDraw, MemoryStickNoticeBoxAndLinesByKind) {
  const kitMemoryStickNotice notice{{"LOAD", "SAVE"},
                                    [](const char* text, float x, float y) { gWritten.push_back({text, x, y}); }};
  const std::string keepIn =
      "\x81\x67\x83\x81\x83\x82\x83\x8a\x81\x5b\x83\x58\x83\x65\x83\x42\x83\x62\x83\x4e\x81\x68"
      "\x82\xf0\x94\xb2\x82\xa9\x82\xc8\x82\xa2\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
  // The kind only picks the caption: box, colours and the second line must come out the same for
  // both.
  for (const auto& [kind, caption] : {std::pair{0, "LOAD"}, {1, "SAVE"}}) {
    SCOPED_TRACE(kind);
    gQueued.clear();
    gWritten.clear();
    kitDrawMemoryStickNotice(notice, kind);
    ASSERT_EQ(gQueued.size(), 1u);
    const Queued& box = gQueued[0];
    EXPECT_EQ(std::vector<float>(box.dest, box.dest + 4), (std::vector<float>{20, 100, 440, 72}));
    EXPECT_EQ(std::vector<float>(box.colour, box.colour + 4), (std::vector<float>{0, 0, 1, 0.7f}));
    EXPECT_EQ(box.layer, front_);
    EXPECT_EQ(box.value, 0);
    EXPECT_EQ(gWritten, (std::vector<Written>{{caption, 36, 106}, {keepIn, 36, 150}}));
  }
}

TEST(KitLayout, TablesEndWithZero) {
  // The tables are exactly as long as their counts, 13 and 14, so indices 12 and 13 are the last
  // entries and the next index must answer 0 without reading past the end.
  static const float a[kKitLayoutACount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  static const float b[kKitLayoutBCount] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  static const kitGameTables game{.layoutA = a, .layoutB = b};
  kitRegisterGame(&game);
  EXPECT_EQ(kitLayoutValueA(0), 1.0f);
  EXPECT_EQ(kitLayoutValueA(12), 13.0f);
  EXPECT_EQ(kitLayoutValueA(13), 0.0f);
  EXPECT_EQ(kitLayoutValueB(13), 34.0f);
  EXPECT_EQ(kitLayoutValueB(14), 0.0f);
  kitRegisterGame(nullptr);
  // With no game registered there is no table to read, and the answer is 0 as well.
  EXPECT_EQ(kitLayoutValueA(0), 0.0f);
}

}  // namespace
