// Sinking pillars: groups of pillars lower and rise in turn. Walking and bombs are always barred
// on a pillar; a blast passes only while the pillar is fully down.
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"
#include "engine/graphics/v3dmodel.h"

namespace gimmick {
namespace {

enum { kRaised = 1, kLowering = 2, kLowered = 3, kRising = 4 };
// Parameter bytes: 4..5 phase counter (frames), 6..7 motion timer (frames), 8 column, 9 row.
constexpr int kCounter = 4, kTimer = 6, kCol = 8, kRow = 9;
constexpr int kRaisedFrames = 750, kLoweredFrames = 450, kMoveFrames = 30;  // counter/timer limits
constexpr std::uint32_t kPillar = 0x708000;
constexpr int kMoveSe = 20;

bool gSounding = false;  // a movement sound played and no pillar has finished moving since

unsigned Col(GimmickObj* o) { return Byte(o, kCol); }
unsigned Row(GimmickObj* o) { return Byte(o, kRow); }

// One sound for a whole group that starts moving together.
void MoveSound() {
  if (gSounding) return;
  BtlPlaySe(kMoveSe);
  gSounding = true;
}

constexpr float kDownAt = 1.0f;  // seconds: the motion's lowered pose
constexpr int kBigStagePriority = 3;

void Setup(const StageDef*) {
  LoadBase(0, kGimmickPillar);
  gSounding = false;
  if (BtlStageGetType() != 31) return;
  // The fixed blocks of the small stage stop blasts by themselves: in this family the hard-block
  // bit lets blasts through.
  for (auto [c, r] : {std::pair{2, 2}, {2, 8}, {4, 4}, {4, 6}, {6, 2}, {6, 8}, {8, 2}, {8, 8}, {10, 4}, {10, 6}, {12, 2},
                      {12, 8}})
    FieldMapSetAttr(unsigned(c), unsigned(r), CELL_NOFIRE);
}

void Create(GimmickObj* obj, const StageDef*) {
  SetState(obj, kRaised);
  obj->attr = 0;
  FieldMapSetAttr(Col(obj), Row(obj), kPillar);
  if (auto* model = MakeModel(obj->poolIndex, 0); model && BtlStageGetType() == 10) model->SetPriority(kBigStagePriority);
  BtlStageSetGimmickModelPos(obj->poolIndex, int(Col(obj)), int(Row(obj)), 0);
}

void Release(GimmickObj* obj) {
  if (State(obj) != 0) FieldMapClearAttr(Col(obj), Row(obj), State(obj) == kLowered ? kPillar & ~CELL_NOFIRE : kPillar);
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return unsigned(col) == Col(obj) && unsigned(row) == Row(obj); }

void Count(GimmickObj* obj, int i) { Set16(obj, i, Get16(obj, i) + 1); }

// A phase ends: the motion starts and both counts begin again.
void StartMove(GimmickObj* obj, int state) {
  MoveSound();
  SetState(obj, state);
  Set16(obj, kTimer, 0);
  Set16(obj, kCounter, 0);
}

void Frame(GimmickObj* obj) {
  switch (State(obj)) {
    case kRaised:
      if (Get16(obj, kCounter) < kRaisedFrames) Count(obj, kCounter);
      else {
        StartMove(obj, kLowering);
        PlayModel(obj->poolIndex, false, 0, kDownAt);
      }
      break;
    case kLowering:
      Count(obj, kCounter);
      if (Get16(obj, kTimer) < kMoveFrames) {
        Count(obj, kTimer);
        break;
      }
      obj->attr = 1;
      SetState(obj, kLowered);
      FieldMapClearAttr(Col(obj), Row(obj), CELL_NOFIRE);
      gSounding = false;
      break;
    case kLowered:
      if (Get16(obj, kCounter) < kLoweredFrames) {
        Count(obj, kCounter);
        break;
      }
      StartMove(obj, kRising);
      PlayModel(obj->poolIndex, false, kDownAt, 0);
      FieldMapSetAttr(Col(obj), Row(obj), CELL_NOFIRE);
      obj->attr = 0;
      break;
    case kRising:
      Count(obj, kCounter);
      if (Get16(obj, kTimer) < kMoveFrames) {
        Count(obj, kTimer);
        break;
      }
      SetState(obj, kRaised);
      gSounding = false;
      break;
  }
}

void Add(Table& t, int c, int r, int counter) {
  t.Add(0, {0, kRaised, 0, 0, std::uint8_t(counter), std::uint8_t(counter >> 8), 0, 0, std::uint8_t(c),
            std::uint8_t(r)});
}

Table Layout(int record) {
  Table t;
  if (record == 31) {
    for (auto [c, r] : {std::pair{2, 4}, {2, 6}, {4, 2}, {4, 8}, {10, 2}, {10, 8}, {12, 4}, {12, 6}}) Add(t, c, r, 450);
    for (auto [c, r] : {std::pair{6, 4}, {6, 6}, {8, 4}, {8, 6}}) Add(t, c, r, 0);
    return t;
  }
  // A checkerboard of 3 x 3 blocks: the early blocks top-left, centre and top-right.
  for (int r = 2; r <= 12; r += 2)
    for (int c = 2; c <= 18; c += 2) {
      const int block = (c - 2) / 6 + 3 * ((r - 2) / 6);
      const bool early = block == 0 || block == 2 || block == 4;
      Add(t, c, r, early ? 450 : 0);
    }
  return t;
}

}  // namespace

const StageGimmickUnits kPillarUnits = {Setup, Create, Release, Frame, Hit, nullptr, nullptr, nullptr};

const GimmickEntry* PillarTable(int record) {
  static Table big = Layout(10), small = Layout(31);
  return (record == 31 ? small : big).Entries();
}

}  // namespace gimmick
