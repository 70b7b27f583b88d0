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

// The tables that need a model of a given make-up (the custom forms' idle motion, a character
// without one): the others run on the stage set up from the disc (btl_control_test.cpp). The
// idle motion's 300 still frames a case would also cost seconds of the drawn battle loop.
class ControlModels : public BattleHarness {};

TEST(ControlTables, LiftHeightAndDyingTimes) {
  EXPECT_EQ(BtlCtrlLiftHeight(0, 14), 0);
  EXPECT_EQ(BtlCtrlLiftHeight(0, 0), -((25 * 256 / 14) * 14));
  EXPECT_EQ(BtlCtrlLiftHeight(5, 10), -((22 * 256 / 50) * 40));
  EXPECT_EQ(BtlCtrlLiftHeight(6, 0), -((18 * 256 / 80) * 80));
  const int dying[][2] = {{0, 49}, {5, 105}, {6, 73}, {7, 100}, {8, 189}, {9, 118}, {27, 90}, {28, 100},
                          {29, 165}, {30, 135}, {31, 105}, {13, 25}};
  for (const auto& d : dying) EXPECT_EQ(BtlCtrlDyingTime(d[0]), d[1]) << d[0];
}

TEST_F(ControlModels, CustomFormsStartTheIdleMotionAfterThreeHundredStillFrames) {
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

TEST_F(ControlModels, StatesAboveTheTableAndObjectsWithoutAModelDoNothing) {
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
