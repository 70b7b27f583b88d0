// The dice puzzle's game-state machine: mode entry and change, sub menus, round starts, play
// frames with their pause, and the scene step chosen by the scene mask.
#include "games/dicer/app/game.h"

#include <cstring>
#include <initializer_list>

#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/modes/title_mode.h"
#include "games/dicer/modes/menu_mode.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/screens/standins.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/kit/kitlight.h"
#include "engine/system/vlibdebug.h"
#include "platform/kernel/log.h"

// Runs the dice game as a state machine: GameStep does the work of one gameState per call, and the
// current mode supplies the details through the function slots of modeRecord. A mode passes from
// entry to its sub menu, then to round start and play. MODEchange starts a change whose steps fade
// out, call the old mode's exit slot and release its resources; the machine then goes idle, which
// leads to the entry of nextModeKind. GamePause and SceneStep are separate entry points working on
// the same globals, chiefly gameState, sceneMask and playFrames.
PlayerPad playerPads[kPlayers];

int launchMode = 0, exitKind = 0, netRole = 0;
char nickname[128];
int frameCounter = 0, padWaitCount = 0, linkSetup = 0;
float colourPhase = 0.0f;
int daySeed = 0;

int modeKind = -1, nextModeKind = kModeLogo;
// GameInit and SceneStep allow for null here, but the slot calls do not, so a mode must be set
// before a state that calls a slot runs.
ModeRecord* modeRecord = nullptr;
int gameState = kStateIdle, changeStep = 0, enterFlag = 0, roundPhase = 0;
int endPhaseFrames = 0, playFrames = 0, holdFrames = 0, pauseCursor = 0;
std::uint8_t pauseShown = 0;
// A requestedModeKind of -1 means that no request is waiting.
int requestedModeKind = -1, sceneMask = 0, changeWait = 0, playState = kPlayMenus;
int roundWalkers = 0, roundSubPhase = 0;

