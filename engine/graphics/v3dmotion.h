// Motion sets (numbered slots of loaded motion files for one model data, with the pose and matrix
// buffers sampling writes) and the motion control of one model, which plays a motion of its set,
// cross-fades into the next and writes the model's matrix palette every frame.
#pragma once

#include <cstdint>

#include "engine/graphics/vlibobject.h"
#include "engine/graphics/vlibtween.h"
#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxmotion.h"
#include "engine/qmx/qmxsample.h"

namespace vlib::graphics {

class v3dModelData;
class v3dMotionData;
class v3dModel;

// One motion file of a set. The same object may stand in several slots, and the set deletes it
// when the last of them lets go.
class v3dSingleMotionData : public vlibObject {
 public:
  // One entry goes to the count, so 63 tracks fit inline and 64 need a heap block.
  static constexpr int kInlineMap = 64;

  v3dSingleMotionData(v3dMotionData* set, std::int32_t slot) : set_(set), slot_(slot) {}
  ~v3dSingleMotionData() override;

  const char* GetClassName() const override { return "v3dSingleMotionData"; }
  void OnLoaded() override;
  const qmxMotionFile* File() const;
  float GetLength() const;

  v3dMotionData* set_;
  std::int32_t slot_;
  std::int16_t mapRoom_[kInlineMap] = {};
  std::int32_t trackCount_ = 0;
  // Null until the file has loaded, and for good when the set has no model data.
  std::int16_t* trackMap_ = nullptr;
};

// Owns its motions and the buffers they are sampled into. All slots use the same buffers, so one
// pose exists at a time.
class v3dMotionData : public vlibObject {
 public:
  // Sampling mask: linear translation, rotation and scale.
  static constexpr std::uint32_t kSampleMode = 0x111;

  explicit v3dMotionData(v3dModelData* modelData);
  ~v3dMotionData() override;

  const char* GetClassName() const override { return "v3dMotionData"; }
  int GetLoadStatus() override;

  int Load(const char* fileName, int slot);
  void EnsureSlots(int n);
  int SetSlot(int n, v3dSingleMotionData* motion);
  void ReleaseSlot(int n);
  void FreeAll();
  void PreparePose(int slot);
  void BuildPalette(qmxMatrix* matrices, const std::int16_t* map, int slot);
  v3dSingleMotionData* SlotMotion(int slot) const;
  const qmxMotionFile* GetMotion(int slot) const;
  float GetMotionLength(int slot) const;
  int GetTrackCount(int slot) const;
  const std::int16_t* GetTrackMap(int slot) const;
  const char* GetTrackName(int slot, int i) const;
  int FindTrack(int slot, const char* name) const;
  static std::int16_t* BuildTrackMap(v3dModelData* modelData, const qmxMotionFile* motion,
                                     std::int16_t* room, int roomSize, bool identity);

  v3dModelData* modelData_;
  // Array size with empty slots included, which is also what GetMotionCount reports.
  std::int32_t slotCount_ = 0;
  v3dSingleMotionData** slots_ = nullptr;
  qmxMatrix* local_ = nullptr;
  qmxBonePose* poses_ = nullptr;
  // Entries in both local_ and poses_, at least 1 and not reduced by a shorter motion.
  std::int32_t poseCount_;

 private:
  bool HeldElsewhere(int n) const;
};

class v3dMotionControl : public vlibObject {
 public:
  // Lower limit in PlayEx for both the blend time and the speed.
  static constexpr float kFrameStep = 1.0f / 60.0f;

  explicit v3dMotionControl(v3dModel* model);
  ~v3dMotionControl() override;

  const char* GetClassName() const override { return "v3dMotionControl"; }
  virtual int Advance();

  v3dMotionControl* Clone();
  int Load(const char* fileName, int slot);
  void Play(int motion, std::uint8_t loop, float blendTime);
  void PlaySection(int motion, std::uint8_t loop, float start, float end, float speed);
  void PlayEx(int motion, std::uint8_t loop, float start, float end, float blendTime, float speed);
  void PlayWithTimes(int motion, const float* times);
  int GetMotionCount() const;
  float GetMotionLength(int motion) const;
  // -1 when nothing plays. A fade starts with the new motion in next, so this still names the
  // outgoing one.
  int GetCurrent() const { return blend_.current->tag; }
  // Explicit times bypass this value: the pose then comes from the caller's array.
  float GetTime() const { return blend_.current->value; }
  int GetTrackCount(int motion) const;
  const char* GetTrackName(int motion, int i) const;
  int FindTrack(int motion, const char* name) const;
  const qmxMatrix* GetLocalMatrices() const;
  const qmxMatrix* Palette() const { return palette_; }

  v3dModel* model_;
  // Sized from the model's node count at construction and zero-filled until Advance first writes
  // it; null for a model without nodes.
  qmxMatrix* palette_ = nullptr;
  v3dMotionData* set_ = nullptr;
  vlibTweenBlend blend_;
  // Borrowed, not copied: the array must stay valid until another play call replaces it, and
  // Advance reads it anew each time.
  const float* explicitTimes_ = nullptr;

 private:
  void PoseToRest();
  int NodeCount() const;
};

}  // namespace vlib::graphics
