// The bowling module's world.
#include "games/bowling/world/bowling_world.h"

#include <cstring>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibsystem.h"
#include "games/bowling/hud/bowling_hud.h"
#include "games/bowling/play/bowling_physics.h"
#include "games/bowling/play/bowling_play.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "platform/kernel/scheduler.h"
#include "sound/engine/vxsoundpsp.h"

using vlib::graphics::v3dModel;

namespace {

// Connects the bowling rules to the engine: it holds the models, gives the play flow a host and a
// canvas to call, and fills the scene record with callbacks. initBowlingObjects must come before
// loadBowlingModels, and attachBowlingModels then puts the loaded models in the world. From then
// on updateBowlingModels shows, poses or hides them as bowlingModelView tells it. The file-level
// pointers and caches are shared by the host, the update and the release, and a null pointer
// stands for a model that is not loaded.
constexpr int kCharacters = 5;
constexpr int kHudLayer = 1;
constexpr int kPinMotions = 7;
constexpr int kStartCounter = 75;  // frames: the play record's counter when the run starts

const char* const kCharacterFiles[kCharacters] = {"m08_dazi01.qms.psp.qmr", "m08_dazi02.qms.psp.qmr",
                                                   "m08_dazi03.qms.psp.qmr", "m08_dazi04.qms.psp.qmr",
                                                   "m08_dazi05.qms.psp.qmr"};
const char* const kCharacterMotions[2] = {"m08_dazi01_01.qms.qmm", "m08_dazi01_02.qms.qmm"};
// The position in this list is the number PinMotion plays, so a reordering changes which motion a
// given number starts.
const char* const kPinMotionFiles[kPinMotions] = {"m08_pin_a_m00.qms.qmm", "m08_pin_a_m01.qms.qmm",
                                                  "m08_pin_a_m02.qms.qmm", "m08_pin_a_m03.qms.qmm",
                                                  "m08_pin_a_m04.qms.qmm", "m08_pin_a_m05.qms.qmm",
                                                  "m08_pin_a_e01.qms.qmm"};
constexpr const char* kHandNode = "z_ball_null";

v3dModel* gCharacters[kCharacters] = {};
kitModelCache gCharacterCaches[kCharacters];
v3dModel* gPins[kBowlingPins] = {};
kitModelCache gPinCaches[kBowlingPins];
v3dModel* gArrow = nullptr;
kitModelCache gArrowCache;
kitModelCache gLanePose;  // the lane's pose; its light is the kit's main model cache

vlib::graphics::v3dWorld* World() { return fwWorld; }
// Hands out the kit's own pointer by reference, so an assignment here, or the null written by
// Release, changes the kit's main model itself.
vlib::graphics::v3dFrame*& Lane() { return kitMainModel.model; }
vlib::graphics::v3dFrame*& Ball() { return kitSubModel.model; }

// A model without data ends the program with status 1, after saying which file failed.
v3dModel* LoadModel(const char* file) {
  auto* model = new v3dModel(file);
  if (model->HasContent() != 0 && model->GetLoadStatus() == 0) return model;
  fwPrint("bowling: cannot load %s\n", file);
  platform::kernel::exitProcess(1);
}

// Null in gives null out, so motion calls made before loading or after release end at the callers'
// null tests.
vlib::graphics::v3dMotionControl* Control(v3dModel* model) { return model != nullptr ? model->Control() : nullptr; }

void PauseRamps(v3dModel* model, bool paused) {
  if (vlib::graphics::v3dMotionControl* c = Control(model))
    for (vlibTween& ramp : c->blend_.ramps) ramp.SetPaused(paused ? 1 : 0);
}

// Keeps no state of its own: the methods act on the file's models and on globals. Character and
// pin numbers index the arrays directly, so they must lie in 0..4 and 0..9.
class EngineHost : public BowlingHost {
 public:
  std::uint32_t Held() override { return kitPadRecords[0].held; }
  std::uint32_t Pressed() override { return kitPadRecords[0].pressed; }
  void Se(int cue) override { playSeCue(cue); }
  void SeStopAll() override { vlibSoundSeStopAll(); }
  void Bgm(int cue) override {
    // A negative cue means silence: -1 stops the music, while 0 is a real cue and plays.
    if (cue < 0) vlibSoundBgmStop();
    else playBgmCue(cue);
  }
  void LaneCamera() override { setLaneCamera(); }
  // The argument is ignored; setBallChaseCamera reads the ball through getBallPosition.
  void ChaseCamera(const float*) override { setBallChaseCamera(); }
  void CharacterMotion(int character, int motion, bool looped, float from, float to) override {
    vlib::graphics::v3dMotionControl* c = Control(gCharacters[character]);
    if (c == nullptr) return;
    // A looped motion ignores from and to; the other branch plays the section between them.
    if (looped) c->Play(motion, 1, 0.0f);
    else c->PlaySection(motion, 0, from, to, 1.0f);
  }
  void ArrowMotion(float from, float to) override {
    if (vlib::graphics::v3dMotionControl* c = Control(gArrow)) c->PlaySection(0, 0, from, to, 1.0f);
  }
  float ArrowTime() override {
    vlib::graphics::v3dMotionControl* c = Control(gArrow);
    return c != nullptr ? c->GetTime() : 0.0f;
  }
  void PinMotion(int pin, int motion, float sectionEnd) override {
    vlib::graphics::v3dMotionControl* c = Control(gPins[pin]);
    if (c == nullptr) return;
    c->Play(motion, 1, 0.0f);
    // A positive sectionEnd narrows the motion just started to 0..sectionEnd: the loader's 0.5
    // keeps standing pins within the first 0.5 of their motion. Zero or less leaves the whole
    // motion running.
    if (sectionEnd > 0.0f) c->PlaySection(motion, 1, 0.0f, sectionEnd, 1.0f);
  }
  // Touches the current character and the first pinRack.count pins. Resume with the same character
  // and count, or ramps paused earlier stay paused.
  void PauseMotions(bool paused) override {
    PauseRamps(gCharacters[bowlingPlay.character], paused);
    for (int i = 0; i < pinRack.count; ++i) PauseRamps(gPins[i], paused);
  }
  bool HandMatrix(int character, float matrix[16]) override {
    v3dModel* model = gCharacters[character];
    // A missing model and a missing node both end as a negative index; the caller then gets false
    // and its matrix is left as it was.
    const int node = model != nullptr ? model->FindNode(kHandNode) : -1;
    if (node < 0) return false;
    qmxMatrix world;
    model->GetBoneWorldMatrix(node, &world);
    std::memcpy(matrix, &world, sizeof world);
    return true;
  }
  void BallMatrix(const float matrix[16]) override {
    if (Ball() == nullptr) return;
    vlibMatrix m;
    std::memcpy(m.m, matrix, sizeof m.m);
    Ball()->SetMatrix(m);
  }
  void LeaveToTitle() override {
    gameLoop.nextScene = kSceneTitle;
    enterExitMode();
  }
  void Trace(const char* line) override { fwPrint("%s", line); }
};
EngineHost gHost;

class SheetCanvas : public BowlingCanvas {
 public:
  void Cell(int cell, float x, float y) override { vlibPictureSheet::DrawCell(kitSheet, cell, kHudLayer, x, y); }
  void CellSized(int cell, const float* colour, float x, float y, float width, float height) override {
    vlibPictureSheet::DrawCellSized(kitSheet, cell, colour, kHudLayer, x, y, width, height);
  }
  void CellPart(int cell, const float* colour, float x, float y, float width, float height) override {
    vlibPictureSheet::DrawCellPart(kitSheet, cell, colour, kHudLayer, x, y, width, height);
  }
};
SheetCanvas gCanvas;

void PLinitSubMenu() {
  fwPrint("PLinitSubMenu\n");
  bowlingEnterPlay(gameSettings.bowling.mode, gameSettings.bowling.players);
  if (World() != nullptr) World()->GetCamera()->SetMotion(nullptr);
  // A non-zero sceneLight is what updateBowlingModels turns into modelsActive; initBowlingObjects
  // and PLsetMode set it to 0.
  gameLoop.sceneLight = 1;
}

void PLsubMenuStep() {
  gameLoop.sceneLight = 1;
  gameLoop.state = kStateStart;
}

void PLstartRun() {
  initGame();
  // Written after initGame, so this value stands whatever initGame left in the counter.
  bowlingPlay.counter = kStartCounter;
}

void PLdrawHud() { PLdrawHudOn(&gCanvas); }

// Slot 4: one frame of the flow. Each state's first frame is traced with the display count, so a
// run's pictures can be matched to the states they show.
void PLrunGameTraced() {
  const int before = bowlingPlay.state;
  PLrunGame();
  if (bowlingPlay.state != before) fwPrint("bowling state=%d vcount=%d\n", bowlingPlay.state, vlibGetVcount());
}

void ShowPosed(vlib::graphics::v3dFrame* model, kitModelCache* cache, const float* position, const float* rotation) {
  if (model == nullptr) return;
  kitLightCacheMark(model, &cache->light);
  kitSetModelAlphaCached(model, &cache->light, 1.0f);
  kitPoseCacheApply(model, cache, position, rotation);
}

void Hide(vlib::graphics::v3dFrame* model, kitModelCache* cache) {
  if (model != nullptr) kitSetModelAlphaCached(model, &cache->light, 0.0f);
}

void HideAll() {
  resetMainLight();
  resetSubLight();
  for (int i = 0; i < kBowlingPins; ++i) Hide(gPins[i], &gPinCaches[i]);
  for (int i = 0; i < kCharacters; ++i) Hide(gCharacters[i], &gCharacterCaches[i]);
  Hide(gArrow, &gArrowCache);
}

// Takes the pointer by reference to null it, which turns a second call into a no-op. It is a
// template because a v3dModel* variable cannot bind to a v3dFrame*&, and both kinds are released
// here. The frame leaves the world before its release, so the world is not left holding a released
// object.
template <class Frame>
void Release(Frame*& model) {
  if (model == nullptr) return;
  if (World() != nullptr) World()->RemoveFrame(model);
  vlibObjectRelease(model);
  model = nullptr;
}

qmxVector Vector(const float* v) { return {v[0], v[1], v[2], 0}; }

}  // namespace

