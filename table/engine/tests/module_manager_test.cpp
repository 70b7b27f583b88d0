// The module loader: each path loaded once into its partition, a failed start reported and not
// kept, a failed load repeated every second, and every module stopped and unloaded in path order.
#include "table/engine/system/module_manager.h"

#include "platform/io/errors.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/tests/media_fixture.h"

namespace {

using platform::kernel::runConsole;
using ModuleTest = MediaTest;

// "kmodule" sorts before "module" and "libatrac3plus" before "libfont", so these paths in order of
// bytes run kAudioCodec, kSasCore, kAtrac, kFont.
constexpr const char* kAudioCodec = "disc0:/PSP_GAME/USRDIR/kmodule/audiocodec.prx";
constexpr const char* kSasCore = "disc0:/PSP_GAME/USRDIR/kmodule/sc_sascore.prx";
constexpr const char* kFont = "disc0:/PSP_GAME/USRDIR/module/libfont.prx";
constexpr const char* kAtrac = "disc0:/PSP_GAME/USRDIR/module/libatrac3plus.prx";

TEST_F(ModuleTest, ASecondLoadOfAPathAnswersTheSameIdAndLoadsNothing) {
  SceUID first = 0, second = 0, kernel = 0;
  runConsole([&] {
    // The manager is local to the console run, so its destructor makes its kernel calls on that
    // thread before the checks below read the record.
    ModuleManager modules;
    first = modules.LoadUserModule(kFont);
    second = modules.LoadUserModule(kFont);
    kernel = modules.LoadKernelModule(kSasCore);
    return 0;
  });
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first);
  const auto& loads = calls::recorded().loads;
  // Three requests leave two records: index 0 is the font and index 1 is kSasCore, because the
  // repeated font request reached no platform call.
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].path, kFont);
  EXPECT_EQ(loads[0].partition, 2);  // user
  EXPECT_EQ(loads[1].partition, 1);  // kernel
  for (const auto& load : loads) {
    EXPECT_EQ(load.optionSize, 20u);
    EXPECT_EQ(load.access, 1);
  }
  EXPECT_GT(kernel, 0);
}

TEST_F(ModuleTest, AFailedStartIsReportedAndNotKept) {
  // The start wrapper compares this path with the one recorded for the module's id, so the load
  // itself succeeds and the start fails.
  calls::recorded().startFailPath = kAtrac;
  SceUID failed = 0, again = 0;
  testing::internal::CaptureStderr();
  runConsole([&] {
    ModuleManager modules;
    failed = modules.LoadUserModule(kAtrac);
    // With the path cleared the second attempt can start; the id kept from it is the one stopped
    // when the manager goes.
    calls::recorded().startFailPath.clear();
    again = modules.LoadUserModule(kAtrac);
    return 0;
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "fatal error : cannot start disc0:/PSP_GAME/USRDIR/module/libatrac3plus.prx 0x80020132\n");
  EXPECT_EQ(failed, sce::kErrorModuleAlreadyStarted);
  EXPECT_GT(again, 0);
  EXPECT_EQ(calls::recorded().loads.size(), 2u);  // nothing was kept, so the file was loaded again
  EXPECT_EQ(calls::recorded().stops, std::vector<std::string>{kAtrac});  // only the started one
}

TEST_F(ModuleTest, AFailedLoadIsRepeatedEverySecond) {
  // The first two loads fail and the third succeeds, with a wait of one second after each failure:
  // 2,000,000 microseconds, and 100,000 more allowed for the calls themselves.
  calls::recorded().loadFailures = 2;
  SceUID id = 0;
  int64_t elapsed = 0;
  runConsole([&] {
    ModuleManager modules;
    int64_t start = sceKernelGetSystemTimeWide();
    id = modules.LoadKernelModule(kAudioCodec);
    elapsed = sceKernelGetSystemTimeWide() - start;
    return 0;
  });
  EXPECT_GT(id, 0);
  EXPECT_EQ(calls::recorded().loads.size(), 3u);
  EXPECT_GE(elapsed, 2000000);
  EXPECT_LT(elapsed, 2100000);
}

TEST_F(ModuleTest, TheStartUpModulesAreStoppedAndUnloadedInPathOrder) {
  runConsole([] {
    ModuleManager modules;
    modules.LoadKernelModule(kAudioCodec);
    modules.LoadKernelModule(kSasCore);
    modules.LoadUserModule(kFont);
    modules.LoadUserModule(kAtrac);
    return calls::recorded().stops.empty() ? 0 : 1;
  });
  // kAtrac was loaded last but comes before kFont, which tells path order from load order and from
  // its reverse.
  const std::vector<std::string> order = {kAudioCodec, kSasCore, kAtrac, kFont};
  EXPECT_EQ(calls::recorded().stops, order);
  EXPECT_EQ(calls::recorded().unloads, order);
}

}  // namespace
