/*
 * Turns a camera's eye, target and angle into view and projection matrices, and gives 3D drawables
 * a counted transform and render state from a shared pool. A camera makes itself current in
 * Prepare; a Visible3d prepared after it projects its own translation through that camera to get
 * its screen depth. In the draw pass the camera loads its matrices and a Visible3d sets its GE
 * state. Project reads what the last Apply stored, so a new eye, angle or clip range counts only
 * after the next Apply.
 */
#include "engine/gu/vxcamera.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gu/vxgumodel.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"
#include "platform/graphics/gum.h"

namespace vx::gu {

namespace {

constexpr float kPi = 3.14159265358979323846f;
d3::Camera* gCurrentCamera = nullptr;
constinit heap::BlockAllocator gStates{};
bool g3dReady = false;

ScePspFMatrix4 Identity() { return platform::gum::identity(); }

// (x, y, z, w) x m, points as row vectors.
ScePspFVector4 Transform(const ScePspFVector4& p, const ScePspFMatrix4& m) {
  const float* r = &m.x.x;
  return {p.x * r[0] + p.y * r[4] + p.z * r[8] + p.w * r[12], p.x * r[1] + p.y * r[5] + p.z * r[9] + p.w * r[13],
          p.x * r[2] + p.y * r[6] + p.z * r[10] + p.w * r[14], p.x * r[3] + p.y * r[7] + p.z * r[11] + p.w * r[15]};
}

ScePspFVector3 NegX(const vlibVec3& v) { return {-v.x, v.y, v.z}; }

}  // namespace

namespace d3 {

Camera::Camera(const char*) : Visible("Camera", kLayerFirst3d), worldToView_(Identity()), viewToClip_(Identity()) {}

// A camera that goes away stops being the current one.
Camera::~Camera() {
  if (gCurrentCamera == this) gCurrentCamera = nullptr;
}

void Camera::Prepare() { gCurrentCamera = this; }

void Camera::Draw() {
  sceGuViewport(2048, 2048, 480, 272);
  // Near maps to 63488 and far to 2048, so a larger depth is closer; Project's z runs the same
  // way.
  sceGuDepthRange(63488, 2048);
  sceGuEnable(sce::kGuScissorTest);
  sceGuScissor(0, 0, 480, 272);
  Apply();
  gCurrentCamera = this;
}

void Camera::LookAt(const vlibVec3* eye, const vlibVec3* centre, const vlibVec3* up) {
  eye_ = *eye;
  center_ = centre ? *centre : vlibVec3{0.0f, 0.0f, 0.0f};
  up_ = up ? *up : vlibVec3{0.0f, 1.0f, 0.0f};
}

void Camera::SetFov(float fov) {
  if (fov <= 0.1f) return;
  // The limit is on the vertical angle: 6.0 gives 6.0 x 272 / 480 = 3.4, past pi, and falls back
  // to the default, while 5.0 gives 2.83 and is kept.
  fov_ = fov * 272.0f / 480.0f >= kPi ? kDefaultFov : fov;
}

void Camera::SetClip(float nearZ, float farZ) {
  near_ = nearZ;
  far_ = farZ;
}

void Camera::Apply() {
  ScePspFVector3 eye = NegX(eye_), centre = NegX(center_), up = NegX(up_);
  sceGumMatrixMode(sce::kGuView);
  sceGumLoadIdentity();
  ScePspFVector3 flip{-1.0f, -1.0f, 1.0f};
  // GUM multiplies onto the current matrix, so the call made last acts on a point first: the
  // look-at runs, then this flip of x and y in view space.
  sceGumScale(&flip);
  sceGumLookAt(&eye, &centre, &up);
  // Storing reads whichever matrix the mode selects, so it has to come before the switch to
  // projection.
  sceGumStoreMatrix(&worldToView_);
  sceGumMatrixMode(sce::kGuProjection);
  sceGumLoadIdentity();
  float fovy = fov_ * 272.0f / 480.0f;
  sceGumPerspective(fovy * 180.0f / kPi, 480.0f / 272.0f, near_, far_);
  sceGumStoreMatrix(&viewToClip_);
  sceGumMatrixMode(sce::kGuModel);
}

int Camera::Project(const vlibVec3* point, vlibVec3* out, const ScePspFMatrix4* model) const {
  ScePspFVector4 p{point->x, point->y, point->z, 1.0f};
  if (model) p = Transform(p, *model);
  p = Transform(Transform(p, worldToView_), viewToClip_);
  bool finite = std::isfinite(p.w);
  // A w that is 0 or not finite is replaced by 1 so the division can go on. Only the non-finite
  // case returns 1; out is written either way.
  float h = (!finite || p.w == 0.0f) ? 1.0f : p.w;
  out->x = 240.0f - 240.0f * p.x / h;
  out->y = 136.0f - 136.0f * p.y / h;
  out->z = 32768.0f - 32768.0f * p.z / h;
  return finite ? 0 : 1;
}

}  // namespace d3

// ---- VisibleState -----------------------------------------------------------------------------------

void VisibleState::CreateAllocator() {
  if (!gStates.initialised) gStates.Create("vx::gu::VisibleState", 400, sizeof(VisibleState), 16);
}
void VisibleState::DestroyAllocator() { gStates.Destroy(); }

VisibleState* VisibleState::Alloc() {
  // Created on demand, so a state can be made before vlibGu3dInit. The block holds no valid state
  // until Init has run.
  CreateAllocator();
  return static_cast<VisibleState*>(gStates.Alloc());
}
void VisibleState::Free(VisibleState* state) { gStates.Free(state); }

VisibleState* VisibleState::Create(std::int32_t flags) {
  VisibleState* s = Alloc();
  if (s) s->Init(flags);
  return s;
}

VisibleState* VisibleState::Clone(const VisibleState* source) {
  VisibleState* s = Create(0);
  if (s && source) Copy(s, source);
  return s;
}

int VisibleState::Release(VisibleState* state) {
  if (!state) return 0;
  int count = --state->refCount;
  if (count <= 0) Free(state);
  return count;
}

void VisibleState::Copy(VisibleState* d, const VisibleState* s) {
  // The count belongs to the destination's holders, so the source's must not overwrite it.
  std::int32_t keep = d->refCount;
  std::memcpy(static_cast<void*>(d), s, sizeof *d);
  d->refCount = keep;
}

VisibleState* VisibleState::Assign(VisibleState* d, const VisibleState* s) {
  Copy(d, s);
  return d;
}

void VisibleState::CopyTransform(VisibleState* d, const VisibleState* s) {
  d->matrix = s->matrix;
  d->scale = s->scale;
  d->rotation = s->rotation;
  d->dirty = s->dirty;
}

void VisibleState::Init(std::int32_t flags) {
  refCount = 1;
  // Must precede StoreIdentity, which derives renderFlags from userFlags.
  userFlags = flags;
  StoreIdentity();
}

void VisibleState::StoreIdentity() {
  std::memset(&matrix, 0, sizeof matrix);
  matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
  scale = {1.0f, 1.0f, 1.0f};
  rotation = {0.0f, 0.0f, 0.0f};
  dirty = kDirtyRotation | kDirtyTranslation | kDirtyScale;
  // Bit 0x10, culling, is forced on and 0x320 is stripped: userFlags 0x322 becomes 0x12, depth
  // test plus culling.
  renderFlags = (std::uint32_t(userFlags) | 0x10) & ~0x320u;
  drawType = 2;
  colour = 0xFFFFFFFF;
  depthFlags = 8;
  attachment1 = attachment2 = nullptr;
}

void VisibleState::SetMatrix(const vlibMatrix& m) {
  // Same matrix and nothing pending: the changed bit keeps its value, so setting it again reports
  // no new change.
  if (!(dirty & 0x7) && std::memcmp(&matrix, &m, sizeof m) == 0) {
    dirty = (dirty & ~0xFu) | kMatrixGiven;
    return;
  }
  matrix = m;
  // Clearing the three dirty bits stops Update from rebuilding over the given matrix out of scale
  // and rotation, which are not taken from m.
  dirty = (dirty & ~0x1Fu) | kMatrixGiven | kMatrixChanged;
}

bool VisibleState::Update() {
  if (!(dirty & 0x7)) return (dirty & kMatrixChanged) != 0;
  vlibMatrix m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) {
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) m.m[row * 4 + col] *= s[row];
  }
  if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f) vlibMatRotateXYZ(&m, &rotation);
  // The translation lives only in the matrix, so it is carried over before the old one is
  // overwritten.
  m.m[12] = matrix.m[12];
  m.m[13] = matrix.m[13];
  m.m[14] = matrix.m[14];
  m.m[15] = 1.0f;
  matrix = m;
  dirty = (dirty & ~0x7u) | kMatrixChanged;
  return true;
}

