// Linker wrappers (--wrap) of the platform calls that the media tests watch; each records the call
// and passes it on unless a failure was asked for.
#include "table/engine/tests/platform_calls.h"

#include "platform/io/io.h"
#include "platform/io/modules.h"
#include "platform/kernel/kernel.h"

namespace calls {

// Built on the first call and the same object from then on. The fixture empties it by assigning a
// fresh Record before each test.
Record& recorded() {
  static Record record;
  return record;
}

namespace {

// Whether the media semaphore is taken (0x800201AD) during a call; -1 before it exists.
int LockState() {
  if (recorded().semaphores.empty()) return -1;
  SceUID id = recorded().semaphores.back().id;
  int state = sceKernelPollSema(id, 1);
  if (state == 0) sceKernelSignalSema(id, 1);
  return state;
}

}  // namespace
}  // namespace calls

using calls::recorded;

extern "C" {

SceUID __real__Z9sceIoOpenPKcii(const char* file, int flags, SceMode mode);
// With --wrap the linker sends calls of the function here, while the __real_ name reaches the
// function itself. The call is recorded before a failure is considered, so failed opens are listed
// too.
SceUID __wrap__Z9sceIoOpenPKcii(const char* file, int flags, SceMode mode) {
  recorded().opens.push_back(file);
  recorded().lockStateInCalls.push_back(calls::LockState());
  // Counts down, so a value of 2 fails two opens and lets the third through.
  if (recorded().openFailures > 0) {
    --recorded().openFailures;
    return recorded().openError;
  }
  return __real__Z9sceIoOpenPKcii(file, flags, mode);
}

int __real__Z9sceIoReadiPvj(SceUID fd, void* data, SceSize size);
int __wrap__Z9sceIoReadiPvj(SceUID fd, void* data, SceSize size) {
  recorded().reads.push_back(size);
  recorded().lockStateInCalls.push_back(calls::LockState());
  // The delay serves one read. It is cleared before the sleep, because other threads may run and
  // read in the meantime and would be delayed as well.
  if (SceUInt delay = recorded().readDelayUs) {
    recorded().readDelayUs = 0;
    sceKernelDelayThread(delay);
  }
  // A read of 0 bytes looks like the end of the file; the buffer and the file position stay
  // untouched.
  return recorded().zeroReads ? 0 : __real__Z9sceIoReadiPvj(fd, data, size);
}

SceUID __real__Z19sceKernelLoadModulePKciP17SceKernelLMOption(const char* path, int flags, SceKernelLMOption* option);
SceUID __wrap__Z19sceKernelLoadModulePKciP17SceKernelLMOption(const char* path, int flags, SceKernelLMOption* option) {
  // A call without options is recorded with partition -1, size 0 and access -1.
  recorded().loads.push_back(
      {path, option ? option->mpidText : -1, option ? option->size : 0, option ? int(option->access) : -1});
  // The call is already recorded here, so two failures and one success leave three loads in the
  // record.
  if (recorded().loadFailures > 0) {
    --recorded().loadFailures;
    return sce::kErrnoIo;
  }
  SceUID id = __real__Z19sceKernelLoadModulePKciP17SceKernelLMOption(path, flags, option);
  // Start, stop and unload are given just an id; this map is what turns it back into a path for
  // them.
  recorded().moduleIds[id] = path;
  return id;
}

int __real__Z20sceKernelStartModuleijPvPiP17SceKernelSMOption(SceUID id, SceSize size, void* argp, int* status,
                                                              SceKernelSMOption* option);
int __wrap__Z20sceKernelStartModuleijPvPiP17SceKernelSMOption(SceUID id, SceSize size, void* argp, int* status,
                                                              SceKernelSMOption* option) {
  // A refused start does not reach the kernel, so the module stays loaded but not started, as the
  // manager would find it after a real failure.
  if (recorded().moduleIds[id] == recorded().startFailPath) return sce::kErrorModuleAlreadyStarted;
  return __real__Z20sceKernelStartModuleijPvPiP17SceKernelSMOption(id, size, argp, status, option);
}

int __real__Z19sceKernelStopModuleijPvPiP17SceKernelSMOption(SceUID id, SceSize size, void* argp, int* status,
                                                             SceKernelSMOption* option);
int __wrap__Z19sceKernelStopModuleijPvPiP17SceKernelSMOption(SceUID id, SceSize size, void* argp, int* status,
                                                             SceKernelSMOption* option) {
  // Recorded before the call is passed on, so the list shows the order of the requests whatever
  // their results.
  recorded().stops.push_back(recorded().moduleIds[id]);
  return __real__Z19sceKernelStopModuleijPvPiP17SceKernelSMOption(id, size, argp, status, option);
}

int __real__Z21sceKernelUnloadModulei(SceUID id);
int __wrap__Z21sceKernelUnloadModulei(SceUID id) {
  // The path is kept in the map after the unload, so a later call with the same id would still be
  // recorded by name.
  recorded().unloads.push_back(recorded().moduleIds[id]);
  return __real__Z21sceKernelUnloadModulei(id);
}

SceUID __real__Z19sceKernelCreateSemaPKcjiiPv(const char* name, SceUInt attr, int init, int max, void* option);
SceUID __wrap__Z19sceKernelCreateSemaPKcjiiPv(const char* name, SceUInt attr, int init, int max, void* option) {
  // The semaphore is created first because its id belongs in the record; LockState polls the id of
  // the last one added.
  SceUID id = __real__Z19sceKernelCreateSemaPKcjiiPv(name, attr, init, max, option);
  recorded().semaphores.push_back({name, attr, init, max, id});
  return id;
}

}  // extern "C"
