/*
 * Checks the pooled battle objects through their public calls: creation and reuse, facing and
 * movement, packed fields, cell positions, and flights that wrap round the field or bounce off
 * ledges. All cases but two run in a fixture that makes the object pool and then a field, and
 * frees both afterwards, so each starts with an empty pool. A complete flight is driven in two
 * parts: a start or a hop sets the steps, then SprObjUpdateBound is called once a tick until its
 * result is no longer positive.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

constexpr int kNoLayout = -1;
// Positions have 4096 units to a cell, so x runs from 0 to 15 * 4096 - 1 on this field.
constexpr int kFw = 15, kFh = 11;  // cells

class Spr : public ::testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test's body, while TearDown still runs.
  void SetUp() override {
    SprObjCreatePool();
    ASSERT_EQ(FieldMapCreate(kFw, kFh, kNoLayout), 0);
  }
  void TearDown() override {
    SprObjDeletePool();
    FieldMapFree();
  }
};

TEST_F(Spr, NewObjectsStartFacingDownWithoutMovement) {
  SprObj* bomb = SprObjCreate(7);
  SprObj* chara = SprObjCreateChara(3);
  ASSERT_NE(bomb, nullptr);
  ASSERT_NE(chara, nullptr);
  EXPECT_EQ(bomb->fuseEnable, 1);
  EXPECT_EQ(chara->fuseEnable, -1);
  EXPECT_EQ(bomb->modelSlot, 7);
  for (SprObj* o : {bomb, chara}) {
    EXPECT_EQ(SprObjGetDir(o), 0);
    EXPECT_EQ(SprObjGetMoveDir(o), -1);
    EXPECT_EQ(SprObjGetPrevMoveDir(o), -1);
    EXPECT_EQ(o->speedSelect, -1);
    // Edges are indexed by direction: 0 down, 1 left, 2 up, 3 right. Around a cell's resting point
    // (2048, 1792) the box covers 0 to 3840 on both axes, so an object standing there stays inside
    // its cell.
    EXPECT_EQ(SprObjGetEdge(o, 0), 2048);
    EXPECT_EQ(SprObjGetEdge(o, 1), -2048);
    EXPECT_EQ(SprObjGetEdge(o, 2), -1792);
    EXPECT_EQ(SprObjGetEdge(o, 3), 1792);
  }
  // The fuse is kept only where the creator enabled it.
  SprObjSetFuse(chara, 90);
  SprObjSetFuse(bomb, 90);
  EXPECT_EQ(SprObjGetFuse(chara), 0);
  EXPECT_EQ(SprObjGetFuse(bomb), 90);
}

// A full pool answers null instead of taking over an element in use. Create clears only part of a
// reused element, so the fields that survive are checked as well as those that are cleared.
TEST_F(Spr, PoolHoldsFortyEightAndReusesWhatTheCreatorsOwn) {
  SprObj* first = nullptr;
  for (int n = 0; n < kSprObjCapacity; ++n) {
    SprObj* o = SprObjCreate(-1);
    ASSERT_NE(o, nullptr) << n;
    if (!first) first = o;
  }
  EXPECT_EQ(SprObjCreate(-1), nullptr);
  EXPECT_EQ(SprObjCreateChara(-1), nullptr);
  EXPECT_EQ(SprObjGet(kSprObjCapacity), nullptr);
  first->chara.thrower = 6;
  first->counters[0] = 5;
  first->counters[6] = 5;
  first->sparkSlot = 4;
  SprObjSetAction(first, 3);
  SprObjSetAction(first, 8);
  SprObjDelete(first);
  // Deleting the same object twice must do no harm: the next create still gets this element.
  SprObjDelete(first);
  SprObj* again = SprObjCreate(2);
  ASSERT_EQ(again, first);
  EXPECT_EQ(again->chara.thrower, 6);
  EXPECT_EQ(again->counters[6], 5);
  EXPECT_EQ(again->sparkSlot, 4);
  // SetAction moved 3 here when 8 came in; create then clears the action but not its predecessor.
  EXPECT_EQ(again->prevAction, 3);
  EXPECT_EQ(again->action, 0);
  EXPECT_EQ(again->counters[0], 0);
  // Reset keeps the model and the fuse switch and forgets the thrower.
  SprObjSetKind(again, 0);
  SprObjReset(again);
  EXPECT_EQ(again->modelSlot, 2);
  EXPECT_EQ(again->fuseEnable, 1);
  EXPECT_EQ(again->chara.thrower, 255);
  EXPECT_EQ(SprObjIndexOf(again), SprObjIndexOf(first));
  EXPECT_EQ(SprObjNext(again), nullptr);  // the reused element is the newest
}

// Without the fixture no pool exists, so null objects and a missing pool are both covered. Getters
// answer neutral values; for movement that is -1, because 0 is a direction.
TEST(SprNull, AccessorsIgnoreANullObject) {
  SprObjSetAction(nullptr, 3);
  SprObjSetDir(nullptr, 2);
  SprObjSetMoveDir(nullptr, 2);
  SprObjSetEdge(nullptr, 0, 1);
  SprObjSetPos(nullptr, 1, 2, 3);
  SprObjSetCellPos(nullptr, 1, 1);
  SprObjSetCounter(nullptr, 0, 1);
  SprObjCountDown(nullptr, 0);
  SprObjSetCommand(nullptr, 1);
  SprObjSetPower(nullptr, 1);
  SprObjStartFlight(nullptr, 0, 0, 1, 8);
  SprObjHop(nullptr);
  EXPECT_EQ(SprObjGetDir(nullptr), 0);
  EXPECT_EQ(SprObjGetMoveDir(nullptr), -1);
  EXPECT_EQ(SprObjGetPrevMoveDir(nullptr), -1);
  EXPECT_EQ(SprObjGetPower(nullptr), 0);
  EXPECT_EQ(SprObjGetOwnerKind(nullptr), 0);
  EXPECT_EQ(SprObjGetEdge(nullptr, 0), 0);
  EXPECT_EQ(SprObjUpdateBound(nullptr, kFw, kFh), -1);
  // Without a pool there is nothing to find.
  EXPECT_EQ(SprObjFirst(), nullptr);
  EXPECT_EQ(SprObjCreate(0), nullptr);
  EXPECT_EQ(SprObjFindBySlot(0), nullptr);
}

TEST_F(Spr, DirectionsKeepTheirPreviousValues) {
  ASSERT_EQ(BtlPsCreate(), 0);
  SprObj* chara = SprObjCreateChara(-1);
  SprObj* bomb = SprObjCreate(-1);
  SprObjSetSlot(chara, 3);
  SprObjSetKind(chara, 3);
  SprObjSetSlot(bomb, 4);
  // The kind decides whether a facing is passed on to the player status of the object's slot, so
  // it is set before the first SetDir.
  SprObjSetKind(bomb, kSprKindBomb);
  SprObjSetDir(chara, 3);
  SprObjSetDir(chara, 1);
  EXPECT_EQ(SprObjGetDir(chara), 1);
  EXPECT_EQ(SprObjGetPrevDir(chara), 3);
  EXPECT_EQ(BtlPsGetDir(3), 1);
  SprObjSetDir(bomb, 2);
  EXPECT_EQ(BtlPsGetDir(4), 0);  // bombs report nothing
  SprObjSetMoveDir(chara, 2);
  // -1 stops the movement, and the last direction, 2, stays readable as the previous one.
  SprObjSetMoveDir(chara, -1);
  EXPECT_EQ(SprObjGetMoveDir(chara), -1);
  EXPECT_EQ(SprObjGetPrevMoveDir(chara), 2);
  EXPECT_EQ(SprObjGetDir(chara), 1);  // the movement fields leave the facing alone
  BtlPsDelete();
}

TEST_F(Spr, CountersCommandAndPackedFields) {
  SprObj* o = SprObjCreate(-1);
  // Start and expected value: counting down takes 2 off and stops at 0, so 10 gives 8 and 1 gives
  // 0, not -1.
  const int downFrom[][2] = {{1, 0}, {2, 0}, {3, 1}, {10, 8}, {0, 0}};
  for (const auto& c : downFrom) {
    SprObjSetCounter(o, 4, c[0]);
    SprObjCountDown(o, 4);
    EXPECT_EQ(o->counters[4], c[1]) << c[0];
  }
  // Counting up adds 2. The next call's index, 8, must not touch counter 7.
  SprObjCountUp(o, 7);
  SprObjCountUp(o, 8);
  EXPECT_EQ(o->counters[7], 2);
  SprObjSetCommand(o, 0x2004);
  EXPECT_EQ(o->command, 0x2004);
  SprObjSetCommand(o, 0x1000);
  SprObjSetCommand(o, 0x0001);
  EXPECT_EQ(o->command, 0x1000);  // an exploded bomb keeps its word

  struct Field {
    void (*set)(SprObj*, int);
    int (*get)(const SprObj*);
    int value;
  };
  const Field fields[] = {
      {SprObjSetFuse, SprObjGetFuse, 0xbeef},  {SprObjSetLandBlast, SprObjGetLandBlast, 1},
      {SprObjSetMinBounce, SprObjGetMinBounce, 5}, {SprObjSetKicker, SprObjGetKicker, 3},
      {SprObjSetBounces, SprObjGetBounces, 45},  {SprObjSetPower, SprObjGetPower, 8},
      {SprObjSetOwnerKind, SprObjGetOwnerKind, -3}, {SprObjSetSpeed, SprObjGetSpeed, 0x600},
  };
  // Every value is set before the first is read back, so a setter spilling into a neighbour's bits
  // shows up in the second loop.
  for (const Field& f : fields) f.set(o, f.value);
  for (const Field& f : fields) EXPECT_EQ(f.get(o), f.value) << f.value;
  SprObjSetPower(o, 17);  // too wide: only four bits go in, nothing next to it changes
  EXPECT_EQ(SprObjGetPower(o), 1);
  EXPECT_EQ(SprObjGetBounces(o), 45);
}

TEST_F(Spr, CellPositionsOffsetsAndLeadingPoints) {
  SprObj* o = SprObjCreate(-1);
  SprObjSetCellPos(o, 3, 4);
  EXPECT_EQ(o->x, 3 * 4096 + 2048);
  EXPECT_EQ(o->y, 4 * 4096 + 1792);
  EXPECT_EQ(SprObjGetOffsetX(o), 0);
  EXPECT_EQ(SprObjGetOffsetY(o), 0);
  // SetPos keeps the old position as the previous one. The offsets are measured from the resting
  // point of the object's cell.
  SprObjSetPos(o, o->x + 300, o->y - 100, -50);
  EXPECT_EQ(SprObjGetOffsetX(o), 300);
  EXPECT_EQ(SprObjGetOffsetY(o), -100);
  EXPECT_EQ(o->prevX, 3 * 4096 + 2048);
  // The left border of a cell lies 2048 left of its resting point.
  EXPECT_EQ(SprObjOffsetOfX(o, 5 * 4096), -2048);
  struct Lead {
    int dir, x, y;
  };
  // The box's centre is (-1/2 of 1/16, 1/2 of 1/16) truncated to 0.
  const Lead leads[] = {{0, 0, 2048}, {1, -2048, 0}, {2, 0, -1792}, {3, 1792, 0}};
  // A leading point takes the box's edge along the direction and the box's centre across it, both
  // relative to the object.
  for (const Lead& l : leads) {
    EXPECT_EQ(SprObjGetLeadX(o, l.dir), l.x) << l.dir;
    EXPECT_EQ(SprObjGetLeadY(o, l.dir), l.y) << l.dir;
  }
  SprObjSetEdge(o, 3, 4096);
  EXPECT_EQ(SprObjGetLeadY(o, 1), 0);
  EXPECT_EQ(SprObjGetLeadX(o, 0), 4 * 256);  // centre x = (16 - 8) / 2 sixteenths
}

TEST_F(Spr, FindBySlotAnswersTheOldestAndFreeCharaSlotTheLowest) {
  SprObj* bomb = SprObjCreate(-1);
  SprObjSetKind(bomb, kSprKindBomb);
  SprObjSetSlot(bomb, 2);
  SprObj* chara = SprObjCreateChara(-1);
  SprObjSetKind(chara, 2);
  SprObjSetSlot(chara, 2);
  // Slot numbers are not unique: the bomb and the character share 2, and the older element wins.
  EXPECT_EQ(SprObjFindBySlot(2), bomb);
  EXPECT_EQ(SprObjFreeCharaSlot(), 0);
  SprObjSetSlot(bomb, 5);
  SprObjSetKind(bomb, kSprKindBomb);
  EXPECT_EQ(SprObjFindBySlot(2), chara);
  // Kind 2 is already taken by chara. The kinds alone use up the slots here, since the new
  // characters are given no slot number.
  for (int kind = 0; kind < 7; ++kind) {
    if (kind == 2) continue;
    SprObjSetKind(SprObjCreateChara(-1), kind);
  }
  EXPECT_EQ(SprObjFreeCharaSlot(), -1);
}

TEST_F(Spr, FlightOfDurationZeroEndsAtOnce) {
  SprObj* o = SprObjCreate(-1);
  SprObjSetCellPos(o, 5, 5);
  const std::int32_t x = o->x;
  // The arguments are arc, direction, distance in cells and duration in ticks. Steps are distance
  // over duration, so 0 must not reach the division; the object stays put and the update answers
  // as if no flight ran.
  SprObjStartFlight(o, 0, 3, 2, 0);
  EXPECT_LT(SprObjUpdateBound(o, kFw, kFh), 0);
  EXPECT_EQ(o->x, x);
}

TEST_F(Spr, FlightAcrossTheEdgeComesBackOnTheOtherSide) {
  SprObj* o = SprObjCreate(-1);
  SprObjSetCellPos(o, 14, 5);
  SprObjStartFlight(o, 0, 3, 2, 8);
  const int step = o->stepX;
  EXPECT_EQ(step, 8192 / 8);
  int left = 0, ticks = 0;
  // The result is positive in the air, 0 on the landing tick and negative once no flight runs.
  do {
    left = SprObjUpdateBound(o, kFw, kFh);
    ++ticks;
    EXPECT_GE(o->x, 0);
    EXPECT_LT(o->x, kFw * 4096);
    // Up is negative z.
    if (left > 0) {
      EXPECT_LT(o->z, 0) << ticks;
    }
  } while (left > 0);
  EXPECT_EQ(ticks, 8);
  EXPECT_EQ(left, 0);
  // Column 14 + 2 is 16, which wraps to 16 - 15 = 1.
  EXPECT_EQ(o->x >> 12, 1);
  EXPECT_EQ(o->y >> 12, 5);
  EXPECT_EQ(SprObjGetOffsetX(o), 0);
  EXPECT_EQ(o->z, 0);
  EXPECT_EQ(o->stepX, 0);
  EXPECT_LT(SprObjUpdateBound(o, kFw, kFh), 0);
}

TEST_F(Spr, ThrowsBounceOffALedgeFootUnlessFlyingHigh) {
  // The ledge fills a whole row between start row 5 and target row 2. At 3 * 4096 / 12 = 1024
  // units a tick the object enters row 3 on tick 6.
  for (int col = 0; col < kFw; ++col) FieldMapSetAttr(col, 3, CELL_WALL);
  struct Case {
    int arc, ownerKind;
    bool bounces;
  };
  // Arc 3 passes over the ledge, and owner kind 27 does so even on arc 1.
  const Case cases[] = {{1, 0, true}, {0, 4, true}, {2, 11, true}, {3, 0, false}, {1, 27, false}};
  for (const Case& c : cases) {
    SprObj* o = SprObjCreate(-1);
    SprObjSetCellPos(o, 6, 5);
    SprObjSetMoveDir(o, 2);
    SprObjSetOwnerKind(o, c.ownerKind);
    SprObjStartFlight(o, c.arc, 2, 3, 12);
    // A bounced object ends below the ledge, so its final row alone would not show that it got
    // there.
    int minRow = 5;
    while (SprObjUpdateBound(o, kFw, kFh) > 0) minRow = std::min(minRow, o->y >> 12);
    if (c.bounces) {
      EXPECT_EQ(minRow, 3) << c.arc;  // it touched the ledge's cell
      EXPECT_EQ(SprObjGetMoveDir(o), 0) << c.arc;
      EXPECT_GT(o->y >> 12, 3) << c.arc;
    } else {
      EXPECT_EQ(o->y >> 12, 2) << c.arc;
      EXPECT_EQ(SprObjGetMoveDir(o), 2) << c.arc;
    }
    SprObjDelete(o);
  }
}

TEST_F(Spr, ArcHeightsFollowTheirTables) {
  struct Case {
    int arc, kind, thrower, ticks, duration;
    std::int32_t z;
  };
  // Arcs 0 and 3 fit an entry of ticks * 32 / duration: 8 * 32 / 16 = 16 and 1 * 32 / 32 = 1. In
  // the 20-tick cases of arcs 1 and 2 the entry equals the tick, and z lies 2048 higher. On arc 1
  // the kind and the thrower choose the table.
  const Case cases[] = {
      {0, 0, 0, 8, 16, -19 * 256},          // P[16]
      {3, 0, 0, 1, 32, -4 * 256},           // P[1]
      {1, 11, 0, 4, 20, -30 * 256 - 2048},  // N[4]
      {1, 11, 6, 4, 20, -35 * 256 - 2048},  // H[4] after character 6 threw it
      {1, 18, 0, 4, 20, -12 * 256 - 2048},  // R[4] for a revenant
      {2, 11, 0, 1, 20, -7 * 256 - 2048},   // B[1]
  };
  for (const Case& c : cases) {
    SprObj* o = SprObjCreate(-1);
    SprObjSetKind(o, c.kind);
    // A reused element may still hold an earlier thrower, so each case writes its own.
    o->chara.thrower = static_cast<std::uint8_t>(c.thrower);
    SprObjSetCellPos(o, 6, 5);
    SprObjStartFlight(o, c.arc, 3, 1, c.duration);
    for (int t = 0; t < c.ticks; ++t) SprObjUpdateBound(o, kFw, kFh);
    EXPECT_EQ(o->z, c.z) << c.arc << " " << c.kind << " " << c.thrower;
    SprObjDelete(o);
  }
}

TEST_F(Spr, HopTakesTheFacingAndDropsBelowALedge) {
  SprObj* o = SprObjCreateChara(-1);
  SprObjSetCellPos(o, 5, 5);
  SprObjSetDir(o, 3);
  // A hop keeps its duration between 16 and 26 ticks: 12 is raised to 16 here, and 30 is lowered
  // to 26 below.
  o->flightDuration = 12;
  FieldMapSetAttr(6, 5, CELL_WALL);
  SprObjHop(o);
  EXPECT_EQ(o->flightDuration, 16);
  while (SprObjUpdateBound(o, kFw, kFh) > 0) {
  }
  // The hop went right, as no movement was set. Its target (6, 5) is a ledge, so it lands one row
  // lower.
  EXPECT_EQ(o->x >> 12, 6);
  EXPECT_EQ(o->y >> 12, 6);
  // Hopping up towards a ledge aims at the ledge's own cell.
  SprObjSetMoveDir(o, 2);
  o->flightDuration = 30;
  SprObjHop(o);
  EXPECT_EQ(o->flightDuration, 26);
  EXPECT_EQ(o->stepX, 0);
  // One row up over 26 ticks, truncated to -157 a tick.
  EXPECT_EQ(o->stepY, -4096 / 26);
  // A movement field holding no direction of the grid falls back to the facing.
  SprObjSetMoveDir(o, 5);
  SprObjSetDir(o, 1);
  SprObjHop(o);
  EXPECT_LT(o->stepX, 0);
  EXPECT_EQ(o->stepY, 0);
}

TEST(SprRand, RandRangeStaysInsideItsBounds) {
  bool low = false, high = false;
  // Both bounds are included. If the four values come evenly, 400 draws practically never miss an
  // end.
  for (int n = 0; n < 400; ++n) {
    const int v = RandRange(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 6);
    low |= v == 3;
    high |= v == 6;
  }
  EXPECT_TRUE(low && high);
}

}  // namespace
