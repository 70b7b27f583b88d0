/*
 * Manages ring buffers for streamed data, addressed by ID in a table sized once by tonxBmgInit. A
 * producer copies data in with tonxBmgWrite, or fills memory at tonxBmgGetHead and then reports it
 * with tonxBmgIncBuf; a consumer uses tonxBmgRead, or tonxBmgGetTail and tonxBmgDecBuf. Buffers
 * are reference counted, and the last tonxBmgFree moves the slot from the used list back to the
 * free one. List moves and updates of offsets and fill run under tonxLock.
 */
#include "sound/tonx/tonxbmg.h"

#include <algorithm>
#include <cstring>

#include "sound/tonx/tonxsys.h"

namespace {

constexpr const char* kUnit = "tonxbmg";

struct Buffer : tonxSlot {
  int16_t refCount;
  bool terminated;
  // Set only when tonxBmgCreate allocated the memory itself; null means that the caller supplied
  // it.
  void* owned;
  // The memory as handed in, kept so that tonxBmgAlignBuf can start afresh and the release
  // callback gets the original pointer.
  uint8_t* rawStart;
  int rawSize;
  uint8_t* start;
  int capacity;
  int writeOfs;
  int readOfs;
  // Equal offsets can mean empty or full, so this byte count is what decides.
  int fill;
  tonxBmgReleaseCallback release;
  tonxBmgLowCallback lowFunction;
  intptr_t lowValue;
  intptr_t lowUser;
  int lowThreshold;
};

struct Module {
  Buffer* table;
  int count;
  tonxSlot used;
  tonxSlot free;
};
Module bmg;

Buffer* find(int id, const char* operation) {
  Buffer* b = tonxSlotFind(bmg.table, bmg.count, id);
  if (b == nullptr) TONX_WARNING(kUnit, "tonxBmg%s unknown ID (%d)\n", operation, id);
  return b;
}

// Offset within the ring; a ring without capacity has only offset 0.
int wrap(int64_t offset, int capacity) { return capacity > 0 ? static_cast<int>(offset % capacity) : 0; }

// Calls the callback at or below the threshold with the global lock held, and again on each later
// read that leaves the fill that low.
void checkLow(Buffer* b) {
  tonxLock();
  if (b->lowFunction != nullptr && b->lowThreshold >= b->fill) b->lowFunction(b->lowUser, b->lowValue);
  tonxUnlock();
}

void releaseBuffer(Buffer* b) {
  tonxLock();
  b->flags &= ~TONX_SLOT_USED;
  tonxSlotUnlink(b);
  tonxSlotAppend(&bmg.free, b);
  // Copied before the unlock, because another thread's create can reuse the freed slot right after
  // it.
  void* owned = b->owned;
  tonxBmgReleaseCallback release = b->release;
  uint8_t* raw = b->rawStart;
  const int size = b->rawSize;
  tonxUnlock();
  if (owned != nullptr) {
    tonxSysFree(owned);
    // The memory is gone by now, so the callback gets null; memory supplied by the caller is
    // passed back to it.
    raw = nullptr;
  }
  if (release != nullptr) release(raw, size);
}

}  // namespace

int tonxBmgInit(const char* text) {
  bmg = Module{};
  tonxSysGetConfigInt(text, "tonx-bmg-nslot", &bmg.count, 32);
  tonxSysPrint(" tonx-bmg-nslot=%d\n", bmg.count);
  // Multiplied in 64 bits, so a negative count stays a negative size for the allocator.
  bmg.table = static_cast<Buffer*>(tonxSysAlloc(int64_t{bmg.count} * int64_t{sizeof(Buffer)}, true));
  if (bmg.table == nullptr) {
    bmg.count = 0;
    return 0;
  }
  tonxSlotHeadInit(&bmg.used);
  tonxSlotPoolInit(&bmg.free, bmg.table, bmg.count, sizeof(Buffer));
  return 1;
}

void tonxBmgTerm() {
  if (bmg.table == nullptr) return;
  while (bmg.used.next != &bmg.used) {
    auto* b = static_cast<Buffer*>(bmg.used.next);
    // Forces the next free to be the last, however many references are held, so each round takes
    // one buffer off the list.
    b->refCount = 1;
    tonxBmgFree(b->index);
  }
  tonxSysFree(bmg.table);
  bmg = Module{};
}

