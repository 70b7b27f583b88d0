// Test buffers in console memory, where 32-bit pointers reach them. A buffer is exactly as long as
// its bytes (one byte when there are none), so a sanitizer build reports a read past them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

class ConsoleBuffer {
 public:
  explicit ConsoleBuffer(const std::vector<uint8_t>& bytes) : size_(uint32_t(bytes.size())) {
    data_ = static_cast<uint8_t*>(platform::memory::allocate(sce::kPartitionUser, size_ ? size_ : 1, 64, false));
    if (size_) std::memcpy(data_, bytes.data(), size_);
  }
  ~ConsoleBuffer() { platform::memory::release(data_); }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;
  uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }

 private:
  uint8_t* data_;
  uint32_t size_;
};
