// The ball and pin physics of one roll and the drawn ball.
#include "games/bowling/play/bowling_physics.h"

#include <cmath>
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "engine/system/vlibmath.h"
#include "games/bowling/play/bowling_rack.h"

// Carries the ball and ten pins through one roll and keeps the drawn ball in step with them.
// launchBall fills the bodies from the display position and the rack, so both must be current
// before it runs. Each stepPhysics then clamps the pins, resolves contacts, moves the bodies and
// copies the results to pinRack and ballDisplay. The drawn ball moves separately: UpdateBallMove
// adds the velocity copied by stepPhysics to its matrix, and a gutter drop found there is written
// back into body 0.
BowlingBody bowlingBodies[kBowlingBodies];
BallDisplay ballDisplay;
float contactRestitution = 0.95f;
float wallRestitution = 0.5f;

namespace {

constexpr int kSweepSteps = 25;
constexpr float kPinFriction = 0.05f;      // of the velocity, per frame
constexpr float kBallScale = 1.2f;
constexpr float kRolledBallY = -12.0f;     // lane units
constexpr float kTwoPi = 6.28319f;

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
bool Zero3(const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

float Cubed(float r) { return r * r * r; }

// Degrees wrapped into 0..360 by one turn either way.
float WrapDegrees(float a) {
  // One turn is enough because a frame changes the roll by at most 37 degrees and the spin by at
  // most 30.
  if (a < 0.0f) return a + 360.0f;
  if (a > 360.0f) return a - 360.0f;
  return a;
}

// The fallen pin's radius by the pins that stood when the roll began.
float FallenRadius(int standing) {
  struct Row {
    float base;
    int spread;
  };
  static constexpr Row kRows[5] = {{5, 40}, {16, 60}, {13, 60}, {10, 60}, {7, 40}};
  // Counts share rows in pairs: 3 or 4 standing pins give row 2, so 13 plus the draw in tenths. A
  // count outside 1..8 uses row 0.
  const int row = standing >= 1 && standing <= 8 ? (standing + 1) / 2 : 0;
  const double q = double(vlibRand2(kRows[row].spread)) / 10.0;
  return float(double(kRows[row].base) + q);
}

void ResetBody(BowlingBody& b, float radius, float mass, const float* position) {
  std::memcpy(b.position, position, sizeof b.position);
  std::memset(b.velocity, 0, sizeof b.velocity);
  std::memset(b.acceleration, 0, sizeof b.acceleration);
  b.radius = radius;
  b.mass = mass;
}

}  // namespace

// This launch uses whatever aim is set at the moment; the THROW state launches again at release
// and replaces it.
void createPhysicsBodies() { launchBall(); }

void freePhysicsBodies() { std::memset(bowlingBodies, 0, sizeof bowlingBodies); }

void launchBall() {
  const BowlingPlay& g = bowlingPlay;
  // The height must be set before ResetBody copies the position into the ball's body.
  ballDisplay.position[1] = -15.0f;
  ResetBody(bowlingBodies[0], kBallRadius, 2.0f * Cubed(kBallRadius), ballDisplay.position);
  for (int i = 1; i < kBowlingBodies; ++i)
    ResetBody(bowlingBodies[i], kPinRadius, Cubed(kPinRadius), pinRack.position[i - 1].v);
  // Only a quarter of the aimed angle is used: direction 15 turns the throw by 3.75 degrees. Power
  // 0..31 gives a speed of 15 to 30.5.
  const float angle = float(double(float(g.direction) * kTwoPi / 360.0f) * 0.25);
  const float speed = float(0.5 * g.power + 15.0);
  vlibMatrix r{};
  for (int i = 0; i < 4; ++i) r.m[i * 5] = 1.0f;
  vlibMatRotateY(&r, angle);
  // (0, 0, speed) through the transposed rotation: the rotation's third row scaled.
  BowlingBody& ball = bowlingBodies[0];
  for (int k = 0; k < 3; ++k) ball.velocity[k] = speed * r.m[8 + k];
  // The curve is a constant sideways push: 15 gives 0.05, which builds up 2 units per frame of
  // sideways speed in 40 frames.
  ball.acceleration[0] = float(g.curve * 0.1 / 30.0);
}

void stepPhysics() {
  for (int i = 1; i < kBowlingBodies; ++i) clampPinToDeck(&bowlingBodies[i], wallRestitution);
  // Impulses are applied at once, so a later pair in the same frame sees the velocities an earlier
  // pair left.
  for (int i = 0; i < kBowlingBodies; ++i)
    for (int j = i + 1; j < kBowlingBodies; ++j)
      if (Collision(&bowlingBodies[i], &bowlingBodies[j]) != 0) {
        if (i >= 1) knockPin(i - 1);
        knockPin(j - 1);
      }
  // Collision looks back over the step that led to the current positions, so the bodies move only
  // after all pairs are tested.
  for (int i = 0; i < kBowlingBodies; ++i) moveBody(&bowlingBodies[i], i >= 1);
  std::memcpy(ballDisplay.position, bowlingBodies[0].position, sizeof ballDisplay.position);
  for (int i = 1; i < kBowlingBodies; ++i)
    std::memcpy(pinRack.position[i - 1].v, bowlingBodies[i].position, sizeof pinRack.position[0].v);
  std::memcpy(ballDisplay.velocity, bowlingBodies[0].velocity, sizeof ballDisplay.velocity);
}

int Collision(BowlingBody* a, BowlingBody* b) {
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = a->position[k] - b->position[k];
  if (Zero3(d)) return 0;
  const float dist = Length(d);
  const float reach = a->radius + b->radius;
  if (double(dist) > 2.0 * double(reach)) return 0;
  float pa[4], pb[4], rel[4];
  for (int k = 0; k < 4; ++k) {
    // The sweep starts one step back and walks up to the current position in 25 parts, so a fast
    // body is also caught in mid-step: at 30 units per frame the samples are 1.2 apart.
    pa[k] = a->position[k] - a->velocity[k];
    pb[k] = b->position[k] - b->velocity[k];
    rel[k] = pa[k] - pb[k];
  }
  if (Zero3(rel)) return 0;
  // A pair that is already moving apart gets no impulse, even if its spheres overlap.
  const bool approaching = dist < Length(rel);
  bool contact = false;
  for (int s = 0; s < kSweepSteps && !contact; ++s) {
    for (int k = 0; k < 4; ++k) {
      pa[k] += a->velocity[k] / float(kSweepSteps);
      pb[k] += b->velocity[k] / float(kSweepSteps);
      rel[k] = pa[k] - pb[k];
    }
    if (Zero3(rel)) return 0;
    contact = Length(rel) < reach;
  }
  if (!contact || !approaching) return 0;
  const float len = Length(rel);
  const float n[3] = {rel[0] / len, rel[1] / len, rel[2] / len};
  float dv[4];
  for (int k = 0; k < 4; ++k) dv[k] = a->velocity[k] - b->velocity[k];
  if (Zero3(dv) && dv[3] == 0.0f) return 0;
  // The normal points from b to a, and each body's share of the impulse grows with the other's
  // mass. A ball (mass 11664) meeting a resting pin (mass 125) head-on at 20 sends it off at about
  // 38.6 and slows to about 19.6.
  const float vn = n[0] * dv[0] + n[1] * dv[1] + n[2] * dv[2];
  const float k = 1.0f + contactRestitution, m = a->mass + b->mass;
  for (int i = 0; i < 3; ++i) {
    a->velocity[i] -= n[i] * (k * vn * b->mass / m);
    b->velocity[i] += n[i] * (k * vn * a->mass / m);
  }
  return 1;
}

void knockPin(int pin) {
  // The draw comes before the test, so a pin that is already down still uses up a random number.
  const int r = int(vlibRand2(4));
  if (pinRack.down[pin] == 1) return;
  BowlingBody& body = bowlingBodies[pin + 1];
  if (double(Length(body.velocity)) > double(kFallSpeed)) {
    bowlingHost().Se(kSePinFall);
    bowlingHost().PinMotion(pin, r + 1, 0.5f);
    pinRack.down[pin] = 1;
    body.radius = FallenRadius(countStandingPins());
    return;
  }
  // At speed 6 or less the pin only wobbles and stops dead, although the body that struck it has
  // already lost its share of speed.
  bowlingHost().PinMotion(pin, kPinMotionWobble, 3.0f);
  body.velocity[0] = body.velocity[1] = body.velocity[2] = 0.0f;
}

void clampPinToDeck(BowlingBody* body, float restitution) {
  float* p = body->position;
  const float r = body->radius;
  // A side wall returns part of the speed: with restitution 0.5, a pin of radius 5 at x 83 moving
  // at 4 is put at 80 moving at -2. The two ends below hold the position only and leave the
  // velocity alone.
  if (p[0] + r > kDeckHalfWidth) p[0] = kDeckHalfWidth - r, body->velocity[0] = -body->velocity[0] * restitution;
  if (p[0] - r < -kDeckHalfWidth) p[0] = -kDeckHalfWidth + r, body->velocity[0] = -body->velocity[0] * restitution;
  if (p[2] + r > kDeckFar) p[2] = kDeckFar - r;
  if (p[2] - r < kDeckNear) p[2] = kDeckNear + r;
}

void moveBody(BowlingBody* body, bool isPin) {
  // Velocity is updated before position, so this frame's acceleration and friction already count
  // in the move.
  for (int k = 0; k < 4; ++k) body->velocity[k] += body->acceleration[k];
  if (isPin && Length(body->velocity) != 0.0f)
    for (float& v : body->velocity) v -= v * kPinFriction;
  // Height is left out, so vertical speed gained in a contact does not lift a body off its plane.
  body->position[0] += body->velocity[0];
  body->position[2] += body->velocity[2];
  body->position[3] += body->velocity[3];
}

void UpdateBallMove() {
  BowlingPlay& g = bowlingPlay;
  float translation[4];
  // The matrix is rebuilt from the two angles each frame, so the translation has to be saved first
  // and put back after the rotations.
  std::memcpy(translation, &ballDisplay.matrix[12], sizeof translation);
  vlibMatrix m{};
  for (int i = 0; i < 3; ++i) m.m[i * 5] = kBallScale;
  m.m[15] = 1.0f;
  vlibMatRotateX(&m, ballDisplay.rollAngle * kTwoPi / 360.0f);
  ballDisplay.rollAngle = WrapDegrees(ballDisplay.rollAngle - float(g.power / 4 + 30));
  if (g.gutter == 0) {
    ballDisplay.spinAngle = WrapDegrees(ballDisplay.spinAngle + float(2 * g.curve));
    vlibMatRotateY(&m, ballDisplay.spinAngle * kTwoPi / 360.0f);
  }
  std::memcpy(&m.m[12], translation, sizeof translation);
  m.m[13] = kRolledBallY;
  for (int k = 0; k < 3; ++k) m.m[12 + k] += ballDisplay.velocity[k];
  BowlingBody& ball = bowlingBodies[0];
  bowlingTrace("x%f y%f z%f\n", double(ball.position[0]), double(ball.position[1]), double(ball.position[2]));
  const float x = m.m[12];
  if (x > kGutterX || x < -kGutterX) {
    // The flag limits the sound and the stop to the first frame in the gutter. The ball is then
    // held at 70, which is beyond 55, so the pinning below repeats each frame.
    if (g.gutter == 0) {
      bowlingHost().Se(kSeGutter);
      g.gutter = 1;
      ball.velocity[0] = ball.acceleration[0] = 0.0f;
      bowlingTrace("ガーター\n");
    }
    m.m[12] = ball.position[0] = x > 0 ? kGutterBallX : -kGutterBallX;
    m.m[13] = ball.position[1] = 0.0f;
  }
  std::memcpy(ballDisplay.matrix, m.m, sizeof m.m);
  bowlingHost().BallMatrix(ballDisplay.matrix);
}

void attachBallToHand() {
  float m[16];
  if (!bowlingHost().HandMatrix(bowlingPlay.character, m)) return;
  std::memcpy(ballDisplay.matrix, m, sizeof m);
  bowlingHost().BallMatrix(ballDisplay.matrix);
}

// The pointer leads into the live matrix, so a caller that needs a stable value must copy it.
const float* getBallPosition() { return &ballDisplay.matrix[12]; }

void updateBallDisplay() {
  const BowlingPlay& g = bowlingPlay;
  std::memcpy(ballDisplay.position, getBallPosition(), sizeof ballDisplay.position);
  if (g.released != 0 && g.throwCounter == kThrowReleaseFrames) bowlingHost().Se(kSeRelease);
  // The released flag is set when the throw is confirmed, 38 frames before the ball leaves the
  // hand, so the counter must be tested too.
  if (g.released != 0 && g.throwCounter >= kThrowReleaseFrames) UpdateBallMove();
  else attachBallToHand();
}
