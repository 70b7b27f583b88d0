// The dice puzzle's in-process tests: the engine's sound, save-dialog, message-box, data-load
// and dialog-frame calls are wrapped at link time (fixture.cpp) and recorded or scripted, and a
// body can run on a console thread with the real engine started over the built disc.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct ModeRecord;

namespace dicer_test {

struct Engine {
  std::vector<std::string> calls;         // "load NAME", "release BANK", "play BANK slot S", ...
  std::vector<int> slotBusy;              // play slots that answer busy
  std::deque<int> waitCodes;              // what the save dialog's polls answer (then 1)
  std::deque<int> buttons;                // what the message boxes answer (then 1, yes)
  std::vector<std::string> messages;      // the message boxes shown, UTF-8
  std::vector<int> saveModes;             // the kinds of the save requests started
  std::vector<std::uint8_t> readBlock;    // what a started load reads (empty: nothing)
  std::uint32_t readSize = 0;             // bytes the load reports read
  std::vector<std::string> dataLoads;     // archive names loaded
  int slowStatusPolls = 0;                // polls that answer "loading" for each new archive
  int dialogFrames = 0;                   // frames the save loop ran
  bool memoryStick = true;
  int nextBank = 10;
};
Engine& E();
void Reset();
// Calls of one kind ("play", "load", ...), counted.
int Count(const std::string& prefix);

// Runs the body on a console's main thread with the engine started (headless, the built disc,
// a Memory Stick folder of the test's own unless one is given).
void OnConsole(const std::function<void()>& body, const std::string& msDir = "");
// The shell's words back to their start values, and a stub record as the current mode.
void ResetShell();
ModeRecord* StubRecord();

}  // namespace dicer_test
