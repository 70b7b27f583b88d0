// The frame that draws a package model: it shares a model data with the models copied from it
// and owns a motion control that animates it.
#pragma once

#include <cstdint>

#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dmodeldata.h"
#include "engine/graphics/v3dmotion.h"

namespace vlib::graphics {

class v3dModel : public v3dFrame {
 public:
  static constexpr int kPathRoom = 128;

  v3dModel();
  explicit v3dModel(const char* fileName);
  v3dModel(const v3dModel& source);
  ~v3dModel() override;
  static void* operator new(std::size_t size);
  static void operator delete(void* object);
  // Makes the class's block allocator when it does not exist yet.
  static void CreateAllocator();

  const char* GetClassName() const override { return "v3dModel"; }
  int GetLoadStatus() override;
  int Update() override { return 0; }
  void DebugDump(int column, int value) override;
  int HasContent() override { return modelData_ != nullptr ? 1 : 0; }
  void FrameUpdate() override;
  void Draw() override;
  void DrawWith(std::int32_t drawType, std::uint32_t materialBits, std::uint32_t alphaCut,
                std::uint32_t word1, std::uint32_t word2, float alphaFactor) override;

  int LoadModel(const char* fileName);
  void ReleaseModel();
  int Assign(const v3dModel* source);
  v3dModel* Clone() const;
  // The draw parameters are not used: the model data's binding is shared by every draw.
  void SetMaterialTexture(const char* name, std::int32_t textureIndex, std::uint32_t drawParameters);
  int LoadMotion(const char* fileName, int slot);
  int LoadWithMotions(const char* const* names);
  int GetNodeCount() const;
  int FindNode(const char* name) const;
  const char* GetNodeName(int id) const;
  qmxMatrix* GetBoneMatrix(int n, qmxMatrix* out) const;
  qmxMatrix* GetBoneWorldMatrix(int n, qmxMatrix* out) const;
  qmxVector* GetBonePosition(int n, qmxVector* out) const;
  void SetFlagBit4(bool on);
  int GetMotionTrackCount() const;
  int FindMotionTrack(const char* name) const;
  const char* GetMotionTrackName(int index) const;
  void ForgetModel();
  v3dMotionControl* Control() const { return control_; }
  v3dModelData* Data() const { return modelData_; }

  v3dModelData* modelData_ = nullptr;
  v3dMotionControl* control_ = nullptr;

 private:
  void ShareFrom(const v3dModel* source);
  void DropModel();
  void ReloadReset();
};

}  // namespace vlib::graphics
