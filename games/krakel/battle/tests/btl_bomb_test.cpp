// Bombs on an emptied, walled field: what setting one refuses and how each type is armed, the
// fuse at rest and on the move, steering and charging, throws, chains, bounces, kicks into
// bombs, ledges and characters, and where a bomb tells the computer players it will burn.
#include <gtest/gtest.h>

#include <set>

#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/tests/bomb_field.h"
#include "games/krakel/battle/tests/fake_gimmicks.h"

namespace {

// A cell is 4096 position units wide, so the shift turns a position into a cell index. A bomb at
// rest in column 5 has x = 5 * 4096 + 2048 = 22528, and 22528 >> 12 gives 5 again.
int Col(const SprObj* o) { return o->x >> 12; }
int Row(const SprObj* o) { return o->y >> 12; }

// Slots of the characters a bomb has stunned in the current case. It lives outside the fixture
// because the stun hook set in Walled captures nothing and so can't reach fixture members.
std::set<int> gStunned;

}  // namespace

// Fixture for bombs on a field the test fills itself. The table-driven tests build a new field for
// each case with Walled or WalledWith and end the case by calling TearDown by hand. SetUp doesn't
// run again in between, so the opening call has to bring up all a case needs.
class Bombs : public BombField {
 protected:
  // A walled field of a gimmick family whose cells hold the fake objects.
  void WalledWith(int family, std::vector<FakeGimmick> fakes) {
    // The plain field comes first, so that the family and the fakes are put on the field just
    // opened. Each fake is given as column, row and attribute.
    Walled(0);
    def.gimmickFamily = std::uint8_t(family);
    InstallFakes(def, std::move(fakes));
  }
  // Gimmicks go before the field under them. After a loop that ends its cases by calling this, the
  // framework calls it once more, so it has to bear two runs in a row with no field opened between
  // them.
  void TearDown() override {
    BtlStageReleaseGimmicks();
    BombField::TearDown();
  }
  // An emptied field of the mode inside a ring of hard blocks.
  void Walled(int mode) {
    Open(mode);
    Wall();
    gStunned.clear();
    // The current hooks are fetched, one is replaced and the set is put back, which leaves the
    // others working. The replacement records the slot in place of the usual stun handling, so a
    // test sees who was hit from gStunned and not from the character's action.
    BtlWalkHooks walk = BtlWalkGetHooks();
    walk.stun = [](SprObj* chara) { gStunned.insert(chara->slot); };
    BtlWalkSetHooks(&walk);
  }
  // The cell of the current danger layer holding the lowest value, and that value.
  static std::pair<std::pair<int, int>, int> Lowest() {
    // The start value 256 lies above 255, which the layer holds where no danger is known, so some
    // cell always wins. The comparison is strict: on a tie the first cell in row order stays, and
    // an untouched layer gives (0, 0) with 255.
    std::pair<std::pair<int, int>, int> best{{-1, -1}, 256};
    for (int r = 0; r < BtlGetMapHeight(); ++r)
      for (int c = 0; c < BtlGetMapWidth(); ++c)
        if (FieldMapGetCurLayer(unsigned(c), unsigned(r)) < best.second)
          best = {{c, r}, FieldMapGetCurLayer(unsigned(c), unsigned(r))};
    return best;
  }
};

