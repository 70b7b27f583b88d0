#include "engine/qmx/qmxmodel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/qmx/qmxview.h"

namespace {

// ---- Per-type payload relocation ------------------------------------------------------------------

// A table field: the field points to `count` 32-bit pointer fields, the count read at countAt
// with countSize bytes.
struct TableField {
  uint8_t field, countAt, countSize;
};
struct Relocation {
  uint8_t fields[6];  // plain pointer fields, 0xFF ends
  TableField tables[2];
  uint8_t tableCount;
};
constexpr uint8_t E = 0xFF;

// Relocation of the payload of each type code that has internal pointers.
Relocation relocationOf(uint32_t code) {
  switch (code) {
    case 8: case 29: return {{0, E}, {{4, 8, 4}}, 1};
    case 13: case 30: case 49: case 51: case 71: case 73: case 76: case 83: case 84: case 85:
    case 86: case 89:
      return {{0, E}, {}, 0};
    case 14: return {{4, E}, {}, 0};
    case 38: return {{20, 24, E}, {}, 0};
    case 45: return {{E}, {{0, 4, 2}}, 1};
    case 52: return {{32, 36, 40, E}, {}, 0};
    case 56: return {{E}, {{0, 8, 4}, {4, 8, 4}}, 2};
    case 70: return {{0, 4, E}, {{8, 16, 2}}, 1};
    case 77: return {{0, 8, E}, {{4, 14, 1}}, 1};
    case 80: return {{8, 16, 24, E}, {}, 0};
    case 82: return {{16, 20, 28, E}, {{24, 44, 2}, {32, 46, 2}}, 2};
    case 88: return {{8, 12, 16, E}, {}, 0};
    default: return {{E}, {}, 0};
  }
}

uint32_t readCount(const uint8_t* payload, const TableField& t) {
  if (t.countSize == 1) return payload[t.countAt];
  if (t.countSize == 2) {
    uint16_t v;
    std::memcpy(&v, payload + t.countAt, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, payload + t.countAt, 4);
  return v;
}

// Bytes of payload the relocation of a type reads or converts.
uint32_t relocatedBytes(const Relocation& r) {
  uint32_t end = 0;
  for (int i = 0; i < 6 && r.fields[i] != E; ++i) end = std::max<uint32_t>(end, r.fields[i] + 4u);
  for (int i = 0; i < r.tableCount; ++i) {
    end = std::max<uint32_t>(end, r.tables[i].field + 4u);
    end = std::max<uint32_t>(end, uint32_t(r.tables[i].countAt) + r.tables[i].countSize);
  }
  return end;
}

bool rejected(uint32_t code) {
  switch (code) {
    case 4: case 22: case 36: case 44: case 46: case 47: case 54: case 63: case 64: case 65:
    case 72: case 78: case 81:
      return true;
    default:
      return false;
  }
}

// ---- The tree walk --------------------------------------------------------------------------------

// Walks the tree from the root in the order of the recursive passes (a node, then each child's
// subtree in order) without recursion, so a deep tree cannot exhaust the stack.
template <class Visit>
int walkTree(qmxChunk* root, uint32_t maxNodes, Visit visit) {
  std::vector<qmxChunk*> stack;
  stack.push_back(root);
  uint32_t visited = 0;
  while (!stack.empty()) {
    qmxChunk* node = stack.back();
    stack.pop_back();
    if (++visited > maxNodes) return 3;
    qmxChunk* items = nullptr;
    const int r = visit(node, &items);
    if (r) return r;
    for (uint32_t i = node->Count(); i-- > 0;) stack.push_back(items + i);
  }
  return 0;
}

// The buffer and bitmaps of its words: those a conversion changes or reads as structure or the
// runtime writes after fix-up (claimed, at most once each), those written, and those the runtime
// reads by position. A written word may not be read as anything else, whichever is checked first.
class Checker {
 public:
  Checker(uint8_t* file, uint32_t size, bool pointerForm)
      : file_(file), size_(size), pointerForm_(pointerForm), claimed_(bitmapWords(size)),
        written_(bitmapWords(size)), read_(bitmapWords(size)) {}

  // The address a field stands for: origin + value in offset form (32-bit, so an offset may
  // point backwards), the value itself otherwise.
  uint64_t resolve(uint32_t value, uint64_t origin) const {
    return pointerForm_ ? value : static_cast<uint32_t>(origin + value);
  }
  bool inside(uint64_t address, uint64_t bytes) const {
    const uint64_t base = reinterpret_cast<uintptr_t>(file_);
    return address >= base && address - base <= size_ && bytes <= size_ - (address - base) &&
           (address - base) % 4 == 0;
  }
  // Claims one word as structure; false when another record claimed it already.
  bool claim(uint64_t address) { return set(claimed_, wordOf(address)); }
  bool claimRange(uint64_t address, uint32_t words) {
    for (uint32_t i = 0; i < words; ++i)
      if (!claim(address + 4ull * i)) return false;
    return true;
  }
  // Claims one word the runtime writes; false when it is claimed already or read.
  bool claimWritten(uint64_t address) {
    const uint64_t w = wordOf(address);
    return !test(read_, w) && set(claimed_, w) && set(written_, w);
  }
  bool claimWrittenRange(uint64_t address, uint32_t words) {
    for (uint32_t i = 0; i < words; ++i)
      if (!claimWritten(address + 4ull * i)) return false;
    return true;
  }
  // Records the bytes as read by position; false when one of their words is written. The range
  // lies in the buffer.
  bool read(uint64_t address, uint64_t bytes) {
    if (bytes == 0) return true;
    const uint64_t last = wordOf(address + bytes - 1);
    for (uint64_t w = wordOf(address); w <= last; ++w) {
      if (test(written_, w)) return false;
      set(read_, w);
    }
    return true;
  }
  uint64_t nodeOrigin() const { return reinterpret_cast<uintptr_t>(file_) + 16; }

 private:
  static size_t bitmapWords(uint32_t size) { return ((uint64_t(size) + 3) / 4 + 31) / 32; }
  uint64_t wordOf(uint64_t address) const { return (address - reinterpret_cast<uintptr_t>(file_)) / 4; }
  static bool test(const std::vector<uint32_t>& bits, uint64_t w) { return bits[w / 32] >> (w % 32) & 1; }
  // Sets the bit; false when it was set already.
  static bool set(std::vector<uint32_t>& bits, uint64_t w) {
    uint32_t& m = bits[w / 32];
    const uint32_t bit = 1u << (w % 32);
    if (m & bit) return false;
    m |= bit;
    return true;
  }

  uint8_t* file_;
  uint32_t size_;
  bool pointerForm_;
  std::vector<uint32_t> claimed_, written_, read_;
};

// Checks one node of the tree and its payload; gives the child array through *items.
int checkNode(Checker& c, qmxChunk* node, qmxChunk** items) {
  const uint64_t at = reinterpret_cast<uintptr_t>(node);
  if (!c.claimRange(at, 4)) return 3;  // a node reached twice: a cycle or a shared array
  const uint32_t type = node->Type();
  if (rejected(type)) return 4;
  const uint32_t count = node->Count();
  if (node->children == 0 && count != 0) return 3;
  if (node->children != 0) {
    const uint64_t a = c.resolve(node->children, c.nodeOrigin());
    if (!c.inside(a, 16ull * count)) return 3;
    *items = reinterpret_cast<qmxChunk*>(static_cast<uintptr_t>(a));
  }
  if (node->name != 0 && !c.inside(c.resolve(node->name, c.nodeOrigin()) & ~3ull, 0)) return 3;
  if (node->payload == 0) return 0;
  const uint64_t p = c.resolve(node->payload, c.nodeOrigin());
  if (!c.inside(p, 0)) return 3;
  if (node->header & 0x80000000u) return 0;
  if (type >= 90) return 3;
  const Relocation r = relocationOf(type);
  const uint32_t bytes = relocatedBytes(r);
  if (!c.inside(p, bytes)) return 3;
  uint8_t* payload = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(p));
  for (int i = 0; i < r.tableCount; ++i) {
    const uint32_t countWord = r.tables[i].countAt & ~3u;
    // A count shared by two tables (type 56) is claimed once.
    if (i == 0 || countWord != (r.tables[0].countAt & ~3u))
      if (!c.claim(p + countWord)) return 3;
  }
  auto field = [&](uint32_t off) -> uint32_t {
    uint32_t v;
    std::memcpy(&v, payload + off, 4);
    return v;
  };
  for (int i = 0; i < 6 && r.fields[i] != E; ++i) {
    if (!c.claim(p + r.fields[i])) return 3;
    const uint32_t v = field(r.fields[i]);
    if (v != 0 && !c.inside(c.resolve(v, p) & ~3ull, 0)) return 3;
  }
  for (int i = 0; i < r.tableCount; ++i) {
    const TableField& t = r.tables[i];
    if (!c.claim(p + t.field)) return 3;
    const uint32_t v = field(t.field);
    const uint32_t n = readCount(payload, t);
    if (v == 0) continue;
    const uint64_t table = c.resolve(v, p);
    if (!c.inside(table, 4ull * n) || !c.claimRange(table, n)) return 3;
    const uint32_t* entries = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(table));
    for (uint32_t k = 0; k < n; ++k)
      if (entries[k] != 0 && !c.inside(c.resolve(entries[k], p) & ~3ull, 0)) return 3;
  }
  return 0;
}

