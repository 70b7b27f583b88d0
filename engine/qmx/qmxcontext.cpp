/*
 * Builds a frame's display list and its records in one part of frame memory, with command words
 * growing up from the write pointer and records growing down from the top. Between frame begin and
 * frame end, callers write segments and append them to queues as keyed items. Frame end sorts the
 * queues and chains the segments by writing a jump at the current patch point, then moving that
 * point to the end of the segment just linked. Render lists keep a queue per render state and
 * batch those states so that their textures are resident together. A refused allocation marks the
 * frame short, which frame end reports.
 */
#include "engine/qmx/qmxcontext.h"

#include <cstring>
#include <utility>

#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxvram.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vxheap.h"

// The engine sizes this package's frame memory from the host size of its draw item.
static_assert((sizeof(qmxDrawItem) + 15) / 16 == vx::heap::kPackageRecordUnitsHost);

namespace {

// Set in an address to reach the same memory past the data cache. Both forms are in use, so
// addresses go through qmxCached before they are compared or stored in the list.
constexpr uint32_t kUncached = 0x40000000;
// Room the frame end always keeps: the default state, the last jump, the end callback's words.
constexpr uint32_t kFrameTail = 256;
// Words a state item may write at the flush (a call and a jump), kept behind its segment.
constexpr uint32_t kStateCallWords = 4;

uint8_t* uncached(uint32_t address) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address | kUncached));
}
// The alignment must be a power of two: 0x1001 aligned to 128 gives 0x1080.
uint8_t* alignUp(uint8_t* p, uintptr_t a) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}
// Frame lists and aligned segments start on lines of this size.
constexpr uintptr_t kLine = 128;
qmxWord* cachedWords(const void* p) { return reinterpret_cast<qmxWord*>(static_cast<uintptr_t>(qmxCached(p))); }
qmxWord* uncachedWords(const void* p) { return reinterpret_cast<qmxWord*>(uncached(qmxCached(p))); }

// Logs the first shortage of a frame; the flag stays set until the next frame begins.
void noteShort(qmxContext* c, const char* what) {
  if (!c->memoryShort)
    vlibLog(4, __FILE__, __LINE__, __func__, "qmx frame memory exhausted (%s)\n", what);
  c->memoryShort = 1;
}

// The end callback used until another is set: it closes the list with a return and ignores its
// word.
qmxWord* defaultEnd(qmxWord* write, uint32_t) { return qmxWriteReturn(write); }

// Links the item once its record exists, so a refused allocation leaves the queue as it was.
qmxDrawItem* newItem(qmxDrawQueue* q, uint32_t key, qmxItemKind kind) {
  qmxDrawItem* item = qmxContextNew<qmxDrawItem>(q->context);
  if (!item) return nullptr;
  item->key = key;
  item->kind = kind;
  if (q->last) q->last->next = item;
  else q->first = item;
  q->last = item;
  ++q->count;
  return item;
}

// Jump from the patch point to `target`.
void patchTo(qmxContext* c, const void* target) { qmxWriteJump(c->patch, qmxCached(target)); }

// ---- Sorting --------------------------------------------------------------------------------------

struct Pair {
  uint32_t key;
  qmxDrawItem* item;
};
// Scratch of the sorts: key and item pairs for the bubble sort, bucket heads and tails for the
// radix sort.
Pair gPairs[32];
// Every sort shares these arrays, so two threads must not sort at the same time. Nested flushes
// may, since a queue's sort is finished before its items run.
qmxDrawItem* gHeads[256];
qmxDrawItem* gTails[256];

bool before(uint32_t a, uint32_t b, bool descending) { return descending ? a > b : a < b; }

// Bidirectional bubble sort over the pairs; swaps only neighbours strictly out of order, so
// equal keys keep their order.
void bubble(Pair* p, int n, bool descending) {
  // Everything beyond the last swap of a pass is in place, so that position becomes the new bound.
  // Keys 3 1 2 become 1 2 3 in one forward pass, and the backward pass finds nothing to do.
  int lo = 0, hi = n - 1;
  while (lo < hi) {
    int last = lo;
    for (int i = lo; i < hi; ++i)
      if (before(p[i + 1].key, p[i].key, descending)) std::swap(p[i], p[i + 1]), last = i;
    hi = last;
    last = hi;
    for (int i = hi; i > lo; --i)
      if (before(p[i].key, p[i - 1].key, descending)) std::swap(p[i], p[i - 1]), last = i;
    lo = last;
  }
}

