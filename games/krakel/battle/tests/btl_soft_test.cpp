// Soft blocks: their placement with hidden items at the battle's set-up, burning, kicks that wrap,
// bounce off characters and put out blasts, and blocks dropped from above.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "games/krakel/battle/tests/bomb_field.h"

namespace {

struct Put {
  int col, row, kind;
  // Lets a whole list of recorded items be compared in a single check.
  bool operator==(const Put& o) const { return col == o.col && row == o.row && kind == o.kind; }
};
// Both records live at file scope because the hooks that fill them are lambdas without captures.
std::vector<Put> gPuts;
std::set<int> gStunned;

}  // namespace

// Tests open the field themselves, with Field for an emptied one or Stage for a real layout. Loops
// over cases close it at the end of each round, so that the next case starts afresh.
class SoftBlocks : public BombField {
 protected:
  // An emptied field with the blocks' real blast hook, recording the items left and the stuns.
  void Field(int mode, int type = 0) {
    Open(mode, type);
    BtlBombInstall();
    Steps();
    gStunned.clear();
    // The hooks are read, one is replaced and the set is written back, so the others keep working.
    // The replaced one only notes the slot.
    BtlWalkHooks walk = BtlWalkGetHooks();
    walk.stun = [](SprObj* chara) { gStunned.insert(chara->slot); };
    BtlWalkSetHooks(&walk);
  }
  // The stage's own layout, the blocks installed, soft blocks counted by the stage definition.
  void Stage(int mode, int type, int softCount) {
    Start(mode, type);
    BtlSoftBlockInit();
    BtlFireCreatePool();
    BtlBombInstall();
    Steps();
    // Written after the stage has been started, so that the test's number is the one that the
    // placement finds. The field holds 8 bits.
    def.softCount = std::uint8_t(softCount);
  }
  void Steps() {
    // The record is emptied whenever a field opens, and only the step that puts an item is
    // exchanged; the other stage steps stay as they were.
    gPuts.clear();
    BtlStageSteps steps = BtlStageGetSteps();
    steps.itemPut = [](int col, int row, int kind) { gPuts.push_back({col, row, kind}); };
    BtlStageSetSteps(&steps);
  }
  // Collects the blocks cell by cell, so a block counts only if the lookup by its cell finds it.
  // The order is by row, then by column.
  static std::vector<const SoftBlock*> All() {
    std::vector<const SoftBlock*> blocks;
    for (int r = 0; r < BtlGetMapHeight(); ++r)
      for (int c = 0; c < BtlGetMapWidth(); ++c)
        if (const SoftBlock* b = BtlSoftBlockAt(c, r)) blocks.push_back(b);
    return blocks;
  }
};

// The position in counts is the item's kind and the value is how many to hide. A single item of
// kind 12 stays itself in the story but turns up as kind 0 in versus.
TEST_F(SoftBlocks, ItemCountsHideTheirKindsUnderTheFirstBlocksPlaced) {
  struct Case {
    int mode;
    std::vector<int> counts;
    std::vector<int> items;  // how many blocks hide kind 0, 1 and 12
  } cases[] = {{kBtlModeStory, {1, 1}, {1, 1, 0}},
               {kBtlModeStory, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 1}},
               {kBtlModeVersus, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 100 + int(c.counts.size()));
    Stage(c.mode, 0, 15);
    BtlSetupSetItemSelect(1);
    // Kinds beyond the end of the case's list are set to 0, so that no other count adds items.
    for (int k = 0; k < kStageItemKinds; ++k)
      BtlSetupSetItemCount(k, k < int(c.counts.size()) ? c.counts[std::size_t(k)] : 0);
    SetSoftBlock();
    const auto blocks = All();
    EXPECT_EQ(blocks.size(), 15u);
    std::vector<int> kinds(3, 0);
    int none = 0;
    for (const SoftBlock* b : blocks) {
      if (b->item == 0) ++kinds[0];
      if (b->item == 1) ++kinds[1];
      if (b->item == 12) ++kinds[2];
      none += b->item < 0;
    }
    EXPECT_EQ(kinds, c.items);
    // In the first case 15 - 1 - 1 - 0 leaves 13 empty blocks. An item of some other kind would
    // make this sum fail.
    EXPECT_EQ(none, 15 - c.items[0] - c.items[1] - c.items[2]);
    TearDown();
  }
}

