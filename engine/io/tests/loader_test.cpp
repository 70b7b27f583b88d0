// Loading through the loader thread: archives and packed files written by the tools, request
// slots, records, handles and reference counts.
#include <cstring>
#include <random>

#include "engine/io/tests/io_fixture.h"
#include "tools/archive_writer.h"
#include "tools/packed_writer.h"

namespace iotest {

std::vector<std::string> gOpens;
std::vector<SceSize> gReads;
std::function<void()> gDuringRead;

Bytes textBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"tile ", "lantern ", "river ", "stone ", "ember ", "\n"};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 6];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

namespace {

using LoaderTest = IoFixture;

std::vector<tools::ArchiveFile> files(int n) {
  std::vector<tools::ArchiveFile> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({"e" + std::to_string(1000 + i) + ".dat", textBytes(size_t(50 + 31 * i), uint32_t(i)), i % 2 == 0});
  }
  return out;
}

TEST_F(LoaderTest, ArchivesRoundTripThroughTheLoader) {
  for (int n : {0, 1, 63, 64, 65}) {
    auto entries = files(n);
    write(disc / "data" / ("set" + std::to_string(n) + ".arc"), tools::writeArchive(entries, true));
    run([&] {
      vlibDataHandle h = vlibDataLoad(("disc0:/data/set" + std::to_string(n) + ".arc").c_str(), 0);
      ASSERT_NE(h, 0u);
      ASSERT_EQ(settle(h), 0) << n;
      vlibDataRecord* r = vlibDataRecordOf(h);
      EXPECT_EQ(r->entryCount, n + 1);
      EXPECT_EQ(r->unpacked == r->inlineEntries, n + 1 <= 64) << n;
      for (auto& e : entries) {
        vlibDataHandle entry = vlibDataFind(e.name.c_str(), h);
        ASSERT_EQ(entry & 0xFFFF, h);
        EXPECT_EQ(bytesOf(entry), e.data) << e.name;
        EXPECT_STREQ(vlibDataGetName(entry), e.name.c_str());
      }
      EXPECT_EQ(vlibDataFind("absent.dat", h), 0u);
      EXPECT_EQ(vlibDataFind("absent.dat", 0), 0u);
    });
  }
}

