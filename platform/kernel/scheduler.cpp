// The scheduler: one run token passed between console threads (each a host thread) in priority
// order, the clock (virtual when headless, real in a window), the vertical blank, blocking and
// waking, the external wait, and the boot and end of a run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/kernel/clock_group.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"

namespace platform::kernel {

namespace {

thread_local Thread* tlsThread = nullptr;
thread_local std::unique_ptr<Thread> tlsForeign;
thread_local bool tlsInInterrupt = false;  // running vertical-blank handlers and hooks

constexpr int64_t kCallCostNs = 100;  // virtual time one platform call takes
constexpr int kCallbackWake = 2;      // internal wake result: run callbacks, then wait again
constexpr uint32_t kMinHostStack = 512 * 1024;
constexpr int64_t kNever = INT64_MAX;

int64_t vblankTimeNs(int64_t n) { return n * 50000000000LL / 2997; }  // n / 59.94 Hz

struct InterruptScope {
  bool saved = tlsInInterrupt;
  InterruptScope() { tlsInInterrupt = true; }
  ~InterruptScope() { tlsInInterrupt = saved; }
};

// Wakes the idle driver, also out of a wait for the clock group.
void notifyIdle() {
  K().idleCv.notify_one();
  group::wake();
}

bool unwinding() { return std::uncaught_exceptions() > 0; }

void stopIfTerminated(Thread* me) {
  if (me->terminate && !unwinding()) throw ThreadTerminatedSignal{};
}

Thread* bestReady() {
  Thread* best = nullptr;
  for (Thread* t : K().threads) {
    if (t->state != State::Ready || t->suspendCount > 0) continue;
    if (!best || t->priority < best->priority || (t->priority == best->priority && t->readySeq < best->readySeq))
      best = t;
  }
  return best;
}

void dispatchNext() {
  KernelState& k = K();
  Thread* t = bestReady();
  k.running = t;
  if (t) {
    t->state = State::Running;
    t->cv.notify_one();
  } else {
    notifyIdle();
  }
}

bool advanceWhileIdle(Lock& lk);

// Gives the token away and waits until it comes back.
void switchAway(Lock& lk, Thread* me) {
  KernelState& k = K();
  if (k.running == me) {
    k.running = nullptr;
    if (!advanceWhileIdle(lk)) dispatchNext();
  }
  while (k.running != me) me->cv.wait(lk);
}

int64_t nextDeadline() {
  int64_t next = kNever;
  for (Thread* t : K().threads)
    if (t->state == State::Waiting && t->deadlineNs >= 0) next = std::min(next, t->deadlineNs);
  return next;
}

void expireDeadlines() {
  KernelState& k = K();
  std::vector<Thread*> due;
  for (Thread* t : k.threads)
    if (t->state == State::Waiting && t->deadlineNs >= 0 && t->deadlineNs <= k.clockNs) due.push_back(t);
  for (Thread* t : due) wake(t, t->waitType == WaitType::Delay ? 0 : sce::kErrorWaitTimeout);
}

void beginEnding(int result) {
  KernelState& k = K();
  if (k.ending) return;
  k.ending = true;
  k.endResult = result;
  for (Thread* t : k.threads) {
    if (t->state == State::Dormant) continue;
    t->terminate = true;
    t->suspendCount = 0;
    t->priority = 0;
    if (t->state == State::Waiting) wake(t, sce::kErrorThreadTerminated);
  }
  notifyIdle();
}

// Ends the run (or the process, under the process start) with the result.
void endRun(Lock& lk, int result) {
  if (K().processMode) {
    lk.unlock();
    exitProcess(result);
  }
  beginEnding(result);
}

void doVblank(Lock& lk) {
  KernelState& k = K();
  ++k.vcount;
  int64_t count = k.vcount;
  std::vector<Thread*> waiters = k.vblankWaiters;
  for (Thread* t : waiters) wake(t, 0);
  std::vector<VblankHook> hooks;
  for (const auto& h : k.vblankHooks) hooks.push_back(h.fn);
  {
    InterruptScope interrupt;
    lk.unlock();
    displayVblank();
    runSubInterrupts(sce::kIntrVblank);
    for (auto& hook : hooks) hook(count);
    scriptVblank(count);
    lk.lock();
  }
  if (k.frameLimit >= 0 && count >= k.frameLimit) endRun(lk, 0);
}

// Processes every timer and vertical blank due up to target, in time order.
void advance(Lock& lk, int64_t target) {
  KernelState& k = K();
  while (!k.ending) {
    int64_t vblank = vblankTimeNs(k.vcount + 1);
    int64_t deadline = nextDeadline();
    int64_t next = std::min(vblank, deadline);
    if (next > target) break;
    k.clockNs = std::max(k.clockNs, next);
    if (deadline <= vblank)
      expireDeadlines();
    else
      doVblank(lk);
  }
  k.clockNs = std::max(k.clockNs, target);
}

// Moves the virtual clock to the next event, in a clock group once the group's clock gets there.
// Called holding the system token, which keeps the driver and the console threads out while the
// kernel's lock is released for the group.
void stepClock(Lock& lk) {
  KernelState& k = K();
  int64_t next = std::min(vblankTimeNs(k.vcount + 1), nextDeadline());
  // A timer already due is this console's own business; the group waits for the others.
  bool waitGroup = group::active() && next > k.clockNs;
  advance(lk, waitGroup ? group::idle(next, lk) : next);
  if (waitGroup) {
    lk.unlock();
    group::afterIdle();
    lk.lock();
  }
}

// The idle driver's virtual-time step, taken by the console thread that has just given the token
// away when no thread can run: the clock moves to the next events here, so the token passes
// straight to the thread they wake (often this one) instead of through the idle driver's host
// thread, two host thread switches less per step. In a clock group the step waits for the group
// here too. The system token is held meanwhile, so the driver stays out; a thread made ready ends
// the group wait as it would the driver's. Events, order and times are the driver's. Steps that
// wait on the host (host work, external waits) or that a host task waits for stay with the driver.
// Returns false, having done nothing, when the step is the driver's.
bool advanceWhileIdle(Lock& lk) {
  KernelState& k = K();
  auto driverStep = [&k] {
    return !k.virtualClock || k.ending || k.externalCount > 0 || k.hostWork > 0 || !k.mainTasks.empty();
  };
  if (bestReady() || driverStep()) return false;
  {
    // The events are host work and run as on the driver's thread, outside any console thread.
    HostHeapScope host;
    struct OffConsole {
      Thread* saved = tlsThread;
      OffConsole() { tlsThread = nullptr; }
      ~OffConsole() { tlsThread = saved; }
    } off;
    while (!bestReady() && !driverStep()) {
      k.running = &k.systemToken;
      stepClock(lk);
      k.running = nullptr;
    }
  }
  dispatchNext();
  return true;
}

int64_t followReal() {
  KernelState& k = K();
  return k.realClock.follow(k.clockNs, steadyNs());
}

void anchorReal() { K().realClock.anchor(K().clockNs, steadyNs()); }

}  // namespace

void runExitHooks() {
  static bool done = false;
  if (done) return;
  done = true;
  HostHeapScope host;
  std::vector<std::function<void()>> hooks;
  {
    Lock lk(K().mtx);
    for (const auto& h : K().atExit) hooks.push_back(h.fn);
  }
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

namespace {

void* threadRoot(void* arg) {
  Thread* t = static_cast<Thread*>(arg);
  tlsThread = t;
  {
    Lock lk(K().mtx);
    while (K().running != t) t->cv.wait(lk);
  }
  int status = sce::kErrorThreadTerminated;
  if (!t->terminate) {
    try {
      status = t->entry(t->argSize, t->argp);
    } catch (const ThreadExitSignal& e) {
      status = e.status;
    } catch (const ThreadTerminatedSignal&) {
      status = sce::kErrorThreadTerminated;
    }
  }
  HostHeapScope host;  // the thread's end is the kernel's bookkeeping
  Lock lk(K().mtx);
  finishThread(lk, t, status);
  return nullptr;
}

void joinHost(Lock& lk, Thread* t) {
  if (!t->hostJoinable) return;
  t->hostJoinable = false;
  pthread_t host = t->host;
  lk.unlock();
  pthread_join(host, nullptr);
  lk.lock();
}

void reap(Lock& lk) {
  KernelState& k = K();
  while (!k.graveyard.empty()) {
    std::unique_ptr<Thread> t = std::move(k.graveyard.back());
    k.graveyard.pop_back();
    joinHost(lk, t.get());
    releaseThreadMemory(t.get());
  }
}

void runMainTasks(Lock& lk) {
  while (!K().mainTasks.empty()) {
    std::vector<std::function<void()>> tasks;
    tasks.swap(K().mainTasks);
    lk.unlock();
    for (auto& task : tasks) task();
    lk.lock();
  }
}

bool allDormant() {
  for (Thread* t : K().threads)
    if (t->state != State::Dormant) return false;
  return true;
}

// The host thread that booted the run waits here; when no console thread can run it moves the
// clock to the next event (virtual time) or sleeps until it (real time, or an external wait).
void idleLoop(Lock& lk) {
  KernelState& k = K();
  for (;;) {
    reap(lk);
    runMainTasks(lk);
    if (k.mainDone && allDormant()) return;
    if (k.running) {
      k.idleCv.wait(lk);
      continue;
    }
    if (bestReady()) {
      dispatchNext();
      continue;
    }
    int64_t next = std::min(vblankTimeNs(k.vcount + 1), nextDeadline());
    // In a clock group a wait on the host holds the group's clock too, so that it stays the same in
    // every run.
    bool grouped = k.virtualClock && group::active();
    if (k.virtualClock && (k.externalCount == 0 || grouped) && (k.hostWork > 0 || k.externalCount > 0)) {
      k.idleCv.wait(lk);  // the clock waits for the host work
      continue;
    }
    if (k.virtualClock && k.externalCount == 0) {
      k.running = &k.systemToken;
      stepClock(lk);
      k.running = nullptr;
      continue;
    }
    if (k.virtualClock) anchorReal();  // time follows real time while a thread waits on the host
    int64_t sleepNs = next - followReal();
    if (sleepNs > 0) k.idleCv.wait_for(lk, std::chrono::nanoseconds(sleepNs));
    if (k.running) continue;
    k.running = &k.systemToken;
    advance(lk, std::max(k.clockNs, followReal()));
    k.running = nullptr;
  }
}

void teardown(Lock& lk) {
  KernelState& k = K();
  reap(lk);
  runMainTasks(lk);
  for (Thread* t : k.threads) joinHost(lk, t);
  // Objects of the run go, threads first so that no waiter list refers to a deleted object.
  std::vector<Object*> doomed;
  for (auto& [id, object] : k.objects)
    if (object->inRun) doomed.push_back(object.get());
  for (Object* o : doomed) {
    if (o->kind == Kind::Thread) {
      Thread* t = static_cast<Thread*>(o);
      k.threads.erase(std::find(k.threads.begin(), k.threads.end(), t));
      releaseThreadMemory(t);
    }
  }
  for (Object* o : doomed) {
    if (o->kind == Kind::Thread) {
      k.objects.erase(o->id);
    } else {
      removeObject(o, sce::kErrorWaitDelete);  // a host thread may still wait on it
    }
  }
  std::erase_if(k.vblankHooks, [](const KernelState::Hook& h) { return h.inRun; });
  std::erase_if(k.atExit, [](const KernelState::ExitHook& h) { return h.inRun; });
  if (!k.objects.count(k.exitCallback)) k.exitCallback = 0;
  k.vblankWaiters.clear();
  k.running = nullptr;
  k.externalCount = 0;
  k.intrDisabled = 0;
  k.clockNs = 0;
  k.vcount = 0;
  lk.unlock();
  resetInterrupts();
  resetDisplay();
  resetEventListeners();
  lk.lock();
  resetRunMemory();
  resetVolatileLock();
  k.runActive = false;
}

int runFunction(SceSize, void* argp) {
  const auto* fn = *static_cast<const std::function<int()>* const*>(argp);
  return (*fn)();
}

}  // namespace

KernelState& K() {
  static KernelState* k = new KernelState;
  return *k;
}

Thread* self() {
  if (tlsThread) return tlsThread;
  if (!tlsForeign) {
    tlsForeign = std::make_unique<Thread>();
    tlsForeign->kind = Kind::Thread;
    tlsForeign->foreign = true;
    tlsForeign->state = State::Foreign;
  }
  return tlsForeign.get();
}

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SceUID newId() {
  KernelState& k = K();
  for (;;) {
    SceUID id = k.nextId;
    k.nextId = k.nextId >= 0x7ffffff0 ? 0x00400001 : k.nextId + 2;
    if (!k.objects.count(id)) return id;
  }
}

Thread* findThread(SceUID id) {
  if (id == 0) return tlsThread;
  return find<Thread>(id, Kind::Thread);
}

void removeObject(Object* object, int waiterResult) {
  std::vector<Thread*> waiters = object->waiters;
  for (Thread* t : waiters) wake(t, waiterResult);
  K().objects.erase(object->id);
}

Call::Call() : lk(K().mtx), me(self()) {
  KernelState& k = K();
  if (me->foreign || tlsInInterrupt || k.intrDisabled > 0) return;
  stopIfTerminated(me);
  advance(lk, k.virtualClock ? k.clockNs + kCallCostNs : std::max(k.clockNs, followReal()));
  yieldIfBetter(lk, me);
  stopIfTerminated(me);
}

void makeReady(Thread* t) {
  KernelState& k = K();
  t->state = State::Ready;
  t->readySeq = ++k.seq;
  if (!k.running) notifyIdle();
  // The system token's holder may be waiting for the clock group: the ready thread ends that wait.
  else if (k.running == &k.systemToken) group::wake();
}

void wake(Thread* t, int result) {
  if (t->waitList) {
    auto& list = *t->waitList;
    list.erase(std::find(list.begin(), list.end(), t));
    t->waitList = nullptr;
  }
  t->waitResult = result;
  t->woken = true;
  t->deadlineNs = -1;
  t->waitType = WaitType::None;
  if (t->foreign) {
    t->cv.notify_one();
  } else if (t->state == State::Waiting) {
    makeReady(t);
  }
}

void yieldIfBetter(Lock& lk, Thread* me) {
  KernelState& k = K();
  if (me->foreign || tlsInInterrupt || k.intrDisabled > 0 || k.running != me) return;
  Thread* best = bestReady();
  if (!best || best->priority >= me->priority) return;
  me->state = State::Ready;
  me->readySeq = --k.frontSeq;  // a preempted thread keeps the head of its priority
  switchAway(lk, me);
  // A thread terminated meanwhile finishes this call and stops at its next one: this point may be
  // the end of a call made by a destructor, where an exception must not leave.
}

void rotate(Lock& lk, Thread* me) {
  if (me->foreign || tlsInInterrupt || K().intrDisabled > 0 || K().running != me) return;
  makeReady(me);
  switchAway(lk, me);
}

bool mayWait(Thread* me) { return !tlsInInterrupt && (me->foreign || K().running == me); }

int block(Lock& lk, Thread* me, WaitType type, SceUID id, std::vector<Thread*>* list, int64_t deadlineNs,
          bool callbacks) {
  if (me->terminate) {
    stopIfTerminated(me);
    return sce::kErrorThreadTerminated;
  }
  if (callbacks && runCallbacks(lk, me)) return kRetry;
  me->waitType = type;
  me->waitId = id;
  me->waitList = list;
  if (list) list->push_back(me);
  me->deadlineNs = deadlineNs;
  me->callbackWait = callbacks;
  me->woken = false;
  me->state = State::Waiting;
  if (me->foreign) {
    while (!me->woken) {
      if (deadlineNs < 0) {
        me->cv.wait(lk);
      } else if (steadyNs() >= deadlineNs) {
        wake(me, type == WaitType::Delay ? 0 : sce::kErrorWaitTimeout);
      } else {
        me->cv.wait_for(lk, std::chrono::nanoseconds(deadlineNs - steadyNs()));
      }
    }
    me->state = State::Foreign;
    return me->waitResult;
  }
  switchAway(lk, me);
  me->callbackWait = false;
  stopIfTerminated(me);
  if (me->waitResult == kCallbackWake) {
    runCallbacks(lk, me);
    return kRetry;
  }
  return me->waitResult;
}

bool deadlineFor(Thread* me, const SceUInt* timeout, int64_t* deadlineNs) {
  if (!timeout) {
    *deadlineNs = -1;
    return true;
  }
  if (!memory::validRange(timeout, sizeof *timeout)) return false;
  int64_t base = me->foreign ? steadyNs() : K().clockNs;
  *deadlineNs = base + int64_t{*timeout} * 1000;
  return true;
}

void writeRemaining(Thread* me, SceUInt* timeout, int64_t deadlineNs) {
  if (!timeout || deadlineNs < 0) return;
  int64_t base = me->foreign ? steadyNs() : K().clockNs;
  *timeout = deadlineNs > base ? static_cast<SceUInt>((deadlineNs - base) / 1000) : 0;
}

bool hasPendingCallbacks(Thread* me) {
  for (auto& [id, object] : K().objects)
    if (object->kind == Kind::Callback) {
      auto* cb = static_cast<Callback*>(object.get());
      if (cb->owner == me && cb->notifyCount > 0) return true;
    }
  return false;
}

bool runCallbacks(Lock& lk, Thread* me) {
  bool any = false;
  for (;;) {
    Callback* due = nullptr;
    for (auto& [id, object] : K().objects)
      if (object->kind == Kind::Callback) {
        auto* cb = static_cast<Callback*>(object.get());
        if (cb->owner == me && cb->notifyCount > 0) {
          due = cb;
          break;
        }
      }
    if (!due) return any;
    any = true;
    int count = due->notifyCount;
    int arg = due->notifyArg;
    due->notifyCount = 0;
    due->notifyArg = 0;
    SceUID id = due->id;
    SceKernelCallbackFunction func = due->func;
    void* common = due->common;
    lk.unlock();
    int result;
    {
      HostHeapScope game(false);
      result = func(count, arg, common);
    }
    lk.lock();
    if (result != 0)
      if (Callback* still = find<Callback>(id, Kind::Callback)) removeObject(still, 0);
  }
}

// Wakes a thread that waits with callbacks so that it runs its notified callbacks.
void wakeForCallbacks(Thread* owner) {
  if (owner && !owner->foreign && owner->state == State::Waiting && owner->callbackWait) wake(owner, kCallbackWake);
}

void finishThread(Lock& lk, Thread* t, int status) {
  KernelState& k = K();
  t->state = State::Dormant;
  t->exitStatus = status;
  t->terminate = false;
  t->suspendCount = 0;
  t->priority = t->initPriority;
  std::vector<Thread*> waiters = t->endWaiters;
  for (Thread* w : waiters) wake(w, status);
  if (t->mainThread) {
    if (k.processMode && !k.ending) {
      lk.unlock();
      exitProcess(status);
    }
    k.mainDone = true;
    beginEnding(status);
  }
  if (t->deleteOnExit) {
    k.threads.erase(std::find(k.threads.begin(), k.threads.end(), t));
    auto it = k.objects.find(t->id);
    k.graveyard.emplace_back(static_cast<Thread*>(it->second.release()));
    k.objects.erase(it);
  }
  k.running = nullptr;
  dispatchNext();
  notifyIdle();
}

Thread* createThread(const char* name, SceKernelThreadEntry entry, int priority, int stackSize, SceUInt attr,
                     int* error) {
  uint32_t hostSize = std::max<uint32_t>(static_cast<uint32_t>(stackSize), kMinHostStack);
  uint32_t blockBase = 0, blockSize = 0;
  uint32_t stackBase = allocStack(hostSize, &blockBase, &blockSize);
  if (!stackBase) {
    *error = sce::kErrorNoMemory;
    return nullptr;
  }
  auto t = std::make_unique<Thread>();
  t->entry = entry;
  t->initPriority = t->priority = priority;
  t->blockBase = blockBase;
  t->blockSize = blockSize;
  t->stackBase = stackBase;
  t->stackSize = blockBase + blockSize - stackBase;
  t->requestedStackSize = stackSize;
  t->exitStatus = sce::kErrorDormant;
  Thread* raw = addObject(std::move(t), Kind::Thread, name, attr);
  raw->inRun = true;  // a thread never outlives the run it belongs to
  K().threads.push_back(raw);
  return raw;
}

int startThread(Lock& lk, Thread* t, SceSize argSize, const void* argp) {
  if (t->state != State::Dormant) return sce::kErrorNotDormant;
  joinHost(lk, t);
  uint32_t argArea = (argSize + 15) & ~15u;
  if (argArea > t->stackSize / 2) return sce::kErrorIllegalArgument;
  uint32_t argAddress = t->stackBase + t->stackSize - argArea;
  if (argSize && argp) std::memcpy(memory::fromConsole(argAddress), argp, argSize);
  t->argSize = argSize;
  t->argp = argp ? memory::fromConsole(argAddress) : nullptr;
  uint32_t hostSize = (argAddress - t->stackBase) & ~63u;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, memory::fromConsole(t->stackBase), hostSize);
  int rc = pthread_create(&t->host, &attr, threadRoot, t);
  pthread_attr_destroy(&attr);
  if (rc != 0) return sce::kErrorNoMemory;
  t->hostJoinable = true;
  t->terminate = false;
  t->exitStatus = 0;
  t->wakeupCount = 0;
  makeReady(t);
  return 0;
}

void releaseThreadMemory(Thread* t) {
  freeStack(t->blockBase, t->blockSize);
  if (t->profiler) freeInternal(t->profiler);
}

// Terminates another thread: it unwinds from the platform call it waits in; the caller waits
// until it has. A thread blocked in an external wait stops when its host call returns.
void terminateThread(Lock& lk, Thread* me, Thread* t) {
  t->terminate = true;
  t->suspendCount = 0;
  t->priority = 0;  // unwinds before anything else runs
  if (t->state == State::Waiting) wake(t, sce::kErrorThreadTerminated);
  while (t->state != State::Dormant) {
    if (me->foreign) {
      lk.unlock();
      usleep(1000);
      lk.lock();
      continue;
    }
    block(lk, me, WaitType::ThreadEnd, t->id, &t->endWaiters, -1, false);
  }
}

namespace {

// A headless console process started with others for a test shares their clock.
void joinClockGroup(bool processMode) {
  const std::string& option = hostOptions().clockGroup;
  if (!processMode || !K().virtualClock || option.empty()) return;
  std::string error;
  if (group::join(option, hostOptions().console, K().clockNs, &error)) return;
  std::fprintf(stderr, "%s\n", error.c_str());
  _exit(2);
}

}  // namespace

int boot(const char* name, SceKernelThreadEntry entry, SceSize argSize, void* argp, const RunOptions& options,
         bool processMode) {
  memory::ensureMapped();
  // From here this thread does host work: the kernel's tables, the idle loop with its vertical-blank
  // hooks and main-thread tasks, the teardown. The run's code runs on its own threads (the game's
  // interrupt handlers, called from here too, leave the scope again).
  HostHeapScope host;
  KernelState& k = K();
  Lock lk(k.mtx);
  if (k.runActive || tlsThread) return sce::kErrorIllegalContext;
  k.runActive = true;
  k.processMode = processMode;
  k.ending = false;
  k.mainDone = false;
  k.endResult = 0;
  k.frameLimit = options.frames;
  k.virtualClock = options.virtualTime;
  k.vcount = options.startVblanks;
  // Never before the last vertical blank done: the time given is rounded down to microseconds.
  k.clockNs = std::max(options.startTimeUs * 1000, vblankTimeNs(options.startVblanks));
  anchorReal();
  joinClockGroup(processMode);
  int error = 0;
  Thread* t = createThread(name, entry, options.priority, options.stackSize, options.attributes, &error);
  int result = error;
  if (t) {
    t->mainThread = true;
    result = startThread(lk, t, argSize, argp);
    if (result == 0) {
      idleLoop(lk);
      result = k.endResult;
    }
  }
  teardown(lk);
  return result;
}

// ---- Public host-side interface ---------------------------------------------------------------

WaitQueue::WaitQueue() : waiters_(new std::vector<Thread*>) {}

WaitQueue::~WaitQueue() {
  {
    Lock lk(K().mtx);
    std::vector<Thread*> waiters = *waiters_;
    for (Thread* t : waiters) wake(t, sce::kErrorWaitDelete);
  }
  delete waiters_;
}

int WaitQueue::wait(const std::function<bool()>& ready, int64_t timeoutUs, bool callbacks) {
  Call c;
  int64_t deadline = -1;
  if (timeoutUs >= 0) deadline = (c.me->foreign ? steadyNs() : K().clockNs) + timeoutUs * 1000;
  for (;;) {
    if (ready()) return 0;
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    int r = block(c.lk, c.me, WaitType::Queue, 0, waiters_, deadline, callbacks);
    if (r < 0) return ready() ? 0 : r;
  }
}

void WaitQueue::wakeAll() {
  Call c;
  std::vector<Thread*> waiters = *waiters_;
  for (Thread* t : waiters) wake(t, 0);
  yieldIfBetter(c.lk, c.me);
}

ExternalWait::ExternalWait() : thread_(nullptr) {
  Lock lk(K().mtx);
  Thread* me = tlsThread;
  if (!me || tlsInInterrupt || K().running != me) return;
  thread_ = me;
  me->state = State::External;
  ++K().externalCount;
  dispatchNext();
}

ExternalWait::~ExternalWait() noexcept(false) {
  if (!thread_) return;
  Lock lk(K().mtx);
  --K().externalCount;
  makeReady(thread_);
  while (K().running != thread_) thread_->cv.wait(lk);
  stopIfTerminated(thread_);
}

HostWork::HostWork() {
  Lock lk(K().mtx);
  ++K().hostWork;
}

HostWork::~HostWork() {
  Lock lk(K().mtx);
  --K().hostWork;
  notifyIdle();
}

void checkpoint() { Call c; }

bool onConsoleThread() { return tlsThread != nullptr; }

int64_t now() {
  Call c;
  return K().clockNs / 1000;
}

int64_t clockUs() {
  Lock lk(K().mtx);
  return K().clockNs / 1000;
}

int64_t vcount() {
  Call c;
  return K().vcount;
}

int64_t vblankStartNs(int64_t count) { return vblankTimeNs(count); }

int addVblankHook(VblankHook hook) {
  HostHeapScope host;
  Lock lk(K().mtx);
  int id = K().nextHookId++;
  K().vblankHooks.push_back({id, std::move(hook), K().runActive});
  return id;
}

void removeVblankHook(int id) {
  Lock lk(K().mtx);
  std::erase_if(K().vblankHooks, [id](const KernelState::Hook& h) { return h.id == id; });
}

void runOnMainThread(std::function<void()> task) {
  HostHeapScope host;
  {
    Lock lk(K().mtx);
    if (K().runActive) {
      K().mainTasks.push_back(std::move(task));
      notifyIdle();
      return;
    }
  }
  task();
}

void setVirtualTime(bool on) {
  Lock lk(K().mtx);
  K().virtualClock = on;
}

bool virtualTime() {
  Lock lk(K().mtx);
  return K().virtualClock;
}

void addAtExit(std::function<void()> hook) {
  HostHeapScope host;
  Lock lk(K().mtx);
  K().atExit.push_back({std::move(hook), K().runActive});
}

void exitProcess(int status) {
  bool testRun;
  {
    Lock lk(K().mtx);
    testRun = K().runActive && !K().processMode;
    if (testRun) beginEnding(status);
    ++K().intrDisabled;  // no thread switch while the at-exit hooks run
  }
  if (testRun) {
    Lock lk(K().mtx);
    --K().intrDisabled;
    lk.unlock();
    throw ThreadTerminatedSignal{};  // the run ends; this thread unwinds first
  }
  runExitHooks();
  std::fflush(nullptr);
  group::leave();
  _exit(status);
}

void requestEnd(int result) {
  Lock lk(K().mtx);
  if (K().runActive) endRun(lk, result);
}

int runConsole(const std::function<int()>& fn, const RunOptions& options) {
  const std::function<int()>* pointer = &fn;
  return boot("user_main", runFunction, sizeof pointer, &pointer, options, false);
}

int runConsole(const std::function<int()>& fn, int priority) {
  RunOptions options;
  options.priority = priority;
  return runConsole(fn, options);
}

}  // namespace platform::kernel
