// The engine heap: one platform pool cut into a package work buffer and three first-fit
// allocators (main heap, small-block pool, spare VRAM), the global allocation policy over them,
// fixed-size block allocators, usage records and the volatile scratch buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vx::heap {

constexpr std::uint32_t kMagicFree = 0xdeedfeed;
constexpr std::uint32_t kMagicUsed = 0xdeadbeef;
constexpr std::uint32_t kHeaderSize = 64;   // one data-cache line in front of every payload
constexpr std::uint32_t kSplitSlack = 192;  // a fitting block this much larger is split

// Header in front of every payload (payloads start on 64-byte boundaries).
struct BlockHeader {
  std::uint32_t magic;
  BlockHeader* next;  // address order
  BlockHeader* prev;
  std::uint32_t payloadSize;
  std::uint32_t requested;  // 0 when free
  std::uint32_t word5;
  const char* sourceFile;
  std::int32_t sourceLine;
  std::uint32_t word9;
  std::uint8_t flag;
};
static_assert(sizeof(BlockHeader) <= kHeaderSize);

// A free payload starts with its links in the doubly linked free list.
struct FreeLink {
  FreeLink* next;
  FreeLink* prev;
};

// First-fit allocator over one region. The record is usable (empty) from program load, so the
// global allocation operators may reach it before any constructor has run. With poisonFree, a
// sanitizer build keeps the headers and all that is not handed out poisoned, so a read past a
// payload is reported (graphics memory is left open: the graphics engine reads it as it likes).
class Allocator {
 public:
  constexpr Allocator() = default;
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  void SetRegion(void* start, std::uint32_t size, bool poisonFree = true);
  void* Alloc(std::uint32_t size);
  int Free(void* address);
  bool Contains(const void* address) const;
  bool InRegion(const void* address) const;

  std::uint8_t* regionStart = nullptr;
  std::uint32_t regionSize = 0;
  std::uint32_t reserved0 = 0;
  std::uint32_t bytesInUse = 0;
  std::uint32_t bytesFree = 0;
  std::int32_t liveCount = 0;
  std::uint32_t reserved1 = 0;
  std::uint32_t reserved2 = 0;
  std::uint8_t initialised = 0;
  BlockHeader* firstHeader = nullptr;
  FreeLink* freeHead = nullptr;

 private:
  void Unlink(FreeLink* link);
  void Push(FreeLink* link);
  bool poisonFree_ = true;
  // Any host thread may allocate (the global operators serve them all), so the lock is a host
  // lock; no platform call is made while it is held.
  mutable std::mutex lock_;
};

// The 3D package's frame memory. On the console each of its two frame buffers is 384 KB. The
// package keeps its frame's records there (draw items, queues, render states), in whole 16-byte
// units of their size here, where a pointer takes 8 bytes instead of 4: its draw item, the record
// a crowded frame holds most of, takes 4 units on the console (13 four-byte words) and 6 on this
// host (the package checks the host figure against its own record). The buffer grows by that
// ratio, so a frame the console could hold fits here too.
constexpr std::uint32_t kConsolePackageWorkBuffer = 0x60000;  // bytes per frame buffer
constexpr std::uint32_t kPackageRecordUnitsConsole = 4;       // 16-byte units of a draw item
constexpr std::uint32_t kPackageRecordUnitsHost = 6;

// Engine size settings of the module (the link-time table several units read).
struct EngineSizes {
  std::uint32_t heapWanted = 0x00f00000;
  std::uint32_t smallPoolSize = 0x00200000;
  std::uint32_t systemReserve = 0x00080000;
  std::uint32_t smallBlockLimit = 0x8000;
  std::uint32_t shortStringSlots = 500;
  std::uint32_t longStringEntries = 400;
  // bytes per frame buffer of the 3D package, allocated twice over
  std::uint32_t packageWorkBuffer = kConsolePackageWorkBuffer / kPackageRecordUnitsConsole * kPackageRecordUnitsHost;
  std::uint32_t fileHandles = 500;
  std::uint32_t fileInfoEntries = 2000;
  std::uint32_t displayListSize = 131072;
  std::uint32_t pictures = 300;
  std::uint32_t gimPictures = 150;
  std::uint32_t modelData = 200;
  std::uint32_t sceneObjects = 230;
};
extern const EngineSizes vlibEngineSizes;