TEST_F(LoaderTest, ACompressedEntryIsUnpackedOnce) {
  write(disc / "one.arc", tools::writeArchive({{"a.bin", textBytes(5000, 1), true}}));
  run([&] {
    vlibDataHandle h = vlibDataLoad("disc0:/one.arc", 0);
    ASSERT_EQ(settle(h), 0);
    vlibDataHandle e = vlibDataFind("a.bin", 0);
    EXPECT_TRUE(vlibArchiveIsCompressed(vlibDataRecordOf(h), int32_t(e >> 16)));
    void* first = vlibDataGetPointer(e, nullptr);
    void* second = vlibDataGetPointer(e, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(vlibDataRelease(e), 1);
    EXPECT_EQ(vlibDataRelease(e), 0) << "the copy is freed with the entry's last reference";
  });
}

TEST_F(LoaderTest, EntriesThatOverrunTheirSizeFailAlone) {
  Bytes raw = tools::compressedEntry(textBytes(3000, 2));
  raw[12] = 100;  // declared unpacked size cut to 100 bytes
  raw[13] = raw[14] = raw[15] = 0;
  write(disc / "bad.arc", tools::writeArchive({{"bad.bin", raw, false}, {"good.bin", {1, 2, 3}, false}}));
  run([&] {
    vlibDataHandle h = vlibDataLoad("disc0:/bad.arc", 0);
    ASSERT_EQ(settle(h), 0);
    vlibDataHandle bad = vlibDataFind("bad.bin", h), good = vlibDataFind("good.bin", h);
    EXPECT_EQ(vlibDataGetPointer(bad, nullptr), nullptr);
    EXPECT_EQ(vlibDataGetStatus(bad), 1);
    EXPECT_EQ(bytesOf(good), (Bytes{1, 2, 3}));
  });
}

TEST_F(LoaderTest, DamagedArchivesFailTheLoad) {
  Bytes arc = tools::writeArchive(files(3), false);
  arc[12] = 200;  // more entries than the file holds
  write(disc / "damaged.arc", arc);
  run([&] {
    vlibDataHandle h = vlibDataLoad("disc0:/damaged.arc", 0);
    EXPECT_EQ(settle(h), 1);
    EXPECT_EQ(vlibDataGetPointer(h, nullptr), nullptr);
  });
}

TEST_F(LoaderTest, PackedFilesStoredAndCompressed) {
  Bytes contents = textBytes(100000, 3);
  Bytes archive = tools::writeArchive(files(5), true);
  write(disc / "stored.dat", tools::writePacked(contents, false));
  write(disc / "packed.dat", tools::writePacked(contents, true));
  write(disc / "packed.arc", tools::writePacked(archive, true));
  run([&] {
    vlibDataHandle s = vlibDataLoad("disc0:/stored.dat", 0), p = vlibDataLoad("disc0:/packed.dat", 0);
    vlibDataHandle a = vlibDataLoad("disc0:/packed.arc", 0);
    ASSERT_EQ(settle(s), 0);
    ASSERT_EQ(settle(p), 0);
    ASSERT_EQ(settle(a), 0);
    EXPECT_EQ(bytesOf(s), contents);
    EXPECT_EQ(bytesOf(p), contents);
    EXPECT_EQ(bytesOf(vlibDataFind("e1003.dat", a)), files(5)[3].data) << "a packed, scrambled archive";
  });
}

TEST_F(LoaderTest, APackedBodyThatDoesNotInflateFailsTheLoad) {
  Bytes packed = tools::writePacked(textBytes(100000, 4), true);
  for (size_t i = 2048 + 100; i < packed.size(); i += 7) packed[i] ^= 0x5A;
  write(disc / "broken.dat", packed);
  run([&] { EXPECT_EQ(settle(vlibDataLoad("disc0:/broken.dat", 0)), 1); });
}

TEST_F(LoaderTest, TheProbeDecidesAt2048Bytes) {
  Bytes exactly(2048, 0x11);
  std::memcpy(exactly.data(), "VpX", 4);
  std::memset(exactly.data() + 8, 0, 8);
  exactly[8] = exactly[12] = 1;  // would be a one-byte stored body
  Bytes longer = exactly;
  longer.push_back(0x77);
  write(disc / "exact.bin", exactly);
  write(disc / "longer.bin", longer);
  write(disc / "empty.bin", {});
  run([&] {
    vlibDataHandle e = vlibDataLoad("disc0:/exact.bin", 0), l = vlibDataLoad("disc0:/longer.bin", 0);
    vlibDataHandle z = vlibDataLoad("disc0:/empty.bin", 0), m = vlibDataLoad("disc0:/missing.bin", 0);
    ASSERT_EQ(settle(e), 0);
    ASSERT_EQ(settle(l), 0);
    EXPECT_EQ(bytesOf(e), exactly) << "read whole without the packed test";
    EXPECT_STREQ(vlibDataGetName(e), "exact.bin");
    EXPECT_EQ(vlibDataRecordOf(e)->entryCount, 1);
    EXPECT_EQ(bytesOf(l), Bytes{0x77}) << "tested and taken as a stored packed file";
    EXPECT_EQ(settle(z), 1);
    EXPECT_EQ(settle(m), 1);
  });
}

TEST_F(LoaderTest, FailedLoadsGiveTheirSlotsBack) {
  run([&] {
    // More failures than there are slots: each is noted by the upkeep and its slot reused.
    for (int i = 0; i < 2 * kVlibRequestSlots; ++i) {
      vlibDataHandle h = vlibDataLoad(("disc0:/none" + std::to_string(i) + ".tm2").c_str(), 0);
      ASSERT_EQ(settle(h), 1);
      vlibDataUnload(h);
    }
    for (const auto& s : vlibFileRequests) EXPECT_EQ(s.state, kVlibRequestFree);
  });
}

TEST_F(LoaderTest, AWaitingLoadReturnsReadyOrFailed) {
  write(disc / "w.bin", {9, 8, 7});
  run([&] {
    vlibDataHandle h = vlibDataLoad("disc0:/w.bin", 1);
    EXPECT_EQ(vlibDataGetStatus(h), 0);
    int32_t size = 0;
    EXPECT_NE(vlibDataLoadPointer("disc0:/w.bin", &size), nullptr);
    EXPECT_EQ(size, 3);
    // A file that cannot be loaded ends the wait too, rather than waiting for ever.
    EXPECT_EQ(vlibDataGetStatus(vlibDataLoad("disc0:/gone.bin", 1)), 1);
  });
}

TEST_F(LoaderTest, OneRecordPerBaseName) {
  write(disc / "a" / "same.bin", {1});
  write(disc / "b" / "same.bin", {2});
  run([&] {
    vlibDataHandle first = vlibDataLoad("disc0:/a/same.bin", 0);
    vlibDataHandle second = vlibDataLoad("disc0:/b/same.bin", 0);
    EXPECT_EQ(first, second);
    ASSERT_EQ(settle(first), 0);
    EXPECT_EQ(bytesOf(first), Bytes{1});
    EXPECT_EQ(gOpens.size(), 1u);
  });
}

TEST_F(LoaderTest, ReferenceCounts) {
  write(disc / "ref.bin", {5, 6});
  run([&] {
    vlibDataHandle h = vlibDataLoad("disc0:/ref.bin", 0);
    EXPECT_EQ(vlibDataGetPointer(h, nullptr), nullptr) << "still loading";
    EXPECT_EQ(vlibDataGetStatus(h), 2);
    ASSERT_EQ(settle(h), 0);
    vlibDataGetPointer(h, nullptr);
    vlibDataGetPointer(h, nullptr);
    vlibDataRelease(h);
    vlibDataRelease(h);
    EXPECT_EQ(vlibDataRecordOf(h)->refCount, 1);
    EXPECT_EQ(vlibDataGetStatus(h), 0);
    vlibDataRelease(h);
    EXPECT_EQ(vlibDataGetStatus(h), 1);
    EXPECT_NE(vlibDataRecordOf(h), nullptr) << "the emptied record keeps its index";
    vlibDataUnload(h | (1u << 16));
    EXPECT_NE(vlibDataRecordOf(h), nullptr) << "unload of an entry handle does nothing";
    vlibDataUnload(h);
    EXPECT_EQ(vlibDataRecordOf(h), nullptr);
  });
}

TEST_F(LoaderTest, EqualPrioritiesAreServedLowestSlotFirst) {
  write(disc / "first.bin", {1});
  write(disc / "second.bin", {2, 2});  // told apart by size: disc files are opened by sector
  run([&] {
    // Move the round-robin hint to the last slot, so the next two requests wrap round.
    int32_t slot;
    while ((slot = vlibLoaderQueue("disc0:/x.bin", 0)) != kVlibRequestSlots - 2) vlibLoaderRelease(slot);
    vlibLoaderRelease(slot);
    int32_t a = vlibLoaderQueue("disc0:/first.bin", 0);
    int32_t b = vlibLoaderQueue("disc0:/second.bin", 0);
    EXPECT_EQ(a, kVlibRequestSlots - 1);
    EXPECT_EQ(b, 0);
    while (vlibLoaderIsBusy(a) || vlibLoaderIsBusy(b)) sceKernelDelayThread(1000);
    ASSERT_EQ(gOpens.size(), 2u);
    EXPECT_NE(gOpens[0].find("size0x2"), std::string::npos) << gOpens[0];
    EXPECT_NE(gOpens[1].find("size0x1"), std::string::npos) << gOpens[1];
    delete[] vlibLoaderTake(a, nullptr);
    delete[] vlibLoaderTake(b, nullptr);
  });
}

TEST_F(LoaderTest, RegisteredPackedBuffersCheckTheirDigest) {
  Bytes contents = textBytes(20000, 5);
  Bytes good = tools::writePacked(contents, true);
  Bytes bad = good;
  bad[40] ^= 1;  // one bit of the digest
  Bytes stored = tools::writePacked(contents, false);
  run([&] {
    EXPECT_EQ(vlibDataRegister("bad.dat", bad.data(), int32_t(bad.size())), 0);
    EXPECT_EQ(vlibDataFind("bad.dat", 0), 0u);
    ASSERT_EQ(vlibDataRegister("good.dat", good.data(), int32_t(good.size())), 1);
    ASSERT_EQ(vlibDataRegister("stored.dat", stored.data(), int32_t(stored.size())), 1);
    vlibDataHandle g = vlibDataFind("good.dat", 0), s = vlibDataFind("stored.dat", 0);
    EXPECT_EQ(vlibDataGetStatus(g), 0);
    EXPECT_EQ(bytesOf(g), contents);
    EXPECT_EQ(bytesOf(s), contents);
    EXPECT_EQ(vlibDataRecordOf(g)->level, -1);
    vlibDataUnloadAbove(-1);
    EXPECT_EQ(vlibDataFind("good.dat", 0), g) << "level -1 survives";
    Bytes header(good.begin(), good.begin() + 100);  // the magic without a whole header
    EXPECT_EQ(vlibDataRegister("short.dat", header.data(), int32_t(header.size())), 0);
  });
}

// Console runs one after another in one process, none shutting the file layer down: each run's
// loader and file table work on that run's disc, nothing of the run before is kept.
TEST_F(LoaderTest, EachConsoleRunStartsTheFileLayerClean) {
  for (int runIndex = 0; runIndex < 3; ++runIndex) {
    const std::filesystem::path runDisc = base / ("disc" + std::to_string(runIndex));
    const Bytes content = textBytes(size_t(300 + 100 * runIndex), uint32_t(40 + runIndex));
    write(runDisc / "data" / "same.dat", content);
    platform::hostOptions().disc = runDisc;
    const int result = platform::kernel::runConsole([&] {
      vlibLoaderStart();
      const vlibDataHandle h = vlibDataLoad("disc0:/data/same.dat", 0);
      EXPECT_EQ(settle(h), 0) << runIndex;
      EXPECT_EQ(bytesOf(h), content) << runIndex;
      const int32_t file = vlibFileOpen("disc0:/data/same.dat", 0);
      EXPECT_GE(file, 0) << runIndex;
      Bytes read(content.size() + 16);
      EXPECT_EQ(vlibFileRead(file, read.data(), int32_t(read.size())), int32_t(content.size())) << runIndex;
      read.resize(content.size());
      EXPECT_EQ(read, content) << runIndex;
      return 0;
    });
    ASSERT_EQ(result, 0);
  }
}

// The loader is stopped while its thread is inside a disc read (which holds the disc lock): the
// stop waits for the read to end instead of killing the thread in it, so it returns, and a loader
// started again reads through the same lock. The run is bounded in vertical blanks, so a stop that
// never returns ends the run with the flags below unset instead of hanging the test.
TEST_F(LoaderTest, StoppingWhileARequestReadsReturnsAndLeavesTheDiscLockFree) {
  const Bytes content = textBytes(5000, 7);
  write(disc / "data" / "slow.dat", content);
  bool reading = false, stopped = false;
  int32_t again = -1;
  Bytes againBytes;
  platform::kernel::RunOptions options;
  options.frames = 600;  // ten seconds of the console's clock
  const int result = platform::kernel::runConsole([&] {
    vlibLoaderStart();
    gDuringRead = [&] {
      reading = true;
      sceKernelDelayThread(200000);  // a slow disc: virtual time, the main thread runs meanwhile
    };
    vlibDataLoad("disc0:/data/slow.dat", 0);
    while (!reading) sceKernelDelayThread(1000);
    vlibLoaderStop();
    stopped = true;
    gDuringRead = nullptr;
    vlibLoaderStart();
    const vlibDataHandle h = vlibDataLoad("disc0:/data/slow.dat", 0);
    again = settle(h);
    againBytes = bytesOf(h);
    vlibLoaderStop();
    return 0;
  }, options);
  gDuringRead = nullptr;
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(reading) << "the loader was inside a read when stopped";
  EXPECT_TRUE(stopped) << "the stop returned";
  EXPECT_EQ(again, 0) << "a load after the stop succeeds";
  EXPECT_EQ(againBytes, content);
}

}  // namespace
}  // namespace iotest
