// The main loop of the small games: start-up loads, one pass a displayed frame through the scene
// machine and the draw passes, and the exit in reverse order, in the module's shell form.
#include "games/framework/app/shell.h"

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitrandom.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/battlebanks.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/sound/se.h"
#include "platform/system/rtc.h"
#include "sound/engine/vxsoundpsp.h"

// fwAppMain stores the module's record, starts the engine and hands control to fwMainLoop, which
// picks a start, a pass loop and an exit by the record's shell value. The steps read the record
// through M(), so fwSetModule has to come first. Each start creates fwWorld before initGameSystem,
// loads the common archive and leaves gameLoop.record null. The pass loops then let playGame move
// gameLoop.currentScene, and end when it reaches their exit scene or the engine asks for loop
// exit. The exits release what the starts loaded and destroy the world after it.
std::int32_t fwFrameCounter = 0;
vlibDataHandle fwCommonArchive{};
vlibPadPublished fwPad{};
bool fwCaptureOn = false;
std::int32_t fwCaptureValue = 0;

namespace {

constexpr int kExitWait = 30;     // world frames: one second before and after stopping the sound
constexpr int kIdleFrames = 60;   // frames waited without drawing before the hand-over
constexpr int kCardRandRange = 500;
constexpr std::uint32_t kPadSelect = 0x1, kPadL = 0x100, kPadR = 0x200;

// Filled by initGameSystem, which passes its address to the scene machine, so it needs static
// lifetime. BattleHandOff reads the setup scene's entry from it later without initialising again.
FwSceneSetups gSetups{};

const FwModule& M() { return fwModule(); }
void Hook(SceneCallback hook) {
  if (hook != nullptr) hook();
}
void WorldFrames(int n) {
  for (int i = 0; i < n; ++i) stepWorldFrame();
}

void CreateWorld(float alpha) {
  fwWorld = new vlib::graphics::v3dWorld();
  fwWorld->SetClearColor(0.0f, 0.0f, 0.0f, alpha);
  kitSetWorld(fwWorld);
}

void DestroyWorld() {
  // Both fwWorld and the kit's pointer are cleared with the release, so neither still names the
  // old world before the next CreateWorld.
  vlibObjectRelease(fwWorld);
  fwWorld = nullptr;
  kitSetWorld(nullptr);
}

void LoadArchive() {
  // The directory is set first because the archive is named relative to it.
  vlibSetDataDir(M().dataDir);
  fwCommonArchive = vlibDataLoad("commonpsp.arc", 1);
}

bool LoopExit() { return vlibGetLoopExit() != 0; }

void ClearFrame() {
  kitClear2dLayers();
  v3dTextAreaReset();
}

// ---- Full form ---------------------------------------------------------------------------------

void FullStart() {
  fwLog("%s", M().startLog);
  fwFrameCounter = 0;
  CreateWorld(1.0f);
  stepWorldFrame();
  kitCreateSceneLight();
  attachDefaultText();
  stepWorldFrame();
  vlibSoundSetWaveDir(M().soundDir);
  initGameSystem();
  kitMtSeed(kitMtRand(10000));  // the same seed on every launch: initGameSystem seeded with 0
  if (M().startupLogs) fwLog("initGameSystem end\n");
  stepWorldFrame();
  LoadArchive();
  stepWorldFrame();
  const SceneCallback steps[4] = {M().hooks.seLoad, M().hooks.bgmLoad, M().hooks.modelLoad, M().hooks.modelAttach};
  const char* const stepLogs[4] = {"soundLoad end\n", "bgmLoad end\n", nullptr, nullptr};
  // A null hook is skipped but its frame is still stepped, so these loads span four world frames
  // in any module.
  for (int i = 0; i < 4; ++i) {
    Hook(steps[i]);
    if (M().startupLogs && stepLogs[i] != nullptr) fwLog("%s", stepLogs[i]);
    stepWorldFrame();
  }
  if (M().cameraFar > 0.0f) setupModuleCamera(fwWorld, M().cameraNear, M().cameraFar, M().cameraFov);
  initv2d();
  stepWorldFrame();
  loadTexture();
  gameLoop.sceneLight = 0;
  gameLoop.record = nullptr;
}

}  // namespace

// Has to be asked after playGame, since the answer depends on the state that call leaves behind.
bool fwPassDrawsSecond() { return !(M().quietEnter && gameLoop.state == kStateEnter); }