// Converts a payload's internal pointers: sign +1 offsets to pointers, -1 back.
void convertPayload(uint32_t type, uint8_t* payload, int sign) {
  const Relocation r = relocationOf(type);
  const uint32_t p = qmxAddressOf(payload);
  auto conv = [&](uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    if (v != 0) v = sign > 0 ? v + p : v - p;
    std::memcpy(at, &v, 4);
  };
  for (int i = 0; i < 6 && r.fields[i] != E; ++i) conv(payload + r.fields[i]);
  for (int i = 0; i < r.tableCount; ++i) {
    const TableField& t = r.tables[i];
    const uint32_t n = readCount(payload, t);
    if (sign > 0) conv(payload + t.field);
    uint32_t table;
    std::memcpy(&table, payload + t.field, 4);
    if (table != 0) {
      uint8_t* entries = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(table));
      for (uint32_t k = 0; k < n; ++k) conv(entries + 4 * k);
    }
    if (sign < 0) conv(payload + t.field);
  }
}

// Both conversions assume a tree that checkNode accepted.
void relocate(qmxModelFile* file) {
  const uint32_t base = qmxAddressOf(&file->root);
  walkTree(&file->root, ~0u, [&](qmxChunk* node, qmxChunk** items) {
    if (node->name) node->name += base;
    if (node->payload) node->payload += base;
    if (node->children) node->children += base;
    if (node->payload && !(node->header & 0x80000000u)) convertPayload(node->Type(), node->Payload(), 1);
    *items = const_cast<qmxChunk*>(node->Items());
    return 0;
  });
}

