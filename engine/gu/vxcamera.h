// The low-level camera (layer 100: view and projection through the GUM matrix library, and the
// projection of world points to the screen), the reference-counted visible state (transform and
// render state) and the 3D drawable that owns one.
#pragma once

#include <cstdint>

#include "engine/gu/vxvisible.h"
#include "engine/system/vlibmath.h"
#include "platform/graphics/gum_types.h"

namespace vx::gu {

namespace d3 {

// LookAt, SetFov and SetClip only store values; Apply turns them into both matrices.
class Camera : public Visible {
 public:
  // 40 degrees in radians, taken across the 480-pixel width; Apply derives 40 x 272 / 480 = 22.67
  // degrees for the height.
  static constexpr float kDefaultFov = 0.6981317f;

  explicit Camera(const char* name = nullptr);
  ~Camera() override;
  void Prepare() override;
  void Draw() override;
  // Frees the object itself, so call it only on a camera made with new.
  virtual void Destroy() { delete this; }

  void LookAt(const vlibVec3* eye, const vlibVec3* centre, const vlibVec3* up);
  void SetFov(float fov);
  void SetClip(float nearZ, float farZ);
  // 1 gives the projection; any other value gives the view.
  const ScePspFMatrix4& GetMatrix(int which) const { return which == 1 ? viewToClip_ : worldToView_; }
  void Apply();
  int Project(const vlibVec3* point, vlibVec3* out, const ScePspFMatrix4* model) const;

  ScePspFMatrix4 worldToView_;
  ScePspFMatrix4 viewToClip_;
  vlibVec3 eye_{0.0f, -5000.0f, -2700.0f};
  vlibVec3 center_{0.0f, 0.0f, 0.0f};
  vlibVec3 up_{0.0f, 1.0f, 0.0f};
  float fov_ = kDefaultFov;
  float near_ = 20.0f;
  float far_ = 15000.0f;
};

}  // namespace d3

// Shared by counting: Create hands out a state with count 1 and Release frees it at 0. Copies are
// made with memcpy, so members must stay trivially copyable.
struct VisibleState {
  enum : std::uint32_t {
    kDirtyRotation = 0x1,
    kDirtyTranslation = 0x2,
    kDirtyScale = 0x4,
    kMatrixGiven = 0x8,
    kMatrixChanged = 0x10,
  };

  vlibMatrix matrix;  // rows 0-2 rotation and scale, row 3 the translation
  vlibVec3 scale;
  vlibVec3 rotation;
  std::uint32_t dirty;
  std::int32_t userFlags;
  std::uint32_t renderFlags;
  std::int32_t drawType;
  std::uint32_t colour;
  std::uint32_t depthFlags;
  // Prepared and drawn ahead of the owning Visible3d; Release does not delete them.
  Visible* attachment1;
  Visible* attachment2;
  std::int32_t refCount;

  static VisibleState* Create(std::int32_t userFlags);
  static VisibleState* Clone(const VisibleState* source);
  static int Release(VisibleState* state);
  static void Copy(VisibleState* destination, const VisibleState* source);
  static VisibleState* Assign(VisibleState* destination, const VisibleState* source);
  static void CopyTransform(VisibleState* destination, const VisibleState* source);
  static void CreateAllocator();
  static void DestroyAllocator();
  static VisibleState* Alloc();
  static void Free(VisibleState* state);

  void Init(std::int32_t flags);
  void StoreIdentity();
  void SetMatrix(const vlibMatrix& m);
  // Returns whether kMatrixChanged is set, so it keeps answering true until that bit is cleared.
  bool Update();
  void ApplyRenderState() const;
  void Dump(int indent, int mode) const;
};

namespace d3 {

class Visible3d : public Visible {
 public:
  Visible3d(std::int32_t userFlags, const char* name, std::uint16_t layer);
  ~Visible3d() override;
  void Prepare() override;
  void Draw() override;
  void Dump(int indent, int mode) override;

  // One counted reference, given back in the destructor; null when the pool gave no block.
  VisibleState* state;
};

}  // namespace d3
}  // namespace vx::gu

vx::gu::d3::Camera* vlibGuGetCurrentCamera();
void vlibGu3dInit();
void vlibGu3dTerm();
