#include "sound/tonx/host/tonxhost.h"

#include "platform/io/io.h"
#include "platform/io/umd.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"

namespace {

// What a sound thread starts with; the kernel copies it onto the new thread's stack.
struct Launch {
  tonxThreadEntry entry;
  void* argument;
};

int trampoline(SceSize, void* argp) {
  const Launch* launch = static_cast<const Launch*>(argp);
  return launch->entry(launch->argument);
}

}  // namespace

int tonxHostServices::GetThreadId() { return sceKernelGetThreadId(); }

int tonxHostServices::CreateThread(const char* name, tonxThreadEntry entry, int priority, int stackSize) {
  for (Pending& p : pending_) {
    if (p.entry != nullptr) continue;
    const SceUID thread = sceKernelCreateThread(name, trampoline, priority, stackSize, 0, nullptr);
    if (thread >= 0) p = {thread, entry};
    return thread;
  }
  return -1;
}

int tonxHostServices::StartThread(int thread, void* argument) {
  for (Pending& p : pending_) {
    if (p.entry == nullptr || p.thread != thread) continue;
    Launch launch{p.entry, argument};
    p = Pending{};
    return sceKernelStartThread(thread, sizeof launch, &launch);
  }
  return -1;
}

int tonxHostServices::WaitThreadEnd(int thread) { return sceKernelWaitThreadEnd(thread, nullptr); }

int tonxHostServices::DeleteThread(int thread) {
  for (Pending& p : pending_) {
    if (p.entry != nullptr && p.thread == thread) p = Pending{};
  }
  return sceKernelDeleteThread(thread);
}

int tonxHostServices::SuspendThread(int thread) { return sceKernelSuspendThread(thread); }
int tonxHostServices::ResumeThread(int thread) { return sceKernelResumeThread(thread); }
// The kernel keeps no measure of the stack a thread left untouched.
int tonxHostServices::GetThreadFreeStack(int) { return 0; }

int tonxHostServices::CreateSema(const char* name, int initial, int maximum) {
  return sceKernelCreateSema(name, 0, initial, maximum, nullptr);
}
int tonxHostServices::DeleteSema(int sema) { return sceKernelDeleteSema(sema); }
int tonxHostServices::WaitSema(int sema) { return sceKernelWaitSema(sema, 1, nullptr); }
int tonxHostServices::SignalSema(int sema) { return sceKernelSignalSema(sema, 1); }

int tonxHostServices::CreateEventFlag(const char* name, bool multipleWaiters, uint32_t initial) {
  return sceKernelCreateEventFlag(name, multipleWaiters ? sce::kEventFlagAttrWaitMultiple : 0, initial, nullptr);
}
int tonxHostServices::DeleteEventFlag(int flag) { return sceKernelDeleteEventFlag(flag); }
int tonxHostServices::SetEventFlag(int flag, uint32_t bits) { return sceKernelSetEventFlag(flag, bits); }
int tonxHostServices::WaitEventFlagAnyClear(int flag, uint32_t bits) {
  return sceKernelWaitEventFlag(flag, bits, sce::kEventWaitOr | sce::kEventWaitClearPattern, nullptr, nullptr);
}

void tonxHostServices::DelayThread(uint32_t microseconds) { sceKernelDelayThread(microseconds); }
void tonxHostServices::WaitVblank() { sceDisplayWaitVblankStart(); }
uint32_t tonxHostServices::SuspendInterrupts() { return static_cast<uint32_t>(sceKernelCpuSuspendIntr()); }
void tonxHostServices::ResumeInterrupts(uint32_t state) { sceKernelCpuResumeIntr(static_cast<int>(state)); }
void tonxHostServices::DcacheWritebackAll() { sceKernelDcacheWritebackAll(); }
void tonxHostServices::DcacheWritebackInvalidateAll() { sceKernelDcacheWritebackInvalidateAll(); }

int tonxHostServices::IoOpen(const char* path, int flags, int mode) { return sceIoOpen(path, flags, mode); }
int tonxHostServices::IoClose(int fd) { return sceIoClose(fd); }
int tonxHostServices::IoRead(int fd, void* data, uint32_t size) { return sceIoRead(fd, data, size); }
int64_t tonxHostServices::IoLseek(int fd, int64_t offset, int whence) { return sceIoLseek(fd, offset, whence); }
int tonxHostServices::UmdGetDriveStat() { return sceUmdGetDriveStat(); }
int tonxHostServices::UmdWaitDriveStat(int state) { return sceUmdWaitDriveStat(state); }