// Stable least-significant-digit radix sort of the linked items, 8 bits a pass.
qmxDrawItem* radix(qmxDrawItem* first, bool descending) {
  for (int shift = 0; shift < 32; shift += 8) {
    std::memset(gHeads, 0, sizeof gHeads);
    std::memset(gTails, 0, sizeof gTails);
    for (qmxDrawItem* it = first; it;) {
      qmxDrawItem* next = it->next;
      // Inverting the key reverses the order while items with equal keys still keep theirs, which
      // walking the buckets backwards would also do but needs a second loop.
      const uint32_t key = descending ? ~it->key : it->key;
      const uint32_t b = key >> shift & 0xFF;
      // Cuts the old link; otherwise the last item of a bucket would still lead into another one.
      it->next = nullptr;
      if (gTails[b]) gTails[b]->next = it;
      else gHeads[b] = it;
      gTails[b] = it;
      it = next;
    }
    qmxDrawItem* head = nullptr;
    qmxDrawItem* tail = nullptr;
    for (int b = 0; b < 256; ++b) {
      if (!gHeads[b]) continue;
      if (tail) tail->next = gHeads[b];
      else head = gHeads[b];
      tail = gTails[b];
    }
    first = head;
  }
  return first;
}

// ---- Flushing --------------------------------------------------------------------------------------

void flushQueue(qmxContext* c, qmxDrawQueue* q);

// The state call words kept behind a state item's segment (or in its own reserved block).
void callState(qmxContext* c, qmxDrawItem* item, qmxWord* callWords, const void* thenTo) {
  // Needs four words: two for the call, two for the jump on to the segment. The chain is led here
  // first, so the state is set before the segment runs.
  qmxWord* p = qmxWriteCall(callWords, item->stateList);
  qmxWriteJump(p, qmxCached(thenTo));
  patchTo(c, callWords);
}

// Runs one item at the flush; true ends the walk.
bool runItem(qmxContext* c, qmxDrawItem* item) {
  switch (item->kind) {
    case kQmxItemPlain:
      patchTo(c, item->start);
      // The two words qmxQueueEnd kept at the segment's end take the jump to whatever comes next.
      c->patch = item->end;
      return false;
    case kQmxItemStateSegment:
      // Each of the four slots remembers the state list called last; a segment that needs the same
      // one is entered directly.
      if (c->slots[item->slot & 3] == item->stateList) {
        patchTo(c, item->start);
      } else {
        c->slots[item->slot & 3] = item->stateList;
        // The call goes behind the two chain jump words, into the four extra words kept for state
        // segments.
        callState(c, item, item->end + 2, item->start);
      }
      c->patch = item->end;
      return false;
    case kQmxItemSlotResetSegment:
      // Forgetting the slot makes the next segment with a state list call it again, as this
      // segment may have changed the state.
      c->slots[item->slot & 3] = 0;
      patchTo(c, item->start);
      c->patch = item->end;
      return false;
    case kQmxItemStateSet:
      // When the list is already current the item adds nothing to the chain, and its four reserved
      // words are jumped over.
      if (c->slots[item->slot & 3] != item->stateList) {
        c->slots[item->slot & 3] = item->stateList;
        qmxWriteCall(item->start, item->stateList);
        patchTo(c, item->start);
        c->patch = item->start + 2;
      }
      return false;
    case kQmxItemSlotReset:
      c->slots[item->slot & 3] = 0;
      return false;
    case kQmxItemSubQueue:
      // The child continues from the same patch point and slots, so its segments land in the
      // parent's order. Its end item stops the child's walk alone.
      flushQueue(c, item->queue);
      return false;
    case kQmxItemEnd:
      return true;
    case kQmxItemUser:
      // A non-zero result ends the walk of this queue.
      return item->function(item->word1, item->word2) != 0;
    case kQmxItemText:
      qmxFatalPrint("%s", item->text);
      return false;
  }
  return false;
}

// The end item gets the key that sorts last, the largest for ascending order and 0 otherwise. It
// is appended after the other items and the sorts are stable, so items with that same key still
// run before it.
void flushQueue(qmxContext* c, qmxDrawQueue* q) {
  // Without room for the end item the queue still ends where its items end.
  newItem(q, q->sortOrder == 1 ? 0xFFFFFFFFu : 0u, kQmxItemEnd);
  qmxQueueSort(q);
  for (qmxDrawItem* item = q->first; item; item = item->next)
    if (runItem(c, item)) break;
}

// ---- Render states ------------------------------------------------------------------------------

uint32_t stateHash(const qmxRenderStateKey* k) {
  // The priority enters by its bits rather than its value, so 0.0 and -0.0 lead to separate
  // states.
  uint32_t bits;
  std::memcpy(&bits, &k->priority, 4);
  uint32_t h = k->idCount + bits + k->sortKind + k->sortOrder + k->sortArgument;
  for (uint32_t i = 0; i < k->idCount; ++i) h += static_cast<uint32_t>(k->ids[i]);
  // Folds the high bits down, because the bucket is chosen by the low eight bits.
  const uint32_t folded = h + (h >> 16);
  return h + (h >> 16) + (folded >> 8);
}

