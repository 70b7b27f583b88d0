/*
 * Keeps clients resident in a fixed area as a sequence of blocks whose sizes add up to the
 * capacity. The lists are circular and run through one head block, so a block can be in several at
 * once, while spare blocks wait on a stack. After init and a capacity, the order of calls is
 * qmxVramPrepare, which locks resident blocks and allocates the rest, qmxVramLayout, then
 * qmxVramEndFrame, which drops the locks. Allocation changes only sizes and order; offsets are
 * stale until the layout derives them from both.
 */
#include "engine/qmx/qmxvram.h"

namespace {

constexpr int kAddress = 0, kRecency = 1, kLockedList = 2, kMarkedList = 3, kNewList = 4, kMovedList = 5;

void SelfLink(qmxVramBlock* b) {
  for (int l = 0; l < kQmxVramLists; ++l) b->prev[l] = b->next[l] = b;
}

bool Linked(const qmxVramBlock* b, int l) { return b->next[l] != b; }

// Leaves b self-linked, so unlinking a block that is in no list changes nothing and Push can run
// this over all lists.
void Unlink(qmxVramBlock* b, int l) {
  b->prev[l]->next[l] = b->next[l];
  b->next[l]->prev[l] = b->prev[l];
  b->prev[l] = b->next[l] = b;
}

void InsertAfter(qmxVramBlock* b, int l, qmxVramBlock* after) {
  b->prev[l] = after;
  b->next[l] = after->next[l];
  after->next[l]->prev[l] = b;
  after->next[l] = b;
}

void PushBack(qmxVramCache* c, qmxVramBlock* b, int l) { InsertAfter(b, l, c->head.prev[l]); }
void PushFront(qmxVramCache* c, qmxVramBlock* b, int l) { InsertAfter(b, l, &c->head); }

void MoveFront(qmxVramCache* c, qmxVramBlock* b, int l) {
  Unlink(b, l);
  PushFront(c, b, l);
}

void InitBlock(qmxVramBlock* b) {
  SelfLink(b);
  b->flags = kQmxVramFree;
  b->offset = b->size = b->previousOffset = 0;
  b->client = nullptr;
}

// Takes a block from the free stack into the address list after `after` and the recency list's
// back; null when the pool is exhausted.
qmxVramBlock* Pop(qmxVramCache* c, std::uint32_t size, qmxVramBlock* after) {
  if (c->top <= 0) return nullptr;
  qmxVramBlock* b = c->stack[--c->top];
  InitBlock(b);
  b->size = size;
  InsertAfter(b, kAddress, after);
  PushBack(c, b, kRecency);
  return b;
}

// The block's size is not handed on: the caller adds it to another block or to a sum first, or the
// area would no longer be fully covered. The lock total is corrected before the flags that decide
// it are wiped.
void Push(qmxVramCache* c, qmxVramBlock* b) {
  qmxVramDetach(b);
  if (b->flags & kQmxVramLocked) c->locked -= b->size;
  for (int l = 0; l < kQmxVramLists; ++l) Unlink(b, l);
  b->flags = kQmxVramFree;
  c->stack[c->top++] = b;
}

void Attach(qmxVramBlock* b, qmxVramClient* client) {
  b->client = client;
  b->flags = (b->flags & ~kQmxVramFree) | kQmxVramAttached;
  client->block = b;
}

// The block must not be locked yet, or it would be linked twice and counted twice in c->locked.
void Lock(qmxVramCache* c, qmxVramBlock* b) {
  b->flags |= kQmxVramLocked;
  PushBack(c, b, kLockedList);
  c->locked += b->size;
}

void ClearList(qmxVramCache* c, int l, std::uint32_t flag) {
  while (Linked(&c->head, l)) {
    qmxVramBlock* b = c->head.next[l];
    if (l == kLockedList && (b->flags & kQmxVramLocked)) c->locked -= b->size;
    b->flags &= ~flag;
    Unlink(b, l);
  }
}

void Mark(qmxVramCache* c, qmxVramBlock* b, std::uint32_t* sum) {
  b->flags |= kQmxVramMarked;
  PushBack(c, b, kMarkedList);
  *sum += b->size;
}

bool Unlocked(const qmxVramBlock* b) { return !(b->flags & kQmxVramLocked); }
bool FreeUnlocked(const qmxVramBlock* b) { return (b->flags & kQmxVramFree) && Unlocked(b); }

// First fit in address order, starting at the least recently used block and wrapping once.
qmxVramBlock* FirstFit(qmxVramCache* c, std::uint32_t a) {
  qmxVramBlock* start = c->head.prev[kRecency];
  if (start == &c->head) return nullptr;
  qmxVramBlock* first = nullptr;
  std::uint32_t sum = 0;
  qmxVramBlock* cur = start;
  do {
    if (!Unlocked(cur)) {
      first = nullptr;
      sum = 0;
    } else {
      if (!first) first = cur;
      sum += cur->size;
      // Used but unlocked blocks count as well, so a hit here can evict. With a = 70 and
      // neighbours of 30, 20 and 40 the run reaches 90, all three merge into the first, and
      // qmxVramAllocate splits off the surplus 20.
      if (sum >= a) {
        for (qmxVramBlock* b = first; b != cur;) {
          qmxVramBlock* next = b->next[kAddress];
          if (b != first) {
            first->size += b->size;
            Push(c, b);
          }
          b = next;
        }
        if (cur != first) {
          first->size += cur->size;
          Push(c, cur);
        }
        qmxVramDetach(first);
        Unlink(first, kRecency);
        PushBack(c, first, kRecency);
        return first;
      }
    }
    cur = cur->next[kAddress];
    // The last and the first block are not neighbours in memory, so a run must not continue across
    // the wrap.
    if (cur == &c->head) {
      cur = c->head.next[kAddress];
      first = nullptr;
      sum = 0;
    }
  } while (cur != start);
  return nullptr;
}

// Eviction by recency: free blocks first, then used ones, from the least recently used end.
qmxVramBlock* EvictByRecency(qmxVramCache* c, std::uint32_t a) {
  ClearList(c, kMarkedList, kQmxVramMarked);
  std::uint32_t sum = 0;
  for (qmxVramBlock* b = c->head.prev[kRecency]; b != &c->head && sum < a; b = b->prev[kRecency])
    if (FreeUnlocked(b)) Mark(c, b, &sum);
  // Victims need not be adjacent: with a = 64, a free 16 and then used blocks of 32 and 32 give a
  // sum of 80.
  for (qmxVramBlock* b = c->head.prev[kRecency]; b != &c->head && sum < a; b = b->prev[kRecency])
    if ((b->flags & kQmxVramAttached) && Unlocked(b) && !(b->flags & kQmxVramMarked)) Mark(c, b, &sum);
  if (sum < a) {
    ClearList(c, kMarkedList, kQmxVramMarked);
    return nullptr;
  }
  while (Linked(&c->head, kMarkedList)) Push(c, c->head.next[kMarkedList]);
  // One block of the whole sum replaces the victims at the front of the address list; the next
  // layout shifts the survivors to match.
  return Pop(c, sum, &c->head);
}

void Coalesce(qmxVramCache* c, qmxVramBlock* chosen) {
  for (qmxVramBlock* n = chosen->next[kAddress]; n != &c->head && FreeUnlocked(n); n = chosen->next[kAddress]) {
    chosen->size += n->size;
    Push(c, n);
  }
  for (qmxVramBlock* p = chosen->prev[kAddress]; p != &c->head && FreeUnlocked(p); p = chosen->prev[kAddress]) {
    chosen->size += p->size;
    Push(c, p);
  }
}

}  // namespace

