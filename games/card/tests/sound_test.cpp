// The module's sound table through one hand-off to the battle and back, with the sound library's
// bank calls recorded: which entries hold banks, which banks are released, and the frames the
// loads and releases take.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "games/card/sound/card_sound.h"
#include "games/framework/app/battlebanks.h"

namespace {

std::map<int, std::string> gLoaded;  // live banks by handle
std::vector<std::string> gReleased;
int gNextBank = 1, gFrames = 0;

extern "C" int __wrap__Z17vlibSoundLoadBankPKch(const char* name, std::uint8_t) {
  gLoaded[gNextBank] = name;
  return gNextBank++;
}
extern "C" int __wrap__Z20vlibSoundReleaseBanki(int bank) {
  gReleased.push_back(gLoaded[bank]);
  gLoaded.erase(bank);
  return 0;
}
extern "C" void __wrap__Z18vlibSoundSeStopAllv() {}
extern "C" void __wrap__Z16vlibSoundBgmStopv() {}
extern "C" void __wrap__Z19vlibSoundSetWaveDirPKc(const char*) {}

void Frame() { ++gFrames; }

std::vector<int> HeldEntries() {
  std::vector<int> held;
  for (int e = 0; e <= kFwBattleMusicEntry; ++e)
    if (fwBattleBankHeld(e)) held.push_back(e);
  return held;
}

TEST(CardSound, TheTableThroughOneBattle) {
  // Start-up: the outer menu's three effects and the music, a frame after each.
  CardOuterMenuSeLoadAll(Frame);
  CardMenuBgmLoad(0, Frame);
  EXPECT_EQ(HeldEntries(), (std::vector<int>{0, 1, 2, kFwBattleMusicEntry}));
  EXPECT_EQ(gLoaded[fwBattleBankHandle(0)], "zkse10");
  EXPECT_EQ(gLoaded[fwBattleBankHandle(kFwBattleMusicEntry)], "Card_BGM");
  EXPECT_EQ(gFrames, 4);
  // The hand-off: twelve frames, one per effect entry, the empty ones skipped.
  gFrames = 0;
  CardMenuSeUnLoadAll(Frame);
  CardMenuBgmUnLoad();
  EXPECT_EQ(gFrames, 12);
  EXPECT_EQ(gReleased, (std::vector<std::string>{"zkse10", "zkse11", "zkse12", "Card_BGM"}));
  EXPECT_TRUE(gLoaded.empty());
  // The battle: all twelve effects; entry 3 is the deal, 11 player 2's match.
  CardMenuSeLoadAll(Frame);
  EXPECT_EQ(gLoaded[fwBattleBankHandle(3)], "zkse01");
  EXPECT_EQ(gLoaded[fwBattleBankHandle(11)], "zkse09");
  CardMenuSeUnLoadAll(Frame);
  // Back in the menus: entries 3..11 stay empty, and the next release skips them.
  CardOuterMenuSeLoadAll(Frame);
  EXPECT_EQ(HeldEntries(), (std::vector<int>{0, 1, 2}));
  gReleased.clear();
  CardMenuSeUnLoadAll(Frame);
  EXPECT_EQ(gReleased, (std::vector<std::string>{"zkse10", "zkse11", "zkse12"}));
}

}  // namespace
