// The sound back end's services over the host layer: kernel, files and disc, the wave output
// library, the SAS voice core and the ATRAC3 decoder. Install one with tonxSetPlatform before
// tonxSysInit.
#pragma once

#include "sound/tonx/tonxplatform.h"

// Implements the tonxPlatform interface on the console libraries, so the back end reaches the
// system through virtual calls alone. Nearly all methods keep no state in the object and can be
// read as direct library calls. The thread methods are different: CreateThread stores an entry in
// pending_, and StartThread or DeleteThread takes it out again, so a thread must be created and
// started through the same object. That object has to stay alive as long as it is the installed
// platform.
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

  int WaveInit() override;
  int WaveExit() override;
  int WaveSetSampleCount(int channel, int samples) override;
  int WaveSetVolume(int channel, int left, int right) override;
  int WaveSetStereo(int channel) override;
  int WaveOutputPannedBlocking(int channel, int left, int right, const int16_t* block) override;

  int SasInit(int grain, int voices, int outputMode, int frequency) override;
  int SasExit() override;
  int SasCore(int16_t* block) override;
  int SasCoreWithMix(int16_t* block, int left, int right) override;
  int SasSetVoice(int voice, const void* data, int size, int loop) override;
  int SasSetNoise(int voice, int clock) override;
  int SasSetVolume(int voice, int left, int right, int wetLeft, int wetRight) override;
  int SasSetPitch(int voice, int pitch) override;
  int SasSetSimpleEnvelope(int voice, uint32_t word1, uint32_t word2) override;
  int SasSetKeyOn(int voice) override;
  int SasSetKeyOff(int voice) override;
  int SasSetPause(int voice, int pause) override;
  uint32_t SasGetEndFlags() override;
  int SasGetEnvelopeHeight(int voice) override;
  int SasSetEffectRouting(int dry, int wet) override;
  int SasSetEffectType(int type) override;
  int SasSetEffectVolume(int left, int right) override;
  int SasSetEffectParam(int delay, int feedback) override;

  int AtracGetAtracId(int codec) override;
  int AtracReleaseAtracId(int id) override;
  int AtracSetData(int id, uint8_t* buffer, uint32_t size) override;
  int AtracSetLoopNum(int id, int loops) override;
  int AtracGetNextSample(int id, int* samples) override;
  int AtracGetRemainFrame(int id, int* remain) override;
  int AtracDecodeData(int id, int16_t* out, int* samples, int* end, int* remain) override;
  int AtracGetStreamDataInfo(int id, uint8_t** write, int* writable, int* offset) override;
  int AtracAddStreamData(int id, int bytes) override;

 private:
  // Entries of the threads made here, by kernel thread id, until they start.
  struct Pending {
    // Means something only while entry is set; a cleared slot holds 0 here, so lookups test entry
    // first.
    int thread;
    // Null marks a free slot. A thread created with a null entry would therefore leave its slot
    // looking free, and StartThread could not find it.
    tonxThreadEntry entry;
  };
  // Limits the threads that are created but not yet started, not the threads running. With 96
  // waiting, the next CreateThread returns -1; starting or deleting one of them makes room again.
  // The initializer matters, since it makes each entry null and so each slot free.
  Pending pending_[96] = {};
};
