// Host-side interface of the kernel for the other platform services: blocking a console thread on a
// condition, leaving the run token around a host call that blocks, per-vertical-blank hooks, the one
// clock, at-exit hooks, and the test entry that boots the kernel without the process start.
//
// Only one console thread runs at a time: it holds the run token. Code of the other services that
// runs on a console thread (inside a platform call) holds the token too, so it may read and write
// the services' state without locks, as long as it does not block on the host while holding it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::kernel {

// ---- Blocking on a condition -------------------------------------------------------------------

// A place where console threads wait for a condition of another service (an asynchronous read, an
// audio buffer, a dialog). The condition is tested on the waiting thread with the token held.
class WaitQueue {
 public:
  WaitQueue();
  ~WaitQueue();
  WaitQueue(const WaitQueue&) = delete;
  WaitQueue& operator=(const WaitQueue&) = delete;

  // Waits until ready() is true. timeoutUs < 0: no time-out. With callbacks set, the thread's
  // notified callbacks run while it waits. Returns 0, or the kernel's time-out code
  // (sce::kErrorWaitTimeout). ready() is tested first, so a condition that already holds does not
  // wait. A thread that is not a console thread waits on the host (real time). ready() runs under
  // the kernel's lock: it only reads state and never calls the platform. A host thread that makes
  // the condition true changes its state first and then calls wakeAll(), so no wake-up is lost.
  int wait(const std::function<bool()>& ready, int64_t timeoutUs = -1, bool callbacks = false);
  // Makes every waiting thread test its condition again. Callable from any thread, also from host
  // threads that are not console threads (an I/O worker, an audio device thread).
  void wakeAll();

 private:
  friend struct KernelState;
  std::vector<struct Thread*>* waiters_;
};

// Releases the run token while the calling console thread blocks in a host call (a socket, an audio
// device, a file that may take long), and takes it back on leaving the scope. While any thread is
// in such a wait the clock follows real time. On a thread that is not a console thread it does
// nothing. Code inside the scope must not call the platform.
class ExternalWait {
 public:
  ExternalWait();
  ~ExternalWait() noexcept(false);
  ExternalWait(const ExternalWait&) = delete;
  ExternalWait& operator=(const ExternalWait&) = delete;

 private:
  struct Thread* thread_;
};

// Work of a host thread that a console thread will wait for (an asynchronous read done by an I/O
// worker). While any exists, virtual time stands still when every console thread waits, so the
// wait costs no virtual time and a headless run stays deterministic however slow the host is.
// Create it before handing the work to the host thread; the host thread destroys it when done.
class HostWork {
 public:
  HostWork();
  ~HostWork();
  HostWork(const HostWork&) = delete;
  HostWork& operator=(const HostWork&) = delete;
};

// A point where a better-priority thread that has become ready gets the processor, and the place
// the pending stop of a terminated or suspended thread takes effect. Every platform call makes it.
void checkpoint();
// True on a console thread.
bool onConsoleThread();

// ---- Time and the vertical blank ---------------------------------------------------------------

// The console's system time in microseconds (from the kernel's start, or the start a hand-over gave).
int64_t now();
// Vertical blanks of the console's time (counted like the system time).
int64_t vcount();
// Length of one vertical-blank period in microseconds (1e6 / 59.94).
constexpr double kVblankPeriodUs = 1e6 / 59.94;

// Hooks run at every vertical blank, in order of registration, with the token held (the display's
// presentation, pad sampling, screenshots, input-script events). They must not block.
using VblankHook = std::function<void(int64_t vcount)>;
int addVblankHook(VblankHook hook);
void removeVblankHook(int id);

// Queues a host task for the host thread that booted the kernel (the process's main thread under
// the process start), where a window's event pump and presentation must run. Tasks run in order
// as soon as that thread is free, without the run token and alongside the console threads, so they
// touch only host state (for example a copy of the frame taken in a vertical-blank hook). Outside
// a run a task runs at once on the caller.
void runOnMainThread(std::function<void()> task);

// Virtual time (headless) or real time (a window). Set before the kernel boots.
void setVirtualTime(bool on);
bool virtualTime();

// ---- Ending --------------------------------------------------------------------------------------

// Functions run once when the program ends (exit, end of the frames of --frames, sceKernelExitGame),
// in reverse order of registration, so services flush their files.
void addAtExit(std::function<void()> hook);
// The system's quit request (window closed, Ctrl+C, the input script's "quit"): the registered exit
// callback is notified; without one the program ends.
void requestQuit();
// Runs the at-exit hooks (once in the process's life), for a hand-over that replaces the process.
void runExitHooks();
// Runs the at-exit hooks and ends the process with the status, or, under runConsole, ends the run.
[[noreturn]] void exitProcess(int status);

// ---- Booting ---------------------------------------------------------------------------------------

struct RunOptions {
  int priority = 32;            // of "user_main"
  unsigned attributes = 0x80000000;
  int stackSize = 256 * 1024;
  long frames = -1;             // end the run at this vertical-blank count (result 0)
  bool virtualTime = true;
  // Where the console's clock stands at boot: a module started by a hand-over goes on from the
  // previous one's time, as the console's clock does not restart at a module load.
  int64_t startTimeUs = 0;      // system time, microseconds
  int64_t startVblanks = 0;     // vertical blanks already done
};

// Boots the kernel, runs fn as the console thread "user_main" and returns its result when it ends;
// as on the console, the end of the main thread ends the program, so the other console threads are
// then terminated (cooperatively: each unwinds from the platform call it waits in). The run ends
// early, with result 0, at sceKernelExitGame or after options.frames vertical blanks. Everything the run
// created (threads, objects, memory, hooks added during the run) is gone afterwards, so it can be
// called again; objects created outside a run (static constructors) stay.
int runConsole(const std::function<int()>& fn, const RunOptions& options);
int runConsole(const std::function<int()>& fn, int priority = 32);

}  // namespace platform::kernel
