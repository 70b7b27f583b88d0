// File names and engine file handles: names resolved against three current directories into the
// canonical "$%.4x/name" form, devices chosen by prefix, and a table of 32 handles whose reads go
// to the platform in chunks of at most 256 KB and stop on the quit flag or the handle's abort.
#pragma once

#include <cstdint>

enum : int32_t {
  kVlibDeviceNone = 0,
  kVlibDeviceUmd = 1,     // "disc0:"
  kVlibDeviceMs = 2,      // "ms0:"
  kVlibDeviceMsAlt = 3,   // handled like the Memory Stick
  kVlibDeviceMemory = 4,  // "mem0:": entries of loaded archives
};

inline constexpr int32_t kVlibFileSlots = 32;
inline constexpr int32_t kVlibCurrentDirs = 3;
inline constexpr int32_t kVlibDirPathBytes = 80;
inline constexpr int32_t kVlibNameBytes = 128;
inline constexpr int32_t kVlibReadChunk = 262144;

struct vlibDirEntry {
  char path[kVlibDirPathBytes];  // device and directories, no trailing '/'
  int32_t length;
  uint8_t listed;  // its files are in the file-information cache
};

struct vlibFileSlot {
  int32_t kind;
  int32_t fd;   // platform descriptor; the slot index for "mem0:"; -1 closed
  int32_t lbn;  // first disc sector when known
  int32_t size;
  int32_t pos;
  uint32_t entryHandle;  // "mem0:" only
  uint8_t* entryData;    // "mem0:" only
  int32_t loopPos;
  char name[kVlibNameBytes];  // canonical name
  uint8_t used;
  uint8_t loop;
  uint8_t abort;
  int32_t openVcount;
  int32_t closeVcount;
};

extern vlibFileSlot vlibFileTable[kVlibFileSlots];
extern vlibDirEntry* vlibDirTable;
extern int32_t vlibDirCount;

void vlibFileInit();
void vlibFileShutdown();
void vlibSetCurrentDir(const char* directory, int32_t index);
const char* vlibGetCurrentDir(int32_t index);
int32_t vlibResolvePath(const char* name, char* buffer, int32_t length, int32_t index);
int32_t vlibUnresolvePath(const char* name, char* buffer, int32_t length);
int32_t vlibDirLookup(const char* path, int32_t list);
int32_t vlibDirIndex(const char* name);
int32_t vlibDeviceKind(const char* path);
int32_t vlibPrepareDevice(const char* path);
int32_t vlibFileOpen(const char* name, int32_t write);
int32_t vlibFileClose(int32_t handle);
int32_t vlibFileRead(int32_t handle, void* buffer, int32_t length);
int32_t vlibFileWrite(int32_t handle, const void* buffer, int32_t length);
int32_t vlibFileSeek(int32_t handle, int32_t offset, int32_t whence);
int32_t vlibFileGetSize(int32_t handle);
int32_t vlibFileSetLoop(int32_t handle, int32_t position);
void vlibFileAbort(int32_t handle);
int32_t vlibFileIsEof(int32_t handle);
const char* vlibFullPath(const char* name);
// The platform descriptor behind an engine handle (-1 for none or "mem0:").
int32_t vlibFileDescriptor(int32_t handle);
