// The time-up pressure blocks on the harness: their start, pace, paths, landings and limits.
#include <set>
#include <utility>
#include <vector>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_pb.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

constexpr int kVersus15 = 21;  // versus stage 0: 15 x 11 with its hard-block layout
constexpr int kStory27 = 0;    // 27 x 11
constexpr int kStory21 = 5;    // 21 x 15

std::uint32_t Attr(int col, int row) { return FieldMapGetAttr(unsigned(col), unsigned(row)); }

// Seeds the generator so that the start draws the corner (cornerCol 0 right / 1 left,
// cornerRow 1 bottom / 2 top).
void SeedCorner(int cornerCol, int cornerRow) {
  for (std::uint32_t seed = 1; seed < 10000; ++seed) {
    vlibRandSeed(seed);
    const int c = RandRange(0, 1), r = RandRange(1, 2);
    if (c == cornerCol && r == cornerRow) {
      vlibRandSeed(seed);
      return;
    }
  }
  FAIL() << "no seed";
}

class PbTest : public BombField {
 protected:
  // Opens a battle of the type with the record; a test may open several, one after another.
  void Open(int type, bool clear = false) {
    if (open) TearDown();
    open = true;
    clear ? BombField::Open(kBtlModeVersus, type) : BattleHarness::Start(kBtlModeVersus, type);
    if (clear) BombField::Wall();
    BtlPbCreate();
  }
  void TearDown() override {
    if (!open) return;
    open = false;
    BtlPbDelete();
    BombField::TearDown();
  }
  // Frames of the drive until it returns to idle; the frames run, -1 after `limit`.
  static int DriveToEnd(int limit = 5000) {
    for (int f = 1; f <= limit; ++f) {
      BtlPbDrive();
      if (BtlPbGet()->state == 0) return f;
    }
    return -1;
  }
  static bool Inner(int col, int row) {
    return col >= 1 && row >= 1 && col <= BtlGetMapWidth() - 2 && row <= BtlGetMapHeight() - 2;
  }
  static int Ring(int col, int row) {
    const int w = BtlGetMapWidth(), h = BtlGetMapHeight();
    return std::min(std::min(col, w - 1 - col), std::min(row, h - 1 - row));
  }
  bool open = false;
};

TEST_F(PbTest, WithoutARecordEveryOperationDoesNothing) {
  BattleHarness::Start(kBtlModeVersus, kVersus15);
  BtlPbStart(0, 0, 2360);
  BtlPbDrive();
  BtlPbStop();
  EXPECT_EQ(BtlPbGet(), nullptr);
  EXPECT_EQ(BtlPbCountActive(), 0);
  EXPECT_TRUE(pbLines.empty());
  for (int r = 0; r < BtlGetMapHeight(); ++r)
    for (int c = 0; c < BtlGetMapWidth(); ++c) EXPECT_FALSE(Attr(c, r) & (CELL_PBWARN | CELL_PBLOCK));
}

// The corner gives the first leg, the start cell and the first line the computer players hear of.
TEST_F(PbTest, TheCornerChoosesTheFirstLeg) {
  struct Case {
    int cornerCol, cornerRow, dir, col, row;
    std::pair<int, int> line;
  };
  const Case cases[] = {
      {0, 1, 2, 13, 9, {0, 9}},  // right-bottom: along the row leftwards
      {1, 1, 3, 1, 9, {1, 0}},   // left-bottom: up the column
      {1, 2, 0, 1, 1, {0, 1}},   // left-top: along the row rightwards
      {0, 2, 1, 13, 1, {13, 0}}, // right-top: down the column
  };
  for (const Case& c : cases) {
    Open(kVersus15);
    SeedCorner(c.cornerCol, c.cornerRow);
    BtlPbStart(kPbSpiral, 0, 2360);
    const BtlPbCtrl& pb = *BtlPbGet();
    EXPECT_EQ(pb.state, 1);
    EXPECT_EQ(pb.dir, c.dir) << c.cornerCol << c.cornerRow;
    EXPECT_EQ(pb.col, c.col);
    EXPECT_EQ(pb.row, c.row);
    ASSERT_EQ(pbLines.size(), 1u);
    EXPECT_EQ(pbLines[0], c.line);
  }
}