namespace {

// Step 5 loads 2, step 6 counts it to 1 and then to 0 over two calls, and the release in step 7
// comes on the call after that.
constexpr int kChangeWaitFrames = 2;
constexpr int kPauseEntriesAlone = 3;  // continue, retry, quit

// There is no null test, so a mode with nothing to do at some point still needs an empty function
// in that slot.
void Call(ModeSlot slot) { slot(); }

// Step 7 of a change: the old mode's scene, sheets, banks and archive go.
void ChangeRelease() {
  SceneRelease();
  ModeSheetsFree();
  if (modeKind != kModeMovie && modeKind != kModeExit && modeKind != kModeSite) {
    soundRelease(modeKind);
    ArcRelease(modeArchive);
    modeArchive = 0;
  }
  // Idle makes the next GameStep call ask for entry of nextModeKind, which must keep its value
  // until then.
  gameState = kStateIdle;
  changeStep = 0;
}

void ChangeBegin() {
  const bool black = nextModeKind == kModeExit || nextModeKind == kModeSite;
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* colour = black ? kBlack : kDefaultFadeColour;
  for (int i = 0; i < 4; ++i) fadeColour[i] = colour[i];
  if (modeKind == kModeMovie || modeKind == kModeTitle) fadeCover = 1;
  // Step 2 polls this fade, so the old mode's exit slot is not called before the screen has
  // finished fading.
  FadeStart(0);
  changeStep = 2;
}

// The steps of a mode change; false for a step value that runs the play handling instead.
bool ChangeStep() {
  switch (changeStep) {
    case 1: ChangeBegin(); return true;
    case 2: if (FadeIsDone()) changeStep = 3; return true;
    case 3:
    case 4: changeStep = 5; return true;
    case 5:
      changeWait = kChangeWaitFrames;
      changeStep = 6;
      Call(modeRecord->exit);
      LoadingFrame(0);
      // The scene is stepped once with an empty mask while the old models still exist; they are
      // released only in step 7.
      sceneMask = 0;
      SceneStep();
      return true;
    case 6: if (--changeWait <= 0) changeStep = 7; return true;
    case 7: ChangeRelease(); return true;
    default: return false;
  }
}

void SubMenuEntry() {
  if (requestedModeKind != -1) return;
  Call(modeRecord->subMenuInit);
  // The init slot may itself start a mode change. Setting the sub-menu state regardless would
  // overwrite that change and lose it.
  if (gameState == kStateChange) return;
  roundPhase = 2;
  gameState = kStateSubMenu;
}

void PlayHandling() {
  if (roundPhase & kRoundEndBits) ++endPhaseFrames;
  Call(modeRecord->play1);
  Call(modeRecord->play2);
  // play1 and play2 may end the round or leave the mode, and then the late slots must not run. In
  // a state other than play the frame counters below stand still too.
  if (gameState != kStatePlay) return;
  Call(modeRecord->late1);
  Call(modeRecord->late2);
  // A hold of 3 keeps playFrames still for three frames, and it moves again on the fourth. A
  // negative hold is put back to 0.
  if (holdFrames != 0) {
    if (--holdFrames < 0) holdFrames = 0;
  } else {
    ++playFrames;
  }
  Call(modeRecord->postFrame);
}

void PauseOpen() {
  gameState = kStatePause;
  pauseCursor = 0;
  sePlay(2);
  sceneMask = kSceneMaskPause;
  pauseShown = 1;
}

void PauseClose() {
  gameState = kStatePlay;
  sePlay(2);
  sceneMask = kSceneMaskPlay;
  pauseShown = 0;
}

void PauseQuit() {
  pauseShown = 0;
  // Quitting goes back through sub-menu entry, so the mode's subMenuInit slot runs again.
  gameState = kStateSubMenuEntry;
  sceneMask = 0;
  sePlay(1);
}

bool StartOpensPause() {
  // Alone, only a fresh press on the first pad opens the menu; on a link, Start held on any pad is
  // enough.
  if (netRole == kNetAlone) return (playerPads[0].pressed & kPadStart) != 0;
  for (const PlayerPad& pad : playerPads)
    if (pad.held & kPadStart) return true;
  return false;
}

int PauseOnLink() {
  // Any linked player can work the menu, and the first pad found with circle decides it, so later
  // pads are not looked at in that frame.
  for (const PlayerPad& pad : playerPads) {
    if (pad.pressed & kPadCircle) {
      if (pauseCursor == 0) {
        PauseClose();
      } else {
        NetRoundBrokenOff();
        PauseQuit();
      }
      return 0;
    }
    if (pad.pressed & (kPadUp | kPadDown)) {
      // The linked menu has two entries and no retry, so up and down both just swap 0 and 1.
      pauseCursor ^= 1;
      sePlay(3);
    }
  }
  return 1;
}

int PauseAlone() {
  const std::uint32_t pressed = playerPads[0].pressed;
  if (pressed & kPadCircle) {
    if (pauseCursor == 0) {
      PauseClose();
    } else if (pauseCursor == 1) {
      // GameInit rebuilds the field only for trial, battle and wars, so a puzzle retry has to
      // restore its stage here before the round starts.
      if (modeKind == kModePuzzle) PuzzleStageRebuild();
      gameState = kStateRoundStart;
      pauseShown = 0;
      sePlay(0);
      if (modeKind == kModeTrial) bgmStop();
    } else {
      PauseQuit();
    }
    return 0;
  }
  if (pressed & kPadUp) {
    // Adding the entry count first keeps the sum from going negative: from 0, up gives (0 + 3 - 1)
    // % 3 = 2, where -1 % 3 would be -1 in C++.
    pauseCursor = (pauseCursor + kPauseEntriesAlone - 1) % kPauseEntriesAlone;
    sePlay(3);
  } else if (pressed & kPadDown) {
    pauseCursor = (pauseCursor + 1) % kPauseEntriesAlone;
    sePlay(3);
  }
  return 1;
}

// A request of the link's error return made while a change runs, or before a mode has entered,
// waits here for a state that allows it; in state 3 it is started at once, since a pending
// request keeps that state from calling the sub-menu init and it would never leave otherwise.
// An exit to the launcher or the viewer wins: the main loop leaves as soon as that mode is
// entered, so the request never starts after it.
void StartPendingRequest() {
  if (requestedModeKind == -1) return;
  // Starting during a change would set changeStep back to 1 and could call the old mode's exit
  // slot a second time.
  if (gameState == kStateIdle || gameState == kStateChange || gameState == kStateEnterNext) return;
  changeStep = 1;
  nextModeKind = requestedModeKind;
  requestedModeKind = -1;
  gameState = kStateChange;
  roundPhase = 0;
}

}  // namespace