int tonxBmgGetSlotCount() { return bmg.count; }
int tonxBmgGetFreeCount() { return bmg.table != nullptr ? tonxSlotPoolList(&bmg.free, nullptr) : 0; }
int tonxBmgListIds(int* out) { return bmg.table != nullptr ? tonxSlotPoolList(&bmg.used, out) : 0; }

int tonxBmgCreate(void* memory, int size, tonxBmgReleaseCallback release) {
  if (bmg.table == nullptr || size < 0) {
    TONX_WARNING(kUnit, "empty buffer slot (%X,%d)\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(memory)), size);
    return -1;
  }
  tonxLock();
  // Off the free list and not yet on the used one, the slot belongs to this call alone, so it can
  // be filled in outside the lock.
  tonxSlot* slot = bmg.free.next;
  if (slot != &bmg.free) tonxSlotUnlink(slot);
  tonxUnlock();
  if (slot == &bmg.free) {
    TONX_WARNING(kUnit, "empty buffer slot (%X,%d)\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(memory)), size);
    return -1;
  }
  auto* b = static_cast<Buffer*>(slot);
  void* owned = nullptr;
  if (memory == nullptr) {
    owned = tonxSysAlloc(size, false);
    if (owned == nullptr) {
      TONX_WARNING(kUnit, "can't allocate buffer (%d)\n", size);
      tonxLock();
      tonxSlotAppend(&bmg.free, b);
      tonxUnlock();
      return -1;
    }
    memory = owned;
  }
  b->refCount = 1;
  b->terminated = false;
  b->owned = owned;
  b->rawStart = b->start = static_cast<uint8_t*>(memory);
  b->rawSize = b->capacity = size;
  b->writeOfs = b->readOfs = b->fill = 0;
  b->release = release;
  b->lowFunction = nullptr;
  b->lowValue = 0;
  b->lowUser = -1;
  b->lowThreshold = -1;
  b->flags = TONX_SLOT_USED;
  tonxLock();
  tonxSlotAppend(&bmg.used, b);
  tonxUnlock();
  return b->index;
}

int tonxBmgLock(int id) {
  Buffer* b = find(id, "Lock");
  if (b == nullptr) return 0;
  tonxLock();
  ++b->refCount;
  tonxUnlock();
  return 1;
}

int tonxBmgFree(int id) {
  Buffer* b = find(id, "Free");
  if (b == nullptr) return 0;
  tonxLock();
  const bool last = --b->refCount <= 0;
  tonxUnlock();
  if (last) releaseBuffer(b);
  return 1;
}

int tonxBmgGetRefCount(int id) {
  Buffer* b = find(id, "GetRefCount");
  return b != nullptr ? b->refCount : 0;
}

// Works from the raw memory, so repeated calls don't add up. With raw start 0x1003, size 100,
// alignment 16 and granule 16, the start moves 13 bytes to 0x1010 and the 87 bytes left are cut to
// 80. Offsets and fill stay as they are, so align before data goes in.
int tonxBmgAlignBuf(int id, int alignment, int granule) {
  Buffer* b = find(id, "AlignBuf");
  if (b == nullptr) return 0;
  uintptr_t start = reinterpret_cast<uintptr_t>(b->rawStart);
  if (alignment > 0) start = (start + alignment - 1) / alignment * alignment;
  int64_t capacity = static_cast<int64_t>(reinterpret_cast<uintptr_t>(b->rawStart) + b->rawSize) - static_cast<int64_t>(start);
  if (granule > 0) capacity = capacity / granule * granule;
  b->start = reinterpret_cast<uint8_t*>(start);
  b->capacity = static_cast<int>(std::max<int64_t>(capacity, 0));
  return 1;
}

uint8_t* tonxBmgGetBuf(int id) {
  Buffer* b = find(id, "GetBuf");
  return b != nullptr ? b->start : nullptr;
}

int tonxBmgGetSize(int id) {
  Buffer* b = find(id, "GetSize");
  return b != nullptr ? b->capacity : 0;
}

uint8_t* tonxBmgGetHead(int id) {
  Buffer* b = find(id, "GetHead");
  return b != nullptr ? b->start + b->writeOfs : nullptr;
}

uint8_t* tonxBmgGetTail(int id) {
  Buffer* b = find(id, "GetTail");
  return b != nullptr ? b->start + b->readOfs : nullptr;
}

uint8_t* tonxBmgGetHeadOfs(int id, int k) {
  Buffer* b = find(id, "GetHeadOfs");
  return b != nullptr ? b->start + wrap(int64_t{b->writeOfs} + k, b->capacity) : nullptr;
}

uint8_t* tonxBmgGetTailOfs(int id, int k) {
  Buffer* b = find(id, "GetTailOfs");
  return b != nullptr ? b->start + wrap(int64_t{b->readOfs} + k, b->capacity) : nullptr;
}

int tonxBmgGetFree(int id) {
  Buffer* b = find(id, "GetFree");
  return b != nullptr ? b->capacity - b->fill : 0;
}

int tonxBmgGetLinearFree(int id) {
  Buffer* b = find(id, "GetLinearFree");
  return b != nullptr ? std::min(b->capacity - b->writeOfs, b->capacity - b->fill) : 0;
}

int tonxBmgGetLeft(int id) {
  Buffer* b = find(id, "GetLeft");
  return b != nullptr ? b->fill : 0;
}

// Counts the bytes readable in one run: capacity 100, read offset 70 and fill 60 give 30, and the
// other 30 lie at the start.
int tonxBmgGetLinearLeft(int id) {
  Buffer* b = find(id, "GetLinearLeft");
  return b != nullptr ? std::min(b->capacity - b->readOfs, b->fill) : 0;
}

int tonxBmgGetLinearLeftAt(int id, int k) {
  Buffer* b = find(id, "GetLinearLeft");
  return b != nullptr ? std::min(b->capacity - wrap(int64_t{b->readOfs} + k, b->capacity), b->fill - k) : 0;
}

int tonxBmgIncBuf(int id, int n) {
  Buffer* b = find(id, "IncBuf");
  if (b == nullptr) return 0;
  n = std::clamp(n, 0, b->capacity - b->fill);
  tonxLock();
  b->writeOfs = wrap(int64_t{b->writeOfs} + n, b->capacity);
  b->fill += n;
  tonxUnlock();
  return n;
}

int tonxBmgDecBuf(int id, int n) {
  Buffer* b = find(id, "DecBuf");
  if (b == nullptr) return 0;
  n = std::clamp(n, 0, b->fill);
  tonxLock();
  b->readOfs = wrap(int64_t{b->readOfs} + n, b->capacity);
  b->fill -= n;
  tonxUnlock();
  checkLow(b);
  return n;
}

// Takes two pieces when the data wraps. With capacity 100, write offset 80, fill 60 and 50 bytes
// to write, 20 go to the end and 20 to the start; then the ring is full and 40 is returned.
int tonxBmgWrite(int id, const void* data, int bytes) {
  Buffer* b = find(id, "Write");
  if (b == nullptr) return 0;
  const auto* src = static_cast<const uint8_t*>(data);
  int done = 0;
  while (done < bytes) {
    const int piece = std::min(bytes - done, std::min(b->capacity - b->writeOfs, b->capacity - b->fill));
    if (piece <= 0) break;
    std::memcpy(b->start + b->writeOfs, src + done, static_cast<size_t>(piece));
    done += tonxBmgIncBuf(id, piece);
  }
  return done;
}

int tonxBmgRead(int id, void* out, int bytes) {
  Buffer* b = find(id, "Read");
  if (b == nullptr) return 0;
  auto* dst = static_cast<uint8_t*>(out);
  int done = 0;
  while (done < bytes) {
    const int piece = std::min(bytes - done, std::min(b->capacity - b->readOfs, b->fill));
    if (piece <= 0) break;
    std::memcpy(dst + done, b->start + b->readOfs, static_cast<size_t>(piece));
    done += tonxBmgDecBuf(id, piece);
  }
  return done;
}

int tonxBmgWriteTerm(int id) {
  Buffer* b = find(id, "WriteTerm");
  if (b == nullptr) return 0;
  b->terminated = true;
  return 1;
}

// An empty ring alone may just be waiting for its producer, so the end mark is needed too.
int tonxBmgIsFinished(int id) {
  Buffer* b = find(id, "IsFinished");
  return b != nullptr && b->terminated && b->fill <= 0 ? 1 : 0;
}

int tonxBmgSetLowBufCallback(int id, tonxBmgLowCallback function, intptr_t user, int threshold, intptr_t value) {
  Buffer* b = find(id, "SetLowBufCallback");
  if (b == nullptr) return 0;
  b->lowFunction = function;
  b->lowUser = user;
  b->lowValue = value;
  // Kept between 0 and the capacity. As the check follows at once, setting a callback on an empty
  // ring calls it straight away.
  b->lowThreshold = std::max(std::min(threshold, b->capacity), 0);
  checkLow(b);
  return 1;
}
