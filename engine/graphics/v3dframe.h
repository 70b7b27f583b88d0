// The drawable node of the scene graph: a transform in a shared visible state, a draw priority, a
// light, a view depth for sorting and a hidden flag; and the frame group that draws child frames
// as one.
#pragma once

#include <cstdint>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/gu/vxcamera.h"

namespace vlib::graphics {

class v3dLight;

class v3dFrame : public vlibObject {
 public:
  static constexpr std::int32_t kDefaultPriority = 8;

  v3dFrame();
  // Copy forms: the first clones the source's visible state and copies its values; the second
  // starts without a name and takes the priority and hidden flag first.
  explicit v3dFrame(const v3dFrame& source);
  struct Unnamed {};
  v3dFrame(const v3dFrame& source, Unnamed);
  ~v3dFrame() override;

  const char* GetClassName() const override { return "v3dFrame"; }
  virtual int HasContent() { return 1; }
  virtual void FrameUpdate() { UpdateDepth(); }
  virtual void Draw() {}
  virtual void DrawWith(std::int32_t /*drawType*/, std::uint32_t /*materialBits*/,
                        std::uint32_t /*alphaCut*/, std::uint32_t /*word1*/,
                        std::uint32_t /*word2*/, float /*alphaFactor*/) {}
  virtual void SetPriority(std::int32_t value) { priority_ = value; }

  void CopyValues(const v3dFrame* source);
  void ReleaseResources();
  void ResetFrame();
  void SetVisibleState(vx::gu::VisibleState* state);
  void ReleaseVisibleState();
  void SetHidden(std::uint8_t flag) { hidden_ = flag; }
  void SetDrawType(std::int32_t value);
  void SetLight(v3dLight* light);
  v3dLight* GetLight() const { return light_; }
  v3dLight* GetEffectiveLight() const;
  void SetAlpha(float alpha);
  std::uint32_t GetAlphaByte() const { return state_->colour >> 24; }
  std::int32_t GetDrawType() const { return state_->drawType; }
  float GetScaleMean() const;
  std::int32_t GetDrawKind() const;
  static std::uint16_t GetLayer(std::int32_t priority);
  void UpdateDepth();
  void ProjectPoint(qmxVector* out, const qmxVector* point);
  void SetMatrix(const vlibMatrix& m);

  v3dLight* light_ = nullptr;
  vx::gu::VisibleState* state_ = nullptr;
  std::int32_t priority_ = kDefaultPriority;
  float viewDepth_ = 0.0f;
  std::uint8_t hidden_ = 0;
};

// The blend type of a draw type (0 to 9); other values give the opaque blend type.
std::int32_t v3dDrawKindOf(std::int32_t drawType);

class v3dFrameGroup : public v3dFrame {
 public:
  static constexpr int kStackKeys = 256;

  v3dFrameGroup();
  explicit v3dFrameGroup(const v3dFrame& source);
  v3dFrameGroup(const v3dFrame& source, Unnamed);

  const char* GetClassName() const override { return "v3dFrameGroup"; }
  void FrameUpdate() override;
  void Draw() override;

  int AddFrame(vlibObject* object) { return children_.AddFrame(object); }
  void RemoveFrame(vlibObject* object) { children_.RemoveFrame(object); }
  void ClearFrames() { children_.Clear(); }

  vlib3dFrameList children_;
  std::uint8_t sorted_ = 1;

 private:
  int BuildKeys(v3dDrawKey* keys);
  void DrawChild(v3dFrame* child, float groupAlpha, std::int32_t groupType);
};

// Whether a list entry is a frame the world or a group updates and draws.
v3dFrame* v3dShownFrame(vlibObject* object);

}  // namespace vlib::graphics