void qmxVramInit(qmxVramCache* c, qmxVramBlock* blocks, int count, qmxVramBlock** stack) {
  c->base = c->capacity = c->locked = c->frame = 0;
  c->statRequested = c->statPlaced = c->statMoved = 0;
  // The head must be self-linked and the stack filled before the final reset, which walks the
  // lists and pops a block.
  SelfLink(&c->head);
  c->head.flags = kQmxVramHead;
  c->head.offset = c->head.size = c->head.previousOffset = 0;
  c->head.client = nullptr;
  c->pool = blocks;
  c->poolCount = count;
  c->stack = stack;
  for (int i = 0; i < count; ++i) {
    InitBlock(&blocks[i]);
    stack[i] = &blocks[i];
  }
  c->top = count;
  qmxVramReset(c);
}

void qmxVramSetBase(qmxVramCache* c, std::uint32_t base) {
  c->base = base;
  qmxVramReset(c);
}

void qmxVramSetCapacity(qmxVramCache* c, std::uint32_t units) {
  c->capacity = units;
  qmxVramReset(c);
}

// Detaches the clients of all listed blocks and leaves one free block spanning the capacity, so a
// new base or capacity empties the cache.
void qmxVramReset(qmxVramCache* c) {
  ClearList(c, kLockedList, kQmxVramLocked);
  while (Linked(&c->head, kAddress)) Push(c, c->head.next[kAddress]);
  c->locked = 0;
  Pop(c, c->capacity, &c->head);
}

