// What the gimmick objects show on a battle set up from the built disc's data: their models on
// their cells in the looks of their states, their lights and emitters, and objects that go on
// without a model whose file is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_soft.h"
#include "engine/graphics/vlibtween.h"
#include "engine/gu/vlibgu.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "games/krakel/gimmick/gimmick_draw.h"

namespace {

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;

bool InWorld(const void* frame) {
  const v3dWorld* w = BtlStageGetWorld();
  return frame && std::find(w->slots_, w->slots_ + w->extent_, frame) != w->slots_ + w->extent_;
}
const float* At(const v3dModel* m) { return &m->state_->matrix.m[12]; }
GimmickObj* Obj(int index) {
  return static_cast<GimmickObj*>(BtlStageGetGimmickPool()->GetItem(index));
}
int ByteOf(int index, int byte) { return (&Obj(index)->poolIndex)[byte]; }
void Passes(int n) {
  for (int i = 0; i < n; ++i) BtlStageUpdateGimmicks();
}
// The model stands for the base's look.
bool Shows(int node, int base) {
  return gimmick::Model(node) && gimmick::Base(base) && gimmick::Model(node)->Data() == gimmick::Base(base)->Data();
}

// A spot's strength at an angle off its axis (radians), of its centre's, as the drawing layer
// makes it from the spot's two angles: cos^e inside the outer angle, e = 1 / (cos inner - cos outer)^2,
// the inner angle no less than a thousandth.
float SpotStrength(const float* spot, float angle) {
  const float cosOuter = std::cos(spot[13]);
  if (std::cos(angle) <= cosOuter) return 0.0f;
  const float spread = 1.0f / (std::cos(std::max(spot[12], 0.001f)) - cosOuter);
  return std::pow(std::cos(angle), spread * spread);
}

class GimmickOnDisc : public BattleOnDisc {
 protected:
  void SetUp() override {
    BattleOnDisc::SetUp();
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc";
    gimmicks = base / "PSP_GAME/USRDIR/krakel/datasrc/gimmick";
    std::filesystem::copy(built / "gimmick", gimmicks);
    std::filesystem::copy(built / "map", base / "PSP_GAME/USRDIR/krakel/datasrc/map");  // the soft blocks
  }
  std::filesystem::path gimmicks;
};

// Placed on 15 x 11: the centre cell at the origin, the top-left corner cell half a field out,
// each rotation type a turn about the vertical; the speed panels show their levels' models.
TEST_F(GimmickOnDisc, ModelsStandOnTheirCellsTurnedByType) {
  Run(0, 26, [this] {
    Stage(26);
    const v3dModel* m = gimmick::Model(0);
    ASSERT_NE(m, nullptr);
    struct Case {
      int col, row, rot;
      float x, z, cos, sin;
    };
    const Case cases[] = {{7, 5, 0, 0, 0, 1, 0},       {0, 0, 0, -1400, 1000, 1, 0}, {3, 7, 1, -800, -400, 0, 1},
                          {14, 10, 2, 1400, -1000, -1, 0}, {7, 5, 3, 0, 0, 0, -1}};
    for (const Case& c : cases) {
      BtlStageSetGimmickModelPos(0, c.col, c.row, c.rot);
      EXPECT_FLOAT_EQ(At(m)[0], c.x) << c.col << ", " << c.row;
      EXPECT_FLOAT_EQ(At(m)[1], 0.0f);
      EXPECT_FLOAT_EQ(At(m)[2], c.z) << c.col << ", " << c.row;
      EXPECT_NEAR(m->state_->matrix.m[0], c.cos, 1e-6) << "rot " << c.rot;
      EXPECT_NEAR(m->state_->matrix.m[8], c.sin, 1e-6) << "rot " << c.rot;
    }
    for (int i = 0; i < 8; ++i) {
      EXPECT_TRUE(Shows(i, Obj(i)->attr)) << "panel " << i << " level " << int(Obj(i)->attr);
      EXPECT_TRUE(InWorld(gimmick::Model(i)));
    }
    // Every panel rolls on its 301st frame: whatever they roll, they show it.
    Passes(301);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Shows(i, Obj(i)->attr)) << "panel " << i << " level " << int(Obj(i)->attr);
  });
}

