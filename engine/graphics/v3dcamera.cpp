/*
 * Keeps a camera's view, lens and viewport values, and optionally an animated motion that takes
 * over the view. The view, lens and viewport setters write their part and stamp the change, while
 * Apply decides whether viewMatrix_ points at the hand-set view or at the one sampled from the
 * motion. A motion runs a time cursor over its motion set, and Advance samples a pose into a
 * matrix before stepping the cursor. ProjectPoint works from the matrix last stored by
 * UpdateCombinedMatrix, so that has to run first for the view in question.
 */
#include "engine/graphics/v3dcamera.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dtext.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

// The left, right, bottom and top values here have the 272/480 shape of the screen, but the
// constructor replaces them through SetFieldOfView.
constexpr v3dViewParams kDefaultParams = {20.0f,  20000.0f, -19.2f, 19.2f, -10.88f,
                                          10.88f, 65500.0f, 0.0f,   0.0f,  479.0f,
                                          0.0f,   271.0f,   1808.0f, 1912.0f};

vlibVec3 ToVec3(const qmxVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

// The null target aims at the origin, giving the direction (0, 400, 700), and the null up keeps
// the member's default. The viewport is set before the field of view, which reads it; the angle 0
// there means "keep kDefaultFov".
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

// The eye is required, but a null direction or up reuses the one stored by an earlier call. The
// low camera takes a point to look at, so it gets eye plus direction. Any motion view is set aside
// until the next Apply.
void v3dCamera::SetEyeDirection(const qmxVector* eye, const qmxVector* direction,
                                const qmxVector* up) {
  if (direction != nullptr) direction_ = *direction;
  if (up != nullptr) up_ = *up;
  vlibMatLookAt(&view_, eye, &direction_, &up_);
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

// The extents are derived from the near distance and the viewport, so call this after changing
// either. An angle of 0 or less recomputes them with the stored angle. With the defaults, 20 *
// tan(1.0831906 / 2) gives about 12.03 for right, and times 272/480 about 6.82 for top.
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

// The right and bottom edges are inclusive: width 480 from x 0 ends at 479. SetFieldOfView adds
// the 1 back when it works out the aspect.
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

v3dCamera::~v3dCamera() {
  vlibObjectRelease(motion_);
  motion_ = nullptr;
}

// With a motion the view follows the animated camera: its transform, with the handedness of the
// motion files turned, gives eye, direction and up.
int v3dCamera::Apply() {
  // Starting from the hand-set view makes the camera fall back to it once the motion has been
  // removed.
  viewMatrix_ = &view_;
  if (motion_ != nullptr) {
    motion_->Advance();
    // The signs are turned on a copy because a finished motion is no longer sampled; turning
    // matrix_ itself would flip it back and forth on successive frames.
    qmxMatrix m = motion_->matrix_;
    float* e = &m.m[0][0];
    for (int i : {4, 8, 13, 14}) e[i] = -e[i];
    // The eye has h 1 and so picks up the translation; the two directions have h 0 and are only
    // rotated. No x axis is transformed, so the first row's signs need no turning.
    const qmxVector origin = {0, 0, 0, 1}, forward = {0, 0, 1, 0}, upward = {0, 1, 0, 0};
    qmxVector eye, direction, up;
    qmxVectorTransform(&eye, &m, &origin);
    qmxVectorTransform(&direction, &m, &forward);
    qmxVectorTransform(&up, &m, &upward);
    vlibMatLookAt(&motionView_, &eye, &direction, &up);
    viewMatrix_ = &motionView_;
  }
  changed_ = 0;
  return 0;
}

// Retaining before releasing keeps the object alive when the same motion is set again.
void v3dCamera::SetMotion(v3dCameraMotion* motion) {
  vlibObjectRetain(motion);
  vlibObjectRelease(motion_);
  motion_ = motion;
}

// The new motion starts with speed 1 and no range, so set its speed and play it after this call,
// which waits for the file.
int v3dCamera::LoadMotion(const char* fileName) {
  vlibObjectRelease(motion_);
  motion_ = new v3dCameraMotion();
  motion_->Load(fileName);
  return 1;
}

void v3dCamera::PlayMotion(std::uint8_t loop, float start, float end) {
  if (motion_ != nullptr) motion_->Play(loop, start, end);
}

// The speed is just stored; it reaches the cursor at the next PlayMotion, where the step is
// computed.
void v3dCamera::SetMotionSpeed(float speed) {
  if (motion_ != nullptr) motion_->SetSpeed(speed);
}

float v3dCamera::GetMotionLength() const { return motion_ != nullptr ? motion_->length_ : 0.0f; }

float v3dCamera::GetMotionTime() const {
  return motion_ != nullptr ? motion_->cursor_->value : 0.0f;
}

void v3dCamera::StopMotion() {
  if (motion_ != nullptr) motion_->hold_ = 0;
}

void v3dCamera::SetMotionHold(std::uint8_t flag) {
  if (motion_ != nullptr) motion_->hold_ = flag == 0 && motion_->length_ > 0.0f ? 1 : 0;
}

// ---- Camera motion -------------------------------------------------------------------------------

v3dCameraMotion::v3dCameraMotion()
    : cursor_(new (vlibAlloc(sizeof(vlibTween))) vlibTween()),
      motionSet_(vlibObjMan().FindOrCreateMotionSet(nullptr)) {
  SetName("v3dCamera");
  motionSet_->SetName("v3dCamera");
  qmxMatrixIdentity(&matrix_);
}

// The cursor was built by placement new in vlibAlloc memory, so it goes back through vlibFree and
// not delete.
v3dCameraMotion::~v3dCameraMotion() {
  vlibObjMan().ReleaseShared(motionSet_);
  motionSet_ = nullptr;
  vlibFree(cursor_);
  cursor_ = nullptr;
}

int v3dCameraMotion::Load(const char* fileName) {
  length_ = 0.0f;
  motionSet_->Load(fileName, 0);
  // Blocks the caller, passing a frame at a time, for as long as the first slot reports status 2.
  while (motionSet_->SlotMotion(0) != nullptr && motionSet_->SlotMotion(0)->GetLoadStatus() == 2) {
    vlibWaitFrameTimed();
  }
  length_ = GetLength();
  return 1;
}

float v3dCameraMotion::GetLength() const {
  return motionSet_ != nullptr ? motionSet_->GetMotionLength(0) : 0.0f;
}

// Both times are clamped to the known length: with length 5, a range of 2 to 9 becomes 2 to 5, and
// with length 0 it collapses to 0. At speed 1 the step is 1/60, so sixty steps cover one unit of
// time. Sampling at once makes matrix_ hold the start pose before the first Advance.
void v3dCameraMotion::Play(std::uint8_t loop, float start, float end) {
  start = std::clamp(start, 0.0f, length_);
  end = std::clamp(end, 0.0f, length_);
  cursor_->SetStep(speed_ * (1.0f / 60.0f));
  cursor_->SetRange(loop, start, end);
  cursor_->Reset(start);
  Sample();
}

// The animated camera is the motion's first track.
void v3dCameraMotion::Sample() {
  if (motionSet_->GetLoadStatus() != 0) return;
  const qmxMotionFile* file = motionSet_->GetMotion(0);
  if (file == nullptr || motionSet_->poses_ == nullptr) return;
  qmxMotionSamplePose(file, motionSet_->poses_, v3dMotionData::kSampleMode, cursor_->value);
  const qmxBonePose& pose = motionSet_->poses_[0];
  qmxMatrixFromPose(&matrix_, &pose.rotation, &pose.translation);
  matrix_.m[3][3] = 1.0f;
}

void v3dCameraMotion::Advance() {
  // Picks up the length here if it was still 0 when Load returned.
  if (length_ == 0.0f && motionSet_->GetLoadStatus() == 0) {
    length_ = GetLength();
    Sample();
  }
  if (cursor_->finished) {
    if (v3dText* text = vlibTextGetDefault()) {
      text->SetDebugCursor(0, 8);
      text->PrintDebug("end");
    }
    return;
  }
  // Sampling comes before stepping, so the first Advance after Play shows the start time and not
  // one step past it.
  Sample();
  cursor_->Step();
}

// A point passes through view, projection and screen in that order. If one of the matrices is
// null, the previous combined matrix stays in use.
void v3dCamera::UpdateCombinedMatrix(const qmxMatrix* view, const qmxMatrix* projection,
                                     const qmxMatrix* screen) {
  if (view == nullptr || projection == nullptr || screen == nullptr) return;
  qmxMatrix viewProjection;
  // The package's product applies its second argument first.
  qmxMatrixMultiply(&viewProjection, projection, view);
  qmxMatrixMultiply(&combined_, screen, &viewProjection);
}

// With a matrix given, the point is local to it and goes through it before the combined one. After
// the division by h the offsets are taken off and half a pixel added: (2048, 2048) becomes (240.5,
// 136.5), the middle of a 480 by 272 screen. An h of 0 skips the division.
void v3dCamera::ProjectPoint(const qmxVector* point, qmxVector* out, const qmxMatrix* matrix) const {
  qmxMatrix m = combined_;
  if (matrix != nullptr) qmxMatrixMultiply(&m, &combined_, matrix);
  qmxVector v;
  qmxVectorTransform(&v, &m, point);
  float s = v.h != 0.0f ? 1.0f / v.h : 1.0f;
  *out = {v.x * s - kOffsetX + 0.5f, v.y * s - kOffsetY + 0.5f, v.z * s, 1.0f};
}

}  // namespace vlib::graphics
