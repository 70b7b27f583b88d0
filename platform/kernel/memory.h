// The console's address map inside this process. VRAM (2 MB at 0x04000000) and main memory (64 MB at
// 0x08000000) are reserved in the executable's own image at link time, so a pointer into them is its
// own 32-bit console address. Both also appear at their uncached mirror (address | 0x40000000), which
// shares the same memory.
//
// Main memory: 0x08000000-0x083FFFFF kernel partition (1), 0x08400000-0x087FFFFF the volatile area
// (partition 5, handed out by the volatile memory lock), 0x08800000-0x0BFFFFFF user partition (2, 6).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::memory {

constexpr uint32_t kVramBase = 0x04000000;
constexpr uint32_t kVramSize = 2u << 20;
constexpr uint32_t kMainBase = 0x08000000;
constexpr uint32_t kMainSize = 64u << 20;
constexpr uint32_t kKernelBase = 0x08000000;
constexpr uint32_t kKernelSize = 4u << 20;
constexpr uint32_t kVolatileBase = 0x08400000;
constexpr uint32_t kVolatileSize = 4u << 20;
constexpr uint32_t kUserBase = 0x08800000;
constexpr uint32_t kUserSize = kMainBase + kMainSize - kUserBase;
constexpr uint32_t kUncachedBit = 0x40000000;

// Makes sure the map is in place (the mirrors are set up once, before static constructors run).
void ensureMapped();

// The console address of a pointer (its low 32 bits) and the pointer of a console address.
inline uint32_t toConsole(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline void* fromConsole(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

// True when [p, p + size) lies inside VRAM or main memory (either mirror).
bool inMap(const void* p, size_t size);
// True when [p, p + size) lies in the console's address space: the map or this executable's own
// data (a module's static data is console memory too, so the graphics engine may read it), not its
// code; in a sanitizer build, no byte of it poisoned (free console memory, gaps between variables).
bool inConsoleSpace(const void* p, size_t size);
// True when [p, p + size) may be handed to a platform call: inside the map, inside this executable's
// own image, or host memory above the console's address range. Null, the low page and console
// addresses outside the map and the image are refused.
bool validRange(const void* p, size_t size);
// The same for a NUL-terminated string (name arguments).
bool validString(const char* s);

// A console thread's stack pages (page-aligned, in main memory's cached view) become private memory
// at their console address while a thread runs on them, and return to the shared map when the stack
// is freed. The C library keeps each thread's own record and thread-local storage at the top of its
// stack; shared pages would also be shared with a forked child (a library starting a helper process
// forks), whose C library rewrites those records after the fork and so corrupts ours. Their
// uncached mirror does not follow a private stack.
void makePrivate(uint32_t address, uint32_t size);
void makeShared(uint32_t address, uint32_t size);

// Partition blocks for host services (display lists, textures, stacks): the same allocator as
// sceKernelAllocPartitionMemory without a kernel object. Null when the partition has no room.
void* allocate(int partition, size_t size, size_t alignment, bool high);
void release(void* p);

}  // namespace platform::memory
