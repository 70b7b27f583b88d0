// Engine start-up, system callbacks, status word, frame pacing, timing and semaphore wrappers,
// and the hand-over to another module.
#pragma once

#include <atomic>
#include <cstdint>

// One entry of the network module table: a platform network module file and the network
// utility module group that loads it (0: never load this file).
struct vlibNetModuleEntry {
  const char* fileName;
  std::uint32_t group;
};

// The module's link-time configuration block.
struct vlibModuleConfigBlock {
  vlibNetModuleEntry netModules[32];  // 31 pairs, then a null pair
  std::uint32_t longestFileName;
  std::uint8_t padRepeatDelay;
  std::uint8_t padRepeatInterval;
  std::int32_t mainThreadPriority;
  std::uint32_t mainThreadAttributes;
  std::uint32_t pauseMask;
  std::int32_t frameInterval;
  std::uint8_t vramPlacement;
  std::int32_t heapPoolId;
  std::int32_t libcHeapKb;
  std::int32_t mainStackKb;
  // Network layer and movie player settings.
  std::uint8_t netFlag;
  const char* netMessages[3];
  std::int32_t movieStride;
  std::int32_t movieWidth;
  std::int32_t movieHeight;
};
extern vlibModuleConfigBlock vlibModuleConfig;

// Step mask bits of the start-up.
enum : std::uint8_t {
  kStepCallbacks = 1 << 0,
  kStepHeap = 1 << 1,
  kStepGuPad = 1 << 2,
  kStepQmx = 1 << 3,
  kStepLoaderModules = 1 << 4,
  kStepSound = 1 << 5,
  kStepNet = 1 << 6,
  kStepText = 1 << 7,
};

// Status word bits.
enum : std::uint32_t {
  kStatusMsMissing = 1u << 0,
  kStatusUmdUnusable = 1u << 1,
  kStatusSuspended = 1u << 27,
  kStatusHold = 1u << 28,
  kStatusHome = 1u << 29,
  kStatusQuit = 1u << 30,
};

// The engine system state. The flags shared with the loader, file and movie threads are single
// bytes written by one side and read whole by the others.
struct vlibSystemStateRecord {
  std::uint8_t started;
  std::uint8_t stepMask;
  std::atomic<std::uint8_t> quit;  // first byte of the quit word; cleared only by a refused hand-over
  // Callback record.
  std::uint32_t umdState;
  std::uint32_t powerFlags;
  std::uint32_t spare;
  std::atomic<std::uint8_t> suspended;
  std::atomic<std::uint8_t> lastSeenSuspended;
  std::atomic<std::uint8_t> msMissing;
  std::atomic<std::uint8_t> umdUnusable;
  int mainThreadId;
  std::uint32_t loaderWords[5];
  // Frame state.
  std::atomic<std::uint32_t> status;
  std::int32_t frameStartVcount;
  std::int32_t frameCount;
  std::int32_t hcountBase;
  int moduleIds[6];
  std::int32_t frameSkip;
  std::uint8_t loopExit;
  std::int32_t blinkCounter;
  int exitCallbackId;
  int powerCallbackId;
  int umdCallbackId;
  int msCallbackId;
};
extern vlibSystemStateRecord vlibSystemState;

// Start-up and shutdown.
int vlibMain(int argc, char** argv);
void vlibStartup();
void vlibInitialize();
void vlibTerminate();
void vlibShutdown();
int vlibUnloadModules();
// Whether this deliverable's start-up quit path returns to its caller (which then sees the quit
// flag) instead of ending the program. The engine answers false; the deliverables that return
// define their own answering true.
bool vlibQuitReturnsToCaller();

// The game's own entry, called once after the start-up.
int AppMain(int argc, char** argv);

// Callbacks and status.
void vlibSetupCallbacks();
int vlibOnExit(int count, int arg, void* common);
int vlibOnPower(int count, int flags, void* common);
int vlibOnUmd(int count, int state, void* common);
int vlibOnMemoryStick(int count, int kind, void* common);
void vlibSetQuit();
bool vlibIsQuit();
void vlibSoundTerminate();
std::uint32_t vlibGetSystemStatus();
std::uint32_t vlibSetPauseMask(std::uint32_t bits);
std::uint32_t vlibClearPauseMask(std::uint32_t bits);
int vlibIsSuspended();
void vlibWaitWhileSuspended();
void vlibSetLoopExit(int value);
int vlibGetLoopExit();

// Frame pacing.
void vlibFrameSync(int mode);
void vlibWaitFrame();
void vlibWaitFrameTimed();
int vlibVblankWait();
int vlibSystemTasks();
void vlibRequestFrameSkip(int n);
int vlibIsFrameSkipped();
int vlibGetFrameVcount();
int vlibGetFrameCount();
int vlibGetFrameInterval();

// Timing services.
struct vlibStopwatch {
  std::int32_t vcount;
  std::int32_t hcount;
};
struct vlibTimerRecord {
  std::int32_t value;
  std::uint32_t time;
};
int vlibGetVcount();
int vlibGetHcount();
int vlibGetAccumulatedHcount();
void vlibResetHcountBase();
int vlibGetFrameHcount();
int vlibGetHcountTime();
void vlibStopwatchStart(vlibStopwatch* record);
int vlibStopwatchVcount(const vlibStopwatch* record);
int vlibStopwatchHcount(const vlibStopwatch* record);
void vlibTimerStart(vlibTimerRecord* record, std::int32_t value);
std::uint32_t vlibTimerElapsed(const vlibTimerRecord* record);
std::uint32_t vlibGetSystemTime();

// Threads and semaphores.
int vlibGetThreadId();
int vlibSemaCreate(int initial, int maximum, const char* name);
int vlibSemaDelete(int id);
int vlibSemaSignal(int id);
int vlibSemaWait(int id);
int vlibSemaPoll(int id);
void vlibSemaLock(int* guard, int id);
int vlibSemaUnlock(int* guard);
int vlibVblankHook(int slot, void* handler, void* argument);

// Hand-over.
void vlibReturnToLauncher();
int vlibReadWholeFile(const char* path, std::uint32_t size);
extern void* vlibWholeFileBuffer;
extern const char vlibLauncherPath[];
extern const char vlibNowLoadingPath[];
constexpr std::uint32_t kNowLoadingSize = 557056;
// Shows a loading picture (kNowLoadingSize bytes: 512 x 272 pixels of 32 bits) from the start of
// graphics memory and holds the display on it while the next module loads.
void vlibHoldPicture(const void* picture);
// The launch argument record passed to the system's module load.
struct vlibLaunchArgument {
  std::uint32_t size;
  std::uint32_t argLength;
  const void* argp;
  const void* key;
};
vlibLaunchArgument vlibMakeEmptyLaunchArgument();
