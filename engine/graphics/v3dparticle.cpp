/*
 * Keeps every particle in one allocation, with each record on either the free list or the live
 * list, so emission allocates nothing. FrameUpdate moves at most one record to the live list, then
 * ages all live particles and gives the expired ones back. Draw changes no particle and shows what
 * the last FrameUpdate left. Emit copies colour and velocity into the record, so those setters
 * shape later particles, while fade, animation, lifetime and size are read anew and also act on
 * live ones.
 */
#include "engine/graphics/v3dparticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/v3dpackage.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxprim.h"
#include "engine/qmx/qmxstate.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

float Radians(std::uint32_t degrees) {
  return static_cast<float>(static_cast<double>(degrees) * 3.141592653589793 / 180.0);
}

qmxMatrix Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  return {{{a, b, c, 0.0f}, {d, e, f, 0.0f}, {g, h, i, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// A x B for row vectors: A applies first.
qmxMatrix Then(const qmxMatrix& a, const qmxMatrix& b) {
  qmxMatrix out;
  qmxMatrixMultiply(&out, &b, &a);
  return out;
}

}  // namespace

v3dparticle::v3dparticle(int maxCount) : maxCount_(std::max(maxCount, 1)) {
  SetName("v3dparticle");
  priority_ = 14;
  SetDrawType(3);
  state_->depthFlags |= 0x18;
  state_->renderFlags |= 0x2;
  state_->matrix.m[12] = state_->matrix.m[13] = state_->matrix.m[14] = 0.0f;
  pool_ = static_cast<vlibParticle*>(vlibAlloc(sizeof(vlibParticle) * maxCount_));
  // Threads all records onto the free list; the null after the last one is what Emit reads as an
  // exhausted pool. The other fields stay unset until Emit clears the record.
  for (int i = 0; i < maxCount_; ++i) pool_[i].next = i + 1 < maxCount_ ? &pool_[i + 1] : nullptr;
  free_ = pool_;
  qmxMatrixIdentity(&basis_);
  qmxMatrixIdentity(&inverseBasis_);
}

v3dparticle::~v3dparticle() {
  vlibFree(pool_);
  pool_ = nullptr;
}

void v3dparticle::SetEmitPosition(float x, float y, float z) {
  emitPosition_ = {x, y, z, 1.0f};
  // With a pool of one, the live particle is put back at the emitter on every call, so it follows
  // a moving emitter.
  if (maxCount_ == 1 && live_ != nullptr) live_->position = emitPosition_;
}

qmxVector* v3dparticle::GetEmitPosition(qmxVector* out) const {
  *out = emitPosition_;
  return out;
}

void v3dparticle::SetColor(float r, float g, float b) {
  colour_.x = r;
  colour_.y = g;
  colour_.z = b;
}

void v3dparticle::SetDirection(int angle, float x, float y, float z) {
  direction_.x = x;
  direction_.y = y;
  direction_.z = z;
  if (x == 0.0f && y == 0.0f && z == 0.0f) return;
  float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
  direction_ = {x * inverse, y * inverse, z * inverse, 0.0f};
  if (angle == 0) return;
  spread_ = 1;
  spreadAngle_ = std::min(std::abs(angle), 180);
  const float dx = direction_.x, dy = direction_.y, dz = direction_.z;
  // Builds the rotation that takes the unit direction onto +Z. rx turns it about X to (dx, 0, e),
  // then ry turns it about Y to (0, 0, 1). For input (0, 3, 4) the unit vector is (0, 0.6, 0.8)
  // and e is 1. A direction along X has e = 0: it needs no first turn, and the identity avoids
  // dividing by zero.
  float e = std::sqrt(dy * dy + dz * dz);
  qmxMatrix rx;
  if (e == 0.0f) {
    qmxMatrixIdentity(&rx);
  } else {
    rx = Rows(1, 0, 0, 0, dz / e, dy / e, 0, -dy / e, dz / e);
  }
  const qmxMatrix ry = Rows(e, 0, dx, 0, 1, 0, -dx, 0, e);
  basis_ = Then(rx, ry);
  qmxMatrixIdentity(&inverseBasis_);
  // The transpose of a pure rotation is its inverse, so swapping rows and columns is enough.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverseBasis_.m[r][c] = basis_.m[c][r];
  }
}

void v3dparticle::SetTexRect(float u0, float v0, float u1, float v1) {
  texRect_[0] = u0;
  texRect_[1] = v0;
  texRect_[2] = u1;
  texRect_[3] = v1;
}

void v3dparticle::SetFadeFrames(int first, int last) {
  fadeStart_ = first;
  fadeEnd_ = last;
}

void v3dparticle::SetAlphaRange(float a0, float a1) {
  alphaStart_ = a0;
  alphaEnd_ = a1;
  // New particles start at a0 and keep it until they reach fadeStart_, where Step begins to write
  // the alpha.
  colour_.h = a0;
}

void v3dparticle::SetAnimTimes(const std::int32_t* table, int count, int loop) {
  if (count > kMaxAnimEntries) return;
  animLoop_ = loop;
  animTimes_ = table;
}

void v3dparticle::SetAnimTextures(const std::int32_t* table, int count) {
  // An empty table would leave the last index at -1, which the animation step then takes.
  if (count < 1 || count > kMaxAnimEntries) return;
  animLast_ = count - 1;
  animTextures_ = table;
}

int v3dparticle::LiveCount() const {
  int n = 0;
  for (const vlibParticle* p = live_; p != nullptr; p = p->next) ++n;
  return n;
}

// Picks a direction inside a cone around direction_: turn the axis to +Z, tilt it by phi about X,
// spin it by theta about Z, then turn back. The tilt must come before the spin, since spinning a
// vector that still lies on Z changes nothing and all particles would fan out in one plane.
void v3dparticle::Scatter(vlibParticle* p) const {
  float theta = Radians(vlibRand(360));
  float phi = Radians(vlibRand(spreadAngle_ + 1));
  const qmxMatrix rz = Rows(std::cos(theta), std::sin(theta), 0, -std::sin(theta), std::cos(theta),
                            0, 0, 0, 1);
  const qmxMatrix rx = Rows(1, 0, 0, 0, std::cos(phi), std::sin(phi), 0, -std::sin(phi),
                            std::cos(phi));
  const qmxMatrix m = Then(Then(Then(basis_, rx), rz), inverseBasis_);
  qmxVectorTransform(&p->velocity, &m, &direction_);
}

// Adds at most one particle per call, and none while the pool is used up. A pool of one skips the
// random draw, so its particle is replaced on the update after it expires.
void v3dparticle::Emit() {
  if (free_ == nullptr) return;
  if (maxCount_ != 1 && static_cast<std::int32_t>(vlibRand(100)) >= emitRate_) return;
  vlibParticle* p = free_;
  // The link must be read before the memset below wipes it.
  free_ = p->next;
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->next = live_;
  live_ = p;
  p->position = {emitPosition_.x, emitPosition_.y, emitPosition_.z, 1.0f};
  p->colour = colour_;
  // Step runs in the same update and raises both counters to 0, so a new particle is first seen at
  // age 0.
  p->age = -1;
  p->animTimer = -1;
  if (spread_) {
    Scatter(p);
  } else {
    p->velocity = direction_;
  }
  p->velocity.x *= speed_;
  p->velocity.y *= speed_;
  p->velocity.z *= speed_;
}

void v3dparticle::Step(vlibParticle* p, float slope) const {
  ++p->age;
  ++p->animTimer;
  if (p->age >= fadeStart_) {
    float alpha = static_cast<float>(p->age - fadeStart_) * slope + alphaStart_;
    p->colour.h = std::clamp(alpha, 0.0f, 1.0f);
  }
  if (drawMode_ == 0) {
    if (p->animIndex < animLast_) {
      // The timer runs on across entries, so the times count from the start of the cycle and must
      // rise. With times 4, 8, 12 and looping, the index becomes 1 at 4, 2 at 8, and at 12 both
      // index and timer return to 0.
      if (p->animTimer == animTimes_[p->animIndex]) ++p->animIndex;
    } else if (animLoop_) {
      p->animIndex = animLast_;
      if (animLast_ != 0 && p->animTimer == animTimes_[animLast_]) {
        p->animIndex = 0;
        p->animTimer = 0;
      }
    }
  }
  // No movement at age 0, so the first frame shows the particle exactly at the emit position.
  if (p->age != 0) {
    p->position.x += p->velocity.x;
    p->position.y += p->velocity.y;
    p->position.z += p->velocity.z;
    p->position.h += p->velocity.h;
  }
  if (p->age >= appearAge_) p->visible = 1;
}

void v3dparticle::FrameUpdate() {
  Emit();
  // Step reads animTimes_ without a null check, so mode 0 needs both tables by now. The switch to
  // mode 1 lasts until SetDrawMode is called again.
  if (drawMode_ == 0 && (animTimes_ == nullptr || animTextures_ == nullptr)) drawMode_ = 1;
  // Equal fade ages make a step: the alpha jumps to its end value at the fade age.
  int span = fadeEnd_ - fadeStart_;
  // Alpha from 1 to 0 over ages 0 to 200 gives a slope of -0.005, so Step sets 0.75 at age 50.
  float slope = span != 0 ? (alphaEnd_ - alphaStart_) / static_cast<float>(span) : 0.0f;
  bool step = span == 0;
  vlibParticle** link = &live_;
  while (vlibParticle* p = *link) {
    Step(p, slope);
    if (step && p->age >= fadeStart_) p->colour.h = std::clamp(alphaEnd_, 0.0f, 1.0f);
    // Checked after ageing: a lifetime of 200 leaves the particle live for ages 0 to 199.
    if (p->age >= lifetime_) {
      *link = p->next;
      // The particle is already out of the live list here; relinking it earlier would lead the
      // live list into the free one.
      p->next = free_;
      free_ = p;
    } else {
      link = &p->next;
    }
  }
}

void v3dparticle::DrawParticle(const vlibParticle* p) {
  qmxRenderList* list = vlibQmxGetRenderList();
  std::int32_t texture = -1;
  // The texture table may have been dropped or shortened since the last step: an index it no
  // longer holds draws without a texture.
  if (drawMode_ == 0 && animTextures_ != nullptr && p->animIndex >= 0 &&
      p->animIndex <= animLast_) {
    std::int32_t wanted = animTextures_[p->animIndex];
    vlibTextureRegistry* registry = vlibTextureRegistryGet();
    if (registry != nullptr && registry->IsReady(wanted)) texture = wanted;
  }
  qmxRenderState* state =
      vlibQmxUseState(list, texture >= 0 ? &texture : nullptr, texture >= 0 ? 1 : 0, 0, 0.0f);
  // A billboard's segment (view state, fog, draw state, texture, quad, default state) takes about
  // 512 bytes, far more than a segment's begin makes sure of: without its room it is not drawn, as
  // any segment is once frame memory runs short.
  constexpr std::uint32_t kSegmentBytes = 768;
  if (!qmxContextRoom(vlibQmxGetContext(), kSegmentBytes)) return;
  if (vlibQmxBeginSegment(kQmxSegmentDepthItem, list, 0.0f) == nullptr) return;
  vlibQmxWriteDrawState(GetDrawKind(), state_->depthFlags, state_->renderFlags & 0x2);
  // Modes other than textured (0) draw plain billboards instead of ending the program.
  bool textured = drawMode_ == 0;
  qmxWord* w = qmxBillboardBegin(vlibQmxGetWritePointer(), list, textured);
  qmxBillboardBasisScaled(list, sizeX_, sizeY_);
  if (textured) {
    if (state != nullptr) w = qmxEmitMeshTexture(w, vlibQmxGetContext(), state, 0);
    w = qmxBillboardTexRect(w, texRect_);
  }
  const qmxBillboard billboard = {p->position.x, p->position.y, p->position.z, p->position.h};
  w = qmxBillboardDraw(w, &billboard, &p->colour);
  w = qmxBillboardEnd(w);
  // The billboard calls advance only the local pointer w, so the end position is handed back
  // before the segment is closed.
  vlibQmxSetWritePointer(qmxEmitDefaultState(w));
  vlibQmxEndSegment();
}

void v3dparticle::Draw() {
  qmxRenderList* list = vlibQmxGetRenderList();
  // Billboards face the camera of the list's view; a layer without a camera has none.
  if (list == nullptr || list->view == nullptr) return;
  for (const vlibParticle* p = live_; p != nullptr; p = p->next) {
    if (p->visible) DrawParticle(p);
  }
  if (qmxWord* w = vlibQmxBeginSegment(kQmxSegmentLayerLast, list, 0.0f)) {
    vlibQmxSetWritePointer(qmxEmitDefaultState(w));
    vlibQmxEndSegment();
  }
}

}  // namespace vlib::graphics
