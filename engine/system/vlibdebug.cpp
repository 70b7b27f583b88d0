// Small engine services: random numbers, sleeping, stack guards, log hooks, debug switches and
// LEDs, timing marks, timers, statistics, the thread profiler, capture and screenshots.
#include "engine/system/vlibdebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/io/io.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"

// ---- Random numbers ------------------------------------------------------------------------------

std::uint32_t vlibRandMain = kEngineVersion;
// Both streams start from the same constant, so until one of them is seeded, vlibRand and
// vlibRand2 return the same sequence for the same arguments.
std::uint32_t vlibRandSecond = kEngineVersion;

// A linear congruential step that relies on unsigned wrap-around at 32 bits. The division drops
// the low bits, which repeat soonest in such a generator, and limits the result to 33,818,640.
// From state 1 the new state is 77 + 1243 = 1320 and the result is 10.
std::uint32_t vlibRandStep(std::uint32_t* state) {
  *state = *state * 77u + 1243u;
  return *state / 127u;
}

// The shift discards the top 15 bits of the seed, so seeds that differ only there, such as 1 and
// 0x20001, give the same stream. The hundred steps carry the seed's few set bits through the whole
// word before the first value is used.
void vlibRandInit(std::uint32_t* state, std::uint32_t seed) {
  *state = seed << 15;
  for (int i = 0; i < 100; ++i) vlibRandStep(state);
}

std::uint32_t vlibRandRange(std::uint32_t* state, int n) {
  // Avoids a division by zero, and leaves the state alone, so such a call does not shift the
  // sequence.
  if (n <= 0) return 0;
  return vlibRandStep(state) % static_cast<std::uint32_t>(n);
}

// The upper bound is excluded: 5 and 8 give 5, 6 or 7. An empty or reversed range gives low
// without a step of the generator.
int vlibRandBetween(std::uint32_t* state, int low, int high) {
  if (high <= low) return low;
  // Unsigned, because the distance can exceed the signed range: from -2,000,000,000 to
  // 2,000,000,000 it is 4,000,000,000.
  auto span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
  return static_cast<int>(static_cast<std::uint32_t>(low) + vlibRandStep(state) % span);
}

// Seeds the main stream as vlibRandInit would, but also returns the hundredth value.
std::uint32_t vlibRandSeed(std::uint32_t seed) {
  vlibRandMain = seed << 15;
  std::uint32_t value = 0;
  for (int i = 0; i < 100; ++i) value = vlibRandStep(&vlibRandMain);
  return value;
}

std::uint32_t vlibRand(int n) { return vlibRandRange(&vlibRandMain, n); }
std::uint32_t vlibRand2(int n) { return vlibRandRange(&vlibRandSecond, n); }
void vlibGetVersion(std::uint32_t* out) { *out = kEngineVersion; }
void vlibGetVersion2(std::uint32_t* out) { *out = kEngineVersion; }

// ---- Sleeping and stack --------------------------------------------------------------------------

void vlibDelay(int microseconds) {
  // A negative count cast to unsigned would become a very long sleep; -1 would be about 71
  // minutes.
  if (microseconds > 0) sceKernelDelayThread(static_cast<SceUInt>(microseconds));
}

