// The manual's WARS page, two logic passes as the manual runs them in one frame: the page frame
// with five scripted walkers over 100 dice records on WARS's rules, the attacks' shots, and the
// overlay that queues the texts and the life gauges, on the real engine with the built disc's
// manual archive. Rasterising is not part of it. The budget is 4 ms, 12 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/manual/manual_mode.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/tests/puzzle_world.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

namespace {

constexpr int kKindWars = 7;
constexpr int kPassesPerFrame = 2;

// The WARS page from its first part, past its lead-in.
void StartWarsPage() {
  manualRun.kind = kKindWars;
  manualRun.part = 0;
  gameState = kStateRoundStart;
  for (int i = 0; i < 32; ++i) GameStep();
}

void Pass() {
  GameStep();
  modeRecords[kModeManual].overlay(kitLayerFront);
  HudDraw();
}

void WarsPageFrame(benchmark::State& state) {
  platform::hostOptions().headless = true;
  platform::hostOptions().disc = DICER_DISC;
  platform::kernel::runConsole([&] {
    vlibSystemState.started = 0;
    vlibInitialize();
    dicer_test::FieldWorldOpen("manualpsp.arc", kModeManual);
    CommonSheetsLoad();
    kitLayerFront = new vlib::graphics::v2dBase();
    kitLayerBack = new vlib::graphics::v2dBase();
    attachDefaultText();
    DiceTimingSet();
    MNinitMode();
    modeRecord = &modeRecords[kModeManual];
    ModeSheetsLoad();
    SceneLoad();
    SceneShow();
    StartWarsPage();
    for (auto _ : state) {
      kitClear2dLayers();
      v3dTextAreaReset();
      for (int i = 0; i < kPassesPerFrame; ++i) Pass();
      if (manualRun.ended || manualRun.kind != kKindWars) {
        state.PauseTiming();
        StartWarsPage();
        state.ResumeTiming();
      }
    }
    benchmark::DoNotOptimize(walkers[0].position[0]);
    modeRecords[kModeManual].exit();  // the page's data goes with this console's memory
    SceneRelease();
    ModeSheetsFree();
    CommonSheetsFree();
    dicer_test::PuzzleWorldClose();
    vlibShutdown();
    return 0;
  });
}
BENCHMARK(WarsPageFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
