// The field effects' pools and the burst pieces' motion.
#include "games/dicer/play/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/kit/kitrandom.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/endflow.h"

// Runs short-lived field effects in fixed pools and moves a set of falling pieces. A start call
// takes the first free slot, sets its life, has the scene create its objects and raises the pool's
// count; the pool's update then lowers the life each frame and refreshes what is shown. A life of
// 2 or more is live, 1 is the hidden step before release and 0 is free. The pieces have no such
// slots: they fade out below the bottom and begin again at the top. The freeze flag of the round's
// end halts both, and the random numbers come from the kit's generator.
EffectObjects effectObjects;
CellEffects cellEffects;
SmokeEffects smokeEffects;
HappyEffects happyEffects;
PieceRecord pieces[kPieceRecords];
PieceBurst pieceBurst;
void (*piecesPrepare)(int count) = nullptr;
void (*piecesHide)() = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kPillarDelay = 18, kSparkLife = 30, kSmokeLife = 34, kHappyLife = 37;  // frames
constexpr float kSparkAlpha = 200.0f / 256.0f;
constexpr float kSparkColour[3] = {0.3515625f, 0.3125f, 0.9765625f};

// Halts lives, delays and piece motion. The release calls do not look at it, so pools can be
// emptied during a freeze.
bool Frozen() { return endState.freeze; }

void Create(int pool, int slot) {
  if (effectObjects.create != nullptr) effectObjects.create(pool, slot);
}

// Frees a slot whose counter has reached 0: its objects leave the world.
template <typename Slot, typename Count>
void Free(int pool, int slot, Slot& s, Count& count) {
  // The hook runs before the slot is wiped, so the scene can still read the slot's values.
  if (effectObjects.release != nullptr) effectObjects.release(pool, slot);
  s = Slot{};
  --count;
}

template <typename Slot>
int FirstFree(Slot* slots, int size, bool releasing) {
  // A pool in release takes nothing new until the next release call or a reset clears the flag. -1
  // also means a full pool; the start call then returns false and creates nothing.
  if (releasing) return -1;
  for (int i = 0; i < size; ++i)
    if (slots[i].life == 0) return i;
  return -1;
}

void HideSprite(Sprite& s) { s.colour[3] = 0.0f; }

// The two-step release of one pool: live slots turn invisible (counter 1), ending ones are freed.
template <typename Slot, typename Count, typename Hide>
void ReleaseStep(int pool, Slot* slots, int size, Count& count, bool& releasing, Hide hide) {
  for (int i = 0; i < size; ++i) {
    Slot& s = slots[i];
    // A slot with life 20 is hidden and set to 1 by the first call and freed by the second. One
    // already at 1 has had its hidden frame, so the first call frees it.
    if (s.life >= 2) {
      s.life = 1;
      hide(s);
      releasing = true;
    } else if (s.life == 1) {
      Free(pool, i, s, count);
    }
  }
}

// Needs a life of 2 or more, so that g, the drawn frames left, is not negative.
void PillarDraw(PillarSlot& p) {
  const int g = p.life - 2;
  float alpha, widthFactor, heightFactor;
  if (g >= 20) {
    // Opening flash: the first update has already lowered the delay to 17, so t is about 0.94 and
    // the lightning about 1.54 times as wide and 1.80 times as tall. After 18 updates t is 0 and
    // the size holds. The cell changes every two frames.
    const float t = float(p.delay) / kPillarDelay;
    p.lightning.cell = (g / 2) % 6;
    alpha = (1.0f + 0.23f * t) * 190.0f / 256.0f;
    widthFactor = 1.0f + 0.6f * t * t;
    heightFactor = 1.0f + 0.9f * t * t;
  } else {
    // The last 20 drawn frames: at g = 10 the alpha is half of 190/256 and the width 0.8. A pillar
    // started with 20 frames or fewer comes straight here and skips the flash.
    p.lightning.cell = 0;
    alpha = float(g) / 20.0f * 190.0f / 256.0f;
    widthFactor = 0.6f + 0.4f * float(g) / 20.0f;
    heightFactor = 1.0f;
  }
  for (int c = 0; c < 3; ++c) {
    p.lightning.colour[c] = p.colour[c];
    p.flare.colour[c] = std::clamp(p.colour[c] < 0.75f ? p.colour[c] + 0.25f : 1.0f, 0.0f, 1.0f);
  }
  p.lightning.colour[3] = alpha;
  p.lightning.width = 620.0f * widthFactor;
  p.lightning.height = 13000.0f * heightFactor;
  // The flare's cell runs back and forth over ten frames: remainders 0 to 5 give cells 6 to 11,
  // and 6 to 9 give 10 down to 7.
  const int c = g % 10;
  p.flare.cell = 6 + (c >= 6 ? 10 - c : c);
  p.flare.colour[3] = 1.0f;
  p.flare.width = 980.0f * widthFactor;
  p.flare.height = 3300.0f * heightFactor;
}