void VisibleState::ApplyRenderState() const {
  auto set = [](int state, bool on) { on ? sceGuEnable(state) : sceGuDisable(state); };
  set(sce::kGuAlphaTest, renderFlags & 0x1);
  if (renderFlags & 0x1) sceGuAlphaFunc(sce::kGuGreater, 0, 0xFF);
  set(sce::kGuDepthTest, renderFlags & 0x2);
  set(sce::kGuScissorTest, renderFlags & 0x4);
  set(sce::kGuStencilTest, renderFlags & 0x8);
  switch (drawType) {
    case 1: case 9: sceGuDisable(sce::kGuBlend); break;
    case 2: case 5: case 8:
      sceGuEnable(sce::kGuBlend);
      sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
      break;
    // Adds the source, weighted by its alpha, to the full destination: the fixed factor 0xFFFFFF
    // is 1 for each channel.
    case 3: case 6:
      sceGuEnable(sce::kGuBlend);
      sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuFix, 0, 0xFFFFFF);
      break;
    case 4: case 7:
      sceGuEnable(sce::kGuBlend);
      sceGuBlendFunc(sce::kGuSubtract, sce::kGuSrcAlpha, sce::kGuFix, 0, 0xFFFFFF);
      break;
    default: break;
  }
  set(sce::kGuCullFace, renderFlags & 0x10);
  set(sce::kGuFog, renderFlags & 0x40);
  set(sce::kGuClipPlanes, renderFlags & 0x80);
  sceGuDisable(sce::kGuLighting);
  set(sce::kGuColorLogicOp, renderFlags & 0x2000);
  // A mask of 1 turns depth writes off; the initial depthFlags of 8 leaves them on.
  sceGuDepthMask((depthFlags & 0x10) ? 1 : 0);
}

