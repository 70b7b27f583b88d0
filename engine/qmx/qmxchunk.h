// The package model file's chunk node and the typed views over it. A handle is the address of a
// 16-byte node in a fixed-up (pointer form) file; the views add no data. Child slots are reached
// by position: a slot that the node does not have reads as an empty node (no payload, no items),
// so a short child array is never read past its end.
#pragma once

#include <cstdint>
#include <cstring>

struct qmxChunk {
  uint32_t payload;   // offset or pointer of the payload record, 0 = none
  uint32_t header;    // bits 0-23 child count, 24-30 type code, 31 payload without pointers
  uint32_t children;  // offset or pointer of the child array, 0 = none
  uint32_t name;      // offset or pointer of the NUL-terminated name, 0 = none

  uint32_t Count() const { return header & 0xFFFFFF; }
  uint32_t Type() const { return header >> 24 & 0x7F; }
  template <class T = uint8_t>
  T* Payload() const { return reinterpret_cast<T*>(static_cast<uintptr_t>(payload)); }
  const char* Name() const { return reinterpret_cast<const char*>(static_cast<uintptr_t>(name)); }
  const qmxChunk* Items() const {
    return reinterpret_cast<const qmxChunk*>(static_cast<uintptr_t>(children));
  }
  // Child slot k, or the empty node when the node has fewer children.
  const qmxChunk* Slot(uint32_t k) const;

  // Slot operations by kind.
  const qmxChunk* SingleChunk(uint32_t k) const { return Slot(k); }
  bool HasSingle(uint32_t k) const { return Slot(k)->payload != 0; }
  uint32_t ListCount(uint32_t k) const { return Slot(k)->Count(); }
  const qmxChunk* ListItem(uint32_t k, uint32_t i) const { return Slot(k)->Items() + i; }
  const qmxChunk* ListBegin(uint32_t k) const { return Slot(k)->Items(); }
  const qmxChunk* ListEnd(uint32_t k) const { return Slot(k)->Items() + Slot(k)->Count(); }
  int FindInList(uint32_t k, const char* name) const;
  // The item FindInList names; defined only when the name is present (test HasNamed first).
  const qmxChunk* FindInListChunk(uint32_t k, const char* name) const {
    return ListItem(k, static_cast<uint32_t>(FindInList(k, name)));
  }
  const char* ListName(uint32_t k, uint32_t i) const { return ListItem(k, i)->Name(); }
  bool HasNamed(uint32_t k, const char* name) const { return FindInList(k, name) != -1; }
};
static_assert(sizeof(qmxChunk) == 16);

// Binary search of a sorted list node's items by name: the item index, or -1.
int qmxChunkFindChild(const qmxChunk* list, const char* name);
// Linear search of a table of name pointers: the first equal entry, or -1.
int qmxFindName(const uint32_t* table, int count, const char* name);

// Named views of the slots the runtime uses, spelled out per slot kind: a single slot S gives
// SChunk and HasS; a list slot gives SCount, S (i), SBegin and SEnd; a sorted list adds FindS,
// SName (i), FindSChunk and HasSNamed.
#define QMX_SINGLE_SLOT(S, k)                                   \
  const qmxChunk* S##Chunk() const { return SingleChunk(k); } \
  bool Has##S() const { return HasSingle(k); }
#define QMX_LIST_SLOT(S, k)                                         \
  uint32_t S##Count() const { return ListCount(k); }              \
  const qmxChunk* S(uint32_t i) const { return ListItem(k, i); }  \
  const qmxChunk* S##Begin() const { return ListBegin(k); }       \
  const qmxChunk* S##End() const { return ListEnd(k); }
#define QMX_SORTED_SLOT(S, k)                                                           \
  QMX_LIST_SLOT(S, k)                                                                   \
  int Find##S(const char* name) const { return FindInList(k, name); }                   \
  const char* S##Name(uint32_t i) const { return ListName(k, i); }                      \
  const qmxChunk* Find##S##Chunk(const char* name) const { return FindInListChunk(k, name); } \
  bool Has##S##Named(const char* name) const { return HasNamed(k, name); }

struct qmxChunkMaterial : qmxChunk {
  QMX_LIST_SLOT(Layers, 0)
};
struct qmxChunkLayer : qmxChunk {
  QMX_SINGLE_SLOT(ColourNode, 0)
  QMX_SINGLE_SLOT(TexTransform, 1)
  QMX_LIST_SLOT(TexMapping, 3)
};
struct qmxChunkValueSet : qmxChunk {
  QMX_SINGLE_SLOT(Value0, 0)
  QMX_SINGLE_SLOT(Value1, 1)
  QMX_SINGLE_SLOT(Value2, 2)
};
struct qmxChunkNode : qmxChunk {
  QMX_SINGLE_SLOT(Override, 0)
  QMX_SORTED_SLOT(Instances, 1)
};
struct qmxChunkMesh : qmxChunk {
  QMX_SINGLE_SLOT(Part0, 0)
  QMX_SINGLE_SLOT(Part1, 1)
};
struct qmxChunkMeshInstance : qmxChunk {
  QMX_LIST_SLOT(Weights, 0)
};
struct qmxChunkPrimGroup : qmxChunk {
  QMX_LIST_SLOT(DrawListSets, 1)
  QMX_SINGLE_SLOT(Bounds, 2)
};
struct qmxChunkDrawListSet : qmxChunk {
  QMX_LIST_SLOT(DrawLists, 0)
};
struct qmxChunkDrawList : qmxChunk {
  QMX_LIST_SLOT(Primitives, 0)
};
struct qmxChunkModel : qmxChunk {
  QMX_SORTED_SLOT(Materials, 0)
  QMX_SORTED_SLOT(Meshes, 2)
  QMX_LIST_SLOT(Nodes, 3)
  QMX_SINGLE_SLOT(DisplayListArea, 7)
};
#undef QMX_SINGLE_SLOT
#undef QMX_LIST_SLOT
#undef QMX_SORTED_SLOT

template <class View>
const View* qmxView(const qmxChunk* c) {
  return static_cast<const View*>(c);
}
