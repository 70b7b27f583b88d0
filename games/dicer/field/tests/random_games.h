// Random games on the field rules: a mode, field and walkers from a seed, random pads, and the
// whole rules (walkers, dice, spawner, level-ups) run frame by frame. Shared by the property test
// and the benchmark.
#pragma once

#include <cstdint>
#include <random>

#include "games/dicer/field/tests/harness.h"

class RandomGame {
 public:
  // A game of the mode kind on a field and walker count drawn from the seed (or the count given).
  RandomGame(std::uint32_t seed, int modeKind, int walkerCount = 0);
  void Frame();

 private:
  std::minstd_rand pads_;               // the test's pad source, apart from the game's stream
  int holdFrames_[kWalkers] = {};       // frames the current pad is held
};
