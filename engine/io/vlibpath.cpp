// Path resolution, the directory table and the engine file-handle table.
#include "engine/io/vlibpath.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/io/vlibfile.h"
#include "engine/io/vlibumd.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/io.h"
#include "platform/kernel/kernel.h"

vlibFileSlot vlibFileTable[kVlibFileSlots];
vlibDirEntry* vlibDirTable = nullptr;
int32_t vlibDirCount = 0;

namespace {

constexpr int32_t kDirEntries = 500;
constexpr int32_t kCurrentDirBytes = 512;
constexpr int32_t kFullPathBytes = 1000;
constexpr int32_t kDeviceMax = 8;

char gCurrentDirs[kVlibCurrentDirs][kCurrentDirBytes];
SceUID gTableSema = -1;
uint32_t gOpenCounter = 0;
// Where the last table operation was, for locating a hang.
int32_t gOpHandle = -1;
const char* gOpWord = "";

struct DeviceName {
  const char* prefix;
  size_t compared;
  int32_t kind;
};
constexpr DeviceName kDevices[] = {
    {"mem0:", 4, kVlibDeviceMemory}, {"disc0:", 5, kVlibDeviceUmd}, {"ms0:", 3, kVlibDeviceMs}};

// Cuts text that does not fit and still ends it with a zero; room counts that zero, so it must be
// at least 1.
void copyCut(char* to, const char* from, size_t room) {
  size_t n = std::strlen(from);
  if (n >= room) n = room - 1;
  std::memcpy(to, from, n);
  to[n] = 0;
}

// Drops everything before the last '$', then every directory in front of a later device name.
const char* strip(const char* name) {
  // A canonical part wins over whatever stands before it: "disc0:/a/$0003/b.gim" becomes
  // "$0003/b.gim".
  if (const char* dollar = std::strrchr(name, '$')) name = dollar;
  for (;;) {
    const char* colon = std::strrchr(name, ':');
    // "disc0:/data/ms0:/x.gim" loses "disc0:/" and then "data/", leaving "ms0:/x.gim"; the loop
    // ends when no '/' stands before the last colon.
    const char* slash = colon ? static_cast<const char*>(std::memchr(name, '/', size_t(colon - name))) : nullptr;
    if (!slash) return name;
    name = slash + 1;
  }
}

const char* baseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

// The semaphore counts one and the wait has no timeout, so a thread that already holds the table
// must not come here again: it would wait for itself.
void lockTable(int32_t handle, const char* word) {
  sceKernelWaitSema(gTableSema, 1, nullptr);
  gOpHandle = handle;
  gOpWord = word;
}

void unlockTable() { sceKernelSignalSema(gTableSema, 1); }

// A slot that vlibFileOpen has reserved but not finished has used set and fd -1, so it does not
// count as open yet.
bool validOpen(int32_t handle) {
  return handle >= 0 && handle < kVlibFileSlots && vlibFileTable[handle].used && vlibFileTable[handle].fd >= 0;
}

void freeSlot(vlibFileSlot& slot) {
  slot.name[0] = 0;
  slot.fd = -1;
  slot.used = 0;
}

// Opens a disc file by its sector when known, else by name.
int32_t openDisc(vlibFileSlot& slot, const char* fullPath) {
  vlibUmdActivate();
  // With sector 0x1a0 and size 0x4000 known, the raw name is "disc0:/sce_lbn0x1a0_size0x4000"; if
  // that open fails, the plain path is tried.
  if (slot.lbn) {
    char raw[64];
    std::snprintf(raw, sizeof raw, "disc0:/sce_lbn0x%x_size0x%x", unsigned(slot.lbn), unsigned(slot.size));
    int32_t fd = vlibUmdOpen(raw, SCE_O_RDONLY, 0);
    if (fd >= 0) return fd;
  }
  return vlibUmdOpen(fullPath, SCE_O_RDONLY, 0);
}

// Skips the five characters of "mem0:" and looks the rest up among the loaded data. The slot index
// is returned in place of a descriptor, which keeps fd at 0 or above as validOpen expects;
// vlibFileClose gives the entry back with vlibDataRelease.
int32_t openMemory(vlibFileSlot& slot, int32_t index, const char* fullPath) {
  uint32_t handle = vlibDataFind(fullPath + 5, 0);
  int32_t size = 0;
  uint8_t* data = handle ? static_cast<uint8_t*>(vlibDataGetPointer(handle, &size)) : nullptr;
  if (!data) return -1;
  slot.entryHandle = handle;
  slot.entryData = data;
  slot.size = size;
  return index;
}

// One platform read of a chunk; the table is held around the call only.
int32_t readChunk(int32_t handle, vlibFileSlot& slot, uint8_t* to, int32_t chunk) {
  lockTable(handle, "read");
  int32_t got;
  if (slot.kind == kVlibDeviceMemory) {
    std::memcpy(to, slot.entryData + slot.pos, size_t(chunk));
    got = chunk;
  } else if (slot.kind == kVlibDeviceUmd) {
    got = vlibUmdRead(slot.fd, to, chunk);
  } else {
    got = sceIoRead(slot.fd, to, SceSize(chunk));
  }
  unlockTable();
  return got;
}

constexpr char kTableSemaName[] = "VlibFile";

// The listings and the information cache: of this disc only.
void forgetListings() {
  vlibFileInfoReset(1);
  delete[] vlibDirTable;
  vlibDirTable = nullptr;
  vlibDirCount = 0;
  delete[] vlibFileInfoCache;
  vlibFileInfoCache = nullptr;
}

}  // namespace

