// The common scenes of the small games and their drawing from the module's picture sheet.
#include "games/framework/scene/scenes.h"

#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/menu/variants.h"
#include "games/framework/setup/setup.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"

// Gives each scene's callbacks (step, two draws, enter and leave) to the main loop by writing them
// into the current scene record, in the slots that the module's machine form uses. A step reads
// the pad and, to move on, stores the next scene number and then asks for exit mode. The draws
// only read state: the title's row highlight follows titleCursor, which the title step moves.
// Modules differ by data and hooks from fwModule(), so most changes in look or sound belong in the
// module's description. fwCommonSetups ties scene numbers to the set-ups.
std::int32_t titleCursor = 0;
std::int32_t timedSceneFrames = 0;

namespace {

constexpr int kLayer = 1;              // draw priority of every common-scene drawing
constexpr int kTimedSceneSteps = 90;   // frames of the timed picture (three seconds)
constexpr int kPanels = 10;
constexpr int kPanelLines = 4;
constexpr float kGrey07[4] = {0.7f, 0.7f, 0.7f, 1.0f};
constexpr float kGrey06[4] = {0.6f, 0.6f, 0.6f, 1.0f};
constexpr float kDarkGrey[4] = {0.2f, 0.2f, 0.2f, 1.0f};

bool Twelve() { return fwMachineRules().form == FwMachine::Twelve; }
std::uint32_t Pressed() { return kitPadRecords[0].pressed; }
void Cell(int cell, float x, float y) { vlibPictureSheet::DrawCell(kitSheet, cell, kLayer, x, y); }

// The next scene is stored before exit mode is entered, the same order the setup screens keep.
void Leave(int next) {
  gameLoop.nextScene = next;
  enterExitMode();
}

}  // namespace

// Needs gameLoop.record to be set. The record is cleared first, so slots this scene doesn't fill
// keep nothing from the scene before. The same five callbacks then go to different slots for the
// Twelve form and for the other forms.
void fwInstallScene(SceneCallback step, SceneCallback drawSecond, SceneCallback drawFirst, SceneCallback enter,
                    SceneCallback leave) {
  GameSceneRecord* r = gameLoop.record;
  fwClearRecord(r);
  if (Twelve()) {
    r->slot[kSlotEnter12] = enter, r->slot[kSlotSubMenu] = step, r->slot[kSlotDrawSecond12] = drawSecond;
    r->slot[kSlotDrawFirst12] = drawFirst, r->slot[kSlotLeave12] = leave;
  } else {
    r->slot[kSlotEnter6] = enter, r->slot[kSlotStep6] = step, r->slot[kSlotDrawSecond6] = drawSecond;
    r->slot[kSlotDrawFirst6] = drawFirst, r->slot[kSlotLeave6] = leave;
  }
}

namespace {

// Scenes without enter or leave work get emptySceneCallback rather than a null slot.
void Install(SceneCallback step, SceneCallback drawSecond, SceneCallback drawFirst,
             SceneCallback enter = emptySceneCallback, SceneCallback leave = emptySceneCallback) {
  fwInstallScene(step, drawSecond, drawFirst, enter, leave);
}

// ---- Start-up scene 5 --------------------------------------------------------------------------

void StartUpStep() {
  // The Twelve form starts its BGM by table index whatever its shell is. Of the other forms only
  // the Battle shell starts music here.
  if (Twelve()) playBgm(0);
  else if (fwModule().shell == FwShell::Battle) playMenuBgm();
  Leave(kSceneTitle);
}

// The save data hook runs before the bank's BGM is started.
void StartUpLeave() {
  if (fwModule().hooks.saveLoad != nullptr) fwModule().hooks.saveLoad();
  playBgmBank(0);
}

// ---- Title scene 0 -----------------------------------------------------------------------------

}  // namespace

// Confirm is tested before movement and returns, so the entry under the cursor at the start of the
// frame is the one chosen, even if a direction is held too. The repeat is polled first and so runs
// on confirm frames as well.
void fwTitleStep() {
  const FwTitle& t = fwModule().title;
  const int direction = t.kitRepeat ? kitPadRepeatUpDown() : padRepeatUpDown();
  if (Pressed() & kPadCircle) {
    fwMenuSe(t.confirmSe[titleCursor]);
    // Indexed by the cursor: 0 setup, 1 controls, 2 the module's exit scene. The wrap below keeps
    // titleCursor in 0..2, which this table and confirmSe rely on.
    const int next[3] = {kSceneSetup, kSceneControls, fwExitScene()};
    Leave(next[titleCursor]);
    return;
  }
  if (direction == 1) {
    fwMenuSe(t.moveSe);
    // Direction 1 is up and wraps from 0 to 2; direction 3 is down and wraps from 2 to 0.
    titleCursor = titleCursor == 0 ? 2 : titleCursor - 1;
  } else if (direction == 3) {
    fwMenuSe(t.moveSe);
    titleCursor = titleCursor == 2 ? 0 : titleCursor + 1;
  }
}

