// Variable-size and fixed-size memory pools, each a partition block of the console's map. In a
// sanitizer build a pool's region stays poisoned but for the blocks it has handed out: a variable
// pool's block headers and a fixed pool's red zones are never readable.
#include <algorithm>
#include <cstring>

#include "platform/kernel/arena.h"
#include "platform/kernel/asan.h"
#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"

using namespace platform::kernel;
namespace memory = platform::memory;
namespace asan = platform::asan;

namespace {

// Serves two kinds of memory pool, each from one partition block taken at creation. A variable
// pool runs its own Arena over that region and puts a header before each block; a fixed pool cuts
// the region into equal strides and marks the taken ones. Allocation takes memory at once if
// nobody waits, and otherwise blocks in the pool's waiter list. Freeing passes memory to waiters
// by setting allocResult before the wake, so a thread woken with 0 already owns its block. The
// public calls hold the kernel's lock through Call, and a wait lets go of it.
constexpr uint32_t kVplUnit = 8;    // blocks are multiples of this, each behind a header of this size
constexpr uint32_t kVplHeader = 8;

// The unit a must be a power of two; 13 with a = 8 gives 16.
uint32_t roundUp(uint64_t v, uint32_t a) { return static_cast<uint32_t>((v + a - 1) & ~uint64_t{a - 1}); }

// The region of a pool: a range of its partition, freed with the pool.
struct PoolRegion {
  uint32_t base = 0;
  uint32_t size = 0;
  ~PoolRegion() {
    // A base of 0 means the region was never obtained, as when creation fails.
    if (base) partitionFree(base);
  }
};

bool takeRegion(int partition, uint32_t size, PoolRegion* region) {
  region->base = partitionAlloc(partition, size);
  region->size = size;
  return region->base != 0;
}

struct Vpl : Object {
  PoolRegion region;
  Arena arena;
  // The size asked for, while the arena spans it rounded up: 1001 here goes with an arena of 1008
  // bytes.
  uint32_t poolSize = 0;
};

struct Fpl : Object {
  PoolRegion region;
  uint32_t blockSize = 0;
  uint32_t stride = 0;
  uint32_t numBlocks = 0;
  // One flag per block; it stays true when a freed block goes directly to a waiter.
  std::vector<bool> used;
};

// Accepts 1, 2, 3, 4 and 6, the same numbers that arenaOf maps to an arena.
bool validPartition(int partition) { return partition == 1 || partition == 2 || (partition >= 3 && partition <= 6 && partition != 5); }

// ---- Variable-size pools -------------------------------------------------------------------------

uint32_t vplTake(Vpl* v, SceSize size) {
  // A request for 20 bytes takes 24 plus the 8-byte header, 32 in all, and the caller gets the
  // address 8 bytes in.
  uint32_t at = v->arena.alloc(roundUp(size, kVplUnit) + kVplHeader, kVplUnit, false);
  if (!at) return 0;
  asan::unpoison(memory::fromConsole(at + kVplHeader), size);
  return at + kVplHeader;
}

void serveVpl(Vpl* v) {
  // A copy, because wake removes each thread from the pool's own list during the loop.
  std::vector<Thread*> waiters = v->waiters;
  for (Thread* t : waiters) {
    uint32_t at = vplTake(v, t->vplSize);
    // Stops at the first waiter that does not fit, so a smaller request further back cannot
    // overtake it.
    if (!at) break;
    t->allocResult = at;
    wake(t, 0);
  }
}

int allocateVpl(SceUID vplid, SceSize size, void** data, SceUInt* timeout, bool wait, bool callbacks) {
  Call c;
  Vpl* v = find<Vpl>(vplid, Kind::Vpl);
  if (!v) return sce::kErrorUnknownVplId;
  if (size == 0 || size > v->poolSize) return sce::kErrorIllegalMemSize;
  if (!memory::validRange(data, sizeof *data)) return sce::kErrorIllegalAddress;
  int64_t deadline;
  // The deadline is absolute, so waiting again after callbacks does not extend the timeout.
  if (!deadlineFor(c.me, timeout, &deadline)) return sce::kErrorIllegalAddress;
  for (;;) {
    // A newcomer never overtakes waiting threads; a try call therefore fails with no memory while
    // others wait, even if its size would fit.
    if (v->waiters.empty())
      if (uint32_t at = vplTake(v, size)) {
        *data = memory::fromConsole(at);
        return 0;
      }
    if (!wait) return sce::kErrorNoMemory;
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    // serveVpl reads the size from the thread, since it runs in the call of whichever thread frees
    // memory.
    c.me->vplSize = size;
    int r = block(c.lk, c.me, WaitType::Vpl, vplid, &v->waiters, deadline, callbacks);
    writeRemaining(c.me, timeout, deadline);
    // Zero comes from serveVpl, which has already taken the block for this thread.
    if (r == 0) {
      *data = memory::fromConsole(c.me->allocResult);
      return 0;
    }
    if (r != kRetry) return r;
    // The lock was released while the callbacks ran, and one of them may have deleted the pool, so
    // the old pointer cannot be trusted.
    if (!(v = find<Vpl>(vplid, Kind::Vpl))) return sce::kErrorWaitDelete;
  }
}

// ---- Fixed-size pools ---------------------------------------------------------------------------

uint32_t fplTake(Fpl* f) {
  // The lowest free block goes first. Returning 0 for a full pool is unambiguous, because a
  // region's base is never 0.
  auto it = std::find(f->used.begin(), f->used.end(), false);
  if (it == f->used.end()) return 0;
  *it = true;
  // With a stride of 12, block 3 starts 36 bytes into the region.
  uint32_t at = f->region.base + static_cast<uint32_t>(it - f->used.begin()) * f->stride;
  asan::unpoison(memory::fromConsole(at), f->blockSize);
  return at;
}

// Follows the same loop as allocateVpl, but needs no size on the waiting thread, since all blocks
// are alike.
int allocateFpl(SceUID fplid, void** data, SceUInt* timeout, bool wait, bool callbacks) {
  Call c;
  Fpl* f = find<Fpl>(fplid, Kind::Fpl);
  if (!f) return sce::kErrorUnknownFplId;
  if (!memory::validRange(data, sizeof *data)) return sce::kErrorIllegalAddress;
  int64_t deadline;
  if (!deadlineFor(c.me, timeout, &deadline)) return sce::kErrorIllegalAddress;
  for (;;) {
    if (f->waiters.empty())
      if (uint32_t at = fplTake(f)) {
        *data = memory::fromConsole(at);
        return 0;
      }
    if (!wait) return sce::kErrorNoMemory;
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    int r = block(c.lk, c.me, WaitType::Fpl, fplid, &f->waiters, deadline, callbacks);
    writeRemaining(c.me, timeout, deadline);
    if (r == 0) {
      *data = memory::fromConsole(c.me->allocResult);
      return 0;
    }
    if (r != kRetry) return r;
    // Looked up again because a callback may have deleted the pool during the wait.
    if (!(f = find<Fpl>(fplid, Kind::Fpl))) return sce::kErrorWaitDelete;
  }
}

}  // namespace

