// Building one frame of the daifugo table's display list: a hand of 14 cards, a full trick (13
// plays of four cards) and a speech bubble over every seat, rasterising excluded (the list is a call
// list the GE does not run). The goal is under 1 ms, 6 % of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include "platform/graphics/gu.h"
#include "platform/kernel/scheduler.h"
#include "table/daifugo/daifugo_play.h"
#include "table/daifugo/tests/daifugo_app.h"
#include "table/engine/draw/frame.h"

namespace {

alignas(16) uint32_t gList[0x40000];

// The heaviest table: every seat talking, the local hand full, the trick at its most plays.
void FillTable(DaifugoGame& game) {
  DaifugoSeat& local = game.seats[game.localSeat];
  local.cardCount = 14;
  for (int i = 0; i < 14; ++i) local.cards[i] = {i == 13 ? DaifugoCard::kJoker : 1 + i, i == 13 ? 0 : 1 + i % 4};
  for (DaifugoSeat& seat : game.seats) seat.speechLine = 1;
  DaifugoTable& table = game.table;
  table.trickCardCount = 4;
  table.trickPlays = 13;
  table.trickCardsUsed = 52;
  for (int i = 0; i < 52; ++i) table.trickCards[i] = {1 + i / 4, 1 + i % 4};
}

void PlayFrame(benchmark::State& state) {
  platform::kernel::runConsole([&] {
    table_frame::SetupDisplay(false);
    App app(daifugo_app::PackageScenes());
    daifugo_app::WriteDefaultCustomGame(app);
    DaifugoPlayScene scene(&app);
    FillTable(scene.GetGame());
    int listBytes = 0;
    for (auto _ : state) {
      sceGuStart(sce::kGuCall, gList);
      scene.GetView().Draw(scene.GetGame());
      listBytes = sceGuFinish();
    }
    // The list's size shows the frame was built whole (a missing card or bubble shrinks it).
    state.counters["list_bytes"] = listBytes;
    return 0;
  });
}
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
