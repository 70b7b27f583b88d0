// The dice puzzle's sound cues and music over the engine's sound banks: 79 cues, each its own
// bank in a slot group, loaded per list (the common list and one mode's list), with a cool-down of
// 3 frames per cue; one tune at a time from its own bank.
#pragma once

constexpr int kCueCount = 79;
constexpr int kTuneCount = 15;
constexpr int kCueCooldownFrames = 3;
constexpr int kSoundReleaseFrames = 15;  // frames let pass so that stopped voices have ended
constexpr int kCommonList = -1;
constexpr int kModeMenuList = 0, kModeTrialList = 1;

void soundLoad(int list);
void soundRelease(int list);
int sePlay(int cue);
int sePlayAt(int cue, int any);
void seCooldownClear();
void seCooldownTick();
int bgmPlay(int tune);
int bgmStop();
// A cue's bank index (-1 when not loaded) and its bank name; the current music bank.
int seBankOf(int cue);
const char* seBankName(int cue);
const char* bgmName(int tune);
int bgmBank();
