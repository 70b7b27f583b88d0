// A fixed pool of battle records with a free list and an in-use list in allocation order. The
// pool reaches an element's links and in-use flag only through its owner's callbacks, so one pool
// serves every element type; nothing is allocated or freed on the heap once it exists.
#pragma once

#include <cstdint>

struct ObjPoolOps {
  void (*init)(void* element);  // called when the element is taken from the free list
  int (*isUsed)(const void* element);
  void* (*getPrev)(const void* element);
  void* (*getNext)(const void* element);
  void (*setUsed)(void* element, int used);
  void (*setPrev)(void* element, void* other);
  void (*setNext)(void* element, void* other);
};

// The head every pooled record starts with: the two links, then a flag word whose bit 0 is the
// in-use flag (owners may keep state of their own in the other bits).
struct ObjHead {
  void* prev;
  void* next;
  std::uint32_t flags;
};

// The callbacks for a record that starts with an ObjHead; they change bit 0 of the flags only.
ObjPoolOps ObjPoolHeadOps(void (*init)(void* element));

struct ObjPool {
  std::uint8_t* base;  // the first element
  std::int16_t count;  // capacity, elements
  std::int16_t size;   // bytes per element
  void* head;          // oldest element in use
  void* tail;          // newest element in use
  void* freeHead;      // next element handed out; null when full
  ObjPoolOps ops;

  // Takes the head of the free list and links it after `after` when that is in use, else at the
  // tail; null when the pool is full.
  void* Alloc(void* after);
  // 1 when the element went back to the front of the free list; 0 for null or an unused element.
  int Release(void* element);
  void* First() const { return head; }
  void* Next(const void* element) const;
  // Element `index` of the array; null outside 0..count-1.
  void* GetItem(int index) const;
  // The element's array index; -1 for an address outside the array.
  int IndexOf(const void* element) const;
  // Calls fn with each element in use, oldest first, until it answers non-zero (then returns that
  // answer). fn may release the element it is given, but no other.
  int ForEach(int (*fn)(void* element));
};

// One zero-filled allocation of header and elements; null when it fails.
ObjPool* ObjPoolCreate(int count, int size, const ObjPoolOps& ops);
void ObjPoolDelete(ObjPool* pool);
