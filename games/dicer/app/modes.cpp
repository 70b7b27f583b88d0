// The dice puzzle's mode table and mode change, the NOW LOADING screen, the archive helpers and
// the dice timing table that follows the mode.
#include "games/dicer/app/modes.h"

#include <cstdio>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/manual/manual_mode.h"
#include "games/dicer/modes/title_mode.h"
#include "games/dicer/modes/menu_mode.h"
#include "games/dicer/modes/option_mode.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"

ModeRecord modeRecords[kModeKinds];
vlibDataHandle modeArchive = 0;
std::uint8_t sceneLoading = 0;
int trialArchiveSplit = 1;
int nowLoadingCounter = 0;
int diceTiming[8];
int trialPlayKind = 0;

const char kDicerDataDir[] = "disc0:/PSP_GAME/USRDIR/dicer/pspdata/";
const float kDefaultFadeColour[4] = {0.1f, 0.2f, 0.1f, 1.0f};

namespace {

const char kArchiveSuffix[] = "psp.arc";
const char* const kModeNames[kModeKinds] = {"menu",   "trial",  "battle", "wars",  "puzzle",
                                            "manual", "option", "search", "studio", "movie",
                                            "logo",   "browser", "memory"};
using StartRoutine = void (*)();
const StartRoutine kStartRoutines[kModeKinds] = {
    MenuInitMode, TRinitMode,   BTinitSubMenu, WRinitMode,  PZinitMode,  MNinitMode,  OptionInitMode,
    HSinitMode,   LogoInitMode, MovieInitMode, SEinitMode,  ExitInitMode, SiteInitMode};

constexpr int kStatusLoaded = 0, kStatusLoading = 2;
constexpr int kTrialDemoBit = 16;
const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kMenuClear[4] = {0.1f, 0.1f, 0.2f, 1.0f};

// The kinds that load behind the NOW LOADING animation in the fade colour (the logo loads
// behind black).
bool LoadsInFadeColour(int kind) {
  return kind < kModeLogo || kind == kModeTitle || (kind == kModeTrial && trialArchiveSplit == 1);
}

// Runs once a frame while a mode archive loads. It picks its colours by modeKind, so ModeChange
// must set that word before it starts the load.
void LoadingScreenFrame() {
  kitClear2dLayers();
  v3dTextAreaReset();
  const bool coloured = LoadsInFadeColour(modeKind);
  kitDrawRect(coloured ? fadeColour : kBlack, 0, 0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight);
  if (coloured) NowLoadingDraw();
  LoadingFrame(1);
}

void LoadModeArchive(int kind) {
  vlibSetDataDir(kDicerDataDir);
  char name[32];
  // TRIAL in split form loads trial0psp.arc; otherwise the name comes from the table, which gives
  // trialpsp.arc for TRIAL and logopsp.arc for the title kind.
  if (kind == kModeTrial && trialArchiveSplit == 1) std::snprintf(name, sizeof name, "trial0%s", kArchiveSuffix);
  else std::snprintf(name, sizeof name, "%s%s", kModeNames[kind], kArchiveSuffix);
  modeArchive = ArchiveLoadRetrying(name, true, LoadingScreenFrame);
}

void SetClear(const float* colour) { SetClearColor(colour); }

}  // namespace

void ModeEmpty() {}
void ModeEmptyDraw(vlib::graphics::v2dBase*) {}

// To be called before a mode stores its own slots, as MovieInitMode does, since it overwrites all
// of them. The camera preset, walker speed and sheets keep their former values, so a mode that
// depends on them must set them itself.
void ModeRecordFill(ModeRecord* record, int width, int height, int walkers, int dice, int startValue) {
  record->flags = 0;
  record->fieldWidth = width;
  record->fieldHeight = height;
  record->walkers = walkers;
  record->dice = dice;
  record->startValue = startValue;
  for (ModeSlot* slot : {&record->subMenuInit, &record->subMenu, &record->roundStart, &record->play1,
                         &record->play2, &record->late1, &record->late2, &record->postFrame, &record->exit})
    *slot = ModeEmpty;
  record->overlay = ModeEmptyDraw;
  record->screenDraw = ModeEmptyDraw;
}