// A table left by an earlier console run starts clean: its semaphores and open files went with that
// run, and its listings may be of another disc.
void vlibFileInit() {
  if (vlibSemaAlive(gTableSema, kTableSemaName)) return;
  forgetListings();
  std::memset(vlibFileTable, 0, sizeof vlibFileTable);
  for (auto& slot : vlibFileTable) slot.fd = -1;
  vlibUmdSemaCreate();
  gTableSema = sceKernelCreateSema(kTableSemaName, 0, 1, 1, nullptr);
  vlibDirTable = new (std::nothrow) vlibDirEntry[kDirEntries]();
}

void vlibFileShutdown() {
  for (int32_t i = 0; i < kVlibFileSlots; ++i) vlibFileClose(i);
  if (gTableSema >= 0) sceKernelDeleteSema(gTableSema);
  gTableSema = -1;
  vlibUmdSemaDelete();
  forgetListings();
}

void vlibSetCurrentDir(const char* directory, int32_t index) {
  if (index < 0 || index >= kVlibCurrentDirs) return;
  char* dir = gCurrentDirs[index];
  // Room is kept for the '/' that may be appended.
  copyCut(dir, directory ? directory : "", kCurrentDirBytes - 1);
  size_t n = std::strlen(dir);
  if (n && dir[n - 1] != '/') std::strcpy(dir + n, "/");
}

const char* vlibGetCurrentDir(int32_t index) {
  return index >= 0 && index < kVlibCurrentDirs ? gCurrentDirs[index] : "";
}

// Turns a name into "$index/base". With the current directory "disc0:/game/", "data/a.gim" becomes
// "disc0:/game/data/a.gim", and if that directory has index 3 the result is "$0003/a.gim". On 0
// for a directory that could not be entered in the table, the buffer still holds the full path,
// and vlibFileOpen goes on with it.
int32_t vlibResolvePath(const char* name, char* buffer, int32_t length, int32_t index) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (!name) return 0;
  name = strip(name);
  if (name[0] == '$') {
    copyCut(buffer, name, size_t(length));
    return 1;
  }
  char device[16] = "disc0:";
  const char* rest = name;
  bool deviceGiven = false;
  if (const char* colon = std::strchr(name, ':')) {
    if (colon - name > kDeviceMax) return 0;
    std::memcpy(device, name, size_t(colon - name + 1));
    device[colon - name + 1] = 0;
    rest = colon + 1;
    deviceGiven = true;
  }
  char full[kFullPathBytes + 1];
  if (deviceGiven || rest[0] == '/' || rest[0] == '.' || rest[0] == '~') {
    std::snprintf(full, sizeof full, "%s%s", device, rest);
  } else {
    const char* dir = vlibGetCurrentDir(index);
    if (const char* colon = std::strchr(dir, ':')) {
      size_t n = size_t(colon - dir + 1);
      if (n > 9) n = 9;
      std::memcpy(device, dir, n);
      device[n] = 0;
      dir = colon + 1;
    }
    std::snprintf(full, sizeof full, "%s%s%s", device, dir, rest);
    // No '/' at all means the current directory is empty: "disc0:a.gim" is rebuilt as
    // "disc0:/a.gim" so that it has a directory part to look up.
    if (!std::strchr(full, '/')) std::snprintf(full, sizeof full, "%s%s/%s", device, dir, rest);
  }
  copyCut(buffer, full, size_t(length));
  if (std::strchr(full, '/')) {
    int32_t dirIndex = vlibDirLookup(full, 0);
    if (dirIndex < 0) return 0;
    std::snprintf(buffer, size_t(length), "$%.4x/%s", unsigned(dirIndex), baseName(full));
  }
  return 1;
}

