// The ball and pin physics and the drawn ball.
#include <cmath>

#include "engine/system/vlibdebug.h"
#include "games/bowling/play/bowling_physics.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/tests/bowling_fixture.h"

namespace {

// Drives the ball and pin physics a call at a time and compares speeds, positions and side effects
// with hand-worked numbers. bowlingBodies holds the ball at index 0 and the pins after it, while
// ballDisplay and pinRack hold the state shared with the rest of the game. launchBall sets the
// bodies up from the aim in bowlingPlay, so the collision and knock tests call it first and only
// then use Place to override motion. Sounds, pin motions and trace lines are read back from the
// fixture's host.
class Physics : public BowlingTest {
 protected:
  BowlingBody& Ball() { return bowlingBodies[0]; }
  // i counts pins from 0, the same index pinRack and knockPin use; clearPinCell counts from 1.
  BowlingBody& Pin(int i) { return bowlingBodies[i + 1]; }
  // Leaves mass, radius and acceleration alone, so what launchBall set stays in force. x runs
  // across the lane and z along it towards the pins.
  static void Place(BowlingBody& b, float x, float z, float vx, float vz) {
    b.position[0] = x, b.position[1] = -15.0f, b.position[2] = z, b.position[3] = 0;
    b.velocity[0] = vx, b.velocity[1] = 0, b.velocity[2] = vz, b.velocity[3] = 0;
  }
  static float Speed(const BowlingBody& b) {
    return std::sqrt(b.velocity[0] * b.velocity[0] + b.velocity[1] * b.velocity[1] + b.velocity[2] * b.velocity[2]);
  }
};

// The expected values follow speed = 15 + power / 2, degrees = direction / 4 and accelerationX =
// curve / 300. For 4, -15, 20 that gives 25, 1 and -0.05.
struct LaunchCase {
  int direction, curve, power;
  float speed, degrees, accelerationX;
};

TEST_F(Physics, TheThrowSetsSpeedAngleAndCurve) {
  const LaunchCase cases[] = {
      {0, 0, 0, 15.0f, 0.0f, 0.0f},    {0, 0, 31, 30.5f, 0.0f, 0.0f},  {15, 0, 0, 15.0f, 3.75f, 0.0f},
      {-15, 0, 10, 20.0f, -3.75f, 0.0f}, {0, 15, 0, 15.0f, 0.0f, 0.05f}, {4, -15, 20, 25.0f, 1.0f, -0.05f},
  };
  for (const LaunchCase& c : cases) {
    bowlingPlay.direction = c.direction, bowlingPlay.curve = c.curve, bowlingPlay.power = c.power;
    launchBall();
    EXPECT_NEAR(Speed(Ball()), c.speed, 1e-4) << c.direction << " " << c.power;
    // Taking x against z measures the angle from the length of the lane, so a straight ball is at
    // 0 and a positive direction leans towards positive x.
    EXPECT_NEAR(std::atan2(Ball().velocity[0], Ball().velocity[2]) * 180.0 / M_PI, c.degrees, 1e-3) << c.direction;
    EXPECT_NEAR(Ball().acceleration[0], c.accelerationX, 1e-6) << c.curve;
    EXPECT_EQ(Ball().mass, 11664.0f);
    EXPECT_EQ(Pin(0).mass, 125.0f);
  }
}

TEST_F(Physics, AStraightBallRollsOnAtFifteenAFrame) {
  // The launch starts the ball from ballDisplay, so the start point has to be set there
  // beforehand.
  ballDisplay.position[0] = 0, ballDisplay.position[2] = -900.0f;
  launchBall();
  for (int f = 1; f <= 20; ++f) {
    stepPhysics();
    EXPECT_FLOAT_EQ(ballDisplay.position[2], -900.0f + 15.0f * float(f));
    EXPECT_FLOAT_EQ(ballDisplay.position[0], 0.0f);
  }
}

TEST_F(Physics, FullCurveGainsThreeSidewaysInSixtyFrames) {
  bowlingPlay.curve = 15;
  ballDisplay.position[2] = -2000.0f;  // far from every pin
  launchBall();
  // 60 steps at 0.05 add up to 3. The ball travels 900 meanwhile, from -2000 to about -1100, so no
  // collision disturbs the sum.
  for (int f = 0; f < 60; ++f) stepPhysics();
  EXPECT_NEAR(Ball().velocity[0], 3.0f, 1e-4);
  EXPECT_NEAR(ballDisplay.velocity[0], 3.0f, 1e-4);
}

TEST_F(Physics, AHeadOnHitDrivesThePinAndFellsIt) {
  launchBall();
  Place(Ball(), 0, 910, 0, 15);
  Place(Pin(0), 0, 930, 0, 0);
  ASSERT_EQ(Collision(&Ball(), &Pin(0)), 1);
  // Momentum exchange with a restitution of 0.95: the pin leaves at (1 + 0.95) * 15 * 11664 /
  // (11664 + 125) = 28.94. The ball loses 28.94 * 125 / 11664 = 0.31 and keeps 14.69.
  EXPECT_NEAR(Pin(0).velocity[2], 1.95 * 15 * 11664 / 11789, 1e-3);
  EXPECT_NEAR(Pin(0).velocity[2], 28.94, 0.005);
  EXPECT_NEAR(Ball().velocity[2], 14.69, 0.005);
  knockPin(0);
  EXPECT_EQ(pinRack.down[0], 1);
  EXPECT_EQ(host.Count(kSePinFall), 1);
  ASSERT_FALSE(host.pinMotions.empty());
  // Motions 1 to 4 all count as a fall here, so only the range is checked.
  EXPECT_GE(host.pinMotions.back().motion, 1);
  EXPECT_LE(host.pinMotions.back().motion, 4);
}

TEST_F(Physics, AStepResolvesTheHitAndKnocksThePin) {
  launchBall();
  Place(Ball(), 0, 910, 0, 15);  // reached the head pin during the last frame
  stepPhysics();
  EXPECT_EQ(pinRack.down[0], 1);
  // The movement must reach pinRack, not just the pin's physics body.
  EXPECT_GT(pinRack.position[0].v[2], 930.0f);
}

TEST_F(Physics, SixIsAWobbleAndJustAboveIsAFall) {
  launchBall();
  // Exactly 6 is still a wobble: the pin stays up, its velocity is zeroed and no fall sound plays.
  Place(Pin(3), -30, 990, 6.0f, 0);
  knockPin(3);
  EXPECT_EQ(pinRack.down[3], 0);
  EXPECT_EQ(Speed(Pin(3)), 0.0f);
  EXPECT_EQ(host.Count(kSePinFall), 0);
  ASSERT_FALSE(host.pinMotions.empty());
  EXPECT_EQ(host.pinMotions.back().motion, kPinMotionWobble);
  EXPECT_FLOAT_EQ(host.pinMotions.back().sectionEnd, 3.0f);

  // The wobble zeroed the velocity, so the pin is placed again, this time just over the limit.
  Place(Pin(3), -30, 990, 6.01f, 0);
  knockPin(3);
  EXPECT_EQ(pinRack.down[3], 1);
  EXPECT_EQ(host.Count(kSePinFall), 1);
  // Struck again, a fallen pin keeps its radius and plays nothing.
  const float radius = Pin(3).radius;
  const std::size_t motions = host.pinMotions.size();
  Place(Pin(3), -30, 990, 9.0f, 0);
  knockPin(3);
  EXPECT_EQ(Pin(3).radius, radius);
  EXPECT_EQ(host.pinMotions.size(), motions);
  EXPECT_EQ(host.Count(kSePinFall), 1);
}

TEST_F(Physics, SeparatingBodiesGetNoSecondResponse) {
  launchBall();
  // Pin(1) lies 8 further along z, so velocities of -2 and 2 widen the gap. Responding to a pair
  // that overlaps but is already parting would push it a second time.
  Place(Pin(0), 0, 930, 0, -2);
  Place(Pin(1), 0, 938, 0, 2);  // overlapping, moving apart
  EXPECT_EQ(Collision(&Pin(0), &Pin(1)), 0);
  EXPECT_FLOAT_EQ(Pin(0).velocity[2], -2.0f);
  Place(Pin(0), 0, 930, 0, 2);
  Place(Pin(1), 0, 938, 0, -2);  // overlapping, closing
  EXPECT_EQ(Collision(&Pin(0), &Pin(1)), 1);
}

// Radius range for a pin felled while this many stand, itself included: at least base and below
// base + spread, so 16 to 22 with one pin and 5 to 9 with ten.
struct RadiusCase {
  int standing;
  float base, spread;
};

TEST_F(Physics, FallenRadiiGrowWithFewerStandingPins) {
  const RadiusCase cases[] = {{1, 16, 6}, {2, 16, 6}, {3, 13, 6}, {4, 13, 6}, {5, 10, 6},
                              {6, 10, 6}, {7, 7, 4},  {8, 7, 4},  {9, 5, 4},  {10, 5, 4}};
  for (const RadiusCase& c : cases)
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
      rackStandard();
      // Clears pins standing + 1 to 10, so pin 1, the one knocked below, is left in every case.
      for (int i = c.standing; i < kBowlingPins; ++i) clearPinCell(i + 1);
      launchBall();
      // Seeded after launchBall so that the knock starts from this exact value, whatever the
      // launch may have drawn.
      vlibRandSecond = seed;
      Place(Pin(0), 0, 930, 7, 0);
      knockPin(0);
      EXPECT_GE(Pin(0).radius, c.base) << c.standing;
      EXPECT_LT(Pin(0).radius, c.base + c.spread) << c.standing;
    }
}

