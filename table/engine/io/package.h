// The embedded resource package "PPKV1" of a table game and the reader of its members and of
// plain files. Layout (integers little-endian, unaligned): the magic "PPKV1", the directory offset D
// (u32 at byte 5), the members' packed streams, at D the unpacked size U of the directory (u32),
// then the packed directory up to the package's end. A packed stream is a zlib stream whose byte i
// is XORed with key byte i mod 14 (package_key.h). Directory records: name length n (u32), the
// name (n bytes), the member's offset from the package start, packed size and unpacked size (u32
// each, bytes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/io.h"
#include "table/engine/io/media_io_lock.h"
#include "table/engine/io/package_key.h"
#include "table/engine/io/storage.h"

struct PackageEntry {
  std::string name;
  uint32_t offset;        // bytes from the package start
  uint32_t packedSize;    // bytes of the scrambled zlib stream
  uint32_t unpackedSize;  // bytes
};

class Package {
 public:
  Package();
  ~Package();

  // Reads the directory of the package bytes [start, end). 1 when it was read; 0 for a package that
  // is not one or is damaged ("package error: illegal data.\n" printed) or a directory that does not
  // inflate; the directory is then empty.
  int Open(const void* start, const void* end);
  // XORs byte i of the buffer with key byte i mod 14 (twice gives the bytes back).
  void Descramble(void* buffer, uint32_t size) const;

  // The first entry whose name equals `name` with ASCII letters folded to lower case; null if none.
  const PackageEntry* Find(const char* name) const;
  const std::vector<PackageEntry>& Entries() const { return directory_; }
  const uint8_t* Data() const { return data_; }

 private:
  int Reject();

  const uint8_t* data_ = nullptr;  // first byte of the package
  std::vector<PackageEntry> directory_;
  std::array<uint8_t, kPackageKeySize> key_;
};

// Owner of the bytes of one package member or one plain file until it is destroyed.
class PackageFile {
 public:
  PackageFile();
  virtual ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // Unpacks the member `name` of the package into the buffer: 1 when it inflated, 0 when not. A
  // name the package does not hold prints "file is not found\n" and ends the module (status 1).
  int Load(const Package& package, const char* name);
  const uint8_t* GetData() const { return buffer_; }
  uint32_t GetSize() const { return size_; }  // bytes

  // A zero-filled buffer of `size` bytes in place of the old one: 1, or 0 when there is no memory.
  int Allocate(uint32_t size);
  void Free();

  // Plain files, every access made with the device ready and under the media lock. Failures other
  // than those of the give-up list are retried every second until they clear (a missing file or
  // medium at most kMissingFileRetries times), and the abort flag stops a waiting operation with -1.
  // Opens the file: the descriptor, or a negative error.
  SceUID OpenFile(const char* path, int flags, SceMode mode);
  // Moves in the open file (whence 0 start, 2 end): the new position, or a negative error.
  SceOff Seek(SceOff offset, int whence);
  // Reads the whole open file into the buffer: its size in bytes, or a negative error.
  SceOff ReadAll();
  // Reads a whole file into the buffer, leaving it closed: 1, or 0 when it could not be read or the
  // abort flag stopped it. A read that failed is made again, from the open on, every second.
  int LoadFile(const char* path);
  // Makes a waiting plain-file operation give up at its next retry.
  void Abort() { abort_ = 1; }

  // Retries of a call that finds no file or no medium on a ready device before that error is
  // returned (one a second).
  static constexpr int kMissingFileRetries = 5;
  // Largest read of one platform call, bytes.
  static constexpr uint32_t kReadChunk = 0x100000;

 private:
  template <typename Call>
  SceOff Retry(Call call);

  std::string devicePrefix_;  // of the plain file last opened
  uint8_t abort_ = 0;
  bool readFailed_ = false;  // the last ReadAll ended on a failed platform read
  SceUID fd_ = -1;
  uint8_t* buffer_ = nullptr;
  uint32_t size_ = 0;  // bytes
  Storage storage_;
  MediaIoLock lock_;
};
