/*
 * Brings the sound modules up and down, drives them once per update and supplies the helpers they
 * share: memory, logging, configuration text, strings, slot lists and parameter blocks.
 * tonxSysInit clears the shared state `sys`, reads the configuration, allocates the two callback
 * queues and starts the modules in order of dependence; tonxSysTerm undoes this in reverse.
 * Between the two, tonxSysUpdate empties the queues around the latching of sound changes and then
 * steps the modules with a limited time. The hooks and log flags live outside `sys`, so they can
 * be set before tonxSysInit and outlast tonxSysTerm.
 */
#include "sound/tonx/tonxsys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sound/tonx/tonxbmg.h"
#include "sound/tonx/tonxplatform.h"
#include "sound/tonx/tonxport.h"
#include "sound/tonx/tonxseq.h"
#include "sound/tonx/tonxwavestr.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"

namespace {

constexpr const char* kUnit = "tonxsys";
constexpr int kTextSize = 1024;

struct CallbackEntry {
  void* owner;
  tonxCallback function;
  intptr_t a;
  intptr_t b;
};
// A ring buffer: write and read wrap at sys.queueSize, and count tells a full queue from an empty
// one, since the two indexes are equal in both cases.
struct CallbackQueue {
  CallbackEntry* entries;
  int count;
  int write;
  int read;
};

struct SysState {
  bool initialised;
  int ownerThread;
  int syncMode;
  // Running sum of the bytes tonxSysAlloc handed out; tonxSysFree does not lower it.
  uint32_t memoryTotal;
  int outputMode;
  // Indexed by speaker id, with angles in degrees as given, while ring holds them in 4096ths of a
  // turn.
  tonxSpeaker table[8];
  // Nine places: up to seven speakers, the first one repeated a turn later, and an end mark with
  // id -1.
  tonxSpeaker ring[9];
  CallbackQueue* queues;  // two heads followed by 2n entries, one block
  int queueSize;
};
SysState sys;

void defaultPrint(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// tonxSysFree uses whichever hook is current, so replace the allocation and free hooks as a pair
// and while no block is outstanding.
tonxAllocHook allocHook = [](size_t size) { return std::malloc(size); };
tonxFreeHook freeHook = [](void* block) { std::free(block); };
tonxPrintHook printHook = defaultPrint;
uint32_t logFlags = TONX_LOG_ERROR | TONX_LOG_WARNING | TONX_LOG_INFO;

constexpr tonxSpeaker kDefaultTable[8] = {{0, -30}, {1, 30}, {2, 0}, {3, 0},
                                          {4, -90}, {5, 90}, {6, -135}, {7, 135}};
constexpr tonxSpeaker kPreset0[5] = {{0, -30}, {1, 30}, {2, 0}, {4, -110}, {5, 110}};
constexpr tonxSpeaker kPreset1[7] = {{0, -30}, {1, 30}, {2, 0}, {4, -90}, {5, 90}, {6, -135}, {7, 135}};

// Pitch tables: the floor of the exact ratio, never the nearest integer.
struct PitchTables {
  int coarse[97];  // semitones -48..48
  int fine[256];   // 1/128 semitones -128..127
  PitchTables() {
    for (int n = -48; n <= 48; ++n) coarse[n + 48] = static_cast<int>(std::floor(4096.0 * std::pow(2.0, n / 12.0)));
    for (int k = -128; k <= 127; ++k) fine[k + 128] = static_cast<int>(std::floor(4096.0 * std::pow(2.0, k / 1536.0)));
  }
};
const PitchTables pitchTables;

// Walks the entries of a configuration text. An entry is copied into `entry` (at most 1023
// bytes, trimmed of CR, tab and blank at both ends); `next` is set past its separator.
bool isEntryBlank(char c) { return c == '\r' || c == '\t' || c == ' '; }

// Returns the start of the following entry, or the terminator at the end of the text, which stops
// the loop in findValue. For " a=1 ;b=2" the entry becomes "a=1" and the result points at 'b'.
const char* readEntry(const char* p, char* entry) {
  int n = 0;
  while (*p != '\0' && *p != ';' && *p != '\n') {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Taking both bytes together keeps a second byte that equals ';' or a newline from ending the
    // entry.
    const int width = (c & 0x80) && p[1] != '\0' ? 2 : 1;  // a two-byte character is copied whole
    for (int i = 0; i < width; ++i, ++p) {
      // Bytes beyond the buffer are dropped while p moves on, so the next entry still starts at
      // the right place.
      if (n < kTextSize - 1) entry[n++] = *p;
    }
  }
  entry[n] = '\0';
  if (*p != '\0') ++p;
  int start = 0;
  while (start < n && isEntryBlank(entry[start])) ++start;
  while (n > start && isEntryBlank(entry[n - 1])) --n;
  // memmove, as source and target overlap whenever blanks were trimmed in front.
  std::memmove(entry, entry + start, n - start);
  entry[n - start] = '\0';
  return p;
}

// Finds the first entry with `key`; returns its value text (inside `entry`) or null.
const char* findValue(const char* text, const char* key, char* entry) {
  // The first entry with the key wins, even if its value is empty. Each pass overwrites `entry`,
  // so a returned value lasts only as long as the caller's buffer is left alone.
  for (const char* p = text; p != nullptr && *p != '\0';) {
    p = readEntry(p, entry);
    if (entry[0] == '\0') continue;
    char* eq = entry;
    while (*eq != '\0' && *eq != '=') eq += (static_cast<unsigned char>(*eq) & 0x80) && eq[1] ? 2 : 1;
    // Without a '=' the value is the empty string at the end of the entry, which both
    // configuration getters treat as not found.
    char* value = eq;
    if (*eq == '=') {
      *eq = '\0';
      value = eq + 1;
    }
    // The key is trimmed on both sides but the value keeps blanks after the '=': "rate = 48" gives
    // the key "rate" and the value " 48".
    char* k = entry;
    while (*k == ' ' || *k == '\t') ++k;
    char* end = k + std::strlen(k);
    while (end > k && (end[-1] == ' ' || end[-1] == '\t')) --end;
    *end = '\0';
    if (std::strcmp(k, key) == 0) return value;
  }
  return nullptr;
}

// Decimal reading as the runtime's atoi does it, kept within 32 bits.
int decimalValue(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t v = 0;
  while (*s >= '0' && *s <= '9') {
    // Capping at 2^31 in each round keeps v * 10 from overflowing on long input. "99999999999"
    // ends at 2147483648 and is clamped to 2147483647 below; with a minus sign it gives
    // -2147483648.
    v = std::min<int64_t>(v * 10 + (*s++ - '0'), int64_t{1} << 31);
  }
  if (negative) v = -v;
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void buildRing(const tonxSpeaker* list, int n) {
  tonxSpeaker sorted[7];
  std::copy(list, list + n, sorted);
  // Ordered by angle around the circle; the stable sort keeps speakers of equal angle in the order
  // the caller listed them.
  std::stable_sort(sorted, sorted + n, [](const tonxSpeaker& a, const tonxSpeaker& b) { return a.angle < b.angle; });
  std::copy(sorted, sorted + n, sys.ring);
  // Repeating the first speaker 4096 higher closes the circle, so a reader can take neighbouring
  // pairs without a wrap case. With speakers at 0, 341 and 3754 the ring reads 0, 341, 3754, 4096,
  // then the end mark. An empty list gives end marks only.
  sys.ring[n] = n > 0 ? tonxSpeaker{sorted[0].id, sorted[0].angle + 4096} : tonxSpeaker{-1, -1};
  sys.ring[n + 1] = {-1, -1};
}

void freeQueues() {
  tonxSysFree(sys.queues);
  sys.queues = nullptr;
}

// The reverse of the start order in tonxSysInit, so a module goes down before those started ahead
// of it. After a failed start this also reaches modules that were never started.
void termModules() {
  tonxSndTerm();
  tonxSeqTerm();
  tonxWaveStrTerm();
  tonxPortTerm();
  tonxResTerm();
  tonxBmgTerm();
  tonxPspTerm();
}

}  // namespace

tonxAllocHook tonxSysSetAllocHook(tonxAllocHook hook) { return std::exchange(allocHook, hook); }
tonxFreeHook tonxSysSetFreeHook(tonxFreeHook hook) { return std::exchange(freeHook, hook); }
tonxPrintHook tonxSysSetPrintHook(tonxPrintHook hook) { return std::exchange(printHook, hook); }
uint32_t tonxSysSetLogFlags(uint32_t flags) { return std::exchange(logFlags, flags); }
uint32_t tonxSysGetLogFlags() { return logFlags; }
// tonxSysInit sets the calling thread as owner and tonxSysTerm clears it, so a change made here
// holds only between the two.
int tonxSysSetOwnerThread(int id) { return std::exchange(sys.ownerThread, id); }
int tonxSysGetOwnerThread() { return sys.ownerThread; }
bool tonxSysIsInitialized() { return sys.initialised; }
uint32_t tonxSysGetMemoryTotal() { return sys.memoryTotal; }

bool tonxSysIsOwnerThread() {
  tonxPlatform* platform = tonxGetPlatform();
  return platform != nullptr && platform->GetThreadId() == sys.ownerThread;
}

// Returns the previous mode, or -1 for a refused one; a valid mode is 0 or 1, so the results can't
// be confused.
int tonxSysSetSyncMode(int mode) {
  if (mode != 0 && mode != 1) return -1;
  return std::exchange(sys.syncMode, mode);
}
int tonxSysGetSyncMode() { return sys.syncMode; }

int tonxSysSetOutputMode(int mode) {
  if (mode < 0 || mode > 3) {
    TONX_ERROR(kUnit, "unknown output mode (%d)\n", mode);
    return -1;
  }
  const int previous = std::exchange(sys.outputMode, mode);
  // Must follow the store above, so that the levels are worked out under the new mode.
  tonxSndApplyLevelsAll();
  return previous;
}
int tonxSysGetOutputMode() { return sys.outputMode; }

void tonxSysSetSpeakerLayout(const tonxSpeaker* pairs, int count) {
  if (count < 1 || count > 7) {
    TONX_ERROR(kUnit, "out of range speaker layout (%d)\n", count);
    return;
  }
  std::copy(kDefaultTable, kDefaultTable + 8, sys.table);
  tonxSpeaker list[7];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const tonxSpeaker& pair = pairs[i];
    if (pair.id < 0 || pair.id > 7) {
      TONX_ERROR(kUnit, "unknown speaker ID (%d)\n", pair.id);
      return;
    }
    sys.table[pair.id] = pair;
    if (pair.id == 3) continue;  // the low-frequency speaker has no direction
    // Turns degrees into 4096ths of a turn. Adding 1474560, a full turn times 360, keeps the
    // dividend positive for angles above -360, so the division rounds down: -30 gives 1351680 /
    // 360 = 3754, and 30 gives 4437, which the mask brings to 341.
    list[n++] = {pair.id, ((pair.angle * 4096 + 1474560) / 360) & 0xfff};
  }
  buildRing(list, n);
}

void tonxSysSetPresetSpeakerLayout(int preset) {
  if (preset == 0) {
    tonxSysSetSpeakerLayout(kPreset0, 5);
  } else if (preset == 1) {
    tonxSysSetSpeakerLayout(kPreset1, 7);
  } else {
    TONX_ERROR(kUnit, "out of range preset speaker layout (%d)\n", preset);
  }
}

const tonxSpeaker* tonxSysGetSpeakerRing() { return sys.ring; }
const tonxSpeaker* tonxSysGetSpeakerTable() { return sys.table; }

// pitch counts 1/128 semitones and the result is a ratio with 4096 as 1.0. The limit of 6144 is 48
// semitones, the reach of the coarse table.
int tonxSysPitchToRatio(int pitch) {
  pitch = std::clamp(pitch, -6144, 6144);
  const int m = pitch < 0 ? -pitch : pitch;
  const int s = pitch < 0 ? -1 : 1;
  // The size is split first and the sign put on both parts, so a negative pitch uses the negative
  // halves of both tables. For -1536 the parts are 0 and -12 semitones: 4096 * 2048 >> 12 = 2048,
  // an octave down.
  return (pitchTables.fine[s * (m & 127) + 128] * pitchTables.coarse[s * (m >> 7) + 48]) >> 12;
}

// The 64-bit size lets callers pass a product without wrapping; negative sizes and those above
// INT32_MAX are refused like a failed allocation, with an error and null.
void* tonxSysAlloc(int64_t size, bool zero) {
  void* block = size >= 0 && size <= INT32_MAX ? allocHook(static_cast<size_t>(size)) : nullptr;
  if (block == nullptr) {
    TONX_ERROR(kUnit, "can't allocate memory (%d)\n", static_cast<int>(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX)));
    return nullptr;
  }
  if (zero) std::memset(block, 0, static_cast<size_t>(size));
  sys.memoryTotal += static_cast<uint32_t>(size);
  return block;
}

