// One computer decision an iteration on 14-card hands under many house rules, leading and
// answering. The goal is under 0.5 ms, 3 % of a 16.7 ms frame, since the computer decides inside
// the frame in which it is asked.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "table/daifugo/rules/daifugo_cpu.h"

namespace {

constexpr uint8_t kRowChoices[DaifugoSettings::kRows] = {4, 3, 2, 2, 2, 3, 2, 3, 4, 2, 2,
                                                         2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2};

// A fresh deal with two jokers whose first 14-card seat is to act, on an empty table or one of a
// few tricks.
std::unique_ptr<DaifugoGame> MakePosition(std::mt19937& rng) {
  auto game = std::make_unique<DaifugoGame>([] { return 1u; }, nullptr);
  DaifugoSettings settings;
  for (int row = 0; row < DaifugoSettings::kRows; ++row) settings.choices[row] = static_cast<uint8_t>(rng() % kRowChoices[row]);
  settings.choices[5] = 1;
  game->ApplySettings(settings);
  game->random.Seed(rng() | 1);
  game->table.Reset(game->rules);
  game->Deal();
  for (int i = 0; i < 4; ++i) {
    DaifugoSeat& seat = game->seats[i];
    SortCards(seat.cards, seat.cardCount);
    seat.talk = 1 + static_cast<int>(rng() % 10), seat.daring = 1 + static_cast<int>(rng() % 10);
    seat.style = 4 + static_cast<int>(rng() % 17);
    if (seat.cardCount == 14) game->activeSeat = i;
  }
  game->trickOwner = (game->activeSeat + 1) % 4;
  const std::vector<std::vector<DaifugoCard>> tricks = {{}, {{2, 1}}, {{4, 2}, {4, 3}}, {{3, 4}, {4, 4}, {5, 4}}, {{6, 1}, {6, 2}, {6, 3}}};
  const auto& trick = tricks[rng() % tricks.size()];
  if (!trick.empty()) game->table.Put(trick.data(), static_cast<int>(trick.size()), game->rules, true);
  return game;
}

void BM_ChoosePlay(benchmark::State& state) {
  std::mt19937 rng(12);
  std::vector<std::unique_ptr<DaifugoGame>> positions;
  for (int i = 0; i < 256; ++i) positions.push_back(MakePosition(rng));
  size_t next = 0;
  uint8_t raised[16];
  for (auto _ : state) {
    benchmark::DoNotOptimize(DaifugoCpu::ChoosePlay(*positions[next], raised));
    next = (next + 1) % positions.size();
  }
}
BENCHMARK(BM_ChoosePlay)->Unit(benchmark::kMicrosecond);

}  // namespace
