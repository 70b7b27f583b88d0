// The character control's tables through frames of the battle loop on the stage the battle sets
// up from the built disc, the characters with their models: walking speed, crush and kill
// scores, releases, the exit, the clear pose of the boss battles and the motions a model lacks.
#include <gtest/gtest.h>

#include <utility>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/tests/disc_field.h"

namespace {

class Control : public DiscField {};

TEST_F(Control, WalkingSpeedByItemsModeAndCharacter) {
  const struct {
    int mode, slot, chara, up, down, speed;
  } cases[] = {
      {0, 0, 0, 3, 1, 640}, {0, 1, 13, 0, 0, 224}, {1, 0, 7, 0, 0, 384}, {0, 1, 27, 0, 0, 512}, {2, 2, 10, 1, 0, 252},
  };
  for (const auto& k : cases)
    With(k.mode, k.mode == 1 ? 21 : 0, [&] {
      SprObj* c = Place(k.slot, k.chara, 1, 1);
      BtlPsSetItem(k.slot, kItemSpeedUp, k.up);
      BtlPsSetItem(k.slot, kItemSpeedDown, k.down);
      SprObjUpdateSpeed(c);
      EXPECT_EQ(SprObjGetSpeed(c), k.speed) << "mode " << k.mode << " chara " << k.chara;
    });
}

TEST_F(Control, CrushScoresByModeAndEndsWithSlotZeroLost) {
  const struct { int mode, chara, score; } cases[] = {{0, 16, 2000}, {2, 16, 1000}, {0, 27, 15000}, {0, 13, 800}};
  for (const auto& k : cases)
    With(k.mode, 0, [&] {
      Place(0, 0, 1, 1);
      Place(1, k.chara, 3, 3);
      BtlCharaCrush(1);
      EXPECT_EQ(BtlSetupGetScore(), k.score) << k.chara;
      EXPECT_EQ(BtlCharaGet(1)->action, kActDeath);
    });
  With(0, 0, [&] {
    Place(0, 0, 1, 1);
    Place(1, 13, 3, 3);
    BtlCharaCrush(0);
    EXPECT_EQ(BtlSetupGetScore(), 0) << "slot 0 scores nothing";
    Frames(15);
    EXPECT_EQ(BtlCharaGet(0)->action, kActDying);
    EXPECT_EQ(BtlPsGetState(0), kPsCrushed);
    Frames(25);
    EXPECT_EQ(BtlCharaGet(0), nullptr) << "released after state 18";
    EXPECT_EQ(BtlPsGetState(0), kPsOut);
    EXPECT_FALSE(FieldMapGetAttr(1, 1) & 1u);
    EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
    EXPECT_EQ(BtlGetResult(), kResultLost);
  });
}

TEST_F(Control, AHighSlotKilledUnderTheRevenantRuleIsReleased) {
  With(1, 21, [&] {
    BtlSetupSetRevenantRule(1);
    Place(0, 0, 1, 1);
    Place(6, 0, 3, 3);
    BtlCharaDie(BtlCharaGet(6), kPsKilled);
    Frames(15 + 25);
    EXPECT_EQ(BtlCharaGet(6), nullptr);
    EXPECT_EQ(BtlPsGetState(6), kPsOut);
  });
}

TEST_F(Control, ExitSequence) {
  With(0, 0, [&] {
    SprObj* c = Place(0, 0, 1, 1);
    Place(1, 13, 9, 9);
    SprObjSetAction(c, 32);
    SprObjSetCounter(c, 0, 90);
    const struct {
      int frames, state, progress;
    } steps[] = {{45, 30, 0}, {118, 31, 0}, {10, 29, 3}, {40, 28, 3}, {30, 28, 4}};
    for (const auto& s : steps) {
      Frames(s.frames);
      EXPECT_EQ(c->action, s.state);
      EXPECT_EQ(BtlGetFreeze(), s.progress);
    }
  });
}

// Outside the boss battles progress 1 opens the door, and only the exit through it ends the stage.
TEST_F(Control, OutsideTheBossBattlesProgressOneTakesNoPose) {
  for (const auto& [mode, type] : {std::pair{0, 0}, std::pair{0, 13}, std::pair{2, 15}, std::pair{0, 37}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << " type " << type);
    With(mode, type, [&] {
      SprObj* c = Place(0, 0, 1, 1);
      Place(1, 27, 5, 5);
      BtlSetFreeze(1);
      Frames(1);
      EXPECT_EQ(c->action, kActNeutral);
      EXPECT_EQ(BtlGetFreeze(), 1);
    });
  }
}

TEST_F(Control, TheBossBattlesTakeTheClearPoseAtProgressOne) {
  for (const auto& [mode, type] : {std::pair{0, 14}, std::pair{0, 38}, std::pair{2, 14}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << " type " << type);
    With(mode, type, [&] {
      SprObj* c = Place(0, 0, 1, 1);
      Place(1, 27, 5, 5);
      BtlSetFreeze(1);
      Frames(1);
      EXPECT_EQ(c->action, kActClearPose);
      EXPECT_EQ(BtlGetFreeze(), 2);
    });
  }
}

// Mode 0, type 14 with hero 5: the boss crushed ends the stage through the player's clear pose.
TEST_F(Control, BossStageClear) {
  With(0, 14, [&] {
    static int removed = 0;
    removed = 0;
    BtlCtrlHooks hooks = BtlCtrlGetHooks();
    hooks.removeEffects = [] { ++removed; };
    BtlCtrlSetHooks(&hooks);
    SprObj* c = Place(0, 5, 1, 1);
    Place(1, 27, 7, 4);
    BtlCharaCrush(1);
    EXPECT_EQ(BtlSetupGetScore(), 15000);
    int f = 0;
    while (BtlGetFreeze() == 0 && f < 200) Frames(1), ++f;
    EXPECT_EQ(f, 15 + 45) << "state 53 for 30 units, 18 for 90, then the judge in the same frame";
    EXPECT_EQ(BtlGetFreeze(), 1);
    EXPECT_EQ(BtlCharaGet(1), nullptr);
    EXPECT_EQ(c->action, kActNeutral);
    Frames(1);
    EXPECT_EQ(c->action, kActClearPose);
    EXPECT_EQ(c->act, 9) << "the pause motion of its model";
    EXPECT_EQ(BtlGetFreeze(), 2);
    EXPECT_EQ(removed, 1) << "bombs, blasts and messages go in the pose's first frame";
    Frames(118);  // 240 units: the timer's last 2 counts as run out
    EXPECT_EQ(BtlGetFreeze(), 2);
    EXPECT_EQ(BtlGetPhase(), kPhaseRun);
    Frames(1);
    EXPECT_EQ(BtlGetFreeze(), 4);
    EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
    EXPECT_EQ(BtlGetResult(), kResultCleared);
    EXPECT_EQ(removed, 1);
  });
}

// Hero 0's model has the motions 0..9: the skill motions are not stored, but 13..15 are.
TEST_F(Control, AMotionTheModelLacksIsNotStoredButThirteenToFifteenAre) {
  With(0, 0, [&] {
    SprObj* c = Place(0, 0, 1, 1);
    UpdateAct(c, 5);
    EXPECT_EQ(c->act, 5) << "its punch";
    UpdateAct(c, 11);
    EXPECT_EQ(c->act, 5);
    UpdateAct(c, 14);
    EXPECT_EQ(c->act, 14);
  });
}

}  // namespace
