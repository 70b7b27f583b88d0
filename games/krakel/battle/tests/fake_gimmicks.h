// Fake gimmick units for the action-game tests: object n stands on gFakes[n]'s cell with its
// attribute; a warp object also answers for its destination. Event 0 sets the stage's push to
// (gPushX, gPushY); every event is recorded in gEvents. Each test file gets its own copies.
#pragma once

#include <vector>

#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"

namespace {

struct FakeGimmick {
  int col, row, attr;
  int destCol = -1, destRow = -1;
};
std::vector<FakeGimmick> gFakes;
std::vector<int> gEvents;  // event number * 100 + object index, in order
int gPushX = 0, gPushY = 0;
const GimmickEntry kFakeEntries[4] = {{1, nullptr}, {1, nullptr}, {1, nullptr}, {1, nullptr}};

StageGimmickUnits FakeUnits() {
  StageGimmickUnits u{};
  u.gimmickCreate = [](GimmickObj* obj, const StageDef*) { obj->attr = std::uint8_t(gFakes[obj->tableIndex].attr); };
  u.gimmickHit = [](GimmickObj* obj, int col, int row) {
    const FakeGimmick& g = gFakes[obj->tableIndex];
    return int((col == g.col && row == g.row) || (col == g.destCol && row == g.destRow));
  };
  u.gimmickEvent[0] = [](GimmickObj* obj, int) {
    gEvents.push_back(obj->tableIndex);
    BtlStageSetPushX(gPushX);
    BtlStageSetPushY(gPushY);
  };
  u.gimmickEvent[1] = [](GimmickObj* obj, int) { gEvents.push_back(100 + obj->tableIndex); };
  return u;
}

// The fakes in the definition's slots (at most four), their objects made and cells marked.
void InstallFakes(StageDef& def, std::vector<FakeGimmick> fakes) {
  gFakes = std::move(fakes);
  gEvents.clear();
  gPushX = gPushY = 0;
  def.units = FakeUnits();
  def.gimmickTable = kFakeEntries;
  def.gimmickCount = std::uint8_t(gFakes.size());
  BtlStageInitGimmicks();
  for (const FakeGimmick& g : gFakes) FieldMapSetAttr(unsigned(g.col), unsigned(g.row), CELL_GIMMICK);
}

}  // namespace
