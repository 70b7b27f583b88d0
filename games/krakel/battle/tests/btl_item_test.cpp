// Items on an emptied, walled field with the bombs, blasts and actions installed: coming up,
// flights with their wrap, bounces and catches, burning, the door, and what taking, losing and
// scattering items does to a character.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

// The hooks set in Field() are lambdas without captures, so they record into these file-level
// variables. Field() clears them, because one test may open several fields in a row.
std::vector<int> gMessages;             // pop-up message ids in the order shown
std::vector<int> gSpawned;              // slots the door let an enemy out into
std::vector<int> gSpawnFrames;          // frames of those releases
// Counts the frames of Step() only; Updates() and a bare Run() leave it alone, so release frames
// can be compared only between Step() calls.
int gFrame = 0;

}  // namespace

// Fixture for the item tests. A test that loops over cases opens a Field() and calls TearDown()
// itself for each case, and the framework calls TearDown() once more at the end, so the teardown
// has to bear being run twice in a row.
class Items : public BombField {
 protected:
  void Field(int mode = kBtlModeStory, int type = 0) {
    OpenArmed(mode, type);
    BtlItemCreatePool();
    BtlActionInstall();
    BtlItemInstall();
    // The current hooks are read, one entry is replaced and the set is written back. Starting from
    // an empty set would lose the other entries, such as contacts, which several tests call
    // directly.
    BtlCtrlHooks ctrl = BtlCtrlGetHooks();
    ctrl.message = [](int id, int, int) { gMessages.push_back(id); };
    BtlCtrlSetHooks(&ctrl);
    BtlItemHooks items = BtlItemGetHooks();
    // Stands in for the release of an enemy: it notes slot and frame, then really places a
    // character, so that the slot counts as taken when the door looks for the next free one. It
    // answers -1 if nothing could be placed.
    items.spawnAt = [](int slot, int col, int row) {
      gSpawned.push_back(slot);
      gSpawnFrames.push_back(gFrame);
      return self->Place(slot, 17, col, row) ? 0 : -1;
    };
    BtlItemSetHooks(&items);
    self = this;
    gMessages.clear();
    gSpawned.clear();
    gSpawnFrames.clear();
    gFrame = 0;
    FieldMapSelectLayer(0, 0, 0);
  }
  void TearDown() override {
    // The hooks and the pool go before the field is closed, the reverse of the order in which
    // Field() set them up.
    BtlItemSetHooks(nullptr);
    BtlItemDeletePool();
    BombField::TearDown();
  }
  // Frames of the object pass, the blasts, the blocks and the items.
  void Step(int n) {
    for (int f = 0; f < n; ++f) {
      // Advanced before the frame runs, so a release during the n-th frame is recorded as n.
      ++gFrame;
      Run(1);
      BtlItemUpdateAll();
    }
  }
  // Item updates alone, for timing the items' own states.
  static void Updates(int n) {
    // Characters, bombs and blasts stand still here, so nothing but the items' own counters can
    // change a state.
    for (int f = 0; f < n; ++f) BtlItemUpdateAll();
  }
  // The pool's first item, or null if it is empty; it is the only one just as long as Live() is 1.
  static BtlItem* Only() { return static_cast<BtlItem*>(BtlItemGetPool()->First()); }
  static int Live() {
    int n = 0;
    for (void* e = BtlItemGetPool()->First(); e; e = BtlItemGetPool()->Next(e)) ++n;
    return n;
  }
  // A thrown item steered to land `cells` cells away in dir (the throw draws its own distance).
  static BtlItem* Launch(int col, int row, int kind, int dir, int cells, int thrower = -1) {
    // The throw chooses its own distance, so the flight's length and target are overwritten before
    // the first update. Directions are 0 for a higher row, 1 for a lower column, 2 for a lower row
    // and 3 for a higher column. Null means that the pool holds no item.
    BtlItemThrow(col, row, kind, dir, thrower);
    BtlItem* item = Only();
    if (!item) return nullptr;
    item->distance = std::uint8_t(cells);
    // A cell is 8 steps, and a flight does two steps per update: 3 cells are 24 steps, or 12
    // updates.
    item->steps = std::uint16_t(cells * 8);
    // The target is left unwrapped and may be negative: column 2 with 4 cells to the left gives
    // -2, and the flight itself brings the item in at the other edge.
    item->targetCol = std::int8_t(col + (dir == 3 ? cells : dir == 1 ? -cells : 0));
    item->targetRow = std::int8_t(row + (dir == 0 ? cells : dir == 2 ? -cells : 0));
    return item;
  }
  // Updates until the item leaves state `state`; the updates run, or -1 after `limit`.
  static int UpdatesWhile(const BtlItem* item, int state, int limit = 400) {
    // The update in which the state changes is counted too, so a flight of one cell gives 4
    // updates in the air and 1 for the landing, 5 in all.
    for (int f = 1; f <= limit; ++f) {
      BtlItemUpdateAll();
      if (item->state != state) return f;
    }
    return -1;
  }
  // Lets the spawn hook, which has no this, reach Place(). Field() sets it before any update can
  // call the hook.
  static inline Items* self = nullptr;
};

