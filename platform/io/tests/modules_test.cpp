/*
 * Checks module loading, the utility module calls and the hand-over to another program by the
 * codes a console program gets back. The loading tests take a module id through load, start, stop
 * and unload, and expect a distinct error for a call made out of turn. The launch tests cover how
 * an argument block is split into words, and calls to sceKernelLoadExec that must fail and return,
 * since one that succeeded would replace the process running the tests.
 */
#include "platform/io/modules.h"

#include "platform/io/loadexec.h"
#include "platform/io/tests/fixture.h"

namespace {

using Modules = iotest::DeviceFixture;

TEST_F(Modules, BuiltInModulesLoadStartStopAndUnloadWhetherOrNotTheDiscHoldsThem) {
  // The disc tree has no module directories at all.
  const char* paths[] = {
      "disc0:/PSP_GAME/USRDIR/kmodule/sc_sascore.prx", "disc0:/PSP_GAME/USRDIR/kmodule/audiocodec.prx",
      "disc0:/PSP_GAME/USRDIR/module/libatrac3plus.prx", "disc0:/PSP_GAME/USRDIR/kmodule/videocodec.prx",
      "disc0:/PSP_GAME/USRDIR/kmodule/mpegbase.prx",    "disc0:/PSP_GAME/USRDIR/module/mpeg.prx",
      "disc0:/PSP_GAME/USRDIR/module/libfont.prx",      "disc0:/PSP_GAME/USRDIR/module/PSPNET_ADHOC.PRX",
  };
  SceKernelLMOption option{20, 1, 1, 0, 0, 1, {0, 0}};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    SceUID id = sceKernelLoadModule(path, 0, &option);
    ASSERT_GT(id, 0);
    EXPECT_EQ(sceKernelUnloadModule(id), 0);  // loaded, never started: may go at once
    // Neither success nor a likely answer, so the 0 checked after the start must have been written
    // by the call.
    int status = -1;
    id = sceKernelLoadModule(path, 0, nullptr);
    ASSERT_GT(id, 0);
    // A successful start answers with the module's id, whereas stop and unload answer 0.
    EXPECT_EQ(sceKernelStartModule(id, 0, nullptr, &status, nullptr), id);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sceKernelStartModule(id, 0, nullptr, nullptr, nullptr), sce::kErrorModuleAlreadyStarted);
    // A started module has to be stopped before it can be unloaded; the refusal leaves it started,
    // as the stop that follows still succeeds.
    EXPECT_EQ(sceKernelUnloadModule(id), sce::kErrorModuleNotStopped);
    EXPECT_EQ(sceKernelStopModule(id, 0, nullptr, &status, nullptr), 0);
    EXPECT_EQ(sceKernelStopModule(id, 0, nullptr, nullptr, nullptr), sce::kErrorModuleAlreadyStopped);
    EXPECT_EQ(sceKernelUnloadModule(id), 0);
    // Unloading ends the id itself, so later calls report an unknown module and not a wrong state.
    EXPECT_EQ(sceKernelStartModule(id, 0, nullptr, nullptr, nullptr), sce::kErrorUnknownModule);
    EXPECT_EQ(sceKernelUnloadModule(id), sce::kErrorUnknownModule);
  }
}

TEST_F(Modules, OtherModuleFilesCannotBeLoaded) {
  // This file exists but is no built-in module, which separates the two errors below: a missing
  // file is not found, while a present one has an unsupported type.
  write(disc / "PSP_GAME" / "USRDIR" / "basic" / "other.prx", "not a module of ours");
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx", 0, nullptr), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/basic/other.prx", 0, nullptr),
            sce::kErrorUnsupportedPrxType);
  EXPECT_EQ(sceKernelLoadModule("nodev0:/kmodule/sc_sascore.prx", 0, nullptr), sce::kErrorIoNoDevice);
  EXPECT_EQ(sceKernelLoadModule(nullptr, 0, nullptr), sce::kErrorIllegalAddress);
  // Successful loads give ids above 0, so 0 and -5 can never name a module.
  EXPECT_EQ(sceKernelStartModule(0, 0, nullptr, nullptr, nullptr), sce::kErrorUnknownModule);
  EXPECT_EQ(sceKernelStopModule(-5, 0, nullptr, nullptr, nullptr), sce::kErrorUnknownModule);
}

