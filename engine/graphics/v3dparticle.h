// A frame that emits particles from a fixed pool and draws them as camera-facing billboards.
#pragma once

#include <cstdint>

#include "engine/graphics/v3dframe.h"
#include "engine/qmx/qmxmath.h"

// One pool record. Emit zeroes it on reuse, so nothing carries over from the particle that held it
// before.
struct vlibParticle {
  qmxVector position;
  qmxVector velocity;
  qmxVector colour;
  std::int32_t age;
  // Steps since the animation cycle began, compared with the entries of animTimes_; unlike age it
  // restarts when the animation loops.
  std::int32_t animTimer;
  std::int32_t animIndex;
  // Set once age reaches appearAge_ and kept until reuse; the particle moves and fades before that
  // too.
  std::uint8_t visible;
  // Joins whichever of the two lists holds the record.
  vlibParticle* next;
};

namespace vlib::graphics {

class v3dparticle : public v3dFrame {
 public:
  static constexpr int kMaxAnimEntries = 60;

  explicit v3dparticle(int maxCount);
  ~v3dparticle() override;

  const char* GetClassName() const override { return "v3dparticle"; }
  void FrameUpdate() override;
  void Draw() override;

  void SetEmitPosition(float x, float y, float z);
  qmxVector* GetEmitPosition(qmxVector* out) const;
  void SetColor(float r, float g, float b);
  void SetEmitRate(int percent) { emitRate_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
  void SetSpeed(float factor) { speed_ = factor; }
  void SetDirection(int angle, float x, float y, float z);
  void SetTexRect(float u0, float v0, float u1, float v1);
  void SetFadeFrames(int first, int last);
  void SetAlphaRange(float a0, float a1);
  void SetAnimTimes(const std::int32_t* table, int count, int loop);
  void SetAnimTextures(const std::int32_t* table, int count);
  void SetDrawMode(int mode) { drawMode_ = mode; }
  void SetLifetime(int frames) { lifetime_ = frames; }
  void SetAppearAge(int frames) { appearAge_ = frames; }
  int LiveCount() const;

  // Owns the memory of all particles; live_ and free_ only point into it.
  vlibParticle* pool_ = nullptr;
  qmxVector direction_ = {0.0f, 0.0f, 0.0f, 0.0f};
  qmxVector emitPosition_ = {0.0f, 0.0f, 0.0f, 1.0f};
  std::uint8_t spread_ = 0;
  float sizeX_ = 32.0f;
  float sizeY_ = 32.0f;
  // At least 1, and fixed, because the pool is sized from it once.
  std::int32_t maxCount_;
  std::int32_t lifetime_ = 200;
  std::int32_t appearAge_ = 0;
  std::int32_t emitRate_ = 100;
  std::int32_t spreadAngle_ = 0;
  float texRect_[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::int32_t drawMode_ = 1;
  std::int32_t fadeStart_ = 0;
  std::int32_t fadeEnd_ = 200;
  float alphaStart_ = 1.0f;
  float alphaEnd_ = 1.0f;
  // Both tables stay the caller's: only the pointers are kept, so they must outlive their use
  // here. Step indexes the times by texture index, so there must be a time for each texture.
  const std::int32_t* animTimes_ = nullptr;
  const std::int32_t* animTextures_ = nullptr;
  // Last valid index, not the count: four textures give 3.
  std::int32_t animLast_ = 0;
  std::int32_t animLoop_ = 0;
  qmxVector colour_ = {1.0f, 1.0f, 1.0f, 1.0f};
  float speed_ = 1.0f;
  vlibParticle* live_ = nullptr;
  vlibParticle* free_ = nullptr;
  // Turns direction_ onto +Z; set only by a SetDirection call with a nonzero angle and vector.
  qmxMatrix basis_;
  qmxMatrix inverseBasis_;

 private:
  void Emit();
  void Scatter(vlibParticle* p) const;
  void Step(vlibParticle* p, float slope) const;
  void DrawParticle(const vlibParticle* p);
};

}  // namespace vlib::graphics
