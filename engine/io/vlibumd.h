// Disc access: every disc call serialised by "UMD_SAMPLE_IO_SEMA" and retried after drive errors,
// and the file-information cache that maps names to their first sector and size so that files
// are opened by sector.
#pragma once

#include <cstdint>

#include "platform/io/io.h"

struct vlibFileSlot;

inline constexpr int32_t kVlibFileInfoEntries = 2000;
inline constexpr int32_t kVlibFileInfoNameBytes = 32;

struct vlibFileInfo {
  char name[kVlibFileInfoNameBytes];  // base name
  int32_t dirIndex;
  int32_t lbn;
  int32_t size;
};

extern vlibFileInfo* vlibFileInfoCache;
// Cache misses that asked the platform for a file's status.
extern int32_t vlibFileInfoLookups;

// Whether a semaphore this layer made is still there: one made in an earlier console run went with
// that run (the kernel does not give its id out again), and the layer must make its own.
bool vlibSemaAlive(SceUID id, const char* name);
void vlibUmdSemaCreate();
void vlibUmdSemaDelete();
int32_t vlibUmdActivate();
int32_t vlibUmdOpen(const char* path, int32_t flags, int32_t mode);
int32_t vlibUmdRead(int32_t fd, void* buffer, int32_t length);
int32_t vlibUmdSeek(int32_t fd, int32_t position);
int32_t vlibUmdGetstat(const char* path, SceIoStat* stat);

struct SceKernelLMOption;
int32_t vlibUmdLoadModule(const char* path, int32_t flags, SceKernelLMOption* option);
// Loads and starts a platform module from its path, retried a second apart until it works or
// the quit flag is raised (-1); network modules of the module table go through the utility (0).
int32_t vlibLoadKernelModule(const char* path, uint8_t kernel);
int32_t vlibStartModule(const char* path, SceKernelLMOption* option, int32_t* outId);
int32_t vlibUnloadModule(int32_t id);

int32_t vlibFileInfoLookup(vlibFileSlot* slot);
void vlibDirList(int32_t index);
void vlibFileInfoReset(int32_t full);
