// The field scene's model slots, their loading, showing and release per mode kind, and the
// per-frame placement from the dice and walker records.
#include "games/dicer/play/scene.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibmath.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/menu_mode.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"

using vlib::graphics::v3dModel;

SceneTables scene;
float floorTilePositions[kFloorTiles][4];
int playerColour[5], playerCharacter[5];

namespace {

constexpr float kDieScale = 0.98f;
constexpr int kPreviewPriority = 12;
// Die records and models 101 and 102 show the dice the first two walkers ride; PUZZLE's records
// 103 to 107 the previews of the five kinds.
constexpr int kCarriedFirst = 101, kPreviewFirst = 103, kCarriers = 2;
constexpr float kWalkerBlend = 0.2f;  // seconds of motion blend
constexpr int kMotionPress = 6;
constexpr int kPressLoopAt = 16;  // frames of the press counter before the press motion loops

v3dModel* smokeCopies[kSmokeSlots];
vlib::graphics::v3dCameraMotion* menuCamera = nullptr;
int menuCameraSerial = 0;
v3dModel* happyCopies[kHappySlots][2];
// A light sprite's frame and the texture index its animation table points at.
struct FieldSprite {
  vlib::graphics::v3dparticle* frame = nullptr;
  std::int32_t texture = -1;
};
FieldSprite pillarSprites[kPillarSlots][2];  // Lightning, Flare
FieldSprite sparkSprites[kSparkSlots];
// The particle's one animation frame: shown from its first step, never advanced.
constexpr std::int32_t kSpriteTimes[1] = {-1};

// A model without data ends the program: the module cannot show its field without it.
[[noreturn]] void MissingModel(const char* file) {
  platform::logf("dicer: model %s did not load", file);
  platform::kernel::exitProcess(1);
}

void SlotClear(SceneSlot& s) {
  s.model = nullptr;
  for (int i = 0; i < 4; ++i) s.position[i] = s.rotation[i] = NAN;
  s.scale = 1.0f;
  s.hold = 0;
}

void Load(SceneSlot& s, const char* file, const char* const* motions = nullptr) {
  SlotClear(s);
  s.model = new v3dModel(file);
  if (s.model->HasContent() == 0 || s.model->GetLoadStatus() != 0) MissingModel(file);
  for (int i = 0; motions != nullptr && motions[i] != nullptr; ++i)
    if (motions[i][0] != '\0' && s.model->LoadMotion(motions[i], i) < 0) MissingModel(motions[i]);
}

void Copy(SceneSlot& s, const SceneSlot& source) {
  SlotClear(s);
  if (source.model != nullptr) s.model = new v3dModel(*source.model);
  s.scale = source.scale;
}

void Hide(vlib::graphics::v3dFrame* m) {
  if (m == nullptr) return;
  m->SetAlpha(1.0f);
  m->SetHidden(1);
}

// An alpha of exactly 0 always means hidden.
void ShowAlpha(vlib::graphics::v3dFrame* m, float alpha) {
  if (m == nullptr) return;
  if (alpha == 0.0f) return Hide(m);
  m->SetHidden(0);
  m->SetAlpha(alpha);
}

void Add(SceneSlot& s, bool hidden) {
  if (s.model == nullptr || dicerWorld == nullptr) return;
  dicerWorld->AddFrame(s.model);
  if (hidden) Hide(s.model);
}

// Detach flag 0 takes the model out of the world; 1 releases it and empties the slot.
void Detach(SceneSlot& s, int release) {
  if (s.model == nullptr) return;
  if (release == 0) {
    if (dicerWorld != nullptr) dicerWorld->RemoveFrame(s.model);
    return;
  }
  vlibObjectRelease(s.model);
  SlotClear(s);
}

template <int N>
void DetachAll(SceneSlot (&slots)[N], int release) {
  for (SceneSlot& s : slots) Detach(s, release);
}

// Writes the pose only when it differs from the last one written.
void Place(SceneSlot& s, const float* position, const float* rotation) {
  if (s.model == nullptr) return;
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    if (!(s.position[i] == position[i])) changed = true, s.position[i] = position[i];
    if (!(s.rotation[i] == rotation[i])) changed = true, s.rotation[i] = rotation[i];
  }
  if (!changed) return;
  vlibMatrix m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const vlibVec3 angles{s.rotation[0], s.rotation[1], s.rotation[2]};
  vlibMatRotateXYZRaw(&m, &angles);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) m.m[i] *= s.scale;
  m.m[12] = s.position[0], m.m[13] = s.position[1], m.m[14] = s.position[2];
  s.model->SetMatrix(m);
}

void PlayLooped(v3dModel* m, int motion, float blend) {
  if (m != nullptr && m->Control() != nullptr) m->Control()->Play(motion, 1, blend);
}

// ---- PUZZLE's groups ----

// PUZZLE and TRIAL share the field's models: dice, floor, one walker and the effects.
bool FieldScene() {
  return modeKind == kModePuzzle || modeKind == kModeTrial || modeKind == kModeBattle || modeKind == kModeWars ||
         modeKind == kModeManual;
}

