// Partition memory of the console's map: blocks of the kernel and user partitions, the volatile
// area's lock, thread stacks and blocks for host services. In a sanitizer build the partitions start
// poisoned (memory_map.cpp), every block is readable from its allocation to its release, and a red
// zone behind each block stays poisoned.
#include <sys/mman.h>

#include <cstring>

#include "platform/kernel/arena.h"
#include "platform/kernel/asan.h"
#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"

namespace platform::kernel {

namespace {

// Hands out address ranges from two arenas, kernel and user, with address 0 standing for failure.
// They serve console blocks kept as kernel objects, thread stacks, pool regions, internal records
// and host-service blocks, the last listed in hostBlocks so that a run's leftovers can be swept.
// The console calls and the host-service functions take the kernel's lock themselves; the helpers
// for stacks, pools and internal records take none and rely on the caller's. The volatile area
// lies outside this scheme: its lock is one flag and a waiter list.
constexpr uint32_t kGranule = 256;  // partition blocks are whole multiples of this
constexpr uint32_t kPage = 4096;

struct Partitions {
  Arena kernel{memory::kKernelBase, memory::kKernelSize};
  Arena user{memory::kUserBase, memory::kUserSize};
  std::map<uint32_t, bool> hostBlocks;  // host-service blocks: start -> allocated during a run
  bool volatileLocked = false;
  std::vector<Thread*> volatileWaiters;
};

// Never destroyed, so memory can still be released while static objects are being torn down.
Partitions& P() {
  static Partitions* p = new Partitions;
  return *p;
}

// Several partition numbers share an arena; 5 and unknown numbers give null, which callers turn
// into an error.
Arena* arenaOf(int partition) {
  switch (partition) {
    case 1: case 3: case 4: return &P().kernel;
    case 2: case 6: return &P().user;
    default: return nullptr;
  }
}

Arena* arenaHolding(uint32_t address) {
  if (P().kernel.contains(address)) return &P().kernel;
  if (P().user.contains(address)) return &P().user;
  return nullptr;
}

// Owns its range: erasing the object from the kernel's table runs the destructor, which frees the
// range. The arena must be set before the object can be destroyed.
struct Block : Object {
  Arena* arena = nullptr;
  uint32_t address = 0;
  ~Block() override { arena->free(address); }
};

// The unit a must be a power of two: 300 with a = 256 gives 555 with the low eight bits cleared,
// 512.
uint32_t roundUp(uint64_t v, uint32_t a) { return static_cast<uint32_t>((v + a - 1) & ~uint64_t{a - 1}); }

// The bytes a block of size bytes takes in its arena: whole units, with room for the red zone.
uint32_t blockLength(uint64_t size, uint32_t unit) { return roundUp(size + asan::kRedZone, unit); }

// Makes the first size bytes of a block at address readable.
uint32_t handOut(uint32_t address, uint32_t size) {
  // Only the size asked for is opened, so the rounding tail stays poisoned too. Address 0 passes
  // through, which lets callers wrap an allocation directly.
  if (address) asan::unpoison(memory::fromConsole(address), size);
  return address;
}

}  // namespace

// Frees the host blocks allocated while a run was active; those made outside a run keep their
// memory for the next one.
void resetRunMemory() {
  for (auto it = P().hostBlocks.begin(); it != P().hostBlocks.end();) {
    if (it->second) {
      arenaHolding(it->first)->free(it->first);
      it = P().hostBlocks.erase(it);
    } else {
      ++it;
    }
  }
}

// A lock the ended run still held would make the next run's first locker wait.
void resetVolatileLock() {
  P().volatileLocked = false;
  P().volatileWaiters.clear();
}

// The block is one guard page followed by the stack: 512 KB takes 528384 bytes, and the address
// returned is 4096 past blockBase. The caller must keep blockBase and blockSize, which freeStack
// needs.
uint32_t allocStack(uint32_t size, uint32_t* blockBase, uint32_t* blockSize) {
  uint32_t total = roundUp(size, kPage) + kPage;
  uint32_t base = P().user.alloc(total, kPage, true);
  if (!base) return 0;
  memory::ensureMapped();
  mprotect(memory::fromConsole(base), kPage, PROT_NONE);  // a stack overflow faults here
  memory::makePrivate(base + kPage, total - kPage);
  *blockBase = base;
  *blockSize = total;
  return handOut(base + kPage, total - kPage);
}

void freeStack(uint32_t blockBase, uint32_t blockSize) {
  memory::makeShared(blockBase + kPage, blockSize - kPage);
  // The guard page must be writable again before the arena can give the range to another owner,
  // who would fault on it.
  mprotect(memory::fromConsole(blockBase), kPage, PROT_READ | PROT_WRITE);
  P().user.free(blockBase);
}

uint32_t partitionAlloc(int partition, uint32_t size) {
  Arena* arena = arenaOf(partition);
  if (!arena) return 0;
  memory::ensureMapped();
  return arena->alloc(roundUp(size, kGranule), kGranule, false);  // poisoned: the pool hands it out
}

void partitionFree(uint32_t address) {
  if (Arena* arena = arenaHolding(address)) arena->free(address);
}

// Cleared here because a reused range still holds its former owner's bytes.
uint32_t allocInternal(uint32_t size) {
  memory::ensureMapped();
  uint32_t at = handOut(P().kernel.alloc(blockLength(size, 64), 64, true), size);
  if (at) std::memset(memory::fromConsole(at), 0, size);
  return at;
}

void freeInternal(uint32_t address) { P().kernel.free(address); }

}  // namespace platform::kernel

using namespace platform::kernel;
namespace memory = platform::memory;
namespace asan = platform::asan;

