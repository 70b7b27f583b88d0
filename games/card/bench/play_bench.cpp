// One battle frame's game work: the 24 cards placed on their anchors, the rules and match flow
// on the tests' host, and the overlay queued on a 2D frame that no world rasterises; a finished
// match starts again. Goal: under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitsheet.h"
#include "games/card/hud/card_hud.h"
#include "games/card/play/card_place.h"
#include "games/card/tests/card_fixture.h"

namespace {

class LayerCanvas : public CardCanvas {
 public:
  LayerCanvas() : layer_(new vlib::graphics::v2dBase()) {}
  ~LayerCanvas() override { vlibObjectRelease(layer_); }
  void Clear() override { layer_->ClearSprites(); }
  void Picture(const float d[4], const float s[4], const float colour[4]) override {
    layer_->DrawSpriteAt(d, s, 1, colour, kCardHudLayer);
  }
  void Fill(const float r[4], const float colour[4]) override {
    layer_->FillRect(colour, kCardFadeLayer, r[0], r[1], r[2], r[3]);
  }

 private:
  vlib::graphics::v2dBase* layer_;
};

vlibMatrix At(int node) { return vlibMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(node), 0, 0, 1}}; }

void BattleFrame(benchmark::State& state) {
  LayerCanvas canvas;
  vlibMatrix placed[kCardCount];
  auto match = std::make_unique<Match>(cardRuleWord(0, 0, 0));
  match->ToPlay();
  for (auto _ : state) {
    if (match->b.flow == kCardResult) {
      state.PauseTiming();
      match = std::make_unique<Match>(cardRuleWord(0, 0, 0));
      match->ToPlay();
      state.ResumeTiming();
    }
    cardPlaceCards(match->b, At, [&](int card, const vlibMatrix& m) { placed[card] = m; });
    match->Frame();
    cardDrawHud(match->b, &canvas);
    benchmark::DoNotOptimize(placed);
  }
}
BENCHMARK(BattleFrame);

}  // namespace