// Reverses vlibResolvePath through the directory table. A '$' name whose index is not in the table
// is copied as it stands, and the result is still 1.
int32_t vlibUnresolvePath(const char* name, char* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (!name) return 0;
  name = strip(name);
  if (name[0] == '$') {
    char* end = nullptr;
    unsigned long index = std::strtoul(name + 1, &end, 16);
    if (end != name + 1 && *end == '/' && vlibDirTable && index < unsigned(vlibDirCount)) {
      std::snprintf(buffer, size_t(length), "%s/%s", vlibDirTable[index].path, end + 1);
      return 1;
    }
  }
  copyCut(buffer, name, size_t(length));
  return 1;
}

// Finds the index of the directory part of a path, adding the directory when it is new. Entries
// are only appended and never moved, so an index inside a canonical name keeps its meaning until
// forgetListings drops the table.
int32_t vlibDirLookup(const char* path, int32_t list) {
  if (!path || !vlibDirTable) return -1;
  char full[256];
  vlibUnresolvePath(path, full, sizeof full);
  const char* slash = std::strrchr(full, '/');
  if (!slash || slash - full >= kVlibDirPathBytes) return -1;
  int32_t length = int32_t(slash - full);
  for (int32_t i = 0; i < vlibDirCount; ++i) {
    vlibDirEntry& e = vlibDirTable[i];
    if (e.length == length && std::memcmp(e.path, full, size_t(length)) == 0) {
      if (list && !e.listed) vlibDirList(i);
      return i;
    }
  }
  if (vlibDirCount >= kDirEntries) {
    vlibFileInfoReset(1);
    return -1;
  }
  vlibDirEntry& e = vlibDirTable[vlibDirCount];
  std::memcpy(e.path, full, size_t(length));
  e.path[length] = 0;
  e.length = length;
  e.listed = 0;
  int32_t index = vlibDirCount++;
  if (list) vlibDirList(index);
  return index;
}

int32_t vlibDirIndex(const char* name) {
  if (!name) return -1;
  if (name[0] == '$') return int32_t(std::strtoul(name + 1, nullptr, 16));
  const char* slash = std::strrchr(name, '/');
  if (!slash || !vlibDirTable) return -1;
  for (int32_t i = 0; i < vlibDirCount; ++i) {
    if (vlibDirTable[i].length == slash - name && !std::memcmp(vlibDirTable[i].path, name, size_t(slash - name))) {
      return i;
    }
  }
  return -1;
}

int32_t vlibDeviceKind(const char* path) {
  for (const DeviceName& d : kDevices) {
    if (!std::strncmp(path, d.prefix, d.compared)) return d.kind;
  }
  return kVlibDeviceNone;
}

int32_t vlibPrepareDevice(const char* path) {
  int32_t kind = path ? vlibDeviceKind(path) : kVlibDeviceNone;
  if (kind == kVlibDeviceUmd) vlibUmdActivate();
  return kind;
}