bool sameKey(const qmxRenderState* s, uint32_t hash, const qmxRenderStateKey* k) {
  if (s->hash != hash || s->priority != k->priority || s->idCount != k->idCount || s->sortKind != k->sortKind ||
      s->sortOrder != k->sortOrder || s->sortArgument != k->sortArgument)
    return false;
  for (uint32_t i = 0; i < k->idCount; ++i)
    if (s->ids[i] != k->ids[i]) return false;
  return true;
}

// Does not touch the bucket head, so it must not be used on the head itself.
void unlinkState(qmxRenderState* s) {
  s->previous->next = s->next;
  s->next->previous = s->previous;
}
// The bucket is a circle without null links: a lone state points to itself both ways, and the
// head's previous is the tail.
void linkFront(qmxRenderState*& head, qmxRenderState* s) {
  if (!head) {
    s->previous = s->next = s;
  } else {
    s->next = head;
    s->previous = head->previous;
    head->previous->next = s;
    head->previous = s;
  }
  head = s;
}

// The batch of one run of render states: every state's items go to the head's queue, then the
// head's queue is flushed behind a jump where texture loads would stand.
void flushBatch(qmxContext* c, qmxRenderState* head) {
  // Leads the chain to two fresh words that become the new patch point. Their 8 bytes were added
  // to the tail when the state was made, so they are given back here. There are at most as many
  // batches as states, so the reserve suffices.
  patchTo(c, c->write);
  c->patch = c->write;
  c->write += 2;
  c->tailBytes -= 8;
  c->batch = nullptr;
  flushQueue(c, head->queue);
}

// Locks one cache client for the batch, placing it when it is not resident.
bool prepare(qmxVramCache* cache, uint32_t address, int& fresh) {
  qmxVramClient* client = reinterpret_cast<qmxVramClient*>(static_cast<uintptr_t>(address));
  if (!client) return true;
  // Only one texture (and one colour table) of a state may still need placing.
  if (!client->block && fresh++) return false;
  return qmxVramPrepare(cache, &client, 1) == 0;
}

// Makes the textures and colour tables of the state's used ids resident with the batch so far;
// false when they do not fit.
bool makeResident(qmxContext* c, const qmxRenderState* s) {
  const auto* table = static_cast<const qmxTextureBinding*>(c->textureTable);
  int textures = 0, cluts = 0;
  for (uint32_t i = 0; i < s->idCount; ++i) {
    // Ids no draw has used, negative ids and ids beyond the table need no texture and are passed
    // over.
    if (!s->useCounts[i] || s->ids[i] < 0 || uint32_t(s->ids[i]) >= c->textureCount) continue;
    const qmxTextureBinding& b = table[s->ids[i]];
    if (!prepare(&c->textureCache, b.texture, textures) || !prepare(&c->clutCache, b.clut, cluts)) return false;
  }
  return true;
}

void beginBatch(qmxContext* c) {
  qmxVramEndFrame(&c->textureCache);
  qmxVramEndFrame(&c->clutCache);
}
void endBatch(qmxContext* c, qmxRenderState* head) {
  qmxVramLayout(&c->textureCache);
  qmxVramLayout(&c->clutCache);
  flushBatch(c, head);
}

// Runs of render states of one priority and sort kind draw as one batch whose textures are
// resident together; a state that does not fit with the batch starts a new one.
int processRenderStates(uint32_t listLow, uint32_t listHigh) {
  // User items carry two 32-bit words, so the list pointer arrives in halves and is joined here.
  qmxRenderList* l = reinterpret_cast<qmxRenderList*>(static_cast<uintptr_t>(listLow) |
                                                     static_cast<uintptr_t>(listHigh) << 32);
  qmxContext* c = l->context;
  // Orders the states by priority; those of equal priority stay in the order they were created.
  qmxQueueSort(&l->stateNodes);
  qmxRenderState* head = nullptr;
  for (qmxDrawItem* n = l->stateNodes.first; n; n = n->next) {
    qmxRenderState* s = n->state;
    // A batch covers neighbouring states with the same priority and sort kind. A cache reset
    // closes it too, so the batch is laid out and flushed before its textures are dropped.
    if (head && (!s || head->priority != s->priority || head->sortKind != s->sortKind)) {
      endBatch(c, head);
      head = nullptr;
    }
    if (!s) {  // a cache reset
      qmxContextResetCaches(c);
      continue;
    }
    if (!head) head = s, beginBatch(c);
    // A state whose queue holds no segment words needs no textures and cannot force a new batch.
    if (s->queue->bytes && !makeResident(c, s)) {
      // Drawn all the same: alone in a batch, with what could be placed.
      const bool alone = s == head;
      // A state that does not fit beside others closes their batch and tries again as the head of
      // a new one. If it still does not fit, or was the head already, the frame is marked as
      // overflowed.
      if (!alone) endBatch(c, head), head = s, beginBatch(c);
      if (alone || !makeResident(c, s)) c->overflow = 1;
    }
    // The merged items are sorted together by the head's order, not by each state's own.
    if (s != head) qmxQueueMerge(head->queue, s->queue);
  }
  if (head) endBatch(c, head);
  return 0;
}

}  // namespace

