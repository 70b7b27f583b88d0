// Loading and releasing the card module's sound banks, one world frame apart.
#include "games/card/sound/card_sound.h"

#include "games/framework/app/battlebanks.h"
#include "sound/engine/vxsoundpsp.h"

// Puts the named banks into the framework's battle entries, the table index being the entry
// number, and calls `step` after each load so that a world frame passes before the next.
const char* const kCardSeBanks[kCardSeEntries] = {"zkse10", "zkse11", "zkse12", "zkse01", "zkse02", "zkse03",
                                                  "zkse04", "zkse05", "zkse06", "zkse07", "zkse08", "zkse09"};
const char* const kCardMusic[1] = {"Card_BGM"};

static_assert(kCardSeEntries <= kFwBattleSeEntries);

namespace {

void LoadSe(int entries, CardFrameStep step) {
  vlibSoundSetWaveDir(kCardSoundDir);
  // `entries` selects the front of the table, so the outer menus' three names have to stay first.
  for (int entry = 0; entry < entries; ++entry) {
    fwBattleBankLoad(entry, kCardSeBanks[entry]);
    step();
  }
}

}  // namespace

void CardMenuBgmLoad(int index, CardFrameStep step) {
  vlibSoundSetWaveDir(kCardSoundDir);
  fwBattleBankLoad(kFwBattleMusicEntry, kCardMusic[index]);
  step();
}

void CardMenuBgmStop() { vlibSoundBgmStop(); }

void CardMenuBgmUnLoad() {
  // Stopped first, so that the bank is not released while its music still plays.
  vlibSoundBgmStop();
  fwBattleBankRelease(kFwBattleMusicEntry);
}

void CardOuterMenuSeLoadAll(CardFrameStep step) { LoadSe(kCardOuterSeEntries, step); }
void CardMenuSeLoadAll(CardFrameStep step) { LoadSe(kCardSeEntries, step); }
void CardMenuSeUnLoadAll(CardFrameStep step) { fwBattleSeReleaseAll(step, kCardSeEntries); }
