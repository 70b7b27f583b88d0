// The exit and power callbacks of a table game. The exit callback lets the system end the game
// only between two media accesses: it takes and gives back the module's media lock first.
#pragma once

#include "platform/kernel/types.h"
#include "table/engine/io/media_io_lock.h"

namespace hxlib {

class HxExit {
 public:
  // Creates "EXIT_CALLBACK" and registers it as the exit callback.
  HxExit();
  virtual ~HxExit();
  HxExit(const HxExit&) = delete;
  HxExit& operator=(const HxExit&) = delete;

  // The hook run first when the system asks the game to end; the default does nothing.
  virtual void OnExit();
  // The callback's body: the hook, the media lock taken (waiting while a reader holds it) and given
  // back, then the end of the game when exitGame is set. 0.
  static int Callback(int count, int arg, void* common);

  void SetExitGame(bool on) { exitGame_ = on ? 1 : 0; }

 private:
  SceUID callbackId_;
  uint8_t exitGame_ = 1;
  MediaIoLock mediaLock_;
};

}  // namespace hxlib

// The module's exit callback: its hook calls the function it was given (the koi-koi application's
// exit-request hook), or nothing.
class Exit_cb : public hxlib::HxExit {
 public:
  explicit Exit_cb(void (*onExit)() = nullptr) : onExit_(onExit) {}
  void OnExit() override;

 private:
  void (*onExit_)();
};

class PowerCallback {
 public:
  static constexpr int kSuspending = 0x10000;
  static constexpr int kResuming = 0x20000;
  static constexpr int kResumeComplete = 0x40000;

  // Creates "POWER_CALLBACK" and registers it in power-callback slot 0.
  PowerCallback();
  virtual ~PowerCallback();
  PowerCallback(const PowerCallback&) = delete;
  PowerCallback& operator=(const PowerCallback&) = delete;

  virtual void OnSuspend(int flags);
  virtual void OnResume(int flags);
  // Suspending calls OnSuspend; a notification with the resuming bit calls nothing else; the
  // resume-complete bit alone calls OnResume. 0.
  static int Callback(int count, int flags, void* common);

 private:
  SceUID callbackId_;
};
