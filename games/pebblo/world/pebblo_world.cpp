// The dice module's world.
#include "games/pebblo/world/pebblo_world.h"

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitrandom.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/shell.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/pebblo/hud/pebblo_hud.h"
#include "games/pebblo/play/pebblo_flow.h"
#include "sound/engine/vxsoundpsp.h"

using vlib::graphics::v3dCameraMotion;
using vlib::graphics::v3dModel;

namespace {

constexpr int kHudLayer = 3;
// Stretches of the table camera motion by view, in twelfths of its time unit.
constexpr float kViewTimes[9][2] = {{0, 0}, {7, 7}, {15, 15}, {7, 13}, {15, 21}, {23, 29}, {31, 37}, {39, 45}, {47, 53}};
constexpr float kPauseEnd = 8;  // time units of the pause camera's loop

// Owned here from createDiceCameras to releaseTableModels. Any of these may be null after a failed
// load, so each use tests its pointer first.
v3dCameraMotion* gTableCamera = nullptr;
v3dCameraMotion* gPauseCamera = nullptr;
v3dModel* gBowl = nullptr;
v3dModel* gDice[kDice] = {};
// One cache per model, the cloned dice included, because each die has its own pose and light
// state.
kitModelCache gBowlCache, gDiceCache[kDice];

vlib::graphics::v3dWorld* World() { return fwWorld; }

// The link from the play code to the engine, handed over by initDiceModule. Input is read from the
// first pad record only.
class EngineHost : public DiceHost {
 public:
  std::uint32_t Held() override { return kitPadRecords[0].held; }
  std::uint32_t Pressed() override { return kitPadRecords[0].pressed; }
  int RepeatUpDown() override { return padRepeatUpDown(); }
  void Se(int cue) override { playSeCue(cue); }
  // A negative cue stops the music; any other is played.
  void Bgm(int cue) override {
    if (cue < 0) vlibSoundBgmStop();
    else playBgmCue(cue);
  }
  // Only sets the flag. The models follow when updateSceneModels next reads it.
  void Show3d(bool shown) override { gameLoop.sceneLight = shown ? 1 : 0; }
  void StartRun() override { gameLoop.state = kStateStart; }
  void StopCamera() override {
    if (World() != nullptr) World()->GetCamera()->StopMotion();
  }
  void LeaveToTitle() override {
    gameLoop.nextScene = kSceneTitle;
    enterExitMode();
  }
  // The line goes through "%s" so that a percent sign in it is not taken for a format.
  void Trace(const char* line) override { fwPrint("%s", line); }
};
EngineHost gHost;


// The overlay's pictures on the module's sheet, front layer.
class SheetCanvas : public DiceCanvas {
 public:
  void Cell(int cell, float x, float y, float alpha) override {
    const float colour[4] = {1, 1, 1, alpha};
    vlibPictureSheet::DrawCellColored(kitSheet, cell, colour, kHudLayer, x, y);
  }
  void CellScaled(int cell, float x, float y, float scale, float alpha) override {
    // The size is read from the cell table below, so an index outside it has to be dropped first.
    if (cell < 0 || cell >= kitGame().cellCount) return;
    const kitCell& c = kitGame().cells[cell];
    const float w = c.width * scale, h = c.height * scale, colour[4] = {1, 1, 1, alpha};
    // x and y give the centre here: a cell 100 wide at scale 0.5 is drawn 50 wide, starting 25
    // left of x.
    vlibPictureSheet::DrawCellSized(kitSheet, cell, colour, kHudLayer, x - w / 2, y - h / 2, w, h);
  }
  void Window(float x, float y, float width, float height, float alpha) override {
    drawWindowAlpha(x, y, width, height, alpha);
  }
  void Screen(float r, float g, float b, float alpha) override {
    const float colour[4] = {r, g, b, alpha};
    kitDrawRect(colour, kHudLayer, 0, 0, 480, 272);
  }
  void Se(int cue) override { playSeCue(cue); }
};
SheetCanvas gCanvas;

void PLdrawHud() { PLdrawHudOn(&gCanvas, fwFrameCounter); }

void PLstartRun() {
  initGame();
  PLstartRunCounter();
}

// Full alpha undoes an earlier Hide, and the pose is then applied through the same cache. A model
// that did not load is skipped.
void ShowPosed(v3dModel* model, kitModelCache* cache, const float* position, const float* rotation) {
  if (model == nullptr) return;
  kitLightCacheMark(model, &cache->light);
  kitSetModelAlphaCached(model, &cache->light, 1.0f);
  kitPoseCacheApply(model, cache, position, rotation);
}

// The model stays in the world at alpha 0, so showing it again needs no new AddFrame.
void Hide(v3dModel* model, kitModelCache* cache) {
  if (model != nullptr) kitSetModelAlphaCached(model, &cache->light, 0.0f);
}

// Unlike the dice, the bowl gets no pose here; only its light and alpha are touched.
void ShowBowl() {
  if (gBowl == nullptr) return;
  kitLightCacheMark(gBowl, &gBowlCache.light);
  kitSetModelAlphaCached(gBowl, &gBowlCache.light, 1.0f);
}

void applyDicePoses() {
  ShowBowl();
  for (int i = 0; i < kDice; ++i) ShowPosed(gDice[i], &gDiceCache[i], diceThrow.body[i].position, diceThrow.body[i].rotation);
}

// Leaves the bowl in view, for the states in which the table shows without dice.
void hideDice() {
  for (int i = 0; i < kDice; ++i) Hide(gDice[i], &gDiceCache[i]);
}

void hideTableModels() {
  Hide(gBowl, &gBowlCache);
  hideDice();
}

// Slot 6: the requested camera view, then the dice of the rolling, stopped and result states.
// Each state's first frame is traced with the display count, so a run's pictures can be matched
// to the states they show.
void PLcameraStep() {
  static std::int32_t shown = -2;
  if (diceFlow.state != shown) {
    shown = diceFlow.state;
    // pebblo_check reads the state and vcount keys of this line to place each screenshot, so their
    // spelling and the line's start must stay as they are.
    fwPrint("pebblo state=%d vcount=%d\n", shown, vlibGetVcount());
  }
  applyCameraView();
  // The call both advances the throw and tells whether the dice are to be seen, so it belongs here
  // once per step. The poses are read after it and are therefore this step's.
  if (diceStepThrow()) applyDicePoses();
  else hideDice();
}

// A model file, or null when it does not load.
v3dModel* LoadModel(const char* file) {
  auto* model = new v3dModel(file);
  // The object exists even when its file fails, so both content and load status are tested. A
  // failed one is released here, and callers only ever see a usable model or null.
  if (model->HasContent() != 0 && model->GetLoadStatus() == 0) return model;
  fwPrint("pebblo: cannot load %s\n", file);
  vlibObjectRelease(model);
  return nullptr;
}

v3dCameraMotion* LoadCamera(const char* file) {
  auto* motion = new v3dCameraMotion();
  motion->Load(file);
  // A length of zero is taken as a failed load, since there would be nothing to play.
  if (motion->GetLength() > 0.0f) return motion;
  fwPrint("pebblo: cannot load %s\n", file);
  vlibObjectRelease(motion);
  return nullptr;
}

// Takes the pointer by reference and clears it, so a second release does nothing and later null
// tests hold.
template <class Object>
void Release(Object*& object) {
  if (object == nullptr) return;
  vlibObjectRelease(object);
  object = nullptr;
}

}  // namespace

