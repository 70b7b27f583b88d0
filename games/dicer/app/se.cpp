// The dice puzzle's sound cues and music.
#include "games/dicer/app/se.h"

#include <vector>

#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se_table.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Play slots of a group: from the first up to (not including) the end.
struct Group {
  int first, end;
};
const Group kGroups[7] = {{0, 4}, {2, 28}, {4, 28}, {6, 30}, {4, 32}, {20, 32}, {2, 32}};

const std::vector<int> kCommonCues = {0, 1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 55, 56, 57, 58, 59, 21, 70};
// Indexed by mode kind, 0 to 5, since ModeChange passes modeKind as the list; later kinds load no
// cues of their own.
const std::vector<int> kModeCues[6] = {
    {5, 6, 7, 8, 9, 10},
    {22, 25, 23, 26, 27, 33, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 71, 72, 73, 69, 77},
    {22, 24, 33, 28, 34, 60, 61, 62, 63, 64, 65, 35, 36, 37, 42, 69, 75, 78},
    {22, 24, 29, 42, 38, 33, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 67, 68, 71, 72, 73, 74},
    {24, 39, 40, 41, 30, 31, 32, 75, 76},
    {29, 42, 28, 40, 41, 35, 30, 31, 32, 47, 48, 49, 50, 51, 52, 53, 54, 78},
};
constexpr int kSlotFree = 1;

int cueBanks[kCueCount];
int cueGroups[kCueCount];
int cueCooldowns[kCueCount];  // frames
std::vector<int> commonBanks, modeBanks;
int musicBank = -1;

struct BanksInit {
  BanksInit() {
    // Zero could be taken for a loaded bank, so every cue is marked unloaded before the first
    // soundLoad.
    for (int& bank : cueBanks) bank = -1;
  }
} banksInit;

// The cues of a list (null for a kind without banks of its own) and the list's bank indexes.
const std::vector<int>* CuesOf(int list) {
  if (list == kCommonList) return &kCommonCues;
  return list >= 0 && list < 6 ? &kModeCues[list] : nullptr;
}
// All modes share modeBanks, and soundLoad clears it, so the old mode's list must be released
// before the next is loaded or its bank indexes are lost.
std::vector<int>& BanksOf(int list) { return list == kCommonList ? commonBanks : modeBanks; }

}  // namespace

void soundLoad(int list) {
  const std::vector<int>* cues = CuesOf(list);
  if (cues == nullptr) return;
  std::vector<int>& banks = BanksOf(list);
  banks.clear();
  for (int cue : *cues) {
    const int bank = vlibSoundLoadBank(kCueBanks[cue].bank, 0);
    banks.push_back(bank);
    cueBanks[cue] = bank;
    cueGroups[cue] = kCueBanks[cue].group;
  }
  seCooldownClear();
}

void soundRelease(int list) {
  const std::vector<int>* cues = CuesOf(list);
  if (cues == nullptr) return;
  vlibSoundSeStopAll();
  for (int i = 0; i < kSoundReleaseFrames; ++i) LoadingFrame(0);
  std::vector<int>& banks = BanksOf(list);
  for (std::size_t i = 0; i < cues->size(); ++i) {
    if (i < banks.size()) vlibSoundReleaseBank(banks[i]);
    cueBanks[(*cues)[i]] = -1;
  }
  banks.clear();
}

// The result has several meanings: 0 for cue -1, -1 for an unknown or unloaded cue, the frames
// left of a cool-down, the group's end when no slot is free, or else what vlibSoundPlay returns.
int sePlay(int cue) {
  if (cue == -1) return 0;
  if (cue < 0 || cue >= kCueCount || cueBanks[cue] == -1) return -1;
  if (cueCooldowns[cue] > 0) return cueCooldowns[cue];
  const Group& group = kGroups[cueGroups[cue]];
  for (int slot = group.first; slot < group.end; ++slot) {
    if (vlibSoundGetSlotState(slot) != kSlotFree) continue;
    // Set only when a slot was found, so a cue that met a full group can be tried again at once.
    // The tick comes before GameStep, so a cue played from there in pass 10 is refused in 11 and
    // 12 and can sound again in 13.
    cueCooldowns[cue] = kCueCooldownFrames;
    return vlibSoundPlay(cueBanks[cue], slot, 0, 0);
  }
  return group.end;
}

int sePlayAt(int cue, int) { return sePlay(cue); }

void seCooldownClear() {
  for (int& c : cueCooldowns) c = 0;
}

void seCooldownTick() {
  for (int& c : cueCooldowns)
    if (c > 0) --c;
}

int bgmPlay(int tune) {
  // The old tune stops even when the new number is out of range, so bgmPlay(-1) simply silences
  // the music.
  bgmStop();
  if (tune < 0 || tune >= kTuneCount) return -1;
  musicBank = vlibSoundLoadBank(kTuneBanks[tune], 0);
  return vlibSoundPlay(musicBank, -1, 1, 0);
}

// Returns -1 whether or not a tune was playing. The music is stopped before its bank is released.
int bgmStop() {
  if (musicBank != -1) {
    vlibSoundBgmStop();
    vlibSoundReleaseBank(musicBank);
    musicBank = -1;
  }
  return -1;
}

int seBankOf(int cue) { return cue >= 0 && cue < kCueCount ? cueBanks[cue] : -1; }
const char* seBankName(int cue) { return cue >= 0 && cue < kCueCount ? kCueBanks[cue].bank : nullptr; }
const char* bgmName(int tune) { return tune >= 0 && tune < kTuneCount ? kTuneBanks[tune] : nullptr; }
int bgmBank() { return musicBank; }
