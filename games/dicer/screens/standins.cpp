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

void EmptyMode(int kind) {
  ModeRecordFill(&modeRecords[kind], 0, 0, 0, 0, 0);
  bgmStop();
}

}  // namespace

void ManualReset() { manualDemoKind = 0; }

void ExitInitMode() { EmptyMode(kModeExit); }
void SiteInitMode() { EmptyMode(kModeSite); }