void DiceKindsLoad() {
  for (int k = 0; k < kDieKinds; ++k) {
    Load(scene.dieKinds[k], kDieKindFiles[k]);
    Load(scene.kindPreviews[k], kDieKindFiles[k]);
    scene.dieKinds[k].scale = scene.kindPreviews[k].scale = kDieScale;
  }
}

void DiceKindsShow() {
  for (int k = 0; k < kDieKinds; ++k) {
    Add(scene.dieKinds[k], true);
    Add(scene.kindPreviews[k], true);
  }
}

void FloorModelsLoad() {
  for (int n = 0; n < kFloorLevels; ++n) Load(scene.floorLevels[n], kFloorLevelFiles[n]);
}

void FloorModelsShow() {
  for (SceneSlot& s : scene.floorLevels) Add(s, true);
}

// BATTLE, WARS and the manual have a walker model of each colour, PUZZLE one; TRIAL loads its own
// as the players choose them (CharModelLoad).
bool ColourChars() { return modeKind == kModeBattle || modeKind == kModeWars || modeKind == kModeManual; }
int FieldChars() { return ColourChars() ? kColourChars : modeKind == kModeTrial ? 0 : 1; }

// The archive parts TRIAL's walker models were loaded from, released after the models.
vlibDataHandle charArchives[kCharSlots] = {};

void CharArchivesRelease() {
  for (vlibDataHandle& h : charArchives) {
    ArcRelease(h);
    h = 0;
  }
}

void CharModelLoadNow(int character, int colour);

// TRIAL's players' walkers as they stand when the mode is entered load behind its loading screen,
// so that a round started with them loads nothing.
void PuzzleCharLoad() {
  if (modeKind == kModeTrial) {
    for (int p = 0; p < 2; ++p) CharModelLoadNow(playerCharacter[p], playerColour[p]);
    return;
  }
  if (!ColourChars()) return Load(scene.chars[0], kPuzzleCharFile, kPuzzleMotions);
  const char* const* motions = modeKind == kModeManual ? kManualMotions : kVersusMotions;
  for (int i = 0; i < kColourChars; ++i) Load(scene.chars[i], kColourCharFiles[i], motions);
}

void PuzzleCharShow() {
  for (int i = 0; i < FieldChars(); ++i) {
    Add(scene.chars[i], false);
    PlayLooped(scene.chars[i].model, 0, 0.0f);
  }
}

// Pieces belong to the modes whose ends throw them: TRIAL, BATTLE and WARS.
bool PieceScene() { return modeKind == kModeTrial || modeKind == kModeBattle || modeKind == kModeWars; }

// The floor maps: TRIAL's, BATTLE's or WARS's one, shown; the manual's three, hidden until its
// page shows one. Each is placed at the centre of its field.
void FieldMapPlace(SceneSlot& s, int map) {
  const float centre = 500.0f + 500.0f * float(kFieldMapCells[map]) + 500.0f;
  const float at[4] = {centre, -500.0f, centre, 1.0f}, noTurn[4] = {};
  Place(s, at, noTurn);
}

int ModeMap() { return modeKind == kModeTrial ? 0 : modeKind == kModeBattle ? 1 : modeKind == kModeWars ? 2 : -1; }

void FieldMapsLoad() {
  if (ModeMap() >= 0) Load(scene.fieldMap, kFieldMapFiles[ModeMap()]);
  if (modeKind != kModeManual) return;
  for (int i = 0; i < kFieldMaps; ++i) Load(scene.manualMaps[i], kManualMapFiles[i]);
}

void FieldMapsShow() {
  if (ModeMap() >= 0) {
    Add(scene.fieldMap, false);
    FieldMapPlace(scene.fieldMap, ModeMap());
  }
  for (int i = 0; i < kFieldMaps; ++i) {
    Add(scene.manualMaps[i], true);
    FieldMapPlace(scene.manualMaps[i], i);
  }
}

// The manual's floor by its page: BATTLE's the 8 x 8 map, WARS's the 10 x 10, PUZZLE's its tiles,
// SEVEN's lone die and the TIPS and CREDIT pages none, every other page the 7 x 7 map.
void ManualFloorsPlace(bool shown) {
  const int kind = manualDemoKind;
  const bool none = !shown || kind >= 11 || (kind == 9 && fieldContext.walkers == 0);
  const int map = none || kind == 8 ? -1 : kind == 6 ? 1 : kind == 7 ? 2 : 0;
  for (int i = 0; i < kFieldMaps; ++i) {
    v3dModel* m = scene.manualMaps[i].model;
    if (m == nullptr) continue;
    if (i == map) m->SetLight(SceneLightA());
    ShowAlpha(m, i == map ? 1.0f : 0.0f);
  }
  if (shown && kind == 8) FloorTilesPlace();
  else FloorTilesHide();
}

void PieceModelsLoad() {
  if (!PieceScene()) return;
  for (int i = 0; i < kPieceModels; ++i) Load(scene.pieces[i], kPieceFiles[i]);
  scene.pieceCount = kPieceModels;
}

void PieceModelsShow() {
  for (int i = 0; i < scene.pieceCount; ++i) {
    Add(scene.pieces[i], true);
    if (scene.pieces[i].model != nullptr) scene.pieces[i].model->SetLight(SceneLightB());
  }
}

