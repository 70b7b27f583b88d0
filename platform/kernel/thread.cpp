// Thread calls of the kernel: creation, start, end, termination, priorities, suspension, sleeping
// and delays. A thread is stopped only at its own platform calls (see scheduler.cpp).
#include <algorithm>
#include <cstring>

#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"

using namespace platform::kernel;
namespace memory = platform::memory;

namespace {

// Zero lies outside the valid range, which leaves it free as a special value: the initial priority
// in sceKernelChangeThreadPriority and the caller's own in sceKernelRotateThreadReadyQueue.
constexpr int kMinPriority = 1;
constexpr int kMaxPriority = 126;
constexpr int kMinStack = 0x200;

bool validPriority(int priority) { return priority >= kMinPriority && priority <= kMaxPriority; }

// The thread named by an id another thread may act on (not the caller itself).
int otherThread(Call& c, SceUID thid, Thread** out) {
  // Id 0 is refused here instead of standing for the caller. c.me is compared only when the call
  // comes from a console thread.
  if (thid == 0 || (c.console() && thid == c.me->id)) return sce::kErrorIllegalThreadId;
  *out = find<Thread>(thid, Kind::Thread);
  return *out ? 0 : sce::kErrorUnknownThreadId;
}

// Takes a thread out of both the thread list and the object table. The caller must have made sure
// that it is dormant and still present in both, since neither search result is checked.
void deleteDormant(Thread* t) {
  KernelState& k = K();
  k.threads.erase(std::find(k.threads.begin(), k.threads.end(), t));
  auto it = k.objects.find(t->id);
  // Ownership moves to the graveyard before the table entry is erased, so the erase does not
  // destroy the Thread.
  k.graveyard.emplace_back(static_cast<Thread*>(it->second.release()));
  k.objects.erase(it);
  k.idleCv.notify_one();
}

// Any state other than running, ready or dormant is reported as waiting. Suspension is a separate
// flag on top, so a suspended ready thread shows both bits.
int statusWord(const Thread* t) {
  int status = 0;
  switch (t->state) {
    case State::Running: status = sce::kThreadStatusRunning; break;
    case State::Ready: status = sce::kThreadStatusReady; break;
    case State::Dormant: status = sce::kThreadStatusDormant; break;
    default: status = sce::kThreadStatusWaiting; break;
  }
  if (t->suspendCount > 0) status |= sce::kThreadStatusSuspended;
  return status;
}

// Shared by both wait calls. A thread that is already dormant gives its exit status without
// blocking; otherwise the caller blocks on the thread's endWaiters and looks again whenever block
// answers kRetry.
int waitEnd(SceUID thid, SceUInt* timeout, bool callbacks) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  int64_t deadline;
  // The deadline is fixed once, before the loop, so retries do not lengthen the caller's timeout.
  if (!deadlineFor(c.me, timeout, &deadline)) return sce::kErrorIllegalAddress;
  if (!mayWait(c.me)) return sce::kErrorCanNotWait;
  for (;;) {
    // Looked up by id on every pass, because the thread may have been deleted while the caller was
    // blocked and the old pointer would then be stale.
    t = find<Thread>(thid, Kind::Thread);
    if (!t) return sce::kErrorUnknownThreadId;
    if (t->state == State::Dormant) return t->exitStatus;
    int r = block(c.lk, c.me, WaitType::ThreadEnd, thid, &t->endWaiters, deadline, callbacks);
    writeRemaining(c.me, timeout, deadline);
    if (r == kRetry) continue;
    if (r == sce::kErrorWaitTimeout || r == sce::kErrorWaitDelete || r == sce::kErrorThreadTerminated) {
      Thread* again = find<Thread>(thid, Kind::Thread);
      if (!again || again->state != State::Dormant) return r;
    }
    return r;
  }
}

// Uses up one stored wakeup if there is any and returns at once; otherwise it blocks. With
// wakeupCount at 2, the next two sleeps return immediately and the third waits.
int sleep(bool callbacks) {
  Call c;
  if (!c.console() || !mayWait(c.me)) return sce::kErrorCanNotWait;
  for (;;) {
    if (c.me->wakeupCount > 0) {
      --c.me->wakeupCount;
      return 0;
    }
    int r = block(c.lk, c.me, WaitType::Sleep, 0, nullptr, -1, callbacks);
    if (r != kRetry) return r;
  }
}

// The end of the delay is computed once, so a kRetry goes on waiting for the same moment instead
// of starting the full delay again.
int delay(SceUInt microseconds, bool callbacks) {
  Call c;
  if (!mayWait(c.me)) return sce::kErrorCanNotWait;
  int64_t deadline;
  deadlineFor(c.me, &microseconds, &deadline);
  for (;;) {
    int r = block(c.lk, c.me, WaitType::Delay, 0, nullptr, deadline, callbacks);
    if (r != kRetry) return r;
  }
}

}  // namespace

