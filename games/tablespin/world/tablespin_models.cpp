// The table-tennis models: loaded once at start, shown by the match's visible flags, placed from
// the match record every frame through caches so that unchanged poses are not written again.
#include "games/tablespin/world/tablespin_models.h"

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitlight.h"
#include "engine/qmx/qmxmath.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/sound/se.h"
#include "games/tablespin/play/tablespin_match.h"
#include "games/tablespin/play/tablespin_view.h"
#include "platform/kernel/scheduler.h"

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;

namespace {

// Keeps the scene's six models, their caches and two lights in arrays and pointers that the
// functions below share, with these numbers as the index. createTableLights has to run before
// loadTableModels, which hands the lights to the models; addTableModels then puts them into
// fwWorld. During play PLplaceObjects turns the match record into poses and updateTableVisibility
// turns its flags into alpha. The order of the numbers matters: the load gives motions to kPlayer1
// and above, and the first light to kTable and below.
enum : int { kBack = 0, kTable = 1, kBall = 2, kShadow = 3, kPlayer1 = 4, kPlayer2 = 5, kModels = 6 };
const char* const kFiles[kModels] = {"m10_bg01.qms.psp.qmr",   "m10_table01.qms.psp.qmr", "m10_ball01.qms.psp.qmr",
                                     "m10_ball_sdw.qms.psp.qmr", "m10_sw01.qms.psp.qmr",    "m10_sw02.qms.psp.qmr"};
constexpr int kMotions = 6;
// The place in this list is the slot given to LoadMotion and the number later given to Play, so
// motion 4 is m10_sw_b02. Reordering it would break the numbers tsSwingMotion returns.
const char* const kMotionFiles[kMotions] = {"m10_sw_a01.qms.qmm", "m10_sw_b01.qms.qmm", "m10_sw_c01.qms.qmm",
                                            "m10_sw_a02.qms.qmm", "m10_sw_b02.qms.qmm", "m10_sw_c02.qms.qmm"};

v3dModel* gModels[kModels] = {};
kitModelCache gCaches[kModels];
v3dLight* gSceneLight = nullptr;
v3dLight* gSecondLight = nullptr;

// Missing model data ends the program with status 1, after saying which file failed.
[[noreturn]] void LoadFailed(const char* file) {
  fwLog("tablespin: cannot load %s\n", file);
  platform::kernel::exitProcess(1);
}

v3dLight* MakeLight(float ambient) {
  auto* light = new v3dLight(0);
  light->ResetDefault();
  const float preset[4] = {ambient, ambient, ambient, 1};
  light->SetPreset(preset);
  return light;
}

// Position records hold y as the negated height.
void Place(int model, float x, float height, float z, const float* rotation) {
  const float position[4] = {x, -height, z, 1};
  if (gModels[model] != nullptr) kitPoseCacheApply(gModels[model], &gCaches[model], position, rotation);
}

// A hidden model stays in the world with alpha 0, so showing it again needs no AddFrame.
void Show(int model, bool shown) {
  v3dModel* m = gModels[model];
  if (m == nullptr) return;
  if (shown) kitLightCacheMark(m, &gCaches[model].light);
  kitSetModelAlphaCached(m, &gCaches[model].light, shown ? 1.0f : 0.0f);
}

}  // namespace

void createTableLights() {
  gSceneLight = MakeLight(1.0f);
  gSecondLight = MakeLight(0.5f);
  const float direction[4] = {200, -300, -300, 0}, colour[4] = {0.5f, 0.5f, 0.5f, 0};
  gSecondLight->AddDirectionalLight(direction, colour);
}

void releaseTableLights() {
  vlibObjectRelease(gSceneLight);
  vlibObjectRelease(gSecondLight);
  gSceneLight = gSecondLight = nullptr;
}

// Forgets the models without releasing them. deleteTableModels can no longer reach a model dropped
// here, so call this only while none is loaded.
void clearTableModels() {
  for (v3dModel*& m : gModels) m = nullptr;
}

