// Wind fans: the stage alternates a calm of 451 frames with a wind of 241 frames that blows left
// or right at random and pushes characters and moving bombs; the windward fans spin.
#include <cstdio>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"

namespace gimmick {
namespace {

enum { kController = 0, kFan = 1, kLeafRow = 2, kDustRow = 3 };
enum { kStill = 1, kSpinning = 2, kBlowing = 2, kWaiting = 3 };
// Parameter bytes: controller 4..5 phase counter (frames); fan 4 column, 5 row; leaf and dust
// rows 4 effect node (255 none), 5 emission column, 6 row.
constexpr int kCounter = 4, kCol = 4, kRow = 5, kNode = 4, kEmitCol = 5, kEmitRow = 6;
constexpr std::uint8_t kNoNode = 255;
constexpr int kCalmFrames = 450, kWindFrames = 240;  // counter start values: one frame more each
constexpr int kPush = 256;                           // 1/4096 cell a frame

int gWind = 0;  // the controller's wind: 0 calm, +1 towards higher columns, -1 lower
int gSmear = 0;  // the screen smear: 0 off, 1 on for the wind -1, 2 for +1
int gLifetime = 0;  // frames a leaf or a dust cloud crosses the field

constexpr int kSmearAlpha = 128, kSmearShift = 4, kSmearWiden = 2;
constexpr int kBlowChance = 2;  // a waiting row starts blowing when a draw of 0..99 is at most this
constexpr int kFanPriority = 4;
constexpr float kStillPose = 0.1f, kSpinEnd = 1.0f;  // seconds
constexpr int kEmitPercent = 3;  // chance of a new particle each frame
constexpr float kDrift = 100.0f;  // world units a frame along the wind
constexpr int kBlended = 2;

// The emitters of the rows: leaves and dust, each picture shown for its frames.
constexpr std::int32_t kLeafAges[kGimmickLeafPictures] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::int32_t kDustAges[kGimmickDustPictures] = {2, 4, 6, 8};
std::int32_t gLeafPictures[kGimmickLeafPictures], gDustPictures[kGimmickDustPictures];

void FindPictures() {
  char name[24];
  for (int i = 0; i < kGimmickLeafPictures; ++i) {
    std::snprintf(name, sizeof name, "lf_%05d", i);
    gLeafPictures[i] = Picture(name);
  }
  for (int i = 0; i < kGimmickDustPictures; ++i) {
    std::snprintf(name, sizeof name, "map05_smoke_%02d", i + 1);
    gDustPictures[i] = Picture(name);
  }
}

vlib::graphics::v3dparticle* Emitter(bool leaf, int col, int row) {
  auto* p = new vlib::graphics::v3dparticle(16);
  p->SetLifetime(gLifetime);
  p->SetFadeFrames(gLifetime - 10, gLifetime);
  p->SetEmitRate(kEmitPercent);
  p->SetAlphaRange(1.0f, 0.0f);
  p->SetColor(0, 0, 1);
  p->SetDirection(0, float(gWind), 0, 0);
  p->SetSpeed(kDrift);
  p->SetEmitPosition(CellX(col), -100.0f, CellZ(row));
  p->sizeX_ = leaf ? 150.0f : 350.0f;
  p->sizeY_ = leaf ? 150.0f : 250.0f;
  p->SetAnimTimes(leaf ? kLeafAges : kDustAges, leaf ? kGimmickLeafPictures : kGimmickDustPictures, 1);
  p->SetAnimTextures(leaf ? gLeafPictures : gDustPictures, leaf ? kGimmickLeafPictures : kGimmickDustPictures);
  p->SetDrawMode(0);
  p->SetDrawType(kBlended);
  return p;
}

void Smear(int alpha, int shift) { SetFrameFeedback(alpha, shift, 0, kSmearWiden, 0); }

void Setup(const StageDef*) {
  LoadBase(0, kGimmickFan);
  gSmear = 0;
  FindPictures();
}

int Wind(const GimmickObj* obj) { return std::int8_t(obj->attr); }

void Create(GimmickObj* obj, const StageDef*) {
  SetState(obj, Kind(obj) == kLeafRow || Kind(obj) == kDustRow ? kWaiting : kStill);
  switch (Kind(obj)) {
    case kController:
      gWind = 0;
      obj->attr = 0;
      Set16(obj, kCounter, kCalmFrames);
      BtlStageSetPushX(0);
      BtlStageSetPushY(0);
      gLifetime = 2 * BtlGetMapWidth() - 4;
      break;
    case kFan:
      FieldMapSetAttr(Byte(obj, kCol), Byte(obj, kRow), CELL_GIMMICK);
      if (auto* model = MakeModel(obj->poolIndex, 0); model && BtlStageGetType() == 9) model->SetPriority(kFanPriority);
      // The left fans turn -pi/2, the right ones +pi/2.
      BtlStageSetGimmickModelPos(obj->poolIndex, Byte(obj, kCol), Byte(obj, kRow), (Wind(obj) + 2) & 3);
      PlayModel(obj->poolIndex, false, 0, kStillPose);
      break;
    default: obj->attr = 0;
  }
}

void Release(GimmickObj* obj) {
  if (State(obj) != 0 && Kind(obj) == kController) {
    BtlStageSetPushX(0);
    BtlStageSetPushY(0);
  }
  if (State(obj) != 0 && Kind(obj) == kFan) FieldMapClearAttr(Byte(obj, kCol), Byte(obj, kRow), CELL_GIMMICK);
  if (State(obj) == kBlowing && (Kind(obj) == kLeafRow || Kind(obj) == kDustRow)) {
    DropEffect(Byte(obj, kNode));
    Byte(obj, kNode) = kNoNode;
    obj->attr = 0;
  }
  SetState(obj, 0);
}

// A phase ends: a calm follows a wind; a wind of a fresh direction follows a calm.
void NextPhase(GimmickObj* obj) {
  if (obj->attr != 0) {
    Set16(obj, kCounter, kCalmFrames);
    obj->attr = 0;
    if (gSmear) Smear(0, -kSmearShift);
    gSmear = 0;
  } else {
    const bool up = Rand(100) >= 50;
    obj->attr = std::uint8_t(up ? 1 : -1);
    if (!gSmear) Smear(kSmearAlpha, up ? kSmearShift : -kSmearShift);
    gSmear = up ? 2 : 1;
    Set16(obj, kCounter, kWindFrames);
  }
  gWind = Wind(obj);
  BtlStageSetPushX(gWind * kPush);
  BtlStageSetPushY(0);
}

// A row blows leaves or dust across the field during a wind, from the windward edge.
void RowFrame(GimmickObj* obj) {
  if (State(obj) == kBlowing) {
    if (gWind != 0) return;
    DropEffect(Byte(obj, kNode));
    Byte(obj, kNode) = kNoNode;
    obj->attr = 0;
    SetState(obj, kWaiting);
    return;
  }
  if (State(obj) != kWaiting || gWind == 0 || Rand(100) > kBlowChance) return;
  int node = 0;
  while (node < kGimmickEffectNodes && !EffectFree(node)) ++node;
  if (node == kGimmickEffectNodes) return;
  Byte(obj, kNode) = std::uint8_t(node);
  obj->attr = std::uint8_t(gWind);
  Byte(obj, kEmitCol) = std::uint8_t(gWind > 0 ? 1 : BtlGetMapWidth() - 2);
  SetEffect(node, Emitter(Kind(obj) == kLeafRow, Byte(obj, kEmitCol), Byte(obj, kEmitRow)));
  SetState(obj, kBlowing);
}

void Frame(GimmickObj* obj) {
  if (Kind(obj) == kController) {
    const int counter = Get16(obj, kCounter);
    if (counter > 0) Set16(obj, kCounter, counter - 1);
    else NextPhase(obj);
  } else if (Kind(obj) == kFan) {
    // The fans on the windward side spin while the wind blows from them.
    if (State(obj) == kStill && gWind == Wind(obj)) {
      PlayModel(obj->poolIndex, true, 0, kSpinEnd);
      SetState(obj, kSpinning);
    } else if (State(obj) == kSpinning && gWind != Wind(obj)) {
      PlayModel(obj->poolIndex, false, 0, kStillPose);
      SetState(obj, kStill);
    }
  } else {
    RowFrame(obj);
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

const StageGimmickUnits kFanUnits = {Setup, Create, Release, Frame, nullptr, nullptr, nullptr, nullptr};

const GimmickEntry* FanTable(int record) {
  static Table big = Layout(21, 15), small = Layout(15, 11);
  return (record == 30 ? small : big).Entries();
}

}  // namespace gimmick
