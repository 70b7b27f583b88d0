// Speed of move generation with make/undo (perft from the start) and of the exact solver.
#include <benchmark/benchmark.h>

#include <random>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::Perft;

namespace {

// Leaves from the start by depth, a pass counted as a ply (0: not listed).
uint64_t ExpectedLeaves(int depth) {
  switch (depth) {
    case 9: return 3'005'288;
    case 10: return 24'571'284;
    case 11: return 212'258'800;
    default: return 0;
  }
}

void BM_PerftFromStart(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  uint64_t leaves = 0;
  for (auto _ : state) {
    SetupStart(false);
    leaves = Perft(depth);
    benchmark::DoNotOptimize(leaves);
  }
  if (ExpectedLeaves(depth) != 0 && leaves != ExpectedLeaves(depth)) state.SkipWithError("wrong leaf count");
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
// Depth 11 holds many finished games with plies left.
BENCHMARK(BM_PerftFromStart)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

// A fixed position with the given number of empties, reached by a seeded random game.
bool SetUpEndgame(int empties, unsigned seed) {
  std::mt19937 rng(seed);
  SetupStart(false);
  int left = 60;
  while (left > empties) {
    int moves[64], n = 0;
    for (int s = 10; s <= 80; ++s)
      if (IsLegal(s)) moves[n++] = s;
    if (n == 0) {
      MakeMove(0);
      SyncPath();
      if (!HasMove()) return false;
      continue;
    }
    MakeMove(moves[rng() % n]);
    SyncPath();
    --left;
  }
  return HasMove();
}

void BM_SolveEndgame(benchmark::State& state) {
  const int empties = static_cast<int>(state.range(0));
  unsigned seed = 1;
  while (!SetUpEndgame(empties, seed)) ++seed;
  uint64_t nodes = 0;
  int value = 0;
  for (auto _ : state) {
    nodeCount = 0;
    BuildSolveList();
    value = Solve(-64, 64, 0);
    nodes += nodeCount;
  }
  state.counters["value"] = value;
  state.counters["nodes"] = static_cast<double>(nodes) / state.iterations();
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveEndgame)->DenseRange(14, 20, 2)->Unit(benchmark::kMillisecond);

}  // namespace
