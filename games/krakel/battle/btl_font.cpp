// Battle pop-up messages: a pool of 64 records, each a copy of its id's sign model on a cell or one
// of the skills' two effects, faded and removed as its life runs out.
#include "games/krakel/battle/btl_font.h"

#include <cmath>
#include <cstdio>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/io/vlibpicture.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_camera.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "platform/kernel/log.h"

using vlib::graphics::v3dModel;
using vlib::graphics::v3dparticle;

const char* const kBtlFlashPictures[3] = {"ef01_01", "ef01_02", "ef01_03"};
const char kBtlSprayPicture[] = "lgtg_00000";

namespace {

constexpr float kCellWorld = 200.0f;  // world units a cell
constexpr int kIdOnce = 10;  // the message shown once at a time
constexpr std::uint16_t kFlashLife = 9, kSprayLife = 90;  // timer units
constexpr std::uint16_t kSprayReach = 50;  // below this remaining life the spray reaches two cells
constexpr float kFadeInStep = 1.0f / 9.0f;

ObjPool* gPool = nullptr;
v3dModel* gModels[kFontModelSlots] = {};
v3dparticle* gEffects[kFontModelSlots] = {};
std::int32_t gFlashPictures[3] = {-1, -1, -1}, gSprayPicture = -1;

// The flash: one particle of 250 x 250 over 9 frames, its three pictures in turn, fading out in
// its last frame. The spray: up to 25 particles of 80 x 80 leaving towards its direction with a
// spread of 20, each living 90 frames and fading from 0.8 to 0.3 over its first 40.
constexpr int kFlashFrames = 9, kFlashFadeFrom = 8;  // frames
constexpr float kFlashSize = 250.0f, kFlashHeight = -250.0f, kOtherFlashHeight = -340.0f;  // world units
constexpr std::int32_t kFlashAges[3] = {0, 3, 6};  // frames
constexpr int kSprayParticles = 25, kSprayFrames = 90, kSprayFadeTo = 40, kSpraySpread = 20;
constexpr float kSpraySize = 80.0f, kSprayHeight = -220.0f, kSprayAhead = 80.0f;  // world units
constexpr float kSpraySpeed = 6.0f;  // world units a frame
constexpr std::int32_t kSprayAge = 0;

// World x and z of a position in 1/4096 cell units (a cell's centre is cell x 4096 + 2048).
float WorldX(float cells) { return (cells - 0.5f - float(BtlGetMapWidth() / 2)) * kCellWorld; }
float WorldZ(float cells) { return (float(BtlGetMapHeight() / 2) - (cells - 0.5f)) * kCellWorld; }

void AddEffect(BtlFont* f, v3dparticle* p, float x, float y, float z) {
  p->SetEmitPosition(x, y, z);
  gEffects[f->modelNum] = p;
  if (auto* world = BtlStageGetWorld()) world->AddFrame(p);
}

void SetFlash(BtlFont* f) {
  if (!BtlStageGetWorld()) return;
  for (int i = 0; i < 3; ++i) gFlashPictures[i] = vlibPictureManager::Find(kBtlFlashPictures[i]);
  auto* p = new v3dparticle(1);
  p->sizeX_ = p->sizeY_ = kFlashSize;
  p->SetLifetime(kFlashFrames);
  p->SetAlphaRange(1.0f, 0.0f);
  p->SetFadeFrames(kFlashFadeFrom, kFlashFrames);
  p->SetAnimTimes(kFlashAges, 3, 0);
  p->SetAnimTextures(gFlashPictures, 3);
  AddEffect(f, p, WorldX(float(f->col) + 0.5f), f->fontId == kFontIdFlash ? kFlashHeight : kOtherFlashHeight,
            WorldZ(float(f->row) + 0.5f));
}

// From the given position (1/4096 cell units) 80 units on towards the direction.
void SetPoison(BtlFont* f, int colPos, int rowPos) {
  if (!BtlStageGetWorld()) return;
  static constexpr float kX[4] = {0, -1, 0, 1}, kZ[4] = {-1, 0, 1, 0};  // row + 1 is towards -z
  gSprayPicture = vlibPictureManager::Find(kBtlSprayPicture);
  auto* p = new v3dparticle(kSprayParticles);
  p->sizeX_ = p->sizeY_ = kSpraySize;
  p->SetLifetime(kSprayFrames);
  p->SetAlphaRange(0.8f, 0.3f);
  p->SetFadeFrames(0, kSprayFadeTo);
  p->SetDirection(kSpraySpread, kX[f->dir] * kSpraySpeed, 0, kZ[f->dir] * kSpraySpeed);
  p->SetAnimTimes(&kSprayAge, 1, 0);
  p->SetAnimTextures(&gSprayPicture, 1);
  AddEffect(f, p, WorldX(float(colPos) / 4096.0f) + kX[f->dir] * kSprayAhead, kSprayHeight,
            WorldZ(float(rowPos) / 4096.0f) + kZ[f->dir] * kSprayAhead);
}

void DropEffect(int n) {
  v3dparticle*& p = gEffects[n];
  if (!p) return;
  if (auto* world = BtlStageGetWorld()) world->RemoveFrame(p);
  vlibObjectRelease(p);
  p = nullptr;
}
bool gOnceShown = false;  // a message of id 10 is on screen

BtlFont* AsFont(void* e) { return static_cast<BtlFont*>(e); }
std::uint16_t Down(int t) { return std::uint16_t(t < 3 ? 0 : t - 2); }

// The cells a spray marks: `step` cells from its own in its direction.
void SprayCell(const BtlFont* f, int step, int out[2]) {
  out[0] = f->col + kBtlDirSteps[f->dir & 3].col * step;
  out[1] = f->row + kBtlDirSteps[f->dir & 3].row * step;
}
void MarkSpray(const BtlFont* f, int step, bool on) {
  int at[2];
  SprayCell(f, step, at);
  if (at[0] < 0 || at[1] < 0) return;  // off the field's left or top edge
  if (on) FieldMapSetAttr(unsigned(at[0]), unsigned(at[1]), CELL_AREA);
  else FieldMapClearAttr(unsigned(at[0]), unsigned(at[1]), CELL_AREA);
}

void Release(BtlFont* f) {
  if (f->effect != 0 && f->modelNum >= 0 && f->modelNum < kFontModelSlots) DropEffect(f->modelNum);
  if (f->effect == 0 && f->modelNum >= 0 && f->modelNum < kFontModelSlots) BtlDropModel(gModels[f->modelNum]);
  if (f->effect == 0 && f->fontId == kIdOnce) gOnceShown = false;
  gPool->Release(f);
}

// The sign stands on its cell at its height, leant back by the camera's tilt so that it faces
// the view.
void Place(v3dModel* model, const BtlFont* f, int height) {
  const float x = float(f->col - BtlGetMapWidth() / 2) * kCellWorld, z = float(BtlGetMapHeight() / 2 - f->row) * kCellWorld;
  const float lean = -BtlCameraTilt();
  vlibMatrix m{};
  m.m[0] = 1.0f;
  m.m[5] = std::cos(lean);
  m.m[6] = std::sin(lean);
  m.m[9] = -std::sin(lean);
  m.m[10] = std::cos(lean);
  m.m[12] = x;
  m.m[13] = float(height);
  m.m[14] = z;
  m.m[15] = 1.0f;
  model->SetMatrix(m);
}

// The template of a message id, loaded with the stage; null when the stage has none.
v3dModel* TemplateOf(int id) {
  char file[32];
  std::snprintf(file, sizeof file, "ef_%02d.qms.psp.qmr", id - 2);
  return BtlStageGetExtra(file);
}

// 1 when the message's sign is up; 0 when it is declined.
int SetFontModel(BtlFont* f) {
  const BtlFontLook* look = BtlFontLookOf(f->fontId);
  if ((f->fontId == kIdOnce && gOnceShown) || f->modelNum >= kFontModelSlots) return 0;
  if (!look) {
    platform::logf("fontp->modelNum = %d fontp->fontId = %d", f->modelNum, f->fontId);
    return 0;
  }
  const v3dModel* from = TemplateOf(f->fontId);
  if (!from) return 0;
  auto* model = new v3dModel(*from);
  if (auto* world = BtlStageGetWorld()) world->AddFrame(model);
  if (model->Control()) model->Control()->Play(0, 0, 0.0f);
  gModels[f->modelNum] = model;
  f->state = kFontShown;
  f->alpha = 1.0f;
  f->timer = std::uint16_t(look->life);
  f->fadeAt = std::uint16_t(look->fadeAt);
  if (look->fadeInEnd) {
    f->state = kFontFadeIn;
    f->alpha = 0.0f;
    f->alphaStep = kFadeInStep;
    f->fadeInEnd = std::uint16_t(look->fadeInEnd);
  }
  if (f->fontId == kIdOnce) gOnceShown = true;
  platform::logf("krakel: message %d at %d %d", f->fontId, f->col, f->row);
  Place(model, f, look->height);
  model->SetAlpha(f->alpha);
  return 1;
}

void StepEffect(BtlFont* f) {
  f->timer = Down(f->timer);
  if (f->fontId == kFontIdSpray) {
    MarkSpray(f, 1, f->timer > 0);
    if (f->timer < kSprayReach) MarkSpray(f, 2, f->timer > 0);
  }
  if (f->timer == 0) Release(f);
}

void StepShown(BtlFont* f) {
  f->timer = Down(f->timer);
  if (f->timer == 0) return Release(f);
  if (f->fadeAt && f->timer < f->fadeAt) {
    f->state = kFontFadeOut;
    f->alpha = 1.0f;
    f->alphaStep = 1.0f / float(f->timer);
  }
}

void StepFade(BtlFont* f) {
  f->timer = Down(f->timer);
  if (v3dModel* model = gModels[f->modelNum]) model->SetAlpha(f->alpha);
  if (f->state == kFontFadeOut) {
    f->alpha = f->alpha - f->alphaStep < 0.0f ? 0.0f : f->alpha - f->alphaStep;
    if (f->timer == 0) Release(f);
    return;
  }
  f->alpha += f->alphaStep;
  if (f->timer <= f->fadeInEnd) f->state = kFontShown;
}

int Update(void* e) {
  BtlFont* f = AsFont(e);
  switch (f->state) {
    case kFontEffect: StepEffect(f); break;
    case kFontShown: StepShown(f); break;
    case kFontFadeOut:
    case kFontFadeIn: StepFade(f); break;
    default: break;
  }
  return 0;
}

void InitFont(void* element) {
  auto* f = static_cast<BtlFont*>(element);
  const ObjHead head = f->head;
  *f = BtlFont{};
  f->head = head;
}

bool Silent(int gameType) { return (gameType >= 0 && gameType <= 4) || (gameType >= 15 && gameType <= 17); }

}  // namespace