// Maps a float to an unsigned key with the same order: negative values have all bits inverted,
// others just the sign bit. So -1.0 becomes 0x407FFFFF and 1.0 becomes 0xBF800000.
uint32_t qmxSortKey(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b ^ (static_cast<uint32_t>(static_cast<int32_t>(b) >> 31) | 0x80000000u);
}

// Returns the bytes to allocate for a context when given null, and -1 for any other pointer.
int qmxContextSize(const void* p) { return p ? -1 : static_cast<int>(sizeof(qmxContext)); }

int qmxContextInit(qmxContext* c, uint32_t base, uint32_t size, uint32_t bufferCount) {
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->memoryBase = base;
  c->memorySize = size;
  // At least one buffer, since the frame begin divides by this count and takes a remainder with
  // it.
  c->bufferCount = bufferCount ? bufferCount : 1;
  qmxVramInit(&c->textureCache, &c->initialBlocks[0], 1, &c->initialStacks[0]);
  qmxVramInit(&c->clutCache, &c->initialBlocks[1], 1, &c->initialStacks[1]);
  c->guardBlend = 0.35f;
  c->endCallback = defaultEnd;
  return 0;
}

int qmxContextBeginFrame(qmxContext* c) {
  ++c->frameCounter;
  // Frames take the parts in turn. With 0x20000 bytes and two buffers, one frame uses the first
  // 0x10000 and the next the second, so a finished list survives while the next is built.
  const uint32_t part = c->memorySize / c->bufferCount;
  const uint32_t start = c->memoryBase + c->currentBuffer * part;
  c->partStart = uncached(start);
  c->write = reinterpret_cast<qmxWord*>(alignUp(c->partStart, kLine));
  c->top = uncached(start + part);
  c->currentBuffer = (c->currentBuffer + 1) % c->bufferCount;
  c->listStart = 0;
  c->memoryShort = 0;
  // Must be set, like the write pointer and the top, before the root queue is allocated, because
  // every allocation tests against it.
  c->tailBytes = kFrameTail;
  c->batch = nullptr;
  c->rootQueue = qmxContextNewQueue(c, 1, 1, 0);
  return 0;
}

int qmxContextEndFrame(qmxContext* c) {
  std::memset(c->stats, 0, sizeof c->stats);
  qmxDcacheWriteback();
  c->overflow = 0;
  // The list starts with the default state; queued segments lie below it in memory and are reached
  // by jumps.
  c->listStart = qmxCached(c->write);
  c->write = qmxEmitDefaultState(c->write);
  c->patch = c->write;
  c->write += 2;
  // No state list counts as current at the start, so the first segment using a list calls it.
  std::memset(c->slots, 0, sizeof c->slots);
  if (c->rootQueue) flushQueue(c, c->rootQueue);
  // Closes the chain: the last patch point jumps to the words the end callback writes. They are
  // written without a room check, on the strength of the reserved tail.
  patchTo(c, c->write);
  c->write = c->endCallback(c->write, c->endWord);
  // The flush has written jumps and calls since the first writeback, so a second one is needed.
  qmxDcacheWriteback();
  return c->overflow || c->memoryShort ? 9 : 0;
}

uint32_t qmxContextGetListStart(const qmxContext* c) { return c->listStart; }
int qmxContextSetTextureTable(qmxContext* c, const void* table, uint32_t count) {
  c->textureTable = table;
  c->textureCount = count;
  return 0;
}
int qmxContextSetEndCallback(qmxContext* c, qmxEndCallback function, uint32_t word) {
  c->endCallback = function;
  c->endWord = word;
  return 0;
}
int qmxContextSetGuardBlend(qmxContext* c, float blend) {
  c->guardBlend = blend;
  return 0;
}
int qmxContextSetPartClipping(qmxContext* c, uint32_t value) {
  c->partClipping = static_cast<uint8_t>(value);
  return 0;
}
int qmxContextSetupCaches(qmxContext* c, uint32_t base, uint32_t size) {
  // The colour tables get a sixteenth plus one unit, the textures the rest. Their cache counts in
  // units an eighth as large, hence the factors of 8: a size of 1600 gives 101 units, or 808 small
  // ones, and leaves 1499 for textures.
  const uint32_t clut = size / 16 + 1;
  qmxVramSetBase(&c->textureCache, base);
  qmxVramSetCapacity(&c->textureCache, size - clut);
  qmxVramSetBase(&c->clutCache, (base + size - clut) * 8);
  qmxVramSetCapacity(&c->clutCache, clut * 8);
  c->cacheLayout[0] = base, c->cacheLayout[1] = size - clut;
  c->cacheLayout[2] = base + size - clut, c->cacheLayout[3] = clut;
  return 0;
}
void qmxContextResetCaches(qmxContext* c) {
  qmxVramReset(&c->textureCache);
  qmxVramReset(&c->clutCache);
}
void qmxContextReleaseCaches(qmxContext* c) {
  qmxVramUnlinkAll(&c->textureCache);
  qmxVramUnlinkAll(&c->clutCache);
}

