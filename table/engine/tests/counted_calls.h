// Counts of the kernel thread calls and the display-list closes and buffer swaps that the engine
// makes (the test binaries wrap them).
#pragma once

#include <string>

namespace counted_calls {

struct Counts {
  int creates = 0, starts = 0, waitEndsCB = 0, runWaitsCB = 0, terminateDeletes = 0, suspends = 0, resumes = 0;
  int finishes = 0, swaps = 0;
  int lastPriority = 0;
  std::string lastName;
};
Counts& counts();

}  // namespace counted_calls