TEST_F(Items, AnItemComesUpInSixFramesAndADroppedOneFirstPopsUpForNine) {
  struct Case {
    int mode, popFrames, restAfter;
  } cases[] = {{kItemEntryAppear, 0, 6}, {kItemEntryPopUp, 9, 15}};
  // The pop-up comes on top of the normal entry: 9 + 6 = 15 frames until the item rests.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Field();
    BtlItemEntry(4, 4, kItemFireUp, c.mode, 0);
    int popUp = 0, frames = 0;
    while (BtlItemGetPhase(4, 4) != kItemPhaseResting && frames < 50) {
      // The phase is read before the update, so the frame in which the pop-up starts counts and
      // the one after its end does not. The limit of 50 keeps a stuck item from hanging the test.
      popUp += BtlItemGetPhase(4, 4) == kItemPhasePopUp;
      BtlItemUpdateAll();
      ++frames;
    }
    EXPECT_EQ(popUp, c.popFrames);
    EXPECT_EQ(frames, c.restAfter);
    EXPECT_TRUE(FieldMapGetAttr(4, 4) & CELL_ITEM);
    TearDown();
  }
}

TEST_F(Items, EntriesRefuseBlockedCellsAFullPoolAndTheNetworkItemOutsideVersus) {
  struct Case {
    int mode, kind;
    std::uint32_t bits;
    bool entered;
  } cases[] = {{kBtlModeStory, kItemFireUp, 0, true},        {kBtlModeStory, kItemFireUp, CELL_SOFT, false},
               {kBtlModeStory, kItemFireUp, CELL_BOMB, false}, {kBtlModeStory, kItemNetwork, 0, false},
               {kBtlModeChallenge, kItemNetwork, 0, false},    {kBtlModeVersus, kItemNetwork, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << " " << c.kind << " " << c.bits);
    Field(c.mode);
    // With no bits given the cell stays open, which is how the rows for free cells are made.
    Mark(5, 5, c.bits);
    BtlItemEntry(5, 5, c.kind, kItemEntryAppear, 0);
    EXPECT_EQ(Live(), c.entered ? 1 : 0);
    TearDown();
  }
  Field();
  // Thirteen entries to a row, each on a cell of its own (n = 13 goes to column 1, row 2), so the
  // last two can fail only because the pool is full.
  for (int n = 0; n < kItemCapacity + 2; ++n) BtlItemEntry(1 + n % 13, 1 + n / 13, kItemBombUp, kItemEntryAppear, 0);
  EXPECT_EQ(Live(), kItemCapacity);
  BtlItemThrow(5, 5, kItemKick, 0, 0);
  EXPECT_EQ(Live(), kItemCapacity);
  // A refused throw must not mark the slot as having an item in the air: no item would ever land
  // to clear the mark, and a stunned character drops nothing while it is up.
  EXPECT_EQ(BtlPsGetItemFlying(0), 0);
}

TEST_F(Items, AFlightPeaksAtTheMiddleAndWrapsAcrossTheFieldEdge) {
  Field();
  const int w = BtlGetMapWidth() * 4096;
  // Positions have 4096 units to a cell with its middle at 2048, and 512 units a step make 8 steps
  // a cell. The height rises and falls in a straight line: 1536 at step 4, 3072 at step 8, 1536
  // again at step 12.
  const int x0 = 2 * 4096 + 2048, y0 = 3 * 4096 + 2048;
  // Two cells to the right: 16 steps, the peak at the 8th.
  const int x1 = x0 + 2 * 4096;
  EXPECT_EQ(BtlItemFlightPoint(x0, y0, x1, y0, 512, 0).h, 0);
  EXPECT_EQ(BtlItemFlightPoint(x0, y0, x1, y0, 512, 8).h, 3072);
  EXPECT_EQ(BtlItemFlightPoint(x0, y0, x1, y0, 512, 4).h, 1536);
  EXPECT_EQ(BtlItemFlightPoint(x0, y0, x1, y0, 512, 12).h, 1536);
  EXPECT_EQ(BtlItemFlightPoint(x0, y0, x1, y0, 512, 8).x, x0 + 4096);
  EXPECT_EQ(BtlItemFlightPoint(x0, y0, x1, y0, 512, 16).h, 0);
  // Three cells to the left of column 1 come in at the right edge.
  const int xl = 1 * 4096 + 2048;
  const BtlItemPoint p = BtlItemFlightPoint(xl, y0, xl - 3 * 4096, y0, 512, 16);
  // After 16 of the 24 steps the item is two cells on: 6144 - 8192 = -2048, which lies outside the
  // field and so gets the field's width added.
  EXPECT_EQ(p.x, xl - 2 * 4096 + w);
  EXPECT_EQ(p.y, y0);
  EXPECT_EQ(BtlItemFlightPoint(xl, y0, xl - 3 * 4096, y0, 512, 24).x, xl - 3 * 4096 + w);
}

