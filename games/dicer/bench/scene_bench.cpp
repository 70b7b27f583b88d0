// The field scene's per-frame step (floor, dice, walker and effect placement by the scene mask,
// the effect pools' updates) for a busy field: 52 dice turning and moving every frame, the
// walker walking, 64 sparks (sprites of the common sheet), 20 smokes and 10 Happy Ones live, on the real engine with PUZZLE's models from
// the built disc. Drawing is not part of it. The budget is 2 ms, 6 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/tests/puzzle_world.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"

namespace {

constexpr int kBusyDice = 52, kSparks = 64, kSmokes = 20, kHappyOnes = 10;

// 52 standing dice over the 7 x 7 field and a row beyond, the walker on the floor.
void BusyField() {
  for (int i = 0; i < kBusyDice; ++i) {
    DiceRecord& d = diceRecords[i];
    d.cellX = 1 + i % 7, d.cellY = 1 + i / 7;
    d.state = kDieStanding;
    d.kind = i % kDieKinds;
    d.display = 1.0f;
    d.position[0] = float(d.cellX) * kCellUnits + 500, d.position[1] = -500, d.position[2] = float(d.cellY) * kCellUnits + 500;
  }
  walkers[0].state = kWalkerNormal;
  walkers[0].animation = 1;
}

void SceneFrame(benchmark::State& state) {
  platform::hostOptions().headless = true;
  platform::hostOptions().disc = DICER_DISC;
  platform::kernel::runConsole([&] {
    vlibSystemState.started = 0;
    vlibInitialize();
    dicer_test::PuzzleWorldOpen();
    CommonSheetsLoad();
    SceneLoad();
    SceneShow();
    BusyField();
    DiceModelsCreate(kBusyDice);
    int frame = 0;
    for (auto _ : state) {
      // Effects started again as they end, so that the pools stay full.
      while (cellEffects.sparkCount < kSparks) CellSparkStart(diceRecords[frame % kBusyDice].position, frame % 3);
      while (smokeEffects.count < kSmokes) SmokeEffectStart(frame % kBusyDice);
      while (happyEffects.count < kHappyOnes) HappyOneEffectStart(diceRecords[frame % kBusyDice].position);
      for (int i = 0; i < kBusyDice; ++i) diceRecords[i].rotation[i % 3] = 0.01f * float(frame + i);
      walkers[0].position[0] = 1500.0f + float(frame % 500) * 10.0f;
      SceneFieldStep(0x11F, kBusyDice, 1);
      ++frame;
    }
    SceneRelease();
    CommonSheetsFree();
    dicer_test::PuzzleWorldClose();
    vlibShutdown();
    return 0;
  });
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
