// The computer's decisions on mid-round tables: one Evaluate or one WantsKoikoi an iteration. The
// computer decides inside the frame, so each must stay far below a 16.7 ms frame (aim: 0.5 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "table/engine/app/koikoi_app.h"
#include "table/engine/system/pad.h"
#include "table/koikoi/rules/play_table.h"

namespace {

// A deal played for eight turns by two seats (each card takes the first field match), so hands,
// field and piles are those of a round in progress; the computer, seat 0, holds six cards, where
// the cautious characters weigh both sides' prospects before calling koi-koi.
struct MidRound {
  MidRound(unsigned seed, int character) {
    std::srand(seed);
    table.DealCards();
    table.BeginRound(npc);
    for (int turn = 0; turn < 8; ++turn) {
      table.current = turn % 2;
      Land(CardList::PopBack(table.hands[table.current]));
      Land(CardList::PopBack(table.deck));
      table.CompactAfterTurn();
      table.DetectYaku();
    }
    npc.weights.Setup(character);
    table.PointPlayer(npc, 0);
  }
  void Land(TFuda* card) {
    TFuda* match = table.TakeMatch(card->month, false);
    if (!match) {
      table.field.Add(card);
      return;
    }
    table.AddCapture(card);
    table.AddCaptures(match);
  }
  PlayTable table;
  TNPCPlayer npc;
};

void BM_Evaluate(benchmark::State& state) {
  MidRound round(static_cast<unsigned>(state.range(0)), 0);
  for (auto _ : state) {
    round.npc.Evaluate();
    benchmark::DoNotOptimize(round.npc.result);
  }
}
BENCHMARK(BM_Evaluate)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_WantsKoikoi(benchmark::State& state) {
  MidRound round(static_cast<unsigned>(state.range(0)), 2);
  for (auto _ : state) benchmark::DoNotOptimize(round.npc.WantsKoikoi());
}
BENCHMARK(BM_WantsKoikoi)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
