// The real-time clock of a window run.
#include "platform/kernel/pacing.h"

#include <algorithm>

namespace platform::kernel {

// Keeps console time at a fixed offset from host time, set by one pair of anchors that follow()
// replaces after a long stall.
void RealClock::anchor(int64_t consoleNs, int64_t realNs) {
  consoleAnchorNs_ = consoleNs;
  realAnchorNs_ = realNs;
}

int64_t RealClock::follow(int64_t consoleNs, int64_t realNs) {
  const int64_t target = consoleAnchorNs_ + (realNs - realAnchorNs_);
  if (target - consoleNs <= kMaxLateNs) return std::max(consoleNs, target);
  // At 250 ms late the clock moves 100 ms and the other 150 ms are dropped.
  anchor(consoleNs + kMaxLateNs, realNs);
  return consoleNs + kMaxLateNs;
}

}  // namespace platform::kernel