void tonxSysFree(void* block) {
  if (block != nullptr) freeHook(block);
}

void tonxSysLog(const char* severity, const char* unit, int line, const char* format, ...) {
  const bool error = std::strcmp(severity, "***") == 0;
  if (!(logFlags & (error ? TONX_LOG_ERROR : TONX_LOG_WARNING))) return;
  char pattern[kTextSize];
  char text[kTextSize];
  // Puts the prefix in front of the caller's format and uses the result as the format of the
  // second pass. severity and unit therefore must not contain a percent sign.
  std::snprintf(pattern, sizeof pattern, "%s %s(%d) : %s", severity, unit, line, format);
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, pattern, args);
#pragma GCC diagnostic pop
  va_end(args);
  printHook(text);
}

void tonxSysPrint(const char* format, ...) {
  if (!(logFlags & TONX_LOG_INFO)) return;
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  printHook(text);
}

// *out is written in both cases; the result tells whether a value was present. A value without
// leading digits counts as found and reads as 0.
int tonxSysGetConfigInt(const char* text, const char* key, int* out, int fallback) {
  char entry[kTextSize];
  const char* value = findValue(text, key, entry);
  const bool found = value != nullptr && *value != '\0';
  *out = found ? decimalValue(value) : fallback;
  return found ? 1 : 0;
}

