// Paths, file handles, disc access and streams.
#include <cstring>

#include "engine/io/tests/io_fixture.h"
#include "engine/io/vlibumd.h"
#include "engine/io/vxfile.h"
#include "engine/system/vlibsystem.h"
#include "tools/archive_writer.h"

// The engine's platform opens and reads, recorded: the test links with --wrap on the two calls'
// symbols (C++ names, so the wrapped symbols carry their mangled form).
extern "C" SceUID __real__Z9sceIoOpenPKcii(const char* file, int flags, SceMode mode);
extern "C" int __real__Z9sceIoReadiPvj(SceUID fd, void* data, SceSize size);
// The linker sends calls from other objects to the __wrap_ symbol and resolves __real_ to the
// platform's function. The name is noted before the open, so failed opens are recorded too.
extern "C" SceUID __wrap__Z9sceIoOpenPKcii(const char* file, int flags, SceMode mode) {
  iotest::gOpens.push_back(file);
  return __real__Z9sceIoOpenPKcii(file, flags, mode);
}
// Records the size asked for, not the count returned. The hook runs before the real read, so a
// test can change state while the engine is inside a read.
extern "C" int __wrap__Z9sceIoReadiPvj(SceUID fd, void* data, SceSize size) {
  iotest::gReads.push_back(size);
  if (iotest::gDuringRead) iotest::gDuringRead();
  return __real__Z9sceIoReadiPvj(fd, data, size);
}