// Each piece of the burst at its record's alpha and pose (alpha 0 hides it); copies kept from a
// larger burst stay hidden.
void PieceModelsUpdate() {
  for (int i = 0; i < scene.pieceCount; ++i) {
    const float alpha = i < pieceBurst.count ? pieces[i].alpha : 0.0f;
    ShowAlpha(scene.pieces[i].model, alpha);
    if (alpha != 0.0f) Place(scene.pieces[i], pieces[i].position, pieces[i].rotation);
  }
}

void HappyOneModelsLoad() {
  Load(scene.happyTop, kHappyTopFile, kHappyTopMotions);
  Load(scene.happySide, kHappySideFile, kHappySideMotions);
}

void HappyOneModelsShow() {
  Add(scene.happyTop, true);
  Add(scene.happySide, true);
}

void SmokeModelLoad() { Load(scene.smoke, kSmokeFile); }

void SmokeModelShow() {
  Add(scene.smoke, true);
  if (scene.smoke.model != nullptr) scene.smoke.model->SetLight(SceneLightA());
}

// ---- Effect copies ----

v3dModel* EffectCopy(const SceneSlot& source, vlib::graphics::v3dLight* light) {
  if (source.model == nullptr || dicerWorld == nullptr) return nullptr;
  auto* m = new v3dModel(*source.model);
  m->SetLight(light);
  dicerWorld->AddFrame(m);
  Hide(m);
  return m;
}

void EffectFree(v3dModel*& m) {
  if (m == nullptr) return;
  if (dicerWorld != nullptr) dicerWorld->RemoveFrame(m);
  vlibObjectRelease(m);
  m = nullptr;
}

// A light sprite: a one-particle frame whose particle stands still and lives until the slot is
// freed, hidden until the pool gives it a look.
FieldSprite SpriteCreate() {
  auto* frame = new vlib::graphics::v3dparticle(1);
  frame->SetDrawMode(0);
  frame->SetSpeed(0.0f);
  frame->SetLifetime(INT32_MAX);
  frame->SetAnimTimes(kSpriteTimes, 1, 0);
  dicerWorld->AddFrame(frame);
  Hide(frame);
  return FieldSprite{frame, -1};
}

void SpriteFree(FieldSprite& s) {
  if (s.frame == nullptr) return;
  if (dicerWorld != nullptr) dicerWorld->RemoveFrame(s.frame);
  vlibObjectRelease(s.frame);
  s = FieldSprite{};
}

void EffectCreate(int pool, int slot) {
  if (pool == kPoolPillar) {
    for (FieldSprite& s : pillarSprites[slot]) s = SpriteCreate();
  } else if (pool == kPoolSpark) {
    sparkSprites[slot] = SpriteCreate();
  } else if (pool == kPoolSmoke) {
    smokeCopies[slot] = EffectCopy(scene.smoke, SceneLightA());
  } else if (pool == kPoolHappy) {
    happyCopies[slot][0] = EffectCopy(scene.happyTop, SceneLightA());
    happyCopies[slot][1] = EffectCopy(scene.happySide, SceneLightA());
    for (v3dModel* m : happyCopies[slot]) PlayLooped(m, 0, 0.0f);
  }
}

void EffectRelease(int pool, int slot) {
  if (pool == kPoolPillar) {
    for (FieldSprite& s : pillarSprites[slot]) SpriteFree(s);
  } else if (pool == kPoolSpark) {
    SpriteFree(sparkSprites[slot]);
  } else if (pool == kPoolSmoke) {
    EffectFree(smokeCopies[slot]);
  } else if (pool == kPoolHappy) {
    for (v3dModel*& m : happyCopies[slot]) EffectFree(m);
  }
}

void EffectPose(v3dModel* m, const float* position, float alpha) {
  if (m == nullptr) return;
  vlibMatrix matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1}};
  m->SetMatrix(matrix);
  ShowAlpha(m, alpha);
}

// ---- The main menu ----

template <int N>
void LoadCopies(SceneSlot (&slots)[N], const SceneSlot& source) {
  for (SceneSlot& s : slots) Copy(s, source);
}

void MenuModelsLoad() {
  Load(scene.menuModel, kMenuModelFile, kMenuModelMotions);
  Load(scene.menuCursor, kMenuCursorFile);
  Load(scene.menuCap, kMenuCapFile);
  Load(scene.menuLine, kMenuLineFile);
  Load(scene.menuBeam, kMenuBeamFile);
  LoadCopies(scene.menuLines, scene.menuLine);
  LoadCopies(scene.menuBeams, scene.menuBeam);
  for (int a = 0; a < kMenuChars; ++a) {
    Load(scene.menuChars[a], kMenuCharFiles[a], kMenuCharMotions);
    scene.menuMotions[a] = -1;
  }
  scene.menuModelSerial = menuView.modelSerial - 1;
  menuCamera = new vlib::graphics::v3dCameraMotion();
  if (menuCamera->Load(kMenuCameraFile) < 0 || menuCamera->GetLength() <= 0.0f) MissingModel(kMenuCameraFile);
  menuCameraSerial = menuView.cameraSerial - 1;
}

vlib::graphics::v3dCamera* WorldCamera() { return dicerWorld != nullptr ? dicerWorld->GetCamera() : nullptr; }

