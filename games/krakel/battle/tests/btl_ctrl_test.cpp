#include <gtest/gtest.h>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

int Col(const SprObj* o) { return o->x >> 12; }

}  // namespace

// The tables that need a model of a given make-up (the custom forms' idle motion, a character
// without one): the others, and the walk, run on the stage set up from the disc
// (btl_control_test.cpp, btl_walk_test.cpp). The idle motion's 300 still frames a case take
// milliseconds here and would take seconds of the drawn battle loop.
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
