// Speed of the move generator (perft from the start) and of fixed-depth searches.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_search.h"
#include "table/shogi/engine/tests/perft.h"

namespace shogi {
namespace {

class FrozenClock : public ClockSource {
 public:
  int64_t NowMicros() override { return 0; }
};

void BM_PerftFromStart(benchmark::State& state) {
  auto p = std::make_unique<ShogiPosition>();
  SetupStandard(*p);
  uint64_t nodes = 0;
  for (auto _ : state) nodes += test::Perft(*p, static_cast<int>(state.range(0)));
  state.counters["leaves"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftFromStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// A middle-game position: random legal moves from the start with a fixed seed.
std::unique_ptr<ShogiPosition> MiddleGame(uint32_t seed, int plies) {
  auto p = std::make_unique<ShogiPosition>();
  SetupStandard(*p);
  std::mt19937 rng(seed);
  MoveList list;
  for (int i = 0; i < plies; ++i) {
    MoveGen::LegalMoves(list, *p);
    if (list.count == 0) break;
    MakeMove(*p, list[static_cast<int>(rng() % static_cast<unsigned>(list.count))], 1);
    p->journalTop = 0;
  }
  return p;
}

void BM_FixedDepthSearch(benchmark::State& state) {
  FrozenClock clock;
  auto search = std::make_unique<ShogiSearch>(clock, nullptr, 1);
  auto position = MiddleGame(static_cast<uint32_t>(state.range(0)), 40);
  int64_t nodes = 0;
  for (auto _ : state) {
    search->Setup(9, *position, position->sideToMove, 4, 0, 0, 0, nullptr, 0, 0, nullptr);
    search->thinkStart.Stamp(clock);
    search->Think();
    nodes += search->stats.nodes;
    search->thinking = 0;
    search->runState = 0;
  }
  state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedDepthSearch)->Arg(11)->Arg(23)->Arg(37)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shogi
