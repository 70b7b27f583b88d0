/*
 * Tests the console's file services against real folders. The tests mostly lay out files on the
 * host side, call the sceIo functions with console paths, and compare both the returned code and
 * what is then on the host, so an error that still changed something is caught. The fixture gives
 * each test fresh disc, Memory Stick and host folders and puts both media back in. The inserted
 * flags and the disc's current directory belong to the process, so a test that changes them sets
 * them back for the steps that follow.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/io/device.h"
#include "platform/io/tests/fixture.h"
#include "platform/kernel/memory.h"

namespace {

using iotest::DeviceFixture;
using Io = DeviceFixture;

// ---- Confinement ----------------------------------------------------------------------------------

TEST_F(Io, PathsThatLeaveTheirDeviceAreRefusedAndNothingOutsideIsTouched) {
  // This file lies beside the device folders, so a single ".." too many, as in
  // "ms0:/../outside.txt", would reach it.
  write(base / "outside.txt", "secret");
  write(ms / "inside.txt", "ok");
  std::filesystem::create_directories(ms / "a");
  // The paths climb out at different depths: "/a/../../" goes one level down, back to the root,
  // then above it. The last one leaves the stick and comes back to a file that exists, which shows
  // that the climb itself is refused and not just the place where it ends.
  const char* escapes[] = {
      "ms0:/../outside.txt", "ms0:/a/../../outside.txt", "ms0:..", "fatms0:/a/b/../../../outside.txt",
      "disc0:/../outside.txt", "umd0:/../../tmp", "host0:/../outside.txt", "ms0:/a/./../../ms/inside.txt",
  };
  for (const char* path : escapes) {
    SCOPED_TRACE(path);
    EXPECT_EQ(sceIoOpen(path, SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
    // If this open got through, O_TRUNC would empty the outside file; the read after the loop
    // would show it.
    EXPECT_EQ(sceIoOpen(path, SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0777), sce::kErrnoFileNotFound);
    SceIoStat st;
    EXPECT_EQ(sceIoGetstat(path, &st), sce::kErrnoFileNotFound);
    // Only failure is required of remove and of opening a directory, not a particular code.
    EXPECT_LT(sceIoRemove(path), 0);
    EXPECT_LT(sceIoDopen(path), 0);
  }
  EXPECT_EQ(read(base / "outside.txt"), "secret");
  // ".." inside the device stays allowed.
  EXPECT_EQ(readConsole("ms0:/a/../inside.txt"), "ok");
}

// A path ends at its first zero byte, as a console string does: a name cut there ("..\0x") is
// the ".." the host would see, checked as one, and what follows it is never read.
TEST_F(Io, APathEndsAtItsFirstZeroByte) {
  write(base / "outside.txt", "secret");
  write(ms / "PSP/x.txt", "ok");
  using namespace std::string_view_literals;
  // resolvePath is called directly with string views, since the "sv" literals keep the bytes
  // behind the zero that a plain C string would lose.
  platform::io::HostPath out;
  // Cut to "ms0:/..", which lies above the root; the harmless-looking rest must not rescue it.
  EXPECT_EQ(platform::io::resolvePath("ms0:/..\0//PSP/x.txt"sv, out), sce::kErrnoFileNotFound);
  // Cut to "ms0:/PSP/..", which is the root and therefore allowed, although the part behind the
  // zero would climb out.
  EXPECT_EQ(platform::io::resolvePath("ms0:/PSP/..\0x/../../outside.txt"sv, out), 0);
  EXPECT_EQ(out.path, out.root) << "ms0:/PSP/.. is the device root";
  ASSERT_EQ(platform::io::resolvePath("ms0:/PSP/x.txt\0/../../outside.txt"sv, out), 0);
  EXPECT_TRUE(out.exists);
  EXPECT_EQ(out.path, out.root + "/PSP/x.txt");
}

TEST_F(Io, RelativeDiscPathsStartAtTheCurrentDirectoryAndStayOnTheDisc) {
  write(disc / "PSP_GAME" / "USRDIR" / "darts" / "data" / "wave" / "se.tnd", "bank");
  write(base / "outside.txt", "secret");
  // Stands in for a program started from darts/src, so "../data" means darts/data.
  platform::io::setDiscCurrentDirectory("/PSP_GAME/USRDIR/darts/src/");
  EXPECT_EQ(readConsole("disc0:../data/wave/se.tnd"), "bank");
  EXPECT_EQ(readConsole("disc0:../DATA/wave/SE.TND"), "bank");
  // The current directory is four levels deep. The fifth ".." goes above the root and is refused.
  EXPECT_EQ(sceIoOpen("disc0:../../../../../outside.txt", SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
  // The test program lies outside the disc tree, so by default the root is the current directory.
  platform::io::setDiscCurrentDirectory("");
  EXPECT_EQ(readConsole("disc0:PSP_GAME/USRDIR/darts/data/wave/se.tnd"), "bank");
  // From the root, even one ".." already leaves the disc.
  EXPECT_EQ(sceIoOpen("disc0:../data/wave/se.tnd", SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
}

TEST_F(Io, AbsoluteHostPathsNameFilesOnTheDeviceOrNothing) {
  write(base / "etc" / "passwd", "host file");
  std::string hostAbsolute = (base / "etc" / "passwd").string();
  // A path with no device name gets its own error, different from the one for an unknown device
  // such as flash0 below.
  EXPECT_EQ(sceIoOpen(hostAbsolute.c_str(), SCE_O_RDONLY, 0), sce::kErrorIoNoCwd);
  // With a device in front, the host's absolute path is looked up below the stick's folder, where
  // no such folders exist. The doubled slash in the next case makes no difference.
  EXPECT_EQ(sceIoOpen(("ms0:" + hostAbsolute).c_str(), SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoOpen(("ms0:/" + hostAbsolute).c_str(), SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoOpen("flash0:/kd/x.prx", SCE_O_RDONLY, 0), sce::kErrorIoNoDevice);
  // A device-rooted path is the device's own file of that name.
  write(ms / "etc" / "passwd", "stick file");
  EXPECT_EQ(readConsole("ms0:/etc/passwd"), "stick file");
}

TEST_F(Io, SymbolicLinksAreFollowedOnlyWhileTheyStayOnTheDevice) {
  write(base / "outside" / "secret.txt", "secret");
  write(ms / "real" / "data.txt", "data");
  // Four kinds of link: a folder and a file outside the stick, a folder inside it, and a target
  // that does not exist.
  std::filesystem::create_directory_symlink(base / "outside", ms / "out");
  std::filesystem::create_symlink(base / "outside" / "secret.txt", ms / "secret.txt");
  std::filesystem::create_directory_symlink(ms / "real", ms / "alias");
  std::filesystem::create_symlink("/nonexistent/target", ms / "dangling");

  EXPECT_EQ(sceIoOpen("ms0:/out/secret.txt", SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoOpen("ms0:/secret.txt", SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoOpen("ms0:/out/new.txt", SCE_O_WRONLY | SCE_O_CREAT, 0777), sce::kErrnoFileNotFound);
  // An ordinary host open with O_CREAT would follow this link and create its target, so a dangling
  // link has to be refused as well.
  EXPECT_EQ(sceIoOpen("ms0:/dangling", SCE_O_WRONLY | SCE_O_CREAT, 0777), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoDopen("ms0:/out"), sce::kErrnoFileNotFound);
  // The target of a rename is checked like its source. The refused move leaves data.txt in place,
  // as the last read through the alias shows.
  EXPECT_EQ(sceIoRename("ms0:/real/data.txt", "ms0:/out/moved.txt"), sce::kErrnoFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(base / "outside" / "new.txt"));
  EXPECT_FALSE(std::filesystem::exists(base / "outside" / "moved.txt"));
  EXPECT_EQ(read(base / "outside" / "secret.txt"), "secret");

  EXPECT_EQ(readConsole("ms0:/alias/data.txt"), "data");
}

// ---- Case ------------------------------------------------------------------------------------------

TEST_F(Io, DiscLookUpsIgnoreCase) {
  write(disc / "PSP_GAME" / "USRDIR" / "Data" / "NowLoading.DAT", "picture");
  EXPECT_EQ(readConsole("disc0:/PSP_GAME/USRDIR/Data/NowLoading.DAT"), "picture");
  EXPECT_EQ(readConsole("disc0:/psp_game/usrdir/data/nowloading.dat"), "picture");
  // Device names ignore case too, and umd0 reaches the same files as disc0.
  EXPECT_EQ(readConsole("UMD0:/Psp_Game/UsrDir/DATA/NOWLOADING.dat"), "picture");
  SceIoStat st;
  ASSERT_EQ(sceIoGetstat("disc0:/psp_game/USRDIR/data", &st), 0);
  EXPECT_EQ(st.st_mode & SCE_STM_FDIR, SCE_STM_FDIR);
}

TEST_F(Io, MemoryStickKeepsTheCaseItWasGivenAndFindsNamesInAnyCase) {
  ASSERT_EQ(sceIoMkdir("ms0:/Save", 0777), 0);
  // "save" finds the existing folder "Save", while the new file takes the spelling given here.
  SceUID fd = sceIoOpen("ms0:/save/DATA.BIN", SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0777);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sceIoWrite(fd, "one", 3), 3);
  sceIoClose(fd);
  EXPECT_TRUE(std::filesystem::exists(ms / "Save" / "DATA.BIN"));
  // Writing under another case replaces the same file rather than making a second one.
  fd = sceIoOpen("ms0:/SAVE/data.bin", SCE_O_WRONLY | SCE_O_CREAT | SCE_O_TRUNC, 0777);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sceIoWrite(fd, "two", 3), 3);
  sceIoClose(fd);
  // Counts the folder's entries. On a case-sensitive host a second spelling could otherwise have
  // become a second file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ms / "Save"), {}), 1);
  EXPECT_EQ(read(ms / "Save" / "DATA.BIN"), "two");
  EXPECT_EQ(sceIoMkdir("ms0:/SAVE", 0777), sce::kErrnoFileExists);
}

TEST_F(Io, HostDeviceIsExactAboutCase) {
  write(host / "file.txt", "x");
  EXPECT_EQ(readConsole("host0:/file.txt"), "x");
  // Unlike the disc and the stick, this device does not find a name given in another case.
  EXPECT_EQ(sceIoOpen("host0:/FILE.TXT", SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
}

// ---- Read-only disc ------------------------------------------------------------------------------

TEST_F(Io, DiscRefusesEveryChange) {
  write(disc / "file.bin", "original");
  std::filesystem::create_directories(disc / "dir");
  // Read access alone does not make an open acceptable: creating, truncating or appending is
  // refused as well.
  const int writeFlags[] = {SCE_O_WRONLY, SCE_O_RDWR, SCE_O_RDONLY | SCE_O_CREAT, SCE_O_RDONLY | SCE_O_TRUNC,
                            SCE_O_RDONLY | SCE_O_APPEND};
  for (int flags : writeFlags) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(sceIoOpen("disc0:/file.bin", flags, 0777), sce::kErrnoReadOnly);
    // new.bin does not exist, yet the answer is "read-only" and not "not found", so the refusal
    // comes ahead of the look-up result.
    EXPECT_EQ(sceIoOpen("disc0:/new.bin", flags | SCE_O_CREAT, 0777), sce::kErrnoReadOnly);
  }
  EXPECT_EQ(sceIoRemove("disc0:/file.bin"), sce::kErrnoReadOnly);
  EXPECT_EQ(sceIoRename("disc0:/file.bin", "disc0:/renamed.bin"), sce::kErrnoReadOnly);
  EXPECT_EQ(sceIoMkdir("disc0:/newdir", 0777), sce::kErrnoReadOnly);
  EXPECT_EQ(sceIoRmdir("disc0:/dir"), sce::kErrnoReadOnly);
  SceUID fd = sceIoOpen("disc0:/file.bin", SCE_O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  // Here the descriptor is valid but open for reading only, hence kErrnoBadFile. An unknown
  // descriptor answers kErrorIoBadFile instead.
  EXPECT_EQ(sceIoWrite(fd, "x", 1), sce::kErrnoBadFile);
  sceIoClose(fd);
  EXPECT_EQ(read(disc / "file.bin"), "original");
  EXPECT_FALSE(std::filesystem::exists(disc / "new.bin"));
  EXPECT_TRUE(std::filesystem::exists(disc / "dir"));
  SceIoStat st;
  ASSERT_EQ(sceIoGetstat("disc0:/file.bin", &st), 0);
  // 0222 covers the write bits of owner, group and others; none may be set for a disc file.
  EXPECT_EQ(st.st_mode & 0222, 0);
}

// ---- Open flags, read, write, seek, status -------------------------------------------------------

TEST_F(Io, OpenFlagsCreateTruncateAppendAndExclude) {
  EXPECT_EQ(sceIoOpen("ms0:/f.txt", SCE_O_WRONLY, 0777), sce::kErrnoFileNotFound);
  SceUID fd = sceIoOpen("ms0:/f.txt", SCE_O_WRONLY | SCE_O_CREAT, 0777);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sceIoWrite(fd, "hello world", 11), 11);
  // A read of zero bytes succeeds even with a null buffer and on a descriptor opened for writing
  // only.
  EXPECT_EQ(sceIoRead(fd, nullptr, 0), 0);
  char c;
  EXPECT_EQ(sceIoRead(fd, &c, 1), sce::kErrnoBadFile);  // opened for writing only
  sceIoClose(fd);
  EXPECT_EQ(sceIoOpen("ms0:/f.txt", SCE_O_WRONLY | SCE_O_CREAT | SCE_O_EXCL, 0777), sce::kErrnoFileExists);

  fd = sceIoOpen("ms0:/f.txt", SCE_O_WRONLY | SCE_O_APPEND, 0777);
  ASSERT_GE(fd, 0);
  // Append mode puts the byte behind the existing 11, without a seek.
  EXPECT_EQ(sceIoWrite(fd, "!", 1), 1);
  sceIoClose(fd);
  EXPECT_EQ(read(ms / "f.txt"), "hello world!");

  fd = sceIoOpen("ms0:/f.txt", SCE_O_RDWR, 0777);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sceIoWrite(fd, "J", 1), 1);
  char buf[16] = {};
  // Reading and writing share one position: writing "J" moves it to 1, so 11 of the 12 bytes are
  // left. The zeroed buffer supplies the end of the string.
  EXPECT_EQ(sceIoRead(fd, buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "ello world!");
  sceIoClose(fd);
  EXPECT_EQ(read(ms / "f.txt"), "Jello world!");

  fd = sceIoOpen("ms0:/f.txt", SCE_O_WRONLY | SCE_O_TRUNC, 0777);
  ASSERT_GE(fd, 0);
  sceIoClose(fd);
  EXPECT_EQ(read(ms / "f.txt"), "");
  EXPECT_EQ(sceIoOpen("ms0:/", SCE_O_RDONLY, 0), sce::kErrnoIsDirectory);
}

TEST_F(Io, SeekFromEachOrigin) {
  write(disc / "ten.bin", "0123456789");
  SceUID fd = sceIoOpen("disc0:/ten.bin", SCE_O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  // Ten bytes put the end at 10; three back is 7, and two back from there is 5, where the digit
  // '5' stands.
  EXPECT_EQ(sceIoLseek(fd, 0, SCE_SEEK_END), 10);
  EXPECT_EQ(sceIoLseek(fd, -3, SCE_SEEK_END), 7);
  EXPECT_EQ(sceIoLseek(fd, -2, SCE_SEEK_CUR), 5);
  char c = 0;
  EXPECT_EQ(sceIoRead(fd, &c, 1), 1);
  EXPECT_EQ(c, '5');
  EXPECT_EQ(sceIoLseek32(fd, 2, SCE_SEEK_SET), 2);
  // Seeking past the end is allowed; only the read there comes back empty.
  EXPECT_EQ(sceIoLseek(fd, 100, SCE_SEEK_SET), 100);
  EXPECT_EQ(sceIoRead(fd, &c, 1), 0);  // beyond the end: nothing
  EXPECT_EQ(sceIoLseek(fd, -1, SCE_SEEK_SET), sce::kErrnoInvalid);
  EXPECT_EQ(sceIoLseek(fd, 0, 3), sce::kErrnoInvalid);
  // The two refused seeks left the position at 100.
  EXPECT_EQ(sceIoLseek32(fd, 0, SCE_SEEK_CUR), 100);
  sceIoClose(fd);
}

TEST_F(Io, StatusGivesTypeSizeAndTimes) {
  write(ms / "dir" / "five.bin", "12345");
  SceIoStat st;
  ASSERT_EQ(sceIoGetstat("ms0:/dir/five.bin", &st), 0);
  // Masking with both type bits shows that the file bit is set and the folder bit is not.
  EXPECT_EQ(st.st_mode & (SCE_STM_FREG | SCE_STM_FDIR), SCE_STM_FREG);
  EXPECT_EQ(st.st_attr & SCE_STA_FREG, SCE_STA_FREG);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_GE(st.st_modify.year, 2000);
  EXPECT_GE(st.st_modify.month, 1);
  EXPECT_LE(st.st_modify.month, 12);
  EXPECT_EQ(st.st_private[0], 0u);  // no sector numbers off the disc
  ASSERT_EQ(sceIoGetstat("ms0:/dir", &st), 0);
  EXPECT_EQ(st.st_mode & (SCE_STM_FREG | SCE_STM_FDIR), SCE_STM_FDIR);
  EXPECT_EQ(sceIoGetstat("ms0:/dir/none.bin", &st), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoGetstat("ms0:/none/five.bin", &st), sce::kErrnoFileNotFound);
  // A file used as a folder within the path gives "not a directory", while a missing folder above
  // gives "not found".
  EXPECT_EQ(sceIoGetstat("ms0:/dir/five.bin/x", &st), sce::kErrnoNotDirectory);
}

TEST_F(Io, DiscFilesReopenByTheSectorTheirStatusReports) {
  write(disc / "data" / "a.bin", std::string(5000, 'a'));
  write(disc / "data" / "b.bin", "bbbb");
  SceIoStat a, b;
  ASSERT_EQ(sceIoGetstat("disc0:/data/a.bin", &a), 0);
  ASSERT_EQ(sceIoGetstat("disc0:/data/b.bin", &b), 0);
  EXPECT_NE(a.st_private[0], 0u);
  // With sectors of 2048 bytes, 5000 bytes fill two and part of a third, so b can start no earlier
  // than three sectors after a.
  EXPECT_GE(b.st_private[0], a.st_private[0] + 3);  // 5000 bytes take three sectors
  SceIoStat again;
  ASSERT_EQ(sceIoGetstat("DISC0:/DATA/B.BIN", &again), 0);
  // The number belongs to the file, not to the spelling used to ask for it, and stays the same
  // between calls.
  EXPECT_EQ(again.st_private[0], b.st_private[0]);

  char name[64];
  // Such a name carries the start sector and the size in hexadecimal, so the file opens without
  // its path.
  snprintf(name, sizeof name, "disc0:/sce_lbn0x%x_size0x%x", b.st_private[0], 4u);
  EXPECT_EQ(readConsole(name), "bbbb");
  EXPECT_EQ(sceIoOpen(name, SCE_O_RDWR, 0), sce::kErrnoReadOnly);
  // A sector number far beyond this small tree, where no file starts.
  snprintf(name, sizeof name, "disc0:/sce_lbn0x%x_size0x%x", 0x7fffff0u, 4u);
  EXPECT_EQ(sceIoOpen(name, SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
}

// ---- Asynchronous reads ---------------------------------------------------------------------------

TEST_F(Io, AsyncReadIsDoneAtOnceAndItsResultIsCollectedOnce) {
  write(disc / "seven.bin", "1234567");
  SceUID fd = sceIoOpen("disc0:/seven.bin", SCE_O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  SceInt64 result = -1;
  // With no read begun, both polling and waiting answer an error at once instead of blocking.
  EXPECT_EQ(sceIoPollAsync(fd, &result), sce::kErrorIoNoAsync);
  EXPECT_EQ(sceIoWaitAsync(fd, &result), sce::kErrorIoNoAsync);

  char buf[8] = {};
  ASSERT_EQ(sceIoReadAsync(fd, buf, 4), 0);
  EXPECT_EQ(sceIoPollAsync(fd, &result), 0);
  EXPECT_EQ(result, 4);
  EXPECT_STREQ(buf, "1234");
  // The poll before this one collected the result, so nothing is left to ask for.
  EXPECT_EQ(sceIoPollAsync(fd, &result), sce::kErrorIoNoAsync);

  ASSERT_EQ(sceIoReadAsync(fd, buf, 8), 0);
  EXPECT_EQ(sceIoWaitAsync(fd, &result), 0);
  // The first read took 4 of the 7 bytes, so a request for 8 gets the remaining 3. The next one,
  // at the end, gives 0, which is a result and not an error.
  EXPECT_EQ(result, 3);
  ASSERT_EQ(sceIoReadAsync(fd, buf, 8), 0);  // at the end
  EXPECT_EQ(sceIoWaitAsyncCB(fd, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sceIoWaitAsyncCB(fd, &result), sce::kErrorIoNoAsync);
  sceIoClose(fd);
  // Closing the descriptor changes the answer from "no asynchronous call" to "bad descriptor".
  EXPECT_EQ(sceIoReadAsync(fd, buf, 4), sce::kErrorIoBadFile);
  EXPECT_EQ(sceIoPollAsync(fd, &result), sce::kErrorIoBadFile);
}

// ---- Directories, remove, rename ------------------------------------------------------------------

TEST_F(Io, DirectoryListingIsSortedWithTypesAndSizes) {
  // Written as b before a, so the expected order cannot come from the order of creation.
  write(disc / "d" / "b.txt", "bb");
  write(disc / "d" / "a.txt", "a");
  std::filesystem::create_directories(disc / "d" / "sub");
  SceUID dfd = sceIoDopen("disc0:/D");
  ASSERT_GE(dfd, 0);
  std::vector<std::string> names;
  std::vector<SceOff> sizes;
  std::vector<SceMode> types;
  SceIoDirent entry;
  int r;
  // A positive answer means one entry was filled in and 0 means the end; asking again after the
  // end still gives 0.
  while ((r = sceIoDread(dfd, &entry)) > 0) {
    names.push_back(entry.d_name);
    sizes.push_back(entry.d_stat.st_size);
    types.push_back(entry.d_stat.st_mode & (SCE_STM_FDIR | SCE_STM_FREG));
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  // A folder reports size 0, whatever size the host gives it.
  EXPECT_EQ(sizes, (std::vector<SceOff>{1, 2, 0}));
  EXPECT_EQ(types, (std::vector<SceMode>{SCE_STM_FREG, SCE_STM_FREG, SCE_STM_FDIR}));
  EXPECT_EQ(sceIoDread(dfd, &entry), 0);
  // A directory descriptor is not a file descriptor, and the other way round.
  EXPECT_EQ(sceIoClose(dfd), sce::kErrorIoBadFile);
  EXPECT_EQ(sceIoDclose(dfd), 0);
  EXPECT_EQ(sceIoDread(dfd, &entry), sce::kErrorIoBadFile);
  SceUID fd = sceIoOpen("disc0:/d/a.txt", SCE_O_RDONLY, 0);
  EXPECT_EQ(sceIoDread(fd, &entry), sce::kErrorIoBadFile);
  EXPECT_EQ(sceIoDclose(fd), sce::kErrorIoBadFile);
  sceIoClose(fd);
  EXPECT_EQ(sceIoDopen("disc0:/d/a.txt"), sce::kErrnoNotDirectory);
  EXPECT_EQ(sceIoDopen("disc0:/none"), sce::kErrnoFileNotFound);
}

TEST_F(Io, RemoveRenameAndDirectories) {
  ASSERT_EQ(sceIoMkdir("ms0:/PSP", 0777), 0);
  ASSERT_EQ(sceIoMkdir("ms0:/PSP/SAVEDATA", 0777), 0);
  write(ms / "PSP" / "SAVEDATA" / "tmp.bin", "new");
  write(ms / "PSP" / "SAVEDATA" / "DATA.BIN", "old");
  // Renaming over an existing file replaces it.
  EXPECT_EQ(sceIoRename("ms0:/PSP/SAVEDATA/tmp.bin", "ms0:/PSP/SAVEDATA/DATA.BIN"), 0);
  EXPECT_EQ(read(ms / "PSP" / "SAVEDATA" / "DATA.BIN"), "new");
  EXPECT_FALSE(std::filesystem::exists(ms / "PSP" / "SAVEDATA" / "tmp.bin"));
  EXPECT_EQ(sceIoRename("ms0:/PSP/SAVEDATA/tmp.bin", "ms0:/x.bin"), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoRename("ms0:/PSP/SAVEDATA/DATA.BIN", "host0:/DATA.BIN"), sce::kErrorIoCrossDevice);
  // fatms0 and ms0 are two names of one device, so this is no cross-device move, unlike the one to
  // host0 above.
  EXPECT_EQ(sceIoRename("fatms0:/PSP/SAVEDATA/DATA.BIN", "ms0:/moved.bin"), 0);
  EXPECT_EQ(read(ms / "moved.bin"), "new");

  // PSP still holds SAVEDATA. It can go only after SAVEDATA has been removed, which in turn is
  // empty because its one file was moved out.
  EXPECT_EQ(sceIoRmdir("ms0:/PSP"), sce::kErrnoNotEmpty);
  EXPECT_EQ(sceIoRmdir("ms0:/moved.bin"), sce::kErrnoNotDirectory);
  EXPECT_EQ(sceIoRemove("ms0:/PSP"), sce::kErrnoIsDirectory);
  EXPECT_EQ(sceIoRmdir("ms0:/PSP/SAVEDATA"), 0);
  EXPECT_EQ(sceIoRmdir("ms0:/PSP"), 0);
  // The device root cannot be removed, even when nothing but one file is left on it.
  EXPECT_EQ(sceIoRmdir("ms0:/"), sce::kErrnoBusy);
  EXPECT_EQ(sceIoRemove("ms0:/moved.bin"), 0);
  EXPECT_EQ(sceIoRemove("ms0:/moved.bin"), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceIoOpen("ms0:/moved.bin", SCE_O_RDONLY, 0), sce::kErrnoFileNotFound);
  // Only the last folder of the path is created; a missing parent is an error.
  EXPECT_EQ(sceIoMkdir("ms0:/a/b", 0777), sce::kErrnoFileNotFound);
}

// ---- Limits and bad arguments ---------------------------------------------------------------------

TEST_F(Io, DescriptorTableHasRoomFor61FilesAndDirectories) {
  write(disc / "f.bin", "f");
  std::vector<SceUID> fds;
  // 60 files and one folder share the 61 places. Descriptors start at 3, as 0 to 2 are not given
  // out.
  for (int i = 0; i < 60; ++i) {
    SceUID fd = sceIoOpen("disc0:/f.bin", SCE_O_RDONLY, 0);
    ASSERT_GE(fd, 3);
    fds.push_back(fd);
  }
  SceUID dfd = sceIoDopen("disc0:/");
  ASSERT_GE(dfd, 3);
  EXPECT_EQ(sceIoOpen("disc0:/f.bin", SCE_O_RDONLY, 0), sce::kErrorIoTooManyFiles);
  EXPECT_EQ(sceIoDopen("disc0:/"), sce::kErrorIoTooManyFiles);
  EXPECT_EQ(sceIoOpen("ms0:/new.bin", SCE_O_WRONLY | SCE_O_CREAT, 0777), sce::kErrorIoTooManyFiles);
  // One closed descriptor makes room for exactly the next open, even straight after the table was
  // full.
  ASSERT_EQ(sceIoClose(fds.back()), 0);
  fds.back() = sceIoOpen("disc0:/f.bin", SCE_O_RDONLY, 0);
  EXPECT_GE(fds.back(), 3);
  for (SceUID fd : fds) EXPECT_EQ(sceIoClose(fd), 0);
  EXPECT_EQ(sceIoDclose(dfd), 0);
}

TEST_F(Io, BadDescriptorsPointersAndSizesAnswerErrors) {
  write(disc / "f.bin", "content");
  SceUID fd = sceIoOpen("disc0:/f.bin", SCE_O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  char buf[8];
  void* outsideMap = reinterpret_cast<void*>(0x00010000);  // console address outside the map
  void* lowPage = reinterpret_cast<void*>(0x10);

  // Covers a negative number, the low numbers that are not given out, and higher ones that are not
  // open here.
  for (SceUID bad : {-1, 0, 1, 2, 63, 64, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(sceIoRead(bad, buf, 1), sce::kErrorIoBadFile);
    EXPECT_EQ(sceIoWrite(bad, buf, 1), sce::kErrorIoBadFile);
    EXPECT_EQ(sceIoLseek(bad, 0, SCE_SEEK_SET), sce::kErrorIoBadFile);
    EXPECT_EQ(sceIoClose(bad), sce::kErrorIoBadFile);
  }
  EXPECT_EQ(sceIoRead(fd, nullptr, 4), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoRead(fd, outsideMap, 4), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoRead(fd, lowPage, 4), sce::kErrorIllegalAddress);
  // A size with the top bit set could not be returned as a positive byte count, so it is refused
  // even though the buffer is valid.
  EXPECT_EQ(sceIoRead(fd, buf, 0x80000000u), sce::kErrorIoInvalid);
  EXPECT_EQ(sceIoReadAsync(fd, nullptr, 4), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoOpen(nullptr, SCE_O_RDONLY, 0), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoOpen(static_cast<const char*>(outsideMap), SCE_O_RDONLY, 0), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoGetstat("disc0:/f.bin", nullptr), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoGetstat("disc0:/f.bin", static_cast<SceIoStat*>(outsideMap)), sce::kErrorIllegalAddress);
  SceInt64 result;
  ASSERT_EQ(sceIoReadAsync(fd, buf, 1), 0);
  // A bad result address fails without using up the result: the next wait, with a proper address,
  // still collects it.
  EXPECT_EQ(sceIoWaitAsync(fd, static_cast<SceInt64*>(outsideMap)), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoWaitAsync(fd, &result), 0);
  SceUID dfd = sceIoDopen("disc0:/");
  EXPECT_EQ(sceIoDread(dfd, nullptr), sce::kErrorIllegalAddress);
  sceIoDclose(dfd);
  // 300 characters exceed the 255 that common host file systems allow for one name.
  std::string longName = "ms0:/" + std::string(300, 'x');
  EXPECT_EQ(sceIoOpen(longName.c_str(), SCE_O_WRONLY | SCE_O_CREAT, 0777), sce::kErrnoNameTooLong);
  // The descriptor survived all of it.
  EXPECT_EQ(sceIoLseek(fd, 0, SCE_SEEK_SET), 0);
  // The asynchronous read had moved the position to 1, hence the seek to the start; "content" is
  // seven bytes long.
  EXPECT_EQ(sceIoRead(fd, buf, 7), 7);
  EXPECT_EQ(sceIoClose(fd), 0);
}

// ---- Memory Stick device control ------------------------------------------------------------------

TEST_F(Io, MemoryStickInsertionAndFreeSpace) {
  int inserted = -1;
  EXPECT_EQ(sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, 4), 0);
  EXPECT_EQ(inserted, 1);

  SceIoMsCapacity capacity{};
  // The command's input is the address of the record, not the record, so what gets passed is a
  // pointer to this pointer.
  SceIoMsCapacity* address = &capacity;  // host memory: the address as a pointer
  ASSERT_EQ(sceIoDevctl("ms0:", SCE_MS_DEVCTL_FREE_SPACE, &address, sizeof address, nullptr, 0), 0);
  EXPECT_EQ(capacity.sectorSize * capacity.sectorsPerCluster, 32768u);
  EXPECT_GT(capacity.totalClusters, 0u);
  EXPECT_LE(capacity.freeClusters, capacity.totalClusters);
  // Free space stays below 2 GiB, so that its byte count fits a signed 32-bit number. The product
  // is taken in 64 bits because in 32 it could wrap and pass by mistake.
  EXPECT_LT(uint64_t{capacity.freeClusters} * 32768u, uint64_t{1} << 31);
  EXPECT_EQ(capacity.totalSectors, capacity.totalClusters * capacity.sectorsPerCluster);

  // A record in console memory is passed as its 32-bit console address.
  auto* record = static_cast<SceIoMsCapacity*>(platform::memory::allocate(2, sizeof(SceIoMsCapacity), 16, false));
  ASSERT_NE(record, nullptr);
  *record = SceIoMsCapacity{};
  uint32_t consoleAddress = platform::memory::toConsole(record);
  ASSERT_EQ(sceIoDevctl("ms0:", SCE_MS_DEVCTL_FREE_SPACE, &consoleAddress, 4, nullptr, 0), 0);
  EXPECT_EQ(record->sectorSize, capacity.sectorSize);
  EXPECT_EQ(record->totalClusters, capacity.totalClusters);
  platform::memory::release(record);

  EXPECT_EQ(sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, nullptr, 4), sce::kErrorIoInvalid);
  // The answer needs four bytes, so room for two is refused, just like a null output.
  EXPECT_EQ(sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, 2), sce::kErrorIoInvalid);
  uint32_t badAddress = 0x10;
  EXPECT_EQ(sceIoDevctl("ms0:", SCE_MS_DEVCTL_FREE_SPACE, &badAddress, 4, nullptr, 0), sce::kErrorIllegalAddress);
  EXPECT_EQ(sceIoDevctl("ms0:", 0x12345678, nullptr, 0, nullptr, 0), sce::kErrorIoUnsupported);
  // Here the device is known but the command does not apply to it; an unknown device gives a
  // different error.
  EXPECT_EQ(sceIoDevctl("disc0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, 4), sce::kErrorIoUnsupported);
  EXPECT_EQ(sceIoDevctl("nodev0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, 4), sce::kErrorIoNoDevice);
  SceUID unknownCallback = 12345;
  EXPECT_EQ(sceIoDevctl("fatms0:", SCE_MS_DEVCTL_UNREGISTER_CALLBACK, &unknownCallback, 4, nullptr, 0),
            sce::kErrorIoInvalid);

  write(ms / "f.bin", "x");
  // Only the flag changes. The file stays in its host folder, so it can be read again once the
  // stick is back.
  platform::io::setMemoryStickInserted(false);
  EXPECT_EQ(sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, 4), 0);
  EXPECT_EQ(inserted, 0);
  EXPECT_EQ(sceIoOpen("ms0:/f.bin", SCE_O_RDONLY, 0), sce::kErrorIoNoDevice);
  platform::io::setMemoryStickInserted(true);
  EXPECT_EQ(readConsole("ms0:/f.bin"), "x");
}

TEST_F(Io, DescriptorsOpenedBeforeTheMediumLeftFailUntilItIsBack) {
  write(disc / "d.bin", "disc");
  write(ms / "m.bin", "");
  SceUID discFd = sceIoOpen("disc0:/d.bin", SCE_O_RDONLY, 0);
  SceUID msFd = sceIoOpen("ms0:/m.bin", SCE_O_WRONLY, 0);
  SceUID dirFd = sceIoDopen("disc0:/");
  ASSERT_GE(discFd, 0);
  ASSERT_GE(msFd, 0);
  ASSERT_GE(dirFd, 0);
  char buf[4];
  SceIoDirent entry;
  platform::io::setDiscInserted(false);
  platform::io::setMemoryStickInserted(false);
  // The two media answer differently when out: the disc with "no medium", the stick with "no
  // device".
  EXPECT_EQ(sceIoRead(discFd, buf, 4), sce::kErrorUmdNoMedium);
  EXPECT_EQ(sceIoLseek(discFd, 0, SCE_SEEK_SET), sce::kErrorUmdNoMedium);
  EXPECT_EQ(sceIoDread(dirFd, &entry), sce::kErrorUmdNoMedium);
  EXPECT_EQ(sceIoWrite(msFd, "x", 1), sce::kErrorIoNoDevice);
  platform::io::setDiscInserted(true);
  platform::io::setMemoryStickInserted(true);
  // The full four bytes show that the failed calls did not move the position, and that the old
  // descriptor works again without being reopened.
  EXPECT_EQ(sceIoRead(discFd, buf, 4), 4);
  EXPECT_EQ(sceIoDread(dirFd, &entry), 1);
  EXPECT_EQ(sceIoWrite(msFd, "x", 1), 1);
  EXPECT_EQ(sceIoClose(discFd), 0);
  EXPECT_EQ(sceIoClose(msFd), 0);
  EXPECT_EQ(sceIoDclose(dirFd), 0);
}

TEST_F(Io, DiscOutOfTheDriveAnswersNoMedium) {
  write(disc / "f.bin", "x");
  platform::io::setDiscInserted(false);
  EXPECT_EQ(sceUmdCheckMedium(), 0);
  // Compared whole, since no other state bit may be set with the disc out. With the disc in, only
  // the ready bit is tested, as others may accompany it.
  EXPECT_EQ(sceUmdGetDriveStat(), SCE_UMD_NOT_PRESENT);
  EXPECT_EQ(sceUmdActivate(1, "disc0:"), sce::kErrorUmdNoMedium);
  EXPECT_EQ(sceIoOpen("disc0:/f.bin", SCE_O_RDONLY, 0), sce::kErrorUmdNoMedium);
  platform::io::setDiscInserted(true);
  EXPECT_EQ(sceUmdCheckMedium(), 1);
  EXPECT_EQ(sceUmdActivate(1, "disc0:"), 0);
  EXPECT_EQ(sceUmdGetDriveStat() & SCE_UMD_READY, SCE_UMD_READY);
  // The disc is ready by now, so this wait has nothing to wait for and returns 0.
  EXPECT_EQ(sceUmdWaitDriveStat(SCE_UMD_READY), 0);
  EXPECT_EQ(readConsole("disc0:/f.bin"), "x");
}

}  // namespace
