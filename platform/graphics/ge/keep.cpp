// The drawing a headless run skips on the display buffers, kept for replay (see keep.h). What is
// kept lives in buffers that keep their capacity from pass to pass; a read of many bytes (a texture)
// is kept once for every pass that finds the same bytes there, so a pass mostly compares memory
// with what it kept before rather than copying it.
#include "platform/graphics/ge/keep.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/ge/raster.h"
#include "platform/kernel/asan.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_heap.h"
#include "platform/kernel/memory.h"

namespace platform::ge::keep {
namespace {

// Passes a chain holds before drawing into its buffer rasterises instead: a game clears its frame
// at the start of each of its passes, or of every second one.
constexpr size_t kMostLinks = 6;
// Sprites of a pass counted for covering what a chain drew: a background's tiles come first, and
// the many sprites over it need no counting.
constexpr int kMostCounted = 512;
// Rectangles of a texture whose opacity a copy remembers: a sprite sheet's sprites, each sampled
// alike from frame to frame.
constexpr size_t kMostTexels = 256;
// A read of at least this many bytes is kept in a copy shared by the passes that read the same bytes.
constexpr size_t kSharedBytes = 1024;
// Shared copies no pass holds stay for reuse up to this many bytes in all.
constexpr size_t kIdleBytes = size_t(64) << 20;

// Copies console memory, with zeros where a sanitizer build marks it unreadable: a draw reads only
// what its program gave it, but the ranges kept for it run to the ends its registers declare.
void copyReadable(uint8_t* to, const uint8_t* from, size_t n) {
  if (!asan::poisoned(from, n)) {
    std::memcpy(to, from, n);
    return;
  }
  for (size_t i = 0; i < n; i += 8) {
    size_t k = std::min<size_t>(8, n - i);
    if (asan::poisoned(from + i, k)) {
      std::memset(to + i, 0, k);
    } else {
      std::memcpy(to + i, from + i, k);
    }
  }
}

// Whether memory still holds what copyReadable copied from it.
bool sameReadable(const uint8_t* copy, const uint8_t* from, size_t n) {
  if (!asan::poisoned(from, n)) return std::memcmp(copy, from, n) == 0;
  for (size_t i = 0; i < n; i += 8) {
    size_t k = std::min<size_t>(8, n - i);
    if (!asan::poisoned(from + i, k) && std::memcmp(copy + i, from + i, k) != 0) return false;
  }
  return true;
}

uint32_t cached(uint32_t address) { return address & ~memory::kUncachedBit; }

bool overlaps(uint32_t a, size_t n, uint32_t b, size_t m) { return a < uint64_t(b) + m && b < uint64_t(a) + n; }

const uint8_t* at(uint32_t address) { return static_cast<const uint8_t*>(memory::fromConsole(address)); }

// A rectangle of a texture level's texels in a format, and what was found of them (lookAt).
struct Texels {
  Rect rect;
  uint32_t format = 0, bufferWidth = 0;
  bool opaque = true;
  uint64_t values[4] = {};
  // Rectangles lie within a level's rows of at most 2047 texels, in one of 8 formats.
  uint64_t key() const {
    return uint64_t(rect.left) | uint64_t(rect.top) << 11 | uint64_t(rect.right) << 22 | uint64_t(rect.bottom) << 33 |
           uint64_t(format) << 44 | uint64_t(bufferWidth) << 47;
  }
};

// Console memory as kept draws read it.
struct Copy {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  int holders = 0;       // reads of kept passes that use it
  uint64_t checked = 0;  // the stamp at which memory last matched it
  bool indexed = false;  // the latest copy of its range, which later reads may share
  std::unordered_map<uint64_t, Texels> texels;  // what was found of its bytes as a texture, by Texels::key
};

// A read of a kept pass: at which of its words, of which bytes, and where the copy is (in the pass's
// own bytes unless shared).
struct Read {
  uint32_t ordinal, address, size, offset;
  Copy* shared;
};

// Words run from one address on.
struct Run {
  uint32_t address, words;
};

// A pass kept from its first kept draw on: the state and list position there, then what it ran and read.
struct Segment {
  State state;
  uint32_t pc = 0;
  uint32_t stack[2 * 32] = {};
  int depth = 0;
  bool signalled = false;
  std::vector<Run> runs;
  std::vector<uint32_t> words;
  std::vector<Read> reads;
  std::vector<uint8_t> bytes;
  int links = 0;     // chains that hold it
  uint64_t id = 0;   // the how-manieth pass kept
};

// A word of a kept pass: the pass (numbered from 1 on, in the order the passes were kept), and the
// word's number in it.
struct Place {
  uint64_t segment = 0;
  uint32_t ordinal = 0;
};

// Sprites of one pass that overwrote their pixels whatever they held, from the first one's word on:
// which pixels of what the buffer's chain had drawn before they began they have covered.
struct Covered {
  Place since;
  Rect before;
  size_t left = 0;  // pixels of `before` not covered yet
  // The rectangles so far. Until their areas add up to `before`'s they cannot cover it, and only
  // then are their pixels counted.
  std::vector<Rect> seen;
  size_t area = 0;
  bool counting = false;
  // The rectangles that covered the same `before` in an earlier pass: while a pass's rectangles
  // follow them, in order, the pass needs no counting.
  std::vector<Rect> last;
  Rect lastBefore;
  size_t followed = 0;
  int words = 0;               // of a row of bits
  std::vector<uint64_t> bits;  // the pixels of `before` covered, a row after the other
  bool done = false;           // they covered it (or gave up): the rest of the pass counts no more
  int sprites = 0;             // counted so far
};

// A buffer's chain holds a kept pass's draws into it from this word of the pass on.
struct Link {
  Segment* segment;
  uint32_t from;
};

struct Buffer {
  uint32_t address = 0, size = 0;
  std::vector<Link> chain;
  // Its bytes when the chain began; they stay so while drawing into it is kept, unless the
  // program's own code writes there.
  std::vector<uint8_t> base;
  Rect drawn;     // where the chain's draws may have drawn
  Rect depthSet;  // where the chain has cleared the depth buffer at depthAddress, at depthSince
  uint32_t depthAddress = 0;
  Place depthSince;
  Covered covered;
  bool rasterising = false;  // drawing into it rasterises until covering sprites start a chain again
};

struct Keeper {
  ListRun* list = nullptr;  // the live pass running now
  Segment* open = nullptr;  // the pass being kept
  uint32_t runStart = 0;  // of the words run since the last jump, which end at recording.end
  uint64_t stamp = 1;    // a copy checked at an older stamp may no longer match memory
  uint64_t segments = 0;  // passes kept so far
  std::vector<std::unique_ptr<Buffer>> buffers;
  std::vector<Segment*> spareSegments;
  std::unordered_map<uint64_t, Copy*> copies;  // the latest copy of each range read, by address and size
  std::vector<Copy*> spareCopies;
  Copy* lastCopy = nullptr;  // the copy last found
  size_t indexedBytes = 0;
  bool announced = false;  // the display knows of the kept drawing
  // The replay running now.
  const Segment* replay = nullptr;
  const Buffer* target = nullptr;
  uint32_t from = 0, replayOrdinal = 0;
  size_t run = 0, inRun = 0, word = 0, read = 0;
  std::vector<uint16_t> depth;  // the replay's depth buffers, laid out as VRAM
};

Keeper& kKeeper = *new Keeper;
Keeper& K() { return kKeeper; }

void updateWatching() {
  watching = K().open || K().replay;
  recording.on = K().open && !K().replay;
}

// ---- Shared copies ----------------------------------------------------------------------------------

void release(Copy* c) {
  if (--c->holders == 0 && !c->indexed) K().spareCopies.push_back(c);
}

// Drops the idle copies when they hold too much.
void trimCopies() {
  Keeper& k = K();
  if (k.indexedBytes <= kIdleBytes) return;
  k.lastCopy = nullptr;
  for (auto it = k.copies.begin(); it != k.copies.end();) {
    if (it->second->holders == 0) {
      k.indexedBytes -= it->second->bytes.size();
      delete it->second;
      it = k.copies.erase(it);
    } else {
      ++it;
    }
  }
}

// The copy of [address, address + n) that matches memory now.
Copy* currentCopy(uint32_t address, const uint8_t* live, size_t n) {
  Keeper& k = K();
  // Draws after draws sample the same texture.
  if (k.lastCopy && k.lastCopy->indexed && k.lastCopy->checked == k.stamp && k.lastCopy->address == address &&
      k.lastCopy->bytes.size() == n)
    return k.lastCopy;
  const uint64_t key = uint64_t(address) << 32 | n;
  auto it = k.copies.find(key);
  Copy* c = it == k.copies.end() ? nullptr : it->second;
  if (c && (c->checked == k.stamp || sameReadable(c->bytes.data(), live, n))) {
    c->checked = k.stamp;
  } else {
    if (c && c->holders > 0) {  // kept passes hold the old bytes: they stay theirs
      c->indexed = false;
      k.copies.erase(it);
      k.indexedBytes -= n;
      c = nullptr;
    }
    if (!c) {
      trimCopies();
      if (k.spareCopies.empty()) {
        c = new Copy;
      } else {
        c = k.spareCopies.back();
        k.spareCopies.pop_back();
      }
      c->address = address;
      c->bytes.resize(n);
      c->indexed = true;
      k.copies[key] = c;
      k.indexedBytes += n;
    }
    copyReadable(c->bytes.data(), live, n);
    c->checked = k.stamp;
    c->texels.clear();
  }
  k.lastCopy = c;
  return c;
}

Copy* sharedCopy(uint32_t address, const uint8_t* live, size_t n) {
  Copy* c = currentCopy(address, live, n);
  c->holders++;
  return c;
}

// What a rectangle of a texture level holds as far as its opacity goes: whether every texel of a
// direct colour is opaque, or which values the texels of a 4- or 8-bit one take.
void lookAt(const uint8_t* level, const Texels& at, Texels& found) {
  found.opaque = true;
  std::fill(std::begin(found.values), std::end(found.values), 0);
  const int bits = bitsPerTexel(at.format);
  const uint8_t alpha = at.format == kTex5551 ? 0x80 : 0xF0;  // a 16-bit texel's alpha bits, in its high byte
  for (int y = at.rect.top; y <= at.rect.bottom; y++) {
    const uint8_t* row = level + size_t(y) * at.bufferWidth * bits / 8;
    for (int x = at.rect.left; x <= at.rect.right; x++) {
      if (bits == 4) {
        const uint32_t v = (row[x / 2] >> (x % 2 * 4)) & 15;
        found.values[v / 64] |= uint64_t(1) << (v % 64);
      } else if (bits == 8) {
        found.values[row[x] / 64] |= uint64_t(1) << (row[x] % 64);
      } else if (bits == 32) {
        found.opaque &= row[4 * x + 3] == 255;
      } else {
        found.opaque &= (row[2 * x + 1] & alpha) == alpha;
      }
    }
  }
}

// Whether the texels a sprite samples are all opaque: those of `texels` in level 0 when the sprite
// samples nothing else, else every texel of every level. A shared copy keeps what was found of its
// bytes, which a pass that reads the same bytes compares with memory anyway.
bool opaqueTexture(const TextureSetup& t, Rect texels) {
  if (t.format == kTex5650) return true;
  if (t.swizzled || t.format == kTexT16 || t.format == kTexT32) return false;
  // Texels past a clamped edge are the edge's.
  const Rect level{0, 0, t.level[0].width - 1, t.level[0].height - 1};
  if (t.clampU) texels.left = std::max(texels.left, 0), texels.right = std::min(texels.right, level.right);
  if (t.clampV) texels.top = std::max(texels.top, 0), texels.bottom = std::min(texels.bottom, level.bottom);
  const bool within = t.levels == 1 && level.covers(texels) && !texels.empty();
  for (int n = 0; n < t.levels; n++) {
    const TextureLevel& l = t.level[n];
    const Texels at{within ? texels : Rect{0, 0, std::max(l.width, l.bufferWidth) - 1, l.height - 1}, t.format,
                    uint32_t(l.bufferWidth)};
    // Looked at in the copy, which holds no byte a sanitizer build forbids.
    Texels found = at;
    Copy* c = currentCopy(memory::toConsole(l.data), l.data, levelBytes(t, n));
    auto known = c->texels.find(at.key());
    if (known == c->texels.end()) {
      lookAt(c->bytes.data(), at, found);
      if (c->texels.size() == kMostTexels) c->texels.clear();
      c->texels.emplace(at.key(), found);
    } else {
      found = known->second;
    }
    if (!found.opaque) return false;
    for (int w = 0; indexed(t.format) && w < 4; w++) {
      for (uint64_t m = found.values[w]; m; m &= m - 1)
        if (clutEntry(t, uint32_t(w * 64 + __builtin_ctzll(m))) >> 24 != 255) return false;
    }
  }
  return true;
}

// Copies of memory a live draw or a block transfer writes are checked again before they are shared.
void written(uint32_t address, size_t n) {
  for (const auto& [key, c] : K().copies)
    if (overlaps(address, n, c->address, c->bytes.size())) c->checked = 0;
}

// ---- Kept passes ------------------------------------------------------------------------------------

void freeSegment(Segment* s) {
  for (const Read& r : s->reads)
    if (r.shared) release(r.shared);
  s->runs.clear();
  s->words.clear();
  s->reads.clear();
  s->bytes.clear();
  K().spareSegments.push_back(s);
}

void unlink(Segment* s) {
  if (--s->links == 0 && s != K().open) freeSegment(s);
}

void dropChain(Buffer& b) {
  for (const Link& l : b.chain) unlink(l.segment);
  b.chain.clear();
  b.drawn = {};
  b.depthSet = {};
  b.covered.since = {};
}

// Adds the words run since the last jump to the open pass.
void flushRun() {
  Keeper& k = K();
  if (recording.end == k.runStart) return;
  uint32_t n = (recording.end - k.runStart) / 4;
  k.open->runs.push_back({k.runStart, n});
  const auto* w = reinterpret_cast<const uint32_t*>(at(k.runStart));
  k.open->words.insert(k.open->words.end(), w, w + n);
  k.runStart = recording.end;
}

// Starts keeping the live pass at the draw whose command runs now.
void openSegment(const State& s) {
  Keeper& k = K();
  Segment* seg;
  if (k.spareSegments.empty()) {
    seg = new Segment;
  } else {
    seg = k.spareSegments.back();
    k.spareSegments.pop_back();
  }
  const ListRun& list = *k.list;
  seg->id = ++k.segments;
  seg->state = s;
  seg->pc = list.pc - 4;
  std::memcpy(seg->stack, list.stack, sizeof seg->stack);
  seg->depth = list.depth;
  seg->signalled = list.signalled;
  k.open = seg;
  k.runStart = list.pc - 4;
  recording.end = list.pc;
  recording.ordinal = 0;
  updateWatching();
}

// Ends the kept pass, with the word running now or (when the pass goes on unkept past it, as a read
// there brought its buffers up to date) without it.
void closeSegment(bool withCurrentWord) {
  Keeper& k = K();
  if (!k.open) return;
  if (!withCurrentWord) recording.end -= 4;
  flushRun();
  Segment* s = k.open;
  k.open = nullptr;
  updateWatching();
  if (s->links == 0) freeSegment(s);
}

// ---- Replay -----------------------------------------------------------------------------------------

// Runs a buffer's chain into it. The engine's state is put back after; the replay's depth tests and
// writes go to a depth buffer of its own, so that nothing but the buffer changes.
void replayInto(const Buffer& b) {
  Keeper& k = K();
  const State saved = state();
  if (k.depth.empty()) k.depth.resize(memory::kVramSize / 2);
  k.target = &b;
  for (const Link& l : b.chain) {
    const Segment& s = *l.segment;
    state() = s.state;
    ListRun list;
    list.pc = s.pc;
    std::memcpy(list.stack, s.stack, sizeof list.stack);
    list.depth = s.depth;
    list.signalled = s.signalled;
    k.replay = &s;
    k.from = l.from;
    k.run = k.inRun = k.word = k.read = 0;
    k.replayOrdinal = ~0u;  // the first word is number 0
    updateWatching();
    platform::ge::run(list);
  }
  k.replay = nullptr;
  k.target = nullptr;
  updateWatching();
  state() = saved;
}

void bringUpToDate(Buffer& b) {
  Keeper& k = K();
  if (b.chain.empty()) return;
  HostHeapScope host;
  if (k.open && std::any_of(b.chain.begin(), b.chain.end(), [&](const Link& l) { return l.segment == k.open; }))
    closeSegment(false);
  // Bytes the program's own code wrote there since stand as it wrote them.
  if (sameReadable(b.base.data(), at(b.address), b.size)) {
    replayInto(b);
    written(b.address, b.size);
  }
  dropChain(b);
}

// Brings up to date the buffers whose chains [address, address + n) meets.
void touch(uint32_t address, size_t n) {
  Keeper& k = K();
  if (k.replay || n == 0) return;
  address = cached(address);
  for (const auto& b : k.buffers)
    if (!b->chain.empty() && overlaps(address, n, b->address, b->size)) bringUpToDate(*b);
}

void bringUpToDateRange(uint32_t address, size_t bytes) { touch(address, bytes); }

void forget() {
  Keeper& k = K();
  for (const auto& b : k.buffers) dropChain(*b);
  HostHeapScope host;
  k.buffers.clear();
}

// ---- Draws ------------------------------------------------------------------------------------------

Buffer* bufferAt(uint32_t address) {
  for (const auto& b : K().buffers)
    if (b->address == address) return b.get();
  return nullptr;
}

Buffer* addBuffer(uint32_t address, size_t size) {
  Keeper& k = K();
  if (!k.announced) display::setKeptDrawing({&bringUpToDateRange, &forget});
  k.announced = true;
  k.buffers.push_back(std::make_unique<Buffer>());
  k.buffers.back()->address = address;
  k.buffers.back()->size = uint32_t(size);
  return k.buffers.back().get();
}

int bytesPerPixel(const RasterSetup& r) { return r.format == 3 ? 4 : 2; }

// A draw rasterised now: the buffers with chains its target meets are brought up to date first, and
// the copies kept before are checked again.
void drawnLive(const RasterSetup& r) {
  if (r.bottom < r.top || r.right < r.left) return;
  int bpp = bytesPerPixel(r);
  uint32_t first = memory::toConsole(r.colour) + uint32_t((r.top * r.stride + r.left) * bpp);
  size_t bytes = size_t((r.bottom - r.top) * r.stride + (r.right - r.left + 1)) * bpp;
  written(first, bytes);
  touch(first, bytes);
  if (r.depth) {
    uint32_t depth = memory::toConsole(r.depth) + uint32_t((r.top * r.depthStride + r.left) * 2);
    written(depth, size_t((r.bottom - r.top) * r.depthStride + (r.right - r.left + 1)) * 2);
  }
}

// The replayed draw reads the memory its pass read, and writes only the buffer replayed.
void prepareReplayedDraw(RasterSetup& r) {
  Keeper& k = K();
  if (r.textured && !r.clear) {
    for (int n = 0; n < r.texture.levels; n++) {
      TextureLevel& l = r.texture.level[n];
      l.data = replayed(memory::toConsole(l.data), l.data, levelBytes(r.texture, n));
    }
  }
  const auto* vram = at(memory::kVramBase);
  r.depth = k.depth.data() + (reinterpret_cast<const uint8_t*>(r.depth) - vram) / 2;
  int rows = r.stride > 0 ? int((k.target->size / bytesPerPixel(r) - 1) / r.stride) + 1 : 1;
  r.bottom = std::min(r.bottom, rows - 1);
}

Rect unite(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The bits set in a word, counted in parallel (the machine's own count is not in the base
// instruction set).
size_t bitCount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return size_t((x * 0x0101010101010101u) >> 56);
}

// Marks the pixels of a rectangle inside `before` covered.
void mark(Covered& c, const Rect& in) {
  // Every row of the rectangle sets the same bits.
  const int first = in.left - c.before.left, last = in.right - c.before.left;
  const int w0 = first / 64, n = last / 64 - w0 + 1;
  uint64_t masks[16];
  size_t counts[16];
  for (int i = 0; i < n; i++) {
    const int from = std::max(first - (w0 + i) * 64, 0), to = std::min(last - (w0 + i) * 64, 63);
    masks[i] = (to == 63 ? ~uint64_t(0) : (uint64_t(1) << (to + 1)) - 1) & ~((uint64_t(1) << from) - 1);
    counts[i] = bitCount(masks[i]);
  }
  for (int y = in.top; y <= in.bottom; y++) {
    uint64_t* row = &c.bits[size_t(y - c.before.top) * c.words + w0];
    for (int i = 0; i < n; i++) {
      const uint64_t old = row[i];
      c.left -= old ? bitCount(masks[i] & ~old) : counts[i];
      row[i] = old | masks[i];
    }
  }
}

size_t area(const Rect& r) { return r.empty() ? 0 : size_t(r.right - r.left + 1) * (r.bottom - r.top + 1); }

bool same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Adds a sprite that overwrites its pixels at `here` to what the sprites of its pass covered (or
// starts that); true once they cover whatever the chain drew before they began.
bool grow(Buffer& b, const Rect& rect, const Place& here) {
  Covered& c = b.covered;
  if (c.since.segment != here.segment) {
    c.since = here;
    c.before = b.drawn;
    c.left = area(c.before);
    c.seen.clear();
    c.followed = 0;
    c.area = 0;
    c.counting = false;
    c.done = false;
    c.sprites = 0;
  }
  if (c.done) return false;
  if (c.left == 0) return c.done = true;
  const Rect in{std::max(rect.left, c.before.left), std::max(rect.top, c.before.top), std::min(rect.right, c.before.right),
                std::min(rect.bottom, c.before.bottom)};
  if (in.empty()) return false;
  if (++c.sprites > kMostCounted) {
    c.done = true;
    return false;
  }
  c.seen.push_back(in);
  c.area += area(in);
  if (c.followed + 1 == c.seen.size() && c.followed < c.last.size() && same(c.last[c.followed], in) &&
      same(c.lastBefore, c.before)) {
    c.done = ++c.followed == c.last.size();
    return c.done;
  }
  if (!c.counting) {
    if (c.area < c.left) return false;
    c.counting = true;
    c.words = (c.before.right - c.before.left) / 64 + 1;
    c.bits.assign(size_t(c.words) * (c.before.bottom - c.before.top + 1), 0);
    for (const Rect& r : c.seen) mark(c, r);
  } else {
    mark(c, in);
  }
  c.done = c.left == 0;
  if (c.done) c.last = c.seen, c.lastBefore = c.before;
  return c.done;
}

}  // namespace

Pass::Pass(ListRun& list) : outer_(K().list), live_(!K().replay) {
  if (!live_) return;
  K().list = &list;
  K().stamp++;  // the program may have written memory since the last pass
}

Pass::~Pass() {
  if (!live_) return;
  closeSegment(true);
  K().list = outer_;
}

bool word(uint32_t pc, const void* live, uint32_t& out) {
  Keeper& k = K();
  if (const Segment* s = k.replay) {
    if (k.word == s->words.size()) return false;
    const Run& r = s->runs[k.run];
    if (pc != r.address + 4 * k.inRun) return false;  // cannot be: the replay runs what its pass ran
    out = s->words[k.word++];
    if (++k.inRun == r.words) k.run++, k.inRun = 0;
    k.replayOrdinal++;
    return true;
  }
  std::memcpy(&out, live, 4);
  if (pc != recording.end) {
    HostHeapScope host;
    flushRun();
    k.runStart = pc;
  }
  recording.end = pc + 4;
  recording.ordinal++;
  return true;
}

Draw draw(const State& s, RasterSetup& r, const Cover* cover) {
  Keeper& k = K();
  if (k.replay) {
    prepareReplayedDraw(r);
    return Draw::kRasterise;
  }
  const uint32_t address = cached(memory::toConsole(r.colour));
  const size_t size = display::skippedBuffer(address);
  Buffer* b = bufferAt(address);
  if (!size) {
    if (b) bringUpToDate(*b);
    drawnLive(r);
    return Draw::kRasterise;
  }
  HostHeapScope host;
  if (!b) b = addBuffer(address, size);
  // Where this draw stands: its pass (the one it would open) and its word there.
  const Place here{k.open ? k.open->id : k.segments + 1, k.open ? recording.ordinal : 0};
  const Rect clip{r.left, r.top, r.right, r.bottom};
  // A clear must write the colour and, where the buffer has it, the stencil.
  const bool counted = b->covered.done && b->covered.since.segment == here.segment;
  const bool covering = cover && !counted &&
                        (r.clear ? (r.clearFlags & clear::kColour) && ((r.clearFlags & clear::kStencil) || r.format == 0)
                                 : !cover->ifOpaque || opaqueTexture(r.texture, cover->texels));
  const bool restarts = covering && grow(*b, cover->rect, here);
  bool extends = !k.open || b->chain.empty() || b->chain.back().segment != k.open;
  const uint32_t depthAddress = cached(memory::toConsole(r.depth));
  const bool depthUnknown = r.depthTest && !(b->depthAddress == depthAddress && b->depthSet.covers(clip));
  if (!restarts && (b->rasterising || (extends && b->chain.size() >= kMostLinks) || depthUnknown)) {
    bringUpToDate(*b);
    b->rasterising = true;
    drawnLive(r);
    return Draw::kRasterise;
  }
  b->rasterising = false;
  if (b->chain.empty()) {
    b->base.resize(b->size);
    copyReadable(b->base.data(), at(b->address), b->size);
  }
  if (!k.open) openSegment(s);
  uint32_t from = recording.ordinal;
  if (restarts) {
    // What the sprites since the first of them overwrote needs nothing drawn before that.
    const uint32_t since = b->covered.since.ordinal;
    const Rect drawn = b->drawn;
    const bool depthStays = b->depthSince.segment == here.segment && b->depthSince.ordinal >= since;
    const Rect depthSet = b->depthSet;
    dropChain(*b);
    b->covered.since = {here.segment, since};  // covered: the pass counts no more
    b->covered.done = true;
    b->drawn = drawn;
    if (depthStays) b->depthSet = depthSet;
    from = since;
    extends = true;
  }
  if (extends) {
    b->chain.push_back({k.open, from});
    k.open->links++;
  }
  b->drawn = unite(b->drawn, clip);
  if (cover && r.clear && (r.clearFlags & clear::kDepth) && (b->depthAddress != depthAddress || cover->rect.covers(b->depthSet))) {
    b->depthSet = cover->rect;
    b->depthAddress = depthAddress;
    b->depthSince = here;
  }
  return Draw::kKeep;
}

bool counts(uint32_t colourAddress) {
  const Keeper& k = K();
  if (k.replay) return false;
  // A buffer not kept yet has nothing drawn before to cover.
  const Buffer* b = bufferAt(cached(colourAddress));
  return b && (!b->covered.done || b->covered.since.segment != (k.open ? k.open->id : k.segments + 1));
}

bool replays(uint32_t colourAddress) {
  const Keeper& k = K();
  return k.replay && cached(colourAddress) == k.target->address && k.replayOrdinal >= k.from;
}

bool replaying() { return K().replay != nullptr; }

const uint8_t* replayed(uint32_t address, const uint8_t* live, size_t bytes) {
  Keeper& k = K();
  const Segment* s = k.replay;
  if (!s) return live;
  while (k.read < s->reads.size() && s->reads[k.read].ordinal < k.replayOrdinal) k.read++;
  for (size_t i = k.read; i < s->reads.size() && s->reads[i].ordinal == k.replayOrdinal; i++) {
    const Read& r = s->reads[i];
    if (r.address == address && r.size == bytes) return r.shared ? r.shared->bytes.data() : s->bytes.data() + r.offset;
  }
  return live;  // cannot be: the replay reads what its pass read
}

void note(uint32_t address, const uint8_t* live, size_t bytes) {
  Keeper& k = K();
  if (!k.open || bytes == 0) return;
  HostHeapScope host;
  Segment& s = *k.open;
  Read r{recording.ordinal, address, uint32_t(bytes), 0, nullptr};
  if (bytes >= kSharedBytes) {
    r.shared = sharedCopy(address, live, bytes);
  } else {
    r.offset = uint32_t(s.bytes.size());
    s.bytes.resize(s.bytes.size() + bytes);
    copyReadable(s.bytes.data() + r.offset, live, bytes);
  }
  s.reads.push_back(r);
}

void noteTexture(const RasterSetup& r) {
  if (!r.textured || r.clear) return;
  for (int n = 0; n < r.texture.levels; n++) {
    const uint8_t* data = r.texture.level[n].data;
    note(memory::toConsole(data), data, levelBytes(r.texture, n));
  }
}

const uint8_t* source(uint32_t address, const uint8_t* live, size_t bytes) {
  if (K().replay) return replayed(address, live, bytes);
  note(address, live, bytes);
  return live;
}

void reading(uint32_t address, size_t bytes) { touch(address, bytes); }

void writing(uint32_t address, size_t bytes) {
  if (K().replay) return;
  written(cached(address), bytes);
  touch(address, bytes);
}

}  // namespace platform::ge::keep
