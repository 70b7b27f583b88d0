/*
 * Loads motion files into the slots of a set and turns the motion a control plays into one world
 * matrix per model node. Load stores the motion object in its slot before requesting the file, so
 * OnLoaded can map tracks to nodes and size the pose buffers. Advance then steps the tweens,
 * samples the current motion into the set's poses, mixes in the next one during a fade and
 * converts the result through local matrices into the control's palette. Several controls can
 * share a set, so its poses and local matrices are scratch space that the next Advance overwrites.
 */
#include "engine/graphics/v3dmotion.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmodeldata.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

// ---- Single motion -------------------------------------------------------------------------------

v3dSingleMotionData::~v3dSingleMotionData() {
  // The map is a heap block only when it outgrew mapRoom_; the inline array is part of this object
  // and must not reach vlibFree.
  if (trackMap_ != mapRoom_) vlibFree(trackMap_);
}

const qmxMotionFile* v3dSingleMotionData::File() const {
  return loadStatus_ == 0 ? static_cast<const qmxMotionFile*>(data_) : nullptr;
}

float v3dSingleMotionData::GetLength() const {
  const qmxMotionFile* file = File();
  return file != nullptr ? qmxMotion::GetLength(file) : 0.0f;
}

void v3dSingleMotionData::OnLoaded() {
  // Relocation comes before any read of track names or counts. On failure the status makes File()
  // return null, so the buffer is not sampled.
  if (qmxMotionRelocate(data_, dataSize_) != 0) {
    loadStatus_ = 1;
    return;
  }
  const auto* file = static_cast<const qmxMotionFile*>(data_);
  if (set_->modelData_ != nullptr) {
    trackMap_ = v3dMotionData::BuildTrackMap(set_->modelData_, file, mapRoom_, kInlineMap, false);
  }
  // PreparePose reads this count back through the slot, so it has to be set first.
  trackCount_ = qmxMotionTrackCount(file);
  set_->PreparePose(slot_);
}

// ---- Motion set ----------------------------------------------------------------------------------

v3dMotionData::v3dMotionData(v3dModelData* modelData)
    : modelData_(modelData), poseCount_(modelData != nullptr ? modelData->GetNodeCount() : 1) {
  SetName(modelData != nullptr ? modelData->GetName() : nullptr);
  if (poseCount_ < 1) poseCount_ = 1;
  vlibObjMan().Register(this, ObjMan::kMotionSet);
}

v3dMotionData::~v3dMotionData() {
  vlibObjMan().Unregister(this);
  FreeAll();
  vlibFree(local_);
  vlibFree(poses_);
}

int v3dMotionData::GetLoadStatus() {
  if (loadStatus_ != 0) return loadStatus_;
  // One slot with a non-zero status speaks for the whole set, and BuildPalette then does nothing
  // for any slot.
  for (int i = 0; i < slotCount_; ++i) {
    if (slots_[i] != nullptr && slots_[i]->GetLoadStatus() != 0) return slots_[i]->GetLoadStatus();
  }
  return 0;
}

int v3dMotionData::Load(const char* fileName, int slot) {
  if (fileName == nullptr || fileName[0] == '\0') return 0;
  // A negative slot appends: with 3 slots it becomes index 3, and EnsureSlots grows the array to
  // 4.
  if (slot < 0) slot = slotCount_;
  EnsureSlots(slot);
  for (int i = 0; i < slotCount_; ++i) {
    if (slots_[i] == nullptr || !slots_[i]->HasName(fileName)) continue;
    // The file is in memory already; asking for it again in its own slot changes nothing.
    if (i != slot) {
      // Slot i still holds the shared motion, so this release can delete only what the target slot
      // held alone.
      ReleaseSlot(slot);
      slots_[slot] = slots_[i];
    }
    return 1;
  }
  auto* motion = new v3dSingleMotionData(this, slot);
  // The motion must sit in its slot before the request: OnLoaded asks the set for the slot's track
  // count, and an empty slot would answer 0, leaving the pose buffers too small for a motion with
  // more tracks than nodes.
  SetSlot(slot, motion);
  motion->RequestLoad(fileName);
  WaitLoaded();
  if (GetLoadStatus() != 0) {
    vlibLog(1, "v3dmotion", __LINE__, "Load", "%s: load error\n", fileName);
    return 0;
  }
  return 1;
}

