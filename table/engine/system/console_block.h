// Records and buffers that the platform's dialogs read by console address: they live in the user
// partition of the console's memory, not on the host's heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/kernel/memory.h"

namespace console_block {

constexpr int kUserPartition = 2;

// size zero-filled bytes in the user partition (16-byte aligned), or null without memory.
inline uint8_t* AllocateBytes(size_t size) {
  void* p = platform::memory::allocate(kUserPartition, size ? size : 1, 16, false);
  if (p) std::memset(p, 0, size ? size : 1);
  return static_cast<uint8_t*>(p);
}

inline void FreeBytes(uint8_t* p) {
  if (p) platform::memory::release(p);
}

}  // namespace console_block

// One zero-initialised record of type T (trivially copyable) in the user partition.
template <class T>
class ConsoleBlock {
 public:
  ConsoleBlock() : record_(new (console_block::AllocateBytes(sizeof(T))) T{}) {}
  ~ConsoleBlock() { console_block::FreeBytes(reinterpret_cast<uint8_t*>(record_)); }
  ConsoleBlock(const ConsoleBlock&) = delete;
  ConsoleBlock& operator=(const ConsoleBlock&) = delete;
  T* get() const { return record_; }
  T* operator->() const { return record_; }
  T& operator*() const { return *record_; }

 private:
  T* record_;
};
