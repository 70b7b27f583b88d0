// One main-loop pass over darts' setup screen (layers cleared, first draw, pad, page step, second
// draw with the summary panel and the help line), and one over dice gambling's item and value
// pages, with the sprites queued on layers that no world rasterises and the texts written into a
// text object that is never drawn. Goal: under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dtext.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/scene/game.h"
#include "games/framework/setup/setup.h"
#include "games/framework/tests/fw_test_module.h"

namespace {

void SetupPass(benchmark::State& state, const FwSetupGame* game, int page) {
  std::vector<kitCell> cells;
  for (int n = 0; n < 232; ++n) cells.push_back({0, float(n % 16) * 16, float(n / 16) * 16, 16, 16, 0});
  std::int32_t textures[1] = {0};
  vlibPictureSheet sheet{};
  vlibPictureSheet::Init(&sheet, 1, textures, cells.data(), int(cells.size()));
  kitSheet = &sheet;
  kitLayerBack = new vlib::graphics::v2dBase();
  kitLayerFront = new vlib::graphics::v2dBase();
  kitText = new vlib::graphics::v3dText();
  static kitGameTables tables;
  tables.layoutB = fwSlideOffsets;
  kitRegisterGame(&tables);
  fwtest::install(FwMachineRules{});
  fwSetupSelect(game);
  initSettings();
  gameLoop.record = &sceneTable[kSceneSetup];
  gameLoop.currentScene = kSceneSetup;
  enterSetupScene();
  gameLoop.state = kStateEnter;
  playGame();
  setupState.page = page;
  setupState.pageCursor[1] = 0;
  const vlibPadPublished pad{};
  for (auto _ : state) {
    kitClear2dLayers();
    v3dTextAreaReset();
    sceneDrawFirst();
    kitPadSet(&pad);
    playGame();
    sceneDrawSecond();
  }
  kitSheet = nullptr;
}
void DartsTopPage(benchmark::State& state) { SetupPass(state, &fwSetupDarts, 0); }
void DiceValuePage(benchmark::State& state) { SetupPass(state, &fwSetupPebblo, 2); }
BENCHMARK(DartsTopPage);
BENCHMARK(DiceValuePage);

}  // namespace