TEST_F(Items, AFlightTakesFourFramesACellAndLandsOnTheOppositeSideOfTheEdge) {
  // In the last row the target is column 2 - 4 = -2, which wraps to the width minus 2.
  struct Case {
    int col, dir, cells, landCol;
  } cases[] = {{5, 3, 1, 6}, {5, 3, 3, 8}, {2, 1, 4, BtlStageDefGet(0)->width - 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    Field();
    // An open row: the wall's cells on it are taken away so that the wrap lands inside.
    for (int col = 0; col < BtlGetMapWidth(); ++col) FieldMapClearAttr(unsigned(col), 5, CELL_FLAGS);
    const BtlItem* item = Launch(c.col, 5, kItemKick, c.dir, c.cells, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(BtlPsGetItemFlying(0), 1);
    // An item in the air belongs to no cell, so its landing cell still answers -1.
    EXPECT_EQ(BtlItemGetKind(c.landCol, 5), -1);
    EXPECT_EQ(UpdatesWhile(item, kItemFlying), 4 * c.cells + 1);
    EXPECT_EQ(BtlItemGetPhase(c.landCol, 5), kItemPhaseResting);
    EXPECT_EQ(BtlItemGetKind(c.landCol, 5), kItemKick);
    EXPECT_EQ(BtlPsGetItemFlying(0), 0);
    TearDown();
  }
}

TEST_F(Items, ABlockedLandingBouncesOnACellAtATimeAndVanishesAfterThe42ndBounce) {
  Field();
  Mark(7, 5, CELL_HARD);
  BtlItem* item = Launch(5, 5, kItemKick, 3, 2, 0);
  ASSERT_NE(item, nullptr);
  // Two cells take 8 updates; the landing is judged only in the ninth.
  Updates(8);
  EXPECT_EQ(item->bounces, 0);
  BtlItemUpdateAll();  // lands on the block and bounces on
  EXPECT_EQ(item->state, kItemFlying);
  EXPECT_EQ(item->bounces, 1);
  EXPECT_EQ(item->col, 7);
  // A bounce is a new flight of one cell: 4 updates and the landing, now on the free column 8.
  EXPECT_EQ(UpdatesWhile(item, kItemFlying), 5);
  EXPECT_EQ(BtlItemGetKind(8, 5), kItemKick);

  // A row of blocks all round: the item keeps bouncing.
  TearDown();
  Field();
  // The wall's cells are marked as well, so the item finds no free cell when it wraps round the
  // row.
  for (int col = 0; col < BtlGetMapWidth(); ++col) Mark(col, 5, CELL_HARD);
  item = Launch(5, 5, kItemKick, 3, 1, 0);
  int frames = UpdatesWhile(item, kItemFlying, 1000);
  // The first flight takes 5 updates up to its blocked landing, and each of the 42 bounces takes 5
  // more, 215 in all. The landing after the last bounce makes the item vanish.
  EXPECT_EQ(frames, 5 + 42 * 5);
  EXPECT_EQ(item->state, kItemVanishing);
  int gone = 0;
  // The thrower's mark stays up while the item vanishes and falls when it leaves the pool, so the
  // character cannot drop another in the meantime.
  while (BtlPsGetItemFlying(0) && gone < 100) {
    BtlItemUpdateAll();
    ++gone;
  }
  EXPECT_EQ(gone, 17);
  EXPECT_EQ(Live(), 0);
}

TEST_F(Items, ALandingItemIsCaughtOnlyByThePlayerInSinglePlayAndByTheLowestSlotInVersus) {
  // Slots are placed in the order given. The versus row puts slot 3 down before slot 2, so a catch
  // by whoever came first would fail.
  struct Case {
    int mode;
    std::vector<int> onCell;
    int catcher;  // -1: the item settles
  } cases[] = {{kBtlModeStory, {1}, -1}, {kBtlModeStory, {0}, 0}, {kBtlModeChallenge, {2, 1}, -1},
               {kBtlModeVersus, {3, 2}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Field(c.mode);
    for (int slot : c.onCell)
      if (slot == 0) SprObjMoveTo(owner, 8 * 4096 + 2048, 5 * 4096 + 1792, 0);
      else Place(slot, 0, 8, 5);
    const BtlItem* item = Launch(5, 5, kItemKick, 3, 3);
    ASSERT_NE(item, nullptr);
    UpdatesWhile(item, kItemFlying);
    // Checking every character on the cell also shows that one item is not handed out twice.
    for (int slot : c.onCell) EXPECT_EQ(BtlPsGetItem(slot, kItemKick), slot == c.catcher ? 1 : 0) << slot;
    EXPECT_EQ(BtlItemGetPhase(8, 5), c.catcher < 0 ? kItemPhaseResting : -1);
    TearDown();
  }
}

TEST_F(Items, ALandingCellThatBurnedAStepBeforeBurnsTheItemUnderRuleOne) {
  // Fire on the last step and fire at the landing are set apart. Under rule 1 an ordinary item
  // burns from fire seen a step earlier, while a skull needs it at the landing. Under rule 0 the
  // earlier fire does nothing, and fire at the landing sends the skull on.
  struct Case {
    int rule, kind;
    bool fireAtLastStep, fireAtLanding;
    int phase;         // phase on the landing cell afterwards, -1 none
    bool bouncedOn;
  } cases[] = {
      {1, kItemKick, true, false, kItemPhaseBurning, false},
      {1, kItemSkull, true, false, kItemPhaseResting, false},
      {1, kItemSkull, false, true, kItemPhaseBurning, false},
      {0, kItemKick, true, false, kItemPhaseResting, false},
      {0, kItemSkull, false, true, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rule << " " << c.kind << " " << c.fireAtLastStep);
    Field();
    BtlSetupSetDiseaseRule(c.rule);
    BtlItem* item = Launch(5, 5, c.kind, 3, 2);
    ASSERT_NE(item, nullptr);
    // The flight has 8 updates: seven pass without fire, the eighth is the last step, and the
    // ninth is the landing. The fire is cleared between the last two so that each row tests one
    // moment only.
    Updates(7);
    if (c.fireAtLastStep) Mark(7, 5, CELL_FIRE);
    Updates(1);  // the last step
    FieldMapClearAttr(7, 5, CELL_FIRE);
    if (c.fireAtLanding) Mark(7, 5, CELL_FIRE);
    Updates(1);  // the landing
    EXPECT_EQ(BtlItemGetPhase(7, 5), c.phase);
    // A new hop starts from the landing cell, so col is still 7 right after the bounce.
    EXPECT_EQ(item->state == kItemFlying && item->col == 7, c.bouncedOn);
    TearDown();
  }
}

TEST_F(Items, ANegativeDelayBurnsAtOnceForCharactersButMarksTheDangerOnlyAfterItsCountdown) {
  Field();
  BtlItemEntry(6, 6, kItemBombUp, kItemEntryAppear, 0);
  Updates(6);
  // Cleared first, so that a danger value read later can only come from the burning item.
  FieldMapSetCurLayer(6, 6, kDangerNone);
  BtlItemFire(6, 6, 3, -4);
  EXPECT_EQ(BtlItemGetPhase(6, 6), kItemPhaseBurning);
  EXPECT_EQ(BtlItemGetBurnOwner(6, 6), 3);
  Updates(2);  // the countdown: -4, -2, 0
  EXPECT_EQ(FieldMapGetCurLayer(6, 6), kDangerNone);
  Updates(1);
  // The danger mark goes up in the same update that ends the burning, and is taken back with the
  // item one update later.
  EXPECT_EQ(FieldMapGetCurLayer(6, 6), 0);
  EXPECT_EQ(BtlItemGetPhase(6, 6), -1);  // burnt out, taken away on the next update
  Updates(1);
  EXPECT_EQ(FieldMapGetCurLayer(6, 6), kDangerNone);
  EXPECT_FALSE(FieldMapGetAttr(6, 6) & CELL_ITEM);
  EXPECT_EQ(Live(), 0);
}

TEST_F(Items, ABlastOnAnAppearingItemBurnsItTheMomentItHasComeUp) {
  Field();
  BtlItemEntry(6, 6, kItemBombUp, kItemEntryAppear, 0);
  Updates(2);
  // Fire during the entry is kept along with its owner: 2 updates before and 4 after it make the 6
  // of the entry, and the item then burns at once instead of resting. Until then the cell reports
  // no phase.
  BtlItemFire(6, 6, 2, 0);
  EXPECT_EQ(BtlItemGetPhase(6, 6), -1);
  Updates(4);
  EXPECT_EQ(BtlItemGetPhase(6, 6), kItemPhaseBurning);
  EXPECT_EQ(BtlItemGetBurnOwner(6, 6), 2);
}

TEST_F(Items, ABurningItemHitsTheCharacterAndBlamesItsBurnOwner) {
  Field();
  // The fixture's character stands on cell (1, 1), so it needs no moving. A resting item does not
  // hurt it; a burning one does, even with a positive delay.
  BtlItemEntry(1, 1, kItemBombUp, kItemEntryAppear, 0);
  Updates(6);
  EXPECT_EQ(ChkFire(owner), 0);
  BtlItemFire(1, 1, 4, 2);
  EXPECT_EQ(ChkFire(owner), 1);
  EXPECT_EQ(SprObjGetOwnerKind(owner), 4);
}

TEST_F(Items, SteppingOnAnItemTakesItButAnEnemyInSinglePlayOnlyDestroysIt) {
  struct Case {
    int mode, slot, kind, gained;
  } cases[] = {{kBtlModeStory, 0, kItemKick, 1}, {kBtlModeStory, 1, kItemKick, 0}, {kBtlModeVersus, 1, kItemKick, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << " " << c.slot);
    Field(c.mode);
    SprObj* walker = c.slot == 0 ? owner : Place(c.slot, 0, 3, 5);
    BtlItemEntry(4, 5, c.kind, kItemEntryAppear, 0);
    Updates(6);
    SprObjMoveTo(walker, 4 * 4096 + 2048, 5 * 4096 + 1792, 0);
    // The contact check is called directly, so no frame of walking is needed. In all three rows
    // the item leaves the field; only the count in the status tells taking from destroying.
    BtlCtrlGetHooks().contacts(walker);
    EXPECT_EQ(BtlItemGetKind(4, 5), -1);
    EXPECT_EQ(BtlPsGetItem(c.slot, c.kind), c.gained);
    TearDown();
  }
}

TEST_F(Items, TakingAnItemAppliesItsEffect) {
  Field();
  SprObjGetItem(owner, kItemFireUp);
  // The status starts with one fire up, so the first one taken makes 2, and the blast's power
  // follows the count.
  EXPECT_EQ(BtlPsGetItem(0, kItemFireUp), 2);
  EXPECT_EQ(SprObjGetPower(owner), 2);
  SprObjGetItem(owner, kItemPierceBomb);
  SprObjGetItem(owner, kItemPierceBomb);
  SprObjGetItem(owner, kItemBounceBomb);
  // The bounce bomb replaces the pierce bomb and clears both copies of it, not just one.
  EXPECT_EQ(BtlPsGetItem(0, kItemPierceBomb), 0);
  EXPECT_EQ(BtlPsGetItem(0, kItemBounceBomb), 1);
  const int speed = SprObjGetSpeed(owner);
  SprObjGetItem(owner, kItemSpeedUp);
  EXPECT_GT(SprObjGetSpeed(owner), speed);
  // One message for each of the five items taken so far: a fire up, two pierce bombs, a bounce
  // bomb and a speed up. The skull shows 33 instead.
  EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), 35), 5);
  SprObjGetItem(owner, kItemSkull);
  EXPECT_GE(BtlPsGetDisease(0), 1);
  EXPECT_LE(BtlPsGetDisease(0), 11);
  EXPECT_EQ(gMessages.back(), 33);
}

