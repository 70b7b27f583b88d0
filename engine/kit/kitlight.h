// The game kit's scene light and the caches that keep a lit model's light, alpha and colours in
// step with it without touching the model when nothing changed.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dFrame;
class v3dLight;
class v3dWorld;
}  // namespace vlib::graphics
struct qmxVector;

// One lit model's cache (18 words): what was last set on the model.
struct kitLightCache {
  float alpha;             // -1.0 at start
  std::int32_t word1;      // -1
  std::int32_t unused[2];
  float spare[4];          // -1.0
  float first[4];          // -100000.0, so that the first comparison always differs
  float second[4];         // -100000.0
  std::int32_t lightAttached;
  std::int32_t flag2;
};

// A small game's model cache: its light cache (alpha, scene-light mark) and the pose last set.
struct kitModelCache {
  kitLightCache light;
  float position[4];  // world units; NaN at reset, so that the first pose always differs
  float rotation[4];  // radians about x, y, z
};

// A model's two colours and its dirty bits (bit 1 the first colour, bit 0 the second).
struct kitModelColours {
  float first[4];
  float second[4];
  std::uint32_t dirty;
};
constexpr std::uint32_t kKitDirtyFirst = 0x2;
constexpr std::uint32_t kKitDirtySecond = 0x1;

// A lit model of the module with its cache.
struct kitLitModel {
  vlib::graphics::v3dFrame* model;
  kitLightCache cache;
};
constexpr int kKitListModels = 3;
extern kitLitModel kitMainModel;
extern kitLitModel kitSubModel;
extern kitLitModel kitListModels[kKitListModels];
extern vlib::graphics::v3dLight* kitSceneLight;

void kitCreateSceneLight();
void kitReleaseSceneLight();
void kitResetWorldLight(vlib::graphics::v3dWorld* world);
void kitLightCacheInit(kitLightCache* cache);
void kitLightCacheApply(kitModelColours* model, kitLightCache* cache, const float* first, const float* second);
void kitSetModelAlphaCached(vlib::graphics::v3dFrame* model, kitLightCache* cache, float alpha);
void kitLightCacheMark(vlib::graphics::v3dFrame* model, kitLightCache* cache);
// Resets the cache so that the next alpha, light and pose are all written again.
void kitModelCacheInit(kitModelCache* cache);
// Sets the model's position and rotation (x, y, z each) when they differ from the cached pose.
void kitPoseCacheApply(vlib::graphics::v3dFrame* model, kitModelCache* cache, const float* position,
                       const float* rotation);
void resetMainLight();
void resetSubLight();
void resetListLights();
void applyMainLight();
void applySubLight();

// Points the world's camera from the eye along the direction, with the up vector.
void v3dWorldSetCameraEyeDirection(vlib::graphics::v3dWorld* world, const qmxVector* eye,
                                   const qmxVector* direction, const qmxVector* up);
