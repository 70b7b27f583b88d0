// Walking on the grid through whole frames of the battle loop on the real set-up of a stage from
// the built disc: ledges, flights and jumps, the field's wrap, and the gimmick cells, driven by
// fake gimmick units in the stage definition's slots. The characters stand where a test puts them
// (the set-up's own are taken away), with their models, and walk by scripted pad words.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/tests/disc_field.h"
#include "games/krakel/battle/tests/fake_gimmicks.h"

namespace {

// Positions are fixed point with 4096 units to a cell, so the shift by 12 gives the cell whatever
// the offset inside it: x = 3 * 4096 + 2048 = 14336 is column 3.
int Col(const SprObj* o) { return o->x >> 12; }
int Row(const SprObj* o) { return o->y >> 12; }

// The hook lambdas capture nothing, so what they record has to live at namespace scope. With
// empties both lists for each stage, which keeps one case's records out of the next.
std::vector<int> gMessages;
std::vector<std::pair<float, float>> gScaleTurns;

}  // namespace

class Grid : public DiscField {
 protected:
  // Runs the body on the type's stage, once the objects move, with the fakes in its gimmick
  // slots from then on and an opponent far off that keeps the battle running.
  void With(int type, std::vector<FakeGimmick> fakes, const std::function<void()>& body) {
    DiscField::With(0, type, [&] {
      gMessages.clear();
      gScaleTurns.clear();
      // Starting from the hooks in force and replacing just the message one keeps the rest of the
      // stage's wiring working during the body.
      BtlCtrlHooks hooks = BtlCtrlGetHooks();
      hooks.message = [](int id, int, int) { gMessages.push_back(id); };
      BtlCtrlSetHooks(&hooks);
      // The fakes go into this copy, so the stage's own definition keeps its gimmick slots for the
      // next test. The copy must be made before Refit, which points the stage at it.
      def = *BtlStageGet()->def;
      Refit(std::move(fakes));
      Place(1, 13, 9, 9);
      body();
    });
  }
  // The stage's gimmick objects (its own, or earlier fakes) give way to these fakes.
  void Refit(std::vector<FakeGimmick> fakes) {
    BtlStageReleaseGimmicks();
    // Taking First again after each release empties the pool without stepping on from an element
    // that has just been released.
    ObjPool* pool = BtlStageGetGimmickPool();
    while (void* e = pool->First()) pool->Release(e);
    // gFakes still lists the earlier fakes here. Their cell bits are cleared before InstallFakes
    // gets the new list, or the old cells would go on counting as gimmicks.
    for (const FakeGimmick& g : gFakes) FieldMapClearAttr(unsigned(g.col), unsigned(g.row), CELL_GIMMICK);
    BtlStageGet()->def = &def;
    InstallFakes(def, std::move(fakes));
  }
  // The warp test watches the spin and the shrink the control asks of the model.
  static void WatchScaleTurns() {
    // Static, because its address is handed over and must stay good after this function returns.
    static BtlCharaModelIf model{};
    model.motionCount = [](const SprObj*) { return 16; };
    model.scaleTurn = [](const SprObj*, float scale, float turn) { gScaleTurns.push_back({scale, turn}); };
    BtlCharaSetModelIf(&model);
  }
  StageDef def{};
};

TEST_F(Grid, FromARaisedCellIntoAWallItDropsARowAndFliesOneCell) {
  With(0, {}, [&] {
    SprObj* c = Place(0, 0, 1, 1);
    FieldMapSetAttr(1, 1, CELL_RAISED);
    FieldMapSetAttr(1, 2, CELL_WALL);
    pads[0] = BPAD_DOWN;
    int f = 0;
    while (c->action != kActDrop && f < 16) Frames(1), ++f;
    ASSERT_EQ(c->action, kActDrop) << "the step over the edge";
    EXPECT_EQ(Row(c), 2) << "one row down";
    EXPECT_EQ(c->flightDuration, 16);
    // Bit 0 of a cell's attributes is slot 0's mark, its cellBit, and bit 1 is slot 1's.
    EXPECT_FALSE(FieldMapGetAttr(1, 1) & 1u) << "in the air it holds no cell";
    EXPECT_FALSE(FieldMapGetAttr(1, 2) & 1u);
    pads[0] = 0;
    // Seven frames use 14 of the flight's 16 ticks, so it is still in the air; the eighth frame
    // lands it.
    Frames(7);
    EXPECT_EQ(c->action, kActDrop) << "16 ticks, two a frame";
    Frames(1);
    EXPECT_EQ(c->action, kActNeutral);
    EXPECT_EQ(Col(c), 1);
    EXPECT_EQ(Row(c), 3);
    EXPECT_TRUE(FieldMapGetAttr(1, 3) & 1u);
  });
}

