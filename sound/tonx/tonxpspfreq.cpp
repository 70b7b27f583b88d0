// File request thread of the back end: opens, reads and closes files for the ATRAC3 slots one
// request at a time, so a slow or missing disc never blocks a decode thread's caller. Reads from
// the disc wait for the drive and retry until the request is cancelled.
#include <algorithm>
#include <cstring>

#include "sound/tonx/tonxplatform.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxsys.h"

namespace {

constexpr const char* kUnit = "tonxpsp";
constexpr int kIoReadOnly = 1;
constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;
constexpr int kDriveReady = 0x20;
enum { KIND_CANCELLED = -1, KIND_OPEN = 0, KIND_CLOSE = 1, KIND_READ = 2 };

// The path, the buffer and the output addresses are kept as pointers, so they must stay valid
// until the request is no longer pending.
struct Request {
  int tag;
  int kind;
  const char* path;
  intptr_t first;   // open: handle out; close, read: handle
  int64_t second;   // open: size out (address); read: file offset
  void* buffer;
  int size;
  // Set on the request being served; the retry loops look at it between attempts.
  int cancel;
};

// A queue for one serving thread. leftSema counts entries to serve, freeSema counts free places,
// and queSema guards the ring, its counters and current.
struct Freq {
  Request* ring;
  int n;
  int count;
  int write;
  int read;
  // The request taken from the ring and now being served; a tag of -1 means none.
  Request current;
  int thread;
  bool running;
  int leftSema;
  int freeSema;
  int queSema;
  int waitFlag;
  int stackSize;
};
Freq freq;

tonxPlatform* host() { return tonxGetPlatform(); }

bool onDisc(const char* path) { return std::strncmp(path, "disc0:", 6) == 0; }
bool cancelled() { return freq.current.cancel != 0; }

void waitDisc() {
  if (host()->UmdGetDriveStat() & kDriveReady) return;
  TONX_ERROR(kUnit, "wait UMD ...\n");
  host()->UmdWaitDriveStat(kDriveReady);
  TONX_ERROR(kUnit, "UMD ready !!\n");
}

// Waits up to one second before a retry, ending early when the request is cancelled.
void backOff() {
  for (int i = 0; i < 10 && !cancelled(); ++i) host()->DelayThread(100000);
}

// Stores the handle, or the negative error code, through the first address and the file length
// through the second. A path off the disc gets one attempt; a disc path is retried until it opens
// or is cancelled.
void carryOpen(const Request& r) {
  auto* handle = reinterpret_cast<int*>(r.first);
  auto* size = reinterpret_cast<int*>(static_cast<intptr_t>(r.second));
  while (!cancelled()) {
    if (onDisc(r.path)) waitDisc();
    int fd = host()->IoOpen(r.path, kIoReadOnly, 0);
    if (fd >= 0) {
      // The length is found by seeking to the end, and the position must then go back to the
      // start. If either seek fails the file is closed and the error takes the place of the
      // handle.
      const int64_t end = host()->IoLseek(fd, 0, kSeekEnd);
      const int64_t back = end >= 0 ? host()->IoLseek(fd, 0, kSeekSet) : end;
      if (end < 0 || back < 0) {
        host()->IoClose(fd);
        fd = static_cast<int>(end < 0 ? end : back);
      } else {
        *size = static_cast<int>(std::min<int64_t>(end, INT32_MAX));
      }
    }
    *handle = fd;
    if (fd >= 0 || !onDisc(r.path)) return;
    TONX_ERROR(kUnit, "open error (%s,%X)\n", r.path, static_cast<unsigned>(fd));
    backOff();
  }
}

void carryRead(const Request& r) {
  const int fd = static_cast<int>(r.first);
  while (!cancelled()) {
    if (onDisc(r.path)) waitDisc();
    int result = static_cast<int>(host()->IoLseek(fd, r.second, kSeekSet));
    if (result >= 0) result = host()->IoRead(fd, r.buffer, static_cast<uint32_t>(r.size));
    // A disc read that comes back short counts as failed and is repeated whole, starting again
    // from the seek.
    if (result == r.size || !onDisc(r.path)) return;
    TONX_ERROR(kUnit, "read error (%s,%X)\n", r.path, static_cast<unsigned>(result));
    backOff();
  }
}

void carryClose(const Request& r) {
  const int result = host()->IoClose(static_cast<int>(r.first));
  if (result < 0) TONX_ERROR(kUnit, "close error (%d, %X)\n", static_cast<int>(r.first), static_cast<unsigned>(result));
}

void submit(const Request& r) {
  // A place is claimed before the lock is taken, so a full queue blocks the caller here. The other
  // order would hold the lock that the serving thread needs to free a place.
  host()->WaitSema(freq.freeSema);
  host()->WaitSema(freq.queSema);
  freq.ring[freq.write] = r;
  ++freq.count;
  freq.write = (freq.write + 1) % freq.n;
  host()->SignalSema(freq.queSema);
  host()->SignalSema(freq.leftSema);
}

// The caller must hold queSema. Both the ring and current are searched, since a request being
// served has already left the ring.
bool pendingLocked(int tag) {
  for (int k = 0; k < freq.count; ++k) {
    if (freq.ring[(freq.read + k) % freq.n].tag == tag) return true;
  }
  return freq.current.tag == tag;
}

int freqThread(void*) {
  while (true) {
    host()->WaitSema(freq.leftSema);
    if (!freq.running) break;
    tonxPspFreqServeOne();
  }
  tonxSysPrint("Freq free stack (%d/%d)\n", host()->GetThreadFreeStack(freq.thread), freq.stackSize);
  return 0;
}

// Also cleans up after a failed start, which is why tonxPspFreqInit sets the handles to -1 before
// creating anything.
void destroy() {
  if (freq.leftSema >= 0) host()->DeleteSema(freq.leftSema);
  if (freq.freeSema >= 0) host()->DeleteSema(freq.freeSema);
  if (freq.queSema >= 0) host()->DeleteSema(freq.queSema);
  if (freq.waitFlag >= 0) host()->DeleteEventFlag(freq.waitFlag);
  tonxSysFree(freq.ring);
  freq = Freq{};
}

}  // namespace

