// First-fit allocator of address ranges inside one region of the console's map. It keeps its
// bookkeeping on the host side and never writes into the memory it manages. In a sanitizer build a
// freed range is poisoned; the caller unpoisons what it hands out of a range it takes.
#pragma once

#include <cstdint>
#include <map>

namespace platform::kernel {

class Arena {
 public:
  Arena() = default;
  Arena(uint32_t base, uint32_t size) : base_(base), size_(size) {}

  // Start of a range of size bytes aligned to align (a power of two), lowest or highest possible;
  // 0 when none fits.
  uint32_t alloc(uint32_t size, uint32_t align, bool high);
  // Takes [address, address + size) when it is free.
  bool allocAt(uint32_t address, uint32_t size);
  // Frees the range starting at address; false when no range starts there.
  bool free(uint32_t address);
  bool contains(uint32_t address) const { return address >= base_ && address - base_ < size_; }
  bool isBlock(uint32_t address) const { return used_.count(address) != 0; }
  uint32_t blockSize(uint32_t address) const;
  uint32_t maxFree() const;
  uint32_t totalFree() const;
  uint32_t base() const { return base_; }
  uint32_t size() const { return size_; }

 private:
  uint32_t base_ = 0;
  uint32_t size_ = 0;
  std::map<uint32_t, uint32_t> used_;  // start -> size
};

}  // namespace platform::kernel
