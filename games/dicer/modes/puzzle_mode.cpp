// The PUZZLE mode over its rules: the mode record and its slots, the stage select's input and
// reload, the ready phase that drops the walker in, play with the end test, and the failure's
// return to the stage select. Rolls, links and the end kind are logged for the host.
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/puzzle_mode.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"

PuzzleFlow puzzleFlow;

namespace {

constexpr int kInputWaitFrames = 25, kStartFrames = 25, kEntranceFrames = 60, kCaptionFrames = 42;
constexpr int kFailReturnFrames = 24;
constexpr int kSceneMaskSelect = 0x1B;  // floor, dice and walker, no effects
constexpr int kTuneSelect = 3;  // "dicer_02"
constexpr int kPhasePlay = 1, kPhaseMenu = 2, kPhaseReady = 4, kPhaseEnd = 16, kPhaseHanded = 32;

PuzzleFlow& flow = puzzleFlow;

// The help line of each set (Shift-JIS): CIRCLE starts; SELECT switches to the other set.
const char kFixedSetMessage[] =
    "<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s"
    "\x83{\x83^\x83\x93\x82\xc5\x82s\x82n\x82" "c\x82`\x82x\x81" "f\x82r\x83p\x83Y\x83\x8b\x82\xc9\x90\xd8\x82\xe8\x91\xd6\x82\xa6"
    "\x82\xdc\x82\xb7\x81" "B";
const char kTodaySetMessage[] =
    "<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s"
    "\x83{\x83^\x83\x93\x82\xc5\x82P\x82O\x82O\x96\xe2\x83p\x83Y\x83\x8b\x82\xc9\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";

void ShowSetMessage() { MessageSet("", puzzle.set == 0 ? kFixedSetMessage : kTodaySetMessage); }

int HeldDirection() {
  const std::uint32_t held = playerPads[0].held;
  if (held & kPadUp) return 1;
  if (held & kPadRight) return 2;
  if (held & kPadDown) return 3;
  if (held & kPadLeft) return 4;
  return 0;
}

void ReleaseEffects() {
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
}

void Rebuild() {
  PuzzleBuildSelected();
  puzzle.reloadPending = false;
  modeRecords[kModePuzzle].dice = fieldContext.diceRecords;
  PuzzleSceneBuild(puzzle.stage);
}

void RememberDice() {
  for (int n = 0; n < kDiceRecords; ++n) {
    flow.seenX[n] = diceRecords[n].cellX;
    flow.seenY[n] = diceRecords[n].cellY;
    flow.seenVanishing[n] = (diceRecords[n].state & kMaskVanishing) != 0;
  }
}

// The select screen's panel, over the field seen from the view the round starts from.
void SelectScreenEnter() {
  modeRecords[kModePuzzle].overlay = PZselectOverlay;
  CameraSetPreset(kPuzzleSelectPreset);
}

void StageSelectInit() {
  puzzle.reloadCountdown = 2;
  puzzle.reloadPending = true;
  flow.starting = false;
  flow.selectFrames = 0;
  SelectScreenEnter();
  // The select screen shows the chosen stage's floor, dice and walker behind the panel.
  sceneMask = kSceneMaskSelect;
  bgmPlay(kTuneSelect);
}

void StageSelectStep() {
  if (++flow.selectFrames <= kInputWaitFrames) return;
  if (puzzle.reloadPending && --puzzle.reloadCountdown <= 0) Rebuild();
  if (flow.starting) {
    if (--flow.startCountdown <= 0) gameState = kStateRoundStart;
    return;
  }
  const std::uint32_t pressed = playerPads[0].pressed;
  if ((pressed & kPadCircle) && !puzzle.reloadPending) {
    sePlay(0);
    flow.starting = true;
    flow.startCountdown = kStartFrames;
    modeRecords[kModePuzzle].overlay = PZstartOverlay;
  } else if (pressed & kPadCross) {
    sePlay(1);
    nextModeKind = kModeMenu;
    MODEchange();
  } else if ((pressed & kPadSelect) && HeldDirection() == 0) {
    sePlay(75);
    PuzzleSwitchSet();
    ShowSetMessage();
  } else if (PuzzleCursorStep(HeldDirection())) {
    sePlay(3);
  }
}

void RoundStart() {
  ReleaseEffects();
  GameInit();
  fieldContext.modeKind = kModePuzzle;
  fieldContext.frame = 0;
  PuzzleRoundStart();
  modeRecords[kModePuzzle].overlay = PZroundOverlay;
  flow.entrance = kEntranceFrames;
  flow.caption = kCaptionFrames;
  RememberDice();
  flow.endCounter = 0;
  roundPhase = kPhaseReady;
  endState.kind = 0;
  ChainPopupReset();
}

void ReadyStep() {
  if (flow.entrance > 0) --flow.entrance;
  if (flow.entrance < 22 && flow.caption > 0 && --flow.caption == 0) {
    sePlay(24);
    roundPhase = kPhasePlay;
    platform::logf("dicer: puzzle stage %d set %d play", puzzle.stage, puzzle.set);
  }
}

// The walker drops in from above while the entrance counter is 30 or more.
void DropIn() {
  WalkerRecord& w = walkers[0];
  const float standing = w.level == 1 ? -1000.0f : 0.0f;
  if (flow.entrance >= 30) {
    w.position[1] = standing - float(flow.entrance - 30) * 160.0f;
    w.animation = 3;
  } else {
    w.position[1] = standing;
    w.animation = 0;
  }
}

// Each die that came to rest on another cell, and each new group that began to vanish.
void LogProgress() {
  int fresh = 0, first = -1;
  for (int n = 0; n < fieldContext.diceRecords && n < kDiceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    if (d.state != kDieEmpty && !(d.state & kMaskMoving) && (d.cellX != flow.seenX[n] || d.cellY != flow.seenY[n]) && flow.seenX[n] > 0)
      platform::logf("dicer: puzzle roll cell (%d, %d) face %d steps left %d", d.cellX, d.cellY, kDieTop(d.code),
                     walkers[0].stepsLeft);
    const bool vanishing = (d.state & kMaskVanishing) != 0;
    if (vanishing && !flow.seenVanishing[n]) {
      ++fresh;
      if (first < 0) first = n;
    }
    flow.seenX[n] = d.cellX;
    flow.seenY[n] = d.cellY;
    flow.seenVanishing[n] = vanishing;
  }
  if (fresh > 0)
    platform::logf("dicer: puzzle link cell (%d, %d) face %d count %d", diceRecords[first].cellX,
                   diceRecords[first].cellY, kDieTop(diceRecords[first].code), fresh);
}

void EndRound(int kind) {
  platform::logf("dicer: puzzle end kind %d steps left %d", kind, walkers[0].stepsLeft);
  sePlay(kind == 32 ? 41 : walkers[0].stepsLeft > 0 ? 39 : 40);
  GameEndStart(kind);
  ReleaseEffects();
  // The fixed set's results are part of the saved option record.
  for (int i = 0; i < kPuzzleStages; ++i) optionRecord.puzzleStages[i] = puzzle.fixedResults[i];
}

void PlayStep() {
  if (roundPhase & kPhaseReady) {
    ReadyStep();
    return;
  }
  common_EndPro();
  if (roundPhase == kPhasePlay) {
    const int end = PuzzleRoundCheck();
    if (end != 0) EndRound(end);
  } else if (roundPhase == kPhaseHanded && ++flow.endCounter > kFailReturnFrames) {
    Rebuild();
    roundPhase = kPhaseMenu;
    gameState = kStateSubMenu;
    flow.starting = false;
    SelectScreenEnter();
  }
}

void PauseStep() {
  if (roundPhase == kPhasePlay) GamePause(0);
}

void WalkerStep() {
  if (roundPhase == kPhaseReady) DropIn();
  if (roundPhase != kPhasePlay) return;
  fieldContext.padHeld[0] = playerPads[0].held;
  WalkerUpdateAll();
}

void DiceStep() {
  if (roundPhase != kPhasePlay) return;
  DiceUpdateAll();
  LogProgress();
  SeDelayUpdate();
  ChainPopupUpdate();
  ++fieldContext.frame;
}

// Leaving PUZZLE keeps its results on the Memory Stick when the player chose automatic saving;
// without it, new clears are not dropped silently: the player is asked whether to save them.
void Exit() {
  bgmStop();
  EffectsReleaseAll();
  if (optionRecord.flags & kOptionAutoSave) DicerStartSave(dicerWorld, 0, kSaveAutoSave);
  else PuzzleSaveOffer(dicerWorld);
}

}  // namespace

