/*
 * Carries out the console's file calls on host files. Calls that take a path resolve it to a host
 * path and check that the medium is present; opening a file or directory then fills a slot in one
 * shared table, and the slot's index is the descriptor that later calls look up. A single mutex
 * guards the table and the callback list, and it is held during host reads and writes, so
 * descriptor calls run one at a time. Asynchronous reads do their work at submission and park the
 * result in the slot until it is collected. Directory listings are snapshots taken on opening.
 */
#include "platform/io/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <string>
#include <vector>

#include "platform/io/device.h"
#include "platform/io/umd.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"

namespace platform::io {
namespace {

// The I/O manager's descriptor table: 0..2 are the console's standard streams, which the system's
// code never opens, so files and directories get 3..63.
constexpr int kFirstFd = 3;
constexpr int kMaxFds = 64;

// One slot serves either a file or a directory. A directory keeps hostFd at -1 and works from
// hostPath, entries and nextEntry; a file uses hostFd and accessMode.
struct OpenFile {
  bool used = false;
  bool isDir = false;
  Device device = Device::Disc;
  int hostFd = -1;
  int accessMode = 0;  // SCE_O_RDONLY, SCE_O_WRONLY or SCE_O_RDWR
  std::string hostPath;
  std::vector<std::string> entries;  // directory listing, sorted
  size_t nextEntry = 0;
  bool asyncPending = false;
  SceInt64 asyncResult = 0;
};

struct MsState {
  // Being atomic lets mediumMissing read it while the caller already holds tableLock, which is not
  // recursive and could not be locked again.
  std::atomic<bool> inserted{true};  // read under the table lock as well: not guarded by it
  std::vector<SceUID> callbacks;
};

std::mutex tableLock;
std::array<OpenFile, kMaxFds> table;
MsState ms;

// The range test comes first because fd is the caller's number and indexes the table. A descriptor
// of the wrong kind counts as unknown, so sceIoRead on a directory gets a bad-file error. The
// pointer may be used only while tableLock is held, since a close resets the slot.
OpenFile* lookup(SceUID fd, bool dir) {
  if (fd < kFirstFd || fd >= kMaxFds) return nullptr;
  OpenFile& f = table[fd];
  return f.used && f.isDir == dir ? &f : nullptr;
}

// Needs tableLock. Hands out the lowest free number: with 3 to 6 open, closing 4 makes 4 the next
// descriptor. The slot is marked used at once, so a caller that fails afterwards must give it back
// with releaseSlot.
int takeSlot() {
  for (int fd = kFirstFd; fd < kMaxFds; ++fd) {
    if (!table[fd].used) {
      table[fd] = OpenFile{};
      table[fd].used = true;
      return fd;
    }
  }
  return sce::kErrorIoTooManyFiles;
}

// Needs tableLock. Resetting the whole slot also drops an uncollected asynchronous result, so it
// cannot show up under the next file that gets this number.
void releaseSlot(int fd) {
  OpenFile& f = table[fd];
  if (f.hostFd >= 0) close(f.hostFd);
  f = OpenFile{};
}

bool validString(const char* s) { return s && memory::validRange(s, 1) && memory::validString(s); }

// A medium that is out of its slot refuses every access to its files, also through descriptors
// opened before it went; they work again once it is back.
int mediumMissing(Device device) {
  if (device == Device::MemoryStick && !memoryStickInserted()) return sce::kErrorIoNoDevice;
  if (device == Device::Disc && !discInserted()) return sce::kErrorUmdNoMedium;
  return 0;
}

// Resolves a console path for a call.
int resolveFor(const char* path, HostPath& out) {
  kernel::checkpoint();
  if (!validString(path)) return sce::kErrorIllegalAddress;
  if (int r = resolvePath(path, out); r < 0) return r;
  return mediumMissing(out.device);
}

// The C library counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024
// and 1. The time is in the host's local zone, and nanoseconds are cut down to microseconds.
SceIoDateTime toDateTime(const timespec& t) {
  tm local{};
  time_t seconds = t.tv_sec;
  localtime_r(&seconds, &local);
  return SceIoDateTime{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                       static_cast<uint16_t>(local.tm_mday),        static_cast<uint16_t>(local.tm_hour),
                       static_cast<uint16_t>(local.tm_min),         static_cast<uint16_t>(local.tm_sec),
                       static_cast<uint32_t>(t.tv_nsec / 1000)};
}

void fillStat(const struct stat& st, Device device, const std::string& hostPath, SceIoStat& out) {
  out = SceIoStat{};
  bool dir = S_ISDIR(st.st_mode);
  bool readOnly = isReadOnly(device);
  SceMode perms = static_cast<SceMode>(st.st_mode & 0777);
  // Write permission is hidden on a read-only device whatever the host file allows: 0644 is
  // reported as 0444.
  if (readOnly) perms &= ~0222;
  out.st_mode = (dir ? SCE_STM_FDIR : SCE_STM_FREG) | perms;
  out.st_attr = (dir ? SCE_STA_FDIR : SCE_STA_FREG) | 0x04 | (readOnly ? 0 : 0x02) | (dir ? 0x01 : 0);
  out.st_size = dir ? 0 : static_cast<SceOff>(st.st_size);
  out.st_create = toDateTime(st.st_ctim);
  out.st_access = toDateTime(st.st_atim);
  out.st_modify = toDateTime(st.st_mtim);
  // Asking for the sector also assigns it on first sight, so a status query or a directory listing
  // is what makes a file reachable through its raw sector name.
  if (device == Device::Disc && !dir) out.st_private[0] = discSectorOf(hostPath, st.st_size);
}

// "sce_lbn0x<sector>_size0x<size>" at the disc root: the file at that sector.
bool sectorName(const HostPath& p, std::string& file) {
  if (p.device != Device::Disc || p.exists) return false;
  size_t slash = p.path.rfind('/');
  // The last slash must stand right after the root, so the raw name is accepted at the top of the
  // disc but not in a subdirectory.
  if (slash != p.root.size()) return false;
  unsigned sector = 0, size = 0;
  int used = 0;
  const char* name = p.path.c_str() + slash + 1;
  // %n stores how many characters were consumed and is not counted in the result, hence 2. The
  // check at name[used] refuses names with anything after the size.
  if (sscanf(name, "sce_lbn0x%x_size0x%x%n", &sector, &size, &used) != 2 || name[used] != '\0') return false;
  file = discFileAtSector(sector);
  return !file.empty();
}

int hostOpenFlags(int flags) {
  int access = flags & SCE_O_RDWR;
  // O_NOFOLLOW makes the host refuse a symbolic link as the last component at the moment of
  // opening, after the path was resolved.
  int host = O_CLOEXEC | O_NOFOLLOW;
  host |= access == SCE_O_WRONLY ? O_WRONLY : access == SCE_O_RDWR ? O_RDWR : O_RDONLY;
  if (flags & SCE_O_APPEND) host |= O_APPEND;
  if (flags & SCE_O_CREAT) host |= O_CREAT;
  if (flags & SCE_O_TRUNC) host |= O_TRUNC;
  if (flags & SCE_O_EXCL) host |= O_EXCL;
  return host;
}

// SCE_O_RDWR (3) contains the SCE_O_WRONLY bit (2), so the first test catches both modes, while
// SCE_O_RDONLY (1) passes. Creating and truncating count as writing even with a read-only access
// mode.
bool writes(int flags) {
  return (flags & SCE_O_WRONLY) || (flags & (SCE_O_APPEND | SCE_O_CREAT | SCE_O_TRUNC));
}

bool validBuffer(const void* data, SceSize size) {
  return size == 0 || (data && memory::validRange(data, size));
}

// Reads or writes the whole amount unless the file ends or fails.
template <typename Io, typename Buffer>
int64_t transferAll(Io io, int fd, Buffer data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = io(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A failure after some bytes were moved reports those bytes: 60 of 100 followed by an error
    // gives 60. The error code is returned only when nothing was transferred.
    if (n < 0) return done > 0 ? static_cast<int64_t>(done) : hostError(errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// The body of a read for callers that already hold tableLock; sceIoRead and sceIoReadAsync share
// it.
int readLocked(SceUID fd, void* data, SceSize size) {
  OpenFile* f = lookup(fd, false);
  if (!f) return sce::kErrorIoBadFile;
  // The byte count is returned as an int, so a larger request could come back looking like an
  // error.
  if (size > 0x7FFFFFFF) return sce::kErrorIoInvalid;
  if (!validBuffer(data, size)) return sce::kErrorIllegalAddress;
  if (size == 0) return 0;
  if (f->accessMode == SCE_O_WRONLY) return sce::kErrnoBadFile;
  if (int r = mediumMissing(f->device); r < 0) return r;
  return static_cast<int>(transferAll(::read, f->hostFd, static_cast<char*>(data), size));
}

void notifyMemoryStick(int arg) {
  std::vector<SceUID> callbacks;
  {
    std::lock_guard guard(tableLock);
    // The list is copied so that the notifications go out with the lock released; code reached
    // from them can then use the file calls or change the registrations without deadlock.
    callbacks = ms.callbacks;
  }
  for (SceUID cb : callbacks) sceKernelNotifyCallback(cb, arg);
}

// A Memory Stick of at most 2 GB: free clusters times the cluster size stays within 31 bits, as
// games that multiply them in 32-bit arithmetic expect.
void msCapacity(const std::string& root, SceIoMsCapacity& out) {
  constexpr uint32_t kSectorSize = 512;
  constexpr uint32_t kSectorsPerCluster = 64;
  constexpr uint64_t kClusterSize = kSectorSize * kSectorsPerCluster;
  // 0x7FFFFFFF / 32768 gives 65535 clusters. A host disk with 64 GB free (2097152 clusters) is
  // thus reported as 65535, and 65535 * 32768 = 2147450880 still fits a signed 32-bit int. If
  // statvfs fails, both counts stay 0.
  constexpr uint64_t kMaxClusters = 0x7FFFFFFF / kClusterSize;
  struct statvfs vfs{};
  uint64_t total = 0, avail = 0;
  if (statvfs(root.c_str(), &vfs) == 0) {
    total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize / kClusterSize;
    avail = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize / kClusterSize;
  }
  out.totalClusters = static_cast<uint32_t>(std::min(total, kMaxClusters));
  out.freeClusters = static_cast<uint32_t>(std::min({avail, total, kMaxClusters}));
  out.totalSectors = out.totalClusters * kSectorsPerCluster;
  out.sectorSize = kSectorSize;
  out.sectorsPerCluster = kSectorsPerCluster;
}

int msDevctl(unsigned cmd, void* indata, int inlen, void* outdata, int outlen) {
  switch (cmd) {
    case SCE_MS_DEVCTL_REGISTER_CALLBACK:
    case SCE_MS_DEVCTL_UNREGISTER_CALLBACK: {
      if (inlen < 4 || !validBuffer(indata, 4)) return sce::kErrorIoInvalid;
      SceUID cb;
      std::memcpy(&cb, indata, sizeof cb);
      std::lock_guard guard(tableLock);
      auto found = std::find(ms.callbacks.begin(), ms.callbacks.end(), cb);
      if (cmd == SCE_MS_DEVCTL_REGISTER_CALLBACK) {
        // Registering the same callback twice keeps one entry, so it is notified once per change
        // and a single unregister removes it.
        if (found == ms.callbacks.end()) ms.callbacks.push_back(cb);
        return 0;
      }
      if (found == ms.callbacks.end()) return sce::kErrorIoInvalid;
      ms.callbacks.erase(found);
      return 0;
    }
    case SCE_MS_DEVCTL_INSERTED: {
      if (outlen < 4 || !validBuffer(outdata, 4)) return sce::kErrorIoInvalid;
      int inserted = memoryStickInserted() ? 1 : 0;
      std::memcpy(outdata, &inserted, sizeof inserted);
      return 0;
    }
    case SCE_MS_DEVCTL_FREE_SPACE: {
      SceIoMsCapacity* record = nullptr;
      // The length of the input tells its form: 4 bytes hold a console address to be translated,
      // the size of a host pointer means the pointer itself. Either way the record is checked
      // before it is written.
      if (inlen == 4 && validBuffer(indata, 4)) {
        uint32_t address;
        std::memcpy(&address, indata, sizeof address);
        record = static_cast<SceIoMsCapacity*>(memory::fromConsole(address));
      } else if (inlen == sizeof(void*) && validBuffer(indata, sizeof(void*))) {
        std::memcpy(&record, indata, sizeof record);
      } else {
        return sce::kErrorIoInvalid;
      }
      if (!validBuffer(record, sizeof *record)) return sce::kErrorIllegalAddress;
      if (!memoryStickInserted()) return sce::kErrorIoNoDevice;
      std::string root;
      if (int r = deviceRoot(Device::MemoryStick, root); r < 0) return r;
      msCapacity(root, *record);
      return 0;
    }
    default:
      return sce::kErrorIoUnsupported;
  }
}

}  // namespace

void setMemoryStickInserted(bool inserted) {
  // exchange swaps and compares in one step, so setting the state it already has notifies nobody,
  // and two threads reporting the same change cause one notification.
  if (ms.inserted.exchange(inserted) == inserted) return;
  notifyMemoryStick(inserted ? SCE_MS_CB_INSERTED : SCE_MS_CB_REMOVED);
}

bool memoryStickInserted() { return ms.inserted; }

}  // namespace platform::io

using namespace platform::io;

SceUID sceIoOpen(const char* file, int flags, SceMode mode) {
  (void)mode;  // the console's file systems keep no Unix permissions; files are made 0644
  HostPath p;
  if (int r = resolveFor(file, p); r < 0) return r;
  if (isReadOnly(p.device) && writes(flags)) return sce::kErrnoReadOnly;
  std::string hostPath = p.path;
  if (!sectorName(p, hostPath)) {
    if (p.isDir) return sce::kErrnoIsDirectory;
    if (!p.exists && !(flags & SCE_O_CREAT)) return sce::kErrnoFileNotFound;
  }

  std::lock_guard guard(tableLock);
  // The slot is taken before the host file is opened, so a full table fails before O_CREAT or
  // O_TRUNC could change anything on disk.
  int fd = takeSlot();
  if (fd < 0) return fd;
  int hostFd = open(hostPath.c_str(), hostOpenFlags(flags), 0644);
  if (hostFd < 0) {
    int error = hostError(errno);
    releaseSlot(fd);
    return error;
  }
  OpenFile& f = table[fd];
  f.device = p.device;
  f.hostFd = hostFd;
  // Flags without access bits open the host file for reading, and are recorded as SCE_O_RDONLY so
  // that sceIoWrite refuses them.
  f.accessMode = (flags & SCE_O_RDWR) == 0 ? SCE_O_RDONLY : flags & SCE_O_RDWR;
  f.hostPath = hostPath;
  return fd;
}

int sceIoClose(SceUID fd) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  if (!lookup(fd, false)) return sce::kErrorIoBadFile;
  releaseSlot(fd);
  return 0;
}

int sceIoRead(SceUID fd, void* data, SceSize size) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  return readLocked(fd, data, size);
}

int sceIoWrite(SceUID fd, const void* data, SceSize size) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  OpenFile* f = lookup(fd, false);
  if (!f) return sce::kErrorIoBadFile;
  if (size > 0x7FFFFFFF) return sce::kErrorIoInvalid;
  if (!validBuffer(data, size)) return sce::kErrorIllegalAddress;
  if (f->accessMode == SCE_O_RDONLY) return sce::kErrnoBadFile;
  if (size == 0) return 0;
  if (int r = mediumMissing(f->device); r < 0) return r;
  return static_cast<int>(transferAll(::write, f->hostFd, static_cast<const char*>(data), size));
}

