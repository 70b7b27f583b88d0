// Inside of the kernel: the one lock, the object table, threads and the scheduler's primitives.
// Every function here expects the kernel lock to be held by the caller unless it says otherwise.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/host_heap.h"
#include "platform/kernel/pacing.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace platform::kernel {

using Lock = std::unique_lock<std::mutex>;

enum class Kind { Thread, Sema, EventFlag, Mbx, Callback, Vpl, Fpl, Block };

struct Object {
  virtual ~Object() = default;
  Kind kind;
  SceUID id = 0;
  std::string name;
  SceUInt attr = 0;
  bool inRun = false;  // created during a run of the kernel: removed when the run ends
  std::vector<struct Thread*> waiters;
};

enum class State { Dormant, Ready, Running, Waiting, External, Foreign };

// What a waiting thread waits for: the object that wakes it reads its own fields here.
enum class WaitType { None, Sleep, Delay, ThreadEnd, Sema, EventFlag, Mbx, Vpl, Fpl, Vblank, Queue, Volatile };

// Thrown at a platform call of a thread that was terminated (or when the run ends), caught at the
// thread's root: the thread's own destructors release what it held.
struct ThreadTerminatedSignal {};
// Thrown by sceKernelExitThread and sceKernelExitDeleteThread, caught at the thread's root.
struct ThreadExitSignal {
  int status;
};

struct Thread : Object {
  SceKernelThreadEntry entry = nullptr;
  int initPriority = 0;
  int priority = 0;
  State state = State::Dormant;
  int suspendCount = 0;
  bool foreign = false;      // a host thread that is not a console thread
  int64_t readySeq = 0;      // order among ready threads of one priority
  std::condition_variable cv;

  // Stack: [blockBase: guard page][stackBase .. stackBase + stackSize) with the argument copy at the top.
  uint32_t blockBase = 0;
  uint32_t blockSize = 0;
  uint32_t stackBase = 0;
  uint32_t stackSize = 0;
  int requestedStackSize = 0;
  pthread_t host{};
  bool hostJoinable = false;
  SceSize argSize = 0;
  void* argp = nullptr;

  // Current wait.
  WaitType waitType = WaitType::None;
  SceUID waitId = 0;
  std::vector<Thread*>* waitList = nullptr;
  int64_t deadlineNs = -1;  // virtual (console threads) or host steady clock (foreign threads)
  bool callbackWait = false;
  bool woken = false;
  int waitResult = 0;
  // Wait details read by the waker.
  int semaNeed = 0;
  SceUInt evBits = 0;
  int evMode = 0;
  SceUInt evResult = 0;
  SceSize vplSize = 0;
  uint32_t allocResult = 0;
  void* mbxResult = nullptr;

  int wakeupCount = 0;
  int exitStatus = 0;
  bool terminate = false;      // stops at its next platform call
  bool deleteOnExit = false;
  bool mainThread = false;     // "user_main" of the run: its end ends the run
  uint32_t profiler = 0;       // console address of its profiler block, 0 until asked
  std::vector<Thread*> endWaiters;
};

struct Callback : Object {
  Thread* owner = nullptr;
  SceKernelCallbackFunction func = nullptr;
  void* common = nullptr;
  int notifyCount = 0;
  int notifyArg = 0;
};

struct KernelState {
  std::mutex mtx;
  std::map<SceUID, std::unique_ptr<Object>> objects;
  std::vector<Thread*> threads;             // every console thread in the table
  std::vector<std::unique_ptr<Thread>> graveyard;  // deleted threads whose host thread is to be joined
  SceUID nextId = 0x00400001;
  Thread* running = nullptr;                // holder of the run token
  Thread systemToken;                       // the token held by the idle driver while it processes events
  std::condition_variable idleCv;           // wakes the idle driver
  int64_t seq = 0;
  int64_t frontSeq = 0;
  int externalCount = 0;
  int hostWork = 0;                         // host work a console thread will wait for

  // Run.
  bool runActive = false;
  bool processMode = false;                 // the process start owns the run: its end ends the process
  bool ending = false;                      // the run is ending: every thread is being terminated
  int endResult = 0;
  bool mainDone = false;
  long frameLimit = -1;

  // Clock.
  bool virtualClock = true;
  int64_t clockNs = 0;
  int64_t vcount = 0;
  RealClock realClock;                      // real time of a window run
  int interruptDepth = 0;                   // running interrupt handlers or vblank hooks
  int intrDisabled = 0;
  std::vector<Thread*> vblankWaiters;