// A refusal has to leave no trace: no object, the setter's count of placed bombs still 0, and the
// cell's flags as they were. A revenant gets past a hard block but not past a soft one.
TEST_F(Bombs, SettingRefusesBlockedCellsLockedEntriesAndAMissingOwner) {
  struct Case {
    const char* what;
    std::uint32_t cell;
    bool revenant, locked, noOwner, refused;
  } cases[] = {
      {"free", 0, false, false, false, false},
      {"no-bomb cell", CELL_NOBOMB, false, false, false, true},
      {"hard block", CELL_HARD, false, false, false, true},
      {"soft block", CELL_SOFT, false, false, false, true},
      {"bomb", CELL_BOMB, false, false, false, true},
      {"revenant on a hard block", CELL_HARD, true, false, false, false},
      {"revenant on a soft block", CELL_SOFT, true, false, false, true},
      {"entries locked", 0, false, true, false, true},
      {"no owner", 0, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walled(0);
    SprObj* who = Place(2, 0, 8, 8);
    if (c.revenant) SprObjSetKind(who, kSprKindRevenantFirst + 2);
    Mark(5, 5, c.cell);
    // The lock is set after the character is placed and released again before the case ends, so
    // that it bears on the bomb alone and doesn't reach the next case.
    BtlSetEntryLock(c.locked ? 1 : 0);
    SprObj* b = BtlBombSet(c.noOwner ? nullptr : who, 0, 2, 5, 5);
    EXPECT_EQ(b == nullptr, c.refused);
    EXPECT_EQ(BtlPsGetPlaced(2), c.refused ? 0 : 1);
    const std::uint32_t marked = FieldMapGetAttr(5, 5) & CELL_FLAGS;
    // An accepted bomb adds its mark to what the cell already had. The revenant's cell therefore
    // ends as CELL_HARD and CELL_BOMB together, while a refused cell still reads exactly as
    // marked.
    EXPECT_EQ(marked, c.refused ? c.cell : c.cell | CELL_BOMB);
    BtlSetEntryLock(0);
    TearDown();
  }
}

TEST_F(Bombs, ModelSlotsAndThePoolLimitTheBombs) {
  struct Case {
    int mode, accepted;
  } cases[] = {{kBtlModeStory, 31}, {kBtlModeVersus, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Walled(c.mode);
    int set = 0;
    // The 40 tries go to 40 different cells, columns 2 to 21 of rows 2 and 3, so no bomb is
    // refused because another one lies there. What ends the count is the limit of the mode.
    for (int n = 0; n < 40; ++n) set += BtlBombSet(owner, 0, 1, 2 + n % 20, 2 + n / 20) ? 1 : 0;
    EXPECT_EQ(set, c.accepted);
    TearDown();
  }
  Walled(0);
  // Characters are created until the pool gives no more. The bomb then fails for want of an
  // object, and its cell must not keep a bomb mark with no bomb behind it.
  while (SprObjCreateChara(0)) {
  }
  EXPECT_EQ(BtlBombSet(owner, 0, 1, 5, 5), nullptr);
  EXPECT_EQ(FieldMapGetAttr(5, 5) & CELL_BOMB, 0u);
}

// The power asked for is 2 throughout, so other values come from the type: 8 for types 5 and 13,
// and 5 for type 9, which also turns into type 1. Disease 8 shortens the normal fuse from 150 to
// 80 and disease 9 lengthens type 3's to 250, but types 10, 12 and 13 keep their own fuse under a
// disease. Type 11 marks its cell as a hard, fire-refusing block instead of as a bomb.
TEST_F(Bombs, EachTypeIsArmedWithItsFusePowerAndMark) {
  struct Case {
    int type, disease;
    int fuse, power, typeAfter;  // ticks
    std::uint32_t mark;
    bool spark, weak;
  } cases[] = {
      {0, 0, 150, 2, 0, CELL_BOMB, true, false},
      {0, 8, 80, 2, 0, CELL_BOMB, true, false},
      {3, 9, 250, 2, 3, CELL_BOMB, true, false},
      {0, 5, 150, 2, 0, CELL_BOMB, true, true},
      {5, 0, 150, 8, 5, CELL_BOMB, true, false},
      {9, 0, 150, 5, 1, CELL_BOMB, true, false},
      {10, 8, 150, 2, 10, CELL_BOMB, false, false},
      {11, 0, 500, 2, 11, CELL_NOFIRE | CELL_HARD, true, false},
      {12, 9, 150, 2, 12, CELL_BOMB, false, false},
      {13, 8, 40, 8, 13, CELL_BOMB, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 100 + c.disease);
    Walled(0);
    BtlPsSetDisease(0, c.disease, 0);
    // The owner has to face right before the bomb is set, because a one-way bomb takes over its
    // owner's direction at that moment. Direction numbers in these tests are 0 down, 1 left and 3
    // right.
    SprObjSetDir(owner, 3);
    SprObj* b = BtlBombSet(owner, c.type, 2, 5, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SprObjGetFuse(b), c.fuse);
    EXPECT_EQ(SprObjGetPower(b), c.power);
    EXPECT_EQ(b->type, c.typeAfter);
    EXPECT_EQ(FieldMapGetAttr(5, 5) & (CELL_BOMB | CELL_NOFIRE | CELL_HARD), c.mark);
    EXPECT_EQ(b->sparkSlot >= 0, c.spark);
    EXPECT_EQ((b->flags & kBombFlagWeak) != 0, c.weak);
    if (c.type == kBombOneWay) {
      EXPECT_EQ(SprObjGetDir(b), 3);
    }
    TearDown();
  }
}

TEST_F(Bombs, BouncingBombsDrawOneToFourMinimumBounces) {
  Walled(0);
  // The number of bounces varies from bomb to bomb, so no fixed sequence is expected: each of the
  // 24 draws must lie in 1 to 4, and they must not all agree.
  std::set<int> drawn;
  for (int n = 0; n < 24; ++n) {
    SprObj* b = BtlBombSet(owner, kBombBouncing, 1, 2 + n % 20, 2 + n / 20);
    ASSERT_NE(b, nullptr);
    drawn.insert(SprObjGetMinBounce(b));
  }
  EXPECT_GE(*drawn.begin(), 1);
  EXPECT_LE(*drawn.rbegin(), 4);
  EXPECT_GT(drawn.size(), 1u);
}

TEST_F(Bombs, TheFuseRunsSeventyFiveFramesThenTheBlastTakesTheCell) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, 0, 2, 5, 5);
  // The fuse is counted in ticks, two a frame, so 150 ticks take 75 frames. The stages then follow
  // one frame apart: the bomb is exploding with no fire yet, the fire is laid, and the bomb is
  // gone with its owner's count given back.
  EXPECT_EQ(RunUntil(b, kBombExploding), 75);
  EXPECT_FALSE(Burning(5, 5));
  Run(1);
  EXPECT_TRUE(Burning(5, 5));
  EXPECT_EQ(BtlFireGetOwnerAt(5, 5), 0);
  Run(1);
  EXPECT_EQ(BtlBombGetAt(5, 5), nullptr);
  EXPECT_EQ(BtlPsGetPlaced(0), 0);
}

// A blocking bomb's cell refuses fire while the bomb stands, yet its own blast burns there; a
// normal bomb's blast leaves a stage's no-fire cell as the stage made it.
TEST_F(Bombs, ABlockingBombBurnsItsOwnCellAndANoFireCellStays) {
  Walled(0);
  SprObj* blocking = BtlBombSet(owner, kBombBlocking, 2, 5, 5);
  ASSERT_NE(blocking, nullptr);
  // This fuse is 500 ticks, about 250 frames, hence the higher frame limit. RunUntil gives -1 when
  // the action isn't reached in time, which the comparison with 0 catches as well.
  ASSERT_GT(RunUntil(blocking, kBombExploding, 600), 0);
  Run(1);
  EXPECT_TRUE(Burning(5, 5));
  EXPECT_EQ(FieldMapGetAttr(5, 5) & CELL_HARD, 0u) << "the block went with the bomb";
  TearDown();

  Walled(0);
  Mark(5, 5, CELL_NOFIRE);
  SprObj* normal = BtlBombSet(owner, 0, 2, 5, 5);
  ASSERT_NE(normal, nullptr);
  ASSERT_GT(RunUntil(normal, kBombExploding), 0);
  // The arms need some frames to spread. Fire at (6, 5) shows that the blast did take place, so
  // the flag still on (5, 5) isn't just the result of a bomb that failed to go off.
  Run(8);
  EXPECT_TRUE(Burning(6, 5));
  EXPECT_NE(FieldMapGetAttr(5, 5) & CELL_NOFIRE, 0u);
}

TEST_F(Bombs, WeakBombsHaveArmsOfOneCell) {
  Walled(0);
  // The disease must be in place before the bomb is set, since the weak flag is given on arming.
  // The blast is asked for with power 3, yet the arm ends after (6, 5).
  BtlPsSetDisease(0, 5, 0);
  Blast(5, 5, 0, 3);
  Run(8);
  EXPECT_TRUE(Burning(6, 5));
  EXPECT_FALSE(Burning(7, 5));
}

