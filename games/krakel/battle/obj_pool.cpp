// The fixed object pool of the battle.
#include "games/krakel/battle/obj_pool.h"

#include <cstring>
#include <new>

#include "engine/system/vxheap.h"

namespace {

// Carves one heap block into a pool header and equal-sized elements, and keeps each element on one
// of two doubly linked lists, free or in use. Both lists run through the same two link fields,
// since an element is on one list at a time. Alloc moves the head of the free list to the in-use
// list and Release puts an element back at the front, so the one released last is handed out
// first.
ObjHead* Head(const void* element) { return static_cast<ObjHead*>(const_cast<void*>(element)); }

}  // namespace

ObjPoolOps ObjPoolHeadOps(void (*init)(void* element)) {
  return {
      init,
      [](const void* e) -> int { return Head(e)->flags & 1u; },
      [](const void* e) { return Head(e)->prev; },
      [](const void* e) { return Head(e)->next; },
      [](void* e, int used) { Head(e)->flags = (Head(e)->flags & ~1u) | (used ? 1u : 0u); },
      [](void* e, void* other) { Head(e)->prev = other; },
      [](void* e, void* other) { Head(e)->next = other; },
  };
}

ObjPool* ObjPoolCreate(int count, int size, const ObjPoolOps& ops) {
  // Count and size are stored in 16 bits; the limit also keeps n * size within int, at most 32767
  // * 32767 = 1073676289.
  if (count <= 0 || count > INT16_MAX || size <= 0 || size > INT16_MAX) return nullptr;
  const std::size_t bytes = sizeof(ObjPool) + std::size_t(count) * std::size_t(size);
  void* block = vlibAlloc(bytes);
  if (!block) return nullptr;
  std::memset(block, 0, bytes);
  auto* pool = new (block) ObjPool{};
  pool->base = static_cast<std::uint8_t*>(block) + sizeof(ObjPool);
  pool->count = static_cast<std::int16_t>(count);
  pool->size = static_cast<std::int16_t>(size);
  pool->ops = ops;
  // Links the elements in index order, so a new pool hands out element 0 first; GetItem needs base
  // and count set by now.
  for (int n = 0; n < count; ++n) {
    void* e = pool->base + n * size;
    ops.setUsed(e, 0);
    ops.setPrev(e, n > 0 ? pool->GetItem(n - 1) : nullptr);
    ops.setNext(e, n + 1 < count ? pool->GetItem(n + 1) : nullptr);
  }
  pool->freeHead = pool->base;
  return pool;
}

void ObjPoolDelete(ObjPool* pool) { vlibFree(pool); }

void* ObjPool::Alloc(void* after) {
  void* e = freeHead;
  if (!e) return nullptr;
  ops.setUsed(e, 0);
  freeHead = ops.getNext(e);
  if (freeHead) ops.setPrev(freeHead, nullptr);
  // init runs before the flag and links are written, so it may clear the whole record.
  ops.init(e);
  ops.setUsed(e, 1);
  if (!after || !ops.isUsed(after)) after = tail;
  ops.setPrev(e, after);
  if (after) {
    void* following = ops.getNext(after);
    ops.setNext(e, following);
    ops.setNext(after, e);
    if (following) ops.setPrev(following, e);
  } else {
    ops.setNext(e, head);
    if (head) ops.setPrev(head, e);
    head = e;
  }
  // Also covers the empty list, where after and tail are both null.
  if (after == tail) tail = e;
  return e;
}

int ObjPool::Release(void* element) {
  if (!element || !ops.isUsed(element)) return 0;
  void* prev = ops.getPrev(element);
  void* next = ops.getNext(element);
  if (prev) ops.setNext(prev, next); else head = next;
  if (next) ops.setPrev(next, prev); else tail = prev;
  ops.setUsed(element, 0);
  ops.setPrev(element, nullptr);
  ops.setNext(element, freeHead);
  if (freeHead) ops.setPrev(freeHead, element);
  freeHead = element;
  return 1;
}

void* ObjPool::Next(const void* element) const { return element ? ops.getNext(element) : nullptr; }

void* ObjPool::GetItem(int index) const {
  return index >= 0 && index < count ? base + index * size : nullptr;
}

int ObjPool::IndexOf(const void* element) const {
  const auto* p = static_cast<const std::uint8_t*>(element);
  // An address inside an element counts as that element: with size 40, offset 95 answers 2.
  if (p < base || p >= base + count * size) return -1;
  return static_cast<int>((p - base) / size);
}

int ObjPool::ForEach(int (*fn)(void* element)) {
  void* e = head;
  while (e) {
    // Read before the call, because releasing e turns its next link into a free-list link.
    void* next = ops.getNext(e);
    const int answer = fn(e);
    if (answer) return answer;
    // The walk goes on from the element's own link while it stays in use, so an element appended
    // during the call is visited too.
    e = ops.isUsed(e) ? ops.getNext(e) : next;
  }
  return 0;
}