SceOff sceIoLseek(SceUID fd, SceOff offset, int whence) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  OpenFile* f = lookup(fd, false);
  if (!f) return sce::kErrorIoBadFile;
  // The three origins have the same values as the host's and are passed on unchanged; other values
  // are stopped here because a host may give them meanings of its own.
  if (whence != SCE_SEEK_SET && whence != SCE_SEEK_CUR && whence != SCE_SEEK_END) return sce::kErrnoInvalid;
  if (int r = mediumMissing(f->device); r < 0) return r;
  off_t position = lseek(f->hostFd, static_cast<off_t>(offset), whence);
  return position < 0 ? hostError(errno) : static_cast<SceOff>(position);
}

int sceIoLseek32(SceUID fd, int offset, int whence) {
  SceOff position = sceIoLseek(fd, offset, whence);
  if (position < 0) return static_cast<int>(position);
  // A position such as 0x80000000 would turn negative as an int and read as an error code, so it
  // is answered as invalid.
  return position > 0x7FFFFFFF ? sce::kErrnoInvalid : static_cast<int>(position);
}

int sceIoGetstat(const char* file, SceIoStat* stat) {
  HostPath p;
  if (int r = resolveFor(file, p); r < 0) return r;
  if (!stat || !platform::memory::validRange(stat, sizeof *stat)) return sce::kErrorIllegalAddress;
  if (!p.exists) return sce::kErrnoFileNotFound;
  struct stat st;
  if (::stat(p.path.c_str(), &st) != 0) return hostError(errno);
  fillStat(st, p.device, p.path, *stat);
  return 0;
}

