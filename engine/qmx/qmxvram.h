// A compacting cache over one area of video memory: a sequence of used and free blocks that tile
// the area exactly. Each batch of draw states asks it for the textures (or colour tables) the batch
// needs; it keeps them resident, evicts the least recently used ones when space is short and lays
// the blocks out again before the batch is flushed, reporting the blocks that are new and the blocks
// that moved (in an order that makes copying in place safe). Sizes and offsets are in the owner's
// unit.
#pragma once

#include <cstdint>

struct qmxVramBlock;

// Head of every texture and colour-table record.
struct qmxVramClient {
  std::uint32_t vramOffset;  // the client's own; the cache does not write it
  std::uint32_t size;
  qmxVramBlock* block;
  std::uint32_t stamp;
};

enum : std::uint32_t {
  kQmxVramFree = 0x1,
  kQmxVramAttached = 0x10,
  kQmxVramLocked = 0x100,
  kQmxVramMarked = 0x1000,
  kQmxVramNew = 0x10000,
  kQmxVramMoved = 0x100000,
  kQmxVramHead = 0x1000000,
};

// Lists: 0 address order, 1 recency (front most recent), 2 locked, 3 marked, 4 new, 5 moved.
constexpr int kQmxVramLists = 6;

struct qmxVramBlock {
  qmxVramBlock* prev[kQmxVramLists];
  qmxVramBlock* next[kQmxVramLists];
  std::uint32_t flags;
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t previousOffset;
  qmxVramClient* client;
};

struct qmxVramCache {
  std::uint32_t base;
  std::uint32_t capacity;
  std::uint32_t locked;
  std::uint32_t frame;
  qmxVramBlock* pool;
  int poolCount;
  qmxVramBlock head;
  qmxVramBlock** stack;
  int top;
  std::uint32_t statRequested;
  std::uint32_t statPlaced;
  std::uint32_t statMoved;
};

constexpr int kQmxVramNoFit = 15;

void qmxVramInit(qmxVramCache* cache, qmxVramBlock* blocks, int count, qmxVramBlock** stack);
void qmxVramSetBase(qmxVramCache* cache, std::uint32_t base);
void qmxVramSetCapacity(qmxVramCache* cache, std::uint32_t units);
void qmxVramReset(qmxVramCache* cache);
int qmxVramPrepare(qmxVramCache* cache, qmxVramClient* const* clients, int n);
qmxVramBlock* qmxVramAllocate(qmxVramCache* cache, qmxVramClient* client);
void qmxVramLayout(qmxVramCache* cache);
void qmxVramEndFrame(qmxVramCache* cache);
void qmxVramClearStats(qmxVramCache* cache);
void qmxVramUnlinkAll(qmxVramCache* cache);
void qmxVramDetach(qmxVramBlock* block);
void qmxVramClientDetach(qmxVramClient* client);
void qmxVramClientInit(qmxVramClient* client);
int qmxVramMarkedRunFits(qmxVramCache* cache, qmxVramBlock* block, std::uint32_t a);
void qmxVramBestMarkedWindow(qmxVramCache* cache, qmxVramBlock* block, std::uint32_t a, qmxVramBlock** first,
                             qmxVramBlock** end);
std::uint32_t qmxNextPow2(std::uint32_t n);

// List walking for the owner and tests: the first block of list `list` (the head when empty) and
// the one after `block`.
inline qmxVramBlock* qmxVramFirst(qmxVramCache* cache, int list) { return cache->head.next[list]; }
inline bool qmxVramIsEnd(const qmxVramCache* cache, const qmxVramBlock* block) { return block == &cache->head; }
