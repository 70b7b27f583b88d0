// Where the host layer's own allocations go. The engine replaces the global allocation operators
// with its heap in console memory, which the game may fill, reset or tear down at any moment; host
// work (kernel tables, vertical-blank hooks such as the window's frame copy, screenshots and the
// audio mix, tasks on the main thread, at-exit hooks) must not depend on it. While a thread is in
// a host scope the engine's operators serve it from the C heap instead.
//
// The kernel sets the scope where host work runs: every platform call of the kernel, the thread
// that boots a run (its idle loop runs the vertical-blank hooks and the main-thread tasks), the
// at-exit hooks. Game code the kernel calls from there (interrupt handlers, callbacks) runs in a
// game scope, so it allocates as it does anywhere else on its thread.
#pragma once

namespace platform {

// True while the calling thread does host work (its allocations come from the C heap).
bool hostHeap();

// Sets the calling thread's state for its lifetime and restores the one before on leaving, so
// scopes nest: HostHeapScope host; for host work, HostHeapScope game(false); for game code called
// from host work.
class HostHeapScope {
 public:
  explicit HostHeapScope(bool host = true);
  ~HostHeapScope();
  HostHeapScope(const HostHeapScope&) = delete;
  HostHeapScope& operator=(const HostHeapScope&) = delete;

 private:
  bool saved_;
};

}  // namespace platform
