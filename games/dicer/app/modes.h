// The dice puzzle's mode table: one record per mode kind with its field size, walker and dice
// counts, picture sheets and callback slots, and the mode change that loads a kind's archive,
// sound banks, sheets and scene behind the loading screen and runs its start routine.
#pragma once

#include <cstdint>

#include "engine/io/vlibfile.h"

struct vlibPictureSheet;
namespace vlib::graphics {
class v2dBase;
}

enum ModeKind : int {
  kModeMenu = 0,
  kModeTrial = 1,
  kModeBattle = 2,
  kModeWars = 3,
  kModePuzzle = 4,
  kModeManual = 5,
  kModeOption = 6,
  kModeSearch = 7,
  kModeLogo = 8,
  kModeMovie = 9,
  kModeTitle = 10,
  kModeExit = 11,
  kModeSite = 12,
  kModeKinds = 13,
};

using ModeSlot = void (*)();
using ModeDrawSlot = void (*)(vlib::graphics::v2dBase* layer);

struct ModeRecord {
  int flags;
  int fieldWidth, fieldHeight;  // cells
  int walkers;
  int dice;
  int startValue;
  int cameraPreset;
  int walkerSpeed;
  vlibPictureSheet* sheetA;
  vlibPictureSheet* sheetB;
  int sheetAKind, sheetBKind;
  ModeSlot subMenuInit;
  ModeSlot subMenu;
  ModeSlot roundStart;
  ModeSlot play1;
  ModeSlot play2;
  ModeSlot late1;
  ModeSlot late2;
  ModeSlot postFrame;
  ModeDrawSlot overlay;
  ModeDrawSlot screenDraw;
  ModeSlot exit;
};

extern ModeRecord modeRecords[kModeKinds];
extern vlibDataHandle modeArchive;
extern std::uint8_t sceneLoading;
extern int trialArchiveSplit;  // 1: TRIAL loads its first archive part alone
extern int nowLoadingCounter;  // frames of the NOW LOADING animation
extern int diceTiming[8];      // frames of the dice rules' steps, by the mode

extern const char kDicerDataDir[];
extern const float kDefaultFadeColour[4];

// The routine every unused slot holds.
void ModeEmpty();
void ModeEmptyDraw(vlib::graphics::v2dBase* layer);
// Sets every slot of a record to the empty routines and its fields to the fixed values.
void ModeRecordFill(ModeRecord* record, int width, int height, int walkers, int dice, int startValue);

void ModeChange(int kind);
void NowLoadingDraw();
vlibDataHandle TrialArcLoadPart(int a, int b);
int checkarc(vlibDataHandle handle);
void ArcRelease(vlibDataHandle handle);
void DiceTimingSet();
// The TRIAL play kind (the TRIAL mode sets it); bit 16 is the demonstration.
extern int trialPlayKind;
// Loads an archive with load mode 0, servicing frames (and the loading screen, through `frame`)
// while it loads, after one plain frame end when frameFirst is set; a load that fails is asked again until it loads, logged once; the module's
// quit ends the wait with the failed handle.
vlibDataHandle ArchiveLoadRetrying(const char* name, bool frameFirst, void (*frame)());
