// A package model file in memory: the fixed-up file buffer, its textures in the engine's texture
// registry and cached rest-pose node matrices. Display lists of the last frames may still point
// into the buffer, so a model data dropped shortly after a draw is parked and deleted later.
#pragma once

#include <cstdint>

#include "engine/graphics/vlibobject.h"
#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxmodel.h"

namespace vlib::graphics {

class v3dModelData : public vlibObject {
 public:
  static constexpr int kInlineTextures = 8;
  static constexpr int kGraveyardSize = 100;
  // Frames a display list may still reference a drawn model.
  static constexpr std::uint32_t kListFrames = 3;
  static constexpr int kSkipFrames = 30;

  v3dModelData();
  ~v3dModelData() override;
  static void* operator new(std::size_t size);
  static void operator delete(void* object);
  // Makes the class's block allocator when it does not exist yet.
  static void CreateAllocator();

  int Destroy() override;
  const char* GetClassName() const override { return "v3dModelData"; }
  int GetLoadStatus() override;
  void OnLoaded() override;

  int Load(const char* fileName);
  // Binds the materials' texture references to the registry's current texture table.
  void BindTextures();
  int GetTextureCount() const;
  int GetMaterialCount() const;
  int GetNodeCount() const;
  const char* GetNodeName(int id) const;
  int FindNode(const char* name) const;
  const qmxMatrix* GetRestLocalMatrices();
  const qmxMatrix* GetRestWorldMatrices();
  qmxMatrix* GetNodeMatrix(int n, qmxMatrix* out);
  void GetBoundingSphere(qmxVector* centre, float* radius) const;
  // Draws the model into the current render list with the node palette (null: the rest pose).
  void Draw(std::int32_t drawType, std::uint32_t flagBits, std::uint32_t alphaCut,
            const qmxMatrix* matrix, const qmxMatrix* palette, float alphaFactor);
  void MarkDrawn();
  void SaveLayers();
  void ApplyLayerState(std::int32_t blend, std::int32_t flagBits, std::uint8_t alphaCut);
  void RestoreLayers();
  // Points every layer that uses the named texture at another registry index.
  void SetMaterialTexture(const char* name, std::int32_t textureIndex);
  // A new model data with this one's binding state and its own hold on each texture; no file data.
  v3dModelData* CloneModelData() const;
  // Every layer after a group's first draws with blend word 1.
  void ForceSecondLayersBlend();
  // Each material group's first value becomes its value at first use plus x.
  void OffsetSavedValues(float x);
  // Prints the layer state last applied (alpha factor, blend, flag bits, alpha cut) on the
  // default text's debug line, one line per material group, and resets it.
  void DebugPrintLayers();
  static constexpr int kInlineLayers = 10;
  static constexpr int kLayerBytes = 64;
  const qmxModelFile* File() const { return file_; }

  static void SweepGraveyard();
  // Deletes every parked model data at once: for the engine's end, when nothing is drawn any more.
  static void EmptyGraveyard();
  static int GraveyardCount();

  std::uint8_t bound_ = 0;
  std::int32_t textureSlots_[kInlineTextures] = {};
  std::int32_t* textures_ = textureSlots_;
  std::int32_t textureCount_ = 0;
  std::uint8_t texturesLoaded_ = 0;
  float* savedValues_ = nullptr;
  qmxMatrix* restLocal_ = nullptr;
  qmxMatrix* restWorld_ = nullptr;
  std::uint8_t savedRoom_[kInlineLayers * kLayerBytes] = {};
  std::uint8_t* savedLayers_ = nullptr;
  std::int32_t savedCount_ = 0;
  std::uint8_t modified_ = 0;
  std::int32_t cacheBlend_ = 2;
  float cacheAlpha_ = 1.0f;
  std::int32_t cacheFlags_ = 0;
  std::uint8_t cacheAlphaCut_ = 1;
  std::int32_t registryGeneration_;
  std::int32_t materialCount_ = 0;
  qmxModelFile* file_ = nullptr;
  std::uint32_t lastDrawn_;

 private:
  template <typename Visit>
  void ForEachLayer(Visit visit);
  void DrawWithNodeState(const qmxMatrix* matrix, const qmxMatrix* palette, float alphaFactor);
  bool DrawnRecently() const;
  int EnterTextureNames();
  void ReleaseTextures();
  void FreeBuffers();
};

}  // namespace vlib::graphics
