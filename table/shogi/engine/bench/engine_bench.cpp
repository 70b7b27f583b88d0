// Speed of the move generator (perft from the start) and of fixed-depth searches.
#include <benchmark/benchmark.h>

#include <memory>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_search.h"
#include "table/shogi/engine/tests/fixed_search.h"
#include "table/shogi/engine/tests/perft.h"

namespace shogi {
namespace {

void BM_PerftFromStart(benchmark::State& state) {
  auto p = std::make_unique<ShogiPosition>();
  SetupStandard(*p);
  uint64_t nodes = 0;
  for (auto _ : state) nodes += test::Perft(*p, static_cast<int>(state.range(0)));
  state.counters["leaves"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftFromStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// One think per position (seed and plies of random play from the start), labelled with its summary: a change that
// only makes the search cheaper prints the same labels and a higher nodes/s (CPU time, as the machine may be loaded).
void BM_FixedDepthSearch(benchmark::State& state) {
  test::FrozenClock clock;
  auto search = std::make_unique<ShogiSearch>(clock, nullptr, 1);
  auto position = test::MiddleGame(static_cast<uint32_t>(state.range(0)), static_cast<int>(state.range(1)));
  int64_t nodes = 0;
  for (auto _ : state) {
    test::ThinkFixed(*search, clock, *position, 4);
    nodes += search->stats.nodes;
  }
  state.SetLabel(test::ThinkSummary(*search));
  state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
// Opening, middle-game and endgame positions (the last two reach the mate probes).
BENCHMARK(BM_FixedDepthSearch)
    ->ArgNames({"seed", "plies"})
    ->ArgsProduct({{11, 23, 37}, {40}})
    ->Args({11, 20})
    ->Args({37, 20})
    ->Args({5, 20})
    ->Args({17, 40})
    ->Args({17, 60})
    ->Args({5, 80})
    ->Args({17, 80})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace shogi