SceUID sceIoDopen(const char* dirname) {
  HostPath p;
  if (int r = resolveFor(dirname, p); r < 0) return r;
  if (!p.exists) return sce::kErrnoFileNotFound;
  if (!p.isDir) return sce::kErrnoNotDirectory;
  DIR* d = opendir(p.path.c_str());
  if (!d) return hostError(errno);
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Names must leave room for the terminator in d_name, 255 bytes at most; sceIoDread copies
    // them without checking the length again.
    if (name != "." && name != ".." && name.size() < sizeof(SceIoDirent::d_name)) names.push_back(name);
  }
  closedir(d);
  // Sorted, so that a listing is the same on every host file system.
  std::sort(names.begin(), names.end());
  std::lock_guard guard(tableLock);
  int fd = takeSlot();
  if (fd < 0) return fd;
  OpenFile& f = table[fd];
  f.isDir = true;
  f.device = p.device;
  f.hostPath = p.path;
  f.entries = std::move(names);
  return fd;
}

int sceIoDread(SceUID fd, SceIoDirent* dir) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  OpenFile* f = lookup(fd, true);
  if (!f) return sce::kErrorIoBadFile;
  if (!dir || !platform::memory::validRange(dir, sizeof *dir)) return sce::kErrorIllegalAddress;
  if (int r = mediumMissing(f->device); r < 0) return r;
  // Entries removed since the listing was taken are passed over.
  while (f->nextEntry < f->entries.size()) {
    // The index moves on before the entry is examined, so a vanished file is skipped once and not
    // retried for ever. The call returns 1 for an entry and 0 at the end.
    const std::string& name = f->entries[f->nextEntry++];
    std::string path = f->hostPath + "/" + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) continue;
    fillStat(st, f->device, path, dir->d_stat);
    // Clearing the whole field first supplies the terminating zero, as memcpy copies only the
    // characters of the name.
    std::memset(dir->d_name, 0, sizeof dir->d_name);
    std::memcpy(dir->d_name, name.c_str(), name.size());
    return 1;
  }
  return 0;
}

