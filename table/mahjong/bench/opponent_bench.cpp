// One opponent answer per iteration (own turns and reactions to a discard by turns) against the
// real table service, cycling over 1,000 fixed random hands, and over twelve one-suit hands whose
// shape searches go deepest; one benchmark per opponent and set. The budget is 2 ms an answer (12 % of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "table/mahjong/game/opponents.h"
#include "table/mahjong/game/tests/table_fixture.h"

namespace {

struct BenchHand {
  uint8_t tiles[14];  // 13 in hand, then the drawn tile
};

std::vector<BenchHand> MakeHands() {
  std::mt19937 rng(92);
  std::vector<BenchHand> hands(1000);
  std::vector<int> wall(136);
  for (BenchHand& h : hands) {
    std::iota(wall.begin(), wall.end(), 0);
    std::shuffle(wall.begin(), wall.end(), rng);
    for (int i = 0; i < 14; ++i) h.tiles[i] = static_cast<uint8_t>(wall[i] % 34);
    std::sort(h.tiles, h.tiles + 13);
  }
  return hands;
}

// The deepest shape searches: every hand of one suit, nine gates and its kin.
std::vector<BenchHand> OneSuitHands() {
  std::vector<BenchHand> hands;
  for (int shift : {0, 9, 18}) {
    for (const char* text : {"11123456789995", "22334455667788", "12345678912345", "11122233344455"}) {
      BenchHand h;
      for (int i = 0; i < 14; ++i) h.tiles[i] = static_cast<uint8_t>(text[i] - '1' + shift);
      std::sort(h.tiles, h.tiles + 13);
      hands.push_back(h);
    }
  }
  return hands;
}

template <class T, bool kOneSuit = false>
void BM_Opponent(benchmark::State& state) {
  static const std::vector<BenchHand> hands = kOneSuit ? OneSuitHands() : MakeHands();
  TableFixture f;
  f.SeatAll();
  f.Discard(1, "19m5p7z");
  f.Discard(2, "3s4z");
  T ai;
  ai.seat = f.seats[0].get();
  size_t n = 0;
  int64_t discards = 0;
  for (auto _ : state) {
    const BenchHand& h = hands[n % hands.size()];
    Player& p = *f.seats[0];
    // Each answer starts from a fresh hand: a riichi declared on one hand must not turn every
    // later answer into the short riichi path.
    state.PauseTiming();
    ai.Handle(5, 0, 1);
    state.ResumeTiming();
    p.hand.Clear();
    for (int i = 0; i < 13; ++i) p.hand.Add(TableFixture::Entry(h.tiles[i]));
    int answer;
    if (n % 2 == 0) {
      p.hand.Add(TableFixture::Entry(h.tiles[13]));
      p.hand.SetCursor(13);
      answer = ai.Handle(2, h.tiles[13], 0);
    } else {
      p.hand.SetCursor(13);
      answer = ai.Handle(3, 3, 0x100 + h.tiles[13]);
    }
    benchmark::DoNotOptimize(answer);
    if (answer >= 0x100 && answer < 0x400) ++discards;
    ++n;
  }
  state.counters["discard share"] = static_cast<double>(discards) / std::max<size_t>(n, 1);
}

BENCHMARK_TEMPLATE(BM_Opponent, Ombrel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Tassik)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Hesper)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Grumel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Ombrel, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Tassik, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Hesper, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Opponent, Grumel, true)->Unit(benchmark::kMicrosecond);

}  // namespace
