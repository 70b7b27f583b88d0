// Fixed-size block allocators: one heap block laid out as a chain of equal objects, and overflow
// objects from the heap when the chain is empty. Every allocator enters a registry of 64.
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "engine/system/vxheap.h"

namespace vx::heap {

namespace {

BlockAllocator* gRegistry[BlockAllocator::kRegistrySize];

std::uint32_t RoundUp(std::uint32_t value, std::uint32_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

// Resets the fields without freeing anything; Release frees the block first.
void BlockAllocator::Init() { *this = BlockAllocator{}; }

void BlockAllocator::Create(const char* text, std::uint32_t count, std::uint32_t size,
                            std::uint32_t alignment) {
  // Creating again frees the old block, so objects from its chain must no longer be in use.
  if (block) Delete(block);
  block = nullptr;
  objects = nullptr;
  freeHead = nullptr;
  std::uint32_t unit = RoundUp(size, alignment ? alignment : 1);
  stride = RoundUp(unit, 4);
  std::uint32_t bytes = count * unit;
  // Rounding the stride can leave fewer objects than asked for: count 10, size 5 and alignment 1
  // give 50 bytes, stride 8 and 6 objects. Later requests overflow to the heap.
  std::uint32_t made = stride ? bytes / stride : 0;
  // The extra bytes also keep the request above zero, for which New gives null.
  block = New(std::size_t{bytes} + 16);
  // Without object memory every object becomes an overflow object.
  if (!block) made = 0;
  objects = static_cast<std::uint8_t*>(block);
  objectBytes = made * stride;
  if (block) std::memset(block, 0, bytes);
  for (std::uint32_t i = 0; i < made; ++i) {
    void* next = i + 1 < made ? objects + (i + 1) * stride : nullptr;
    // A free object holds the link to the next one in its first bytes. It is copied with memcpy
    // because the stride need not suit a pointer's alignment.
    std::memcpy(objects + i * stride, &next, sizeof next);
  }
  freeHead = made ? objects : nullptr;
  bytesInUse = 0;
  bytesFree = stride * made;
  liveCount = 0;
  debugId = vlibDebugRegister(text, stride, "vx::heap::BlockAllocator");
  name = text;
  // Entered once, even if Create runs again. With the registry full, the allocator still works but
  // is not listed.
  if (!registered) {
    for (auto& entry : gRegistry) {
      if (!entry) {
        entry = this;
        registered = 1;
        break;
      }
    }
  }
  initialised = 1;
}

void* BlockAllocator::Overflow(std::uint32_t size) {
  auto* raw = static_cast<std::uint8_t*>(New(std::size_t{size} + kOverflowHead));
  if (!raw) return nullptr;
  // The size sits in front of the returned address, where Free reads it back.
  std::memcpy(raw, &size, sizeof size);
  return raw + kOverflowHead;
}

void* BlockAllocator::Alloc() {
  void* object = freeHead;
  if (object) std::memcpy(&freeHead, object, sizeof freeHead);
  else object = Overflow(stride);
  if (!object) return nullptr;
  // Also wipes the chain link left in the object.
  std::memset(object, 0, stride);
  vlibDebugCount(debugId);
  bytesInUse += stride;
  bytesFree -= stride;
  ++liveCount;
  return object;
}

void* BlockAllocator::AllocSized(std::uint32_t size) {
  if (size <= stride) return Alloc();
  void* object = Overflow(size);
  if (!object) return nullptr;
  std::memset(object, 0, size);
  vlibDebugCount(debugId);
  bytesInUse += size;
  bytesFree -= size;
  ++liveCount;
  return object;
}

void BlockAllocator::Free(void* object) {
  if (!object) return;
  auto* p = static_cast<std::uint8_t*>(object);
  std::uint32_t size = stride;
  // The address alone tells chain objects from overflow objects, so the pointer must come from
  // this allocator. Without a block the range is empty and every object takes the overflow path.
  if (p < objects || p >= objects + objectBytes) {
    std::memcpy(&size, p - kOverflowHead, sizeof size);
    Delete(p - kOverflowHead);
  } else {
    // Goes to the head of the chain, so the next Alloc returns it first.
    std::memcpy(object, &freeHead, sizeof freeHead);
    freeHead = object;
  }
  bytesInUse -= size;
  bytesFree += size;
  --liveCount;
  vlibDebugUncount(debugId);
}

// Overflow objects still in use are separate heap blocks and are not freed here.
void BlockAllocator::Release() {
  if (registered) {
    for (auto& entry : gRegistry) {
      if (entry == this) entry = nullptr;
    }
  }
  if (block) Delete(block);
  Init();
}

void BlockAllocator::DumpAll() {
  for (BlockAllocator* entry : gRegistry) {
    if (entry) vlibDebugNameStub(entry->name);
  }
}

BlockAllocator* BlockAllocator::RegistryEntry(int index) {
  return index >= 0 && index < kRegistrySize ? gRegistry[index] : nullptr;
}

}  // namespace vx::heap