// Frames between two new blocks: the cursor moves once for each block begun.
TEST_F(PbTest, ThePaceFollowsTheFieldAndTheMargin) {
  struct Case {
    int type, paced, margin, interval, frames;
  };
  const Case cases[] = {
      {kVersus15, 0, 2360, 20, 10}, {kStory21, 0, 3560, 20, 10}, {kVersus15, 1, 2360, 20, 10},
      {kStory21, 1, 2360, 9, 5},    {kStory27, 1, 2360, 10, 5},   {kVersus15, 1, 3560, 30, 15},
      {kStory21, 1, 3560, 14, 7},   {kStory27, 1, 3560, 15, 8},
  };
  for (const Case& c : cases) {
    Open(c.type);
    SeedCorner(1, 2);
    BtlPbStart(kPbSpiral, c.paced, c.margin);
    EXPECT_EQ(BtlPbGet()->interval, c.interval) << c.type << " " << c.margin;
    std::vector<int> moves;
    int col = BtlPbGet()->col;
    for (int f = 0; f < 6 * c.frames; ++f) {
      BtlPbDrive();
      if (BtlPbGet()->col != col) moves.push_back(f);
      col = BtlPbGet()->col;
    }
    ASSERT_GE(moves.size(), 3u);
    for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_EQ(moves[i] - moves[i - 1], c.frames) << c.type;
  }
}

// A block warns its cell for 24 frames, then crushes what lies there and fills the cell.
TEST_F(PbTest, ALandingBlockCrushesTheCellAndFillsIt) {
  Open(kVersus15, true);
  BtlItemCreatePool();
  BtlPsSetItem(0, kItemBombUp, 1);
  SprObj* bomb = BtlBombSet(owner, 0, 2, 1, 1);
  ASSERT_NE(bomb, nullptr);
  SprObj* enemy = Place(5, 12, 1, 1);
  Place(4, 0, 1, 1);
  BtlSoftBlockEntry(2, 1, -1, 0);
  BtlItemEntry(3, 1, kItemBombUp, 0, 0);
  SeedCorner(1, 2);  // the first block falls on (1, 1)
  BtlPbStart(kPbSpiral, 0, 2360);
  for (int f = 1; f < 24; ++f) {
    BtlPbDrive();
    EXPECT_TRUE(Attr(1, 1) & CELL_PBWARN) << f;
    EXPECT_FALSE(Attr(1, 1) & CELL_PBLOCK) << f;
    EXPECT_EQ(FieldMapGetCurLayer(1, 1), 48 - 2 * f);
    EXPECT_NE(BtlPsGetState(4), kPsCrushed);
  }
  BtlPbDrive();
  EXPECT_EQ(BtlPsGetState(4), kPsCrushed);
  EXPECT_EQ(BtlPsGetState(0), kPsCrushed);
  EXPECT_NE(BtlPsGetState(5), kPsCrushed) << "slot 5 and above are never crushed";
  EXPECT_NE(enemy->action, kActDeath);
  EXPECT_FALSE(Attr(1, 1) & CELL_PBWARN);
  EXPECT_TRUE(Attr(1, 1) & CELL_PBLOCK);
  EXPECT_TRUE(Attr(0, 1) & CELL_PBLOCK) << "border mark";
  EXPECT_EQ(FieldMapGetCurLayer(1, 1), 0);
  for (int f = 0; f < 20; ++f) {  // the blocks of (2, 1) and (3, 1) land
    BtlPbDrive();
    Run(1);
    EXPECT_EQ(BtlFireCount(-1), 0) << "a crushed bomb does not blast";
  }
  EXPECT_EQ(BtlBombGetAt(1, 1), nullptr);
  EXPECT_FALSE(Attr(1, 1) & (CELL_BOMB | CELL_FIRE));
  EXPECT_EQ(BtlSoftBlockAt(2, 1), nullptr);
  EXPECT_FALSE(Attr(2, 1) & CELL_SOFT);
  EXPECT_EQ(BtlItemAt(3, 1, false), nullptr);
  EXPECT_FALSE(Attr(3, 1) & CELL_ITEM);
  EXPECT_TRUE(Attr(2, 1) & CELL_PBLOCK);
  EXPECT_TRUE(Attr(3, 1) & CELL_PBLOCK);
  BtlItemDeletePool();
}