const BtlFontLook* BtlFontLookOf(int id) {
  static const BtlFontLook kNone{0, 0, 0, 0};
  static const BtlFontLook kLooks[39] = {
      kNone,           kNone,           kNone,           {-400, 79, 19, 0}, {-400, 59, 29, 0}, {-400, 59, 0, 0},
      {-350, 59, 0, 0}, {-350, 59, 0, 0}, {-400, 44, 7, 0}, {-400, 59, 0, 0}, {-350, 70, 15, 0}, kNone,
      {-350, 89, 14, 0}, {-350, 39, 0, 0}, {-400, 59, 0, 0}, {-300, 131, 0, 0}, {-600, 59, 0, 0}, {-400, 59, 0, 50},
      kNone,           {-350, 89, 9, 0}, {-350, 179, 0, 0}, kNone,           {-350, 59, 0, 0}, {-450, 74, 0, 65},
      {-350, 89, 0, 0}, {-350, 89, 0, 0}, {-300, 89, 0, 0}, {-350, 59, 0, 0}, {-350, 59, 0, 0}, {-350, 179, 0, 0},
      kNone,           {-350, 113, 0, 0}, {-350, 56, 0, 0}, {-300, 119, 89, 0}, {-200, 119, 89, 0}, {-350, 59, 0, 0},
      {-350, 59, 0, 0}, {-550, 116, 99, 0}, {-350, 119, 99, 0}};
  if (id < 0 || id >= 39 || kLooks[id].life == 0) return nullptr;
  return &kLooks[id];
}