void initBowlingObjects() {
  // The pointers are cleared without a release, so this belongs before the first load or after
  // releaseBowlingModels; otherwise loaded models would be lost.
  Lane() = Ball() = nullptr;
  for (v3dModel*& m : gCharacters) m = nullptr;
  for (v3dModel*& m : gPins) m = nullptr;
  gArrow = nullptr;
  std::memset(&ballDisplay, 0, sizeof ballDisplay);
  // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal; with the zeroes from memset that makes
  // the identity.
  for (int i = 0; i < 4; ++i) ballDisplay.matrix[i * 5] = 1.0f;
  // Elements 12 to 14 are the translation, so the displayed ball starts at (0, -15, -900).
  ballDisplay.matrix[13] = -15.0f, ballDisplay.matrix[14] = -900.0f;
  bowlingSetHost(&gHost);
  rackStandard();
  createPhysicsBodies();
  kitResetWorldLight(World());
  gameLoop.sceneLight = 0;
}

void PLsetMode() {
  fwPrint("PLsetMode\n");
  GameSceneRecord* r = gameLoop.record;
  fwClearRecord(r);
  r->slot[kSlotEnter12] = PLinitSubMenu;
  r->slot[kSlotSubMenu] = PLsubMenuStep;
  r->slot[kSlotStart] = PLstartRun;
  r->slot[kSlotRun] = PLrunGameTraced;
  r->slot[kSlotDrawSecond12] = PLdrawHud;
  bowlingPlay.state = -1;
  bowlingPlay.paused = bowlingPlay.pauseCursor = 0;
  gameLoop.sceneLight = 0;
  setLaneCamera();
}

