// The game kit's scene light and light caches.
#include "engine/kit/kitlight.h"

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibmath.h"

#include <cmath>

using vlib::graphics::v3dFrame;
using vlib::graphics::v3dLight;

kitLitModel kitMainModel = {};
kitLitModel kitSubModel = {};
kitLitModel kitListModels[kKitListModels] = {};
v3dLight* kitSceneLight = nullptr;

namespace {

// Far outside the normal colour range, so the first colour applied after a reset differs from the
// cache.
constexpr float kUnsetColour = -100000.0f;

// Alpha is left out, so two colours that differ only there count as the same.
bool SameRgb(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Sets one colour on the model when it differs from the cache and from the model's own.
void ApplyColour(float* modelColour, std::uint32_t* dirty, std::uint32_t bit, float* cached, const float* colour) {
  // A null colour means leave this one alone.
  if (colour == nullptr || SameRgb(colour, cached)) return;
  // If the model already has the colour, only the cache is brought up to date and no dirty bit is
  // raised.
  if (!SameRgb(colour, modelColour)) {
    for (int i = 0; i < 3; ++i) modelColour[i] = colour[i];
    modelColour[3] = 1.0f;
    *dirty |= bit;
  }
  // Copies four floats although three are compared, so the caller must pass four.
  for (int i = 0; i < 4; ++i) cached[i] = colour[i];
}

// Hides the model by alpha alone; its light stays attached.
void Hide(kitLitModel& lit) {
  if (lit.model != nullptr) kitSetModelAlphaCached(lit.model, &lit.cache, 0.0f);
}

void Show(kitLitModel& lit) {
  if (lit.model == nullptr) return;
  // Attaches whatever kitSceneLight holds now, so kitCreateSceneLight should have run before the
  // first show.
  kitLightCacheMark(lit.model, &lit.cache);
  kitSetModelAlphaCached(lit.model, &lit.cache, 1.0f);
}

}  // namespace

// Replaces the pointer without releasing an earlier light, so kitReleaseSceneLight must come first
// when one exists. The preset is applied on top of the state Init leaves.
void kitCreateSceneLight() {
  auto* light = new v3dLight(0);
  light->Init();
  if (const float* preset = kitGame().lightPreset) light->SetPreset(preset);
  kitSceneLight = light;
}

void kitReleaseSceneLight() {
  if (kitSceneLight != nullptr) vlibObjectRelease(kitSceneLight);
  // Cleared so that a second release does nothing.
  kitSceneLight = nullptr;
}

void kitResetWorldLight(vlib::graphics::v3dWorld* world) {
  if (world != nullptr && world->GetLight() != nullptr) world->GetLight()->Init();
}

// Fills the cache with values that match no normal setting, so the next write of each goes
// through. The alpha of -1, for instance, differs from both the 0 of Hide and the 1 of Show.
void kitLightCacheInit(kitLightCache* cache) {
  cache->alpha = -1.0f;
  cache->word1 = -1;
  for (float& f : cache->spare) f = -1.0f;
  for (int i = 0; i < 4; ++i) cache->first[i] = cache->second[i] = kUnsetColour;
  cache->lightAttached = 0;
  cache->flag2 = 0;
}

void kitLightCacheApply(kitModelColours* model, kitLightCache* cache, const float* first, const float* second) {
  ApplyColour(model->first, &model->dirty, kKitDirtyFirst, cache->first, first);
  ApplyColour(model->second, &model->dirty, kKitDirtySecond, cache->second, second);
}

void kitSetModelAlphaCached(v3dFrame* model, kitLightCache* cache, float alpha) {
  if (alpha == cache->alpha) return;
  model->SetAlpha(alpha);
  cache->alpha = alpha;
}

// Attaches the light once per cache reset. A scene light created later reaches the model only
// after kitLightCacheInit has cleared the flag.
void kitLightCacheMark(v3dFrame* model, kitLightCache* cache) {
  if (cache->lightAttached == 1) return;
  cache->lightAttached = 1;
  model->SetLight(kitSceneLight);
}

void kitModelCacheInit(kitModelCache* cache) {
  kitLightCacheInit(&cache->light);
  for (int i = 0; i < 4; ++i) cache->position[i] = cache->rotation[i] = NAN;
}

// Rebuilds the whole matrix when any of the six values changed, and leaves the model untouched
// otherwise.
void kitPoseCacheApply(v3dFrame* model, kitModelCache* cache, const float* position, const float* rotation) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    // A NaN cache entry never compares equal, so a reset cache always writes.
    if (!(cache->position[i] == position[i])) changed = true, cache->position[i] = position[i];
    if (!(cache->rotation[i] == rotation[i])) changed = true, cache->rotation[i] = rotation[i];
  }
  if (!changed) return;
  vlibMatrix m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const vlibVec3 angles{cache->rotation[0], cache->rotation[1], cache->rotation[2]};
  vlibMatRotateXYZRaw(&m, &angles);
  // The translation is written after the rotation, so the position itself is not rotated.
  m.m[12] = cache->position[0], m.m[13] = cache->position[1], m.m[14] = cache->position[2];
  model->SetMatrix(m);
}

void resetMainLight() { Hide(kitMainModel); }
void resetSubLight() { Hide(kitSubModel); }
void resetListLights() {
  for (kitLitModel& lit : kitListModels) Hide(lit);
}
void applyMainLight() { Show(kitMainModel); }
void applySubLight() { Show(kitSubModel); }

void v3dWorldSetCameraEyeDirection(vlib::graphics::v3dWorld* world, const qmxVector* eye, const qmxVector* direction,
                                   const qmxVector* up) {
  if (world != nullptr && world->GetCamera() != nullptr) world->GetCamera()->SetEyeDirection(eye, direction, up);
}
