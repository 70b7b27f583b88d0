// WARS's attack shots: see shots.h.
#include "games/dicer/wars/shots.h"

#include <algorithm>
#include <cmath>

#include "games/dicer/field/field.h"

// Moves attack shots across the screen from a die to a walker. AttackFlyStart claims a free
// record, and each AttackFlyUpdate takes every busy record one step on: started, set up, waiting,
// flying, arriving, hit, then free again. The damage goes to the land hook only on arrival. The
// projection hook must be set before a start for the shot to leave from its die.
AttackShot attackShots[kShots];
ShotHooks shotHooks;

namespace {

constexpr float kPi = 3.14159274f;
constexpr int kHitCue = 29;
constexpr int kStartWait = 2;          // update calls
constexpr int kTrailSteps = 4;
constexpr float kApproachWeights = 325.0f;  // 25 + 24 + ... + 1

void Screen(const float* world, float* out) {
  out[0] = out[1] = 0.0f;
  if (shotHooks.project != nullptr) shotHooks.project(world, out);
}

// The head swings out along half an ellipse, away from the target, then speeds in to it.
void FlightStep(int i, AttackShot& s) {
  float t[2];
  // Read again on each flight step, so the shot follows a walker that moves.
  Screen(walkers[std::clamp(s.target, 0, kWalkers - 1)].position, t);
  const float dx = s.start[0] - t[0], dy = s.start[1] - t[1];
  // A fifth of the line to the target, turned by a right angle; the record's parity picks the
  // side.
  const float vx = (i % 2 == 0 ? -dy : dy) / 5.0f, vy = (i % 2 == 0 ? dx : -dx) / 5.0f;
  const float p = s.progress;
  if (p < kShotSwingSteps) {
    const float a = p * kPi / kShotSwingSteps;
    s.position[0] = s.start[0] + vx / 2 * (std::cos(a) - 1) + dx / 10 * std::sin(a);
    s.position[1] = s.start[1] + vy / 2 * (std::cos(a) - 1) + dy / 10 * std::sin(a);
    s.progress += 1;
  } else if (p < kShotFlightSteps) {
    const float k = p - kShotSwingSteps;
    // Grows by 1/325, then 2/325 and so on, so the head gains speed. The last step, k = 24,
    // reaches 300/325, just short of the target.
    const float u = k * (k + 1) / 2 / kApproachWeights;
    s.position[0] = (s.start[0] - vx) * (1 - u) + t[0] * u;
    s.position[1] = (s.start[1] - vy) * (1 - u) + t[1] * u;
    s.progress += 1;
  } else {
    s.state = kShotArriving;
    s.progress = 0;
  }
  for (int n = kShotTrail - 1; n > 0; --n) s.trail[n][0] = s.trail[n - 1][0], s.trail[n][1] = s.trail[n - 1][1];
  s.trail[0][0] = s.position[0], s.trail[0][1] = s.position[1];
}

void Step(int i, AttackShot& s, bool& cuePlayed) {
  switch (s.state) {
    case kShotStarted: s.state = kShotSetUp; return;
    case kShotSetUp:
      s.trailLength = kTrailSteps;
      s.scale = std::min(float(s.damage) * 0.125f + 0.2f, kShotMaxScale);
      s.whiteness = float(s.damage * 16) * 0.0078125f;
      s.state = kShotWaiting;
      return;
    case kShotWaiting:
      // A counter of 2 holds the shot for two calls, and the third switches it to flying.
      if (s.counter <= 0) s.state = kShotFlying;
      --s.counter;
      return;
    case kShotFlying: return FlightStep(i, s);
    case kShotArriving:
      if (shotHooks.land != nullptr) shotHooks.land(s.target, s.damage);
      s.state = kShotHit;
      s.counter = 0;
      // The flag is shared by all records of one update, so hits in the same call sound once.
      if (!cuePlayed && shotHooks.cue != nullptr) shotHooks.cue(kHitCue);
      cuePlayed = true;
      return;
    case kShotHit:
      if (++s.counter >= kShotAfterHit) s.state = kShotFree, s.damage = 0, s.counter = 0;
      return;
    default: return;
  }
}

}  // namespace

void AttackFlyReset() {
  for (AttackShot& s : attackShots) s = AttackShot{{}, {}, {}, 0, kShotFree, kNoWalker, kNoWalker, 0, 0, 0.0f, 0.0f, 0.0f};
}

int AttackFlyStart(int die, int attacker, int target, int damage) {
  float at[2];
  Screen(DieRecord(die).position, at);
  for (AttackShot& s : attackShots) {
    if (s.state != kShotFree) continue;
    s.state = kShotStarted;
    s.attacker = attacker, s.target = target, s.damage = damage;
    s.position[0] = s.start[0] = at[0], s.position[1] = s.start[1] = at[1];
    // The whole trail starts at the die; otherwise points of the record's previous shot would
    // remain.
    for (float* p : s.trail) p[0] = at[0], p[1] = at[1];
    s.progress = 0;
    s.counter = kStartWait;
    return 1;
  }
  return 0;
}

void AttackFlyUpdate() {
  bool cuePlayed = false;
  for (int i = 0; i < kShots; ++i) Step(i, attackShots[i], cuePlayed);
}
