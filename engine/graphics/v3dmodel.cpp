/*
 * Places a package model in a frame, animates it and draws it. LoadModel takes a model data from
 * the object manager, and LoadMotion makes the motion control when the first motion is asked for.
 * FrameUpdate advances that control; Draw then hands the frame's matrix and the control's palette
 * to the model data, which does the drawing. Copies share the model data through its reference
 * count but get a control of their own. Node and motion queries on an empty model return a
 * fallback value instead of failing.
 */
#include "engine/graphics/v3dmodel.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/v3dlight.h"
#include "engine/io/vlibpath.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

// The allocator is created on the first call, so operator new works whether or not CreateAllocator
// ran before it.
vx::heap::BlockAllocator& Allocator() {
  static vx::heap::BlockAllocator allocator;
  if (!allocator.initialised) allocator.Create("v3dModel", 230, sizeof(v3dModel), 16);
  return allocator;
}

// This is 1/128, so of the alpha bytes only 0 and 1 count as invisible: 1/255 is about 0.0039,
// while 2/255 is about 0.00784 and is drawn.
constexpr float kVisibleAlpha = 0.0078125f;

}  // namespace

void v3dModel::CreateAllocator() { Allocator(); }
void* v3dModel::operator new(std::size_t) { return Allocator().Alloc(); }
void v3dModel::operator delete(void* object) { Allocator().Free(object); }

v3dModel::v3dModel() { SetName("v3dModel"); }

v3dModel::v3dModel(const char* fileName) { LoadModel(fileName); }

v3dModel::v3dModel(const v3dModel& source) : v3dFrame(source) { ShareFrom(&source); }

v3dModel::~v3dModel() { ReleaseModel(); }

// The source's model data is shared (one more reference) and its motion control cloned.
void v3dModel::ShareFrom(const v3dModel* source) {
  modelData_ = source->modelData_;
  vlibObjectRetain(modelData_);
  if (source->control_ != nullptr) {
    control_ = source->control_->Clone();
    // The clone comes from the source's control, so its model_ must be pointed at this model.
    control_->model_ = this;
  }
}

// Zero means ready. A missing model data gives 1, then the first non-zero status wins, the model
// data's before the control's, so a model whose motions are still loading is not ready either.
int v3dModel::GetLoadStatus() {
  if (modelData_ == nullptr) return 1;
  if (int status = modelData_->GetLoadStatus()) return status;
  return control_ != nullptr ? control_->GetLoadStatus() : 0;
}

// An empty name returns before ReloadReset and leaves the current model in place, whereas a name
// that cannot be loaded has already cost the old one. A result of 1 says only that the manager
// gave an object; GetLoadStatus tells whether it can be drawn.
int v3dModel::LoadModel(const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return 0;
  char resolved[kPathRoom];
  vlibResolvePath(fileName, resolved, kPathRoom, 0);
  ReloadReset();
  SetName(resolved);
  modelData_ = vlibObjMan().FindOrLoadModelData(resolved);
  return modelData_ != nullptr ? 1 : 0;
}

// Both pointers are cleared after their release, so a second call cannot give the same reference
// back twice.
void v3dModel::DropModel() {
  vlibObjMan().ReleaseShared(modelData_);
  modelData_ = nullptr;
  vlibObjMan().ReleaseShared(control_);
  control_ = nullptr;
}

void v3dModel::ReleaseModel() {
  DropModel();
  ReleaseResources();
}

// Loading or assigning again keeps the model in the lists that hold it: leaving them without
// their references being released would leave those references unbalanced.
void v3dModel::ReloadReset() {
  DropModel();
  vlibObjectRelease(light_);
  light_ = nullptr;
}

int v3dModel::Assign(const v3dModel* source) {
  // Dropping its own data first would leave a model assigned to itself empty.
  if (source == this) return 1;
  // When both models share one model data, the source's own reference keeps it alive through this
  // drop. A null source leaves the model empty and returns 0.
  ReloadReset();
  if (source == nullptr) return 0;
  CopyValues(source);
  // An assigned model is shown even when the source is hidden, so this must come after CopyValues.
  hidden_ = 0;
  ShareFrom(source);
  return 1;
}

v3dModel* v3dModel::Clone() const { return new v3dModel(*this); }

void v3dModel::SetMaterialTexture(const char* name, std::int32_t textureIndex, std::uint32_t) {
  if (modelData_ != nullptr) modelData_->SetMaterialTexture(name, textureIndex);
}

int v3dModel::LoadMotion(const char* fileName, int slot) {
  if (fileName == nullptr || fileName[0] == '\0') {
    vlibLog(4, "v3dmodel", __LINE__, "LoadMotion", "no filename(%s)\n", fileName ? fileName : "");
    return 0;
  }
  // A model that never loads a motion keeps a null control and is drawn with a null palette.
  if (control_ == nullptr) control_ = new v3dMotionControl(this);
  control_->Load(fileName, slot);
  return 0;
}

int v3dModel::LoadWithMotions(const char* const* names) {
  LoadModel(names[0]);
  // The list ends with a null and its first entry must be the model: {"m", "a", "b", null} puts
  // "a" in slot 0 and "b" in slot 1.
  for (int i = 1; names[i] != nullptr; ++i) LoadMotion(names[i], i - 1);
  return 1;
}

int v3dModel::GetNodeCount() const { return modelData_ ? modelData_->GetNodeCount() : 0; }

