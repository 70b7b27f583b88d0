// The exit and power callbacks over the kernel's callbacks.
#include "table/engine/app/callbacks.h"

#include "platform/kernel/kernel.h"
#include "platform/system/power.h"

namespace hxlib {

// Ties kernel callbacks to C++ objects: each constructor passes this as the callback's common
// argument, and the static Callback casts it back to reach the virtual hooks. The object must
// therefore stay alive until its destructor has deleted the callback.
HxExit::HxExit() {
  callbackId_ = sceKernelCreateCallback("EXIT_CALLBACK", Callback, this);
  sceKernelRegisterExitCallback(callbackId_);
}

HxExit::~HxExit() { sceKernelDeleteCallback(callbackId_); }

void HxExit::OnExit() {}

int HxExit::Callback(int, int, void* common) {
  HxExit* self = static_cast<HxExit*>(common);
  self->OnExit();
  // Only this result of Poll leads to Wait; after any other the code goes straight on to Signal.
  if (static_cast<unsigned>(self->mediaLock_.Poll()) == 0x800201ADu) self->mediaLock_.Wait();
  self->mediaLock_.Signal();
  if (self->exitGame_) sceKernelExitGame();
  return 0;
}

}  // namespace hxlib

void Exit_cb::OnExit() {
  if (onExit_) onExit_();
}

PowerCallback::PowerCallback() {
  callbackId_ = sceKernelCreateCallback("POWER_CALLBACK", Callback, this);
  scePowerRegisterCallback(0, callbackId_);
}

PowerCallback::~PowerCallback() {
  scePowerUnregisterCallback(0);
  sceKernelDeleteCallback(callbackId_);
}

void PowerCallback::OnSuspend(int) {}
void PowerCallback::OnResume(int) {}

int PowerCallback::Callback(int, int flags, void* common) {
  PowerCallback* self = static_cast<PowerCallback*>(common);
  // These two bits win over resume-complete: 0x50000 calls OnSuspend alone, and 0x60000 calls no
  // hook.
  if (flags & (kSuspending | kResuming)) {
    if (flags & kSuspending) self->OnSuspend(flags);
  } else if (flags & kResumeComplete) {
    self->OnResume(flags);
  }
  return 0;
}