TEST_F(Bombs, AFuseRunningOutBetweenCellsWaitsForTheNextCentre) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
  // Counter 0 holds the fuse ticks already spent. Two ticks short of the end leaves one frame, but
  // a sliding bomb takes four frames from one cell centre to the next, so it explodes in frame 4,
  // exactly on the centre of column 6.
  SprObjSetCounter(b, 0, SprObjGetFuse(b) - 2);
  BtlBombKick(b, owner, 3, 0);
  EXPECT_EQ(RunUntil(b, kBombExploding), 4);
  EXPECT_EQ(Col(b), 6);
  EXPECT_EQ(SprObjGetOffsetX(b), 0);
  Run(1);
  EXPECT_TRUE(Burning(6, 5));
  EXPECT_FALSE(Burning(4, 5) && !Burning(5, 5));
}

TEST_F(Bombs, ASteeredBombKeepsNoFuseUntilKicked) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, kBombSteered, 1, 5, 5);
  ASSERT_TRUE(BtlBombIsSteered(b));
  // 200 frames are well beyond the 75 of a normal fuse, so a fuse that ran while the bomb is
  // steered would have set it off. The kick ends the steering and the full fuse starts from there.
  Run(200);
  EXPECT_EQ(b->action, kBombLying);
  EXPECT_EQ(BtlBombFuseLeft(b), SprObjGetFuse(b));
  BtlBombKick(b, owner, 0, 0);
  EXPECT_FALSE(BtlBombIsSteered(b));
  const int frames = RunUntil(b, kBombExploding);
  EXPECT_GE(frames, 75);
  // Cell centres are four frames apart on a slide, so a fuse that runs out between two of them
  // waits at most three frames: 75 + 3 = 78.
  EXPECT_LE(frames, 78);  // the wait for a cell centre
}

TEST_F(Bombs, ChargingNinetyFramesRearmsAsAnAreaBombOfPowerFive) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, 0, 2, 5, 5);
  // Thirty frames use up 60 of the 150 ticks. With the charging time added the bomb is older than
  // its 75 frames and still doesn't go off, and the full 150 at the end shows that re-arming
  // starts the fuse afresh.
  Run(30);
  ASSERT_EQ(BtlBombGrab(b, owner), 0);
  // A grabbed bomb gives its cell free at once, not when the charge is complete.
  EXPECT_EQ(FieldMapGetAttr(5, 5) & CELL_BOMB, 0u);
  EXPECT_EQ(RunUntil(b, kBombLifted), 91);  // 90 frames counted, re-armed on the next
  EXPECT_EQ(b->type, kBombArea);
  EXPECT_EQ(SprObjGetPower(b), 5);
  EXPECT_EQ(BtlBombFuseLeft(b), 150);
}

// Mode 1 reaches three cells and mode 0 five, and a character nearer than that shortens the flight
// to its own cell. A cell costs four flight ticks: mode 0 with nobody ahead gives 5 * 4 = 20
// ticks, or 10 frames, and lands in column 10.
TEST_F(Bombs, ThrowsFlyToTheFirstCharacterAheadOrTheirFullLength) {
  struct Case {
    int mode;
    int charaAhead;  // cells; 0 none
    int cells;
  } cases[] = {{1, 2, 2}, {1, 3, 3}, {1, 0, 3}, {0, 2, 2}, {0, 4, 4}, {0, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.charaAhead);
    Walled(0);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    if (c.charaAhead) Place(3, 0, 5 + c.charaAhead, 5);
    ASSERT_EQ(BtlBombLift(b, owner), 0);
    BtlBombThrow(b, 3, c.mode);
    EXPECT_EQ(b->action, kBombFlying);
    EXPECT_EQ(b->flightDuration, 4 * c.cells);
    // With a character on the landing cell the bomb doesn't simply come to rest there, so these
    // cases end with the planned length.
    if (c.charaAhead) {
      TearDown();
      continue;
    }
    EXPECT_EQ(RunUntil(b, kBombLying), 2 * c.cells);  // two flight ticks a frame
    EXPECT_EQ(Col(b), 5 + c.cells);
    EXPECT_TRUE(FieldMapGetAttr(unsigned(5 + c.cells), 5) & CELL_BOMB);
    TearDown();
  }
}

TEST_F(Bombs, ABombInAnotherOnesArmExplodesTwoOrThreeFramesLaterWithAChain) {
  struct Case {
    bool setFirst;  // the second bomb comes before the first in the update order
    int delay;      // frames from the first lay-out to the second
  } cases[] = {{false, 2}, {true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setFirst);
    Walled(0);
    // The second bomb lies right below the first one. Set before it, it has its turn earlier in
    // each frame, and its own explosion then comes one frame later than if it had been set
    // afterwards.
    SprObj* second = c.setFirst ? BtlBombSet(owner, 0, 1, 5, 6) : nullptr;
    Blast(5, 5, 0, 3);
    if (!c.setFirst) second = BtlBombSet(owner, 0, 1, 5, 6);
    Run(2);
    EXPECT_EQ(second->action, kBombIgnited);
    EXPECT_EQ(BtlFireCount(-1), 10);  // the centre, three arms of 3; the fourth stopped at the bomb
    EXPECT_FALSE(Burning(5, 6));
    // The number of the first explosion is kept now, while its fire still burns, to show later
    // that the second bomb's fire belongs to an explosion of its own. That one counts as one link
    // further in the chain, while the first explosion's cells stay at 0.
    const int firstId = BtlFireGetAt(5, 5)->id;
    Run(c.delay - 1);
    EXPECT_EQ(second->action, kBombExploding);
    Run(1);
    ASSERT_NE(BtlFireGetAt(5, 6), nullptr);
    EXPECT_NE(BtlFireGetAt(5, 6)->id, firstId);
    EXPECT_EQ(BtlFireGetBombChain(5, 6), 1);
    EXPECT_EQ(BtlFireGetBombChain(4, 5), 0);  // the first explosion's own cells

    TearDown();
  }
}