// The three allocators.
extern Allocator mainHeap;
extern Allocator smallPool;
extern Allocator vramArea;

// Spare graphics memory behind two 32-bit frame buffers and the 16-bit depth buffer.
constexpr std::uint32_t kVramAreaOffset = 0x154000;
constexpr std::uint32_t kVramAreaSize = 704512;

// Sizing of the platform pool: how many bytes to ask for, given the free memory. 0 when nothing
// is left beyond what the system keeps.
std::int64_t PoolSize(std::uint32_t maxFree);
// Creates the pool with the first size that the creator accepts, cutting 256 KB per failure.
// Returns the pool id (negative when no size worked) and the size in sizeOut.
using PoolCreator = int (*)(std::uint32_t size);
int CreatePool(std::int64_t size, PoolCreator create, std::uint32_t* sizeOut);
// Main heap region: the largest size from `first` down in 16-byte steps that `alloc` grants.
using RegionTaker = void* (*)(std::uint32_t size);
void* TakeRegion(std::int64_t first, RegionTaker take, std::uint32_t* sizeOut);

void Init();
void Term();
bool IsInitialised();
void* PoolAlloc(std::uint32_t size);
std::uint32_t PoolPeak();
void* PackageWorkBuffer();

// Allocation policy. New serves the engine heap only (null for 0 bytes or when it is full);
// Delete takes back any block of the global operators, the C heap's included, by its address.
void* New(std::size_t size);
void Delete(void* address);
void* AllocTexture(std::uint32_t size);
void FreeAny(void* address);
void SetVramEnabled(int flag);
bool IsVram(const void* address);
bool IsHeapBlock(const void* address);
bool Query(const void* address, const char** file, int* line);
const Allocator& GetMainStats(std::uint32_t* inUse, std::uint32_t* freeBytes);
void GetAllocSource(const char** file, int* line, const void** tag);

// Usage record (nine words).
struct UsageRecord {
  std::uintptr_t start = 0;
  std::uint32_t size = 0;
  std::uint32_t word = 0;
  std::uint32_t inUse = 0;
  std::uint32_t freeBytes = 0;
  std::int32_t count = 0;
  std::int32_t debugId = 0;
  const char* name = nullptr;
  std::uint32_t flag = 0;

  void Clear();
  void Set(std::uintptr_t start, std::uint32_t size);
  void Name(const char* name, std::uint32_t unitSize, const char* kindName);
  std::uint32_t Add(std::uint32_t bytes, std::uint32_t cost);
  void Remove(std::uint32_t bytes, std::uint32_t cost);
};

// Fixed-size object allocator: one heap block of objects, then overflow objects from the heap.
class BlockAllocator {
 public:
  static constexpr int kRegistrySize = 64;
  static constexpr std::uint32_t kOverflowHead = 16;

  void Init();
  void Create(const char* name, std::uint32_t count, std::uint32_t size, std::uint32_t alignment);
  void* Alloc();
  void* AllocSized(std::uint32_t size);
  void Free(void* object);
  void Release();
  void Destroy() { Release(); }
  static void DumpAll();
  static BlockAllocator* RegistryEntry(int index);

  std::uint8_t* objects = nullptr;
  std::uint32_t objectBytes = 0;
  std::uint32_t stride = 0;
  std::uint32_t bytesInUse = 0;
  std::uint32_t bytesFree = 0;
  std::int32_t liveCount = 0;
  std::int32_t debugId = 0;
  const char* name = nullptr;
  std::uint8_t initialised = 0;
  std::uint8_t registered = 0;
  void* block = nullptr;
  void* freeHead = nullptr;

 private:
  void* Overflow(std::uint32_t size);
};

}  // namespace vx::heap

// The engine's plain allocation calls (array new and delete).
void* vlibAlloc(std::size_t size);
void vlibFree(void* address);
// Lets large textures be placed in spare VRAM (1) or keeps them in main memory (0).
void vlibHeapEnableVram(int on);

// Scratch buffer in the platform's volatile memory, with a fallback when that is taken or full.
struct vlibVolatileBuffer {
  void* address = nullptr;
  std::uint32_t size = 0;
  void* heapBlock = nullptr;

  static void Acquire(vlibVolatileBuffer* record, std::uint32_t size, void* fallback);
  static void Release(vlibVolatileBuffer* record);
  static std::uint32_t Available();
};
