// Lights that move with play: the dark stage's three searchlights, which wander over the field
// in straight runs and change colour now and then, and the warning light under the flying boss.
#include <utility>

#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

// ---- Searchlights -------------------------------------------------------------------------------

enum { kController = 0, kSearchlight = 1 };
enum { kFromTable = 1, kRunning = 2 };
constexpr std::uint8_t kNoColour = 255;
constexpr int kColourSlots = 6;
constexpr int kColourFrames = 1350;  // counter limit: a colour lasts one frame more
constexpr int kLightSpeed = 4;       // world units a frame; a cell is 200
constexpr int kCellUnits = 200;
// Parameter bytes: 4..5 colour counter (frames), 6 aim column, 7 aim row, 8 offset X, 9 offset Y
// (s8, world units from the cell centre), 10 speed X, 11 speed Y (s8, world units a frame),
// 12 target column, 13 target row, 14 start column, 15 start row.
constexpr int kCounter = 4, kAim = 6, kOffset = 8, kSpeed = 10, kTarget = 12, kStart = 14;

bool gColourUsed[kColourSlots];

// A colour no light shows, the light's own included; its old colour is freed.
int ChooseColour(int old) {
  int slot;
  do slot = Rand(kColourSlots * 100) / 100;
  while (gColourUsed[slot]);
  if (old != kNoColour) gColourUsed[old] = false;
  gColourUsed[slot] = true;
  return slot;
}

int S8(StageGimmickObject* obj, int i) { return std::int8_t(Byte(obj, i)); }
int Sign(int v) { return (v > 0) - (v < 0); }

void CreateLight(StageGimmickObject* obj, const StageDef*) {
  if (Kind(obj) == kController) {
    // A new battle starts with every colour free, whatever the last one left.
    for (bool& used : gColourUsed) used = false;
    SetState(obj, kRunning);
    return;
  }
  if (State(obj) != kFromTable) return;
  SetState(obj, kRunning);
  obj->attr = std::uint8_t(ChooseColour(kNoColour));
  for (int axis = 0; axis < 2; ++axis) {
    Byte(obj, kAim + axis) = Byte(obj, kTarget + axis) = Byte(obj, kStart + axis);
    Byte(obj, kOffset + axis) = Byte(obj, kSpeed + axis) = 0;
  }
  Set16(obj, kCounter, 0);
}

void ReleaseLight(StageGimmickObject* obj) {
  if (State(obj) != 0 && Kind(obj) == kSearchlight && obj->attr != kNoColour) {
    gColourUsed[obj->attr] = false;
    obj->attr = kNoColour;
  }
  SetState(obj, 0);
}

// A light resting on its target's centre picks the next target along its row or its column.
void NewTarget(StageGimmickObject* obj) {
  const int axis = Rand(100) >= 50 ? 0 : 1;
  const int size = axis == 0 ? BtlGetMapWidth() : BtlGetMapHeight();
  const int target = 1 + Rand(size - 2);
  Byte(obj, kTarget + axis) = std::uint8_t(target);
  Byte(obj, kSpeed + axis) = std::uint8_t(kLightSpeed * Sign(target - Byte(obj, kAim + axis)));
  Byte(obj, kSpeed + (axis ^ 1)) = 0;
}

// One axis of the aim moves by its speed, stops on the target's centre and steps a cell when the
// offset passes half a cell.
void MoveAxis(StageGimmickObject* obj, int axis) {
  const int old = S8(obj, kOffset + axis);
  int n = old + S8(obj, kSpeed + axis);
  if (Byte(obj, kAim + axis) == Byte(obj, kTarget + axis) && Sign(n) * Sign(old) < 0) n = 0;
  if (n > kCellUnits / 2) {
    ++Byte(obj, kAim + axis);
    n -= kCellUnits;
  } else if (n < 1 - kCellUnits / 2) {
    --Byte(obj, kAim + axis);
    n += kCellUnits;
  }
  Byte(obj, kOffset + axis) = std::uint8_t(n);
}

