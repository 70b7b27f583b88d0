// The kit's sound cues: an effect index plays its bank from the registered table, and stopping it
// stops every slot that plays that bank; indices outside the table do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kit/kitgame.h"
#include "sound/engine/vxsoundpsp.h"
#include "sound/kit/kitsound.h"

namespace {
std::vector<std::string> gSoundCalls;
}  // namespace

extern "C" int __wrap__Z13vlibSoundPlayiihi(int bank, int slot, unsigned char isBgm, int cue) {
  gSoundCalls.push_back("play " + std::to_string(bank) + " " + std::to_string(slot) + " " +
                        std::to_string(isBgm) + " " + std::to_string(cue));
  return 0;
}
extern "C" void __wrap__Z19vlibSoundStopSlotExi(int slot) { gSoundCalls.push_back("stop " + std::to_string(slot)); }

TEST(KitSound, EffectsByTableIndex) {
  static const std::int32_t effects[] = {4, 9};
  static const kitGameTables game{.soundEffects = effects, .soundEffectCount = 2};
  kitRegisterGame(&game);
  gSoundCalls.clear();
  for (vlibSoundSlot& s : vlibSoundSlots) s.state = kVlibSoundFree, s.bank = -1;
  const int slots[][3] = {{3, kVlibSoundPlay, 9}, {7, kVlibSoundStart, 9}, {8, kVlibSoundPlay, 4}, {9, kVlibSoundFree, 9}};
  for (const auto& s : slots) vlibSoundSlots[s[0]].state = s[1], vlibSoundSlots[s[0]].bank = s[2];
  playSe(1);
  playSe(2);
  playSe(-1);
  stopSe(1);
  stopSe(5);
  EXPECT_EQ(gSoundCalls, (std::vector<std::string>{"play 9 -1 0 0", "stop 3", "stop 7"}));
  kitRegisterGame(nullptr);
}