void VisibleState::Dump(int, int) const {}

// ---- Visible3d --------------------------------------------------------------------------------------

namespace d3 {

Visible3d::Visible3d(std::int32_t userFlags, const char* name, std::uint16_t layer)
    : Visible(name, layer), state(VisibleState::Create(userFlags)) {}

Visible3d::~Visible3d() { VisibleState::Release(state); }

void Visible3d::Prepare() {
  if (!state) return;
  if (state->attachment1) state->attachment1->Prepare();
  if (state->attachment2) state->attachment2->Prepare();
  state->Update();
  // Without a current camera there is no screen depth; the last one stays.
  if (Camera* camera = gCurrentCamera) {
    vlibVec3 at{state->matrix.m[12], state->matrix.m[13], state->matrix.m[14]}, out{};
    camera->Project(&at, &out, nullptr);
    // The float's bits are copied as they are, not converted; from 0 upwards they sort in the same
    // order as the floats.
    std::memcpy(&depth, &out.z, sizeof depth);
  }
}

void Visible3d::Draw() {
  if (!state) return;
  // Attachments may set GE state of their own, so this object's state goes last and wins.
  if (state->attachment1) state->attachment1->Draw();
  if (state->attachment2) state->attachment2->Draw();
  state->ApplyRenderState();
}

void Visible3d::Dump(int indent, int mode) {
  if (state) state->Dump(indent + 2, mode);
}

}  // namespace d3
}  // namespace vx::gu

vx::gu::d3::Camera* vlibGuGetCurrentCamera() { return vx::gu::gCurrentCamera; }

void vlibGu3dInit() {
  if (vx::gu::g3dReady) return;
  vx::gu::VisibleState::CreateAllocator();
  vlibGuModelInit();
  vx::gu::g3dReady = true;
}

void vlibGu3dTerm() {
  if (!vx::gu::g3dReady) return;
  // Reverse order of vlibGu3dInit: the models go before the state pool.
  vlibGuModelTerm();
  vx::gu::VisibleState::DestroyAllocator();
  vx::gu::g3dReady = false;
}