// Takes an index, not a count: EnsureSlots(4) on 2 slots allocates 5, copies the 2 and leaves the
// others null.
void v3dMotionData::EnsureSlots(int n) {
  if (n < slotCount_) return;
  auto* grown = static_cast<v3dSingleMotionData**>(vlibAlloc(sizeof(void*) * (n + 1)));
  std::fill(grown, grown + n + 1, nullptr);
  if (slots_ != nullptr) std::copy(slots_, slots_ + slotCount_, grown);
  vlibFree(slots_);
  slots_ = grown;
  slotCount_ = n + 1;
}

int v3dMotionData::SetSlot(int n, v3dSingleMotionData* motion) {
  // Out of range, the motion is not taken over and stays with the caller.
  if (n < 0 || n >= slotCount_) return 0;
  ReleaseSlot(n);
  slots_[n] = motion;
  return 1;
}

bool v3dMotionData::HeldElsewhere(int n) const {
  for (int i = 0; i < slotCount_; ++i) {
    if (i != n && slots_[i] == slots_[n]) return true;
  }
  return false;
}

void v3dMotionData::ReleaseSlot(int n) {
  if (n < 0 || n >= slotCount_ || slots_[n] == nullptr) return;
  // There is no reference count for slots, so the scan in HeldElsewhere decides whether this was
  // the last one. Null slots are turned away above because they would match each other.
  if (!HeldElsewhere(n)) delete slots_[n];
  slots_[n] = nullptr;
}

void v3dMotionData::FreeAll() {
  for (int i = 0; i < slotCount_; ++i) {
    v3dSingleMotionData* motion = slots_[i];
    if (motion == nullptr) continue;
    // Later copies of the pointer are cleared before the delete, so slots {A, B, A} delete A once
    // and then B.
    for (int j = i + 1; j < slotCount_; ++j) {
      if (slots_[j] == motion) slots_[j] = nullptr;
    }
    delete motion;
    slots_[i] = nullptr;
  }
  vlibFree(slots_);
  slots_ = nullptr;
  slotCount_ = 0;
}

// Nodes beyond the model's own keep identity matrices when a motion has more tracks than nodes.
void v3dMotionData::PreparePose(int slot) {
  int tracks = GetTrackCount(slot);
  // The buffers only grow: a model of 20 nodes with a motion of 25 tracks gets 25 entries, and a
  // later motion of 10 tracks keeps them.
  if (poseCount_ < tracks) {
    vlibFree(local_);
    vlibFree(poses_);
    local_ = nullptr;
    poses_ = nullptr;
    poseCount_ = tracks;
  }
  // The local matrices are replaced on each load, so a pointer from GetLocalMatrices must not be
  // kept across one.
  vlibFree(local_);
  local_ = static_cast<qmxMatrix*>(vlibAlloc(sizeof(qmxMatrix) * poseCount_));
  for (int i = 0; i < poseCount_; ++i) qmxMatrixIdentity(&local_[i]);
  if (poses_ == nullptr) {
    poses_ = static_cast<qmxBonePose*>(vlibAlloc(sizeof(qmxBonePose) * poseCount_));
    std::memset(static_cast<void*>(poses_), 0, sizeof(qmxBonePose) * poseCount_);
  }
  const qmxMatrix* rest = modelData_ != nullptr ? modelData_->GetRestLocalMatrices() : nullptr;
  if (rest != nullptr) {
    std::copy(rest, rest + std::min(poseCount_, modelData_->GetNodeCount()), local_);
  }
}

// Turns the sampled poses into local matrices. Null arguments select the set's own matrices and
// the slot's own track map; without model data that map is null and nothing is written.
void v3dMotionData::BuildPalette(qmxMatrix* matrices, const std::int16_t* map, int slot) {
  if (GetLoadStatus() != 0) return;
  if (matrices == nullptr) matrices = local_;
  if (map == nullptr) map = GetTrackMap(slot);
  if (matrices == nullptr || map == nullptr || poses_ == nullptr) return;
  qmxBonePalette(poses_, matrices, reinterpret_cast<const std::uint16_t*>(map));
}

// The tag -1 of an idle tween fails this range check, so the getters built on it answer null or 0
// without a test of their own.
v3dSingleMotionData* v3dMotionData::SlotMotion(int slot) const {
  return slot >= 0 && slot < slotCount_ ? slots_[slot] : nullptr;
}

const qmxMotionFile* v3dMotionData::GetMotion(int slot) const {
  v3dSingleMotionData* motion = SlotMotion(slot);
  return motion != nullptr ? motion->File() : nullptr;
}

float v3dMotionData::GetMotionLength(int slot) const {
  v3dSingleMotionData* motion = SlotMotion(slot);
  return motion != nullptr ? motion->GetLength() : 0.0f;
}