// Sets the module's starting state. The model pointers are dropped without a release, so
// releaseTableModels must have run before this is called again.
void initDiceModule() {
  gBowl = nullptr;
  for (v3dModel*& d : gDice) d = nullptr;
  kitResetWorldLight(World());
  // A fixed seed makes the random sequence start the same way after each initialisation.
  kitMtSeed(0);
  gameLoop.currentScene = kSceneSetup;
  gameLoop.state = kStateInit;
  gameLoop.nextScene = kSceneStartUp;
  gameLoop.sceneLight = 0;
  // Every face starts as out of the bowl, so no earlier throw can be taken for a current one.
  for (int i = 0; i < kDice; ++i) diceTable.bankerFaces[i] = diceTable.childFaces[i] = diceTable.targetFaces[i] = kFaceOut;
  for (int i = 0; i < kDice; ++i) diceTable.bankerShownFaces[i] = diceTable.childShownFaces[i] = kFaceOut;
  diceFlow.loadedDice = 0;
  diceSetHost(&gHost);
}

void PLsetMode() {
  GameSceneRecord* r = gameLoop.record;
  // The clearing has to come before the handlers are entered, or it would wipe them.
  fwClearRecord(r);
  r->slot[kSlotEnter12] = PLenterPlay;
  r->slot[kSlotSubMenu] = PLsubMenuStep;
  r->slot[kSlotStart] = PLstartRun;
  r->slot[kSlotRun] = PLrunRound;
  r->slot[kSlotEvery] = PLframeStep;
  r->slot[kSlotAfter] = PLcameraStep;
  r->slot[kSlotDrawSecond12] = PLdrawHud;
  r->slot[kSlotLeave12] = PLexitPlay;
  // The settings are turned into rules at this point, with out-of-range values clamped by
  // diceRulesFrom.
  diceResetTable(diceRulesFrom(gameSettings.pebblo));
  gameLoop.sceneLight = 0;
}