void SparkDraw(int index, SparkSlot& s) {
  const int f = s.life;
  // The delay runs inside the spark's life and does not lengthen it: a delay of 10 leaves 19 of
  // the 28 drawn frames. At life 1 this also makes the hidden step.
  s.drawn = f >= 2 && s.delay <= 0;
  for (int c = 0; c < 3; ++c) s.spark.colour[c] = kSparkColour[c];
  s.spark.colour[3] = !s.drawn ? 0.0f : f - 2 < 15 ? float(f - 2) * 200.0f / 15.0f / 256.0f : kSparkAlpha;
  // As the life falls from 29 to 17, k climbs from 1 to 7; from there q is 0 or negative and k
  // stays 7. Odd slots play the cells in reverse, so neighbouring slots do not look alike.
  const int q = (8 * f - 136) / 14;
  int k = q < 0 ? 7 : 7 - q % 8;
  if (index & 1) k = 7 - k;
  s.spark.cell = 12 + k;
  s.spark.width = 1480.0f;
  s.spark.height = 860.0f;
}

void SmokePlace(SmokeSlot& s) {
  // Hidden already at life 2, one frame earlier than the sprites. The picture frame goes from 0 at
  // life 33 to 15 at life 3, while the smoke rises 8 units a frame.
  s.hidden = s.life < 3;
  s.frame = (31 - (s.life - 2) / 2) % 16;
  s.position[0] = s.column * 1000.0f + 500.0f;
  s.position[1] = -500.0f - 8.0f * float(32 - s.life);
  s.position[2] = s.row * 1000.0f + 500.0f;
}

void HappyAlphas(HappySlot& h) {
  const int c = h.life;
  // The top goes first: it fades from life 21 and drops from 0.4 to 0 at life 12, while the sides
  // fade from life 16 and reach 0 at life 2.
  h.sideAlpha = c >= 17 ? 1.0f : c >= 3 ? float(c - 2) / 15.0f : 0.0f;
  h.topAlpha = c >= 22 ? 1.0f : c >= 13 ? float(c - 7) / 15.0f : 0.0f;
}

// 0 to 499, so the 0.002 used by PieceRespawn gives a fraction of at most 0.998 and the far edge
// is not reached.
float Draw500() { return float(kitLcgRand() % 500); }

}  // namespace

// These resets forget the slots without calling the release hook, unlike the ReleaseAll calls.
void CellEffectReset() { cellEffects = CellEffects{}; }
void SmokeEffectReset() { smokeEffects = SmokeEffects{}; }
void HappyOneEffectReset() { happyEffects = HappyEffects{}; }

void EffectsInit() {
  // Seeded first because the release below re-rolls the pieces and so draws from the generator.
  kitLcgSeed(kEffectsSeed);
  EffectsReleaseAll();
}

// Live slots need a second call a frame later to be freed. Pillars and sparks are not included;
// they have CellEffectReleaseAll.
void EffectsReleaseAll() {
  PieceBurstInit(1);
  HappyOneEffectReleaseAll();
  SmokeEffectReleaseAll();
}

bool CellPillarStart(const float* position, int frames, const float* colour) {
  const int i = FirstFree(cellEffects.pillars, kPillarSlots, cellEffects.releasing);
  if (i < 0) return false;
  PillarSlot& p = cellEffects.pillars[i];
  p = PillarSlot{};
  // Only x and z are taken; the height stays at the fresh slot's 0.
  p.position[0] = position[0], p.position[2] = position[2], p.position[3] = 1.0f;
  for (int c = 0; c < 4; ++c) p.colour[c] = colour[c];
  // The two extra steps are the hidden one and the release: 60 frames give life 62, drawn at 61
  // down to 2, hidden at 1 and freed at 0.
  p.life = frames + 2;
  p.delay = kPillarDelay;
  Create(kPoolPillar, i);
  ++cellEffects.pillarCount;
  return true;
}

bool CellSparkStart(const float* position, int delayFrames) {
  const int i = FirstFree(cellEffects.sparks, kSparkSlots, cellEffects.releasing);
  if (i < 0) return false;
  SparkSlot& s = cellEffects.sparks[i];
  s = SparkSlot{};
  s.position[0] = position[0], s.position[1] = position[1] - 930.0f, s.position[2] = position[2];
  s.position[3] = 1.0f;
  s.life = kSparkLife;
  s.delay = delayFrames;
  Create(kPoolSpark, i);
  ++cellEffects.sparkCount;
  return true;
}

