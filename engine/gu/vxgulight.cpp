// The low-level light drawable.
#include "engine/gu/vxgulight.h"

#include <cmath>

#include "platform/graphics/gu.h"

namespace {

// Borrowed, not owned: the destructor clears it when the current light dies, so readers get null
// and not a dangling pointer.
vx::gu::d3::Light* gCurrentLight = nullptr;

bool InRange(int slot) { return slot >= 0 && slot < vx::gu::d3::Light::kSlots; }

ScePspFVector3 Gu(const vlibVec3& v) { return {v.x, v.y, v.z}; }

// A slot record with the given kind and colour and every other field 0.
vx::gu::d3::Light::Slot Bare(std::int32_t kind, const vlibVec3& position, std::uint32_t colour) {
  // Each field is assigned here because a fresh Slot starts with visible defaults, such as a
  // constant attenuation of 0.5.
  vx::gu::d3::Light::Slot s;
  s.position = position;
  s.direction = {0.0f, 0.0f, 0.0f};
  s.ambient = 0;
  s.diffuse = colour;
  s.specular = colour;
  s.attenuation[0] = s.attenuation[1] = s.attenuation[2] = 0.0f;
  s.spotExponent = 0.0f;
  s.spotCutoff = 0.0f;
  s.components = sce::kGuDiffuseAndSpecular;
  s.kind = kind;
  s.used = 1;
  return s;
}

}  // namespace

namespace vx::gu::d3 {

Light::Light(const char*) : Visible("light", kLayerFirst3d) {}

Light::~Light() {
  if (gCurrentLight == this) gCurrentLight = nullptr;
}

void Light::Prepare() { gCurrentLight = this; }

void Light::Draw() {
  sceGuColorMaterial(sce::kGuAmbient | sce::kGuDiffuse | sce::kGuSpecular);
  sceGuMaterial(sce::kGuAmbient, 0xFF0000);
  sceGuMaterial(sce::kGuDiffuse, 0x00FF00);
  sceGuMaterial(sce::kGuSpecular, 0x0000FF);
  sceGuSpecular(10.0f);
  sceGuLightMode(sce::kGuSingleColor);
  bool anyUsed = false;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& s = slots[i];
    if (!s.used) {
      // GE state outlives a draw, so a free slot must be switched off or a light set by an earlier
      // drawable would go on shining.
      sceGuDisable(sce::kGuLight0 + i);
      continue;
    }
    anyUsed = true;
    sceGuEnable(sce::kGuLight0 + i);
    ScePspFVector3 position = Gu(s.position);
    sceGuLight(i, s.kind, s.components, &position);
    sceGuLightColor(i, sce::kGuAmbient, s.ambient);
    sceGuLightColor(i, sce::kGuDiffuse, s.diffuse);
    sceGuLightColor(i, sce::kGuSpecular, s.specular);
    if (s.kind == kSpot) {
      ScePspFVector3 direction = Gu(s.direction);
      sceGuLightSpot(i, &direction, s.spotExponent, s.spotCutoff);
    }
    if (s.kind == kPoint || s.kind == kSpot) sceGuLightAtt(i, s.attenuation[0], s.attenuation[1], s.attenuation[2]);
  }
  // Ambient colour alone is enough to keep lighting on; with neither a used slot nor ambient, it
  // is turned off.
  if (anyUsed || ambientColour != 0) {
    sceGuAmbient(ambientColour | 0xFF000000u);
    sceGuEnable(sce::kGuLighting);
  } else {
    sceGuDisable(sce::kGuLighting);
  }
  if (fogOn) {
    sceGuFog(fogNear, fogFar, fogColour);
    sceGuEnable(sce::kGuFog);
  } else {
    sceGuDisable(sce::kGuFog);
  }
  gCurrentLight = this;
}

// A directional light has no place in the world: its direction goes into `position`, the vector
// Draw hands to sceGuLight for each kind.
void Light::SetDirectional(int slot, const vlibVec3& direction, std::uint32_t colour) {
  if (InRange(slot)) slots[slot] = Bare(kDirectional, direction, colour);
}

void Light::SetPoint(int slot, const vlibVec3& position, std::uint32_t colour, const float attenuation[3]) {
  if (!InRange(slot)) return;
  Slot s = Bare(kPoint, position, colour);
  for (int k = 0; k < 3; ++k) s.attenuation[k] = attenuation[k];
  slots[slot] = s;
}

// The direction is stored negated, and `angle` is in radians because Draw needs its cosine: pi/3
// gives a cutoff of 0.5. The exponent is fixed at 2 and the unnamed float is ignored.
void Light::SetSpot(int slot, const vlibVec3& position, const vlibVec3& direction, std::uint32_t colour,
                    const float attenuation[3], float, float angle) {
  if (!InRange(slot)) return;
  Slot s = Bare(kSpot, position, colour);
  for (int k = 0; k < 3; ++k) s.attenuation[k] = attenuation[k];
  s.direction = {-direction.x, -direction.y, -direction.z};
  s.spotExponent = 2.0f;
  s.spotCutoff = std::cos(angle);
  slots[slot] = s;
}

// With no free slot FindFree gives -1, which the setter's range check ignores, so nothing changes
// and the caller receives -1.
int Light::AddDirectional(const vlibVec3& direction, std::uint32_t colour) {
  int slot = FindFree();
  SetDirectional(slot, direction, colour);
  return slot;
}

int Light::AddPoint(const vlibVec3& position, std::uint32_t colour, const float attenuation[3]) {
  int slot = FindFree();
  SetPoint(slot, position, colour, attenuation);
  return slot;
}

int Light::AddSpot(const vlibVec3& position, const vlibVec3& direction, std::uint32_t colour,
                   const float attenuation[3], float unused, float angle) {
  int slot = FindFree();
  SetSpot(slot, position, direction, colour, attenuation, unused, angle);
  return slot;
}

// A null record clears only the flag and leaves the old values in place, while ClearSlot also
// restores the defaults. The flag is forced to 1 whatever the record says.
void Light::SetSlot(int slot, const Slot* record) {
  if (!InRange(slot)) return;
  if (!record) {
    slots[slot].used = 0;
    return;
  }
  slots[slot] = *record;
  slots[slot].used = 1;
}

void Light::ClearSlot(int slot) {
  if (InRange(slot)) slots[slot] = Slot{};
}

void Light::ClearAll() {
  for (Slot& s : slots) s = Slot{};
}

int Light::FindFree() const {
  for (int i = 0; i < kSlots; ++i)
    if (!slots[i].used) return i;
  return -1;
}

// The top byte is dropped so that Draw's test against 0 looks at colour only: 0xFF000000 counts as
// no ambient. Draw puts full alpha back.
void Light::SetAmbient(std::uint32_t colour) { ambientColour = colour & 0xFFFFFF; }

void Light::SetFog(std::uint32_t colour, float nearZ, float farZ) {
  fogOn = 1;
  fogColour = colour;
  fogNear = nearZ;
  fogFar = farZ;
}

// Range and colour are kept; only the flag changes, and the GE follows at the next Draw.
void Light::FogOff() { fogOn = 0; }

}  // namespace vx::gu::d3

// Changes GE state only; the slots of a Light are untouched, so its next Draw turns its lights on
// again.
void vlibGuLightsOff() {
  sceGuDisable(sce::kGuFog);
  sceGuDisable(sce::kGuLighting);
  for (int i = 0; i < vx::gu::d3::Light::kSlots; ++i) sceGuDisable(sce::kGuLight0 + i);
}

vx::gu::d3::Light* vlibGuGetCurrentLight() { return gCurrentLight; }
