/*
 * Checks the ring buffer calls through their public functions, with the library started over the
 * fake platform. The tests move the read and write positions with tonxBmgDecBuf and tonxBmgIncBuf,
 * or with real reads and writes, then compare the held and free counts. Others cover alignment,
 * reference counts, callbacks and the end of the slot table.
 */
#include "sound/tonx/tonxbmg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "sound/tonx/tests/tonx_test_support.h"

namespace {

class TonxBmg : public TonxFixture {
 protected:
  // The slot count matters: the free-count and table-full tests below expect exactly 4.
  void SetUp() override { start("tonx-bmg-nslot=4"); }
};

TEST_F(TonxBmg, WriteWrapsAroundTheRingEnd) {
  std::vector<uint8_t> memory(100, 0);
  const int id = tonxBmgCreate(memory.data(), 100, nullptr);
  ASSERT_GE(id, 0);
  // Move to write offset 90 with 10 bytes held.
  uint8_t scratch[100];
  EXPECT_EQ(tonxBmgIncBuf(id, 90), 90);
  EXPECT_EQ(tonxBmgDecBuf(id, 80), 80);
  EXPECT_EQ(tonxBmgGetLeft(id), 10);
  std::vector<uint8_t> data(30);
  std::iota(data.begin(), data.end(), 1);
  EXPECT_EQ(tonxBmgWrite(id, data.data(), 30), 30);
  EXPECT_EQ(memory[90], 1);
  EXPECT_EQ(memory[99], 10);
  EXPECT_EQ(memory[0], 11);
  EXPECT_EQ(memory[19], 30);
  // The 40 bytes held lie at 80 to 99 and 0 to 19. The free 60 at 20 to 79 are one unbroken run,
  // so the linear count is the same.
  EXPECT_EQ(tonxBmgGetFree(id), 60);
  EXPECT_EQ(tonxBmgGetLinearFree(id), 60);
  // Reading crosses the end the same way and gives the bytes back in order.
  EXPECT_EQ(tonxBmgDecBuf(id, 10), 10);
  EXPECT_EQ(tonxBmgRead(id, scratch, 100), 30);
  EXPECT_EQ(std::memcmp(scratch, data.data(), 30), 0);
  EXPECT_EQ(tonxBmgGetLeft(id), 0);
  tonxBmgFree(id);
}

TEST_F(TonxBmg, CountsAreClampedToWhatTheRingHolds) {
  const int id = tonxBmgCreate(nullptr, 64, nullptr);
  ASSERT_GE(id, 0);
  EXPECT_EQ(tonxBmgIncBuf(id, -5), 0);
  // Only 64 of the 100 fit, and the return value tells the caller how far it really moved.
  EXPECT_EQ(tonxBmgIncBuf(id, 100), 64);
  EXPECT_EQ(tonxBmgGetFree(id), 0);
  uint8_t bytes[8] = {};
  EXPECT_EQ(tonxBmgWrite(id, bytes, 8), 0);
  EXPECT_EQ(tonxBmgDecBuf(id, 100), 64);
  EXPECT_EQ(tonxBmgDecBuf(id, 1), 0);
  EXPECT_EQ(tonxBmgRead(id, bytes, 8), 0);
  tonxBmgFree(id);
}

TEST_F(TonxBmg, AlignmentMovesTheStartAndRoundsTheCapacity) {
  alignas(64) static uint8_t memory[8192 + 64];
  const int id = tonxBmgCreate(memory + 0x10, 8192, nullptr);
  ASSERT_EQ(tonxBmgAlignBuf(id, 64, 64), 1);
  EXPECT_EQ(tonxBmgGetBuf(id), memory + 0x40);
  // Moving the start from 0x10 to 0x40 costs 48 bytes; the remaining 8144 round down to 127 * 64 =
  // 8128.
  EXPECT_EQ(tonxBmgGetSize(id), 8128);
  // A ring without room left still answers safely.
  const int tiny = tonxBmgCreate(memory + 1, 8, nullptr);
  // Reaching the next 64-byte boundary takes 63 bytes, more than the 8 given, so the capacity
  // becomes 0.
  tonxBmgAlignBuf(tiny, 64, 0);
  EXPECT_EQ(tonxBmgGetSize(tiny), 0);
  EXPECT_EQ(tonxBmgGetHeadOfs(tiny, 5), tonxBmgGetBuf(tiny));
  EXPECT_EQ(tonxBmgGetLinearLeftAt(tiny, 0), 0);
  tonxBmgFree(id);
  tonxBmgFree(tiny);
}

TEST_F(TonxBmg, ReleaseCallbackGetsTheGivenMemoryOrNull) {
  // Static because a lambda used as a plain function pointer cannot capture; cleared next so a
  // repeated run starts empty.
  static std::vector<std::pair<void*, int>> released;
  released.clear();
  const tonxBmgReleaseCallback note = [](void* memory, int size) { released.emplace_back(memory, size); };
  uint8_t memory[32];
  const int given = tonxBmgCreate(memory, 32, note);
  const int owned = tonxBmgCreate(nullptr, 48, note);
  tonxBmgLock(given);
  EXPECT_EQ(tonxBmgGetRefCount(given), 2);
  // Creation holds one reference and the lock a second, so this first free only drops the count to
  // 1.
  tonxBmgFree(given);
  EXPECT_TRUE(released.empty());
  tonxBmgFree(given);
  tonxBmgFree(owned);
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0], std::make_pair(static_cast<void*>(memory), 32));
  EXPECT_EQ(released[1], std::make_pair(static_cast<void*>(nullptr), 48));
  EXPECT_EQ(tonxBmgGetFreeCount(), 4);
  // The released id is unknown now.
  EXPECT_EQ(tonxBmgGetLeft(given), 0);
  EXPECT_TRUE(log.contains("tonxBmgGetLeft unknown ID"));
}

