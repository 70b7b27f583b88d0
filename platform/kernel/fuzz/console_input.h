// A fuzz input copied into console memory, where the 32-bit pointers of a file fixed up in place
// reach it. The copy always starts at the same address, kConsoleInputAddress (0x0BB00000), in
// every build and every target, so an input the fuzzer found fails the same way when CTest
// replays it: the region lies near the top of the user partition, taken on the first call (the
// engine heap, made at load when a target links it, starts at the bottom, so the bottom differs
// between builds). Under AddressSanitizer the region is poisoned from the input's last byte on
// (ASan tracks partial 8-byte granules), so reading one byte past the input is reported, as for
// a heap copy of the exact size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace fuzz {

// The region: its size (bytes) and console address. The block taken is 1 MB larger and ends at the
// top of the partition, so red zones an allocator may add around it cannot move the region.
constexpr size_t kConsoleInputRegion = 4u << 20;
constexpr size_t kConsoleInputBlock = 5u << 20;
constexpr uint32_t kConsoleInputAddress =
    platform::memory::kMainBase + platform::memory::kMainSize - kConsoleInputBlock;
// Longest input copied (bytes), leaving poisoned bytes after even that one; longer ones are skipped.
constexpr size_t kConsoleInputMax = kConsoleInputRegion - 64;

// Copies the input to kConsoleInputAddress and returns it; null when it is longer than
// kConsoleInputMax. The previous copy is gone. Stops the process when the region is not free, as
// a replay elsewhere would not test what the fuzzer found.
inline uint8_t* consoleInput(const uint8_t* data, size_t size) {
  static uint8_t* const region = [] {
    auto* block = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, kConsoleInputBlock, 64, true));
    auto* r = static_cast<uint8_t*>(platform::memory::fromConsole(kConsoleInputAddress));
    if (!block || r < block || r + kConsoleInputRegion > block + kConsoleInputBlock) {
      std::fprintf(stderr, "fuzz input region 0x%08X is taken\n", unsigned(kConsoleInputAddress));
      std::abort();
    }
    ASAN_POISON_MEMORY_REGION(r, kConsoleInputRegion);
    return r;
  }();
  static size_t open = 0;  // bytes at the region's start left unpoisoned by the last copy
  if (size > kConsoleInputMax) return nullptr;
  ASAN_POISON_MEMORY_REGION(region, open);
  ASAN_UNPOISON_MEMORY_REGION(region, size);
  open = size;
  if (size) std::memcpy(region, data, size);
  return region;
}

}  // namespace fuzz
