#include "engine/graphics/v3dcamera.h"

#include <cmath>

#include "engine/system/vlibsystem.h"

namespace vlib::graphics {

namespace {

constexpr v3dViewParams kDefaultParams = {20.0f,  20000.0f, -19.2f, 19.2f, -10.88f,
                                          10.88f, 65500.0f, 0.0f,   0.0f,  479.0f,
                                          0.0f,   271.0f,   1808.0f, 1912.0f};

vlibVec3 ToVec3(const qmxVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

v3dCamera::v3dCamera() : viewParams_(kDefaultParams), viewMatrix_(&view_), lowCamera_("") {
  qmxMatrixIdentity(&view_);
  qmxMatrixIdentity(&motionView_);
  qmxMatrixIdentity(&combined_);
  const qmxVector eye = {0.0f, -400.0f, -700.0f, 1.0f};
  LookAt(&eye, nullptr, nullptr);
  SetViewport(0, 0, 480, 272);
  SetFieldOfView(0.0f);
  MarkChanged();
}

void v3dCamera::MarkChanged() {
  changed_ = 1;
  changedFrame_ = vlibGetFrameCount();
}

void v3dCamera::SetEyeDirection(const qmxVector* eye, const qmxVector* direction,
                                const qmxVector* up) {
  if (direction != nullptr) direction_ = *direction;
  if (up != nullptr) up_ = *up;
  qmxMatrixLookAt(&view_, eye, &direction_, &up_);
  viewMatrix_ = &view_;
  const vlibVec3 eye3 = ToVec3(*eye);
  const vlibVec3 centre = {eye->x + direction_.x, eye->y + direction_.y, eye->z + direction_.z};
  const vlibVec3 up3 = ToVec3(up_);
  lowCamera_.LookAt(&eye3, &centre, &up3);
  MarkChanged();
}

void v3dCamera::LookAt(const qmxVector* eye, const qmxVector* target, const qmxVector* up) {
  const qmxVector origin = {0.0f, 0.0f, 0.0f, 1.0f};
  if (target == nullptr) target = &origin;
  const qmxVector direction = {target->x - eye->x, target->y - eye->y, target->z - eye->z, 0.0f};
  SetEyeDirection(eye, &direction, up);
}

void v3dCamera::SetFieldOfView(float angle) {
  if (angle > 0.0f) fov_ = angle;
  v3dViewParams& p = viewParams_;
  float h = p.nearZ * std::tan(fov_ / 2.0f);
  float aspect = (p.viewportBottom - p.viewportTop + 1.0f) / (p.viewportRight - p.viewportLeft + 1.0f);
  p.right = h;
  p.left = -h;
  p.bottom = -h * aspect;
  p.top = h * aspect;
  lowCamera_.SetFov(fov_);
  MarkChanged();
}

void v3dCamera::SetClipRange(float nearZ, float farZ) {
  viewParams_.nearZ = nearZ;
  viewParams_.farZ = farZ;
  lowCamera_.SetClip(nearZ, farZ);
  MarkChanged();
}

void v3dCamera::SetViewport(int x, int y, int width, int height) {
  viewParams_.viewportLeft = static_cast<float>(x);
  viewParams_.viewportRight = static_cast<float>(x + width - 1);
  viewParams_.viewportTop = static_cast<float>(y);
  viewParams_.viewportBottom = static_cast<float>(y + height - 1);
  MarkChanged();
}

void v3dCamera::SetScreenCentre(int x, int y) {
  viewParams_.offsetX = kOffsetX + static_cast<float>(x);
  viewParams_.offsetY = 1928.0f + static_cast<float>(y);
  MarkChanged();
}

int v3dCamera::Apply() {
  viewMatrix_ = &view_;
  changed_ = 0;
  return 0;
}

void v3dCamera::UpdateCombinedMatrix(const qmxMatrix* view, const qmxMatrix* projection,
                                     const qmxMatrix* screen) {
  if (view == nullptr || projection == nullptr || screen == nullptr) return;
  qmxMatrix viewProjection;
  // The package's product applies its second argument first.
  qmxMatrixMultiply(&viewProjection, projection, view);
  qmxMatrixMultiply(&combined_, screen, &viewProjection);
}

void v3dCamera::ProjectPoint(const qmxVector* point, qmxVector* out, const qmxMatrix* matrix) const {
  qmxMatrix m = combined_;
  if (matrix != nullptr) qmxMatrixMultiply(&m, &combined_, matrix);
  qmxVector v;
  qmxVectorTransform(&v, &m, point);
  float s = v.h != 0.0f ? 1.0f / v.h : 1.0f;
  *out = {v.x * s - kOffsetX + 0.5f, v.y * s - kOffsetY + 0.5f, v.z * s, 1.0f};
}

}  // namespace vlib::graphics