void MenuCameraPlay() {
  if (menuCameraSerial == menuView.cameraSerial || menuCamera == nullptr || WorldCamera() == nullptr) return;
  menuCameraSerial = menuView.cameraSerial;
  WorldCamera()->SetMotion(menuCamera);
  WorldCamera()->PlayMotion(0, menuView.cameraStart, menuView.cameraEnd);
}

void MenuModelsShow() {
  for (SceneSlot* s : {&scene.menuModel, &scene.menuCursor, &scene.menuCap}) Add(*s, true);
  for (SceneSlot& s : scene.menuLines) Add(s, true);
  for (SceneSlot& s : scene.menuBeams) Add(s, true);
  for (SceneSlot& s : scene.menuChars) Add(s, true);
  for (SceneSlot& s : scene.menuChars)
    if (s.model != nullptr) s.model->SetLight(SceneLightA());
}

void MenuModelsDetach(int release) {
  for (SceneSlot* s : {&scene.menuModel, &scene.menuCursor, &scene.menuCap, &scene.menuLine, &scene.menuBeam})
    Detach(*s, release);
  DetachAll(scene.menuLines, release);
  DetachAll(scene.menuBeams, release);
  DetachAll(scene.menuChars, release);
  if (release == 0 || menuCamera == nullptr) return;
  vlibObjectRelease(menuCamera);
  menuCamera = nullptr;
}

void MenuGridPlace() {
  static const float kAlong[4] = {}, kAcross[4] = {0.0f, 1.5707964f, 0.0f, 0.0f};
  for (int i = 0; i < kMenuGridLines; ++i) {
    const float position[4] = {menuView.grid[i][0], 40.0f, menuView.grid[i][1], 1.0f};
    Place(scene.menuLines[i], position, i < 30 ? kAlong : kAcross);
    ShowAlpha(scene.menuLines[i].model, 1.0f);
  }
}

void MenuBeamsPlace() {
  static const float kAlphas[kMenuSegments] = {0.5f, 0.7f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, 0.95f,
                                               0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.1f};
  for (int t = 0; t < kMenuTrails; ++t)
    for (int j = 0; j < kMenuSegments; ++j) {
      const MenuSegment& g = menu.trails[t].segments[j];
      SceneSlot& s = scene.menuBeams[t * kMenuSegments + j];
      if (menu.trails[t].reset) ShowAlpha(s.model, kAlphas[j]);
      const float position[4] = {g.position[0] + g.cornerX, g.position[1], g.position[2] + g.cornerZ, 1.0f};
      const float rotation[4] = {0.0f, g.yaw, 0.0f, 0.0f};
      Place(s, position, rotation);
    }
}

void MenuModelPlay() {
  if (scene.menuModelSerial == menuView.modelSerial) return;
  scene.menuModelSerial = menuView.modelSerial;
  v3dModel* m = scene.menuModel.model;
  if (m != nullptr && m->Control() != nullptr)
    m->Control()->PlayEx(menuView.modelMotion, 0, menuView.modelStart, menuView.modelEnd, 0.0f, 1.0f);
}

void MenuCharsPlace() {
  for (int a = 0; a < kMenuChars; ++a) {
    SceneSlot& s = scene.menuChars[a];
    const int motion = menu.chars[a].motion;
    if (s.model != nullptr && s.model->Control() != nullptr && motion != scene.menuMotions[a])
      s.model->Control()->Play(motion, motion <= 1 ? 1 : 0, kWalkerBlend);
    scene.menuMotions[a] = motion;
    ShowAlpha(s.model, 1.0f);
    const float rotation[4] = {0.0f, walkers[a].facing, 0.0f, 0.0f};
    Place(s, walkers[a].position, rotation);
  }
}

void ReleaseLoaded() {
  DetachAll(scene.floorTiles, 1);
  DetachAll(scene.floorLevels, 1);
  DetachAll(scene.dice, 1);
  DetachAll(scene.dieKinds, 1);
  DetachAll(scene.kindPreviews, 1);
  DetachAll(scene.chars, 1);
  CharArchivesRelease();
  DetachAll(scene.pieces, 1);
  DetachAll(scene.manualMaps, 1);
  for (SceneSlot* s : {&scene.happyTop, &scene.happySide, &scene.smoke, &scene.fieldMap}) Detach(*s, 1);
  MenuModelsDetach(1);
  scene.floorTileCount = scene.dieModelCount = scene.pieceCount = 0;
}

void RemoveLoaded() {
  DetachAll(scene.floorTiles, 0);
  DetachAll(scene.floorLevels, 0);
  DetachAll(scene.dice, 0);
  DetachAll(scene.dieKinds, 0);
  DetachAll(scene.kindPreviews, 0);
  DetachAll(scene.chars, 0);
  DetachAll(scene.pieces, 0);
  DetachAll(scene.manualMaps, 0);
  for (SceneSlot* s : {&scene.happyTop, &scene.happySide, &scene.smoke, &scene.fieldMap}) Detach(*s, 0);
  MenuModelsDetach(0);
}

}  // namespace

void PlayerSlotsReset() {
  for (int i = 0; i < 5; ++i) {
    playerColour[i] = i;
    playerCharacter[i] = 2;
  }
}