uint32_t qmxContextFreeBytes(const qmxContext* c) { return qmxContextFreeBytes(c, c->write); }
uint32_t qmxContextFreeBytes(const qmxContext* c, const void* from) {
  // Signed 64-bit arithmetic, so a position past the top yields 0 instead of a huge count.
  const int64_t d = int64_t(qmxCached(c->top)) - int64_t(qmxCached(from));
  return d > 0 ? uint32_t(d) : 0;
}
uint32_t qmxContextOverflowBytes(const qmxContext* c) {
  const int64_t d = int64_t(qmxCached(c->write)) - int64_t(qmxCached(c->top));
  return d > 0 ? uint32_t(d) : 0;
}
qmxWord* qmxContextGetWritePointer(const qmxContext* c) { return c->write; }
void qmxContextSetWritePointer(qmxContext* c, qmxWord* p) { c->write = p; }
qmxWord* qmxContextGetWritePointerAligned(const qmxContext* c) {
  return cachedWords(alignUp(reinterpret_cast<uint8_t*>(c->write), kLine));
}
// Takes a pointer in either form, moves up to the next 128-byte line and stores the uncached form.
void qmxContextSetWritePointerAligned(qmxContext* c, const void* p) {
  c->write = reinterpret_cast<qmxWord*>(alignUp(reinterpret_cast<uint8_t*>(uncachedWords(p)), kLine));
}

// Tests for space above the reserved tail but reserves nothing; a failure marks the whole frame
// short.
bool qmxContextRoom(qmxContext* c, uint32_t bytes) {
  const uint64_t need = uint64_t(qmxCached(c->write)) + bytes + c->tailBytes;
  if (need <= qmxCached(c->top)) return true;
  noteShort(c, "display list");
  return false;
}

// Takes 16-byte units from the command side. On failure the write pointer keeps its new alignment
// but does not advance.
void* qmxContextAllocLow(qmxContext* c, uint32_t units) {
  uint8_t* p = alignUp(reinterpret_cast<uint8_t*>(c->write), 16);
  c->write = reinterpret_cast<qmxWord*>(p);
  if (!qmxContextRoom(c, 16 * units)) return nullptr;
  c->write = reinterpret_cast<qmxWord*>(p + 16 * units);
  return p;
}

// Takes cleared, 16-byte aligned units from the top downwards. Nothing is freed singly; the space
// returns when a later frame reuses this part.
void* qmxContextAlloc(qmxContext* c, uint32_t units) {
  const uint64_t low = uint64_t(qmxCached(c->write)) + c->tailBytes;
  const uint64_t top = qmxCached(c->top);
  if (top < low + 16ull * units) {
    noteShort(c, "records");
    return nullptr;
  }
  c->top = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(c->top) - 16ull * units) & ~uintptr_t(15));
  std::memset(c->top, 0, 16ull * units);
  return c->top;
}

qmxDrawQueue* qmxContextNewQueue(qmxContext* c, uint32_t sortKind, uint32_t sortOrder, uint32_t argument) {
  qmxDrawQueue* q = qmxContextNew<qmxDrawQueue>(c);
  if (!q) return nullptr;
  q->context = c;
  q->sortKind = sortKind;
  q->sortOrder = sortOrder;
  q->sortArgument = argument;
  return q;
}

qmxRenderList* qmxContextNewRenderList(qmxContext* c, float priority) {
  qmxRenderList* l = qmxContextNew<qmxRenderList>(c);
  if (!l) return nullptr;
  l->context = c;
  l->stateNodes.context = c;
  l->stateNodes.sortKind = 1;
  l->stateNodes.sortOrder = 1;
  l->mainQueue = qmxContextNewQueue(c, 1, 1, 0);
  if (!l->mainQueue) return nullptr;
  const uintptr_t self = reinterpret_cast<uintptr_t>(l);
  // The states are drawn under key 1 of the main queue, which leaves 0 for the first layer, 2 for
  // the last and 3 for nested lists.
  if (!qmxQueueAppendUser(l->mainQueue, 1, processRenderStates, uint32_t(self), uint32_t(uint64_t(self) >> 32)))
    return nullptr;
  // An all-zero key has sort kind 0, so the default state draws its items in the order they were
  // added.
  const qmxRenderStateKey zero{};
  l->defaultState = qmxRenderListFindState(l, &zero);
  if (!l->defaultState) return nullptr;
  qmxRenderListSetState(l, l->defaultState);
  // Attached as the last step, so a list that failed half way is not in the root queue.
  if (c->rootQueue && !qmxQueueAppendSubQueue(c->rootQueue, qmxSortKey(priority), l->mainQueue)) return nullptr;
  return l;
}

