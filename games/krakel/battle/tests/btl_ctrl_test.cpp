#include <gtest/gtest.h>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

int OffX(const SprObj* o) { return SprObjGetOffsetX(o); }
int OffY(const SprObj* o) { return SprObjGetOffsetY(o); }
int Col(const SprObj* o) { return o->x >> 12; }
int Row(const SprObj* o) { return o->y >> 12; }

}  // namespace

class Walk : public BattleHarness {
 protected:
  void SetUp() override {
    Start(0, 0);
    Place(1, 13, 9, 9);  // an opponent far off keeps the battle running
  }
};

TEST_F(Walk, RightAtTheRestRowCrossesThePillarsGapsAtEightFramesACell) {
  SprObj* c = Place(0, 0, 1, 1);
  pads[0] = BPAD_RIGHT;
  Frames(16);
  EXPECT_EQ(Col(c), 3);
  EXPECT_EQ(OffX(c), 0);
  EXPECT_EQ(OffY(c), 0);
  EXPECT_TRUE(FieldMapGetAttr(3, 1) & 1u);
  EXPECT_FALSE(FieldMapGetAttr(1, 1) & 1u) << "the cell bit follows the character";
}

TEST_F(Walk, IntoAPillarsFaceItStopsNearTheLineAndSlidesRoundTheCornerFurtherOff) {
  const struct {
    int offY;
    bool stops;
    int row;  // where it passes the pillar otherwise
  } cases[] = {{0, true, 2}, {1791, true, 2}, {-1791, true, 2}, {1800, false, 3}, {-1792, false, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.offY);
    SprObj* c = Place(0, 0, 1, 2);
    SprObjMoveTo(c, c->x, c->y + k.offY, 0);
    pads[0] = BPAD_RIGHT;
    int f = 0;
    for (; f < 40 && Col(c) == 1; ++f) Frames(1);
    if (k.stops) {
      EXPECT_EQ(Col(c), 1);
      EXPECT_EQ(OffY(c), k.offY);
    } else {
      EXPECT_EQ(Col(c), 2);
      EXPECT_EQ(Row(c), k.row);
      EXPECT_EQ(OffY(c), 0) << "slid exactly onto the rest line";
    }
    BtlCharaRelease(c);
  }
}

TEST_F(Walk, DownAndRightBesideAWallGoDownUntilTheRightOpens) {
  SprObj* c = Place(0, 0, 1, 2);
  pads[0] = BPAD_DOWN | BPAD_RIGHT;
  Frames(8);
  EXPECT_EQ(Col(c), 1);
  EXPECT_EQ(Row(c), 3);
  Frames(8);
  EXPECT_EQ(Row(c), 3);
  EXPECT_GE(Col(c), 2);
  EXPECT_EQ(OffY(c), 0);
}

TEST_F(Walk, AStepInsideTheOwnCellIsNeverBlockedEvenOnABomb) {
  SprObj* c = Place(0, 0, 1, 1);
  FieldMapSetAttr(1, 1, CELL_BOMB);
  SprObj* bomb = SprObjCreate(-1);
  SprObjSetKind(bomb, kSprKindBomb);
  SprObjSetPos(bomb, c->x, c->y, 0);
  SprObjMoveTo(c, c->x + 1000, c->y + 1000, 0);
  EXPECT_EQ(SprObjMoveDir(c, 1, -512, 0, 0), 0);
  EXPECT_EQ(SprObjMoveDir(c, 2, 0, -512, 0), 0);
}

TEST_F(Walk, VelocityByDiseaseIgnoresItems) {
  SprObj* c = Place(1, 13, 3, 3);
  BtlPsSetItem(1, kItemSpeedUp, 8);
  SprObjUpdateSpeed(c);
  const struct { int disease, speed; } cases[] = {{2, 1024}, {3, 128}};
  for (const auto& k : cases) {
    BtlPsSetDisease(1, k.disease, -1);
    int vx = 0, vy = 0;
    EXPECT_EQ(SprObjMove(c, 3, &vx, &vy), 3);
    EXPECT_EQ(vx, k.speed);
    EXPECT_EQ(BtlPsGetSpeed(1), k.speed);
  }
}

class Control : public BattleHarness {};

TEST_F(Control, WalkingSpeedByItemsModeAndCharacter) {
  const struct { int mode, slot, chara, up, down, speed; } cases[] = {
      {0, 0, 0, 3, 1, 640}, {0, 1, 13, 0, 0, 224}, {1, 0, 7, 0, 0, 384}, {0, 1, 27, 0, 0, 512}, {2, 2, 10, 1, 0, 252},
  };
  for (const auto& k : cases) {
    Start(k.mode, 0);
    SprObj* c = Place(k.slot, k.chara, 1, 1);
    BtlPsSetItem(k.slot, kItemSpeedUp, k.up);
    BtlPsSetItem(k.slot, kItemSpeedDown, k.down);
    SprObjUpdateSpeed(c);
    EXPECT_EQ(SprObjGetSpeed(c), k.speed) << "mode " << k.mode << " chara " << k.chara;
    TearDown();
  }
  Start(0, 0);
}