TEST_F(Bombs, ABouncingBombThatCannotLandVanishesAfterFortyTwoBounces) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, kBombBouncing, 1, 10, 5);
  ASSERT_EQ(BtlBombLift(b, owner), 0);
  // The whole inside of the ring is blocked, but not until the bomb has been set and lifted,
  // because a soft block would have refused the bomb. From here on there is no cell it could land
  // on.
  for (int r = 1; r < BtlGetMapHeight() - 1; ++r)
    for (int c = 1; c < BtlGetMapWidth() - 1; ++c) Mark(c, r, CELL_SOFT);
  BtlBombThrow(b, 3, 0);
  std::set<int> dirs;
  // The frame limit keeps a bomb that bounces on without end from hanging the test; the check of
  // the action below then fails instead.
  for (int f = 0; f < 400 && b->action == kBombFlying; ++f) {
    Run(1);
    dirs.insert(SprObjGetMoveDir(b));
  }
  EXPECT_EQ(b->action, kBombVanishing);
  EXPECT_EQ(SprObjGetBounces(b), kBombBounceMax);
  EXPECT_GT(dirs.size(), 2u);
  Run(20);
  // A vanished bomb still has to be given back to its owner's count, and it must leave no fire.
  EXPECT_EQ(BtlPsGetPlaced(0), 0);
  EXPECT_EQ(BtlFireCount(-1), 0);
}

TEST_F(Bombs, ABouncingBombOnOpenGroundLandsAfterItsMinimumBounces) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, kBombBouncing, 1, 10, 5);
  ASSERT_EQ(BtlBombLift(b, owner), 0);
  BtlBombThrow(b, 3, 0);
  ASSERT_NE(RunUntil(b, kBombLying), -1);
  // The first landing place is free, so the bounces made equal the drawn minimum exactly: the bomb
  // neither lands early nor bounces on once it may land.
  EXPECT_EQ(SprObjGetBounces(b), SprObjGetMinBounce(b));
}

