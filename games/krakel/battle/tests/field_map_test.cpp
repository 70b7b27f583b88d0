/*
 * Checks the battle's cell grid: how layout codes become cell flags, how cells are read and
 * written, and how bomb danger spreads over the numbered layers. There is one map at a time, so a
 * test creates it, works on it and frees it. The danger tests first select a layer with an origin
 * cell, which resets that layer to kDangerNone, then spread one or more bombs and read the cells
 * back. A lower value means earlier danger; it rises by 4 with each cell away from the bomb.
 */
#include <gtest/gtest.h>

#include "games/krakel/battle/field_map.h"

namespace {

constexpr int kNoLayout = -1;  // a game type without a layout leaves every cell free

// An empty field with columns 0 to 14 and rows 0 to 10. Even the outer ring is free, so the
// obstacles in a test are just those it sets itself.
class Field : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FieldMapCreate(15, 11, kNoLayout), 0); }
  void TearDown() override { FieldMapFree(); }
  // Reads the layer selected last, so the danger tests call FieldMapSelectLayer before it.
  static int D(int col, int row) { return FieldMapGetCurLayer(col, row); }
};

TEST(FieldLayout, EveryGameTypeBuildsItsStageGrid) {
  struct Size {
    int first, last, width, height, minHard, maxHard;
  };
  // Ranges of types, both ends included. The hard counts contain the outer ring: 27 by 11 has 2 *
  // 27 + 2 * 11 - 4 = 72 ring cells, so 120 leaves 48 inside.
  const Size sizes[] = {
      {0, 4, 27, 11, 120, 120},   {5, 13, 21, 15, 122, 152},  {14, 14, 15, 11, 64, 76},
      {15, 17, 27, 11, 120, 120}, {18, 20, 21, 15, 122, 152}, {21, 36, 15, 11, 64, 76},
      {37, 37, 21, 15, 122, 152}, {38, 38, 15, 11, 64, 76},
  };
  for (const Size& s : sizes) {
    for (int type = s.first; type <= s.last; ++type) {
      const StageCellLayout& layout = FieldMapLayout(type);
      ASSERT_EQ(layout.width, s.width) << type;
      ASSERT_EQ(layout.height, s.height) << type;
      ASSERT_EQ(FieldMapCreate(layout.width, layout.height, type), 0);
      int hard = 0;
      for (int row = 0; row < s.height; ++row) {
        for (int col = 0; col < s.width; ++col) {
          const std::uint32_t attr = FieldMapGetAttr(col, row);
          // A fresh stage has hard blocks and free cells only; any other flag would have to come
          // from a wrong code in the layout.
          EXPECT_TRUE(attr == 0 || attr == CELL_HARD) << type << " " << col << "," << row;
          const bool ring = col == 0 || row == 0 || col == s.width - 1 || row == s.height - 1;
          if (ring) {
            EXPECT_EQ(attr, CELL_HARD) << type << " " << col << "," << row;
          }
          hard += attr == CELL_HARD;
        }
      }
      EXPECT_GE(hard, s.minHard) << type;
      EXPECT_LE(hard, s.maxHard) << type;
      // A player's start corner is free.
      EXPECT_EQ(FieldMapGetAttr(1, 1), 0u) << type;
      // Needed within the loop: creating keeps a map that already exists, so the next type would
      // otherwise be checked against this one's grid.
      FieldMapFree();
    }
  }
  // One past the last type gives an empty layout of width 0, since the function returns a
  // reference and has no null to give.
  EXPECT_EQ(FieldMapLayout(39).width, 0);
}

TEST(FieldLayout, CodesSetTheirFlags) {
  struct Case {
    std::int32_t code;
    std::uint32_t flags;
  };
  // A code has three parts: the low six bits for the block, four bits from bit 6 for what is
  // forbidden, and the bits from 10 up for the height. The last case is 0x511, which splits into
  // 0x11, 4 and 1. Values without a rule, such as 0x23, set no flag.
  const Case cases[] = {
      {0x10, CELL_HARD},
      {0x11, CELL_WALL},
      {0x22, CELL_LINEFIRE},
      {0x23, 0},
      {1 << 6, CELL_NOWALK},
      {2 << 6, CELL_NOBOMB},
      {3 << 6, CELL_NOWALK | CELL_NOBOMB},
      {4 << 6, CELL_NOFIRE},
      {8 << 6, 0},
      {1 << 10, CELL_RAISED},
      {2 << 10, 0},
      {0x11 | 4 << 6 | 1 << 10, CELL_WALL | CELL_NOFIRE | CELL_RAISED},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldMapFlagsOfCode(c.code), c.flags) << std::hex << c.code;
  // Each rule is tested on its own: a hard block's code with nibble 1 also forbids walking.
  EXPECT_EQ(FieldMapFlagsOfCode(0x50), CELL_HARD | CELL_NOWALK);
}