TEST_F(TonxBmg, LowBufferCallbackFiresAtOrBelowTheThreshold) {
  static std::vector<std::pair<intptr_t, intptr_t>> calls;
  calls.clear();
  const int id = tonxBmgCreate(nullptr, 8192, nullptr);
  std::vector<uint8_t> data(8192);
  tonxBmgWrite(id, data.data(), 8192);
  tonxBmgSetLowBufCallback(id, [](intptr_t user, intptr_t value) { calls.emplace_back(user, value); }, 21, 4096, 7);
  EXPECT_TRUE(calls.empty());  // 8192 held
  tonxBmgDecBuf(id, 4000);
  EXPECT_TRUE(calls.empty());  // 4192 held
  // Leaves exactly 4096, which counts as low. The next call leaves 3096 and fires again, so the
  // callback comes on each removal at or below the threshold, not just once on crossing it.
  tonxBmgDecBuf(id, 96);
  tonxBmgDecBuf(id, 1000);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(intptr_t{21}, intptr_t{7}));
  tonxBmgSetLowBufCallback(id, nullptr, 0, 0, 0);
  tonxBmgDecBuf(id, 1000);
  EXPECT_EQ(calls.size(), 2u);
  tonxBmgFree(id);
}

TEST_F(TonxBmg, FinishedOnlyWhenTerminatedAndDrained) {
  const int id = tonxBmgCreate(nullptr, 16, nullptr);
  uint8_t bytes[4] = {};
  tonxBmgWrite(id, bytes, 4);
  tonxBmgWriteTerm(id);
  EXPECT_EQ(tonxBmgIsFinished(id), 0);
  tonxBmgRead(id, bytes, 4);
  EXPECT_EQ(tonxBmgIsFinished(id), 1);
  tonxBmgFree(id);
}

TEST_F(TonxBmg, TableRunsOutAndTermReleasesEverything) {
  static int releases;
  releases = 0;
  int ids[4];
  for (int& id : ids) id = tonxBmgCreate(nullptr, 8, [](void*, int) { ++releases; });
  EXPECT_EQ(tonxBmgCreate(nullptr, 8, nullptr), -1);
  EXPECT_TRUE(log.contains("empty buffer slot"));
  EXPECT_EQ(ids[0], 3);  // highest id first
  tonxBmgLock(ids[1]);   // a held reference does not keep it past the end
  // Runs the release callback once per ring, four in all, although one ring still has two
  // references.
  tonxSysTerm();
  EXPECT_EQ(releases, 4);
  // TearDown ends the library again because the fixture still counts it as started, so it has to
  // be running by then.
  ASSERT_EQ(tonxSysInit("tonx-bmg-nslot=4"), 1);
}

}  // namespace
