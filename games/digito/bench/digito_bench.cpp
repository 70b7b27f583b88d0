// The number puzzle's frame budget. A level-4 challenge board (six searched groups of six numbers)
// over 1000 seeds: goal a mean under 1 ms and a worst under 5 ms (15 % of the 33.3 ms frame), the
// worst reported as a counter. One play frame (the run step and the screen queued on layers that no
// world rasterises), a key pressed every few frames: goal under 1 ms.
#include <benchmark/benchmark.h>

#include <ctime>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "games/digito/scene/digito_scene.h"
#include "games/framework/app/fwmodule.h"

namespace {

struct QuietView : DigitoView {
  void Sound(int) override {}
  void AnswerMark(int, int) override {}
};

// This thread's processor time: the other programs of a loaded machine do not count against a board.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void ChallengeBoard(benchmark::State& state) {
  double worst = 0, total = 0;
  std::uint32_t seed = 0;
  for (auto _ : state) {
    vlibRandSeed(++seed % 1000 + 1);
    const double begin = ThreadMs();
    SetupChallengeBoard(4);
    const double ms = ThreadMs() - begin;
    benchmark::DoNotOptimize(digitoCellValues);
    total += ms;
    if (ms > worst) worst = ms;
  }
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = total / double(state.iterations());
}
BENCHMARK(ChallengeBoard)->Iterations(1000);

void PlayFrame(benchmark::State& state) {
  kitLayerFront = new vlib::graphics::v2dBase();
  QuietView view;
  DigitoSettings settings{};
  TDigitoGame game(&view, &settings);
  game.Reset(1);
  const std::uint32_t keys[4] = {kPadRight, kPadCircle, kPadDown, kPadCross};
  int frame = 0;
  for (auto _ : state) {
    if (game.state == 15 || game.state == 13) game.FreePanels(), game.Reset(1);
    const std::uint32_t key = ++frame % 8 == 0 ? keys[(frame / 8) % 4] : 0;
    kitLayerFront->ClearSprites();
    game.Step(DigitoPad{true, key, key});
    drawDigito(game, 0);
  }
}
BENCHMARK(PlayFrame);

}  // namespace

const FwModule fwModuleRecord{};