// Only the 4 x 4 corners and the 3 x 3 centre are left open: the blocks go to the centre only
// outside versus and type 37, and never to a corner.
TEST_F(SoftBlocks, NeverInTheCornersAndOnlyOutsideVersusInTheCentre) {
  struct Case {
    int mode, type;
    std::size_t blocks;
  } cases[] = {{kBtlModeStory, 0, 9}, {kBtlModeVersus, 0, 0}, {kBtlModeStory, 37, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.type);
    Field(c.mode, c.type);
    // Forty blocks are more than the open cells can take, so the number placed shows which cells
    // are allowed: the nine of the centre or none.
    def.softCount = 40;
    const int w = BtlGetMapWidth(), h = BtlGetMapHeight();
    for (int r = 1; r < h - 1; ++r)
      for (int col = 1; col < w - 1; ++col) {
        const bool corner = (col < 4 || col >= w - 4) && (r < 4 || r >= h - 4);
        const bool centre = col >= w / 2 - 1 && col <= w / 2 + 1 && r >= h / 2 - 1 && r <= h / 2 + 1;
        // Every other cell inside the wall is closed to soft blocks.
        if (!corner && !centre) Mark(col, r, CELL_NOSOFT);
      }
    SetSoftBlock();
    EXPECT_EQ(All().size(), c.blocks);
    TearDown();
  }
}

// On types 2 and 11 of the story the first blocks pass over marked cells: with only one free cell
// the walk goes round to it, and with none it places nothing instead of running past the end.
TEST_F(SoftBlocks, PassingOverMarkedCellsGoesRoundAndStopsWhenNoneIsFree) {
  Field(kBtlModeStory, 2);
  // Five blocks are asked for but only (20, 5) is free, so the placement has to find that cell and
  // then give up on the other four.
  def.softCount = 5;
  for (int r = 1; r < BtlGetMapHeight() - 1; ++r)
    for (int c = 1; c < BtlGetMapWidth() - 1; ++c) Mark(c, r, CELL_ITEM);
  FieldMapClearAttr(20, 5, CELL_ITEM);
  SetSoftBlock();
  const auto blocks = All();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]->col, 20);
  EXPECT_EQ(blocks[0]->row, 5);
}

TEST_F(SoftBlocks, AHitBlockBurnsAfterItsDelayFadesAndLeavesItsItem) {
  struct Case {
    // The timer climbs by 2 a frame, so -8 keeps the block standing for 4 frames. With 0 it burns
    // at once, without a frame in between.
    int delay;         // ticks
    int burnFrame;
  } cases[] = {{-8, 4}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    Field(kBtlModeStory);
    BtlSoftBlockEntry(5, 5, 3, 0);
    BtlSoftBlockFire(5, 5, c.delay);
    int frame = 0;
    if (c.delay) frame = RunWhile(kSoftStanding);
    EXPECT_EQ(frame, c.burnFrame);
    EXPECT_EQ(BtlSoftBlockAt(5, 5)->state, kSoftOnFire);
    Run(1);
    EXPECT_EQ(BtlSoftBlockAt(5, 5)->state, kSoftFading);
    // Five frames after catching fire the block is still fading and its item is held back. Two
    // more remove the block, clear the cell's flag and put the item there.
    Run(4);
    EXPECT_EQ(BtlSoftBlockAt(5, 5)->state, kSoftFading);
    EXPECT_TRUE(gPuts.empty());
    Run(2);
    EXPECT_EQ(BtlSoftBlockAt(5, 5), nullptr);
    EXPECT_FALSE(FieldMapGetAttr(5, 5) & CELL_SOFT);
    EXPECT_EQ(gPuts, (std::vector<Put>{{5, 5, 3}}));
    EXPECT_EQ(BtlSoftBlockCountBusy(), 0);
    TearDown();
  }
}