int32_t vlibFileOpen(const char* name, int32_t write) {
  vlibFileInit();
  if (!name || !name[0]) return -1;
  char canonical[512], fullPath[512];
  vlibResolvePath(name, canonical, sizeof canonical, 0);
  vlibUnresolvePath(canonical, fullPath, sizeof fullPath);
  int32_t kind = vlibDeviceKind(fullPath);

  lockTable(-1, "open");
  int32_t index = -1;
  for (int32_t i = 0; i < kVlibFileSlots && index < 0; ++i) {
    // The counter runs on from open to open, so the search starts after the last slot given and a
    // number just closed is normally not reused at once. After slot 31 comes slot 0.
    int32_t at = int32_t(++gOpenCounter % kVlibFileSlots);
    if (!vlibFileTable[at].used) index = at;
  }
  if (index < 0) {
    unlockTable();
    return -1;
  }
  vlibFileSlot& slot = vlibFileTable[index];
  // Reserved while the table is held, so no other thread can pick the same slot; clearing also
  // drops an abort left from the slot's last use.
  std::memset(&slot, 0, sizeof slot);
  slot.used = 1;
  slot.fd = -1;
  unlockTable();

  slot.openVcount = vlibGetVcount();
  copyCut(slot.name, canonical, sizeof slot.name);
  lockTable(index, "open");
  slot.lbn = slot.size = slot.pos = 0;
  if (kind != kVlibDeviceMemory) vlibFileInfoLookup(&slot);
  // Runs again only when the status call fails; quit, abort or a failed open leaves the loop, and
  // the slot is freed under the lock.
  for (;;) {
    slot.kind = kind;
    slot.entryHandle = 0;
    slot.entryData = nullptr;
    if (vlibIsQuit() || slot.abort) break;
    int32_t fd = -1;
    if (kind == kVlibDeviceMemory) {
      fd = openMemory(slot, index, fullPath);
      if (fd < 0) break;
      slot.fd = fd;
      unlockTable();
      return index;
    }
    if (kind == kVlibDeviceUmd) {
      fd = openDisc(slot, fullPath);
    } else if (kind == kVlibDeviceMs || kind == kVlibDeviceMsAlt) {
      fd = sceIoOpen(fullPath, write ? SCE_O_RDWR : SCE_O_RDONLY, 0644);
    }
    if (fd < 0) break;
    slot.fd = fd;
    if (slot.size == 0) {
      SceIoStat stat;
      if (vlibUmdGetstat(fullPath, &stat) < 0) {
        // The status is needed for the size: close and try the open again.
        sceIoClose(fd);
        slot.fd = -1;
        slot.lbn = 0;
        continue;
      }
      slot.lbn = int32_t(stat.st_private[0]);
      slot.size = int32_t(stat.st_size);
    }
    slot.openVcount = vlibGetVcount();
    unlockTable();
    return index;
  }
  freeSlot(slot);
  unlockTable();
  return -1;
}

// Closing a handle that is not open does nothing and returns 0.
int32_t vlibFileClose(int32_t handle) {
  if (!validOpen(handle)) return 0;
  vlibFileSlot& slot = vlibFileTable[handle];
  slot.closeVcount = vlibGetVcount();
  if (slot.kind == kVlibDeviceMemory) {
    vlibDataRelease(slot.entryHandle);
  } else {
    sceIoClose(slot.fd);
  }
  freeSlot(slot);
  return 1;
}

// Returns the bytes delivered, fewer than asked at the end of the file, or -1. On quit or abort it
// closes the handle itself, so the caller must not go on using it; after a drive error the handle
// stays open.
int32_t vlibFileRead(int32_t handle, void* buffer, int32_t length) {
  if (!validOpen(handle)) return -1;
  if (!buffer || length < 1) return 0;
  // Waits out a table operation in progress, then looks again, because the handle may have been
  // closed meanwhile.
  lockTable(handle, "read");
  bool gone = !validOpen(handle);
  unlockTable();
  if (gone) return -1;
  vlibFileSlot& slot = vlibFileTable[handle];
  // Cache lines still dirty over the buffer are written back first, or they could later overwrite
  // data the drive puts straight into memory.
  sceKernelDcacheWritebackInvalidateRange(buffer, SceSize(length));
  uint8_t* to = static_cast<uint8_t*>(buffer);
  int32_t total = 0;
  while (length > 0) {
    if (vlibIsQuit() || slot.abort) {
      vlibFileClose(handle);
      return -1;
    }
    int32_t chunk = slot.size - slot.pos;
    if (chunk > length) chunk = length;
    // A request for 600000 bytes goes out as 262144, 262144 and 75712; quit and abort are looked
    // at between these, and other threads get the table. Memory entries are copied in one piece.
    if (slot.kind != kVlibDeviceMemory && chunk > kVlibReadChunk) chunk = kVlibReadChunk;
    if (chunk <= 0) {
      // In a 1000-byte file looping to 200, a read of 300 at position 900 gives 100 bytes, then
      // 200 from the loop point.
      if (slot.loop && vlibFileSeek(handle, slot.loopPos, SCE_SEEK_SET) >= 0) continue;
      break;
    }
    int32_t got = readChunk(handle, slot, to, chunk);
    // Drive errors were retried by the disc layer; an error left over ends the read rather than
    // looping on it, and a file shorter than its recorded size ends it too.
    if (got < 0) return -1;
    if (got == 0) break;
    slot.pos += got;
    to += got;
    total += got;
    length -= got;
  }
  return total;
}

