// The console's address map: every allocator hands out console addresses inside the map, the
// uncached mirror shares the memory, and bad pointers and sizes give the console's errors.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/kernel/asan.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace k = platform::kernel;
namespace memory = platform::memory;
namespace asan = platform::asan;

namespace {

uint32_t address(const void* p) { return memory::toConsole(p); }

// Checks that a block lies wholly in the console's map and ends below 0x10000000, so that its host
// pointer fits in 28 bits.
void expectUser(const void* p, size_t size) {
  EXPECT_TRUE(memory::inMap(p, size)) << std::hex << address(p);
  EXPECT_LT(reinterpret_cast<uintptr_t>(p) + size, 0x10000000u);
}

}  // namespace

TEST(Memory, EveryAllocatorHandsOutConsoleAddressesInsideTheMap) {
  k::runConsole([] {
    SceUID block = sceKernelAllocPartitionMemory(sce::kPartitionUser, "low", sce::kBlockLow, 1000, nullptr);
    EXPECT_GT(block, 0);
    void* low = sceKernelGetBlockHeadAddr(block);
    expectUser(low, 1000);
    EXPECT_GE(address(low), memory::kUserBase);
    SceUID highBlock = sceKernelAllocPartitionMemory(sce::kPartitionUser, "high", sce::kBlockHigh, 4096, nullptr);
    void* high = sceKernelGetBlockHeadAddr(highBlock);
    expectUser(high, 4096);
    // The block has to start within the last 1 MiB of main memory.
    EXPECT_GT(address(high), memory::kMainBase + memory::kMainSize - (1u << 20)) << "from the top, under the stacks";
    SceUID kernelBlock = sceKernelAllocPartitionMemory(sce::kPartitionKernel, "k", sce::kBlockLow, 256, nullptr);
    void* inKernel = sceKernelGetBlockHeadAddr(kernelBlock);
    EXPECT_GE(address(inKernel), memory::kKernelBase);
    EXPECT_LT(address(inKernel), memory::kKernelBase + memory::kKernelSize);

    SceUID vpl = sceKernelCreateVpl("vpl", sce::kPartitionUser, 0, 64 * 1024, nullptr);
    void* v = nullptr;
    EXPECT_EQ(sceKernelTryAllocateVpl(vpl, 100, &v), 0);
    expectUser(v, 100);
    std::memset(v, 0xab, 100);

    SceUID fpl = sceKernelCreateFpl("fpl", sce::kPartitionUser, 0, 48, 4, nullptr);
    void* f = nullptr;
    EXPECT_EQ(sceKernelTryAllocateFpl(fpl, &f), 0);
    expectUser(f, 48);

    void* host = memory::allocate(sce::kPartitionUser, 5000, 128, false);
    expectUser(host, 5000);
    EXPECT_EQ(address(host) % 128, 0u);
    memory::release(host);

    void* vram = sceGeEdramGetAddr();
    EXPECT_EQ(address(vram), memory::kVramBase);
    EXPECT_EQ(sceGeEdramGetSize(), 2u << 20);

    void* volatileBase = nullptr;
    int volatileSize = 0;
    EXPECT_EQ(sceKernelVolatileMemTryLock(0, &volatileBase, &volatileSize), 0);
    EXPECT_EQ(address(volatileBase), memory::kVolatileBase);
    EXPECT_EQ(volatileSize, 4 << 20);
    // The lock is not recursive: a second try by the thread that already holds it is refused.
    EXPECT_EQ(sceKernelVolatileMemTryLock(0, &volatileBase, &volatileSize), sce::kErrorVolatileMemInUse);
    EXPECT_EQ(sceKernelVolatileMemUnlock(0), 0);
    return 0;
  });
}

