/*
 * Checks where the players and enemies of a battle start, which characters the enemies are, and
 * which model name a character number gets. The placement tests share one setup: each picks a
 * mode, a stage type and slot 0's character, then queries the start cell or the enemy table, whose
 * answers depend on those three. Cells come back packed in one int and are unpacked to a column
 * and a row before comparing. The last placement test holds the enemy table against the stage
 * layouts, and the name test needs no setup at all.
 */
#include <gtest/gtest.h>

#include <set>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_stagedef.h"
#include "games/krakel/battle/field_map.h"

namespace {

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlSetupAlloc();
    BtlSetupReset();
  }
  // Runs after the tests that don't create stage info themselves too. The info goes before the
  // setup it was queried with.
  void TearDown() override {
    BtlStageFreeInfo();
    BtlSetupFree();
  }
  // Sets slot 0's character alone; the other slots keep what the reset or an earlier query left in
  // them.
  static void Battle(int mode, int type, int chara) {
    BtlSetupSetMode(mode);
    BtlSetupSetGameType(type);
    BtlSetupSetChara(0, chara);
  }
  static std::pair<int, int> Cell(int packed) { return {BtlCellCol(packed), BtlCellRow(packed)}; }
};

}  // namespace

TEST_F(Placement, VersusCornersFollowTheStartOrder) {
  Battle(kBtlModeVersus, 21, 0);  // 15 x 11
  ASSERT_EQ(BtlStageCreateInfo(21), 0);
  const std::uint8_t shuffled[5] = {2, 0, 1, 3, 4};
  // Entry n of the order is slot n's corner. It is overwritten after the info exists, so the cells
  // below follow from these five numbers: slot 0 reads 2, and on a width of 15 corner 2 is (15 -
  // 2, 1) = (13, 1).
  std::copy(shuffled, shuffled + 5, BtlStageGet()->startOrder);
  EXPECT_EQ(Cell(BtlGetStartCell(0)), std::make_pair(13, 1)) << "corner 2: (width - 2, 1)";
  EXPECT_EQ(Cell(BtlGetStartCell(1)), std::make_pair(1, 9)) << "corner 0";
  EXPECT_EQ(Cell(BtlGetStartCell(2)), std::make_pair(1, 1)) << "corner 1";
  EXPECT_EQ(Cell(BtlGetStartCell(3)), std::make_pair(13, 9)) << "corner 3";
  EXPECT_EQ(Cell(BtlGetStartCell(4)), std::make_pair(7, 5)) << "the centre";

  // Creating the info anew is expected to drop the shuffled order: slot 0 is back at corner 0, row
  // 9 moved in to 7, and slot 2 at corner 2, row 1 moved in to 3.
  Battle(kBtlModeVersus, 29, 0);
  ASSERT_EQ(BtlStageCreateInfo(29), 0);
  EXPECT_EQ(Cell(BtlGetStartCell(0)), std::make_pair(1, 7)) << "type 29: two rows further in";
  EXPECT_EQ(Cell(BtlGetStartCell(2)), std::make_pair(13, 3));
}

TEST_F(Placement, PlayerZeroStartsAtTheStagesCell) {
  const struct {
    int type, col, row;
  } cases[] = {{0, 1, 1}, {8, 1, 3}, {14, 7, 8}, {38, 7, 8}, {15, 1, 1}};
  for (const auto& c : cases) {
    Battle(c.type == 15 ? kBtlModeChallenge : kBtlModeStory, c.type, 0);
    EXPECT_EQ(Cell(BtlGetStartCell(0)), std::make_pair(c.col, c.row)) << "type " << c.type;
  }
}