int tonxPspFreqInit(const char* text, int entries) {
  freq = Freq{};
  freq.leftSema = freq.freeSema = freq.queSema = freq.waitFlag = freq.thread = -1;
  freq.current.tag = freq.current.kind = -1;
  int priority = 0;
  tonxSysGetConfigInt(text, "tonx-psp-freq-pri", &priority, 16);
  tonxSysGetConfigInt(text, "tonx-psp-freq-stack", &freq.stackSize, 16384);
  freq.n = std::max(entries, 1);
  freq.ring = static_cast<Request*>(tonxSysAlloc(int64_t{freq.n} * int64_t{sizeof(Request)}, true));
  if (freq.ring == nullptr) {
    TONX_ERROR(kUnit, "failed to create file request slot (%d)\n", freq.n);
    destroy();
    return 0;
  }
  // The limit is one above the queue length so that tonxPspFreqTerm can still wake the thread when
  // the queue is full.
  freq.leftSema = host()->CreateSema("tonx-psp-freq-left-sema", 0, freq.n + 1);
  freq.freeSema = host()->CreateSema("tonx-psp-freq-free-sema", freq.n, freq.n);
  freq.queSema = host()->CreateSema("tonx-psp-freq-que-sema", 1, 1);
  freq.waitFlag = host()->CreateEventFlag("tonx-psp-freq-wait-evf", true, 0);
  if (freq.leftSema < 0 || freq.freeSema < 0 || freq.queSema < 0 || freq.waitFlag < 0) {
    TONX_ERROR(kUnit, "failed to create file request sema\n");
    destroy();
    return 0;
  }
  freq.running = true;
  freq.thread = host()->CreateThread("tonx-psp-freq-thr", freqThread, priority, freq.stackSize);
  if (freq.thread < 0) {
    TONX_ERROR(kUnit, "failed to create file request thread\n");
    destroy();
    return 0;
  }
  if (host()->StartThread(freq.thread, nullptr) < 0) {
    TONX_ERROR(kUnit, "failed to start file request thread\n");
    host()->DeleteThread(freq.thread);
    destroy();
    return 0;
  }
  return 1;
}

