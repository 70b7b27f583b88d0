// A quit while the engine starts, for the tests of the deliverables whose start-up then returns to
// its caller: the disc is out when the start-up begins, and while the engine waits for it the
// player quits and puts it back.
#pragma once

#include <gtest/gtest.h>

#include "engine/system/vlibsystem.h"
#include "platform/io/umd.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace startup_quit {

// Starts the player's thread on the console: a tenth of a second later it quits and puts the disc
// back.
inline void StartPlayerWhoQuits() {
  SceUID player = sceKernelCreateThread(
      "player",
      [](SceSize, void*) {
        sceKernelDelayThread(100000);
        vlibSetQuit();
        platform::io::setDiscInserted(true);
        return 0;
      },
      70, 64 * 1024, 0, nullptr);
  sceKernelStartThread(player, 0, nullptr);
}

// Whether the start-up returned to its caller (the program ended otherwise). `returned` reports it
// from the console thread; the start-up is left as the quit left it.
inline bool StartupReturnsAfterAQuit() {
  static bool returned;
  returned = false;
  vlibSystemState.started = 0;
  vlibSystemState.stepMask = 0;
  platform::io::setDiscInserted(false);
  platform::kernel::runConsole([] {
    StartPlayerWhoQuits();
    vlibStartup();
    returned = true;
    return 0;
  });
  platform::io::setDiscInserted(true);
  return returned;
}

// The deliverable's start-up came back with the quit flag raised, before text, sound and the
// network modules were started.
inline void ExpectQuitReturnsToTheCaller() {
  EXPECT_TRUE(StartupReturnsAfterAQuit()) << "the start-up ended the program";
  EXPECT_TRUE(vlibIsQuit());
  EXPECT_EQ(vlibSystemState.stepMask & 0xE0, 0) << "text, sound and network stay undone";
}

}  // namespace startup_quit