// ---- Queue primitives ------------------------------------------------------------------------------

namespace {
// Opens a segment at the write pointer without advancing it. Until qmxQueueEnd does so, other
// words taken from the context would land in the same place, so one segment at a time may be open.
qmxWord* beginItem(qmxDrawQueue* q, uint32_t key, qmxItemKind kind, uint32_t slot, uint32_t stateList) {
  qmxContext* c = q->context;
  if (!qmxContextRoom(c, 64)) return nullptr;
  qmxDrawItem* item = newItem(q, key, kind);
  if (!item) return nullptr;
  item->slot = slot;
  item->stateList = stateList;
  item->start = c->write;
  q->open = item;
  return c->write;
}

// A slot-reset segment on the next 128-byte line, its start returned in cached form; the write
// pointer stays where it was when the segment is refused.
qmxWord* beginAligned(qmxDrawQueue* q, uint32_t key) {
  qmxContext* c = q->context;
  qmxWord* const saved = c->write;
  qmxContextSetWritePointerAligned(c, saved);
  qmxWord* p = qmxQueueBeginSlotReset(q, key, 0);
  if (!p) {
    c->write = saved;
    return nullptr;
  }
  return cachedWords(p);
}
// Closes it; the next words start on the line after the chain jump, unless that padding would eat
// the room the frame end keeps (then frame memory is already reported short).
void endAligned(qmxDrawQueue* q, qmxWord* end) {
  // Nothing is open when the begin was refused, and the end is then ignored.
  if (!q->open) return;
  qmxContext* c = q->context;
  qmxQueueEnd(q, uncachedWords(end));
  qmxWord* const unaligned = c->write;
  qmxContextSetWritePointerAligned(c, unaligned);
  if (!qmxContextRoom(c, 0)) c->write = unaligned;
}
}  // namespace

qmxWord* qmxQueueBeginState(qmxDrawQueue* q, uint32_t key, uint32_t slot, uint32_t stateList) {
  return beginItem(q, key, kQmxItemStateSegment, slot, stateList);
}
qmxWord* qmxQueueBeginPlain(qmxDrawQueue* q, uint32_t key) { return beginItem(q, key, kQmxItemPlain, 0, 0); }
qmxWord* qmxQueueBeginSlotReset(qmxDrawQueue* q, uint32_t key, uint32_t slot) {
  return beginItem(q, key, kQmxItemSlotResetSegment, slot, 0);
}

void qmxQueueEnd(qmxDrawQueue* q, qmxWord* end) {
  qmxDrawItem* item = q->open;
  if (!item) return;
  qmxContext* c = q->context;
  // Two words for the chain jump; a state segment keeps four more for its state call.
  const uint32_t after = 2 + (item->kind == kQmxItemStateSegment ? kStateCallWords : 0);
  c->write = end + after;
  // A segment that outgrew the room its begin found has written into the words the frame end
  // keeps, which would then run into the frame's records: it is left empty, as a segment refused
  // at its begin would be.
  if (!qmxContextRoom(c, 0)) {
    // Start and end now coincide, so the chain passes straight through the segment and it adds no
    // bytes.
    end = item->start;
    c->write = end + after;
  }
  item->end = end;
  q->bytes += uint32_t((end - item->start) * 4);
  q->open = nullptr;
}

