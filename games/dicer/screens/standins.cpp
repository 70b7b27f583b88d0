// Stand-ins for the modes still to come, and the manual's demonstration word. The start routines
// fill their records as the mode table says.
#include "games/dicer/screens/standins.h"

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/puzzle/puzzle.h"

int titleStepWord = 1;
OptionRecord optionRecord;
int manualDemoKind = 0;
int warsStartWait = 0;

namespace {

void ChangeTo(int kind) {
  nextModeKind = kind;
  MODEchange();
}

ModeRecord& Fill(int kind, int width, int height, int walkers, int dice, int startValue, int camera) {
  ModeRecord& r = modeRecords[kind];
  ModeRecordFill(&r, width, height, walkers, dice, startValue);
  r.cameraPreset = camera;
  return r;
}

// A mode still to come: CROSS leaves it for the main menu.
void LaterModeStep() {
  if (!(playerPads[0].pressed & kPadCross)) return;
  sePlay(1);
  ChangeTo(kModeMenu);
}

void LaterMode(int kind, int width, int height, int walkers, int dice, int startValue, int camera) {
  Fill(kind, width, height, walkers, dice, startValue, camera).subMenu = LaterModeStep;
}

void EmptyMode(int kind) {
  ModeRecordFill(&modeRecords[kind], 0, 0, 0, 0, 0);
  bgmStop();
}

}  // namespace

void ManualReset() { manualDemoKind = 0; }

void WRinitMode() { LaterMode(kModeWars, 10, 10, 5, 100, 50, 2); }
void ExitInitMode() { EmptyMode(kModeExit); }
void SiteInitMode() { EmptyMode(kModeSite); }

