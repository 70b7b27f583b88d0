// Thread hand-off between two console threads and a virtual-time vertical-blank wait.
#include <benchmark/benchmark.h>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace k = platform::kernel;

namespace {

SceUID gPing, gPong;
int64_t gRounds;

// One round: the main thread signals ping and waits for pong; the partner thread does the reverse.
void BM_SemaphorePingPong(benchmark::State& state) {
  for (auto _ : state) {
    gRounds = state.range(0);
    k::runConsole([] {
      gPing = sceKernelCreateSema("ping", 0, 0, 1, nullptr);
      gPong = sceKernelCreateSema("pong", 0, 0, 1, nullptr);
      SceUID partner = sceKernelCreateThread("partner", [](SceSize, void*) {
        for (int64_t i = 0; i < gRounds; ++i) {
          sceKernelWaitSema(gPing, 1, nullptr);
          sceKernelSignalSema(gPong, 1);
        }
        return 0;
      }, 32, 0x4000, 0, nullptr);
      sceKernelStartThread(partner, 0, nullptr);
      for (int64_t i = 0; i < gRounds; ++i) {
        sceKernelSignalSema(gPing, 1);
        sceKernelWaitSema(gPong, 1, nullptr);
      }
      return 0;
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);  // two hand-offs per round
}
BENCHMARK(BM_SemaphorePingPong)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VirtualVblankWait(benchmark::State& state) {
  for (auto _ : state) {
    gRounds = state.range(0);
    k::runConsole([] {
      for (int64_t i = 0; i < gRounds; ++i) sceDisplayWaitVblankStart();
      return 0;
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualVblankWait)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