void BtlFontEntry(int col, int row, int id, int effect, int dir) {
  if (!gPool || BtlIsEntryLocked() || Silent(BtlSetupGetGameType())) return;
  platform::logf("FONT_SET");
  BtlFont* f = AsFont(gPool->Alloc(nullptr));
  if (!f) return;
  f->col = std::uint8_t(id == kFontIdSpray ? col >> 12 : col);
  f->row = std::uint8_t(id == kFontIdSpray ? row >> 12 : row);
  f->fontId = std::uint8_t(id);
  f->effect = std::uint8_t(effect);
  f->dir = std::uint8_t(dir & 3);
  f->modelNum = gPool->IndexOf(f);
  if (effect == 0) {
    if (!SetFontModel(f)) gPool->Release(f);
    return;
  }
  if (f->modelNum >= kFontModelSlots || id > 2) {
    gPool->Release(f);
    return;
  }
  f->timer = id == kFontIdSpray ? kSprayLife : kFlashLife;
  f->state = kFontEffect;
  if (id == kFontIdSpray) SetPoison(f, col, row);
  else SetFlash(f);
}

void BtlFontAllKill() {
  platform::logf("ALL FONT KILL");
  if (!gPool) return;
  // A spray still running takes its marks with it: a cell left marked would hurt whoever walks
  // there after the effect has gone.
  gPool->ForEach([](void* e) {
    BtlFont* f = AsFont(e);
    if (f->effect && f->fontId == kFontIdSpray) {
      MarkSpray(f, 1, false);
      MarkSpray(f, 2, false);
    }
    Release(f);
    return 0;
  });
}

