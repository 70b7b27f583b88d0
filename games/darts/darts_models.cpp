// The darts scene's models: loading, adding to the world, the current player's darts, the
// per-frame show or hide by the 3D-visible flag and the release at the end.
#include "games/darts/darts_models.h"

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitrandom.h"
#include "engine/qmx/qmxmath.h"
#include "games/darts/darts_game.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/scene/game.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/scheduler.h"

using vlib::graphics::v3dCameraMotion;
using vlib::graphics::v3dModel;

// Loads the board, background, dart and gauge models, keeps them in the world and shows or hides
// them by the scene flag. Four loaded dart models serve as templates, and the darts in the world
// are clones that setDartsPlayer swaps at a change of player. Each shown frame, updateSceneModels
// takes poses from dartRecords and meterPositions, which the play scene writes. Loading must come
// before adding, and deletion ends any camera flight before it releases the models.
v3dCameraMotion* dartsCameraMotion = nullptr;

namespace {

constexpr int kDartModels = 4;
// Player p throws dart model p.
const char* const kDartFiles[kDartModels] = {"m07_darts04.qms.psp.qmr", "m07_darts03.qms.psp.qmr",
                                             "m07_darts02.qms.psp.qmr", "m07_darts01.qms.psp.qmr"};
const char* const kMeterFiles[kMeters] = {"meter01.qms.psp.qmr", "meter02.qms.psp.qmr", "meter03.qms.psp.qmr"};

// Templates for cloning; they are not added to the world themselves.
v3dModel* gDartModels[kDartModels] = {};
v3dModel* gDarts[kDarts] = {};
// Entry i belongs to gDarts[i] and must be initialised again whenever that clone is replaced.
kitModelCache gDartCaches[kDarts];
v3dModel* gMeters[kMeters] = {};
kitModelCache gMeterCaches[kMeters];

vlib::graphics::v3dWorld* World() { return fwWorld; }

// Missing model data ends the program with status 1, after saying which file failed.
[[noreturn]] void LoadFailed(const char* file) {
  fwLog("darts: cannot load %s\n", file);
  platform::kernel::exitProcess(1);
}

// Returns only a model that has content and a zero load status, so callers need no check of their
// own. Pass a null cache for templates and for models whose light cache is set up separately.
v3dModel* LoadModel(const char* file, kitModelCache* cache) {
  auto* model = new v3dModel(file);
  if (model->HasContent() == 0 || model->GetLoadStatus() != 0) LoadFailed(file);
  if (cache != nullptr) kitModelCacheInit(cache);
  return model;
}

// Takes the pointer by reference so that it ends up null and a second call does nothing. The frame
// leaves the world before its object is released.
template <class Frame>
void Release(Frame*& model) {
  if (model == nullptr) return;
  if (World() != nullptr) World()->RemoveFrame(model);
  vlibObjectRelease(model);
  model = nullptr;
}

// Returns a reference to the kit's own pointer, so Release can clear it there.
vlib::graphics::v3dFrame*& Board() { return kitMainModel.model; }
vlib::graphics::v3dFrame*& Background() { return kitSubModel.model; }

void ShowPosed(v3dModel* model, kitModelCache* cache, const float* position, const float* rotation) {
  if (model == nullptr) return;
  kitLightCacheMark(model, &cache->light);
  kitSetModelAlphaCached(model, &cache->light, 1.0f);
  kitPoseCacheApply(model, cache, position, rotation);
}

// Hiding sets alpha to 0 and leaves the model in the world with its last pose.
void Hide(v3dModel* model, kitModelCache* cache) {
  if (model != nullptr) kitSetModelAlphaCached(model, &cache->light, 0.0f);
}

}  // namespace

void initDartsModule() {
  clearDartsModels();
  kitResetWorldLight(World());
  kitMtSeed(0);
  gameLoop.sceneLight = 0;
}

// Only forgets the pointers and releases nothing, so call it while they own no models.
void clearDartsModels() {
  kitMainModel.model = nullptr;
  kitSubModel.model = nullptr;
  for (v3dModel*& d : gDarts) d = nullptr;
}

