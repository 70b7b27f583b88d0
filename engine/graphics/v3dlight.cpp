/*
 * Collects ambient, directional, point and spot lights plus fog, and turns them into a light set
 * on a render list. The light setters mark the object dirty, and Build then refreshes a
 * description that borrows the light arrays. Bind runs Build, copies the entries into frame
 * memory, compiles them and attaches the result to the list.
 */
#include "engine/graphics/v3dlight.h"

#include <cstring>

#include "engine/graphics/v3dpackage.h"
#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxstate.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

void Copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

void Set4(float* to, float a, float b, float c, float d) {
  to[0] = a;
  to[1] = b;
  to[2] = c;
  to[3] = d;
}

}  // namespace

// Returns an uninitialised entry that the caller must fill completely. Growing moves the block, so
// entry pointers taken earlier become stale, including those in the description; the Add methods
// set dirty_ so that Build fetches them again.
template <int kFloats>
float* v3dLightArray<kFloats>::Append() {
  if (count == capacity) {
    std::uint32_t grown = capacity + v3dLight::kGrowth;
    auto* fresh = static_cast<float*>(vlibAlloc(sizeof(float) * kFloats * grown));
    if (entries != nullptr) std::memcpy(fresh, entries, sizeof(float) * kFloats * count);
    vlibFree(entries);
    entries = fresh;
    capacity = grown;
  }
  return entries + kFloats * count++;
}

// Clearing the capacity too makes a later Append allocate afresh.
template <int kFloats>
void v3dLightArray<kFloats>::Free() {
  vlibFree(entries);
  entries = nullptr;
  capacity = 0;
  count = 0;
}

// Preset 1 has white ambient light alone and preset 2 adds nothing. Other values get three
// directional lights, with room for exactly three entries of 8 floats reserved so that the appends
// need not grow the array.
v3dLight::v3dLight(std::uint32_t preset) {
  SetName("noname");
  if (preset == 1) {
    Set4(ambient_, 1.0f, 1.0f, 1.0f, 1.0f);
  } else if (preset != 2) {
    directional_.entries = static_cast<float*>(vlibAlloc(sizeof(float) * 8 * 3));
    directional_.capacity = 3;
    const float d0[4] = {-400.0f, -400.0f, -400.0f, 0.0f}, c0[4] = {0.5f, 0.4f, 0.4f, 0.0f};
    const float d1[4] = {0.873f, -0.218f, -0.436f, 0.0f}, c1[4] = {0.4f, 0.5f, 0.4f, 0.0f};
    const float d2[4] = {0.0f, 1.0f, 0.0f, 0.0f}, c2[4] = {0.4f, 0.4f, 0.5f, 0.0f};
    AddDirectionalLight(d0, c0);
    AddDirectionalLight(d1, c1);
    AddDirectionalLight(d2, c2);
  }
  dirty_ = 1;
}

v3dLight::~v3dLight() {
  directional_.Free();
  point_.Free();
  spot_.Free();
}

// The counts drop to 0 but the arrays keep their capacity for reuse. Clearing the flags turns the
// fog off, while its colour stays in fog_.
void v3dLight::Init() {
  Set4(ambient_, 0.0f, 0.0f, 0.0f, 1.0f);
  directional_.count = 0;
  point_.count = 0;
  spot_.count = 0;
  flags_ = 0;
  fog_[4] = fog_[5] = fog_[6] = fog_[7] = 0.0f;
  dirty_ = 1;
}

// Reads three floats and fixes the fourth ambient value at 1. Lights already added stay, and a
// null record changes nothing.
void v3dLight::SetPreset(const float* record) {
  if (record == nullptr) return;
  Set4(ambient_, record[0], record[1], record[2], 1.0f);
  dirty_ = 1;
}