namespace {

void FullPasses() {
  while (!LoopExit()) {
    ClearFrame();
    sceneDrawFirst();
    // This record was read at the end of the previous pass, so the scene acts on input from one
    // pass earlier and the first pass sees the zeroed fwPad. ShortPasses and BattlePasses read the
    // pad at the top instead.
    kitPadSet(&fwPad);
    playGame();
    if (gameLoop.currentScene == kSceneExit) {
      stepWorldFrame();
      return;
    }
    if (fwPassDrawsSecond()) {
      Hook(M().hooks.sceneLight);
      sceneDrawSecond();
    }
    vlibPadRead(&fwPad);
    ++fwFrameCounter;
    stepWorldFrame();
  }
}

void FullExit() {
  fwLog("無条件に1秒WAIT\n");
  WorldFrames(kExitWait);
  vlibSoundStopAll();
  fwLog("vlibSoundStopAll後1秒WAIT\n");
  WorldFrames(kExitWait);
  // The banks are unloaded only after the stop and a further 30 world frames, so that playback has
  // had time to end.
  Hook(M().hooks.seUnload);
  Hook(M().hooks.bgmUnload);
  Hook(M().hooks.modelRelease);
  kitFreePictureSheet();
  stepWorldFrame();
  kitRemove2dLayers();
  stepWorldFrame();
  vlibDataUnload(fwCommonArchive);
  stepWorldFrame();
  kitReleaseSceneLight();
  DestroyWorld();
  fwLog("%s", M().endLog);
}

// ---- Short form --------------------------------------------------------------------------------

void ShortStart() {
  fwFrameCounter = 0;
  CreateWorld(1.0f);
  attachDefaultText();
  vlibSoundSetWaveDir(M().soundDir);
  initGameSystem();
  if (M().captureToggle) stepWorldFrame();
  LoadArchive();
  Hook(M().hooks.seLoad);
  initv2d();
  loadTexture();
  gameLoop.record = nullptr;
}

void ShortPasses() {
  while (!LoopExit()) {
    ClearFrame();
    vlibPadRead(&fwPad);
    clearSeOnceFlags();
    fwDrawFirst();
    kitPadSet(&fwPad);
    playGame();
    if (gameLoop.currentScene == kSceneExit7) {
      stepWorldFrame();
      return;
    }
    fwDrawSecond();
    if (M().captureToggle) {
      // The second reading goes into a local record, so fwPad keeps the values the scene has just
      // used. A negative result skips the toggle.
      vlibPadPublished pad{};
      if (vlibPadRead(&pad) >= 0) fwCaptureToggle(pad);
    }
    ++fwFrameCounter;
    stepWorldFrame();
  }
}

void ShortExit() {
  // A capture still running is stopped through fwCaptureToggle itself, with a made-up pad record
  // that passes its test: L and R held, SELECT newly pressed.
  if (fwCaptureOn) fwCaptureToggle(vlibPadPublished{kPadL | kPadR, kPadSelect, 0, 0, 0});
  Hook(M().hooks.bgmUnload);
  Hook(M().hooks.seUnload);
  kitFreePictureSheet();
  kitRemove2dLayers();
  vlibDataUnload(fwCommonArchive);
  DestroyWorld();
}

// ---- Battle hand-off form ----------------------------------------------------------------------

void BattleStart() {
  fwFrameCounter = 0;
  CreateWorld(0.0f);
  attachDefaultText();
  initGameSystem();
  LoadArchive();
  initv2d();
  loadTexture();
  gameLoop.record = nullptr;
}

void TearDownMenuWorld() {
  stopBgm();
  for (int i = 0; i < M().handOffFrames; ++i) stepWorldFrame();
  kitFreePictureSheet();
  fwRemove2dLayersSettled();
  Hook(M().hooks.menuSoundRelease);
  vlibDataUnload(fwCommonArchive);
  DestroyWorld();
}

// The battle runs with no menu world; afterwards a new one is built and scene 1 entered again.
void BattleHandOff() {
  TearDownMenuWorld();
  Hook(M().hooks.battle);
  CreateWorld(0.0f);
  // The default text is attached once either way; the flag only decides whether that happens
  // before or after the archive and menu sound loads. Both places come after CreateWorld, because
  // the old world is gone.
  if (!M().textAfterMenuSound) attachDefaultText();
  LoadArchive();
  Hook(M().hooks.menuSound);
  if (M().textAfterMenuSound) attachDefaultText();
  initv2d();
  loadTexture();
  // The scene machine is set by hand rather than asked for a change. record and currentScene must
  // name the same scene, and kStateEnter makes the next playGame start from the scene's entry.
  gameLoop.state = kStateEnter;
  gameLoop.nextScene = kSceneSetup;
  gameLoop.record = &sceneTable[kSceneSetup];
  gameLoop.currentScene = kSceneSetup;
  Hook(gSetups.setup[kSceneSetup]);
  playMenuBgm();
}

void BattlePasses() {
  while (!LoopExit()) {
    ClearFrame();
    vlibPadRead(&fwPad);
    kitDrawRect(kitBlack, -1, 0, 0, 480, 272);
    fwDrawFirst();
    kitPadSet(&fwPad);
    // The result is dropped; the call only advances the generator, so later random values depend
    // on how many passes have run.
    if (M().frameRand) vlibRand(kCardRandRange);
    playGame();
    // Leaves without stepping a frame, unlike the other forms; BattleExit steps one after removing
    // the layers.
    if (gameLoop.currentScene == kSceneExit) return;
    if (gameLoop.currentScene == kScenePlay) {
      BattleHandOff();
      // The world was replaced inside the call, so the second draw, the count and the frame step
      // of this pass are skipped.
      continue;
    }
    fwDrawSecond();
    ++fwFrameCounter;
    stepWorldFrame();
  }
}

void BattleExit() {
  kitFreePictureSheet();
  kitRemove2dLayers();
  fwLog("===== pspmgmenu end =====\n");
  stepWorldFrame();
  Hook(M().hooks.menuSoundRelease);
  vlibDataUnload(fwCommonArchive);
  DestroyWorld();
}

void ClockSeed() {
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  fwLog("psdate PSP hour=%02d minute=%02d second=%02d\n", now.hour, now.minute, now.second);
  // Hour, minute and second each get their own bits, as minute and second stay below 256. 13:05:09
  // gives 851968 + 1280 + 9 = 853257. The date plays no part, so the same time of day gives the
  // same seed.
  vlibRandSeed(std::uint32_t(now.hour) * 65536u + std::uint32_t(now.minute) * 256u + now.second);
}

}  // namespace