bool qmxQueueAppendSubQueue(qmxDrawQueue* q, uint32_t key, qmxDrawQueue* child) {
  qmxDrawItem* item = newItem(q, key, kQmxItemSubQueue);
  if (item) item->queue = child;
  return item;
}
bool qmxQueueAppendStateSet(qmxDrawQueue* q, uint32_t key, uint32_t slot, uint32_t stateList) {
  qmxContext* c = q->context;
  if (!qmxContextRoom(c, 16)) return false;
  qmxDrawItem* item = newItem(q, key, kQmxItemStateSet);
  if (!item) return false;
  item->slot = slot;
  item->stateList = stateList;
  // Four words are taken: the call uses the first two, and the patch point moves to the other two.
  item->start = c->write;  // the call and the next patch point
  c->write += 4;
  return true;
}
bool qmxQueueAppendSlotReset(qmxDrawQueue* q, uint32_t key, uint32_t slot) {
  qmxDrawItem* item = newItem(q, key, kQmxItemSlotReset);
  if (item) item->slot = slot;
  return item;
}
bool qmxQueueAppendUser(qmxDrawQueue* q, uint32_t key, qmxUserCallback f, uint32_t w1, uint32_t w2) {
  qmxDrawItem* item = newItem(q, key, kQmxItemUser);
  if (!item) return false;
  item->function = f;
  item->word1 = w1;
  item->word2 = w2;
  return true;
}
bool qmxQueueAppendText(qmxDrawQueue* q, uint32_t key, const char* text) {
  const size_t n = std::strlen(text) + 1;
  // The copy lives in frame memory, so the caller's string may change before the flush. Sixteen
  // characters and the terminator round up to two units.
  char* copy = static_cast<char*>(qmxContextAlloc(q->context, uint32_t((n + 15) / 16)));
  if (!copy) return false;
  std::memcpy(copy, text, n);
  qmxDrawItem* item = newItem(q, key, kQmxItemText);
  if (item) item->text = copy;
  return item;
}
// Moves the items over by linking the two chains. The other queue is emptied, so its items belong
// to one queue and cannot be drawn twice.
void qmxQueueMerge(qmxDrawQueue* q, qmxDrawQueue* other) {
  if (!other->first) return;
  if (q->last) q->last->next = other->first;
  else q->first = other->first;
  q->last = other->last;
  q->count += other->count;
  q->bytes += other->bytes;
  other->first = other->last = nullptr;
  other->count = other->bytes = 0;
}

void qmxQueueSort(qmxDrawQueue* q) {
  // Other sort kinds keep the order in which items were added.
  if (q->sortKind == 0 || q->sortKind > 2 || q->count < 2) return;
  const bool descending = q->sortOrder == 2;
  // Short queues are sorted as pairs in the fixed array and relinked; from 32 items on the radix
  // sort relinks them directly.
  if (q->count < 32) {
    int n = 0;
    for (qmxDrawItem* it = q->first; it && n < 32; it = it->next) gPairs[n++] = {it->key, it};
    bubble(gPairs, n, descending);
    for (int i = 0; i + 1 < n; ++i) gPairs[i].item->next = gPairs[i + 1].item;
    gPairs[n - 1].item->next = nullptr;
    q->first = gPairs[0].item;
    q->last = gPairs[n - 1].item;
    return;
  }
  q->first = radix(q->first, descending);
  qmxDrawItem* last = q->first;
  while (last->next) last = last->next;
  q->last = last;
}

// ---- Render lists ----------------------------------------------------------------------------------

qmxRenderState* qmxRenderListFindState(qmxRenderList* l, const qmxRenderStateKey* k) {
  const uint32_t hash = stateHash(k);
  qmxRenderState*& head = l->stateBuckets[hash & 0xFF];
  qmxRenderState* s = head;
  if (s) {  // walk the bucket's circle from its head
    do {
      if (sameKey(s, hash, k)) {
        // A found state moves to the front of its bucket, so repeated requests for it end at the
        // first comparison.
        if (s != head) {
          unlinkState(s);
          linkFront(head, s);
        }
        return s;
      }
      s = s->next;
    } while (s != head);
  }
  qmxContext* c = l->context;
  s = qmxContextNew<qmxRenderState>(c);
  if (!s) return nullptr;
  s->queue = qmxContextNewQueue(c, k->sortKind, k->sortOrder, k->sortArgument);
  if (k->idCount) {
    s->ids = static_cast<int32_t*>(qmxContextAlloc(c, (k->idCount * 4 + 15) / 16));
    s->useCounts = static_cast<uint32_t*>(qmxContextAlloc(c, (k->idCount * 4 + 15) / 16));
    s->idBlocks = static_cast<qmxTextureIdBlock*>(qmxContextAlloc(c, k->idCount));
  }
  // Gives up before the state is linked, so the bucket and the node list hold complete states
  // alone.
  if (!s->queue || (k->idCount && (!s->ids || !s->useCounts || !s->idBlocks))) return nullptr;
  // The ids are copied, so the caller's key may be temporary.
  if (k->idCount) std::memcpy(s->ids, k->ids, 4 * k->idCount);
  s->hash = hash;
  s->list = l;
  s->priority = k->priority;
  s->idCount = k->idCount;
  s->sortKind = k->sortKind;
  s->sortOrder = k->sortOrder;
  s->sortArgument = k->sortArgument;
  // This node carries the state for processRenderStates, which walks the list itself; its item
  // kind is not acted on.
  qmxDrawItem* node = newItem(&l->stateNodes, qmxSortKey(k->priority), kQmxItemPlain);
  if (!node) return nullptr;
  node->state = s;
  linkFront(head, s);
  // Reserved for each state, since in the worst case every one becomes a batch of its own.
  c->tailBytes += 8;  // its batch jump at the frame end
  return s;
}

