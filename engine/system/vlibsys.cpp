// System callbacks and the status word, the frame end with its pacing and pause loop, the
// per-frame system tasks, and the timing and semaphore wrappers.
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibneighbours.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/io.h"
#include "platform/io/umd.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/system/power.h"

namespace {

// Ends each frame, paces it to the display and holds the game while it is paused. The exit, power,
// disc and Memory Stick callbacks write flags into vlibSystemState; vlibFrameSync finishes or
// waits out the frame, runs the per-frame tasks, and loops on Paused until no masked flag is left.
// The callbacks are delivered while the main thread sleeps in the vblank wait, so the flags can
// change inside that loop too. Beside this stand thin wrappers for timing, semaphores and the
// vblank interrupt.
constexpr int kPowerSuspending = 1 << 16;
constexpr int kPowerResumeComplete = 1 << 18;
constexpr std::uint32_t kHeldHold = 1u << 17;
constexpr std::uint32_t kHeldHome = 1u << 16;
constexpr int kMainPriority = 64;

}  // namespace

// ---- Callbacks and status ------------------------------------------------------------------------

void vlibSetupCallbacks() {
  vlibSystemStateRecord& s = vlibSystemState;
  // Has to run on the main thread: it records the calling thread's id, sets that thread's priority
  // (0 means the caller), and the callbacks created here belong to it.
  s.mainThreadId = sceKernelGetThreadId();
  sceKernelChangeThreadPriority(0, kMainPriority);
  s.exitCallbackId = sceKernelCreateCallback("OnExit", vlibOnExit, nullptr);
  s.powerCallbackId = sceKernelCreateCallback("OnPower", vlibOnPower, nullptr);
  s.umdCallbackId = sceKernelCreateCallback("OnUMD", vlibOnUmd, nullptr);
  s.msCallbackId = sceKernelCreateCallback("OnMS", vlibOnMemoryStick, nullptr);
  sceKernelRegisterExitCallback(s.exitCallbackId);
  scePowerRegisterCallback(0, s.powerCallbackId);
  sceUmdRegisterUMDCallBack(s.umdCallbackId);
  SceUID ms = s.msCallbackId;
  sceIoDevctl("fatms0:", SCE_MS_DEVCTL_REGISTER_CALLBACK, &ms, sizeof ms, nullptr, 0);
}

int vlibOnExit(int, int, void*) {
  // Quit is set before anything is stopped, so threads that test it can see it first.
  vlibSetQuit();
  vlibMpegStop();
  vlibSoundTerminate();
  sceKernelExitGame();
}

int vlibOnPower(int, int flags, void*) {
  vlibSystemStateRecord& s = vlibSystemState;
  s.powerFlags = static_cast<std::uint32_t>(flags);
  if (flags & kPowerSuspending) {
    s.suspended = 1;
    // This copy stays set until Paused refreshes it, so a suspend and resume within one frame
    // still show up in it.
    s.lastSeenSuspended = 1;
    vlibSetDebugLed(1, 1);
  }
  if (s.suspended.load() && (flags & kPowerResumeComplete)) {
    s.suspended = 0;
    vlibSetDebugLed(1, 0);
  }
  return 0;
}

int vlibOnUmd(int, int state, void*) {
  vlibSystemState.umdState = static_cast<std::uint32_t>(state);
  if (state & (SCE_UMD_NOT_PRESENT | SCE_UMD_INITING)) vlibSystemState.umdUnusable = 1;
  else if (state & (SCE_UMD_PRESENT | SCE_UMD_INITED | SCE_UMD_READY)) vlibSystemState.umdUnusable = 0;
  return 0;
}

int vlibOnMemoryStick(int, int kind, void*) {
  if (kind == SCE_MS_CB_INSERTED) vlibSystemState.msMissing = 0;
  else if (kind == SCE_MS_CB_REMOVED) vlibSystemState.msMissing = 1;
  return 0;
}

void vlibSetQuit() { vlibSystemState.quit.store(1); }
bool vlibIsQuit() { return vlibSystemState.quit.load() != 0; }
void vlibSoundTerminate() { vlibSetQuit(); }
std::uint32_t vlibGetSystemStatus() { return vlibSystemState.status.load(); }

