// Speed of move generation with make/undo (perft from the start) and of the exact solver.
#include <benchmark/benchmark.h>

#include <random>

#include "table/reversi/engine/korvex.h"

using namespace Korvex;

namespace {

uint64_t Perft(int depth, bool passed = false) {
  if (depth == 0) return 1;
  uint64_t n = 0;
  bool any = false;
  for (int s = 10; s <= 80; ++s) {
    if (board.sq[s] != kEmpty || !MakeMove(s)) continue;
    any = true;
    n += Perft(depth - 1);
    UndoMove();
  }
  if (!any && !passed) {
    MakeMove(0);
    n = Perft(depth - 1, true);
    UndoMove();
  }
  return n;
}

void BM_PerftFromStart(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  uint64_t leaves = 0;
  for (auto _ : state) {
    SetupStart(false);
    leaves = Perft(depth);
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftFromStart)->Arg(9)->Unit(benchmark::kMillisecond);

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