// The flight from column 1 first comes down on column 3, where the row of blocks begins, and each
// soft block sends it one cell further: three blocks end at column 6. With 40 bounces behind it,
// two blocks make 42 and it still lands, on column 5; a third block would be bounce 43 and crushes
// it.
TEST_F(Grid, AFlightOverSoftBlocksGoesOnACellABlockAndCrushesAfterTheFortySecondBounce) {
  const struct {
    int bounces, blocks;
    bool crushed;
    int col;  // where it lands otherwise
  } cases[] = {{0, 1, false, 4}, {0, 3, false, 6}, {40, 2, false, 5}, {41, 1, false, 4}, {40, 3, true, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.bounces << " bounces, " << k.blocks << " blocks");
    With(0, {}, [&] {
      SprObj* c = Place(0, 0, 1, 1);
      for (int b = 0; b < k.blocks; ++b) FieldMapSetAttr(unsigned(3 + b), 1, CELL_SOFT);
      // Place marked the cell as held. A character in flight holds none, so the mark goes before
      // the flight is started by hand.
      FieldMapClearAttr(1, 1, c->cellBit);
      SprObjSetAction(c, kActDrop);
      SprObjSetBounces(c, k.bounces);
      SprObjSetMoveDir(c, 3);
      SprObjStartFlight(c, 2, 3, 2, 16);
      for (int f = 0; f < 200 && c->action == kActDrop; ++f) Frames(1);
      if (k.crushed) {
        EXPECT_EQ(c->action, kActDeath);
        EXPECT_EQ(BtlPsGetState(0), kPsCrushed);
      } else {
        EXPECT_EQ(c->action, kActNeutral);
        EXPECT_EQ(Col(c), k.col);
        EXPECT_EQ(BtlPsGetState(0), kPsInPlay);
      }
    });
  }
}

// A jump covers two cells if the second is free, even over a soft block or a wall on the first.
// With the second blocked it shrinks to one, and with both blocked to 0.
TEST_F(Grid, JumpLengthsBySolidCellsAheadAndTheLastInnerRow) {
  With(8, {}, [&] {
    const struct {
      int col, row, dir;
      std::uint32_t oneAhead, twoAhead;
      int length;
    } cases[] = {
        {3, 3, 3, 0, 0, 2},
        {3, 3, 3, 0, CELL_SOFT, 1},
        {3, 3, 3, CELL_SOFT, 0, 2},
        {3, 3, 3, CELL_WALL, 0, 2},
        {3, 3, 3, CELL_SOFT, CELL_SOFT, 0},
        {3, 3, 0, 0, CELL_PBLOCK, 1},
        {3, 3, 3, CELL_NOWALK, CELL_HARD, 0},
        {3, 3, 0, 0, CELL_GIMMICK, 1},
        {3, 1, 2, 0, 0, 0},
        {19, 3, 3, 0, 0, 0},
        {3, 13, 0, 0, 0, 0},
        {1, 3, 1, 0, 0, 0},
    };
    static const int kStep[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << "(" << k.col << ", " << k.row << ") dir " << k.dir);
      SprObj* c = Place(0, 9, k.col, k.row);
      const int c1 = k.col + kStep[k.dir][0], r1 = k.row + kStep[k.dir][1];
      const int c2 = c1 + kStep[k.dir][0], r2 = r1 + kStep[k.dir][1];
      // CELL_NOWALK is not in this mask; the case that sets it relies on the clearing after the
      // check.
      const std::uint32_t clear = CELL_SOFT | CELL_HARD | CELL_PBLOCK | CELL_WALL | CELL_GIMMICK;
      // The guards keep negative coordinates from turning into huge unsigned ones: from (3, 1) in
      // direction 2 the second cell would be row -1. At (19, 3) and (3, 13) the first cell ahead
      // is cleared too, so the 0 expected there does not come from a block on it.
      if (c1 > 0 && r1 > 0) FieldMapClearAttr(unsigned(c1), unsigned(r1), clear);
      if (c2 > 0 && r2 > 0 && c2 < 20 && r2 < 14) FieldMapClearAttr(unsigned(c2), unsigned(r2), clear);
      if (k.oneAhead) FieldMapSetAttr(unsigned(c1), unsigned(r1), k.oneAhead);
      if (k.twoAhead) FieldMapSetAttr(unsigned(c2), unsigned(r2), k.twoAhead);
      EXPECT_EQ(SprObjJumpLength(c, k.dir), k.length);
      if (k.oneAhead) FieldMapClearAttr(unsigned(c1), unsigned(r1), k.oneAhead);
      if (k.twoAhead) FieldMapClearAttr(unsigned(c2), unsigned(r2), k.twoAhead);
      BtlCharaRelease(c);
    }
    SprObj* c = Place(0, 9, 3, 3);
    EXPECT_EQ(SprObjJumpLength(c, -1), 0);
  });
}