// Requests still queued are dropped, not served. The ATRAC3 slots must be ended first, because
// their closing waits for this thread.
void tonxPspFreqTerm() {
  if (freq.ring == nullptr) return;
  freq.running = false;
  host()->SignalSema(freq.leftSema);
  host()->WaitThreadEnd(freq.thread);
  host()->DeleteThread(freq.thread);
  destroy();
}

void tonxPspFreqRequestOpen(int tag, const char* path, int* handle, int* size) {
  submit({tag, KIND_OPEN, path, reinterpret_cast<intptr_t>(handle), reinterpret_cast<intptr_t>(size), nullptr, 0, 0});
}

void tonxPspFreqRequestRead(int tag, const char* path, int handle, int64_t offset, void* buffer, int bytes) {
  submit({tag, KIND_READ, path, handle, offset, buffer, bytes, 0});
}

void tonxPspFreqRequestClose(int tag, const char* path, int handle) {
  // Drops the tag's earlier requests and waits for a running one, so no read can use the handle
  // once it is closed. The function returns after the close has been carried out.
  tonxPspFreqCancel(tag);
  submit({tag, KIND_CLOSE, path, handle, 0, nullptr, 0, 0});
  tonxPspFreqIsPending(tag, 1);
}

void tonxPspFreqCancel(int tag) {
  host()->WaitSema(freq.queSema);
  for (int k = 0; k < freq.count; ++k) {
    Request& r = freq.ring[(freq.read + k) % freq.n];
    // The entry stays in the ring because leftSema has already counted it; the thread takes it out
    // later and does nothing for it.
    if (r.tag == tag) r.tag = r.kind = KIND_CANCELLED;
  }
  if (freq.current.tag == tag) freq.current.cancel = 1;
  host()->SignalSema(freq.queSema);
  // After this wait the caller may reuse the buffer and the output addresses.
  tonxPspFreqIsPending(tag, 1);
}

int tonxPspFreqIsPending(int tag, int wait) {
  for (;;) {
    host()->WaitSema(freq.queSema);
    const bool pending = pendingLocked(tag);
    host()->SignalSema(freq.queSema);
    if (!pending || !wait) return pending ? 1 : 0;
    // Tags 32 apart share a bit, such as 1 and 33, so waking up proves nothing and the loop checks
    // again. A bit set between the check and this wait stays set, so the wake-up is not missed.
    host()->WaitEventFlagAnyClear(freq.waitFlag, 1u << (tag & 31));
  }
}

bool tonxPspFreqServeOne() {
  host()->WaitSema(freq.queSema);
  if (freq.count == 0) {
    host()->SignalSema(freq.queSema);
    return false;
  }
  // Moved from the ring to current under one lock, so a pending check finds the request in one
  // place or the other.
  freq.current = freq.ring[freq.read];
  freq.read = (freq.read + 1) % freq.n;
  --freq.count;
  host()->SignalSema(freq.queSema);
  host()->SignalSema(freq.freeSema);
  const Request r = freq.current;
  switch (r.kind) {
    case KIND_OPEN: carryOpen(r); break;
    case KIND_READ: carryRead(r); break;
    case KIND_CLOSE: carryClose(r); break;
    default: break;
  }
  host()->WaitSema(freq.queSema);
  // Cleared before the event is set; otherwise a woken waiter would still see its request as
  // pending and go back to waiting.
  freq.current.tag = freq.current.kind = -1;
  host()->SignalSema(freq.queSema);
  if (r.tag >= 0) host()->SetEventFlag(freq.waitFlag, 1u << (r.tag & 31));
  return true;
}
