// Boss 31's entrance on the built disc's boss stage: its effect frames are the battle's emitters of
// the boss, which come into the world as the entrance shows them, follow the named points of its
// model, and are gone when it ends; the entrance adds no particles of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_particle.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "games/krakel/npc/npc_entry.h"

namespace {

using vlib::graphics::v3dparticle;

bool InWorld(const vlib::graphics::vlibObject* frame) {
  const vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  for (int i = 0; frame && world && i < world->extent_; ++i)
    if (world->slots_[i] == frame) return true;
  return false;
}

int ParticlesInWorld() {
  const vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  int n = 0;
  for (int i = 0; world && i < world->extent_; ++i)
    if (world->slots_[i] && std::strcmp(world->slots_[i]->GetClassName(), "v3dparticle") == 0) ++n;
  return n;
}

// Bit i: boss emitter i exists and is in the world.
int Shown() {
  int bits = 0;
  for (int i = 0; i < kBtlBoss31Emitters; ++i)
    if (InWorld(BtlBossParticle(i))) bits |= 1 << i;
  return bits;
}

class Boss31Entrance : public BattleOnDisc {
 protected:
  void TearDown() override {
    BtlBossParticlesRemove();
    BattleOnDisc::TearDown();
  }
};

TEST_F(Boss31Entrance, ShowsTheBattlesJetsThenItsSparkles) {
  Run(kBtlModeStory, 14, [this] {
    BtlSetupSetChara(0, 9);  // hero 9's boss stage: boss 31
    Stage(14);
    ASSERT_TRUE(NpcEntryApplies());
    const int particles = ParticlesInWorld();
    NpcEntry e;
    NpcEntryStart(e);
    ASSERT_EQ(e.chara->type, 31);
    std::vector<int> shown;  // per frame
    bool followed = false;
    for (int f = 0; f < kNpcEntryMostFrames && e.step != kNpcEntryDone; ++f) {
      NpcEntryStep(e);
      BtlBossParticlesFollow();
      BtlWorldFrame();
      shown.push_back(Shown());
      if (shown.back() == 0x3) {
        EXPECT_EQ(ParticlesInWorld(), particles + 2) << "the two jets and nothing of the entrance's own";
        // The jets fly out of the points of its model while it flies in (motion 3).
        const vlib::graphics::v3dModel* model = BtlCharaModelOf(e.chara);
        ASSERT_NE(model, nullptr);
        ASSERT_GE(model->FindNode("null_ef05"), 0);
        qmxVector want{}, got{};
        model->GetBonePosition(model->FindNode("null_ef05"), &want);
        BtlBossParticle(0)->GetEmitPosition(&got);
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.z, want.z);
        followed = true;
      }
    }
    NpcEntryFinish(e);
    ASSERT_EQ(e.step, kNpcEntryDone);
    EXPECT_TRUE(followed);
    std::vector<int> changes;  // what is shown after each change
    for (std::size_t f = 0; f < shown.size(); ++f)
      if (f == 0 ? shown[f] != 0 : shown[f] != shown[f - 1]) changes.push_back(shown[f]);
    EXPECT_EQ(changes, (std::vector<int>{0x3, 0, 0x3c, 0})) << "jets, none, sparkles, none";
    EXPECT_EQ(shown.at(1), 0) << "nothing as it appears and on the flight's first frame";
    EXPECT_EQ(shown.at(2), 0x3) << "the jets on the flight's second frame";
    for (int i = 0; i < kBtlBoss31Emitters; ++i) EXPECT_EQ(BtlBossParticle(i), nullptr) << "released, " << i;
    EXPECT_EQ(ParticlesInWorld(), particles);
  });
}

}  // namespace
