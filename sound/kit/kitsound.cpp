// The game kit's sound cues.
#include "sound/kit/kitsound.h"

#include "engine/kit/kitgame.h"
#include "sound/engine/vxsoundpsp.h"

namespace {
// The bank of an effect index, or -1 outside the table.
int BankOf(int index) {
  const kitGameTables& game = kitGame();
  if (game.soundEffects == nullptr || index < 0 || index >= game.soundEffectCount) return -1;
  return game.soundEffects[index];
}
}  // namespace

void playSe(int index) {
  const int bank = BankOf(index);
  if (bank >= 0) vlibSoundPlay(bank, -1, 0, 0);
}

void stopSe(int index) {
  const int bank = BankOf(index);
  if (bank < 0) return;
  for (int slot = 0; slot < kVlibSoundSlots; ++slot) {
    const vlibSoundSlot& s = vlibSoundSlots[slot];
    if (s.state != kVlibSoundFree && s.bank == bank) vlibSoundStopSlotEx(slot);
  }
}