TEST_F(Bombs, AKickedBombStopsAtAnotherButABouncingOneTurnsBack) {
  struct Case {
    int type;
    int action, kickDir;
  } cases[] = {{0, kBombLying, 3}, {kBombBouncing, kBombSliding, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Walled(0);
    SprObj* a = BtlBombSet(owner, c.type, 1, 5, 5);
    BtlBombSet(owner, 0, 1, 8, 5);
    BtlBombKick(a, owner, 3, 0);
    // The normal bomb covers the two cells to column 7 in eight frames and lies there for the
    // rest. The bouncing one uses the remaining frames to come back, so it is left of column 7
    // with its kick direction turned from 3 to 1.
    Run(12);
    EXPECT_EQ(a->action, c.action);
    EXPECT_EQ(a->kickDir, c.kickDir);
    if (c.action == kBombLying) {
      EXPECT_EQ(Col(a), 7);
      EXPECT_EQ(SprObjGetOffsetX(a), 0);
      // The bomb mark has to move along with the bomb. A mark left on column 6 would block a cell
      // that is empty.
      EXPECT_TRUE(FieldMapGetAttr(7, 5) & CELL_BOMB);
      EXPECT_FALSE(FieldMapGetAttr(6, 5) & CELL_BOMB);
    } else {
      EXPECT_LT(Col(a), 7);
    }
    TearDown();
  }
}

TEST_F(Bombs, ASlidingBombHopsDownALedgeAndSlidesOn) {
  Walled(0);
  // The bomb starts on a raised cell with the wall face to its right, so it can't slide on in row
  // 5. It hops to (6, 6) instead and keeps its direction after landing.
  Mark(5, 5, CELL_RAISED);
  Mark(6, 5, CELL_WALL);
  SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
  BtlBombKick(b, owner, 3, 0);
  ASSERT_NE(RunUntil(b, kBombFlying, 10), -1);
  // The position already counts as row 6 when the hop begins, so code that reads the row of a
  // flying bomb here gets the row it lands in.
  EXPECT_EQ(Row(b), 6);
  ASSERT_NE(RunUntil(b, kBombSliding, 10), -1);
  EXPECT_EQ(Col(b), 6);
  EXPECT_EQ(Row(b), 6);
  Run(8);
  EXPECT_EQ(b->action, kBombSliding);
  EXPECT_GE(Col(b), 8);
}

TEST_F(Bombs, AKickedHeavyBombRunsThroughCharactersStunningThem) {
  struct Case {
    int type;
    std::set<int> stunned;
    int stopCol;  // -1 still sliding
  } cases[] = {{kBombHeavy, {1, 2}, -1}, {0, {}, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Walled(0);
    Place(1, 0, 7, 5);
    Place(2, 0, 9, 5);
    SprObj* b = BtlBombSet(owner, c.type, 1, 5, 5);
    BtlBombKick(b, owner, 3, 0);
    // 24 frames are enough for six cells, from column 5 to 11, which takes a heavy bomb past the
    // characters in columns 7 and 9. A normal bomb stops in column 6, in front of the first one,
    // and stuns nobody.
    Run(24);
    EXPECT_EQ(gStunned, c.stunned);
    if (c.stopCol < 0) {
      EXPECT_EQ(b->action, kBombSliding);
      EXPECT_GE(Col(b), 10);
    } else {
      EXPECT_EQ(b->action, kBombLying);
      EXPECT_EQ(Col(b), c.stopCol);
    }
    TearDown();
  }
}

TEST_F(Bombs, DangerIsPublishedWhereTheBombWillBurn) {
  Walled(0);
  SprObj* lying = BtlBombSet(owner, 0, 2, 5, 5);
  Run(9);
  // The layer is chosen before the last frame, so that the bomb's update in that frame writes into
  // the layer the test then reads.
  FieldMapSelectLayer(0, 5, 5);
  Run(1);
  EXPECT_EQ(Lowest(), std::make_pair(std::make_pair(5, 5), BtlBombFuseLeft(lying)));
  // The layer holds the ticks until a cell burns, with four more for the next cell out. After ten
  // frames 130 of 150 ticks are left, so (5, 5) reads 130 and (6, 5) reads 134.
  EXPECT_EQ(FieldMapGetCurLayer(6, 5), BtlBombFuseLeft(lying) + 4);
}

TEST_F(Bombs, ASlidingBombPublishesTheCellWhereItsFuseRunsOut) {
  Walled(0);
  SprObj* b = BtlBombSet(owner, 0, 1, 3, 5);
  // Sixteen ticks are eight frames, which is two cells of sliding: from column 3 to column 5. The
  // bomb names that cell while it is still on its way, and the run to the explosion confirms it.
  SprObjSetCounter(b, 0, SprObjGetFuse(b) - 16);
  BtlBombKick(b, owner, 3, 0);
  Run(1);
  FieldMapSelectLayer(0, 5, 5);
  Run(1);
  EXPECT_EQ(Lowest().first, std::make_pair(5, 5));
  ASSERT_NE(RunUntil(b, kBombExploding, 20), -1);
  EXPECT_EQ(Col(b), 5);
}

TEST_F(Bombs, AFlyingBombPublishesItsLandingCell) {
  // Far from landing, or where nothing lower is known yet, the time is the fuse left plus the
  // flight left, less 80 ticks; close to a known danger, the flight left.
  struct Case {
    bool softAtTarget;
    int known;  // ticks already in the layer at the landing cell
    int col;
    bool flightLeft;
  } cases[] = {{false, 255, 10, false}, {true, 255, 11, false}, {false, 20, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.softAtTarget * 1000 + c.known);
    Walled(0);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    ASSERT_EQ(BtlBombLift(b, owner), 0);
    // The block is put on the normal landing cell, five cells ahead. The bomb can't land on it and
    // goes one further, so the danger has to appear in column 11.
    if (c.softAtTarget) Mark(10, 5, CELL_SOFT);
    BtlBombThrow(b, 3, 0);
    FieldMapSelectLayer(0, 10, 5);
    FieldMapSetCurLayer(unsigned(c.col), 5, c.known);
    Run(1);
    // With a flight of 20 ticks, one frame leaves 18. Beside a known danger of 20 the bomb
    // publishes 18; the other formula gives up to 150 + 18 - 80 = 88, which would not be the lower
    // value.
    const int left = b->flightDuration - b->flightElapsed;
    const int expected = c.flightLeft ? left : BtlBombFuseLeft(b) + left - 80;
    EXPECT_EQ(Lowest(), std::make_pair(std::make_pair(c.col, 5), expected));
    TearDown();
  }
}

// Three ticks before landing the bomb looks for a blast on the cell it will land on.
TEST_F(Bombs, AThrownBombLandingInABlastGoesOff) {
  struct Case {
    bool blast;
    int action;
  } cases[] = {{true, kBombIgnited}, {false, kBombLying}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blast);
    Walled(0);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    ASSERT_EQ(BtlBombLift(b, owner), 0);
    // The fire is laid before the throw and has to be burning still when the ten-frame flight
    // nears its end, hence the long-burning kind.
    if (c.blast) BtlFireEntry(10, 5, 0, kFireKindLongBurn, 0, 0, -1);
    BtlBombThrow(b, 3, 0);
    Run(10);
    EXPECT_EQ(b->action, c.action);
    EXPECT_EQ(Col(b), 10);
    // The cell is marked in both cases: a bomb that goes off on landing occupies its cell like one
    // that stays.
    EXPECT_TRUE(FieldMapGetAttr(10, 5) & CELL_BOMB);
    TearDown();
  }
}

// The bits are 1 down, 2 left, 4 up and 8 right. With 9, right and down, the bomb goes down, or
// right if it was already going right. With 6, left and up, it goes up, or left if it was going
// left. Up and down together, 5, move it nowhere.
TEST_F(Bombs, ASteeredBombFollowsItsOwnersDirectionBits) {
  // Two bits go the second way unless the bomb already moved the first way; a corner blocked
  // ahead of one way picks the other (which then rounds the corner). Other patterns leave it to
  // the stage's push.
  struct Case {
    int bits;
    int before;        // movement direction of the frames before, -1 none
    int ox, oy;        // 1/4096 cell off the rest point
    int dx, dy;        // sign of the motion
  } cases[] = {{8, -1, 0, 0, 1, 0},    {1, -1, 0, 0, 0, 1},  {2, -1, 0, 0, -1, 0}, {4, -1, 0, 0, 0, -1},
               {9, -1, 0, 0, 0, 1},    {9, 3, 0, 0, 1, 0},   {6, -1, 0, 0, 0, -1}, {6, 1, 0, 0, -1, 0},
               {9, -1, 0, 1000, 0, -1}, {9, 3, 1000, 0, -1, 0}, {5, -1, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " before " << c.before << " off " << c.ox << ", " << c.oy);
    Walled(0);
    Mark(6, 6, CELL_HARD);  // below right: in the way only of a bomb off its rest point
    SprObj* b = BtlBombSet(owner, kBombSteered, 1, 5, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SprObjGetSpeed(b), SprObjGetSpeed(owner));
    SprObjSetPos(b, b->x + c.ox, b->y + c.oy, 0);
    // The direction is set twice, because the case stands for more than one earlier frame.
    SprObjSetMoveDir(b, c.before);
    SprObjSetMoveDir(b, c.before);
    const int x = b->x, y = b->y;
    // The command word is written directly and the bomb alone is updated. A full frame would take
    // the word from the pad, as the next test does.
    owner->command = std::uint16_t(c.bits);
    BtlBombUpdate(b);
    // The difference of the two comparisons is the sign of the motion: 1, 0 or -1.
    EXPECT_EQ((b->x > x) - (b->x < x), c.dx);
    EXPECT_EQ((b->y > y) - (b->y < y), c.dy);
    // The length of the step is checked from the rest point, where a moving bomb goes exactly its
    // owner's speed. From an offset start it may end sooner, on the rest line.
    if (!c.ox && !c.oy) EXPECT_EQ(std::abs(b->x - x) + std::abs(b->y - y), c.dx || c.dy ? SprObjGetSpeed(owner) : 0);
    EXPECT_EQ(BtlBombFuseLeft(b), SprObjGetFuse(b)) << "no fuse while steered";
    TearDown();
  }
}

TEST_F(Bombs, ASteeredBombIntoAWallStaysAndMarksTheCellItMovesTo) {
  Walled(0);
  // Column 1 lies right beside the ring of hard blocks, so the push to the left has nowhere to go
  // and x must not change at all.
  SprObj* b = BtlBombSet(owner, kBombSteered, 1, 1, 5);
  pads[0] = BPAD_LEFT;  // the owner's pad word steers it into the wall
  Run(3);
  EXPECT_EQ(b->x, 1 * 4096 + 2048);
  pads[0] = BPAD_RIGHT;
  Run(5);
  EXPECT_EQ(Col(b), 2);
  EXPECT_TRUE(FieldMapGetAttr(2, 5) & CELL_BOMB);
  EXPECT_FALSE(FieldMapGetAttr(1, 5) & CELL_BOMB);
}

// A resting bomb's y is 1792 into its cell, and offsets count from there. At -1000 it overlaps row
// 4, so a block at (6, 4) is in its way, while one at (6, 6) would matter at +1000. With the block
// on the far side or no offset it goes straight on.
TEST_F(Bombs, AKickedBombOffItsRowSlidesRoundTheCornerOntoTheRestLine) {
  struct Case {
    int offset;    // 1/4096 cell off the rest line
    int blockRow;  // the hard block beside the way ahead, -1 none
    bool sideways;
  } cases[] = {{-1000, 4, true}, {1000, 6, true}, {-1000, -1, false}, {1000, 4, false}, {0, 4, false}, {0, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " block row " << c.blockRow);
    Walled(0);
    if (c.blockRow >= 0) Mark(6, c.blockRow, CELL_HARD);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    SprObjSetPos(b, b->x, b->y + c.offset, 0);
    BtlBombKick(b, owner, 3, 0);
    Run(1);
    if (c.sideways) {
      EXPECT_EQ(b->x, 5 * 4096 + 2048) << "the first frame goes sideways";
      // The way back is 1000 units and a frame's slide about a quarter cell, 1024. The step is
      // therefore cut short at the line; overshooting it would leave the bomb off its row again.
      EXPECT_EQ(b->y, 5 * 4096 + 1792) << "and stops exactly on the rest line";
    } else {
      EXPECT_EQ(b->y, 5 * 4096 + 1792 + c.offset) << "nothing in the way: straight on";
    }
    Run(8);
    EXPECT_EQ(b->action, kBombSliding);
    EXPECT_GE(Col(b), 7);
    TearDown();
  }
}

// The same turn round a corner down a column: the first frame goes sideways onto the column's
// centre exactly, then the bomb slides on down.
TEST_F(Bombs, AKickedBombOffItsColumnSlidesRoundTheCornerOntoTheColumn) {
  // Columns rest at 2048 into the cell, so the bomb belongs at x = 22528. At -1000 it starts from
  // 21528 and overlaps column 4, where the block at (4, 4) stops it from going down.
  struct Case {
    int offset;    // 1/4096 cell off the column's centre
    int blockCol;  // the hard block beside the way ahead, -1 none
    bool sideways;
  } cases[] = {{-1000, 4, true}, {1000, 6, true}, {-1000, -1, false}, {1000, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " block column " << c.blockCol);
    Walled(0);
    if (c.blockCol >= 0) Mark(c.blockCol, 4, CELL_HARD);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 3);
    SprObjSetPos(b, b->x + c.offset, b->y, 0);
    BtlBombKick(b, owner, 0, 0);
    Run(1);
    if (c.sideways) {
      EXPECT_EQ(b->y, 3 * 4096 + 1792) << "the first frame goes sideways";
      EXPECT_EQ(b->x, 5 * 4096 + 2048) << "and stops exactly on the column's centre";
    } else {
      EXPECT_EQ(b->x, 5 * 4096 + 2048 + c.offset) << "nothing in the way: straight on";
    }
    Run(8);
    EXPECT_EQ(b->action, kBombSliding);
    EXPECT_GE(Row(b), 5);
    TearDown();
  }
}

