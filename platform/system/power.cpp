#include "platform/system/power.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

namespace in = platform::input;
namespace k = platform::kernel;

constexpr int kSlots = 16;

struct Power {
  std::mutex lock;
  SceUID slots[kSlots] = {};
  std::atomic<bool> suspended{false};
  // Vertical-blank count of the resume whose completion is still to be told, or -1.
  std::atomic<int64_t> resumedAt{-1};
};

Power& P() {
  static Power* p = new Power;
  return *p;
}

std::atomic<bool> interrupted{false};

void notifyAll(int flags) {
  SceUID ids[kSlots];
  {
    std::lock_guard g(P().lock);
    std::copy(std::begin(P().slots), std::end(P().slots), ids);
  }
  for (SceUID id : ids) {
    if (id > 0) sceKernelNotifyCallback(id, flags);
  }
}

void onEvent(in::Event event) {
  if (event == in::Event::Suspend) {
    P().suspended = true;
    notifyAll(SCE_POWER_CB_SUSPENDING);
  } else if (event == in::Event::Resume && P().suspended) {
    // Resuming now, complete one vertical blank later: two notifications in one period would
    // reach the callback as one, with only the last argument.
    notifyAll(SCE_POWER_CB_RESUMING);
    P().resumedAt = k::vcount();
  }
}

void onVblank(int64_t count) {
  int64_t at = P().resumedAt;
  if (at >= 0 && count > at) {
    P().resumedAt = -1;
    P().suspended = false;
    notifyAll(SCE_POWER_CB_RESUME_COMPLETE);
  }
  if (interrupted.exchange(false)) platform::system::requestExit();
}

// Ctrl+C is the system's quit request; a second one ends the process at once.
void onInterrupt(int) { interrupted = true; }

bool installInterruptHandler() {
  struct sigaction old{};
  if (sigaction(SIGINT, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return false;
  struct sigaction action{};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0;
}

// Registered by static initialisers, outside any run, so that they serve every run.
[[maybe_unused]] const int eventListener = in::addEventListener(onEvent);
[[maybe_unused]] const int vblankHook = k::addVblankHook(onVblank);
[[maybe_unused]] const bool interruptHandler = installInterruptHandler();

}  // namespace

static bool callbackAlive(SceUID id) {
  SceKernelCallbackInfo info{};
  info.size = sizeof info;
  return id > 0 && sceKernelReferCallbackStatus(id, &info) == 0;
}

int scePowerRegisterCallback(int slot, SceUID cbid) {
  k::checkpoint();
  if (!callbackAlive(cbid)) return sce::kErrorUnknownCallbackId;
  if (slot < -1 || slot >= kSlots) return SCE_POWER_ERROR_INVALID_SLOT;
  SceUID held[kSlots];
  {
    std::lock_guard g(P().lock);
    std::copy(std::begin(P().slots), std::end(P().slots), held);
  }
  // A slot whose callback is gone (deleted, or left from an earlier run) is free again.
  int first = slot == -1 ? 0 : slot, last = slot == -1 ? kSlots - 1 : slot;
  for (int i = first; i <= last; ++i) {
    if (callbackAlive(held[i])) continue;
    std::lock_guard g(P().lock);
    P().slots[i] = cbid;
    return slot == -1 ? i : 0;
  }
  return SCE_POWER_ERROR_SLOT_IN_USE;
}

int scePowerUnregisterCallback(int slot) {
  k::checkpoint();
  if (slot < 0 || slot >= kSlots) return SCE_POWER_ERROR_INVALID_SLOT;
  std::lock_guard g(P().lock);
  if (P().slots[slot] == 0) return SCE_POWER_ERROR_SLOT_EMPTY;
  P().slots[slot] = 0;
  return 0;
}

int scePowerGetBatteryLifePercent() { return 100; }
int scePowerGetBatteryLifeTime() { return 300; }
int scePowerIsBatteryExist() { return 1; }
int scePowerIsPowerOnline() { return 1; }
int scePowerIsBatteryCharging() { return 0; }
int scePowerIsLowBattery() { return 0; }
int scePowerTick(int) { return 0; }

namespace platform::system {

void requestExit() { k::requestQuit(); }

bool suspended() { return P().suspended; }

}  // namespace platform::system
