// Semaphores, event flags, message boxes and callbacks.
#include <algorithm>
#include <cstring>

#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"

using namespace platform::kernel;
namespace memory = platform::memory;

namespace {

// Implements counting semaphores, bit-pattern event flags, message boxes of linked packets, and
// callbacks notified by id. Each sceKernel call opens a Call, looks its object up by id and kind,
// and validates its arguments before it changes state. Waiting calls go through a shared loop per
// object type: take the resource if it is there, otherwise leave the request in the thread's own
// fields and block. The signalling side reads those fields, hands the resource over, wakes the
// thread with a result, and yields last. Callbacks belong to the thread that created them, and one
// of them may be registered to receive the quit request.
struct Sema : Object {
  int initCount = 0;
  int count = 0;
  int maxCount = 0;
};

// Waiters leave their wanted bits and mode in their Thread; the flag itself holds just the current
// pattern and the initial one, which is kept for status queries.
struct EventFlag : Object {
  SceUInt initPattern = 0;
  SceUInt pattern = 0;
};

// The queue is threaded through the packets' own next fields, so the box stores pointers and
// copies nothing: a queued packet must stay valid and its link unchanged until it is received. A
// null first means empty, and count must change with every link or unlink.
struct Mbx : Object {
  SceKernelMsgPacket* first = nullptr;
  int count = 0;
};

// Waiters in the order the object serves them: arrival, or priority when the attribute asks.
std::vector<Thread*> serviceOrder(const Object* o) {
  // A copy, so callers can wake threads while looping without walking the object's live waiter
  // list.
  std::vector<Thread*> order = o->waiters;
  // A lower number is served first: priorities 32, 16, 32 become 16, 32, 32. The sort has to be
  // stable so that equal priorities keep their order of arrival.
  if (o->attr & sce::kAttrThreadPriority)
    std::stable_sort(order.begin(), order.end(), [](Thread* a, Thread* b) { return a->priority < b->priority; });
  return order;
}

// Copies the status out under the caller's size protocol: info->size says how much room there is,
// and no more than that is written. The callers pass out zero-initialised, which also keeps the
// name terminated, since strncpy fills at most all but its last byte.
template <class Info>
bool fillInfo(Info* info, const Object* o, Info out) {
  // The size field must be checked on its own first, because the next line reads it to learn how
  // much more to check.
  if (!memory::validRange(info, sizeof(SceSize))) return false;
  SceSize size = std::min<SceSize>(info->size, sizeof(Info));
  if (size < sizeof(SceSize) || !memory::validRange(info, size)) return false;
  out.size = size;
  std::strncpy(out.name, o->name.c_str(), sizeof out.name - 1);
  out.attr = o->attr;
  std::memcpy(info, &out, size);
  return true;
}

// ---- Semaphores ---------------------------------------------------------------------------------

void serveSema(Sema* s) {
  // Grants are whole or not at all. With count 3 and waiters needing 4, 1 and 2, arrival order
  // stops at the first and wakes nobody; priority order skips the 4, serves 1 and 2, and leaves
  // count 0.
  for (Thread* t : serviceOrder(s)) {
    if (t->semaNeed > s->count) {
      if (!(s->attr & sce::kAttrThreadPriority)) break;  // first come, first served
      continue;
    }
    s->count -= t->semaNeed;
    wake(t, 0);
  }
}

// Shared body of the plain and CB waits. A result of 0 from block means serveSema has already
// taken the count on this thread's behalf, so it must not be subtracted again here; only kRetry
// goes back to test the count.
int waitSema(SceUID semaid, int signal, SceUInt* timeout, bool callbacks) {
  Call c;
  Sema* s = find<Sema>(semaid, Kind::Sema);
  if (!s) return sce::kErrorUnknownSemaId;
  // A request above maxCount could never be met, as count never exceeds it, so it fails at once
  // instead of blocking.
  if (signal <= 0 || signal > s->maxCount) return sce::kErrorIllegalCount;
  int64_t deadline;
  // Computed once, outside the loop, so that a retry keeps the original deadline instead of
  // starting the timeout afresh.
  if (!deadlineFor(c.me, timeout, &deadline)) return sce::kErrorIllegalAddress;
  for (;;) {
    // Even with enough count, a newcomer queues behind existing waiters; otherwise small requests
    // could keep overtaking a large one.
    if (s->count >= signal && s->waiters.empty()) {
      s->count -= signal;
      return 0;
    }
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    c.me->semaNeed = signal;
    int r = block(c.lk, c.me, WaitType::Sema, semaid, &s->waiters, deadline, callbacks);
    writeRemaining(c.me, timeout, deadline);
    if (r != kRetry) return r;
    // The semaphore may have been deleted during the block, so the old pointer is dropped and the
    // id is looked up again.
    if (!(s = find<Sema>(semaid, Kind::Sema))) return sce::kErrorWaitDelete;
  }
}

// ---- Event flags --------------------------------------------------------------------------------

bool matches(SceUInt pattern, SceUInt bits, int mode) {
  // With pattern 0110 and bits 0011, the OR mode matches because 0010 is left, while the default
  // mode, which wants all the bits, does not.
  return (mode & sce::kEventWaitOr) ? (pattern & bits) != 0 : (pattern & bits) == bits;
}

// Applied once a wait is satisfied. If both clear modes are given, clearing all wins. Clearing the
// pattern takes off just the requested bits: 0111 with bits 0011 leaves 0100.
void consume(EventFlag* e, SceUInt bits, int mode) {
  if (mode & sce::kEventWaitClearAll)
    e->pattern = 0;
  else if (mode & sce::kEventWaitClearPattern)
    e->pattern &= ~bits;
}

bool validMode(int mode) {
  return (mode & ~(sce::kEventWaitOr | sce::kEventWaitClearAll | sce::kEventWaitClearPattern)) == 0;
}

// Takes the lookup result, null included, so that wait and poll report the same errors in the same
// order. Zero bits are refused because they would match at once in the default mode and never in
// OR mode.
int checkEventWait(EventFlag* e, SceUInt bits, int mode, SceUInt* outBits) {
  if (!e) return sce::kErrorUnknownEventFlagId;
  if (!validMode(mode)) return sce::kErrorIllegalMode;
  if (bits == 0) return sce::kErrorEventFlagIllegalPattern;
  if (outBits && !memory::validRange(outBits, sizeof *outBits)) return sce::kErrorIllegalAddress;
  return 0;
}

int waitEventFlag(SceUID evid, SceUInt bits, int mode, SceUInt* outBits, SceUInt* timeout, bool callbacks) {
  Call c;
  EventFlag* e = find<EventFlag>(evid, Kind::EventFlag);
  if (int r = checkEventWait(e, bits, mode, outBits)) return r;
  int64_t deadline;
  if (!deadlineFor(c.me, timeout, &deadline)) return sce::kErrorIllegalAddress;
  for (;;) {
    if (matches(e->pattern, bits, mode)) {
      // The caller sees the pattern that satisfied the wait, so it is stored before consume clears
      // bits.
      if (outBits) *outBits = e->pattern;
      consume(e, bits, mode);
      return 0;
    }
    // Tested after the match, so a call that is satisfied immediately succeeds even on a
    // single-waiter flag that already has its waiter.
    if (!(e->attr & sce::kEventFlagAttrWaitMultiple) && !e->waiters.empty()) return sce::kErrorEventFlagMulti;
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    // sceKernelSetEventFlag reads these two fields to decide whether to wake this thread, so they
    // must be set before blocking.
    c.me->evBits = bits;
    c.me->evMode = mode;
    int r = block(c.lk, c.me, WaitType::EventFlag, evid, &e->waiters, deadline, callbacks);
    writeRemaining(c.me, timeout, deadline);
    if (r == 0) {
      // The setter saved this value when it matched; e->pattern may have been cleared or changed
      // since, and e is not looked up again on this path.
      if (outBits) *outBits = c.me->evResult;
      return 0;
    }
    e = find<EventFlag>(evid, Kind::EventFlag);
    if (r != kRetry) {
      // A wait that ends with an error still reports the current pattern, unless the flag no
      // longer exists; then outBits is left alone.
      if (outBits && e) *outBits = e->pattern;
      return r;
    }
    if (!e) return sce::kErrorWaitDelete;
  }
}

// ---- Message boxes ------------------------------------------------------------------------------

int receiveMbx(SceUID mbxid, void** message, SceUInt* timeout, bool callbacks) {
  Call c;
  Mbx* m = find<Mbx>(mbxid, Kind::Mbx);
  if (!m) return sce::kErrorUnknownMessageBoxId;
  if (!memory::validRange(message, sizeof *message)) return sce::kErrorIllegalAddress;
  int64_t deadline;
  if (!deadlineFor(c.me, timeout, &deadline)) return sce::kErrorIllegalAddress;
  for (;;) {
    // A queued message is taken at once. If the thread blocks instead, sceKernelSendMbx puts the
    // packet in mbxResult without linking it into the box, so that path leaves first and count
    // untouched.
    if (m->first) {
      *message = m->first;
      m->first = m->first->next;
      --m->count;
      return 0;
    }
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    int r = block(c.lk, c.me, WaitType::Mbx, mbxid, &m->waiters, deadline, callbacks);
    writeRemaining(c.me, timeout, deadline);
    if (r == 0) {
      *message = c.me->mbxResult;
      return 0;
    }
    if (r != kRetry) return r;
    if (!(m = find<Mbx>(mbxid, Kind::Mbx))) return sce::kErrorWaitDelete;
  }
}

}  // namespace

