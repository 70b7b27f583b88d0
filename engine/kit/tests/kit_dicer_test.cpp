// The dice puzzle's build of the kit: cells always on layer value 1 without the fade replacement,
// centred scaled cells, areas 1 to 29 with the alpha multiplied by its fade factor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/tests/test_layers.h"
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dtext.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"

using vlib::graphics::v2dBase;

namespace {
// One sprite call as a wrapper saw it. Of the colour only the alpha is kept, and source and
// texture are dropped because the cases here do not look at them.
struct Queued {
  const v2dBase* layer;
  std::vector<float> rect;
  float alpha;
  int value;
  float scale;
};
std::vector<Queued> gQueued;
}  // namespace

// The linker's wrap option sends calls of the mangled method here, with the object as first plain
// argument. The real method is not called, so the queue is the only effect.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(
    v2dBase* self, const float* rect, const float*, int, const float* colour, int value, float scale, float) {
  gQueued.push_back({self, {rect[0], rect[1], rect[2], rect[3]}, colour[3], value, scale});
}
extern "C" void __wrap__ZN4vlib8graphics7v2dBase10DrawSpriteEPKfS3_iS3_iff(
    v2dBase* self, const float* rect, const float*, int, const float* colour, int value, float scale, float) {
  gQueued.push_back({self, {rect[0], rect[1], rect[2], rect[3]}, colour[3], value, scale});
}

namespace {

class KitDicer : public ::testing::Test {
 protected:
  void SetUp() override {
    kitLayerFront = test_layers::Layer(0);
    kitLayerBack = test_layers::Layer(1);
    vlibPictureSheet::Init(&sheet_, 1, textures_, cells_, 2);
    gQueued.clear();
  }
  void TearDown() override { kitLayerFront = kitLayerBack = nullptr; }
  std::int32_t textures_[1] = {3};
  // Both cells cover the same 32 x 16 texels of picture 0; only the flip differs, so a negative
  // width can come from nothing else.
  kitCell cells_[2] = {{0, 0, 0, 32, 16, 0}, {0, 0, 0, 32, 16, 1}};
  vlibPictureSheet sheet_{};
};

TEST_F(KitDicer, CellsUseLayerValueOneAndTheirOwnAlpha) {
  const float colour[4] = {1, 1, 1, 0.8f};
  // A fade is running and layer 7 is asked for; neither may show up in what is queued.
  kitFadeAlpha = 0.5f;
  vlibPictureSheet::DrawCellColored(&sheet_, 0, colour, 7, 10, 20);
  vlibPictureSheet::DrawCellBack(&sheet_, 0, 7, 10, 20);
  // Set back before the assertions, since a failing ASSERT leaves the case at once and the global
  // would carry over.
  kitFadeAlpha = 1.0f;
  ASSERT_EQ(gQueued.size(), 2u);
  EXPECT_EQ(gQueued[0].value, 1);
  EXPECT_FLOAT_EQ(gQueued[0].alpha, 0.8f);
  EXPECT_EQ(gQueued[1].value, 1);
  EXPECT_EQ(gQueued[1].layer, kitLayerBack);
}

TEST_F(KitDicer, ScaledCellsAreCentredAndSkippedWhollyOffScreen) {
  // 32 x 16 at scale 2 covers x +-32 around its centre.
  vlibPictureSheet::DrawCellScaled(&sheet_, 0, kitWhite, -31, 100, 32, 16, 2.0f, 0.0f);
  // The right edge lies at -33 + 32 = -1, so this one is dropped; the call before it ends at 1.
  vlibPictureSheet::DrawCellScaled(&sheet_, 0, kitWhite, -33, 100, 32, 16, 2.0f, 0.0f);
  vlibPictureSheet::DrawCellScaled(&sheet_, 0, kitWhite, 511, 100, 32, 16, 2.0f, 0.0f);
  // The left edge lies at 513 - 32 = 481, past the 480 pixel screen.
  vlibPictureSheet::DrawCellScaled(&sheet_, 0, kitWhite, 513, 100, 32, 16, 2.0f, 0.0f);
  vlibPictureSheet::DrawCellScaledBack(&sheet_, 1, kitWhite, 100, 100, 32, 16, 1.0f, 0.0f);
  ASSERT_EQ(gQueued.size(), 3u);
  EXPECT_EQ(gQueued[0].rect, (std::vector<float>{-31, 100, 32, 16}));
  EXPECT_EQ(gQueued[0].scale, 2.0f);
  EXPECT_EQ(gQueued[0].value, 1);
  EXPECT_EQ(gQueued[1].rect[0], 511.0f);
  EXPECT_EQ(gQueued[2].layer, kitLayerBack);
  EXPECT_EQ(gQueued[2].value, -1);
  EXPECT_EQ(gQueued[2].rect[2], -32.0f) << "mirrored";
}

TEST(KitDicerText, ThirtiethAreaRefusedAndAlphaMultiplied) {
  auto* text = new vlib::graphics::v3dText();
  kitText = text;
  v3dTextAreaReset();
  kitTextFade = 0.5f;
  const float colour[4] = {1, 1, 1, 0.8f};
  kitWriteTextColored(colour, "A", 0, 0, 16, 16, 2);
  // 0.8 x 0.5 = 0.4, and 0.4 x 255 = 102, which is 0x66 in the top byte.
  EXPECT_EQ(text->lines_[1].colour >> 24, 0x66u);
  // Area 1 is already taken; 28 more strings fill areas 2 to 29.
  for (int i = 1; i < 29; ++i) kitWriteText16("A", 0, 0);
  testing::internal::CaptureStderr();
  kitWriteText16("B", 0, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("v3dTextAreaInc area out of range 30\n"), std::string::npos);
  EXPECT_EQ(text->lines_[29].cells[0].code, 'A');
  kitText = nullptr;
  kitTextFade = 1.0f;
  vlibObjectRelease(text);
}

}  // namespace
