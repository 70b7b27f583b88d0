// The units as the battle calls them: each family's callbacks, with the trace of what the objects
// do around them (the stage's objects, every change of an object's state or attr by frame pass,
// and whether the release left the field map's gimmick bits as the set-up found them).
#include <vector>

#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"
#include "platform/kernel/log.h"

namespace gimmick {
namespace {

// The cell bits the units own.
constexpr std::uint32_t kUnitBits = CELL_GIMMICK | kSolid | kKeepClear;

struct Trace {
  int step = 0;  // frame passes since the set-up
  std::vector<std::uint32_t> cells;
  std::uint8_t seen[kGimmickPoolSize][2];  // state and attr last traced, by pool index
};
Trace gTrace;

const StageGimmickUnits& Family() { return FamilyUnits(BtlStageGetType()); }

std::vector<std::uint32_t> UnitCells() {
  std::vector<std::uint32_t> cells;
  for (int r = 0; r < BtlGetMapHeight(); ++r)
    for (int c = 0; c < BtlGetMapWidth(); ++c) cells.push_back(FieldMapGetAttr(unsigned(c), unsigned(r)) & kUnitBits);
  return cells;
}

void Remember(GimmickObj* obj) {
  gTrace.seen[obj->poolIndex][0] = obj->state;
  gTrace.seen[obj->poolIndex][1] = obj->attr;
}

// The family's set-up may mark fixed cells for the whole battle: the cells are taken after it.
void Setup(const StageDef* def) {
  ReleaseDrawing();
  if (Family().gimmickSetup) Family().gimmickSetup(def);
  gTrace.step = 0;
  gTrace.cells = UnitCells();
}

void Create(GimmickObj* obj, const StageDef* def) {
  Family().gimmickCreate(obj, def);
  if (obj->poolIndex < kGimmickPoolSize) Remember(obj);
}

void Frame(GimmickObj* obj) {
  ObjPool* pool = BtlStageGetGimmickPool();
  if (pool->First() == obj && ++gTrace.step == 1) {
    int objects = 0;
    ForEachObject([&](GimmickObj*) { ++objects; });
    platform::logf("krakel: gimmick type %d family %d objects %d", BtlStageGetType(), BtlStageGetGimmickFamily(),
                   objects);
  }
  if (Family().gimmickFrame) Family().gimmickFrame(obj);
  if (obj->poolIndex >= kGimmickPoolSize) return;
  if (gTrace.seen[obj->poolIndex][0] == obj->state && gTrace.seen[obj->poolIndex][1] == obj->attr) return;
  Remember(obj);
  platform::logf("krakel: gimmick step %d pool %d state %d attr %d", gTrace.step, obj->poolIndex, obj->state, obj->attr);
}

// The last object's release ends the pass: the objects' nodes, lights and emitters go with it.
void Release(GimmickObj* obj) {
  Family().gimmickRelease(obj);
  if (BtlStageGetGimmickPool()->Next(obj)) return;
  ReleaseDrawing();
  const std::vector<std::uint32_t> now = UnitCells();
  for (std::size_t i = 0; i < now.size() && i < gTrace.cells.size(); ++i) {
    if (now[i] == gTrace.cells[i]) continue;
    platform::logf("krakel: gimmick field map differs at %d, %d: 0x%x, was 0x%x", int(i) % BtlGetMapWidth(),
                   int(i) / BtlGetMapWidth(), now[i], gTrace.cells[i]);
    return;
  }
  platform::logf("krakel: gimmick field map restored");
}

}  // namespace

StageGimmickUnits Traced(const StageGimmickUnits& family) {
  StageGimmickUnits units = family;
  units.gimmickSetup = Setup;
  units.gimmickCreate = Create;
  units.gimmickFrame = Frame;
  units.gimmickRelease = Release;
  return units;
}

}  // namespace gimmick