TEST_F(Modules, LoadsFromTheDiscWaitForTheDisc) {
  platform::io::setDiscInserted(false);
  // The same path loads without being on the disc tree at all, yet it names disc0:, so it still
  // depends on a disc being in the drive.
  EXPECT_EQ(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/kmodule/sc_sascore.prx", 0, nullptr),
            sce::kErrorUmdNoMedium);
  platform::io::setDiscInserted(true);
  EXPECT_GT(sceKernelLoadModule("disc0:/PSP_GAME/USRDIR/kmodule/sc_sascore.prx", 0, nullptr), 0);
}

TEST_F(Modules, UtilityModulesLoadOnceAndUnloadOnce) {
  // Pairs each load function with its own unload function, so one sequence of checks serves both
  // the net modules and the general ones.
  struct Case {
    int (*load)(int);
    int (*unload)(int);
    int module;
  };
  const Case cases[] = {{sceUtilityLoadNetModule, sceUtilityUnloadNetModule, 1},
                        {sceUtilityLoadNetModule, sceUtilityUnloadNetModule, 2},
                        {sceUtilityLoadModule, sceUtilityUnloadModule, 0x300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    // Unloading before any load must fail, which also shows that the previous case left nothing
    // loaded under this number.
    EXPECT_EQ(c.unload(c.module), sce::kErrorUtilityModuleNotLoaded);
    EXPECT_EQ(c.load(c.module), 0);
    EXPECT_EQ(c.load(c.module), sce::kErrorUtilityModuleLoaded);
    EXPECT_EQ(c.unload(c.module), 0);
    EXPECT_EQ(c.unload(c.module), sce::kErrorUtilityModuleNotLoaded);
  }
  // Numbers outside the known set are refused as bad modules, which is a different answer from a
  // known module that is not loaded.
  EXPECT_EQ(sceUtilityLoadNetModule(0), sce::kErrorUtilityBadModule);
  EXPECT_EQ(sceUtilityLoadNetModule(8), sce::kErrorUtilityBadModule);
  EXPECT_EQ(sceUtilityLoadModule(0x999), sce::kErrorUtilityBadModule);
}

// ---- Hand-over: what is checked before the process is replaced ------------------------------------

TEST(LaunchWords, ArgumentBlocksSplitAtEachNul) {
  struct Case {
    std::string block;
    std::vector<std::string> words;
  };
  // The explicit lengths keep the NULs inside the strings; without them construction would stop at
  // the first one. A NUL ends a word, so a lone NUL gives one empty word and "A\0B\0" gives two
  // words with no empty third. Text without a final NUL still counts as a word, and an empty block
  // gives none.
  const Case cases[] = {
      {std::string("NORMAL\0", 7), {"NORMAL"}},
      {std::string("MULTI PLAY\0", 11), {"MULTI PLAY"}},
      {std::string("\0", 1), {""}},
      {std::string("A\0B\0", 4), {"A", "B"}},
      {std::string("AB", 2), {"AB"}},
      {std::string(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::io::launchWords(c.block.data(), c.block.size()), c.words) << c.block;
  }
}

TEST_F(Modules, HandOverToAPathWithoutAProgramAnswersNotFoundAndReturns) {
  write(disc / "PSP_GAME" / "USRDIR" / "plain" / "data.prx", "not executable");
  // A directory whose name looks like a module file: the path exists, but there is no program in
  // it to run.
  std::filesystem::create_directories(disc / "PSP_GAME" / "USRDIR" / "dir.prx");
  // sizeof counts the closing NUL, so the block passed is 7 bytes long.
  char argument[] = "NORMAL";
  SceKernelLoadExecParam param{16, sizeof argument, argument, nullptr};
  EXPECT_EQ(sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx", &param), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/plain/data.prx", &param), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/dir.prx", nullptr), sce::kErrnoFileNotFound);
  // Climbing above the disc's root must not reach a host program, even where one exists at that
  // place.
  EXPECT_EQ(sceKernelLoadExec("disc0:/../../bin/true", nullptr), sce::kErrnoFileNotFound);
  EXPECT_EQ(sceKernelLoadExec(nullptr, &param), sce::kErrorIllegalAddress);
  // The same missing path answered not found with a readable argument block, so the address error
  // here shows that the block is checked before the path is looked up.
  SceKernelLoadExecParam badArgument{16, 8, reinterpret_cast<void*>(0x20), nullptr};
  EXPECT_EQ(sceKernelLoadExec("disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx", &badArgument),
            sce::kErrorIllegalAddress);
}

}  // namespace
