// Stand-ins for the modes still to come (the real screens replace this file), and the manual's
// demonstration word: the start routines fill their records.
#pragma once

#include <cstdint>

// The title select's step word (1 plays its opening steps, 0 opens on its list).
extern int titleStepWord;
// The option record the save block holds (flag word bit value 4: automatic save).
struct OptionRecord {
  std::int32_t flags;
  std::int32_t bgmVolume;  // 0 to 100
  std::int32_t seVolume;   // 0 to 100
  std::int32_t spare[2];
  std::int32_t puzzleStages[100];
};
extern OptionRecord optionRecord;
constexpr std::int32_t kOptionAutoSave = 4;

void ManualReset();
// Play stand-ins of modes still to come: the WARS start wait and the PUZZLE stage rebuild of a retry.
extern int warsStartWait;
void PuzzleStageRebuild();
// The MANUAL's demonstration kind.
extern int manualDemoKind;

// Start routines.
void ExitInitMode();
void SiteInitMode();
void TRinitMode();
void BTinitSubMenu();
void PZinitMode();
void HSinitMode();