int v3dMotionData::GetTrackCount(int slot) const {
  v3dSingleMotionData* motion = SlotMotion(slot);
  return motion != nullptr ? motion->trackCount_ : 0;
}

const std::int16_t* v3dMotionData::GetTrackMap(int slot) const {
  v3dSingleMotionData* motion = SlotMotion(slot);
  return motion != nullptr ? motion->trackMap_ : nullptr;
}

const char* v3dMotionData::GetTrackName(int slot, int i) const {
  const qmxMotionFile* file = GetMotion(slot);
  return file != nullptr ? qmxMotionTrackName(file, i) : nullptr;
}

int v3dMotionData::FindTrack(int slot, const char* name) const {
  const qmxMotionFile* file = GetMotion(slot);
  return file != nullptr ? qmxMotionFindTrack(file, name) : -1;
}

// Entry 0 holds the track count and entry i + 1 the node of track i, so 3 tracks need 4 entries.
// The caller owns the result if it differs from room. With identity set, modelData is not used and
// may be null.
std::int16_t* v3dMotionData::BuildTrackMap(v3dModelData* modelData, const qmxMotionFile* motion,
                                           std::int16_t* room, int roomSize, bool identity) {
  int n = qmxMotionTrackCount(motion);
  std::int16_t* map = room;
  if (roomSize < n + 1) map = static_cast<std::int16_t*>(vlibAlloc(sizeof(std::int16_t) * (n + 1)));
  map[0] = static_cast<std::int16_t>(n);
  for (int i = 0; i < n; ++i) {
    int node = identity ? i : modelData->FindNode(qmxMotionTrackName(motion, i));
    map[i + 1] = static_cast<std::int16_t>(node);
  }
  return map;
}

// ---- Motion control ------------------------------------------------------------------------------

v3dMotionControl::v3dMotionControl(v3dModel* model) : model_(model) {
  set_ = vlibObjMan().FindOrCreateMotionSet(model != nullptr ? model->Data() : nullptr);
  int nodes = NodeCount();
  if (nodes > 0) {
    palette_ = static_cast<qmxMatrix*>(vlibAlloc(sizeof(qmxMatrix) * nodes));
    std::memset(static_cast<void*>(palette_), 0, sizeof(qmxMatrix) * nodes);
  }
  SetName(model != nullptr ? model->GetName() : nullptr);
}

v3dMotionControl::~v3dMotionControl() {
  vlibObjMan().ReleaseShared(set_);
  set_ = nullptr;
  vlibFree(palette_);
  palette_ = nullptr;
}

int v3dMotionControl::NodeCount() const {
  return model_ != nullptr && model_->Data() != nullptr ? model_->Data()->GetNodeCount() : 0;
}

v3dMotionControl* v3dMotionControl::Clone() {
  // The constructor already took a set for the model; it is given back and replaced by this
  // control's set, with a hold that the copy's destructor releases. Playback state is not copied.
  auto* copy = new v3dMotionControl(model_);
  vlibObjMan().ReleaseShared(copy->set_);
  copy->set_ = set_;
  vlibObjectRetain(set_);
  return copy;
}

int v3dMotionControl::Load(const char* fileName, int slot) {
  return set_ != nullptr ? set_->Load(fileName, slot) : 0;
}

void v3dMotionControl::Play(int motion, std::uint8_t loop, float blendTime) {
  PlayEx(motion, loop, 0.0f, GetMotionLength(motion), blendTime, 1.0f);
}

void v3dMotionControl::PlaySection(int motion, std::uint8_t loop, float start, float end,
                                   float speed) {
  PlayEx(motion, loop, start, end, 0.0f, speed);
}