// On every field size the unpaced spiral's cursor passes the two outer rings' cells and stops.
TEST_F(PbTest, TheUnpacedCursorPassesTheTwoOuterRingsOfEveryField) {
  const std::pair<int, std::size_t> cases[] = {{kVersus15, 72}, {kStory21, 112}, {kStory27, 120}};
  for (const auto& [type, cells] : cases) {
    Open(type, true);
    SeedCorner(0, 2);
    BtlPbStart(kPbSpiral, 0, 3560);
    std::set<std::pair<int, int>> passed;
    for (int f = 0; f < 5000 && BtlPbGet()->state == 1; ++f) {
      const std::pair<int, int> cursor{BtlPbGet()->col, BtlPbGet()->row};
      BtlPbDrive();
      if (cursor != std::pair<int, int>{BtlPbGet()->col, BtlPbGet()->row}) passed.insert(cursor);
    }
    ASSERT_EQ(BtlPbGet()->state, 0) << type;
    EXPECT_EQ(passed.size(), cells) << type;
    for (const auto& [c, r] : passed) EXPECT_LE(Ring(c, r), 2) << c << "," << r;
  }
}

// The unpaced drop covers the two outer rings of the inner field and stops.
TEST_F(PbTest, TheUnpacedDropFillsExactlyTheTwoOuterRings) {
  for (const auto& corner : {std::pair{0, 1}, std::pair{1, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
    Open(kVersus15);
    SeedCorner(corner.first, corner.second);
    BtlPbStart(kPbSpiral, 0, 2360);
    std::set<std::pair<int, int>> passed;  // the cells the cursor moved on from
    for (int f = 0; f < 5000 && BtlPbGet()->state == 1; ++f) {
      const std::pair<int, int> cursor{BtlPbGet()->col, BtlPbGet()->row};
      BtlPbDrive();
      if (cursor != std::pair<int, int>{BtlPbGet()->col, BtlPbGet()->row}) passed.insert(cursor);
    }
    ASSERT_EQ(BtlPbGet()->state, 0);
    EXPECT_EQ(passed.size(), 72u);
    EXPECT_EQ(BtlPbGet()->ring, 3);
    int filled = 0;
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= 13; ++c) {
        const bool outer = Ring(c, r) <= 2, hard = Attr(c, r) & CELL_HARD;
        EXPECT_EQ(bool(Attr(c, r) & CELL_PBLOCK), outer && !hard) << c << "," << r;
        EXPECT_FALSE(Attr(c, r) & CELL_PBWARN);
        filled += bool(Attr(c, r) & CELL_PBLOCK);
      }
    EXPECT_EQ(filled, 56);
    EXPECT_EQ(BtlPbRingModels(), 2);
    if (corner == std::pair{0, 1}) {
      // Along row 9, up column 1, along row 1, down column 13; then the second ring from row 8.
      const std::vector<std::pair<int, int>> first{{0, 9}, {1, 0}, {0, 1}, {13, 0}, {0, 9}, {0, 8}};
      ASSERT_GE(pbLines.size(), first.size());
      EXPECT_EQ(std::vector(pbLines.begin(), pbLines.begin() + 6), first);
      EXPECT_EQ(pbLines.size(), 11u) << "the start, four corners of each ring and two ring changes";
    }
  }
}

// Paced, the spiral reaches the middle of the field and fills every open inner cell.
TEST_F(PbTest, ThePacedSpiralEndsInTheMiddle) {
  for (const auto& corner : {std::pair{0, 1}, std::pair{1, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
    Open(kVersus15);
    SeedCorner(corner.first, corner.second);
    BtlPbStart(kPbSpiral, 1, 3560);
    ASSERT_GT(DriveToEnd(), 0);
    EXPECT_EQ(BtlPbGet()->row, 5);
    EXPECT_EQ(BtlPbGet()->ring, 5);
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= 13; ++c)
        EXPECT_EQ(bool(Attr(c, r) & CELL_PBLOCK), !(Attr(c, r) & CELL_HARD)) << c << "," << r;
  }
}

// The sweeps end on the middle row (rows) or column (columns) at the far side.
TEST_F(PbTest, TheSweepsEndOnTheMiddleLine) {
  for (const int pattern : {kPbRows, kPbColumns})
    for (const auto& corner : {std::pair{0, 1}, std::pair{1, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
      Open(kVersus15, true);
      SeedCorner(corner.first, corner.second);
      BtlPbStart(pattern, 1, 2360);
      std::vector<int> lines;  // the rows (or columns) in the order the cursor enters them
      for (int f = 0; f < 5000 && !BtlPbGet()->finished; ++f) {
        const int line = pattern == kPbRows ? BtlPbGet()->row : BtlPbGet()->col;
        if (lines.empty() || lines.back() != line) lines.push_back(line);
        BtlPbDrive();
      }
      ASSERT_TRUE(BtlPbGet()->finished);
      const bool left = corner.first == 1, top = corner.second == 2;
      if (pattern == kPbRows) {
        EXPECT_EQ(BtlPbGet()->row, 5);
        EXPECT_EQ(BtlPbGet()->col, left ? 13 : 1);
        const std::vector<int> topFirst{1, 9, 2, 8, 3, 7, 4, 6, 5}, bottomFirst{9, 1, 8, 2, 7, 3, 6, 4, 5};
        EXPECT_EQ(lines, top ? topFirst : bottomFirst);
      } else {
        EXPECT_EQ(BtlPbGet()->col, 7);
        EXPECT_EQ(BtlPbGet()->row, top ? 9 : 1);
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines.front(), left ? 1 : 13);
        EXPECT_EQ(lines[1], left ? 13 : 1);
        EXPECT_EQ(lines.back(), 7);
      }
      EXPECT_EQ(int(pbLines.size()), int(lines.size())) << "the start line and every change";
    }
}

TEST_F(PbTest, StopLetsTheFallingBlocksLandThenIdles) {
  Open(kVersus15, true);
  SeedCorner(1, 2);
  BtlPbStart(kPbSpiral, 0, 2360);
  for (int f = 0; f < 25; ++f) BtlPbDrive();  // blocks on (1..3, 1), the first landed
  EXPECT_EQ(BtlPbCountActive(), 2);
  BtlPbStop();
  const int frames = DriveToEnd(100);
  EXPECT_EQ(frames, 20) << "the last block, begun on frame 21, lands on frame 44; the state idles on 45";
  EXPECT_EQ(BtlPbCountActive(), 0);
  for (int c = 1; c <= 3; ++c) EXPECT_TRUE(Attr(c, 1) & CELL_PBLOCK) << c;
  EXPECT_FALSE(Attr(4, 1) & CELL_PBLOCK);
}

// Started inside the outer ring, pattern 3 runs out to the outer ring and circles it until stopped;
// its blocks crush but leave their cells open.
TEST_F(PbTest, PatternThreeFromInsideCirclesTheOuterRing) {
  Open(kVersus15, true);
  std::uint32_t seed = 1;
  for (;; ++seed) {
    ASSERT_LT(seed, 10000u);
    vlibRandSeed(seed);
    RandRange(0, 1);
    RandRange(1, 2);
    const int pick = RandRange(0, 13 * 9 - 1), col = 1 + pick % 13, row = 1 + pick / 13;
    if (Ring(col, row) >= 3) break;
  }
  vlibRandSeed(seed);
  BtlPbStart(kPbRandomSpiral, 0, 2360);
  EXPECT_GE(Ring(BtlPbGet()->col, BtlPbGet()->row), 3);
  EXPECT_TRUE(pbLines.empty());
  std::set<std::pair<int, int>> hit;
  for (int f = 0; f < 2000; ++f) {
    BtlPbDrive();
    for (const BtlPbFall& fall : BtlPbGet()->falls)
      if (fall.active == 0) hit.insert({fall.col, fall.row});
  }
  EXPECT_EQ(BtlPbGet()->state, 1) << "never ends by itself";
  EXPECT_EQ(BtlPsGetState(0), kPsCrushed) << "the player on (1, 1)";
  for (const auto& [c, r] : {std::pair{1, 1}, std::pair{13, 1}, std::pair{13, 9}, std::pair{1, 9}})
    EXPECT_TRUE(hit.count({c, r})) << c << "," << r;
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 13; ++c) EXPECT_FALSE(Attr(c, r) & CELL_PBLOCK) << c << "," << r;
  BtlPbStop();
  EXPECT_GT(DriveToEnd(100), 0);
}

// Rings 1 and 2 are merged into one model each; on a long paced path the 80 block models run out
// and the further blocks are skipped, their cells left open.
TEST_F(PbTest, RingsMergeAndTheModelLimitLeavesCellsOpen) {
  Open(kStory21, true);
  SeedCorner(0, 1);
  BtlPbStart(kPbSpiral, 1, 2360);
  int mergedFirstAt = -1, mergedSecondAt = -1;
  for (int f = 0; f < 20000 && BtlPbGet()->state == 1; ++f) {
    BtlPbDrive();
    if (mergedFirstAt < 0 && BtlPbRingModels() == 1) {
      mergedFirstAt = f;
      EXPECT_EQ(BtlPbGet()->ring, 2);
      for (int i = 0; i < kPbModels; ++i)
        if (BtlPbGet()->placedCol[i] >= 0) {
          EXPECT_NE(Ring(BtlPbGet()->placedCol[i], BtlPbGet()->placedRow[i]), 1);
        }
    }
    if (mergedSecondAt < 0 && BtlPbRingModels() == 2) mergedSecondAt = f;
  }
  EXPECT_GT(mergedFirstAt, 0);
  EXPECT_GT(mergedSecondAt, mergedFirstAt);
  ASSERT_EQ(BtlPbGet()->state, 0);
  int live = 0, openCells = 0;
  for (int i = 0; i < kPbModels; ++i) live += BtlPbGet()->placedCol[i] >= 0;
  for (int r = 1; r <= 13; ++r)
    for (int c = 1; c <= 19; ++c) {
      openCells += !(Attr(c, r) & CELL_PBLOCK);
      if (Ring(c, r) <= 3) {
        EXPECT_TRUE(Attr(c, r) & CELL_PBLOCK) << c << "," << r;
      }
    }
  EXPECT_EQ(live, kPbModels);
  EXPECT_GT(openCells, 0) << "the middle stays partly open";
}

// The skull of a landing cell under disease rule 0 flies away from the edge it lies at.
TEST_F(PbTest, ASkullIsKnockedAwayUnderRuleZero) {
  struct Case {
    int col, row, rule;
    std::pair<int, int> step;  // direction of its flight, none for rule 1 (removed)
  };
  const Case cases[] = {{1, 1, 0, {0, 1}}, {1, 9, 0, {1, 0}}, {13, 9, 0, {0, -1}}, {13, 1, 0, {0, 1}}, {1, 1, 1, {0, 0}}};
  for (const Case& c : cases) {
    Open(kVersus15, true);
    BtlItemCreatePool();
    BtlSetupSetDiseaseRule(c.rule);
    BtlItemEntry(c.col, c.row, kItemSkull, 0, 0);
    for (int f = 0; f < 60; ++f) BtlItemUpdateAll();  // resting on its cell
    SeedCorner(c.col == 1 ? 1 : 0, c.row == 1 ? 2 : 1);
    BtlPbStart(kPbSpiral, 0, 2360);
    for (int f = 0; f < 24; ++f) BtlPbDrive();
    EXPECT_TRUE(Attr(c.col, c.row) & CELL_PBLOCK);
    EXPECT_EQ(BtlItemAt(c.col, c.row, false), nullptr);
    for (int f = 0; f < 200; ++f) BtlItemUpdateAll();
    int found = 0;
    for (int r = 1; r <= 9; ++r)
      for (int col = 1; col <= 13; ++col)
        if (BtlItemGetKind(col, r) == kItemSkull) {
          ++found;
          const int dc = col - c.col, dr = r - c.row;
          EXPECT_EQ(dc * c.step.second - dr * c.step.first, 0) << "off the line " << c.col << "," << c.row;
          EXPECT_GT(dc * c.step.first + dr * c.step.second, 0) << c.col << "," << c.row;
        }
    EXPECT_EQ(found, c.rule == 0 ? 1 : 0) << c.col << "," << c.row;
    BtlItemDeletePool();
  }
}

// Rule 2 draws the pattern, paced unless it is pattern 3, before the drop draws its corner.
TEST_F(PbTest, RuleTwoDrawsThePattern) {
  std::set<int> seen;
  for (std::uint32_t seed = 1; seed < 200 && seen.size() < 4; ++seed) {
    Open(kVersus15);
    BtlPbInstall();
    BtlSetupSetPbRule(2);
    BtlSetTimeLimit(3600);
    BtlSetElapsed(3600 - 2360);
    vlibRandSeed(seed);
    const int pattern = RandRange(0, 3), cornerCol = RandRange(0, 1), cornerRow = RandRange(1, 2);
    vlibRandSeed(seed);
    BtlTimeEffects();
    const BtlPbCtrl& pb = *BtlPbGet();
    ASSERT_EQ(pb.state, 1);
    EXPECT_EQ(pb.pattern, pattern) << seed;
    EXPECT_EQ(pb.paced, pattern != 3) << seed;
    EXPECT_EQ(pb.interval, pattern == 3 ? 20 : 2360 / 117);
    EXPECT_EQ(pb.cornerCol, cornerCol);
    EXPECT_EQ(pb.cornerRow, cornerRow);
    seen.insert(pattern);
  }
  EXPECT_EQ(seen.size(), 4u);
}

// Consoles stay in step: once started, the drop draws no further random number, whatever its
// pattern, landing blocks crushing characters included.
TEST_F(PbTest, TheDriveDrawsNothingAfterItsStart) {
  for (const int pattern : {kPbSpiral, kPbRows, kPbColumns, kPbRandomSpiral}) {
    Open(kVersus15, true);
    vlibRandSeed(77);
    BtlPbStart(pattern, 1, 2360);
    const std::uint32_t after = vlibRandMain;
    for (int f = 0; f < 600; ++f) BtlPbDrive();
    EXPECT_EQ(vlibRandMain, after) << pattern;
  }
}

// The battle flow starts the drop at its margin with the setup's rule.
TEST_F(PbTest, TheFlowStartsTheDropByTheRule) {
  struct Case {
    int rule;
    std::uint32_t limit, margin;
    int interval;
  };
  const Case cases[] = {{0, 5400, 3560, 20}, {1, 5400, 3560, 30}, {1, 3600, 2360, 20}, {5, 3600, 2360, 20}};
  for (const Case& c : cases) {
    Open(kVersus15);
    BtlPbInstall();
    BtlSetupSetPbRule(c.rule);
    BtlSetTimeLimit(c.limit);
    BtlSetElapsed(c.limit - c.margin - 2);
    BtlTimeEffects();
    EXPECT_EQ(BtlPbGet()->state, 0);
    BtlSetElapsed(c.limit - c.margin);
    BtlTimeEffects();
    EXPECT_EQ(BtlPbGet()->state, 1) << c.rule;
    EXPECT_EQ(BtlPbGet()->interval, c.interval) << c.rule << " " << c.limit;
    EXPECT_EQ(BtlPbGet()->pattern, 0);
  }
}

}  // namespace
