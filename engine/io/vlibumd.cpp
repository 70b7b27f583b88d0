// Serialised and retried disc calls, and the file-information cache.
#include "engine/io/vlibumd.h"

#include <cstring>
#include <new>

#include "engine/io/vlibpath.h"
#include "engine/system/vlibsystem.h"
#include "platform/io/modules.h"
#include "platform/io/umd.h"
#include "platform/kernel/kernel.h"

// Stays null until ensureCache allocates it on first use; gOrder then ranks its entries by how
// recently they were used.
vlibFileInfo* vlibFileInfoCache = nullptr;
// Also acts as a limit: once it reaches kVlibFileInfoEntries, vlibDirList stops filling the cache.
int32_t vlibFileInfoLookups = 0;

namespace {

constexpr SceUInt kRetryDelayUs = 1000000;
// A negative id means no semaphore has been made yet, or that vlibUmdSemaDelete has removed it.
SceUID gUmdSema = -1;
constexpr char kUmdSemaName[] = "UMD_SAMPLE_IO_SEMA";
uint16_t gOrder[kVlibFileInfoEntries];  // cache indices, most recently used first

// Runs one disc call while holding the semaphore and returns the call's result. If the wait fails,
// its error is returned and the call is not made. The semaphore has a count of one, so a call must
// not itself go through held: it would wait for its own release.
template <typename Call>
int32_t held(Call call) {
  int32_t r = sceKernelWaitSema(gUmdSema, 1, nullptr);
  if (r < 0) return r;
  r = call();
  sceKernelSignalSema(gUmdSema, 1);
  return r;
}

// Retries a disc call a second apart until it succeeds or the quit flag is raised.
bool onCallbackThread() { return sceKernelGetThreadId() == vlibSystemState.mainThreadId; }

// The main thread sleeps with the CB variant so that its pending callbacks can run during the
// pause.
void retryPause() {
  if (onCallbackThread()) sceKernelDelayThreadCB(kRetryDelayUs);
  else sceKernelDelayThread(kRetryDelayUs);
}

// On the main thread the wait handles callbacks and gives up after kRetryDelayUs; on other threads
// it has no time limit.
int32_t waitDrive(int stat) {
  if (onCallbackThread()) return sceUmdWaitDriveStatCB(stat, kRetryDelayUs);
  return sceUmdWaitDriveStat(stat);
}

// An error code that does not name the drive still counts as a drive error if the disc is out at
// this moment.
bool driveError(int32_t r) {
  return r == sce::kErrorUmdNoMedium || r == sce::kErrorUmdNotReady || (sceUmdGetDriveStat() & SCE_UMD_NOT_PRESENT);
}

// A disc call made while the drive is ready, retried a second apart after drive errors until
// the quit flag is raised. Errors of the file system itself (a missing file) are answered at
// once: retrying them could never succeed and would hold the loader for ever.
template <typename Call>
int32_t retried(Call call) {
  while (!vlibIsQuit()) {
    if (!(sceUmdGetDriveStat() & SCE_UMD_READY)) {
      int32_t w = waitDrive(SCE_UMD_READY);
      if (w < 0) return w;
    }
    // Only the call itself is made under the semaphore. The waits and the pause are outside it, so
    // other threads can use the disc meanwhile.
    int32_t r = held(call);
    if (r >= 0 || !driveError(r)) return r;
    retryPause();
    // Tested again because the drive may have changed during the pause: for an error that counted
    // only because the disc was out, a disc put back by now skips the wait for presence.
    if (driveError(r)) {
      int32_t w = waitDrive(SCE_UMD_PRESENT);
      if (w < 0) return w;
    }
    int32_t w = waitDrive(SCE_UMD_READY);
    if (w < 0) return w;
  }
  return -1;
}

// Entries start zeroed, and an empty name marks an unused one. After a failed allocation the
// pointer stays null, so the next call tries again.
bool ensureCache() {
  if (vlibFileInfoCache) return true;
  vlibFileInfoCache = new (std::nothrow) vlibFileInfo[kVlibFileInfoEntries]();
  for (int32_t i = 0; i < kVlibFileInfoEntries; ++i) gOrder[i] = uint16_t(i);
  return vlibFileInfoCache != nullptr;
}

// Moves the entry at rank at to the front and shifts those before it back by one. With the order
// 5, 9, 2, 7 and at = 2, the result is 2, 5, 9, 7.
void touch(int32_t at) {
  uint16_t entry = gOrder[at];
  std::memmove(gOrder + 1, gOrder, size_t(at) * sizeof gOrder[0]);
  gOrder[0] = entry;
}

// Reuses the least recently used entry.
void insert(const char* name, int32_t dirIndex, int32_t lbn, int32_t size) {
  touch(kVlibFileInfoEntries - 1);
  vlibFileInfo& e = vlibFileInfoCache[gOrder[0]];
  // Clearing first and copying at most 31 characters keeps the name terminated.
  std::memset(e.name, 0, sizeof e.name);
  std::strncpy(e.name, name, kVlibFileInfoNameBytes - 1);
  e.dirIndex = dirIndex;
  e.lbn = lbn;
  e.size = size;
}

void clearListed() {
  for (int32_t i = 0; i < vlibDirCount; ++i) vlibDirTable[i].listed = 0;
}

}  // namespace

