#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/system/vxheap.h"
#include "platform/kernel/asan.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"

#ifdef PLATFORM_ASAN
// The sanitizer runtime's count of what its allocator has handed out (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace vx::heap;

namespace {

// A copy of the allocator's bookkeeping, which a sanitizer build keeps poisoned.
template <typename T>
T Peek(const T* p) {
  platform::asan::Unpoisoned open(p, sizeof(T));
  T copy;
  std::memcpy(&copy, p, sizeof copy);
  return copy;
}

// An allocator over a buffer of its own.
struct Region {
  alignas(64) std::uint8_t bytes[64 * 1024];
  Allocator allocator;
  Region() { allocator.SetRegion(bytes, sizeof bytes); }
  std::uint32_t FreeBlocks() const {
    std::uint32_t n = 0;
    for (FreeLink* l = allocator.freeHead; l; l = Peek(l).next) ++n;
    return n;
  }
};

BlockHeader* HeaderAddress(void* payload) {
  return reinterpret_cast<BlockHeader*>(static_cast<std::uint8_t*>(payload) - kHeaderSize);
}

BlockHeader Header(void* payload) { return Peek(HeaderAddress(payload)); }

}  // namespace

TEST(Allocator, FirstBlockIsAlignedAndAccounted) {
  auto region = std::make_unique<Region>();
  const Allocator& a = region->allocator;
  auto first = reinterpret_cast<std::uintptr_t>(a.freeHead);
  EXPECT_EQ(first % 64, 0u);
  EXPECT_EQ(first, (reinterpret_cast<std::uintptr_t>(region->bytes) + 127) & ~std::uintptr_t{63});
  EXPECT_EQ(a.bytesFree, reinterpret_cast<std::uintptr_t>(region->bytes) + sizeof region->bytes - first);
  EXPECT_EQ(Peek(a.firstHeader).magic, kMagicFree);
  EXPECT_EQ(Peek(a.firstHeader).sourceLine, -1);
}

TEST(Allocator, SplitsOnlyWhen192BytesOrMoreAreLeft) {
  auto region = std::make_unique<Region>();
  Allocator& a = region->allocator;
  // Carve a free block of exactly 1024 bytes between two used blocks.
  void* left = a.Alloc(100);
  void* middle = a.Alloc(1024);
  void* right = a.Alloc(100);
  ASSERT_TRUE(left && middle && right);
  ASSERT_EQ(a.Free(middle), 1);
  ASSERT_EQ(Header(middle).payloadSize, 1024u);

  struct Case {
    std::uint32_t request;
    bool split;
  } cases[] = {{833, false}, {832, true}, {1, true}, {1024, false}};
  for (const Case& c : cases) {
    std::uint32_t freeBefore = a.bytesFree;
    void* p = a.Alloc(c.request);
    ASSERT_EQ(p, middle) << c.request;  // the most recently freed block is at the head
    if (c.split) {
      std::uint32_t used = (c.request + 63) & ~63u;
      EXPECT_EQ(Header(p).payloadSize, used) << c.request;
      auto* rest = reinterpret_cast<std::uint8_t*>(p) + used + kHeaderSize;
      EXPECT_EQ(reinterpret_cast<std::uint8_t*>(a.freeHead), rest) << "remainder is the head";
      EXPECT_EQ(Header(rest).payloadSize, 1024 - used - kHeaderSize);
      EXPECT_EQ(a.bytesFree, freeBefore - used - kHeaderSize);
    } else {
      EXPECT_EQ(Header(p).payloadSize, 1024u) << c.request;
      EXPECT_EQ(a.bytesFree, freeBefore - 1024);
    }
    ASSERT_EQ(a.Free(p), 1);
    EXPECT_EQ(Header(middle).payloadSize, 1024u) << "split remainder merges back";
  }
}