TEST_F(Grid, AnOpenEdgeWrapsTheCharacterToTheOtherSide) {
  With(0, {}, [&] {
    const int w = def.width;
    // Both edge cells must be opened, as the character leaves through one and arrives on the
    // other.
    FieldMapClearAttr(unsigned(w - 1), 1, CELL_HARD | CELL_WALL);
    FieldMapClearAttr(0, 1, CELL_HARD | CELL_WALL);
    SprObj* c = Place(1, 13, w - 2, 1);
    pads[1] = BPAD_RIGHT;
    Frames(30);  // 1.5 cells at 224
    EXPECT_EQ(Col(c), 0) << "x modulo the width";
    EXPECT_GE(c->x, 0);
    EXPECT_TRUE(FieldMapGetAttr(0, 1) & 2u);
    EXPECT_FALSE(FieldMapGetAttr(unsigned(w - 1), 1) & 2u);
  });
}

TEST_F(Grid, AConveyorFiltersItsPushByAttributeAndOffsetAndSparesMonsters) {
  // The push is 300 in x and 200 in y, and attributes 4 to 7 let one part through according to the
  // side of the centre: attribute 4 gives (300, 0) at offset y 100 but (0, 200) at -100.
  const struct {
    int attr, offX, offY, chara, vx, vy;
  } cases[] = {
      {4, 0, 0, 0, 300, 0},    {4, 0, 100, 0, 300, 0},  {4, 0, -100, 0, 0, 200},
      {5, 100, 0, 0, 300, 0},  {5, -100, 0, 0, 0, 200}, {6, 0, 100, 0, 0, 200},
      {7, -100, 0, 0, 300, 0}, {12, 0, 0, 0, 0, 0},     {4, 0, 0, 10, 0, 0},
  };
  With(2, {}, [&] {
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << "attribute " << k.attr << " offset " << k.offX << ", " << k.offY);
      Refit({{3, 3, k.attr}});
      gPushX = 300;
      gPushY = 200;
      // The monster goes in slot 2 because slot 1 already holds the opponent from With.
      SprObj* c = Place(k.chara == 0 ? 0 : 2, k.chara, 3, 3);
      SprObjMoveTo(c, c->x + k.offX, c->y + k.offY, 0);
      // Started at -1 so that an expected 0 shows that SprObjMove wrote the value.
      int vx = -1, vy = -1;
      // With -1 in place of a direction from 0 to 3, the velocities that come back are the push
      // alone.
      SprObjMove(c, -1, &vx, &vy);
      EXPECT_EQ(vx, k.vx);
      EXPECT_EQ(vy, k.vy);
      EXPECT_EQ(BtlStageGetPushX(), 0) << "the push is spent";
      BtlCharaRemove(k.chara == 0 ? 0 : 2);
    }
  });
}

TEST_F(Grid, SpeedCellsSetTheSpeedItemsOnEntry) {
  const struct { int attr, up, down, message; } cases[] = {{5, 2, 0, 24}, {1, 0, 2, 25}, {3, 0, 0, 25}, {9, 6, 0, 24}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.attr);
    With(5, {{3, 1, k.attr}}, [&] {
      SprObj* c = Place(0, 0, 1, 1);
      // One speed-up is held beforehand so that a loss shows as well: attribute 3 takes it from 1
      // to 0, while attribute 5 raises it to 2 and the speed to 512 + 64 * 2 = 640.
      BtlPsSetItem(0, kItemSpeedUp, 1);
      SprObjUpdateSpeed(c);
      pads[0] = BPAD_RIGHT;
      for (int f = 0; f < 40 && Col(c) < 3; ++f) Frames(1);
      // The character stays on the cell for these extra frames, so an effect applied again each
      // frame would show in the item counts and the number of messages.
      Frames(3);
      EXPECT_EQ(c->action, kActNeutral);
      EXPECT_EQ(BtlPsGetItem(0, kItemSpeedUp), k.up);
      EXPECT_EQ(BtlPsGetItem(0, kItemSpeedDown), k.down);
      EXPECT_EQ(SprObjGetSpeed(c), 512 + 64 * (k.up - k.down));
      ASSERT_EQ(gMessages.size(), 1u) << "once per cell";
      EXPECT_EQ(gMessages[0], k.message);
      EXPECT_EQ(gEvents, std::vector<int>{0});
    });
  }
}