namespace iotest {
namespace {

using FileTest = IoFixture;

// The current directory has index 0, and the directory on ms0 becomes index 1 when it is first
// named. Resolving and unresolving must lead back to the full path.
TEST_F(FileTest, NamesResolveToTheirDirectoryIndex) {
  run([&] {
    vlibSetDataDir("disc0:/data");
    EXPECT_STREQ(vlibGetCurrentDir(0), "disc0:/data/");
    char buf[128], back[128];
    ASSERT_EQ(vlibResolvePath("pic.gim", buf, sizeof buf, 0), 1);
    EXPECT_STREQ(buf, "$0000/pic.gim");
    ASSERT_EQ(vlibUnresolvePath(buf, back, sizeof back), 1);
    EXPECT_STREQ(back, "disc0:/data/pic.gim");
    ASSERT_EQ(vlibResolvePath("ms0:/save/x.bin", buf, sizeof buf, 0), 1);
    EXPECT_STREQ(buf, "$0001/x.bin") << "a device ignores the current directory";
    // A leading slash drops the current directory but keeps its device.
    ASSERT_EQ(vlibResolvePath("/top/y.bin", buf, sizeof buf, 0), 1);
    vlibUnresolvePath(buf, back, sizeof back);
    EXPECT_STREQ(back, "disc0:/top/y.bin");
    // A device name of nine letters is refused with 0.
    EXPECT_EQ(vlibResolvePath("abcdefghi:/z", buf, sizeof buf, 0), 0);
    // The full path gains only the device here: neither a slash nor the current directory is put
    // in.
    EXPECT_STREQ(vlibFullPath("a/b"), "disc0:a/b");
  });
}

TEST_F(FileTest, MemoryStickReadsGoInChunksOf256K) {
  write(ms / "big.bin", textBytes(600 * 1024, 1));
  run([&] {
    int32_t h = vlibFileOpen("ms0:/big.bin", 0);
    ASSERT_GE(h, 0);
    Bytes buf(600 * 1024);
    // Cleared after the open, so that only the reads of this one call are compared. The 614400
    // bytes split into 262144 + 262144 + 90112.
    gReads.clear();
    EXPECT_EQ(vlibFileRead(h, buf.data(), int32_t(buf.size())), int32_t(buf.size()));
    EXPECT_EQ(gReads, (std::vector<SceSize>{262144, 262144, 90112}));
    EXPECT_EQ(buf, textBytes(600 * 1024, 1));
    vlibFileClose(h);
  });
}

// With every slot taken, an open fails with -1, and closing one handle makes its number available
// again.
TEST_F(FileTest, ThirtyTwoHandlesAndNoMore) {
  write(ms / "f.bin", {1});
  run([&] {
    std::vector<int32_t> handles;
    for (int i = 0; i < kVlibFileSlots; ++i) handles.push_back(vlibFileOpen("ms0:/f.bin", 0));
    for (int32_t h : handles) EXPECT_GE(h, 0);
    EXPECT_EQ(vlibFileOpen("ms0:/f.bin", 0), -1);
    vlibFileClose(handles[5]);
    int32_t again = vlibFileOpen("ms0:/f.bin", 0);
    EXPECT_EQ(again, handles[5]);
    // The reopened handle has the same number as handles[5], so this loop closes it as well.
    for (int32_t h : handles) vlibFileClose(h);
  });
}

// Moves through positions 10, 100, 60 and 70. The refused seek must leave position 70 in place,
// which the next read of bytes 70 to 79 shows.
TEST_F(FileTest, RelativeSeeksFollowTheEnginePosition) {
  Bytes data = textBytes(1000, 2);
  write(ms / "s.bin", data);
  run([&] {
    int32_t h = vlibFileOpen("ms0:/s.bin", 0);
    uint8_t buf[10];
    vlibFileRead(h, buf, 10);
    ASSERT_GE(vlibFileSeek(h, 90, 1), 0);  // position 100
    ASSERT_GE(vlibFileSeek(h, -40, 1), 0);
    vlibFileRead(h, buf, 10);
    EXPECT_EQ(Bytes(buf, buf + 10), Bytes(data.begin() + 60, data.begin() + 70));
    EXPECT_LT(vlibFileSeek(h, -500, 1), 0) << "before the start";
    vlibFileRead(h, buf, 10);
    EXPECT_EQ(Bytes(buf, buf + 10), Bytes(data.begin() + 70, data.begin() + 80)) << "position unchanged";
    // Origin 2 counts from the end: position 990, from which ten bytes reach the end exactly.
    ASSERT_GE(vlibFileSeek(h, -10, 2), 0);
    EXPECT_EQ(vlibFileRead(h, buf, 10), 10);
    EXPECT_EQ(vlibFileIsEof(h), 1);
    vlibFileClose(h);
  });
}

// One read crosses the end: six bytes up to the end, then four from position 2. It stops at the
// end of the file again, yet a looping handle does not report the end.
TEST_F(FileTest, LoopPositionContinuesAtTheEnd) {
  write(ms / "l.bin", {0, 1, 2, 3, 4, 5});
  run([&] {
    int32_t h = vlibFileOpen("ms0:/l.bin", 0);
    vlibFileSetLoop(h, 2);
    uint8_t buf[10];
    EXPECT_EQ(vlibFileRead(h, buf, 10), 10);
    EXPECT_EQ(Bytes(buf, buf + 10), (Bytes{0, 1, 2, 3, 4, 5, 2, 3, 4, 5}));
    EXPECT_EQ(vlibFileIsEof(h), 0);
    vlibFileClose(h);
  });
}

TEST_F(FileTest, ASecondDiscOpenHitsTheCacheAndOpensBySector) {
  write(disc / "data" / "c.bin", {7, 7});
  run([&] {
    int32_t h = vlibFileOpen("disc0:/data/c.bin", 0);
    ASSERT_GE(h, 0);
    vlibFileClose(h);
    // The first open has filled the cache, so the counter must stand still during the second, and
    // the recorded name must begin with the sector form instead of the path.
    int32_t lookups = vlibFileInfoLookups;
    gOpens.clear();
    h = vlibFileOpen("disc0:/data/c.bin", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(vlibFileInfoLookups, lookups);
    ASSERT_EQ(gOpens.size(), 1u);
    EXPECT_EQ(gOpens[0].rfind("disc0:/sce_lbn0x", 0), 0u) << gOpens[0];
    uint8_t buf[2];
    EXPECT_EQ(vlibFileRead(h, buf, 2), 2);
    EXPECT_EQ(buf[1], 7);
    vlibFileClose(h);
  });
}

// Two passes are needed: if the first open had cached the 32-character name, the second would open
// by sector.
TEST_F(FileTest, LongNamesAreNeverCachedAndOpenByName) {
  const std::string name(32, 'n');
  write(disc / "data" / name, {3});
  run([&] {
    std::string path = "disc0:/data/" + name;
    for (int pass = 0; pass < 2; ++pass) {
      gOpens.clear();
      int32_t h = vlibFileOpen(path.c_str(), 0);
      ASSERT_GE(h, 0);
      ASSERT_EQ(gOpens.size(), 1u);
      EXPECT_EQ(gOpens[0], path);
      vlibFileClose(h);
    }
  });
}

// Puts the disc back after three seconds (the delay is in microseconds), from a thread of its own
// because the reading thread is blocked by then.
int reinsertDisc(SceSize, void*) {
  sceKernelDelayThread(3000000);
  platform::io::setDiscInserted(true);
  return 0;
}

TEST_F(FileTest, ADiscReadWaitsForTheDiscToComeBack) {
  write(disc / "d.bin", {4, 5, 6});
  run([&] {
    int32_t h = vlibFileOpen("disc0:/d.bin", 0);
    ASSERT_GE(h, 0);
    platform::io::setDiscInserted(false);
    // The helper has to be started before the read, which does not return until the disc is back.
    // The file was opened while the disc was still in.
    SceUID helper = sceKernelCreateThread("reinsert", reinsertDisc, 40, 0x4000, 0, nullptr);
    sceKernelStartThread(helper, 0, nullptr);
    uint8_t buf[3] = {};
    EXPECT_EQ(vlibFileRead(h, buf, 3), 3);
    EXPECT_EQ(buf[2], 6);
    EXPECT_TRUE(platform::io::discInserted());
    vlibFileClose(h);
  });
}

TEST_F(FileTest, NetworkModulesLoadOnceThroughTheUtility) {
  // The configuration is global to the process, so it is saved here and restored after the run for
  // the other tests.
  vlibModuleConfigBlock saved = vlibModuleConfig;
  vlibModuleConfig.netModules[0] = {"skip.prx", 0};
  vlibModuleConfig.netModules[1] = {"pspnet_adhoc.prx", 2};
  vlibModuleConfig.netModules[2] = {nullptr, 0};
  run([&] {
    EXPECT_EQ(vlibLoadKernelModule("disc0:/PSP_GAME/USRDIR/module/skip.prx", 0), 0);
    // The utility answers a second load with an error: only the loaded mask keeps this at 0.
    EXPECT_EQ(vlibLoadKernelModule("disc0:/PSP_GAME/USRDIR/module/pspnet_adhoc.prx", 0), 0);
    EXPECT_EQ(vlibLoadKernelModule("disc0:/PSP_GAME/USRDIR/module/pspnet_adhoc.prx", 0), 0);
    // This module is not among the configured network modules, so the load returns an id that can
    // be unloaded, not the plain 0 of the cases above.
    int32_t id = vlibLoadKernelModule("disc0:/PSP_GAME/USRDIR/kmodule/audiocodec.prx", 1);
    EXPECT_GE(id, 0);
    EXPECT_GE(vlibUnloadModule(id), 0);
  });
  vlibModuleConfig = saved;
}

// Once the flag is set, a read returns -1 and frees the slot itself, so no close follows; new
// opens are refused as well.
TEST_F(FileTest, TheQuitFlagEndsReadsAndClosesTheHandle) {
  write(ms / "q.bin", textBytes(1000, 5));
  run([&] {
    int32_t h = vlibFileOpen("ms0:/q.bin", 0);
    uint8_t buf[10];
    EXPECT_EQ(vlibFileRead(h, buf, 10), 10);
    vlibSystemState.quit = 1;
    EXPECT_EQ(vlibFileRead(h, buf, 10), -1);
    EXPECT_EQ(vlibFileTable[h].used, 0);
    EXPECT_EQ(vlibFileOpen("ms0:/q.bin", 0), -1);
    vlibSystemState.quit = 0;  // the flag is for ever in a module; this process runs more tests
  });
}

TEST_F(FileTest, MemoryDeviceOpensArchiveEntries) {
  write(disc / "m.arc", tools::writeArchive({{"inside.txt", {'h', 'i'}, false}}));
  run([&] {
    vlibDataHandle a = vlibDataLoad("disc0:/m.arc", 0);
    ASSERT_EQ(settle(a), 0);
    int32_t h = vlibFileOpen("mem0:/inside.txt", 0);
    ASSERT_GE(h, 0);
    // The open file holds a reference on its archive: the count goes from 1 to 2, and back to 1 on
    // close.
    EXPECT_EQ(vlibDataRecordOf(a)->refCount, 2);
    char buf[2];
    EXPECT_EQ(vlibFileRead(h, buf, 2), 2);
    EXPECT_EQ(buf[1], 'i');
    vlibFileClose(h);
    EXPECT_EQ(vlibDataRecordOf(a)->refCount, 1);
    EXPECT_EQ(vlibFileOpen("mem0:/absent.txt", 0), -1);
  });
}

// Reads pieces of up to 1000 bytes until the stream reports its end. The guard bounds the number
// of reads, so a stream that never ends gives a failed comparison and not a hang.
Bytes readAll(vx::io::Stream& s) {
  Bytes out;
  uint8_t buf[1000];
  for (int guard = 0; guard < 100000 && !s.isEof(); ++guard) {
    int32_t n = s.read(buf, sizeof buf);
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

TEST_F(FileTest, StreamsFillTheirRingAndPlayTheLoop) {
  Bytes data = textBytes(50000, 3);
  write(ms / "music.bin", data);
  run([&] {
    // A size of 0 selects the default ring of 16384 bytes. The 50000 bytes do not fit in it, so
    // the ring has to be refilled while it is read.
    vx::io::Stream plain(0, nullptr, nullptr);
    ASSERT_EQ(plain.open("ms0:/music.bin"), 1);
    EXPECT_EQ(plain.ringSize, 16384);
    EXPECT_EQ(readAll(plain), data);
    plain.close();

    vx::io::Stream looped(4096, nullptr, nullptr);
    ASSERT_EQ(looped.open("ms0:/music.bin"), 1);
    // Two repeats follow the first pass: 30000 bytes, then 10000 to 30000 twice, 70000 in all. The
    // data after 30000 is never delivered.
    looped.setLoop(2, 10000, 30000);
    Bytes expected(data.begin(), data.begin() + 30000);
    for (int pass = 0; pass < 2; ++pass) expected.insert(expected.end(), data.begin() + 10000, data.begin() + 30000);
    EXPECT_EQ(readAll(looped), expected);
    looped.close();

    // A failed open leaves the stream stopped and at its end, so a read loop like readAll finishes
    // at once.
    vx::io::Stream missing(0, nullptr, nullptr);
    EXPECT_EQ(missing.open("ms0:/none.bin"), 0);
    EXPECT_EQ(missing.state, vx::io::Stream::kStopped);
    EXPECT_EQ(missing.isEof(), 1);
  });
}

TEST_F(FileTest, ClosingAStreamMidwayLeavesTheFileTableFree) {
  write(ms / "long.bin", textBytes(300000, 4));
  run([&] {
    for (int i = 0; i < 20; ++i) {
      vx::io::Stream s(8192, nullptr, nullptr);
      ASSERT_EQ(s.open("ms0:/long.bin"), 1);
      uint8_t buf[100];
      s.read(buf, sizeof buf);
      // The delay grows from 0 to 1900 microseconds, so the close meets the stream at different
      // moments of its filling. Only 100 of the 300000 bytes have been taken, far more than the
      // 8192-byte ring can hold.
      sceKernelDelayThread(SceUInt(100 * i));
      s.close();
    }
    int32_t h = vlibFileOpen("ms0:/long.bin", 0);
    EXPECT_GE(h, 0);
    uint8_t b[4];
    EXPECT_EQ(vlibFileRead(h, b, 4), 4);
    vlibFileClose(h);
  });
}

}  // namespace
}  // namespace iotest
