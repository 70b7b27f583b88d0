// Menu-sheet shapes and the drawing variants, on the sprites they queue (the layers' sprite call
// is recorded).
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitgame.h"
#include "games/framework/menu/menusheet.h"
#include "games/framework/menu/variants.h"

using vlib::graphics::v2dBase;

namespace {

// Checks the menu drawing code by what it queues: a replacement for the layers' sprite call
// appends each sprite to gSprites instead of drawing it. The fixture gives the code a sheet whose
// cells carry their own number as texel x, so a test can read from source[0] which cell was drawn,
// then compare order, position, size and colour. The list is shared by the tests and emptied in
// SetUp, and tests that loop over several cases empty it again themselves. The last two tests
// cover text placement and need no sheet.
struct Sprite {
  const v2dBase* layer;
  float source[2];  // the cell's texel corner: its number in this sheet
  float dest[4];
  float colour[4];
  int value;
  // Parts stretched to nothing are still queued, so tests count all sprites but compare only those
  // with an area.
  bool Visible() const { return dest[2] != 0.0f && dest[3] != 0.0f; }
};
std::vector<Sprite> gSprites;

}  // namespace

// Relies on the linker's --wrap option for this mangled name, which sends calls of the member
// function here. The object therefore arrives as an explicit first parameter, and the real
// function is not called.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(
    v2dBase* self, const float* rect, const float* source, int, const float* colour, int value, float, float) {
  gSprites.push_back({self, {source[0], source[1]}, {rect[0], rect[1], rect[2], rect[3]},
                      {colour[0], colour[1], colour[2], colour[3]}, value});
}

namespace {

// Cell n: texel corner (n, 0), natural size 8 x 8 (cells 73-76 16 x 16, 108-110 10 x 24,
// 185-187 8 x 6).
std::vector<kitCell> Cells() {
  std::vector<kitCell> cells;
  for (int n = 0; n < 190; ++n) {
    float w = 8, h = 8;
    if (n >= 73 && n <= 76) w = h = 16;
    if (n >= 108 && n <= 110) w = 10, h = 24;
    if (n >= 185 && n <= 187) h = 6;
    // The texel x is the cell number, not a real position in a picture.
    cells.push_back({0, float(n), 0, w, h, 0});
  }
  return cells;
}

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    kitLayerFront = front_, kitLayerBack = back_;
    vlibPictureSheet::Init(&sheet_, 1, textures_, cells_.data(), int(cells_.size()));
    kitSheet = &sheet_;
    // One test lowers the global fade, so each starts again from full.
    kitFadeAlpha = 1.0f;
    gSprites.clear();
  }
  void TearDown() override {
    // The globals point into this fixture, which is destroyed after the test, so they must not
    // outlive it.
    kitLayerFront = kitLayerBack = nullptr;
    kitSheet = nullptr;
  }
  std::vector<int> VisibleCells() const {
    std::vector<int> out;
    for (const Sprite& s : gSprites)
      if (s.Visible()) out.push_back(int(s.source[0]));
    return out;
  }
  v2dBase* front_ = test_layers::Layer(0);
  v2dBase* back_ = test_layers::Layer(1);
  std::int32_t textures_[1] = {3};
  std::vector<kitCell> cells_ = Cells();
  vlibPictureSheet sheet_{};
};

TEST_F(Draw, SixteenPixelWindowShowsOnlyItsCorners) {
  for (const FwMenuCells* cells : {&fwMenuCellsKit, &fwMenuCellsDigito, &fwMenuCellsVeil}) {
    gSprites.clear();
    const kitRect r{100, 50, 16, 16};
    fwDrawWindow(*cells, &r, 1);
    const int c = cells->window;
    EXPECT_EQ(VisibleCells(), (std::vector<int>{c, c + 1, c + 2, c + 3}));
    // Two 8-wide corners use up all 16 pixels, so the four edges and the centre are queued with a
    // zero side.
    ASSERT_EQ(gSprites.size(), 9u);
    // The fourth part is the bottom right corner: 100 + 16 - 8 = 108 across and 50 + 16 - 8 = 58
    // down.
    EXPECT_EQ(gSprites[3].dest[0], 108.0f);
    EXPECT_EQ(gSprites[3].dest[1], 58.0f);
  }
}

TEST_F(Draw, WindowPartsInOrder) {
  const kitRect r{10, 20, 100, 60};
  fwDrawWindow(fwMenuCellsDigito, &r, 1);
  // Each row is cell, x, y, width, height. The right column starts at 10 + 100 - 8 = 102, the
  // bottom row at 20 + 60 - 8 = 72, and the stretched parts measure 100 - 16 = 84 by 60 - 16 = 44.
  // The order matters too: the centre, 29, comes before the right and bottom edges.
  const std::vector<std::vector<float>> want = {
      {21, 10, 20, 8, 8},  {22, 102, 20, 8, 8}, {23, 10, 72, 8, 8},  {24, 102, 72, 8, 8}, {25, 18, 20, 84, 8},
      {27, 10, 28, 8, 44}, {29, 18, 28, 84, 44}, {28, 102, 28, 8, 44}, {26, 18, 72, 84, 8}};
  ASSERT_EQ(gSprites.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Sprite& s = gSprites[i];
    EXPECT_EQ((std::vector<float>{s.source[0], s.dest[0], s.dest[1], s.dest[2], s.dest[3]}), want[i]) << i;
  }
}

