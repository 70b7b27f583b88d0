// Lights that move with play: the dark stage's three searchlights, which wander over the field
// in straight runs and change colour now and then, and the warning light under the flying boss.
#include <algorithm>
#include <utility>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

using vlib::graphics::v3dLight;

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

// The loading display moves on while the lights are made.
void DrawSetupFrame() {
  if (BtlStageGetSteps().setupFrame) BtlStageGetSteps().setupFrame();
}

// A colour no light shows, the light's own included; its old colour is freed.
int ChooseColour(int old) {
  int slot;
  do slot = Rand(kColourSlots * 100) / 100;
  while (gColourUsed[slot]);
  if (old != kNoColour) gColourUsed[old] = false;
  gColourUsed[slot] = true;
  return slot;
}

int S8(GimmickObj* obj, int i) { return std::int8_t(Byte(obj, i)); }
int Sign(int v) { return (v > 0) - (v < 0); }

// How the dark stage is lit: world units, colours RGBA.
constexpr float kSourceHeight = -3000.0f;  // above the field
constexpr float kSlotColours[kColourSlots][4] = {{1, 1, 1, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
                                                 {1, 1, 0, 0}, {0, 1, 0, 0}, {1, 0.4f, 0.7f, 0}};
constexpr float kDim[4] = {0.2f, 0.2f, 0.2f, 1.0f};
constexpr float kFog[4] = {0.1f, 0.2f, 0.3f, 0};
constexpr float kFogNear = 14400.0f, kFogFar = 365000.0f;
constexpr int kSecondModel = 2;

struct Spots {
  float scale, inner, outer;  // colour scale; the cone's inner and outer angles (radians)
};
Spots SpotsOfStage() { return BtlStageGetType() == 28 ? Spots{6000, 0, 0.2f} : Spots{80000, 0.1f, 0.5f}; }

// A searchlight's spot: from high above its start cell onto its aim point.
void AddSpot(v3dLight* light, GimmickObj* obj) {
  if (obj->attr == kNoColour) return;
  const float at[4] = {CellX(Byte(obj, kStart)), kSourceHeight, CellZ(Byte(obj, kStart + 1)), 1};
  const float aim[3] = {CellX(Byte(obj, kAim)) + float(S8(obj, kOffset)), 0,
                        CellZ(Byte(obj, kAim + 1)) - float(S8(obj, kOffset + 1))};
  const float dir[4] = {aim[0] - at[0], aim[1] - at[1], aim[2] - at[2], 0};
  const Spots spots = SpotsOfStage();
  float colour[4];
  for (int i = 0; i < 4; ++i) colour[i] = kSlotColours[obj->attr][i] * spots.scale;
  AddConeSpot(light, at, dir, colour, spots.inner, spots.outer);
}

void AddSpots(v3dLight* light) {
  ForEachObject([&](GimmickObj* o) {
    if (Kind(o) == kSearchlight) AddSpot(light, o);
  });
}

// A character's light keeps its ambient and takes the spots.
int LightCharacter(void* element) {
  const auto* obj = static_cast<const SprObj*>(element);
  auto* model = obj->kind < 11 ? BtlCharaModelOf(obj) : nullptr;
  v3dLight* light = model ? model->GetLight() : nullptr;
  if (!light) return 0;
  float ambient[4];
  std::copy_n(light->ambient_, 4, ambient);
  light->Init();
  std::copy_n(ambient, 4, light->ambient_);
  AddSpots(light);
  return 0;
}

// The stage dimmed, with fog, and every searchlight's spot on the stage and the characters.
void LightStage() {
  auto* second = BtlStageGetModel(kSecondModel);
  if (v3dLight* light = second ? second->GetLight() : nullptr) {
    light->Init();
    light->SetPreset(kDim);
    light->SetFog(kFog, kFogNear, kFogFar);
    AddSpots(light);
  }
  if (v3dLight* soft = SoftBlockLight()) {
    soft->Init();
    soft->SetPreset(kDim);
    AddSpots(soft);
  }
  SprObjForEach(LightCharacter);
}

void CreateLight(GimmickObj* obj, const StageDef*) {
  if (Kind(obj) == kController) {
    // A new battle starts with every colour free, whatever the last one left.
    for (bool& used : gColourUsed) used = false;
    SetState(obj, kRunning);
    DrawSetupFrame();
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
  LightStage();
  DrawSetupFrame();
}

void ReleaseLight(GimmickObj* obj) {
  if (State(obj) != 0 && Kind(obj) == kSearchlight && obj->attr != kNoColour) {
    gColourUsed[obj->attr] = false;
    obj->attr = kNoColour;
  }
  SetState(obj, 0);
}

// A light resting on its target's centre picks the next target along its row or its column.
void NewTarget(GimmickObj* obj) {
  const int axis = Rand(100) >= 50 ? 0 : 1;
  const int size = axis == 0 ? BtlGetMapWidth() : BtlGetMapHeight();
  const int target = 1 + Rand(size - 2);
  Byte(obj, kTarget + axis) = std::uint8_t(target);
  Byte(obj, kSpeed + axis) = std::uint8_t(kLightSpeed * Sign(target - Byte(obj, kAim + axis)));
  Byte(obj, kSpeed + (axis ^ 1)) = 0;
}

// One axis of the aim moves by its speed, stops on the target's centre and steps a cell when the
// offset passes half a cell.
void MoveAxis(GimmickObj* obj, int axis) {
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

void SearchlightFrame(GimmickObj* obj) {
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

void LightFrame(GimmickObj* obj) {
  if (Kind(obj) == kSearchlight && State(obj) == kRunning) SearchlightFrame(obj);
  if (Kind(obj) == kController && State(obj) == kRunning) LightStage();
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

constexpr float kBossColours[3][4] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
constexpr int kStageModel = 1;

struct BossLook {
  float base[4];
  float scale, inner, outer;
};
BossLook BossLookOfStage() {
  if (BtlStageGetType() == 38) return {{0.9f, 0.9f, 0.9f, 1}, 10000, 0, 0.12f};
  return {{0.6f, 0.6f, 0.6f, 1}, 800000, 0.1f, 0.3f};
}

// The stage back to its base light, with the warning spot under the boss while it flies; a
// landed boss switches the light off.
void SetLight(GimmickObj* obj) {
  const BossLook look = BossLookOfStage();
  auto* stage = BtlStageGetModel(kStageModel);
  v3dLight* light = stage ? stage->GetLight() : nullptr;
  if (light) {
    light->Init();
    light->SetPreset(look.base);
  }
  SprObj* boss = BtlPsGetObj(kBossSlot);
  // In a battle without a world (the logic tests) no character has a model.
  const bool modelled = boss && (BtlCharaModelOf(boss) || !BtlStageGetWorld());
  if (!modelled || boss->z >= 0) {
    BtlStageCallGimmick(0, obj->poolIndex);
    return;
  }
  if (!light || obj->attr > kRed) return;
  float at[4] = {0, kSourceHeight, 0, 1};
  BtlCharaWorldOf(boss, at);
  at[1] = kSourceHeight;
  at[3] = 1;
  static const float kDown[4] = {0, 1, 0, 0};
  float colour[4];
  for (int i = 0; i < 4; ++i) colour[i] = kBossColours[obj->attr][i] * look.scale;
  AddConeSpot(light, at, kDown, colour, look.inner, look.outer);
}

void CreateBoss(GimmickObj* obj, const StageDef*) {
  // The spot under the boss falls on the soft blocks as on the stage.
  LightSoftBlocksAsStage();
  SetState(obj, kWaiting);
  obj->attr = kNoColour;
  Set16(obj, kBossCounter, 0);
}

void ReleaseBoss(GimmickObj* obj) {
  if (State(obj) != 0) obj->attr = kNoColour;
  SetState(obj, 0);
}

// Switches the light on (green) or off.
void Toggle(GimmickObj* obj, int) {
  if (State(obj) == 0) return;
  const bool on = State(obj) == kWaiting;
  SetState(obj, on ? kFollowing : kWaiting);
  obj->attr = on ? 0 : kNoColour;
  Set16(obj, kBossCounter, 0);
}

void BossFrame(GimmickObj* obj) {
  if (State(obj) == kWaiting) {
    const SprObj* boss = Airborne();
    if (boss && boss->type == kBossChara) BtlStageCallGimmick(0, obj->poolIndex);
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
  SetLight(obj);
}

}  // namespace

const StageGimmickUnits kSearchlightUnits = {nullptr, CreateLight, ReleaseLight, LightFrame,
                                             nullptr, nullptr,     nullptr,      nullptr};
const StageGimmickUnits kBossLightUnits = {nullptr, CreateBoss, ReleaseBoss, BossFrame, nullptr, Toggle, nullptr, nullptr};

const GimmickEntry* SearchlightTable(int record) {
  static Table big = SearchlightLayout(7), small = SearchlightLayout(28);
  return (record == 28 ? small : big).Entries();
}

const GimmickEntry* BossLightTable(int) {
  static Table table = [] {
    Table t;
    t.Add(0, {0, kWaiting, kNoColour, 0});
    return t;
  }();
  return table.Entries();
}

}  // namespace gimmick