// Each object is created only while the ones before it loaded: a missing file leaves the rest out.
void createDiceCameras() {
  gTableCamera = LoadCamera(kPebbloTableCamera);
  if (gTableCamera != nullptr) gPauseCamera = LoadCamera(kPebbloPauseCamera);
  if (gPauseCamera != nullptr) gBowl = LoadModel(kPebbloBowlFile);
  if (gBowl != nullptr) gDice[0] = LoadModel(kPebbloDieFile);
  // The die's file is read once, and the other dice are clones of the first. Each clone is an
  // object of its own and is released separately.
  if (gDice[0] != nullptr)
    for (int i = 1; i < kDice; ++i) gDice[i] = gDice[0]->Clone();
  // The caches are initialised even when loading stopped early.
  kitModelCacheInit(&gBowlCache);
  for (kitModelCache& c : gDiceCache) kitModelCacheInit(&c);
}

// Needs the world to exist as soon as any model has loaded; models that are null are passed over.
void addTableModels() {
  if (gBowl != nullptr) World()->AddFrame(gBowl);
  for (v3dModel* d : gDice)
    if (d != nullptr) World()->AddFrame(d);
}

void releaseTableModels() {
  if (World() != nullptr) {
    // The camera lets go of its motion and the world of its frames before the objects are
    // released, so neither is left pointing at something gone. Without a world only the releases
    // remain.
    World()->GetCamera()->SetMotion(nullptr);
    if (gBowl != nullptr) World()->RemoveFrame(gBowl);
    for (v3dModel* d : gDice)
      if (d != nullptr) World()->RemoveFrame(d);
  }
  for (v3dModel*& d : gDice) Release(d);
  Release(gBowl);
  Release(gTableCamera);
  Release(gPauseCamera);
}

// Turns on the bowl alone, because whether the dice show depends on the throw and is settled in
// PLcameraStep.
void updateSceneModels() {
  if (gameLoop.sceneLight != 0) ShowBowl();
  else hideTableModels();
}

void applyCameraView() {
  // A request made while there is no world stays pending, since the flag is cleared only after
  // this test.
  if (diceFlow.viewChanged == 0 || World() == nullptr) return;
  // Cleared before the motions are tested, so a view whose camera did not load is dropped, not
  // tried again each frame. It also keeps a motion from restarting on every step.
  diceFlow.viewChanged = 0;
  vlib::graphics::v3dCamera* camera = World()->GetCamera();
  const int view = diceFlow.viewRequest;
  if (view == kViewPause) {
    if (gPauseCamera == nullptr) return;
    camera->SetMotion(gPauseCamera);
    camera->PlayMotion(1, 0, kPauseEnd);
    return;
  }
  // kViewTimes has nine rows, so only views 0 to 8 may index it. The pause view has been dealt
  // with above.
  if (gTableCamera == nullptr || view < 0 || view > 8) return;
  camera->SetMotion(gTableCamera);
  // View 3 runs from 7/12 to 13/12 of a time unit. View 1 starts and ends at 7/12, which holds the
  // camera on that one position.
  camera->PlayMotion(0, kViewTimes[view][0] / 12.0f, kViewTimes[view][1] / 12.0f);
}
