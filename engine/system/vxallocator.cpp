// First-fit allocator over one region: 64-byte headers, 64-byte aligned payloads (one cache line
// each), a doubly linked free list with the most recently freed block at its head, and merging
// with free neighbours. No platform call is made here: the global allocation operators also serve
// the platform's own code, and the host's memory needs no cache maintenance. In a sanitizer build
// the headers and free payloads stay poisoned: the functions that keep the bookkeeping there are
// not checked by ASan, and a payload is readable from its allocation to its release.
#include "engine/system/vxheap.h"

#include "platform/kernel/asan.h"

namespace asan = platform::asan;

namespace vx::heap {

namespace {

BlockHeader* HeaderOf(const void* payload) {
  return reinterpret_cast<BlockHeader*>(
      const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(payload)) - kHeaderSize);
}

std::uint8_t* PayloadOf(BlockHeader* header) {
  return reinterpret_cast<std::uint8_t*>(header) + kHeaderSize;
}

std::uint32_t RoundUp64(std::uint32_t size) { return (size + 63u) & ~63u; }

}  // namespace

PLATFORM_ASAN_BOOKKEEPING void Allocator::Unlink(FreeLink* link) {
  if (link->prev) link->prev->next = link->next;
  else freeHead = link->next;
  if (link->next) link->next->prev = link->prev;
  link->next = link->prev = nullptr;
}

PLATFORM_ASAN_BOOKKEEPING void Allocator::Push(FreeLink* link) {
  link->prev = nullptr;
  link->next = freeHead;
  if (freeHead) freeHead->prev = link;
  freeHead = link;
}

PLATFORM_ASAN_BOOKKEEPING void Allocator::SetRegion(void* start, std::uint32_t size, bool poisonFree) {
  std::lock_guard<std::mutex> guard(lock_);
  poisonFree_ = poisonFree;
  if (start && poisonFree) asan::poison(start, size);
  regionStart = static_cast<std::uint8_t*>(start);
  regionSize = size;
  bytesInUse = bytesFree = 0;
  liveCount = 0;
  firstHeader = nullptr;
  freeHead = nullptr;
  initialised = 0;
  if (!start || size == 0) return;
  auto begin = reinterpret_cast<std::uintptr_t>(start);
  std::uintptr_t payload = (begin + 127) & ~std::uintptr_t{63};
  if (payload + 64 > begin + size) return;  // too small for one block
  BlockHeader* header = HeaderOf(reinterpret_cast<void*>(payload));
  *header = BlockHeader{kMagicFree, nullptr, nullptr,
                        static_cast<std::uint32_t>(begin + size - payload), 0, 0, "", -1, 0, 0};
  firstHeader = header;
  freeHead = reinterpret_cast<FreeLink*>(payload);
  freeHead->next = freeHead->prev = nullptr;
  bytesFree = header->payloadSize;
  initialised = 1;
}

PLATFORM_ASAN_BOOKKEEPING void* Allocator::Alloc(std::uint32_t size) {
  if (size == 0) return nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  FreeLink* link = freeHead;
  while (link && HeaderOf(link)->payloadSize < size) link = link->next;
  if (!link) return nullptr;
  BlockHeader* header = HeaderOf(link);
  header->magic = kMagicUsed;
  header->requested = size;
  Unlink(link);
  bool split = header->payloadSize >= std::uint64_t{size} + kSplitSlack;
  if (split) {
    std::uint32_t used = RoundUp64(size);
    auto* rest = reinterpret_cast<BlockHeader*>(PayloadOf(header) + used);
    *rest = BlockHeader{kMagicFree, header->next, header, header->payloadSize - used - kHeaderSize,
                        0, 0, nullptr, 0, 0, 0};
    if (header->next) header->next->prev = rest;
    header->next = rest;
    header->payloadSize = used;
    Push(reinterpret_cast<FreeLink*>(PayloadOf(rest)));
  }
  bytesInUse += size;
  ++liveCount;
  bytesFree -= header->payloadSize + (split ? kHeaderSize : 0);
  if (poisonFree_) asan::unpoison(PayloadOf(header), size);
  return PayloadOf(header);
}

bool Allocator::InRegion(const void* address) const {
  auto a = reinterpret_cast<std::uintptr_t>(address);
  auto begin = reinterpret_cast<std::uintptr_t>(regionStart);
  // A payload lies on a 64-byte boundary with its whole header inside the region.
  return regionStart && a % 64 == 0 && a >= begin + kHeaderSize && a < begin + regionSize;
}

PLATFORM_ASAN_BOOKKEEPING bool Allocator::Contains(const void* address) const {
  std::lock_guard<std::mutex> guard(lock_);
  return InRegion(address) && HeaderOf(address)->magic == kMagicUsed;
}

PLATFORM_ASAN_BOOKKEEPING int Allocator::Free(void* address) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!InRegion(address)) return 0;
  BlockHeader* header = HeaderOf(address);
  if (header->magic != kMagicUsed) return 0;
  bytesInUse -= header->requested;
  bytesFree += header->payloadSize;
  --liveCount;
  header->magic = kMagicFree;
  header->requested = 0;
  if (poisonFree_) asan::poison(address, header->payloadSize);
  BlockHeader* merged = header;
  if (BlockHeader* prev = merged->prev; prev && prev->magic == kMagicFree) {
    Unlink(reinterpret_cast<FreeLink*>(PayloadOf(prev)));
    prev->payloadSize += merged->payloadSize + kHeaderSize;
    prev->next = merged->next;
    if (merged->next) merged->next->prev = prev;
    bytesFree += kHeaderSize;
    merged = prev;
  }
  if (BlockHeader* next = merged->next; next && next->magic == kMagicFree) {
    Unlink(reinterpret_cast<FreeLink*>(PayloadOf(next)));
    merged->payloadSize += next->payloadSize + kHeaderSize;
    merged->next = next->next;
    if (next->next) next->next->prev = merged;
    bytesFree += kHeaderSize;
  }
  Push(reinterpret_cast<FreeLink*>(PayloadOf(merged)));
  return 1;
}

}  // namespace vx::heap