TEST(Allocator, FreeingTheMiddleOfThreeMergesAllThree) {
  auto region = std::make_unique<Region>();
  Allocator& a = region->allocator;
  std::uint32_t initialFree = a.bytesFree;
  void* p1 = a.Alloc(200);
  void* p2 = a.Alloc(300);
  void* p3 = a.Alloc(400);
  void* guard = a.Alloc(64);  // keeps the tail apart
  ASSERT_TRUE(p1 && p2 && p3 && guard);
  a.Free(p1);
  a.Free(p3);
  EXPECT_EQ(region->FreeBlocks(), 3u);
  a.Free(p2);
  EXPECT_EQ(region->FreeBlocks(), 2u);
  EXPECT_EQ(reinterpret_cast<void*>(a.freeHead), p1);
  EXPECT_EQ(Header(p1).payloadSize, 256u + 320u + 448u + 2 * kHeaderSize);
  EXPECT_EQ(Header(p1).next, HeaderAddress(guard));
  EXPECT_EQ(Header(guard).prev, HeaderAddress(p1));
  a.Free(guard);
  EXPECT_EQ(region->FreeBlocks(), 1u);
  EXPECT_EQ(a.bytesFree, initialFree);
  EXPECT_EQ(a.bytesInUse, 0u);
  EXPECT_EQ(a.liveCount, 0);
}

TEST(Allocator, IgnoresForeignAndDoubleFrees) {
  auto region = std::make_unique<Region>();
  Allocator& a = region->allocator;
  void* p = a.Alloc(128);
  int local = 0;
  EXPECT_EQ(a.Free(&local), 0);
  EXPECT_EQ(a.Free(static_cast<std::uint8_t*>(p) + 8), 0);
  EXPECT_EQ(a.Free(region->bytes), 0) << "header would lie before the region";
  EXPECT_TRUE(a.Contains(p));
  EXPECT_EQ(a.Free(p), 1);
  std::uint32_t freeAfter = a.bytesFree;
  EXPECT_EQ(a.Free(p), 0);
  EXPECT_EQ(a.bytesFree, freeAfter);
  EXPECT_FALSE(a.Contains(p));
}

TEST(Allocator, FirstFitAndExhaustion) {
  auto region = std::make_unique<Region>();
  Allocator& a = region->allocator;
  EXPECT_EQ(a.Alloc(0), nullptr);
  EXPECT_EQ(a.Alloc(sizeof region->bytes), nullptr);
  std::vector<void*> blocks;
  while (void* p = a.Alloc(1000)) blocks.push_back(p);
  EXPECT_GT(blocks.size(), 50u);
  for (void* p : blocks) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
  EXPECT_EQ(a.liveCount, static_cast<int>(blocks.size()));
  EXPECT_EQ(a.bytesInUse, 1000u * blocks.size());
  for (void* p : blocks) a.Free(p);
  EXPECT_EQ(a.liveCount, 0);
}

TEST(HeapSizing, PoolSizeNeverGoesNegative) {
  const EngineSizes& s = vlibEngineSizes;
  std::int64_t wanted = std::int64_t{s.heapWanted} + s.smallPoolSize + 2 * s.packageWorkBuffer;
  EXPECT_EQ(PoolSize(64u << 20), wanted + 1024);
  EXPECT_EQ(PoolSize(10u << 20), (10 << 20) - 0x80000);
  EXPECT_EQ(PoolSize(0x80000), 0);
  EXPECT_EQ(PoolSize(100 * 1024), 0);
  EXPECT_EQ(PoolSize(0), 0);
}

namespace {
std::vector<std::uint32_t> gTried;
std::uint32_t gAccept = 0;
int FakeCreate(std::uint32_t size) {
  gTried.push_back(size);
  return size <= gAccept ? 7 : -1;
}
void* FakeTake(std::uint32_t size) {
  gTried.push_back(size);
  static std::uint8_t region[1];
  return size <= gAccept ? region : nullptr;
}
}  // namespace

TEST(HeapSizing, PoolCreationCutsByQuarterMegabytesAndStops) {
  std::uint32_t size = 0;
  gTried.clear();
  gAccept = 1u << 20;
  EXPECT_EQ(CreatePool(std::int64_t{1} << 21, FakeCreate, &size), 7);
  EXPECT_EQ(size, 1u << 20);
  EXPECT_EQ(gTried, (std::vector<std::uint32_t>{2 << 20, (2 << 20) - 0x40000, (2 << 20) - 0x80000,
                                                (2 << 20) - 0xC0000, 1 << 20}));
  gTried.clear();
  gAccept = 0;
  EXPECT_LT(CreatePool(600 * 1024, FakeCreate, &size), 0);
  EXPECT_EQ(gTried, (std::vector<std::uint32_t>{600 * 1024, 344 * 1024, 88 * 1024}));
  EXPECT_EQ(size, 0u);
  gTried.clear();
  EXPECT_LT(CreatePool(0, FakeCreate, &size), 0);
  EXPECT_LT(CreatePool(-5000, FakeCreate, &size), 0);
  EXPECT_TRUE(gTried.empty()) << "nothing is tried without a positive size";
}

