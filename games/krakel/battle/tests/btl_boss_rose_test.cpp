// Boss 31's rose on its stage set up from the built disc: shown while the boss flies and while
// its line of bombs is kicked, gone when each ends and with the battle's models.
#include <gtest/gtest.h>

#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

class BossRose : public BattleOnDisc {};

TEST_F(BossRose, ShownWhileTheBossFliesAndWhileItKicksItsBombs) {
  Run(0, 14, [this] {
    OnBossStage(4, [this](SprObj* boss) {  // the boss stage of hero 4 is boss 31's
      const int before = BtlStageGetWorld()->count_;
      auto press = [&](std::uint16_t button) {
        pads[1] = button;
        LoopFrames(1);
        pads[1] = 0;
      };
      press(BPAD_TRIANGLE);
      for (int f = 0; f < 80 && boss->mode != 3; ++f) LoopFrames(1);
      ASSERT_EQ(boss->mode, 3) << "flying";
      EXPECT_TRUE(BtlBossRoseShown(0));
      EXPECT_EQ(BtlStageGetWorld()->count_, before + 1);
      LoopFrames(1);
      press(BPAD_TRIANGLE);
      EXPECT_EQ(boss->mode, 4) << "landing";
      EXPECT_FALSE(BtlBossRoseShown(0));
      EXPECT_EQ(BtlStageGetWorld()->count_, before);
      for (int f = 0; f < 60 && boss->action != 0; ++f) LoopFrames(1);
      ASSERT_EQ(boss->action, 0);
      LoopFrames(1);
      press(BPAD_SQUARE);
      LoopFrames(1);
      ASSERT_EQ(boss->mode, 5);
      EXPECT_TRUE(BtlBossRoseShown(1));
      for (int f = 0; f < 80 && boss->action != 0; ++f) LoopFrames(1);
      EXPECT_FALSE(BtlBossRoseShown(1)) << "gone with the skill";
      press(BPAD_SQUARE);
      LoopFrames(1);
      EXPECT_TRUE(BtlBossRoseShown(1));
      BtlBossReleaseRose();
      EXPECT_FALSE(BtlBossRoseShown(1)) << "and with the battle's models";
    });
  });
}

}  // namespace