SceUID sceKernelCreateVpl(const char* name, int partition, SceUInt attr, SceSize size, void*) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  if (!validPartition(partition)) return sce::kErrorIllegalPartition;
  if (size == 0 || size > memory::kUserSize) return sce::kErrorIllegalMemSize;
  uint32_t regionSize = roundUp(size, kVplUnit);
  auto v = std::make_unique<Vpl>();
  // On failure the half-built pool is dropped here and has no region to free.
  if (!takeRegion(partition, regionSize, &v->region)) return sce::kErrorNoMemory;
  v->arena = Arena(v->region.base, regionSize);
  v->poolSize = size;
  return addObject(std::move(v), Kind::Vpl, name, attr)->id;
}

int sceKernelDeleteVpl(SceUID vplid) {
  Call c;
  Vpl* v = find<Vpl>(vplid, Kind::Vpl);
  if (!v) return sce::kErrorUnknownVplId;
  // Wakes the waiters with the delete error first, then destroys the pool, whose region returns to
  // its partition.
  removeObject(v, sce::kErrorWaitDelete);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelAllocateVpl(SceUID vplid, SceSize size, void** data, SceUInt* timeout) {
  return allocateVpl(vplid, size, data, timeout, true, false);
}
int sceKernelAllocateVplCB(SceUID vplid, SceSize size, void** data, SceUInt* timeout) {
  return allocateVpl(vplid, size, data, timeout, true, true);
}
int sceKernelTryAllocateVpl(SceUID vplid, SceSize size, void** data) {
  return allocateVpl(vplid, size, data, nullptr, false, false);
}

int sceKernelFreeVpl(SceUID vplid, void* data) {
  Call c;
  Vpl* v = find<Vpl>(vplid, Kind::Vpl);
  if (!v) return sce::kErrorUnknownVplId;
  uint32_t at = memory::toConsole(data);
  // The test against the header size keeps the subtraction from wrapping below zero. The arena's
  // refusal is reported as an illegal block.
  if (!memory::inMap(data, 1) || at < kVplHeader || !v->arena.free(at - kVplHeader)) return sce::kErrorIllegalMemBlock;
  // Waiters are served before the yield, so that a better thread made ready here runs at once.
  serveVpl(v);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelReferVplStatus(SceUID vplid, SceKernelVplInfo* info) {
  Call c;
  Vpl* v = find<Vpl>(vplid, Kind::Vpl);
  if (!v) return sce::kErrorUnknownVplId;
  // Only the size field is checked at first, because it must be read to learn how much of the
  // structure the caller has.
  if (!memory::validRange(info, sizeof(SceSize))) return sce::kErrorIllegalAddress;
  SceSize size = std::min<SceSize>(info->size, sizeof(SceKernelVplInfo));
  if (size < sizeof(SceSize) || !memory::validRange(info, size)) return sce::kErrorIllegalAddress;
  SceKernelVplInfo out{};
  out.size = size;
  std::strncpy(out.name, v->name.c_str(), sizeof out.name - 1);
  out.attr = v->attr;
  out.poolSize = static_cast<int>(v->poolSize);
  // Capped at the size asked for: an empty pool of 1001 bytes would otherwise report the arena's
  // rounded size.
  out.freeSize = static_cast<int>(std::min(v->arena.totalFree(), v->poolSize));
  out.numWaitThreads = static_cast<int>(v->waiters.size());
  // Copies no more than the caller's stated size, so a shorter structure gets only the leading
  // fields.
  std::memcpy(info, &out, size);
  return 0;
}

SceUID sceKernelCreateFpl(const char* name, int partition, SceUInt attr, SceSize blockSize, SceSize numBlocks,
                          void*) {
  Call c;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  if (!validPartition(partition)) return sce::kErrorIllegalPartition;
  if (blockSize == 0 || numBlocks == 0 || blockSize > memory::kUserSize) return sce::kErrorIllegalMemSize;
  // Blocks follow each other on 4-byte boundaries; a sanitizer build puts each on an 8-byte one
  // (ASan's granule) with a red zone behind it.
  uint32_t stride = roundUp(uint64_t{blockSize} + asan::kRedZone, asan::kActive ? 8 : 4);
  // Multiplied in 64 bits: a stride of 65536 times 65536 blocks would be 0 in 32 bits and pass.
  // The 32-bit product below relies on this check.
  if (uint64_t{stride} * numBlocks > memory::kUserSize) return sce::kErrorIllegalMemSize;
  auto f = std::make_unique<Fpl>();
  if (!takeRegion(partition, stride * numBlocks, &f->region)) return sce::kErrorNoMemory;
  f->blockSize = blockSize;
  f->stride = stride;
  f->numBlocks = numBlocks;
  f->used.assign(numBlocks, false);
  return addObject(std::move(f), Kind::Fpl, name, attr)->id;
}

int sceKernelDeleteFpl(SceUID fplid) {
  Call c;
  Fpl* f = find<Fpl>(fplid, Kind::Fpl);
  if (!f) return sce::kErrorUnknownFplId;
  removeObject(f, sce::kErrorWaitDelete);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelAllocateFpl(SceUID fplid, void** data, SceUInt* timeout) {
  return allocateFpl(fplid, data, timeout, true, false);
}
int sceKernelAllocateFplCB(SceUID fplid, void** data, SceUInt* timeout) {
  return allocateFpl(fplid, data, timeout, true, true);
}
int sceKernelTryAllocateFpl(SceUID fplid, void** data) { return allocateFpl(fplid, data, nullptr, false, false); }

int sceKernelFreeFpl(SceUID fplid, void* data) {
  Call c;
  Fpl* f = find<Fpl>(fplid, Kind::Fpl);
  if (!f) return sce::kErrorUnknownFplId;
  uint32_t at = memory::toConsole(data);
  // An address below the region would wrap the unsigned offset that follows.
  if (!memory::inMap(data, 1) || at < f->region.base) return sce::kErrorIllegalMemBlock;
  uint32_t offset = at - f->region.base;
  uint32_t index = offset / f->stride;
  // With a stride of 12, offset 30 gives index 2 with remainder 6 and is refused, as it is not a
  // block's start. The index is checked before used is read, and a block already free is refused
  // too.
  if (offset % f->stride != 0 || index >= f->numBlocks || !f->used[index]) return sce::kErrorIllegalMemBlock;
  std::vector<Thread*> waiters = f->waiters;
  if (!waiters.empty()) {
    // The block keeps its used flag and stays readable, so no other thread can take it before the
    // waiter runs.
    waiters.front()->allocResult = at;  // the block passes straight to the first waiter
    wake(waiters.front(), 0);
  } else {
    f->used[index] = false;
    // Covers the whole stride; fplTake later opens just the block's own bytes.
    asan::poison(data, f->stride);
  }
  yieldIfBetter(c.lk, c.me);
  return 0;
}

int sceKernelReferFplStatus(SceUID fplid, SceKernelFplInfo* info) {
  Call c;
  Fpl* f = find<Fpl>(fplid, Kind::Fpl);
  if (!f) return sce::kErrorUnknownFplId;
  if (!memory::validRange(info, sizeof(SceSize))) return sce::kErrorIllegalAddress;
  SceSize size = std::min<SceSize>(info->size, sizeof(SceKernelFplInfo));
  if (size < sizeof(SceSize) || !memory::validRange(info, size)) return sce::kErrorIllegalAddress;
  SceKernelFplInfo out{};
  out.size = size;
  std::strncpy(out.name, f->name.c_str(), sizeof out.name - 1);
  out.attr = f->attr;
  out.blockSize = static_cast<int>(f->blockSize);
  out.numBlocks = static_cast<int>(f->numBlocks);
  // A block handed to a waiter that has not run yet already counts as taken.
  out.freeBlocks = static_cast<int>(std::count(f->used.begin(), f->used.end(), false));
  out.numWaitThreads = static_cast<int>(f->waiters.size());
  std::memcpy(info, &out, size);
  return 0;
}