namespace {

// The byte 0x55. Use of the stack is recognised by bytes that differ from it, so a frame that
// happens to write this value looks untouched.
constexpr std::uint8_t kFill = 'U';
// The fill stops this far below the checking frame: on the host the compiler's frames, the red
// zone below the stack pointer and the fill loop itself live there.
constexpr std::uintptr_t kLiveMargin = 1024;
std::uint32_t gPeakValue = 0;

struct StackInfo {
  std::uintptr_t bottom;
  std::uint32_t size;
};

// Asks the kernel about the calling thread, which id 0 stands for. The size field is filled in
// before the call, as the kernel interface expects. On false the callers do nothing, so the stack
// checks have no effect where no stack is reported.
bool CurrentStack(StackInfo* info) {
  SceKernelThreadInfo status{};
  status.size = sizeof status;
  if (sceKernelReferThreadStatus(0, &status) < 0 || !status.stack || status.stackSize <= 0)
    return false;
  info->bottom = reinterpret_cast<std::uintptr_t>(status.stack);
  info->size = static_cast<std::uint32_t>(status.stackSize);
  return true;
}

// True when the frame lies on the stack with room for the guard record below it.
bool OnStack(const StackInfo& stack, std::uintptr_t frame) {
  // The first comparison keeps the unsigned subtraction from wrapping. With a 4096-byte stack,
  // offsets 1 to 3983 pass.
  return frame > stack.bottom && frame - stack.bottom + 112 < stack.size;
}

// The volatile pointer keeps the stores as single bytes, so the loop cannot be turned into a
// library call with a stack frame of its own.
[[gnu::noinline]] void FillUnused(std::uintptr_t from, std::uintptr_t to) {
  for (volatile auto* p = reinterpret_cast<volatile std::uint8_t*>(from);
       reinterpret_cast<std::uintptr_t>(p) < to; ++p) {
    *p = kFill;
  }
}

// Arms the guard: the record at the bottom and the fill of the unused part above it, which ends
// well below the live frames: on the host the running stack is this stack, so a fill up to or past
// the checking frame would overwrite the frames of its callers.
void Arm(const StackInfo& stack, std::uintptr_t frame) {
  auto* guard = reinterpret_cast<vlibStackGuard*>(stack.bottom);
  std::uintptr_t from = stack.bottom + sizeof(vlibStackGuard);
  // Close to the bottom there is no room for fill and margin, and only the record is written.
  // Armed may then fail for lack of fill, and vlibStackCheck arms again on its next call.
  if (frame > from + kLiveMargin) FillUnused(from, frame - kLiveMargin);
  *guard = vlibStackGuard{0, stack.bottom, stack.size, frame, 0, 0, 0, kStackGuardMagic};
}

bool Armed(const StackInfo& stack) {
  auto* guard = reinterpret_cast<vlibStackGuard*>(stack.bottom);
  auto* fill = reinterpret_cast<std::uint8_t*>(stack.bottom + sizeof(vlibStackGuard));
  // The two fill bytes lie directly above the record, so a stack that has grown down to them
  // counts as unarmed even if the magic survived.
  return guard->magic == kStackGuardMagic && fill[0] == kFill && fill[1] == kFill;
}

// The lowest byte at or above `from` and below `to` that is no longer the fill (`to` if none): eight
// bytes at a time while whole words are fill, as the movie threads check their stacks every loop.
std::uintptr_t FirstUsed(std::uintptr_t from, std::uintptr_t to) {
  constexpr std::uint64_t kFillWord = 0x0101010101010101ull * kFill;
  // Single bytes up to the next multiple of 8, so that the word loop reads aligned addresses.
  while (from < to && (from & 7)) {
    if (*reinterpret_cast<const std::uint8_t*>(from) != kFill) return from;
    ++from;
  }
  for (std::uint64_t word; from + 8 <= to; from += 8) {
    std::memcpy(&word, reinterpret_cast<const void*>(from), 8);
    // Stops at the start of the differing word; the byte loop after it finds the exact place
    // inside.
    if (word != kFillWord) break;
  }
  while (from < to && *reinterpret_cast<const std::uint8_t*>(from) == kFill) ++from;
  return from;
}

}  // namespace

// The record is returned without a look at its magic, so its fields mean something only once one
// of the check functions has armed this stack.
vlibStackGuard* vlibStackGuardOf() {
  StackInfo stack{};
  auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (!CurrentStack(&stack) || !OnStack(stack, frame)) return nullptr;
  return reinterpret_cast<vlibStackGuard*>(stack.bottom);
}

// An intact guard is left alone, so its peak lives on; arming again sets used and peak back to 0.
void vlibStackCheck() {
  StackInfo stack{};
  auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (!CurrentStack(&stack) || !OnStack(stack, frame)) return;
  if (Armed(stack)) return;
  Arm(stack, frame);
}

// Looks at the magic alone, so damage that reached only the fill goes unnoticed here.
void vlibStackCheckQuick() {
  StackInfo stack{};
  auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (!CurrentStack(&stack) || !OnStack(stack, frame)) return;
  if (reinterpret_cast<vlibStackGuard*>(stack.bottom)->magic != kStackGuardMagic) Arm(stack, frame);
}

