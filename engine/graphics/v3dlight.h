// A set of lights for the package renderer: an ambient colour, growable arrays of directional,
// point and spot lights, and an optional fog.
#pragma once

#include <cstdint>

#include "engine/graphics/vlibobject.h"
#include "engine/qmx/qmxcontext.h"

namespace vlib::graphics {

template <int kFloats>
struct v3dLightArray {
  std::uint32_t capacity = 0;
  std::uint32_t count = 0;
  float* entries = nullptr;

  float* Append();
  void Free();
};

// What the package's light-set builder takes: the ambient colour and the three arrays.
struct v3dLightDescription {
  float ambient[4];
  std::uint32_t directionalCount, pointCount, spotCount;
  const float* directional;
  const float* point;
  const float* spot;
};

class v3dLight : public vlibObject {
 public:
  static constexpr std::uint32_t kFogOn = 16;
  static constexpr std::uint32_t kGrowth = 4;

  explicit v3dLight(std::uint32_t preset = 0);
  ~v3dLight() override;

  const char* GetClassName() const override { return "v3dLight"; }
  virtual void Apply();

  void Init();
  void SetPreset(const float* record);
  void ResetDefault();
  void AddDirectionalLight(const float direction[4], const float colour[4]);
  void AddPointLight(const float position[4], const float colour[4]);
  void AddSpotLight(const float position[4], const float direction[4], const float colour[4],
                    float cone0, float cone1);
  void SetFog(const float* colour, float nearZ, float farZ);
  void ClearFog() { flags_ &= ~kFogOn; }
  void Build();
  // Builds the light set (and fog) in the package's frame memory and sets them on the render
  // list, the current one when null.
  void Bind(qmxRenderList* list);

  float ambient_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  v3dLightArray<8> directional_;
  v3dLightArray<8> point_;
  v3dLightArray<16> spot_;
  std::uint32_t flags_ = 0;
  v3dLightDescription description_ = {};
  float fog_[8] = {};
  std::uint8_t dirty_ = 1;
  const qmxLightSet* lightSet_ = nullptr;
  const qmxFogRecord* fogRecord_ = nullptr;
};

}  // namespace vlib::graphics