std::uint32_t vlibSetPauseMask(std::uint32_t bits) { return vlibModuleConfig.pauseMask |= bits; }
std::uint32_t vlibClearPauseMask(std::uint32_t bits) { return vlibModuleConfig.pauseMask &= ~bits; }
int vlibIsSuspended() { return vlibSystemState.lastSeenSuspended.load() ? 1 : 0; }

void vlibWaitWhileSuspended() {
  while (vlibSystemState.suspended.load()) sceKernelDelayThread(1000);
}

void vlibSetLoopExit(int value) { vlibSystemState.loopExit = static_cast<std::uint8_t>(value); }
int vlibGetLoopExit() { return vlibSystemState.loopExit; }

// ---- Frame pacing --------------------------------------------------------------------------------

namespace {

std::uint32_t BuildStatus() {
  const vlibSystemStateRecord& s = vlibSystemState;
  // Taken from the live record, since the published one is zeroed during a suspension.
  std::uint32_t held = vlibPadState.held;
  std::uint32_t status = 0;
  if (s.msMissing.load()) status |= kStatusMsMissing;
  if (s.umdUnusable.load()) status |= kStatusUmdUnusable;
  if (s.suspended.load()) status |= kStatusSuspended;
  if (held & kHeldHold) status |= kStatusHold;
  if (held & kHeldHome) status |= kStatusHome;
  if (s.quit.load()) status |= kStatusQuit;
  return status;
}

// Rebuilds the status word; true while it holds a paused condition.
bool Paused() {
  vlibSystemStateRecord& s = vlibSystemState;
  s.lastSeenSuspended = s.suspended.load();
  s.status = BuildStatus();
  std::uint32_t mask = vlibModuleConfig.pauseMask;
  // A frame callback, such as the save dialog's, needs frames to go on, so a suspension does not
  // pause while one is installed.
  if (vlibHasFrameCallback()) mask &= ~kStatusSuspended;
  return (s.status.load() & mask) != 0;
}

}  // namespace

void vlibFrameSync(int mode) {
  vlibSystemStateRecord& s = vlibSystemState;
  if (s.lastSeenSuspended.load() && mode == 2) mode = 1;
  // Each sync uses up one skip, in any mode: with 2 pending, two calls with mode 2 run as mode 1
  // and the third as mode 2.
  if (s.frameSkip > 0) {
    --s.frameSkip;
    if (mode == 2) mode = 1;
  }
  if (mode <= 0) {
    vlibTimingMark(3);
    vlibTimingMark(4);
    vlibVblankWait();
  } else {
    // Worked out before the frame end. While capturing, the start moves on by exactly one
    // interval, say from 100 to 102 with interval 2, however long the frame took.
    std::int32_t nominal = s.frameStartVcount + vlibModuleConfig.frameInterval;
    vlibGuEndFrame(mode == 2);
    if (vlibIsCapturing()) s.frameStartVcount = nominal;
    ++s.frameCount;
  }
  vlibSystemTasks();
  vlibGuBeginFrame(mode == 2);
  if (s.stepMask & kStepQmx) vlibTextureRefresh();
  while (Paused()) {
    // Each round lets callbacks run and reads the pad, the sources of the flags that can end the
    // pause.
    vlibVblankWait();
    vlibSystemTasks();
  }
}

void vlibWaitFrame() { vlibFrameSync(0); }

void vlibWaitFrameTimed() {
  vlibTimingMark(1);
  vlibTimingMark(2);
  vlibFrameSync(0);
}

int vlibVblankWait() {
  vlibSystemStateRecord& s = vlibSystemState;
  vlibSetDebugLed(0, s.blinkCounter % 30 >= 16);
  ++s.blinkCounter;
  vlibTimingMark(5);
  // With a start of 100 and an interval of 2 this waits for count 102. A frame that arrives at 105
  // does not wait, and the next one is measured from 105, so lost time is not caught up.
  while (sceDisplayGetVcount() < s.frameStartVcount + vlibModuleConfig.frameInterval)
    sceDisplayWaitVblankStartCB();
  vlibTimingMark(6);
  vlibResetHcountBase();
  vlibTimingNewRow();
  s.frameStartVcount = sceDisplayGetVcount();
  return 0;
}

int vlibSystemTasks() {
  vlibDelay(30);
  vlibPadFrameUpdate();
  vlibSoundUpdate();
  vlibDataUpdate();
  return vlibObjManUpdateAll();
}

void vlibRequestFrameSkip(int n) {
  // Requests do not add up: with 3 pending, asking for 2 leaves 3.
  if (n > vlibSystemState.frameSkip) vlibSystemState.frameSkip = n;
}

