/*
 * Ties a search to the clock it thinks by and to the thread that runs it. The constructor picks
 * the clock and creates the thread; Start and Wait then pass straight through to the host. WaitOut
 * sleeps off charged time, when headless only.
 */
#include "table/shogi/game/think_runner.h"

#include <algorithm>

#include "platform/kernel/kernel.h"

namespace shogi {

namespace {
constexpr int64_t kWaitSliceMicros = 16667;  // one frame: how soon a stop ends the wait
}

ThreadThinkRunner::ThreadThinkRunner(bool headless, PackageReader* package, uint32_t seed)
    : headless_(headless),
      search_(std::make_unique<ShogiSearch>(headless ? static_cast<ClockSource&>(nodeClock_)
                                                     : static_cast<ClockSource&>(consoleClock_),
                                            package, seed)),
      host_(std::make_unique<ThinkThreadHost>(*search_)) {
  nodeClock_.Watch(*search_);
  host_->Create();
}

ThreadThinkRunner::~ThreadThinkRunner() {
  // The thread ends before the search record it works on goes.
  host_.reset();
}

int ThreadThinkRunner::Start() { return host_->Start(); }

void ThreadThinkRunner::Wait() { host_->Wait(); }

void ThreadThinkRunner::WaitOut(float seconds, const std::atomic<bool>& cancel) {
  if (!headless_) return;
  int64_t left = static_cast<int64_t>(seconds * 1e6f);
  // The flag is read again before each slice: 0.04 s is slept as 16667, 16667 and 6666
  // microseconds, and a stop is noticed once the current slice ends.
  while (left > 0 && !cancel) {
    const int64_t slice = std::min(left, kWaitSliceMicros);
    sceKernelDelayThreadCB(static_cast<SceUInt>(slice));
    left -= slice;
  }
}

}  // namespace shogi
