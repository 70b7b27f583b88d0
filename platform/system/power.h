// The console's power services and the system's events: power callbacks told of suspend and
// resume (from the input script's events), the exit request (the script's quit, the window's
// close, Ctrl+C), and the battery queries, which answer a full battery on mains power.
#pragma once

#include "platform/kernel/types.h"

// Bits of a power callback's argument.
constexpr int SCE_POWER_CB_SUSPENDING = 0x00010000;
constexpr int SCE_POWER_CB_RESUMING = 0x00020000;
constexpr int SCE_POWER_CB_RESUME_COMPLETE = 0x00040000;

// Result codes.
constexpr int SCE_POWER_ERROR_INVALID_SLOT = static_cast<int>(0x80000102);
constexpr int SCE_POWER_ERROR_SLOT_IN_USE = static_cast<int>(0x80000020);
constexpr int SCE_POWER_ERROR_SLOT_EMPTY = static_cast<int>(0x80000025);

// Slot 0..15, or -1 for the first free slot. Returns 0, or the slot taken for -1.
int scePowerRegisterCallback(int slot, SceUID cbid);
int scePowerUnregisterCallback(int slot);

int scePowerGetBatteryLifePercent();  // 100
int scePowerGetBatteryLifeTime();     // minutes left
int scePowerIsBatteryExist();         // 1
int scePowerIsPowerOnline();          // 1
int scePowerIsBatteryCharging();      // 0
int scePowerIsLowBattery();           // 0
// Keeps the console from dimming or sleeping: nothing to do here. 0.
int scePowerTick(int type);

namespace platform::system {

// The system's quit request (the window's close button): the registered exit callback is
// notified, or the program ends when there is none.
void requestExit();

// True between a suspend event and the resume that follows.
bool suspended();

}  // namespace platform::system
