/*
 * Drives the engine's start-up, frame loop, system callbacks and shutdown on the platform's
 * kernel, with text, sound and pad replaced by counters. A test passes its console work to
 * runConsole as a lambda; the lambda's return value comes back as the result, so a distinct
 * non-zero code tells which step failed. Power, disc and memory stick events are produced by
 * calling the engine's handlers directly. The engine state is global and outlives a test, which is
 * why the fixture resets the parts that start-up and frame skipping go by.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/tests/startup_quit.h"
#include "engine/system/vlibneighbours.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/modules.h"
#include "platform/io/umd.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

// The neighbouring units that are not linked yet, as this fixture sees them: calls are counted.
namespace {
int gTextInits = 0;
int gSoundInits = 0;
int gSoundUpdates = 0;
int gPadReads = 0;
// Decides how a quit during start-up ends: true lets vlibStartup return to its caller, false ends
// the program through the system's exit.
bool gQuitReturns = false;
bool gDialogShown = false;
bool gEjectBeforeModules = false;
// One entry per ended frame, in order: true for a full draw, false for a frame that is only
// cleared or held.
std::vector<bool> gEndFrames;
}  // namespace

// The picture manager starts just before the platform modules load. The picture and frame calls
// are linked for real; the linker routes the engine's calls to them through these wrappers.
extern "C" void __real__Z15vlibPictureInitv();
extern "C" void __wrap__Z15vlibPictureInitv() {
  // The real start runs first, so the picture step is finished before the disc disappears and the
  // first module load is what meets the empty drive.
  __real__Z15vlibPictureInitv();
  if (gEjectBeforeModules) platform::io::setDiscInserted(false);
}

bool vlibQuitReturnsToCaller() { return gQuitReturns; }
void vlibTextInit() { ++gTextInits; }
void vlibSoundInit() { ++gSoundInits; }
void vlibSoundUpdate() { ++gSoundUpdates; }
extern "C" int __wrap__Z20vlibHasFrameCallbackv() { return gDialogShown ? 1 : 0; }
extern "C" void __wrap__Z14vlibGuEndFrameb(bool drawAll) {
  gEndFrames.push_back(drawAll);
  // Nothing is drawn, but the wait stays, so that a recorded frame still takes display time.
  vlibVblankWait();
}

namespace {

// Hands back one fixed sample per call, so gPadReads equals the number of times the source was
// asked.
int CountingPad(vlibPadSample* samples, int) {
  ++gPadReads;
  samples[0] = {0, 128, 128};
  return 1;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // With these left over from an earlier test, start-up would take its steps as already done.
    // The suspended flags are not reset here; the test that depends on their starting value sets
    // them itself.
    vlibSystemState.started = 0;
    vlibSystemState.stepMask = 0;
    vlibSystemState.frameSkip = 0;
    gTextInits = gSoundInits = gSoundUpdates = gPadReads = 0;
    gQuitReturns = gDialogShown = gEjectBeforeModules = false;
    gEndFrames.clear();
    vlibPadSetSource(CountingPad);
  }
  void TearDown() override { vlibPadSetSource(nullptr); }
};

}  // namespace

TEST_F(Engine, StartupRunsEveryStepOnceAndASecondCallLoadsNothing) {
  int first[6] = {};
  int result = platform::kernel::runConsole([&first] {
    vlibInitialize();
    if (vlibSystemState.stepMask != 0xff) return 1;
    // Copied before the second call, so that a module loaded again would show up as a changed id.
    std::memcpy(first, vlibSystemState.moduleIds, sizeof first);
    vlibInitialize();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(vlibSystemState.stepMask, 0xff);
  EXPECT_EQ(gTextInits, 1);
  EXPECT_EQ(gSoundInits, 1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_GE(first[i], 0) << i;
    EXPECT_EQ(vlibSystemState.moduleIds[i], first[i]) << "no module loaded again";
  }
  EXPECT_FALSE(vlibIsQuit());
}

namespace {

// The disc is taken out just before the platform modules load; the first load waits for it, and
// meanwhile the player quits and puts the disc back. Returns whether the start-up returned.
bool StartWithQuitDuringModuleLoads() {
  bool returned = false;
  gEjectBeforeModules = true;
  int result = platform::kernel::runConsole([&returned] {
    startup_quit::StartPlayerWhoQuits();
    vlibStartup();
    returned = true;
    return 7;
  });
  // The lambda's 7 can only come back if vlibStartup returned; when the system's exit ends the
  // program first, the result is 0 and returned stays false.
  EXPECT_EQ(result, returned ? 7 : 0);
  return returned;
}

}  // namespace

TEST_F(Engine, QuitDuringModuleLoadsReturnsWhereTheDeliverableSaysSo) {
  gQuitReturns = true;
  EXPECT_TRUE(StartWithQuitDuringModuleLoads()) << "the start-up returned to its caller";
  // 0x1f has the low five step bits set; the three missing from 0xff are the steps after the
  // module loads.
  EXPECT_EQ(vlibSystemState.stepMask, 0x1f) << "text, sound and network stay undone";
  EXPECT_GE(vlibSystemState.moduleIds[0], 0) << "the load that waited for the disc";
  for (int i = 1; i < 6; ++i) EXPECT_EQ(vlibSystemState.moduleIds[i], -1) << i;
  EXPECT_EQ(gTextInits + gSoundInits, 0);
  EXPECT_TRUE(vlibIsQuit());
}

TEST_F(Engine, QuitDuringModuleLoadsEndsTheProgram) {
  EXPECT_FALSE(StartWithQuitDuringModuleLoads()) << "ended by the system's exit";
  EXPECT_EQ(vlibSystemState.stepMask, 0x1f);
  EXPECT_EQ(gTextInits + gSoundInits, 0);
}

TEST_F(Engine, FrameSkipGivesClearOnlyFramesThenFullOnes) {
  int result = platform::kernel::runConsole([] {
    vlibStartup();
    vlibRequestFrameSkip(3);
    // The larger request wins: 3 then 1 gives three clear-only frames, where adding would give
    // four and replacing would give one.
    vlibRequestFrameSkip(1);
    if (!vlibIsFrameSkipped()) return 1;
    for (int i = 0; i < 5; ++i) vlibFrameSync(2);
    return vlibIsFrameSkipped();
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gEndFrames, (std::vector<bool>{false, false, false, true, true}));
}

TEST_F(Engine, FramesArePacedAtTwoVerticalBlanks) {
  std::vector<int> starts;
  int result = platform::kernel::runConsole([&starts] {
    vlibStartup();
    int frames = vlibGetFrameCount();
    for (int i = 0; i < 4; ++i) {
      vlibFrameSync(2);
      starts.push_back(vlibGetFrameVcount());
    }
    return vlibGetFrameCount() - frames;
  });
  EXPECT_EQ(result, 4);
  // Four frames give three distances, and each must be exactly 2.
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 2);
}

TEST_F(Engine, SuspendHoldsTheFrameWhilePadAndSoundAreStepped) {
  struct Seen {
    int vblanks = 0, padReads = 0, soundUpdates = 0;
    std::uint32_t statusAfter = 0;
  } seen;
  int result = platform::kernel::runConsole([&seen] {
    vlibStartup();
    // The resume arrives 20 vertical blanks later, from a thread of its own.
    SceUID resumer = sceKernelCreateThread(
        "resumer",
        [](SceSize, void*) {
          // 334,000 microseconds, slightly more than 20 frames at 60 Hz, so the 20 blanks expected
          // below have passed when the resume comes.
          sceKernelDelayThread(20 * 16700);
          vlibOnPower(1, 1 << 18, nullptr);
          return 0;
        },
        70, 64 * 1024, 0, nullptr);
    // The resumer must be running before this thread enters the held frame, as nothing else in the
    // test would end the hold.
    sceKernelStartThread(resumer, 0, nullptr);
    vlibOnPower(1, 1 << 16, nullptr);
    int before = sceDisplayGetVcount();
    int padBefore = gPadReads, soundBefore = gSoundUpdates;
    vlibFrameSync(2);
    seen.vblanks = sceDisplayGetVcount() - before;
    seen.padReads = gPadReads - padBefore;
    seen.soundUpdates = gSoundUpdates - soundBefore;
    vlibFrameSync(2);
    seen.statusAfter = vlibGetSystemStatus();
    return 0;
  });
  ASSERT_EQ(result, 0);
  EXPECT_GE(seen.vblanks, 20);
  // Nine is a floor, not an exact rate. The equal counts below show that pad and sound are stepped
  // together.
  EXPECT_GE(seen.padReads, 9);
  EXPECT_EQ(seen.padReads, seen.soundUpdates);
  EXPECT_EQ(gEndFrames.front(), false) << "a suspended frame is shown without the full draw";
  EXPECT_EQ(seen.statusAfter & kStatusSuspended, 0u);
}

TEST_F(Engine, DialogKeepsFramesRunningWhileSuspended) {
  gDialogShown = true;
  std::uint32_t status = 0;
  vlibPadPublished pad{};
  int result = platform::kernel::runConsole([&] {
    vlibStartup();
    vlibOnPower(1, 1 << 16, nullptr);
    // No thread sends a resume here, so a frame that held would not come back; reaching the second
    // one already shows that the dialog keeps frames going.
    vlibFrameSync(2);
    vlibFrameSync(2);
    status = vlibGetSystemStatus();
    vlibPadRead(&pad);
    vlibOnPower(1, 1 << 18, nullptr);
    // Still 1 just after the resume: the suspend is remembered until it has been seen.
    return vlibIsSuspended();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gEndFrames, (std::vector<bool>{false, false}));
  EXPECT_NE(status & kStatusSuspended, 0u);
  EXPECT_EQ(pad.analog, 0u) << "the published pad reads zero while suspended";
}

TEST_F(Engine, StatusWordFollowsTheCallbacks) {
  std::vector<std::uint32_t> words;
  int result = platform::kernel::runConsole([&words] {
    vlibStartup();
    vlibOnMemoryStick(1, 2, nullptr);  // removed: shown, but the game is not held
    // A frame runs between the callbacks and each reading, so the words are the ones the frame
    // loop arrives at.
    vlibFrameSync(0);
    words.push_back(vlibGetSystemStatus());
    vlibOnMemoryStick(1, 1, nullptr);
    vlibOnUmd(1, 0x01, nullptr);  // not present
    vlibFrameSync(0);
    words.push_back(vlibGetSystemStatus());
    vlibOnUmd(1, 0x04, nullptr);  // changed only: the flag stays
    vlibFrameSync(0);
    words.push_back(vlibGetSystemStatus());
    vlibOnUmd(1, 0x20, nullptr);  // ready
    vlibSetQuit();
    vlibFrameSync(0);
    words.push_back(vlibGetSystemStatus());
    return 0;
  });
  ASSERT_EQ(result, 0);
  EXPECT_EQ(words, (std::vector<std::uint32_t>{kStatusMsMissing, kStatusUmdUnusable,
                                               kStatusUmdUnusable, kStatusQuit}));
}

TEST_F(Engine, SuspendAndResumeInOneCallback) {
  vlibSystemState.suspended = 0;
  vlibSystemState.lastSeenSuspended = 0;
  // Both events arrive in one call. The current state ends at 0, yet vlibIsSuspended must report
  // that a suspend took place.
  vlibOnPower(1, (1 << 16) | (1 << 18), nullptr);
  EXPECT_EQ(vlibSystemState.suspended.load(), 0);
  EXPECT_EQ(vlibIsSuspended(), 1);
  vlibSystemState.lastSeenSuspended = 0;
}

TEST_F(Engine, FailedSemaphoreWaitLeavesTheGuardEmpty) {
  int result = platform::kernel::runConsole([] {
    // Starts at -1 so that the 0 written by the failed wait can be told from an untouched guard.
    int guard = -1;
    vlibSemaLock(&guard, 0x7fff);
    if (guard != 0 || vlibSemaUnlock(&guard) != 0) return 1;
    int id = vlibSemaCreate(1, 1, "guarded");
    vlibSemaLock(&guard, id);
    // The semaphore has a single count, so a poll must fail while the guard holds it and succeed
    // after the unlock.
    if (guard != id || vlibSemaPoll(id) >= 0) return 2;
    vlibSemaUnlock(&guard);
    return vlibSemaPoll(id) >= 0 ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(Engine, UnloadStopsAtTheFirstFailure) {
  int result = platform::kernel::runConsole([] {
    const char* names[6] = {"sc_sascore.prx", "audiocodec.prx", "libatrac3plus.prx",
                            "videocodec.prx", "mpegbase.prx", "mpeg.prx"};
    for (int i = 0; i < 6; ++i) {
      std::string path = std::string("disc0:/PSP_GAME/USRDIR/kmodule/") + names[i];
      int id = sceKernelLoadModule(path.c_str(), 0, nullptr);
      if (id < 0 || sceKernelStartModule(id, 0, nullptr, nullptr, nullptr) < 0) return 10 + i;
      vlibSystemState.moduleIds[i] = id;
    }
    int mpegbase = vlibSystemState.moduleIds[4];
    // The walk goes through slots 2, 5, 4, 3, 1, 0, so a bad id in slot 4 stops it after two
    // modules.
    vlibSystemState.moduleIds[4] = 0x7ffff;  // cannot be stopped
    if (vlibUnloadModules() != -1) return 1;
    // Walked: libatrac3plus, mpeg, then the failure; videocodec, audiocodec, sc_sascore stay.
    if (sceKernelUnloadModule(vlibSystemState.moduleIds[2]) >= 0) return 2;
    for (int i : {3, 1, 0}) {
      if (sceKernelStopModule(vlibSystemState.moduleIds[i], 0, nullptr, nullptr, nullptr) < 0)
        return 20 + i;
    }
    vlibSystemState.moduleIds[4] = mpegbase;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

namespace {
// These two are not reset in SetUp; the expected 1 holds while a single test reaches the shutdown.
int gTextTerms = 0;
int gSoundShutdowns = 0;
}  // namespace
void vlibTextTerm() { ++gTextTerms; }
void vlibSoundShutdown() { ++gSoundShutdowns; }

TEST_F(Engine, ShutdownUndoesTheStepsThatWereDone) {
  std::vector<int> stopResults;
  int result = platform::kernel::runConsole([&stopResults] {
    vlibStartup();
    int ids[6];
    std::memcpy(ids, vlibSystemState.moduleIds, sizeof ids);
    // The heap stays: this process's own objects live in it.
    vlibSystemState.stepMask &= static_cast<std::uint8_t>(~kStepHeap);
    vlibShutdown();
    // The saved ids must be refused now, since stopping a module that is still loaded would
    // succeed.
    for (int id : ids) stopResults.push_back(sceKernelStopModule(id, 0, nullptr, nullptr, nullptr));
    return vlibSystemState.stepMask;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(vlibSystemState.started, 0);
  EXPECT_EQ(gTextTerms, 1);
  EXPECT_EQ(gSoundShutdowns, 1);
  for (int r : stopResults) EXPECT_LT(r, 0) << "every platform module was unloaded";
}