void vlibStackCheckAt(const char* sourceFile, int line) {
  StackInfo stack{};
  auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (!CurrentStack(&stack) || !OnStack(stack, frame)) return;
  auto* guard = reinterpret_cast<vlibStackGuard*>(stack.bottom);
  if (guard->magic != kStackGuardMagic) Arm(stack, frame);
  std::uintptr_t first = stack.bottom + sizeof(vlibStackGuard);
  std::uintptr_t top = stack.bottom + stack.size;
  // The stack grows downwards, so the first changed byte seen from the bottom marks the deepest
  // use. The search ends at this frame, which is in use anyway. The margin that Arm leaves
  // unfilled counts as used.
  first = FirstUsed(first, frame);
  guard->used = static_cast<std::uint32_t>(top - first);
  guard->frame = frame;
  bool grew = guard->used > guard->peak;
  if (grew) guard->peak = guard->used;
  std::uint32_t untouched = static_cast<std::uint32_t>(first - stack.bottom);
  // The free space wanted: 2048 bytes for small stacks, otherwise a quarter. A 16,384-byte stack
  // with its first changed byte at offset 10,384 has used 6000 and is well above its limit of
  // 4096, so it is logged only when that is a new peak.
  std::uint32_t least = stack.size < 8192 ? 2048 : stack.size / 4;
  if (grew || untouched < least) {
    vlibLog(1, sourceFile, line, "vlibStackCheckAt", "stack used %u of %u\n", guard->used,
            stack.size);
    // Logging needs stack too, with 768 bytes for its text buffers alone, and can run over the
    // record when little is left. A record lost that way is made anew.
    if (guard->magic != kStackGuardMagic) Arm(stack, frame);
  }
}

// Compares with this function's own frame, so the locals of its callers give 1. There is no upper
// limit: anything at a higher address gives 1 as well.
int vlibIsAboveStack(const void* address) {
  return reinterpret_cast<std::uintptr_t>(address) >=
                 reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))
             ? 1
             : 0;
}

// Zero is the reset, not a value to compare; other values only ever raise the peak.
int vlibNotePeak(std::uint32_t value) {
  if (value == 0) gPeakValue = 0;
  else if (value > gPeakValue) gPeakValue = value;
  return 0;
}

// ---- Log and print --------------------------------------------------------------------------------

namespace {

// The caller's text, cut at 512 bytes (a log line, never data), without its closing newline:
// the host's log ends every line itself.
void formatText(char (&text)[512], const char* format, va_list args) {
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  std::size_t n = std::strlen(text);
  // Only one newline goes: a text ending in two keeps the first.
  if (n > 0 && text[n - 1] == '\n') text[n - 1] = 0;
}

// The result points into the given path and lives as long as it does: "a/b.cpp" gives "b.cpp", and
// a path without a slash comes back whole.
const char* baseName(const char* path) {
  if (!path) return "";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// One host log line: the prefix, then the caller's text without its closing newline.
void logLine(const char* prefix, const char* format, va_list args) {
  char text[512];
  formatText(text, format, args);
  // The finished text goes in as an argument, so percent signs in it are not read as formats
  // again.
  platform::logf("%s%s", prefix, text);
}

}  // namespace

int vlibLog(int level, const char* sourceFile, int line, const char* function, const char* format, ...) {
  if (level < kLogLevelShown) return 0;
  char prefix[256];
  std::snprintf(prefix, sizeof prefix, "vlib[%d] %s:%d %s: ", level, baseName(sourceFile), line, function ? function : "");
  va_list args;
  va_start(args, format);
  logLine(prefix, format, args);
  va_end(args);
  return 0;
}

int vlibPrintf(int level, const char* format, ...) {
  if (level < kLogLevelShown) return 0;
  // Room for a level of up to eight digits; snprintf cuts anything longer.
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "vlib[%d] ", level);
  va_list args;
  va_start(args, format);
  logLine(prefix, format, args);
  va_end(args);
  return 0;
}

void vlibDebugStub(const char*, int) {}
void vlibDebugNameStub(const char*) {}
int vlibDebugRegister(const char*, std::uint32_t, const char*) { return 0; }
void vlibDebugCount(int) {}
void vlibDebugUncount(int) {}

// ---- Debug switches and LEDs ---------------------------------------------------------------------

namespace {
std::uint32_t gSwitches = 0;
std::uint32_t gLeds = 0;
}  // namespace

