// One main-loop pass over the title (layers cleared, first draw, pad, scene step, second draw),
// with the sprites queued on layers that no world rasterises. Goal: under 1 ms, 3 % of the
// 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/framework/scene/game.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/tests/fw_test_module.h"

namespace {

void TitlePass(benchmark::State& state) {
  std::vector<kitCell> cells;
  for (int n = 0; n < 93; ++n) cells.push_back({0, float(n % 16) * 16, float(n / 16) * 16, 16, 16, 0});
  std::int32_t textures[1] = {0};
  vlibPictureSheet sheet{};
  vlibPictureSheet::Init(&sheet, 1, textures, cells.data(), int(cells.size()));
  kitSheet = &sheet;
  kitLayerBack = new vlib::graphics::v2dBase();
  kitLayerFront = new vlib::graphics::v2dBase();
  fwtest::install(FwMachineRules{});
  gameLoop.record = &sceneTable[kSceneTitle];
  gameLoop.currentScene = kSceneTitle;
  enterTitleScene();
  gameLoop.state = kStateSubMenu;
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
BENCHMARK(TitlePass);

}  // namespace