TEST(HeapSizing, MainRegionShrinksBy16AndEndsAtZero) {
  std::uint32_t size = 0;
  gTried.clear();
  gAccept = 1000;
  EXPECT_NE(TakeRegion(1040, FakeTake, &size), nullptr);
  EXPECT_EQ(size, 992u);
  EXPECT_EQ(gTried, (std::vector<std::uint32_t>{1040, 1024, 1008, 992}));
  gTried.clear();
  gAccept = 0;
  EXPECT_EQ(TakeRegion(100, FakeTake, &size), nullptr);
  EXPECT_EQ(gTried.size(), 7u);
  gTried.clear();
  EXPECT_EQ(TakeRegion(-3 * 1024 * 1024, FakeTake, &size), nullptr);
  EXPECT_TRUE(gTried.empty());
}

TEST(HeapPolicy, SmallRequestsFromThePoolLargeFromTheMainHeap) {
  EXPECT_EQ(::operator new(0, std::nothrow), nullptr);
  EXPECT_EQ(vlibAlloc(0), nullptr);
  ASSERT_TRUE(IsInitialised()) << "the heap starts on first use";
  // A throwing request of 0 bytes still gets an address of its own.
  void* none = ::operator new(0);
  void* noneToo = ::operator new[](0);
  EXPECT_TRUE(IsHeapBlock(none));
  EXPECT_TRUE(IsHeapBlock(noneToo));
  EXPECT_NE(none, noneToo);
  ::operator delete(none);
  ::operator delete[](noneToo);
  void* small = ::operator new(32768);
  void* large = ::operator new(32769);
  EXPECT_TRUE(smallPool.Contains(small));
  EXPECT_TRUE(mainHeap.Contains(large));
  EXPECT_TRUE(IsHeapBlock(small));
  EXPECT_TRUE(IsHeapBlock(large));
  // Console addresses: every engine block fits in 32 bits.
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(small), 0x10000000u);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(large), 0x10000000u);
  // Console memory that is no block (inside a block, the start of the user partition): ignored.
  Delete(static_cast<std::uint8_t*>(large) + 64);
  Delete(platform::memory::fromConsole(platform::memory::kUserBase));
  EXPECT_TRUE(IsHeapBlock(large));
  ::operator delete(small);
  ::operator delete(large);
  EXPECT_FALSE(IsHeapBlock(small));
  EXPECT_FALSE(IsHeapBlock(large));
  ::operator delete(nullptr);
}

TEST(HeapPolicy, TexturesTryVramFrom512Bytes) {
  void* below = AllocTexture(511);
  void* at = AllocTexture(512);
  EXPECT_FALSE(IsVram(below));
  EXPECT_TRUE(IsVram(at));
  SetVramEnabled(0);
  void* off = AllocTexture(4096);
  EXPECT_FALSE(IsVram(off));
  SetVramEnabled(1);
  FreeAny(below);
  FreeAny(at);
  FreeAny(off);
  EXPECT_FALSE(Query(below, nullptr, nullptr));
  EXPECT_FALSE(Query(at, nullptr, nullptr));
}

TEST(BlockAllocator, ChainThenOverflowObjectsAllZeroed) {
  BlockAllocator b;
  b.Init();
  b.Create("test objects", 3, 20, 16);
  EXPECT_EQ(b.stride, 32u);
  EXPECT_EQ(b.bytesFree, 3u * 32);
  std::vector<void*> objects;
  for (int i = 0; i < 5; ++i) {
    auto* p = static_cast<std::uint8_t*>(b.Alloc());
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 32; ++k) ASSERT_EQ(p[k], 0) << i;
    std::memset(p, 0xAB, 32);
    objects.push_back(p);
  }
  auto inChain = [&](void* p) {
    return p >= static_cast<void*>(b.objects) && p < static_cast<void*>(b.objects + b.objectBytes);
  };
  EXPECT_TRUE(inChain(objects[0]) && inChain(objects[2]));
  EXPECT_FALSE(inChain(objects[3]) || inChain(objects[4]));
  EXPECT_EQ(b.liveCount, 5);
  void* sized = b.AllocSized(100);
  EXPECT_FALSE(inChain(sized));
  EXPECT_EQ(b.bytesInUse, 5u * 32 + 100);
  std::uint32_t mainLive = mainHeap.liveCount + smallPool.liveCount;
  b.Free(objects[4]);
  b.Free(sized);
  EXPECT_EQ(mainHeap.liveCount + smallPool.liveCount, mainLive - 2) << "overflow goes back";
  for (int i = 0; i < 4; ++i) b.Free(objects[i]);
  EXPECT_EQ(b.liveCount, 0);
  EXPECT_EQ(b.bytesInUse, 0u);
  // A freed chain object is handed out again, zeroed.
  auto* again = static_cast<std::uint8_t*>(b.Alloc());
  EXPECT_TRUE(inChain(again));
  EXPECT_EQ(again[5], 0);
  b.Free(again);
  bool registered = false;
  for (int i = 0; i < BlockAllocator::kRegistrySize; ++i)
    registered |= BlockAllocator::RegistryEntry(i) == &b;
  EXPECT_TRUE(registered);
  b.Release();
  for (int i = 0; i < BlockAllocator::kRegistrySize; ++i)
    EXPECT_NE(BlockAllocator::RegistryEntry(i), &b);
}