// Replaces the low eight bits with the hardware inputs and keeps the upper 24: 0x1234 with inputs
// 0x0f becomes 0x120f.
void vlibReadDebugSwitches() { gSwitches = (gSwitches & ~0xffu) | (sceKernelGetGPI() & 0xffu); }

int vlibGetDebugSwitch(int n) {
  // A shift by 32 or more, or by a negative count, is undefined.
  if (n < 0 || n >= 32) return 0;
  vlibReadDebugSwitches();
  return (gSwitches >> n) & 1u;
}

// Only bits 8 to 31 last: the low eight are overwritten by the hardware inputs at the next read,
// which vlibGetDebugSwitch does itself.
void vlibSetDebugSwitches(std::uint32_t word) { gSwitches = word; }

void vlibSetDebugLed(int n, int on) {
  if (n < 0 || n > 7) return;
  if (on) gLeds |= 1u << n;
  else gLeds &= ~(1u << n);
  // The output is written as a whole, so the state of the other LEDs has to come from gLeds.
  sceKernelSetGPO(gLeds & 0xffu);
}

std::uint32_t vlibGetDebugLeds() { return gLeds; }

// ---- Timing --------------------------------------------------------------------------------------

namespace {

constexpr int kTimingSlots = 7;
constexpr int kTimers = 30;
// Two rows in turn: marks write to gRows[gRow] while the report reads the other, which is
// complete.
std::uint32_t gRows[2][kTimingSlots];
int gRow = 0;
int gLastMark = 0;
std::int32_t gLastMarkHcount = 0;
std::uint32_t gReport[6];

std::uint32_t gTimerFrame[kTimers];
std::uint32_t gTimerTotal[kTimers];
int gTimerRunning = -1;
std::uint32_t gTimerStart = 0;

}  // namespace

// Charges the time since the last mark to that mark's slot; n names the interval that begins now.
// With a new row at count 1000, mark 1 at 1040 and mark 2 at 1100, slot 0 gets 40 and slot 1 gets
// 60. A slot is overwritten, not added to, and a mark outside 0 to 6 leaves its interval
// unrecorded.
void vlibTimingMark(int n) {
  std::int32_t now = sceDisplayGetAccumulatedHcount();
  if (gLastMark >= 0 && gLastMark < kTimingSlots)
    gRows[gRow][gLastMark] = static_cast<std::uint32_t>(now - gLastMarkHcount);
  gLastMarkHcount = now;
  gLastMark = n;
}

// The interval still open is dropped, so the last phase of a row needs a closing mark. The row is
// not cleared: a slot without a mark keeps its figure from two rows before.
void vlibTimingNewRow() {
  gLastMarkHcount = sceDisplayGetAccumulatedHcount();
  gRow ^= 1;
  gLastMark = 0;
}

// The returned array is static and is overwritten by the next call. Slots 3 and 4 are reported as
// one figure.
const std::uint32_t* vlibTimingReport() {
  const std::uint32_t* previous = gRows[gRow ^ 1];
  gReport[0] = 0;  // the drawing layer's figure
  gReport[1] = previous[0];
  gReport[2] = previous[1];
  gReport[3] = previous[2];
  gReport[4] = previous[3] + previous[4];
  gReport[5] = previous[5];
  return gReport;
}

void vlibTimerEnd() {
  if (gTimerRunning < 0) return;
  // Unsigned subtraction stays right when the clock's low word wraps: from 0xffffff00 to 0x100
  // gives 512.
  std::uint32_t elapsed = sceKernelGetSystemTimeLow() - gTimerStart;
  gTimerFrame[gTimerRunning] += elapsed;
  gTimerTotal[gTimerRunning] += elapsed;
  gTimerRunning = -1;
}

// One timer runs at a time, so starting another closes the current one. Starting the running timer
// again changes nothing, and an invalid number leaves the running timer going.
void vlibTimerBegin(int n) {
  if (n == gTimerRunning || n < 0 || n >= kTimers) return;
  vlibTimerEnd();
  gTimerRunning = n;
  gTimerStart = sceKernelGetSystemTimeLow();
}

void vlibTimerResetAll() {
  std::memset(gTimerFrame, 0, sizeof gTimerFrame);
  std::memset(gTimerTotal, 0, sizeof gTimerTotal);
  gTimerRunning = 0;
}

