// The custom parts the custom heroes wear in battle, on the stage set up from the built disc: the
// head accessory hung on its node of the model and following the walk, a body costume in place of
// the hero's model, and a disc that lacks them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/tests/disc_field.h"

namespace {

using vlib::graphics::v3dModel;

constexpr int kHero = 6;           // blue's custom form
constexpr int kAfro = 3;           // a head accessory (custom slot 0) hung on "RightFoot3"
constexpr int kCombat = 32;        // a body costume (custom slot 1)
constexpr float kCellWorld = 200;  // world units a cell
// World units the accessory may trail its node: it follows the pose the model was last drawn in.
constexpr float kTrail = 4;

class Parts : public DiscField {
 protected:
  void SetUp() override {
    DiscField::SetUp();
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc/cus";
    cus = base / "PSP_GAME/USRDIR/krakel/datasrc/cus";
    std::filesystem::copy(built, cus);
  }
  // Hero 6 wearing the parts, as the equip screen leaves them in the game data.
  static void Wear(std::initializer_list<int> parts) {
    InitializeGameData();
    for (int id : parts) GameDataSetCustomSlot(kHero - 5, id);
  }
  std::filesystem::path cus;
};

struct Place3 {
  float x, y, z;
};
Place3 Translation(const v3dModel* m) {
  const float* t = &m->state_->matrix.m[12];
  return {t[0], t[1], t[2]};
}
Place3 NodeAt(const v3dModel* m, const char* node) {
  qmxMatrix w;
  m->GetBoneWorldMatrix(m->FindNode(node), &w);
  return {w.m[3][0], w.m[3][1], w.m[3][2]};
}
bool InWorld(const v3dModel* m) {
  const vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  for (int i = 0; m && world && i < world->extent_; ++i)
    if (world->slots_[i] == m) return true;
  return false;
}

}  // namespace

TEST_F(Parts, TheAccessoryHangsOnItsNodeAndFollowsTheWalkInTheCostume) {
  With(0, 5, [&] {
    Wear({kAfro, kCombat});
    SprObj* hero = Place(0, kHero, 1, 1);
    ASSERT_NE(hero, nullptr);
    v3dModel* model = BtlCharaModelOf(hero);
    v3dModel* part = BtlCharaPartOf(hero);
    ASSERT_NE(part, nullptr) << "the accessory made";
    EXPECT_TRUE(InWorld(model) && InWorld(part));
    // The costume's figure stands in for the hero's own model: its nodes, not the hero's.
    EXPECT_GE(model->FindNode("spin"), 0) << "the costume's model";
    EXPECT_LT(model->FindNode("root"), 0) << "not the hero's";
    ASSERT_GE(model->FindNode(CusPartsGetBone(kAfro)), 0);
    Frames(2);
    const Place3 before = Translation(part), node = NodeAt(model, CusPartsGetBone(kAfro));
    EXPECT_NEAR(before.x, node.x, kTrail);
    EXPECT_NEAR(before.y, node.y, kTrail);
    EXPECT_NEAR(before.z, node.z, kTrail);
    EXPECT_LT(before.y, Translation(model).y - 100) << "above the figure's feet (up is -y)";
    pads[0] = BPAD_RIGHT;
    Frames(16);
    pads[0] = 0;
    Frames(2);
    const Place3 after = Translation(part), moved = NodeAt(model, CusPartsGetBone(kAfro));
    EXPECT_NEAR(after.x - before.x, 2 * kCellWorld, kCellWorld / 2) << "two cells to the right with the hero";
    EXPECT_NEAR(after.x, moved.x, kTrail);
    EXPECT_NEAR(after.z, moved.z, kTrail);
    BtlCharaRemove(0);
    EXPECT_FALSE(InWorld(part)) << "released with its hero";
  });
}

TEST_F(Parts, WithoutPartsOrOnOtherCharactersNothingIsWorn) {
  With(0, 5, [&] {
    Wear({});
    SprObj* plain = Place(0, kHero, 1, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(BtlCharaPartOf(plain), nullptr);
    EXPECT_GE(BtlCharaModelOf(plain)->FindNode("root"), 0) << "the hero's own model";
    // Another character in the slot after a hero that wore parts starts bare.
    Wear({kAfro, kCombat});
    BtlCharaRemove(0);
    SprObj* monster = Place(0, 13, 1, 1);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(BtlCharaPartOf(monster), nullptr);
  });
}

// A disc without the parts' models: logged, and the hero plays in its own model without them.
TEST_F(Parts, PartsTheDiscLacksAreLeftOff) {
  std::filesystem::remove(cus / CusPartsGetModel(kAfro));
  std::filesystem::remove(cus / CusPartsGetModel(kCombat));
  With(0, 5, [&] {
    Wear({kAfro, kCombat});
    SprObj* hero = Place(0, kHero, 1, 1);
    ASSERT_NE(hero, nullptr) << "the hero still plays";
    EXPECT_EQ(BtlCharaPartOf(hero), nullptr);
    EXPECT_GE(BtlCharaModelOf(hero)->FindNode("root"), 0) << "in its own model";
    pads[0] = BPAD_RIGHT;
    Frames(10);
    EXPECT_GT(hero->x >> 12, 1) << "and walks";
  });
}
