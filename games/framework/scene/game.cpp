// The scene machine: one step a pass, the switch between scenes, the leave with its fade and the
// draw passes that turn the fade counter into the kit's 2D alpha.
#include "games/framework/scene/game.h"

#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "games/framework/app/fwlog.h"

// All zero until fwMachineInstall runs, which would read as the run state with no record, so the
// install has to precede the first playGame.
GameLoopState gameLoop{};
GameSceneRecord sceneTable[kSceneCount];

namespace {

const FwMachineRules kDefaultRules{};
// Only the pointer is kept, so the rules handed to fwMachineInstall must outlive the machine.
const FwMachineRules* gRules = &kDefaultRules;
const FwSceneSetups* gSetups = nullptr;
SceneCallback gLightUpdate = nullptr;
bool (*gPlayObjectExists)() = nullptr;

bool Twelve() { return gRules->form == FwMachine::Twelve; }
bool Logs(FwMachineRules::Logs style) { return gRules->logs == style; }
// Has no null test: it relies on a switch having set the record and on fwClearRecord having filled
// the slots. The record is looked up at each call, so a callback that switches scenes redirects
// the calls after it.
void Call(int slot) { gameLoop.record->slot[slot](); }
float Fade() { return float(gameLoop.fadeCounter) / float(kFadeSteps); }
void RaiseFade() {
  if (gameLoop.fadeCounter < kFadeSteps) ++gameLoop.fadeCounter;
}

// Runs the set-up of a scene the table knows; anything else is refused, never used as an index.
bool KnownScene(int scene) {
  // Scene 7 is the six-slot forms' exit; the twelve-slot form has no set-up for it.
  if (scene >= 0 && scene < kSceneCount && !(Twelve() && scene == kSceneExit7)) return true;
  fwLog("setGameScene: scene %d refused\n", scene);
  return false;
}
void RunSetup(int scene) {
  if (gSetups != nullptr && gSetups->setup[scene] != nullptr) gSetups->setup[scene]();
}

// From a full counter of 10, ten passes only count down and the eleventh calls the leave slot;
// from 0 the slot runs on the first pass. The switch itself follows one pass later, in kStateInit.
void Leave12() {
  if (Logs(FwMachineRules::Darts)) fwLog("GAME_EXIT_MODE\n");
  if (gameLoop.fadeCounter > 0) {
    --gameLoop.fadeCounter;
    return;
  }
  Call(kSlotLeave12);
  // Cleared before the light update runs, so the update sees no scene light.
  gameLoop.sceneLight = 0;
  if (gLightUpdate != nullptr) gLightUpdate();
  gameLoop.state = kStateInit;
}

void Enter12() {
  if (Logs(FwMachineRules::Darts)) fwLog("GAME_EXIT_GAME\n");
  if (Logs(FwMachineRules::Pebblo)) fwPrint("playGame GAME_EXIT_GAME\n");
  Call(kSlotEnter12);
  gameLoop.enterMark = 2;
  // Written after the enter slot, so a state set by that callback is overwritten. The zero counter
  // below starts the fade-in.
  gameLoop.state = kStateSubMenu;
  gameLoop.fadeCounter = 0;
}

// States 0, 4 and 5, re-reading the state between the steps so that one call can pass 4, 5, 0.
void Steps12() {
  // If the sub-menu callback calls initGame, the run block below also executes in this pass, so
  // the fade rises twice and kSlotAfter is called twice.
  if (gameLoop.state == kStateSubMenu) {
    if (gameLoop.fadeCounter == 0 && Logs(FwMachineRules::Darts)) fwLog("GAME_SUBMENU\n");
    RaiseFade();
    Call(kSlotSubMenu);
    Call(kSlotAfter);
  }
  if (gameLoop.state == kStateStart) Call(kSlotStart);
  Call(kSlotEvery);
  if (gameLoop.state == kStateRun) {
    RaiseFade();
    Call(kSlotRun);
    Call(kSlotAfter);
    if (gRules->requestVariant) {
      // A hold of 3 freezes runFrames for three passes and counting resumes on the fourth. A
      // negative hold is cleared in one pass.
      if (gameLoop.holdCounter != 0) {
        if (--gameLoop.holdCounter < 0) gameLoop.holdCounter = 0;
      } else {
        ++gameLoop.runFrames;
      }
    }
  }
  // The state is read again here: under requestVariant a run callback that starts a leave also
  // suppresses the end-of-pass slot.
  if (!gRules->requestVariant || gameLoop.state == kStateRun) Call(kSlotEndOfPass);
}

// Tablespin: a request left pending is retried every pass. One made while the machine waits to
// enter a scene redirects the switch, so the enter step cannot wait on it for ever.
bool TakePendingRequest() {
  if (!gRules->requestVariant || gameLoop.pendingScene == -1) return false;
  // requestScene may set kStateLeave here; returning false lets the leave step begin in the same
  // pass.
  if (gameLoop.state != kStateEnter) {
    requestScene();
    return false;
  }
  const int scene = gameLoop.pendingScene;
  gameLoop.pendingScene = -1;
  if (!KnownScene(scene)) return false;
  gameLoop.nextScene = scene;
  // Back to the switch: the scene already set up but not yet entered is dropped without its enter
  // or leave slot being called.
  gameLoop.state = kStateInit;
  return true;
}

void PlayGame12() {
  if (TakePendingRequest()) return;
  if (gameLoop.state == kStateLeave) {
    Leave12();
    return;
  }
  if (gameLoop.state == kStateInit) {
    if (Logs(FwMachineRules::Darts)) fwLog("GAME_INIT_MODE\n");
    if (Logs(FwMachineRules::Pebblo)) fwPrint("playGame GAME_INIT_MODE\n");
    // The switch overwrites nextScene with the scene being left, so nextScene names the
    // destination only up to this call.
    setGameScene(gameLoop.nextScene);
    gameLoop.state = kStateEnter;
    return;
  }
  if (gameLoop.state == kStateEnter) {
    // A pending request holds the enter step until the next pass takes it.
    if (!(gRules->requestVariant && gameLoop.pendingScene != -1)) Enter12();
    return;
  }
  Steps12();
}

void PlayGame6() {
  // One state is handled per pass. States without a case, kStateRun among them, call no slot.
  switch (gameLoop.state) {
    case kStateLeave:
      if (Logs(FwMachineRules::Veil)) fwLog("===== fc = %d, fa = %f =====\n", gameLoop.fadeCounter, double(kitFadeAlpha));
      if (gameLoop.fadeCounter > 0) {
        --gameLoop.fadeCounter;
        return;
      }
      Call(kSlotLeave6);
      gameLoop.state = kStateInit;
      return;
    case kStateInit:
      setGameScene(gameLoop.nextScene);
      gameLoop.state = kStateEnter;
      return;
    case kStateEnter:
      Call(kSlotEnter6);
      gameLoop.enterMark = 2;
      gameLoop.state = kStateSubMenu;
      gameLoop.fadeCounter = 0;
      return;
    case kStateSubMenu:
      // With fadeInPlay off the counter stays at the 0 set on entering play.
      if (gRules->fadeInPlay || gameLoop.currentScene != kScenePlay) RaiseFade();
      Call(kSlotStep6);
      return;
    default:
      return;
  }
}

// The kit's draw pair reads the twelve-slot machine through this view.
void DrawFirst12(void*) { Call(kSlotDrawFirst12); }
void DrawSecond12(void*) { Call(kSlotDrawSecond12); }
bool SceneView(kitSceneView* view) {
  // Before the first switch there is no record for the two draw callbacks to call through.
  if (gameLoop.record == nullptr) return false;
  *view = kitSceneView{&gameLoop, gameLoop.fadeCounter, gameLoop.nextScene, DrawFirst12, DrawSecond12};
  return true;
}

}  // namespace