namespace {

// There are three layouts. With backBehind3d everything goes through DrawCellBack and stripFirst
// must be a real cell, as it isn't tested there. Otherwise a negative stripFirst means one cell,
// the one after backCell, sized to 480 x 16 at the bottom, and any other value means a strip of 15
// cells.
void TitleBackground() {
  const FwTitle& t = fwModule().title;
  if (t.backBehind3d) {
    vlibPictureSheet::DrawCellBack(kitSheet, t.backCell, kLayer, 0, 0);
    for (int i = 0; i < 15; ++i) vlibPictureSheet::DrawCellBack(kitSheet, t.stripFirst + i, kLayer, 32.0f * float(i), 256);
    return;
  }
  Cell(t.backCell, 0, 0);
  if (t.stripFirst < 0) {
    vlibPictureSheet::DrawCellSized(kitSheet, t.backCell + 1, kitWhite, kLayer, 0, 256, 480, 16);
    return;
  }
  // Fifteen cells 32 apart span 480: the last one starts at x = 448.
  for (int i = 0; i < 15; ++i) Cell(t.stripFirst + i, 32.0f * float(i), 256);
}

// With the two fixed colours the label doesn't show the selection; only the row's frame does.
const float* LabelColour(int item) {
  switch (fwModule().title.colours) {
    case FwTitle::AllWhite: return kitWhite;
    case FwTitle::AllDarkGrey: return kDarkGrey;
    default: return item == titleCursor ? kitWhite : kGrey07;
  }
}

void TitleMenu() {
  const FwTitle& t = fwModule().title;
  // A negative cell number means the module has no picture in that place.
  for (int i = 0; i < 2; ++i)
    if (t.topCells[i] >= 0) Cell(t.topCells[i], t.topX[i], 0);
  Cell(2, 0, 254);
  for (int i = 0; i < 3; ++i) {
    const float y = t.rowY + 24.0f * float(i);
    const kitRect box{168, y, 133, 0};
    kitDrawFrameA(&box, i == titleCursor ? 1 : 0, kLayer);
    // 234.5 is the middle of the box, 168 + 133 / 2. Rows are 24 apart, so with rowY 135 the
    // labels sit at 138, 162 and 186.
    const kitLabel label{234.5f, y + 3.0f, t.labelWidth, std::int32_t(t.labelHeight)};
    kitDrawLabel(&label, LabelColour(i), fwSjis(t.items[i]), 0);
  }
}

// ---- Controls scene 3 --------------------------------------------------------------------------

}  // namespace

// The credits scene uses this step too, so controlsCancelSe is also the cue for leaving the
// credits.
void fwBackToTitleOnCross() {
  if (!(Pressed() & kPadCross)) return;
  fwMenuSe(fwModule().controlsCancelSe);
  Leave(kSceneTitle);
}

namespace {

// Panels below controlsLeftColumn go left, the rest right, restarting at the top row. With 5 on
// the left, panel 1 is at y = 116 and panel 5 at (248, 40); with 6, panel 1 is at 78 and panel 9
// at (248, 154). The count must be 4 to 6: fewer would run the right column past its six rows,
// more would do so on the left.
void PanelPosition(int k, float* x, float* y) {
  const int left = fwModule().controlsLeftColumn;
  const float leftRows[5] = {40, 116, 154, 192, 230};
  const float evenRows[6] = {40, 78, 116, 154, 192, 230};
  const bool inLeft = k < left;
  *x = inLeft ? 8.0f : 248.0f;
  // The five-panel left column skips the row at 78 (its first panel holds three lines).
  *y = inLeft ? (left == 5 ? leftRows[k] : evenRows[k]) : evenRows[k - left];
}

void ControlsScreen() {
  Cell(34, 0, 0);
  Cell(6, 328, 0);
  Cell(80, 40, 8);
  const FwControlPanel* panels = fwModule().controls;
  // Without a table the page still shows its background and headings.
  if (panels == nullptr) return;
  const auto write = fwModule().multiplyTextAlpha ? pbWriteTextColored : kitWriteTextColored;
  // All panel pictures are drawn before any text. Rows can be 38 apart while a second line starts
  // 40 below its panel's corner, so text can reach into the next panel's area.
  for (int k = 0; k < kPanels; ++k) {
    float x, y;
    PanelPosition(k, &x, &y);
    Cell(69 + k, x, y);
  }
  for (int k = 0; k < kPanels; ++k) {
    float x, y;
    PanelPosition(k, &x, &y);
    // Limits a larger lineCount to four lines; zero or less writes no text.
    const int lines = panels[k].lineCount < kPanelLines ? panels[k].lineCount : kPanelLines;
    for (int l = 0; l < lines; ++l) {
      const float tx = x + 8.0f, ty = y + 20.0f + 20.0f * float(l);
      const char* line = fwSjis(panels[k].lines[l]);
      // Greyed text is written once, without the shadow.
      if (panels[k].greyed) {
        write(kGrey06, line, tx, ty, 16, 16, 0);
        continue;
      }
      // The black copy, one pixel right and down, goes first so that the white text lies over it.
      write(kitBlack, line, tx + 1.0f, ty + 1.0f, 16, 16, 0);
      write(kitWhite, line, tx, ty, 16, 16, 0);
    }
  }
}

// ---- Credits scene 4 ---------------------------------------------------------------------------

constexpr int kRoles = 11;
constexpr const char* kCreditsHeading = "STAFF";
constexpr const char* kRoleNames[kRoles] = {"Producer", "Director", "Planner", "Programmer", "Designer",
                                            "Sound", "Music", "Test", "Support", "Manual", "Thanks"};

void CreditsScreen() {
  Cell(34, 0, 0);
  Cell(6, 328, 0);
  Cell(92, 40, 8);
  const kitLabel heading{240, 40, 16, 16};
  kitDrawLabel(&heading, kitWhite, kCreditsHeading, 0);
  for (int r = 0; r < kRoles; ++r) {
    // Six roles go left and five right: role 7 is at x = 248, y = 64 + 32 * 1 = 96.
    const float x = r < 6 ? 8.0f : 248.0f, y = 64.0f + 32.0f * float(r % 6);
    const kitRect box{x, y, 224, 0};
    kitDrawFrameA(&box, 1, kLayer);
    // Nine cells serve eleven roles, so roles 9 and 10 use cells 81 and 82 again.
    Cell(81 + r % 9, x + 2, y);
    kitWriteTextColored(kitBlack, kRoleNames[r], x + 41, y + 5, 12, 16, 0);
    kitWriteTextColored(kitWhite, kRoleNames[r], x + 40, y + 4, 12, 16, 0);
  }
}

// ---- Timed picture scene 6 -----------------------------------------------------

void TimedEnter() { timedSceneFrames = 0; }
// Testing for equality asks for the title once, on step 90; further steps while the scene is
// closing don't ask again.
void TimedStep() {
  if (++timedSceneFrames == kTimedSceneSteps) Leave(kSceneTitle);
}
void TimedPicture() { Cell(1, 0, 0); }
void TitleBgm() { playBgmBank(0); }

}  // namespace

