// The loader thread and its request slots, data records and handles, the directory set-up of
// records (archives and plain files) and the registration of buffers from memory.
#include "engine/io/vlibfile.h"

#include <cstring>
#include <new>

#include "engine/io/md5.h"
#include "engine/io/vlibumd.h"
#include "engine/io/vlibzip.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

// Loads files on a background thread and hands them out as reference-counted records that can be
// looked up by name. A load makes a record and queues a request slot; the loader thread reads,
// inflates and descrambles the file into the slot's buffer, and vlibDataUpdate later moves that
// buffer into the record and builds its directory. A handle holds the record index in its low 16
// bits and the entry index above them, with entry 0 standing for the whole file. Compressed
// entries are unpacked when first asked for. The slots and one semaphore join the two sides, and
// the loader must be started before anything is queued.
vlibFileRequest vlibFileRequests[kVlibRequestSlots];

namespace {

// A lower number is more urgent, so the thread reads ahead of other work but falls back to
// kWorkPriority while it computes.
constexpr int kLoaderPriority = 59;
constexpr int kWorkPriority = 110;  // while inflating and descrambling
constexpr int kLoaderStack = 0x3000;
constexpr int32_t kRecordGrowth = 32;
constexpr int32_t kInplaceSlack = 4096;

bool gStarted = false;
// Slot at which the next search for a free one begins; it may equal the slot count, since the
// search takes it modulo that count.
int32_t gHint = 0;
SceUID gSema = -1;
constexpr char kLoaderSemaName[] = "vlibFile";
SceUID gThread = -1;
// Raised by vlibLoaderStop: the thread ends its request early and leaves at the top of its loop,
// where it holds no lock. Terminating it instead could leave it inside a disc call with the disc
// lock taken, and the file layer's shutdown would then wait for that lock for ever.
volatile bool gStopping = false;

// Table of owned records. Index 0 stays empty because handle 0 means "nothing", and gCount is the
// table's capacity, not the number of live records.
vlibDataRecord** gRecords = nullptr;
int32_t gCount = 0;
int32_t gRecordHint = 0;

// Rounds up to a multiple of 64: 100 becomes 163 & ~63 = 128.
int32_t align64(int32_t n) { return (n + 63) & ~63; }

// Takes 64 bits so that a sum of sizes can be range-checked here. Zero gives null, which is why
// callers ask for 1 byte when an entry is empty.
uint8_t* allocBytes(int64_t n) {
  if (n <= 0 || n > INT32_MAX) return nullptr;
  return new (std::nothrow) uint8_t[size_t(n)];
}

// Clearing the pointer makes a second call on the same variable harmless.
void freeBytes(uint8_t*& p) {
  delete[] p;
  p = nullptr;
}

const char* baseOf(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

char* copyName(const char* text) {
  size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

bool isPacked(const uint8_t* data, int32_t size) {
  return size >= 4 && std::memcmp(data, kVlibPackedMagic, 4) == 0;
}

// ---- Loader ----------------------------------------------------------------------------------

// Quit and a loader stop both end the request being served: the data would never be used.
bool abandoned() { return gStopping || vlibIsQuit(); }

// Frees the buffer and returns the slot to the pool. It forgets the handle without closing it, so
// an open file must be closed beforehand.
void resetSlot(vlibFileRequest& s) {
  s.handle = -1;
  freeBytes(s.buffer);
  s.name[0] = 0;
  s.state = kVlibRequestFree;
  s.cancel = 0;
  s.size = 0;
  s.priority = 0;
}

// A short read is a failure: the buffer would hold bytes the file never gave.
bool readAll(int32_t handle, uint8_t* to, int32_t n) { return vlibFileRead(handle, to, n) == n; }

// Inflates a packed body of P bytes into U bytes. The input sits in its own block, or, when
// memory is short, at the top end of the output block with 4096 bytes of slack.
bool readCompressed(vlibFileRequest& s, int32_t packed, int32_t unpacked) {
  int32_t extra = vlibGetDebugSwitch(2) ? 256 : 0;
  int32_t out = align64(unpacked) + extra, in = packed + extra;
  uint8_t* output = allocBytes(out);
  uint8_t* input = output ? allocBytes(in) : nullptr;
  // Giving up the output block as well makes room for the single larger block tried next.
  if (!input) freeBytes(output);
  uint8_t* packedAt = input;
  if (!output) {
    output = allocBytes(int64_t(out) + kInplaceSlack);
    if (!output) return false;
    // The input ends exactly at the end of the block. With 10000 bytes unpacked, 6000 packed and
    // no extra, out is 10048, the block 14144, and the input starts at 8144. Inflating then writes
    // from the front behind the bytes still to be read.
    packedAt = output + out + kInplaceSlack - in;
  }
  // Stored before the read so that serve can free the block if anything below fails.
  s.buffer = output;
  bool ok = readAll(s.handle, packedAt, packed) && !abandoned();
  if (ok) {
    vlibZipJob job;
    job.source = packedAt;
    job.sourceLength = packed;
    job.destination = output;
    job.destinationSize = unpacked;
    sceKernelChangeThreadPriority(0, kWorkPriority);
    // A damaged body is a failed load, never data handed on as ready.
    ok = vlibZipDecompress(&job) && job.result == unpacked;
    sceKernelChangeThreadPriority(0, kLoaderPriority);
    ok = ok && !abandoned();
  }
  // Null in the shared-block case, where the input goes away with the output.
  freeBytes(input);
  s.size = unpacked;
  return ok;
}

// Reads a file longer than the probe: packed files are unpacked on the way.
bool readLong(vlibFileRequest& s, int32_t n) {
  alignas(64) uint8_t probe[kVlibProbeBytes];
  if (!readAll(s.handle, probe, kVlibProbeBytes) || abandoned()) return false;
  int32_t body = n - kVlibProbeBytes;
  uint32_t packed, unpacked;
  switch (vlibPackedProbe(probe, n, &packed, &unpacked)) {
    case kVlibPackedStored:
      s.buffer = allocBytes(align64(n));
      s.size = int32_t(unpacked);
      // Reading goes on after the probe, so the probe bytes do not become part of a stored body.
      return s.buffer && readAll(s.handle, s.buffer, s.size) && !abandoned();
    case kVlibPackedCompressed:
      return readCompressed(s, int32_t(packed), int32_t(unpacked));
    case kVlibPackedDamaged:
      return false;
  }
  s.buffer = allocBytes(align64(n));
  if (!s.buffer) return false;
  // The file is not packed, so the probe already holds its first bytes and only the rest is read.
  std::memcpy(s.buffer, probe, kVlibProbeBytes);
  s.size = n;
  return readAll(s.handle, s.buffer + kVlibProbeBytes, body) && !abandoned();
}

// Carries one request from open to done or failed on the loader thread. The helpers may leave a
// half-filled buffer behind; the cleanup for a failed load is gathered here.
void serve(vlibFileRequest& s) {
  s.buffer = nullptr;
  s.size = 0;
  s.handle = vlibFileOpen(s.name, 0);
  if (s.handle < 0) {
    s.state = kVlibRequestFailed;
    return;
  }
  s.state = kVlibRequestReading;
  int32_t n = vlibFileGetSize(s.handle);
  bool ok = false;
  // An empty file counts as a failed load, as does one whose size cannot be had as a positive
  // number.
  if (!abandoned() && n > 0) {
    if (n <= kVlibProbeBytes) {
      s.buffer = allocBytes(align64(n));
      s.size = n;
      ok = s.buffer && readAll(s.handle, s.buffer, n) && !abandoned();
    } else {
      ok = readLong(s, n);
    }
  }
  vlibFileClose(s.handle);
  s.handle = -1;  // closed: a stale handle must never be closed again at loader stop
  s.name[0] = 0;
  if (!ok) {
    freeBytes(s.buffer);
    s.size = 0;
    s.state = kVlibRequestFailed;
    return;
  }
  sceKernelChangeThreadPriority(0, kWorkPriority);
  vlibArchiveDescramble(s.buffer, s.size);
  // Set only after descrambling, because from this state on the main thread may take the buffer.
  s.state = kVlibRequestDone;
  sceKernelChangeThreadPriority(0, kLoaderPriority);
}

int loaderThread(SceSize, void*) {
  for (;;) {
    // The semaphore carries a signal for a queued request, a cancelled one or a stop, and each
    // signal buys one pass over the slots.
    if (sceKernelWaitSema(gSema, 1, nullptr) < 0 || gStopping) break;
    vlibStackCheckAt("vlibfile", __LINE__);
    if (vlibIsQuit()) {
      sceKernelDelayThread(50000);
      continue;
    }
    int32_t best = -1, bestPriority = -1000000;
    for (int32_t i = 0; i < kVlibRequestSlots; ++i) {
      vlibFileRequest& s = vlibFileRequests[i];
      // The strict comparison lets the lowest slot win among equal priorities.
      if (s.state == kVlibRequestQueued && s.priority > bestPriority) {
        best = i;
        bestPriority = s.priority;
      }
      // A cancelled slot is recycled here, on the loader thread, once no read into it is under
      // way.
      if (s.cancel) resetSlot(s);
    }
    // The chosen slot may have been cancelled and reset in the same pass, so its state is tested
    // again.
    if (best >= 0 && vlibFileRequests[best].state == kVlibRequestQueued && !abandoned()) {
      serve(vlibFileRequests[best]);
    }
  }
  return 0;
}

// ---- Records -----------------------------------------------------------------------------------

bool validHandle(vlibDataHandle h) { return h != 0 && h != 0xFFFFFFFF; }

vlibDataRecord* recordAt(int32_t index) {
  return index > 0 && index < gCount ? gRecords[index] : nullptr;
}

// Finds an empty place from the hint onwards, growing the table by 32 when none is left. The first
// call meets an empty table, skips the scan and grows to 32, giving index 1. Growth moves the
// table but not the records, so record pointers stay valid while pointers into gRecords do not.
int32_t freeIndex() {
  for (;;) {
    for (int32_t i = 0; i < gCount; ++i) {
      int32_t at = (gRecordHint + i) % gCount;
      if (at != 0 && !gRecords[at]) {
        gRecordHint = at + 1;
        return at;
      }
    }
    // The trailing parentheses zero the new places, which the scan reads as free.
    auto grown = new (std::nothrow) vlibDataRecord*[size_t(gCount + kRecordGrowth)]();
    if (!grown) return -1;
    if (gRecords) std::memcpy(grown, gRecords, sizeof(vlibDataRecord*) * size_t(gCount));
    delete[] gRecords;
    gRecords = grown;
    gCount += kRecordGrowth;
  }
}

// The record starts with one reference of its own, on top of those added by vlibDataGetPointer.
// The name can be null when memory runs out, so callers must test it.
vlibDataRecord* newRecord(const char* name, int32_t level) {
  auto r = new (std::nothrow) vlibDataRecord();
  if (!r) return nullptr;
  r->name = copyName(name);
  r->refCount = 1;
  r->slot = -1;
  r->level = level;
  return r;
}

// The table owns the record only if the index is positive; otherwise the caller still has to free
// it.
int32_t placeRecord(vlibDataRecord* r) {
  int32_t index = freeIndex();
  if (index > 0) gRecords[index] = r;
  return index;
}

// Frees the directory, the unpacked copies and the record's own data.
void dropContents(vlibDataRecord* r) {
  if (r->unpacked) {
    // Needs entryCount, so the count is cleared only afterwards.
    for (int32_t i = 0; i < r->entryCount; ++i) freeBytes(r->unpacked[i].unpacked);
    if (r->unpacked != r->inlineEntries) delete[] r->unpacked;
  }
  r->unpacked = nullptr;
  if (r->entries != &r->single) delete[] r->entries;
  r->entries = nullptr;
  if (!r->callerOwned) delete[] r->data;
  r->data = nullptr;
  r->entryCount = 0;
  r->ready = 0;
  r->dataSize = 0;
}

// Leaves the record object itself in existence; deleteRecord goes further and frees its place in
// the table.
void emptyRecord(vlibDataRecord* r) {
  dropContents(r);
  if (r->slot >= 0) vlibLoaderRelease(r->slot);
  delete[] r->name;
  r->name = nullptr;
  r->slot = -1;
  r->refCount = 0;
}

void deleteRecord(int32_t index) {
  vlibDataRecord* r = gRecords[index];
  emptyRecord(r);
  delete r;
  gRecords[index] = nullptr;
}

// Gives 0 for ready, 2 for still loading or awaiting set-up, and 1 for neither data nor a request,
// which is how a failed load looks.
int32_t statusOf(const vlibDataRecord* r) {
  if (r->data) return r->ready ? 0 : 2;
  return r->slot >= 0 ? 2 : 1;
}

// Binary search over entries 1 and up, so the names must be sorted in strcmp order. Entry 0 is the
// file itself, which leaves 0 free to mean "not found".
int32_t searchDirectory(const vlibDataRecord* r, const char* key) {
  if (!r->ready || r->entryCount <= 1) return 0;
  int32_t lo = 1, hi = r->entryCount - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int c = std::strcmp(r->entries[mid].name, key);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return 0;
}

int32_t findRecordByName(const char* base) {
  for (int32_t i = 1; i < gCount; ++i) {
    if (gRecords[i] && gRecords[i]->name && !std::strcmp(gRecords[i]->name, base)) return i;
  }
  return 0;
}

// Looks for the base name among the records first, even when an archive is given. Then it searches
// the given archive alone or, without one, the archives from the highest index down, so that later
// places win. Entry 3 of record 5 gives 0x00030005.
vlibDataHandle search(const char* resolved, vlibDataHandle archive) {
  const char* key = baseOf(resolved);
  if (int32_t i = findRecordByName(key)) return vlibDataHandle(i);
  int32_t index = int32_t(archive & 0xFFFF);
  if (vlibDataRecord* r = archive ? recordAt(index) : nullptr) {
    int32_t entry = searchDirectory(r, key);
    return entry ? vlibDataHandle(entry) << 16 | vlibDataHandle(index) : 0;
  }
  for (int32_t i = gCount - 1; i >= 1; --i) {
    if (!gRecords[i]) continue;
    if (int32_t entry = searchDirectory(gRecords[i], key)) return vlibDataHandle(entry) << 16 | vlibDataHandle(i);
  }
  return 0;
}

// Builds the directory over the record's data: an archive's own entries or the single entry of
// a plain file. False when the data claims to be an archive but its directory is damaged.
bool buildDirectory(vlibDataRecord* r, const char* entryName) {
  if (vlibArchiveHasMagic(r->data, r->dataSize)) {
    int32_t n = vlibArchiveCheck(r->data, r->dataSize);
    if (n < 0) return false;
    r->entries = new (std::nothrow) vlibArchiveEntry[size_t(n) + 1];
    if (!r->entries) return false;
    for (int32_t i = 1; i <= n; ++i) {
      const uint8_t* e = r->data + kVlibArchiveEntryBytes * i;
      // The offsets are used unchecked because vlibArchiveCheck has already bounded them.
      r->entries[i] = {reinterpret_cast<const char*>(r->data + vlibReadLe32(e)), r->data + vlibReadLe32(e + 4),
                       vlibReadLe32(e + 8), 0};
    }
    r->entryCount = n + 1;
  } else {
    r->entries = &r->single;
    r->entryCount = 1;
  }
  r->entries[0] = {entryName, r->data, uint32_t(r->dataSize), 0};
  if (r->entryCount <= kVlibInlineEntries) {
    r->unpacked = r->inlineEntries;
  } else {
    r->unpacked = new (std::nothrow) vlibEntryState[size_t(r->entryCount)];
    if (!r->unpacked) return false;
  }
  // Zero means neither unpacked nor failed, with no references.
  std::memset(r->unpacked, 0, sizeof(vlibEntryState) * size_t(r->entryCount));
  r->slot = -1;
  r->ready = 1;
  return true;
}

// Unpacks a compressed entry once; false when it cannot be had.
bool unpackEntry(vlibDataRecord* r, int32_t k) {
  vlibEntryState& st = r->unpacked[k];
  if (st.unpacked) return true;
  if (st.failed) return false;
  uint32_t packed, unpacked;
  const vlibArchiveEntry& e = r->entries[k];
  vlibLzssHeader(e.data, e.size, &packed, &unpacked);
  uint8_t* block = allocBytes(unpacked ? unpacked : 1);
  // Running out of memory does not mark the entry as failed, so a later call may try again, while
  // a damaged stream is remembered and not decoded twice.
  if (!block) return false;
  if (!vlibLzssDecode(e.data + kVlibLzssHeaderBytes, block, int32_t(packed), int32_t(unpacked))) {
    delete[] block;
    st.failed = 1;
    return false;
  }
  st.unpacked = block;
  st.unpackedSize = int32_t(unpacked);
  return true;
}

bool entryIndexOk(const vlibDataRecord* r, int32_t k) { return r && r->ready && k >= 0 && k < r->entryCount; }

}  // namespace

// ---- Archive directory access -------------------------------------------------------------------

int32_t vlibArchiveSetUp(vlibDataRecord* r) {
  // Taking the buffer frees the slot and makes the record its owner.
  r->data = vlibLoaderTake(r->slot, &r->dataSize);
  r->ready = 0;
  r->callerOwned = 0;
  // serve has normally descrambled this buffer already; the second call then finds no scrambled
  // magic and changes nothing.
  if (r->data && r->dataSize > 0) vlibArchiveDescramble(r->data, r->dataSize);
  if (r->data && buildDirectory(r, r->name)) return 1;
  // A damaged archive is a failed load (status 1).
  dropContents(r);
  r->slot = -1;
  return 0;
}

int32_t vlibArchiveSetUpCaller(vlibDataRecord* r, const char* name, uint8_t* data, int32_t size,
                               bool callerOwned) {
  // The old name goes first, so the name argument must not point to it.
  delete[] r->name;
  r->name = copyName(name);
  r->slot = -1;
  r->callerOwned = callerOwned;
  r->data = data;
  r->dataSize = size;
  // Descrambling writes into the given buffer, even when it belongs to the caller.
  if (!vlibArchiveHasMagic(data, size) && size > 0) vlibArchiveDescramble(data, size);
  return r->name && buildDirectory(r, vlibArchiveHasMagic(data, size) ? r->name : baseOf(r->name));
}

uint32_t vlibArchiveStoredSize(vlibDataRecord* r, int32_t k) { return entryIndexOk(r, k) ? r->entries[k].size : 0; }

bool vlibArchiveIsCompressed(vlibDataRecord* r, int32_t k) {
  uint32_t packed, unpacked;
  // Entry 0 is the raw file and is never treated as compressed, whatever its first bytes are.
  return entryIndexOk(r, k) && k > 0 && vlibLzssHeader(r->entries[k].data, r->entries[k].size, &packed, &unpacked);
}

// Asking for the size of a compressed entry unpacks it, so this call can allocate and gives 0 if
// that fails.
uint32_t vlibArchiveSize(vlibDataRecord* r, int32_t k) {
  if (!vlibArchiveIsCompressed(r, k)) return vlibArchiveStoredSize(r, k);
  return unpackEntry(r, k) ? uint32_t(r->unpacked[k].unpackedSize) : 0;
}

// The pointer belongs to the record and no reference is added; vlibDataGetPointer does the
// counting.
uint8_t* vlibArchiveData(vlibDataRecord* r, int32_t k) {
  if (!vlibArchiveIsCompressed(r, k)) return entryIndexOk(r, k) ? r->entries[k].data : nullptr;
  return unpackEntry(r, k) ? r->unpacked[k].unpacked : nullptr;
}

const char* vlibArchiveName(vlibDataRecord* r, int32_t k) { return entryIndexOk(r, k) ? r->entries[k].name : nullptr; }

uint32_t vlibArchiveGetUser(vlibDataRecord* r, int32_t k) { return entryIndexOk(r, k) ? r->entries[k].user : 0; }

void vlibArchiveSetUser(vlibDataRecord* r, int32_t k, uint32_t value) {
  if (entryIndexOk(r, k)) r->entries[k].user = value;
}

// ---- Loader interface ---------------------------------------------------------------------------

// A loader left started by an earlier console run lost its thread and semaphore with that run: it
// starts again, its requests and records dropped.
void vlibLoaderStart() {
  if (gStarted && vlibSemaAlive(gSema, kLoaderSemaName)) return;
  vlibFileInit();
  // Old buffers must be freed before the memset wipes the pointers to them.
  for (auto& s : vlibFileRequests) freeBytes(s.buffer);
  std::memset(vlibFileRequests, 0, sizeof vlibFileRequests);
  // Zero could be a real file handle, so -1 marks a slot with no open file.
  for (auto& s : vlibFileRequests) s.handle = -1;
  gSema = sceKernelCreateSema(kLoaderSemaName, 0, 0, kVlibRequestSlots, nullptr);
  gThread = sceKernelCreateThread("vlibFile", loaderThread, kLoaderPriority, kLoaderStack, 0, nullptr);
  sceKernelStartThread(gThread, 0, nullptr);
  vlibDataInit();
  gStarted = true;
}

void vlibLoaderStop() {
  if (!gStarted) return;
  // A loader left by an earlier console run has no thread to wait for (its ids may name others').
  if (vlibSemaAlive(gSema, kLoaderSemaName)) {
    // The flag must be up before the signal, or the thread could wake, miss it and wait again.
    gStopping = true;
    sceKernelSignalSema(gSema, 1);
    sceKernelWaitThreadEnd(gThread, nullptr);
    sceKernelDeleteThread(gThread);
    gStopping = false;
  }
  // Unloading records may release slots and signal the semaphore, so it comes after the thread has
  // ended and before the semaphore is deleted.
  vlibDataUnloadAll();
  for (int32_t i = 0; i < kVlibRequestSlots; ++i) {
    if (vlibFileRequests[i].handle >= 0) {
      vlibFileClose(vlibFileRequests[i].handle);
      vlibFileRequests[i].name[0] = 0;
      vlibLoaderRelease(i);
    }
  }
  sceKernelDeleteSema(gSema);
  gThread = gSema = -1;
  vlibFileShutdown();
  gStarted = false;
}

// Returns the slot used, which the caller keeps until it takes the buffer or releases the slot.
// There is no failure value: with no free slot the program exits.
int32_t vlibLoaderQueue(const char* name, int32_t priority) {
  for (int32_t i = 0; i < kVlibRequestSlots; ++i) {
    int32_t at = (gHint + i) % kVlibRequestSlots;
    vlibFileRequest& s = vlibFileRequests[at];
    // A slot with a pending cancel belongs to the loader thread until that thread resets it.
    if (s.state != kVlibRequestFree || s.cancel) continue;
    freeBytes(s.buffer);
    // A name that cannot be resolved is queued as given, cut to fit, and the open decides whether
    // it exists.
    if (!vlibResolvePath(name, s.name, sizeof s.name, 0)) {
      std::strncpy(s.name, name, sizeof s.name - 1);
      s.name[sizeof s.name - 1] = 0;
    }
    // The name must be complete before this, since the loader picks slots by their state.
    s.state = kVlibRequestQueued;
    s.priority = priority;
    sceKernelSignalSema(gSema, 1);
    gHint = at + 1;
    return at;
  }
  platform::kernel::exitProcess(1);
}

int32_t vlibLoaderIsBusy(int32_t slot) {
  // Relies on the order of the state values: the finished states start at kVlibRequestDone.
  return slot >= 0 && slot < kVlibRequestSlots && vlibFileRequests[slot].state < kVlibRequestDone;
}

int32_t vlibLoaderHasFailed(int32_t slot) {
  return slot >= 0 && slot < kVlibRequestSlots && vlibFileRequests[slot].state == kVlibRequestFailed;
}

// Hands the buffer over to the caller, who must delete[] it. The slot must no longer be busy, as
// the loader would still be writing to the buffer. If there is no buffer the slot is not reset and
// needs vlibLoaderRelease.
uint8_t* vlibLoaderTake(int32_t slot, int32_t* outSize) {
  if (slot < 0 || slot >= kVlibRequestSlots) {
    if (outSize) *outSize = 0;
    return nullptr;
  }
  vlibFileRequest& s = vlibFileRequests[slot];
  if (outSize) *outSize = s.size;
  uint8_t* buffer = s.buffer;
  if (!buffer) return nullptr;
  // Without this, resetSlot would free the block about to be returned.
  s.buffer = nullptr;
  resetSlot(s);
  return buffer;
}

int32_t vlibLoaderReady(int32_t) { return 1; }

void vlibLoaderRelease(int32_t slot) {
  if (slot < 0 || slot >= kVlibRequestSlots) return;
  vlibFileRequest& s = vlibFileRequests[slot];
  // A finished request, or one with no open file, can be reset at once. Otherwise the loader is
  // using the slot, so it is only marked.
  if (s.state >= kVlibRequestDone || s.handle < 0) {
    resetSlot(s);
    return;
  }
  s.cancel = 1;
  s.state = kVlibRequestQueued;
  // Wakes the loader for another pass, in which the cancelled slot is recycled.
  sceKernelSignalSema(gSema, 1);
}

// ---- Data operations ----------------------------------------------------------------------------

void vlibDataInit() {
  for (int32_t i = 1; i < gCount; ++i) {
    if (gRecords[i]) deleteRecord(i);
  }
  delete[] gRecords;
  gRecords = nullptr;
  gCount = gRecordHint = 0;
}

void vlibDataUnloadAll() { vlibDataInit(); }

// Moves finished requests into their records. Until it runs, a loaded file still reports status 2.
void vlibDataUpdate() {
  for (int32_t i = 1; i < gCount; ++i) {
    vlibDataRecord* r = gRecords[i];
    if (!r || r->slot < 0 || vlibLoaderIsBusy(r->slot)) continue;
    if (vlibLoaderHasFailed(r->slot)) {
      // The failed slot goes back to the pool at once, so failures never use slots up.
      vlibLoaderRelease(r->slot);
      r->slot = -1;
      continue;
    }
    vlibArchiveSetUp(r);
  }
}

vlibDataHandle vlibDataLoad(const char* name, uint8_t wait) {
  if (!name || !name[0]) return 0;
  char resolved[128];
  if (!vlibResolvePath(name, resolved, sizeof resolved, 0)) {
    std::strncpy(resolved, name, sizeof resolved - 1);
    resolved[sizeof resolved - 1] = 0;
  }
  // A name already known gives its existing handle, whether ready, loading or failed; a failed one
  // must be unloaded before it can be loaded again.
  if (vlibDataHandle found = search(resolved, 0)) return found;
  vlibDataRecord* r = newRecord(baseOf(resolved), 0);
  if (!r || !r->name) {
    delete r;
    return 0;
  }
  int32_t index = placeRecord(r);
  if (index <= 0) {
    emptyRecord(r);
    delete r;
    return 0;
  }
  r->slot = vlibLoaderQueue(resolved, 0);
  while (wait) {
    // Looked up again after each frame, because the record may have been unloaded during the wait.
    // Its data appears through vlibDataUpdate, which has to run in that time.
    vlibDataRecord* now = recordAt(findRecordByName(baseOf(resolved)));
    // A failed load ends the wait as well as a finished one.
    if (!now || now->data || statusOf(now) == 1) break;
    vlibWaitFrameTimed();
  }
  // A failed load also gives a handle here, so callers must check the status or the pointer.
  return search(resolved, 0);
}

// Works on whole files only and ignores entry handles. References are not consulted, so pointers
// into the record become invalid.
void vlibDataUnload(vlibDataHandle h) {
  if (!validHandle(h) || (h >> 16) != 0) return;
  int32_t index = int32_t(h & 0xFFFF);
  if (recordAt(index)) deleteRecord(index);
}

void vlibDataCancel(vlibDataHandle h) { vlibDataUnload(h); }

// Loads from here have level 0 and registered buffers -1, so passing -1 drops the loaded files and
// keeps the registered ones.
void vlibDataUnloadAbove(int32_t level) {
  for (int32_t i = 1; i < gCount; ++i) {
    if (gRecords[i] && gRecords[i]->level > level) deleteRecord(i);
  }
}

int32_t vlibDataGetStatus(vlibDataHandle h) {
  if (!validHandle(h)) return 1;
  vlibDataRecord* r = recordAt(int32_t(h & 0xFFFF));
  if (!r) return 1;
  int32_t status = statusOf(r);
  int32_t k = int32_t(h >> 16);
  // An entry whose stream proved damaged reports failure even though its archive is ready.
  if (status == 0 && k > 0 && k < r->entryCount && r->unpacked[k].failed) return 1;
  return status;
}

vlibDataHandle vlibDataFind(const char* name, vlibDataHandle archive) {
  if (!name || !name[0]) return 0;
  char resolved[128];
  if (!vlibResolvePath(name, resolved, sizeof resolved, 0)) {
    std::strncpy(resolved, name, sizeof resolved - 1);
    resolved[sizeof resolved - 1] = 0;
  }
  // Only a plain record handle narrows the search. An entry handle such as 0x00030005 exceeds the
  // table size and leads to a search of everything.
  return search(resolved, archive < vlibDataHandle(gCount) ? archive : 0);
}

const char* vlibDataGetName(vlibDataHandle h) {
  if (!validHandle(h)) return nullptr;
  vlibDataRecord* r = recordAt(int32_t(h & 0xFFFF));
  if (!r) return nullptr;
  int32_t k = int32_t(h >> 16);
  if (k == 0) return r->name;
  return vlibArchiveName(r, k);
}

void* vlibDataGetPointer(vlibDataHandle h, int32_t* outSize) {
  int32_t scratch;
  int32_t* size = outSize ? outSize : &scratch;
  *size = 0;
  if (!validHandle(h)) return nullptr;
  vlibDataRecord* r = recordAt(int32_t(h & 0xFFFF));
  if (!r || statusOf(r) != 0) return nullptr;
  int32_t k = int32_t(h >> 16);
  uint8_t* data = vlibArchiveData(r, k);
  if (!data) return nullptr;
  *size = int32_t(vlibArchiveSize(r, k));
  // An entry counts on both the entry and its record, so neither goes away while the pointer is in
  // use. vlibDataRelease takes both back.
  ++r->refCount;
  if (k > 0) ++r->unpacked[k].refCount;
  return data;
}

int32_t vlibDataRelease(vlibDataHandle h) {
  if (!validHandle(h)) return 0;
  vlibDataRecord* r = recordAt(int32_t(h & 0xFFFF));
  if (!r) return 0;
  if (--r->refCount <= 0) {
    // The emptied record keeps its place in the table, so an old handle reports status 1 instead
    // of reaching a newer file.
    emptyRecord(r);
    return 0;
  }
  int32_t k = int32_t(h >> 16);
  if (k == 0 || k >= r->entryCount || !r->unpacked) return 0;
  vlibEntryState& st = r->unpacked[k];
  if (--st.refCount <= 0) {
    freeBytes(st.unpacked);
    // Cancels a release that had no matching get: an entry count going from 0 to -1 adds 1 back to
    // the record count lowered above. In the balanced case the entry count is 0 and nothing
    // changes.
    r->refCount -= st.refCount;
    st.refCount = 0;
  }
  return st.refCount;
}

// Gives the caller a block to delete[] that outlives the record. It adds no reference.
void* vlibDataDetach(vlibDataHandle h, int32_t* outSize) {
  int32_t scratch;
  int32_t* size = outSize ? outSize : &scratch;
  *size = 0;
  if (!validHandle(h)) return nullptr;
  vlibDataRecord* r = recordAt(int32_t(h & 0xFFFF));
  int32_t k = int32_t(h >> 16);
  if (!r || statusOf(r) != 0 || k >= r->entryCount) return nullptr;
  if (vlibArchiveIsCompressed(r, k)) {
    if (!unpackEntry(r, k)) return nullptr;
    *size = r->unpacked[k].unpackedSize;
    uint8_t* copy = r->unpacked[k].unpacked;
    // The block now belongs to the caller. The entry counts as not unpacked, and the next access
    // decodes it afresh.
    r->unpacked[k].unpacked = nullptr;
    return copy;
  }
  uint32_t stored = r->entries[k].size;
  // Stored data lies inside the record's own block and cannot be given away, so it is copied.
  uint8_t* copy = allocBytes(stored ? stored : 1);
  if (!copy) return nullptr;
  std::memcpy(copy, r->entries[k].data, stored);
  *size = int32_t(stored);
  return copy;
}

int32_t vlibDataIsIdle() {
  for (int32_t i = 1; i < gCount; ++i) {
    if (gRecords[i] && statusOf(gRecords[i]) == 2) return 0;
  }
  return 1;
}

// Waits for the load and takes a reference, which the caller must give back; null if the load
// failed.
void* vlibDataLoadPointer(const char* name, int32_t* outSize) {
  return vlibDataGetPointer(vlibDataLoad(name, 1), outSize);
}

void vlibSetDataDir(const char* directory) { vlibSetCurrentDir(directory, 0); }

vlibDataRecord* vlibDataRecordOf(vlibDataHandle h) {
  return validHandle(h) ? recordAt(int32_t(h & 0xFFFF)) : nullptr;
}

// ---- Registration from memory -------------------------------------------------------------------

namespace {

// Inflates a packed buffer's body and checks its digest; null when either fails.
uint8_t* unpackBuffer(const uint8_t* buffer, int32_t size, int32_t* outSize) {
  uint32_t packed = vlibReadLe32(buffer + 8), unpacked = vlibReadLe32(buffer + 12);
  // The limit of INT32_MAX - 127 leaves room for the rounding below.
  if (packed > uint32_t(size - kVlibPackedHeaderBytes) || unpacked > uint32_t(INT32_MAX - 127) ||
      unpacked > kVlibInflateRatio * packed + 64) {
    return nullptr;
  }
  // Leaves 64 to 127 spare bytes after the data: 100 becomes 227 & ~63 = 192.
  uint8_t* block = allocBytes((int64_t(unpacked) + 127) & ~int64_t(63));
  if (!block) return nullptr;
  vlibZipJob job;
  job.source = buffer + kVlibPackedHeaderBytes;
  job.sourceLength = int32_t(packed);
  job.destination = block;
  job.destinationSize = int32_t(unpacked);
  uint8_t digest[16];
  bool ok = vlibZipDecompress(&job) && job.result == int32_t(unpacked);
  if (ok) vlibMd5Digest(block, unpacked, digest);
  // The digest is filled only when inflating succeeded, so ok must be tested first.
  if (!ok || std::memcmp(digest, buffer + 32, 16) != 0) {
    delete[] block;
    return nullptr;
  }
  *outSize = int32_t(unpacked);
  return block;
}

}  // namespace

// Makes a record from memory at once, without the loader. Unless the body had to be inflated, the
// record uses the caller's buffer directly, so that buffer must outlive it. The result is 1 or 0,
// not a handle; vlibDataFind gives the handle.
int32_t vlibDataRegister(const char* name, uint8_t* buffer, int32_t size) {
  if (!name || !name[0] || !buffer || size < 0) return 0;
  uint8_t* data = buffer;
  int32_t dataSize = size;
  bool callerOwned = true;
  if (isPacked(buffer, size)) {
    if (size < kVlibPackedHeaderBytes) return 0;
    // Equal lengths mark a body that was stored uncompressed, which is used where it lies behind
    // the header.
    if (vlibReadLe32(buffer + 8) == vlibReadLe32(buffer + 12)) {
      data = buffer + kVlibPackedHeaderBytes;
      dataSize = size - kVlibPackedHeaderBytes;
    } else {
      data = unpackBuffer(buffer, size, &dataSize);
      if (!data) return 0;
      callerOwned = false;
    }
  }
  vlibDataRecord* r = newRecord(name, -1);
  if (!r) {
    if (!callerOwned) delete[] data;
    return 0;
  }
  // Ownership is set before anything can fail, so that emptyRecord frees an inflated block but not
  // the caller's buffer.
  r->callerOwned = callerOwned;
  r->data = data;
  // The record enters the table only after its directory is built, so a damaged archive never
  // becomes visible to searches.
  int32_t index = vlibArchiveSetUpCaller(r, name, data, dataSize, callerOwned) ? placeRecord(r) : -1;
  if (index <= 0) {
    emptyRecord(r);
    delete r;
    return 0;
  }
  return 1;
}
