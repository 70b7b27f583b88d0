// The volatile scratch buffer: buffers handed out from the platform's volatile memory while it is
// locked, else from the caller's fallback memory or the heap.
#include "engine/system/vxheap.h"
#include "platform/kernel/kernel.h"

namespace {

std::uint8_t* gBase = nullptr;
std::uint32_t gSize = 0;
// Offset of the next free byte in the locked memory; gBuffers counts only the buffers taken from
// there.
std::uint32_t gHandedOut = 0;
int gBuffers = 0;
bool gLocked = false;

}  // namespace

// Overwrites the record without releasing it, so a buffer it still holds must be released first.
// The address stays null if the heap fails too.
void vlibVolatileBuffer::Acquire(vlibVolatileBuffer* record, std::uint32_t size, void* fallback) {
  *record = vlibVolatileBuffer{};
  // The lock is shared by all records and tried again on each call until it succeeds.
  if (!gLocked) {
    void* base = nullptr;
    int available = 0;
    if (sceKernelVolatileMemTryLock(0, &base, &available) >= 0 && base && available > 0) {
      gBase = static_cast<std::uint8_t*>(base);
      gSize = static_cast<std::uint32_t>(available);
      gLocked = true;
    } else {
      gBase = nullptr;
      gSize = 0;
    }
    gHandedOut = 0;
    gBuffers = 0;
  }
  // Rounds up to 64 bytes, so 100 becomes 128.
  std::uint32_t rounded = (size + 63u) & ~63u;
  record->size = rounded;
  if (gLocked && gSize - gHandedOut >= rounded) {
    record->address = gBase + gHandedOut;
    gHandedOut += rounded;
    ++gBuffers;
  } else if (fallback) {
    record->address = fallback;
  } else {
    record->heapBlock = vx::heap::New(rounded);
    record->address = record->heapBlock;
  }
}

void vlibVolatileBuffer::Release(vlibVolatileBuffer* record) {
  auto* p = static_cast<std::uint8_t*>(record->address);
  if (record->heapBlock) {
    vx::heap::Delete(record->heapBlock);
  } else if (gLocked && p >= gBase && p < gBase + gSize) {
    // Only moves the offset back, so buffers must be released newest first.
    gHandedOut -= record->size;
    // The last buffer returned gives the memory back to the system.
    if (--gBuffers == 0) {
      sceKernelVolatileMemUnlock(0);
      gLocked = false;
      gBase = nullptr;
      gSize = 0;
      gHandedOut = 0;
    }
  }
  *record = vlibVolatileBuffer{};
}

std::uint32_t vlibVolatileBuffer::Available() { return gLocked ? gSize - gHandedOut : 0; }
