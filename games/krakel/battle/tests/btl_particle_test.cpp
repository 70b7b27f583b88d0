// The bosses' particle emitters on the built disc's boss stage: boss 30's eight glows sit on the
// named points of its model and wait far below the field without it; boss 31's two jets follow
// their points only while it plays its motion 3, its four sparkles always.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "games/krakel/battle/btl_particle.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

using vlib::graphics::v3dModel;
using vlib::graphics::v3dparticle;

class BossParticles : public BattleOnDisc {
 protected:
  // Inside Run: the boss stage of a custom hero (hero 5 + k meets boss 27 + k) once its objects
  // move, and one more battle frame.
  SprObj* BossOf(int hero) {
    BtlSetupSetChara(0, hero);
    Stage(14);
    pads.fill(0);
    UntilObjectsMove();
    return BtlCharaGet(1);
  }
  static qmxVector Emitted(int n) {
    qmxVector at{};
    BtlBossParticle(n)->GetEmitPosition(&at);
    return at;
  }
  static qmxVector Point(const v3dModel* model, int node) {
    char name[16];
    std::snprintf(name, sizeof name, "null_ef%02d", node);
    qmxVector at{};
    model->GetBonePosition(model->FindNode(name), &at);
    return at;
  }
  void TearDown() override {
    BtlBossParticlesRemove();
    BattleOnDisc::TearDown();
  }
};

TEST_F(BossParticles, Boss30sGlowsFollowItsEightPointsAndParkWithoutItsModel) {
  Run(0, 14, [this] {
    SprObj* boss = BossOf(8);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->type, 30);
    v3dModel* model = BtlCharaModelOf(boss);
    ASSERT_NE(model, nullptr);
    for (int n = 0; n < kBtlBossEmitters; ++n) {
      ASSERT_NE(BtlBossParticle(n), nullptr) << n;
      ASSERT_GE(model->FindNode(("null_ef0" + std::to_string(n + 1)).c_str()), 0) << "the generated boss has the point";
      const qmxVector want = Point(model, n + 1), got = Emitted(n);
      EXPECT_FLOAT_EQ(got.x, want.x) << n;
      EXPECT_FLOAT_EQ(got.y, want.y) << n;
      EXPECT_FLOAT_EQ(got.z, want.z) << n;
    }
    EXPECT_NE(Emitted(0).x, Emitted(4).x) << "each on a point of its own";
    EXPECT_GT(Emitted(0).y, kBtlParkedHeight);
    EXPECT_EQ(BtlBossParticle(0)->maxCount_, 1);
    EXPECT_EQ(BtlBossParticle(0)->lifetime_, 1000);
    EXPECT_FLOAT_EQ(BtlBossParticle(0)->sizeX_, 150);
    // The model gone, the glows wait far below the field.
    BtlCharaDropModels(boss);
    LoopFrames(1);
    for (int n = 0; n < kBtlBossEmitters; ++n) EXPECT_FLOAT_EQ(Emitted(n).y, kBtlParkedHeight) << n;
  });
}

TEST_F(BossParticles, Boss31sJetsFollowOnlyDuringItsMotion3) {
  Run(0, 14, [this] {
    SprObj* boss = BossOf(9);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->type, 31);
    v3dModel* model = BtlCharaModelOf(boss);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(BtlBossParticle(0), nullptr);
    ASSERT_NE(BtlBossParticle(1), nullptr);
    EXPECT_EQ(BtlBossParticle(6), nullptr) << "two jets and four sparkles";
    ASSERT_NE(BtlBossParticle(5), nullptr);
    EXPECT_FLOAT_EQ(BtlBossParticle(5)->sizeX_, 8);
    EXPECT_EQ(BtlBossParticle(0)->maxCount_, 40);
    EXPECT_FLOAT_EQ(BtlBossParticle(0)->sizeX_, 50);
    ASSERT_NE(boss->act, kBtlBoss31Motion);
    EXPECT_FLOAT_EQ(Emitted(0).y, kBtlParkedHeight) << "outside motion 3";
    for (int n = kBtlBoss31Jets; n < kBtlBoss31Emitters; ++n) {
      const qmxVector want = Point(model, n - 1), got = Emitted(n);
      EXPECT_FLOAT_EQ(got.x, want.x) << "sparkle " << n;
      EXPECT_FLOAT_EQ(got.z, want.z) << "sparkle " << n;
    }
    boss->act = kBtlBoss31Motion;
    BtlBossParticlesFollow();
    for (int n = 0; n < kBtlBoss31Jets; ++n) {
      const qmxVector want = Point(model, 5 + n), got = Emitted(n);
      EXPECT_FLOAT_EQ(got.x, want.x) << n;
      EXPECT_FLOAT_EQ(got.y, want.y) << n;
      EXPECT_FLOAT_EQ(got.z, want.z) << n;
    }
  });
}

}  // namespace