// Record 24's first panel (after its two tops): cracked, gone as a hole, back cracked, whole.
TEST_F(GimmickOnDisc, APanelShowsItsCrackThenLeavesAHoleThenMends) {
  Run(0, 24, [this] {
    Stage(24);
    const int p = 2;
    ASSERT_TRUE(Shows(p, 0));
    EXPECT_TRUE(Shows(0, 2)) << "a top";
    BtlStageCallGimmick(0, p);
    EXPECT_TRUE(Shows(p, 1));
    EXPECT_TRUE(InWorld(gimmick::Model(p)));
    BtlStageCallGimmick(0, p);
    EXPECT_FALSE(InWorld(gimmick::Model(p))) << "a hole";
    Passes(301);
    EXPECT_EQ(Obj(p)->state, 2);
    EXPECT_TRUE(InWorld(gimmick::Model(p)) && Shows(p, 1)) << "cracked again";
    Passes(301);
    EXPECT_TRUE(InWorld(gimmick::Model(p)) && Shows(p, 0)) << "whole again";
  });
}

// Without the pillar's model the pillars have no nodes and still lower on their 301st frame.
TEST_F(GimmickOnDisc, AMissingModelLeavesItsObjectsWorking) {
  std::filesystem::remove(gimmicks / "gimmick06.qms.psp.qmr");
  Run(0, 31, [this] {
    Stage(31);
    EXPECT_EQ(gimmick::Base(0), nullptr);
    EXPECT_EQ(gimmick::Model(0), nullptr);
    Passes(301);
    EXPECT_EQ(Obj(0)->state, 2) << "lowering";
    BtlStageSetGimmickModelPos(0, 1, 1, 1);  // an empty slot: nothing happens
  });
}

// The dark stage: the stage light dimmed with its fog, a spot of each searchlight's colour from
// high above its start cell, and the same spots on the soft blocks and the player's character.
TEST_F(GimmickOnDisc, SearchlightsShineOnTheStageAndTheCharacters) {
  Run(0, 28, [this] {
    BtlBombInstall();  // the soft blocks' step of the set-up
    Stage(28);
    Passes(1);
    const v3dLight* light = BtlStageGetModel(2)->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->ambient_[0], 0.2f);
    EXPECT_NE(light->flags_ & v3dLight::kFogOn, 0u);
    ASSERT_EQ(light->spot_.count, 3u);
    static const float kSlots[6][3] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 0}, {1, 0.4f, 0.7f}};
    for (int s = 0; s < 3; ++s) {
      const float* spot = light->spot_.entries + 16 * s;
      const GimmickObj* sl = Obj(1 + s);
      EXPECT_FLOAT_EQ(spot[0], float(ByteOf(1 + s, 14) - 7) * 200) << "light " << s;
      EXPECT_FLOAT_EQ(spot[1], -3000.0f);
      EXPECT_FLOAT_EQ(spot[2], float(5 - ByteOf(1 + s, 15)) * 200);
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(spot[8 + c], kSlots[sl->attr][c] * 6000) << "light " << s;
      EXPECT_NEAR(SpotStrength(spot, 0.2f), 0.01f, 0.002f) << "the record's cone, 600 across from 3000 up";
    }
    ASSERT_NE(BtlSoftBlockTemplate(), nullptr);
    const v3dLight* soft = BtlSoftBlockTemplate()->GetLight();
    ASSERT_NE(soft, nullptr) << "the soft blocks' light";
    EXPECT_FLOAT_EQ(soft->ambient_[0], 0.2f);
    EXPECT_EQ(soft->spot_.count, 3u);
    EXPECT_NE(soft, BtlStageGetModel(1)->GetLight()) << "dimmed on its own";
    const v3dModel* player = BtlCharaModelOf(BtlPsGetObj(0));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetLight()->spot_.count, 3u);
    Passes(10);
    EXPECT_EQ(light->spot_.count, 3u) << "set up anew every frame";
    EXPECT_EQ(player->GetLight()->spot_.count, 3u);
  });
}