void unrelocate(qmxModelFile* file) {
  const uint32_t base = qmxAddressOf(&file->root);
  walkTree(&file->root, ~0u, [&](qmxChunk* node, qmxChunk** items) {
    *items = const_cast<qmxChunk*>(node->Items());
    if (node->payload && !(node->header & 0x80000000u)) convertPayload(node->Type(), node->Payload(), -1);
    if (node->name) node->name -= base;
    if (node->payload) node->payload -= base;
    if (node->children) node->children -= base;
    return 0;
  });
}

int checkTree(Checker& c, qmxModelFile* file, uint32_t size) {
  c.claimRange(reinterpret_cast<uintptr_t>(file), 4);  // the header is no record's field
  return walkTree(&file->root, size / 16, [&](qmxChunk* node, qmxChunk** items) {
    return checkNode(c, node, items);
  });
}

int checkTree(qmxModelFile* file, uint32_t size, bool pointerForm) {
  Checker c(reinterpret_cast<uint8_t*>(file), size, pointerForm);
  return checkTree(c, file, size);
}

// ---- Checks of what the runtime reads by position (pointer form) ---------------------------------

// Every range a check accepts through has/matrices/bytes/string is one the runtime reads; with
// a Checker it is recorded there, so no word written after fix-up can change it. `fits` only
// checks a range the runtime writes.
struct Bounds {
  uintptr_t base;
  uint32_t size;
  Checker* reads = nullptr;

  bool fits(uint32_t address, uint64_t bytes, uint32_t align = 4) const {
    return address >= base && address - base <= size && bytes <= size - (address - base) &&
           address % align == 0;
  }
  bool has(uint32_t address, uint64_t bytes, uint32_t align = 4) const {
    return fits(address, bytes, align) && read(address, bytes);
  }
  // Matrices are read as 16-byte aligned records, as the vector unit loads them.
  bool matrices(uint32_t address, uint64_t count) const { return has(address, 64 * count, 16); }
  bool bytes(uint32_t address, uint64_t n) const { return has(address, n, 1); }
  bool string(uint32_t address) const {
    if (address < base || address - base >= size) return false;
    const char* s = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    const void* end = std::memchr(s, 0, size - (address - base));
    return end && read(address, static_cast<const char*>(end) - s + 1);
  }
  bool read(uint32_t address, uint64_t bytes) const { return !reads || reads->read(address, bytes); }
};

bool payloadHas(const Bounds& b, const qmxChunk* c, uint32_t bytes) {
  return c->payload != 0 && b.has(c->payload, bytes);
}

// The vertices (and indices) of a triangle list or strip that the software clipper may read lie
// in the file.
bool clippedDataOk(const Bounds& b, const qmxPrimitivePayload* p) {
  const uint32_t type = p->vertexType;
  if ((p->kind != 3 && p->kind != 4) || !qmxClipsVertexType(type)) return true;
  if (p->count == 0) return true;
  const uint32_t size = qmxVertexLayout(type).size;
  static const uint32_t kIndexSize[4] = {0, 1, 2, 4};
  const uint32_t indexSize = p->indexFlag && p->indexAddress ? kIndexSize[type >> 11 & 3] : 0;
  uint64_t vertices = p->count;
  if (indexSize) {
    if (!b.has(p->indexAddress, uint64_t(indexSize) * p->count, indexSize == 1 ? 1 : indexSize)) return false;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(p->indexAddress));
    vertices = 0;
    for (uint32_t i = 0; i < p->count; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, at + i * indexSize, indexSize);
      vertices = std::max<uint64_t>(vertices, uint64_t(v) + 1);
    }
  }
  return p->vertexFlag && b.has(p->vertexAddress, vertices * size, 1);
}