TEST_F(Physics, ASideWallHalvesAndTheFarEndOnlyHolds) {
  BowlingBody& pin = Pin(0);
  // With radius 5 the centre is held to 80 sideways and 1195 along the lane, which puts the walls
  // at 85 and the far end at 1200.
  pin.radius = 5;
  Place(pin, 82, 1000, 4, 3);
  clampPinToDeck(&pin, wallRestitution);
  EXPECT_FLOAT_EQ(pin.position[0], 80.0f);
  EXPECT_FLOAT_EQ(pin.velocity[0], -2.0f);
  Place(pin, -83, 1000, -6, 0);
  clampPinToDeck(&pin, wallRestitution);
  EXPECT_FLOAT_EQ(pin.position[0], -80.0f);
  EXPECT_FLOAT_EQ(pin.velocity[0], 3.0f);
  Place(pin, 0, 1198, 0, 5);
  clampPinToDeck(&pin, wallRestitution);
  EXPECT_FLOAT_EQ(pin.position[2], 1195.0f);
  EXPECT_FLOAT_EQ(pin.velocity[2], 5.0f);
}

TEST_F(Physics, PinsSlowByFivePercentAndTheBallDoesNot) {
  BowlingBody pin{}, ball{};
  pin.velocity[2] = 10, ball.velocity[2] = 10;
  // The slowdown is applied before the move: 10 * 0.95 = 9.5 is both the new speed and the
  // distance covered.
  moveBody(&pin, true);
  moveBody(&ball, false);
  EXPECT_FLOAT_EQ(pin.velocity[2], 9.5f);
  EXPECT_FLOAT_EQ(pin.position[2], 9.5f);
  EXPECT_FLOAT_EQ(ball.position[2], 10.0f);
}