TEST(VolatileBuffer, HandsOutTheLockedAreaThenFallsBack) {
  struct Seen {
    std::uint32_t before = 0, afterTwo = 0, afterRelease = 0;
    bool firstFromArea = false, secondAbove = false, bigFromHeap = false, fallbackUsed = false;
    bool relockable = false;
  } seen;
  int result = platform::kernel::runConsole([&seen] {
    vlibVolatileBuffer a, b, big, small;
    vlibVolatileBuffer::Acquire(&a, 100, nullptr);
    seen.before = vlibVolatileBuffer::Available();
    seen.firstFromArea = a.heapBlock == nullptr && a.size == 128 && !IsHeapBlock(a.address);
    vlibVolatileBuffer::Acquire(&b, 4096, nullptr);
    seen.secondAbove = b.address == static_cast<std::uint8_t*>(a.address) + 128;
    seen.afterTwo = vlibVolatileBuffer::Available();
    vlibVolatileBuffer::Acquire(&big, seen.afterTwo + 64, nullptr);
    seen.bigFromHeap = big.heapBlock != nullptr && IsHeapBlock(big.address);
    static std::uint8_t fallback[1 << 16];
    vlibVolatileBuffer::Acquire(&small, seen.afterTwo + 64, fallback);
    seen.fallbackUsed = small.address == fallback;
    vlibVolatileBuffer::Release(&small);
    vlibVolatileBuffer::Release(&big);
    vlibVolatileBuffer::Release(&b);
    vlibVolatileBuffer::Release(&a);
    seen.afterRelease = vlibVolatileBuffer::Available();
    void* base = nullptr;
    int size = 0;
    seen.relockable = sceKernelVolatileMemTryLock(0, &base, &size) >= 0;
    if (seen.relockable) sceKernelVolatileMemUnlock(0);
    return 0;
  });
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(seen.firstFromArea);
  EXPECT_TRUE(seen.secondAbove);
  EXPECT_EQ(seen.before - seen.afterTwo, 4096u);
  EXPECT_TRUE(seen.bigFromHeap);
  EXPECT_TRUE(seen.fallbackUsed);
  EXPECT_EQ(seen.afterRelease, 0u) << "unlocked after the last release";
  EXPECT_TRUE(seen.relockable);
}

// A sanitizer build keeps all of the engine heap poisoned but the payloads handed out: the byte
// after a block (inside its 64-byte line, or the next header when it fills the line) and a freed
// block are unreadable. (The read that dies is shown in platform/kernel/tests/memory_test.cpp: a
// death test must not fork a program whose allocations live in console memory, which the child
// would share.)
TEST(HeapPolicy, SanitizerBuildPoisonsAllButThePayloads) {
  if (!platform::asan::kActive) GTEST_SKIP() << "only a sanitizer build (COLLECTION_SANITIZE) poisons console memory";
  for (std::uint32_t size : {100u, 128u, 40000u}) {
    auto* block = static_cast<std::uint8_t*>(vlibAlloc(size));
    ASSERT_TRUE(IsHeapBlock(block)) << size;
    EXPECT_FALSE(platform::asan::poisoned(block, size)) << size;
    EXPECT_TRUE(platform::asan::poisoned(block + size, 1)) << size;
    EXPECT_TRUE(platform::asan::poisoned(block - 1, 1)) << size << ": the header";
    vlibFree(block);
    EXPECT_TRUE(platform::asan::poisoned(block, 1)) << size << " freed";
  }
}

