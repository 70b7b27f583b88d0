// Breaking floor panels and blast tops. A panel cracks under one explosion, breaks into a hole
// under a second and mends step by step when left alone; a top answers an explosion on its centre
// with a ring blast of its own.
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kPanel = 0, kTop = 1 };
enum { kWhole = 1, kCracked = 2, kBroken = 3 };
// Parameter bytes: 4..5 counter (frames), 6 column, 7 row.
constexpr int kCounter = 4, kCol = 6, kRow = 7;
constexpr int kMendAfter = 300;  // frames a cracked panel or a hole waits, plus the frame it mends
constexpr int kRingPower = 8, kRingKind = 8;

// Record 3 keeps soft blocks off its panels; records 16 and 24 let them lie there.
std::uint32_t PanelBits() { return BtlStageGetType() == 3 ? kGimmickKeepClear : CELL_GIMMICK; }

unsigned Col(GimmickObj* o) { return Byte(o, kCol); }
unsigned Row(GimmickObj* o) { return Byte(o, kRow); }

enum { kWholeModel = 0, kCrackedModel = 1, kTopModel = 2 };
constexpr float kSpinSeconds = 1.2f;

void Setup(const StageDef*) {
  LoadBase(kWholeModel, kGimmickPanelWhole);
  LoadBase(kCrackedModel, kGimmickPanelCracked);
  LoadBase(kTopModel, kGimmickTop);
}

void Place(GimmickObj* obj) { BtlStageSetGimmickModelPos(obj->poolIndex, int(Col(obj)), int(Row(obj)), 0); }

// The panel's node takes another look, taken out of the world and put back.
void Look(GimmickObj* obj, int base) {
  AssignModel(obj->poolIndex, base);
  ShowModel(obj->poolIndex, false);
  ShowModel(obj->poolIndex, true);
  Place(obj);
}

void Create(GimmickObj* obj, const StageDef*) {
  SetState(obj, kWhole);
  if (Kind(obj) == kTop) MarkCross(int(Col(obj)), int(Row(obj)), kGimmickKeepClear, kGimmickKeepClear);
  else FieldMapSetAttr(Col(obj), Row(obj), PanelBits());
  MakeModel(obj->poolIndex, Kind(obj) == kTop ? kTopModel : kWholeModel);
  Place(obj);
}

void Release(GimmickObj* obj) {
  if (Kind(obj) == kTop) ClearCross(int(Col(obj)), int(Row(obj)), kGimmickKeepClear, kGimmickKeepClear);
  else if (State(obj) != 0) FieldMapClearAttr(Col(obj), Row(obj), PanelBits() | (State(obj) == kBroken ? kSolid : 0));
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return unsigned(col) == Col(obj) && unsigned(row) == Row(obj); }

// A bomb exploded on the object's cell.
void Exploded(GimmickObj* obj, int) {
  if (Kind(obj) == kTop) {
    PlayModel(obj->poolIndex, false, 0, kSpinSeconds);
    BtlFireEntry(int(Col(obj)), int(Row(obj)), kRingPower, kRingKind, -1, 0, 0);
    return;
  }
  if (State(obj) == kBroken) return;
  Set16(obj, kCounter, 0);
  if (State(obj) == kWhole) {
    SetState(obj, kCracked);
    Look(obj, kCrackedModel);
    return;
  }
  // The panel breaks: the hole shows no panel.
  SetState(obj, kBroken);
  FieldMapSetAttr(Col(obj), Row(obj), kSolid);
  ShowModel(obj->poolIndex, false);
}

// The panel mends one step.
void Mend(GimmickObj* obj, int) {
  if (Kind(obj) != kPanel || (State(obj) != kCracked && State(obj) != kBroken)) return;
  Set16(obj, kCounter, 0);
  if (State(obj) == kCracked) {
    SetState(obj, kWhole);
    Look(obj, kWholeModel);
    return;
  }
  // The hole closes into a cracked panel (the node kept the cracked look).
  SetState(obj, kCracked);
  FieldMapClearAttr(Col(obj), Row(obj), kSolid);
  ShowModel(obj->poolIndex, true);
}

void Frame(GimmickObj* obj) {
  if (Kind(obj) != kPanel || (State(obj) != kCracked && State(obj) != kBroken)) return;
  if (Get16(obj, kCounter) >= kMendAfter) BtlStageCallGimmick(1, obj->poolIndex);
  else Set16(obj, kCounter, Get16(obj, kCounter) + 1);
}

Table Layout(int record) {
  Table t;
  const auto add = [&](int kind, int c, int r) {
    t.Add(kind, {0, kWhole, std::uint8_t(kind), 0, 0, 0, std::uint8_t(c), std::uint8_t(r)});
  };
  if (record == 24) {
    for (auto [c, r] : {std::pair{5, 7}, {11, 5}}) add(kTop, c, r);
    for (auto [c, r] : {std::pair{1, 6}, {2, 3}, {6, 9}, {7, 4}, {8, 1}, {9, 8}, {13, 4}}) add(kPanel, c, r);
    return t;
  }
  for (auto [c, r] : {std::pair{1, 7}, {3, 3}, {6, 5}, {7, 2}, {9, 7}, {11, 9}, {13, 1}, {15, 3}, {16, 5}, {19, 7},
                      {20, 1}, {21, 8}, {23, 2}})
    add(kPanel, c, r);
  for (auto [c, r] : {std::pair{5, 7}, {9, 3}, {15, 7}, {21, 3}}) add(kTop, c, r);
  return t;
}

}  // namespace

const StageGimmickUnits kPanelUnits = {Setup, Create, Release, Frame, Hit, Exploded, Mend, nullptr};

const GimmickEntry* PanelTable(int record) {
  static Table wide = Layout(3), small = Layout(24);
  return (record == 24 ? small : wide).Entries();
}

}  // namespace gimmick