TEST_F(SoftBlocks, ABlastHitsTheBlockWithTheDelayOfItsCell) {
  Field(kBtlModeStory);
  BtlSoftBlockEntry(5, 5, -1, 0);
  BtlSoftBlockEntry(3, 7, -1, 0);
  // The blast reaches two cells from (3, 5), and both blocks stand at that distance, one along the
  // row and one down the column. Both therefore get the same delay.
  BtlFireEntry(3, 5, 2, 0, 0, 0, -1);
  EXPECT_EQ(BtlSoftBlockAt(5, 5)->timer, -8);
  EXPECT_EQ(BtlSoftBlockAt(3, 7)->timer, -8);
  EXPECT_EQ(RunWhile(kSoftStanding), 4);
}

TEST_F(SoftBlocks, AKickedBlockLeavingTheLastColumnComesBackInTheFirst) {
  Field(kBtlModeStory, 21);
  ASSERT_EQ(BtlGetMapWidth(), 15);
  BtlSoftBlockEntry(14, 5, -1, 0);
  ASSERT_EQ(BtlSoftBlockKick(14, 5, 3, 0), 1);
  EXPECT_EQ(BtlSoftBlockCountBusy(), 1);
  // At 1024 units a frame, two frames cover half a cell, from the middle of the last column over
  // its edge. The block must then be found in column 0 of the same row.
  Run(2);
  EXPECT_FALSE(FieldMapGetAttr(14, 5) & CELL_SOFT);
  EXPECT_TRUE(FieldMapGetAttr(0, 5) & CELL_SOFT);
  ASSERT_NE(BtlSoftBlockAt(0, 5), nullptr);
}

TEST_F(SoftBlocks, ASlidingBlockStunsTheCharacterItMeetsAndSlidesBack) {
  Field(kBtlModeStory);
  // The character stands two cells from the block, so there is one free cell between them for the
  // block to come back to.
  Place(1, 0, 7, 5);
  BtlSoftBlockEntry(5, 5, -1, 0);
  BtlSoftBlockKick(5, 5, 3, 0);
  Run(12);
  EXPECT_EQ(gStunned, std::set<int>{1});
  const SoftBlock* b = BtlSoftBlockAt(6, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->state, kSoftStanding);
  // It rests exactly on the middle of its cell, at 26624, and no longer counts as busy.
  EXPECT_EQ(b->x, 6 * 4096 + 2048);
  EXPECT_EQ(BtlSoftBlockCountBusy(), 0);
}

TEST_F(SoftBlocks, ASlidingBlockPutsOutABlastAndBurnsAtRest) {
  Field(kBtlModeStory);
  // A blast of length 0 burns on its own cell only.
  BtlFireEntry(7, 5, 0, 0, 0, 0, -1);
  ASSERT_TRUE(Burning(7, 5));
  BtlSoftBlockEntry(5, 5, -1, 0);
  BtlSoftBlockKick(5, 5, 3, 0);
  // Six frames at 1024 are one and a half cells: from the middle of column 5 to the edge of column
  // 7. The blast goes out on entry, but the block slides on for half a cell before it burns.
  Run(6);  // entering (7, 5)
  EXPECT_FALSE(Burning(7, 5));
  EXPECT_EQ(BtlFireCount(-1), 0);
  const SoftBlock* b = BtlSoftBlockAt(7, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->state, kSoftSliding);
  Run(2);  // at its centre
  EXPECT_EQ(b->state, kSoftOnFire);
}