int qmxVramPrepare(qmxVramCache* c, qmxVramClient* const* clients, int n) {
  std::uint32_t f = ++c->frame;
  // Locked blocks are already in c->locked, and the stamp stops a repeated client from counting
  // twice. With capacity 100, 40 locked, and clients A (30), A again and B (30), need is exactly
  // 100 and fits.
  std::uint64_t need = c->locked;
  for (int i = 0; i < n; ++i) {
    qmxVramClient* client = clients[i];
    if ((client->block && !Unlocked(client->block)) || client->stamp == f) continue;
    client->stamp = f;
    need += client->size;
  }
  if (need > c->capacity) return kQmxVramNoFit;
  ClearList(c, kMarkedList, kQmxVramMarked);
  // Resident blocks are all locked before anything is allocated, so making room for one client
  // cannot evict another of the same batch.
  for (int i = 0; i < n; ++i) {
    qmxVramClient* client = clients[i];
    c->statRequested += client->size;
    if (client->block && Unlocked(client->block)) {
      Lock(c, client->block);
      MoveFront(c, client->block, kRecency);
    }
  }
  for (int i = 0; i < n; ++i) {
    qmxVramClient* client = clients[i];
    if (client->block) continue;
    qmxVramBlock* b = qmxVramAllocate(c, client);
    if (!b) return kQmxVramNoFit;  // only when the block pool ran out
    Lock(c, b);
    MoveFront(c, b, kRecency);
  }
  return 0;
}

qmxVramBlock* qmxVramAllocate(qmxVramCache* c, qmxVramClient* client) {
  std::uint32_t a = client->size;
  qmxVramBlock* chosen = FirstFit(c, a);
  if (!chosen) chosen = EvictByRecency(c, a);
  if (!chosen) return nullptr;
  Coalesce(c, chosen);
  if (chosen->size < a) return nullptr;
  // If no spare block is left for the remainder, chosen keeps the surplus, so the sizes still add
  // up to the capacity.
  if (chosen->size > a && Pop(c, chosen->size - a, chosen)) chosen->size = a;
  Attach(chosen, client);
  chosen->flags |= kQmxVramNew;
  if (!Linked(chosen, kNewList)) PushBack(c, chosen, kNewList);
  return chosen;
}