// Words the group's lists take, or -1 when a record the compiler reads is missing or short.
int64_t groupWords(const Bounds& b, const qmxChunk* group) {
  int64_t words = 0;
  const qmxChunkPrimGroup* g = qmxView<qmxChunkPrimGroup>(group);
  for (uint32_t s = 0; s < g->DrawListSetsCount(); ++s) {
    const qmxChunkDrawListSet* set = qmxView<qmxChunkDrawListSet>(g->DrawListSets(s));
    const uint32_t lists = set->DrawListsCount();
    if (lists == 0) continue;
    if (!payloadHas(b, set, 4)) return -1;
    const uint32_t table = *set->Payload<uint32_t>();
    if (!b.fits(table, 4ull * lists)) return -1;
    for (uint32_t l = 0; l < lists; ++l) {
      const qmxChunkDrawList* list = qmxView<qmxChunkDrawList>(set->DrawLists(l));
      words += 3;  // the first VTYPE and BASE, and RET
      for (uint32_t k = 0; k < list->PrimitivesCount(); ++k) {
        if (!payloadHas(b, list->Primitives(k), sizeof(qmxPrimitivePayload))) return -1;
        if (!clippedDataOk(b, list->Primitives(k)->Payload<qmxPrimitivePayload>())) return -1;
        words += 5;
      }
    }
  }
  return words;
}

template <class Each>
bool forEachGroup(const qmxModelFile* file, Each each) {
  const qmxChunkModel* root = qmxModel::Root(file);
  for (uint32_t m = 0; m < root->MeshesCount(); ++m) {
    const qmxChunkMesh* mesh = qmxView<qmxChunkMesh>(root->Meshes(m));
    for (int part = 0; part < 2; ++part) {
      const qmxChunk* geometry = mesh->Slot(part);
      if (!geometry->payload) continue;
      // Part 0 lists bone groups in slot 0, part 1 lists groups in slot 1.
      const uint32_t slot = part == 0 ? 0 : 1;
      for (uint32_t g = 0; g < geometry->ListCount(slot); ++g) {
        const qmxChunk* group = geometry->ListItem(slot, g);
        for (uint32_t k = 0; k < group->ListCount(0); ++k)
          if (!each(group->ListItem(0, k))) return false;
      }
    }
  }
  return true;
}

bool checkNames(const Bounds& b, const qmxModelFile* file, uint32_t size) {
  return walkTree(const_cast<qmxChunk*>(&file->root), size / 16, [&](qmxChunk* node, qmxChunk** items) {
           *items = const_cast<qmxChunk*>(node->Items());
           return node->name == 0 || b.string(node->name) ? 0 : 3;
         }) == 0;
}

bool checkNameTable(const Bounds& b, uint32_t table, uint32_t n) {
  if (n == 0) return true;
  if (!b.has(table, 4ull * n)) return false;
  const uint32_t* entries = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(table));
  for (uint32_t i = 0; i < n; ++i)
    if (entries[i] != 0 && !b.string(entries[i])) return false;
  return true;
}

// An animated value: its static payload, and its curve when child 0 has one.
bool animatedValue(const Bounds& b, const qmxChunk* v, bool vector) {
  if (!payloadHas(b, v, vector ? 16 : 4)) return false;
  const qmxChunk* curve = v->Slot(0);
  if (!curve->payload) return true;
  const uint32_t size = vector ? 52 : 28;
  if (!payloadHas(b, curve, size)) return false;
  const uint8_t* p = curve->Payload();
  uint16_t keys;
  uint32_t segments, times;
  std::memcpy(&keys, p + size - 4, 2);
  std::memcpy(&segments, p + (vector ? 36 : 12), 4);
  std::memcpy(&times, p + (vector ? 40 : 16), 4);
  if (keys == 0) return true;
  return b.has(times, 4ull * keys) && (keys < 2 || b.has(segments, (vector ? 32ull : 8ull) * (keys - 1)));
}

bool valuePair(const Bounds& b, const qmxChunk* node) {
  return !node->payload || (animatedValue(b, node->Slot(0), true) && animatedValue(b, node->Slot(1), true));
}

bool boundsOk(const Bounds& b, const qmxChunk* c) { return !c->payload || b.matrices(c->payload, 1); }

// The payload words of materials and layers that the runtime changes after fix-up: the value,
// the revision and the flags of a material; the bound texture index and settings of a layer.
constexpr uint32_t kMaterialWritten[] = {0, 8, 12};
constexpr uint32_t kLayerWritten[] = {28, 36, 44, 48};

// A payload of which the words at `written` are the record's own changing fields and the rest is
// read as it stands.
template <size_t N>
bool payloadHasBeside(const Bounds& b, const qmxChunk* c, uint32_t bytes, const uint32_t (&written)[N]) {
  if (c->payload == 0 || !b.fits(c->payload, bytes)) return false;
  for (uint32_t at = 0; at < bytes; at += 4)
    if (std::find(written, written + N, at) == written + N && !b.read(c->payload + at, 4)) return false;
  return true;
}

