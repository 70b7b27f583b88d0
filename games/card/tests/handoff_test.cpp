// The battle shell's hand-off as the card module's record asks for it, with the shell's world
// frames, music stop, sheet release, default text and the module's sound hooks recorded in order:
// two world frames pass between stopping the menu music and tearing down the menu world, and the
// default text is attached only after the menu sounds reload. The record without those choices
// (the ninja module's) shows what each one changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "games/framework/app/fwmodule.h"
#include "games/framework/app/shell.h"
#include "games/framework/scene/game.h"

namespace {

std::vector<std::string> gEvents;
int gPasses = 0;

extern "C" void __wrap__Z14stepWorldFramev() { gEvents.push_back("frame"); }
extern "C" void __wrap__Z7stopBgmv() { gEvents.push_back("stop"); }
extern "C" void __wrap__Z17attachDefaultTextv() { gEvents.push_back("text"); }
extern "C" void __wrap__Z19kitFreePictureSheetv() { gEvents.push_back("free"); }
// No disc and no display: the shared archive finds nothing and the sheet's pictures, which
// render while they load, are not loaded.
extern "C" vlibDataHandle __wrap__Z12vlibDataLoadPKch(const char*, std::uint8_t) { return 0; }
extern "C" void __wrap__Z11loadTexturev() {}
// The menus' passes: the first starts play (the hand-off), the second leaves for the exit scene.
extern "C" void __wrap__Z8playGamev() { gameLoop.currentScene = ++gPasses == 1 ? kScenePlay : kSceneExit; }

// The hand-off's events, from the music stop to the one after the menu sounds' reload.
std::vector<std::string> HandOff(FwModule module) {
  module.hooks.battle = [] { gEvents.push_back("battle"); };
  module.hooks.menuSound = [] { gEvents.push_back("sounds"); };
  module.hooks.menuSoundRelease = [] { gEvents.push_back("release"); };
  fwSetModule(&module);
  gEvents.clear();
  gPasses = 0;
  fwMainLoop(0);
  fwSetModule(&fwModuleRecord);
  std::vector<std::string> handOff;
  bool in = false, reloaded = false;
  for (const std::string& e : gEvents) {
    in = in || e == "stop";
    if (in) handOff.push_back(e);
    if (reloaded) break;
    reloaded = e == "sounds";
  }
  return handOff;
}

TEST(CardHandOff, TwoWorldFramesAfterTheMusicStopsAndTheTextAfterTheMenuSounds) {
  // The sheet's release settles the 2D layers over four frames of its own.
  const std::vector<std::string> card = {"stop",  "frame", "frame", "free",    "frame",  "frame", "frame",
                                         "frame", "release", "battle", "sounds", "text"};
  EXPECT_EQ(HandOff(fwModuleRecord), card);
  FwModule plain = fwModuleRecord;
  plain.handOffFrames = 0, plain.textAfterMenuSound = false;
  const std::vector<std::string> ninja = {"stop",  "free",    "frame",  "frame", "frame",
                                          "frame", "release", "battle", "text",  "sounds", "free"};
  EXPECT_EQ(HandOff(plain), ninja);
}

}  // namespace
