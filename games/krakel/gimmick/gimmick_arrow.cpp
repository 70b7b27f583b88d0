// Bomb arrows and blast deflectors: the units only mark cells and answer for their own cell; the
// battle core turns bombs and blasts by the answering object's attr.
#include <utility>

#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

// Parameter bytes: 4 column, 5 row.
constexpr int kCol = 4, kRow = 5;
enum { kCross = 0, kCorner = 1 };
constexpr int kCrossAttr = 4;

unsigned Col(GimmickObj* o) { return Byte(o, kCol); }
unsigned Row(GimmickObj* o) { return Byte(o, kRow); }

int Hit(GimmickObj* obj, int col, int row) { return unsigned(col) == Col(obj) && unsigned(row) == Row(obj); }

void CreateArrow(GimmickObj* obj, const StageDef*) { FieldMapSetAttr(Col(obj), Row(obj), CELL_GIMMICK); }

void ReleaseArrow(GimmickObj* obj) {
  FieldMapClearAttr(Col(obj), Row(obj), CELL_GIMMICK);
  SetState(obj, 0);
}

// The two arm cells of a corner of each orientation, as (column, row) offsets.
constexpr int kCornerArms[4][2][2] = {{{0, 1}, {1, 0}}, {{-1, 0}, {0, 1}}, {{0, -1}, {-1, 0}}, {{1, 0}, {0, -1}}};

// A cross covers its cell and the four neighbours, a corner its cell and two arms.
void ForDeflectorCells(GimmickObj* obj, void (*mark)(unsigned, unsigned, std::uint32_t)) {
  const unsigned c = Col(obj), r = Row(obj);
  if (Kind(obj) == kCross) {
    mark(c, r, kGimmickKeepClear);
    for (auto [dc, dr] : {std::pair{0, 1}, {-1, 0}, {0, -1}, {1, 0}}) mark(c + unsigned(dc), r + unsigned(dr), kGimmickKeepClear);
    return;
  }
  mark(c, r, kGimmickKeepClear);
  for (const auto& arm : kCornerArms[obj->attr & 3]) mark(c + unsigned(arm[0]), r + unsigned(arm[1]), kGimmickKeepClear);
}

void SetupDeflector(const StageDef*) {
  LoadBase(kCross, kGimmickCross);
  LoadBase(kCorner, kGimmickCorner);
}

// A corner's model is turned by its orientation: unturned its arms point down and right.
void CreateDeflector(GimmickObj* obj, const StageDef*) {
  SetState(obj, 1);
  ForDeflectorCells(obj, FieldMapSetAttr);
  MakeModel(obj->poolIndex, Kind(obj) == kCross ? kCross : kCorner);
  BtlStageSetGimmickModelPos(obj->poolIndex, int(Col(obj)), int(Row(obj)), Kind(obj) == kCross ? 0 : obj->attr & 3);
}

void ReleaseDeflector(GimmickObj* obj) {
  if (State(obj) != 0) ForDeflectorCells(obj, FieldMapClearAttr);
  SetState(obj, 0);
}

struct Placed {
  int kind, col, row, attr;
};

Table Layout(std::initializer_list<Placed> objects) {
  Table t;
  for (const Placed& p : objects)
    t.Add(p.kind, {0, 1, std::uint8_t(p.attr), 0, std::uint8_t(p.col), std::uint8_t(p.row)});
  return t;
}

}  // namespace

const StageGimmickUnits kArrowUnits = {nullptr, CreateArrow, ReleaseArrow, nullptr, Hit, nullptr, nullptr, nullptr};
const StageGimmickUnits kDeflectUnits = {SetupDeflector, CreateDeflector, ReleaseDeflector, nullptr,
                                         Hit,     nullptr,         nullptr,          nullptr};

const GimmickEntry* ArrowTable(int record) {
  static Table wide = Layout({{0, 1, 1, 3}, {0, 1, 9, 2}, {0, 3, 5, 3}, {0, 9, 5, 0}, {0, 11, 1, 0}, {0, 11, 9, 1},
                              {0, 15, 1, 0}, {0, 15, 9, 3}, {0, 17, 5, 2}, {0, 23, 5, 1}, {0, 25, 1, 1}, {0, 25, 9, 2}});
  static Table small = Layout({{0, 1, 1, 0}, {0, 1, 9, 3}, {0, 5, 3, 3}, {0, 5, 7, 2}, {0, 9, 3, 0}, {0, 9, 7, 1},
                               {0, 13, 1, 1}, {0, 13, 9, 2}});
  return (record == 25 ? small : wide).Entries();
}

const GimmickEntry* DeflectTable(int record) {
  static Table big = Layout({{kCross, 5, 5, kCrossAttr}, {kCross, 11, 9, kCrossAttr}, {kCross, 13, 3, kCrossAttr},
                             {kCorner, 1, 1, 0}, {kCorner, 1, 13, 3}, {kCorner, 19, 1, 1}, {kCorner, 19, 13, 2},
                             {kCorner, 7, 11, 2}, {kCorner, 13, 11, 3}, {kCorner, 17, 7, 1}});
  static Table small = Layout({{kCross, 5, 3, kCrossAttr}, {kCross, 9, 7, kCrossAttr}, {kCorner, 1, 1, 0},
                               {kCorner, 1, 9, 3}, {kCorner, 13, 1, 1}, {kCorner, 13, 9, 2}});
  return (record == 29 ? small : big).Entries();
}

}  // namespace gimmick
