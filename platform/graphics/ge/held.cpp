// The held draws of each display buffer, and their painting when the display, a read, a write or a
// draw needs the buffer. The depth buffers the held draws use are kept as they are around the
// painting, as the frames drawn since then have left them.
#include "platform/graphics/ge/held.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/graphics/ge/draw.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/memory.h"

namespace platform::ge {
namespace {

constexpr int kScreenWidth = 480, kScreenHeight = 272;  // pixels
constexpr int kWordsPerRow = (kScreenWidth + 63) / 64;

// More held draws than a frame has; past this a buffer's draws are drawn at once.
constexpr size_t kMostDraws = 8192;
constexpr size_t kMostBytes = size_t(64) << 20;  // of vertices held for one buffer

struct HeldDraw {
  std::unique_ptr<State> state;
  uint32_t argument;               // of the primitive command
  std::vector<uint8_t> vertices;   // from the vertex address to the end of the highest index's vertex
  std::vector<uint32_t> indices;
};

struct Buffer {
  uint32_t address = 0;       // console address of the colour buffer
  size_t bytes = 0;           // from its first pixel to the last the display shows
  uint32_t depthAddress = 0;  // of the depth buffer its draws use, and its bytes
  size_t depthBytes = 0;
  size_t vertexBytes = 0;
  // The first `held` draws are held; the rest keep their storage for the next frame's.
  std::vector<HeldDraw> draws;
  size_t held = 0;
  // The pixels of the shown screen overwritten by the draws held from coverStart on, a bit each.
  std::vector<uint64_t> covered = std::vector<uint64_t>(size_t(kScreenHeight) * kWordsPerRow, 0);
  int coveredPixels = 0;
  size_t coverStart = 0;
};

struct Held {
  std::recursive_mutex mtx;  // a screenshot may paint from another thread than the drawing one
  std::vector<Buffer> buffers;
  size_t holding = 0;  // buffers with held draws
};

Held& H() {
  static Held* h = new Held;
  return *h;
}

uint32_t cached(uint32_t address) { return address & ~memory::kUncachedBit; }

// A held draw's state. Its CLUT is the largest part and seldom changes: a slot that held the same
// load the frame before keeps its copy.
void copyState(State& to, const State& from) {
  static_assert(offsetof(State, clut) + sizeof from.clut == offsetof(State, clutVersion));
  if (to.clutVersion != from.clutVersion) {
    to = from;
    return;
  }
  std::memcpy(static_cast<void*>(&to), &from, offsetof(State, clut));
}

// Bytes from a buffer's first pixel to the last shown one, inside VRAM.
size_t shownBytes(uint32_t address, int stride, int bytesPerPixel) {
  size_t bytes = (size_t(stride) * 271 + 480) * size_t(bytesPerPixel);
  uint32_t end = memory::kVramBase + memory::kVramSize;
  return address >= end ? 0 : std::min<size_t>(bytes, end - address);
}

// Draws one buffer's held draws and lets them go; called locked. The depth buffer is kept as it is.
void paint(Buffer& buffer) {
  size_t held = buffer.held;
  buffer.held = 0, buffer.vertexBytes = 0;
  std::fill(buffer.covered.begin(), buffer.covered.end(), 0);
  buffer.coveredPixels = 0;
  uint8_t* depth = static_cast<uint8_t*>(memory::fromConsole(buffer.depthAddress));
  std::vector<uint8_t> keep(depth, depth + buffer.depthBytes);
  for (size_t i = 0; i < held; i++) {
    const HeldDraw& d = buffer.draws[i];
    drawHeld(*d.state, d.argument, d.vertices.data(), d.indices);
  }
  std::copy(keep.begin(), keep.end(), depth);
}

// Marks the overwritten pixels; the first draw to mark any starts the covering run.
void cover(Buffer& b, const Overwritten& o, size_t draw) {
  int x0 = std::max(o.x0, 0), x1 = std::min(o.x1, kScreenWidth);
  int y0 = std::max(o.y0, 0), y1 = std::min(o.y1, kScreenHeight);
  if (x0 >= x1 || y0 >= y1) return;
  if (b.coveredPixels == 0) b.coverStart = draw;
  for (int y = y0; y < y1; y++) {
    uint64_t* row = &b.covered[size_t(y) * kWordsPerRow];
    for (int x = x0; x < x1;) {
      int bit = x & 63, n = std::min(64 - bit, x1 - x);
      uint64_t bits = (n == 64 ? ~0ull : ((1ull << n) - 1)) << bit;
      b.coveredPixels += __builtin_popcountll(bits & ~row[x >> 6]);
      row[x >> 6] |= bits;
      x += n;
    }
  }
}

// Once the whole screen is overwritten, the draws before the covering run go.
void dropCovered(Buffer& b) {
  if (b.coveredPixels < kScreenWidth * kScreenHeight) return;
  for (size_t i = 0; i < b.coverStart; i++) b.vertexBytes -= b.draws[i].vertices.size();
  std::rotate(b.draws.begin(), b.draws.begin() + ptrdiff_t(b.coverStart), b.draws.begin() + ptrdiff_t(b.held));
  b.held -= b.coverStart;
  std::fill(b.covered.begin(), b.covered.end(), 0);
  b.coveredPixels = 0;
  b.coverStart = 0;
}

void paintFromDisplay(uint32_t address, size_t bytes, bool written) {
  if (!written) return paintHeld(address, bytes);
  // The CPU has written that range after the held draws: they go under what it wrote.
  std::lock_guard<std::recursive_mutex> g(H().mtx);
  if (!H().holding) return;
  const HostHeapScope host;
  uint64_t from = cached(address), to = from + bytes;
  for (Buffer& b : H().buffers) {
    uint64_t first = std::max<uint64_t>(from, b.address), end = std::min<uint64_t>(to, b.address + b.bytes);
    if (!b.held || first >= end) continue;
    uint8_t* at = static_cast<uint8_t*>(memory::fromConsole(uint32_t(first)));
    std::vector<uint8_t> cpu(at, at + (end - first));
    H().holding--;
    paint(b);
    std::copy(cpu.begin(), cpu.end(), at);
  }
}

void forget() {
  std::lock_guard<std::recursive_mutex> g(H().mtx);
  const HostHeapScope host;
  H().buffers.clear();
  H().holding = 0;
}

}  // namespace

bool holdDraw(const State& s, uint32_t argument, const RasterSetup& r, const uint8_t* vertices, size_t vertexBytes,
              const std::vector<uint32_t>& indices, const std::vector<Overwritten>& overwritten) {
  static const bool told = [] {
    display::setHeldDraws({paintFromDisplay, forget});
    return true;
  }();
  (void)told;
  std::lock_guard<std::recursive_mutex> g(H().mtx);
  const HostHeapScope host;  // the held draws outlive the console thread that made them
  uint32_t address = memory::toConsole(r.colour);
  auto it = std::find_if(H().buffers.begin(), H().buffers.end(), [&](const Buffer& b) { return b.address == address; });
  if (it == H().buffers.end()) {
    uint32_t depthAddress = memory::toConsole(r.depth);
    Buffer fresh;
    fresh.address = address, fresh.bytes = shownBytes(address, r.stride, r.format == 3 ? 4 : 2);
    fresh.depthAddress = depthAddress, fresh.depthBytes = shownBytes(depthAddress, r.depthStride, 2);
    H().buffers.push_back(std::move(fresh));
    it = H().buffers.end() - 1;
  }
  Buffer& b = *it;
  if (b.held >= kMostDraws || b.vertexBytes + vertexBytes > kMostBytes) return false;
  if (b.held == b.draws.size()) b.draws.push_back({std::make_unique<State>(), 0, {}, {}});
  HeldDraw& d = b.draws[b.held];
  copyState(*d.state, s);
  d.argument = argument;
  d.vertices.assign(vertices, vertices + vertexBytes);
  d.indices = indices;
  for (const Overwritten& o : overwritten) cover(b, o, b.held);
  if (b.held++ == 0) H().holding++;
  b.vertexBytes += vertexBytes;
  dropCovered(b);
  return true;
}

void paintHeld(uint32_t address, size_t bytes) {
  std::lock_guard<std::recursive_mutex> g(H().mtx);
  if (!H().holding) return;
  const HostHeapScope host;
  uint32_t from = cached(address);
  for (Buffer& b : H().buffers) {
    if (b.held && from < uint64_t(b.address) + b.bytes && b.address < uint64_t(from) + bytes) {
      H().holding--;
      paint(b);
    }
  }
}

}  // namespace platform::ge
