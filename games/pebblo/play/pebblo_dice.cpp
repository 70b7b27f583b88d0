// The dice throw simulation.
#include "games/pebblo/play/pebblo_dice.h"

#include <cmath>

#include "engine/kit/kitrandom.h"

namespace {

// Tuning of the bounce: weight of the surface normal, speed kept, pull to the axis, speed kept on
// the table, push of the leaving die away from the axis.
constexpr float kVD = 0.95f, kWD = 0.8f, kSD = 0.06f, kFD = 0.2f, kSN = 0.02f;
// Added to velocity[1] once per step; it is positive because y grows downwards.
constexpr float kGravity = 4.0f;  // world units per frame per frame

// One ring of the bowl's wall. The height is base at radius r0 and changes by slope over the whole
// length, so slope is a height difference and not a ratio.
struct Segment {
  float r0, base, length, slope;  // world units
};
// Each ring starts where the one before it ends, in radius and in height: 134 + 56 = 190 and -75 -
// 45 = -120. A change to one ring has to be carried into the next, or dice jump at the seam. The
// last ring ends at 260 + 17 = 277, the value of kBowlOutside.
constexpr Segment kBowl[5] = {{0, -20, 134, -55}, {134, -75, 56, -45}, {190, -120, 43, -64},
                              {233, -184, 27, -71}, {260, -255, 17, -68}};

// Returns the first ring that ends beyond r, so the rings must stay in rising order. Null, from
// 277 outwards, means outside the bowl.
const Segment* SegmentAt(float r) {
  for (const Segment& s : kBowl)
    if (r < s.r0 + s.length) return &s;
  return nullptr;
}

constexpr float kDegToRad = 2.0f * 3.14159265358979f / 360.0f;

// Takes off one full turn at most, which is enough while a frame adds less than 360 degrees.
void UpdateRotation(DieBody* d) {
  for (int a = 0; a < 3; ++a) {
    if (d->angle[a] >= 360) d->angle[a] -= 360;
    d->rotation[a] = float(d->angle[a]) * kDegToRad;
  }
  d->rotation[3] = 0;
}

bool SpinsStopped(const DieBody& d) { return d.spin[0] == 0 && d.spin[1] == 0 && d.spin[2] == 0; }

// Settling waits until all three spins are zero. With the spins at zero, a settleCount of -1 or 0
// leaves the angles as they are.
void Turn(DieBody* d) {
  if (!SpinsStopped(*d)) {
    for (int a = 0; a < 3; ++a) d->angle[a] += d->spin[a];
  } else if (d->settleCount > 0) {
    for (int a = 0; a < 3; ++a) d->angle[a] += d->settleDelta[a];
    --d->settleCount;
  }
  UpdateRotation(d);
}

// The velocity reflected about the surface normal and slowed; a die at rest has no direction to
// reflect, so it keeps its (zero) velocity.
void Bounce(DieBody* d, const Segment& s, float theta) {
  float* v = d->velocity;
  const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (speed <= 0.0f) return;
  const float len = std::sqrt(s.length * s.length + s.slope * s.slope);
  const float n[3] = {-s.slope / len * std::cos(theta), -s.length / len, -s.slope / len * std::sin(theta)};
  const float u[3] = {-v[0] / speed, -v[1] / speed, -v[2] / speed};
  const float nu = n[0] * u[0] + n[1] * u[1] + n[2] * u[2];
  // u is the reversed direction of travel, so 2 * nu * n - u alone would be a plain mirror; kVD
  // weakens the normal's share and kWD the speed. A die arriving at speed 10 straight along the
  // normal leaves at 0.8 * 10 * (1.9 - 1) = 7.2.
  for (int a = 0; a < 3; ++a) v[a] = kWD * speed * (2.0f * kVD * nu * n[a] - u[a]);
}

// Callers pass the same number for both limits, so a spin stops at zero and never turns negative:
// 21 with 9 and 9 goes 12, 3, 0.
void SlowSpins(DieBody* d, int loss, int below) {
  for (int a = 0; a < 3; ++a) d->spin[a] = d->spin[a] > below ? d->spin[a] - loss : 0;
}

// The test for -1 lets a throw choose its pose once; without it each later contact would restart
// the nine settling frames.
void RestWhenStill(DieBody* d, int target) {
  if (SpinsStopped(*d) && d->settleCount == -1) chooseRestPose(d, target == kFaceOut, target);
}

void InsideBowl(DieBody* d, int target, const Segment& s, float r) {
  float* p = d->position;
  // The height at which the die's centre rests; subtracting kDieRest lifts it, as y grows
  // downwards. At r = 67 this is -20 - 55 * 67 / 134 - 75 = -122.5.
  const float surface = s.base + s.slope * (r - s.r0) / s.length - kDieRest;
  if (p[1] > surface) {
    p[1] = surface;
    d->touchedBowl = 1;
    Bounce(d, s, bowlTheta(p[0], p[2]));
    if (target != kFaceOut) {
      // p[1] is negative here, so adding its share pushes the die upwards, while x and z are drawn
      // towards the axis.
      d->velocity[0] -= p[0] * kSD, d->velocity[1] += p[1] * kSD, d->velocity[2] -= p[2] * kSD;
    } else {
      for (int a = 0; a < 3; ++a) d->velocity[a] += p[a] * kSN;
    }
    SlowSpins(d, 3, 3);
    // The leaving die chooses its rest only on the table, so that it never rests inside the bowl.
    if (target != kFaceOut) RestWhenStill(d, target);
  }
  // This outward push also acts between bounces, on every frame inside the bowl's radius after the
  // first contact.
  if (target == kFaceOut && d->touchedBowl) d->velocity[0] += p[0] * kSN, d->velocity[2] += p[2] * kSN;
}

void OutsideBowl(DiceThrow* t, int i, DiceCue cue) {
  DieBody* d = &t->body[i];
  float* p = d->position;
  float* v = d->velocity;
  if (t->target[i] != kFaceOut) {
    // A staying die that strays over the rim is turned back to the axis: at 300 units out its
    // speed becomes 300 * 0.06 = 18. Before its first contact it is left alone, as it may still be
    // flying in.
    if (d->touchedBowl) v[0] = -p[0] * kSD, v[1] = 0, v[2] = -p[2] * kSD;
    return;
  }
  if (d->touchedBowl && !t->outSoundPlayed) {
    t->outSoundPlayed = true;
    cue(kCueOutOfBowl);
  }
  // Smaller y is higher, so the die is not below its resting height yet and only loses spin
  // slowly.
  if (p[1] <= kTableY) {
    SlowSpins(d, 1, 1);
    return;
  }
  p[1] = kTableY;
  v[0] *= kFD, v[1] = -v[1] * kFD, v[2] *= kFD;
  SlowSpins(d, 9, 9);
  RestWhenStill(d, kFaceOut);
}

// Two dice closer than their size swap velocities and are pushed apart; dice at the same point
// have no line between them, so only the swap happens.
void Collide(DieBody* a, DieBody* b) {
  float line[3];
  float sq = 0;
  for (int k = 0; k < 3; ++k) line[k] = a->position[k] - b->position[k], sq += line[k] * line[k];
  const float dist = std::sqrt(sq);
  if (dist >= kDieRest) return;
  for (int k = 0; k < 3; ++k) {
    const float v = a->velocity[k];
    a->velocity[k] = b->velocity[k];
    b->velocity[k] = v;
  }
  if (dist <= 0.0f) return;
  // The push has a fixed size however deep the overlap: line / dist has length 1, so each die
  // moves 75 / 4 = 18.75 units.
  const float push = kDieRest / dist / 4.0f;
  for (int k = 0; k < 3; ++k) a->position[k] += line[k] * push, b->position[k] -= line[k] * push;
}

float Rand1(int n, int div) { return float(kitMtRand(n)) / float(div); }

}  // namespace