std::uint32_t vlibTimerGetTotal(int n) { return n >= 0 && n < kTimers ? gTimerTotal[n] : 0; }
std::uint32_t vlibTimerGetFrame(int n) { return n >= 0 && n < kTimers ? gTimerFrame[n] : 0; }

void vlibStatInit(vlibStatRecord* record, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                  std::uint32_t limit) {
  *record = vlibStatRecord{a, b, c, limit ? limit : 256, 0, 0, 0x7fffffff, 0};
}

std::int32_t vlibStatAdd(vlibStatRecord* record, std::int32_t value) {
  std::int32_t previous = record->total;
  // Two separate tests, because the first value can be the new minimum and maximum at once.
  if (value < record->minimum) record->minimum = value;
  if (value > record->maximum) record->maximum = value;
  record->total += value;
  ++record->count;
  return previous;
}

void vlibMeasureStart(vlibMeasure* measure, vlibStatRecord* record) {
  measure->record = record;
  measure->start = sceDisplayGetAccumulatedHcount();
}

void vlibMeasureStop(vlibMeasure* measure) {
  // Without a record nothing is added, but vlibMeasureElapsed still gives the time, counted in
  // horizontal display lines.
  if (measure->record) vlibStatAdd(measure->record, vlibMeasureElapsed(measure));
}

std::int32_t vlibMeasureElapsed(const vlibMeasure* measure) {
  return sceDisplayGetAccumulatedHcount() - measure->start;
}

// ---- Thread profiler -----------------------------------------------------------------------------

void vlibProfilerInit(vlibProfiler* profiler, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                      std::int32_t period, std::int32_t phase) {
  *profiler = vlibProfiler{a, b, c, nullptr, period, phase >= period ? period / 2 : phase, 0};
  if (SceKernelThreadProfiler* block = sceKernelReferThreadProfiler()) *block = {};
  vlibProfilerStart(profiler);
}

void vlibProfilerStart(vlibProfiler* profiler) {
  // A profiler started again without a stop is stopped first, so that a reading due in this frame
  // is not lost.
  if (profiler->block) vlibProfilerStop(profiler);
  profiler->block = sceKernelReferThreadProfiler();
  if (profiler->block) profiler->block->enable = 1;
}

void vlibProfilerStop(vlibProfiler* profiler) {
  if (!profiler->block) return;
  // Counting is switched off before the read, so the counters stand still. The block pointer is
  // kept, which lets vlibProfilerRead work after the stop.
  profiler->block->enable = 0;
  // Period 60 and phase 10 read at frames 10, 70 and 130. Setup replaces a phase at or above the
  // period with half the period, since the remainder could never reach it; a period of 0 or less
  // switches these readings off.
  if (profiler->period > 0 && vlibGetFrameCount() % profiler->period == profiler->phase)
    vlibProfilerRead(profiler);
}

std::uint32_t vlibProfilerRead(vlibProfiler* profiler) {
  if (profiler->block) profiler->reading = profiler->block->counters[0];
  return profiler->reading;
}

// ---- Capture and screenshots ---------------------------------------------------------------------

namespace {
int gCapturing = 0;
// The number the next screenshot gets: set by vlibCaptureStart, raised by vlibScreenshot and
// returned by vlibCaptureStop.
int gCaptureFrame = 0;

// Writes byte by byte, low byte first as the bitmap header needs, whatever the byte order of the
// machine.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One pixel of the frame buffer (formats 0 to 3) as blue, green, red.
void ConvertPixel(const std::uint8_t* src, int format, std::uint8_t* bgr) {
  std::uint32_t v = src[0] | (src[1] << 8);
  std::uint32_t r = src[0], g = src[1], b = src[2];
  // The narrower formats are shifted up and their low bits stay zero, so a full 5-bit channel
  // becomes 248, not 255. In format 0, 0xf81f gives red 248, green 0, blue 248.
  if (format == 0) {
    r = (v & 31) << 3, g = ((v >> 5) & 63) << 2, b = ((v >> 11) & 31) << 3;
  } else if (format == 1) {
    r = (v & 31) << 3, g = ((v >> 5) & 31) << 3, b = ((v >> 10) & 31) << 3;
  } else if (format == 2) {
    r = (v & 15) << 4, g = ((v >> 4) & 15) << 4, b = ((v >> 8) & 15) << 4;
  }
  bgr[0] = static_cast<std::uint8_t>(b);
  bgr[1] = static_cast<std::uint8_t>(g);
  bgr[2] = static_cast<std::uint8_t>(r);
}

int WriteAll(SceUID fd, const void* data, std::uint32_t size) {
  // A short write is a failure too, not only a negative result.
  return sceIoWrite(fd, data, size) == static_cast<int>(size) ? 0 : -2;
}

}  // namespace

