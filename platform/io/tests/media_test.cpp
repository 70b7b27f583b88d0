// Disc and Memory Stick changes as console threads see them: callbacks, drive-state waits and the
// input script's events.
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

using Media = iotest::DeviceFixture;
using platform::kernel::runConsole;

// Filled by recordNotification, which both the Memory Stick and the disc callback share, so the
// order across the two devices can be compared as one list.
std::vector<int> notified;

int recordNotification(int, int arg, void*) {
  notified.push_back(arg);
  return 0;
}

TEST_F(Media, RegisteredCallbacksHearOfEveryChange) {
  notified.clear();
  int result = runConsole([] {
    SceUID msCallback = sceKernelCreateCallback("OnMS", recordNotification, nullptr);
    SceUID umdCallback = sceKernelCreateCallback("OnUMD", recordNotification, nullptr);
    if (sceIoDevctl("fatms0:", SCE_MS_DEVCTL_REGISTER_CALLBACK, &msCallback, 4, nullptr, 0) != 0) return 1;
    if (sceUmdRegisterUMDCallBack(umdCallback) != 0) return 2;

    platform::io::setMemoryStickInserted(false);
    // Checking after each change delivers that notification before the next change is made, so the
    // list gets one entry per change.
    sceKernelCheckCallback();
    platform::io::setMemoryStickInserted(true);
    sceKernelCheckCallback();
    platform::io::setDiscInserted(false);
    sceKernelCheckCallback();
    platform::io::setDiscInserted(true);
    sceKernelCheckCallback();

    // Once unregistered, nothing more arrives.
    if (sceIoDevctl("fatms0:", SCE_MS_DEVCTL_UNREGISTER_CALLBACK, &msCallback, 4, nullptr, 0) != 0) return 3;
    if (sceUmdUnRegisterUMDCallBack(umdCallback) != 0) return 4;
    // The first call took the id out of the list, so a second one has nothing to remove and must
    // answer with a negative code.
    if (sceUmdUnRegisterUMDCallBack(umdCallback) >= 0) return 5;
    // Both media change again with no callback registered; the list compared below must still hold
    // just the four earlier entries.
    platform::io::setMemoryStickInserted(false);
    platform::io::setDiscInserted(false);
    sceKernelCheckCallback();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(notified, (std::vector<int>{SCE_MS_CB_REMOVED, SCE_MS_CB_INSERTED, SCE_UMD_NOT_PRESENT,
                                        SCE_UMD_PRESENT | SCE_UMD_INITED | SCE_UMD_READY}));
}

TEST_F(Media, DriveWaitsBlockUntilTheDiscIsBackOrTheTimeRunsOut) {
  // Static, so that the lambdas, which capture nothing, can still reach it; cleared because it
  // outlives the test body.
  static std::vector<int> log;
  log.clear();
  int result = runConsole([] {
    platform::io::setDiscInserted(false);
    // With the disc out the state is 0x01, which shares no bit with READY (0x20), so this wait can
    // end only by its time limit.
    if (sceUmdWaitDriveStatWithTimer(SCE_UMD_READY, 50000) != sce::kErrorWaitTimeout) return 1;
    SceUID waiter = sceKernelCreateThread(
        "waiter",
        [](SceSize, void*) {
          // A timeout of 0 sets no limit here, so the 0 expected in the log can come only from the
          // disc's return.
          log.push_back(sceUmdWaitDriveStatCB(SCE_UMD_READY, 0));
          log.push_back(sceUmdGetDriveStat());
          return 0;
        },
        16, 16 * 1024, 0, nullptr);
    sceKernelStartThread(waiter, 0, nullptr);
    // Gives the waiter time to start and block. If its wait returned early, its result would be
    // logged ahead of the -1 and the comparison would fail.
    sceKernelDelayThread(100000);
    log.push_back(-1);  // the waiter is still waiting here
    platform::io::setDiscInserted(true);
    sceKernelWaitThreadEnd(waiter, nullptr);
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log, (std::vector<int>{-1, 0, SCE_UMD_PRESENT | SCE_UMD_INITED | SCE_UMD_READY}));
}

TEST_F(Media, InputScriptEventsTakeMediaOutAndPutThemBack) {
  // An earlier run that used the drive: what it set up must not end the following of events.
  ASSERT_EQ(runConsole([] { return sceUmdGetDriveStat() & SCE_UMD_READY ? 0 : 1; }), 0);
  std::string error;
  // Both media go out at 10 and come back at 20, so samples at the start, at 15 and at 25 fall
  // before, between and after the events.
  ASSERT_TRUE(platform::input::script().parse("10 disc-remove\n10 ms-remove\n20 disc-insert\n20 ms-insert\n",
                                              &error))
      << error;
  static std::vector<int> seen;
  seen.clear();
  int result = runConsole([] {
    auto sample = [] {
      // Starts at a value that is neither 0 nor 1, so a devctl that writes no answer shows up in
      // the comparison.
      int inserted = -1;
      sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, 4);
      seen.push_back(sceUmdGetDriveStat());
      seen.push_back(inserted);
    };
    sample();
    sceKernelDelayThread(15 * 16684);  // frame 15
    sample();
    sceKernelDelayThread(10 * 16684);  // frame 25
    sample();
    return 0;
  });
  platform::input::script().parse("", &error);
  EXPECT_EQ(result, 0);
  const int ready = SCE_UMD_PRESENT | SCE_UMD_INITED | SCE_UMD_READY;
  // Two values per sample, drive state then Memory Stick: both in, both out, both in again.
  EXPECT_EQ(seen, (std::vector<int>{ready, 1, SCE_UMD_NOT_PRESENT, 0, ready, 1}));
}

}  // namespace
