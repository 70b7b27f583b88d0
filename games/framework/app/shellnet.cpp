// The passes of the two-console small games, the short form's (shooting) and the full form's
// (table tennis): the pad hand-over to the net layer takes the place of the kit's pad record, and
// while a net game is in play the watchdog and the count of frames held for the partner's data
// decide whether the frame is stepped. A held frame only ends the frame, with the game's motions
// paused around it, so both consoles stay in step.
#include "engine/kit/kitpad.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/app/shell.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netplay.h"
#include "games/framework/scene/game.h"
#include "games/framework/sound/se.h"

namespace {

constexpr int kPadErrorWindow = 300;  // frames
constexpr int kHeldLimit = 290;       // held frames within one window that end the game

std::int32_t gHeldFrames = 0;

bool InPlay() { return mtpad.link.inPlay && mtpad.link.linkUp; }

void FrameEnd() {
  ++fwFrameCounter;
  stepWorldFrame();
  if (mtpad.link.linkUp) {
    vnet_Update();
    vnet_UpdateData();
  }
}

void BackToTitle() {
  gameLoop.nextScene = kSceneTitle;
  enterExitMode();
}

// The full form asks the machine for the title; the request waits while the machine is busy.
void RequestTitle() {
  gameLoop.pendingScene = kSceneTitle;
  requestScene();
}

void Hold(int paused) {
  if (fwModule().hooks.netHold != nullptr) fwModule().hooks.netHold(paused);
}

// False when the pass ends here: the link failed, or the partner's data for this frame is missing.
bool NetChecks(void (*backToTitle)()) {
  if (!InPlay()) return true;
  if (fwFrameCounter % kPadErrorWindow == 0) {
    fwLog("pad error count=%d (300Vsync)\n", gHeldFrames);
    gHeldFrames = 0;
  }
  if (!netPlayErrorCheck()) {
    backToTitle();
    return false;
  }
  if (gHeldFrames >= kHeldLimit) {
    showNetMessage(netTextError());
    fwLog("pad error full ゲーム中止\n");
    netPlayReset(0);
    backToTitle();
    return false;
  }
  if (mtpad.frameDataReady) return true;
  ++gHeldFrames;
  Hold(1);
  FrameEnd();
  Hold(0);
  return false;
}

}  // namespace

void fwNetShortPasses() {
  gHeldFrames = 0;
  while (vlibGetLoopExit() == 0) {
    // The framework's own scenes read the kit's record, the setup pages and the game the net layer's.
    kitPadSet(&fwPad);
    NetPadStep({fwPad.held, fwPad.pressed, fwPad.released, fwPad.repeat, fwPad.analog});
    if (!NetChecks(BackToTitle)) continue;
    kitClear2dLayers();
    v3dTextAreaReset();
    clearSeOnceFlags();
    fwDrawFirst();
    playGame();
    if (gameLoop.currentScene == kSceneExit7) {
      stepWorldFrame();
      break;
    }
    fwDrawSecond();
    vlibPadRead(&fwPad);
    FrameEnd();
  }
  netPlayTerminate();
}

void fwNetFullPasses() {
  gHeldFrames = 0;
  while (vlibGetLoopExit() == 0) {
    countHitSpark();
    kitPadSet(&fwPad);
    NetPadStep({fwPad.held, fwPad.pressed, fwPad.released, fwPad.repeat, fwPad.analog});
    if (!NetChecks(RequestTitle)) continue;
    kitClear2dLayers();
    v3dTextAreaReset();
    sceneDrawFirst();
    playGame();
    if (gameLoop.currentScene == kSceneExit) {
      stepWorldFrame();
      break;
    }
    if (fwModule().hooks.sceneLight != nullptr) fwModule().hooks.sceneLight();
    sceneDrawSecond();
    vlibPadRead(&fwPad);
    FrameEnd();
  }
  netPlayTerminate();
}
