// The package directory and the unpacking of one member. The package is never copied whole nor
// written: the packed directory and each member's packed bytes are copied, descrambled and inflated.
#include "table/engine/io/package.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/io/inflate.h"

namespace {

// The array holds no terminating zero, so it is compared by its five bytes and not as a string.
constexpr char kMagic[5] = {'P', 'P', 'K', 'V', '1'};
constexpr uint32_t kHeaderSize = 9;       // magic and directory offset, bytes
// Four words of four bytes: the name length ahead of the name, and offset, packed size and
// unpacked size after it.
constexpr uint32_t kRecordFixedSize = 16;  // a directory record without its name, bytes
// A DEFLATE stream cannot unpack to more than this many bytes per packed byte (a 258-byte match
// coded in two bits), so a size above it belongs to a damaged package.
constexpr uint64_t kMaxInflateRatio = 1032;

// Put together byte by byte because the fields follow names of any length and so may lie at
// unaligned addresses.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool SameNameFolded(const std::string& stored, const char* name) {
  size_t length = std::strlen(name);
  if (stored.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (fold(stored[i]) != fold(name[i])) return false;
  }
  return true;
}

}  // namespace

Package::Package() : key_(PackageKey()) {}

Package::~Package() = default;

// The 0 lets a failed check in Open empty the directory, log and return in one statement. data_
// keeps its value.
int Package::Reject() {
  directory_.clear();
  platform::logf("package error: illegal data.\n");
  return 0;
}

int Package::Open(const void* start, const void* end) {
  directory_.clear();
  data_ = static_cast<const uint8_t*>(start);
  const uint8_t* last = static_cast<const uint8_t*>(end);
  // The smallest package is 13 bytes: the 9-byte header and the directory's size word. The length
  // is tested first, so memcmp does not read past a shorter one.
  if (!data_ || last < data_ || uint64_t(last - data_) < kHeaderSize + 4 || std::memcmp(data_, kMagic, 5) != 0)
    return Reject();
  const uint64_t total = uint64_t(last - data_);  // bytes
  const uint32_t directoryOffset = ReadU32(data_ + 5);
  // The offset must leave four bytes for the size word. total is at least 13 here, so the
  // subtraction cannot wrap.
  if (directoryOffset < kHeaderSize || directoryOffset > total - 4) return Reject();
  const uint32_t unpackedSize = ReadU32(data_ + directoryOffset);
  const uint64_t packedSize = total - directoryOffset - 4;
  if (packedSize > UINT32_MAX || unpackedSize > packedSize * kMaxInflateRatio) return Reject();

  std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[packedSize + 1]);
  std::unique_ptr<uint8_t[]> unpacked(new (std::nothrow) uint8_t[uint64_t(unpackedSize) + 1]);
  if (!packed || !unpacked) return Reject();
  // Descrambling works in place, so it gets a copy and the package's own bytes stay scrambled for
  // a later Open.
  std::memcpy(packed.get(), data_ + directoryOffset + 4, packedSize);
  Descramble(packed.get(), uint32_t(packedSize));
  int written = InflateZlib(unpacked.get(), unpackedSize, packed.get(), uint32_t(packedSize), nullptr);
  if (written < 0) return 0;
  if (uint32_t(written) != unpackedSize) return Reject();

  // Each length is compared with what is left instead of being added to the position, so a huge
  // one cannot wrap. With 20 bytes left, a name of 4 passes and one of 5 is refused.
  for (uint32_t at = 0; at < unpackedSize;) {
    const uint32_t rest = unpackedSize - at;
    if (rest < kRecordFixedSize) return Reject();
    const uint32_t nameLength = ReadU32(unpacked.get() + at);
    if (nameLength > rest - kRecordFixedSize) return Reject();
    const uint8_t* fields = unpacked.get() + at + 4 + nameLength;
    PackageEntry entry{std::string(reinterpret_cast<const char*>(unpacked.get() + at + 4), nameLength),
                       ReadU32(fields), ReadU32(fields + 4), ReadU32(fields + 8)};
    // The sum is made in 64 bits; in 32 bits a large offset plus a size could wrap to a small
    // number and pass. Load copies from this range without another check.
    if (uint64_t(entry.offset) + entry.packedSize > total ||
        entry.unpackedSize > entry.packedSize * kMaxInflateRatio)
      return Reject();
    directory_.push_back(std::move(entry));
    at += nameLength + kRecordFixedSize;
  }
  return 1;
}

void Package::Descramble(void* buffer, uint32_t size) const {
  ApplyPackageKey(key_, static_cast<uint8_t*>(buffer), size);
}

// Searches in directory order. The pointer goes into directory_, so the next Open makes it
// invalid.
const PackageEntry* Package::Find(const char* name) const {
  for (const PackageEntry& entry : directory_)
    if (SameNameFolded(entry.name, name)) return &entry;
  return nullptr;
}

PackageFile::PackageFile() = default;

PackageFile::~PackageFile() { Free(); }

int PackageFile::Allocate(uint32_t size) {
  Free();
  // A size of 0 still asks for one byte, so that a null pointer means no memory and nothing else.
  buffer_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!buffer_) return 0;
  size_ = size;
  return 1;
}

void PackageFile::Free() {
  std::free(buffer_);
  buffer_ = nullptr;
  size_ = 0;
}

// A package that Open refused has an empty directory, so loading from it takes the not-found path
// and ends the module.
int PackageFile::Load(const Package& package, const char* name) {
  const PackageEntry* entry = package.Find(name);
  if (!entry) {
    platform::logf("file is not found\n");
    platform::kernel::exitProcess(1);
  }
  if (!package.Data()) {
    platform::logf("buffer is NULL.\n");
    return 0;
  }
  std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[uint64_t(entry->packedSize) + 1]);
  if (!packed || !Allocate(entry->unpackedSize)) return 0;
  std::memcpy(packed.get(), package.Data() + entry->offset, entry->packedSize);
  package.Descramble(packed.get(), entry->packedSize);
  return InflateZlib(buffer_, size_, packed.get(), entry->packedSize, nullptr) >= 0 ? 1 : 0;
}
