/*
 * Passes the back end's platform calls on to the kernel, file, disc, wave, SAS and ATRAC
 * libraries, mostly as one-line forwards that hand the library's result code straight back.
 * Threads are the exception, because a tonxThreadEntry takes one pointer while the kernel calls a
 * thread with an argument size and block. CreateThread therefore parks the entry in pending_,
 * StartThread moves it into a Launch block, and trampoline unpacks that block on the new thread.
 * The SAS calls share the single sasWork area, so all instances of the class drive one voice core,
 * and SasInit has to come before the other SAS calls.
 */
#include "sound/tonx/host/tonxhost.h"

#include "platform/audio/atrac.h"
#include "platform/audio/sas.h"
#include "platform/audio/wave.h"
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

// The SAS core's work area: the host core keeps its state itself and only checks the address.
alignas(64) uint8_t sasWork[64];

// Runs first on each thread made here. The kernel passes the address of the thread's own copy of
// the Launch block, so reading it stays valid after StartThread has returned and its local is
// gone. The entry's return value becomes the thread's exit status.
int trampoline(SceSize, void* argp) {
  const Launch* launch = static_cast<const Launch*>(argp);
  return launch->entry(launch->argument);
}

}  // namespace

int tonxHostServices::GetThreadId() { return sceKernelGetThreadId(); }

// Looks for a free slot before asking the kernel for a thread, so a full table returns -1 and
// leaves no thread behind that could not be started. The entry is not given to the kernel; it
// waits in the slot until StartThread.
int tonxHostServices::CreateThread(const char* name, tonxThreadEntry entry, int priority, int stackSize) {
  for (Pending& p : pending_) {
    if (p.entry != nullptr) continue;
    const SceUID thread = sceKernelCreateThread(name, trampoline, priority, stackSize, 0, nullptr);
    // A kernel error is negative; the slot then stays free and the error code goes back to the
    // caller.
    if (thread >= 0) p = {thread, entry};
    return thread;
  }
  return -1;
}

// Finds the parked entry by thread id and sends it with the argument to the new thread. An id that
// was not made by CreateThread on this object, or was started already, matches no slot and gives
// -1 without a kernel call.
int tonxHostServices::StartThread(int thread, void* argument) {
  for (Pending& p : pending_) {
    if (p.entry == nullptr || p.thread != thread) continue;
    Launch launch{p.entry, argument};
    // The entry is already copied into launch, so the slot can be freed here. It must happen
    // before the start call, because a higher-priority thread may run at once and create threads
    // of its own, which can then use this slot.
    p = Pending{};
    return sceKernelStartThread(thread, sizeof launch, &launch);
  }
  return -1;
}

int tonxHostServices::WaitThreadEnd(int thread) { return sceKernelWaitThreadEnd(thread, nullptr); }

// A thread deleted before it was started still holds a slot. Clearing it gives the slot back and
// keeps a stale entry from matching if the kernel hands out the same id again.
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
// Takes one unit; the null timeout means the wait has no time limit.
int tonxHostServices::WaitSema(int sema) { return sceKernelWaitSema(sema, 1, nullptr); }
int tonxHostServices::SignalSema(int sema) { return sceKernelSignalSema(sema, 1); }

int tonxHostServices::CreateEventFlag(const char* name, bool multipleWaiters, uint32_t initial) {
  // Without the multiple-wait attribute the kernel lets only one thread at a time wait on the
  // flag.
  return sceKernelCreateEventFlag(name, multipleWaiters ? sce::kEventFlagAttrWaitMultiple : 0, initial, nullptr);
}
int tonxHostServices::DeleteEventFlag(int flag) { return sceKernelDeleteEventFlag(flag); }
int tonxHostServices::SetEventFlag(int flag, uint32_t bits) { return sceKernelSetEventFlag(flag, bits); }
// Any one of the bits ends the wait, and the clear mode then resets the bits of the pattern while
// other bits of the flag stay set. The null pointers mean that the matched bits are not reported
// and that there is no timeout.
int tonxHostServices::WaitEventFlagAnyClear(int flag, uint32_t bits) {
  return sceKernelWaitEventFlag(flag, bits, sce::kEventWaitOr | sce::kEventWaitClearPattern, nullptr, nullptr);
}

void tonxHostServices::DelayThread(uint32_t microseconds) { sceKernelDelayThread(microseconds); }
void tonxHostServices::WaitVblank() { sceDisplayWaitVblankStart(); }
// The returned state must go back to ResumeInterrupts. Handing back the saved state, not simply
// enabling, lets such pairs nest: the inner resume leaves interrupts off if they were off before
// it.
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