// ---- Semaphores ---------------------------------------------------------------------------------

SceUID sceKernelCreateSema(const char* name, SceUInt attr, int initCount, int maxCount, void*) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  // Establishes the range 0 <= count <= maxCount, which the signal, wait and cancel paths then
  // preserve.
  if (maxCount <= 0 || initCount < 0 || initCount > maxCount) return sce::kErrorIllegalCount;
  auto s = std::make_unique<Sema>();
  s->initCount = s->count = initCount;
  s->maxCount = maxCount;
  return addObject(std::move(s), Kind::Sema, name, attr)->id;
}

int sceKernelDeleteSema(SceUID semaid) {
  Call c;
  Sema* s = find<Sema>(semaid, Kind::Sema);
  if (!s) return sce::kErrorUnknownSemaId;
  removeObject(s, sce::kErrorWaitDelete);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelSignalSema(SceUID semaid, int signal) {
  Call c;
  Sema* s = find<Sema>(semaid, Kind::Sema);
  if (!s) return sce::kErrorUnknownSemaId;
  if (signal <= 0) return sce::kErrorIllegalCount;
  // Widened to 64 bits so that the sum cannot overflow int. The limit applies before waiters are
  // served: with count 3 and maxCount 5, a signal of 3 fails and changes nothing.
  if (int64_t{s->count} + signal > s->maxCount) return sce::kErrorSemaOverflow;
  s->count += signal;
  serveSema(s);
  // Done last, when the count and the waiters are settled; it is given the lock, and s is not used
  // after it.
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelWaitSema(SceUID semaid, int signal, SceUInt* timeout) { return waitSema(semaid, signal, timeout, false); }
int sceKernelWaitSemaCB(SceUID semaid, int signal, SceUInt* timeout) {
  return waitSema(semaid, signal, timeout, true);
}

int sceKernelPollSema(SceUID semaid, int signal) {
  Call c;
  Sema* s = find<Sema>(semaid, Kind::Sema);
  if (!s) return sce::kErrorUnknownSemaId;
  if (signal <= 0) return sce::kErrorIllegalCount;
  // Polling does not overtake waiters either: with count 1 and a thread waiting for 2, a poll for
  // 1 fails.
  if (s->count < signal || !s->waiters.empty()) return sce::kErrorSemaZero;
  s->count -= signal;
  return 0;
}

int sceKernelCancelSema(SceUID semaid, int setCount, int* numWaitThreads) {
  Call c;
  Sema* s = find<Sema>(semaid, Kind::Sema);
  if (!s) return sce::kErrorUnknownSemaId;
  if (setCount > s->maxCount) return sce::kErrorIllegalCount;
  if (numWaitThreads && !memory::validRange(numWaitThreads, sizeof *numWaitThreads)) return sce::kErrorIllegalAddress;
  // Read before the wakes, so it reports how many threads were waiting when the cancel came.
  if (numWaitThreads) *numWaitThreads = static_cast<int>(s->waiters.size());
  std::vector<Thread*> waiters = s->waiters;
  for (Thread* t : waiters) wake(t, sce::kErrorWaitCancel);
  // The cancelled waiters receive none of the count. A negative setCount restores the initial
  // count; zero is a valid count to set.
  s->count = setCount < 0 ? s->initCount : setCount;
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelReferSemaStatus(SceUID semaid, SceKernelSemaInfo* info) {
  Call c;
  Sema* s = find<Sema>(semaid, Kind::Sema);
  if (!s) return sce::kErrorUnknownSemaId;
  SceKernelSemaInfo out{};
  out.initCount = s->initCount;
  out.currentCount = s->count;
  out.maxCount = s->maxCount;
  out.numWaitThreads = static_cast<int>(s->waiters.size());
  return fillInfo(info, s, out) ? 0 : sce::kErrorIllegalAddress;
}

// ---- Event flags --------------------------------------------------------------------------------

SceUID sceKernelCreateEventFlag(const char* name, SceUInt attr, SceUInt initPattern, void*) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  if (attr & ~(sce::kEventFlagAttrWaitMultiple | sce::kAttrThreadPriority)) return sce::kErrorIllegalAttr;
  auto e = std::make_unique<EventFlag>();
  e->initPattern = e->pattern = initPattern;
  return addObject(std::move(e), Kind::EventFlag, name, attr)->id;
}

int sceKernelDeleteEventFlag(SceUID evid) {
  Call c;
  EventFlag* e = find<EventFlag>(evid, Kind::EventFlag);
  if (!e) return sce::kErrorUnknownEventFlagId;
  removeObject(e, sce::kErrorWaitDelete);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelSetEventFlag(SceUID evid, SceUInt bits) {
  Call c;
  EventFlag* e = find<EventFlag>(evid, Kind::EventFlag);
  if (!e) return sce::kErrorUnknownEventFlagId;
  e->pattern |= bits;
  // Each woken thread may clear bits, so later ones are tested against what is left. If two
  // threads wait for 01 and the first clears its pattern, the second stays waiting.
  for (Thread* t : serviceOrder(e)) {
    if (!matches(e->pattern, t->evBits, t->evMode)) continue;
    // Saved before consume, so the thread gets the pattern that matched and not the remainder.
    t->evResult = e->pattern;
    consume(e, t->evBits, t->evMode);
    wake(t, 0);
  }
  yieldIfBetter(c.lk, c.me);
  return 0;
}

// As on the console, the pattern keeps only the bits given: pattern &= bits.
int sceKernelClearEventFlag(SceUID evid, SceUInt bits) {
  Call c;
  EventFlag* e = find<EventFlag>(evid, Kind::EventFlag);
  if (!e) return sce::kErrorUnknownEventFlagId;
  // To clear bit 0010 a caller passes ~0010. Waiters need no check, since removing bits cannot
  // make a pattern match that did not match before.
  e->pattern &= bits;
  return 0;
}

int sceKernelWaitEventFlag(SceUID evid, SceUInt bits, int wait, SceUInt* outBits, SceUInt* timeout) {
  return waitEventFlag(evid, bits, wait, outBits, timeout, false);
}

int sceKernelWaitEventFlagCB(SceUID evid, SceUInt bits, int wait, SceUInt* outBits, SceUInt* timeout) {
  return waitEventFlag(evid, bits, wait, outBits, timeout, true);
}

int sceKernelPollEventFlag(SceUID evid, SceUInt bits, int wait, SceUInt* outBits) {
  Call c;
  EventFlag* e = find<EventFlag>(evid, Kind::EventFlag);
  if (int r = checkEventWait(e, bits, wait, outBits)) return r;
  // Written before the test, so a poll that fails its condition still reports the current pattern.
  if (outBits) *outBits = e->pattern;
  if (!matches(e->pattern, bits, wait)) return sce::kErrorEventFlagCondition;
  consume(e, bits, wait);
  return 0;
}

int sceKernelReferEventFlagStatus(SceUID evid, SceKernelEventFlagInfo* info) {
  Call c;
  EventFlag* e = find<EventFlag>(evid, Kind::EventFlag);
  if (!e) return sce::kErrorUnknownEventFlagId;
  SceKernelEventFlagInfo out{};
  out.initPattern = e->initPattern;
  out.currentPattern = e->pattern;
  out.numWaitThreads = static_cast<int>(e->waiters.size());
  return fillInfo(info, e, out) ? 0 : sce::kErrorIllegalAddress;
}

// ---- Message boxes ------------------------------------------------------------------------------

SceUID sceKernelCreateMbx(const char* name, SceUInt attr, void*) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  return addObject(std::make_unique<Mbx>(), Kind::Mbx, name, attr)->id;
}

int sceKernelDeleteMbx(SceUID mbxid) {
  Call c;
  Mbx* m = find<Mbx>(mbxid, Kind::Mbx);
  if (!m) return sce::kErrorUnknownMessageBoxId;
  removeObject(m, sce::kErrorWaitDelete);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelSendMbx(SceUID mbxid, void* message) {
  Call c;
  Mbx* m = find<Mbx>(mbxid, Kind::Mbx);
  if (!m) return sce::kErrorUnknownMessageBoxId;
  if (!memory::validRange(message, sizeof(SceKernelMsgPacket))) return sce::kErrorIllegalAddress;
  auto* packet = static_cast<SceKernelMsgPacket*>(message);
  std::vector<Thread*> order = serviceOrder(m);
  // The first waiter in service order gets the packet directly, and its next field is not touched.
  if (!order.empty()) {
    order.front()->mbxResult = packet;
    wake(order.front(), 0);
    yieldIfBetter(c.lk, c.me);
    return 0;
  }
  packet->next = nullptr;
  // Following the address of each link makes an empty box no special case: tail then still points
  // at first. The walk grows with the number of queued packets.
  SceKernelMsgPacket** tail = &m->first;
  while (*tail) tail = &(*tail)->next;
  *tail = packet;
  ++m->count;
  return 0;
}

int sceKernelReceiveMbx(SceUID mbxid, void** message, SceUInt* timeout) {
  return receiveMbx(mbxid, message, timeout, false);
}
int sceKernelReceiveMbxCB(SceUID mbxid, void** message, SceUInt* timeout) {
  return receiveMbx(mbxid, message, timeout, true);
}

int sceKernelPollMbx(SceUID mbxid, void** message) {
  Call c;
  Mbx* m = find<Mbx>(mbxid, Kind::Mbx);
  if (!m) return sce::kErrorUnknownMessageBoxId;
  if (!memory::validRange(message, sizeof *message)) return sce::kErrorIllegalAddress;
  // An empty box returns before message is written, so the caller's pointer keeps its old value.
  if (!m->first) return sce::kErrorMessageBoxNoMessage;
  *message = m->first;
  m->first = m->first->next;
  --m->count;
  return 0;
}

// ---- Callbacks ----------------------------------------------------------------------------------

SceUID sceKernelCreateCallback(const char* name, SceKernelCallbackFunction func, void* common) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  if (!func || !memory::validRange(reinterpret_cast<const void*>(func), 4)) return sce::kErrorIllegalAddress;
  // The calling thread becomes the owner that later notifications wake, so a console thread is
  // required.
  if (!c.console()) return sce::kErrorIllegalContext;
  auto cb = std::make_unique<Callback>();
  cb->owner = c.me;
  cb->func = func;
  cb->common = common;
  return addObject(std::move(cb), Kind::Callback, name, 0)->id;
}

int sceKernelDeleteCallback(SceUID cbid) {
  Call c;
  Callback* cb = find<Callback>(cbid, Kind::Callback);
  if (!cb) return sce::kErrorUnknownCallbackId;
  // Zero is what requestQuit takes as no exit callback, so a deleted one must not stay registered.
  if (K().exitCallback == cbid) K().exitCallback = 0;
  removeObject(cb, 0);
  return 0;
}

int sceKernelNotifyCallback(SceUID cbid, int arg) {
  Call c;
  Callback* cb = find<Callback>(cbid, Kind::Callback);
  if (!cb) return sce::kErrorUnknownCallbackId;
  // Notifications add up but only the last argument is kept: notifying with 1 and then 2 raises
  // the count by two and leaves 2.
  ++cb->notifyCount;
  cb->notifyArg = arg;
  wakeForCallbacks(cb->owner);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelCheckCallback() {
  Call c;
  if (!c.console()) return 0;
  return runCallbacks(c.lk, c.me) ? 1 : 0;
}

int sceKernelReferCallbackStatus(SceUID cbid, SceKernelCallbackInfo* info) {
  Call c;
  Callback* cb = find<Callback>(cbid, Kind::Callback);
  if (!cb) return sce::kErrorUnknownCallbackId;
  // Follows the same size protocol as fillInfo, written out here because this path sets no attr.
  if (!memory::validRange(info, sizeof(SceSize))) return sce::kErrorIllegalAddress;
  SceSize size = std::min<SceSize>(info->size, sizeof(SceKernelCallbackInfo));
  if (size < sizeof(SceSize) || !memory::validRange(info, size)) return sce::kErrorIllegalAddress;
  SceKernelCallbackInfo out{};
  out.size = size;
  std::strncpy(out.name, cb->name.c_str(), sizeof out.name - 1);
  out.threadId = cb->owner->id;
  out.callback = cb->func;
  out.common = cb->common;
  out.notifyCount = cb->notifyCount;
  out.notifyArg = cb->notifyArg;
  std::memcpy(info, &out, size);
  return 0;
}

int sceKernelRegisterExitCallback(SceUID cbid) {
  Call c;
  if (!find<Callback>(cbid, Kind::Callback)) return sce::kErrorUnknownCallbackId;
  // There is a single slot, so a later registration replaces the earlier one.
  K().exitCallback = cbid;
  return 0;
}

namespace platform::kernel {

// The system's quit request: the registered exit callback is notified; without one the program ends.
void requestQuit() {
  SceUID cbid;
  {
    // The lock covers just the read and is released before sceKernelNotifyCallback, which opens a
    // Call with its own lock. If the callback is deleted in between, the notification fails and
    // the program ends as if none were registered.
    Lock lk(K().mtx);
    cbid = K().exitCallback;
  }
  if (cbid == 0 || sceKernelNotifyCallback(cbid, 0) < 0) requestEnd(0);
}

}  // namespace platform::kernel