TEST_F(Placement, TheStagesDocumentedEnemies) {
  Battle(kBtlModeStory, 14, 3);
  ASSERT_EQ(BtlStageGetEnemy(0, kEnemyCount), 1);
  EXPECT_EQ(BtlStageGetEnemy(1, kEnemyChara), 30) << "the boss of the hero's colour";
  EXPECT_EQ(Cell(BtlGetStartCell(1)), std::make_pair(7, 4));
  // Must follow the start cell query above, which is what writes slot 1's character into the
  // setup.
  EXPECT_EQ(BtlSetupGetChara(1), 30) << "the cell query stores the character";

  Battle(kBtlModeStory, 2, 0);
  // Each row is character, column, row, for slots 1 to 7, hence the a - 1 below.
  const int expected[7][3] = {{12, 5, 3}, {14, 9, 3}, {13, 6, 9}, {15, 11, 9}, {12, 13, 5}, {13, 17, 7}, {13, 21, 7}};
  ASSERT_EQ(BtlStageGetEnemy(0, kEnemyCount), 7);
  for (int a = 1; a <= 7; ++a) {
    EXPECT_EQ(BtlStageGetEnemy(a, kEnemyChara), expected[a - 1][0]) << "slot " << a;
    EXPECT_EQ(Cell(BtlStageGetEnemy(a, kEnemyCell)), std::make_pair(expected[a - 1][1], expected[a - 1][2]));
  }
  EXPECT_EQ(BtlStageGetEnemy(8, kEnemyCell), 0) << "past the count";

  Battle(kBtlModeVersus, 25, 0);
  EXPECT_EQ(BtlStageGetEnemy(0, kEnemyCount), 0) << "versus stages have none";
}

TEST_F(Placement, ChallengesTakeTheFirstRowExceptTheCharacterChallenge) {
  Battle(kBtlModeChallenge, 14, 8);
  EXPECT_EQ(BtlStageGetEnemy(1, kEnemyChara), 30);
  Battle(kBtlModeStory, 14, 8);
  EXPECT_EQ(BtlStageGetEnemy(1, kEnemyChara), 30) << "the custom form takes its hero's row";
  Battle(kBtlModeChallenge, 38, 8);
  EXPECT_EQ(BtlStageGetEnemy(1, kEnemyChara), 27);
}

// Every enemy of every single-player stage and hero stands on a walkable cell of the stage's
// layout, apart from the others and from player 0.
TEST_F(Placement, EveryEnemyStandsOnAFreeCellOfItsStage) {
  std::vector<int> types;
  for (int t = 0; t <= 20; ++t) types.push_back(t);
  types.push_back(37);
  types.push_back(38);
  for (int type : types)
    for (int hero = 0; hero < 5; ++hero) {
      Battle(type >= 15 && type <= 20 ? kBtlModeChallenge : kBtlModeStory, type, hero);
      const StageCellLayout& layout = FieldMapLayout(type);
      // Seeded with player 0's cell, so the insert below fails for an enemy on the player as well
      // as for two enemies on one cell.
      std::set<int> taken = {BtlGetStartCell(0)};
      const int count = BtlStageGetEnemy(0, kEnemyCount);
      EXPECT_GT(count, 0) << "type " << type;
      for (int a = 1; a <= count; ++a) {
        const int cell = BtlStageGetEnemy(a, kEnemyCell);
        const int col = BtlCellCol(cell), row = BtlCellRow(cell);
        // Stops the test when a cell is on or outside the border, because the next check uses it
        // to index the layout's codes.
        ASSERT_TRUE(col > 0 && col < layout.width - 1 && row > 0 && row < layout.height - 1)
            << "type " << type << " hero " << hero << " slot " << a;
        // The codes lie row by row: on a width of 15, column 5 of row 3 is code 3 * 15 + 5 = 50.
        EXPECT_EQ(FieldMapFlagsOfCode(layout.codes[row * layout.width + col]) & CELL_HARD, 0u)
            << "type " << type << " hero " << hero << " slot " << a << " at " << col << ", " << row;
        EXPECT_TRUE(taken.insert(cell).second) << "type " << type << " hero " << hero << " slot " << a;
        EXPECT_GE(BtlStageGetEnemy(a, kEnemyChara), 10) << "type " << type;
      }
    }
}

TEST(CharaModels, NamesByCharacter) {
  EXPECT_STREQ(BtlCharaModelName(0), "man_rd_m");
  EXPECT_STREQ(BtlCharaModelName(9), "men_pin");
  EXPECT_STREQ(BtlCharaModelName(17), "enmhh_m");
  EXPECT_STREQ(BtlCharaModelName(24), "nise");
  EXPECT_STREQ(BtlCharaModelName(25), "men_ene_01");
  EXPECT_STREQ(BtlCharaModelName(28), "men_bos_bru");
  EXPECT_STREQ(BtlCharaModelName(40), "men_ene_01");
}
