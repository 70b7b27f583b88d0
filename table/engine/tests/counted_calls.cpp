// Wrappers of the kernel thread calls and of the display-list close and buffer swap that count
// them and pass them on.
#include "table/engine/tests/counted_calls.h"

#include "platform/graphics/gu.h"
#include "platform/kernel/kernel.h"

// Counts selected kernel and graphics calls while leaving their behaviour unchanged. The linker's
// wrap option sends a call of a named symbol to its __wrap_ function, which updates the shared
// counts and forwards the arguments to the __real_ symbol, the original function. Tests assign an
// empty Counts before the calls they want to measure and read the fields afterwards.
counted_calls::Counts& counted_calls::counts() {
  static Counts c;
  return c;
}

extern "C" {

// These names contain the mangled C++ names, parameter types included, so C linkage is needed to
// keep them from being mangled again. If a wrapped function's parameters change, its symbol
// changes too, and the names here and in the link options must follow. The linker does not compare
// the types, so each declaration has to match the original by hand.
SceUID __real__Z21sceKernelCreateThreadPKcPFijPvEiijP23SceKernelThreadOptParam(const char*, SceKernelThreadEntry, int,
                                                                                int, SceUInt,
                                                                                SceKernelThreadOptParam*);
int __real__Z20sceKernelStartThreadijPv(SceUID, SceSize, void*);
int __real__Z24sceKernelWaitThreadEndCBiPj(SceUID, SceUInt*);
int __real__Z19sceKernelWaitSemaCBiiPj(SceUID, int, SceUInt*);
int __real__Z30sceKernelTerminateDeleteThreadi(SceUID);
int __real__Z22sceKernelSuspendThreadi(SceUID);
int __real__Z21sceKernelResumeThreadi(SceUID);
int __real__Z11sceGuFinishv();
void* __real__Z16sceGuSwapBuffersv();

// The name and priority describe the latest request only, and are recorded before the call, so a
// creation that fails is counted as well. The name is copied into a string and must not be null.
SceUID __wrap__Z21sceKernelCreateThreadPKcPFijPvEiijP23SceKernelThreadOptParam(const char* name,
                                                                                SceKernelThreadEntry entry,
                                                                                int priority, int stack, SceUInt attr,
                                                                                SceKernelThreadOptParam* option) {
  ++counted_calls::counts().creates;
  counted_calls::counts().lastName = name;
  counted_calls::counts().lastPriority = priority;
  return __real__Z21sceKernelCreateThreadPKcPFijPvEiijP23SceKernelThreadOptParam(name, entry, priority, stack, attr,
                                                                                  option);
}
int __wrap__Z20sceKernelStartThreadijPv(SceUID id, SceSize size, void* argument) {
  ++counted_calls::counts().starts;
  return __real__Z20sceKernelStartThreadijPv(id, size, argument);
}
int __wrap__Z24sceKernelWaitThreadEndCBiPj(SceUID id, SceUInt* timeout) {
  ++counted_calls::counts().waitEndsCB;
  return __real__Z24sceKernelWaitThreadEndCBiPj(id, timeout);
}
// The count rises before the wait, so a thread still blocked on the semaphore is already included.
int __wrap__Z19sceKernelWaitSemaCBiiPj(SceUID id, int signal, SceUInt* timeout) {
  ++counted_calls::counts().runWaitsCB;
  return __real__Z19sceKernelWaitSemaCBiiPj(id, signal, timeout);
}
int __wrap__Z30sceKernelTerminateDeleteThreadi(SceUID id) {
  ++counted_calls::counts().terminateDeletes;
  return __real__Z30sceKernelTerminateDeleteThreadi(id);
}
int __wrap__Z22sceKernelSuspendThreadi(SceUID id) {
  ++counted_calls::counts().suspends;
  return __real__Z22sceKernelSuspendThreadi(id);
}
int __wrap__Z21sceKernelResumeThreadi(SceUID id) {
  ++counted_calls::counts().resumes;
  return __real__Z21sceKernelResumeThreadi(id);
}
// Closes are counted apart from swaps, so a test can tell a frame that closed its list from one
// that also reached the display.
int __wrap__Z11sceGuFinishv() {
  ++counted_calls::counts().finishes;
  return __real__Z11sceGuFinishv();
}
void* __wrap__Z16sceGuSwapBuffersv() {
  ++counted_calls::counts().swaps;
  return __real__Z16sceGuSwapBuffersv();
}
}