namespace {

// Takes every block the engine heap can give (main heap and small-block pool), as a game that ran
// out of memory has, and gives them back at the end.
class FullEngineHeap {
 public:
  FullEngineHeap() {
    blocks_.reserve(kMaxBlocks);
    for (std::size_t size = std::size_t{1} << 20; size > 0; size /= 2) {
      while (blocks_.size() < kMaxBlocks) {
        void* p = New(size);
        if (!p) break;
        blocks_.push_back(p);
      }
    }
  }
  ~FullEngineHeap() {
    for (void* p : blocks_) Delete(p);
  }
  FullEngineHeap(const FullEngineHeap&) = delete;
  FullEngineHeap& operator=(const FullEngineHeap&) = delete;
  // True when not even one byte is left.
  static bool Full() {
    void* probe = New(1);
    Delete(probe);
    return probe == nullptr;
  }

 private:
  static constexpr std::size_t kMaxBlocks = 1 << 16;
  std::vector<void*> blocks_;
};

// Bytes the C heap has handed out (a sanitizer build's allocator keeps its own count).
std::size_t CHeapBytes() {
#ifdef PLATFORM_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// A marker no allocation returns.
int gRegion;

// What a host allocation of one frame's pixels got.
struct HostBlock {
  bool made = false;
  bool outsideConsoleMemory = false;
  std::size_t cHeapGrowth = 0;  // bytes
  std::size_t cHeapAfterDelete = 0;  // bytes above the count before the allocation
};

constexpr std::size_t kFrameBytes = 480 * 272 * 4;

// Allocates a frame's pixels in a host scope and deletes them outside it, as the window does with
// the copy its vertical-blank hook makes.
HostBlock HostFrame() {
  HostBlock b;
  const std::size_t before = CHeapBytes();
  std::vector<std::uint8_t>* pixels;
  {
    platform::HostHeapScope host;
    pixels = new std::vector<std::uint8_t>(kFrameBytes, 0x5a);
  }
  b.made = pixels->size() == kFrameBytes && (*pixels)[kFrameBytes - 1] == 0x5a;
  b.outsideConsoleMemory = !platform::memory::inMap(pixels->data(), 1) && !platform::memory::inMap(pixels, 1);
  b.cHeapGrowth = CHeapBytes() - before;
  delete pixels;
  b.cHeapAfterDelete = CHeapBytes() - before;
  return b;
}

}  // namespace

// Host work allocates from the C heap whatever state the engine heap is in; a reset heap (Term)
// is in the state it has before it is set up. The block goes back to the C heap by its address.
TEST(HostHeap, HostWorkAllocatesFromTheCHeapWhateverTheEngineHeapDoes) {
  struct Case {
    const char* state;
    std::function<void()> enter, leave;
    bool up, full;  // what the engine heap is in that state
  };
  std::unique_ptr<FullEngineHeap> full;
  const Case cases[] = {
      {"set up", [] {}, [] {}, true, false},
      {"full", [&full] { full = std::make_unique<FullEngineHeap>(); }, [&full] { full.reset(); }, true, true},
      {"reset", [] { Term(); }, [] { Init(); }, false, false},
  };
  for (const Case& c : cases) {
    c.enter();
    const bool up = IsInitialised();
    const bool engineHeapFull = FullEngineHeap::Full();
    const HostBlock b = HostFrame();
    // The display read-back makes its pixels host memory for any caller (a test's console thread).
    const std::size_t readBack = platform::display::frameRgba({}).size();
    c.leave();
    ASSERT_TRUE(IsInitialised()) << c.state;
    EXPECT_EQ(up, c.up) << c.state;
    EXPECT_EQ(engineHeapFull, c.full) << c.state;
    EXPECT_TRUE(b.made) << c.state;
    EXPECT_TRUE(b.outsideConsoleMemory) << c.state;
    EXPECT_GE(b.cHeapGrowth, kFrameBytes) << c.state;
    EXPECT_LT(b.cHeapAfterDelete, 4096u) << c.state << ": delete gave the pixels back to the C heap";
    EXPECT_EQ(readBack, kFrameBytes) << c.state;
  }
}

// With the engine heap full, a throwing request throws (naming its size and the heap), whatever
// its size, and the nothrow forms give null. Nothing here allocates until the heap is given back.
TEST(HeapPolicy, ExhaustedThrowingNewThrowsAndNothrowGivesNull) {
  constexpr std::size_t kSizes[] = {0, 100, kFrameBytes};
  struct Seen {
    char what[80] = "";
    bool arrayThrew = false;
    void* plainNothrow = &gRegion;
    void* arrayNothrow = &gRegion;
  } seen[std::size(kSizes)];
  bool engineHeapFull;
  {
    FullEngineHeap full;
    engineHeapFull = FullEngineHeap::Full();
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
      try {
        ::operator delete(::operator new(kSizes[i]));
      } catch (const std::bad_alloc& e) {
        std::snprintf(seen[i].what, sizeof seen[i].what, "%s", e.what());
      }
      try {
        delete[] new std::uint8_t[kSizes[i] + 1];
      } catch (const std::bad_alloc&) {
        seen[i].arrayThrew = true;
      }
      seen[i].plainNothrow = ::operator new(kSizes[i], std::nothrow);
      seen[i].arrayNothrow = ::operator new[](kSizes[i], std::nothrow);
    }
  }
  ASSERT_TRUE(engineHeapFull);
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    const std::string what = seen[i].what;
    EXPECT_NE(what.find(std::to_string(kSizes[i] ? kSizes[i] : 1) + " bytes"), std::string::npos)
        << kSizes[i] << ": " << what;
    EXPECT_NE(what.find("engine heap"), std::string::npos) << what;
    EXPECT_TRUE(seen[i].arrayThrew) << kSizes[i];
    EXPECT_EQ(seen[i].plainNothrow, nullptr) << kSizes[i];
    EXPECT_EQ(seen[i].arrayNothrow, nullptr) << kSizes[i];
  }
}

