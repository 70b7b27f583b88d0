// The controller's samples from the input script and the window, and the power and exit events
// as console threads see them.
#include <csignal>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/ctrl.h"
#include "platform/system/power.h"
#include "platform/system/tests/fixture.h"

namespace {

namespace in = platform::input;
namespace k = platform::kernel;
using Events = systemtest::SystemFixture;

// The script's numbers are vertical blanks, and each blocking read returns the sample of the next
// one. So the first eight reads line up with frames 1 to 8, and entry i of the expected table
// belongs to frame i + 1.
TEST_F(Events, PadSamplesFollowTheScriptFrameByFrame) {
  script("3-5 pad circle\n4 pad circle cross\n6-7 analog 255 0\n9 pad start\n");
  // The console function captures nothing, so its results leave through statics; samples is
  // cleared because a static survives a repeated run of the test.
  static std::vector<SceCtrlData> samples;
  static int several, peeked, digitalX;
  samples.clear();
  k::runConsole([] {
    sceCtrlSetSamplingCycle(0);
    sceCtrlSetSamplingMode(SCE_CTRL_MODE_ANALOG);
    for (int i = 0; i < 8; ++i) {
      SceCtrlData d;
      if (sceCtrlReadBufferPositive(&d, 1) == 1) samples.push_back(d);  // waits for each sample
    }
    // Three vertical blanks without a read: the next read returns all three.
    for (int i = 0; i < 3; ++i) sceDisplayWaitVblankStart();
    SceCtrlData ring[64];
    // Room for 64 is offered, but only the three samples gathered since the last read come back.
    several = sceCtrlReadBufferPositive(ring, 64);
    peeked = sceCtrlPeekBufferPositive(ring, 1);
    sceCtrlSetSamplingMode(SCE_CTRL_MODE_DIGITAL);
    // The mode applies to samples taken from now on, so one more vertical blank has to pass before
    // the peek.
    sceDisplayWaitVblankStart();
    sceCtrlPeekBufferPositive(ring, 1);
    digitalX = ring[0].Lx;
    return 0;
  });
  ASSERT_EQ(samples.size(), 8u);
  // Frames 3 to 5 hold circle, and frame 4 adds cross through the second script line.
  const uint32_t buttons[8] = {0, 0, in::kCircle, in::kCircle | in::kCross, in::kCircle, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);  // the vertical blank of the sample
    EXPECT_EQ(samples[i].Buttons, buttons[i]);
    // Only frames 6 and 7 push the stick, to 255 and 0; elsewhere it rests at the centre, 128.
    bool pushed = i + 1 == 6 || i + 1 == 7;
    EXPECT_EQ(samples[i].Lx, pushed ? 255 : 128);
    EXPECT_EQ(samples[i].Ly, pushed ? 0 : 128);
  }
  EXPECT_LT(samples[0].TimeStamp, samples[1].TimeStamp);
  EXPECT_EQ(several, 3);
  EXPECT_EQ(peeked, 1);
  EXPECT_EQ(digitalX, 128) << "the digital mode does not read the stick";
}

// The counts 0 and 65 lie just outside the accepted range of 1 to 64.
TEST_F(Events, PadReadsRefuseBadArguments) {
  SceCtrlData d;
  EXPECT_EQ(sceCtrlReadBufferPositive(&d, 0), sce::kErrorInvalidSize);
  EXPECT_EQ(sceCtrlReadBufferPositive(&d, 65), sce::kErrorInvalidSize);
  EXPECT_EQ(sceCtrlPeekBufferPositive(nullptr, 1), sce::kErrorInvalidPointer);
  EXPECT_EQ(sceCtrlSetSamplingMode(2), sce::kErrorInvalidMode);
  EXPECT_EQ(sceCtrlSetSamplingCycle(100), sce::kErrorInvalidValue);
  // A successful call returns the cycle it replaces: 0 here, then 16666. The second call also puts
  // the cycle back to 0.
  EXPECT_EQ(sceCtrlSetSamplingCycle(16666), 0);
  EXPECT_EQ(sceCtrlSetSamplingCycle(0), 16666) << "the previous cycle";
}

TEST_F(Events, WindowKeysAndControllerMapThroughTheSettings) {
  namespace ps = platform::system;
  // The names are looked up in the default settings the fixture installed: Return is start, S is
  // cross and the controller's b is circle. Keyboard and controller bits are joined in one pad
  // state.
  ps::windowKey("Return", true);
  ps::windowKey("S", true);
  ps::windowControllerButton("b", true);
  ps::windowKey("F12", true);  // not mapped
  EXPECT_EQ(ps::windowPad().buttons, in::kStart | in::kCross | in::kCircle);
  ps::windowKey("S", false);
  ps::windowControllerButton("b", false);
  // Axis 0 is horizontal and axis 1 vertical. The ends of SDL's signed range map to the ends of
  // the pad's: 32767 to 255 and -32768 to 0.
  ps::windowControllerAxis(0, 32767);
  ps::windowControllerAxis(1, -32768);
  in::PadState pad = ps::windowPad();
  EXPECT_EQ(pad.buttons, in::kStart);
  EXPECT_EQ(pad.analogX, 255);
  EXPECT_EQ(pad.analogY, 0);
  // Everything still held is let go before the mapping changes, so the next part starts from a pad
  // at rest.
  ps::windowKey("Return", false);
  ps::windowControllerAxis(0, 0);
  ps::windowControllerAxis(1, 0);

  // A settings file can move a button to another key and take a key away.
  ps::setSettings(ps::parseSettings("key Space = start\nkey Return = none\nbutton a = circle\n"));
  // Return is now unmapped and adds nothing, so start can only come from Space, and a gives circle
  // in place of cross.
  ps::windowKey("Return", true);
  ps::windowKey("Space", true);
  ps::windowControllerButton("a", true);
  EXPECT_EQ(ps::windowPad().buttons, in::kStart | in::kCircle);
  ps::windowKey("Space", false);
  ps::windowControllerButton("a", false);
  ps::windowKey("Return", false);
  EXPECT_EQ(ps::windowPad().buttons, 0u);
}