// Attribute 0 acts only near the cell's centre: a landing there pauses the character.
TEST_F(Grid, ASpeedCellOfAttributeZeroPausesForOneHundredTwentyUnits) {
  With(5, {{3, 1, 0}}, [&] {
    SprObj* c = Place(0, 0, 1, 1);
    FieldMapClearAttr(1, 1, c->cellBit);
    SprObjSetAction(c, kActDrop);
    SprObjSetMoveDir(c, 3);
    SprObjStartFlight(c, 2, 3, 2, 16);
    // Eight frames at two ticks each finish the 16-tick flight, which ends on the fake's cell, (3,
    // 1).
    Frames(8);
    EXPECT_EQ(c->action, kActPause);
    EXPECT_EQ(SprObjGetCounter(c, 0), 120);
    EXPECT_EQ(gMessages, std::vector<int>{26});
    EXPECT_TRUE(gEvents.empty());
    // The counter falls by two a frame: after 59 frames 2 of the 120 units are left, and the
    // sixtieth frame ends the pause.
    Frames(59);
    EXPECT_EQ(c->action, kActPause);
    Frames(1);
    EXPECT_EQ(c->action, kActNeutral) << "back to the landing's state";
  });
}

TEST_F(Grid, AWarpSinksSpinningAndRisesAtItsDestinationUnlessABombLiesThere) {
  for (bool bomb : {false, true}) {
    SCOPED_TRACE(bomb ? "bomb on the destination" : "free destination");
    // The fake stands on (3, 1) and its destination is (1, 5).
    With(1, {{3, 1, 0, 1, 5}}, [&] {
      WatchScaleTurns();
      if (bomb) FieldMapSetAttr(1, 5, CELL_BOMB);
      SprObj* c = Place(0, 0, 1, 1);
      pads[0] = BPAD_RIGHT;
      int f = 0;
      while (c->action != kActWarpSink && f < 40) Frames(1), ++f;
      ASSERT_EQ(c->action, kActWarpSink);
      EXPECT_EQ(Col(c), 3);
      EXPECT_EQ(SprObjGetOffsetX(c), 0) << "snapped to the rest point";
      pads[0] = 0;
      // Dropping the earlier records makes the first two entries consecutive frames of the
      // sinking, which the differences below depend on.
      gScaleTurns.clear();
      Frames(29);
      ASSERT_GE(gScaleTurns.size(), 2u);
      EXPECT_NEAR(gScaleTurns[0].first - gScaleTurns[1].first, 2.0f / 60, 1e-4) << "timer / 60";
      // The remainder by a full turn keeps the difference right when the angle wraps between the
      // two frames; the step is a tenth of pi, 18 degrees.
      EXPECT_NEAR(std::remainder(gScaleTurns[1].second - gScaleTurns[0].second, 2 * 3.14159265f), 3.14159265f / 10,
                  1e-4);
      EXPECT_EQ(c->action, kActWarpSink);
      Frames(1);
      EXPECT_EQ(c->action, kActWarpRise);
      // With a bomb on the destination the character rises where it sank, on (3, 1).
      EXPECT_EQ(Col(c), bomb ? 3 : 1);
      EXPECT_EQ(Row(c), bomb ? 1 : 5);
      EXPECT_EQ(gEvents.size(), 1u);
      EXPECT_TRUE(FieldMapGetAttr(unsigned(Col(c)), unsigned(Row(c))) & 1u);
      // The rise takes 30 frames, as the sinking did, and brings the model back to full scale.
      Frames(30);
      EXPECT_EQ(c->action, kActNeutral);
      EXPECT_NEAR(gScaleTurns.back().first, 1.0f, 1e-4);
    });
  }
}

TEST_F(Grid, GimmickCellsWithoutAnObjectOrADestinationDoNothing) {
  for (int type : {1, 5, 12}) {
    SCOPED_TRACE(type);
    With(type, {}, [&] {
      // Just the cell's bit is set and no fake is installed, so a lookup of the gimmick on this
      // cell has no object to find.
      FieldMapSetAttr(3, 1, CELL_GIMMICK);
      SprObj* c = Place(0, 5, 1, 1);
      pads[0] = BPAD_RIGHT;
      Frames(20);
      EXPECT_EQ(c->action, kActNeutral);
      EXPECT_GE(Col(c), 3) << "walked across";
      EXPECT_TRUE(gMessages.empty());
    });
  }
}
