/*
 * Implements the scene graph's drawable node and a group that draws its children as a unit. A
 * frame holds counted references to a visible state and a light, and the state may be shared, so
 * changing alpha or matrix through one frame shows in the others that hold it. FrameUpdate stores
 * the view depth that a sorted group later reads in Draw, so it has to run first for the order to
 * be current. The group then passes its own draw type, flags and alpha down to its children.
 */
#include "engine/graphics/v3dframe.h"

#include <algorithm>
#include <cstdlib>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

// Indexed by draw type. Types 2 to 4 and 5 to 7 map to the same three kinds, so the kind alone
// does not tell the two ranges apart.
constexpr std::int32_t kDrawKinds[10] = {0, 2, 16, 17, 18, 16, 17, 18, 2, 1};
// This is 1/128: an alpha byte of 1 (about 0.0039) falls below it and 2 (about 0.0078431) lies
// just above.
constexpr float kVisibleAlpha = 0.0078125f;
// Bit 1 of the visible state's flags word: cut transparent texels.
constexpr std::uint32_t kAlphaCutBit = 0x2;

// Groups draw equal sort values farther first; never equal, so the order is total.
int CompareGroupKeys(const void* left, const void* right) {
  const auto* a = static_cast<const v3dDrawKey*>(left);
  const auto* b = static_cast<const v3dDrawKey*>(right);
  if (a->sortValue != b->sortValue) return a->sortValue < b->sortValue ? -1 : 1;
  return a->depth < b->depth ? 1 : -1;
}

}  // namespace

// Out-of-range types such as -1 or 12 get the entry of type 1, which is 2.
std::int32_t v3dDrawKindOf(std::int32_t drawType) {
  return drawType >= 0 && drawType < 10 ? kDrawKinds[drawType] : kDrawKinds[1];
}

v3dFrame::v3dFrame() : state_(vx::gu::VisibleState::Create(0)) {}

v3dFrame::v3dFrame(const v3dFrame& source)
    : vlibObject(), state_(vx::gu::VisibleState::Clone(source.state_)) {
  if (vlibObjectIsValid(&source)) CopyValues(&source);
}

v3dFrame::v3dFrame(const v3dFrame& source, Unnamed)
    : vlibObject(vlibObject::Unnamed{}),
      state_(vx::gu::VisibleState::Clone(source.state_)),
      priority_(source.priority_),
      hidden_(source.hidden_) {
  if (vlibObjectIsValid(&source)) CopyValues(&source);
}

// Detaching comes before the validity test, so the lists drop their pointers to this frame even
// when it does not pass. The state goes last.
v3dFrame::~v3dFrame() {
  vlib3dFrameList::DetachFromAll(this);
  if (vlibObjectIsValid(this)) {
    ReleaseResources();
    ReleaseVisibleState();
  }
}

// The source's light is retained for this frame; a light this frame held before is released
// first, so that copying values over a lit frame keeps the counts balanced.
void v3dFrame::CopyValues(const v3dFrame* source) {
  // The values go into the state this frame already holds; the source's state is not shared. A
  // source without a light leaves this frame's light in place.
  vx::gu::VisibleState::Copy(state_, source->state_);
  priority_ = source->priority_;
  hidden_ = source->hidden_;
  if (source->light_ != nullptr && source->light_ != light_) {
    vlibObjectRetain(source->light_);
    vlibObjectRelease(light_);
    light_ = source->light_;
  }
  name_.Assign(source->name_);
}

void v3dFrame::ReleaseResources() {
  vlib3dFrameList::DetachFromAll(this);
  if (vlibObjectIsValid(this)) {
    vlibObjectRelease(light_);
    light_ = nullptr;
  }
}

// Of the visible state, only the matrix is reset; colour and draw type keep their values.
void v3dFrame::ResetFrame() {
  vlibObjectRelease(light_);
  light_ = nullptr;
  priority_ = kDefaultPriority;
  hidden_ = 0;
  vlibMatrix identity{};
  identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
  state_->matrix = identity;
}