// The full form resets the light of fwWorld here, so the world must already exist. The clock seed
// comes before initUnits, so random draws in that hook already follow it.
void initGameSystem() {
  if (M().clockSeed) ClockSeed();
  Hook(M().hooks.initUnits);
  gSetups = fwCommonSetups();
  fwMachineInstall(&M().machine, &gSetups, M().hooks.sceneLight);
  if (M().shell == FwShell::Full) {
    kitResetWorldLight(fwWorld);
    kitMtSeed(0);
  }
}

void fwCaptureToggle(const vlibPadPublished& pad) {
  // Comparing with the whole mask demands both shoulder buttons: held 0x301 masks to 0x300 and
  // passes, 0x101 masks to 0x100 and fails. SELECT is tested in pressed, so keeping it down does
  // not toggle again on every pass.
  if ((pad.held & (kPadL | kPadR)) != (kPadL | kPadR) || !(pad.pressed & kPadSelect)) return;
  if (fwCaptureOn) {
    fwCaptureValue = vlibCaptureStop();
    fwCaptureOn = false;
  } else {
    vlibCaptureStart(fwCaptureValue);
    fwCaptureOn = true;
  }
}

void fwMainLoop(int) {
  switch (M().shell) {
    case FwShell::Full:
      FullStart();
      M().netChecks ? fwNetFullPasses() : FullPasses();
      FullExit();
      return;
    case FwShell::Short:
      ShortStart();
      M().netChecks ? fwNetShortPasses() : ShortPasses();
      ShortExit();
      return;
    case FwShell::Battle:
      BattleStart();
      BattlePasses();
      BattleExit();
      return;
  }
}

int fwAppMain(const FwModule& module) {
  // Only the address is kept, so the record must outlive the run.
  fwSetModule(&module);
  if (module.shell == FwShell::Battle) {
    fwLog("===== vlib init 1 =====\n");
    fwLog("===== vlib init 2 =====\n");
  }
  vlibInitialize();
  if (module.shell == FwShell::Battle) fwLog("===== psppebblo =====\n");
  fwMainLoop(0);
  const bool full = module.shell == FwShell::Full;
  if (full) fwLog("%s", module.returnLog);
  if (full) fwLog("wait start\n");
  // The world is already destroyed, so the wait uses vlibWaitFrame instead of stepWorldFrame.
  for (int i = 0; i < kIdleFrames; ++i) vlibWaitFrame();
  if (full) fwLog("wait end\n");
  if (full) fwLog("vlibSoundTerminate\n");
  vlibSoundTerminate();
  vlibReturnToLauncher();
  return 0;
}