void SceneReset() {
  for (SceneSlot* group : {scene.dieKinds, scene.kindPreviews}) {
    for (int k = 0; k < kDieKinds; ++k) SlotClear(group[k]);
  }
  for (SceneSlot& s : scene.dice) SlotClear(s);
  for (SceneSlot& s : scene.floorLevels) SlotClear(s);
  for (SceneSlot& s : scene.floorTiles) SlotClear(s);
  for (SceneSlot& s : scene.chars) SlotClear(s);
  for (SceneSlot& s : scene.pieces) SlotClear(s);
  for (SceneSlot& s : scene.manualMaps) SlotClear(s);
  SlotClear(scene.fieldMap);
  scene.pieceCount = 0;
  for (SceneSlot* s : {&scene.happyTop, &scene.happySide, &scene.smoke}) SlotClear(*s);
  for (SceneSlot* s : {&scene.menuModel, &scene.menuCursor, &scene.menuCap, &scene.menuLine, &scene.menuBeam})
    SlotClear(*s);
  for (SceneSlot& s : scene.menuLines) SlotClear(s);
  for (SceneSlot& s : scene.menuBeams) SlotClear(s);
  for (SceneSlot& s : scene.menuChars) SlotClear(s);
  scene.floorTileCount = scene.dieModelCount = 0;
}

void SceneLoad() {
  if (modeKind == kModeMenu) return MenuModelsLoad();
  if (!FieldScene()) return;
  DiceKindsLoad();
  SmokeModelLoad();
  HappyOneModelsLoad();
  FloorModelsLoad();
  PuzzleCharLoad();
  PieceModelsLoad();
  FieldMapsLoad();
}

void SceneShow() {
  if (modeKind == kModeMenu) return MenuModelsShow();
  if (!FieldScene()) return;
  FloorModelsShow();
  DiceKindsShow();
  PuzzleCharShow();
  HappyOneModelsShow();
  SmokeModelShow();
  PieceModelsShow();
  FieldMapsShow();
}

// The models leave the world first; two drawn frames later no display list uses their data.
// The effect pools' copies go with them, through the pools' own two steps (hidden, then freed a
// frame later), so that no slot outlives the scene it was made in.
void SceneRelease() {
  if (!FieldScene() && modeKind != kModeMenu) return;
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
  RemoveLoaded();
  LoadingFrame(0);
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
  LoadingFrame(0);
  ReleaseLoaded();
}

void SceneConnectEffects() {
  effectObjects.create = EffectCreate;
  effectObjects.release = EffectRelease;
  piecesPrepare = PieceModelsPrepare;
  piecesHide = PieceModelsHide;
}

void DiceModelsLoad(int level) {
  const SceneSlot& tile = scene.floorLevels[level >= 0 && level < kFloorLevels ? level : 0];
  for (int i = 0; i < kFloorTiles; ++i) {
    if (i >= scene.floorTileCount) {
      Detach(scene.floorTiles[i], 1);
      continue;
    }
    Copy(scene.floorTiles[i], tile);
    Add(scene.floorTiles[i], false);
    if (scene.floorTiles[i].model != nullptr) scene.floorTiles[i].model->SetLight(SceneLightA());
    ShowAlpha(scene.floorTiles[i].model, 1.0f);
  }
}

void DiceModelsCreate(int count) {
  scene.dieModelCount = count < 0 ? 0 : count > kDieModels ? kDieModels : count;
  for (int i = 0; i < scene.dieModelCount; ++i) {
    const int kind = diceRecords[i].kind;
    Copy(scene.dice[i], scene.dieKinds[kind >= 0 && kind < kDieKinds ? kind : 0]);
    Add(scene.dice[i], false);
  }
  // PUZZLE shows a carried die by its kind's preview; WARS never shows one.
  if (modeKind == kModePuzzle || modeKind == kModeWars) return;
  for (int i = kCarriedFirst; i < kCarriedFirst + kCarriers; ++i) {
    if (i < scene.dieModelCount) continue;
    Copy(scene.dice[i], scene.dieKinds[0]);
    Add(scene.dice[i], true);
  }
}

void DiceModelsDetach(int release) {
  for (SceneSlot& s : scene.floorTiles) {
    if (release != 0) Detach(s, 0);
    Detach(s, release);
  }
  if (release != 0) scene.floorTileCount = 0;
}

void FieldModelsDetach(int release) {
  for (int i = 0; i < kDieModels; ++i) {
    if (i >= scene.dieModelCount && i < kCarriedFirst) continue;
    if (release != 0) Detach(scene.dice[i], 0);
    Detach(scene.dice[i], release);
  }
  if (release != 0) scene.dieModelCount = 0;
}

void PuzzleSceneBuild(int stage) { FieldSceneBuild((stage - 1) / 10 % 10); }