// Each bar of record 6 holds the pose of its direction, then plays its quarter turn from pose to
// pose: backwards for sense 0, forwards for sense 1, direction 1 at 4.0 next to direction 0.
TEST_F(GimmickOnDisc, ABarsMotionTurnsFromPoseToPose) {
  Run(0, 6, [this] {
    BtlBombInstall();
    Stage(6);
    BtlSoftBlockRemoveAll();  // nothing in the bars' way
    struct Case {
      float pose, from, to;
      int target;
    };
    const Case cases[] = {{2, 2, 1, 2}, {0, 0, 1, 2}, {1, 1, 0, 1}, {3, 3, 4, 1}, {3, 3, 2, 3}, {2, 2, 3, 0}};
    for (int b = 0; b < 6; ++b) {
      const vlibTween* t = gimmick::Model(b)->Control()->blend_.current;
      EXPECT_FLOAT_EQ(t->start, cases[b].pose) << "bar " << b;
      EXPECT_FLOAT_EQ(t->end, cases[b].pose) << "bar " << b;
    }
    Passes(301);
    for (int b = 0; b < 6; ++b) {
      ASSERT_EQ(Obj(b)->state, 3) << "bar " << b << " turns";
      EXPECT_EQ(ByteOf(b, 8), cases[b].target) << "bar " << b;
      const vlibTween* t = gimmick::Model(b)->Control()->blend_.current;
      EXPECT_FLOAT_EQ(t->start, cases[b].from) << "bar " << b;
      EXPECT_FLOAT_EQ(t->end, cases[b].to) << "bar " << b;
    }
  });
}

// The boss of record 14 up in the air: a green spot straight down at it on the stage's base light;
// landed, the base light alone.
TEST_F(GimmickOnDisc, TheBossLightShinesUnderTheFlyingBoss) {
  Run(0, 14, [this] {
    Stage(14);
    SprObj* boss = BtlPsGetObj(1);
    ASSERT_NE(boss, nullptr);
    boss->type = 29;  // the boss in its flying form
    ASSERT_NE(BtlCharaModelOf(boss), nullptr);
    const v3dLight* light = BtlStageGetModel(1)->GetLight();
    boss->z = -4096;
    Passes(1);
    ASSERT_EQ(Obj(0)->state, 1);
    ASSERT_EQ(light->spot_.count, 1u);
    float at[3];
    BtlCharaWorldOf(boss, at);
    const float* spot = light->spot_.entries;
    EXPECT_FLOAT_EQ(spot[0], at[0]);
    EXPECT_FLOAT_EQ(spot[1], -3000.0f);
    EXPECT_FLOAT_EQ(spot[2], at[2]);
    EXPECT_FLOAT_EQ(spot[5], 1.0f) << "straight down";
    EXPECT_FLOAT_EQ(spot[8], 0.0f);
    EXPECT_FLOAT_EQ(spot[9], 800000.0f) << "green";
    EXPECT_FLOAT_EQ(light->ambient_[0], 0.6f);
    boss->z = 0;
    Passes(1);
    EXPECT_EQ(Obj(0)->state, 2) << "off the frame it lands";
    EXPECT_EQ(light->spot_.count, 0u);
    EXPECT_FLOAT_EQ(light->ambient_[0], 0.6f);
  });
}

// A pillar's motion lowers it over its second on its 301st frame and raises it 420 frames after
// it is down; the windward fans spin in a loop while the others hold their first pose.
TEST_F(GimmickOnDisc, PillarsSinkAndFansSpinWithTheirMotions) {
  const auto range = [](int n) {
    const vlibTween* t = gimmick::Model(n)->Control()->blend_.current;
    return std::array<float, 3>{t->start, t->end, float(t->loop)};
  };
  using Range = std::array<float, 3>;
  Run(0, 31, [&, this] {
    Stage(31);
    Passes(301);
    EXPECT_EQ(range(0), (Range{0, 1, 0})) << "lowering";
    Passes(31 + 420);
    EXPECT_EQ(Obj(0)->state, 4);
    EXPECT_EQ(range(0), (Range{1, 0, 0})) << "rising";
  });
  Run(0, 30, [&, this] {
    Stage(30);
    Passes(452);
    const int wind = std::int8_t(Obj(0)->attr);
    ASSERT_NE(wind, 0);
    for (int fan = 1; fan <= 10; ++fan) {
      const bool windward = std::int8_t(Obj(fan)->attr) == wind;
      EXPECT_EQ(range(fan), windward ? (Range{0, 1, 1}) : (Range{0, 0.1f, 0})) << "fan " << fan;
    }
  });
}

// A used pad stays in use while its motion plays, then goes dark in its light.
TEST_F(GimmickOnDisc, ADressingPadDarkensWhenItsMotionHasPlayed) {
  Run(0, 33, [this] {
    Stage(33);
    v3dModel* glow = gimmick::Model(1);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->GetLight(), nullptr);
    EXPECT_GT(glow->GetLight()->ambient_[0] + glow->GetLight()->ambient_[1] + glow->GetLight()->ambient_[2], 0.5f);
    BtlStageCallGimmick(0, 0);
    Passes(5);
    EXPECT_EQ(Obj(0)->state, 3) << "the motion still plays";
    for (int i = 0; i < 70; ++i) glow->FrameUpdate();  // a second of motion at 60 steps
    Passes(1);
    EXPECT_EQ(Obj(0)->state, 4);
    EXPECT_EQ(Obj(0)->attr, 32);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(glow->GetLight()->ambient_[c], 0.0f) << "dark";
  });
}

