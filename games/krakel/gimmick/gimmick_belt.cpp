// Belts and switched conveyors: a belt cell answers the battle core's event 0 with the push of its
// belt type; a conveyor switch reverses the belt types of its group when a character steps on it.
#include <functional>

#include "engine/graphics/v3dmodel.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kFromTable = 1, kRunning = 2 };
enum { kSwitch = 0, kBeltCell = 1 };
constexpr int kSwitchType = 16;    // the attr of a conveyor switch
constexpr int kPush = 256;         // 1/4096 cell a frame
constexpr int kSwitchPopUp = 28;

// Push X and Y of belt types 0..15; 16 and above push nothing.
constexpr int kTypePush[16][2] = {
    {0, kPush},      {-kPush, 0},      {0, -kPush},     {kPush, 0},       {-kPush, kPush}, {-kPush, -kPush},
    {kPush, -kPush}, {kPush, kPush},   {kPush, kPush},  {-kPush, kPush},  {-kPush, -kPush}, {kPush, -kPush},
    {0, kPush},      {-kPush, 0},      {0, -kPush},     {kPush, 0}};

// Cell bytes: belts 4 column, 5 row; conveyors 4 group, 5 column, 6 row; switches 4 lamp flag,
// 5 direction flag, 6 column, 7 row.
bool Conveyor() { return BtlStageGetGimmickFamily() == 11; }
int Col(GimmickObj* o) { return Byte(o, !Conveyor() ? 4 : Kind(o) == kSwitch ? 6 : 5); }
int Row(GimmickObj* o) { return Byte(o, !Conveyor() ? 5 : Kind(o) == kSwitch ? 7 : 6); }

void CreateCell(GimmickObj* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kRunning);
  FieldMapSetAttr(unsigned(Col(obj)), unsigned(Row(obj)), CELL_GIMMICK);
}

void ReleaseCell(GimmickObj* obj) {
  if (State(obj) == 0) return;
  const bool sw = Conveyor() && Kind(obj) == kSwitch;
  FieldMapClearAttr(unsigned(Col(obj)), unsigned(Row(obj)), sw ? kGimmickKeepClear : CELL_GIMMICK);
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return col == Col(obj) && row == Row(obj); }

void Push(GimmickObj* obj, int) {
  if (State(obj) != kRunning) return;
  int x, y;
  BeltPush(obj->attr, &x, &y);
  BtlStageSetPushX(x);
  BtlStageSetPushY(y);
}

// ---- Conveyors -----------------------------------------------------------------------------------

int gDirection = 0;  // record 32: the direction all four switches share

enum { kSwitchModel = 0, kBaseModel = 1, kDisplayModel = 2 };
constexpr int kSharedDisplay = 0;  // record 32's one display, on the field's centre
constexpr int kDisplayCol = 7, kDisplayRow = 5;

bool Shared() { return BtlStageGetType() == 32; }
// The switch's own node: record 11 keeps three nodes a switch (switch, base, display), record 32
// two after the shared display.
int SwitchNode(const GimmickObj* sw) { return Shared() ? 2 * sw->poolIndex + 1 : 3 * sw->poolIndex; }

void SetupConveyor(const StageDef*) {
  LoadBase(kSwitchModel, kGimmickSwitch);
  LoadBase(kBaseModel, kGimmickSwitchBase);
  LoadBase(kDisplayModel, Shared() ? kGimmickConveyorSmall : kGimmickConveyorWide);
  // The base, the display and the soft blocks are lit as the stage; the switch gets its lamp.
  auto* stage = BtlStageGetModel(1);
  for (int k : {kBaseModel, kDisplayModel})
    if (Base(k) && stage) Base(k)->SetLight(stage->GetLight());
  LightSoftBlocksAsStage();
}

// The display runs round and round, backwards or forwards.
void RunDisplay(int node, bool backwards) {
  const float length = ModelLength(node);
  PlayModel(node, true, backwards ? length : 0, backwards ? 0 : length);
}

// The lamp flips: red when its flag is 0, blue when 1.
void Lamp(GimmickObj* sw) {
  static const float kRed[4] = {1, 0, 0, 1}, kBlue[4] = {0, 0, 1, 1};
  Byte(sw, 4) ^= 1;
  SetModelColour(SwitchNode(sw), Byte(sw, 4) ? kBlue : kRed);
}

