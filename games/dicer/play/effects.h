// Short-lived field effects as fixed pools: light pillars and sparks (one sprite each, two for a
// pillar), smoke and the Happy One burst (model copies), and the burst pieces' motion. The pools
// hold what is to be drawn each frame (cells, alphas, sizes, positions); the scene copies it into
// its sprites and models and makes or frees a slot's objects through `effectObjects`. Every pool
// releases in two steps a frame apart so that no display list in use refers to a freed object.
#pragma once

#include <cstdint>

enum EffectPool : int { kPoolPillar = 0, kPoolSpark = 1, kPoolSmoke = 2, kPoolHappy = 3 };
constexpr int kPillarSlots = 64, kSparkSlots = 64, kSmokeSlots = 50, kHappySlots = 128;
constexpr int kPieceRecords = 100;
constexpr std::uint32_t kEffectsSeed = 1193046;

// The scene's side of a slot's objects; empty hooks do nothing.
struct EffectObjects {
  void (*create)(int pool, int slot) = nullptr;
  void (*release)(int pool, int slot) = nullptr;
};
extern EffectObjects effectObjects;

struct Sprite {
  int cell = 0;            // cell of common picture sheet 2
  float colour[4] = {};    // r, g, b, alpha
  float width = 0, height = 0;  // world units
};

struct PillarSlot {
  float position[4] = {};
  float colour[4] = {};
  int life = 0;    // frames; 0 free, 1 ending
  int delay = 0;   // frames
  Sprite lightning, flare;
};
struct SparkSlot {
  float position[4] = {};
  int life = 0, delay = 0;  // frames
  bool drawn = false;
  Sprite spark;
};
struct SmokeSlot {
  float column = 0, row = 0;  // cells
  int life = 0;               // frames
  bool hidden = false;
  int frame = 0;              // 0 to 15
  float position[3] = {};
};
struct HappySlot {
  float position[4] = {};
  int life = 0;                 // frames
  float motionTime = 0;         // seconds into both motions
  float topAlpha = 0, sideAlpha = 0;  // 0: hidden
};

struct CellEffects {
  PillarSlot pillars[kPillarSlots];
  SparkSlot sparks[kSparkSlots];
  int pillarCount = 0, sparkCount = 0;
  bool releasing = false;
};
struct SmokeEffects {
  SmokeSlot slots[kSmokeSlots];
  std::uint16_t count = 0;
  bool releasing = false;
};
struct HappyEffects {
  HappySlot slots[kHappySlots];
  int count = 0;
  bool releasing = false;
};
extern CellEffects cellEffects;
extern SmokeEffects smokeEffects;
extern HappyEffects happyEffects;

void CellEffectReset();
void SmokeEffectReset();
void HappyOneEffectReset();
void EffectsInit();
void EffectsReleaseAll();
bool CellPillarStart(const float* position, int frames, const float* colour);
bool CellSparkStart(const float* position, int delayFrames);
bool SmokeEffectStart(int die);
bool HappyOneEffectStart(const float* position);
void CellEffectsUpdate();
void SmokeEffectsUpdate();
void HappyOneEffectsUpdate();
void CellEffectReleaseAll();
void SmokeEffectReleaseAll();
void HappyOneEffectReleaseAll();

// Burst pieces.
struct PieceRecord {
  float position[4];
  float velocity[4];  // world units per frame
  float rotation[4];  // radians
  float alpha;
};
struct PieceBurst {
  float area[4] = {};          // x origin, z origin, x extent, z extent
  float top = 0, bottom = 0;   // heights
  int count = 0;
  float fallStep = 28.0f;      // world units per frame
  int spinRange = 440;
  float driftScale = 1.1f;
  int updated = 0;
};
extern PieceRecord pieces[kPieceRecords];
extern PieceBurst pieceBurst;
// The scene makes the piece models for a burst's count (PieceModelsPrepare) and hides them.
extern void (*piecesPrepare)(int count);
extern void (*piecesHide)();
void PieceBurstStart(const float* area, int count, float top, float bottom);
void PieceBurstInit(int keep);
void PieceRespawn(int n);
void PieceBurstReset();
void PieceBurstUpdate();
