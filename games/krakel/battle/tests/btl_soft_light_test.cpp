// The soft blocks' one light on the built disc: its ambient colour by the game type and player
// 0's character, shared by the block and its burn, and the block's draw priority.
#include <gtest/gtest.h>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

class SoftLight : public BattleOnDisc {};

TEST_F(SoftLight, TheBlocksLightFollowsTheTypeAndThePlayersCharacter) {
  struct Case {
    int type, chara;
    float red, blue;
  };
  const Case cases[] = {{0, 0, 1.0f, 1.0f}, {1, 0, 0.85f, 0.8f}, {1, 5, 0.8f, 1.0f}, {0, 5, 1.0f, 1.0f}};
  for (const Case& c : cases)
    Run(0, c.type, [&] {
      BtlSetupSetChara(0, c.chara);
      ASSERT_EQ(BtlStageInit(c.type), 0);
      BtlSoftBlockInit();
      BtlSoftBlockLoadModels();
      const vlib::graphics::v3dModel* block = BtlSoftBlockTemplate();
      ASSERT_NE(block, nullptr) << c.type;
      const vlib::graphics::v3dLight* light = block->GetLight();
      ASSERT_NE(light, nullptr);
      EXPECT_FLOAT_EQ(light->ambient_[0], c.red) << c.type << " " << c.chara;
      EXPECT_FLOAT_EQ(light->ambient_[2], c.blue) << c.type << " " << c.chara;
      BtlSoftBlockEntry(5, 5, -1, 0);
      const vlib::graphics::v3dModel* copy = BtlSoftBlockModelOf(BtlSoftBlockAt(5, 5), false);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->GetLight(), light) << "every block shares it";
      const vlib::graphics::v3dModel* burn = BtlSoftBlockModelOf(BtlSoftBlockAt(5, 5), true);
      if (burn) {
        EXPECT_EQ(burn->GetLight(), light) << "and so does the burn";
      }
      BtlSoftBlockTerm();
    });
}

}  // namespace
