// The engine side of one frame of 1,000 glyphs of the built-in font and 500 textured sprites:
// filling the lists, queueing, the prepare pass and writing the display list through the layer
// bands. The list is written as a call list that nothing runs, so no rasterisation is counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/gu/vlibgu.h"
#include "engine/gu/vxfont.h"
#include "engine/gu/vxprimitives.h"
#include "engine/gu/vxvisible.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/scheduler.h"

namespace {

struct Text {
  vx::gu::d2::PictureFont* font;
  std::vector<std::uint16_t> codes;
};

void DrawText(void* data) {
  auto* text = static_cast<Text*>(data);
  text->font->BeginDraw();
  int i = 0;
  for (std::uint16_t code : text->codes) {
    vlibGlyphDraw record{0xFFFFFFFF, std::int16_t(8 + (i % 40) * 11), std::int16_t(8 + (i / 40) * 10), 0, 12, 12, code};
    text->font->DrawCode(record);
    ++i;
  }
  text->font->EndDraw();
}

void BM_EngineFrame(benchmark::State& state) {
  platform::kernel::runConsole([&state] {
    vlibGuInit();
    int picture = vlibTextureRegistryGet()->CreateBlank("bench", 64, 64, 32);
    vx::gu::d2::Sprites sprites("sprites", 50, std::int16_t(picture));
    vx::gu::d2::PictureFont font;
    Text text{&font, {}};
    // 1,000 characters of 60 distinct kanji and kana, as a screen of running text has.
    for (int i = 0; i < 1000; ++i) text.codes.push_back(std::uint16_t(i % 3 ? 0x889F + i % 40 : 0x82A0 + i % 20));
    vx::gu::Callbacker textDrawable("text", 65500);
    textDrawable.SetCallback(DrawText, &text);
    std::uint32_t bytes = 256 * 1024;
    void* list = vlibAlloc(bytes);
    for (auto _ : state) {
      sprites.Clear();
      for (int i = 0; i < 500; ++i) {
        float centre[2] = {float(i % 30) * 16.0f, float(i / 30) * 16.0f}, size[2] = {16.0f, 16.0f};
        const std::uint16_t rect[4] = {0, 0, 16, 16};
        sprites.Add(centre, size, rect, 0xFFFFFFFF, i % 7 ? 0.0f : 0.5f);
      }
      vlibGuQueueVisible(&sprites);
      vlibGuQueueVisible(&textDrawable);
      vx::gu::DrawQueue().Prepare();
      vlibGuBeginCallList(list, bytes);
      vlibGuMarkBindingStale();
      vx::gu::DrawQueue().DrawBack();
      vx::gu::DrawQueue().DrawMiddleAndFront();
      benchmark::DoNotOptimize(vlibGuEndCallList());
      vx::gu::DrawQueue().Clear();
    }
    vlibFree(list);
    vlibGuTerm();
    return 0;
  });
}
BENCHMARK(BM_EngineFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
