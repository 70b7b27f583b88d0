// One play frame's game work: the round flow, the dice physics and the overlay's pictures queued
// (into a list no world rasterises), over four-player games whose people stake and throw on a
// scripted pad, started again at a series end. Goal: under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/kit/kitrandom.h"
#include "games/pebblo/hud/pebblo_hud.h"
#include "games/pebblo/play/pebblo_flow.h"

namespace {

class ScriptHost : public DiceHost {
 public:
  std::uint32_t pressed = 0;
  int machineState = 4;  // 4 sub-menu, 5 run start, 0 run
  std::uint32_t Held() override { return 0; }
  std::uint32_t Pressed() override { return pressed; }
  int RepeatUpDown() override { return 0; }
  void Se(int) override {}
  void Bgm(int) override {}
  void Show3d(bool) override {}
  void StartRun() override { machineState = 5; }
  void StopCamera() override {}
  void LeaveToTitle() override {}
  void Trace(const char*) override {}
};

struct Sprite {
  int cell;
  float x, y, alpha;
};

class QueueCanvas : public DiceCanvas {
 public:
  std::vector<Sprite> queue;
  void Cell(int cell, float x, float y, float alpha) override { queue.push_back({cell, x, y, alpha}); }
  void CellScaled(int cell, float x, float y, float, float alpha) override { queue.push_back({cell, x, y, alpha}); }
  void Window(float x, float y, float, float, float alpha) override { queue.push_back({-1, x, y, alpha}); }
  void Screen(float, float, float, float alpha) override { queue.push_back({-2, 0, 0, alpha}); }
  void Se(int) override {}
};

void Start(ScriptHost* host) {
  DiceRules rules;
  rules.playerCount = 4;
  rules.bankerChange = 1;
  diceResetTable(rules);
  host->machineState = 4;
  PLenterPlay();
}

void PlayFrame(benchmark::State& state) {
  ScriptHost host;
  QueueCanvas canvas;
  canvas.queue.reserve(256);
  diceSetHost(&host);
  kitMtSeed(905);
  Start(&host);
  int frame = 0;
  for (auto _ : state) {
    if (diceFlow.state == SERIES_END) Start(&host);
    ++frame;
    host.pressed = frame % 16 == 0 ? kDicePadTriangle : frame % 16 == 8 ? kDicePadCircle : 0;
    canvas.queue.clear();
    PLdrawHudOn(&canvas, frame);
    if (host.machineState == 4) PLsubMenuStep(), diceStepThrow();
    if (host.machineState == 5) host.machineState = 0, PLstartRunCounter();
    PLframeStep();
    if (host.machineState == 0) PLrunRound(), diceStepThrow();
    benchmark::DoNotOptimize(canvas.queue.data());
  }
  diceSetHost(nullptr);
}
BENCHMARK(PlayFrame);

}  // namespace