std::vector<int> powerArgs;
// Keeps the arguments in order of arrival, so the test can compare the whole sequence at the end.
int onPower(int, int arg, void*) {
  powerArgs.push_back(arg);
  return 0;
}

// The script suspends at frame 5 and resumes at frame 9. The console thread first passes frame 5
// with plain waits, then collects the waiting event explicitly, and goes through the resume with
// callback waits.
TEST_F(Events, PowerEventsReachTheCallbackOnlyInCallbackWaits) {
  script("5 suspend\n9 resume\n");
  powerArgs.clear();
  static bool suspendedBetween, suspendedAfter;
  static std::vector<int> seenAtPlainWaits;
  int result = k::runConsole([] {
    SceUID cb = sceKernelCreateCallback("OnPower", onPower, nullptr);
    if (scePowerRegisterCallback(0, cb) != 0) return 1;
    // The second callback only serves the refusals: slot 0 is taken, and 16 is no valid slot.
    SceUID other = sceKernelCreateCallback("Other", onPower, nullptr);
    if (scePowerRegisterCallback(0, other) != SCE_POWER_ERROR_SLOT_IN_USE) return 2;
    if (scePowerRegisterCallback(16, other) != SCE_POWER_ERROR_INVALID_SLOT) return 3;
    while (sceDisplayGetVcount() < 8) sceDisplayWaitVblankStart();
    // A copy taken before any callback may run; it must be empty although the suspend has already
    // happened.
    seenAtPlainWaits = powerArgs;
    suspendedBetween = platform::system::suspended();
    // Delivers the pending suspend event here, before the resume of frame 9 can add its own.
    sceKernelCheckCallback();
    while (sceDisplayGetVcount() < 12) sceDisplayWaitVblankStartCB();
    suspendedAfter = platform::system::suspended();
    if (scePowerUnregisterCallback(0) != 0) return 4;
    // The first call emptied the slot, so the second has nothing to remove.
    if (scePowerUnregisterCallback(0) != SCE_POWER_ERROR_SLOT_EMPTY) return 5;
    return 0;
  });
  // The numbers 1 to 5 returned above tell which registration step failed.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(seenAtPlainWaits.empty()) << "plain waits run no callback";
  EXPECT_TRUE(suspendedBetween);
  EXPECT_FALSE(suspendedAfter);
  // One suspend gives one call, one resume two: first resuming, then complete.
  EXPECT_EQ(powerArgs, (std::vector<int>{SCE_POWER_CB_SUSPENDING, SCE_POWER_CB_RESUMING, SCE_POWER_CB_RESUME_COMPLETE}));
}

TEST_F(Events, ExitRequestNotifiesTheExitCallback) {
  static int exits;
  exits = 0;
  k::runConsole([] {
    SceUID cb = sceKernelCreateCallback(
        "OnExit",
        [](int, int, void*) {
          ++exits;
          return 0;
        },
        nullptr);
    sceKernelRegisterExitCallback(cb);
    platform::system::requestExit();  // as the window's close button does
    // A plain wait leaves the request pending; the callback wait further down is what lets the
    // exit callback run.
    sceDisplayWaitVblankStart();
    if (exits != 0) return 1;
    sceDisplayWaitVblankStartCB();
    return 0;
  });
  EXPECT_EQ(exits, 1);
}

TEST_F(Events, CtrlCIsTheSystemsQuitRequest) {
  // With a null new action sigaction only reports the present handler and changes nothing.
  struct sigaction now{};
  sigaction(SIGINT, nullptr, &now);
  // Under the default action raise would end the whole test process, and an ignored signal would
  // never reach the callback.
  if (now.sa_handler == SIG_IGN || now.sa_handler == SIG_DFL) GTEST_SKIP() << "Ctrl+C is not ours in this process";
  static int exits;
  exits = 0;
  k::runConsole([] {
    SceUID cb = sceKernelCreateCallback(
        "OnExit",
        [](int, int, void*) {
          ++exits;
          return 0;
        },
        nullptr);
    sceKernelRegisterExitCallback(cb);
    raise(SIGINT);
    // A few callback waits leave time for the request to arrive; the count must still end at one.
    for (int i = 0; i < 3; ++i) sceDisplayWaitVblankStartCB();
    return 0;
  });
  EXPECT_EQ(exits, 1);
}

}  // namespace
