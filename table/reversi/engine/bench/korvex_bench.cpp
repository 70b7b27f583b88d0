// Speed of move generation with make/undo (perft from the start, beside a plain bitboard perft
// in the same run) and of the exact solver.
#include <benchmark/benchmark.h>

#include <bit>
#include <random>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::Perft;

namespace {

// Leaves from the start by depth, a pass counted as a ply (0: not listed).
uint64_t ExpectedLeaves(int depth) {
  switch (depth) {
    case 8: return 390'216;
    case 9: return 3'005'288;
    case 10: return 24'571'284;
    case 11: return 212'258'800;
    default: return 0;
  }
}

void ReportLeaves(benchmark::State& state, int depth, uint64_t leaves) {
  if (ExpectedLeaves(depth) != 0 && leaves != ExpectedLeaves(depth)) state.SkipWithError("wrong leaf count");
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void BM_PerftFromStart(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  uint64_t leaves = 0;
  for (auto _ : state) {
    SetupStart(false);
    leaves = Perft(depth);
    benchmark::DoNotOptimize(leaves);
  }
  ReportLeaves(state, depth, leaves);
}
// Depth 11 holds many finished games with plies left.
BENCHMARK(BM_PerftFromStart)->DenseRange(8, 11)->Unit(benchmark::kMillisecond);

// The yardstick: a plain bitboard perft that copies its two disc sets for every move and
// counts the last ply from its move set, as the engine's perft does.
namespace plain {

// The runs of `opponent` discs (masked against wrapping) that start next to a disc of `from`
// and go `shift` bits along, filled in by doubling.
template <int shift>
uint64_t RunsUp(uint64_t from, uint64_t opponent) {
  uint64_t run = opponent & (from << shift);
  run |= opponent & (run << shift);
  const uint64_t pairs = opponent & (opponent << shift);
  run |= pairs & (run << 2 * shift);
  return run | (pairs & (run << 2 * shift));
}
template <int shift>
uint64_t RunsDown(uint64_t from, uint64_t opponent) {
  uint64_t run = opponent & (from >> shift);
  run |= opponent & (run >> shift);
  const uint64_t pairs = opponent & (opponent >> shift);
  run |= pairs & (run >> 2 * shift);
  return run | (pairs & (run >> 2 * shift));
}

constexpr uint64_t kInnerColumns = 0x7e7e7e7e7e7e7e7eull;

uint64_t Moves(uint64_t own, uint64_t opponent) {
  const uint64_t side = opponent & kInnerColumns;
  const uint64_t moves = RunsUp<1>(own, side) << 1 | RunsDown<1>(own, side) >> 1 |
                         RunsUp<8>(own, opponent) << 8 | RunsDown<8>(own, opponent) >> 8 |
                         RunsUp<7>(own, side) << 7 | RunsDown<7>(own, side) >> 7 |
                         RunsUp<9>(own, side) << 9 | RunsDown<9>(own, side) >> 9;
  return moves & ~(own | opponent);
}

// A run from the placed disc turns over when the square past its end holds an own disc.
uint64_t Flips(uint64_t own, uint64_t opponent, uint64_t placed) {
  const uint64_t side = opponent & kInnerColumns;
  uint64_t flips = 0;
  auto up = [&](uint64_t run, int shift) { flips |= (run << shift) & own ? run : 0; };
  auto down = [&](uint64_t run, int shift) { flips |= (run >> shift) & own ? run : 0; };
  up(RunsUp<1>(placed, side), 1);
  down(RunsDown<1>(placed, side), 1);
  up(RunsUp<8>(placed, opponent), 8);
  down(RunsDown<8>(placed, opponent), 8);
  up(RunsUp<7>(placed, side), 7);
  down(RunsDown<7>(placed, side), 7);
  up(RunsUp<9>(placed, side), 9);
  down(RunsDown<9>(placed, side), 9);
  return flips;
}

uint64_t Perft(uint64_t own, uint64_t opponent, int depth, bool passed = false) {
  if (depth == 0) return 1;
  uint64_t moves = Moves(own, opponent);
  if (moves == 0) return passed || depth == 1 ? 1 : Perft(opponent, own, depth - 1, true);
  if (depth == 1) return static_cast<uint64_t>(std::popcount(moves));
  uint64_t n = 0;
  for (; moves; moves &= moves - 1) {
    const uint64_t placed = moves & -moves;
    const uint64_t flips = Flips(own, opponent, placed);
    n += Perft(opponent & ~flips, own | flips | placed, depth - 1);
  }
  return n;
}

}  // namespace plain

void BM_PlainBitboardPerft(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  SetupStart(false);
  uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = plain::Perft(board.bits[kBlack], board.bits[kWhite], depth);
    benchmark::DoNotOptimize(leaves);
  }
  ReportLeaves(state, depth, leaves);
}
BENCHMARK(BM_PlainBitboardPerft)->DenseRange(8, 11)->Unit(benchmark::kMillisecond);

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