TEST_F(Items, UnderRuleZeroADiseasedTakerIsCuredAndThrowsTheSkullOut) {
  Field();
  BtlSetupSetDiseaseRule(0);
  BtlPsSetDisease(0, 2, -1);
  SprObjGetItem(owner, kItemBombUp);
  EXPECT_EQ(BtlPsGetDisease(0), 0);
  // The bomb up is handed over directly and never enters the pool, so the one item there is the
  // skull thrown out by the cure.
  ASSERT_EQ(Live(), 1);
  EXPECT_EQ(BtlItemKind(Only()), kItemSkull);
  EXPECT_EQ(Only()->state, kItemFlying);
}

TEST_F(Items, DiseaseTenSwapsPlacesWithAStillCharacterOrBecomesSlow) {
  // A seed whose first draw of 1..11 is the swapping disease.
  std::uint32_t seed = 0;
  // The search must draw with the same range as the skull does, right after seeding, as only the
  // first draw is known to give 10. The bound stops it if no seed fits.
  do {
    vlibRandSeed(++seed);
  } while (RandRange(1, 11) != 10 && seed < 10000);
  struct Case {
    int still;  // other characters standing still
    bool swapped;
  } cases[] = {{3, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.still);
    Field();
    std::vector<SprObj*> others;
    for (int n = 1; n <= 3; ++n) {
      others.push_back(Place(n, 0, 3 + 2 * n, 7));
      // A stunned character is no partner for a swap: with still = 0 all three are stunned and the
      // disease falls back to 3.
      if (n > c.still) SprObjSetAction(others.back(), kActStun);
    }
    // Seeded only after the field is set up, so that nothing in the setup can use up the first
    // draw.
    vlibRandSeed(seed);
    SprObjGetItem(owner, kItemSkull);
    bool anyOnStart = false;
    for (SprObj* o : others) anyOnStart = anyOnStart || (o->x >> 12 == 1 && o->y >> 12 == 1);
    EXPECT_EQ(anyOnStart, c.swapped);
    EXPECT_EQ(owner->y >> 12 == 7, c.swapped);
    EXPECT_EQ(BtlPsGetDisease(0), c.swapped ? 0 : 3);
    // The start cell's bit 0 stays set only if slot 0 stayed there; the character swapped onto the
    // cell does not keep it up.
    EXPECT_EQ(!!(FieldMapGetAttr(1, 1) & 1u), !c.swapped);
    TearDown();
  }
}

