// Counts of the kernel thread calls that the thread objects make (the test binary wraps them).
#pragma once

#include <string>

namespace thread_calls {

struct Counts {
  int creates = 0, waitEndsCB = 0, terminateDeletes = 0, suspends = 0, resumes = 0;
  std::string lastName;
};
Counts& counts();

}  // namespace thread_calls