TEST(Memory, UncachedMirrorSharesTheMemory) {
  void* word = memory::allocate(sce::kPartitionUser, 4, 16, false);
  // volatile makes each access go to memory, so the comparison cannot be met by a value the
  // compiler remembered.
  auto* main = static_cast<volatile uint32_t*>(word);
  auto* mirror = static_cast<volatile uint32_t*>(memory::fromConsole(address(word) | memory::kUncachedBit));
  *mirror = 0x12345678;
  EXPECT_EQ(*main, 0x12345678u);
  auto* vram = static_cast<volatile uint8_t*>(sceGeEdramGetAddr());
  // The bit may also be set directly in the host pointer, without the way through a console
  // address taken above.
  auto* vramMirror = reinterpret_cast<volatile uint8_t*>(reinterpret_cast<uintptr_t>(vram) | memory::kUncachedBit);
  vram[7] = 99;
  EXPECT_EQ(vramMirror[7], 99);
  vram[7] = 0;
  memory::release(word);
}

// A console thread's stack lies at console addresses but is not shared with a forked child: the C
// library keeps its thread records at the top of each stack and rewrites them in a child after a
// fork (a host library starting a helper process). Shared, the child's rewrite reaches this
// process (or, forked from a console thread, the child itself crashes).
TEST(Memory, AForkedChildNeitherSharesNorBreaksAConsoleThreadsStack) {
  k::runConsole([] {
    volatile int onStack = 1;
    // Makes sure the variable really lies on a stack inside the console's map; otherwise the check
    // after the fork would prove nothing.
    EXPECT_TRUE(memory::inMap(const_cast<int*>(&onStack), sizeof onStack));
    const pid_t child = fork();
    if (child == 0) {
      onStack = 2;
      // _exit leaves at once, without running the exit handlers and stream flushes that the child
      // inherited from the test process.
      _exit(7);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    // Waiting here ensures the child has made its write before onStack is read, so the 1 below
    // shows that the write stayed in the child.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "child status " << status;
    EXPECT_EQ(onStack, 1);
    return 0;
  });
}

TEST(Memory, PartitionAccounting) {
  k::runConsole([] {
    SceSize before = sceKernelTotalFreeMemSize();
    SceSize biggest = sceKernelMaxFreeMemSize();
    EXPECT_LE(biggest, before);
    EXPECT_GT(biggest, 24u << 20) << "the user partition holds at least the console's memory";
    SceUID b = sceKernelAllocPartitionMemory(sce::kPartitionUser, "b", sce::kBlockLow, 1000, nullptr);
    // 1000 bytes round up to four units of 256, which is 1024.
    EXPECT_EQ(sceKernelTotalFreeMemSize(), before - 1024) << "blocks are whole multiples of 256 bytes";
    EXPECT_EQ(sceKernelFreePartitionMemory(b), 0);
    EXPECT_EQ(sceKernelTotalFreeMemSize(), before);
    EXPECT_EQ(sceKernelFreePartitionMemory(b), sce::kErrorUnknownUid);
    // Takes the largest free block whole, so that a second request of the same size must fail. It
    // is left allocated on purpose: the next run checks that it was returned.
    SceUID all = sceKernelAllocPartitionMemory(sce::kPartitionUser, "all", sce::kBlockLow, biggest, nullptr);
    EXPECT_GT(all, 0);
    EXPECT_EQ(sceKernelAllocPartitionMemory(sce::kPartitionUser, "more", sce::kBlockLow, biggest, nullptr),
              sce::kErrorMemBlockAllocFailed);
    return 0;
  });
  // Blocks of a run are returned when it ends.
  static SceSize freeAfter;
  k::runConsole([] {
    freeAfter = sceKernelMaxFreeMemSize();
    return 0;
  });
  EXPECT_GT(freeAfter, 24u << 20);
}

TEST(Memory, VariablePoolSizesBlocksAndWaits) {
  k::runConsole([] {
    SceUID vpl = sceKernelCreateVpl("vpl", sce::kPartitionUser, 0, 4096, nullptr);
    void* a = nullptr;
    void* b = nullptr;
    EXPECT_EQ(sceKernelTryAllocateVpl(vpl, 2000, &a), 0);
    EXPECT_EQ(sceKernelTryAllocateVpl(vpl, 2000, &b), 0);
    void* c = nullptr;
    EXPECT_EQ(sceKernelTryAllocateVpl(vpl, 2000, &c), sce::kErrorNoMemory);
    SceKernelVplInfo info{};
    info.size = sizeof info;
    EXPECT_EQ(sceKernelReferVplStatus(vpl, &info), 0);
    EXPECT_EQ(info.poolSize, 4096);
    // Two blocks of 2000 leave at most 96 of the 4096 bytes, whatever the pool needs for its own
    // records.
    EXPECT_LT(info.freeSize, 100);

    static SceUID pool;
    static void* block;
    pool = vpl;
    block = a;
    // Frees the first block after 300 microseconds, so that the main thread is already blocked in
    // sceKernelAllocateVpl when the space appears. The statics pass the pool and the block in,
    // because the entry is a plain function pointer and can capture nothing.
    SceKernelThreadEntry freer = [](SceSize, void*) {
      sceKernelDelayThread(300);
      return sceKernelFreeVpl(pool, block);
    };
    SceUID t = sceKernelCreateThread("freer", freer, 50, 0x1000, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    SceUInt timeout = 100000;
    EXPECT_EQ(sceKernelAllocateVpl(vpl, 2000, &c, &timeout), 0) << "served when the other block is freed";
    EXPECT_EQ(c, a);
    // Only the exact start of a block can be freed; an address 8 bytes inside it is refused and
    // the block stays allocated.
    EXPECT_EQ(sceKernelFreeVpl(vpl, reinterpret_cast<char*>(b) + 8), sce::kErrorIllegalMemBlock);
    EXPECT_EQ(sceKernelFreeVpl(vpl, b), 0);
    EXPECT_EQ(sceKernelFreeVpl(vpl, b), sce::kErrorIllegalMemBlock) << "a double free is refused";
    EXPECT_EQ(sceKernelTryAllocateVpl(vpl, 0, &c), sce::kErrorIllegalMemSize);
    // 5000 bytes can never fit in a pool of 4096, so the size itself is refused. The request for
    // 2000 above failed with kErrorNoMemory instead, because it could succeed later.
    EXPECT_EQ(sceKernelTryAllocateVpl(vpl, 5000, &c), sce::kErrorIllegalMemSize);
    return 0;
  });
}

TEST(Memory, FixedPoolBlocks) {
  k::runConsole([] {
    SceUID fpl = sceKernelCreateFpl("fpl", sce::kPartitionUser, 0, 30, 2, nullptr);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    EXPECT_EQ(sceKernelTryAllocateFpl(fpl, &a), 0);
    EXPECT_EQ(sceKernelTryAllocateFpl(fpl, &b), 0);
    // 30 bytes round up to 32. In a sanitizer build 16 more follow each block, which makes the
    // step 48.
    EXPECT_EQ(address(b) - address(a), asan::kActive ? 48u : 32u) << "4-byte steps; 8 and a red zone under ASan";
    EXPECT_EQ(sceKernelTryAllocateFpl(fpl, &c), sce::kErrorNoMemory);
    EXPECT_EQ(sceKernelFreeFpl(fpl, reinterpret_cast<char*>(a) + 4), sce::kErrorIllegalMemBlock);
    EXPECT_EQ(sceKernelFreeFpl(fpl, a), 0);
    EXPECT_EQ(sceKernelFreeFpl(fpl, a), sce::kErrorIllegalMemBlock);
    EXPECT_EQ(sceKernelTryAllocateFpl(fpl, &c), 0);
    // With both blocks handed out and one returned, the freed block is the only one left to give.
    EXPECT_EQ(c, a);
    return 0;
  });
}

// A sanitizer build poisons console memory that no allocator has handed out: each allocator's block
// is readable from its allocation to its release, and the byte after it is not.
TEST(Memory, SanitizerBuildPoisonsWhatIsNotHandedOut) {
  if (!asan::kActive) GTEST_SKIP() << "only a sanitizer build (COLLECTION_SANITIZE) poisons console memory";
  // This holds only while nothing is allocated 1 MiB above the user base, so the check comes
  // before the run makes its blocks.
  EXPECT_TRUE(asan::poisoned(memory::fromConsole(memory::kUserBase + 0x100000), 1)) << "never allocated";
  EXPECT_FALSE(asan::poisoned(sceGeEdramGetAddr(), memory::kVramSize)) << "graphics memory stays open";
  k::runConsole([] {
    SceUID vpl = sceKernelCreateVpl("vpl", sce::kPartitionUser, 0, 4096, nullptr);
    SceUID fpl = sceKernelCreateFpl("fpl", sce::kPartitionUser, 0, 32, 4, nullptr);
    SceUID block = sceKernelAllocPartitionMemory(sce::kPartitionUser, "b", sce::kBlockLow, 512, nullptr);
    void *v = nullptr, *f = nullptr, *host = memory::allocate(sce::kPartitionUser, 100, 64, false);
    sceKernelTryAllocateVpl(vpl, 24, &v);
    sceKernelTryAllocateFpl(fpl, &f);
    // One row for each allocator. free holds the matching release call, since each allocator takes
    // its block back in a different way.
    struct Case {
      const char* what;
      void* p;
      size_t size;
      std::function<void()> free;
    } cases[] = {
        {"partition block", sceKernelGetBlockHeadAddr(block), 512, [block] { sceKernelFreePartitionMemory(block); }},
        {"variable pool", v, 24, [vpl, v] { sceKernelFreeVpl(vpl, v); }},
        {"fixed pool", f, 32, [fpl, f] { sceKernelFreeFpl(fpl, f); }},
        {"host block", host, 100, [host] { memory::release(host); }},
    };
    for (const Case& c : cases) {
      auto* bytes = static_cast<uint8_t*>(c.p);
      EXPECT_FALSE(asan::poisoned(bytes, c.size)) << c.what;
      // The poison starts right at the requested size, even at 100 bytes, which is no multiple of
      // 8: ASan can mark the first 4 bytes of an 8-byte unit as open and the rest as closed.
      EXPECT_TRUE(asan::poisoned(bytes + c.size, 1)) << c.what;
      c.free();
      EXPECT_TRUE(asan::poisoned(bytes, 1)) << c.what << " freed";
    }
    // The pools are deleted only after the loop has given back their blocks.
    sceKernelDeleteVpl(vpl);
    sceKernelDeleteFpl(fpl);
    return 0;
  });
}

// ASan sees inside console memory: a read one byte past a block dies, whichever allocator gave it.
TEST(MemoryDeathTest, ReadingOneBytePastABlockDies) {
  if (!asan::kActive) GTEST_SKIP() << "only a sanitizer build (COLLECTION_SANITIZE) checks console memory";
  // In this style the child process starts the test program anew and runs this test up to the
  // fatal statement, instead of going on from a bare fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto* host = static_cast<volatile uint8_t*>(memory::allocate(sce::kPartitionUser, 128, 64, false));
  ASSERT_NE(host, nullptr);
  // The last byte of the block must still be writable; only the next one is out of bounds.
  host[127] = 1;
  // host points to volatile data, so the read is carried out although its value is thrown away.
  EXPECT_DEATH((void)host[128], "use-after-poison");
  memory::release(const_cast<uint8_t*>(host));
}

// Calls that take a pointer or a size refuse bad ones with the console's error.
TEST(Memory, BadPointersAndSizesGiveErrors) {
  k::runConsole([] {
    void* const wild = reinterpret_cast<void*>(uintptr_t{0x00001234});        // the low page
    void* const unmapped = reinterpret_cast<void*>(uintptr_t{0x0e000000});    // console range, nothing there
    // Only the last 4 bytes of main memory follow this address: the start is valid, but a status
    // structure or a frame buffer placed here would run over the end.
    void* const pastEnd = memory::fromConsole(memory::kMainBase + memory::kMainSize - 4);
    SceUID sema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
    SceUID flag = sceKernelCreateEventFlag("f", 0, 0, nullptr);
    SceUID vpl = sceKernelCreateVpl("v", sce::kPartitionUser, 0, 1024, nullptr);
    // The calls run while the array is being filled, in the order of the rows, and the loop below
    // only compares. The semaphore has a count of 0, so its wait must refuse the bad time-out
    // pointer before it blocks. A wild pointer given to sceKernelFreeVpl yields the block error
    // and not the address error.
    struct Case {
      const char* what;
      int result;
      int expected;
    } cases[] = {
        {"sema name", sceKernelCreateSema(static_cast<const char*>(wild), 0, 0, 1, nullptr), sce::kErrorIllegalAddress},
        {"sema status", sceKernelReferSemaStatus(sema, static_cast<SceKernelSemaInfo*>(unmapped)),
         sce::kErrorIllegalAddress},
        {"sema status past end", sceKernelReferSemaStatus(sema, static_cast<SceKernelSemaInfo*>(pastEnd)),
         sce::kErrorIllegalAddress},
        {"time-out", sceKernelWaitSema(sema, 1, static_cast<SceUInt*>(wild)), sce::kErrorIllegalAddress},
        {"event bits", sceKernelPollEventFlag(flag, 1, 0, static_cast<SceUInt*>(unmapped)), sce::kErrorIllegalAddress},
        {"vpl out", sceKernelTryAllocateVpl(vpl, 16, static_cast<void**>(wild)), sce::kErrorIllegalAddress},
        {"vpl free", sceKernelFreeVpl(vpl, unmapped), sce::kErrorIllegalMemBlock},
        {"thread entry", sceKernelCreateThread("t", reinterpret_cast<SceKernelThreadEntry>(wild), 30, 0x1000, 0, nullptr),
         sce::kErrorIllegalEntry},
        {"stack size", sceKernelCreateThread("t", [](SceSize, void*) { return 0; }, 30, 16, 0, nullptr),
         sce::kErrorIllegalStackSize},
        {"priority", sceKernelCreateThread("t", [](SceSize, void*) { return 0; }, 200, 0x1000, 0, nullptr),
         sce::kErrorIllegalPriority},
        {"partition", sceKernelAllocPartitionMemory(9, "p", 0, 256, nullptr), sce::kErrorIllegalPartition},
        {"block size", sceKernelAllocPartitionMemory(2, "p", 0, 0x7fffffff, nullptr), sce::kErrorMemBlockAllocFailed},
        {"frame buffer", sceDisplaySetFrameBuf(unmapped, 512, sce::kPixel8888, 0), sce::kErrorInvalidPointer},
        {"frame buffer end", sceDisplaySetFrameBuf(pastEnd, 512, sce::kPixel8888, 0), sce::kErrorInvalidPointer},
        {"frame stride", sceDisplaySetFrameBuf(sceGeEdramGetAddr(), 100, sce::kPixel8888, 0), sce::kErrorInvalidSize},
        {"pixel format", sceDisplaySetFrameBuf(sceGeEdramGetAddr(), 512, 7, 0), sce::kErrorInvalidFormat},
        {"frame out", sceDisplayGetFrameBuf(static_cast<void**>(wild), nullptr, nullptr, 0), sce::kErrorInvalidPointer},
        {"clock", sceKernelGetSystemTime(static_cast<SceKernelSysClock*>(unmapped)), sce::kErrorIllegalAddress},
        {"unknown thread", sceKernelWakeupThread(0x7ffffff1), sce::kErrorUnknownThreadId},
        {"self terminate", sceKernelTerminateThread(sceKernelGetThreadId()), sce::kErrorIllegalThreadId},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // Host memory of host code (its heap) is accepted.
    auto* info = new SceKernelSemaInfo{};
    // The caller states the size of the structure before asking for the status.
    info->size = sizeof *info;
    EXPECT_EQ(sceKernelReferSemaStatus(sema, info), 0);
    delete info;
    return 0;
  });
}
