// Random games on the field rules.
#include "games/dicer/field/tests/random_games.h"

namespace {

// Builds a whole game from one seed and then plays it with random pads. The constructor draws
// field size, walkers and speed, and only then seeds the game's own stream and places dice and
// walkers. Frame feeds the pads and runs walkers, spawner, dice and level-ups in a fixed order, so
// equal arguments lead to equal games.
constexpr int kSpeeds[7] = {92, 108, 124, 140, 164, 198, 240};  // world units per frame
constexpr std::uint32_t kPads[9] = {0, 0x10, 0x20, 0x40, 0x80, 0x30, 0x60, 0xC0, 0x90};

}  // namespace

RandomGame::RandomGame(std::uint32_t seed, int modeKind, int walkerCount) : pads_(seed + 1) {
  FieldSetup setup;
  setup.modeKind = modeKind;
  setup.width = 6 + int(pads_() % 5);
  setup.height = 6 + int(pads_() % 5);
  setup.walkers = modeKind == kFieldTrial ? 1 + int(pads_() % 2) : modeKind == kFieldBattle ? 2 : 2 + int(pads_() % 4);
  if (walkerCount > 0) setup.walkers = walkerCount;
  setup.records = modeKind == kFieldTrial ? 52 : modeKind == kFieldBattle ? 67 : 100;
  setup.startDice = 5 + int(pads_() % 20);
  setup.speed = kSpeeds[pads_() % 7];
  FieldTestReset(setup);
  hookCalls.reserve(1 << 16);
  fieldHooks.playerSpeed = nullptr;
  fieldContext.limited = modeKind == kFieldTrial ? int(pads_() % 2) : 0;
  fieldContext.spawnInterval = 20 + int(pads_() % 100);
  fieldContext.spawnB = 10 + int(pads_() % 20);
  fieldContext.spawnC = fieldContext.spawnB + int(pads_() % 10);
  // Seeded before DiceInitAll, so that the start dice already come from this game's stream.
  RandomSeed(seed);
  FieldReset();
  DiceInitAll();
  WalkerInitAll();
  SpawnLevelStart();
}

void RandomGame::Frame() {
  for (int n = 0; n < kWalkers; ++n) {
    // A drawn hold of 3 skips three frames and draws again on the fourth, so a pad lasts 1 to 40
    // frames. The initial 0 draws at once.
    if (holdFrames_[n]-- > 0) continue;
    fieldContext.padHeld[n] = kPads[pads_() % 9];
    holdFrames_[n] = int(pads_() % 40);
  }
  // Keeps only the current frame's calls, so the list does not grow through a long game.
  hookCalls.clear();
  WalkerUpdateAll();
  DiceSpawn();
  DiceUpdateAll();
  if (TRcanLevelUp()) {
    ++fieldContext.level;
    SpawnLevelUp(1);
  }
  ++fieldContext.frame;
}