// Both characters are stunned, but their action decides where the bomb goes next: from a neutral
// one it moves on to column 9, from one that is lifting it returns to column 5, where it was
// thrown.
TEST_F(Bombs, AThrownBombStunsWhoItLandsOnOrFliesBackFromALifter) {
  struct Case {
    int state;         // of the character on the landing cell
    bool stunned;
    int landCol;       // where the bomb comes to rest
  } cases[] = {{kActNeutral, true, 9}, {kActLift, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Walled(0);
    SprObj* target = Place(2, 0, 8, 5);
    SprObjSetAction(target, c.state);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    ASSERT_EQ(BtlBombLift(b, owner), 0);
    FieldMapClearAttr(1, 1, CELL_CHARA);  // the thrower is out of the way
    owner->x = owner->y = 0;
    BtlBombThrow(b, 3, 0);
    // The length is checked first, since the rest of the case means something only if the throw
    // was aimed at the character in column 8.
    ASSERT_EQ(b->flightDuration, 12) << "three cells to the character";
    ASSERT_NE(RunUntil(b, kBombLying, 60), -1);
    EXPECT_EQ(gStunned.count(2), c.stunned ? 1u : 0u);
    EXPECT_EQ(Col(b), c.landCol);
    TearDown();
  }
}

// Attributes 4 and 11 refuse the kick even at the rest point. For 12 to 15 it depends on the side
// the bomb is on: 12 refuses it above the rest point, 13 to the right, 14 below and 15 to the
// left. Attribute 16 lets it go with both offsets.
TEST_F(Bombs, BeltsLetABombBeKickedOnlyOffTheirEnds) {
  struct Case {
    int attr;
    int ox, oy;  // 1/4096 cell off the cell's rest point
    bool kicked;
  } cases[] = {{12, 0, 0, true},   {12, 0, -100, false}, {13, 100, 0, false}, {13, -100, 0, true},
               {14, 0, 100, false}, {15, -100, 0, false}, {15, 100, 0, true},  {16, 300, -300, true},
               {4, 0, 0, false},   {11, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << c.attr << " offset " << c.ox << ", " << c.oy);
    WalledWith(2, {{5, 5, c.attr}});
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    SprObjSetPos(b, b->x + c.ox, b->y + c.oy, 0);
    BtlBombKick(b, owner, 3, 0);
    // The action is read with no frame run in between, so this is the kick's own answer and not
    // what the belt makes of the bomb later.
    EXPECT_EQ(b->action, c.kicked ? kBombSliding : kBombLying);
    TearDown();
  }
}

// The fake belt offers a push on both axes, 300 and 200, and the attribute and the bomb's place
// select what is used. Attribute 4 carries a bomb at the rest point along x, but one 100 units
// above it along y; attribute 0 uses both.
TEST_F(Bombs, ABeltCarriesARestingBombByTheSideOfItsCell) {
  struct Case {
    int attr, oy;
    int vx, vy;
  } cases[] = {{4, 0, 300, 0}, {4, -100, 0, 200}, {12, 0, 300, 0}, {0, 0, 300, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << c.attr << " offset " << c.oy);
    WalledWith(2, {{5, 5, c.attr}});
    gPushX = 300;
    gPushY = 200;
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    SprObjSetPos(b, b->x, b->y + c.oy, 0);
    const int x = b->x, y = b->y;
    BtlBombUpdate(b);
    EXPECT_EQ(b->x - x, c.vx);
    EXPECT_EQ(b->y - y, c.vy);
    EXPECT_EQ(gEvents, std::vector<int>{0}) << "the belt sets its push";
    // The push is shared by the stage. Left standing, it would also move the next object that
    // reads it.
    EXPECT_EQ(BtlStageGetPushX(), 0) << "spent on this bomb";
    TearDown();
  }
}

// The gimmick is two cells ahead of the kick, eight frames away, so 14 frames leave six for what
// it does to the bomb. The last case has the same object without a family and shows that the
// family gives the cell its effect.
TEST_F(Bombs, GimmickCellsStopTurnAndGuideKickedBombs) {
  struct Case {
    const char* name;
    int family, attr;
    int gimmickCol;
    bool hardAhead;       // a hard block right of the gimmick
    int endCol, endRow;   // where the bomb lies after the run; -1: still sliding, moving endRow's way
  } cases[] = {
      {"warp: stops on entering", 1, 0, 7, false, 7, 5},
      {"belt below its kick ends: stops", 2, 5, 7, false, 7, 5},
      {"belt end: slides on", 2, 12, 7, false, -1, 3},
      {"turn, attribute 1: blocked, turns down", 8, 1, 7, true, -1, 0},
      {"turn, attribute 0: blocked, stops", 8, 0, 7, true, 7, 5},
      {"guide down: turns at the centre", 4, 0, 7, false, -1, 0},
      {"no family: slides on", 0, 0, 7, false, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalledWith(c.family, {{c.gimmickCol, 5, c.attr}});
    if (c.hardAhead) Mark(c.gimmickCol + 1, 5, CELL_HARD);
    SprObj* b = BtlBombSet(owner, 0, 1, 5, 5);
    BtlBombKick(b, owner, 3, 0);
    Run(14);
    if (c.endCol >= 0) {
      EXPECT_EQ(b->action, kBombLying);
      EXPECT_EQ(Col(b), c.endCol);
      EXPECT_EQ(Row(b), c.endRow);
      EXPECT_EQ(SprObjGetOffsetX(b), 0);
    } else {
      EXPECT_EQ(b->action, kBombSliding);
      EXPECT_EQ(SprObjGetMoveDir(b), c.endRow);
    }
    TearDown();
  }
}

// In family 3 a cell counts as raised if its object's attribute is set, and also if the object is
// missing. Family 8 is raised even with attribute 0, and family 5 isn't raised at all.
TEST_F(Bombs, RaisedGimmickCellsRefuseLiftsPunchesAndLandingsAndStrengthenTheBlast) {
  struct Case {
    const char* name;
    int family, attr;
    bool object;  // the cell has its gimmick object
    bool raised;
  } cases[] = {{"family 3, attribute 1", 3, 1, true, true},
               {"family 3, attribute 0", 3, 0, true, false},
               {"family 3 without its object", 3, 0, false, true},
               {"family 8", 8, 0, true, true},
               {"family 5", 5, 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalledWith(c.family, c.object ? std::vector<FakeGimmick>{{5, 5, c.attr}} : std::vector<FakeGimmick>{});
    // The gimmick flag is set by hand, so that the case without an object has the flag too and
    // differs in the object alone.
    Mark(5, 5, CELL_GIMMICK);
    SprObjSetPos(owner, 5 * 4096 + 2048, 5 * 4096 + 1792, 0);
    SprObj* b = BtlBombSet(owner, 0, 2, 5, 5);
    EXPECT_EQ(BtlBombLift(b, owner), c.raised ? -1 : 0);
    // A lift that worked ends the case. What follows holds for raised cells, where the bomb is
    // still lying.
    if (b->action == kBombLifted) {
      TearDown();
      continue;
    }
    EXPECT_EQ(BtlBombPunch(b, 3, 3), -1);
    EXPECT_EQ(BtlBombCanLand(5, 6), 1);
    // The bomb's own mark would be reason enough to refuse a landing. It is taken off for the
    // question, so that the answer comes from the raised gimmick, and put back for the blast.
    FieldMapClearAttr(5, 5, CELL_BOMB);
    EXPECT_EQ(BtlBombCanLand(5, 5), 0);
    FieldMapSetAttr(5, 5, CELL_BOMB);
    if (c.family == 3) {
      // The fuse is set to run out at once. A raised object lifts the power from 2 to 8 and is
      // told of the blast; without the object the cell still counts as raised, but the power stays
      // at 2.
      SprObjSetCounter(b, 0, SprObjGetFuse(b));
      Run(2);
      EXPECT_EQ(SprObjGetPower(b), c.object && c.attr ? 8 : 2) << "the raised gimmick's blast";
      EXPECT_EQ(gEvents, c.object ? std::vector<int>{0} : std::vector<int>{}) << "the gimmick hears of it";
    }
    TearDown();
  }
}

TEST_F(Bombs, OnFanStagesTheBlockingAndOneWayBombsCannotBeMoved) {
  struct Case {
    int family, type;
    bool slides;
  } cases[] = {{9, kBombBlocking, false}, {9, kBombOneWay, false}, {9, kBombNormal, true}, {0, kBombOneWay, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " type " << c.type);
    WalledWith(c.family, {});
    SprObj* b = BtlBombSet(owner, c.type, 1, 5, 5);
    BtlBombKick(b, owner, 3, 0);
    Run(1);
    // The position after a frame is compared, not the action, so what counts is whether the bomb
    // really moved. There are no gimmick objects here: the family alone holds the bomb.
    EXPECT_EQ(b->x > 5 * 4096 + 2048, c.slides);
    TearDown();
  }
}

// The first bomb slides down column 3 and the second along row 7, so each stays on the line it is
// picked by. Column 9 holds neither.
TEST_F(Bombs, StoppingKickedBombsByColumnOrRow) {
  struct Case {
    int col, row;  // -1 any
    bool first, second;
  } cases[] = {{-1, -1, true, true}, {3, -1, true, false}, {-1, 7, false, true}, {9, -1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << ", " << c.row);
    Walled(0);
    SprObj* a = BtlBombSet(owner, 0, 1, 3, 3);
    SprObj* d = BtlBombSet(owner, 0, 1, 5, 7);
    BtlBombKick(a, owner, 0, 0);
    BtlBombKick(d, owner, 3, 0);
    if (c.col >= 0) BtlBombStopKickedInCol(owner, c.col);
    else if (c.row >= 0) BtlBombStopKickedInRow(owner, c.row);
    else BtlBombStopKicked(owner);
    EXPECT_EQ((a->command & kBombCmdStop) != 0, c.first);
    EXPECT_EQ((d->command & kBombCmdStop) != 0, c.second);
    // The stop command is a request, seen in the command word at once but carried out at the next
    // cell centre. After four frames the first bomb is on row 4 either way, lying or still
    // sliding.
    Run(4);
    EXPECT_EQ(a->action, c.first ? kBombLying : kBombSliding);
    EXPECT_EQ(Row(a), 4) << "one cell on";
    TearDown();
  }
}

// The size changes over the half cell next to the raised one. From the centre of column 5 to its
// edge, 2048 units, it falls from 1.0 to 0.4, so at 1024 it is 1.0 - 0.6 / 2 = 0.7. In column 7 it
// grows back the same way. A bomb lying still beside the cell keeps the size it had.
TEST_F(Bombs, ABombShrinksOntoARaisedCellAndGrowsBackOffIt) {
  // The raised cell is (6, 5); the bomb moves right along row 5 with its x offset given.
  struct Case {
    const char* name;
    int family, type, col, ox, moveDir;
    float previous, scale;
  } cases[] = {
      {"up on it", 3, kBombNormal, 6, 0, -1, 1.0f, 0.4f},
      {"up on it, family 8", 8, kBombNormal, 6, 0, 3, 1.0f, 0.4f},
      {"an area bomb keeps its size", 3, kBombArea, 6, 0, -1, 1.0f, 1.0f},
      {"half way to it", 3, kBombNormal, 5, 1024, 3, 1.0f, 0.7f},
      {"before the centre of the cell before it", 3, kBombNormal, 5, -1024, 3, 0.4f, 1.0f},
      {"half way off it", 3, kBombNormal, 7, -1024, 3, 0.4f, 0.7f},
      {"left behind", 3, kBombNormal, 7, 1024, 3, 0.4f, 1.0f},
      {"lying still beside it", 3, kBombNormal, 5, 0, -1, 0.7f, 0.7f},
      {"no raised family", 5, kBombNormal, 6, 0, 3, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalledWith(c.family, {{6, 5, 1}});
    SprObj* b = BtlBombSet(owner, c.type, 1, c.col, 5);
    ASSERT_NE(b, nullptr);
    SprObjSetPos(b, b->x + c.ox, b->y, 0);
    SprObjSetMoveDir(b, c.moveDir);
    EXPECT_NEAR(BtlDrawRaisedScale(b, c.previous), c.scale, 1e-5);
    TearDown();
  }
}

// The bomb starts two cells before (5, 5) with 16 ticks left, just enough to end there. It would
// need about eight ticks to enter that cell, so a blast due in 4 comes first and one due in 60
// doesn't.
TEST_F(Bombs, ASlidingBombLooksNoFurtherThanADangerThatComesFirst) {
  // A blast known to reach the cell ahead before the bomb would enter it sets the bomb off where it
  // is; a block ahead keeps it in its cell; otherwise it burns where its fuse runs out.
  struct Case {
    const char* name;
    int known;      // ticks already in the layer at (5, 5), 255 none
    bool hardAhead;  // a hard block at (5, 5)
    int col;        // where it publishes its fuse left
  } cases[] = {{"open", 255, false, 5}, {"a blast first", 4, false, 4}, {"a blast later", 60, false, 5},
               {"a block", 255, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walled(0);
    if (c.hardAhead) Mark(5, 5, CELL_HARD);
    SprObj* b = BtlBombSet(owner, 0, 2, 3, 5);
    SprObjSetCounter(b, 0, SprObjGetFuse(b) - 16);
    BtlBombKick(b, owner, 3, 0);
    Run(1);
    FieldMapSelectLayer(0, 5, 5);
    FieldMapSetCurLayer(5, 5, c.known);
    Run(1);
    ASSERT_EQ(b->action, kBombSliding);
    EXPECT_EQ(FieldMapGetCurLayer(unsigned(c.col), 5), BtlBombFuseLeft(b));
    // The cell not chosen may hold a danger of its own, such as the known blast or the bomb's arm,
    // but not the fuse left, which belongs to the cell where the bomb expects to go off.
    EXPECT_NE(FieldMapGetCurLayer(unsigned(c.col == 5 ? 4 : 5), 5), BtlBombFuseLeft(b)) << "and nowhere else";
    TearDown();
  }
}