bool materialsOk(const Bounds& b, const qmxChunkModel* root) {
  for (uint32_t m = 0; m < root->MaterialsCount(); ++m) {
    const qmxChunk* material = root->Materials(m);
    if (!payloadHasBeside(b, material, 16, kMaterialWritten)) return false;
    for (uint32_t l = 0; l < material->ListCount(0); ++l) {
      const qmxChunk* layer = material->ListItem(0, l);
      if (!payloadHasBeside(b, layer, 64, kLayerWritten) || !valuePair(b, layer->Slot(0)) || !valuePair(b, layer->Slot(1))) return false;
      // The texture binding compares the layer's texture name as a string.
      const uint32_t texture = layer->Payload<uint32_t>()[6];
      if (texture != 0 && !b.string(texture)) return false;
      // The mapping reads the first item whole; texture rebinding reads byte 65 of every item.
      for (uint32_t i = 0; i < layer->ListCount(3); ++i) {
        const qmxChunk* item = layer->ListItem(3, i);
        if ((i == 0 || item->payload) && !payloadHas(b, item, 68)) return false;
      }
      // The third layer parameter is the first word of the texture transform's third value.
      const qmxChunk* third = layer->Slot(1)->Slot(2);
      if (layer->HasSingle(1) && third->payload && !b.has(third->payload, 4)) return false;
    }
  }
  return true;
}

bool primGroupOk(const Bounds& b, const qmxChunkModel* root, const qmxChunk* g) {
  if (!payloadHas(b, g, 16)) return false;
  const uint8_t* p = g->Payload();
  int16_t material;
  uint32_t map;
  std::memcpy(&material, p + 12, 2);
  std::memcpy(&map, p + 8, 4);
  if (material < 0 || uint32_t(material) >= root->MaterialsCount()) return false;
  const uint32_t layers = root->Materials(material)->ListCount(0);
  if (layers && !b.bytes(map, layers)) return false;
  for (uint32_t k = 0; k < g->ListCount(1); ++k) {
    const qmxChunk* set = g->ListItem(1, k);
    if (!boundsOk(b, set->Slot(1)) || !payloadHas(b, set, 4)) return false;
    // Every layer's list index must name a list of the block.
    for (uint32_t l = 0; l < layers; ++l) {
      const uint8_t i = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(map))[l];
      if (i != 0xFF && i >= set->ListCount(0)) return false;
    }
  }
  return boundsOk(b, g->Slot(2));
}

bool groupsOk(const Bounds& b, const qmxChunkModel* root, const qmxChunk* list) {
  for (uint32_t k = 0; k < list->Count(); ++k)
    for (uint32_t i = 0; i < list->Items()[k].ListCount(0); ++i)
      if (!primGroupOk(b, root, list->Items()[k].ListItem(0, i))) return false;
  return true;
}

// Bone count of a skinned part, or -1 when the part is damaged.
int skinOk(const Bounds& b, const qmxChunkModel* root, const qmxChunk* skin) {
  if (!payloadHas(b, skin, 16)) return -1;
  const uint8_t* p = skin->Payload();
  uint32_t bind, boxes;
  uint16_t bones;
  std::memcpy(&bind, p, 4);
  std::memcpy(&boxes, p + 4, 4);
  std::memcpy(&bones, p + 14, 2);
  if (bones && (!b.matrices(bind, bones) || !b.matrices(boxes, bones))) return -1;
  for (uint32_t k = 0; k < skin->ListCount(0); ++k) {
    const qmxChunk* group = skin->ListItem(0, k);
    if (!payloadHas(b, group, 8)) return -1;
    uint32_t list;
    std::memcpy(&list, group->Payload(), 4);
    const uint8_t count = group->Payload()[4];
    if (count == 0 || count > 8 || !b.has(list, 2ull * count, 2)) return -1;
    for (uint8_t i = 0; i < count; ++i) {
      uint16_t bone;
      std::memcpy(&bone, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(list)) + 2 * i, 2);
      if (bone >= bones) return -1;
    }
  }
  if (!groupsOk(b, root, skin->Slot(0))) return -1;
  return bones;
}

// What the model drawing reads by position: materials, meshes, instances and their indices.
bool drawRolesOk(const Bounds& b, const qmxModelFile* file) {
  const qmxChunkModel* root = qmxModel::Root(file);
  if (!materialsOk(b, root) || !boundsOk(b, root->Slot(4))) return false;
  std::vector<int> bones(root->MeshesCount(), 0);
  for (uint32_t m = 0; m < root->MeshesCount(); ++m) {
    const qmxChunkMesh* mesh = qmxView<qmxChunkMesh>(root->Meshes(m));
    if (mesh->HasPart1()) {
      const qmxChunk* part = mesh->Part1Chunk();
      if (!boundsOk(b, part->Slot(0)) || !groupsOk(b, root, part->Slot(1))) return false;
    }
    if (mesh->HasPart0() && (bones[m] = skinOk(b, root, mesh->Part0Chunk())) < 0) return false;
  }
  const uint32_t nodes = root->NodesCount();
  for (uint32_t n = 0; n < nodes; ++n) {
    const qmxChunk* node = root->Nodes(n);
    if (node->HasSingle(0) && !payloadHas(b, node->Slot(0), 40)) return false;
    for (uint32_t i = 0; i < node->ListCount(1); ++i) {
      const qmxChunk* instance = node->ListItem(1, i);
      if (!payloadHas(b, instance, 12)) return false;
      int16_t mesh;
      uint32_t remap;
      std::memcpy(&mesh, instance->Payload() + 4, 2);
      std::memcpy(&remap, instance->Payload(), 4);
      if (mesh < 0 || uint32_t(mesh) >= root->MeshesCount()) return false;
      for (uint32_t w = 0; w < instance->ListCount(0); ++w)
        if (!animatedValue(b, instance->ListItem(0, w), false)) return false;
      if (bones[mesh] == 0) continue;
      if (!b.has(remap, 2ull * bones[mesh], 2)) return false;
      for (int k = 0; k < bones[mesh]; ++k) {
        uint16_t target;
        std::memcpy(&target, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(remap)) + 2 * k, 2);
        if (target >= nodes) return false;
      }
    }
  }
  return true;
}

