/*
 * Gives scene objects their loading and lifetime, and keeps the list through which resources of
 * one name are shared. An object starts with one reference; vlibObjectRetain and vlibObjectRelease
 * move the count, and the last release calls Destroy, whose destructor takes the object out of the
 * manager. The manager holds plain pointers and adds no reference of its own, so an object must
 * leave the list before its memory goes. A magic word lets release, lookup and the update pass
 * reject dead objects.
 */
#include "engine/graphics/vlibobject.h"

#include "engine/graphics/v3dmodeldata.h"
#include "engine/graphics/v3dmotion.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/asan.h"

namespace vlib::graphics {

namespace {

// The text after the last `mark` of a name, the whole name when it has none.
const char* AfterLast(const char* text, char mark) {
  const char* found = std::strrchr(text, mark);
  return found != nullptr ? found + 1 : text;
}

}  // namespace

vlibObject::vlibObject() { name_.Set("noname"); }

vlibObject::vlibObject(Unnamed) {}

vlibObject::~vlibObject() {
  // Must come before magic_ is cleared: IndexOf rejects an object without the word, and the
  // manager would keep a pointer to freed memory.
  vlibObjMan().Unregister(this);
  if (vlibObjectIsValid(this)) {
    vlibDataUnload(loadRequest_);
    loadRequest_ = 0;
    data_ = nullptr;
    dataSize_ = 0;
    magic_ = 0;
  }
  name_.Release();
}

int vlibObject::Destroy() {
  delete this;
  return 0;
}

void vlibObject::SetName(const char* text) { name_.Set(text != nullptr ? text : "noname"); }

int vlibObject::HasName(const char* text) const {
  return text != nullptr && std::strcmp(GetName(), text) == 0 ? 1 : 0;
}

int vlibObject::IsClass(const char* text) const {
  return text != nullptr && std::strcmp(GetClassName(), text) == 0 ? 1 : 0;
}

void vlibObject::RequestLoad(const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return;
  loadStatus_ = 2;
  SetName(fileName);
  loadRequest_ = vlibDataLoad(fileName, 1);
  std::int32_t handleStatus = vlibDataGetStatus(loadRequest_);
  // Failure is assumed first, so each early return below leaves status 1; status 2 is what
  // WaitLoaded waits on.
  loadStatus_ = 1;
  if (handleStatus != 0) return;
  std::int32_t size = 0;
  void* block = vlibDataGetPointer(loadRequest_, &size);
  if (block == nullptr || size <= 0) return;
  data_ = block;
  dataSize_ = static_cast<std::uint32_t>(size);
  // OnLoaded reports a bad file by setting status 1 itself.
  loadStatus_ = 0;
  OnLoaded();
}

void vlibObject::WaitLoaded() {
  while (GetLoadStatus() == 2) vlibWaitFrameTimed();
}

// Takes over the block, which must come from operator new because the next SetData or FreeData
// hands it to operator delete.
void vlibObject::SetData(void* block, std::uint32_t size) {
  ::operator delete(data_);
  data_ = block;
  dataSize_ = size;
}

void* vlibObject::TakeData() {
  void* block = data_;
  data_ = nullptr;
  return block;
}

void vlibObject::FreeData() {
  ::operator delete(data_);
  data_ = nullptr;
  dataSize_ = 0;
}

// ---- Object manager -----------------------------------------------------------------------------

ObjMan& vlibObjMan() {
  static ObjMan manager;
  return manager;
}

// Returns the slot index. A second registration only raises the count and keeps the first kind,
// yet a single Unregister removes the entry whatever the count.
int ObjMan::Register(vlibObject* object, std::uint32_t kind) {
  if (object == nullptr) return -1;
  int found = IndexOf(object);
  if (found >= 0) {
    ++entries[found].registrations;
    return found;
  }
  if (used == capacity) Grow();
  ObjManEntry& entry = entries[used];
  entry.kind = kind;
  entry.object = object;
  entry.registrations = 1;
  entry.name.Set(AfterLast(object->GetName(), ','));
  return used++;
}

// The records move into the new array with their names, which are therefore not released.
void ObjMan::Grow() {
  std::int32_t grown = capacity + kGrowth;
  auto* fresh = static_cast<ObjManEntry*>(vlibAlloc(sizeof(ObjManEntry) * grown));
  // Zeroing gives the new slots a null object, which the scans over the full capacity rely on to
  // skip unused entries.
  std::memset(static_cast<void*>(fresh), 0, sizeof(ObjManEntry) * grown);
  if (entries != nullptr) {
    std::memcpy(static_cast<void*>(fresh), entries, sizeof(ObjManEntry) * capacity);
    vlibFree(entries);
  }
  entries = fresh;
  capacity = grown;
}

int ObjMan::IndexOf(const vlibObject* object) const {
  // A null pointer fails the validity test, so it can never match an empty slot.
  if (!vlibObjectIsValid(object) || capacity == 0) return -1;
  for (int i = 0; i < capacity; ++i) {
    if (entries[i].object == object) return i;
  }
  return -1;
}

int ObjMan::RemoveAt(int index) {
  if (index < 0 || index >= capacity || entries[index].object == nullptr) return 0;
  entries[index].object = nullptr;
  --used;
  // Moving entries down keeps registration order and leaves no gap, since Register writes at used.
  for (int i = index; i + 1 < capacity; ++i) {
    entries[i].kind = entries[i + 1].kind;
    entries[i].object = entries[i + 1].object;
    entries[i].registrations = entries[i + 1].registrations;
    entries[i].name.Assign(entries[i + 1].name);
  }
  // In a full array of 400 the shift stops at slot 398 and slot 399 keeps its old object; used is
  // now 399, so this loop clears it.
  for (int i = used; i < capacity; ++i) entries[i].object = nullptr;
  return 1;
}

int ObjMan::Unregister(vlibObject* object) {
  if (object == nullptr) return 0;
  int index = IndexOf(object);
  return index >= 0 ? RemoveAt(index) : 0;
}

int ObjMan::ReleaseShared(vlibObject* object) {
  if (object == nullptr) return 0;
  // With the last reference the entry goes first, so that no lookup can find the object while
  // Destroy runs.
  if (object->refCount_ < 2) Unregister(object);
  vlibObjectRelease(object);
  return 1;
}

// The first match in registration order wins; an empty name gives -1, which GetObjectAt turns into
// null for the finders.
int ObjMan::FindByName(const char* text, std::uint32_t kind) const {
  if (text == nullptr || text[0] == '\0') return -1;
  const char* key = AfterLast(text, '/');
  for (int i = 0; i < capacity; ++i) {
    const ObjManEntry& entry = entries[i];
    if (entry.object == nullptr || (kind != kAnyKind && kind != entry.kind)) continue;
    // A name with a directory is compared from its last '/' on, slash included, so only names
    // without a directory can match.
    const char* name = entry.object->GetName();
    const char* slash = std::strrchr(name, '/');
    if (std::strcmp(slash != nullptr ? slash : name, key) == 0) return i;
  }
  return -1;
}

// The caller owns one reference either way: a found object is retained, and a new one starts at
// refCount_ 1. A failed load destroys the new object and returns null.
v3dModelData* ObjMan::FindOrLoadModelData(const char* fileName) {
  vlibObject* found = GetObjectAt(FindByName(fileName, kModelData));
  if (found != nullptr) {
    vlibObjectRetain(found);
    return static_cast<v3dModelData*>(found);
  }
  auto* data = new v3dModelData();
  if (data->Load(fileName)) return data;
  data->Destroy();
  return nullptr;
}

v3dMotionData* ObjMan::FindOrCreateMotionSet(v3dModelData* modelData) {
  if (modelData != nullptr) {
    vlibObject* found = GetObjectAt(FindByName(modelData->GetName(), kMotionSet));
    if (found != nullptr) {
      vlibObjectRetain(found);
      return static_cast<v3dMotionData*>(found);
    }
  }
  auto* set = new v3dMotionData(modelData);
  if (IndexOf(set) < 0) Register(set, kMotionSet);
  return set;
}

vlibObject* ObjMan::GetObjectAt(int index) const {
  if (index < 0 || index >= capacity) return nullptr;
  return entries[index].object;
}

void ObjMan::DebugDumpAll(int column, int value) {
  for (int i = 0; i < capacity; ++i) {
    if (entries[i].object != nullptr) entries[i].object->DebugDump(column + 2, value);
  }
}

void ObjMan::Clear() {
  if (entries != nullptr) {
    // The array is raw memory and no destructor runs for its entries, so the names must be
    // released by hand. The objects themselves are left alone.
    for (int i = 0; i < capacity; ++i) entries[i].name.Release();
    vlibFree(entries);
  }
  entries = nullptr;
  used = 0;
  capacity = 0;
}

}  // namespace vlib::graphics