void FieldSceneBuild(int floorLevel) {
  FieldModelsDetach(1);
  DiceModelsDetach(1);
  int tiles = 0;
  for (int y = 1; y <= fieldContext.height; ++y)
    for (int x = 1; x <= fieldContext.width; ++x) {
      // TRIAL, BATTLE and WARS stand on their field map.
      if ((CellAt(x, y).flags & kCellTypeMask) == kCellWall || tiles >= kFloorTiles || ModeMap() >= 0) continue;
      float* p = floorTilePositions[tiles++];
      p[0] = float(x) * kCellUnits + 500.0f, p[1] = 0.0f, p[2] = float(y) * kCellUnits + 500.0f, p[3] = 1.0f;
    }
  scene.floorTileCount = tiles;
  DiceModelsLoad(floorLevel);
  DiceModelsCreate(fieldContext.diceRecords);
}

void FloorTilesPlace() {
  static const float kNoTurn[4] = {};
  for (int i = 0; i < scene.floorTileCount; ++i) {
    Place(scene.floorTiles[i], floorTilePositions[i], kNoTurn);
    ShowAlpha(scene.floorTiles[i].model, 1.0f);
  }
}

void FloorTilesHide() {
  for (SceneSlot& s : scene.floorTiles) Hide(s.model);
}

namespace {

// A die of a vanishing group takes its owner's colour and is dimmed while it sinks or rises.
void DieLook(DiceRecord& d) {
  const int owner = d.linkOwner;
  d.colour = (d.state & 0x580) && owner >= 0 && owner < 5 ? playerColour[owner] : 5;
  d.display = (d.state & 0xC80) ? 0.390625f : 1.0f;
}

// The die walker i rides, or -1: the walker is on the field, in a round's play phase (TRIAL,
// BATTLE and PUZZLE; any phase elsewhere; the manual only on its BATTLE page), on a die that
// stands in a record of the field.
int CarriedDie(int i) {
  const WalkerRecord& w = walkers[i];
  if (w.state == kWalkerOut) return -1;
  const bool phased = modeKind == kModeTrial || modeKind == kModeBattle || modeKind == kModePuzzle;
  if (phased && roundPhase != 1) return -1;
  if (modeKind == kModeManual && manualDemoKind != 6) return -1;
  const int die = w.dieUnder;
  if (die < 0 || die >= kNoDie || diceRecords[die].state == kDieEmpty) return -1;
  return die;
}

// A second record of a carried die: where it is and how it looks; its cell column shows it.
void CarriedCopy(DiceRecord& to, const DiceRecord& from) {
  std::copy(from.position, from.position + 4, to.position);
  std::copy(from.rotation, from.rotation + 4, to.rotation);
  to.state = from.state;
  to.linkOwner = from.linkOwner;
  to.cellX = from.cellX, to.cellY = from.cellY;
  DieLook(to);
}

void PreviewUpdate(SceneSlot& s, const DiceRecord& d) {
  if (s.model == nullptr) return;
  if (d.cellX <= 0) return Hide(s.model);
  s.model->SetPriority(kPreviewPriority);
  s.model->SetLight(SceneLightOfColour(d.colour));
  ShowAlpha(s.model, d.display);
  Place(s, d.position, d.rotation);
}

}  // namespace

void DiceLookUpdate(int n) {
  for (int i = 0; i < n && i < kDieModels; ++i) {
    DiceRecord& d = diceRecords[i];
    if (d.state == kDieEmpty || scene.dice[i].hold == 1) continue;
    DieLook(d);
  }
}

void SpecialDiceSync() {
  if (modeKind == kModePuzzle) {
    for (int k = 0; k < kDieKinds; ++k) diceRecords[kPreviewFirst + k].cellX = 0;
    const int die = CarriedDie(0);
    const int kind = die >= 0 ? diceRecords[die].kind : -1;
    if (kind >= 0 && kind < kDieKinds) CarriedCopy(diceRecords[kPreviewFirst + kind], diceRecords[die]);
    return;
  }
  for (int i = 0; i < kCarriers; ++i) {
    DiceRecord& copy = diceRecords[kCarriedFirst + i];
    const int die = CarriedDie(i);
    if (die < 0) {
      copy.cellX = 0;
      continue;
    }
    CarriedCopy(copy, diceRecords[die]);
    scene.dice[kCarriedFirst + i].hold = die < kDieModels ? scene.dice[die].hold : 0;
  }
}

void SpecialDiceUpdate() {
  if (modeKind == kModePuzzle) {
    // The field's die of the carried kind steps back for its preview, drawn over the walker.
    for (int k = 0; k < kDieKinds; ++k) {
      Hide(scene.dieKinds[k].model);
      PreviewUpdate(scene.kindPreviews[k], diceRecords[kPreviewFirst + k]);
    }
    return;
  }
  if (modeKind == kModeManual && manualDemoKind != 6) return;
  for (int i = 0; i < kCarriers; ++i) DieModelUpdate(kCarriedFirst + i);
}

void DiceModelsUpdate(int n) {
  for (int i = 0; i < n && i < kDieModels; ++i) DieModelUpdate(i);
}

void DieModelUpdate(int n) {
  SceneSlot& s = scene.dice[n];
  if (s.model == nullptr || s.hold != 0) return;
  const DiceRecord& d = diceRecords[n];
  if (d.cellX <= 0) return Hide(s.model);
  if (n == 101 || n == 102) s.model->SetPriority(n == 101 ? kPreviewPriority : kPreviewPriority + 1);
  s.model->SetLight(SceneLightOfColour(d.colour));
  ShowAlpha(s.model, d.display);
  Place(s, d.position, d.rotation);
}

