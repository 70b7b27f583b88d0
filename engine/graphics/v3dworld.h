// The frame list (up to 1000 retained scene objects, registered engine-wide so that a destroyed
// frame leaves every list) and the world: the scene root that updates its frames, sorts the shown
// ones by priority, draw kind, depth and slot, draws them by depth layer and ends the frame.
#pragma once

#include <cstdint>

#include "engine/graphics/vlibobject.h"
#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"

namespace vlib::graphics {

class v3dCamera;
class v3dLight;
class v3dFrame;

class vlib3dFrameList : public vlibObject {
 public:
  static constexpr int kSlots = 1000;
  static constexpr int kRegistrySize = 20;

  vlib3dFrameList();
  ~vlib3dFrameList() override;

  const char* GetClassName() const override { return "vlib3dFrameList"; }
  int GetLoadStatus() override;

  int AddFrame(vlibObject* object);
  void RemoveFrame(vlibObject* object);
  void Detach(vlibObject* object);
  void Compact();
  void Clear();
  static void DetachFromAll(vlibObject* object);
  static vlib3dFrameList* RegistryEntry(int index);

  vlibObject* slots_[kSlots] = {};
  std::int32_t count_ = 0;
  std::int32_t extent_ = 0;
};

struct v3dDrawKey {
  float depth;
  std::uint16_t sortValue;
  std::uint16_t slot;
};
static_assert(sizeof(v3dDrawKey) == 8);

struct v3dViewEntry {
  v3dCamera* camera;
  std::uint8_t mirror;
  void* viewRecord;
};

struct v3dLayerEntry {
  std::int32_t view;
  float depthValue;
  void* renderList;
};

struct v3dLayerTable {
  static constexpr int kViews = 20;
  static constexpr int kLayers = 18;

  v3dViewEntry* views;
  v3dLayerEntry* layers;
  std::int32_t currentLayer;
  std::int32_t currentView;

  static v3dLayerTable* Make();
  static void Free(v3dLayerTable* table);
  void SetView(int n, v3dCamera* camera, std::uint8_t mirror);
  void SetLayer(int n, std::int32_t view, float offset);
};

class v3dWorld : public vlib3dFrameList {
 public:
  v3dWorld();
  ~v3dWorld() override;

  const char* GetClassName() const override { return "v3dWorld"; }
  int Update() override { return UpdateFrames(); }
  virtual int IsSkipped();
  virtual int Step();

  void SetClearColor(float r, float g, float b, float a);
  void SetLayerDepth(int n, std::int32_t view, float offset);
  void SetLayerCamera(int n, v3dCamera* camera, std::uint8_t mirror);
  void SetLight(v3dLight* light);
  v3dLight* GetLight() const { return light_ != nullptr ? light_ : defaultLight_; }
  v3dCamera* GetCamera() const { return camera_; }
  int SetCamera(v3dCamera* camera);
  void SetViewport(int x, int y, int width, int height);
  void TransformPoint(qmxVector* out, const qmxVector* point, const qmxMatrix* matrix) const;
  void EnsureLayer(int n);
  const void* GetCurrentView() const;
  int UpdateFrames();
  int Render();
  // The shown frames' draw keys in draw order; the number of keys.
  int BuildDrawKeys(v3dDrawKey* keys) const;

  v3dLight* light_ = nullptr;
  v3dLight* defaultLight_ = nullptr;
  v3dCamera* camera_ = nullptr;
  v3dCamera* defaultCamera_ = nullptr;
  v3dFrame* defaultText_ = nullptr;
  v3dLayerTable* layers_ = nullptr;
  qmxMatrix screenMatrix_;

 private:
  void DrawKeys(const v3dDrawKey* keys, int count);
  void MakeLayerReady(int n);
  void BuildView(int v, qmxRenderList* list);
};

// The world an update or render runs in, null when none.
v3dWorld* v3dCurrentWorld();
// The engine's system light, made on first use and never released.
v3dLight* v3dSystemLight();

}  // namespace vlib::graphics
