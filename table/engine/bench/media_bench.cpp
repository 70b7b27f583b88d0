// Building one frame's display list of table-game drawing: 200 box and picture sprites, 30 text
// sprites and the 8 portraits (rasterising excluded: the list is a call list the GE does not run).
// The goal is under 1 ms, 6 % of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/graphics/gu.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/text/text_sprite.h"
#include "tools/pictures/pictures.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

alignas(16) uint32_t gList[0x40000];

std::vector<uint8_t> Sheet() {
  tools::pictures::GimPicture gim;
  gim.width = 160, gim.height = 120;
  gim.pixels.assign(160 * 120 * 4, 0x80);
  return tools::pictures::writeGim(gim);
}

void MediaFrame(benchmark::State& state) {
  std::vector<ppk::Member> members;
  for (int c = 1; c <= 8; ++c) members.push_back({"public/image/char0" + std::to_string(c) + ".gim", Sheet()});
  const std::vector<uint8_t> image = ppk::WritePackage(members);
  Package package;
  package.Open(image.data(), image.data() + image.size());
  FontLib lib;
  std::vector<std::unique_ptr<TextSprite>> texts;
  {
    FontFace face(0);
    for (int i = 0; i < 30; ++i) {
      texts.push_back(std::make_unique<TextSprite>(face));
      texts.back()->SetTextSjis("\x82\xA0\x82\xA2\x82\xA4 Table Media 123");
      texts.back()->Render(0, -1, -1, 24, 1);
    }
  }
  TCharactor portraits[8];
  for (int c = 0; c < 8; ++c) portraits[c].Setup(package, c, 0xFFA95797);
  TextureSprite& sheet = *const_cast<TextureSprite*>(TCharactor::SharedSheet(0));
  RectSprite box;
  for (auto _ : state) {
    sceGuStart(sce::kGuCall, gList);
    for (int i = 0; i < 100; ++i) {
      box.FillRect(i % 20 * 24, i / 20 * 24, 20, 20);
      sheet.DrawSprite(i % 20 * 24, 150, 40, 40, 0, 0);
    }
    for (int i = 0; i < 30; ++i) texts[i]->Draw(i % 3 * 160, i / 3 * 24, -1, -1, 0, 0, -1, -1);
    for (int c = 0; c < 8; ++c) {
      portraits[c].Animate();
      portraits[c].Draw(c * 58, 200);
    }
    benchmark::DoNotOptimize(sceGuFinish());
  }
}
BENCHMARK(MediaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