void ModelFadeResetA(int n) {
  for (int i = 0; i < n && i < kDieModels; ++i) Hide(scene.dice[i].model);
}

void SpecialDiceHide() {
  if (modeKind == kModePuzzle) {
    for (SceneSlot& s : scene.kindPreviews) Hide(s.model);
    return;
  }
  if (modeKind == kModeManual && manualDemoKind != 6) return;
  for (int i = 0; i < kCarriers; ++i) Hide(scene.dice[kCarriedFirst + i].model);
}

// The press motion starts held on its first frame and loops only after a while of pressing.
void WalkerMotionUpdate(SceneSlot& s, WalkerRecord& w, float blend) {
  if (s.model == nullptr || w.animation == w.shownAnimation) return;
  vlib::graphics::v3dMotionControl* control = s.model->Control();
  if (control != nullptr && w.animation >= 0) {
    if (w.animation != kMotionPress) {
      control->Play(w.animation, 1, blend);
    } else if (w.pushCount == 0) {
      control->PlayEx(kMotionPress, 0, 0.0f, 0.0f, 0.0f, 1.0f);
    } else if (w.pushCount == kPressLoopAt) {
      control->Play(kMotionPress, 1, 0.0f);
    }
  }
  w.shownAnimation = w.animation;
}

// An inactive walker's model is hidden; an active one stands where its record says, turned to
// its facing, with the motion the rules asked for.
void WalkerModelsStep(int count) {
  for (int i = 0; i < count && i < kWalkers; ++i) {
    const int slot = modeKind == kModeTrial ? playerColour[i] + 5 * playerCharacter[i] : playerColour[i];
    SceneSlot& s = scene.chars[slot >= 0 && slot < kCharSlots ? slot : 0];
    WalkerRecord& w = walkers[i];
    if (w.state == kWalkerOut) {
      Hide(s.model);
      continue;
    }
    if (s.model != nullptr) s.model->SetLight(SceneLightA());
    ShowAlpha(s.model, 1.0f);
    const float rotation[4] = {0.0f, w.facing, 0.0f, 0.0f};
    Place(s, w.position, rotation);
    WalkerMotionUpdate(s, w, kWalkerBlend);
  }
}

void CharModelsHide() {
  for (SceneSlot& s : scene.chars) Hide(s.model);
}

// A sprite takes its cell's picture and UV rectangle from common sheet 2, its size, place and
// colour; alpha 0, or a cell the sheet lacks, hides it.
void SpriteSet(FieldSprite& s, const Sprite& look, const float* position) {
  if (s.frame == nullptr) return;
  const vlibPictureSheet* sheet = commonSheets[2];
  vlibPicture* picture = nullptr;
  if (sheet != nullptr && look.cell >= 0 && look.cell < sheet->cellCount) {
    s.texture = sheet->textures[sheet->cells[look.cell].picture];
    picture = vlibTextureRegistryGet()->GetPicture(s.texture);
  }
  if (look.colour[3] == 0.0f || picture == nullptr) return Hide(s.frame);
  const kitCell& c = sheet->cells[look.cell];
  const float w = float(vlibPictureGetWidth(picture, 0)), h = float(vlibPictureGetHeight(picture, 0));
  s.frame->SetAnimTextures(&s.texture, 1);
  s.frame->SetTexRect(c.left / w, c.top / h, (c.left + c.width) / w, (c.top + c.height) / h);
  s.frame->sizeX_ = look.width;
  s.frame->sizeY_ = look.height;
  s.frame->SetEmitPosition(position[0], position[1], position[2]);
  s.frame->SetColor(look.colour[0], look.colour[1], look.colour[2]);
  s.frame->SetAlphaRange(look.colour[3], look.colour[3]);
  // The particle took its colour when it was emitted; later looks are written into it.
  if (s.frame->live_ != nullptr) s.frame->live_->colour = s.frame->colour_;
  ShowAlpha(s.frame, 1.0f);
}

// The picture of smoke frame `frame` (0..15) from the mode's second sheet, whose smoke pictures
// start at a picture number of each mode's own. The copies share the model's data, so the puffs
// of one frame all show the frame set last.
void SmokeFrameSet(v3dModel* smoke, int frame) {
  const int base = modeKind == kModeTrial ? 3 : modeKind == kModeBattle ? 1 : modeKind == kModeWars ? 2
                   : modeKind == kModePuzzle ? 1 : modeKind == kModeManual ? 3 : -1;
  const vlibPictureSheet* sheet = modeRecord != nullptr ? modeRecord->sheetB : nullptr;
  if (base < 0 || sheet == nullptr || frame < 0 || frame > 15 || base + frame >= sheet->count) return;
  smoke->SetMaterialTexture(kSmokeTexture, sheet->textures[base + frame], 0);
}