SceUID sceKernelAllocPartitionMemory(int partition, const char* name, int type, SceSize size, void* addr) {
  Call c;
  Arena* arena = arenaOf(partition);
  if (!arena) return sce::kErrorIllegalPartition;
  if (!memory::validString(name)) return sce::kErrorIllegalAddress;
  if (type < sce::kBlockLow || type > 4) return sce::kErrorIllegalMemBlockType;
  if (size == 0 || size > arena->size()) return sce::kErrorMemBlockAllocFailed;
  memory::ensureMapped();
  uint32_t length = blockLength(size, kGranule);
  uint32_t align = kGranule;
  uint32_t at = 0;
  // For an address placement addr is the wanted address, for types 3 and 4 an alignment; the other
  // types ignore it.
  uint32_t wanted = memory::toConsole(addr);
  if (type == sce::kBlockAddress) {
    // The wanted address is rounded down to a granule, so one ending in 0x123 is tried at 0x100.
    at = arena->allocAt(wanted & ~(kGranule - 1), length) ? (wanted & ~(kGranule - 1)) : 0;
  } else {
    if (type >= 3) {  // aligned placements: addr is the alignment
      // A power of two shares no bit with its predecessor; 0x300 and 0x2ff share 0x200, so 0x300
      // is refused.
      if (wanted == 0 || (wanted & (wanted - 1)) != 0) return sce::kErrorIllegalArgument;
      align = wanted > kGranule ? wanted : kGranule;
    }
    at = arena->alloc(length, align, type == sce::kBlockHigh || type == 4);
  }
  if (!at) return sce::kErrorMemBlockAllocFailed;
  handOut(at, size);
  auto block = std::make_unique<Block>();
  block->arena = arena;
  block->address = at;
  return addObject(std::move(block), Kind::Block, name, 0)->id;
}

int sceKernelFreePartitionMemory(SceUID blockid) {
  Call c;
  Block* block = find<Block>(blockid, Kind::Block);
  if (!block) return sce::kErrorUnknownUid;
  removeObject(block, 0);
  return 0;
}

void* sceKernelGetBlockHeadAddr(SceUID blockid) {
  Call c;
  Block* block = find<Block>(blockid, Kind::Block);
  return block ? memory::fromConsole(block->address) : nullptr;
}

SceSize sceKernelMaxFreeMemSize() {
  Call c;
  uint32_t largest = P().user.maxFree();  // the largest block that fits, with its red zone
  // Host services allocate in 16-byte steps, so the largest gap need not be a whole number of
  // granules. Without a red zone, a gap of 1000 bytes reports 768.
  return largest < asan::kRedZone ? 0 : (largest - asan::kRedZone) & ~(kGranule - 1);
}

SceSize sceKernelTotalFreeMemSize() {
  Call c;
  return P().user.totalFree();
}

namespace {

int volatileLock(int unknown, void** ptr, int* size, bool wait) {
  Call c;
  if (unknown != 0) return sce::kErrorIllegalArgument;
  if ((ptr && !memory::validRange(ptr, sizeof *ptr)) || (size && !memory::validRange(size, sizeof *size)))
    return sce::kErrorIllegalAddress;
  // Tested again after each wake: unlocking only clears the flag, and another thread may take the
  // lock before the woken one runs.
  while (P().volatileLocked) {
    if (!wait) return sce::kErrorVolatileMemInUse;
    if (!mayWait(c.me)) return sce::kErrorCanNotWait;
    int r = block(c.lk, c.me, WaitType::Volatile, 0, &P().volatileWaiters, -1, false);
    if (r < 0) return r;
  }
  memory::ensureMapped();
  P().volatileLocked = true;
  if (ptr) *ptr = memory::fromConsole(memory::kVolatileBase);
  if (size) *size = static_cast<int>(memory::kVolatileSize);
  return 0;
}

}  // namespace

int sceKernelVolatileMemLock(int unknown, void** ptr, int* size) { return volatileLock(unknown, ptr, size, true); }
int sceKernelVolatileMemTryLock(int unknown, void** ptr, int* size) {
  return volatileLock(unknown, ptr, size, false);
}

int sceKernelVolatileMemUnlock(int unknown) {
  Call c;
  if (unknown != 0 || !P().volatileLocked) return sce::kErrorIllegalArgument;
  P().volatileLocked = false;
  // Only the first waiter is woken, as just one can take the lock; wake also removes it from the
  // list.
  if (!P().volatileWaiters.empty()) wake(P().volatileWaiters.front(), 0);
  yieldIfBetter(c.lk, c.me);
  return 0;
}

namespace platform::memory {

void* allocate(int partition, size_t size, size_t alignment, bool high) {
  Lock lk(K().mtx);
  Arena* arena = arenaOf(partition);
  if (!arena || size == 0 || size > arena->size() || alignment > kMainSize || (alignment & (alignment - 1)))
    return nullptr;
  ensureMapped();
  // An alignment of 0 passes the power-of-two test and becomes 16 here.
  uint32_t align = alignment > 16 ? static_cast<uint32_t>(alignment) : 16;
  uint32_t at = handOut(arena->alloc(blockLength(size, 16), align, high), static_cast<uint32_t>(size));
  if (!at) return nullptr;
  // The flag stored decides whether resetRunMemory sweeps this block at the end of the run.
  P().hostBlocks[at] = K().runActive;
  return fromConsole(at);
}

void release(void* p) {
  if (!p) return;
  Lock lk(K().mtx);
  uint32_t at = toConsole(p);
  // Erasing the entry doubles as the ownership test: an address not listed, such as one already
  // released, is ignored.
  if (!inMap(p, 1) || !P().hostBlocks.erase(at)) return;
  arenaHolding(at)->free(at);
}

}  // namespace platform::memory