bool SmokeEffectStart(int die) {
  const int i = FirstFree(smokeEffects.slots, kSmokeSlots, smokeEffects.releasing);
  if (i < 0) return false;
  const DiceRecord& d = DieRecord(die);
  SmokeSlot& s = smokeEffects.slots[i];
  s = SmokeSlot{};
  // The cell is copied once, so the smoke stays put if the die moves on.
  s.column = float(d.cellX);
  s.row = float(d.cellY);
  s.life = kSmokeLife;
  Create(kPoolSmoke, i);
  ++smokeEffects.count;
  return true;
}

bool HappyOneEffectStart(const float* position) {
  const int i = FirstFree(happyEffects.slots, kHappySlots, happyEffects.releasing);
  if (i < 0) return false;
  HappySlot& h = happyEffects.slots[i];
  h = HappySlot{};
  for (int c = 0; c < 3; ++c) h.position[c] = position[c];
  h.position[3] = 1.0f;
  h.life = kHappyLife;
  // Done before the create hook so that the scene finds full alphas rather than the fresh slot's
  // zeros.
  HappyAlphas(h);
  Create(kPoolHappy, i);
  ++happyEffects.count;
  return true;
}

void CellEffectsUpdate() {
  for (int i = 0; i < kPillarSlots; ++i) {
    PillarSlot& p = cellEffects.pillars[i];
    if (p.life == 0 || Frozen()) continue;
    if (p.delay > 0) --p.delay;
    if (--p.life == 0) {
      Free(kPoolPillar, i, p, cellEffects.pillarCount);
    } else if (p.life == 1) {
      HideSprite(p.lightning);
      HideSprite(p.flare);
    } else {
      PillarDraw(p);
    }
  }
  for (int i = 0; i < kSparkSlots; ++i) {
    SparkSlot& s = cellEffects.sparks[i];
    if (s.life == 0 || Frozen()) continue;
    if (s.delay > 0) --s.delay;
    if (--s.life == 0)
      Free(kPoolSpark, i, s, cellEffects.sparkCount);
    else
      SparkDraw(i, s);
  }
}

void SmokeEffectsUpdate() {
  int visited = 0;
  for (int i = 0; i < kSmokeSlots && visited < smokeEffects.count; ++i) {
    SmokeSlot& s = smokeEffects.slots[i];
    if (s.life == 0) continue;
    ++visited;
    // Frozen smoke keeps its life but is still placed below, so one started during the freeze gets
    // its position.
    if (!Frozen() && --s.life == 0) {
      Free(kPoolSmoke, i, s, smokeEffects.count);
      continue;
    }
    SmokePlace(s);
  }
}

void HappyOneEffectsUpdate() {
  for (int i = 0; i < kHappySlots; ++i) {
    HappySlot& h = happyEffects.slots[i];
    if (h.life == 0 || Frozen()) continue;
    // A slot's 37 updates add up to about 0.62 seconds, so the limit of 1 is not reached in a
    // normal life.
    h.motionTime = std::min(h.motionTime + 1.0f / 60.0f, 1.0f);
    if (--h.life == 0) {
      Free(kPoolHappy, i, h, happyEffects.count);
      continue;
    }
    HappyAlphas(h);
  }
}

void CellEffectReleaseAll() {
  // Cleared once for both pools, since either may set it; clearing it between them would lose the
  // pillars' answer.
  cellEffects.releasing = false;
  ReleaseStep(kPoolPillar, cellEffects.pillars, kPillarSlots, cellEffects.pillarCount, cellEffects.releasing,
              [](PillarSlot& p) {
                HideSprite(p.lightning);
                HideSprite(p.flare);
              });
  ReleaseStep(kPoolSpark, cellEffects.sparks, kSparkSlots, cellEffects.sparkCount, cellEffects.releasing,
              [](SparkSlot& s) {
                HideSprite(s.spark);
                s.drawn = false;
              });
}

void SmokeEffectReleaseAll() {
  smokeEffects.releasing = false;
  ReleaseStep(kPoolSmoke, smokeEffects.slots, kSmokeSlots, smokeEffects.count, smokeEffects.releasing,
              [](SmokeSlot& s) { s.hidden = true; });
}