TEST_F(Items, AStunDropsTheNewestItemButNoSecondWhileTheFirstFlies) {
  Field();
  BtlPsApplyItem(0, kItemKick);
  BtlPsApplyItem(0, kItemSpeedUp);
  Piyori(owner);
  // Items drop in reverse order of taking, so the speed up goes and the kick stays.
  EXPECT_EQ(BtlPsGetItem(0, kItemSpeedUp), 0);
  EXPECT_EQ(BtlPsGetItem(0, kItemKick), 1);
  ASSERT_EQ(Live(), 1);
  EXPECT_EQ(BtlItemKind(Only()), kItemSpeedUp);
  EXPECT_EQ(BtlPsGetItemFlying(0), 1);
  // Back to neutral, so that the next stun meets a standing character and only the item in the air
  // can prevent a drop.
  SprObjSetAction(owner, kActNeutral);
  Piyori(owner);
  EXPECT_EQ(BtlPsGetItem(0, kItemKick), 1);
  EXPECT_EQ(Live(), 1);
  // Only the last fire up and bomb up are left once the kick is gone: nothing more drops.
  while (BtlPsGetItemFlying(0)) BtlItemUpdateAll();
  SprObjSetAction(owner, kActNeutral);
  Piyori(owner);
  EXPECT_EQ(BtlPsGetItem(0, kItemKick), 0);
  while (BtlPsGetItemFlying(0)) BtlItemUpdateAll();
  SprObjSetAction(owner, kActNeutral);
  const int live = Live();
  Piyori(owner);
  EXPECT_EQ(Live(), live);
  EXPECT_EQ(BtlPsGetItem(0, kItemFireUp), 1);
  EXPECT_EQ(BtlPsGetItem(0, kItemBombUp), 1);
}