// The list area's record and its words lie in the buffer.
bool checkListArea(const Bounds& b, const qmxModelFile* file) {
  const qmxChunk* area = qmxModel::Root(file)->DisplayListAreaChunk();
  if (!area->payload) return true;
  if (!payloadHas(b, area, sizeof(qmxListArea))) return false;
  const qmxListArea* a = area->Payload<qmxListArea>();
  return a->count == 0 || b.fits(a->words, 4ull * a->count);
}

// The words written after fix-up (material values, revisions and flags, layer settings and
// texture indices, draw-list tables, the whole list area, which unfix clears) must lie apart from
// every word the tree's structure and conversion use, from every word the checks above accepted
// as read, and from each other.
bool writtenWordsApart(Checker& c, const qmxModelFile* file) {
  const qmxChunkModel* root = qmxModel::Root(file);
  for (uint32_t m = 0; m < root->MaterialsCount(); ++m) {
    const qmxChunk* material = root->Materials(m);
    for (uint32_t at : kMaterialWritten)
      if (!c.claimWritten(material->payload + at)) return false;
    for (uint32_t l = 0; l < material->ListCount(0); ++l)
      for (uint32_t at : kLayerWritten)
        if (!c.claimWritten(material->ListItem(0, l)->payload + at)) return false;
  }
  const bool apart = forEachGroup(file, [&](const qmxChunk* g) {
    for (uint32_t k = 0; k < g->ListCount(1); ++k) {
      const qmxChunk* set = g->ListItem(1, k);
      if (set->ListCount(0) && !c.claimWrittenRange(*set->Payload<uint32_t>(), set->ListCount(0))) return false;
    }
    return true;
  });
  const qmxChunk* area = root->DisplayListAreaChunk();
  if (!apart || !area->payload) return apart;
  const qmxListArea* a = area->Payload<qmxListArea>();
  return c.claimWrittenRange(a->words, a->count);
}

bool checkRoles(Checker& c, const qmxModelFile* file, uint32_t size) {
  const Bounds b{reinterpret_cast<uintptr_t>(file), size, &c};
  if (!checkNames(b, file, size)) return false;
  const qmxChunkModel* root = qmxModel::Root(file);
  if (!payloadHas(b, root, sizeof(qmxModelPayload))) return false;
  const qmxModelPayload* p = qmxModel::Payload(file);
  const uint32_t nodes = root->NodesCount();
  if (nodes && (!b.matrices(p->baseMatrices, nodes) || !b.matrices(p->restPose, nodes))) return false;
  if (!checkNameTable(b, p->textureNames, p->textureCount)) return false;
  if (!checkNameTable(b, p->idNames, p->idCount)) return false;
  if (p->idCount && !b.has(p->ids, 2ull * p->idCount, 2)) return false;
  for (uint32_t i = 0; i < nodes; ++i) {
    const qmxChunk* node = root->Nodes(i);
    if (!payloadHas(b, node, 4)) return false;
    const int16_t parent = *node->Payload<int16_t>();
    if (parent >= static_cast<int>(i)) return false;  // parents come first
  }
  if (!drawRolesOk(b, file) || !checkListArea(b, file)) return false;
  int64_t words = 0;
  if (!forEachGroup(file, [&](const qmxChunk* g) {
        const int64_t w = groupWords(b, g);
        words += w;
        return w >= 0;
      }))
    return false;
  const qmxChunk* area = root->DisplayListAreaChunk();
  if (words > 0 && (!area->payload || words > area->Payload<qmxListArea>()->count)) return false;
  return writtenWordsApart(c, file);
}

// Pointer form: the tree is whole and what the runtime reads and writes is in place. 0, or the
// tree's refusal code, or 3.
int checkPointerForm(qmxModelFile* file, uint32_t size) {
  Checker c(reinterpret_cast<uint8_t*>(file), size, true);
  if (const int r = checkTree(c, file, size)) return r;
  return checkRoles(c, file, size) ? 0 : 3;
}

int checkRootHeader(const qmxModelFile* file, uint32_t size) {
  if (size < sizeof(qmxModelFile) || qmxModelCheckHeader(file) != 0) return 3;
  if (file->version != kQmxModelVersion) return 4;
  return 0;
}

}  // namespace

// ---- Chunk search ----------------------------------------------------------------------------------

