// The sound back end's kernel, file and disc services over the host layer. The audio services
// (wave output, SAS voice core, ATRAC3 decoder) come from the host audio layer, which completes
// this class; install the finished object with tonxSetPlatform before tonxSysInit.
#pragma once

#include "sound/tonx/tonxplatform.h"

class tonxHostServices : public tonxPlatform {
 public:
  int GetThreadId() override;
  int CreateThread(const char* name, tonxThreadEntry entry, int priority, int stackSize) override;
  int StartThread(int thread, void* argument) override;
  int WaitThreadEnd(int thread) override;
  int DeleteThread(int thread) override;
  int SuspendThread(int thread) override;
  int ResumeThread(int thread) override;
  int GetThreadFreeStack(int thread) override;
  int CreateSema(const char* name, int initial, int maximum) override;
  int DeleteSema(int sema) override;
  int WaitSema(int sema) override;
  int SignalSema(int sema) override;
  int CreateEventFlag(const char* name, bool multipleWaiters, uint32_t initial) override;
  int DeleteEventFlag(int flag) override;
  int SetEventFlag(int flag, uint32_t bits) override;
  int WaitEventFlagAnyClear(int flag, uint32_t bits) override;
  void DelayThread(uint32_t microseconds) override;
  void WaitVblank() override;
  uint32_t SuspendInterrupts() override;
  void ResumeInterrupts(uint32_t state) override;
  void DcacheWritebackAll() override;
  void DcacheWritebackInvalidateAll() override;

  int IoOpen(const char* path, int flags, int mode) override;
  int IoClose(int fd) override;
  int IoRead(int fd, void* data, uint32_t size) override;
  int64_t IoLseek(int fd, int64_t offset, int whence) override;
  int UmdGetDriveStat() override;
  int UmdWaitDriveStat(int state) override;

 private:
  // Entries of the threads made here, by kernel thread id, until they start.
  struct Pending {
    int thread;
    tonxThreadEntry entry;
  };
  Pending pending_[96] = {};
};
