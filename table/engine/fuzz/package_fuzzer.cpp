// Opens the input as a package image and loads every member its directory names (a name with a
// zero byte cannot be asked for: a game names members with zero-terminated strings).
#include <cstddef>
#include <cstdint>
#include <string>

#include "table/engine/io/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Package package;
  if (package.Open(data, data + size) != 1) return 0;
  for (const PackageEntry& entry : package.Entries()) {
    if (entry.name.find('\0') != std::string::npos) continue;
    PackageFile file;
    if (file.Load(package, entry.name.c_str()) == 1 && file.GetSize() != entry.unpackedSize) __builtin_trap();
  }
  return 0;
}
