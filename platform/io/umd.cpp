/*
 * Keeps one flag for whether a disc is in the drive and derives the drive state from it.
 * setDiscInserted changes the flag, wakes the threads blocked in waitDrive and then notifies the
 * registered callbacks; the input script's events arrive there through a listener. The callback
 * list has its own mutex, while the flag is atomic and is read without it.
 */
#include "platform/io/umd.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/io/errors.h"
#include "platform/io/io.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace platform::io {
namespace {

std::atomic<bool> inserted{true};
std::mutex callbacksLock;
std::vector<SceUID> callbacks;

// Built on first use, so it does not depend on the order in which static objects are initialised.
kernel::WaitQueue& driveWaiters() {
  static kernel::WaitQueue queue;
  return queue;
}

// The input script's media events. Registered by a static initialiser, before any run of the
// kernel starts, so that it stays registered across runs (listeners added inside a run end with it).
[[maybe_unused]] const int mediaListener = input::addEventListener([](input::Event event) {
  switch (event) {
    case input::Event::DiscRemove: setDiscInserted(false); break;
    case input::Event::DiscInsert: setDiscInserted(true); break;
    case input::Event::MsRemove: setMemoryStickInserted(false); break;
    case input::Event::MsInsert: setMemoryStickInserted(true); break;
    default: break;
  }
});

int driveStat() {
  // The state is either 0x01 or 0x32; the CHANGED and INITING bits are never reported, so a wait
  // on those alone is not met by any disc change.
  return inserted ? SCE_UMD_PRESENT | SCE_UMD_INITED | SCE_UMD_READY : SCE_UMD_NOT_PRESENT;
}

int waitDrive(int stat, SceUInt timeout, bool withCallbacks) {
  kernel::checkpoint();
  // The console's 0 means no limit, which the wait queue takes as -1; 50000 passes through
  // unchanged.
  int64_t limit = timeout == 0 ? -1 : static_cast<int64_t>(timeout);
  return driveWaiters().wait([stat] { return (driveStat() & stat) != 0; }, limit, withCallbacks);
}

}  // namespace

void setDiscInserted(bool now) {
  // Setting the state it already has wakes and notifies nobody. The new value is stored before the
  // wake-up, because woken threads test it again.
  if (inserted.exchange(now) == now) return;
  driveWaiters().wakeAll();
  std::vector<SceUID> notify;
  {
    std::lock_guard guard(callbacksLock);
    // Copied so that the lock is not held while notifying; registering and unregistering take the
    // same lock.
    notify = callbacks;
  }
  for (SceUID cb : notify) sceKernelNotifyCallback(cb, driveStat());
}

bool discInserted() { return inserted; }

}  // namespace platform::io

using namespace platform::io;

int sceUmdCheckMedium() {
  platform::kernel::checkpoint();
  return discInserted() ? 1 : 0;
}

int sceUmdActivate(int mode, const char* aliasName) {
  platform::kernel::checkpoint();
  // The name must be known to be readable before strcmp walks it.
  if (!aliasName || !platform::memory::validString(aliasName)) return sce::kErrorIllegalAddress;
  if (mode != 1 || std::strcmp(aliasName, "disc0:") != 0) return sce::kErrorIoInvalid;
  return discInserted() ? 0 : sce::kErrorUmdNoMedium;
}

int sceUmdGetDriveStat() {
  platform::kernel::checkpoint();
  return driveStat();
}

int sceUmdWaitDriveStat(int stat) { return waitDrive(stat, 0, false); }
int sceUmdWaitDriveStatWithTimer(int stat, SceUInt timeout) { return waitDrive(stat, timeout, false); }
int sceUmdWaitDriveStatCB(int stat, SceUInt timeout) { return waitDrive(stat, timeout, true); }

int sceUmdRegisterUMDCallBack(SceUID cbid) {
  platform::kernel::checkpoint();
  std::lock_guard guard(callbacksLock);
  // Registering an id twice succeeds but keeps one entry, so it is notified once per change and a
  // single unregister removes it.
  if (std::find(callbacks.begin(), callbacks.end(), cbid) == callbacks.end()) callbacks.push_back(cbid);
  return 0;
}

int sceUmdUnRegisterUMDCallBack(SceUID cbid) {
  platform::kernel::checkpoint();
  std::lock_guard guard(callbacksLock);
  auto found = std::find(callbacks.begin(), callbacks.end(), cbid);
  if (found == callbacks.end()) return sce::kErrnoInvalid;
  callbacks.erase(found);
  return 0;
}
