// Stand-ins for the dice puzzle's interface and manual and for the modes still to come. The
// start routines fill their records as the mode table says; the main menu follows its input road
// (the four play modes, MANUAL and OPTION) without drawing, so that input scripts written now hold
// once the real screens land.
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

constexpr int kMenuFirstItem = kModeTrial, kMenuLastItem = kModePuzzle;

int menuCursor = kModeBattle;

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

// MANUAL lies above BATTLE and OPTION below it; only alone does the menu leave the row of plays.
int MenuVertical(std::uint32_t pressed) {
  if (netRole != kNetAlone) return menuCursor;
  if (pressed & kPadUp) return menuCursor == kModeOption ? kModeBattle : menuCursor == kModeBattle ? kModeManual : menuCursor;
  if (pressed & kPadDown) return menuCursor == kModeManual ? kModeBattle : menuCursor == kModeBattle ? kModeOption : menuCursor;
  return menuCursor;
}

void MenuStep() {
  const std::uint32_t pressed = playerPads[0].pressed;
  const bool inRow = menuCursor >= kMenuFirstItem && menuCursor <= kMenuLastItem;
  const int vertical = MenuVertical(pressed);
  if (vertical != menuCursor) menuCursor = vertical, sePlay(3);
  else if (inRow && (pressed & kPadLeft) && menuCursor > kMenuFirstItem) --menuCursor, sePlay(3);
  else if (inRow && (pressed & kPadRight) && menuCursor < kMenuLastItem) ++menuCursor, sePlay(3);
  else if (pressed & kPadCircle) sePlay(0), ChangeTo(menuCursor);
  else if (pressed & kPadCross) sePlay(1), ChangeTo(kModeTitle);
}

// A mode still to come: CROSS leaves it for the main menu (the search for the title select).
void LaterModeStep() {
  if (!(playerPads[0].pressed & kPadCross)) return;
  sePlay(1);
  ChangeTo(modeKind == kModeSearch ? kModeTitle : kModeMenu);
}

void LaterMode(int kind, int width, int height, int walkers, int dice, int startValue, int camera) {
  Fill(kind, width, height, walkers, dice, startValue, camera).subMenu = LaterModeStep;
}

void EmptyMode(int kind) {
  ModeRecordFill(&modeRecords[kind], 0, 0, 0, 0, 0);
  bgmStop();
}

}  // namespace

void MenuSceneUpdate() {}

void MenuReset() { menuCursor = kModeBattle; }
void ManualReset() { manualDemoKind = 0; }

void MenuInitMode() {
  Fill(kModeMenu, 7, 7, 1, 1, 0, 6).subMenu = MenuStep;
  menuCursor = kModeBattle;
}

void TRinitMode() { LaterMode(kModeTrial, 7, 7, 2, 52, 23, 0); }
void BTinitSubMenu() { LaterMode(kModeBattle, 8, 8, 2, 67, 25, 1); }
void WRinitMode() { LaterMode(kModeWars, 10, 10, 5, 100, 50, 2); }
void MNinitMode() { LaterMode(kModeManual, 7, 7, 2, 51, 0, 0); }
void HSinitMode() { LaterMode(kModeSearch, 7, 7, 1, 1, 0, 0); }
void ExitInitMode() { EmptyMode(kModeExit); }
void SiteInitMode() { EmptyMode(kModeSite); }

