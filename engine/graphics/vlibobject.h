// Reference-counted scene objects and the engine's registry of shared objects (model data and
// motion sets) that loaders search by name.
#pragma once

#include <cstdint>

#include "engine/io/vlibfile.h"
#include "engine/system/vxstring.h"

namespace vlib::graphics {

class vlibObject {
 public:
  static constexpr std::uint32_t kMagic = 0xdeedfeed;
  struct Unnamed {};

  vlibObject();
  // Leaves the name empty; copy constructors of derived classes copy the name themselves.
  explicit vlibObject(Unnamed);
  virtual ~vlibObject();
  vlibObject(const vlibObject&) = delete;
  vlibObject& operator=(const vlibObject&) = delete;

  virtual int Destroy();
  virtual const char* GetClassName() const { return "vlibObject"; }
  virtual int GetLoadStatus() { return loadStatus_; }
  virtual int Update() { return 0; }
  virtual void DebugDump(int /*column*/, int /*value*/) {}
  virtual void OnLoaded() {}

  void SetName(const char* text);
  const char* GetName() const { return name_.CStr(); }
  int HasName(const char* text) const;
  int IsClass(const char* text) const;
  void RequestLoad(const char* fileName);
  void WaitLoaded();
  void SetLoadStatus(std::int32_t value) { loadStatus_ = value; }
  void SetData(void* block, std::uint32_t size);
  void* TakeData();
  void FreeData();

  void* data_ = nullptr;
  std::uint32_t dataSize_ = 0;
  vlibDataHandle loadRequest_ = 0;
  std::int32_t loadStatus_ = 0;
  std::int32_t refCount_ = 1;
  vx::String name_;
  std::uint32_t magic_ = kMagic;
};

struct ObjManEntry {
  std::uint32_t kind;
  vlibObject* object;
  std::int32_t registrations;
  vx::String name;
};

class v3dModelData;
class v3dMotionData;

class ObjMan {
 public:
  static constexpr std::int32_t kGrowth = 400;
  enum : std::uint32_t { kAnyKind = 0, kModelData = 1, kMotionSet = 2 };

  ~ObjMan() { Clear(); }

  int Register(vlibObject* object, std::uint32_t kind);
  int IndexOf(const vlibObject* object) const;
  int RemoveAt(int index);
  int Unregister(vlibObject* object);
  int ReleaseShared(vlibObject* object);
  int FindByName(const char* text, std::uint32_t kind) const;
  v3dModelData* FindOrLoadModelData(const char* fileName);
  v3dMotionData* FindOrCreateMotionSet(v3dModelData* modelData);
  int GetCount() const { return used; }
  vlibObject* GetObjectAt(int index) const;
  void DebugDumpAll(int column, int value);
  void Clear();

  ObjManEntry* entries = nullptr;
  std::int32_t used = 0;
  std::int32_t capacity = 0;

 private:
  void Grow();
};

// The engine's one object manager.
ObjMan& vlibObjMan();

}  // namespace vlib::graphics

int vlibObjectRetain(vlib::graphics::vlibObject* object);
int vlibObjectRelease(vlib::graphics::vlibObject* object);
int vlibObjectIsValid(const vlib::graphics::vlibObject* object);
// One pass of Update over the registered objects; run by the engine's per-frame system tasks.
int vlibObjManUpdateAll();