void qmxVramLayout(qmxVramCache* c) {
  std::uint32_t running = c->base;
  for (qmxVramBlock* b = c->head.next[kAddress]; b != &c->head; b = b->next[kAddress]) {
    b->previousOffset = b->offset;
    b->offset = running;
    if (b->flags & kQmxVramNew) {
      c->statPlaced += b->size;
    } else if (!(b->flags & kQmxVramFree) && b->offset != b->previousOffset) {
      c->statMoved += b->size;
      b->flags |= kQmxVramMoved;
      Unlink(b, kMovedList);
      // Upward movers come first, highest address first, then downward movers, lowest first. If
      // blocks of 32 at offsets 0 and 32 both move up by 16, the second is listed first; copying
      // the first one earlier would overwrite the second's data from 32 on.
      if (b->offset < b->previousOffset) PushBack(c, b, kMovedList);
      else PushFront(c, b, kMovedList);
    }
    running += b->size;
  }
}

void qmxVramEndFrame(qmxVramCache* c) {
  ClearList(c, kNewList, kQmxVramNew);
  ClearList(c, kMovedList, kQmxVramMoved);
  ClearList(c, kLockedList, kQmxVramLocked);
}

void qmxVramClearStats(qmxVramCache* c) { c->statRequested = c->statPlaced = c->statMoved = 0; }

void qmxVramUnlinkAll(qmxVramCache* c) {
  for (int i = 0; i < c->poolCount; ++i) SelfLink(&c->pool[i]);
  SelfLink(&c->head);
}

// The block keeps its place, its size and any lock, so a locked one cannot be reused until the
// lock is cleared.
void qmxVramDetach(qmxVramBlock* b) {
  if (!b->client) return;
  b->client->block = nullptr;
  b->client = nullptr;
  b->flags = (b->flags | kQmxVramFree) & ~kQmxVramAttached;
}

void qmxVramClientDetach(qmxVramClient* client) {
  if (client->block) qmxVramDetach(client->block);
}

// Clears the block pointer without telling the block, so the client must not hold one at this
// point.
void qmxVramClientInit(qmxVramClient* client) { *client = qmxVramClient{}; }

namespace {
bool Marked(const qmxVramCache* c, const qmxVramBlock* b) {
  return b != &c->head && (b->flags & kQmxVramMarked);
}
}  // namespace

int qmxVramMarkedRunFits(qmxVramCache* c, qmxVramBlock* block, std::uint32_t a) {
  std::uint64_t sum = 0;
  for (qmxVramBlock* b = block; Marked(c, b); b = b->next[kAddress]) sum += b->size;
  for (qmxVramBlock* b = block->prev[kAddress]; Marked(c, b); b = b->prev[kAddress]) sum += b->size;
  return sum >= a ? 1 : 0;
}

void qmxVramBestMarkedWindow(qmxVramCache* c, qmxVramBlock* block, std::uint32_t a, qmxVramBlock** first,
                             qmxVramBlock** end) {
  *first = *end = nullptr;
  qmxVramBlock* start = block;
  while (Marked(c, start->prev[kAddress])) start = start->prev[kAddress];
  std::uint64_t best = ~std::uint64_t{0};
  for (qmxVramBlock* s = start; Marked(c, s); s = s->next[kAddress]) {
    std::uint64_t sum = 0, used = 0;
    qmxVramBlock* e = s;
    while (Marked(c, e) && sum < a) {
      sum += e->size;
      if (!(e->flags & kQmxVramFree)) used += e->size;
      e = e->next[kAddress];
    }
    if (sum < a) break;
    // The window with the least used space wins, the earlier one on a tie. With a = 50 and a run
    // of free 20, used 40, free 30 and free 20, the windows hold 40, 40 and 0 used units, so the
    // last two blocks are chosen.
    if (used < best) {
      best = used;
      *first = s;
      *end = e;  // one past the window's last block
    }
  }
}

// 5 gives 8, 8 stays 8 and 0 gives 2. Inputs above 0x80000000 return 0x80000000; without that stop
// the shift would make p zero and the loop would not end.
std::uint32_t qmxNextPow2(std::uint32_t n) {
  if (n == 0) return 2;
  std::uint32_t p = 1;
  while (p < n && p < 0x80000000u) p <<= 1;
  return p;
}
