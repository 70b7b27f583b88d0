// The darts tests' module record and game set-up.
#include "games/darts/tests/darts_fixture.h"

#include "engine/kit/kitpad.h"
#include "games/darts/darts_play.h"
#include "games/framework/app/fwmodule.h"

namespace {
const char* const kSe[18] = {"dtse01", "dtse02", "dtse03", "dtse04", "dtse05", "dtse06", "dtse07", "dtse08", "dtse09",
                             "dtse10", "dtse11", "dtse12", "dtse13", "dtse14", "dtse15", "dtse16", "dtse17", "dtse18"};
const char* const kBgm[1] = {"dtbgm01"};
// Every field the tests leave out is zero: no shell, machine rules or camera of the real module.
FwModule TestRecord() {
  FwModule record{};
  record.name = "dartstest";
  record.sound = {kSe, 18, kBgm, 1};
  return record;
}
}  // namespace

const FwModule fwModuleRecord = TestRecord();

void freshGame(int rule, int players, int level) {
  fwSetModule(&fwModuleRecord);
  scriptedRand.clear();
  gameSettings.darts = DartsSettings{};
  gameSettings.darts.cpuMatch = players == 1 ? 1 : 0;
  gameSettings.darts.players = players;
  gameSettings.darts.rule = rule;
  gameSettings.darts.comLevel = level;
  dartsGame = DartsGame{};
  pad(0);
  PLinitGame();
  // Where the opening flight's clock stops: its first value of 5 or more.
  float intro = 0;
  while (intro < 5.0f) intro += 1.0f / 30.0f;
  dartsGame.introTime = intro;
  dartsGame.bannerFrames = kBannerFrames;
}

void pad(std::uint32_t held, std::uint32_t pressed) {
  kitPadRecords[0].held = held;
  kitPadRecords[0].pressed = pressed;
}