int sceIoDclose(SceUID fd) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  if (!lookup(fd, true)) return sce::kErrorIoBadFile;
  releaseSlot(fd);
  return 0;
}

int sceIoRemove(const char* file) {
  HostPath p;
  if (int r = resolveFor(file, p); r < 0) return r;
  if (isReadOnly(p.device)) return sce::kErrnoReadOnly;
  if (!p.exists) return sce::kErrnoFileNotFound;
  if (p.isDir) return sce::kErrnoIsDirectory;
  return unlink(p.path.c_str()) == 0 ? 0 : hostError(errno);
}

int sceIoRename(const char* oldname, const char* newname) {
  HostPath from, to;
  if (int r = resolveFor(oldname, from); r < 0) return r;
  if (int r = resolveFor(newname, to); r < 0) return r;
  // Comparing roots rather than prefixes lets two names of one device, such as "ms0:" and
  // "fatms0:", be mixed. Past this test, checking one side for read-only is enough.
  if (from.root != to.root) return sce::kErrorIoCrossDevice;
  if (isReadOnly(from.device)) return sce::kErrnoReadOnly;
  if (!from.exists) return sce::kErrnoFileNotFound;
  if (from.isRoot || to.isRoot) return sce::kErrnoInvalid;
  return rename(from.path.c_str(), to.path.c_str()) == 0 ? 0 : hostError(errno);
}