void loadDartsModels() {
  dartsCameraMotion = new v3dCameraMotion();
  dartsCameraMotion->Load("darts_cam01.qms.qmm");
  auto* slot = dartsCameraMotion->motionSet_->SlotMotion(0);
  // The null test comes first because the status is read through slot.
  if (slot == nullptr || slot->GetLoadStatus() != 0 || dartsCameraMotion->GetLength() <= 0.0f)
    LoadFailed("darts_cam01.qms.qmm");
  kitMainModel.model = LoadModel("m07_board01.qms.psp.qmr", nullptr);
  kitLightCacheInit(&kitMainModel.cache);
  kitSubModel.model = LoadModel("m07_bg01.qms.psp.qmr", nullptr);
  kitLightCacheInit(&kitSubModel.cache);
  for (int i = 0; i < kDartModels; ++i) gDartModels[i] = LoadModel(kDartFiles[i], nullptr);
  for (int i = 0; i < kDarts; ++i) {
    // Player 0 starts the game, so the first clones use template 0.
    gDarts[i] = gDartModels[0]->Clone();
    kitModelCacheInit(&gDartCaches[i]);
  }
  for (int i = 0; i < kMeters; ++i) gMeters[i] = LoadModel(kMeterFiles[i], &gMeterCaches[i]);
}

void addDartsModels() {
  World()->AddFrame(Board());
  World()->AddFrame(Background());
  // The gauges are indexed by the dart count here, so kDarts and kMeters must stay equal.
  for (int i = 0; i < kDarts; ++i) {
    World()->AddFrame(gDarts[i]);
    World()->AddFrame(gMeters[i]);
  }
}

// A player out of range or a missing template leaves the present darts in place. New clones have
// no pose from dartRecords until the next showDartModels.
void setDartsPlayer(int player) {
  if (player < 0 || player >= kDartModels || gDartModels[player] == nullptr) return;
  for (int i = 0; i < kDarts; ++i) {
    Release(gDarts[i]);
    gDarts[i] = gDartModels[player]->Clone();
    kitModelCacheInit(&gDartCaches[i]);
    if (gDarts[i]->HasContent() == 0) LoadFailed(kDartFiles[player]);
    if (World() != nullptr) World()->AddFrame(gDarts[i]);
  }
}

void showDartModels() {
  for (int i = 0; i < kDarts; ++i) ShowPosed(gDarts[i], &gDartCaches[i], dartRecords[i].position, dartRecords[i].rotation);
}

// The scene hides a single gauge through its depth in meterPositions; its alpha stays 1 here.
void showMeterModels() {
  static const float kNoRotation[4] = {0, 0, 0, 0};
  for (int i = 0; i < kMeters; ++i) ShowPosed(gMeters[i], &gMeterCaches[i], meterPositions[i].v, kNoRotation);
}

void hideDartModels() {
  for (int i = 0; i < kDarts; ++i) Hide(gDarts[i], &gDartCaches[i]);
}

void updateSceneModels() {
  if (gameLoop.sceneLight != 0) {
    applyMainLight();
    applySubLight();
    showDartModels();
    showMeterModels();
    return;
  }
  resetMainLight();
  resetSubLight();
  hideDartModels();
  for (int i = 0; i < kMeters; ++i) Hide(gMeters[i], &gMeterCaches[i]);
}

void deleteDartsModels() {
  fwPrint("deleteModel\n");
  endCameraFlight();
  Release(Board());
  Release(Background());
  for (int i = 0; i < kDarts; ++i) {
    Release(gDarts[i]);
    Release(gMeters[i]);
  }
  // The templates go last, after the clones made from them.
  for (v3dModel*& m : gDartModels) Release(m);
}

void startCameraFlight() {
  if (dartsCameraMotion == nullptr || World() == nullptr) return;
  vlib::graphics::v3dCamera* camera = World()->GetCamera();
  camera->SetMotion(dartsCameraMotion);
  // The length is asked of the camera, so the motion has to be attached first.
  camera->PlayMotion(0, 0.0f, camera->GetMotionLength());
}

// Detaches the motion before releasing it, so the camera isn't left holding a dead object. The
// null pointer afterwards also tells OpeningFlight that the flight is finished.
void endCameraFlight() {
  if (dartsCameraMotion == nullptr) return;
  if (World() != nullptr) World()->GetCamera()->SetMotion(nullptr);
  vlibObjectRelease(dartsCameraMotion);
  dartsCameraMotion = nullptr;
}

void setDartsCamera() {
  // The eye is 40 units behind the darts in hand (z -170 against -130) and looks along +z to the
  // board plane at z 0.
  const qmxVector eye{0, -180, -170, 0}, direction{0, 0, 1, 0}, up{1, 0, 0, 0};
  v3dWorldSetCameraEyeDirection(World(), &eye, &direction, &up);
}