void EffectModelsPlace() {
  for (int i = 0; i < kPillarSlots; ++i) {
    const PillarSlot& p = cellEffects.pillars[i];
    SpriteSet(pillarSprites[i][0], p.lightning, p.position);
    SpriteSet(pillarSprites[i][1], p.flare, p.position);
  }
  for (int i = 0; i < kSparkSlots; ++i) SpriteSet(sparkSprites[i], cellEffects.sparks[i].spark, cellEffects.sparks[i].position);
  for (int i = 0; i < kSmokeSlots; ++i) {
    const SmokeSlot& s = smokeEffects.slots[i];
    if (smokeCopies[i] == nullptr) continue;
    EffectPose(smokeCopies[i], s.position, s.hidden ? 0.0f : 0.8f);
    SmokeFrameSet(smokeCopies[i], s.frame);
  }
  for (int i = 0; i < kHappySlots; ++i) {
    const HappySlot& h = happyEffects.slots[i];
    EffectPose(happyCopies[i][0], h.position, h.topAlpha);
    EffectPose(happyCopies[i][1], h.position, h.sideAlpha);
  }
}

// Steps 4 to 8 of the scene step: floor, dice, carried dice, walkers and effects by the mask.
void SceneFieldStep(int mask, int dice, int walkerCount) {
  if (modeKind < kModeTrial || modeKind > kModeManual) return;
  if (modeKind == kModeManual) {
    ManualFloorsPlace((mask & 0x8) != 0);
  } else if (ModeMap() >= 0) {
    if (scene.fieldMap.model != nullptr) scene.fieldMap.model->SetLight(SceneLightA());
    ShowAlpha(scene.fieldMap.model, (mask & 0x8) ? 1.0f : 0.0f);
  } else if (mask & 0x8) {
    FloorTilesPlace();
  } else {
    FloorTilesHide();
  }
  if (mask & 0x3) {
    DiceLookUpdate(dice);
    DiceModelsUpdate(dice);
  } else {
    ModelFadeResetA(dice);
  }
  if ((mask & 0x4) && modeKind != kModeWars) {
    SpecialDiceSync();
    SpecialDiceUpdate();
  } else {
    SpecialDiceHide();
  }
  if (mask & 0x10) WalkerModelsStep(walkerCount);
  else CharModelsHide();
  if (mask & 0x100) {
    SmokeEffectsUpdate();
    HappyOneEffectsUpdate();
    CellEffectsUpdate();
  }
  EffectModelsPlace();
  PieceModelsUpdate();
}

// Copies are kept until the scene is released: a later burst of as many pieces makes none, and
// no copy is freed while a display list may still draw it.
void PieceModelsPrepare(int count) {
  if (scene.pieceCount < kPieceModels) return;
  count = std::clamp(count, kPieceModels, kPieceRecords);
  for (int i = scene.pieceCount; i < count; ++i) {
    Copy(scene.pieces[i], scene.pieces[i % kPieceModels]);
    Add(scene.pieces[i], true);
    if (scene.pieces[i].model != nullptr) scene.pieces[i].model->SetLight(SceneLightB());
  }
  scene.pieceCount = std::max(scene.pieceCount, count);
}

void CharModelLoad(int character, int colour) { CharModelLoadNow(character, colour); }

namespace {

void CharModelLoadNow(int character, int colour) {
  // Without a world (the rules run alone) there is nothing to enter a model into.
  if (dicerWorld == nullptr || character < 0 || character >= kTrialCharacters || colour < 0 || colour >= kColourChars) return;
  const int slot = character * kColourChars + colour;
  SceneSlot& s = scene.chars[slot];
  if (s.model != nullptr) return;
  if (trialArchiveSplit == 1 && charArchives[slot] == 0) {
    charArchives[slot] = TrialArcLoadPart(character, colour);
    while (checkarc(charArchives[slot]) == 0) LoadingFrame(0);
  }
  Load(s, kTrialCharFiles[slot], character == 0 ? kTrialFirstMotions : kTrialMotions);
  Add(s, false);
  PlayLooped(s.model, 0, 0.0f);
}

}  // namespace

void PieceModelsHide() {
  for (int i = 0; i < scene.pieceCount; ++i) Hide(scene.pieces[i].model);
}

void MenuScenePlace() {
  MenuGridPlace();
  if (menuView.active) MenuBeamsPlace();
  ShowAlpha(scene.menuModel.model, 1.0f);
  MenuModelPlay();
  MenuCameraPlay();
  if (!menuView.active) return MenuSceneHide(false);
  static const float kNoTurn[4] = {};
  const float cursor[4] = {menuView.cursorX, 0.0f, menuView.cursorZ, 1.0f};
  Place(scene.menuCursor, cursor, kNoTurn);
  Place(scene.menuCap, cursor, kNoTurn);
  ShowAlpha(scene.menuCursor.model, 1.0f);
  if (menuView.cap) ShowAlpha(scene.menuCap.model, 1.0f);
  else Hide(scene.menuCap.model);
  MenuCharsPlace();
}

void MenuSceneHide(bool menuModelToo) {
  if (menuModelToo) {
    Hide(scene.menuModel.model);
    if (WorldCamera() != nullptr) WorldCamera()->SetMotion(nullptr);
  }
  for (SceneSlot& s : scene.menuBeams) Hide(s.model);
  for (SceneSlot* s : {&scene.menuCursor, &scene.menuCap}) Hide(s->model);
  for (SceneSlot& s : scene.menuChars) Hide(s.model);
}
