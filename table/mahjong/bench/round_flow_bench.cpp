// One frame of the round flow per iteration, over whole games of four computer seats played one
// after another; the seats decide on their own threads between frames, outside the timing. The
// budget is 0.5 ms a frame (3 % of a 16.7 ms frame); "hands" counts hands played a second of
// timed frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "table/mahjong/game/tests/round_fixture.h"

namespace {

// range(0): 0 east-only games, 1 east and south.
void BM_RoundFlowUpdate(benchmark::State& state) {
  OnConsole([&] {
    const uint8_t rules[4] = {static_cast<uint8_t>(state.range(0)), 0x14, 0x08, 0x10};
    const int kinds[4] = {1, 2, 3, 4};
    uint32_t seed = 1;
    auto game = std::make_unique<RoundTable>(seed, rules, kinds);
    int64_t hands = 0;
    for (auto _ : state) {
      RoundFlow::Update(game->table, 0);
      state.PauseTiming();
      game->pad[Pad::kCircle].Update(++game->frames % 2 == 1);
      sceKernelDelayThread(RoundTable::kFrame);
      if (game->table.roundState == RoundFlow::kContinueMenu) {
        hands += game->table.handsPlayed;
        game = std::make_unique<RoundTable>(++seed, rules, kinds);
      }
      state.ResumeTiming();
    }
    state.counters["hands"] = benchmark::Counter(static_cast<double>(hands + game->table.handsPlayed),
                                                 benchmark::Counter::kIsRate);
  });
}
BENCHMARK(BM_RoundFlowUpdate)->Arg(0)->Arg(1)->Iterations(60000);

}  // namespace