  // Hooks.
  struct Hook {
    int id;
    VblankHook fn;
    bool inRun;
  };
  std::vector<Hook> vblankHooks;
  int nextHookId = 1;
  struct ExitHook {
    std::function<void()> fn;
    bool inRun;
  };
  std::vector<ExitHook> atExit;
  std::vector<std::function<void()>> mainTasks;  // for the host thread that booted the run
  SceUID exitCallback = 0;
};

KernelState& K();
// The calling host thread's console thread (a foreign record for other host threads).
Thread* self();
int64_t steadyNs();

SceUID newId();
template <class T>
T* find(SceUID id, Kind kind) {
  auto it = K().objects.find(id);
  if (it == K().objects.end() || it->second->kind != kind) return nullptr;
  return static_cast<T*>(it->second.get());
}
Thread* findThread(SceUID id);  // 0 is the calling thread
template <class T>
T* addObject(std::unique_ptr<T> object, Kind kind, const char* name, SceUInt attr) {
  T* raw = object.get();
  raw->kind = kind;
  raw->id = newId();
  raw->name = name ? std::string(name).substr(0, 31) : std::string();
  raw->attr = attr;
  raw->inRun = K().runActive;
  K().objects[raw->id] = std::move(object);
  return raw;
}
// Wakes every waiter of a deleted object with the result and removes the object.
void removeObject(Object* object, int waiterResult);

// Entry of a platform call: takes the lock; on a console thread advances the clock by the cost of
// a call, processes due events and gives way to a better ready thread. The kernel's tables belong
// to the host, so what the call allocates comes from the host's heap.
struct Call {
  HostHeapScope host;
  Lock lk;
  Thread* me;
  Call();
  bool console() const { return me && !me->foreign; }
};

// Scheduling.
void makeReady(Thread* t);
void wake(Thread* t, int result);
// Gives way when a ready thread is better than the calling one (not in an interrupt handler).
void yieldIfBetter(Lock& lk, Thread* me);
// Puts the calling thread at the back of its priority and lets the ready threads before it run.
void rotate(Lock& lk, Thread* me);
// Blocks the calling thread until woken, its deadline passes or a callback is notified (for callback
// waits). Links it into list when given. Returns the waker's result, kErrorWaitTimeout, or kRetry after
// running callbacks (the caller tests its condition again).
constexpr int kRetry = 1;
int block(Lock& lk, Thread* me, WaitType type, SceUID id, std::vector<Thread*>* list, int64_t deadlineNs,
          bool callbacks);
// Deadline for a console timeout argument (null: none); false when the pointer is bad.
bool deadlineFor(Thread* me, const SceUInt* timeout, int64_t* deadlineNs);
// Writes the time left back into a timeout argument.
void writeRemaining(Thread* me, SceUInt* timeout, int64_t deadlineNs);
// Runs the calling thread's notified callbacks; true when one ran.
bool runCallbacks(Lock& lk, Thread* me);
bool hasPendingCallbacks(Thread* me);
// Can the calling thread block here (a console or foreign thread outside an interrupt handler)?
bool mayWait(Thread* me);

// Threads (scheduler.cpp).
Thread* createThread(const char* name, SceKernelThreadEntry entry, int priority, int stackSize, SceUInt attr,
                     int* error);
int startThread(Lock& lk, Thread* t, SceSize argSize, const void* argp);
void finishThread(Lock& lk, Thread* t, int status);
void terminateThread(Lock& lk, Thread* me, Thread* t);
void releaseThreadMemory(Thread* t);
void wakeForCallbacks(Thread* owner);
// Ends the run (result) or, under the process start, the process; safe from hooks.
void requestEnd(int result);
int64_t vblankStartNs(int64_t count);

// Memory (partition.cpp): reset of everything allocated during a run.
void resetRunMemory();
uint32_t allocStack(uint32_t size, uint32_t* blockBase, uint32_t* blockSize);
void freeStack(uint32_t blockBase, uint32_t blockSize);
// A range of a partition (1..6) for a pool; 0 when it has no room.
uint32_t partitionAlloc(int partition, uint32_t size);
void partitionFree(uint32_t address);
// Small blocks of the kernel partition for the kernel's own records; 0 when full.
uint32_t allocInternal(uint32_t size);
void freeInternal(uint32_t address);
void resetVolatileLock();
// Interrupts (interrupts.cpp).
void runSubInterrupts(int intrNo);
void resetInterrupts();
// Display (display.cpp): latches the frame buffer at the vertical blank; reset between runs.
void displayVblank();
void resetDisplay();
// Input script events at a vertical blank (input_script.cpp).
void scriptVblank(int64_t vcount);
void resetEventListeners();

// Boots the scheduler and runs until the main thread ends (runConsole and the process start).
int boot(const char* name, SceKernelThreadEntry entry, SceSize argSize, void* argp, const RunOptions& options,
         bool processMode);

}  // namespace platform::kernel
