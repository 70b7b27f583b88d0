// The module's sound table through one hand-off to the battle and back, with the sound library's
// bank calls recorded: which entries hold banks, what entry 24 holds, and the frames the loads
// and releases take.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "games/framework/app/battlebanks.h"
#include "games/veilrunner/sound/veil_sound.h"

namespace {

std::map<int, std::string> gLoaded;  // live banks by handle
int gNextBank = 1, gFrames = 0;
bool gFailLoads = false;

extern "C" int __wrap__Z17vlibSoundLoadBankPKch(const char* name, std::uint8_t) {
  if (gFailLoads) return -1;
  gLoaded[gNextBank] = name;
  return gNextBank++;
}
extern "C" int __wrap__Z20vlibSoundReleaseBanki(int bank) {
  gLoaded.erase(bank);
  return 0;
}
extern "C" void __wrap__Z18vlibSoundSeStopAllv() {}
extern "C" void __wrap__Z16vlibSoundBgmStopv() {}
extern "C" void __wrap__Z19vlibSoundSetWaveDirPKc(const char*) {}

void Frame() { ++gFrames; }

std::vector<int> HeldEntries() {
  std::vector<int> held;
  for (int e = 0; e <= kVeilMusicEntry; ++e)
    if (fwBattleBankHeld(e)) held.push_back(e);
  return held;
}
std::string Music() { return fwBattleBankHeld(kVeilMusicEntry) ? gLoaded[fwBattleBankHandle(kVeilMusicEntry)] : ""; }

TEST(Shell, TheSoundTableThroughOneBattle) {
  // The module's start: the menu effects and the menu music.
  VeilOuterMenuSeLoadAll(Frame);
  VeilMenuBgmLoad(0);
  EXPECT_EQ(HeldEntries(), (std::vector<int>{1, 2, 3, 24}));
  EXPECT_EQ(Music(), "MGBG07");
  EXPECT_EQ(gFrames, 3);
  // The hand-off releases the menu's sounds: 24 frames, one per entry, empty ones too.
  gFrames = 0;
  VeilMenuSeUnLoadAll(Frame);
  VeilMenuBgmUnLoad();
  EXPECT_EQ(gFrames, 24);
  EXPECT_TRUE(gLoaded.empty());
  // The shell: the battle's 22 effects one frame apart; entries 0 and 4 stay empty.
  gFrames = 0;
  VeilMenuSeLoadAll(Frame);
  EXPECT_EQ(gFrames, 22);
  EXPECT_FALSE(fwBattleBankHeld(0));
  EXPECT_FALSE(fwBattleBankHeld(4));
  EXPECT_EQ(gLoaded[fwBattleBankHandle(17)], "mgse044a");
  VeilMenuBgmLoad(2);
  EXPECT_EQ(Music(), "MGBG09");  // the prologue
  VeilMenuBgmUnLoad();
  EXPECT_EQ(Music(), "");        // between prologue and battle
  VeilMenuBgmLoad(1);
  EXPECT_EQ(Music(), "MGBG08");  // the battle
  VeilMenuBgmUnLoad();
  gFrames = 0;
  VeilMenuSeUnLoadAll(Frame);
  EXPECT_EQ(gFrames, 24);
  EXPECT_TRUE(gLoaded.empty());
  // Back in the menus only entries 1 to 3 hold effects.
  VeilOuterMenuSeLoadAll(Frame);
  VeilMenuBgmLoad(0);
  EXPECT_EQ(HeldEntries(), (std::vector<int>{1, 2, 3, 24}));
  VeilMenuSeUnLoadAll(Frame);
  VeilMenuBgmUnLoad();
  EXPECT_TRUE(gLoaded.empty());
}

TEST(Shell, AFailedBankIsSilentAndReleasesNothing) {
  gFailLoads = true;
  VeilMenuBgmLoad(0);
  EXPECT_EQ(fwBattleBankHandle(kVeilMusicEntry), -1);
  gFailLoads = false;
  VeilMenuBgmLoad(1);  // replaces the failed entry without releasing a bank it never had
  EXPECT_EQ(Music(), "MGBG08");
  VeilMenuBgmUnLoad();
  EXPECT_TRUE(gLoaded.empty());
}

}  // namespace