// The path of the window's frame copy: a vertical-blank hook, run by the kernel while the game has
// filled the engine heap, reads back the shown frame and keeps it, and gets every pixel. The
// kernel's own bookkeeping meanwhile (a game thread made, started and ended) does not fail either.
TEST(HostHeap, VblankHookReadsBackAFullFrameWhileTheGameHeapIsFull) {
  static std::vector<std::uint8_t> shot;
  static int hookRuns, hostCopies, threadResult;
  static bool engineHeapFull, threadRan;
  shot.clear();
  hookRuns = hostCopies = 0;
  threadRan = false;
  int result = platform::kernel::runConsole([] {
    constexpr int kStride = 512;
    auto* pixels = static_cast<std::uint8_t*>(platform::memory::fromConsole(platform::memory::kVramBase));
    for (int y = 0; y < 272; ++y)
      for (int x = 0; x < kStride; ++x) {
        std::uint8_t* p = pixels + (y * kStride + x) * 4;
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 0x5a, p[3] = 0;
      }
    sceDisplaySetFrameBuf(pixels, kStride, sce::kPixel8888, sce::kSetBufImmediate);
    platform::kernel::addVblankHook([](int64_t) {
      std::vector<std::uint8_t> rgba = platform::display::frameRgba(platform::display::shownFrame());
      shot.swap(rgba);
      // Host work of its own beside the read-back (the window's presentation task, a file name).
      auto name = std::make_unique<std::string>(300, 'f');
      hostCopies += !platform::memory::inMap(name.get(), 1) && !platform::memory::inMap(shot.data(), 1);
      ++hookRuns;
    });
    FullEngineHeap full;
    engineHeapFull = FullEngineHeap::Full();
    SceUID thread = sceKernelCreateThread("short", +[](SceSize, void*) -> int {
      threadRan = true;
      return sceKernelExitDeleteThread(0);
    }, 16, 0x4000, 0, nullptr);
    threadResult = thread < 0 ? thread : sceKernelStartThread(thread, 0, nullptr);
    for (int i = 0; i < 3; ++i) sceDisplayWaitVblankStart();
    return 0;
  });
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(engineHeapFull);
  EXPECT_EQ(threadResult, 0);
  EXPECT_TRUE(threadRan);
  EXPECT_EQ(hookRuns, 3);
  EXPECT_EQ(hostCopies, 3);
  ASSERT_EQ(shot.size(), kFrameBytes);
  int wrong = 0;
  for (int y = 0; y < 272; ++y)
    for (int x = 0; x < 480; ++x) {
      const std::uint8_t* p = &shot[(y * 480 + x) * 4];
      wrong += p[0] != static_cast<std::uint8_t>(x) || p[1] != static_cast<std::uint8_t>(y) || p[2] != 0x5a ||
               p[3] != 255;
    }
  EXPECT_EQ(wrong, 0);
  std::vector<std::uint8_t>().swap(shot);
}
