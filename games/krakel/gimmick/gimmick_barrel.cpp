// Exploding barrels: a blast lights a ready barrel's fuse; it blinks, explodes with a ring blast,
// smokes and is ready again.
#include <cstdio>
#include <utility>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/gimmick_unit.h"
#include "engine/graphics/v3dparticle.h"

namespace gimmick {
namespace {

enum { kFromTable = 1, kReady = 2, kBurning = 3, kExploded = 4, kSmoking = 5 };
// Parameter bytes: 4 smoke node (255 none), 5 blink flag, 6..7 counter (frames), 8 column, 9 row.
constexpr int kSmoke = 4, kBlink = 5, kCounter = 6, kCol = 8, kRow = 9;
constexpr std::uint8_t kNoSmoke = 255;
constexpr int kFuseFrames = 89;    // counter limit: the barrel explodes on the frame after
constexpr int kSmokeFrames = 149;  // counter limit: ready again on the frame after
constexpr int kBlinkFrames = 7;
constexpr int kRingPower = 8, kRingKind = 8, kBlastSe = 20;

// Records 20 and 34 let blasts cross a burning or smoking barrel as plain floor.
bool DropsCell() { return BtlStageGetType() == 20 || BtlStageGetType() == 34; }

unsigned Col(GimmickObj* o) { return Byte(o, kCol); }
unsigned Row(GimmickObj* o) { return Byte(o, kRow); }

constexpr float kNormal[4] = {0.7f, 0.4f, 1.0f, 1.0f}, kWarning[4] = {1, 0, 0, 1};
constexpr int kBlended = 2;
constexpr int kPairStride = 9;                // smoke pairs start at effect nodes 0, 9, ..., 54
constexpr int kSmokeLife = 300, kSmokeFade = 200;  // frames
constexpr std::int32_t kSmokeAges[kGimmickSmokePictures] = {2, 4, 6, 8, 10};
std::int32_t gSmokePictures[2][kGimmickSmokePictures];  // in order, and reversed

void FindPictures() {
  char name[24];
  for (int i = 0; i < kGimmickSmokePictures; ++i) {
    std::snprintf(name, sizeof name, "map09_smo%02d", i + 1);
    gSmokePictures[0][i] = gSmokePictures[1][kGimmickSmokePictures - 1 - i] = Picture(name);
  }
}

// The first pair of effect nodes with both nodes free; -1 when all are busy.
int FreePair() {
  for (int k = 0; k + 1 < kGimmickEffectNodes; k += kPairStride)
    if (EffectFree(k) && EffectFree(k + 1)) return k;
  return -1;
}

// One of the pair's smoke columns: the one in an odd node is the larger, its pictures in order.
vlib::graphics::v3dparticle* Smoke(bool odd, int col, int row) {
  auto* p = new vlib::graphics::v3dparticle(64);
  p->SetDirection(0, 0, -1, 0);
  p->SetSpeed(0.5f);
  p->SetAlphaRange(1.0f, 0.0f);
  p->SetLifetime(kSmokeLife);
  p->SetFadeFrames(kSmokeFade, kSmokeLife);
  p->SetColor(0, 0, 1);
  p->SetEmitPosition(CellX(col), -500.0f, CellZ(row));
  p->sizeX_ = odd ? 1200.0f : 1000.0f;
  p->sizeY_ = odd ? 1100.0f : 900.0f;
  p->SetAnimTimes(kSmokeAges, kGimmickSmokePictures, 1);
  p->SetAnimTextures(gSmokePictures[odd ? 0 : 1], kGimmickSmokePictures);
  p->SetDrawMode(0);
  p->SetDrawType(kBlended);
  return p;
}

void DropSmoke(GimmickObj* obj) {
  if (Byte(obj, kSmoke) != kNoSmoke) {
    DropEffect(Byte(obj, kSmoke));
    DropEffect(Byte(obj, kSmoke) + 1);
  }
  Byte(obj, kSmoke) = kNoSmoke;
}

void Setup(const StageDef*) {
  LoadBase(0, kGimmickBarrel);
  FindPictures();
}

void Create(GimmickObj* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kReady);
  Byte(obj, kSmoke) = kNoSmoke;
  obj->attr = 0;
  // The small stage's barrels start mid-blink, so their first warning comes a blink later.
  Byte(obj, kBlink) = BtlStageGetType() == 34 ? 1 : 0;
  Set16(obj, kCounter, 0);
  FieldMapSetAttr(Col(obj), Row(obj), CELL_GIMMICK);
  MakeModel(obj->poolIndex, 0);
  BtlStageSetGimmickModelPos(obj->poolIndex, int(Col(obj)), int(Row(obj)), 0);
  SetModelColour(obj->poolIndex, kNormal);
}

// Every barrel that was created clears its cell: a barrel released while burning or smoking on a
// stage that keeps the bit would otherwise leave it behind.
void Release(GimmickObj* obj) {
  if (State(obj) != 0) FieldMapClearAttr(Col(obj), Row(obj), CELL_GIMMICK);
  DropSmoke(obj);
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return unsigned(col) == Col(obj) && unsigned(row) == Row(obj); }

// A blast reached the barrel.
void Light(GimmickObj* obj, int) {
  if (State(obj) != kReady) return;
  SetState(obj, kBurning);
  Set16(obj, kCounter, 0);
  if (DropsCell()) FieldMapClearAttr(Col(obj), Row(obj), CELL_GIMMICK);
}

// The barrel's own blast burnt out.
void Burnt(GimmickObj* obj, int) {
  if (State(obj) != kExploded) return;
  SetState(obj, kSmoking);
  Byte(obj, kSmoke) = kNoSmoke;
  Set16(obj, kCounter, 0);
  if (DropsCell()) FieldMapClearAttr(Col(obj), Row(obj), CELL_GIMMICK);
  // Both nodes of a pair are looked at: another user of the nodes may hold only the second.
  const int k = FreePair();
  if (k < 0) return;
  Byte(obj, kSmoke) = std::uint8_t(k);
  for (int node : {k, k + 1}) SetEffect(node, Smoke(node % 2 == 1, int(Col(obj)), int(Row(obj))));
}

void Explode(GimmickObj* obj) {
  if (Byte(obj, kBlink)) SetModelColour(obj->poolIndex, kNormal);
  FieldMapSetAttr(Col(obj), Row(obj), CELL_GIMMICK);
  SetState(obj, kExploded);
  obj->attr = 1;
  Set16(obj, kCounter, 0);
  Byte(obj, kBlink) = 0;
  BtlFireEntry(int(Col(obj)), int(Row(obj)), kRingPower, kRingKind, -1, 0, 0);
  BtlPlaySe(kBlastSe);
}

void Frame(GimmickObj* obj) {
  const int counter = Get16(obj, kCounter);
  if (State(obj) == kBurning) {
    if (counter > kFuseFrames) return Explode(obj);
    Set16(obj, kCounter, counter + 1);
    if ((counter + 1) % kBlinkFrames != 0) return;
    Byte(obj, kBlink) ^= 1;
    SetModelColour(obj->poolIndex, Byte(obj, kBlink) ? kWarning : kNormal);
  } else if (State(obj) == kSmoking) {
    if (counter <= kSmokeFrames) return Set16(obj, kCounter, counter + 1);
    DropSmoke(obj);
    FieldMapSetAttr(Col(obj), Row(obj), CELL_GIMMICK);
    SetState(obj, kReady);
    obj->attr = 0;
    Set16(obj, kCounter, 0);
  }
}

Table Layout(std::initializer_list<std::pair<int, int>> cells) {
  Table t;
  for (auto [c, r] : cells) t.Add(0, {0, kFromTable, 0, 0, kNoSmoke, 0, 0, 0, std::uint8_t(c), std::uint8_t(r)});
  return t;
}

}  // namespace

const StageGimmickUnits kBarrelUnits = {Setup, Create, Release, Frame, Hit, Light, Burnt, nullptr};

const GimmickEntry* BarrelTable(int record) {
  static Table big = Layout({{3, 7}, {5, 3}, {5, 11}, {10, 7}, {15, 3}, {15, 11}, {17, 7}});
  static Table small = Layout({{4, 3}, {4, 7}, {10, 3}, {10, 7}});
  return (record == 34 ? small : big).Entries();
}

}  // namespace gimmick