void loadTableModels() {
  // placeTableCamera reads the mode, so it is set first. It stays at kTsCameraLoading afterwards;
  // a play view needs another mode and a new call to placeTableCamera.
  tableMatch.cameraMode = kTsCameraLoading;
  placeTableCamera(tableMatch.cameraId);
  for (int i = 0; i < kModels; ++i) {
    gModels[i] = new v3dModel(kFiles[i]);
    // The cache is started afresh with its model, so the first pose is not compared with one left
    // by an earlier model.
    kitModelCacheInit(&gCaches[i]);
    if (gModels[i]->HasContent() == 0 || gModels[i]->GetLoadStatus() != 0) LoadFailed(kFiles[i]);
    if (i >= kPlayer1) {
      for (int m = 0; m < kMotions; ++m)
        if (gModels[i]->LoadMotion(kMotionFiles[m], m) < 0) LoadFailed(kMotionFiles[m]);
    }
    gModels[i]->SetLight(i <= kTable ? gSceneLight : gSecondLight);
  }
}

void addTableModels() {
  for (v3dModel* m : gModels)
    if (m != nullptr) fwWorld->AddFrame(m);
  setPlayerMotion(0, 0);
  setPlayerMotion(1, 0);
}

void deleteTableModels() {
  for (v3dModel*& m : gModels) {
    if (m == nullptr) continue;
    // The model leaves the world before its release, so the world is not left holding it. The
    // world itself may already be gone.
    if (fwWorld != nullptr) fwWorld->RemoveFrame(m);
    vlibObjectRelease(m);
    m = nullptr;
  }
}

void setPlayerMotion(int player, int m) {
  TsPlayer& p = tableMatch.players[player];
  // The new motion depends on the old one, so p.motion is both read and written: at 3, a request
  // for 1 stores and plays 4. The record changes even when no model is loaded.
  p.motion = tsSwingMotion(p.motion, m);
  v3dModel* model = gModels[kPlayer1 + player];
  if (model != nullptr && model->Control() != nullptr) model->Control()->Play(p.motion, 0, 0.0f);
}

void placeTableCamera(int id) {
  if (fwWorld == nullptr) return;
  const TsCameraPreset& p = kTsCameraPresetTable[tsCameraPreset(id, tableMatch.cameraMode)];
  const qmxVector eye{p.eye[0], p.eye[1], p.eye[2], 0}, direction{p.direction[0], p.direction[1], p.direction[2], 0},
      up{0, 1, 0, 0};
  v3dWorldSetCameraEyeDirection(fwWorld, &eye, &direction, &up);
}

void PLplaceObjects() {
  const TableMatch& m = tableMatch;
  static const float kNoRotation[4] = {0, 0, 0, 0};
  Place(kBall, m.ball[0], m.ball[1], m.ball[2], kNoRotation);
  float shadow[3];
  tsShadowPosition(m.ball, shadow);
  // The shadow lies on the table top (drawn height 80) when shown.
  Place(kShadow, shadow[0], shadow[0] == kTsShadowAway ? kTsShadowAway : 80.0f, shadow[2], kNoRotation);
  for (int side = 0; side < 2; ++side) {
    const TsPlayer& p = m.players[side];
    // The second player is turned half a circle about y to face the first.
    const float turn[4] = {0, side == 0 ? 0.0f : 3.14159265f, 0, 0};
    Place(kPlayer1 + side, p.x, 0, p.z, turn);
    // A result of -1 leaves the running motion alone; without it Play would be called again on
    // each frame. The idle motions 2 and 5 pass through tsSwingMotion unchanged.
    const int idle = tsIdleMotion(side, p.x, p.motion);
    if (idle >= 0) setPlayerMotion(side, idle);
  }
}

void updateTableVisibility() {
  const int flags = tableMatch.visibleFlags;
  Show(kBack, flags & kTsShowBack);
  Show(kTable, flags & kTsShowTable);
  Show(kBall, flags & kTsShowBall);
  // The shadow shares the ball's flag. Off the table it is hidden by its far position, not by
  // alpha.
  Show(kShadow, flags & kTsShowBall);
  Show(kPlayer1, flags & kTsShowPlayers);
  Show(kPlayer2, flags & kTsShowPlayers);
}
