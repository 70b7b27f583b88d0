/*
 * Wraps one kernel semaphore for its whole life, from creation to deletion, and keeps the kernel's
 * latest answer in result, where the error of a failed creation lands too.
 */
#include "sound/engine/vxsoundsema.h"

#include "platform/kernel/kernel.h"

vlibSemaphore::vlibSemaphore(const char* name, int initial, int maximum)
    : id(sceKernelCreateSema(name, 0, initial, maximum, nullptr)) {
  result = id < 0 ? id : 0;
}

vlibSemaphore::~vlibSemaphore() {
  result = sceKernelDeleteSema(id);
  id = -1;
}

int vlibSemaphore::Wait() {
  result = sceKernelWaitSema(id, 1, nullptr);
  return result == 0;
}

int vlibSemaphore::WaitTimeout(SceUInt microseconds, SceUInt* remaining) {
  SceUInt timeout = microseconds;
  result = sceKernelWaitSema(id, 1, &timeout);
  // The kernel writes the time left into timeout; the caller's variable changes only after a
  // successful wait.
  if (result == 0 && remaining != nullptr) *remaining = timeout;
  return result == 0;
}

int vlibSemaphore::Signal() {
  result = sceKernelSignalSema(id, 1);
  return result == 0;
}

int vlibSemaphore::Cancel() {
  int waiting = 0;
  result = sceKernelCancelSema(id, -1, &waiting);
  return result == 0;
}
