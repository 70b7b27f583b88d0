// One play frame's game work: the rules on the tests' model clock with a pad that strikes every
// risen enemy, and the display queued on a 2D frame that no world rasterises; a decided battle
// starts again. Goal: under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/vlibobject.h"
#include "engine/system/vlibdebug.h"
#include "games/veilrunner/hud/veil_hud.h"
#include "games/veilrunner/tests/veil_fixture.h"

namespace {

class LayerCanvas : public VeilCanvas {
 public:
  LayerCanvas() : layer_(new vlib::graphics::v2dBase()) {}
  ~LayerCanvas() override { vlibObjectRelease(layer_); }
  void Clear() override { layer_->ClearSprites(); }
  void Sprite(VeilSheet sheet, const float* d, const float* s, const float* colour, int layer) override {
    const float source[4] = {s[0], s[1], s[0] + s[2], s[1] + s[3]};
    layer_->DrawSpriteAt(d, source, sheet == VeilSheet::Display ? 1 : 2, colour, layer);
  }
  void Fill(const float* d, const float* colour, int layer) override {
    layer_->FillRect(colour, layer, d[0], d[1], d[2], d[3]);
  }

 private:
  vlib::graphics::v2dBase* layer_;
};

std::uint32_t Strike(const veil_btlMain& b) {
  if (b.playerAction != kVeilIdle) return 0;
  for (int hole = 0; hole < kVeilHoles; ++hole)
    if (b.holeActive[hole] && b.holeStage[hole] == 2 && b.holeKind[hole] <= 2 && !b.holeDecoy[hole])
      return holeButton(hole);
  return 0;
}

void PlayFrame(benchmark::State& state) {
  LayerCanvas canvas;
  auto battle = std::make_unique<Battle>(2);
  battle->ToPlay();
  vlibRandSeed(1);
  for (auto _ : state) {
    if (battle->b.state != kVeilPlay) {
      state.PauseTiming();
      battle = std::make_unique<Battle>(2);
      battle->ToPlay();
      state.ResumeTiming();
    }
    battle->Frame(Strike(battle->b));
    veilDrawHud(battle->b, &canvas);
  }
}
BENCHMARK(PlayFrame);

}  // namespace