void emptySceneCallback() {}

void fwClearRecord(GameSceneRecord* record) {
  for (SceneCallback& s : record->slot) s = emptySceneCallback;
}

void fwMachineInstall(const FwMachineRules* rules, const FwSceneSetups* setups, SceneCallback lightUpdate) {
  gRules = rules;
  gSetups = setups;
  gLightUpdate = lightUpdate;
  // Slots that a set-up leaves alone then do nothing when called. setGameScene does not clear a
  // record again on later switches.
  for (GameSceneRecord& r : sceneTable) fwClearRecord(&r);
  gameLoop = GameLoopState{};
  gameLoop.currentScene = kSceneSetup;
  gameLoop.nextScene = kSceneStartUp;
  gameLoop.state = kStateInit;
  // Needed after the zero fill, since 0 would be a request for the title scene.
  gameLoop.pendingScene = -1;
  kitSetSceneHook(SceneView);
}

const FwMachineRules& fwMachineRules() { return *gRules; }
int fwExitScene() { return gRules->form == FwMachine::SixExit7 ? kSceneExit7 : kSceneExit; }
void fwSetPlayObjectQuery(bool (*exists)()) { gPlayObjectExists = exists; }

void playGame() {
  if (Twelve()) PlayGame12();
  else PlayGame6();
}