using vlib::graphics::vlibObject;

int vlibObjectRetain(vlibObject* object) {
  if (object == nullptr) return 0;
  return ++object->refCount_;
}

// Returns the references left: 3 becomes 2, and 0 means destroyed or not valid.
int vlibObjectRelease(vlibObject* object) {
  if (!vlibObjectIsValid(object)) return 0;
  if (object->refCount_ == 1) {
    object->refCount_ = 0;
    object->Destroy();
    return 0;
  }
  return --object->refCount_;
}

namespace {
// Where the magic word lies in every object (gcc and clang give offsetof of a polymorphic class).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kMagicOffset = offsetof(vlibObject, magic_);
#pragma GCC diagnostic pop
}  // namespace

// The pointer may name a destroyed object, so the magic word is read as plain memory at its
// offset, never through a dynamic type that may be gone; memory the heap has taken back (poisoned
// in a sanitizer build) holds no object.
int vlibObjectIsValid(const vlibObject* object) {
  if (object == nullptr) return 0;
  const auto* word = reinterpret_cast<const unsigned char*>(object) + kMagicOffset;
  if (platform::asan::poisoned(word, sizeof(std::uint32_t))) return 0;
  std::uint32_t magic;
  std::memcpy(&magic, word, sizeof magic);
  return magic == vlibObject::kMagic ? 1 : 0;
}

int vlibObjManUpdateAll() {
  vlib::graphics::ObjMan& manager = vlib::graphics::vlibObjMan();
  // An Update may register objects and move the array, so entries is read anew on each turn, while
  // the count is fixed here to bound the pass.
  std::int32_t used = manager.used;
  for (int i = 0; i < used && i < manager.capacity; ++i) {
    vlibObject* object = manager.entries[i].object;
    if (vlibObjectIsValid(object)) object->Update();
  }
  return 0;
}
