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
  const char* ListName(uint32_t k, uint32_t i) const { return ListItem(k, i)->Name(); }
  bool HasNamed(uint32_t k, const char* name) const { return FindInList(k, name) != -1; }
};
static_assert(sizeof(qmxChunk) == 16);

// Binary search of a sorted list node's items by name: the item index, or -1.
int qmxChunkFindChild(const qmxChunk* list, const char* name);
// Linear search of a table of name pointers: the first equal entry, or -1.
int qmxFindName(const uint32_t* table, int count, const char* name);

// Named views of the slots the runtime uses.
struct qmxChunkMaterial : qmxChunk {
  uint32_t LayersCount() const { return ListCount(0); }
  const qmxChunk* Layers(uint32_t i) const { return ListItem(0, i); }
};
struct qmxChunkLayer : qmxChunk {
  const qmxChunk* ColourNodeChunk() const { return Slot(0); }
  bool HasColourNode() const { return HasSingle(0); }
  const qmxChunk* TexTransformChunk() const { return Slot(1); }
  bool HasTexTransform() const { return HasSingle(1); }
  uint32_t TexMappingCount() const { return ListCount(3); }
  const qmxChunk* TexMapping(uint32_t i) const { return ListItem(3, i); }
};
struct qmxChunkValueSet : qmxChunk {
  const qmxChunk* Value0Chunk() const { return Slot(0); }
  const qmxChunk* Value1Chunk() const { return Slot(1); }
  const qmxChunk* Value2Chunk() const { return Slot(2); }
  bool HasValue0() const { return HasSingle(0); }
  bool HasValue1() const { return HasSingle(1); }
  bool HasValue2() const { return HasSingle(2); }
};
struct qmxChunkNode : qmxChunk {
  const qmxChunk* OverrideChunk() const { return Slot(0); }
  bool HasOverride() const { return HasSingle(0); }
  uint32_t InstancesCount() const { return ListCount(1); }
  const qmxChunk* Instances(uint32_t i) const { return ListItem(1, i); }
  int FindInstances(const char* name) const { return FindInList(1, name); }
};
struct qmxChunkMesh : qmxChunk {
  const qmxChunk* Part0Chunk() const { return Slot(0); }
  const qmxChunk* Part1Chunk() const { return Slot(1); }
  bool HasPart0() const { return HasSingle(0); }
  bool HasPart1() const { return HasSingle(1); }
};
struct qmxChunkMeshInstance : qmxChunk {
  uint32_t WeightsCount() const { return ListCount(0); }
  const qmxChunk* Weights(uint32_t i) const { return ListItem(0, i); }
};
struct qmxChunkPrimGroup : qmxChunk {
  uint32_t DrawListSetsCount() const { return ListCount(1); }
  const qmxChunk* DrawListSets(uint32_t i) const { return ListItem(1, i); }
  const qmxChunk* BoundsChunk() const { return Slot(2); }
  bool HasBounds() const { return HasSingle(2); }
};
struct qmxChunkDrawListSet : qmxChunk {
  uint32_t DrawListsCount() const { return ListCount(0); }
  const qmxChunk* DrawLists(uint32_t i) const { return ListItem(0, i); }
};
struct qmxChunkDrawList : qmxChunk {
  uint32_t PrimitivesCount() const { return ListCount(0); }
  const qmxChunk* Primitives(uint32_t i) const { return ListItem(0, i); }
};
struct qmxChunkModel : qmxChunk {
  uint32_t MaterialsCount() const { return ListCount(0); }
  const qmxChunk* Materials(uint32_t i) const { return ListItem(0, i); }
  int FindMaterials(const char* name) const { return FindInList(0, name); }
  uint32_t MeshesCount() const { return ListCount(2); }
  const qmxChunk* Meshes(uint32_t i) const { return ListItem(2, i); }
  int FindMeshes(const char* name) const { return FindInList(2, name); }
  uint32_t NodesCount() const { return ListCount(3); }
  const qmxChunk* Nodes(uint32_t i) const { return ListItem(3, i); }
  const qmxChunk* DisplayListAreaChunk() const { return Slot(7); }
  bool HasDisplayListArea() const { return HasSingle(7); }
};

template <class View>
const View* qmxView(const qmxChunk* c) {
  return static_cast<const View*>(c);
}