TEST_F(Field, OutsideTheGridReadsZeroAndDropsWrites) {
  // One step over each edge. In a grid stored row by row, (15, 3) would be index 3 * 15 + 15 = 60,
  // which is the cell (0, 4).
  const int outside[][2] = {{15, 3}, {3, 11}, {-1, 3}, {3, -1}};
  for (const auto& at : outside) {
    FieldMapSetAttr(at[0], at[1], CELL_SOFT);
    FieldMapSetIndex(at[0], at[1], 3);
    FieldMapSetCurLayer(at[0], at[1], 9);
    EXPECT_EQ(FieldMapGetAttr(at[0], at[1]), 0u);
    EXPECT_EQ(FieldMapGetIndex(at[0], at[1]), 0);
    EXPECT_EQ(FieldMapGetCurLayer(at[0], at[1]), 0);
  }
  // The write to (15, 3) must not have spilled into the next row.
  EXPECT_EQ(FieldMapGetAttr(0, 4), 0u);
  // The last cell of the grid still takes writes, and clearing one flag leaves the other.
  FieldMapSetAttr(14, 10, CELL_SOFT | CELL_BOMB);
  FieldMapClearAttr(14, 10, CELL_BOMB);
  EXPECT_EQ(FieldMapGetAttr(14, 10), CELL_SOFT);
}

TEST_F(Field, ObjectIndexKeepsTheFlags) {
  FieldMapSetAttr(4, 4, CELL_FIRE | CELL_RAISED);
  // The index has three bits: 13 is 8 + 5, so 5 is kept and the surplus bit must not reach the
  // flags.
  FieldMapSetIndex(4, 4, 13);
  EXPECT_EQ(FieldMapGetIndex(4, 4), 5);
  EXPECT_EQ(FieldMapGetAttr(4, 4), CELL_FIRE | CELL_RAISED);
  // The new index replaces the old one; merging 5 and 2 would give 7.
  FieldMapSetIndex(4, 4, 2);
  EXPECT_EQ(FieldMapGetIndex(4, 4), 2);
  // Writing all bits sets the flags alone, as the index bits are masked out and keep their 2.
  FieldMapSetAttr(4, 4, 0xffffffffu);
  EXPECT_EQ(FieldMapGetIndex(4, 4), 2);
  EXPECT_EQ(FieldMapGetAttr(4, 4), CELL_FLAGS);
}

// A second create reports success but ignores its size and type, so a caller can't resize the
// field without freeing it first.
TEST_F(Field, CreatingAgainKeepsTheMap) {
  FieldMapSetAttr(2, 2, CELL_ITEM);
  EXPECT_EQ(FieldMapCreate(27, 11, 0), 0);
  EXPECT_EQ(BtlGetMapWidth(), 15);
  EXPECT_EQ(BtlGetMapHeight(), 11);
  EXPECT_EQ(FieldMapGetAttr(2, 2), CELL_ITEM);
  BtlPbMarkCell(3, 3);
  EXPECT_EQ(FieldMapGetAttr(3, 3), CELL_PBLOCK);
}

// Selecting resets the chosen layer alone: layer 3 still reads 0, and layer 2 keeps its 40 when
// layer 10 is selected.
TEST_F(Field, SelectedLayerStartsWithNoDangerAndOthersStayApart) {
  FieldMapSelectLayer(2, 7, 5);
  for (int row = 0; row < 11; ++row) {
    for (int col = 0; col < 15; ++col) ASSERT_EQ(D(col, row), kDangerNone);
  }
  FieldMapSetCurLayer(3, 3, 40);
  EXPECT_EQ(FieldMapGetLayer(2, 3, 3), 40);
  EXPECT_EQ(FieldMapGetLayer(3, 3, 3), 0);
  FieldMapSelectLayer(10, 7, 5);
  EXPECT_EQ(FieldMapGetLayer(2, 3, 3), 40);
  EXPECT_EQ(FieldMapGetLayer(11, 3, 3), 0);
}