bool bowlSurface(float r, float* height) {
  const Segment* s = SegmentAt(r);
  if (s == nullptr) return false;
  *height = s->base + s->slope * (r - s->r0) / s->length;
  return true;
}

float bowlTheta(float x, float z) { return x == 0.0f ? 0.0f : std::atan2(z, x); }

// k / 12 picks the face and k % 12 a turn in steps of 30 degrees that keeps this face up. For k =
// 27 the face index is 2 and the turn 90, which gives {180, 90, 90}.
void restPoseAngles(int k, std::int32_t out[3]) {
  const int f = (k / 12) % 6, a = (k % 12) * 30;
  const std::int32_t poses[6][3] = {{0, a, 0}, {90, 180, a}, {180, a, 90}, {0, a, 90}, {90, 0, a}, {180, a, 0}};
  for (int i = 0; i < 3; ++i) out[i] = poses[f][i];
}

void startDiceThrow(DiceThrow* t, DiceCue cue) {
  constexpr float kStart[kDice][3] = {{200, -400, 100}, {260, -420, 70}, {320, -440, 30}};
  constexpr float kVelocity[kDice][3] = {{-30, 1, 7}, {-33, 1, 6.5f}, {-36, 1, 6}};
  constexpr float kVelocitySign[3] = {-1, 1, 1};
  for (int i = 0; i < kDice; ++i) {
    // Only a start value: the drawn faces must be written after this call, or they are lost here.
    t->target[i] = 0;
    for (int a = 0; a < 3; ++a) t->body[i].position[a] = kStart[i][a] + Rand1(10000, 1000);
    t->body[i].position[3] = 1;
  }
  for (int i = 0; i < kDice; ++i) {
    for (int a = 0; a < 3; ++a) t->body[i].velocity[a] = kVelocity[i][a] + kVelocitySign[a] * Rand1(25000, 10000);
    t->body[i].velocity[3] = 1;
  }
  for (DieBody& d : t->body) {
    for (int a = 0; a < 3; ++a) d.angle[a] = 3 * std::int32_t(kitMtRand(60));
    UpdateRotation(&d);
  }
  for (DieBody& d : t->body) {
    for (int a = 0; a < 3; ++a) d.spin[a] = 3 * std::int32_t(kitMtRand(5)) + 21;
    // -1 marks a tumbling die; it keeps diceAtRest false until a pose has been chosen and turned
    // into.
    d.settleCount = -1, d.restPose = 0, d.touchedBowl = 0;
    for (int a = 0; a < 3; ++a) d.settleDelta[a] = 0;
  }
  t->running = true;
  t->outSoundPlayed = false;
  cue(kCueThrow);
}

