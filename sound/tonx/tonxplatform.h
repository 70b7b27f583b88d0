// The console services under the sound library's back end: kernel objects, the wave output
// library, the SAS voice core, the ATRAC3 decoder, file I/O and the disc drive. The back end calls
// nothing else of the system; the host layer provides one implementation, tests a scripted one.
// Calls keep the console's conventions: ids >= 0, negative results are error codes.
#pragma once

#include <cstdint>

using tonxThreadEntry = int (*)(void* argument);

class tonxPlatform {
 public:
  virtual ~tonxPlatform() = default;

  // Kernel: threads, semaphores, event flags, time, interrupts, data cache.
  virtual int GetThreadId() = 0;
  virtual int CreateThread(const char* name, tonxThreadEntry entry, int priority, int stackSize) = 0;
  // The thread's entry receives `argument` itself, not a copy of what it points at.
  virtual int StartThread(int thread, void* argument) = 0;
  virtual int WaitThreadEnd(int thread) = 0;
  virtual int DeleteThread(int thread) = 0;
  virtual int SuspendThread(int thread) = 0;
  virtual int ResumeThread(int thread) = 0;
  virtual int GetThreadFreeStack(int thread) = 0;
  virtual int CreateSema(const char* name, int initial, int maximum) = 0;
  virtual int DeleteSema(int sema) = 0;
  virtual int WaitSema(int sema) = 0;
  virtual int SignalSema(int sema) = 0;
  virtual int CreateEventFlag(const char* name, bool multipleWaiters, uint32_t initial) = 0;
  virtual int DeleteEventFlag(int flag) = 0;
  virtual int SetEventFlag(int flag, uint32_t bits) = 0;
  // Waits until any of `bits` is set and clears those bits.
  virtual int WaitEventFlagAnyClear(int flag, uint32_t bits) = 0;
  virtual void DelayThread(uint32_t microseconds) = 0;
  virtual void WaitVblank() = 0;
  virtual uint32_t SuspendInterrupts() = 0;
  virtual void ResumeInterrupts(uint32_t state) = 0;
  virtual void DcacheWritebackAll() = 0;
  virtual void DcacheWritebackInvalidateAll() = 0;

  // Wave output library over the reserved hardware output channels (index 0, 1, ...).
  virtual int WaveInit() = 0;
  virtual int WaveExit() = 0;
  virtual int WaveSetSampleCount(int channel, int samples) = 0;
  virtual int WaveSetVolume(int channel, int left, int right) = 0;
  virtual int WaveSetStereo(int channel) = 0;
  // Blocking panned output of one block of stereo 16-bit samples.
  virtual int WaveOutputPannedBlocking(int channel, int left, int right, const int16_t* block) = 0;

  // SAS voice core.
  virtual int SasInit(int grain, int voices, int outputMode, int frequency) = 0;
  virtual int SasExit() = 0;
  virtual int SasCore(int16_t* block) = 0;
  virtual int SasCoreWithMix(int16_t* block, int left, int right) = 0;
  virtual int SasSetVoice(int voice, const void* data, int size, int loop) = 0;
  virtual int SasSetNoise(int voice, int clock) = 0;
  virtual int SasSetVolume(int voice, int left, int right, int wetLeft, int wetRight) = 0;
  virtual int SasSetPitch(int voice, int pitch) = 0;
  virtual int SasSetSimpleEnvelope(int voice, uint32_t word1, uint32_t word2) = 0;
  virtual int SasSetKeyOn(int voice) = 0;
  virtual int SasSetKeyOff(int voice) = 0;
  virtual int SasSetPause(int voice, int pause) = 0;
  virtual uint32_t SasGetEndFlags() = 0;
  virtual int SasGetEnvelopeHeight(int voice) = 0;
  virtual int SasSetEffectRouting(int dry, int wet) = 0;
  virtual int SasSetEffectType(int type) = 0;
  virtual int SasSetEffectVolume(int left, int right) = 0;
  virtual int SasSetEffectParam(int delay, int feedback) = 0;

  // ATRAC3 / ATRAC3plus decoder (codec 0x1000 plus, 0x1001 ATRAC3).
  virtual int AtracGetAtracId(int codec) = 0;
  virtual int AtracReleaseAtracId(int id) = 0;
  virtual int AtracSetData(int id, uint8_t* buffer, uint32_t size) = 0;
  virtual int AtracSetLoopNum(int id, int loops) = 0;
  virtual int AtracGetNextSample(int id, int* samples) = 0;
  virtual int AtracGetRemainFrame(int id, int* remain) = 0;
  virtual int AtracDecodeData(int id, int16_t* out, int* samples, int* end, int* remain) = 0;
  virtual int AtracGetStreamDataInfo(int id, uint8_t** write, int* writable, int* offset) = 0;
  virtual int AtracAddStreamData(int id, int bytes) = 0;

  // File I/O and the disc drive.
  virtual int IoOpen(const char* path, int flags, int mode) = 0;
  virtual int IoClose(int fd) = 0;
  virtual int IoRead(int fd, void* data, uint32_t size) = 0;
  virtual int64_t IoLseek(int fd, int64_t offset, int whence) = 0;
  virtual int UmdGetDriveStat() = 0;
  virtual int UmdWaitDriveStat(int state) = 0;
};

// Installs the services the back end uses from then on; returns the previous ones.
tonxPlatform* tonxSetPlatform(tonxPlatform* platform);
tonxPlatform* tonxGetPlatform();