TEST_F(Field, SpreadReachesAsFarAsThePowerPlusFour) {
  // The origin is (0, 5). With power 2 a bomb counts up to distance 2 + 4 = 6, measured to the
  // bomb's own cell; its flames may then reach farther, as (8, 5) shows.
  FieldMapSelectLayer(0, 0, 5);
  FieldMapSpreadDanger(7, 5, 0, 2, 60, -1);  // distance 7 from the origin
  EXPECT_EQ(D(7, 5), kDangerNone);
  FieldMapSpreadDanger(6, 5, 0, 2, 60, -1);  // distance 6
  EXPECT_EQ(D(6, 5), 60);
  EXPECT_EQ(D(7, 5), 64);
  EXPECT_EQ(D(8, 5), 68);
  EXPECT_EQ(D(9, 5), kDangerNone);
  EXPECT_EQ(D(6, 3), 68);
  EXPECT_EQ(D(4, 5), 68);
  EXPECT_EQ(D(7, 6), kDangerNone);
  // A later, sooner bomb lowers the values; a later one never raises them.
  FieldMapSpreadDanger(6, 5, 0, 2, 100, -1);
  EXPECT_EQ(D(7, 5), 64);
  // The sooner bomb replaces 64 by 10 + 4 = 14.
  FieldMapSpreadDanger(6, 5, 0, 2, 10, -1);
  EXPECT_EQ(D(7, 5), 14);
  FieldMapSpreadDanger(6, 5, 10, 3, 0, -1);  // a harmless kind spreads nothing
  EXPECT_EQ(D(6, 5), 10);
}

TEST_F(Field, BurningOrWarnedCellsStartSooner) {
  FieldMapSelectLayer(0, 7, 5);
  FieldMapSetAttr(7, 5, CELL_FIRE);
  // The burning cell starts at 0 in place of the 90 passed in, and its neighbours count on from
  // there.
  FieldMapSpreadDanger(7, 5, 0, 2, 90, -1);
  EXPECT_EQ(D(7, 5), 0);
  EXPECT_EQ(D(8, 5), 4);
  EXPECT_EQ(D(9, 5), 8);
  FieldMapSelectLayer(0, 7, 5);
  FieldMapSetAttr(3, 3, CELL_PBWARN);
  // A warned cell starts at 20. The bomb is at distance 4 + 2 = 6 from the origin, just within the
  // limit for power 2.
  FieldMapSpreadDanger(3, 3, 0, 2, 90, -1);
  EXPECT_EQ(D(3, 3), 20);
  EXPECT_EQ(D(3, 4), 24);
}

TEST_F(Field, ObstaclesEndTheWalkOnThemStopsBeforeThem) {
  FieldMapSelectLayer(0, 7, 5);
  FieldMapSetAttr(9, 5, CELL_SOFT);
  FieldMapSetAttr(6, 5, CELL_HARD);
  FieldMapSetAttr(7, 7, CELL_BOMB);
  FieldMapSetAttr(7, 3, CELL_NOFIRE);
  FieldMapSpreadDanger(7, 5, 0, 4, 30, -1);
  EXPECT_EQ(D(8, 5), 34);
  EXPECT_EQ(D(9, 5), 38);  // the soft block burns
  EXPECT_EQ(D(10, 5), kDangerNone);
  EXPECT_EQ(D(6, 5), kDangerNone);  // the hard block keeps none and the walk stops
  EXPECT_EQ(D(5, 5), kDangerNone);
  EXPECT_EQ(D(7, 7), 38);
  EXPECT_EQ(D(7, 8), kDangerNone);
  EXPECT_EQ(D(7, 3), kDangerNone);
  EXPECT_EQ(D(7, 2), kDangerNone);
  // A piercing bomb burns through soft blocks and bombs but not through hard ones.
  FieldMapSpreadDanger(7, 5, kBombKindPierce, 4, 30, -1);
  EXPECT_EQ(D(10, 5), 42);
  EXPECT_EQ(D(11, 5), 46);
  EXPECT_EQ(D(7, 8), 42);
  EXPECT_EQ(D(6, 5), kDangerNone);
}