// Returns the new thread's id, or the error of the first check that fails. The user attribute is
// added whatever the caller passed in attr.
SceUID sceKernelCreateThread(const char* name, SceKernelThreadEntry entry, int initPriority, int stackSize,
                             SceUInt attr, SceKernelThreadOptParam* option) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  if (!entry || !memory::validRange(reinterpret_cast<const void*>(entry), 4)) return sce::kErrorIllegalEntry;
  if (!validPriority(initPriority)) return sce::kErrorIllegalPriority;
  if (stackSize < kMinStack) return sce::kErrorIllegalStackSize;
  if (option && !memory::validRange(option, sizeof(SceSize))) return sce::kErrorIllegalAddress;
  if (!K().runActive) return sce::kErrorIllegalContext;
  int error = 0;
  Thread* t = createThread(name, entry, initPriority, stackSize, attr | sce::kThreadAttrUser, &error);
  return t ? t->id : error;
}

int sceKernelDeleteThread(SceUID thid) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  if (t->state != State::Dormant) return sce::kErrorNotDormant;
  deleteDormant(t);
  return 0;
}

// With arglen 0, argp is neither checked nor passed on. After a successful start the caller may
// yield, so the new thread can run before this call returns.
int sceKernelStartThread(SceUID thid, SceSize arglen, void* argp) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  if (arglen && !memory::validRange(argp, arglen)) return sce::kErrorIllegalAddress;
  int r = startThread(c.lk, t, arglen, arglen ? argp : nullptr);
  if (r == 0) yieldIfBetter(c.lk, c.me);
  return r;
}

// On success this does not return: the thread ends by an exception, which code further up its
// stack must let through, or the thread would carry on. The inner block closes the Call before the
// throw.
int sceKernelExitThread(int status) {
  {
    Call c;
    if (!c.console()) return sce::kErrorIllegalContext;
  }
  throw ThreadExitSignal{status};
}

// A thread cannot pass its own id to sceKernelDeleteThread, so it leaves the deleteOnExit mark on
// itself before it throws.
int sceKernelExitDeleteThread(int status) {
  {
    Call c;
    if (!c.console()) return sce::kErrorIllegalContext;
    c.me->deleteOnExit = true;
  }
  throw ThreadExitSignal{status};
}

int sceKernelTerminateThread(SceUID thid) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  if (t->state == State::Dormant) return sce::kErrorDormant;
  terminateThread(c.lk, c.me, t);
  return 0;
}

int sceKernelTerminateDeleteThread(SceUID thid) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  if (t->state != State::Dormant) terminateThread(c.lk, c.me, t);
  // The id is looked up again after the termination, so a thread that has already gone is not
  // deleted twice; the result is still 0.
  if ((t = find<Thread>(thid, Kind::Thread))) deleteDormant(t);
  return 0;
}

int sceKernelWaitThreadEnd(SceUID thid, SceUInt* timeout) { return waitEnd(thid, timeout, false); }
int sceKernelWaitThreadEndCB(SceUID thid, SceUInt* timeout) { return waitEnd(thid, timeout, true); }

int sceKernelChangeThreadPriority(SceUID thid, int priority) {
  Call c;
  // Unlike the calls that go through otherThread, this one accepts the caller, either as 0 or by
  // its own id.
  Thread* t = thid == 0 ? (c.console() ? c.me : nullptr) : find<Thread>(thid, Kind::Thread);
  if (!t) return thid == 0 ? sce::kErrorIllegalThreadId : sce::kErrorUnknownThreadId;
  if (priority == 0) priority = t->initPriority;
  if (!validPriority(priority)) return sce::kErrorIllegalPriority;
  if (t->state == State::Dormant) return sce::kErrorDormant;
  t->priority = priority;
  // A new sequence number puts a ready thread behind those already ready at its new priority.
  if (t->state == State::Ready) t->readySeq = ++K().seq;
  yieldIfBetter(c.lk, c.me);  // either thread may now be worse than a ready one
  return 0;
}

int sceKernelChangeCurrentThreadAttr(SceUInt clearAttr, SceUInt setAttr) {
  Call c;
  if (!c.console()) return sce::kErrorIllegalContext;
  // Clearing comes first, so a bit named in both masks ends up set: 0110 with clear 0010 and set
  // 0011 gives 0111.
  c.me->attr = (c.me->attr & ~clearAttr) | setAttr;
  return 0;
}

int sceKernelGetThreadId() {
  Call c;
  return c.console() ? c.me->id : sce::kErrorIllegalContext;
}

