// The flying bosses' shadows on their stage set up from the built disc: the shadow model the battle
// places each frame has the boss's shadow size across the floor and lies on the floor however
// high the boss is (its own model above the floor, or under it); the player's stays whole, and a
// character made on the element of a boss that flew away starts with a whole shadow again. The
// models' heights: boss 28 at its own, boss 29 a cell up, every other character on the floor.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

using vlib::graphics::v3dModel;

class BossShadow : public BattleOnDisc {
 protected:
  // Boss 27 + hero on the boss stage, once the objects move.
  void WithBoss(int hero, const std::function<void(SprObj*)>& body) {
    Run(0, 14, [&] {
      OnBossStage(hero, [&](SprObj* boss) {
        ASSERT_NE(BtlCharaShadowOf(boss), nullptr);
        body(boss);
      });
    });
  }
  void Press(std::uint16_t button) {
    pads[1] = button;
    LoopFrames(1);
    pads[1] = 0;
  }
  // One frame of the loop; the placed shadow's size across (x and z) and height, checked against
  // the boss's and the player's.
  float Frame(const SprObj* boss) {
    LoopFrames(1);
    const vlibMatrix& m = BtlCharaShadowOf(boss)->state_->matrix;
    EXPECT_FLOAT_EQ(m.m[10], m.m[0]) << "x and z alike";
    EXPECT_FLOAT_EQ(m.m[13], 0.0f) << "on the floor, z " << boss->z;
    float at[3];
    BtlCharaWorldOf(boss, at);
    EXPECT_FLOAT_EQ(m.m[12], at[0]);
    EXPECT_FLOAT_EQ(m.m[14], at[2]) << "under the boss";
    const float height = BtlCharaModelOf(boss)->state_->matrix.m[13];
    if (boss->z < 0) EXPECT_LT(height, 0.0f) << "the boss up above the floor";
    if (boss->z > 0) EXPECT_GT(height, 0.0f) << "the boss under the floor";
    // Boss 28's model shows its own height; boss 29's hovers a cell up whatever its flight.
    EXPECT_FLOAT_EQ(height, boss->type == 28 ? at[1] : -200.0f) << "z " << boss->z;
    if (const SprObj* player = BtlCharaGet(0))
      EXPECT_FLOAT_EQ(BtlCharaShadowOf(player)->state_->matrix.m[0], 1.0f) << "the player's";
    return m.m[0];
  }
  static std::vector<float> Tenths(std::vector<int> tenths) {
    std::vector<float> out;
    for (int t : tenths) out.push_back(float(t) / 10.0f);
    return out;
  }
};

// Boss 29's flight up, its time up there and its landing.
TEST_F(BossShadow, Boss29sShrinksToNothingAsItFliesUpAndGrowsBackAsItLands) {
  WithBoss(2, [this](SprObj* boss) {
    Press(BPAD_SQUARE);
    for (int f = 0; f < 30 && boss->action != kActBossSkill; ++f) LoopFrames(1);
    ASSERT_EQ(boss->action, kActBossSkill);
    std::vector<float> up;
    while (boss->action == kActBossSkill && up.size() < 10) up.push_back(Frame(boss));
    EXPECT_EQ(up, Tenths({8, 6, 4, 2, 0, 0}));
    ASSERT_EQ(boss->mode, 4);
    EXPECT_EQ(Frame(boss), 0.0f) << "none while it is up";
    Press(BPAD_SQUARE);
    for (int f = 0; f < 30 && boss->action != kActBossSkill; ++f) Frame(boss);
    ASSERT_EQ(boss->action, kActBossSkill);
    ASSERT_EQ(boss->mode, 5);
    std::vector<float> down;
    for (int f = 0; f < 6; ++f) down.push_back(Frame(boss));
    EXPECT_EQ(down, Tenths({2, 4, 6, 8, 10, 10}));
    EXPECT_EQ(boss->z, 0) << "landed";

    // The element of a boss with no shadow left, made another character: its shadow is whole.
    boss->chara.shadowTenths = 0;
    BtlCharaRelease(boss);
    SprObj* next = BtlCharaEntry(1, 13, 9, 5);
    ASSERT_EQ(next, boss) << "the same element";
    EXPECT_EQ(next->chara.shadowTenths, kShadowFull);
  });
}

// Boss 28's rise to half a shadow, and its hops: none under the ground, half in the air.
TEST_F(BossShadow, Boss28sShrinksToHalfAsItRisesAndShowsWhereItHops) {
  WithBoss(1, [this](SprObj* boss) {
    SprObjSetDir(boss, 3);  // along its row, away from the player
    Press(BPAD_TRIANGLE);
    for (int f = 0; f < 20 && boss->action != kActBossSkill; ++f) LoopFrames(1);
    ASSERT_EQ(boss->action, kActBossSkill);
    std::vector<float> rise;
    while (boss->mode == 2 && rise.size() < 60) rise.push_back(Frame(boss));
    ASSERT_EQ(rise.size(), 45u);
    EXPECT_EQ(std::vector(rise.begin(), rise.begin() + 6), Tenths({9, 8, 7, 6, 5, 5}));
    EXPECT_EQ(std::vector(rise.begin() + 5, rise.end()), std::vector<float>(40, 0.5f)) << "half up to the hops";
    bool under = false, above = false;
    for (int f = 0; f < 300 && !(under && above); ++f) {
      const float size = Frame(boss);
      if (boss->z > 0) under = under || size == 0.0f;
      if (boss->z < 0) above = above || size == 0.5f;
      ASSERT_EQ(size, boss->z > 0 ? 0.0f : 0.5f) << "frame " << f << ", z " << boss->z;
    }
    EXPECT_TRUE(under);
    EXPECT_TRUE(above);
    // Any other character's model stands on the floor, however high the character is.
    SprObj* player = BtlCharaGet(0);
    ASSERT_NE(player, nullptr);
    player->z = -3000;
    BtlCharaPlaceModel(player);
    EXPECT_FLOAT_EQ(BtlCharaModelOf(player)->state_->matrix.m[13], 0.0f);
    player->z = 0;
  });
}

}  // namespace