void MakeSwitchModels(GimmickObj* sw) {
  const int node = SwitchNode(sw);
  for (int k : {kSwitchModel, kBaseModel}) {
    MakeModel(node + k, k);
    BtlStageSetGimmickModelPos(node + k, Col(sw), Row(sw), 0);
  }
  if (!Shared()) {
    MakeModel(node + kDisplayModel, kDisplayModel);
    BtlStageSetGimmickModelPos(node + kDisplayModel, Col(sw) + (sw->poolIndex == 0 ? -1 : 1), Row(sw), 0);
    RunDisplay(node + kDisplayModel, Byte(sw, 5) == 1);
  } else if (sw->poolIndex == 0) {
    MakeModel(kSharedDisplay, kDisplayModel);
    BtlStageSetGimmickModelPos(kSharedDisplay, kDisplayCol, kDisplayRow, 0);
    RunDisplay(kSharedDisplay, Byte(sw, 5) != 1);
  }
}

void CreateConveyor(GimmickObj* obj, const StageDef* def) {
  if (Kind(obj) != kSwitch) return CreateCell(obj, def);
  obj->attr = kSwitchType;
  Byte(obj, 4) = 1;
  SetState(obj, kFromTable);
  FieldMapSetAttr(unsigned(Col(obj)), unsigned(Row(obj)), kGimmickKeepClear);
  MakeSwitchModels(obj);
  Lamp(obj);  // the lamp starts red
  if (Shared() && obj->poolIndex == 0) gDirection = Byte(obj, 5);
}

int Swap(int type, std::initializer_list<std::pair<int, int>> pairs) {
  for (auto [a, b] : pairs) {
    if (type == a) return b;
    if (type == b) return a;
  }
  return type;
}

// Every running belt cell takes the type `turn` gives it by its group.
void TurnBelts(const std::function<int(int group, int type)>& turn) {
  ForEachObject([&](GimmickObj* o) {
    if (Kind(o) == kBeltCell && State(o) == kRunning) o->attr = std::uint8_t(turn(Byte(o, 4), o->attr));
  });
}

// Record 11: each switch reverses its own loop.
void SwitchLoop(GimmickObj* sw) {
  if (auto message = BtlCtrlGetHooks().message) message(kSwitchPopUp, Col(sw), Row(sw));
  Byte(sw, 5) ^= 1;
  RunDisplay(SwitchNode(sw) + kDisplayModel, Byte(sw, 5) == 1);
  TurnBelts([&](int group, int type) {
    return group == sw->poolIndex ? Swap(type, {{0, 2}, {1, 3}, {4, 11}, {5, 8}, {6, 9}, {7, 10}}) : type;
  });
}

// Record 32: the switches keep their own flags; the conveyors turn when a flag leaves the shared
// direction.
void SwitchShared(GimmickObj* sw) {
  Byte(sw, 5) ^= 1;
  if (Byte(sw, 5) == gDirection) return;
  RunDisplay(kSharedDisplay, Byte(sw, 5) == 0);
  TurnBelts([](int group, int type) {
    if (group == 0) return Swap(type, {{0, 2}, {1, 3}});
    if (group == 1) return Swap(type, {{1, 6}, {3, 10}});
    return Swap(type, {{1, 8}, {3, 4}});
  });
  gDirection = Byte(sw, 5);
}

void StepOnSwitch(GimmickObj* obj, int) {
  if (Kind(obj) != kSwitch) return;
  Lamp(obj);
  PlayModel(SwitchNode(obj), false, 0, ModelLength(SwitchNode(obj)));
  if (Shared()) SwitchShared(obj);
  else SwitchLoop(obj);
}

// ---- Layouts ------------------------------------------------------------------------------------

using AddCell = std::function<void(int col, int row, int type)>;

// The cells from (c0, r0) to (c1, r1) along a row or a column, inclusive, all of one type.
void Run(const AddCell& add, int c0, int r0, int c1, int r1, int type) {
  const int dc = c1 > c0 ? 1 : c1 < c0 ? -1 : 0, dr = r1 > r0 ? 1 : r1 < r0 ? -1 : 0;
  for (int c = c0, r = r0;; c += dc, r += dr) {
    add(c, r, type);
    if (c == c1 && r == r1) break;
  }
}

