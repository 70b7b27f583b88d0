// Walking through frames of the battle loop on the stage the battle sets up from the built disc,
// the characters with their models made as the battle's entry makes them: the rest row between
// the pillars, a pillar's face and corner, the wall beside the way, the own cell and the
// diseases' speeds.
#include <gtest/gtest.h>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/tests/disc_field.h"

namespace {

int OffX(const SprObj* o) { return SprObjGetOffsetX(o); }
int OffY(const SprObj* o) { return SprObjGetOffsetY(o); }
int Col(const SprObj* o) { return o->x >> 12; }
int Row(const SprObj* o) { return o->y >> 12; }

class Walk : public DiscField {
 protected:
  // Runs the body on stage 0, whose start corner the set-up leaves open (the walks below keep to
  // it), with an opponent far off that keeps the battle running.
  void With(const std::function<void()>& body) {
    DiscField::With(0, 0, [&] {
      for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 3; ++col)
          ASSERT_FALSE(FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_SOFT) << col << "," << row;
      Place(1, 13, 9, 9);
      body();
    });
  }
};

TEST_F(Walk, RightAtTheRestRowCrossesThePillarsGapsAtEightFramesACell) {
  With([&] {
    SprObj* c = Place(0, 0, 1, 1);
    pads[0] = BPAD_RIGHT;
    Frames(16);
    EXPECT_EQ(Col(c), 3);
    EXPECT_EQ(OffX(c), 0);
    EXPECT_EQ(OffY(c), 0);
    EXPECT_TRUE(FieldMapGetAttr(3, 1) & 1u);
    EXPECT_FALSE(FieldMapGetAttr(1, 1) & 1u) << "the cell bit follows the character";
  });
}

TEST_F(Walk, IntoAPillarsFaceItStopsNearTheLineAndSlidesRoundTheCornerFurtherOff) {
  const struct {
    int offY;
    bool stops;
    int row;  // where it passes the pillar otherwise
  } cases[] = {{0, true, 2}, {1791, true, 2}, {-1791, true, 2}, {1800, false, 3}, {-1792, false, 1}};
  With([&] {
    ASSERT_TRUE(FieldMapGetAttr(2, 2) & CELL_HARD) << "the pillar";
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
  });
}

TEST_F(Walk, DownAndRightBesideAWallGoDownUntilTheRightOpens) {
  With([&] {
    SprObj* c = Place(0, 0, 1, 2);
    pads[0] = BPAD_DOWN | BPAD_RIGHT;
    Frames(8);
    EXPECT_EQ(Col(c), 1);
    EXPECT_EQ(Row(c), 3);
    Frames(8);
    EXPECT_EQ(Row(c), 3);
    EXPECT_GE(Col(c), 2);
    EXPECT_EQ(OffY(c), 0);
  });
}

TEST_F(Walk, AStepInsideTheOwnCellIsNeverBlockedEvenOnABomb) {
  With([&] {
    SprObj* c = Place(0, 0, 1, 1);
    FieldMapSetAttr(1, 1, CELL_BOMB);
    SprObj* bomb = SprObjCreate(-1);
    SprObjSetKind(bomb, kSprKindBomb);
    SprObjSetPos(bomb, c->x, c->y, 0);
    SprObjMoveTo(c, c->x + 1000, c->y + 1000, 0);
    EXPECT_EQ(SprObjMoveDir(c, 1, -512, 0, 0), 0);
    EXPECT_EQ(SprObjMoveDir(c, 2, 0, -512, 0), 0);
    SprObjDelete(bomb);
    FieldMapClearAttr(1, 1, CELL_BOMB);
  });
}

TEST_F(Walk, VelocityByDiseaseIgnoresItems) {
  With([&] {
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
  });
}

}  // namespace