int vlibCaptureStart(int n) {
  gCapturing = 1;
  gCaptureFrame = n;
  return n;
}

int vlibCaptureStop() {
  gCapturing = 0;
  return gCaptureFrame;
}

int vlibIsCapturing() { return gCapturing; }

int vlibScreenshot() {
  char name[32];
  // Padded to eight digits, so number 7 is written to host0:00000007.bmp. The number advances even
  // when saving fails.
  std::snprintf(name, sizeof name, "host0:%.8d.bmp", gCaptureFrame++);
  return vlibSaveScreen(name, 480, 272);
}

// Converts the whole picture in memory before opening the file, so a failure in reading the screen
// creates none. Returns 0, or -1 when the file does not open, -2 for a failed write, -3 for a bad
// size or no memory, -4 for a frame buffer that is missing or unreadable, and -10 for an unknown
// format. After the allocation, errors are carried in result rather than returned, so that the
// pixels are freed on each path.
int vlibSaveScreen(const char* fileName, int width, int height) {
  if (width <= 0 || height <= 0) return -3;
  // Three bytes per pixel with no row padding; at 480 pixels a row is 1440 bytes, already the
  // multiple of four that bitmaps need.
  std::uint32_t bytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 3;
  auto* pixels = static_cast<std::uint8_t*>(vlibAlloc(bytes));
  if (!pixels) return -3;
  void* top = nullptr;
  int stride = 0, format = 0;
  int result = 0;
  if (sceDisplayGetFrameBuf(&top, &stride, &format, sce::kSetBufImmediate) < 0 || !top ||
      stride <= 0) {
    result = -4;
  } else if (format < 0 || format > 3) {
    result = -10;
  } else {
    int bpp = format == 3 ? 4 : 2;
    // The last row counts only its visible width, not the whole stride: 480 x 272 with stride 512
    // and 4 bytes per pixel needs (271 * 512 + 480) * 4 = 556,928 bytes.
    std::size_t span = (static_cast<std::size_t>(height - 1) * stride + width) * bpp;
    // The whole frame must lie in memory the program may read.
    if (!platform::memory::validRange(top, span)) result = -4;
    for (int y = 0; result == 0 && y < height; ++y) {
      // A bitmap with positive height stores its bottom row first, so output row 0 comes from the
      // last screen row.
      const auto* row = static_cast<const std::uint8_t*>(top) + std::size_t{1} * (height - 1 - y) * stride * bpp;
      std::uint8_t* out = pixels + std::size_t{1} * y * width * 3;
      for (int x = 0; x < width; ++x) ConvertPixel(row + x * bpp, format, out + x * 3);
    }
  }
  if (result == 0) {
    // A 14-byte file header and a 40-byte info header, hence pixel data at offset 54. Fields left
    // at zero include the compression, where 0 means none.
    std::uint8_t header[54] = {};
    header[0] = 0x42;
    header[1] = 0x4D;
    Put32(header + 2, 54 + bytes);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(width));
    Put32(header + 22, static_cast<std::uint32_t>(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 38, 8192);
    Put32(header + 42, 8192);
    SceUID fd = sceIoOpen(fileName, SCE_O_WRONLY | SCE_O_CREAT, 0777);
    if (fd < 0) {
      result = -1;
    } else {
      result = WriteAll(fd, header, sizeof header);
      // Skipped when the header failed, so the first error is the one returned; the file is closed
      // either way.
      if (result == 0) result = WriteAll(fd, pixels, bytes);
      sceIoClose(fd);
    }
  }
  vlibFree(pixels);
  return result;
}

namespace vx::gu {

DebugInfo& vlibDebugInfo() {
  // Built on the first call and then shared: callers get a reference to the same object.
  static DebugInfo info;
  return info;
}

}  // namespace vx::gu