void v3dMotionControl::PlayEx(int motion, std::uint8_t loop, float start, float end,
                              float blendTime, float speed) {
  if (set_ == nullptr || motion < 0 || motion >= set_->slotCount_) return;
  // Cleared only after the checks, so a call with a bad motion index leaves the running playback
  // as it was.
  explicitTimes_ = nullptr;
  float length = set_->GetMotionLength(motion);
  start = std::clamp(start, 0.0f, length);
  end = std::clamp(end, 0.0f, length);
  // Speeds below 1/60, zero and negative ones included, play at normal speed. Speed 2 gives a step
  // of 2/60, about 0.033.
  if (speed < kFrameStep) speed = 1.0f;
  float step = speed / 60.0f;
  vlibTween* x = blend_.current;
  vlibTween* y = blend_.next;
  // With nothing playing, or a blend time of at most one frame, the motion replaces the current
  // one at once and any fade is cancelled.
  if (x->tag == -1 || blendTime <= kFrameStep) {
    x->tag = motion;
    x->SetStep(step);
    x->SetRange(loop, start, end);
    x->Reset(start);
    blend_.Cancel();
  } else if (y->tag == -1) {
    // Asking again for the motion already playing updates its step and range without a Reset to
    // start.
    if (x->tag == motion) {
      x->SetStep(step);
      x->SetRange(loop, start, end);
    } else {
      y->tag = motion;
      y->SetStep(step);
      blend_.Start(loop, start, end, start, blendTime);
    }
  } else if (x->tag == motion) {
    blend_.Swap();
  } else if (y->tag == motion) {
    // The incoming motion is requested again: its present value is passed as the start, so the new
    // fade picks up where it stands.
    y->SetStep(step);
    blend_.Start(0, start, end, y->value, blendTime);
  } else {
    // A third motion takes the place of the incoming one, while the current motion stays the base
    // of the fade.
    y->tag = motion;
    y->SetStep(step);
    blend_.Start(loop, start, end, start, blendTime);
  }
  blend_.current->SetPaused(0);
}

void v3dMotionControl::PlayWithTimes(int motion, const float* times) {
  if (set_ == nullptr || motion < 0 || motion >= set_->slotCount_) return;
  // The fade is cancelled because explicit times drive one motion only; Advance skips blending
  // while they are set.
  blend_.current->tag = motion;
  blend_.Cancel();
  explicitTimes_ = times;
}

int v3dMotionControl::GetMotionCount() const { return set_ != nullptr ? set_->slotCount_ : 0; }

float v3dMotionControl::GetMotionLength(int motion) const {
  return set_ != nullptr ? set_->GetMotionLength(motion) : 0.0f;
}

int v3dMotionControl::GetTrackCount(int motion) const {
  return set_ != nullptr ? set_->GetTrackCount(motion) : 0;
}

const char* v3dMotionControl::GetTrackName(int motion, int i) const {
  return set_ != nullptr ? set_->GetTrackName(motion, i) : nullptr;
}

int v3dMotionControl::FindTrack(int motion, const char* name) const {
  return set_ != nullptr ? set_->FindTrack(motion, name) : -1;
}

const qmxMatrix* v3dMotionControl::GetLocalMatrices() const {
  return set_ != nullptr ? set_->local_ : nullptr;
}

void v3dMotionControl::PoseToRest() {
  v3dModelData* data = model_ != nullptr ? model_->Data() : nullptr;
  const qmxMatrix* rest = data != nullptr ? data->GetRestWorldMatrices() : nullptr;
  if (rest != nullptr && palette_ != nullptr) std::copy(rest, rest + NodeCount(), palette_);
}

int v3dMotionControl::Advance() {
  if (set_ == nullptr) return 0;
  if (loadStatus_ != 0) return loadStatus_;
  blend_.Advance();
  // Read after the blend has advanced, so any change it makes to current and next is seen here.
  vlibTween* x = blend_.current;
  vlibTween* y = blend_.next;
  // A motion index outside the slots plays nothing instead of ending the program.
  if (x->tag >= set_->slotCount_) x->tag = -1;
  const qmxMotionFile* xFile = set_->GetMotion(x->tag);
  v3dModelData* data = model_ != nullptr ? model_->Data() : nullptr;
  if (x->tag == -1 || xFile == nullptr || set_->poses_ == nullptr || data == nullptr ||
      palette_ == nullptr) {
    // With nothing to sample, the palette takes the rest pose instead of keeping the last frame's
    // matrices.
    PoseToRest();
    return 0;
  }
  qmxBonePose* poses = set_->poses_;
  const qmxMotionFile* yFile = set_->GetMotion(y->tag);
  if (explicitTimes_ != nullptr) {
    qmxMotionSamplePoseTimes(xFile, poses, explicitTimes_, v3dMotionData::kSampleMode);
  } else {
    qmxMotionSamplePose(xFile, poses, v3dMotionData::kSampleMode, x->value);
    // The blend works on the poses just sampled from the current motion, so it has to follow that
    // call.
    if (blend_.blending && yFile != nullptr) {
      qmxMotionBlendPose(yFile, poses, v3dMotionData::kSampleMode, y->value, blend_.weight);
    }
  }
  // Blended poses of both motions are placed by the current motion's track map. This fills local_,
  // which the world matrices below are computed from.
  set_->BuildPalette(nullptr, nullptr, x->tag);
  if (set_->local_ != nullptr && data->File() != nullptr) {
    qmxModelWorldMatrices(data->File(), palette_, set_->local_);
  }
  return 0;
}

}  // namespace vlib::graphics
