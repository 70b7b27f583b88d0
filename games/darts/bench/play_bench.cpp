// One play frame's game work: the display's cells queued on layers that no world rasterises, then
// the run step, over a cricket match against the computer that starts again when it ends. Goal:
// under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitcells.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/darts/darts_game.h"
#include "games/darts/darts_hud.h"
#include "games/darts/darts_play.h"
#include "games/darts/darts_sheet.h"
#include "games/darts/tests/darts_fixture.h"

namespace {

void PlayFrame(benchmark::State& state) {
  std::vector<kitCell> cells = kitCellTable(darts::sheetLayout());
  std::int32_t textures[darts::kSheetPictures] = {};
  vlibPictureSheet sheet{};
  vlibPictureSheet::Init(&sheet, darts::kSheetPictures, textures, cells.data(), int(cells.size()));
  kitSheet = &sheet;
  kitLayerBack = new vlib::graphics::v2dBase();
  kitLayerFront = new vlib::graphics::v2dBase();
  freshGame(kRuleCricket, 1, 0);
  int frame = 0;
  for (auto _ : state) {
    if (dartsGame.gameOver != 0) freshGame(kRuleCricket, 1, 0);
    const bool press = ++frame % 32 == 0;
    pad(press ? kPadLeft : 0, press ? kPadLeft : 0);
    kitClear2dLayers();
    PLdrawGame();
    PLrunGame();
  }
  kitSheet = nullptr;
}
BENCHMARK(PlayFrame);

}  // namespace