// Null gives the frame a fresh state of its own. Another frame's state gains a reference before
// the old one is released, and setting the state already held changes nothing, so the counts stay
// balanced.
void v3dFrame::SetVisibleState(vx::gu::VisibleState* state) {
  if (state == nullptr) {
    state = vx::gu::VisibleState::Create(0);
  } else if (state != state_) {
    ++state->refCount;
  } else {
    return;
  }
  vx::gu::VisibleState::Release(state_);
  state_ = state;
}

// Leaves state_ null while the getters read through it unchecked, so a state must be set before
// the frame is used again.
void v3dFrame::ReleaseVisibleState() {
  vx::gu::VisibleState::Release(state_);
  state_ = nullptr;
}

void v3dFrame::SetDrawType(std::int32_t value) {
  state_->drawType = value;
}

void v3dFrame::SetLight(v3dLight* light) {
  vlibObjectRetain(light);
  vlibObjectRelease(light_);
  light_ = light;
}

// The frame's own light wins over the world's. The result is null when there is neither, so
// callers must allow for that.
v3dLight* v3dFrame::GetEffectiveLight() const {
  if (light_ != nullptr) return light_;
  v3dWorld* world = v3dCurrentWorld();
  return world != nullptr ? world->GetLight() : nullptr;
}

// The alpha is clamped and truncated into the top byte, leaving the other 24 bits alone: 0.5 gives
// 127.5, stored as 127.
void v3dFrame::SetAlpha(float alpha) {
  int byte = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
  std::uint32_t top = static_cast<std::uint32_t>(std::clamp(byte, 0, 255));
  if ((state_->colour >> 24) != top) state_->colour = (state_->colour & 0x00FFFFFFu) | top << 24;
}

float v3dFrame::GetScaleMean() const {
  return (state_->scale.x + state_->scale.y + state_->scale.z) / 3.0f;
}

std::int32_t v3dFrame::GetDrawKind() const { return v3dDrawKindOf(state_->drawType); }

// Priority 8 falls to the default case and gives 3 * 8 + 248 = 272; 18 gives 54 + 65436 = 65490.
// The result has 16 bits, and 33 is the last priority that fits, at 65535.
std::uint16_t v3dFrame::GetLayer(std::int32_t priority) {
  if (priority < 0) return 65535;
  if (priority >= 18) return static_cast<std::uint16_t>(3 * priority + 65436);
  switch (priority) {
    case 0: return 10;
    case 1: return 20;
    case 2: return 89;
    case 15: return 65445;
    case 16: return 65455;
    case 17: return 65525;
    default: return static_cast<std::uint16_t>(3 * priority + 248);
  }
}

// The state is updated before its matrix is read. Without a current world, the z translation
// itself serves as the depth.
void v3dFrame::UpdateDepth() {
  state_->Update();
  const float* m = state_->matrix.m;
  v3dWorld* world = v3dCurrentWorld();
  if (world == nullptr) {
    viewDepth_ = m[14];
    return;
  }
  const qmxVector position = {m[12], m[13], m[14], 1.0f};
  qmxVector out = {};
  world->TransformPoint(&out, &position, nullptr);
  viewDepth_ = out.z;
}

// UpdateDepth is called for the refreshed matrix and also renews the view depth. Without a world,
// out is left untouched.
void v3dFrame::ProjectPoint(qmxVector* out, const qmxVector* point) {
  UpdateDepth();
  v3dWorld* world = v3dCurrentWorld();
  if (world == nullptr) return;
  qmxMatrix matrix;
  std::copy(state_->matrix.m, state_->matrix.m + 16, &matrix.m[0][0]);
  world->TransformPoint(out, point, &matrix);
}

void v3dFrame::SetMatrix(const vlibMatrix& m) { state_->SetMatrix(m); }

// ---- Frame group ---------------------------------------------------------------------------------

