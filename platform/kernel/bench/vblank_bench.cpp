// The vertical blank on real time (a window run): its period over 300 frames against 59.94 Hz, and
// the longest gap between two blanks as the waiting thread sees them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/kernel/display.h"
#include "platform/kernel/scheduler.h"

namespace k = platform::kernel;

namespace {

constexpr int kFrames = 300;  // vertical blanks measured

void BM_RealTimeVblankPeriod(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double periodMs = 0, longestMs = 0;
  for (auto _ : state) {
    k::RunOptions options;
    options.virtualTime = false;
    k::runConsole(
        [&] {
          sceDisplayWaitVblankStart();  // measure from a blank
          Clock::time_point start = Clock::now(), last = start;
          for (int i = 0; i < kFrames; ++i) {
            sceDisplayWaitVblankStart();
            const Clock::time_point now = Clock::now();
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
          }
          periodMs = std::chrono::duration<double, std::milli>(last - start).count() / kFrames;
          return 0;
        },
        options);
  }
  state.counters["period_ms"] = periodMs;
  state.counters["target_ms"] = 1000.0 / 59.94;
  state.counters["rate_hz"] = 1000.0 / periodMs;
  state.counters["longest_gap_ms"] = longestMs;
}
BENCHMARK(BM_RealTimeVblankPeriod)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