TEST_F(SoftBlocks, ADroppedBlockLandsAfterTenFramesCrushingWhatIsUnder) {
  Field(kBtlModeStory);
  // The block is entered above the field and then dropped. The bomb and the characters are placed
  // under it before a frame runs.
  BtlSoftBlockEntry(5, 5, -1, -800);
  BtlSoftBlockDrop(5, 5);
  SprObj* bomb = BtlBombSet(owner, 0, 1, 5, 5);
  ASSERT_NE(bomb, nullptr);
  SprObj* a = Place(1, 0, 5, 5);
  SprObj* b = Place(2, 0, 5, 5);
  Run(9);
  // Until it lands the block does not occupy the cell, and those below are unharmed.
  EXPECT_FALSE(FieldMapGetAttr(5, 5) & CELL_SOFT);
  EXPECT_EQ(a->action, kActNeutral);
  Run(1);
  EXPECT_TRUE(FieldMapGetAttr(5, 5) & CELL_SOFT);
  // Everything happens on the landing frame: the bomb goes off, both characters die and the block
  // itself is on fire.
  EXPECT_EQ(bomb->action, kBombExploding);
  EXPECT_EQ(a->action, kActDeath);
  EXPECT_EQ(b->action, kActDeath);
  EXPECT_EQ(BtlSoftBlockAt(5, 5)->state, kSoftOnFire);
}

TEST_F(SoftBlocks, OnTheTurningFamiliesAGimmickCellSendsASlidingBlockBack) {
  struct Case {
    int family;
    bool bounces;
  } cases[] = {{6, true}, {8, true}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    Field(kBtlModeStory);
    def.gimmickFamily = std::uint8_t(c.family);
    Mark(7, 5, CELL_GIMMICK);
    BtlSoftBlockEntry(5, 5, -1, 0);
    BtlSoftBlockKick(5, 5, 3, 0);
    // Twelve frames at 1024 are three cells. A block that is not turned back has thus left both
    // columns 5 and 6, while one sent back by the cell at column 7 rests on column 6.
    Run(12);
    EXPECT_EQ(BtlSoftBlockAt(6, 5) != nullptr, c.bounces);
    EXPECT_EQ(BtlSoftBlockAt(6, 5) == nullptr && BtlSoftBlockAt(5, 5) == nullptr, !c.bounces) << "gone on past";
    TearDown();
  }
}

TEST_F(SoftBlocks, OnlyTheBlocksOfTypes3And24WobbleNowAndThenAndRestAfterwards) {
  struct Case {
    int type;
    bool wobbles;
  } cases[] = {{3, true}, {24, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Field(kBtlModeStory, c.type);
    // Twenty blocks in two rows of ten, columns 1 to 10 of rows 3 and 5, give several chances for
    // a wobble to begin in the time allowed.
    for (int n = 0; n < 20; ++n) BtlSoftBlockEntry(1 + n % 10, 3 + n / 10 * 2, -1, 0);
    int started = 0;
    const SoftBlock* watched = nullptr;
    int watchedFrames = 0;
    for (int f = 0; f < 300; ++f) {
      Run(1);
      for (const SoftBlock* b : All()) {
        // A count of 1 marks the first frame of a wobble. The first block seen there is the one
        // watched from then on.
        if (BtlSoftBlockIdleCount(b) == 1) ++started;
        if (!watched && BtlSoftBlockIdleCount(b) == 1) watched = b;
      }
      // Counts from that first frame until the block's count is 0 again, which ends the loop and
      // must come to 120 frames. On type 0 no block is ever watched and all 300 frames run.
      if (watched && BtlSoftBlockIdleCount(watched) > 0) ++watchedFrames;
      if (watched && watchedFrames > 0 && BtlSoftBlockIdleCount(watched) == 0) break;
    }
    EXPECT_EQ(started > 0, c.wobbles);
    if (c.wobbles) {
      ASSERT_NE(watched, nullptr);
      EXPECT_EQ(BtlSoftBlockIdleCount(watched), 0) << "back at rest";
      EXPECT_EQ(watchedFrames, 120) << "frames of the wobble and its rest";
    }
    TearDown();
  }
}