v3dFrameGroup::v3dFrameGroup() { SetName("v3dFrameGroup"); }

// A group made from a frame starts empty and draws its children in list order, whereas a default
// group sorts them.
v3dFrameGroup::v3dFrameGroup(const v3dFrame& source) : v3dFrame(source), sorted_(0) {
  SetName("v3dFrameGroup");
}

v3dFrameGroup::v3dFrameGroup(const v3dFrame& source, Unnamed)
    : v3dFrame(source, Unnamed{}), sorted_(0) {
  SetName("v3dFrameGroup");
}

// Children get their view depth refreshed only; the group does not run their own updates.
void v3dFrameGroup::FrameUpdate() {
  for (int i = 0; i < children_.count_; ++i) {
    // The qualified call bypasses overrides, so for a nested group its own depth is refreshed but
    // not those of its children.
    if (v3dFrame* child = v3dShownFrame(children_.slots_[i])) child->v3dFrame::FrameUpdate();
  }
}

// The caller's array must have room for children_.count_ keys. Priority dominates the sort value
// and draw type breaks ties: priority 8 with type 3 gives 803. The key keeps the list slot, which
// Draw uses to find the child again after sorting.
int v3dFrameGroup::BuildKeys(v3dDrawKey* keys) {
  int n = 0;
  for (int k = 0; k < children_.count_; ++k) {
    v3dFrame* child = v3dShownFrame(children_.slots_[k]);
    if (child == nullptr) continue;
    keys[n++] = {child->viewDepth_,
                 static_cast<std::uint16_t>(child->priority_ * 100 + child->GetDrawType()),
                 static_cast<std::uint16_t>(k)};
  }
  if (n > 0) std::qsort(keys, n, sizeof(v3dDrawKey), CompareGroupKeys);
  return n;
}

// When group and child both have type 1, the child draws itself and no alpha is combined.
// Otherwise the alphas multiply, so 128/255 on both gives about 0.25, and a nearly invisible child
// is skipped. A type 1 group lets a translucent child keep its own type; in the remaining cases
// the group's type replaces it. The depth flags and alpha cut come from the group.
void v3dFrameGroup::DrawChild(v3dFrame* child, float groupAlpha, std::int32_t groupType) {
  if (child == nullptr) return;
  std::int32_t childType = child->GetDrawType();
  if (groupType == 1 && childType == 1) {
    child->Draw();
    return;
  }
  float alpha = groupAlpha * (static_cast<float>(child->GetAlphaByte()) / 255.0f);
  if (alpha < kVisibleAlpha) return;
  std::int32_t type = groupType == 1 && alpha != 1.0f ? childType : groupType;
  child->DrawWith(type, state_->depthFlags, state_->renderFlags & kAlphaCutBit, 0, 0, alpha);
}

void v3dFrameGroup::Draw() {
  float groupAlpha = static_cast<float>(GetAlphaByte()) / 255.0f;
  std::int32_t groupType = GetDrawType();
  if (!sorted_) {
    for (int k = 0; k < children_.count_; ++k) {
      DrawChild(v3dShownFrame(children_.slots_[k]), groupAlpha, groupType);
    }
    return;
  }
  v3dDrawKey stackKeys[kStackKeys];
  v3dDrawKey* keys = stackKeys;
  // Up to 256 children use the stack array and 257 or more need a heap block. If that allocation
  // fails, the group is not drawn this time.
  if (children_.count_ > kStackKeys) {
    keys = static_cast<v3dDrawKey*>(vlibAlloc(sizeof(v3dDrawKey) * children_.count_));
    if (keys == nullptr) return;
  }
  int n = BuildKeys(keys);
  for (int k = 0; k < n; ++k) {
    DrawChild(v3dShownFrame(children_.slots_[keys[k].slot]), groupAlpha, groupType);
  }
  if (keys != stackKeys) vlibFree(keys);
}

}  // namespace vlib::graphics
