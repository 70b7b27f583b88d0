// Loading and releasing the ninja module's sound banks, one world frame apart.
#include "games/veilrunner/sound/veil_sound.h"

#include "games/framework/app/battlebanks.h"
#include "sound/engine/vxsoundpsp.h"

// Fills and empties the framework's battle sound table for this module. The loaders set the wave
// directory first, then load banks by table entry; the effect loaders run the caller's step after
// each bank, so one bank is loaded per frame.
const char* const kVeilMusic[3] = {"MGBG07", "MGBG08", "MGBG09"};
const char* const kVeilBattleSe[kVeilSeEntries] = {
    nullptr,    "MGSE019",  "MGSE024",  "MGSE029",  nullptr,    "MGSE057", "MGSE084", "MGSE085",
    "MGSE086",  "MGSE114",  "MGSE115",  "MGSE215",  "MGSE233",  "MGSE234", "MGSE235", "MGSE259",
    "MGSE260",  "mgse044a", "mgse045d", "mgse283",  "mgse284",  "mgse287", "mgse288", "mgse290"};

static_assert(kVeilSeEntries == kFwBattleSeEntries && kVeilMusicEntry == kFwBattleMusicEntry);

void VeilMenuBgmLoad(int index) {
  vlibSoundSetWaveDir(kVeilSoundDir);
  fwBattleBankLoad(kVeilMusicEntry, kVeilMusic[index]);
}

void VeilMenuBgmStop() { vlibSoundBgmStop(); }

// The music is stopped before its bank is released, so nothing still plays from it.
void VeilMenuBgmUnLoad() {
  vlibSoundBgmStop();
  fwBattleBankRelease(kVeilMusicEntry);
}

void VeilMenuSeLoadAll(VeilFrameStep step) {
  vlibSoundSetWaveDir(kVeilSoundDir);
  for (int entry = 0; entry < kVeilSeEntries; ++entry) {
    if (kVeilBattleSe[entry] == nullptr) continue;
    fwBattleBankLoad(entry, kVeilBattleSe[entry]);
    step();
  }
}

void VeilOuterMenuSeLoadAll(VeilFrameStep step) {
  vlibSoundSetWaveDir(kVeilSoundDir);
  // Loads entries 1 to 3 only; none of them is null, so no test is needed here.
  for (int entry = 1; entry <= 3; ++entry) {
    fwBattleBankLoad(entry, kVeilBattleSe[entry]);
    step();
  }
}

void VeilMenuSeUnLoadAll(VeilFrameStep step) { fwBattleSeReleaseAll(step); }
