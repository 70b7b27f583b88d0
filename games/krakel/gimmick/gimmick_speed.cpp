// Speed panels: a level panel shows a running speed 1..5 that a character stepping on takes; it
// rolls a new level every 301 frames, and on some stages right after each use. Stop panels stun.
#include <utility>

#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kFromTable = 1, kRunning = 2 };
// Parameter bytes: 4..5 counter (frames), 6 column, 7 row.
constexpr int kCounter = 4, kCol = 6, kRow = 7;
constexpr int kLevelFrames = 300;  // counter limit: a level lasts one frame more
constexpr int kStop = 0;

bool SmallStage() { return BtlStageGetType() == 26; }
// Record 26: kind 0 full roll, 1 fast roll, 2 stop; the others: kind 0 full roll, 1 stop.
bool Rolling(const GimmickObj* obj) { return Kind(obj) < (SmallStage() ? 2 : 1); }
bool FastRoll(const GimmickObj* obj) { return SmallStage() && Kind(obj) == 1; }

unsigned Col(GimmickObj* o) { return Byte(o, kCol); }
unsigned Row(GimmickObj* o) { return Byte(o, kRow); }

// Full roll: 1..5 in fifths; fast roll: 3..5 in thirds.
int Roll(const GimmickObj* obj) {
  if (FastRoll(obj)) return 3 + Rand(60) / 20;
  return 1 + Rand(100) / 20;
}

// The panel shows the base model of its level.
void Show(GimmickObj* obj) {
  ShowModel(obj->poolIndex, false);
  AssignModel(obj->poolIndex, obj->attr);
  ShowModel(obj->poolIndex, true);
  BtlStageSetGimmickModelPos(obj->poolIndex, int(Col(obj)), int(Row(obj)), 0);
}

void NewLevel(GimmickObj* obj) {
  Set16(obj, kCounter, 0);
  const int level = Roll(obj);
  if (level == obj->attr) return;
  obj->attr = std::uint8_t(level);
  FieldMapSetAttr(Col(obj), Row(obj), CELL_GIMMICK);
  Show(obj);
}

void Setup(const StageDef*) {
  for (int k = 0; k < 6; ++k) LoadBase(k, kGimmickSpeed[k]);
}

void Create(GimmickObj* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kRunning);
  obj->attr = std::uint8_t(Rolling(obj) ? Roll(obj) : kStop);
  Set16(obj, kCounter, 0);
  FieldMapSetAttr(Col(obj), Row(obj), CELL_GIMMICK);
  MakeModel(obj->poolIndex, obj->attr);
  BtlStageSetGimmickModelPos(obj->poolIndex, int(Col(obj)), int(Row(obj)), 0);
}

void Release(GimmickObj* obj) {
  if (State(obj) != 0) FieldMapClearAttr(Col(obj), Row(obj), CELL_GIMMICK);
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return unsigned(col) == Col(obj) && unsigned(row) == Row(obj); }

void Frame(GimmickObj* obj) {
  if (!Rolling(obj) || State(obj) != kRunning) return;
  if (Get16(obj, kCounter) >= kLevelFrames) NewLevel(obj);
  else Set16(obj, kCounter, Get16(obj, kCounter) + 1);
}

// A character used the panel: the big stages roll at once, the small one only counts a frame.
void Used(GimmickObj* obj, int) {
  if (SmallStage()) Frame(obj);
  else if (Rolling(obj) && State(obj) == kRunning) NewLevel(obj);
}

Table Layout(std::initializer_list<std::initializer_list<std::pair<int, int>>> kinds) {
  Table t;
  int kind = 0;
  for (const auto& cells : kinds) {
    for (auto [c, r] : cells) t.Add(kind, {0, kFromTable, 0, 0, 0, 0, std::uint8_t(c), std::uint8_t(r)});
    ++kind;
  }
  return t;
}

}  // namespace

const StageGimmickUnits kSpeedUnits = {Setup, Create, Release, Frame, Hit, Used, nullptr, nullptr};

const GimmickEntry* SpeedTable(int record) {
  static Table big = Layout({{{3, 7}, {7, 5}, {11, 2}, {9, 12}, {13, 9}, {17, 7}}, {{7, 9}, {13, 5}}});
  static Table small = Layout({{{3, 5}, {7, 3}, {7, 7}, {11, 5}}, {{5, 9}, {9, 1}}, {{6, 1}, {8, 9}}});
  return (record == 26 ? small : big).Entries();
}

}  // namespace gimmick
