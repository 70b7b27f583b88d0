// Wrappers of the kernel thread calls that count them and pass them on.
#include "table/engine/tests/thread_calls.h"

#include "platform/kernel/kernel.h"

// Counts thread calls made through the wrapped symbols, then forwards them unchanged and returns
// the kernel's result. The linker's wrap option sends a call of a symbol to its __wrap_ version
// and resolves __real_ to the original. The counters are one shared object, built on first use, so
// they are ready even for a call made during static initialisation. Nothing here resets them, so a
// test has to do that or compare differences.
thread_calls::Counts& thread_calls::counts() {
  static Counts c;
  return c;
}

extern "C" {

// The names embed the mangled C++ symbols, and C linkage keeps them from being mangled again. A
// changed kernel signature changes the symbol, so both halves of the pair must follow it.
SceUID __real__Z21sceKernelCreateThreadPKcPFijPvEiijP23SceKernelThreadOptParam(const char*, SceKernelThreadEntry, int,
                                                                                int, SceUInt,
                                                                                SceKernelThreadOptParam*);
int __real__Z24sceKernelWaitThreadEndCBiPj(SceUID, SceUInt*);
int __real__Z30sceKernelTerminateDeleteThreadi(SceUID);
int __real__Z22sceKernelSuspendThreadi(SceUID);
int __real__Z21sceKernelResumeThreadi(SceUID);

// Counts the attempt before the kernel answers, so a failed creation counts too. The name is
// copied into a string and must not be null.
SceUID __wrap__Z21sceKernelCreateThreadPKcPFijPvEiijP23SceKernelThreadOptParam(const char* name,
                                                                                SceKernelThreadEntry entry,
                                                                                int priority, int stack, SceUInt attr,
                                                                                SceKernelThreadOptParam* option) {
  ++thread_calls::counts().creates;
  thread_calls::counts().lastName = name;
  return __real__Z21sceKernelCreateThreadPKcPFijPvEiijP23SceKernelThreadOptParam(name, entry, priority, stack, attr,
                                                                                  option);
}
// Counted before the wait, so the count is already up while the caller is blocked.
int __wrap__Z24sceKernelWaitThreadEndCBiPj(SceUID id, SceUInt* timeout) {
  ++thread_calls::counts().waitEndsCB;
  return __real__Z24sceKernelWaitThreadEndCBiPj(id, timeout);
}
int __wrap__Z30sceKernelTerminateDeleteThreadi(SceUID id) {
  ++thread_calls::counts().terminateDeletes;
  return __real__Z30sceKernelTerminateDeleteThreadi(id);
}
int __wrap__Z22sceKernelSuspendThreadi(SceUID id) {
  ++thread_calls::counts().suspends;
  return __real__Z22sceKernelSuspendThreadi(id);
}
int __wrap__Z21sceKernelResumeThreadi(SceUID id) {
  ++thread_calls::counts().resumes;
  return __real__Z21sceKernelResumeThreadi(id);
}
}
