// The computer's thinks on the console thread "THINK_THREAD". In a window the search reads the
// console's clock. Headless, virtual time stands still while the search computes, so the search
// reads a node clock instead and the thread then lets the charged time pass before it reports:
// every think stops at the same node everywhere, frames go on meanwhile, and the match's turn
// clock charges the computer what it thought.
#pragma once

#include <memory>

#include "table/shogi/engine/shogi_search.h"
#include "table/shogi/game/node_clock.h"
#include "table/shogi/game/shogi_match.h"
#include "table/shogi/think/think_thread.h"

namespace shogi {

// Cost of one search node on the node clock, microseconds: the engine's fixed-depth benchmark
// (table_shogi_engine_bench, BM_FixedDepthSearch) searched 175 000 to 260 000 nodes a second on
// the build host, so a headless think charges about what a real one takes under the level
// limits of LevelLimits::Normal.
constexpr int64_t kHeadlessMicrosPerNode = 5;

// The search record with the clock it thinks by, and the thread that runs it.
class ThreadThinkRunner : public ThinkRunner {
 public:
  // headless: the node clock and the waits; otherwise the console clock.
  ThreadThinkRunner(bool headless, PackageReader* package, uint32_t seed);
  ~ThreadThinkRunner() override;

  ShogiSearch& Search() { return *search_; }
  int Start() override;
  void Wait() override;
  void WaitOut(float seconds, const std::atomic<bool>& cancel) override;

 private:
  bool headless_;
  ConsoleClock consoleClock_;
  NodeClock nodeClock_{kHeadlessMicrosPerNode};
  std::unique_ptr<ShogiSearch> search_;
  std::unique_ptr<ThinkThreadHost> host_;
};

}  // namespace shogi