// The pause menu's retry starts the same stage afresh.
void PuzzleStageRebuild() { Rebuild(); }

void PZinitMode() {
  ModeRecord& r = modeRecords[kModePuzzle];
  ModeRecordFill(&r, kPuzzleSide, kPuzzleSide, 1, 0, 0);
  r.cameraPreset = 3;
  r.walkerSpeed = kPuzzleWalkerSpeed;
  CameraReset(4);
  r.subMenuInit = StageSelectInit;
  r.subMenu = StageSelectStep;
  r.roundStart = RoundStart;
  r.play1 = PlayStep;
  r.play2 = PauseStep;
  r.late1 = WalkerStep;
  r.late2 = DiceStep;
  r.exit = Exit;
  endHooks.stageSelect = [] { flow.endCounter = 0; };
  for (int i = 0; i < kPuzzleStages; ++i) puzzle.fixedResults[i] = optionRecord.puzzleStages[i];
  puzzle.stageCount = kPuzzleStages;
  puzzle.listTop = 1;
  puzzle.remembered[0] = puzzle.remembered[1] = 1;
  puzzle.stage = 1;
  puzzle.set = 0;
  puzzle.shownResult = 0;
  SelectScreenEnter();
  MessageInit("", kFixedSetMessage);
  Rebuild();
}