void stepDicePhysics(DiceThrow* t, DiceCue cue) {
  if (!t->running) return;
  for (int i = 0; i < kDice; ++i) {
    DieBody* d = &t->body[i];
    // The die moves first, and the radius of its new place then decides between the bowl and the
    // table.
    d->velocity[1] += kGravity;
    for (int a = 0; a < 3; ++a) d->position[a] += d->velocity[a];
    d->position[3] = 1;
    Turn(d);
    const float r = std::sqrt(d->position[0] * d->position[0] + d->position[2] * d->position[2]);
    if (const Segment* s = SegmentAt(r)) InsideBowl(d, t->target[i], *s, r);
    else OutsideBowl(t, i, cue);
    // Runs right after die i has moved, so each pair is tested twice a step, once after either
    // die's move.
    for (int j = 0; j < kDice; ++j)
      if (j != i) Collide(d, &t->body[j]);
  }
}

void chooseRestPose(DieBody* d, bool anyFace, int targetFace) {
  // A drawn face limits the search to its own twelve poses: face index 3 covers 36..47. With
  // anyFace the targetFace is not used.
  const int first = anyFace ? 0 : targetFace * 12, count = anyFace ? kRestPoses : 12;
  // Larger than any distance possible here, so the first pose is always taken; on a tie the lower
  // index stays.
  float best = 10000.0f;
  int chosen = first;
  for (int k = first; k < first + count; ++k) {
    std::int32_t c[3];
    restPoseAngles(k, c);
    float sq = 0;
    for (int a = 0; a < 3; ++a) {
      const float diff = float(d->angle[a] % 360 - c[a]);
      sq += diff * diff;
    }
    const float dist = std::sqrt(sq);
    if (dist < best) best = dist, chosen = k;
  }
  std::int32_t c[3];
  restPoseAngles(chosen, c);
  d->restPose = chosen;
  // Nine equal steps in whole degrees: from 120 to 30 the die turns by -10 a frame.
  for (int a = 0; a < 3; ++a) d->settleDelta[a] = (c[a] - d->angle[a]) / 9;
  d->settleCount = 9;
}

// Looks at settleCount alone, not at velocity; -1 counts as moving.
bool diceAtRest(const DiceThrow& t) {
  for (const DieBody& d : t.body)
    if (d.settleCount != 0) return false;
  return true;
}

// Ends the throw wherever the dice are: positions and angles stay, and a die still tumbling gets
// no rest pose.
void forceDiceRest(DiceThrow* t) {
  for (DieBody& d : t->body) d.settleCount = 0;
  t->running = false;
}