bool vlibSemaAlive(SceUID id, const char* name) {
  if (id < 0) return false;
  SceKernelSemaInfo info{};
  // The kernel expects the structure's size to be filled in before the query.
  info.size = sizeof info;
  return sceKernelReferSemaStatus(id, &info) == 0 && std::strcmp(info.name, name) == 0;
}

// Starts with a count of one out of one, so the first disc call gets through at once. A semaphore
// that is still alive is kept, so this can be called before any disc work.
void vlibUmdSemaCreate() {
  if (!vlibSemaAlive(gUmdSema, kUmdSemaName)) gUmdSema = sceKernelCreateSema(kUmdSemaName, 0, 1, 1, nullptr);
}

void vlibUmdSemaDelete() {
  if (gUmdSema < 0) return;
  sceKernelWaitSema(gUmdSema, 1, nullptr);  // no disc call is in flight afterwards
  sceKernelDeleteSema(gUmdSema);
  gUmdSema = -1;
}

// Waits for a disc, mounts it as disc0: and waits for it to become ready. A failure in any step
// skips the rest, pauses and starts again from the medium check. Returns 1 when the disc is ready
// and 0 once the quit flag is raised.
int32_t vlibUmdActivate() {
  vlibUmdSemaCreate();
  while (!vlibIsQuit()) {
    int32_t medium = held([] { return sceUmdCheckMedium(); });
    bool ok = medium >= 0;
    if (ok && medium == 0) ok = held([] { return sceUmdWaitDriveStat(SCE_UMD_PRESENT); }) >= 0;
    ok = ok && held([] { return sceUmdActivate(1, "disc0:"); }) >= 0;
    // The time limit is in microseconds, so this waits ten seconds at most before the whole
    // sequence is repeated.
    ok = ok && held([] { return sceUmdWaitDriveStatWithTimer(SCE_UMD_READY, 10000000); }) >= 0;
    if (ok) return 1;
    retryPause();
  }
  return 0;
}

int32_t vlibUmdOpen(const char* path, int32_t flags, int32_t mode) {
  return retried([&] { return int32_t(sceIoOpen(path, flags, mode)); });
}

int32_t vlibUmdRead(int32_t fd, void* buffer, int32_t length) {
  return retried([&] { return sceIoRead(fd, buffer, SceSize(length)); });
}

// Made once without retries; the platform's 64-bit position is narrowed to 32 bits.
int32_t vlibUmdSeek(int32_t fd, int32_t position) {
  return held([&] { return int32_t(sceIoLseek(fd, position, SCE_SEEK_SET)); });
}

// Creates the semaphore on demand, so a lookup works before vlibUmdActivate has run. Errors are
// returned without a retry.
int32_t vlibUmdGetstat(const char* path, SceIoStat* stat) {
  vlibUmdSemaCreate();
  return held([&] { return sceIoGetstat(path, stat); });
}

// Fills the slot's sector and size from the cache, or from the platform on a miss, which is then
// cached. Returns 0 if the path is empty, the name is too long or the file's status cannot be
// read.
int32_t vlibFileInfoLookup(vlibFileSlot* slot) {
  char full[512];
  vlibUnresolvePath(slot->name, full, sizeof full);
  if (!full[0] || !ensureCache()) return 0;
  if (vlibFileInfoLookups >= kVlibFileInfoEntries) clearListed();
  int32_t dirIndex = vlibDirLookup(full, 1);
  const char* slash = std::strrchr(full, '/');
  const char* base = slash ? slash + 1 : full;
  uint32_t length = uint32_t(std::strlen(base));
  // Recorded before the length check, so names too long for the cache are counted too.
  if (length > vlibModuleConfig.longestFileName) vlibModuleConfig.longestFileName = length;
  if (length >= uint32_t(kVlibFileInfoNameBytes)) return 0;
  // Both the directory and the base name must match, since files in different directories can
  // share a name.
  for (int32_t at = kVlibFileInfoEntries - 1; at >= 0; --at) {
    const vlibFileInfo& e = vlibFileInfoCache[gOrder[at]];
    if (e.dirIndex == dirIndex && e.name[0] && !std::strcmp(e.name, base)) {
      touch(at);
      slot->lbn = e.lbn;
      slot->size = e.size;
      return 1;
    }
  }
  // The miss shows that the cache no longer covers this directory, so its mark is dropped and
  // vlibDirList may read it again.
  if (dirIndex > 0) vlibDirTable[dirIndex].listed = 0;
  SceIoStat stat;
  // Counted before the query, so a file that does not exist uses up the limit as well.
  ++vlibFileInfoLookups;
  if (vlibUmdGetstat(full, &stat) < 0) return 0;
  slot->lbn = int32_t(stat.st_private[0]);
  slot->size = int32_t(stat.st_size);
  insert(base, dirIndex, slot->lbn, slot->size);
  return 1;
}

