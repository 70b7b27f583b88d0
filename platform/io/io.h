// The console's file services over the devices of platform/io/device.h: files, directories,
// status, asynchronous reads and device control. Descriptors are small numbers shared by files and
// directories; results are 0 or positive for success and the console's negative codes for failure
// (platform/io/errors.h). Every call checks its descriptor, pointers and sizes and answers an error
// rather than touching memory it was not given.
#pragma once

#include <cstdint>

#include "platform/io/errors.h"
#include "platform/kernel/types.h"

using SceMode = int;
using SceOff = int64_t;

// Open flags (sceIoOpen).
constexpr int SCE_O_RDONLY = 0x0001;
constexpr int SCE_O_WRONLY = 0x0002;
constexpr int SCE_O_RDWR = 0x0003;
constexpr int SCE_O_NBLOCK = 0x0004;
constexpr int SCE_O_APPEND = 0x0100;
constexpr int SCE_O_CREAT = 0x0200;
constexpr int SCE_O_TRUNC = 0x0400;
constexpr int SCE_O_EXCL = 0x0800;
constexpr int SCE_O_NOWAIT = 0x8000;

// Seek origins (sceIoLseek).
constexpr int SCE_SEEK_SET = 0;
constexpr int SCE_SEEK_CUR = 1;
constexpr int SCE_SEEK_END = 2;

// File mode bits of SceIoStat::st_mode: the type, then permission bits as on Unix.
constexpr SceMode SCE_STM_FDIR = 0x1000;
constexpr SceMode SCE_STM_FREG = 0x2000;
constexpr SceMode SCE_STM_FLNK = 0x4000;
// File attribute bits of SceIoStat::st_attr.
constexpr unsigned SCE_STA_FDIR = 0x0010;
constexpr unsigned SCE_STA_FREG = 0x0020;

// Memory Stick device-control commands.
constexpr unsigned SCE_MS_DEVCTL_REGISTER_CALLBACK = 0x02415821;    // in: callback id (4 bytes)
constexpr unsigned SCE_MS_DEVCTL_UNREGISTER_CALLBACK = 0x02415822;  // in: callback id (4 bytes)
constexpr unsigned SCE_MS_DEVCTL_FREE_SPACE = 0x02425818;  // in: address of SceIoMsCapacity
constexpr unsigned SCE_MS_DEVCTL_INSERTED = 0x02425823;    // out: 1 inserted, 0 not (4 bytes)

// Memory Stick callback arguments.
constexpr int SCE_MS_CB_INSERTED = 1;
constexpr int SCE_MS_CB_REMOVED = 2;

struct SceIoDateTime {
  uint16_t year;
  uint16_t month;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint32_t microsecond;
};

struct SceIoStat {
  SceMode st_mode;
  unsigned st_attr;
  SceOff st_size;
  SceIoDateTime st_create;  // (not st_ctime: the C library defines that name as a macro)
  SceIoDateTime st_access;
  SceIoDateTime st_modify;
  // st_private[0]: a disc file's first sector (opened again by "disc0:/sce_lbn0x%x_size0x%x").
  unsigned st_private[6];
};

struct SceIoDirent {
  SceIoStat d_stat;
  char d_name[256];
  void* d_private;  // not written
  int dummy;
};

// Answer of SCE_MS_DEVCTL_FREE_SPACE. The input is the record's address: 4 bytes when the record
// lies in console memory (below 4 GB), or a host pointer (8 bytes).
struct SceIoMsCapacity {
  uint32_t totalClusters;
  uint32_t freeClusters;
  uint32_t totalSectors;
  uint32_t sectorSize;
  uint32_t sectorsPerCluster;
};

SceUID sceIoOpen(const char* file, int flags, SceMode mode);
int sceIoClose(SceUID fd);
int sceIoRead(SceUID fd, void* data, SceSize size);
int sceIoWrite(SceUID fd, const void* data, SceSize size);
SceOff sceIoLseek(SceUID fd, SceOff offset, int whence);
int sceIoLseek32(SceUID fd, int offset, int whence);
int sceIoGetstat(const char* file, SceIoStat* stat);
SceUID sceIoDopen(const char* dirname);
int sceIoDread(SceUID fd, SceIoDirent* dir);
int sceIoDclose(SceUID fd);
int sceIoRemove(const char* file);
int sceIoRename(const char* oldname, const char* newname);
int sceIoMkdir(const char* dir, SceMode mode);
int sceIoRmdir(const char* path);

// Asynchronous reads complete at submission; poll and wait then answer "done" (0) with the result
// until it has been collected once. Poll or wait with nothing submitted: kErrorIoNoAsync.
int sceIoReadAsync(SceUID fd, void* data, SceSize size);
int sceIoPollAsync(SceUID fd, SceInt64* result);
int sceIoWaitAsync(SceUID fd, SceInt64* result);
int sceIoWaitAsyncCB(SceUID fd, SceInt64* result);

int sceIoDevctl(const char* dev, unsigned cmd, void* indata, int inlen, void* outdata, int outlen);

namespace platform::io {

// Memory Stick insertion, as the input script's events change it: the state answered by
// SCE_MS_DEVCTL_INSERTED, the callbacks registered through device control notified with
// SCE_MS_CB_INSERTED or SCE_MS_CB_REMOVED, and files on the stick refused while it is out.
void setMemoryStickInserted(bool inserted);
bool memoryStickInserted();

}  // namespace platform::io