const qmxChunk* qmxChunk::Slot(uint32_t k) const {
  static const qmxChunk kEmpty{};
  return k < Count() ? Items() + k : &kEmpty;
}

int qmxChunk::FindInList(uint32_t k, const char* name) const { return qmxChunkFindChild(Slot(k), name); }

int qmxChunkFindChild(const qmxChunk* list, const char* name) {
  int lo = 0, hi = static_cast<int>(list->Count()) - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const char* itemName = list->Items()[mid].Name();
    const int c = std::strcmp(name, itemName ? itemName : "");
    if (c < 0) hi = mid - 1;
    else if (c > 0) lo = mid + 1;
    else return mid;
  }
  return -1;
}

int qmxFindName(const uint32_t* table, int count, const char* name) {
  for (int i = 0; i < count; ++i) {
    const char* s = reinterpret_cast<const char*>(static_cast<uintptr_t>(table[i]));
    if (s && std::strcmp(s, name) == 0) return i;
  }
  return -1;
}

// ---- File state ------------------------------------------------------------------------------------

int qmxModelCheckHeader(const void* file) {
  const uint8_t* b = static_cast<const uint8_t*>(file);
  if (std::memcmp(b, "QMX_BIN", 8) != 0) return 3;
  return (b[23] & 0x7F) == kQmxChunkTypeModel ? 0 : 3;
}

bool qmxChunkTypeAccepted(uint32_t code) { return !rejected(code); }

int qmxModelSetState(void* data, uint32_t size, uint32_t state) {
  qmxModelFile* file = static_cast<qmxModelFile*>(data);
  if (const int r = checkRootHeader(file, size)) return r;
  if (state > 1 || (state == 0 && file->state == 0)) return 0;
  if (file->state > 1) return 3;
  if (state == 1 && file->state == 1) {
    // Already in pointer form: a buffer that only claims it is refused, and the draw lists of a
    // genuine one are compiled again to the same words.
    if (checkPointerForm(file, size) != 0) return 3;
    qmxModelCompileLists(file);
    return 0;
  }
  if (state == 0) {
    // Clearing the lists writes the whole area, so the same checks as at fix-up come first.
    if (const int r = checkPointerForm(file, size)) return r;
    qmxModelClearLists(file);
    unrelocate(file);
    file->state = 0;
    return 0;
  }
  if (const int r = checkTree(file, size, false)) return r;
  relocate(file);
  // Checked with the state word as it will stand: a chunk may read the header's words.
  file->state = 1;
  if (checkPointerForm(file, size) != 0) {
    file->state = 0;
    unrelocate(file);
    return 3;
  }
  qmxModelCompileLists(file);
  return 0;
}

int qmxModelFix(void* file, uint32_t size) { return qmxModelSetState(file, size, 1); }
int qmxModelUnfix(void* file, uint32_t size) { return qmxModelSetState(file, size, 0); }

qmxWord* qmxCompilePrimitiveLists(const qmxChunk* group, qmxWord* cursor) {
  const qmxChunkPrimGroup* g = qmxView<qmxChunkPrimGroup>(group);
  for (uint32_t s = 0; s < g->DrawListSetsCount(); ++s) {
    const qmxChunkDrawListSet* set = qmxView<qmxChunkDrawListSet>(g->DrawListSets(s));
    if (set->DrawListsCount() == 0) continue;
    uint32_t* table = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(*set->Payload<uint32_t>()));
    for (uint32_t l = 0; l < set->DrawListsCount(); ++l) {
      const qmxChunkDrawList* list = qmxView<qmxChunkDrawList>(set->DrawLists(l));
      table[l] = qmxAddressOf(cursor);
      uint32_t vertexType = 0, base = 0;
      if (list->PrimitivesCount()) {
        const qmxPrimitivePayload* first = list->Primitives(0)->Payload<qmxPrimitivePayload>();
        vertexType = first->vertexType;
        base = first->vertexAddress;
      }
      *cursor++ = qmxCmd(0x12, vertexType);
      *cursor++ = qmxBase(base);
      uint32_t lastBaseByte = base >> 24;
      for (uint32_t k = 0; k < list->PrimitivesCount(); ++k) {
        const qmxPrimitivePayload* prim = list->Primitives(k)->Payload<qmxPrimitivePayload>();
        const uint32_t vertexAddress = prim->vertexFlag ? prim->vertexAddress : 0;
        if (prim->vertexType != vertexType) {
          vertexType = prim->vertexType;
          *cursor++ = qmxCmd(0x12, vertexType);
        }
        if ((vertexAddress >> 24) != lastBaseByte) {
          lastBaseByte = vertexAddress >> 24;
          *cursor++ = qmxBase(vertexAddress);
        }
        if (prim->indexFlag && prim->indexAddress) *cursor++ = qmxCmd(0x02, prim->indexAddress);
        *cursor++ = qmxCmd(0x01, vertexAddress);
        *cursor++ = qmxCmd(0x04, prim->kind << 16 | (prim->count & 0xFFFF));
      }
      *cursor++ = 0x0B000000;
    }
  }
  return cursor;
}