int tonxSysGetConfigText(const char* text, const char* key, char* out, int size, const char* fallback) {
  char entry[kTextSize];
  const char* value = findValue(text, key, entry);
  const bool found = value != nullptr && *value != '\0';
  tonxSysStrCopyN(out, found ? value : fallback, size);
  return found ? 1 : 0;
}

void tonxSysQueueCallback(int queue, void* owner, tonxCallback function, intptr_t a, intptr_t b) {
  // In mode 0 the callback runs at once on the calling thread; otherwise it waits for
  // tonxSysDispatchCallbacks.
  if (sys.syncMode == 0 || sys.queues == nullptr) {
    if (owner == nullptr) function(a, b);
    return;
  }
  CallbackQueue& q = sys.queues[queue];
  // A full queue drops the new callback and keeps the old ones. A queue size of 0 ends here as
  // well, so the modulo below never divides by zero.
  if (q.count >= sys.queueSize) {
    TONX_ERROR(kUnit, "overflow callback\n");
    return;
  }
  // The entry is filled before count rises, so the dispatcher does not take it half written.
  q.entries[q.write] = {owner, function, a, b};
  tonxLock();
  q.write = (q.write + 1) % sys.queueSize;
  ++q.count;
  tonxUnlock();
}

void tonxSysDispatchCallbacks(int queue) {
  if (sys.queues == nullptr) return;
  CallbackQueue& q = sys.queues[queue];
  while (q.count > 0) {
    // Works on a copy, and the slot stays counted until the callback has returned, so a callback
    // that queues more can't overwrite it. What it adds to this queue is run by the same loop.
    const CallbackEntry entry = q.entries[q.read];
    if (entry.owner == nullptr) entry.function(entry.a, entry.b);
    tonxLock();
    --q.count;
    q.read = (q.read + 1) % sys.queueSize;
    tonxUnlock();
  }
}

