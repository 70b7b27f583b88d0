// Poisoning of console memory for AddressSanitizer (ours; the console has nothing like it). The
// console's memory is one big array to ASan, so the allocators of the map mark what they have not
// handed out, and a read past a block inside the map is reported like one past a heap block. Without
// ASan every call here is empty and the red zone is 0 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_ASAN 1
#endif
#endif

#ifdef PLATFORM_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace platform::asan {

#ifdef PLATFORM_ASAN
constexpr bool kActive = true;
// Marks [p, p + bytes) unreadable. ASan tracks 8-byte granules, each readable from its start up to
// some byte: a range that ends inside a granule leaves that granule as it was, so every block the
// allocators hand out starts on an 8-byte boundary.
inline void poison(const volatile void* p, size_t bytes) { ASAN_POISON_MEMORY_REGION(p, bytes); }
// Marks [p, p + bytes) readable; bytes past the end in its last granule stay unreadable when they
// were (so an allocator unpoisons a block it has just poisoned).
inline void unpoison(const volatile void* p, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(p, bytes); }
// True when any byte of [p, p + bytes) is poisoned.
inline bool poisoned(const volatile void* p, size_t bytes) {
  return __asan_region_is_poisoned(const_cast<void*>(p), bytes) != nullptr;
}
#else
constexpr bool kActive = false;
inline void poison(const volatile void*, size_t) {}
inline void unpoison(const volatile void*, size_t) {}
inline bool poisoned(const volatile void*, size_t) { return false; }
#endif

// Marks a function whose loads and stores ASan does not check: an allocator's bookkeeping (headers
// and free lists) inside the memory it keeps poisoned.
#define PLATFORM_ASAN_BOOKKEEPING __attribute__((no_sanitize_address))

// Bytes an allocator without a header of its own leaves poisoned behind every block, so a read
// one past a block never lands in its neighbour (0 bytes without ASan: the console's layout).
constexpr uint32_t kRedZone = kActive ? 16 : 0;

// Bookkeeping in poisoned memory (an allocator's headers and free lists): readable while this lives,
// poisoned again after.
class Unpoisoned {
 public:
  Unpoisoned(const volatile void* p, size_t bytes) : p_(p), bytes_(bytes) { unpoison(p, bytes); }
  ~Unpoisoned() { poison(p_, bytes_); }
  Unpoisoned(const Unpoisoned&) = delete;
  Unpoisoned& operator=(const Unpoisoned&) = delete;

 private:
  const volatile void* p_;
  size_t bytes_;
};

}  // namespace platform::asan
