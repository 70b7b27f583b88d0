// The console's address map, reserved in the executable's image: the four zero-filled sections below
// are placed at their console addresses by the link options of platform_kernel. Before any static
// constructor runs, each pair (cached, uncached mirror) is replaced by two views of one shared memory
// object, so a write through either address is seen through the other. In a sanitizer build the
// kernel and user partitions start poisoned at their cached addresses: only blocks their allocators
// hand out are readable (VRAM, the volatile area and the mirrors stay open).
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/kernel/asan.h"
#include "platform/kernel/memory.h"

namespace platform::memory {

// The sections are declared in assembly so that every compiler emits them as zero-filled (nobits)
// sections: the image keeps their addresses without carrying 132 MB of zeros.
#define CONSOLE_SECTION(section, symbol, size)                                      \
  asm(".pushsection " section ",\"aw\",@nobits\n"                                 \
      ".p2align 12\n"                                                              \
      ".globl " symbol "\n" symbol ":\n"                                          \
      ".zero " #size "\n"                                                          \
      ".popsection\n")
CONSOLE_SECTION(".console_vram", "platform_console_vram", 0x200000);
CONSOLE_SECTION(".console_ram", "platform_console_ram", 0x4000000);
CONSOLE_SECTION(".console_vram_uc", "platform_console_vram_uc", 0x200000);
CONSOLE_SECTION(".console_ram_uc", "platform_console_ram_uc", 0x4000000);
static_assert(kVramSize == 0x200000 && kMainSize == 0x4000000, "section sizes above follow the map");

extern "C" unsigned char platform_console_vram[], platform_console_ram[], platform_console_vram_uc[],
    platform_console_ram_uc[];
unsigned char* const gVram = platform_console_vram;
unsigned char* const gMain = platform_console_ram;
unsigned char* const gVramUncached = platform_console_vram_uc;
unsigned char* const gMainUncached = platform_console_ram_uc;

namespace {

struct Range {
  uintptr_t begin, end;
  bool code;  // an executable segment: no data of the program lies there
};
std::vector<Range> gImage;  // loaded segments of the executable
int gMemoryFd = -1;         // the shared memory object behind both views of main memory and VRAM

void mapShared(int fd, void* at, size_t size, off_t offset) {
  void* p = mmap(at, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, offset);
  if (p != at) {
    std::perror("console memory map");
    std::abort();
  }
}

int collectImage(dl_phdr_info* info, size_t, void* first) {
  if (!*static_cast<bool*>(first)) return 1;  // only the executable, the first object listed
  *static_cast<bool*>(first) = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD)
      gImage.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz,
                        (ph.p_flags & PF_X) != 0});
  }
  return 1;
}

void setUp() {
  if (reinterpret_cast<uintptr_t>(gMain) != kMainBase || reinterpret_cast<uintptr_t>(gVram) != kVramBase ||
      reinterpret_cast<uintptr_t>(gMainUncached) != (kMainBase | kUncachedBit) ||
      reinterpret_cast<uintptr_t>(gVramUncached) != (kVramBase | kUncachedBit)) {
    std::fprintf(stderr, "console memory map: the executable was not linked with platform_kernel's link options\n");
    std::abort();
  }
  int fd = memfd_create("console-memory", 0);
  if (fd < 0 || ftruncate(fd, kVramSize + kMainSize) != 0) {
    std::perror("console memory map");
    std::abort();
  }
  mapShared(fd, gVram, kVramSize, 0);
  mapShared(fd, gVramUncached, kVramSize, 0);
  mapShared(fd, gMain, kMainSize, kVramSize);
  mapShared(fd, gMainUncached, kMainSize, kVramSize);
  gMemoryFd = fd;  // kept for stacks that return to the shared map
  asan::poison(fromConsole(kKernelBase), kKernelSize);
  asan::poison(fromConsole(kUserBase), kUserSize);
  bool first = true;
  dl_iterate_phdr(collectImage, &first);
}

__attribute__((constructor(101))) void mapAtStart() { ensureMapped(); }

bool inside(uintptr_t begin, uintptr_t end, uintptr_t base, uintptr_t size) {
  return begin >= base && end <= base + size;
}

}  // namespace

void ensureMapped() {
  static std::once_flag once;
  std::call_once(once, setUp);
}

void makePrivate(uint32_t address, uint32_t size) {
  void* at = fromConsole(address);
  if (mmap(at, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != at) {
    std::perror("console thread stack");
    std::abort();
  }
}

void makeShared(uint32_t address, uint32_t size) {
  ensureMapped();
  mapShared(gMemoryFd, fromConsole(address), size, address - kMainBase + kVramSize);
}

bool inMap(const void* p, size_t size) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(p);
  uintptr_t end = begin + size;
  if (end < begin) return false;
  return inside(begin, end, kVramBase, kVramSize) || inside(begin, end, kMainBase, kMainSize) ||
         inside(begin, end, kVramBase | kUncachedBit, kVramSize) ||
         inside(begin, end, kMainBase | kUncachedBit, kMainSize);
}

bool inConsoleSpace(const void* p, size_t size) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(p);
  uintptr_t end = begin + size;
  if (end < begin) return false;
  // The graphics engine asks for every command it reads: console memory, by far the most common
  // answer, is tested first and alone.
  bool inside = inMap(p, size) || std::any_of(gImage.begin(), gImage.end(), [&](const Range& r) {
                  return !r.code && begin >= r.begin && end <= r.end;
                });
  // A sanitizer build knows more: what no allocator holds, and the gaps between the program's
  // variables, are poisoned and hold nothing a list may name.
  return inside && !asan::poisoned(p, size);
}

bool validRange(const void* p, size_t size) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(p);
  uintptr_t end = begin + size;
  if (begin < 0x10000 || end < begin) return false;
  if (inMap(p, size)) return true;
  for (const Range& r : gImage)
    if (begin >= r.begin && end <= r.end) return true;
  // Anything else below the console's limit, or straddling a region, is not console memory.
  auto overlaps = [&](uintptr_t base, uintptr_t length) { return begin < base + length && end > base; };
  if (begin < 0x10000000 || overlaps(kVramBase | kUncachedBit, kVramSize) ||
      overlaps(kMainBase | kUncachedBit, kMainSize))
    return false;
  return true;  // host memory of host code (its own heap and stacks)
}

bool validString(const char* s) {
  if (!validRange(s, 1)) return false;
  // The string must end before the region it starts in does.
  uintptr_t begin = reinterpret_cast<uintptr_t>(s);
  if (!inMap(s, 1)) return true;
  uintptr_t limit = begin;
  for (uintptr_t base : {uintptr_t{kVramBase}, uintptr_t{kMainBase}, uintptr_t{kVramBase | kUncachedBit},
                         uintptr_t{kMainBase | kUncachedBit}}) {
    uintptr_t size = (base & ~uintptr_t{kUncachedBit}) == kVramBase ? kVramSize : kMainSize;
    if (begin >= base && begin < base + size) limit = base + size;
  }
  for (uintptr_t a = begin; a < limit; ++a)
    if (*reinterpret_cast<const char*>(a) == 0) return true;
  return false;
}

}  // namespace platform::memory

// Referenced by platform_kernel's link options, so every executable that links the kernel carries
// the map even when nothing else pulls this object in.
extern "C" void platform_console_memory() { platform::memory::ensureMapped(); }
