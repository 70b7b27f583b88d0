// Real time of a run in a window (ours): the console clock follows the host's steady clock from an
// anchor. Vertical blanks fall at whole multiples of 1/59.94 s of console time, so they never drift.
#pragma once

#include <cstdint>

namespace platform::kernel {

class RealClock {
 public:
  // The most lateness caught up at once: 100 ms of real time (6 vertical blanks).
  static constexpr int64_t kMaxLateNs = 100'000'000;

  // Console time consoleNs (ns) is real time realNs (host steady ns).
  void anchor(int64_t consoleNs, int64_t realNs);

  // The console time (ns) to run to at real time realNs, never before consoleNs, the console clock
  // now. The clock runs late when nothing could advance it (a frame drawn slowly, a slow host task):
  // up to kMaxLateNs is caught up at once, the blanks in it passing back to back so that a late
  // frame skips the blanks it missed; a longer stall moves the anchor instead, so the console does
  // not race through a backlog of blanks after it.
  int64_t follow(int64_t consoleNs, int64_t realNs);

 private:
  int64_t consoleAnchorNs_ = 0;
  int64_t realAnchorNs_ = 0;
};

}  // namespace platform::kernel