// Record 11's switch 0: its lamp red, blue after a step, red after the next.
TEST_F(GimmickOnDisc, AConveyorSwitchsLampTurnsBlueAndRed) {
  Run(0, 11, [this] {
    Stage(11);
    const v3dModel* sw = gimmick::Model(0);
    ASSERT_NE(sw, nullptr);
    ASSERT_TRUE(Shows(1, 1) && Shows(2, 2)) << "its base and display";
    const float* lamp = sw->GetLight()->ambient_;
    EXPECT_FLOAT_EQ(lamp[0], 1.0f);
    EXPECT_FLOAT_EQ(lamp[2], 0.0f);
    BtlStageCallGimmick(1, 0);
    EXPECT_FLOAT_EQ(lamp[0], 0.0f);
    EXPECT_FLOAT_EQ(lamp[2], 1.0f);
    BtlStageCallGimmick(1, 0);
    EXPECT_FLOAT_EQ(lamp[0], 1.0f);
  });
}

// A spot fills the cone of its two angles whatever their width: a fifth or more of its strength
// halfway out, a hundredth at the outer angle; the inner angle is kept.
TEST(GimmickSpot, FillsItsConeFromTheInnerToTheOuterAngle) {
  const float kCones[][2] = {{0, 0.2f}, {0.1f, 0.5f}, {0.1f, 0.3f}, {0, 0.12f}};
  for (const auto& cone : kCones) {
    auto* light = new v3dLight(0);
    light->Init();
    const float at[4] = {0, -3000, 0, 1}, down[4] = {0, 1, 0, 0}, colour[4] = {1, 1, 1, 0};
    gimmick::AddConeSpot(light, at, down, colour, cone[0], cone[1]);
    ASSERT_EQ(light->spot_.count, 1u);
    const float* spot = light->spot_.entries;
    EXPECT_FLOAT_EQ(spot[12], cone[0]);
    EXPECT_GT(SpotStrength(spot, cone[1] / 2), 0.2f) << cone[1];
    EXPECT_NEAR(SpotStrength(spot, cone[1]), 0.01f, 0.002f) << cone[1];
    vlibObjectRelease(light);
  }
}

// On the conveyor stages and under the flying boss the soft blocks take the stage's own light, so
// that the boss's spot falls on them too; elsewhere they keep theirs.
TEST_F(GimmickOnDisc, SoftBlocksTakeTheStagesLightOnTheConveyorAndBossStages) {
  struct Case {
    int record;
    bool shared;
  };
  const Case cases[] = {{11, true}, {32, true}, {14, true}, {38, true}, {2, false}};
  for (const Case& c : cases) {
    Run(0, c.record, [&, this] {
      BtlBombInstall();
      Stage(c.record);
      ASSERT_NE(BtlSoftBlockTemplate(), nullptr) << c.record;
      const v3dLight* stage = BtlStageGetModel(1)->GetLight();
      ASSERT_NE(stage, nullptr);
      EXPECT_EQ(BtlSoftBlockTemplate()->GetLight() == stage, c.shared) << "record " << c.record;
    });
  }
  Run(0, 14, [this] {
    BtlBombInstall();
    Stage(14);
    SprObj* boss = BtlPsGetObj(1);
    ASSERT_NE(boss, nullptr);
    boss->type = 29;
    boss->z = -4096;
    Passes(1);
    const v3dLight* soft = BtlSoftBlockTemplate()->GetLight();
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->spot_.count, 1u) << "the boss's spot on the blocks";
  });
}

// The wind smears the screen; the drawing's release at the battle's end, wind or not, switches the
// smear off so that the screens after the battle are clean.
TEST_F(GimmickOnDisc, TheReleaseSwitchesTheWindsSmearOff) {
  Run(0, 30, [this] {
    Stage(30);
    Passes(452);
    ASSERT_NE(std::int8_t(Obj(0)->attr), 0) << "the wind blows";
    EXPECT_EQ(vlibGuGetFrameFeedbackAlpha(), 128);
    BtlStageReleaseGimmicks();
    EXPECT_EQ(vlibGuGetFrameFeedbackAlpha(), 0);
  });
}

}  // namespace