int fwMenuSe(int index) { return fwModule().title.seOnce ? playSeOnce(index) : onSound(index); }
int playMenuBgm() { return playBgmCue(0); }

// The Battle shell's menu sound hook runs at set-up, before the record is filled. The Short shell
// gets StartUpLeave even without a saveLoad hook, because that callback also starts the bank's
// BGM.
void enterScene5() {
  if (fwModule().shell == FwShell::Battle && fwModule().hooks.menuSound != nullptr) fwModule().hooks.menuSound();
  Install(StartUpStep, emptySceneCallback, emptySceneCallback, emptySceneCallback,
          fwModule().shell == FwShell::Short || fwModule().hooks.saveLoad != nullptr ? StartUpLeave
                                                                                     : emptySceneCallback);
}

void enterTitleScene() { Install(fwTitleStep, TitleMenu, TitleBackground); }
void enterScene3() { Install(fwBackToTitleOnCross, ControlsScreen, TitleBackground); }
void fwDrawTitleBackground() { TitleBackground(); }
// A module's creditsDraw replaces only the second draw; step and background stay the common ones.
void enterScene4() {
  const SceneCallback own = fwModule().hooks.creditsDraw;
  Install(fwBackToTitleOnCross, own != nullptr ? own : CreditsScreen, TitleBackground);
}

// Installs no callbacks of its own: the record is left cleared.
void enterExitScene() {
  fwClearRecord(gameLoop.record);
  stopBgm();
}

// TimedEnter zeroes the counter, so each visit shows the picture for the full time; leaving starts
// the bank's BGM for the title.
void enterScene6() { Install(TimedStep, TimedPicture, emptySceneCallback, TimedEnter, TitleBgm); }

// A module's hook wins over the common set-up for title, setup and controls. The play entry has no
// fallback, so playSetup is stored as it is. The exit entry stays empty unless the form is Twelve
// or SixExit7, and for the latter it is the timed picture, which returns to the title.
FwSceneSetups fwCommonSetups() {
  const FwHooks& h = fwModule().hooks;
  FwSceneSetups s{};
  s.setup[kSceneTitle] = h.titleScene != nullptr ? h.titleScene : enterTitleScene;
  s.setup[kSceneSetup] = h.setupScene != nullptr ? h.setupScene : enterSetupScene;
  s.setup[kScenePlay] = h.playSetup;
  s.setup[kSceneControls] = h.controlsScene != nullptr ? h.controlsScene : enterScene3;
  s.setup[kSceneCredits] = enterScene4;
  s.setup[kSceneStartUp] = enterScene5;
  if (fwModule().machine.form == FwMachine::Twelve) s.setup[kSceneExit] = enterExitScene;
  else if (fwModule().machine.form == FwMachine::SixExit7) s.setup[kSceneExit] = enterScene6;
  return s;
}