void loadBowlingModels() {
  Lane() = LoadModel("m08_bg01.qms.psp.qmr");
  kitModelCacheInit(&gLanePose);
  kitLightCacheInit(&kitMainModel.cache);
  Ball() = LoadModel("m08_ball01.qms.psp.qmr");
  kitLightCacheInit(&kitSubModel.cache);
  for (int i = 0; i < kCharacters; ++i) {
    gCharacters[i] = LoadModel(kCharacterFiles[i]);
    kitModelCacheInit(&gCharacterCaches[i]);
    for (int m = 0; m < 2; ++m) gCharacters[i]->LoadMotion(kCharacterMotions[m], m);
    gCharacters[i]->Control()->Play(kMotionStand, 1, 0.0f);
  }
  gPins[0] = LoadModel("m08_pin_a.qms.psp.qmr");
  for (int m = 0; m < kPinMotions; ++m) gPins[0]->LoadMotion(kPinMotionFiles[m], m);
  // The clones are made after the motions are loaded into pin 0, because none are loaded into pins
  // 1 to 9 directly.
  for (int i = 1; i < kBowlingPins; ++i) gPins[i] = gPins[0]->Clone();
  for (int i = 0; i < kBowlingPins; ++i) {
    kitModelCacheInit(&gPinCaches[i]);
    gHost.PinMotion(i, kPinMotionStanding, 0.5f);
  }
  gArrow = LoadModel("m08_yajirusi.qms.psp.qmr");
  kitModelCacheInit(&gArrowCache);
  gArrow->LoadMotion("m08_yajirusi.qms.qmm", 0);
}

