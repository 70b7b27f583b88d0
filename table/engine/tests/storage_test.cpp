// Device readiness and the plain-file reader: device prefixes, disc and Memory Stick waits, reads
// in 1 MiB chunks, the retry policy, the bound of the wait for a missing file, the abort flag, and the media lock around
// every platform call.
#include <string>
#include <vector>

#include "platform/io/io.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/io/package.h"
#include "table/engine/io/storage.h"
#include "table/engine/tests/media_fixture.h"

namespace {

using platform::kernel::runConsole;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kSecondUs = 1000000;
// What polling a semaphore gives while its count is zero, which here means that the media lock is
// held.
constexpr int kSemaZero = static_cast<int>(0x800201AD);

// The first term alone repeats every 256 bytes; the second shifts it along the file, so a chunk
// put in the wrong place is noticed. Byte 0 is 0, while byte 0x100000 is 1073 cut to eight bits,
// 49.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 31 + i / 977);
  return bytes;
}

// Copies the bytes out, because the reader is gone by the time the test compares them after the
// console run.
Bytes Contents(const PackageFile& file) { return Bytes(file.GetData(), file.GetData() + file.GetSize()); }

// The colon belongs to the prefix, later colons do not matter, and a path without any gives an
// empty prefix.
TEST(Storage, DevicePrefixIsThePathUpToItsFirstColon) {
  const struct {
    const char* path;
    const char* prefix;
  } cases[] = {{"disc0:/PSP_GAME/USRDIR/data/nowloading.dat", "disc0:"},
               {"ms0:/PSP/SAVEDATA/x", "ms0:"},
               {"host0:a:b", "host0:"},
               {":x", ":"},
               {"data/nowloading.dat", ""},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Storage::GetDevicePrefix(c.path), c.prefix) << c.path;
}

using StorageTest = MediaTest;

// Both media are out, yet none of these devices may wait. The clock is virtual, so even a short
// wait would move it; that adds 100, which sets it apart from the up to four wrong results.
TEST_F(StorageTest, ADeviceOtherThanTheDiscAndTheStickIsReadyAtOnce) {
  EXPECT_EQ(runConsole([] {
              platform::io::setDiscInserted(false);
              platform::io::setMemoryStickInserted(false);
              int64_t start = sceKernelGetSystemTimeWide();
              int failures = (Storage::WaitDevice("") != 0) + (Storage::WaitDevice("host0:") != 0) +
                             (Storage::WaitDevice("umd0:") != 0) + (Storage::WaitDevice("fatms0:") != 0);
              return failures + (sceKernelGetSystemTimeWide() != start ? 100 : 0);
            }),
            0);
}

TEST_F(StorageTest, TheDiscWaitLastsUntilTheDiscIsBack) {
  Script("1 disc-remove\n30 disc-insert\n");
  int64_t vcount = 0, readyWait = -1;
  EXPECT_EQ(runConsole([&] {
              int64_t start = sceKernelGetSystemTimeWide();
              if (Storage::WaitDevice("disc0:") != 0) return 1;
              readyWait = sceKernelGetSystemTimeWide() - start;  // a ready disc is not waited for
              // Three frames of 16684 us are 50052 us, well past the removal in frame 1. The wait
              // that follows may return only from frame 30 on, and by frame 31.
              sceKernelDelayThread(3 * 16684);  // into frame 3: the disc is out
              int result = Storage::WaitDevice("disc0:");
              vcount = platform::kernel::vcount();
              return result;
            }),
            0);
  EXPECT_EQ(readyWait, 0);
  EXPECT_GE(vcount, 30);
  EXPECT_LT(vcount, 32);
}

TEST_F(StorageTest, AMemoryStickAccessWaitsUntilTheStickIsInserted) {
  const Bytes data = Pattern(3000);
  WriteBytes(ms / "PSP" / "COMMON" / "x.bin", data);
  Script("1 ms-remove\n40 ms-insert\n");
  int64_t vcount = 0;
  Bytes loaded;
  EXPECT_EQ(runConsole([&] {
              // Lets the removal in frame 1 happen first, so the load meets an empty slot and has
              // to last until frame 40.
              sceKernelDelayThread(3 * 16684);
              PackageFile file;
              int result = file.LoadFile("ms0:/PSP/COMMON/x.bin");
              vcount = platform::kernel::vcount();
              loaded = Contents(file);
              return result;
            }),
            1);
  EXPECT_GE(vcount, 40);
  EXPECT_LT(vcount, 42);
  EXPECT_EQ(loaded, data);
}

