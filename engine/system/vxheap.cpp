// The engine heap's set-up over the platform pool, the allocation policy that the global
// allocation operators follow, usage records and the plain allocation calls.
#include "engine/system/vxheap.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"

namespace vx::heap {

const EngineSizes vlibEngineSizes{};

constinit Allocator mainHeap;
constinit Allocator smallPool;
constinit Allocator vramArea;

namespace {

constexpr std::uint32_t kPoolCut = 256 * 1024;

// 0 not started, 1 starting, 2 started (the regions are set), 3 no pool could be made.
std::atomic<int> gState{0};
std::mutex gInitLock;
thread_local bool gInInit = false;
void* gWorkBuffer = nullptr;
std::uint32_t gPoolPeak = 0;

int CreateVpl(std::uint32_t size) {
  return sceKernelCreateVpl("vx::heap", 2, 0, size, nullptr);
}

void* TakeMainRegion(std::uint32_t size) { return PoolAlloc(size); }

// Clears all graphics memory, through its uncached mirror, before the spare part is handed out.
void ClearGraphicsMemory() {
  auto cached = reinterpret_cast<std::uintptr_t>(sceGeEdramGetAddr());
  auto uncached = (cached & 0x1fffffffu) | 0x40000000u;
  std::memset(reinterpret_cast<void*>(uncached), 0, sceGeEdramGetSize());
}

// The heap starts before the program's static constructors run (right after the console memory
// map is in place), so static objects and test frameworks allocate from it too. What the C++
// runtime and the platform allocate before that, or while the pool is being made, comes from a
// start-up area in the program's image; those few blocks are never given back (a free of an
// address outside the allocators is ignored).
bool Started() { return gState.load(std::memory_order_acquire) == 2; }

alignas(64) std::uint8_t gStartupArea[1 << 20];
std::atomic<std::size_t> gStartupUsed{0};

void* StartupAlloc(std::size_t size) {
  std::size_t rounded = (size + 63) & ~std::size_t{63};
  std::size_t at = gStartupUsed.fetch_add(rounded);
  if (rounded > sizeof gStartupArea || at > sizeof gStartupArea - rounded) return nullptr;
  return gStartupArea + at;
}

bool InStartupArea(const void* address) {
  auto* p = static_cast<const std::uint8_t*>(address);
  return p >= gStartupArea && p < gStartupArea + sizeof gStartupArea;
}

__attribute__((constructor(110))) void StartAtLoad() { Init(); }

}  // namespace

std::int64_t PoolSize(std::uint32_t maxFree) {
  const EngineSizes& s = vlibEngineSizes;
  std::int64_t wanted = std::int64_t{s.heapWanted} + s.smallPoolSize + 2 * s.packageWorkBuffer;
  if (maxFree < wanted + 1024 + s.systemReserve) {
    // Less free memory than the system must keep leaves nothing for the pool.
    return maxFree > s.systemReserve ? std::int64_t{maxFree} - s.systemReserve : 0;
  }
  return wanted + 1024;
}

int CreatePool(std::int64_t size, PoolCreator create, std::uint32_t* sizeOut) {
  *sizeOut = 0;
  while (size > 0) {
    int id = create(static_cast<std::uint32_t>(size));
    if (id >= 0) {
      *sizeOut = static_cast<std::uint32_t>(size);
      return id;
    }
    if (size <= kPoolCut) break;
    size -= kPoolCut;
  }
  return -1;
}

void* TakeRegion(std::int64_t first, RegionTaker take, std::uint32_t* sizeOut) {
  *sizeOut = 0;
  for (std::int64_t size = first; size > 0; size -= 16) {
    if (void* region = take(static_cast<std::uint32_t>(size))) {
      *sizeOut = static_cast<std::uint32_t>(size);
      return region;
    }
  }
  return nullptr;
}

void Init() {
  std::lock_guard<std::mutex> guard(gInitLock);
  if (gState.load() == 2) return;
  platform::memory::ensureMapped();
  gState.store(1);
  gInInit = true;
  ClearGraphicsMemory();
  const EngineSizes& s = vlibEngineSizes;
  std::uint32_t maxFree = static_cast<std::uint32_t>(sceKernelMaxFreeMemSize());
  std::uint32_t size = 0;
  int pool = CreatePool(PoolSize(maxFree), CreateVpl, &size);
  vlibModuleConfig.heapPoolId = pool;
  if (pool < 0) {
    platform::logf("vx::heap: no memory pool can be made (%u bytes free)", maxFree);
    gInInit = false;
    gState.store(3);
    return;
  }
  gWorkBuffer = PoolAlloc(2 * s.packageWorkBuffer);
  void* small = PoolAlloc(s.smallPoolSize);
  std::uint32_t mainSize = 0;
  void* main = TakeRegion(std::int64_t{size} - 2 * s.packageWorkBuffer - s.smallPoolSize - 1024,
                          TakeMainRegion, &mainSize);
  smallPool.SetRegion(small, small ? s.smallPoolSize : 0);
  mainHeap.SetRegion(main, mainSize);
  vramArea.SetRegion(static_cast<std::uint8_t*>(sceGeEdramGetAddr()) + kVramAreaOffset,
                     kVramAreaSize, false);
  gInInit = false;
  gState.store(2, std::memory_order_release);
}

void Term() {
  std::lock_guard<std::mutex> guard(gInitLock);
  if (gState.load() != 2) return;
  gState.store(0);
  // The host's own work allocates from the C heap, but what other code made through the global
  // operators (static objects, a test's own objects) may live on after the engine ends. So the pool
  // goes back to the system only when nothing is left in it; otherwise it stays until the process
  // ends.
  const bool empty = mainHeap.bytesInUse == 0 && smallPool.bytesInUse == 0;
  mainHeap.SetRegion(nullptr, 0);
  smallPool.SetRegion(nullptr, 0);
  vramArea.SetRegion(nullptr, 0);
  if (empty) sceKernelDeleteVpl(vlibModuleConfig.heapPoolId);
  vlibModuleConfig.heapPoolId = -1;
  gWorkBuffer = nullptr;
}

bool IsInitialised() { return gState.load() == 2; }

void* PoolAlloc(std::uint32_t size) {
  void* block = nullptr;
  if (sceKernelTryAllocateVpl(vlibModuleConfig.heapPoolId, size, &block) < 0) return nullptr;
  SceKernelVplInfo info{};
  info.size = sizeof(info);
  if (sceKernelReferVplStatus(vlibModuleConfig.heapPoolId, &info) >= 0) {
    std::uint32_t used = static_cast<std::uint32_t>(info.poolSize - info.freeSize);
    if (used > gPoolPeak) gPoolPeak = used;
  }
  return block;
}

std::uint32_t PoolPeak() { return gPoolPeak; }
void* PackageWorkBuffer() { return gWorkBuffer; }

void* New(std::size_t size) {
  if (size == 0 || size > 0xffffffffu) return nullptr;
  if (!Started() || gInInit) return StartupAlloc(size);
  auto n = static_cast<std::uint32_t>(size);
  if (n <= vlibEngineSizes.smallBlockLimit) {
    if (void* p = smallPool.Alloc(n)) return p;
  }
  return mainHeap.Alloc(n);
}

void Delete(void* address) {
  if (!address || mainHeap.Free(address) || smallPool.Free(address)) return;
  // The start-up area is never given back, and the rest of the console map holds no block of the
  // C heap (a block of a heap since reset, or of no allocator at all, is ignored).
  if (InStartupArea(address) || platform::memory::inMap(address, 1)) return;
  std::free(address);
}

void* AllocTexture(std::uint32_t size) {
  if (size >= 512 && vlibModuleConfig.vramPlacement) {
    if (void* p = vramArea.Alloc(size)) return p;
  }
  return New(size);
}

void FreeAny(void* address) {
  if (vramArea.Free(address)) return;
  if (mainHeap.Free(address)) return;
  smallPool.Free(address);
}

void SetVramEnabled(int flag) { vlibModuleConfig.vramPlacement = static_cast<std::uint8_t>(flag); }

bool IsVram(const void* address) { return vramArea.InRegion(address); }

bool IsHeapBlock(const void* address) {
  return mainHeap.Contains(address) || smallPool.Contains(address);
}

bool Query(const void* address, const char** file, int* line) {
  if (file) *file = nullptr;
  if (line) *line = 0;
  return vramArea.Contains(address) || mainHeap.Contains(address) || smallPool.Contains(address);
}

const Allocator& GetMainStats(std::uint32_t* inUse, std::uint32_t* freeBytes) {
  if (inUse) *inUse = mainHeap.bytesInUse;
  if (freeBytes) *freeBytes = mainHeap.bytesFree;
  return mainHeap;
}

void GetAllocSource(const char** file, int* line, const void** tag) {
  if (file) *file = "";
  if (line) *line = 0;
  if (tag) *tag = nullptr;
}

void UsageRecord::Clear() { *this = UsageRecord{}; }

void UsageRecord::Set(std::uintptr_t s, std::uint32_t n) {
  start = s;
  size = n;
  freeBytes = n;
  flag = 1;
}

void UsageRecord::Name(const char* text, std::uint32_t unitSize, const char* kindName) {
  name = text;
  debugId = vlibDebugRegister(text, unitSize, kindName);
}

std::uint32_t UsageRecord::Add(std::uint32_t bytes, std::uint32_t cost) {
  std::uint32_t old = freeBytes;
  inUse += bytes;
  freeBytes -= cost;
  ++count;
  return old;
}

void UsageRecord::Remove(std::uint32_t bytes, std::uint32_t cost) {
  inUse -= bytes;
  freeBytes += cost;
  --count;
}

}  // namespace vx::heap

