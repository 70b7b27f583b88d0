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
const StageGimmickEntry kFakeEntries[4] = {{1, nullptr}, {1, nullptr}, {1, nullptr}, {1, nullptr}};

StageGimmickUnits FakeUnits() {
  StageGimmickUnits u{};
  u.objectInit = [](StageGimmickObject* obj, const StageDef*) { obj->attr = std::uint8_t(gFakes[obj->kind].attr); };
  u.objectHitTest = [](StageGimmickObject* obj, int col, int row) {
    const FakeGimmick& g = gFakes[obj->kind];
    return int((col == g.col && row == g.row) || (col == g.destCol && row == g.destRow));
  };
  u.event0 = [](StageGimmickObject* obj, int) {
    gEvents.push_back(obj->kind);
    BtlStageSetPushX(gPushX);
    BtlStageSetPushY(gPushY);
  };
  u.event1 = [](StageGimmickObject* obj, int) { gEvents.push_back(100 + obj->kind); };
  return u;
}

// The fakes in the definition's slots (at most four), their objects made and cells marked.
void InstallFakes(StageDef& def, std::vector<FakeGimmick> fakes) {
  gFakes = std::move(fakes);
  gEvents.clear();
  gPushX = gPushY = 0;
  def.units = FakeUnits();
  def.gimmicks = kFakeEntries;
  def.gimmickCount = std::uint8_t(gFakes.size());
  BtlStageInitGimmicks();
  for (const FakeGimmick& g : gFakes) FieldMapSetAttr(unsigned(g.col), unsigned(g.row), CELL_GIMMICK);
}

}  // namespace
