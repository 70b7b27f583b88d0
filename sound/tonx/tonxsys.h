// Sound library system: start and stop, configuration text, hooks and log line, callback queues,
// speaker layouts, pitch conversion, the slot pool under every id table and the parameter block
// in which sounds, units and voices carry their levels.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

using tonxAllocHook = void* (*)(size_t size);
using tonxFreeHook = void (*)(void* block);
using tonxPrintHook = void (*)(const char* text);
using tonxCallback = void (*)(intptr_t a, intptr_t b);

enum : uint32_t { TONX_LOG_ERROR = 1, TONX_LOG_WARNING = 2, TONX_LOG_INFO = 4 };

// Start, stop and step of the whole library.
int tonxSysInit(const char* text);
void tonxSysTerm();
void tonxSysUpdate(float seconds);
bool tonxSysIsInitialized();

tonxAllocHook tonxSysSetAllocHook(tonxAllocHook hook);
tonxFreeHook tonxSysSetFreeHook(tonxFreeHook hook);
tonxPrintHook tonxSysSetPrintHook(tonxPrintHook hook);
uint32_t tonxSysSetLogFlags(uint32_t flags);
uint32_t tonxSysGetLogFlags();
int tonxSysSetOwnerThread(int id);
int tonxSysGetOwnerThread();
bool tonxSysIsOwnerThread();
int tonxSysSetSyncMode(int mode);
int tonxSysGetSyncMode();
int tonxSysSetOutputMode(int mode);
int tonxSysGetOutputMode();
uint32_t tonxSysGetMemoryTotal();

struct tonxSpeaker {
  int32_t id;
  int32_t angle;
};
void tonxSysSetSpeakerLayout(const tonxSpeaker* pairs, int count);
void tonxSysSetPresetSpeakerLayout(int preset);
const tonxSpeaker* tonxSysGetSpeakerRing();   // sorted by angle, wrap entry, then {-1, -1}
const tonxSpeaker* tonxSysGetSpeakerTable();  // eight entries by speaker id

int tonxSysPitchToRatio(int pitch);

// Library-internal services.
void* tonxSysAlloc(int64_t size, bool zero);
void tonxSysFree(void* block);
void tonxSysLog(const char* severity, const char* unit, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void tonxSysPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
int tonxSysGetConfigInt(const char* text, const char* key, int* out, int fallback);
int tonxSysGetConfigText(const char* text, const char* key, char* out, int size, const char* fallback);
void tonxSysQueueCallback(int queue, void* owner, tonxCallback function, intptr_t a, intptr_t b);
void tonxSysDispatchCallbacks(int queue);
void tonxSysStrCopyN(char* dst, const char* src, int size);
void tonxSysStrAppendN(char* dst, const char* src, int size);
bool tonxSysStrEqual(const char* a, const char* b);
bool tonxSysMatchWildcard(const char* pattern, const char* name);
bool tonxSysHasWildcard(const char* name);

#define TONX_ERROR(unit, ...) tonxSysLog("***", unit, __LINE__, __VA_ARGS__)
#define TONX_WARNING(unit, ...) tonxSysLog("!!!", unit, __LINE__, __VA_ARGS__)

// The global lock (created by the back end; a no-op before it exists). It does not nest.
void tonxLock();
void tonxUnlock();

// Slot pool: every id table is an array of records that begin with this head.
struct tonxSlot {
  tonxSlot* prev;
  tonxSlot* next;
  int32_t index;
  uint32_t flags;  // bit 0: in use
};
enum : uint32_t { TONX_SLOT_USED = 1 };

void tonxSlotHeadInit(tonxSlot* head);
void tonxSlotPoolInit(tonxSlot* freeHead, void* array, int count, size_t recordSize);
tonxSlot* tonxSlotTake(tonxSlot* freeHead, tonxSlot* usedHead);
void tonxSlotUnlink(tonxSlot* slot);
void tonxSlotAppend(tonxSlot* head, tonxSlot* slot);
int tonxSlotPoolList(const tonxSlot* head, int* out);

// The record at `id` of a table, or null when the id is outside the table or the slot is free.
template <typename T>
T* tonxSlotFind(T* table, int count, int id) {
  if (table == nullptr || id < 0 || id >= count) return nullptr;
  return (table[id].flags & TONX_SLOT_USED) ? &table[id] : nullptr;
}

// Parameter block: change and presence masks, values of parameters 2..11 (4.12 unless noted).
enum {
  TONX_PARAM_LEFT = 2,
  TONX_PARAM_RIGHT = 3,
  TONX_PARAM_VOLUME = 4,
  TONX_PARAM_PAN = 5,
  TONX_PARAM_DRY = 6,
  TONX_PARAM_WET = 7,
  TONX_PARAM_BEND = 8,
  TONX_PARAM_PITCH = 9,
  TONX_PARAM_SPEED = 10,
  TONX_PARAM_PITCH_OFFSET = 11,
};
struct tonxParamBlock {
  uint16_t change;
  uint16_t present;
  int16_t value[12];  // indices 2..11 used
};

bool tonxParamHas(const tonxParamBlock* block, int index);
void tonxParamSet(tonxParamBlock* block, int index, int value);
void tonxParamStore(tonxParamBlock* block, int index, int value);  // tonxParamSet with the lock held
void tonxParamSetFlag(tonxParamBlock* block, int index);
void tonxParamTakeChanged(tonxParamBlock* dst, const tonxParamBlock* src);
void tonxParamTakePresent(tonxParamBlock* dst, const tonxParamBlock* src);
void tonxParamCombine(tonxParamBlock* dst, const tonxParamBlock* src);