int32_t vlibFileWrite(int32_t, const void*, int32_t) { return -1; }

int32_t vlibFileSeek(int32_t handle, int32_t offset, int32_t whence) {
  if (!validOpen(handle)) return 0;
  vlibFileSlot& slot = vlibFileTable[handle];
  lockTable(handle, "seek");
  // Worked out in 64 bits so that a sum past the 32-bit range is refused below rather than
  // wrapped. An unknown whence leaves the position as it is.
  int64_t target = slot.pos;
  if (whence == SCE_SEEK_SET) target = offset;
  if (whence == SCE_SEEK_CUR) target = int64_t(slot.pos) + offset;
  if (whence == SCE_SEEK_END) target = int64_t(slot.size) + offset;
  int32_t result = 0;
  // The platform is always given the absolute position the engine computed, so a relative seek
  // lands where the engine's own position says even when the descriptor's position differs.
  if (target < 0 || target > INT32_MAX) {
    result = sce::kErrnoInvalid;
  } else if (slot.kind == kVlibDeviceUmd) {
    result = vlibUmdSeek(slot.fd, int32_t(target));
  } else if (slot.kind == kVlibDeviceMs || slot.kind == kVlibDeviceMsAlt) {
    result = int32_t(sceIoLseek(slot.fd, target, SCE_SEEK_SET));
  }
  // A refused seek leaves the position alone. For "mem0:" no platform call is made and only this
  // field moves; a position past the end is accepted, and vlibFileRead treats it as the end of the
  // file.
  if (result >= 0) slot.pos = int32_t(target);
  unlockTable();
  return result;
}

int32_t vlibFileGetSize(int32_t handle) { return validOpen(handle) ? vlibFileTable[handle].size : 0; }

int32_t vlibFileSetLoop(int32_t handle, int32_t position) {
  if (!validOpen(handle)) return 0;
  vlibFileTable[handle].loopPos = position;
  // A negative position turns looping off, while 0 loops to the start.
  vlibFileTable[handle].loop = position >= 0;
  return 0;
}

// Only sets the flag, without taking the table, so it can be called while another thread reads;
// that read stops before its next chunk.
void vlibFileAbort(int32_t handle) {
  if (handle >= 0 && handle < kVlibFileSlots) vlibFileTable[handle].abort = 1;
}

int32_t vlibFileIsEof(int32_t handle) {
  if (!validOpen(handle)) return 1;
  const vlibFileSlot& slot = vlibFileTable[handle];
  if (slot.loop) return 0;
  return slot.pos >= slot.size;
}

// The result sits in one static buffer: it is cut to 127 characters and the next call overwrites
// it.
const char* vlibFullPath(const char* name) {
  static char buffer[128];
  buffer[0] = 0;
  if (!name || !name[0]) return buffer;
  std::snprintf(buffer, sizeof buffer, "%s%s", std::strchr(name, ':') ? "" : "disc0:", name);
  return buffer;
}

int32_t vlibFileDescriptor(int32_t handle) {
  if (!validOpen(handle) || vlibFileTable[handle].kind == kVlibDeviceMemory) return -1;
  return vlibFileTable[handle].fd;
}
