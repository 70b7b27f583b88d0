// The low-level light drawable: up to four GE lights, the ambient light colour and fog, set when
// it draws in the 3D band; the last light drawn (or prepared) is the engine's current light.
#pragma once

#include <cstdint>

#include "engine/gu/vxvisible.h"
#include "engine/system/vlibmath.h"

namespace vx::gu::d3 {

class Light : public Visible {
 public:
  static constexpr int kSlots = 4;
  enum Kind : std::int32_t { kDirectional = 0, kPoint = 1, kSpot = 2 };

  struct Slot {
    vlibVec3 position{0.0f, 1.0f, 0.0f};
    vlibVec3 direction{0.0f, -1.0f, 0.0f};
    std::uint32_t ambient = 0xFFFFFF;
    std::uint32_t diffuse = 0xFFFFFF;
    std::uint32_t specular = 0xFFFFFF;
    float attenuation[3] = {0.5f, 0.0f, 0.0f};  // constant, linear, quadratic
    float spotExponent = 20.0f;
    float spotCutoff = 0.99983317f;  // cosine of the spot angle
    std::int32_t components = 6;     // diffuse and specular
    std::int32_t kind = kDirectional;
    std::uint8_t used = 0;
  };

  explicit Light(const char* name = nullptr);
  ~Light() override;
  void Prepare() override;
  void Draw() override;
  virtual void Destroy() { delete this; }

  void SetDirectional(int slot, const vlibVec3& direction, std::uint32_t colour);
  void SetPoint(int slot, const vlibVec3& position, std::uint32_t colour, const float attenuation[3]);
  void SetSpot(int slot, const vlibVec3& position, const vlibVec3& direction, std::uint32_t colour,
               const float attenuation[3], float unused, float angle);
  // The same in the first free slot: the slot, or -1 when all four are in use.
  int AddDirectional(const vlibVec3& direction, std::uint32_t colour);
  int AddPoint(const vlibVec3& position, std::uint32_t colour, const float attenuation[3]);
  int AddSpot(const vlibVec3& position, const vlibVec3& direction, std::uint32_t colour,
              const float attenuation[3], float unused, float angle);
  // Copies a whole slot record and marks it used; null frees the slot.
  void SetSlot(int slot, const Slot* record);
  void ClearSlot(int slot);
  void ClearAll();
  int FindFree() const;
  void SetAmbient(std::uint32_t colour);
  void SetFog(std::uint32_t colour, float nearZ, float farZ);
  void FogOff();

  Slot slots[kSlots];
  std::uint32_t ambientColour = 0;
  std::int32_t fogOn = 0;
  float fogNear = 10.0f;
  float fogFar = 2000.0f;
  std::uint32_t fogColour = 0x0000FF;
};

}  // namespace vx::gu::d3

// Fog, lighting and lights 0..3 off.
void vlibGuLightsOff();
// The light drawn or prepared last, or null.
vx::gu::d3::Light* vlibGuGetCurrentLight();
