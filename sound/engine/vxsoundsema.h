// A small wrapper over a kernel semaphore that keeps the kernel's result of its last call.
#pragma once

#include "platform/kernel/types.h"

class vlibSemaphore {
 public:
  vlibSemaphore(const char* name, int initial, int maximum);
  ~vlibSemaphore();
  vlibSemaphore(const vlibSemaphore&) = delete;
  vlibSemaphore& operator=(const vlibSemaphore&) = delete;

  // Each returns 1 when the kernel answered 0, else 0.
  int Wait();
  int WaitTimeout(SceUInt microseconds, SceUInt* remaining);
  int Signal();
  int Cancel();

  SceUID id = -1;
  int result = 0;
};