vlibDataHandle ArchiveLoadRetrying(const char* name, bool frameFirst, void (*frame)()) {
  bool logged = false;
  for (;;) {
    const vlibDataHandle handle = vlibDataLoad(name, 0);
    if (frameFirst) LoadingFrame(0);
    while (vlibDataGetStatus(handle) == kStatusLoading) frame();
    if (vlibDataGetStatus(handle) == kStatusLoaded) return handle;
    if (!logged) platform::logf("dicer: the archive %s did not load; loading it again", name);
    logged = true;
    // On quit the failed handle goes back without being unloaded, so releasing it is left to the
    // caller.
    if (vlibIsQuit() || vlibGetLoopExit()) return handle;
    // The failed handle is given up before the next request, and one frame passes between tries so
    // that the screen and the link keep running.
    vlibDataUnload(handle);
    frame();
  }
}

void ModeChange(int kind) {
  // From here nextModeKind holds the kind being left, until something stores a new target in it,
  // as MovieLeave does.
  nextModeKind = modeKind;
  modeRecord = &modeRecords[kind];
  playState = kPlayRecording;
  sceneMask = 0;
  modeKind = kind;
  platform::logf("dicer: mode %d netRole %d", kind, netRole);
  if (kind != kModeMovie && kind != kModeExit && kind != kModeSite) {
    LoadModeArchive(kind);
    LoadingFrame(0);
    soundLoad(modeKind);
    LoadingFrame(0);
  }
  sceneLoading = 1;
  SetClear(LoadsInFadeColour(kind) ? fadeColour : kBlack);
  ModeSheetsLoad();
  LoadingFrame(0);
  SceneLoad();
  LoadingFrame(0);
  SceneShow();
  sceneLoading = 0;
  // Kinds 0 to 6, menu to option, start over the dark blue clear colour and the rest over black;
  // until here the clear colour matched the loading screen.
  SetClear(kind <= kModeOption ? kMenuClear : kBlack);
  FadeStart(1);
  PlayerSlotsReset();
  // The start routine runs once the archive, sheets and scene have been loaded. The dice timing
  // comes last, so that a trialPlayKind set by that routine already counts.
  kStartRoutines[kind]();
  DiceTimingSet();
}

void NowLoadingDraw() {
  static const int kCells[4][2] = {{23, 22}, {25, 24}, {27, 26}, {25, 24}};
  // Each pair of cells shows for 15 frames, and four phases make a 60-frame cycle that swings back
  // through the middle pair: counter 50 gives phase 3, cells 25 and 24 again.
  const int phase = (nowLoadingCounter / 15) % 4;
  if (commonSheets[0] != nullptr)
    for (int cell : kCells[phase])
      vlibPictureSheet::DrawCellSized(commonSheets[0], cell, kitWhite, 0, 352.0f, 214.0f, 48.0f, 56.0f);
  ++nowLoadingCounter;
  kitWriteTextColored(kitWhite, "NOW LOADING...  ", 132.0f, 248.0f, 16.0f, 16.0f, 2.0f);
}

vlibDataHandle TrialArcLoadPart(int a, int b) {
  vlibSetDataDir(kDicerDataDir);
  char name[32];
  std::snprintf(name, sizeof name, "trial%d%d%s", a, b, kArchiveSuffix);
  return vlibDataLoad(name, 1);
}

// Answers 0 only while the load runs. A failed load also answers 1, which ends a caller's polling,
// so the caller must check the status before using the data.
int checkarc(vlibDataHandle handle) {
  const int status = vlibDataGetStatus(handle);
  if (status == kStatusLoading) return 0;
  if (status != kStatusLoaded) platform::logf("dicer: vlibDataLoad error!");
  return 1;
}

// A load still running is cancelled, a finished or failed one is unloaded, and handle 0 means
// none.
void ArcRelease(vlibDataHandle handle) {
  if (handle == 0) return;
  if (vlibDataGetStatus(handle) == kStatusLoading) vlibDataCancel(handle);
  else vlibDataUnload(handle);
}

// Kinds without a table here leave the last timing in place. For TRIAL, a trialPlayKind of 17 has
// bit 16 set and takes the slow table, while 1 takes the normal one.
void DiceTimingSet() {
  const int* set = nullptr;
  if (modeKind == kModeBattle || modeKind == kModeWars || modeKind == kModePuzzle) set = kDiceTimingNormal;
  else if (modeKind == kModeTrial) set = (trialPlayKind & kTrialDemoBit) ? kDiceTimingSlow : kDiceTimingNormal;
  else if (modeKind == kModeManual) set = kDiceTimingSlow;
  if (set != nullptr) std::memcpy(diceTiming, set, sizeof diceTiming);
}
