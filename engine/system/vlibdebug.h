// Small engine services: random numbers, sleeping, stack guards, log and print calls, debug
// switches and LEDs, frame timing marks, named timers, statistics, the thread profiler, frame
// capture with screenshots, and the debug overlay object.
#pragma once

#include <cstdint>

#include "platform/kernel/kernel.h"

// Random numbers (linear congruential).
constexpr std::uint32_t kEngineVersion = 411237;
std::uint32_t vlibRandStep(std::uint32_t* state);
void vlibRandInit(std::uint32_t* state, std::uint32_t seed);
std::uint32_t vlibRandRange(std::uint32_t* state, int n);
int vlibRandBetween(std::uint32_t* state, int low, int high);
std::uint32_t vlibRandSeed(std::uint32_t seed);
std::uint32_t vlibRand(int n);
std::uint32_t vlibRand2(int n);
extern std::uint32_t vlibRandMain;
extern std::uint32_t vlibRandSecond;
void vlibGetVersion(std::uint32_t* out);
void vlibGetVersion2(std::uint32_t* out);

// Sleeping and stack.
void vlibDelay(int microseconds);
void vlibStackCheck();
void vlibStackCheckAt(const char* sourceFile, int line);
void vlibStackCheckQuick();
int vlibIsAboveStack(const void* address);
int vlibNotePeak(std::uint32_t value);

// The guard record kept in the lowest words of a thread's stack.
struct vlibStackGuard {
  std::uint32_t word0;
  std::uintptr_t bottom;
  std::uint32_t size;
  std::uintptr_t frame;
  std::uint32_t used;
  std::uint32_t peak;
  std::uint32_t word6;
  std::uint32_t magic;
};
constexpr std::uint32_t kStackGuardMagic = 0xdeaddead;
// The guard of the calling thread, or null when its stack is not known.
vlibStackGuard* vlibStackGuardOf();

// Log and print: lines of this level and above (errors) go to the host's log with the level, the
// caller's file name, line and function; traces below it (level 1, written every frame by some
// modules) are dropped, so runs and tests stay readable.
constexpr int kLogLevelShown = 4;
int vlibLog(int level, const char* sourceFile, int line, const char* function, const char* format,
            ...);
int vlibPrintf(int level, const char* format, ...);
void vlibDebugStub(const char* text, int value);
void vlibDebugNameStub(const char* name);
int vlibDebugRegister(const char* name, std::uint32_t size, const char* kindName);
void vlibDebugCount(int id);
void vlibDebugUncount(int id);

// Debug switches and LEDs.
int vlibGetDebugSwitch(int n);
void vlibReadDebugSwitches();
void vlibSetDebugSwitches(std::uint32_t word);
void vlibSetDebugLed(int n, int on);
std::uint32_t vlibGetDebugLeds();

// Timing.
void vlibTimingMark(int n);
void vlibTimingNewRow();
const std::uint32_t* vlibTimingReport();
void vlibTimerBegin(int n);
void vlibTimerEnd();
void vlibTimerResetAll();
std::uint32_t vlibTimerGetTotal(int n);
std::uint32_t vlibTimerGetFrame(int n);

struct vlibStatRecord {
  std::uint32_t a, b, c;
  std::uint32_t limit;
  std::uint32_t count;
  std::int32_t total;
  std::int32_t minimum;
  std::int32_t maximum;
};
struct vlibMeasure {
  vlibStatRecord* record;
  std::int32_t start;
};
void vlibStatInit(vlibStatRecord* record, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                  std::uint32_t limit);
std::int32_t vlibStatAdd(vlibStatRecord* record, std::int32_t value);
void vlibMeasureStart(vlibMeasure* measure, vlibStatRecord* record);
void vlibMeasureStop(vlibMeasure* measure);
std::int32_t vlibMeasureElapsed(const vlibMeasure* measure);

// Thread profiler: the calling thread's platform profiler block, read every period-th frame.
struct vlibProfiler {
  std::uint32_t a, b, c;
  SceKernelThreadProfiler* block;
  std::int32_t period;
  std::int32_t phase;
  std::uint32_t reading;  // the block's first counter at the last read
};
void vlibProfilerInit(vlibProfiler* profiler, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                      std::int32_t period, std::int32_t phase);
void vlibProfilerStart(vlibProfiler* profiler);
void vlibProfilerStop(vlibProfiler* profiler);
std::uint32_t vlibProfilerRead(vlibProfiler* profiler);

// Capture and screenshots.
int vlibCaptureStart(int n);
int vlibCaptureStop();
int vlibIsCapturing();
int vlibScreenshot();
int vlibSaveScreen(const char* fileName, int width, int height);

namespace vx::gu {

// The debug overlay drawn by the graphics frame: inactive, draws nothing.
class DebugInfo {
 public:
  virtual ~DebugInfo() = default;
  virtual int IsActive() { return 0; }
  virtual void Draw() {}
  virtual void Begin() {}
};

DebugInfo& vlibDebugInfo();

}  // namespace vx::gu