TEST_F(Items, ADefeatedVersusCharacterScattersItsItemsOverEmptyCells) {
  Field(kBtlModeVersus);
  for (int kind : {kItemKick, kItemFireUp, kItemBombUp, kItemSpeedUp}) BtlPsApplyItem(0, kind);
  DropItemAll(owner);
  // Everything but the first fire up and bomb up, which the status keeps.
  EXPECT_EQ(Live(), 4);
  EXPECT_EQ(BtlPsGetItem(0, kItemFireUp), 1);
  EXPECT_EQ(BtlPsGetItem(0, kItemBombUp), 1);
  for (void* e = BtlItemGetPool()->First(); e; e = BtlItemGetPool()->Next(e)) {
    const auto* item = static_cast<const BtlItem*>(e);
    EXPECT_EQ(item->state, kItemPopFirst);
    // Compared as a whole and not by mask: a cell that also held a block or a bomb would fail.
    EXPECT_EQ(FieldMapGetAttr(item->col, item->row), CELL_ITEM);
  }
}

TEST_F(Items, ADoorOnABlockedCellMovesToAFreeInnerCellOrIsNotEnteredOnAFullField) {
  Field();
  Mark(3, 3, CELL_SOFT);
  BtlItemEntry(3, 3, kItemDoor, kItemEntryAppear, 0);
  ASSERT_EQ(Live(), 1);
  const BtlItem* door = Only();
  // The new cell is drawn, so the test checks only that it is inside the outer ring, free of a
  // soft block and marked as the door.
  EXPECT_FALSE(door->col == 3 && door->row == 3);
  EXPECT_GE(door->col, 1);
  EXPECT_LE(door->col, BtlGetMapWidth() - 2);
  EXPECT_GE(door->row, 1);
  EXPECT_LE(door->row, BtlGetMapHeight() - 2);
  EXPECT_EQ(FieldMapGetAttr(door->col, door->row) & (CELL_DOOR | CELL_SOFT), CELL_DOOR);

  TearDown();
  Field();
  // With every inner cell blocked, the search for another place must end without entering the
  // door.
  for (int r = 1; r < BtlGetMapHeight() - 1; ++r)
    for (int c = 1; c < BtlGetMapWidth() - 1; ++c) Mark(c, r, CELL_SOFT);
  BtlItemEntry(3, 3, kItemDoor, kItemEntryAppear, 0);
  EXPECT_EQ(Live(), 0);
}

