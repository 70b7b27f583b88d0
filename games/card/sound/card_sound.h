// The card module's sound table in the framework's battle banks (battlebanks.h): entries 0..11 the
// effects, the music entry "Card_BGM". Entries 0..2 are the outer menus'; 3..11 the battle's.
#pragma once

constexpr int kCardSeEntries = 12;
constexpr int kCardOuterSeEntries = 3;
constexpr const char* kCardSoundDir = "disc0:/PSP_GAME/USRDIR/card/datasrc/sound/";

extern const char* const kCardSeBanks[kCardSeEntries];
extern const char* const kCardMusic[1];

// One world frame of whoever loads (the menu world or the battle's).
using CardFrameStep = void (*)();

// Loads the music of `index` (only 0) and lets one world frame pass.
void CardMenuBgmLoad(int index, CardFrameStep step);
void CardMenuBgmStop();
void CardMenuBgmUnLoad();
void CardOuterMenuSeLoadAll(CardFrameStep step);
void CardMenuSeLoadAll(CardFrameStep step);
// Stops every effect and releases entries 0..11 one world frame apart (12 frames).
void CardMenuSeUnLoadAll(CardFrameStep step);