void qmxModelCompileLists(qmxModelFile* file) {
  const qmxChunk* area = qmxModel::Root(file)->DisplayListAreaChunk();
  if (!area->payload) return;
  qmxWord* cursor = reinterpret_cast<qmxWord*>(static_cast<uintptr_t>(area->Payload<qmxListArea>()->words));
  forEachGroup(file, [&](const qmxChunk* g) {
    cursor = qmxCompilePrimitiveLists(g, cursor);
    return true;
  });
}

void qmxModelClearLists(qmxModelFile* file) {
  const qmxChunk* area = qmxModel::Root(file)->DisplayListAreaChunk();
  if (!area->payload) return;
  const qmxListArea* a = area->Payload<qmxListArea>();
  if (a->count) std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(a->words)), 0, 4ull * a->count);
}

// ---- Model-level access ----------------------------------------------------------------------------

namespace qmxModel {
const qmxChunkModel* Root(const qmxModelFile* file) { return qmxView<qmxChunkModel>(&file->root); }
const qmxModelPayload* Payload(const qmxModelFile* file) { return file->root.Payload<qmxModelPayload>(); }
int NodeCount(const qmxModelFile* file) { return Root(file)->NodesCount(); }
int MaterialCount(const qmxModelFile* file) { return Root(file)->MaterialsCount(); }
const qmxChunkMaterial* Material(const qmxModelFile* file, int i) {
  return qmxView<qmxChunkMaterial>(Root(file)->Materials(i));
}
}  // namespace qmxModel

namespace qmxMaterial {
int LayerCount(const qmxChunkMaterial* material) { return material->LayersCount(); }
const qmxChunkLayer* Layer(const qmxChunkMaterial* material, int i) {
  return qmxView<qmxChunkLayer>(material->Layers(i));
}
}  // namespace qmxMaterial

namespace {
template <class T>
T* at(uint32_t address) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
}  // namespace

const qmxMatrix* qmxModelNodeBaseMatrix(const qmxModelFile* file, int i) {
  return at<const qmxMatrix>(qmxModel::Payload(file)->baseMatrices) + i;
}
const qmxMatrix* qmxModelRestPoseMatrix(const qmxModelFile* file, int i) {
  return at<const qmxMatrix>(qmxModel::Payload(file)->restPose) + i;
}
int qmxModelTextureCount(const qmxModelFile* file) { return qmxModel::Payload(file)->textureCount; }
const char* qmxModelTextureName(const qmxModelFile* file, int i) {
  return at<const char>(at<const uint32_t>(qmxModel::Payload(file)->textureNames)[i]);
}
int qmxModelFindTexture(const qmxModelFile* file, const char* name) {
  const qmxModelPayload* p = qmxModel::Payload(file);
  return qmxFindName(at<const uint32_t>(p->textureNames), p->textureCount, name);
}
uint32_t qmxModelWord(const qmxModelFile* file) { return qmxModel::Payload(file)->word; }
const char* qmxModelIdName(const qmxModelFile* file, int id) {
  const qmxModelPayload* p = qmxModel::Payload(file);
  const uint16_t* ids = at<const uint16_t>(p->ids);
  for (int i = 0; i < p->idCount; ++i)
    if (ids[i] == id) return at<const char>(at<const uint32_t>(p->idNames)[i]);
  return nullptr;
}
int qmxModelNameId(const qmxModelFile* file, const char* name) {
  const qmxModelPayload* p = qmxModel::Payload(file);
  const int i = qmxFindName(at<const uint32_t>(p->idNames), p->idCount, name);
  return i < 0 ? -1 : at<const uint16_t>(p->ids)[i];
}
void qmxModelCopyBaseMatrices(const qmxModelFile* file, qmxMatrix* out) {
  const int n = qmxModel::NodeCount(file);
  if (n) std::memcpy(out, qmxModelNodeBaseMatrix(file, 0), 64ull * n);
}
void qmxModelWorldMatrices(const qmxModelFile* file, qmxMatrix* world, const qmxMatrix* local) {
  const qmxChunkModel* root = qmxModel::Root(file);
  for (uint32_t i = 0; i < root->NodesCount(); ++i) {
    const int16_t parent = *root->Nodes(i)->Payload<int16_t>();
    if (parent < 0) world[i] = local[i];
    else qmxMatrixMultiply(&world[i], &world[parent], &local[i]);
  }
}
void qmxModelBounds(const qmxModelFile* file, qmxVector* centre, float* radius) {
  const qmxModelPayload* p = qmxModel::Payload(file);
  *centre = {p->centre[0], p->centre[1], p->centre[2], 1.0f};
  *radius = p->radius;
}
void qmxModelAddMaterialValue(qmxModelFile* file, int i, float d) {
  const qmxChunkMaterial* m = qmxModel::Material(file, i);
  if (m->payload) *m->Payload<float>() += d;
}
void qmxModelAddMaterialValues(qmxModelFile* file, float d) {
  for (int i = 0; i < qmxModel::MaterialCount(file); ++i) qmxModelAddMaterialValue(file, i, d);
}
