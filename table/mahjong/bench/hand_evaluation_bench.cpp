// Full evaluations per second: load, decompose, find the waits, then yaku, fu and points,
// over a fixed set of 10,000 random hands (complete hands split into 13 tiles and the tile
// that completes them, and tenpai hands won on one of their waits).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "table/mahjong/hand_result.h"

namespace {

// One prepared win: the 13 tiles held and, kept apart from them, the tile that completes the hand.
// With tsumo set that tile counts as self-drawn, otherwise as another player's.
struct BenchHand {
  uint8_t tiles[13];
  uint8_t winningTile;
  bool tsumo;
};

// Four random sets and a pair within the four copies of every kind.
bool RandomComplete(std::mt19937& rng, uint8_t out[14]) {
  int left[34];
  for (int& n : left) n = 4;
  int count = 0;
  // The count is checked before anything changes, so a refused call leaves both left and out
  // untouched and the caller can simply try another kind.
  auto take = [&](int kind, int n) {
    if (left[kind] < n) return false;
    left[kind] -= n;
    for (int i = 0; i < n; ++i) out[count++] = static_cast<uint8_t>(kind);
    return true;
  };
  for (int set = 0; set < 4; ++set) {
    for (int attempt = 0;; ++attempt) {
      // Each set gets 51 tries. Giving up leaves out partly filled, and MakeHands then starts over
      // with a new hand.
      if (attempt > 50) return false;
      if (rng() % 3 == 0) {
        if (take(rng() % 34, 3)) break;
      } else {
        const int kind = rng() % 27;
        // A run can start only on the first seven ranks of a suit: kind 6 gives 6, 7, 8, while
        // kind 7 would spill into 9, the next suit. Testing all three counts first means the takes
        // below cannot fail halfway.
        if (kind % 9 > 6 || left[kind] == 0 || left[kind + 1] == 0 || left[kind + 2] == 0) continue;
        take(kind, 1), take(kind + 1, 1), take(kind + 2, 1);
        break;
      }
    }
  }
  for (int attempt = 0; !take(rng() % 34, 2); ++attempt) {
    if (attempt > 50) return false;
  }
  return true;
}

std::vector<BenchHand> MakeHands() {
  // The constant seed gives the same hands on each run with the same standard library, so timings
  // stay comparable.
  std::mt19937 rng(20240611);
  std::vector<BenchHand> hands;
  auto analyzer = std::make_unique<HandAnalyzer>();
  WaitTable waits;
  while (hands.size() < 10000) {
    uint8_t tiles[14];
    if (!RandomComplete(rng, tiles)) continue;
    std::shuffle(tiles, tiles + 14, rng);
    BenchHand h{};
    std::copy(tiles, tiles + 13, h.tiles);
    h.winningTile = tiles[13];
    h.tsumo = rng() % 2;
    if (hands.size() % 2) {
      // tenpai variant: win on some wait of the 13 tiles
      analyzer->Clear();
      for (uint8_t t : h.tiles) analyzer->AddTile(t);
      analyzer->Decompose();
      analyzer->FindWaits(waits);
      std::vector<int> kinds;
      for (int k = 0; k < 34; ++k) {
        if (waits[k].Any()) kinds.push_back(k);
      }
      // The 13 tiles were cut from a complete hand, so the removed tile is itself a wait and kinds
      // is not empty. The wait picked may be a different one.
      h.winningTile = static_cast<uint8_t>(kinds[rng() % kinds.size()]);
    }
    hands.push_back(h);
  }
  return hands;
}

void BM_FullEvaluation(benchmark::State& state) {
  const std::vector<BenchHand> hands = MakeHands();
  YakuRuleOptions options{true, true, true, true, true, true};
  int32_t table[kYakuCount];
  BuildHanTable(options, table);
  EvalRules rules{1, 0, 1, 0, 1, {}};
  for (int i = 0; i < kYakuCount; ++i) rules.han[i] = static_cast<int16_t>(table[i] & 0xff);
  RoundInfo info{};
  info.rules = &rules;
  info.minimumHan = 1;
  info.doraCount = 1;
  info.doraKinds[0] = 4;
  info.uraDoraKinds[0] = 22;
  info.wallTilesLeft = 30;
  for (int& n : info.discardCounts) n = 6;
  auto situation = std::make_unique<WinSituation>();
  situation->seat = 1;
  situation->seatWind = 1;
  HandResult result;
  int64_t wins = 0;
  size_t next = 0;
  for (auto _ : state) {
    const BenchHand& h = hands[next];
    next = next + 1 == hands.size() ? 0 : next + 1;
    HandAnalyzer& a = situation->analyzer;
    // The analyzer is reused from hand to hand, so the previous tiles must go before new ones are
    // added.
    a.Clear();
    for (uint8_t t : h.tiles) a.AddTile(t);
    a.Decompose();
    a.FindWaits(situation->waitTable);
    situation->tsumoMarker = h.tsumo ? 0 : -1;
    result.Bind(&info, situation.get(), h.winningTile);
    result.EvaluateWin(nullptr);
    wins += result.payment > 0;
    benchmark::DoNotOptimize(result.payment);
  }
  state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
  // The share is per iteration, so hands met again in a later cycle count again: 9,000 wins in
  // 12,000 iterations give 0.75.
  state.counters["win share"] = static_cast<double>(wins) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullEvaluation);

}  // namespace
