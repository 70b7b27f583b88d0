/*
 * Hands out address ranges by walking a map of used blocks sorted by start; free space is whatever
 * lies between them and after the last. Gaps are not recorded, so a freed block joins its free
 * neighbours without a merge step. Range ends are computed in 64 bits, so a block that reaches the
 * top of the 32-bit range does not wrap.
 */
#include "platform/kernel/arena.h"

#include "platform/kernel/asan.h"
#include "platform/kernel/memory.h"

namespace platform::kernel {

namespace {
// Works only for a power of two: alignUp(0x1001, 0x100) gives 0x1100.
uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) & ~(a - 1); }
uint64_t alignDown(uint64_t v, uint64_t a) { return v & ~(a - 1); }
}  // namespace

uint32_t Arena::alloc(uint32_t size, uint32_t align, bool high) {
  if (size == 0 || size > size_) return 0;
  uint64_t found = 0;
  uint64_t gapStart = base_;
  auto tryGap = [&](uint64_t start, uint64_t end) {
    if (high) {
      // Keeps the unsigned subtraction below from wrapping.
      if (end < size) return;
      // For a gap 0x1000 to 0x2000, size 0x180 and align 0x100, 0x1E80 rounds down to 0x1E00.
      // Rounding down can fall before the gap, hence the test against start.
      uint64_t at = alignDown(end - size, align);
      if (at >= start && at + size <= end) found = at;  // keep the highest
    } else if (!found) {
      uint64_t at = alignUp(start, align);
      if (at + size <= end) found = at;
    }
  };
  for (const auto& [start, length] : used_) {
    tryGap(gapStart, start);
    gapStart = uint64_t{start} + length;
  }
  tryGap(gapStart, uint64_t{base_} + size_);
  if (found) used_[static_cast<uint32_t>(found)] = size;
  return static_cast<uint32_t>(found);
}

bool Arena::allocAt(uint32_t address, uint32_t size) {
  if (size == 0 || address < base_ || uint64_t{address} + size > uint64_t{base_} + size_) return false;
  // Used blocks never overlap, so only the neighbours on either side can collide. With a block at
  // 0x1000 of size 0x100, address 0x1080 is refused and 0x1100 is accepted.
  auto next = used_.lower_bound(address);
  if (next != used_.end() && next->first < uint64_t{address} + size) return false;
  if (next != used_.begin()) {
    auto prev = std::prev(next);
    if (uint64_t{prev->first} + prev->second > address) return false;
  }
  used_[address] = size;
  return true;
}

bool Arena::free(uint32_t address) {
  auto it = used_.find(address);
  if (it == used_.end()) return false;
  // Must come before the erase, which destroys the entry holding the size.
  asan::poison(memory::fromConsole(address), it->second);
  used_.erase(it);
  return true;
}

uint32_t Arena::blockSize(uint32_t address) const {
  auto it = used_.find(address);
  return it == used_.end() ? 0 : it->second;
}

uint32_t Arena::maxFree() const {
  uint64_t best = 0, gapStart = base_;
  for (const auto& [start, length] : used_) {
    if (start - gapStart > best) best = start - gapStart;
    gapStart = uint64_t{start} + length;
  }
  if (uint64_t{base_} + size_ - gapStart > best) best = uint64_t{base_} + size_ - gapStart;
  // Alignment is not considered, so an aligned alloc of this size can still fail.
  return static_cast<uint32_t>(best);
}

uint32_t Arena::totalFree() const {
  uint64_t used = 0;
  for (const auto& entry : used_) used += entry.second;
  // This total may be spread over several gaps, so it can exceed what one alloc can get.
  return static_cast<uint32_t>(size_ - used);
}

}  // namespace platform::kernel
