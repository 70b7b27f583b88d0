// Data loading: the loader thread "vlibFile" with its 128 request slots, the table of data
// records (a loaded file or archive each) and the data handles that name a whole file
// (entry 0) or one archive entry (entry << 16 | record index).
#pragma once

#include <cstdint>

#include "engine/io/vlibarchive.h"
#include "engine/io/vlibpacked.h"
#include "engine/io/vlibpath.h"

using vlibDataHandle = uint32_t;

inline constexpr int32_t kVlibRequestSlots = 128;
inline constexpr int32_t kVlibInlineEntries = 64;
inline constexpr int32_t kVlibProbeBytes = 2048;

enum : int32_t {
  kVlibRequestFree = 0,
  kVlibRequestQueued = 1,
  kVlibRequestReading = 2,
  kVlibRequestDone = 5,
  kVlibRequestFailed = 6,
};

struct vlibFileRequest {
  char name[kVlibNameBytes];  // resolved name; empty when free
  int32_t handle;             // engine file handle while open
  uint8_t* buffer;
  int32_t size;
  int32_t priority;  // larger is served first
  int32_t state;
  uint8_t cancel;
};

struct vlibEntryState {
  int32_t unpackedSize;
  uint8_t* unpacked;
  int32_t refCount;
  uint8_t failed;  // its LZSS stream overran the unpacked size
};

struct vlibDataRecord {
  vlibArchiveEntry* entries;  // entry 0 describes the whole file
  int32_t entryCount;
  int32_t slot;  // request slot loading it, -1 none
  uint8_t* data;
  vlibEntryState* unpacked;
  vlibEntryState inlineEntries[kVlibInlineEntries];
  int32_t dataSize;
  int32_t level;
  vlibArchiveEntry single;  // directory of a plain file
  char* name;               // base name
  int32_t refCount;
  uint8_t callerOwned;
  uint8_t ready;
};

extern vlibFileRequest vlibFileRequests[kVlibRequestSlots];

// Loader.
void vlibLoaderStart();
void vlibLoaderStop();
int32_t vlibLoaderQueue(const char* name, int32_t priority);
int32_t vlibLoaderIsBusy(int32_t slot);
int32_t vlibLoaderHasFailed(int32_t slot);
uint8_t* vlibLoaderTake(int32_t slot, int32_t* outSize);
int32_t vlibLoaderReady(int32_t flag);
void vlibLoaderRelease(int32_t slot);

// Data operations.
void vlibDataInit();
void vlibDataUnloadAll();
void vlibDataUpdate();
vlibDataHandle vlibDataLoad(const char* name, uint8_t wait);
void vlibDataUnload(vlibDataHandle handle);
void vlibDataCancel(vlibDataHandle handle);
void vlibDataUnloadAbove(int32_t level);
int32_t vlibDataGetStatus(vlibDataHandle handle);
vlibDataHandle vlibDataFind(const char* name, vlibDataHandle archive);
const char* vlibDataGetName(vlibDataHandle handle);
void* vlibDataGetPointer(vlibDataHandle handle, int32_t* outSize);
int32_t vlibDataRelease(vlibDataHandle handle);
void* vlibDataDetach(vlibDataHandle handle, int32_t* outSize);
int32_t vlibDataIsIdle();
void* vlibDataLoadPointer(const char* name, int32_t* outSize);
void vlibSetDataDir(const char* directory);
// Registers a buffer (packed or not) as a ready record of group level -1; 1 or 0.
int32_t vlibDataRegister(const char* name, uint8_t* buffer, int32_t size);

// The record at a handle's index (null for none); for tests and the picture manager.
vlibDataRecord* vlibDataRecordOf(vlibDataHandle handle);
