// Interrupts, system time, caches, the development hardware's switches and LEDs, and the end of the
// program. Disabling interrupts is a global critical section: with one console thread running at a
// time it means that no other thread gets the token and no vertical blank is processed until the
// interrupts are enabled again.
#include <array>

#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"

using namespace platform::kernel;
namespace memory = platform::memory;

namespace {

constexpr int kMaxInterrupt = 67;
constexpr int kSubInterrupts = 32;

// A handler is registered as a plain address but always called as a SceKernelSubIntrHandler, so it
// must have that type (calling a function through another type is undefined).
struct SubHandler {
  void* handler = nullptr;
  void* arg = nullptr;
  bool enabled = false;
};

std::array<std::array<SubHandler, kSubInterrupts>, kMaxInterrupt>& handlers() {
  static auto* table = new std::array<std::array<SubHandler, kSubInterrupts>, kMaxInterrupt>();
  return *table;
}

bool validSub(int intrNo, int subIntrNo) {
  return intrNo >= 0 && intrNo < kMaxInterrupt && subIntrNo >= 0 && subIntrNo < kSubInterrupts;
}

}  // namespace

namespace platform::kernel {

void runSubInterrupts(int intrNo) {
  for (int sub = 0; sub < kSubInterrupts; ++sub) {
    SubHandler h = handlers()[intrNo][sub];
    if (!h.handler || !h.enabled) continue;
    HostHeapScope game(false);  // the handler is game code, called from the kernel's host work
    reinterpret_cast<SceKernelSubIntrHandler>(h.handler)(sub, h.arg);
  }
}

void resetInterrupts() { handlers() = {}; }

}  // namespace platform::kernel

int sceKernelCpuSuspendIntr() {
  Call c;
  return K().intrDisabled++ == 0 ? 1 : 0;
}

void sceKernelCpuResumeIntr(int flags) {
  Call c;
  if (!flags || K().intrDisabled == 0) return;
  K().intrDisabled = 0;
  yieldIfBetter(c.lk, c.me);  // a thread readied meanwhile gets the processor now
}

int sceKernelRegisterSubIntrHandler(int intrNo, int subIntrNo, void* handler, void* arg) {
  Call c;
  if (!validSub(intrNo, subIntrNo)) return sce::kErrorIllegalIntrCode;
  if (!handler || !memory::validRange(handler, 4)) return sce::kErrorIllegalAddress;
  SubHandler& h = handlers()[intrNo][subIntrNo];
  if (h.handler) return sce::kErrorFoundHandler;
  h = {handler, arg, false};
  return 0;
}

int sceKernelReleaseSubIntrHandler(int intrNo, int subIntrNo) {
  Call c;
  if (!validSub(intrNo, subIntrNo)) return sce::kErrorIllegalIntrCode;
  SubHandler& h = handlers()[intrNo][subIntrNo];
  if (!h.handler) return sce::kErrorNotFoundHandler;
  h = {};
  return 0;
}

static int enableSub(int intrNo, int subIntrNo, bool on) {
  Call c;
  if (!validSub(intrNo, subIntrNo)) return sce::kErrorIllegalIntrCode;
  SubHandler& h = handlers()[intrNo][subIntrNo];
  if (!h.handler) return sce::kErrorNotFoundHandler;
  h.enabled = on;
  return 0;
}

int sceKernelEnableSubIntr(int intrNo, int subIntrNo) { return enableSub(intrNo, subIntrNo, true); }
int sceKernelDisableSubIntr(int intrNo, int subIntrNo) { return enableSub(intrNo, subIntrNo, false); }

SceUInt32 sceKernelGetSystemTimeLow() { return static_cast<SceUInt32>(platform::kernel::now()); }
SceInt64 sceKernelGetSystemTimeWide() { return platform::kernel::now(); }

int sceKernelGetSystemTime(SceKernelSysClock* clock) {
  if (!memory::validRange(clock, sizeof *clock)) return sce::kErrorIllegalAddress;
  uint64_t t = static_cast<uint64_t>(platform::kernel::now());
  clock->low = static_cast<SceUInt32>(t);
  clock->hi = static_cast<SceUInt32>(t >> 32);
  return 0;
}

void sceKernelDcacheWritebackAll() {}
void sceKernelDcacheWritebackInvalidateAll() {}
void sceKernelDcacheWritebackRange(const void*, SceSize) {}
void sceKernelDcacheWritebackInvalidateRange(const void*, SceSize) {}
void sceKernelDcacheInvalidateRange(const void*, SceSize) {}

SceUInt32 sceKernelGetGPI() { return 0; }
void sceKernelSetGPO(SceUInt32) {}

void sceKernelExitGame() { platform::kernel::exitProcess(0); }