TEST_F(Items, TheDoorOpensAtProgressOneButNeverInVersus) {
  for (int mode : {kBtlModeStory, kBtlModeVersus}) {
    SCOPED_TRACE(mode);
    Field(mode);
    BtlItemEntry(5, 5, kItemDoor, kItemEntryAppear, 0);
    Updates(6);
    EXPECT_EQ(BtlItemGetPhase(5, 5), kItemPhaseDoorClosed);
    Updates(3);
    EXPECT_EQ(BtlItemGetPhase(5, 5), kItemPhaseDoorClosed);
    // The value set here is the progress that opens the door; the update after it is enough in
    // story play.
    BtlSetFreeze(1);
    Updates(1);
    EXPECT_EQ(BtlItemGetPhase(5, 5), mode == kBtlModeVersus ? kItemPhaseDoorClosed : kItemPhaseDoorOpen);
    TearDown();
  }
}

TEST_F(Items, ThePlayerEntersTheOpenDoorOnlyInsideItsWindow) {
  // The window is centred on (2048, 1792) in the cell. Across, the distance must be under 500, so
  // 1549 to 2547 enter; along the rows 500 itself still counts, so 1292 to 2292 enter.
  struct Case {
    int dx, dy;
    bool enters;
  } cases[] = {{1548, 1792, false}, {1549, 1792, true}, {2547, 1792, true}, {2548, 1792, false},
               {2048, 1291, false}, {2048, 1292, true}, {2048, 2292, true},  {2048, 2293, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << " " << c.dy);
    Field();
    BtlItemEntry(5, 5, kItemDoor, kItemEntryAppear, 0);
    Updates(6);
    BtlSetFreeze(1);
    Updates(1);
    SprObjMoveTo(owner, 5 * 4096 + c.dx, 5 * 4096 + c.dy, 0);
    BtlCtrlGetHooks().contacts(owner);
    EXPECT_EQ(owner->action, c.enters ? kActExitFirst : kActNeutral);
    // Entering moves the progress on from 1 to 2 and locks further entries.
    EXPECT_EQ(BtlGetFreeze(), c.enters ? 2 : 1);
    EXPECT_EQ(BtlIsEntryLocked(), c.enters ? 1 : 0);
    TearDown();
  }
}

TEST_F(Items, ABombedDoorLetsOutAnEnemyEveryTenFramesWhileASlotIsFreeThenOpensAsUsual) {
  Field();
  // Slots 0 to 3 are now taken, which leaves 4, 5 and 6 for the door; after those it has nowhere
  // to put another enemy.
  Place(1, 17, 9, 9);
  Place(2, 17, 9, 9);
  Place(3, 17, 9, 9);
  BtlItemEntry(5, 5, kItemDoor, kItemEntryAppear, 0);
  Updates(6);
  BtlItemFire(5, 5, 0, -4);
  Step(2);  // the blast's delay
  EXPECT_TRUE(gSpawned.empty());
  const int hitAt = gFrame;
  Step(20 + 60);
  EXPECT_EQ(gSpawned, (std::vector<int>{4, 5, 6}));
  ASSERT_EQ(gSpawnFrames.size(), 3u);
  // 20 frames of the red light, then 10 to the first enemy.
  EXPECT_EQ(gSpawnFrames[0], hitAt + 30);
  EXPECT_EQ(gSpawnFrames[1] - gSpawnFrames[0], 10);
  EXPECT_EQ(gSpawnFrames[2] - gSpawnFrames[1], 10);
  EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), 29), 1);
  Step(30);
  EXPECT_EQ(gSpawned.size(), 3u);
  EXPECT_EQ(BtlItemGetPhase(5, 5), kItemPhaseDoorClosed);
  BtlSetFreeze(1);
  BtlItemUpdateAll();
  EXPECT_EQ(BtlItemGetPhase(5, 5), kItemPhaseDoorOpen);
}

TEST_F(Items, ABlastBurnsAnItemButKnocksASkullAwayFromItUnderRuleZero) {
  struct Case {
    int rule, kind, phase, dir;  // dir: the knocked skull's flight, -1 none
  } cases[] = {{1, kItemSkull, kItemPhaseBurning, -1}, {1, kItemKick, kItemPhaseBurning, -1},
               {0, kItemKick, kItemPhaseBurning, -1},  {0, kItemSkull, -1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rule << " " << c.kind);
    Field();
    BtlSetupSetDiseaseRule(c.rule);
    BtlItemEntry(6, 5, c.kind, kItemEntryAppear, 0);
    Updates(6);
    // The blast reaches the item from the left, so a skull is knocked to the right, direction 3.
    // Only Run() follows, which does not update the items, so a burnt one is still in the pool in
    // its burning phase.
    Blast(4, 5, kBombNormal, 3);
    Run(2);
    EXPECT_EQ(BtlItemGetPhase(6, 5), c.phase);
    const BtlItem* item = Only();
    ASSERT_NE(item, nullptr);
    if (c.dir >= 0) {
      EXPECT_EQ(item->state, kItemFlying);
      EXPECT_EQ(item->dir, c.dir);
    }
    TearDown();
  }
}

