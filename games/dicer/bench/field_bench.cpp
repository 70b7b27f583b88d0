// One WARS frame of the field rules: 100 dice records, five walkers on random pads, the spawner
// and the links. The budget is 0.5 ms, 1.5 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "games/dicer/field/tests/random_games.h"

namespace {

constexpr int kWarmFrames = 300;    // frames before timing, so the field has filled
constexpr int kGameFrames = 4000;   // frames before a fresh game

void WarsFrame(benchmark::State& state) {
  std::uint32_t seed = 1;
  auto game = std::make_unique<RandomGame>(seed, kFieldWars, kWalkers);
  int frames = 0;
  for (int i = 0; i < kWarmFrames; ++i) game->Frame();
  for (auto _ : state) {
    game->Frame();
    if (++frames == kGameFrames) {
      state.PauseTiming();
      game = std::make_unique<RandomGame>(++seed, kFieldWars, kWalkers);
      for (int i = 0; i < kWarmFrames; ++i) game->Frame();
      frames = 0;
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(FieldDigest());
}
BENCHMARK(WarsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