// Needs a world and a finished loadBowlingModels: neither the world nor the models are tested for
// null here.
void attachBowlingModels() {
  World()->AddFrame(Lane());
  World()->AddFrame(Ball());
  World()->AddFrame(gArrow);
  for (v3dModel* c : gCharacters) World()->AddFrame(c);
  for (v3dModel* p : gPins) World()->AddFrame(p);
}

void releaseBowlingModels() {
  Release(Lane());
  for (v3dModel*& p : gPins) Release(p);
  Release(Ball());
  for (v3dModel*& c : gCharacters) Release(c);
  Release(gArrow);
  freePhysicsBodies();
}

void updateBowlingModels() {
  bowlingPlay.modelsActive = gameLoop.sceneLight != 0 ? 1 : 0;
  const BowlingModelView view = bowlingModelView();
  if (!view.active) {
    HideAll();
    return;
  }
  static const float kOrigin[4] = {0, 0, 0, 0};
  applyMainLight();
  if (Lane() != nullptr) kitPoseCacheApply(Lane(), &gLanePose, kOrigin, kOrigin);
  // Active but not posed updates the lane alone; the other models keep the pose and alpha of an
  // earlier frame.
  if (!view.posed) return;
  applySubLight();
  bowlingModelStep();
  for (int i = 0; i < kBowlingPins; ++i) ShowPosed(gPins[i], &gPinCaches[i], pinRack.position[i].v, kOrigin);
  for (int i = 0; i < kCharacters; ++i) {
    // One character is shown at a time: view.character 2 poses gCharacters[2] and hides 0, 1, 3
    // and 4. A number outside 0..4 hides all five.
    if (i == view.character) ShowPosed(gCharacters[i], &gCharacterCaches[i], view.characterPosition, view.characterRotation);
    else Hide(gCharacters[i], &gCharacterCaches[i]);
  }
  ShowPosed(gArrow, &gArrowCache, view.arrowPosition, view.arrowRotation);
}

void setLaneCamera() {
  const qmxVector eye = Vector(kLaneEye), direction = Vector(kLaneDirection), up{0, 1, 0, 0};
  v3dWorldSetCameraEyeDirection(World(), &eye, &direction, &up);
}

// Uses the ball's position at the moment of the call, so following a moving ball takes a new call
// for each position.
void setBallChaseCamera() {
  float eye[3], direction[3];
  chaseCamera(getBallPosition(), eye, direction);
  const qmxVector e = Vector(eye), d = Vector(direction), up{0, 1, 0, 0};
  v3dWorldSetCameraEyeDirection(World(), &e, &d, &up);
}
