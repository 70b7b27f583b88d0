// The setup screens' page mechanism: slide, page moves, handler pattern, help line and the
// scene-1 record, over the selected game's pages.
#include "games/framework/setup/setup.h"

#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/setupdraw.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"

// Runs one game's setup pages as a small state machine over setupState. enterSetupScene resets the
// state and fills the record, the enter callback starts the opening slide, and setupUpdate then
// advances the slide each frame, calling the page's handler only once the slide has ended.
// Handlers don't switch pages or scenes by themselves but call the page moves, which either act at
// once or leave a flag that setupUpdate acts on after the closing slide.
SetupState setupState{};
GameSettings gameSettings{};
FwSetupLinks fwSetupLinks{};
// Steps are 50 pixels in the middle and smaller at both ends, which softens the start and stop.
const float fwSlideOffsets[kSlideOffsetCount] = {507, 482, 432, 382, 332, 282, 232, 182, 132, 82, 32, 7, 1, 0};

namespace {

// Never null, since fwSetupSelect turns null into the darts pages; the code below relies on that.
const FwSetupGame* gGame = &fwSetupDarts;

bool Twelve() { return fwMachineRules().form == FwMachine::Twelve; }
void Run(void (*callback)()) {
  if (callback != nullptr) callback();
}

// The game's own step comes first, so the help line reflects a page or cursor it sets.
void Enter() {
  Run(gGame->enter);
  startSlideIn();
  setteiHelpIndex();
}
void Draw() { Run(gGame->draw); }
void Background() { Run(gGame->background); }
void Leave() { Run(gGame->leave); }

void InstallRecord() {
  GameSceneRecord* r = gameLoop.record;
  if (r == nullptr) return;
  fwClearRecord(r);
  if (Twelve()) {
    r->slot[kSlotEnter12] = Enter, r->slot[kSlotSubMenu] = setupUpdate;
    r->slot[kSlotDrawSecond12] = Draw, r->slot[kSlotDrawFirst12] = Background;
    r->slot[kSlotLeave12] = Leave;
  } else {
    r->slot[kSlotEnter6] = Enter, r->slot[kSlotStep6] = setupUpdate;
    r->slot[kSlotDrawSecond6] = Draw, r->slot[kSlotDrawFirst6] = Background;
    r->slot[kSlotLeave6] = Leave;
  }
}

}  // namespace

void fwSetupSelect(const FwSetupGame* game) { gGame = game != nullptr ? game : &fwSetupDarts; }
const FwSetupGame& fwSetupGame() { return *gGame; }

void initSettings() {
  Run(gGame->init);
  setupState.listRow = 0;
  setupState.valueRow = 0;
}

// The game's sceneSetup runs last and can override these resets. Direction 0 counts as unfinished,
// so no handler runs until Enter starts the slide. startChoice and valueCount are not reset here.
void enterSetupScene() {
  fwLog("enterSetupScene: %s pages\n", gGame->name);
  InstallRecord();
  SetupState& s = setupState;
  for (std::int32_t& cursor : s.pageCursor) cursor = 0;
  s.pageCursor[0] = gGame->startEntry;
  s.pagePending = s.slideCounter = s.slideDirection = s.page = s.leaving = 0;
  s.listRow = s.valueRow = 0;
  setupTickerReset();
  Run(gGame->sceneSetup);
}

void startSlideIn() {
  setupState.slideDirection = 1;
  setupState.slideCounter = 0;
}

// Starts at 14, so the 14th update reaches 0 and counts as finished.
void startSlideOut() {
  setupState.slideCounter = kSlideCloseStart;
  setupState.slideDirection = -1;
}

void stepSlideCounter() {
  SetupState& s = setupState;
  if (s.slideDirection == 1 && s.slideCounter < kSlideOpenSteps) ++s.slideCounter;
  else if (s.slideDirection == -1 && s.slideCounter > 0) --s.slideCounter;
}

int isSlideFinished() {
  const SetupState& s = setupState;
  return (s.slideDirection == 1 && s.slideCounter >= kSlideOpenSteps) ||
         (s.slideDirection == -1 && s.slideCounter <= 0);
}

void reverseSlide() { setupState.slideDirection = -setupState.slideDirection; }

float setupPanelOffset() { return kitLayoutValueB(setupState.slideCounter); }

