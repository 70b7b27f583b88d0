// Wind fans: the stage alternates a calm of 451 frames with a wind of 241 frames that blows left
// or right at random and pushes characters and moving bombs; the windward fans spin.
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kController = 0, kFan = 1, kLeafRow = 2, kDustRow = 3 };
enum { kStill = 1, kSpinning = 2, kBlowing = 2, kWaiting = 3 };
// Parameter bytes: controller 4..5 phase counter (frames); fan 4 column, 5 row.
constexpr int kCounter = 4, kCol = 4, kRow = 5;
constexpr int kCalmFrames = 450, kWindFrames = 240;  // counter start values: one frame more each
constexpr int kPush = 256;                           // 1/4096 cell a frame

int gWind = 0;  // the controller's wind: 0 calm, +1 towards higher columns, -1 lower

int Wind(const StageGimmickObject* obj) { return std::int8_t(obj->attr); }

void Create(StageGimmickObject* obj, const StageDef*) {
  SetState(obj, Kind(obj) == kLeafRow || Kind(obj) == kDustRow ? kWaiting : kStill);
  switch (Kind(obj)) {
    case kController:
      gWind = 0;
      obj->attr = 0;
      Set16(obj, kCounter, kCalmFrames);
      BtlStageSetPushX(0);
      BtlStageSetPushY(0);
      break;
    case kFan: FieldMapSetAttr(Byte(obj, kCol), Byte(obj, kRow), CELL_GIMMICK); break;
    default: obj->attr = 0;
  }
}

void Release(StageGimmickObject* obj) {
  if (State(obj) != 0 && Kind(obj) == kController) {
    BtlStageSetPushX(0);
    BtlStageSetPushY(0);
  }
  if (State(obj) != 0 && Kind(obj) == kFan) FieldMapClearAttr(Byte(obj, kCol), Byte(obj, kRow), CELL_GIMMICK);
  SetState(obj, 0);
}

// A phase ends: a calm follows a wind; a wind of a fresh direction follows a calm.
void NextPhase(StageGimmickObject* obj) {
  if (obj->attr != 0) {
    Set16(obj, kCounter, kCalmFrames);
    obj->attr = 0;
  } else {
    obj->attr = std::uint8_t(Rand(100) >= 50 ? 1 : -1);
    Set16(obj, kCounter, kWindFrames);
  }
  gWind = Wind(obj);
  BtlStageSetPushX(gWind * kPush);
  BtlStageSetPushY(0);
}

void Frame(StageGimmickObject* obj) {
  if (Kind(obj) == kController) {
    const int counter = Get16(obj, kCounter);
    if (counter > 0) Set16(obj, kCounter, counter - 1);
    else NextPhase(obj);
  } else if (Kind(obj) == kFan) {
    // The fans on the windward side spin while the wind blows from them.
    if (State(obj) == kStill && gWind == Wind(obj)) SetState(obj, kSpinning);
    else if (State(obj) == kSpinning && gWind != Wind(obj)) SetState(obj, kStill);
  }
}

Table Layout(int width, int height) {
  Table t;
  t.Add(kController, {0, kStill, 0, 0, 0, 0});
  for (int col : {0, width - 1})
    for (int row = 1; row < height - 1; row += 2)
      t.Add(kFan, {0, kStill, std::uint8_t(col == 0 ? 1 : -1), 0, std::uint8_t(col), std::uint8_t(row)});
  for (int kind : {kLeafRow, kDustRow})
    for (int row = 1; row < height - 1; row += 2) t.Add(kind, {0, kStill, 0, 0, 255, 0, std::uint8_t(row)});
  return t;
}

}  // namespace

const StageGimmickUnits kFanUnits = {nullptr, Create, Release, Frame, nullptr, nullptr, nullptr, nullptr};

const StageGimmickEntry* FanTable(int record) {
  static Table big = Layout(21, 15), small = Layout(15, 11);
  return (record == 30 ? small : big).Entries();
}

}  // namespace gimmick
