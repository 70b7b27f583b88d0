// The character select's lamps: the light the lit characters stand in is built again every frame
// from its preset, with one warm light at each lamp where the lamp is now.
#include <gtest/gtest.h>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/menu/kra_menucha.h"

namespace {

TEST(ChaLamps, EachFrameThePresetAndOneWarmLightAtEachLamp) {
  auto* light = new vlib::graphics::v3dLight(0);
  const float first[3][3] = {{-100, -420, 560}, {160, -420, 560}, {420, -420, 560}};
  const float moved[3][3] = {{-90, -400, 550}, {170, -410, 570}, {430, -430, 540}};
  const float g2 = kChaLampGlow * kChaLampGlow;
  // The lamps sway: a second frame's lights stand where the lamps are then, and no more of them.
  for (const auto* lamps : {&first, &moved}) {
    ChaLightLamps(*light, *lamps);
    ASSERT_EQ(light->point_.count, 3u);
    EXPECT_EQ(light->directional_.count, 1u) << "the stage's key light";
    EXPECT_FLOAT_EQ(light->ambient_[0], 0.45f);
    for (int i = 0; i < 3; ++i) {
      const float* entry = light->point_.entries + 8 * i;
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(entry[k], (*lamps)[i][k]) << "lamp " << i;
      EXPECT_FLOAT_EQ(entry[4], g2);
      EXPECT_FLOAT_EQ(entry[5], 0.1f * g2);
      EXPECT_FLOAT_EQ(entry[6], 0.1f * g2);
    }
  }
  vlibObjectRelease(light);
}

}  // namespace