TEST_F(Field, RaisedAndNormalCellsNeverShareDanger) {
  for (int col = 5; col <= 7; ++col) FieldMapSetAttr(col, 5, CELL_RAISED);
  FieldMapSelectLayer(0, 7, 5);
  // The bomb is on a raised cell. Power 3 would reach (8, 5), but that cell is normal and the walk
  // ends before it.
  FieldMapSpreadDanger(6, 5, 0, 3, 30, -1);
  EXPECT_EQ(D(5, 5), 34);
  EXPECT_EQ(D(7, 5), 34);
  EXPECT_EQ(D(8, 5), kDangerNone);
  EXPECT_EQ(D(6, 4), kDangerNone);
  FieldMapSelectLayer(0, 7, 5);
  // Now the bomb is on a normal cell. The raised cell (6, 5) also blocks the normal one behind it,
  // (6, 6).
  FieldMapSpreadDanger(6, 4, 0, 3, 30, -1);
  EXPECT_EQ(D(6, 5), kDangerNone);
  EXPECT_EQ(D(6, 6), kDangerNone);
  EXPECT_EQ(D(6, 3), 34);
}

TEST_F(Field, OneWayBombsWalkTheirDirectionOnly) {
  FieldMapSelectLayer(0, 7, 5);
  // Direction 2 runs towards smaller rows and ends after three cells at (7, 2), with 30 + 12 = 42.
  // Without a direction, -1, only the bomb's own cell is marked.
  FieldMapSpreadDanger(7, 5, kBombKindOneWay, 3, 30, 2);
  EXPECT_EQ(D(7, 5), 30);
  EXPECT_EQ(D(7, 4), 34);
  EXPECT_EQ(D(7, 2), 42);
  EXPECT_EQ(D(7, 1), kDangerNone);
  EXPECT_EQ(D(7, 6), kDangerNone);
  EXPECT_EQ(D(8, 5), kDangerNone);
  FieldMapSelectLayer(0, 7, 5);
  FieldMapSpreadDanger(7, 5, kBombKindOneWay, 3, 30, -1);
  EXPECT_EQ(D(7, 5), 30);
  EXPECT_EQ(D(7, 4), kDangerNone);
}

TEST_F(Field, AreaBombsBurnTheRingNearTheOrigin) {
  FieldMapSelectLayer(0, 5, 5);
  // For area bombs each cell is also measured from the origin (5, 5), here up to distance 4: (8,
  // 4) is 3 + 1 = 4 away and burns, (9, 4) is 4 + 1 = 5 away and doesn't.
  FieldMapSpreadDanger(8, 5, kBombKindArea, 3, 40, -1);
  EXPECT_EQ(D(8, 5), 40);
  EXPECT_EQ(D(7, 5), 44);  // edge, distance 2
  EXPECT_EQ(D(7, 4), 48);  // corner, distance 3
  EXPECT_EQ(D(7, 6), 48);
  EXPECT_EQ(D(8, 4), 44);  // distance 4
  EXPECT_EQ(D(9, 5), 44);  // distance 4 from the origin
  EXPECT_EQ(D(9, 4), kDangerNone);  // distance 5
  EXPECT_EQ(D(9, 6), kDangerNone);
  EXPECT_EQ(D(8, 3), kDangerNone);  // the area does not walk on
  FieldMapSelectLayer(0, 7, 5);
  FieldMapSetAttr(6, 4, CELL_HARD);
  // The value grows with columns plus rows from the bomb: (5, 3) is 2 + 2 = 4 steps away, giving
  // 40 + 16 = 56, although the hard block lies on the diagonal between them.
  FieldMapSpreadDanger(7, 5, kBombKindArea, 4, 40, -1);
  EXPECT_EQ(D(6, 4), kDangerNone);
  EXPECT_EQ(D(5, 3), 56);  // a stopped cell does not shadow the cells behind it
  EXPECT_EQ(D(9, 5), 48);
  EXPECT_EQ(D(9, 7), 56);
}

}  // namespace