void setGameScene(int scene) {
  if (!KnownScene(scene)) return;
  // The record and nextScene are left alone: there are no exit callbacks to switch to, and
  // nextScene still naming the exit keeps fwDrawFirst on the faded alpha.
  if (!Twelve() && scene == fwExitScene()) {
    gameLoop.currentScene = scene;
    return;
  }
  gameLoop.record = &sceneTable[scene];
  // Must precede the currentScene write. Switching from 1 to 5 leaves nextScene at 1 and
  // currentScene at 5.
  gameLoop.nextScene = gameLoop.currentScene;
  if (Twelve()) gameLoop.sceneLight = 0;
  gameLoop.currentScene = scene;
  // Runs last, so the set-up finds the record and both scene numbers already switched.
  RunSetup(scene);
}

void enterExitMode() {
  // A repeated call must not restart a fade already under way.
  if (gameLoop.state == kStateLeave) return;
  gameLoop.state = kStateLeave;
  gameLoop.fadeCounter = gRules->playLeavesAtOnce && gameLoop.currentScene == kScenePlay ? 0 : kFadeSteps;
}

void initGame() {
  if (Logs(FwMachineRules::Darts)) fwLog("initGame 00\n");
  // The fade counter is not reset, so a fade-in begun in the sub-menu carries on from its value.
  gameLoop.state = kStateRun;
  gameLoop.enterMark = 1;
  if (gRules->requestVariant) {
    gameLoop.sceneLight = 15;  // one bit per model light set
    gameLoop.runFrames = 0;
    gameLoop.holdCounter = 0;
    return;
  }
  gameLoop.sceneLight = 1;
  if (Logs(FwMachineRules::Darts)) fwLog("initGame 99\n");
}

void requestScene() {
  if (gameLoop.pendingScene == -1) return;
  // The request stays pending in these states; TakePendingRequest tries it again on later passes.
  if (gameLoop.state == kStateInit || gameLoop.state == kStateLeave || gameLoop.state == kStateEnter) return;
  if (!KnownScene(gameLoop.pendingScene)) {
    gameLoop.pendingScene = -1;
    return;
  }
  gameLoop.nextScene = gameLoop.pendingScene;
  gameLoop.pendingScene = -1;
  gameLoop.state = kStateLeave;
  // Play is left without a fade here whatever playLeavesAtOnce says.
  gameLoop.fadeCounter = gameLoop.currentScene == kScenePlay ? 0 : kFadeSteps;
}

void fwDrawFirst() {
  if (gameLoop.record == nullptr) return;
  const int next = gameLoop.nextScene;
  if (gRules->shootingAlpha) {
    // Since the switch stores the scene left in nextScene, this fades the way into play and also
    // the scene that follows play.
    if (next == kSceneExit7 || next == kScenePlay) kitFadeAlpha = Fade();
    else if (gameLoop.currentScene == kScenePlay && gPlayObjectExists != nullptr && !gPlayObjectExists()) kitFadeAlpha = 0.0f;
    else kitFadeAlpha = 1.0f;
  } else {
    kitFadeAlpha = next == fwExitScene() ? Fade() : 1.0f;
  }
  Call(kSlotDrawFirst6);
}

void fwDrawSecond() {
  if (gameLoop.record == nullptr) return;
  // Unlike the first draw, the second follows the fade counter in every scene: a counter of 5
  // gives alpha 0.5.
  kitFadeAlpha = Fade();
  Call(kSlotDrawSecond6);
}