int sceKernelGetThreadCurrentPriority() {
  Call c;
  return c.console() ? c.me->priority : sce::kErrorIllegalContext;
}

int sceKernelReferThreadStatus(SceUID thid, SceKernelThreadInfo* info) {
  Call c;
  Thread* t = thid == 0 ? (c.console() ? c.me : nullptr) : find<Thread>(thid, Kind::Thread);
  if (!t) return thid == 0 ? sce::kErrorIllegalThreadId : sce::kErrorUnknownThreadId;
  if (!memory::validRange(info, sizeof(SceSize))) return sce::kErrorIllegalAddress;
  // The caller's size field limits the copy. It has to be readable before it is used, and then the
  // whole range it names is checked. A smaller size gets just the leading bytes of the structure,
  // and a larger one is cut to the full structure.
  SceSize size = std::min<SceSize>(info->size, sizeof(SceKernelThreadInfo));
  if (size < sizeof(SceSize) || !memory::validRange(info, size)) return sce::kErrorIllegalAddress;
  SceKernelThreadInfo out{};
  out.size = size;
  // out starts zeroed and the copy leaves its last byte alone, so a long name is cut but still
  // terminated.
  std::strncpy(out.name, t->name.c_str(), sizeof out.name - 1);
  out.attr = t->attr;
  out.status = statusWord(t);
  out.entry = t->entry;
  out.stack = memory::fromConsole(t->stackBase);
  out.stackSize = static_cast<int>(t->stackSize);
  out.initPriority = t->initPriority;
  out.currentPriority = t->priority;
  out.waitType = static_cast<int>(t->waitType);
  out.waitId = t->waitId;
  out.wakeupCount = t->wakeupCount;
  out.exitStatus = t->exitStatus;
  std::memcpy(info, &out, size);
  return 0;
}

SceKernelThreadProfiler* sceKernelReferThreadProfiler() {
  Call c;
  if (!c.console()) return nullptr;
  // Allocated on the thread's first request; later calls return the same block.
  if (!c.me->profiler) c.me->profiler = allocInternal(sizeof(SceKernelThreadProfiler));
  return static_cast<SceKernelThreadProfiler*>(memory::fromConsole(c.me->profiler));
}

int sceKernelSuspendThread(SceUID thid) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  if (t->state == State::Dormant) return sce::kErrorDormant;
  // Suspensions do not nest through this call: a second one is refused, so a single resume undoes
  // it. The thread's state is left as it was.
  if (t->suspendCount > 0) return sce::kErrorSuspend;
  ++t->suspendCount;
  return 0;
}

int sceKernelResumeThread(SceUID thid) {
  Call c;
  Thread* t = nullptr;
  if (int r = otherThread(c, thid, &t)) return r;
  if (t->suspendCount == 0) return sce::kErrorNotSuspend;
  --t->suspendCount;
  // With no thread running, the resumed one may be the next to run, so a waiter on idleCv has to
  // be told.
  if (!K().running) K().idleCv.notify_one();
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelRotateThreadReadyQueue(int priority) {
  Call c;
  if (!c.console()) return sce::kErrorIllegalContext;
  if (priority == 0) priority = c.me->priority;
  if (!validPriority(priority)) return sce::kErrorIllegalPriority;
  if (priority == c.me->priority) {
    rotate(c.lk, c.me);
    return 0;
  }
  // Another priority: its first ready thread goes to the back.
  Thread* first = nullptr;
  // The lowest readySeq is the front of the queue. If two threads hold 5 and 9 and seq is 12, the
  // first gets 13 and now stands behind the second.
  for (Thread* t : K().threads)
    if (t->state == State::Ready && t->priority == priority && (!first || t->readySeq < first->readySeq)) first = t;
  if (first) first->readySeq = ++K().seq;
  return 0;
}

int sceKernelSleepThread() { return sleep(false); }
int sceKernelSleepThreadCB() { return sleep(true); }

int sceKernelWakeupThread(SceUID thid) {
  Call c;
  Thread* t = find<Thread>(thid, Kind::Thread);
  if (!t) return sce::kErrorUnknownThreadId;
  if (t->state == State::Dormant) return sce::kErrorDormant;
  // Only a thread blocked in a sleep is woken. In any other wait, or while ready or running, the
  // wakeup is stored for its next sleep; this also holds for a caller that names itself.
  if (t->state == State::Waiting && t->waitType == WaitType::Sleep)
    wake(t, 0);
  else
    ++t->wakeupCount;
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelDelayThread(SceUInt delayUs) { return delay(delayUs, false); }
int sceKernelDelayThreadCB(SceUInt delayUs) { return delay(delayUs, true); }