void* vlibAlloc(std::size_t size) { return vx::heap::New(size); }
void vlibFree(void* address) { vx::heap::Delete(address); }
void vlibHeapEnableVram(int on) { vx::heap::SetVramEnabled(on); }

// The engine's global allocation operators: every engine object lives in the engine heap, at a
// console address, while host work (platform/kernel/host_heap.h) allocates from the C heap, so an
// exhausted or reset engine heap cannot fail the window, the sound or the kernel. A throwing
// request that cannot be served throws; only the nothrow forms give null (0 bytes too, as the
// engine's own vlibAlloc does). Delete finds the owner of a block by its address.
// A fuzzing build keeps the sanitizer's allocator, so that the fuzzer's own allocations do not
// exhaust the engine heap and every allocation is checked.
#ifndef COLLECTION_FUZZ
namespace {

void* Allocate(std::size_t size) {
  return platform::hostHeap() ? std::malloc(size) : vx::heap::New(size);
}

// Names the request and the heap that could not serve it, for the report of an uncaught one.
class HeapExhausted : public std::bad_alloc {
 public:
  explicit HeapExhausted(std::size_t bytes) {
    std::snprintf(text_, sizeof text_, "%s cannot allocate %zu bytes",
                  platform::hostHeap() ? "the C heap" : "the engine heap", bytes);
  }
  const char* what() const noexcept override { return text_; }

 private:
  char text_[64];
};

void* AllocateOrThrow(std::size_t size) {
  if (size == 0) size = 1;  // a unique address, as the language asks
  if (void* p = Allocate(size)) return p;
  throw HeapExhausted(size);
}

void* AllocateOrNull(std::size_t size) noexcept { return size == 0 ? nullptr : Allocate(size); }

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* address) noexcept { vx::heap::Delete(address); }
void operator delete[](void* address) noexcept { vx::heap::Delete(address); }
void operator delete(void* address, std::size_t) noexcept { vx::heap::Delete(address); }
void operator delete[](void* address, std::size_t) noexcept { vx::heap::Delete(address); }
void operator delete(void* address, const std::nothrow_t&) noexcept { vx::heap::Delete(address); }
void operator delete[](void* address, const std::nothrow_t&) noexcept {
  vx::heap::Delete(address);
}
#endif