int qmxRenderListSetState(qmxRenderList* l, qmxRenderState* s) {
  // State and queue change together, as depth items go straight to the current queue.
  l->currentState = s;
  l->currentQueue = s->queue;
  return 0;
}
qmxTextureIdBlock* qmxRenderStateUseTexture(qmxRenderState* s, uint32_t id) {
  // The id is a position in the state's own id array, not a texture table index. The raised count
  // is what makes the flush place that texture.
  if (id >= s->idCount) return nullptr;
  ++s->useCounts[id];
  return &s->idBlocks[id];
}
int qmxRenderListSetLights(qmxRenderList* l, const qmxLightSet* lights) {
  // Just the pointer is kept, so the lights must outlive their use through this list.
  l->lights = lights;
  return 0;
}
int qmxRenderListSetFog(qmxRenderList* l, const qmxFogRecord* fog) {
  l->fog = fog;
  return 0;
}
int qmxRenderListSetView(qmxRenderList* l, const qmxViewRecord* view) {
  l->view = view;
  return 0;
}
int qmxRenderListSetUserWords(qmxRenderList* l, uint32_t slot, uint32_t word0, uint32_t word1) {
  if (slot >= 256) return -1;
  l->userWords[slot][0] = word0;
  l->userWords[slot][1] = word1;
  return 0;
}
int qmxRenderListGetUserWords(const qmxRenderList* l, uint32_t slot, uint32_t* word0, uint32_t* word1) {
  if (slot >= 256) return -1;
  *word0 = l->userWords[slot][0];
  *word1 = l->userWords[slot][1];
  return 0;
}

qmxRenderList* qmxRenderListNested(qmxRenderList* l, float priority) {
  qmxContext* c = l->context;
  // The queue for nested lists is made on first use and sits under key 3, after the last layer.
  if (!l->depthQueue) {
    l->depthQueue = qmxContextNewQueue(c, 1, 1, 0);
    if (!l->depthQueue || !qmxQueueAppendSubQueue(l->mainQueue, 3, l->depthQueue)) return nullptr;
  }
  qmxDrawQueue* saved = c->rootQueue;
  // A new render list attaches itself to the context's root queue, so that is exchanged for the
  // call and restored even when the call fails.
  c->rootQueue = l->depthQueue;
  qmxRenderList* nested = qmxContextNewRenderList(c, priority);
  c->rootQueue = saved;
  return nested;
}

qmxWord* qmxContextBeginDepthItem(qmxRenderList* l, float depth) {
  // Depth items land in the queue of the state that is current now; a later change of state does
  // not move them.
  return qmxQueueBeginSlotReset(l->currentQueue, qmxSortKey(depth), 0);
}
void qmxContextEndDepthItem(qmxRenderList* l, qmxWord* end) { qmxQueueEnd(l->currentQueue, end); }
qmxWord* qmxContextBeginLayerFirst(qmxRenderList* l) { return qmxQueueBeginSlotReset(l->mainQueue, 0, 0); }
void qmxContextEndLayerFirst(qmxRenderList* l, qmxWord* end) { qmxQueueEnd(l->mainQueue, end); }
qmxWord* qmxContextBeginLayerLast(qmxRenderList* l) { return qmxQueueBeginSlotReset(l->mainQueue, 2, 0); }
void qmxContextEndLayerLast(qmxRenderList* l, qmxWord* end) { qmxQueueEnd(l->mainQueue, end); }
qmxWord* qmxContextBeginDepthItemAligned(qmxRenderList* l, float depth) {
  return beginAligned(l->currentQueue, qmxSortKey(depth));
}
void qmxContextEndDepthItemAligned(qmxRenderList* l, qmxWord* end) { endAligned(l->currentQueue, end); }
qmxWord* qmxContextBeginLayerFirstAligned(qmxRenderList* l) { return beginAligned(l->mainQueue, 0); }
void qmxContextEndLayerFirstAligned(qmxRenderList* l, qmxWord* end) { endAligned(l->mainQueue, end); }
qmxWord* qmxContextBeginLayerLastAligned(qmxRenderList* l) { return beginAligned(l->mainQueue, 2); }
void qmxContextEndLayerLastAligned(qmxRenderList* l, qmxWord* end) { endAligned(l->mainQueue, end); }

bool qmxRenderListAddCacheReset(qmxRenderList* l, float priority) {
  // The missing state is what marks the node as a cache reset when the states are processed.
  return newItem(&l->stateNodes, qmxSortKey(priority), kQmxItemPlain) != nullptr;
}