void GameStep() {
  // Comes before the switch so that a request starts its fade in this same call.
  StartPendingRequest();
  switch (gameState) {
    case kStateEnterNext: ModeEnterNext(); return;
    case kStateChange:
      if (ChangeStep()) return;
      break;
    case kStateIdle: ModeRequestEnter(1); return;
    case kStateSubMenuEntry: SubMenuEntry(); return;
    case kStateSubMenu: Call(modeRecord->subMenu); return;
    case kStateRoundStart:
      Call(modeRecord->roundStart);
      // While the wait flag is 1 no play slot runs, and roundStart is called again next time if
      // the state has not moved on. Otherwise the round's first play handling follows in this same
      // call.
      if (modeKind == kModeWars && warsStartWait == 1) return;
      if (modeKind != kModeWars) endPhaseFrames = 0;
      break;
    default: break;
  }
  PlayHandling();
}

void GameBootInit() {
  SceneReset();
  vlibRandSeed(0);
  optionRecord.bgmVolume = 100;
  optionRecord.seVolume = 100;
  for (std::int32_t& stage : optionRecord.puzzleStages) stage = 0;
  MenuReset();
  ManualReset();
  // daySeed must be set before GameBootInit is called, as its value is passed on here.
  PZreset(std::uint32_t(daySeed));
  SEresetSubMenu();
  TRreset();
  BTreset();
  WRreset();
  SaveBlockSnapshot();
  playState = kPlayMenus;
  gameState = kStateIdle;
  // Idle with the logo as next mode makes the first GameStep calls enter the logo.
  nextModeKind = kModeLogo;
  modeKind = -1;
  sceneMask = 0;
}

void MODEchange() {
  // A second call during a change is logged and dropped, so the running steps are not restarted.
  // The caller sets nextModeKind; this only starts the steps.
  if (gameState == kStateChange) {
    platform::logf("dicer: exit error ?");
    return;
  }
  changeStep = 1;
  gameState = kStateChange;
  roundPhase = 0;
}

void ModeRequestEnter(int flag) {
  enterFlag = flag;
  gameState = kStateEnterNext;
}

void ModeEnterNext() {
  // With a flag other than 1 nothing is entered and the state stays at kStateEnterNext.
  if (enterFlag != 1) return;
  enterFlag = 0;
  ModeChange(nextModeKind);
  // ModeChange can itself begin another change, which must not be replaced by sub-menu entry.
  if (gameState != kStateChange) gameState = kStateSubMenuEntry;
}

void ModeRequestApply() {
  // In sub-menu entry the request is left for the next GameStep, which starts it before that
  // state's own work.
  if (requestedModeKind == -1 || gameState == kStateSubMenuEntry) return;
  StartPendingRequest();
}

int GameIsRunning() {
  if (gameState == kStateIdle || gameState == kStateEnterNext) return 0;
  // Steps 1 and 2 still count as running because the old mode is only fading out; its exit slot
  // comes in step 5. GameStateIsActive, by contrast, drops to 0 as soon as a change begins, unless
  // linkSetup is 1.
  if (gameState == kStateChange) return changeStep == 1 || changeStep == 2 ? 1 : 0;
  return 1;
}