// Init comes first because the three lights are appended and would otherwise join those already
// there. The result is red ambient light with one red, one green and one blue directional light.
void v3dLight::ResetDefault() {
  Init();
  const float ambient[3] = {1.0f, 0.0f, 0.0f};
  SetPreset(ambient);
  const float d0[4] = {-400.0f, -400.0f, -400.0f, 0.0f}, c0[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  const float d1[4] = {0.873f, -0.218f, -0.436f, 0.0f}, c1[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  const float d2[4] = {0.0f, 1.0f, 0.0f, 0.0f}, c2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  AddDirectionalLight(d0, c0);
  AddDirectionalLight(d1, c1);
  AddDirectionalLight(d2, c2);
}

void v3dLight::AddDirectionalLight(const float direction[4], const float colour[4]) {
  float* entry = directional_.Append();
  Copy4(entry, direction);
  // Replaces whatever fourth value the caller passed, such as the 0 in the presets above.
  entry[3] = 1.0f;
  Copy4(entry + 4, colour);
  dirty_ = 1;
}

void v3dLight::AddPointLight(const float position[4], const float colour[4]) {
  float* entry = point_.Append();
  Copy4(entry, position);
  Copy4(entry + 4, colour);
  dirty_ = 1;
}

// An entry is 16 floats: position at 0, direction at 4, colour at 8 and the two cone values at 12
// and 13. The last two are zeroed because Append does not clear the memory.
void v3dLight::AddSpotLight(const float position[4], const float direction[4],
                            const float colour[4], float cone0, float cone1) {
  float* entry = spot_.Append();
  Copy4(entry, position);
  Copy4(entry + 4, direction);
  Copy4(entry + 8, colour);
  entry[12] = cone0;
  entry[13] = cone1;
  entry[14] = entry[15] = 0.0f;
  dirty_ = 1;
}

// The tail of fog_ holds two pairs of distance and amount: near with 0, far with 1. dirty_ is not
// needed, since Bind reads fog_ directly and not through the description.
void v3dLight::SetFog(const float* colour, float nearZ, float farZ) {
  if (colour == nullptr) {
    ClearFog();
    return;
  }
  Copy4(fog_, colour);
  fog_[4] = nearZ;
  fog_[5] = 0.0f;
  fog_[6] = farZ;
  fog_[7] = 1.0f;
  flags_ |= kFogOn;
}

// The description points into the light arrays without owning them, so it holds until the next
// append or Free. Dropping lightSet_ keeps a set built from older values from being used.
void v3dLight::Build() {
  if (!dirty_) return;
  description_ = {};
  Copy4(description_.ambient, ambient_);
  if (directional_.count > 0) {
    description_.directionalCount = directional_.count;
    description_.directional = directional_.entries;
  }
  if (point_.count > 0) {
    description_.pointCount = point_.count;
    description_.point = point_.entries;
  }
  description_.spotCount = spot_.count;
  description_.spot = spot_.entries;
  dirty_ = 0;
  lightSet_ = nullptr;
}

namespace {

// A copy of light entries in frame memory, where the package's 16-byte records may live.
template <typename Record>
const Record* FrameCopy(qmxContext* context, const float* entries, std::uint32_t count) {
  if (count == 0 || entries == nullptr) return nullptr;
  // The size is passed in units of 16 bytes: three records of 32 bytes ask for 6.
  auto* copy = static_cast<Record*>(qmxContextAlloc(context, sizeof(Record) * count / 16));
  if (copy != nullptr) std::memcpy(static_cast<void*>(copy), entries, sizeof(Record) * count);
  return copy;
}

}  // namespace

// Without a context nothing is bound. The light set is built anew on each call, even when nothing
// is dirty, because its entries are copied into frame memory. A null list means the current render
// list.
void v3dLight::Bind(qmxRenderList* list) {
  Build();
  qmxContext* context = vlibQmxGetContext();
  if (context == nullptr) return;
  qmxLightDesc desc;
  qmxLightDescInit(&desc);
  const float* ambient = description_.ambient;
  desc.ambient = {ambient[0], ambient[1], ambient[2], ambient[3]};
  desc.directionalCount = description_.directionalCount;
  desc.directional = FrameCopy<qmxDirectionalLight>(context, description_.directional,
                                                    description_.directionalCount);
  desc.pointCount = description_.pointCount;
  desc.point = FrameCopy<qmxPointLight>(context, description_.point, description_.pointCount);
  desc.spotCount = description_.spotCount;
  desc.spot = FrameCopy<qmxSpotLightDesc>(context, description_.spot, description_.spotCount);
  lightSet_ = vlibQmxBuildLightSet(&desc);
  if (flags_ & kFogOn) {
    // The fog amount runs from 0 at the near distance to 1 at the far one.
    const qmxFogDesc fog = {{fog_[0], fog_[1], fog_[2], fog_[3]}, fog_[4], fog_[5], fog_[6], fog_[7]};
    fogRecord_ = qmxFogCompile(context, &fog);
  }
  qmxRenderList* target = list != nullptr ? list : vlibQmxGetRenderList();
  if (target == nullptr) return;
  qmxRenderListSetLights(target, lightSet_);
  // With fog off the list's fog setting is not touched, so fog set there earlier is not cleared by
  // this call.
  if (flags_ & kFogOn) qmxRenderListSetFog(target, fogRecord_);
}

// Drops the light set and refreshes the description without touching a render list; Bind creates
// the next set.
void v3dLight::Apply() {
  lightSet_ = nullptr;
  Build();
}

}  // namespace vlib::graphics
