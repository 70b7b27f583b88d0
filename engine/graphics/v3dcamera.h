// The scene graph's camera: the view description the world hands to the package's view set-up,
// the view matrix built from eye, direction and up, and a drawing-layer camera kept in step.
#pragma once

#include <cstdint>

#include "engine/graphics/vlibobject.h"
#include "engine/graphics/vlibtween.h"
#include "engine/gu/vxcamera.h"
#include "engine/qmx/qmxmath.h"

namespace vlib::graphics {

class v3dMotionData;

// An animated camera from a package motion file: a time cursor over motion 0 of a motion set of
// its own, sampled into the camera transform every frame.
class v3dCameraMotion : public vlibObject {
 public:
  v3dCameraMotion();
  ~v3dCameraMotion() override;

  const char* GetClassName() const override { return "v3dCameraMotion"; }
  virtual void Advance();

  int Load(const char* fileName);
  void Play(std::uint8_t loop, float start, float end);
  float GetLength() const;
  void SetSpeed(float speed) { speed_ = speed; }

  vlibTween* cursor_;
  float length_ = 0.0f;
  float speed_ = 1.0f;
  std::uint8_t hold_ = 0;
  v3dMotionData* motionSet_;
  qmxMatrix matrix_;

 private:
  void Sample();
};

struct v3dViewParams {
  float nearZ, farZ;
  float left, right, bottom, top;
  float depthMax, depthMin;
  float viewportLeft, viewportRight, viewportTop, viewportBottom;
  float offsetX, offsetY;
};

class v3dCamera : public vlibObject {
 public:
  static constexpr float kDefaultFov = 1.0831906f;
  static constexpr float kOffsetX = 1808.0f;
  static constexpr float kOffsetY = 1912.0f;

  v3dCamera();
  ~v3dCamera() override;

  const char* GetClassName() const override { return "v3dCamera"; }
  virtual int Apply();
  virtual void AfterScreenMatrix() {}

  void SetEyeDirection(const qmxVector* eye, const qmxVector* direction, const qmxVector* up);
  void LookAt(const qmxVector* eye, const qmxVector* target, const qmxVector* up);
  void SetFieldOfView(float angle);
  void SetClipRange(float nearZ, float farZ);
  void SetViewport(int x, int y, int width, int height);
  void SetScreenCentre(int x, int y);
  // `combined` from a package view's view matrix and its two projection matrices.
  void UpdateCombinedMatrix(const qmxMatrix* view, const qmxMatrix* projection,
                            const qmxMatrix* screen);
  void ProjectPoint(const qmxVector* point, qmxVector* out, const qmxMatrix* matrix) const;
  const qmxMatrix* GetViewMatrix() const { return viewMatrix_; }
  void SetMotion(v3dCameraMotion* motion);
  int LoadMotion(const char* fileName);
  void PlayMotion(std::uint8_t loop, float start, float end);
  void SetMotionSpeed(float speed);
  float GetMotionLength() const;
  float GetMotionTime() const;
  void StopMotion();
  void SetMotionHold(std::uint8_t flag);

  v3dViewParams viewParams_;
  qmxMatrix combined_;
  const qmxMatrix* viewMatrix_;
  qmxMatrix view_;
  qmxMatrix motionView_;
  v3dCameraMotion* motion_ = nullptr;
  float fov_ = kDefaultFov;
  qmxVector direction_ = {0.0f, 0.0f, 1.0f, 0.0f};
  qmxVector up_ = {0.0f, 1.0f, 0.0f, 0.0f};
  vx::gu::d3::Camera lowCamera_;
  std::uint8_t changed_ = 0;
  std::int32_t changedFrame_ = 0;

 private:
  void MarkChanged();
};

}  // namespace vlib::graphics
