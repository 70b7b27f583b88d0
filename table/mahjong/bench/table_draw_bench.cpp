// The display list of a busy table frame per iteration: round state 9 with four hands, 60
// discards, eight melds, the dead wall, the score board and four speech bubbles. The list is
// written but never rasterised. The budget is 2 ms a frame (12 % of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/gu.h"
#include "table/engine/io/package.h"
#include "table/engine/text/text_sprite.h"
#include "table/mahjong/data/mahjong_members.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/table.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

alignas(16) uint32_t gList[1 << 18];

std::vector<uint8_t> BuildPackage() {
  if (!tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)) return {};
  std::vector<ppk::Member> members;
  for (auto& [name, bytes] : mahjong_members::Members()) members.push_back({name, bytes});
  return ppk::WritePackage(members, 1);
}

void SeedBusyHand(tg_jyantaku& t) {
  t.wall->Shuffle(0);
  for (int s = 0; s < 4; ++s) {
    Player& p = *t.seat[s];
    for (int i = 0; i < 13; ++i) p.hand.Add(t.wall->At(t.wall->next++));
    for (int i = 0; i < 15; ++i) p.discards.Discard(t.wall->At(t.wall->next++), false);
    for (int m = 0; m < 2; ++m) {
      HaiEntry a = t.wall->At(t.wall->next++), b = a, c = a;
      c.SetOwner(2);
      p.melds.AddPon(a, b, c);
    }
    t.bubbles.Add(s, s, 1 << 30);  // frames: they stay for the whole run
  }
  t.seat[0]->hand.ShowAll();
  t.wall->replacementDraws = 1;
  t.roundState = 9;
  t.turnSeat = 2;
}

void BM_TableFrame(benchmark::State& state) {
  const std::vector<uint8_t> image = BuildPackage();
  Package package;
  if (!package.Open(image.data(), image.data() + image.size())) {
    state.SkipWithError("the package did not open");
    return;
  }
  FontLib fontLib;
  FontFace face(0);
  tg_jyantaku table;
  TableSettings settings;
  if (!table.Load(package, face, settings)) {
    state.SkipWithError("the table did not load");
    return;
  }
  SeedBusyHand(table);
  int64_t bytes = 0;
  for (auto _ : state) {
    sceGuStart(sce::kGuCall, gList);
    table.Draw();
    bytes = sceGuFinish();
  }
  state.counters["list_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
