// What every stage record's units keep to: objects in table order with pool index equal to table
// index, each hit test naming a cell, and a release that leaves the field map as it was.
#include <set>
#include <utility>
#include <vector>

#include "games/krakel/gimmick/tests/gimmick_fixture.h"

namespace {

// The hard blocks of the small pillar stage, which its set-up makes stop blasts for good.
const std::set<std::pair<int, int>> kSmallPillarBlocks = {{2, 2}, {2, 8},  {4, 4},  {4, 6},  {6, 2},  {6, 8},
                                                          {8, 2}, {8, 8}, {10, 4}, {10, 6}, {12, 2}, {12, 8}};

const int kRecords[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                        19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 37, 38};

std::vector<std::uint32_t> Snapshot() {
  std::vector<std::uint32_t> cells;
  for (int r = 0; r < BtlGetMapHeight(); ++r)
    for (int c = 0; c < BtlGetMapWidth(); ++c) cells.push_back(FieldMapGetAttr(unsigned(c), unsigned(r)));
  return cells;
}

class Contract : public GimmickStage, public ::testing::WithParamInterface<int> {};

// The cell an object answers for, searched over the whole field, ring included; false if none.
bool CellOf(const GimmickObj* obj, int* col, int* row) {
  for (*row = 0; *row < BtlGetMapHeight(); ++*row)
    for (*col = 0; *col < BtlGetMapWidth(); ++*col)
      if (BtlStageGetGimmickAt(*col, *row) == obj->tableIndex) return true;
  return false;
}

TEST_P(Contract, EveryEntryBecomesItsObjectAndTheQueryNamesItsInnerCell) {
  Begin(GetParam());
  ASSERT_GT(def.gimmickCount, 0);
  int live = 0;
  ForEachLive([&](GimmickObj* obj) {
    ++live;
    EXPECT_EQ(obj->poolIndex, obj->tableIndex);
    EXPECT_EQ(obj->entry, &def.gimmickTable[obj->tableIndex]);
    EXPECT_NE(obj->state, 0) << "object " << int(obj->poolIndex) << " was never created";
    int col = -1, row = -1, qcol = -1, qrow = -1;
    if (!def.units.gimmickHit || !CellOf(obj, &col, &row)) return;
    const bool inner = col > 0 && row > 0 && col < BtlGetMapWidth() - 1 && row < BtlGetMapHeight() - 1;
    EXPECT_EQ(BtlStageQueryGimmick(obj->poolIndex, &qcol, &qrow), inner ? 1 : 0) << col << ", " << row;
    if (inner) {
      EXPECT_EQ(std::pair(qcol, qrow), std::pair(col, row));
    }
  });
  EXPECT_EQ(live, def.gimmickCount);
}

TEST_P(Contract, ReleaseLeavesTheFieldMapAsItWas) {
  Open(GetParam());
  const std::vector<std::uint32_t> before = Snapshot();
  BtlStageInitGimmicks();
  // The lights of the dark and the boss stages are the only objects that mark no cell.
  const bool lights = def.gimmickFamily == 7 || def.gimmickFamily == 14;
  EXPECT_EQ(Snapshot() == before, lights) << "what the objects marked";
  BtlStageUpdateGimmicks();
  BtlStageReleaseGimmicks();
  const std::vector<std::uint32_t> after = Snapshot();
  for (std::size_t i = 0; i < before.size(); ++i) {
    const int col = int(i) % BtlGetMapWidth(), row = int(i) / BtlGetMapWidth();
    // The small pillar stage's fixed blocks stop blasts for the whole battle.
    const bool fixedBlock = GetParam() == 31 && kSmallPillarBlocks.count({col, row});
    EXPECT_EQ(after[i], before[i] | (fixedBlock ? CELL_NOFIRE : 0)) << "cell " << col << ", " << row;
  }
  ForEachLive([](GimmickObj* obj) { EXPECT_EQ(obj->state, 0); });
}

INSTANTIATE_TEST_SUITE_P(Records, Contract, ::testing::ValuesIn(kRecords));

TEST(ContractTables, RecordsWithoutUnitsHaveNoTableAndNoCallbacks) {
  for (int record : {0, 21, 35, 36}) {
    EXPECT_EQ(GimmickRecordTable(record), nullptr) << record;
    EXPECT_EQ(GimmickRecordUnits(record).gimmickCreate, nullptr) << record;
  }
}

// Parameter records are whole 24-byte blocks: the bytes past the largest family record (16 bytes)
// are zero, even after the last record of a table.
TEST(ContractTables, ParameterRecordsAreWholeBlocks) {
  for (int record : kRecords) {
    const StageDef* def = BtlStageDefGet(record);
    ASSERT_NE(def->gimmickTable, nullptr) << record;
    const std::uint8_t* last = def->gimmickTable[def->gimmickCount - 1].data;
    for (int i = 16; i < kGimmickDataBytes; ++i) EXPECT_EQ(last[i], 0) << record << " byte " << i;
  }
}

}  // namespace