int tonxHostServices::WaveInit() { return sceWaveInit(); }
int tonxHostServices::WaveExit() { return sceWaveExit(); }
int tonxHostServices::WaveSetSampleCount(int channel, int samples) { return sceWaveAudioSetSample(channel, samples); }
int tonxHostServices::WaveSetVolume(int channel, int left, int right) {
  return sceWaveAudioSetVolume(channel, left, right);
}
int tonxHostServices::WaveSetStereo(int channel) { return sceWaveAudioSetFormat(channel, sce::kWaveFormatStereo); }
int tonxHostServices::WaveOutputPannedBlocking(int channel, int left, int right, const int16_t* block) {
  return sceWaveAudioWriteBlocking(channel, left, right, block);
}

int tonxHostServices::SasInit(int grain, int voices, int outputMode, int frequency) {
  return __sceSasInit(sasWork, grain, voices, outputMode, frequency);
}
int tonxHostServices::SasExit() { return __sceSasExit(sasWork); }
int tonxHostServices::SasCore(int16_t* block) { return __sceSasCore(sasWork, block); }
int tonxHostServices::SasCoreWithMix(int16_t* block, int left, int right) {
  return __sceSasCoreWithMix(sasWork, block, left, right);
}
int tonxHostServices::SasSetVoice(int voice, const void* data, int size, int loop) {
  return __sceSasSetVoice(sasWork, voice, data, size, loop);
}
int tonxHostServices::SasSetNoise(int voice, int clock) { return __sceSasSetNoise(sasWork, voice, clock); }
int tonxHostServices::SasSetVolume(int voice, int left, int right, int wetLeft, int wetRight) {
  return __sceSasSetVolume(sasWork, voice, left, right, wetLeft, wetRight);
}
int tonxHostServices::SasSetPitch(int voice, int pitch) { return __sceSasSetPitch(sasWork, voice, pitch); }
int tonxHostServices::SasSetSimpleEnvelope(int voice, uint32_t word1, uint32_t word2) {
  return __sceSasSetSimpleADSR(sasWork, voice, word1, word2);
}
int tonxHostServices::SasSetKeyOn(int voice) { return __sceSasSetKeyOn(sasWork, voice); }
int tonxHostServices::SasSetKeyOff(int voice) { return __sceSasSetKeyOff(sasWork, voice); }
// The library takes a mask of voices here, not an index like the neighbouring calls, so voice 5
// becomes 1u << 5 = 32. The voice must be in 0 to 31 for the shift to be defined.
int tonxHostServices::SasSetPause(int voice, int pause) { return __sceSasSetPause(sasWork, 1u << voice, pause); }
// The result is a set of bits, so it is returned unsigned; a set top bit would otherwise look like
// a negative error code.
uint32_t tonxHostServices::SasGetEndFlags() { return static_cast<uint32_t>(__sceSasGetEndFlag(sasWork)); }
int tonxHostServices::SasGetEnvelopeHeight(int voice) { return __sceSasGetEnvelopeHeight(sasWork, voice); }
int tonxHostServices::SasSetEffectRouting(int dry, int wet) { return __sceSasSetEffect(sasWork, dry, wet); }
int tonxHostServices::SasSetEffectType(int type) { return __sceSasRevType(sasWork, type); }
int tonxHostServices::SasSetEffectVolume(int left, int right) { return __sceSasRevEVOL(sasWork, left, right); }
int tonxHostServices::SasSetEffectParam(int delay, int feedback) { return __sceSasRevParam(sasWork, delay, feedback); }

int tonxHostServices::AtracGetAtracId(int codec) { return sceAtracGetAtracID(codec); }
int tonxHostServices::AtracReleaseAtracId(int id) { return sceAtracReleaseAtracID(id); }
int tonxHostServices::AtracSetData(int id, uint8_t* buffer, uint32_t size) { return sceAtracSetData(id, buffer, size); }
int tonxHostServices::AtracSetLoopNum(int id, int loops) { return sceAtracSetLoopNum(id, loops); }
int tonxHostServices::AtracGetNextSample(int id, int* samples) { return sceAtracGetNextSample(id, samples); }
int tonxHostServices::AtracGetRemainFrame(int id, int* remain) { return sceAtracGetRemainFrame(id, remain); }
int tonxHostServices::AtracDecodeData(int id, int16_t* out, int* samples, int* end, int* remain) {
  return sceAtracDecodeData(id, out, samples, end, remain);
}
int tonxHostServices::AtracGetStreamDataInfo(int id, uint8_t** write, int* writable, int* offset) {
  return sceAtracGetStreamDataInfo(id, write, writable, offset);
}
int tonxHostServices::AtracAddStreamData(int id, int bytes) { return sceAtracAddStreamData(id, bytes); }
