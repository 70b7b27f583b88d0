// The field scene's per-frame step (floor, dice, walker and effect placement by the scene mask,
// the effect pools' updates) for a busy TRIAL field: 52 dice turning and moving every frame, two
// walkers walking, 64 sparks (sprites of the common sheet), 20 smokes, 10 Happy Ones and a burst
// of 100 paper pieces live, on the real engine with TRIAL's models from the built disc. Drawing
// is not part of it. The budget is 2 ms, 6 % of a 33.3 ms frame.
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

constexpr int kBusyDice = 52, kSparks = 64, kSmokes = 20, kHappyOnes = 10, kPieces = 100, kBusyWalkers = 2;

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
  for (int n = 0; n < kBusyWalkers; ++n) {
    walkers[n].state = kWalkerNormal;
    walkers[n].animation = 1;
  }
}

void SceneFrame(benchmark::State& state) {
  platform::hostOptions().headless = true;
  platform::hostOptions().disc = DICER_DISC;
  platform::kernel::runConsole([&] {
    vlibSystemState.started = 0;
    vlibInitialize();
    dicer_test::FieldWorldOpen("trial0psp.arc", kModeTrial);
    CommonSheetsLoad();
    SceneLoad();
    SceneShow();
    BusyField();
    DiceModelsCreate(kBusyDice);
    const float area[4] = {1000, 1000, 7000, 7000};  // world units: the field
    PieceBurstStart(area, kPieces, -6000.0f, 0.0f);
    int frame = 0;
    for (auto _ : state) {
      // Effects started again as they end, so that the pools stay full.
      while (cellEffects.sparkCount < kSparks) CellSparkStart(diceRecords[frame % kBusyDice].position, frame % 3);
      while (smokeEffects.count < kSmokes) SmokeEffectStart(frame % kBusyDice);
      while (happyEffects.count < kHappyOnes) HappyOneEffectStart(diceRecords[frame % kBusyDice].position);
      for (int i = 0; i < kBusyDice; ++i) diceRecords[i].rotation[i % 3] = 0.01f * float(frame + i);
      for (int n = 0; n < kBusyWalkers; ++n) walkers[n].position[0] = 1500.0f + float((frame + 200 * n) % 500) * 10.0f;
      PieceBurstUpdate();
      SceneFieldStep(0x11F, kBusyDice, kBusyWalkers);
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
