// The gimmick objects' drawing: slots of model nodes, base models, lights and emitters, each empty
// until made, all released together at the battle's end.
#include "games/krakel/gimmick/gimmick_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibpicture.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dparticle;

namespace gimmick {
namespace {

constexpr char kGimmickDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/gimmick/";
constexpr float kCellWorld = 200.0f;  // world units a cell
constexpr float kQuarter = 1.5707964f;
constexpr float kConeEdgeFade = 0.01f;  // a spot's strength at its cone's edge, of its centre's

// A null pointer marks an empty slot. Each light belongs to the slot number, not to the model in
// it, so it stays when the slot's model is made anew.
struct Drawing {
  v3dModel* base[kGimmickBaseModels];
  v3dModel* model[kGimmickModelSlots];
  v3dLight* light[kGimmickModelSlots];
  v3dparticle* effect[kGimmickEffectNodes];
  v3dLight* softLight;
  bool smear;
};
Drawing gDraw{};

bool Slot(int n) { return n >= 0 && n < kGimmickModelSlots; }

// Takes the pointer by reference so that the slot itself is nulled and reads as empty afterwards.
void Release(auto*& object) {
  if (!object) return;
  vlibObjectRelease(object);
  object = nullptr;
}

void Remove(vlib::graphics::v3dFrame* frame) {
  if (frame && BtlStageGetWorld()) BtlStageGetWorld()->RemoveFrame(frame);
}

}  // namespace

// The halves are integers: on a map 15 wide, column 7 lies at x = 0 and column 0 at -1400. Rows
// run the other way, z falling as the row number rises.
float CellX(int col) { return float(col - BtlGetMapWidth() / 2) * kCellWorld; }
float CellZ(int row) { return float(BtlGetMapHeight() / 2 - row) * kCellWorld; }

void LoadBase(int k, const GimmickModelFile& file) {
  if (k < 0 || k >= kGimmickBaseModels || !BtlStageGetWorld()) return;
  Release(gDraw.base[k]);
  // The folder has to be set before the load, which passes bare file names.
  vlibSetDataDir(kGimmickDir);
  const std::string model = std::string(file.stem) + kGimmickModelExt;
  if (file.motion[0]) gDraw.base[k] = BtlLoadModel(model.c_str(), {std::string(file.motion) + kGimmickMotionExt});
  else gDraw.base[k] = BtlLoadModel(model.c_str());
}

v3dModel* Base(int k) { return k >= 0 && k < kGimmickBaseModels ? gDraw.base[k] : nullptr; }

v3dModel* MakeModel(int n, int base) {
  // A missing base returns before the slot is touched, so a model already there stays.
  if (!Slot(n) || !Base(base)) return nullptr;
  if (gDraw.model[n]) BtlDropModel(gDraw.model[n]);
  gDraw.model[n] = new v3dModel(*Base(base));
  // Hands the slot's light to the new copy, which keeps a colour set before the model was
  // replaced.
  if (gDraw.light[n]) gDraw.model[n]->SetLight(gDraw.light[n]);
  ShowModel(n, true);
  return gDraw.model[n];
}

v3dModel* Model(int n) { return Slot(n) ? gDraw.model[n] : nullptr; }

void ShowModel(int n, bool shown) {
  v3dModel* model = Model(n);
  if (!model || !BtlStageGetWorld()) return;
  if (shown) BtlStageGetWorld()->AddFrame(model);
  else BtlStageGetWorld()->RemoveFrame(model);
}

void AssignModel(int n, int base) {
  if (Model(n) && Base(base)) Model(n)->Assign(Base(base));
}

void PlayModel(int n, bool loop, float start, float end, float speed) {
  if (Model(n) && Model(n)->Control()) Model(n)->Control()->PlaySection(0, loop ? 1 : 0, start, end, speed);
}

void HoldModel(int n, float at) { PlayModel(n, false, at, at); }

// An empty slot gives 0, so callers can pass the result straight to PlayModel, which does nothing
// for that slot either.
float ModelLength(int n) {
  return Model(n) && Model(n)->Control() ? Model(n)->Control()->GetMotionLength(0) : 0.0f;
}

bool ModelAtEnd(int n) {
  // Without this a used dressing pad that has no motion would wait for its end forever.
  if (!Model(n) || !Model(n)->Control() || ModelLength(n) <= 0) return true;
  // Compares with the full length, so it suits motions played forwards.
  return Model(n)->Control()->GetTime() >= ModelLength(n);
}

v3dLight* OwnLight(int n) {
  if (!Model(n)) return nullptr;
  if (!gDraw.light[n]) {
    gDraw.light[n] = new v3dLight(0);
    gDraw.light[n]->Init();
    Model(n)->SetLight(gDraw.light[n]);
  }
  return gDraw.light[n];
}

void SetModelColour(int n, const float rgba[4]) {
  v3dLight* light = OwnLight(n);
  if (!light) return;
  // The ambient is written after Init so that the colour given is what remains.
  light->Init();
  for (int i = 0; i < 4; ++i) light->ambient_[i] = rgba[i];
}

// The light is attached only when it is first made; later calls return it without setting it on
// the template again.
v3dLight* SoftBlockLight() {
  if (!gDraw.softLight && BtlSoftBlockTemplate()) {
    gDraw.softLight = new v3dLight(0);
    gDraw.softLight->Init();
    BtlSoftBlockTemplate()->SetLight(gDraw.softLight);
  }
  return gDraw.softLight;
}

// The light falls off as cos^e of the angle off the spot's axis, e = 1 / (cos inner - cos outer)^2,
// which makes the narrow cones of the stage lights pins of half a cell. The outer angle handed on
// is the one whose e fades the spot to kConeEdgeFade at the cone's own edge; the light beyond
// that is too faint to show.
void AddConeSpot(v3dLight* light, const float at[4], const float dir[4], const float colour[4], float inner,
                 float outer) {
  if (!light) return;
  // Solves cos(outer)^e = kConeEdgeFade for e. The outer angle must lie between 0 and a quarter
  // turn, so that both logarithms are negative and e is positive.
  const float exponent = std::log(kConeEdgeFade) / std::log(std::cos(outer));
  // Turns e back into an angle: cos wide = cos inner - 1 / sqrt(e). With inner 0 and outer 0.451,
  // cos outer is 0.9, e about 43.7 and wide about 0.557. The clamp keeps acos in its domain when e
  // is small.
  const float wide = std::acos(std::max(-1.0f, std::cos(inner) - 1.0f / std::sqrt(exponent)));
  light->AddSpotLight(at, dir, colour, inner, std::max(outer, wide));
}

void LightSoftBlocksAsStage() {
  v3dModel* stage = BtlStageGetModel(1);
  v3dModel* soft = BtlSoftBlockTemplate();
  // The light is shared by pointer, so later changes to the stage's light reach the blocks too.
  if (stage && soft && stage->GetLight()) soft->SetLight(stage->GetLight());
}

bool EffectFree(int i) { return i >= 0 && i < kGimmickEffectNodes && !gDraw.effect[i]; }

// Takes over the emitter: an index out of range releases it, and a busy node drops its old one
// first.
void SetEffect(int i, v3dparticle* emitter) {
  if (i < 0 || i >= kGimmickEffectNodes) {
    Release(emitter);
    return;
  }
  DropEffect(i);
  gDraw.effect[i] = emitter;
  if (emitter && BtlStageGetWorld()) BtlStageGetWorld()->AddFrame(emitter);
}

void DropEffect(int i) {
  if (i < 0 || i >= kGimmickEffectNodes) return;
  // Must precede Release, which nulls the pointer needed to find the frame in the world.
  Remove(gDraw.effect[i]);
  Release(gDraw.effect[i]);
}

std::int32_t Picture(const char* name) { return vlibPictureManager::Find(name); }

void SetFrameFeedback(int alpha, int x, int y, int widen, int heighten) {
  vlibSetFrameFeedback(alpha, x, y, widen, heighten);
  gDraw.smear = alpha != 0;
}

void ReleaseDrawing() {
  // A battle given up in the wind would leave the next screens smeared.
  if (gDraw.smear) SetFrameFeedback(0, 0, 0, 0, 0);
  for (int i = 0; i < kGimmickEffectNodes; ++i) DropEffect(i);
  for (int n = 0; n < kGimmickModelSlots; ++n) {
    BtlDropModel(gDraw.model[n]);
    Release(gDraw.light[n]);
  }
  for (v3dModel*& base : gDraw.base) Release(base);
  Release(gDraw.softLight);
}

}  // namespace gimmick

void BtlStageSetGimmickModelPos(int n, int col, int row, int rot) {
  const float at[3] = {gimmick::CellX(col), 0.0f, gimmick::CellZ(row)};
  static const float kTurn[4] = {0.0f, gimmick::kQuarter, 2 * gimmick::kQuarter, -gimmick::kQuarter};
  // The mask wraps any rot into 0..3, so -1 turns like 3.
  BtlPlaceFrame(gimmick::Model(n), at, 1.0f, kTurn[rot & 3]);
}