int sceIoMkdir(const char* dir, SceMode mode) {
  (void)mode;
  HostPath p;
  if (int r = resolveFor(dir, p); r < 0) return r;
  if (isReadOnly(p.device)) return sce::kErrnoReadOnly;
  if (p.exists) return sce::kErrnoFileExists;
  return mkdir(p.path.c_str(), 0755) == 0 ? 0 : hostError(errno);
}

int sceIoRmdir(const char* path) {
  HostPath p;
  if (int r = resolveFor(path, p); r < 0) return r;
  if (isReadOnly(p.device)) return sce::kErrnoReadOnly;
  if (!p.exists) return sce::kErrnoFileNotFound;
  if (!p.isDir) return sce::kErrnoNotDirectory;
  if (p.isRoot) return sce::kErrnoBusy;
  return rmdir(p.path.c_str()) == 0 ? 0 : hostError(errno);
}

int sceIoReadAsync(SceUID fd, void* data, SceSize size) {
  platform::kernel::checkpoint();
  std::lock_guard guard(tableLock);
  OpenFile* f = lookup(fd, false);
  if (!f) return sce::kErrorIoBadFile;
  if (!validBuffer(data, size)) return sce::kErrorIllegalAddress;
  // A bad descriptor or buffer fails the submission itself. Errors found by the read, such as a
  // missing medium, are stored as the result while the call returns 0, so the caller meets them on
  // collection.
  f->asyncResult = readLocked(fd, data, size);
  f->asyncPending = true;
  return 0;
}

