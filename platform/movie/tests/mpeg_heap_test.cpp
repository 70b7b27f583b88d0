// The MPEG library's tables across runs in one process, with the game's heap as the engine makes
// it: what game code allocates on a console thread comes from console memory that is reset when
// the run ends (here a test arena, scribbled over at each run's end). A movie left set up by one
// run must not have put anything there that a later run frees or reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/kernel/host_heap.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/movie/mpeg.h"
#include "tools/movie/movie_writer.h"

namespace {

constexpr size_t kArenaBytes = 16u << 20;
alignas(64) uint8_t arena[kArenaBytes];
size_t arenaUsed = 0;  // bytes
int arenaBlocks = 0;   // blocks handed out in the game's scope since the counter was read

bool InArena(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return b >= arena && b < arena + kArenaBytes;
}

void* Allocate(size_t size) {
  if (platform::kernel::onConsoleThread() && !platform::hostHeap()) {
    const size_t at = (arenaUsed + 15) & ~size_t(15);
    if (at + size <= kArenaBytes) {
      arenaUsed = at + size;
      ++arenaBlocks;
      return arena + at;
    }
  }
  return std::malloc(size ? size : 1);
}

void Free(void* p) {
  if (p && !InArena(p)) std::free(p);
}

// The run's end as the engine heap sees it: every block gone, the memory used again.
void EndOfRun() {
  std::memset(arena, 0xA5, arenaUsed);
  arenaUsed = 0;
}

int feedNothing(void*, int, void*) { return 0; }

}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

namespace {

// Each run sets up a movie (ring, handle, both streams, an ES buffer, packs put) and ends with it
// still set up, as a console whose game quits mid-movie. The calls take nothing from the game's
// heap, and the next run starts on the tables of the last without touching the reset memory.
TEST(MpegHeap, TablesLiveOutsideTheGamesHeapAcrossRuns) {
  static const std::vector<uint8_t> file = tools::movie::writeTestMovie(tools::movie::MovieOptions{.sound = true});
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    int taken = -1;
    const int result = platform::kernel::runConsole([&taken] {
      constexpr int kPackets = 64;
      const int ringBytes = sceMpegRingbufferQueryMemSize(kPackets);
      const int mpegBytes = sceMpegQueryMemSize(0);
      auto* memory = static_cast<uint8_t*>(
          platform::memory::allocate(sce::kPartitionUser, size_t(ringBytes) + mpegBytes, 64, false));
      static SceMpegRingbuffer ring;
      static SceMpeg mpeg;
      arenaBlocks = 0;
      int failed = 0;
      failed |= sceMpegInit();
      failed |= sceMpegRingbufferConstruct(&ring, kPackets, memory, ringBytes, feedNothing, nullptr);
      failed |= sceMpegCreate(&mpeg, memory + ringBytes, mpegBytes, &ring, 512, 0, 0);
      int offset = 0;
      failed |= sceMpegQueryStreamOffset(&mpeg, const_cast<uint8_t*>(file.data()), &offset);
      const bool streams = sceMpegRegistStream(&mpeg, sce::kMpegStreamAvc, 0) != nullptr &&
                           sceMpegRegistStream(&mpeg, sce::kMpegStreamAudio, 0) != nullptr &&
                           sceMpegMallocAvcEsBuf(&mpeg) != nullptr;
      sceMpegRingbufferPut(&ring, 8, 8);
      taken = arenaBlocks;
      return failed == 0 && streams ? 0 : 1;
    });
    EndOfRun();
    EXPECT_EQ(result, 0) << "the movie was set up";
    EXPECT_EQ(taken, 0) << "blocks the movie calls took from the game's heap";
  }
}

}  // namespace