int vlibIsFrameSkipped() { return vlibSystemState.frameSkip > 0 ? 1 : 0; }
int vlibGetFrameVcount() { return vlibSystemState.frameStartVcount; }
int vlibGetFrameCount() { return vlibSystemState.frameCount; }
int vlibGetFrameInterval() { return vlibModuleConfig.frameInterval; }

// ---- Timing services -----------------------------------------------------------------------------

int vlibGetVcount() { return sceDisplayGetVcount(); }
int vlibGetHcount() { return sceDisplayGetCurrentHcount(); }
int vlibGetAccumulatedHcount() { return sceDisplayGetAccumulatedHcount(); }

void vlibResetHcountBase() {
  // The total less the lines of the current frame is the total at that frame's start;
  // vlibGetFrameHcount counts from there.
  vlibSystemState.hcountBase = sceDisplayGetAccumulatedHcount() - sceDisplayGetCurrentHcount();
}

int vlibGetFrameHcount() {
  auto elapsed = static_cast<std::uint32_t>(sceDisplayGetAccumulatedHcount()) -
                 static_cast<std::uint32_t>(vlibSystemState.hcountBase);
  return static_cast<int>(elapsed & 0x7fffffffu);
}

int vlibGetHcountTime() {
  // Signed 32-bit arithmetic: the product wraps in 32 bits before the division.
  auto product = static_cast<std::uint32_t>(sceDisplayGetAccumulatedHcount()) * 139u;
  // 1,000 lines give 139,000 / 2500 = 55, the fraction cut off. At 15,449,523 lines the product
  // first reads as negative.
  return static_cast<std::int32_t>(product) / 2500;
}

void vlibStopwatchStart(vlibStopwatch* record) {
  record->vcount = sceDisplayGetVcount();
  record->hcount = sceDisplayGetAccumulatedHcount();
}

int vlibStopwatchVcount(const vlibStopwatch* record) { return sceDisplayGetVcount() - record->vcount; }
int vlibStopwatchHcount(const vlibStopwatch* record) {
  return sceDisplayGetAccumulatedHcount() - record->hcount;
}

void vlibTimerStart(vlibTimerRecord* record, std::int32_t value) {
  record->value = value;
  record->time = sceKernelGetSystemTimeLow();
}

std::uint32_t vlibTimerElapsed(const vlibTimerRecord* record) {
  // Unsigned subtraction stays right across one wrap of the microsecond clock, which comes about
  // every 71 minutes.
  return sceKernelGetSystemTimeLow() - record->time;
}

std::uint32_t vlibGetSystemTime() { return sceKernelGetSystemTimeLow(); }

// ---- Threads and semaphores ----------------------------------------------------------------------

int vlibGetThreadId() { return sceKernelGetThreadId(); }
int vlibSemaCreate(int initial, int maximum, const char* name) {
  return sceKernelCreateSema(name, 0, initial, maximum, nullptr);
}
int vlibSemaDelete(int id) { return sceKernelDeleteSema(id); }
int vlibSemaSignal(int id) { return sceKernelSignalSema(id, 1); }
int vlibSemaWait(int id) { return sceKernelWaitSema(id, 1, nullptr); }
int vlibSemaPoll(int id) { return sceKernelPollSema(id, 1); }

// The guard holds the semaphore's id after a successful wait and 0 after a failed one, which makes
// vlibSemaUnlock do nothing. The unlock leaves the guard as it is, so call it once per lock.
void vlibSemaLock(int* guard, int id) {
  *guard = id;
  if (sceKernelWaitSema(id, 1, nullptr) < 0) *guard = 0;
}

int vlibSemaUnlock(int* guard) {
  if (*guard == 0) return 0;
  return sceKernelSignalSema(*guard, 1);
}

// A null handler releases the slot. Otherwise a negative result comes from registering or, once
// that worked, from enabling. The handler runs in interrupt context and must not block.
int vlibVblankHook(int slot, void* handler, void* argument) {
  if (!handler) return sceKernelReleaseSubIntrHandler(sce::kIntrVblank, slot);
  int result = sceKernelRegisterSubIntrHandler(sce::kIntrVblank, slot, handler, argument);
  if (result >= 0) result = sceKernelEnableSubIntr(sce::kIntrVblank, slot);
  return result;
}