TEST(ControlTables, LiftHeightAndDyingTimes) {
  EXPECT_EQ(BtlCtrlLiftHeight(0, 14), 0);
  EXPECT_EQ(BtlCtrlLiftHeight(0, 0), -((25 * 256 / 14) * 14));
  EXPECT_EQ(BtlCtrlLiftHeight(5, 10), -((22 * 256 / 50) * 40));
  EXPECT_EQ(BtlCtrlLiftHeight(6, 0), -((18 * 256 / 80) * 80));
  const int dying[][2] = {{0, 49}, {5, 105}, {6, 73}, {7, 100}, {8, 189}, {9, 118}, {27, 90}, {28, 100},
                          {29, 165}, {30, 135}, {31, 105}, {13, 25}};
  for (const auto& d : dying) EXPECT_EQ(BtlCtrlDyingTime(d[0]), d[1]) << d[0];
}

TEST_F(Control, CrushScoresByModeAndEndsWithSlotZeroLost) {
  const struct { int mode, chara, score; } cases[] = {{0, 16, 2000}, {2, 16, 1000}, {0, 27, 15000}, {0, 13, 800}};
  for (const auto& k : cases) {
    Start(k.mode, 0);
    Place(0, 0, 1, 1);
    Place(1, k.chara, 3, 3);
    BtlCharaCrush(1);
    EXPECT_EQ(BtlSetupGetScore(), k.score) << k.chara;
    EXPECT_EQ(BtlCharaGet(1)->action, kActDeath);
    TearDown();
  }
  Start(0, 0);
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
}

TEST_F(Control, AHighSlotKilledUnderTheRevenantRuleIsReleased) {
  Start(1, 21);
  BtlSetupSetRevenantRule(1);
  Place(6, 0, 3, 3);
  BtlCharaDie(BtlCharaGet(6), kPsKilled);
  Frames(15 + 25);
  EXPECT_EQ(BtlCharaGet(6), nullptr);
  EXPECT_EQ(BtlPsGetState(6), kPsOut);
}

TEST_F(Control, ExitSequence) {
  Start(0, 0);
  SprObj* c = Place(0, 0, 1, 1);
  Place(1, 13, 9, 9);
  SprObjSetAction(c, 32);
  SprObjSetCounter(c, 0, 90);
  const struct { int frames, state, progress; } steps[] = {{45, 30, 0}, {118, 31, 0}, {10, 29, 3}, {40, 28, 3}, {30, 28, 4}};
  for (const auto& s : steps) {
    Frames(s.frames);
    EXPECT_EQ(c->action, s.state);
    EXPECT_EQ(BtlGetFreeze(), s.progress);
  }
}

// Outside the boss battles progress 1 opens the door, and only the exit through it ends the stage.
TEST_F(Control, OnlyTheBossBattlesTakeTheClearPose) {
  const struct { int mode, type; bool pose; } cases[] = {{0, 0, false}, {0, 13, false}, {2, 15, false}, {0, 37, false},
                                                        {0, 14, true},  {0, 38, true},  {2, 14, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " type " << k.type);
    Start(k.mode, k.type);
    SprObj* c = Place(0, 0, 1, 1);
    Place(1, 27, 5, 5);
    BtlSetFreeze(1);
    Frames(1);
    EXPECT_EQ(c->action, k.pose ? kActClearPose : kActNeutral);
    EXPECT_EQ(BtlGetFreeze(), k.pose ? 2 : 1);
    TearDown();
  }
  Start(0, 0);
}

// Mode 0, type 14 with hero 5: the boss crushed ends the stage through the player's clear pose.
TEST_F(Control, BossStageClear) {
  Start(0, 14);
  static int removed = 0;
  removed = 0;
  BtlCtrlHooks hooks{};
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
  EXPECT_EQ(c->act, 0) << "no model: the pose's motion is not stored";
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
  Frames(1);
  EXPECT_EQ(BtlGetPhase(), kPhaseEnded);
}

TEST_F(Control, CustomFormsStartTheIdleMotionAfterThreeHundredStillFrames) {
  static BtlCharaModelIf model{};
  static int played = -1;
  model.motionCount = [](const SprObj*) { return 13; };
  model.play = [](const SprObj*, int motion, const BtlMotionPlay&) { played = motion; };
  // The count starts at 1 with motion 0 and counts in the same frame: 300 after 299 frames.
  const struct { int chara, walkAt, idleAt; } cases[] = {{5, -1, 299}, {9, -1, 299}, {5, 100, 101 + 298}, {0, -1, -1},
                                                       {13, -1, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "character " << k.chara << " walking at " << k.walkAt);
    Start(0, 0);
    BtlCharaSetModelIf(&model);
    Place(0, k.chara, 1, 1);
    Place(1, 13, 9, 9);
    int idle = -1;
    played = -1;
    for (int f = 1; f <= 500 && idle < 0; ++f) {
      pads[0] = f == k.walkAt ? BPAD_RIGHT : 0;
      Frames(1);
      if (played == 10) idle = f;
    }
    EXPECT_EQ(idle, k.idleAt);
    TearDown();
  }
  Start(0, 0);
}

TEST_F(Control, StatesAboveTheTableAndObjectsWithoutAModelDoNothing) {
  Start(0, 0);
  SprObj* c = Place(0, 0, 1, 1);
  SprObjSetAction(c, 60);
  pads[0] = BPAD_RIGHT;
  Frames(10);
  EXPECT_EQ(Col(c), 1);
  SprObjSetAction(c, 0);
  c->modelSlot = -1;
  Frames(10);
  EXPECT_EQ(Col(c), 1);
}

TEST_F(Control, AMotionTheModelLacksIsNotStoredButThirteenToFifteenAre) {
  Start(0, 0);
  SprObj* c = Place(0, 0, 1, 1);
  UpdateAct(c, 5);
  EXPECT_EQ(c->act, 0);
  UpdateAct(c, 14);
  EXPECT_EQ(c->act, 14);
}