TEST_F(Draw, BarWithItsJointSixteenRightOfTheStartHasAnEmptyFirstStretch) {
  fwDrawBar(fwMenuCellsVeil, 1, 40, 56, 200, 100);
  ASSERT_EQ(gSprites.size(), 5u);
  // The start piece covers 40 to 56, exactly where the joint begins, so nothing is left between
  // them.
  EXPECT_EQ(gSprites[1].dest[2], 0.0f);
  // The second stretch runs from the joint's end, 56 + 8 = 64, to 200, which makes it 136 wide.
  EXPECT_EQ(gSprites[3].dest[0], 64.0f);
  EXPECT_EQ(gSprites[3].dest[2], 136.0f);
  EXPECT_EQ(VisibleCells(), (std::vector<int>{29, 31, 32, 33}));
}

TEST_F(Draw, TablespinGaugeFillsFromTheBottom) {
  const struct {
    // The bottom edge stays at 40 + 100 = 140: at 50 percent the height is 50 and the top is at
    // 90.
    float percent, y, height;
  } cases[] = {{0, 140, 0}, {50, 90, 50}, {100, 40, 100}};
  for (const auto& c : cases) {
    gSprites.clear();
    fwDrawGauge(c.percent, 20, 40, 12, 100, 1);
    ASSERT_EQ(gSprites.size(), 1u);
    EXPECT_EQ(gSprites[0].source[0], 188.0f);
    EXPECT_EQ(gSprites[0].dest[1], c.y) << c.percent;
    EXPECT_EQ(gSprites[0].dest[3], c.height) << c.percent;
  }
}

TEST_F(Draw, GreyTitledWindowDrawsEveryPartInGrey) {
  const kitRect r{0, 0, 200, 120};
  fwDrawTitledWindow(&r, 0, 1);
  ASSERT_EQ(gSprites.size(), 9u);
  for (const Sprite& s : gSprites) EXPECT_FLOAT_EQ(s.colour[0], 0.7f) << s.source[0];
  EXPECT_EQ(gSprites[4].source[0], 77.0f);  // the title band
  EXPECT_EQ(gSprites[4].dest[3], 40.0f);
  EXPECT_EQ(gSprites[6].dest[3], 64.0f);    // the centre: height - 56
}

TEST_F(Draw, FlaggedBoxesUseNormalOrGrey) {
  // The height is 0 because the boxes take theirs from the kind drawn, 24 and 40 below.
  const kitRect r{168, 135, 133, 0};
  fwDrawBoxFlag(fwMenuCellsVeil, &r, 1, 1);
  fwDrawBox40(fwMenuCellsDigito, 2, &r, 0, 1);
  ASSERT_EQ(gSprites.size(), 6u);
  // Ends of 16 leave a middle of 133 - 32 = 101 from 168 + 16 = 184.
  EXPECT_EQ((std::vector<float>{gSprites[1].source[0], gSprites[1].dest[0], gSprites[1].dest[2], gSprites[1].dest[3]}),
            (std::vector<float>{35, 184, 101, 24}));
  EXPECT_FLOAT_EQ(gSprites[0].colour[0], 1.0f);
  // Ends of 8 leave 133 - 16 = 117 from 176, and the right end starts at 168 + 133 - 8 = 293.
  EXPECT_EQ((std::vector<float>{gSprites[4].source[0], gSprites[4].dest[0], gSprites[4].dest[2], gSprites[4].dest[3]}),
            (std::vector<float>{43, 176, 117, 40}));
  EXPECT_FLOAT_EQ(gSprites[4].colour[0], 0.7f);
  EXPECT_EQ(gSprites[5].dest[0], 293.0f);
}

TEST_F(Draw, TablespinMultipliesTheFadeWhereTheKitReplacesIt) {
  const float colour[4] = {1, 1, 1, 0.8f};
  kitFadeAlpha = 0.5f;
  tsDrawCellSized(5, colour, 10, 10, 8, 8);
  vlibPictureSheet::DrawCellSized(kitSheet, 5, colour, 1, 10, 10, 8, 8);
  ASSERT_EQ(gSprites.size(), 2u);
  // 0.8 times the fade of 0.5 gives 0.4, while the kit's call ends with the fade alone, 0.5.
  EXPECT_FLOAT_EQ(gSprites[0].colour[3], 0.4f);
  EXPECT_EQ(gSprites[0].layer, front_);
  EXPECT_EQ(gSprites[0].value, 1);
  EXPECT_FLOAT_EQ(gSprites[1].colour[3], 0.5f);
  EXPECT_FLOAT_EQ(kitFadeAlpha, 0.5f);
  kitFadeAlpha = 1.0f;
  tsDrawCellSized(5, colour, 10, 10, 8, 8);
  EXPECT_FLOAT_EQ(gSprites[2].colour[3], 0.8f);
}

// Eight letters of 16 make 128, and (480 - 128) / 2 = 176.
TEST(VeilText, CentredLabelOfSixteenBytesStartsAt176) {
  // Eight full-width letters in Shift-JIS.
  EXPECT_FLOAT_EQ(veilCentredX(16, 0, "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67"), 176.0f);
  // A start of 230 means a text counted as 20 wide: (480 - 20) / 2.
  EXPECT_FLOAT_EQ(veilCentredX(16, 4, "ab"), 230.0f);
}

TEST(VeilText, NothingPastTheLastAreaAndNoLog) {
  kitTextArea = 39;
  testing::internal::CaptureStderr();
  veilTextAreaInc(0, 0, 16, 16, 0, 10);
  veilWriteString(0, kitWhite, "X");
  EXPECT_EQ(kitTextArea, 39);
  // Now already past the last area: both calls must leave the number alone.
  kitTextArea = 40;
  const kitLabel label{0, 0, 16, 16};
  veilDrawCentredLabel(&label, kitWhite, "AB", 0);
  veilWriteString(0, kitWhite, "X");
  // The capture began before the first area call, so this covers all four calls.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(kitTextArea, 40);
}

}  // namespace