// A closed loop round the rectangle (c0, r0)-(c1, r1), clockwise from its top-left corner with
// the corner types given from there.
void Loop(const AddCell& add, int c0, int r0, int c1, int r1, const int corner[4]) {
  add(c0, r0, corner[0]);
  Run(add, c0 + 1, r0, c1 - 1, r0, 3);
  add(c1, r0, corner[1]);
  Run(add, c1, r0 + 1, c1, r1 - 1, 0);
  add(c1, r1, corner[2]);
  Run(add, c1 - 1, r1, c0 + 1, r1, 1);
  add(c0, r1, corner[3]);
  Run(add, c0, r1 - 1, c0, r0 + 1, 2);
}

Table BeltLayout(int record) {
  Table t;
  const AddCell add = [&](int c, int r, int type) {
    t.Add(kBeltCell, {0, kFromTable, std::uint8_t(type), 0, std::uint8_t(c), std::uint8_t(r)});
  };
  static const int kCorners[4] = {6, 7, 4, 5};
  if (record == 23) {
    Loop(add, 3, 3, 11, 7, kCorners);
    return t;
  }
  Run(add, 3, 2, 3, 6, 0);
  add(3, 7, 8);
  Run(add, 4, 7, 8, 7, 3);
  add(9, 7, 15);
  Loop(add, 11, 3, 15, 7, kCorners);
  Run(add, 23, 8, 23, 4, 2);
  add(23, 3, 10);
  Run(add, 22, 3, 18, 3, 1);
  add(17, 3, 13);
  return t;
}

Table ConveyorLayout(int record) {
  Table t;
  const auto sw = [&](int c, int r, int flag) {
    t.Add(kSwitch, {0, kFromTable, kSwitchType, 0, 1, std::uint8_t(flag), std::uint8_t(c), std::uint8_t(r)});
  };
  int group = 0;
  const AddCell add = [&](int c, int r, int type) {
    t.Add(kBeltCell, {0, kFromTable, std::uint8_t(type), 0, std::uint8_t(group), std::uint8_t(c), std::uint8_t(r)});
  };
  if (record == 11) {
    sw(7, 7, 1);
    sw(13, 7, 0);
    static const int kLoop0[4] = {6, 7, 4, 5};
    Loop(add, 3, 3, 9, 11, kLoop0);
    group = 1;
    // The second loop runs the other way round: down its left side, up its right.
    add(11, 3, 9);
    Run(add, 11, 4, 11, 10, 0);
    add(11, 11, 8);
    Run(add, 12, 11, 16, 11, 3);
    add(17, 11, 11);
    Run(add, 17, 10, 17, 4, 2);
    add(17, 3, 10);
    Run(add, 16, 3, 12, 3, 1);
    return t;
  }
  for (auto [c, r] : {std::pair{7, 2}, {7, 8}, {1, 5}, {13, 5}}) sw(c, r, 1);
  for (int c = 0; c <= 14; ++c) {
    group = c == 3 || c == 11 ? 1 : 0;
    add(c, 3, c == 3 ? 6 : 3);
  }
  for (int c = 0; c <= 14; ++c) {
    group = c == 3 || c == 11 ? 2 : 0;
    add(c, 7, c == 11 ? 4 : 1);
  }
  group = 0;
  Run(add, 3, 4, 3, 6, 2);
  Run(add, 11, 4, 11, 6, 0);
  return t;
}

}  // namespace

void BeltPush(int type, int* x, int* y) {
  *x = type >= 0 && type < 16 ? kTypePush[type][0] : 0;
  *y = type >= 0 && type < 16 ? kTypePush[type][1] : 0;
}

const StageGimmickUnits kBeltUnits = {nullptr, CreateCell, ReleaseCell, nullptr, Hit, Push, nullptr, nullptr};
const StageGimmickUnits kConveyorUnits = {SetupConveyor, CreateConveyor, ReleaseCell, nullptr,
                                          Hit,     Push,           StepOnSwitch, nullptr};

const GimmickEntry* BeltTable(int record) {
  static Table wide = BeltLayout(2), small = BeltLayout(23);
  return (record == 23 ? small : wide).Entries();
}

const GimmickEntry* ConveyorTable(int record) {
  static Table r11 = ConveyorLayout(11), r32 = ConveyorLayout(32);
  return (record == 32 ? r32 : r11).Entries();
}

}  // namespace gimmick