void HappyOneEffectReleaseAll() {
  happyEffects.releasing = false;
  ReleaseStep(kPoolHappy, happyEffects.slots, kHappySlots, happyEffects.count, happyEffects.releasing,
              [](HappySlot& h) { h.topAlpha = h.sideAlpha = 0.0f; });
}

// ---- Burst pieces ------------------------------------------------------------------------------

void PieceBurstStart(const float* area, int count, float top, float bottom) {
  PieceBurst& b = pieceBurst;
  for (int i = 0; i < 4; ++i) b.area[i] = area[i];
  b.top = top;
  b.bottom = bottom;
  b.count = std::clamp(count, 0, kPieceRecords);
  b.fallStep = 28.0f;
  b.spinRange = 440;
  b.driftScale = 1.1f;
  // Comes after the area and heights are stored, because placing the pieces reads them.
  PieceBurstInit(0);
  if (piecesPrepare != nullptr) piecesPrepare(b.count);
}

// Re-rolls all kPieceRecords pieces whatever the burst's count, with six random draws each, so a
// call moves the generator on by 600 numbers.
void PieceBurstInit(int keep) {
  const PieceBurst& b = pieceBurst;
  for (int i = 0; i < kPieceRecords; ++i) {
    PieceRecord& p = pieces[i];
    PieceRespawn(i);
    // A new burst starts one full height higher: with top -3000 and bottom 0 the pieces lie
    // between -6000 and -3000 and fall into view.
    if (keep == 0) p.position[1] += b.top - b.bottom;
    for (int a = 0; a < 3; ++a) p.rotation[a] = (float(kitLcgRand() % 314) - 157.0f) * 0.02f;
    p.rotation[3] = 0.0f;
    p.velocity[0] = p.velocity[1] = p.velocity[2] = 0.0f;
    p.velocity[3] = 1.0f;
    p.alpha = 1.0f;
  }
  pieceBurst.updated = 0;
}

// Sets the position only; velocity and alpha are left to the caller. The draws go x, z, y, and
// another order would change the layout a seed gives.
void PieceRespawn(int n) {
  if (n < 0 || n >= kPieceRecords) return;
  const PieceBurst& b = pieceBurst;
  PieceRecord& p = pieces[n];
  p.position[0] = Draw500() * 0.002f * b.area[2] + b.area[0];
  p.position[2] = Draw500() * 0.002f * b.area[3] + b.area[1];
  p.position[1] = Draw500() * 0.002f * (b.bottom - b.top) + b.top;
  p.position[3] = 1.0f;
}

void PieceBurstReset() {
  for (PieceRecord& p : pieces) p.alpha = 0.0f;
  if (piecesHide != nullptr) piecesHide();
  // With the count at 0, PieceBurstUpdate returns at once until the next start.
  pieceBurst.count = 0;
}

void PieceBurstUpdate() {
  PieceBurst& b = pieceBurst;
  if (b.count == 0) return;
  // The drift is held to half the fall step: with 28, a piece above the bottom falls by 14 to 42
  // units a frame and cannot climb.
  const float limit = b.fallStep / 2;
  for (int i = 0; i < b.count && !Frozen(); ++i) {
    PieceRecord& p = pieces[i];
    for (int a = 0; a < 3; ++a)
      p.velocity[a] = std::clamp(p.velocity[a] + (Draw500() - 250.0f) * 0.004f * b.driftScale, -limit, limit);
    if (p.position[1] > b.bottom) {
      // Below the bottom a piece loses a sixteenth of its alpha each frame, so it is gone after 16
      // frames, and it is slowed meanwhile.
      p.alpha -= 0.0625f;
      p.velocity[1] -= b.fallStep / 10;
    }
    p.position[0] += p.velocity[0];
    p.position[1] += p.velocity[1] + b.fallStep;
    p.position[2] += p.velocity[2];
    // `spinRange` must not be 0, as it is the divisor. The turn is always positive, so the angles
    // need wrapping at the upper end only.
    p.rotation[0] += float(kitLcgRand() % std::uint32_t(b.spinRange) + 5) * 0.0005f;
    p.rotation[1] += float(kitLcgRand() % std::uint32_t(b.spinRange) + 5) * 0.001f;
    for (int a = 0; a < 2; ++a)
      if (p.rotation[a] > kPi) p.rotation[a] -= 2 * kPi;
    if (p.alpha <= 0.0f) {
      PieceRespawn(i);
      // Replaces the random height from PieceRespawn, so a returning piece enters at the top and
      // does not pop up in mid-air.
      p.position[1] = b.top;
      p.velocity[0] = p.velocity[1] = p.velocity[2] = 0.0f;
      p.alpha = 1.0f;
    }
  }
  b.updated = 1;
}