void SearchlightFrame(StageGimmickObject* obj) {
  if (Get16(obj, kCounter) >= kColourFrames) {
    Set16(obj, kCounter, 0);
    obj->attr = std::uint8_t(ChooseColour(obj->attr));
  } else {
    Set16(obj, kCounter, Get16(obj, kCounter) + 1);
  }
  if (Byte(obj, kAim) == Byte(obj, kTarget) && Byte(obj, kAim + 1) == Byte(obj, kTarget + 1) &&
      S8(obj, kOffset) == 0 && S8(obj, kOffset + 1) == 0)
    NewTarget(obj);
  MoveAxis(obj, 0);
  MoveAxis(obj, 1);
}

void LightFrame(StageGimmickObject* obj) {
  if (Kind(obj) == kSearchlight && State(obj) == kRunning) SearchlightFrame(obj);
}

Table SearchlightLayout(int record) {
  Table t;
  t.Add(kController, {0, kFromTable, 0, 0});
  const std::pair<int, int> starts[2][3] = {{{5, 4}, {10, 10}, {15, 4}}, {{3, 7}, {7, 3}, {11, 7}}};
  for (auto [c, r] : starts[record == 28])
    t.Add(kSearchlight, {0, kFromTable, kNoColour, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(c), std::uint8_t(r)});
  return t;
}

// ---- The boss's warning light -------------------------------------------------------------------

enum { kFollowing = 1, kWaiting = 2 };
constexpr int kBossSlot = 1, kBossChara = 29;
constexpr int kStepFrames = 119;  // counter limit: green and yellow last one frame more
constexpr int kRed = 2;
constexpr int kBossCounter = 4;

SprObj* Airborne() {
  SprObj* obj = BtlPsGetObj(kBossSlot);
  return obj && obj->z < 0 ? obj : nullptr;
}

void CreateBoss(StageGimmickObject* obj, const StageDef*) {
  SetState(obj, kWaiting);
  obj->attr = kNoColour;
  Set16(obj, kBossCounter, 0);
}

void ReleaseBoss(StageGimmickObject* obj) {
  if (State(obj) != 0) obj->attr = kNoColour;
  SetState(obj, 0);
}

// Switches the light on (green) or off.
void Toggle(StageGimmickObject* obj, int) {
  if (State(obj) == 0) return;
  const bool on = State(obj) == kWaiting;
  SetState(obj, on ? kFollowing : kWaiting);
  obj->attr = on ? 0 : kNoColour;
  Set16(obj, kBossCounter, 0);
}

void BossFrame(StageGimmickObject* obj) {
  if (State(obj) == kWaiting) {
    const SprObj* boss = Airborne();
    if (boss && boss->type == kBossChara) BtlStageCallGimmick(0, obj->index);
  }
  if (State(obj) != kFollowing) return;
  if (obj->attr < kRed) {
    const int counter = Get16(obj, kBossCounter);
    if (counter > kStepFrames) {
      ++obj->attr;
      Set16(obj, kBossCounter, 0);
    } else {
      Set16(obj, kBossCounter, counter + 1);
    }
  }
  // Landing switches the light off in the frame it is seen.
  if (!Airborne()) BtlStageCallGimmick(0, obj->index);
}

}  // namespace

const StageGimmickUnits kSearchlightUnits = {nullptr, CreateLight, ReleaseLight, LightFrame,
                                             nullptr, nullptr,     nullptr,      nullptr};
const StageGimmickUnits kBossLightUnits = {nullptr, CreateBoss, ReleaseBoss, BossFrame, nullptr, Toggle, nullptr, nullptr};

const StageGimmickEntry* SearchlightTable(int record) {
  static Table big = SearchlightLayout(7), small = SearchlightLayout(28);
  return (record == 28 ? small : big).Entries();
}

const StageGimmickEntry* BossLightTable(int) {
  static Table table = [] {
    Table t;
    t.Add(0, {0, kWaiting, kNoColour, 0});
    return t;
  }();
  return table.Entries();
}

}  // namespace gimmick
