// A think clock that counts work instead of time: the nodes the search has visited, each at a
// fixed cost. Headless runs stand virtual time still while the think thread computes, so a
// real clock would never end a think; this one stops every think at the same node everywhere.
#pragma once

#include <cstdint>

#include "table/shogi/engine/shogi_search.h"

namespace shogi {

class NodeClock : public ClockSource {
 public:
  // microsPerNode: the cost charged for each node, microseconds.
  explicit NodeClock(int64_t microsPerNode) : microsPerNode_(microsPerNode) {}
  void Watch(const ShogiSearch& search) { search_ = &search; }
  // Read only on the think thread (the search's own clock); never goes back, even when the
  // search clears its counters for a new think.
  int64_t NowMicros() override {
    const int64_t nodes = search_ ? search_->stats.nodes : 0;
    if (nodes < lastNodes_) lastNodes_ = 0;
    totalMicros_ += (nodes - lastNodes_) * microsPerNode_;
    lastNodes_ = nodes;
    return totalMicros_;
  }

 private:
  int64_t microsPerNode_;
  const ShogiSearch* search_ = nullptr;
  int64_t lastNodes_ = 0;
  int64_t totalMicros_ = 0;  // microseconds charged so far
};

}  // namespace shogi