int GameStateIsActive() {
  if (linkSetup == 1) return 1;
  return gameState == kStateIdle || gameState == kStateChange || gameState == kStateEnterNext ? 0 : 1;
}

// Returns 0 only on the call that opens the menu or acts on circle. It returns 1 otherwise, also
// while an open menu merely moves its cursor.
int GamePause(int noOpen) {
  if (playState == kPlayPlayback || gameState == kStateSubMenuEntry || gameState == kStateSubMenu) return 1;
  // GameInit zeroes playFrames, so the guard applies anew to each round. Held frames do not count
  // towards it and make it last longer.
  if (netRole != kNetAlone && playFrames < kLinkPauseGuardFrames) return 1;
  if (noOpen == 0 && gameState == kStatePlay && StartOpensPause()) {
    PauseOpen();
    return 0;
  }
  if (gameState != kStatePause) return 1;
  return netRole != kNetAlone ? PauseOnLink() : PauseAlone();
}

// The field rules know the mode only through their context, so every round start hands them the
// record's field, counts and speed and the dice timings of this mode before the field is rebuilt.
void RoundFieldReset() {
  FieldContext& c = fieldContext;
  c.modeKind = modeKind;
  c.width = modeRecord->fieldWidth;
  c.height = modeRecord->fieldHeight;
  c.walkers = modeRecord->walkers;
  c.diceRecords = modeRecord->dice;
  c.startDice = modeRecord->startValue;
  c.walkerSpeed = modeRecord->walkerSpeed;
  // The copy takes its size from the destination, so this check stops a build in which it would
  // read past the end of diceTiming.
  static_assert(sizeof c.timing <= sizeof diceTiming);
  std::memcpy(c.timing, diceTiming, sizeof c.timing);
  c.frame = 0;
  c.roundEnding = false;
  FieldReset();
  DiceInitAll();
  WalkerInitAll();
}

void GameInit() {
  if (modeRecord != nullptr && (modeKind == kModeTrial || modeKind == kModeBattle || modeKind == kModeWars))
    RoundFieldReset();
  HudReset();
  if (modeRecord != nullptr) CameraSetPreset(modeRecord->cameraPreset);
  roundPhase = 1;
  playFrames = 0;
  holdFrames = 0;
  gameState = kStatePlay;
  sceneMask = kSceneMaskPlay;
  roundWalkers = modeRecord != nullptr ? modeRecord->walkers : 0;
  roundSubPhase = 0;
  pauseShown = 0;
}

void SetPlayState(int value) { playState = value; }
int GetPlayState() { return playState; }
// Puts the dice and menu models back to full opacity and resets the light, so that fading left on
// them does not carry over. Slots without a model are skipped.
void VersusExitScene() {
  for (SceneSlot& s : scene.dice)
    if (s.model != nullptr) s.model->SetAlpha(1.0f);
  for (SceneSlot* s : {&scene.menuModel, &scene.menuCursor, &scene.menuCap, &scene.menuLine, &scene.menuBeam})
    if (s->model != nullptr) s->model->SetAlpha(1.0f);
  resetMainLight();
  PieceModelsHide();
}

void HudFollowEnd() {
  hudMode.endStep = endState.step;
  hudMode.endFlags = endState.step;
  hudMode.endStepFrames = endState.stepFrames;
}

void EndScreenDim() {
  // The HUD's copy of the end state is refreshed before the draw, so the draw does not run with
  // last frame's step there.
  HudFollowEnd();
  EndScreenDimDraw();
}

void SceneStep() {
  if (gameState == kStateEnterNext) return;
  // This test comes before the record test, so the menu scene can be updated with no mode record.
  // The field and end camera are then left alone.
  if (sceneMask & 0x200) return MenuSceneUpdate();
  if (modeRecord == nullptr) return;
  EndCameraUpdate(modeRecord->fieldWidth, modeRecord->fieldHeight);
  SceneFieldStep(sceneMask, modeRecord->dice, modeRecord->walkers);
}