int v3dModel::FindNode(const char* name) const {
  return modelData_ ? modelData_->FindNode(name) : 0;
}

const char* v3dModel::GetNodeName(int id) const {
  return modelData_ ? modelData_->GetNodeName(id) : nullptr;
}

qmxMatrix* v3dModel::GetBoneMatrix(int n, qmxMatrix* out) const {
  if (out == nullptr) return nullptr;
  if (modelData_ != nullptr && n >= 0 && n < GetNodeCount()) {
    const qmxMatrix* palette = control_ != nullptr ? control_->Palette() : nullptr;
    // The animated matrix is used only while a motion plays and when its last element is exactly
    // 1. Otherwise the node's rest matrix stands in, and identity when that is not available
    // either.
    if (palette != nullptr && control_->GetCurrent() != -1 && palette[n].m[3][3] == 1.0f) {
      *out = palette[n];
      return out;
    }
    if (modelData_->GetNodeMatrix(n, out) != nullptr) return out;
  }
  qmxMatrixIdentity(out);
  return out;
}

qmxMatrix* v3dModel::GetBoneWorldMatrix(int n, qmxMatrix* out) const {
  if (out == nullptr) return nullptr;
  // An index out of range gives plain identity, not the frame's placement, so GetBonePosition then
  // reports the world origin.
  if (modelData_ == nullptr || n < 0 || n >= GetNodeCount()) {
    qmxMatrixIdentity(out);
    return out;
  }
  qmxMatrix bone, frame;
  GetBoneMatrix(n, &bone);
  std::memcpy(&frame, state_->matrix.m, sizeof frame);
  // The bone's model-space matrix first, then the frame's placement.
  qmxMatrixMultiply(out, &frame, &bone);
  return out;
}

qmxVector* v3dModel::GetBonePosition(int n, qmxVector* out) const {
  qmxMatrix world;
  GetBoneWorldMatrix(n, &world);
  *out = {world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
  return out;
}

void v3dModel::SetFlagBit4(bool on) {
  if (on) {
    state_->renderFlags |= 0x10;
  } else {
    state_->renderFlags &= ~0x10u;
  }
}

// The motion the control plays, motion 0 when it plays none.
int v3dModel::GetMotionTrackCount() const {
  if (control_ == nullptr) return 0;
  return control_->GetTrackCount(std::max(control_->GetCurrent(), 0));
}

int v3dModel::FindMotionTrack(const char* name) const {
  if (control_ == nullptr) return -1;
  return control_->FindTrack(std::max(control_->GetCurrent(), 0), name);
}

const char* v3dModel::GetMotionTrackName(int index) const {
  if (control_ == nullptr) return nullptr;
  return control_->GetTrackName(std::max(control_->GetCurrent(), 0), index);
}

// Unlike DropModel this releases no references, so it fits only where they are accounted for
// elsewhere; the destructor will not release them afterwards.
void v3dModel::ForgetModel() {
  modelData_ = nullptr;
  control_ = nullptr;
}

void v3dModel::FrameUpdate() {
  // The motion advances here and not in Draw, so drawing a model several times in a frame does not
  // speed it up.
  if (control_ != nullptr) control_->Advance();
  UpdateDepth();
}

void v3dModel::Draw() {
  float alpha = static_cast<float>(GetAlphaByte()) / 255.0f;
  if (alpha <= kVisibleAlpha) return;
  // The frame's depth flags travel as the material bits and end up in each layer's flag byte, and
  // bit 0x2 of the render flags switches the alpha cut on.
  DrawWith(GetDrawType(), state_->depthFlags, state_->renderFlags & 0x2, 0, 0, alpha);
}

void v3dModel::DrawWith(std::int32_t drawType, std::uint32_t materialBits, std::uint32_t alphaCut,
                        std::uint32_t, std::uint32_t, float alphaFactor) {
  // Alpha is tested again because callers can reach this method without going through Draw.
  if (alphaFactor <= kVisibleAlpha || modelData_ == nullptr) return;
  qmxMatrix matrix;
  std::memcpy(&matrix, state_->matrix.m, sizeof matrix);
  const qmxMatrix* palette = control_ != nullptr ? control_->Palette() : nullptr;
  modelData_->Draw(drawType, materialBits, alphaCut, &matrix, palette, alphaFactor);
}

// Names the transform parts of a shown model that differ from a plain frame's. The engine's debug
// name call takes the name only; the listing's column and value go no further.
void v3dModel::DebugDump(int /*column*/, int /*value*/) {
  if (hidden_ || GetAlphaByte() == 0) return;
  auto differs = [](float x, float y, float z, float plain) {
    return x != plain || y != plain || z != plain;
  };
  // Elements 12 to 14 of the flat matrix are the translation, the same ones GetBonePosition reads
  // as m[3][0] to m[3][2].
  const float* m = state_->matrix.m;
  const vlibVec3& scale = state_->scale;
  const vlibVec3& rotation = state_->rotation;
  if (differs(m[12], m[13], m[14], 0.0f)) vlibDebugNameStub("translation");
  if (differs(scale.x, scale.y, scale.z, 1.0f)) vlibDebugNameStub("scale");
  if (differs(rotation.x, rotation.y, rotation.z, 0.0f)) vlibDebugNameStub("rotation");
}

}  // namespace vlib::graphics