TEST_F(Items, AKickedBombRunsOverAnItemAndASoftBlockSetDownCrushesOne) {
  Field();
  BtlItemEntry(6, 5, kItemKick, kItemEntryAppear, 0);
  BtlItemEntry(8, 8, kItemKick, kItemEntryAppear, 0);
  Updates(6);
  SprObj* bomb = BtlBombSet(owner, kBombNormal, 1, 4, 5);
  ASSERT_NE(bomb, nullptr);
  BtlBombKick(bomb, owner, 3, 0);
  // Twelve frames carry the bomb from column 4 past column 6; the item there is removed without
  // stopping it.
  Run(12);
  EXPECT_EQ(BtlItemGetKind(6, 5), -1);
  EXPECT_FALSE(FieldMapGetAttr(6, 5) & CELL_ITEM);
  BtlSoftBlockEntry(8, 8, -1, -160);
  BtlSoftBlockDrop(8, 8);
  Run(10);
  EXPECT_EQ(BtlItemGetKind(8, 8), -1);
  EXPECT_EQ(Live(), 0);
}

TEST_F(Items, ASlidingSoftBlockRunsItemsOverButKnocksASkullAwayUnderRuleZero) {
  struct Case {
    int kind, rule;
    bool flies;  // knocked away rather than destroyed
  } cases[] = {{kItemKick, 1, false}, {kItemSkull, 1, false}, {kItemSkull, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " rule " << c.rule);
    Field();
    BtlSetupSetDiseaseRule(c.rule);
    BtlItemEntry(7, 5, c.kind, kItemEntryAppear, 0);
    Updates(6);
    BtlSoftBlockEntry(5, 5, -1, 0);
    ASSERT_EQ(BtlSoftBlockKick(5, 5, 3, 0), 1);
    // Step() is needed here, as it moves the block and updates the items in the same frame. The
    // block has two cells to go, from column 5 to the item's column 7.
    Step(7);
    EXPECT_NE(BtlSoftBlockAt(7, 5), nullptr) << "the block has come onto the item's cell";
    EXPECT_EQ(Live(), c.flies ? 1 : 0);
    if (c.flies) EXPECT_EQ(Only()->state, kItemFlying);
    TearDown();
  }
}

TEST_F(Items, AChallengePlayerWalksThroughTheOpenDoorAndTheStageIsCleared) {
  Field(kBtlModeChallenge, 17);
  Place(1, 17, 3, 3);  // an enemy left standing: the exit is open all the same
  // One cell to the left of the door, so holding right leads straight into it. The test never sets
  // the progress; the door opens on this stage by itself.
  SprObjMoveTo(owner, 24 * 4096 + 2048, 9 * 4096 + 1792, 0);
  BtlItemEntry(25, 9, kItemDoor, kItemEntryAppear, 0);
  std::vector<int> states;
  pads[0] = BPAD_RIGHT;
  for (int f = 0; f < 600 && BtlGetPhase() == kPhaseRun; ++f) {
    Step(1);
    judge();
    // The exit's action numbers run downwards from first to last, hence the reversed bounds. The
    // pad is let go once the exit has begun, so the rest has to play without input.
    if (owner->action >= kActExitLast && owner->action <= kActExitFirst && pads[0]) pads[0] = 0;
    // Only changes are noted, so a state held for many frames appears once, and the last five
    // entries can be compared whatever came before.
    if (states.empty() || states.back() != owner->action) states.push_back(owner->action);
  }
  // Walking, then the exit sequence.
  EXPECT_EQ(std::vector<int>(states.end() - 5, states.end()), (std::vector<int>{32, 30, 31, 29, 28}));
  EXPECT_EQ(BtlGetFreeze(), 4);
  EXPECT_EQ(BtlGetResult(), kResultCleared);
  EXPECT_EQ(BtlItemGetPhase(25, 9), -1);  // closing behind the player
  EXPECT_EQ(BtlItemGetKind(25, 9), kItemDoor);
}

TEST_F(Items, TheNetworkItemTakenByAnotherPlayerRaisesTheEndFlagForTheLocalOne) {
  struct Case {
    int taker;
    int endFlag, endCount, messages;
  } cases[] = {{1, 1, 1, 0}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taker);
    Field(kBtlModeVersus);
    SprObj* other = Place(1, 0, 5, 5);
    // The item works at once and is not kept, as the count of 0 for the taker shows. Taken by slot
    // 1 it raises the flag and slot 0's end count; taken by slot 0 it only shows message 34.
    SprObjGetItem(c.taker == 0 ? owner : other, kItemNetwork);
    EXPECT_EQ(BtlSetupGetEndFlag(), c.endFlag);
    EXPECT_EQ(owner->chara.endCount, c.endCount);
    EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), 34), c.messages);
    EXPECT_EQ(BtlPsGetItem(c.taker, kItemNetwork), 0);
    TearDown();
  }
}
