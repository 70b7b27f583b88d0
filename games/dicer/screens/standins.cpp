// Stand-ins for the dice puzzle's interface and manual and for the modes still to come. The
// start routines fill their records as the mode table says; the logo counts its 120 frames, the
// title select and the main menu follow their input roads (START screen, five entries; the four
// play modes) without drawing, so that input scripts written now hold once the real screens land.
#include "games/dicer/screens/standins.h"

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/puzzle/puzzle.h"
#include "sound/engine/vxsoundpsp.h"

int titleStepWord = 1;
OptionRecord optionRecord;
int manualDemoKind = 0;
int warsStartWait = 0;

namespace {

constexpr int kLogoFrames = 120;
constexpr int kTitleInputLockFrames = 15;
constexpr int kTitlePreDelayFrames = 60;
constexpr int kTitleStartFrames = 60;  // START screen frames before START is taken
constexpr int kTitleTimelineEnd = 90;
constexpr int kTitleEntries = 5;
enum { kTitleSingle = 0, kTitleMulti = 1, kTitleSite = 2, kTitleExtra = 3, kTitleExit = 4 };
constexpr int kMenuFirstItem = kModeTrial, kMenuLastItem = kModePuzzle;

int logoFrames = 0;
struct Title {
  int state = 1;  // 0 menu, 1 START screen
  int preDelay = 0, timeline = 0, inputLock = 0, cursor = 0;
} title;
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

void LogoStep() {
  if (++logoFrames >= kLogoFrames) ChangeTo(kModeMovie);
}

void TitleInit() {
  if (title.state == 0) return;
  title.preDelay = 0;
  title.timeline = 0;
}

void TitleStartScreen(std::uint32_t pressed) {
  if (title.timeline >= kTitleStartFrames && (pressed & kPadStart) && title.inputLock == 0) {
    sePlay(0);
    title.state = 0;
    title.cursor = 0;
    trialArchiveSplit = 1;
    return;
  }
  if (title.preDelay < kTitlePreDelayFrames) ++title.preDelay;
  else if (title.timeline < kTitleTimelineEnd) ++title.timeline;
}

void TitleConfirm() {
  switch (title.cursor) {
    case kTitleSingle: netRole = kNetAlone; ChangeTo(kModeMenu); break;
    case kTitleSite: ChangeTo(kModeSite); break;
    case kTitleExtra: ChangeTo(kModeExit); break;
    case kTitleExit: title.state = 1; title.preDelay = kTitlePreDelayFrames; title.timeline = 0; break;
    default: break;  // the multi list comes with the real title screen
  }
}

void TitleStep() {
  const std::uint32_t pressed = playerPads[0].pressed;
  if (title.inputLock > 0) --title.inputLock;
  if (title.state != 0) return TitleStartScreen(pressed);
  if (pressed & (kPadUp | kPadDown)) {
    title.cursor = (title.cursor + ((pressed & kPadUp) ? kTitleEntries - 1 : 1)) % kTitleEntries;
    sePlay(3);
  } else if ((pressed & kPadCircle) && title.inputLock == 0) {
    TitleConfirm();
  }
}

void MenuStep() {
  const std::uint32_t pressed = playerPads[0].pressed;
  if ((pressed & kPadLeft) && menuCursor > kMenuFirstItem) --menuCursor, sePlay(3);
  else if ((pressed & kPadRight) && menuCursor < kMenuLastItem) ++menuCursor, sePlay(3);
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

void BgmVolumeApply() { vlibSoundSetBgmVolume(optionRecord.bgmVolume * 127 / 100); }
void SeVolumeApply() { vlibSoundSetSeVolume(optionRecord.seVolume * 127 / 100); }
void MenuSceneUpdate() {}

void MenuReset() { menuCursor = kModeBattle; }
void ManualReset() { manualDemoKind = 0; }
void SEresetSubMenu() { title = Title{}; }

void MenuInitMode() {
  Fill(kModeMenu, 7, 7, 1, 1, 0, 6).subMenu = MenuStep;
  menuCursor = kModeBattle;
}

void SEinitMode() {
  ModeRecord& r = Fill(kModeTitle, 7, 7, 1, 1, 0, 0);
  r.subMenuInit = TitleInit;
  r.subMenu = TitleStep;
  bgmPlay(0);
  title.inputLock = kTitleInputLockFrames;
  title.state = titleStepWord == 0 ? 0 : title.state;
  if (title.state != 0) title.cursor = 0;
}

void LogoInitMode() {
  Fill(kModeLogo, 7, 7, 1, 1, 0, 0).subMenu = LogoStep;
  logoFrames = 0;
}

void TRinitMode() { LaterMode(kModeTrial, 7, 7, 2, 52, 23, 0); }
void BTinitSubMenu() { LaterMode(kModeBattle, 8, 8, 2, 67, 25, 1); }
void WRinitMode() { LaterMode(kModeWars, 10, 10, 5, 100, 50, 2); }
void MNinitMode() { LaterMode(kModeManual, 7, 7, 2, 51, 0, 0); }
void OptionInitMode() { LaterMode(kModeOption, 7, 7, 1, 10, 0, 0); }
void HSinitMode() { LaterMode(kModeSearch, 7, 7, 1, 1, 0, 0); }
void ExitInitMode() { EmptyMode(kModeExit); }
void SiteInitMode() { EmptyMode(kModeSite); }