// Cuts src to size - 1 characters and terminates dst; a size of 0 or less leaves dst untouched.
void tonxSysStrCopyN(char* dst, const char* src, int size) {
  if (size <= 0) return;
  int i = 0;
  for (; i < size - 1 && src[i] != '\0'; ++i) dst[i] = src[i];
  dst[i] = '\0';
}

void tonxSysStrAppendN(char* dst, const char* src, int size) {
  // size is that of the whole buffer. With size 8, "abc" plus "defghij" gives used = 3, leaves
  // room for four characters and yields "abcdefg". If dst has no terminator within size, nothing
  // is appended.
  const int used = static_cast<int>(strnlen(dst, static_cast<size_t>(std::max(size, 0))));
  if (used < size) tonxSysStrCopyN(dst + used, src, size - used);
}

bool tonxSysStrEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool tonxSysMatchWildcard(const char* pattern, const char* name) {
  // Iterative match with one backtracking point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      // The star first stands for nothing; `resume` marks where the text after it was last tried.
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      // On a mismatch the last star takes in one more character and the rest of the pattern starts
      // over. Matching "*ab" with "aab" fails at the second 'a', moves resume to it and then
      // succeeds. Earlier stars need no retry, since the last one can absorb whatever they would
      // have.
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool tonxSysHasWildcard(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

int tonxSysInit(const char* text) {
  if (sys.initialised) {
    TONX_ERROR(kUnit, "system already initialized\n");
    return 0;
  }
  tonxSysPrint("=== TONX system initialize ===\n");
  // Clears what an earlier run left, so the defaults and configuration values have to be set after
  // this line.
  sys = SysState{};
  tonxPlatform* platform = tonxGetPlatform();
  sys.ownerThread = platform != nullptr ? platform->GetThreadId() : 0;
  sys.outputMode = 1;
  tonxSysSetPresetSpeakerLayout(1);
  tonxSysGetConfigInt(text, "tonx-sync-mode", &sys.syncMode, 0);
  tonxSysGetConfigInt(text, "tonx-cb-nunit", &sys.queueSize, 32);
  // Calculated in 64 bits so that a large configured size reaches the limit check in tonxSysAlloc
  // unwrapped. With 8-byte pointers the default 32 gives 2 * 24 + 2 * 32 * 32 = 2096 bytes.
  const int64_t queueBytes = 2 * int64_t{sizeof(CallbackQueue)} + 2 * int64_t{sys.queueSize} * int64_t{sizeof(CallbackEntry)};
  sys.queues = sys.queueSize >= 0 ? static_cast<CallbackQueue*>(tonxSysAlloc(queueBytes, true)) : nullptr;
  if (sys.queues == nullptr) {
    TONX_ERROR(kUnit, "failed to allocate callback queue buffer\n");
    sys = SysState{};
    return 0;
  }
  CallbackEntry* entries = reinterpret_cast<CallbackEntry*>(sys.queues + 2);
  sys.queues[0].entries = entries;
  sys.queues[1].entries = entries + sys.queueSize;
  // The chain stops at the first module that fails; the branch below then terminates them all.
  const bool started = tonxPspInit(text) && tonxBmgInit(text) && tonxResInit(text) && tonxPortInit(text) &&
                       tonxWaveStrInit(text) && tonxSeqInit(text) && tonxSndInit(text);
  if (!started) {
    termModules();
    freeQueues();
    sys = SysState{};
    return 0;
  }
  tonxSysPrint(" memory (%d[byte])\n", static_cast<int>(sys.memoryTotal));
  tonxSysPrint("=== TONX system initialize ===\n");
  // Set last, so tonxSysIsInitialized stays false while the modules start.
  sys.initialised = true;
  return 1;
}

void tonxSysTerm() {
  if (!sys.initialised) {
    TONX_ERROR(kUnit, "system not initialized\n");
    return;
  }
  tonxSysPrint("=== TONX system terminate ===\n");
  tonxSndStopAll(0);
  // Lets the stop requests take effect while the modules are still alive; resources are closed
  // only after that.
  tonxSysUpdate(0.0f);
  tonxResCloseAll();
  tonxPspWaitAt3Idle();
  termModules();
  freeQueues();
  sys = SysState{};
  tonxSysPrint("=== TONX system terminate ===\n");
}

void tonxSysUpdate(float seconds) {
  // Queue 0 runs ahead of the latch, so changes its callbacks make can still count in this update;
  // queue 1 runs after it.
  tonxSysDispatchCallbacks(0);
  tonxSndLatchChanges();
  tonxSysDispatchCallbacks(1);
  // The negated test is also true for a NaN, for which any comparison is false. A long pause of
  // 2.5 seconds thus advances the modules by 1, and a negative time by 0.
  if (!(seconds < 1.0f)) seconds = 1.0f;  // also a NaN
  if (seconds < 0.0f) seconds = 0.0f;
  tonxSndStep(seconds);
  tonxSeqStep(seconds);
  tonxPortStep(seconds);
  tonxWaveStrStep(seconds);
  tonxPspUpdate(seconds);
  tonxSndAfterStep(seconds);
}

// An empty list is a head linked to itself. The index -1 marks the head, which is how
// tonxSlotPoolList knows where to stop.
void tonxSlotHeadInit(tonxSlot* head) {
  head->prev = head;
  head->next = head;
  head->index = -1;
  head->flags = 0;
}

void tonxSlotUnlink(tonxSlot* slot) {
  slot->prev->next = slot->next;
  slot->next->prev = slot->prev;
  // Linking the slot to itself makes a second unlink harmless.
  slot->prev = slot->next = slot;
}

void tonxSlotAppend(tonxSlot* head, tonxSlot* slot) {
  slot->prev = head->prev;
  slot->next = head;
  head->prev->next = slot;
  head->prev = slot;
}

// The tonxSlot must be the first thing in each record, as the start of the record is used as the
// slot. With three records the free list runs 2, 1, 0.
void tonxSlotPoolInit(tonxSlot* freeHead, void* array, int count, size_t recordSize) {
  tonxSlotHeadInit(freeHead);
  auto* bytes = static_cast<unsigned char*>(array);
  for (int i = 0; i < count; ++i) {
    auto* slot = reinterpret_cast<tonxSlot*>(bytes + static_cast<size_t>(i) * recordSize);
    slot->index = i;
    slot->flags = 0;
    // Each record goes right after the head, so the list runs from the highest index down.
    slot->prev = freeHead;
    slot->next = freeHead->next;
    freeHead->next->prev = slot;
    freeHead->next = slot;
  }
}

// Takes from the front of the free list and appends to the used list, which therefore runs from
// oldest to newest. Returns null when no slot is free.
tonxSlot* tonxSlotTake(tonxSlot* freeHead, tonxSlot* usedHead) {
  tonxSlot* slot = freeHead->next;
  if (slot == freeHead) return nullptr;
  tonxSlotUnlink(slot);
  tonxSlotAppend(usedHead, slot);
  return slot;
}

// Call with a null `out` to get the count first; the array must have room for that many.
int tonxSlotPoolList(const tonxSlot* head, int* out) {
  int n = 0;
  for (const tonxSlot* s = head->next; s->index >= 0; s = s->next) {
    if (out != nullptr) out[n] = s->index;
    ++n;
  }
  return n;
}

bool tonxParamHas(const tonxParamBlock* block, int index) { return (block->present >> index) & 1; }

// Takes no lock, unlike tonxParamSet. Values are compared as the 16 bits that get stored, and an
// equal one leaves the change bit alone, so repeated sets cause no new work.
void tonxParamStore(tonxParamBlock* block, int index, int value) {
  if (index < 2 || index > 11) return;
  if (tonxParamHas(block, index) && block->value[index] == static_cast<int16_t>(value)) return;
  block->value[index] = static_cast<int16_t>(value);
  block->present |= 1u << index;
  block->change |= 1u << index;
}

void tonxParamSet(tonxParamBlock* block, int index, int value) {
  if (index < 2 || index > 11) return;
  if (tonxParamHas(block, index) && block->value[index] == static_cast<int16_t>(value)) return;
  tonxLock();
  tonxParamStore(block, index, value);
  tonxUnlock();
}

// Marks an index as changed without giving it a value; the present bit stays as it was.
void tonxParamSetFlag(tonxParamBlock* block, int index) {
  if (index < 2 || index > 11) return;
  tonxLock();
  block->change |= 1u << index;
  tonxUnlock();
}

void tonxParamTakeChanged(tonxParamBlock* dst, const tonxParamBlock* src) {
  if (src->change == 0) return;
  for (int i = 2; i <= 11; ++i) {
    // An index that was only flagged has no value to copy, but its change bit is still passed on
    // below. The change bits of src are not cleared here.
    if ((src->change & src->present) >> i & 1) dst->value[i] = src->value[i];
  }
  dst->present |= src->present;
  dst->change |= src->change;
}

void tonxParamTakePresent(tonxParamBlock* dst, const tonxParamBlock* src) {
  for (int i = 2; i <= 11; ++i) {
    if (tonxParamHas(src, i)) dst->value[i] = src->value[i];
  }
  dst->present |= src->present;
  dst->change |= src->change;
}

// Layers src on dst: where dst has no value, that of src is taken as it is. Levels and ratios
// multiply with 4096 as 1.0, so 2048 and 2048 give 1024.
void tonxParamCombine(tonxParamBlock* dst, const tonxParamBlock* src) {
  for (int i = 2; i <= 11; ++i) {
    if (!tonxParamHas(src, i)) continue;
    const int a = dst->value[i];
    const int b = src->value[i];
    int v = b;
    if (tonxParamHas(dst, i)) {
      if (i == TONX_PARAM_PAN) {
        // Pan adds up around 8192 as the neutral value and wraps into 4096..12287: 9216 with 8192
        // stays 9216, while 11264 with 11264 wraps to 6144.
        v = ((a + b - 4096) & 0x1fff) + 4096;
      } else if (i == TONX_PARAM_PITCH_OFFSET) {
        v = a + b;
      } else {
        v = (a * b) >> 12;
      }
    }
    dst->value[i] = static_cast<int16_t>(v);
  }
  dst->present |= src->present;
  dst->change |= src->change;
}
