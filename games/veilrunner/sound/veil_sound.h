// The ninja module's banks in the framework's battle sound table (battlebanks.h): entries 0..23
// the effects, entry 24 the current music.
#pragma once

#include <cstdint>

constexpr int kVeilSeEntries = 24;
constexpr int kVeilMusicEntry = 24;
constexpr const char* kVeilSoundDir = "disc0:/PSP_GAME/USRDIR/veilrunner/datasrc/sound/";

// Music by index: 0 the menus, 1 the battle, 2 the prologue.
extern const char* const kVeilMusic[3];
// The battle's effect banks by entry; null for the empty entries 0 and 4.
extern const char* const kVeilBattleSe[kVeilSeEntries];

// One world frame of whoever loads (the menu world or the battle's); loads and releases are
// spread one a frame.
using VeilFrameStep = void (*)();

void VeilMenuBgmLoad(int index);
void VeilMenuBgmStop();
void VeilMenuBgmUnLoad();
void VeilMenuSeLoadAll(VeilFrameStep step);
void VeilOuterMenuSeLoadAll(VeilFrameStep step);
void VeilMenuSeUnLoadAll(VeilFrameStep step);