// An index outside the table gives a null text, not a read past its end. A game's setHelpText
// takes the place of either ticker.
void setteiHelpIndex() {
  const int index = gGame->helpIndex != nullptr ? gGame->helpIndex() : 0;
  const char* text = index >= 0 && index < gGame->helpCount ? gGame->help[index] : nullptr;
  if (gGame->setHelpText != nullptr) gGame->setHelpText(fwSjis(text));
  else setupTickerText(fwSjis(text));
}

void setupTickerReset() {
  if (gGame->smallTicker) telopReset("");
  else kitTickerReset("");
}

void setupTickerText(const char* sjis) {
  if (gGame->smallTicker) telopSetText(sjis);
  else kitTickerSetText(sjis);
}

void setupDrawHelpLine() {
  if (gGame->drawHelpLine != nullptr) {
    gGame->drawHelpLine();
    return;
  }
  if (gGame->smallTicker) {
    telopUpdate();
    telopDrawCopies();
    return;
  }
  kitTickerStep(nullptr);
  kitTickerDraw();
}

void setupUpdate() {
  SetupState& s = setupState;
  stepSlideCounter();
  if (!isSlideFinished()) return;
  // The closing slide has reached 0, so reversing the direction opens the new page from there. The
  // help line follows the page change because its index depends on the page. Control then falls
  // through, so the new page's handler runs once in this same frame.
  if (s.pagePending) {
    s.pagePending = 0;
    reverseSlide();
    s.page = s.nextPage;
    setteiHelpIndex();
  }
  if (!s.leaving) {
    const int page = s.page;
    if (page >= 0 && page < kSetupPages) Run(gGame->handlers[page]);
    return;
  }
  s.leaving = 0;
  enterExitMode();
}

// The old page stays current until the slide has closed, and no handler runs meanwhile.
void setupSlideTo(int page) {
  setupState.pagePending = 1;
  setupState.nextPage = page;
  startSlideOut();
}

void setupGoTo(int page) {
  setupState.page = page;
  setteiHelpIndex();
}

// The scene number is stored now, but exit mode waits for the closing slide.
void setupLeaveTo(int scene) {
  setupState.leaving = 1;
  startSlideOut();
  gameLoop.nextScene = scene;
}

std::uint32_t setupPressed() { return gGame->pressed != nullptr ? gGame->pressed() : kitPadRecords[0].pressed; }

// Circle wins over movement and movement over cross. The repeat isn't polled on a circle frame.
SetupKey setupReadKey() {
  constexpr std::uint32_t kCircle = 0x2000, kCross = 0x4000;
  if (setupPressed() & kCircle) return kKeyConfirm;
  const int step = gGame->repeat != nullptr ? gGame->repeat() : 0;
  if (step == 1) return kKeyUp;
  if (step == 3) return kKeyDown;
  if (setupPressed() & kCross) return kKeyCancel;
  return kKeyNone;
}

void setupCue(int index) {
  if (gGame->se != nullptr) gGame->se(index);
}

int setupWrap(int value, int step, int count) {
  if (count <= 0) return 0;
  // The remainder keeps the sign: 0 moved by -1 in 5 gives -1, then 4.
  const int moved = (value + step) % count;
  return moved < 0 ? moved + count : moved;
}

// Every key but kKeyUp moves down, so call it for up or down only.
void setupMoveCursor(SetupKey key, std::int32_t* cursor, int count) {
  setupCue(gGame->cursorSe);
  *cursor = setupWrap(*cursor, key == kKeyUp ? -1 : 1, count);
  setteiHelpIndex();
}

// After setupSlideTo the old page is still current; setupUpdate sets the new text at the switch.
void setupAfterAction() {
  if (!setupState.pagePending && !setupState.leaving) setteiHelpIndex();
}

// Left or right is tested before cross, so pressing both toggles the choice and stays. The toggle
// needs startChoice to be 0 or 1.
void setupConfirmPage() {
  constexpr std::uint32_t kLeftRight = 0x80 | 0x20;
  const SetupKey key = setupReadKey();
  if (key == kKeyConfirm) {
    setupCue(gGame->confirmSe);
    if (setupState.startChoice == 0) setupLeaveTo(kScenePlay);
    else setupGoTo(0);
    setupAfterAction();
  } else if (setupPressed() & kLeftRight) {
    setupCue(gGame->cursorSe);
    setupState.startChoice ^= 1;
  } else if (key == kKeyCancel) {
    setupCue(gGame->cancelSe);
    setupGoTo(0);
  }
}
