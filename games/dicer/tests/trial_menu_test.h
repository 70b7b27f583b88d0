// In-process tests that start on TRIAL's menu: the mode set up as the main menu leaves it, with its
// cues loaded, and the menu's entrance played.
#pragma once

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/sub_menu_test.h"

namespace dicer_test {

class TrialMenuTest : public SubMenuTest<GameStep> {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    soundLoad(kModeTrial);
    modeKind = kModeTrial;
    TRreset();
    TRinitMode();
    modeRecord = &modeRecords[kModeTrial];
    DiceTimingSet();
    gameState = kStateSubMenuEntry;
    Frames(40);
  }
};

}  // namespace dicer_test
