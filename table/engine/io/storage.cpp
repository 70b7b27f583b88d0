// Device readiness and the plain-file reader of PackageFile: the loading picture is the only file
// a table game reads directly. Every platform call runs after the device wait and under the media
// lock; a failure outside the give-up list is retried every second until it clears or the reader
// is aborted.
#include "table/engine/io/storage.h"

#include <algorithm>

#include "platform/io/io.h"
#include "platform/io/umd.h"
#include "platform/kernel/kernel.h"
#include "table/engine/io/package.h"

namespace {

constexpr SceUInt kDrivePauseUs = 100;       // after each drive call, µs
constexpr SceUInt kStickPollUs = 1000;       // between Memory Stick queries, µs
constexpr SceUInt kRetryPauseUs = 1000000;   // before a failed media call is repeated, µs

// Errors that no repetition can mend: the call's result is returned at once.
constexpr int kGiveUpErrors[] = {
    static_cast<int>(0x8001B002), static_cast<int>(0x80010013), static_cast<int>(0x8001000C),
    static_cast<int>(0x80010016), static_cast<int>(0x80010009), static_cast<int>(0x8001B003),
    static_cast<int>(0x8001000E), static_cast<int>(0x80210002), static_cast<int>(0x8001B001),
    static_cast<int>(0x8001005B)};

bool GivesUp(SceOff error) { return std::find(std::begin(kGiveUpErrors), std::end(kGiveUpErrors), error) != std::end(kGiveUpErrors); }

bool IsMissing(SceOff error) {
  return error == sce::kErrnoFileNotFound || error == sce::kErrorUmdNoMedium || error == sce::kErrorIoNoDevice;
}

int WaitDisc() {
  if (sceUmdGetDriveStat() == 0) {
    if (sceUmdActivate(1, "disc0:") < 0) return sce::kErrnoIo;
    sceKernelDelayThreadCB(kDrivePauseUs);
  }
  if (!(sceUmdGetDriveStat() & SCE_UMD_PRESENT)) {
    if (sceUmdWaitDriveStatCB(SCE_UMD_PRESENT, 0) < 0) return sce::kErrnoIo;
    sceKernelDelayThreadCB(kDrivePauseUs);
  }
  if (sceUmdGetDriveStat() & SCE_UMD_INITING) {
    sceUmdActivate(1, "disc0:");
    sceKernelDelayThreadCB(kDrivePauseUs);
  }
  if (sceUmdGetDriveStat() & SCE_UMD_READY) return 0;
  if (sceUmdWaitDriveStatCB(SCE_UMD_READY, 0) < 0) return sce::kErrnoIo;
  sceKernelDelayThreadCB(kDrivePauseUs);
  return 0;
}

void WaitMemoryStick() {
  for (;;) {
    int inserted = 0;
    if (sceIoDevctl("fatms0:", SCE_MS_DEVCTL_INSERTED, nullptr, 0, &inserted, sizeof inserted) == 0 && inserted == 1)
      return;
    sceKernelDelayThreadCB(kStickPollUs);
  }
}

}  // namespace

std::string Storage::GetDevicePrefix(const std::string& path) {
  size_t colon = path.find(':');
  return colon == std::string::npos ? std::string() : path.substr(0, colon + 1);
}

int Storage::WaitDevice(const std::string& prefix) {
  if (prefix == "disc0:") return WaitDisc();
  if (prefix == "ms0:") WaitMemoryStick();
  return 0;
}

template <typename Call>
SceOff PackageFile::Retry(Call call) {
  for (int missing = 0;; ) {
    storage_.WaitDevice(devicePrefix_);
    if (lock_.WaitCB() < 0) return sce::kErrnoIo;
    SceOff result = call();
    lock_.Signal();
    if (result >= 0 || GivesUp(result)) return result;
    // A file or medium still missing while its device reports ready is not waited for without end.
    if (IsMissing(result) && missing++ == kMissingFileRetries) return result;
    sceKernelDelayThreadCB(kRetryPauseUs);
    if (abort_) return -1;
  }
}

SceUID PackageFile::OpenFile(const char* path, int flags, SceMode mode) {
  abort_ = 0;
  devicePrefix_ = Storage::GetDevicePrefix(path);
  SceOff result = Retry([&] { return SceOff(sceIoOpen(path, flags, mode)); });
  if (result >= 0) fd_ = SceUID(result);
  return SceUID(result);
}

SceOff PackageFile::Seek(SceOff offset, int whence) {
  if (fd_ < 0) return sce::kErrnoIo;
  return Retry([&] { return sceIoLseek(fd_, offset, whence); });
}

SceOff PackageFile::ReadAll() {
  readFailed_ = false;
  if (fd_ < 0) return sce::kErrnoBadFile;
  SceOff size = Seek(0, SCE_SEEK_END);
  if (size < 0) return size;
  if (SceOff start = Seek(0, SCE_SEEK_SET); start < 0) return start;
  if (size > SceOff(UINT32_MAX) || !Allocate(uint32_t(size))) return sce::kErrnoNoMemory;
  for (uint32_t total = 0;;) {
    storage_.WaitDevice(devicePrefix_);
    if (lock_.WaitCB() < 0) return sce::kErrnoIo;
    int count = sceIoRead(fd_, buffer_ + total, std::min(kReadChunk, size_ - total));
    lock_.Signal();
    if (count < 0) {
      readFailed_ = true;
      return count;
    }
    total += uint32_t(count);
    if (total == size_) return size;
    if (count == 0) {  // the file ended early: reading again would never finish
      Free();
      return sce::kErrnoIo;
    }
    sceKernelCheckCallback();
    if (abort_) {
      Free();
      return -1;
    }
  }
}

// A read that failed midway (the disc taken out, a sector not read) is made again from the open,
// whose device wait holds it until the medium is back; the open and seek repeat on their own, and
// the other failures cannot be mended by repeating.
int PackageFile::LoadFile(const char* path) {
  for (;;) {
    SceOff result = OpenFile(path, SCE_O_RDONLY, 0);
    if (result >= 0) result = ReadAll();
    if (fd_ >= 0) sceIoClose(fd_);
    fd_ = -1;
    if (result >= 0) return 1;
    if (abort_ || !readFailed_ || GivesUp(result)) break;
    sceKernelDelayThreadCB(kRetryPauseUs);
    if (abort_) break;
  }
  Free();
  return 0;
}
