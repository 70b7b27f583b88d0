// The dice puzzle's entry, start-up, frame loop and shut-down, the frame end of every loop, and
// the hand-over to the launcher or the online viewer.
#include "games/dicer/app/pspdicer.h"

#include <cstring>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/end_effects.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/modes/option_mode.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

vlib::graphics::v3dWorld* dicerWorld = nullptr;
vlibDataHandle commonArchive = 0;

namespace {

const char kCommonDataDir[] = "disc0:/PSP_GAME/USRDIR/data/";
const char kViewerPath[] = "disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx";
const char kOwnPath[] = "disc0:/PSP_GAME/USRDIR/dicer/src/dicer.qmx.prx";
constexpr int kLeaveWaitFrames = 60;
constexpr int kLockStepWindowFrames = 300;
constexpr int kLockStepLostFrames = 290;
constexpr int kManualDemoSingleSpeed = 13;
constexpr float kColourPhaseWrap = 100.0f;  // frames

vlib::graphics::v3dCamera* cameras[2] = {nullptr, nullptr};

void CommonLoadFrame() { LoadingFrame(0); }

void CreateWorld() {
  dicerWorld = new vlib::graphics::v3dWorld();
  kitSetWorld(dicerWorld);
  for (vlib::graphics::v3dCamera*& camera : cameras) camera = new vlib::graphics::v3dCamera();
  dicerWorld->SetLayerCamera(2, cameras[0], 0);
  dicerWorld->SetLayerCamera(3, cameras[1], 0);
  dicerWorld->SetLayerDepth(12, 2, 0.0f);
  dicerWorld->SetLayerDepth(13, 3, 0.0f);
  dicerWorld->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void ResetApplicationWords(int launch) {
  netRole = kNetAlone;
  NetReset();  // the link's words start from their defaults (a room of two, no frame pending)
  fadeDirection = 1;
  launchMode = launch;
  // No mode yet. The value also compares below kModeLogo, so a cover painted by LoadingFrame at
  // this point takes fadeColour.
  modeKind = -1;
  linkActive = 0;
  fadeCountdown = 0;
  fadeCover = movieCover = 0;
  moviePlaying = movieEnded = 0;
  linkFailed = 0;
  modeRecord = nullptr;
  exitKind = 0;
}

// Steps 2 and 3 of the frame loop; false when the pass ends here without a game frame.
bool LockStepPass() {
  if (lockStepFlag != 1 || linkActive != 1) return true;
  // The wait count covers a window of 300 frames, and the link is given up at 290 waits in one
  // window. If data stops at frame 20 of a window, the 280 waits left in it are dropped at the
  // boundary and the loss shows after 290 more, 570 frames in all.
  if (frameCounter % kLockStepWindowFrames == 0) padWaitCount = 0;
  if (NetCheckStatus() == 0) return false;
  if (padWaitCount >= kLockStepLostFrames) {
    NetErrorMessage(kMsgLinkError);
    endTuusin();
    NetErrorReturn();
    return false;
  }
  if (frameDataArrived != 0) return true;
  ++padWaitCount;
  // The frame end also runs vnet_Update, so the missing data can still arrive while the game
  // stands still.
  LoadingFrame(0);
  return false;
}

// A view of the field camera onto the world camera, over the whole screen.
void WorldCameraApply(const CameraView& view) {
  vlib::graphics::v3dCamera* camera = dicerWorld != nullptr ? dicerWorld->GetCamera() : nullptr;
  if (camera == nullptr) return;
  const qmxVector eye = {view.eye[0], view.eye[1], view.eye[2], 0};
  const qmxVector direction = {view.direction[0], view.direction[1], view.direction[2], 0};
  const qmxVector up = {0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  // The field of view sizes the frustum at the near plane, so the clip range goes first.
  camera->SetClipRange(view.nearClip, view.farClip);
  camera->SetFieldOfView(view.angle);
  dicerWorld->SetViewport(0, 0, 480, 272);
}

constexpr float kPillarBlue[4] = {0.3515625f, 0.3125f, 0.9765625f, 1.0f};
constexpr int kPillarFrames = 40;

// The kit reads the slide-in table of the menus and result screens; the field rules start the
// field effects and announce each link of a chain to the walkers' hops. The effect pools start
// empty and the pieces' generator seeded.
void ConnectPlayServices() {
  static const kitGameTables tables{.layoutA = kSlideOffsets};
  kitRegisterGame(&tables);
  fieldHooks.chainPopup = ChainPopupStart;
  cameraOutput.apply = WorldCameraApply;
  cameraOutput.layerReset = [](int n, const float* eye, int centreX, int centreY) {
    if (cameras[n] == nullptr) return;
    const qmxVector from = {eye[0], eye[1], eye[2], 0}, origin = {0, 0, 0, 0}, up = {0, 1, 0, 0};
    cameras[n]->LookAt(&from, &origin, &up);
    cameras[n]->SetScreenCentre(centreX, centreY);
  };
  // The lambda reads modeKind and manualDemoKind when a move starts, not at this connection, so
  // the camera follows the mode running then.
  endHooks.cameraMove = [](int move, int walker) { CameraMoveStart(move, walker, modeKind, manualDemoKind); };
  fieldHooks.pillarStart = [](const float* position) { CellPillarStart(position, kPillarFrames, kPillarBlue); };
  fieldHooks.sparkStart = [](const float* position, int delay) { CellSparkStart(position, delay); };
  fieldHooks.smokeStart = [](int die) { SmokeEffectStart(die); };
  fieldHooks.happyEffectStart = [](int die) { HappyOneEffectStart(DieRecord(die).position); };
  endHooks.endEffect = EndEffectStart;
  endEffectOutput.draw = [](int cell, const float* colour, float x, float y, float w, float h, float scale, float angle) {
    vlibPictureSheet::DrawCellScaledBack(commonSheets[2], cell, colour, x, y, w, h, scale, angle);
  };
  endEffectOutput.random = [](int n) { return int(vlibRand(n)); };
  endEffectOutput.cue = [](int cue) { sePlay(cue); };
  SceneConnectEffects();
  CellEffectReset();
  SmokeEffectReset();
  HappyOneEffectReset();
  EffectsInit();
}

}  // namespace

// Only the first argument counts and it must match in full, case included; no argument or another
// word gives the normal launch, 0.
int LaunchModeOf(int argc, char** argv) {
  if (argc <= 0 || argv == nullptr || argv[0] == nullptr) return 0;
  if (std::strcmp(argv[0], "MULTI PLAY") == 0) return 2;
  if (std::strcmp(argv[0], "RETURN") == 0) return 3;
  return 0;
}

void* ReadNowLoading() {
  const vlibDataHandle entry = vlibDataFind("nowloading.dat", 0);
  return entry ? vlibDataGetPointer(entry, nullptr) : nullptr;
}

// Ends one displayed frame. With drawn 0 it supplies the picture itself: it steps the fade or,
// while fadeCover is 1 and no mode runs, paints a full cover. With another value the caller's
// drawing stands and the caller steps the fade. Then it advances the counters, steps the world and
// serves the link.
void LoadingFrame(int drawn) {
  if (drawn == 0) {
    if (fadeCover != 1 || GameIsRunning() == 1) {
      FadeStep();
    } else {
      kitClear2dLayers();
      v3dTextAreaReset();
      static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      const bool coloured = modeKind < kModeLogo || modeKind == kModeTitle;
      kitDrawRect(coloured ? fadeColour : kBlack, 0, 0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight);
    }
  }
  colourPhase += 1.0f;
  if (colourPhase >= kColourPhaseWrap) colourPhase = 0.0f;
  ++frameCounter;
  if (modeKind == kModeMovie && movieCover == 1) {
    kitClear2dLayers();
    v3dTextAreaReset();
    kitDrawRect(fadeColour, 0, 0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight);
  }
  if (dicerWorld != nullptr) {
    dicerWorld->IsSkipped();  // a skipped frame still steps: its frame sync counts the skip down
    dicerWorld->Step();
  } else {
    vlibWaitFrame();
  }
  // Loading loops end their frames here too, which keeps the link served during long loads.
  if (netRole != kNetAlone && linkActive && linkFailed == 0) {
    vnet_Update();
    vnet_UpdateData();
  }
}

// The order matters: the world exists before the 2D layers, the lights and the first frame end;
// the wave directory is set before any bank loads; and the common archive has been loaded before
// CommonSheetsLoad runs.
void DicerStartUp(int launch) {
  ResetApplicationWords(launch);
  CreateWorld();
  initv2d();
  SceneLightsCreate();
  attachDefaultText();
  LoadingFrame(0);
  vlibSoundSetWaveDir(kDicerDataDir);
  daySeed = psdateSeed();
  ConnectPlayServices();
  NicknameRead();
  GameBootInit();
  RandomSeed(vlibRand(10000));
  LoadingFrame(0);
  vlibSetDataDir(kDicerDataDir);
  commonArchive = ArchiveLoadRetrying("commonpsp.arc", false, CommonLoadFrame);
  if (launchMode == 0 || launchMode == 3) DicerLoad(dicerWorld, 0, 1);
  SeVolumeApply();
  BgmVolumeApply();
  soundLoad(kCommonList);
  LoadingFrame(0);
  CommonSheetsLoad();
  // MULTI PLAY goes to the search mode as a client. RETURN goes to the title with step word 0 and
  // counts as a normal launch from then on.
  if (launchMode == 2) {
    nextModeKind = kModeSearch;
    netRole = kNetClient;
  } else if (launchMode == 3) {
    nextModeKind = kModeTitle;
    titleStepWord = 0;
    launchMode = 0;
  }
}

// One pass reads the pads, draws the scene, runs the state machine, then steps the scene and draws
// the overlays. It returns false only when the mode after GameStep is the exit or site kind; a
// pass cut short by the link still returns true, so the loop tries again.
bool DicerFramePass() {
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  NetPadStep(&pad);
  if (!LockStepPass()) return true;
  kitClear2dLayers();
  v3dTextAreaReset();
  seCooldownTick();
  HudFollowEnd();  // the scene's clear colour reads the end step
  // The scene is drawn before GameStep, so it shows the state the last pass left. GameIsRunning is
  // asked again below because GameStep may have changed the mode.
  if (GameIsRunning()) DrawModeScene();
  HudHide();
  GameStep();
  if (modeKind == kModeExit || modeKind == kModeSite) {
    if (modeKind == kModeExit) endTuusin();
    exitKind = modeKind == kModeExit ? 1 : 2;
    LoadingFrame(1);
    return false;
  }
  if (GameIsRunning()) {
    SceneStep();
    DrawModeOverlay();
    HudDraw();
    DialogsUpdate();
    if (gameState == kStatePause) DrawPauseMenu();
  }
  // Double speed for MANUAL demos: on an odd count the pass ends without showing a frame. At 7 the
  // logic runs and the count becomes 8; the next pass shows its frame and leaves 9, so two logic
  // passes make one displayed frame. Without the added step the count would stay odd and no frame
  // would be shown while this phase lasts.
  if ((frameCounter & 1) && modeKind == kModeManual && roundPhase == 1 && manualDemoKind != kManualDemoSingleSpeed) {
    ++frameCounter;
    return true;
  }
  // LoadingFrame(1) leaves the fade alone, so it is stepped here, after the drawing it has to
  // cover.
  FadeStep();
  LoadingFrame(1);
  return true;
}

void DicerShutDown() {
  // This goes first because soundRelease lets frames pass through LoadingFrame, which still works
  // on the layers and the world removed below.
  soundRelease(kCommonList);
  CommonSheetsFree();
  ModeSheetsFree();
  kitRemove2dLayers();
  ArcRelease(commonArchive);
  commonArchive = 0;
  endTuusin();
  SceneLightsRelease();
  for (vlib::graphics::v3dCamera*& camera : cameras) {
    vlibObjectRelease(camera);
    camera = nullptr;
  }
  vlibObjectRelease(dicerWorld);
  dicerWorld = nullptr;
  // The kit would otherwise keep a pointer to the released world.
  kitSetWorld(nullptr);
}

void pspdicer(int launch) {
  DicerStartUp(launch);
  while (vlibGetLoopExit() == 0 && DicerFramePass()) {
  }
  DicerShutDown();
}

void DicerHandOverToViewer() {
  vlibSetDataDir(kCommonDataDir);
  const vlibDataHandle archive = vlibDataLoad("siteloadingpsp.arc", 1);
  std::int32_t size = 0;
  const vlibDataHandle entry = vlibDataFind("nowloading.dat", 0);
  const void* picture = entry ? vlibDataGetPointer(entry, &size) : nullptr;
  // A missing or short picture is skipped: the viewer still starts, over whatever was shown.
  if (picture != nullptr && size >= std::int32_t(kNowLoadingSize)) {
    vlibHoldPicture(picture);
  } else {
    platform::logf("dicer: no loading picture for the online viewer (%d bytes)", int(size));
  }
  vlibDataUnload(archive);
  // The launch parameter takes a writable argument block, so the path is copied from its constant;
  // the size passed includes the closing zero. The viewer receives this module's own path as its
  // argument.
  static char path[sizeof kOwnPath];
  std::memcpy(path, kOwnPath, sizeof kOwnPath);
  SceKernelLoadExecParam param{16, sizeof kOwnPath, path, nullptr};
  // This replaces the running program, so on success nothing after it runs.
  sceKernelLoadExec(kViewerPath, &param);
}

int DicerAppMain(int argc, char** argv) {
  vlibInitialize();
  pspdicer(LaunchModeOf(argc, argv));
  for (int i = 0; i < kLeaveWaitFrames; ++i) vlibWaitFrame();
  // Only exit kind 2 starts the viewer. A loop ended by the system's quit leaves exitKind at 0 and
  // goes to the launcher as well.
  if (exitKind != 2) {
    vlibSoundTerminate();
    vlibReturnToLauncher();
    return 0;
  }
  DicerHandOverToViewer();
  return 0;
}