// Caches every regular file of one directory ahead of its lookups. If the directory cannot be
// opened it stays unlisted, so a later call can try again.
void vlibDirList(int32_t index) {
  if (index < 0 || index >= vlibDirCount || vlibDirTable[index].listed || !ensureCache()) return;
  SceUID dir = held([&] { return int32_t(sceIoDopen(vlibDirTable[index].path)); });
  if (dir < 0) return;
  SceIoDirent entry;
  for (;;) {
    // Cleared each time so that nothing of the previous entry remains in fields the read leaves
    // alone.
    std::memset(&entry, 0, sizeof entry);
    if (held([&] { return sceIoDread(dir, &entry); }) <= 0) break;
    if (vlibFileInfoLookups >= kVlibFileInfoEntries) {
      held([&] { return sceIoDclose(dir); });
      clearListed();
      return;
    }
    if (std::strlen(entry.d_name) >= size_t(kVlibFileInfoNameBytes)) continue;
    if (entry.d_stat.st_mode & SCE_STM_FREG) {
      insert(entry.d_name, index, int32_t(entry.d_stat.st_private[0]), int32_t(entry.d_stat.st_size));
    }
  }
  held([&] { return sceIoDclose(dir); });
  vlibDirTable[index].listed = 1;
}

// With full at zero only the listed marks are dropped and the cached entries stay usable;
// otherwise the entries, their order and the directory table are emptied too.
void vlibFileInfoReset(int32_t full) {
  // Must come before vlibDirCount is zeroed, because the loop runs up to that count.
  clearListed();
  if (!full) return;
  if (vlibFileInfoCache) std::memset(vlibFileInfoCache, 0, sizeof(vlibFileInfo) * kVlibFileInfoEntries);
  for (int32_t i = 0; i < kVlibFileInfoEntries; ++i) gOrder[i] = uint16_t(i);
  if (vlibDirTable) std::memset(vlibDirTable, 0, sizeof(vlibDirEntry) * 500);
  vlibDirCount = 0;
  // The miss count goes with the cache it describes, so listings resume after a full reset.
  vlibFileInfoLookups = 0;
}

// ---- Module loading ------------------------------------------------------------------------------

namespace {
uint32_t gNetLoaded = 0;  // one bit per utility network module number
}

int32_t vlibUmdLoadModule(const char* path, int32_t flags, SceKernelLMOption* option) {
  return retried([&] { return int32_t(sceKernelLoadModule(path, flags, option)); });
}

int32_t vlibLoadKernelModule(const char* path, uint8_t kernel) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  // The table ends at an entry whose fileName is null.
  for (const vlibNetModuleEntry* e = vlibModuleConfig.netModules; e->fileName; ++e) {
    if (std::strcmp(e->fileName, base) != 0) continue;
    // Group 0 has nothing to load. Any other group is its bit number, so group 3 tests the mask 8,
    // and groups must stay below 32.
    if (e->group == 0 || (gNetLoaded & (1u << e->group))) return 0;
    gNetLoaded |= 1u << e->group;
    int32_t id = sceUtilityLoadNetModule(int(e->group));
    // The utility loads and starts the module itself: it is done once that succeeded.
    return id < 0 ? -1 : 0;
  }
  SceKernelLMOption option = {};
  option.size = 20;
  option.mpidText = option.mpidData = kernel ? 1 : 2;
  option.position = 0;
  option.access = 1;
  while (!vlibIsQuit()) {
    int32_t id = vlibDeviceKind(path) == kVlibDeviceUmd ? vlibUmdLoadModule(path, 0, &option)
                                                         : int32_t(sceKernelLoadModule(path, 0, &option));
    if (id >= 0 && sceKernelStartModule(id, 0, nullptr, nullptr, nullptr) >= 0) return id;
    // A module that loaded but did not start is unloaded first, so retries do not pile up loaded
    // copies.
    if (id >= 0) sceKernelUnloadModule(id);
    retryPause();
  }
  return -1;
}

// Writes the load result to outId even on failure, but returns the result of starting. If only the
// start fails, the module stays loaded and the caller can unload it through outId.
int32_t vlibStartModule(const char* path, SceKernelLMOption* option, int32_t* outId) {
  int32_t id = vlibUmdLoadModule(path, 0, option);
  if (outId) *outId = id;
  if (id < 0) return id;
  int status = 0;
  return sceKernelStartModule(id, 0, nullptr, &status, nullptr);
}

// A module has to be stopped before it can be unloaded; if stopping fails it stays loaded and the
// error is returned.
int32_t vlibUnloadModule(int32_t id) {
  int32_t r = sceKernelStopModule(id, 0, nullptr, nullptr, nullptr);
  return r < 0 ? r : sceKernelUnloadModule(id);
}