void BtlFontCreatePool() {
  if (!gPool) gPool = ObjPoolCreate(kFontPoolSize, sizeof(BtlFont), ObjPoolHeadOps(InitFont));
  gOnceShown = false;
}

void BtlFontDeletePool() {
  for (v3dModel*& model : gModels) BtlDropModel(model);
  for (int n = 0; n < kFontModelSlots; ++n) DropEffect(n);
  ObjPoolDelete(gPool);
  gPool = nullptr;
  gOnceShown = false;
}

void BtlFontUpdateAll() {
  if (gPool) gPool->ForEach(Update);
}

ObjPool* BtlFontGetPool() { return gPool; }
const v3dparticle* BtlFontEffectOf(int n) { return n >= 0 && n < kFontModelSlots ? gEffects[n] : nullptr; }
int BtlFontId10Shown() { return gOnceShown ? 1 : 0; }

void BtlFontInstall() {
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.messageUpdate = BtlFontUpdateAll;
  loop.messageRemoveAll = BtlFontAllKill;
  BtlSetLoopHooks(&loop);
  BtlStageSteps steps = BtlStageGetSteps();
  steps.messageInit = [](int step) {
    if (step == 0) BtlFontCreatePool();
  };
  steps.messageTerm = BtlFontDeletePool;
  BtlStageSetSteps(&steps);
  BtlCtrlHooks ctrl = BtlCtrlGetHooks();
  ctrl.message = [](int id, int col, int row) { BtlFontEntry(col, row, id, 0, 0); };
  BtlCtrlSetHooks(&ctrl);
}

const BtlFontSign* BtlFontSignOf(int id) {
  if (!BtlFontLookOf(id)) return nullptr;
  constexpr BtlFontSign kBomb{"", 235, 120, 30}, kMove{"", 225, 175, 20}, kSkill{"", 135, 70, 200};
  constexpr BtlFontSign kBoss{"", 170, 25, 60}, kCell{"", 25, 145, 185}, kHarm{"", 205, 35, 35};
  constexpr BtlFontSign kGain{"", 40, 160, 60};
  auto as = [](const BtlFontSign& kind, const char* word) { return BtlFontSign{word, kind.r, kind.g, kind.b}; };
  static const BtlFontSign kSigns[39] = {
      {}, {}, {}, as(kBomb, "SET!"), as(kBomb, "BOOM!"), as(kMove, "THROW!"), as(kMove, "PUNCH!"),
      as(kSkill, "WARP!"), as(kSkill, "SKILL!"), as(kMove, "KICK!"), as(kSkill, "DASH!"), {},
      as(kSkill, "POISON!"), as(kSkill, "SKILL!"), as(kMove, "THROW!"), as(kSkill, "DASH!"), as(kBoss, "POWER!"),
      as(kBoss, "QUAKE!"), {}, as(kBoss, "BOMBS!"), as(kBoss, "CHARGE!"), {}, as(kBoss, "SPEED UP"),
      as(kBoss, "BOMBS!"), as(kCell, "SPEED UP"), as(kCell, "SPEED DOWN"), as(kCell, "STOP!"), as(kCell, "TURN!"),
      as(kCell, "SWITCH!"), as(kHarm, "LOOK OUT!"), {}, as(kHarm, "STUNNED"), as(kCell, "CHANGE!"),
      as(kHarm, "SKULL!"), as(kGain, "ITEM!"), as(kGain, "GET!"), as(kHarm, "HIT!"), as(kGain, "CLEAR!"),
      as(kGain, "CLEAR!")};
  return &kSigns[id];
}