namespace {

// The pointer is checked before the pending mark is cleared, so a call with a bad address leaves
// the result available for another try. A null pointer is allowed and discards the value.
int collectAsync(SceUID fd, SceInt64* result) {
  std::lock_guard guard(tableLock);
  OpenFile* f = lookup(fd, false);
  if (!f) return sce::kErrorIoBadFile;
  if (result && !platform::memory::validRange(result, sizeof *result)) return sce::kErrorIllegalAddress;
  if (!f->asyncPending) return sce::kErrorIoNoAsync;
  f->asyncPending = false;
  if (result) *result = f->asyncResult;
  return 0;
}

}  // namespace

int sceIoPollAsync(SceUID fd, SceInt64* result) {
  platform::kernel::checkpoint();
  return collectAsync(fd, result);
}

int sceIoWaitAsync(SceUID fd, SceInt64* result) {
  platform::kernel::checkpoint();
  return collectAsync(fd, result);
}

int sceIoWaitAsyncCB(SceUID fd, SceInt64* result) {
  platform::kernel::checkpoint();
  // Callbacks are checked before collectAsync takes the table lock, so a handler run here can make
  // file calls of its own.
  if (platform::kernel::onConsoleThread()) sceKernelCheckCallback();
  return collectAsync(fd, result);
}

int sceIoDevctl(const char* dev, unsigned cmd, void* indata, int inlen, void* outdata, int outlen) {
  platform::kernel::checkpoint();
  if (!validString(dev)) return sce::kErrorIllegalAddress;
  Device device;
  std::string_view rest;
  // Only the device name is parsed and the medium is not checked here, so callbacks can be
  // registered and the insertion state queried while the stick is out.
  if (int r = parseDevice(dev, device, rest); r < 0) return r;
  if (device != Device::MemoryStick) return sce::kErrorIoUnsupported;
  return msDevctl(cmd, indata, inlen, outdata, outlen);
}