TEST_F(Physics, TheGutterTakesTheBallOnceAndStopsItsSpin) {
  bowlingPlay.released = 1, bowlingPlay.throwCounter = 50, bowlingPlay.curve = 10;
  // Elements 12 and 14 are the x and z the update starts from. One step adds 20 to z, giving 220,
  // while x is set to 70 rather than 50 + 6 = 56.
  ballDisplay.matrix[12] = 50.0f, ballDisplay.matrix[14] = 200.0f;
  ballDisplay.velocity[0] = 6.0f, ballDisplay.velocity[2] = 20.0f;
  Ball().velocity[0] = 6.0f, Ball().acceleration[0] = 0.03f;
  UpdateBallMove();
  EXPECT_EQ(bowlingPlay.gutter, 1);
  EXPECT_EQ(host.Count(kSeGutter), 1);
  EXPECT_FLOAT_EQ(getBallPosition()[0], 70.0f);
  EXPECT_FLOAT_EQ(getBallPosition()[1], 0.0f);
  EXPECT_FLOAT_EQ(getBallPosition()[2], 220.0f);
  EXPECT_EQ(Ball().velocity[0], 0.0f);
  EXPECT_EQ(Ball().acceleration[0], 0.0f);
  EXPECT_TRUE(host.Traced("ガーター"));
  const float spin = ballDisplay.spinAngle;
  // The second update must add no sound and no spin, and must hold x at 70.
  UpdateBallMove();
  EXPECT_EQ(host.Count(kSeGutter), 1);
  EXPECT_EQ(ballDisplay.spinAngle, spin);
  EXPECT_FLOAT_EQ(getBallPosition()[0], 70.0f);
}

}  // namespace