// 0x250000 bytes are two full chunks and a rest of 0x50000. A file of exactly one chunk needs no
// further read, and an empty file still makes one read, of 0 bytes.
TEST_F(StorageTest, FilesAreReadInChunksOfOneMiB) {
  const struct {
    size_t size;
    std::vector<SceSize> reads;
  } cases[] = {{0x100000, {0x100000}}, {0x100001, {0x100000, 1}}, {0x250000, {0x100000, 0x100000, 0x50000}},
               {1, {1}}, {0, {0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes data = Pattern(c.size);
    WriteBytes(host / "f.bin", data);
    // The record only grows, so each row starts from a fresh one.
    calls::recorded() = {};
    Bytes loaded;
    EXPECT_EQ(runConsole([&] {
                PackageFile file;
                int result = file.LoadFile("host0:/f.bin");
                loaded = Contents(file);
                return result;
              }),
              1);
    EXPECT_EQ(calls::recorded().reads, c.reads);
    EXPECT_EQ(loaded, data);
  }
}

TEST_F(StorageTest, TheLoadingPictureLoadsAndTheFileIsClosedAfterwards) {
  const Bytes picture = Pattern(512 * 272 * 4);  // 557,056 bytes of 32-bit pixels
  WriteBytes(disc / "PSP_GAME" / "USRDIR" / "data" / "nowloading.dat", picture);
  Bytes loaded;
  SceOff afterwards = 0;
  EXPECT_EQ(runConsole([&] {
              PackageFile file;
              int result = file.LoadFile("disc0:/PSP_GAME/USRDIR/data/nowloading.dat");
              loaded = Contents(file);
              // Asking the same reader again shows that the load closed its file: the answer is
              // the bad-file error, and no further read reaches the platform.
              afterwards = file.ReadAll();
              return result;
            }),
            1);
  EXPECT_EQ(loaded, picture);
  EXPECT_EQ(afterwards, SceOff(sce::kErrnoBadFile));
  EXPECT_EQ(calls::recorded().opens, std::vector<std::string>{"disc0:/PSP_GAME/USRDIR/data/nowloading.dat"});
  // Every open and read was made holding the media lock.
  EXPECT_EQ(calls::recorded().lockStateInCalls, (std::vector<int>{kSemaZero, kSemaZero}));
}

TEST_F(StorageTest, WithoutTheMediaLockNothingIsOpened) {
  WriteBytes(host / "f.bin", Pattern(10));
  SceUID opened = 0;
  runConsole([&] {
    PackageFile file;
    { MediaIoLock other; }  // its end deletes the shared semaphore
    opened = file.OpenFile("host0:/f.bin", SCE_O_RDONLY, 0);
    return 0;
  });
  EXPECT_EQ(opened, sce::kErrnoIo);
  // The error comes from the reader itself: no open reached the platform.
  EXPECT_TRUE(calls::recorded().opens.empty());
}

TEST_F(StorageTest, AClosedReaderNeitherReadsNorSeeks) {
  SceOff read = 0, seek = 0;
  runConsole([&] {
    PackageFile file;
    read = file.ReadAll();
    seek = file.Seek(0, SCE_SEEK_END);
    return 0;
  });
  // Going through int32_t makes the code negative before it is widened to 64 bits. Widened
  // directly, 0x80010009 would be the positive 2147549193.
  EXPECT_EQ(read, SceOff(int32_t(0x80010009)));
  EXPECT_EQ(seek, SceOff(int32_t(0x80010005)));
}

// Loads host0:/f.bin with the opens failing as set up; gives the result and the virtual time taken.
struct Timed {
  int result;
  int64_t elapsedUs;
};
// The time is taken inside the console run, on its virtual clock, so the limits in the tests do
// not depend on the speed of the host.
Timed TimedLoad(const char* path = "host0:/f.bin") {
  Timed timed{};
  runConsole([&] {
    int64_t start = sceKernelGetSystemTimeWide();
    PackageFile file;
    timed.result = file.LoadFile(path);
    timed.elapsedUs = sceKernelGetSystemTimeWide() - start;
    return 0;
  });
  return timed;
}

// Three failed opens, each followed by a pause of one second, and a fourth that succeeds: at least
// 3 s, with a tenth of a second to spare.
TEST_F(StorageTest, ATransientErrorIsRetriedEverySecondUntilItClears) {
  WriteBytes(host / "f.bin", Pattern(100));
  calls::recorded().openFailures = 3;
  calls::recorded().openError = sce::kErrnoIo;
  Timed timed = TimedLoad();
  EXPECT_EQ(timed.result, 1);
  EXPECT_EQ(calls::recorded().opens.size(), 4u);
  EXPECT_GE(timed.elapsedUs, 3 * kSecondUs);
  EXPECT_LT(timed.elapsedUs, 3 * kSecondUs + kSecondUs / 10);
}

TEST_F(StorageTest, AnErrorOfTheGiveUpListIsReturnedAtOnce) {
  WriteBytes(host / "f.bin", Pattern(100));
  for (uint32_t error : {0x8001B002u, 0x80010013u, 0x8001000Cu, 0x80010016u, 0x80010009u, 0x8001B003u, 0x8001000Eu,
                         0x80210002u, 0x8001B001u, 0x8001005Bu}) {
    SCOPED_TRACE(error);
    calls::recorded() = {};
    // Only one failure is injected, so a retry would succeed, and would show both as a second open
    // and as time gone by.
    calls::recorded().openFailures = 1;
    calls::recorded().openError = int(error);
    SceUID opened = 0;
    int64_t elapsed = -1;
    runConsole([&] {
      PackageFile file;
      int64_t start = sceKernelGetSystemTimeWide();
      opened = file.OpenFile("host0:/f.bin", SCE_O_RDONLY, 0);
      elapsed = sceKernelGetSystemTimeWide() - start;
      return 0;
    });
    EXPECT_EQ(opened, int(error));
    EXPECT_EQ(calls::recorded().opens.size(), 1u);
    EXPECT_EQ(elapsed, 0);
  }
}

// Far more failures than a missing file is given: a transient error is waited out however long.
TEST_F(StorageTest, ATransientErrorIsRetriedAsLongAsItLasts) {
  WriteBytes(host / "f.bin", Pattern(100));
  // Four times the bound for missing files, so a transient error that shared that bound would end
  // the load early.
  calls::recorded().openFailures = 4 * PackageFile::kMissingFileRetries;
  calls::recorded().openError = sce::kErrnoIo;
  Timed timed = TimedLoad();
  EXPECT_EQ(timed.result, 1);
  EXPECT_EQ(calls::recorded().opens.size(), size_t(4 * PackageFile::kMissingFileRetries + 1));
  EXPECT_GE(timed.elapsedUs, 4 * PackageFile::kMissingFileRetries * kSecondUs);
}

// A file not on the disc, and a medium that its ready device says is missing (a console started
// without one): waiting cannot mend them, so the load ends after a few seconds.
TEST_F(StorageTest, AFileOrMediumThatIsNotThereEndsTheLoadAfterBoundedRetries) {
  for (int missingMedium = 0; missingMedium < 2; ++missingMedium) {
    SCOPED_TRACE(missingMedium);
    calls::recorded() = {};
    // In the first pass the file was never written, so the open fails by itself. In the second the
    // file is there, and the injected error alone makes the medium look absent.
    if (missingMedium) {
      WriteBytes(disc / "PSP_GAME" / "USRDIR" / "data" / "nowloading.dat", Pattern(100));
      calls::recorded().openFailures = 1000;
      calls::recorded().openError = sce::kErrorUmdNoMedium;
    }
    Timed timed = TimedLoad("disc0:/PSP_GAME/USRDIR/data/nowloading.dat");
    EXPECT_EQ(timed.result, 0);
    // The first attempt and then the bounded retries, with one second between attempts.
    EXPECT_EQ(calls::recorded().opens.size(), size_t(PackageFile::kMissingFileRetries + 1));
    EXPECT_GE(timed.elapsedUs, PackageFile::kMissingFileRetries * kSecondUs);
    EXPECT_LT(timed.elapsedUs, PackageFile::kMissingFileRetries * kSecondUs + kSecondUs / 10);
  }
}

// The disc leaves while the first read is under way and comes back 8 s later: the failed read is
// made again from a new open, which waits for the disc, and the load completes.
TEST_F(StorageTest, ALoadOutlastsTheDiscTakenOutDuringIt) {
  const Bytes data = Pattern(0x180000);
  WriteBytes(disc / "PSP_GAME" / "USRDIR" / "data" / "nowloading.dat", data);
  // The removal is in frame 2, so by the time the delayed read is made the disc is out.
  calls::recorded().readDelayUs = 3 * 16684;  // into frame 3
  // From frame 2 to 482 are 480 frames, about 8 s at 60 frames a second.
  Script("2 disc-remove\n482 disc-insert\n");
  int64_t vcount = 0;
  Bytes loaded;
  EXPECT_EQ(runConsole([&] {
              PackageFile file;
              int result = file.LoadFile("disc0:/PSP_GAME/USRDIR/data/nowloading.dat");
              vcount = platform::kernel::vcount();
              loaded = Contents(file);
              return result;
            }),
            1);
  EXPECT_EQ(loaded, data);
  EXPECT_EQ(calls::recorded().opens.size(), 2u);
  // The first entry is the read that failed. After the second open the file is read from its start
  // again, 0x100000 and then 0x80000 bytes; nothing of the first attempt is kept.
  EXPECT_EQ(calls::recorded().reads, (std::vector<SceSize>{0x100000, 0x100000, 0x80000}));
  EXPECT_GE(vcount, 482);
  EXPECT_LT(vcount, 484);
}

// A read of 0 bytes while 100 are still due counts as an error, or the reading loop would never
// get further.
TEST_F(StorageTest, AReadThatGivesNothingBeforeTheEndFailsTheLoad) {
  WriteBytes(host / "f.bin", Pattern(100));
  calls::recorded().zeroReads = true;
  // Starts at 1, so the 0 checked below must come from the reader.
  uint32_t size = 1;
  SceOff readAll = 0;
  int loaded = -1;
  runConsole([&] {
    PackageFile file;
    loaded = file.LoadFile("host0:/f.bin");
    size = file.GetSize();
    file.OpenFile("host0:/f.bin", SCE_O_RDONLY, 0);
    readAll = file.ReadAll();
    return 0;
  });
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(readAll, SceOff(sce::kErrnoIo));
  // One read from the load and one from the direct call: neither tried again.
  EXPECT_EQ(calls::recorded().reads.size(), 2u);
}

// The thread's entry is a plain function pointer, so its lambda cannot capture the reader and
// reaches it through this global.
PackageFile* gWaiting;

TEST_F(StorageTest, TheAbortFlagEndsAWaitingOpen) {
  calls::recorded().openFailures = 1000;
  calls::recorded().openError = sce::kErrnoIo;
  SceUID opened = 0;
  int64_t elapsed = 0;
  runConsole([&] {
    PackageFile file;
    gWaiting = &file;
    SceUID aborter = sceKernelCreateThread(
        "aborter",
        [](SceSize, void*) {
          sceKernelDelayThread(2500000);  // 2.5 s
          gWaiting->Abort();
          return 0;
        },
        16, 16 * 1024, 0, nullptr);
    sceKernelStartThread(aborter, 0, nullptr);
    int64_t start = sceKernelGetSystemTimeWide();
    opened = file.OpenFile("host0:/f.bin", SCE_O_RDONLY, 0);
    elapsed = sceKernelGetSystemTimeWide() - start;
    // The aborter uses the reader through the global, so it must have ended before the reader is
    // destroyed at the end of this lambda.
    sceKernelWaitThreadEnd(aborter, nullptr);
    return 0;
  });
  // An aborted open gives -1, not the platform error it was waiting out.
  EXPECT_EQ(opened, -1);
  EXPECT_EQ(calls::recorded().opens.size(), 3u);  // at 0, 1 and 2 s; the pause after the third sees the flag
  // The flag is set at 2.5 s but does not cut the running pause short; it is seen when that pause
  // ends, at 3 s.
  EXPECT_GE(elapsed, 3 * kSecondUs);
  EXPECT_LT(elapsed, 3 * kSecondUs + kSecondUs / 10);
}

}  // namespace
