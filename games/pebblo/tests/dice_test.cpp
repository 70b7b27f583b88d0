// The throw simulation without a world: the bowl's profile, the rest orientations, a thousand
// seeded throws coming to rest on their drawn faces, and the degenerate bounce and push.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/kit/kitrandom.h"
#include "engine/system/vlibmath.h"
#include "games/pebblo/play/pebblo_dice.h"

namespace {

std::vector<int> gCues;
void RecordCue(int cue) { gCues.push_back(cue); }

TEST(Bowl, ProfileAndAngle) {
  struct Case {
    float r, height;
  };
  const Case cases[] = {{0, -20}, {67, -47.5f}, {134, -75}, {200, -134.8837f}, {233, -184}, {276.9f, -322.6f}};
  for (const Case& c : cases) {
    float h = 0;
    ASSERT_TRUE(bowlSurface(c.r, &h)) << c.r;
    EXPECT_NEAR(h, c.height, 0.01f) << c.r;
  }
  float h = 0;
  EXPECT_FALSE(bowlSurface(277, &h));
  EXPECT_FALSE(bowlSurface(400, &h));
  EXPECT_EQ(bowlTheta(0, 50), 0.0f);
  EXPECT_EQ(bowlTheta(0, -50), 0.0f);
  EXPECT_NEAR(bowlTheta(1, 1), 0.785398f, 1e-5f);
}

TEST(RestPoses, SeventyTwoDistinctTwelvePerFace) {
  std::set<std::vector<int>> seen;
  for (int k = 0; k < kRestPoses; ++k) {
    std::int32_t a[3];
    restPoseAngles(k, a);
    seen.insert({a[0], a[1], a[2]});
  }
  EXPECT_EQ(seen.size(), 72u);
  std::int32_t a[3];
  restPoseAngles(12 + 3, a);  // face 2 with the free angle 90
  EXPECT_EQ(a[0], 90);
  EXPECT_EQ(a[1], 180);
  EXPECT_EQ(a[2], 90);
}

// The die model puts face v on the local axis kDieFaceAxes[v - 1]; with the pose the engine builds
// from a rest orientation (kitPoseCacheApply's rotation), that axis points up (world -y), so every
// one of the 72 rest orientations shows its face on top.
TEST(RestPoses, EachShowsItsFaceOnTheDieModel) {
  constexpr float kRad = 3.14159265358979f / 180.0f;
  for (int k = 0; k < kRestPoses; ++k) {
    std::int32_t a[3];
    restPoseAngles(k, a);
    vlibMatrix m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const vlibVec3 angles{float(a[0]) * kRad, float(a[1]) * kRad, float(a[2]) * kRad};
    vlibMatRotateXYZRaw(&m, &angles);
    int top = 0;
    for (int v = 1; v <= 6; ++v) {
      const DieFaceAxis f = kDieFaceAxes[v - 1];
      // The world y of the face's outward unit axis: the column of that axis, row y.
      if (float(f.sign) * m.m[f.axis * 4 + 1] < -0.99f) top = v;
    }
    EXPECT_EQ(top, k / 12 + 1) << "rest orientation " << k;
  }
}

bool Finite(const DieBody& d) {
  for (int a = 0; a < 4; ++a)
    if (!std::isfinite(d.position[a]) || !std::isfinite(d.velocity[a]) || !std::isfinite(d.rotation[a])) return false;
  return true;
}

// Every die that comes to rest by itself shows its drawn face: its rest orientation is one of that
// face's, it lies within 8 degrees of it, inside the bowl, or on the table outside for the die
// that leaves.
TEST(Throws, ThousandSeededThrowsRestOnTheirFaces) {
  kitMtSeed(1234);
  int settled = 0, outSettled = 0;
  for (int n = 0; n < 1000; ++n) {
    DiceThrow t{};
    gCues.clear();
    startDiceThrow(&t, RecordCue);
    const bool leaves = n % 5 == 0;
    for (int i = 0; i < kDice; ++i) t.target[i] = int(kitMtRand(6));
    if (leaves) t.target[n % 3] = kFaceOut;
    ASSERT_EQ(gCues.front(), kCueThrow);
    for (int frame = 0; frame < 180 && !diceAtRest(t); ++frame) stepDicePhysics(&t, RecordCue);
    for (int i = 0; i < kDice; ++i) {
      const DieBody& d = t.body[i];
      ASSERT_TRUE(Finite(d)) << "throw " << n;
      if (d.settleCount != 0) continue;
      ++settled;
      const float r = std::hypot(d.position[0], d.position[2]);
      if (t.target[i] == kFaceOut) {
        ++outSettled;
        EXPECT_GE(r, kBowlOutside) << "throw " << n;
        EXPECT_FLOAT_EQ(d.position[1], kTableY) << "throw " << n;
      } else {
        EXPECT_EQ(d.restPose / 12, t.target[i]) << "throw " << n << " die " << i;
        EXPECT_LT(r, kBowlOutside) << "throw " << n << " die " << i;
      }
      std::int32_t rest[3];
      restPoseAngles(d.restPose, rest);
      for (int a = 0; a < 3; ++a) EXPECT_LE(std::abs(d.angle[a] - rest[a]), 8) << "throw " << n;
    }
    if (leaves) {
      EXPECT_EQ(std::count(gCues.begin(), gCues.end(), kCueOutOfBowl), 1) << "throw " << n;
    }
  }
  EXPECT_GT(settled, 2400);  // nearly every die settles by itself
  EXPECT_GT(outSettled, 100);
}

TEST(Throws, SameSeedSameThrow) {
  DiceThrow a{}, b{};
  kitMtSeed(7);
  startDiceThrow(&a, RecordCue);
  kitMtSeed(7);
  startDiceThrow(&b, RecordCue);
  for (int i = 0; i < kDice; ++i) {
    EXPECT_EQ(a.body[i].position[0], b.body[i].position[0]);
    EXPECT_GE(a.body[i].spin[0], 21);
    EXPECT_LE(a.body[i].spin[0], 33);
    EXPECT_GE(a.body[i].position[0], 200.0f + 60.0f * i);
    EXPECT_LT(a.body[i].position[0], 210.0f + 60.0f * i);
  }
}

// Dice standing still where the step would divide by zero: neither may carry NaN into the poses.
DiceThrow StillDice(const float x[kDice], float aboveSurface) {
  DiceThrow t{};
  kitMtSeed(3);
  startDiceThrow(&t, RecordCue);
  for (int i = 0; i < kDice; ++i) {
    DieBody& d = t.body[i];
    float h = 0;
    bowlSurface(x[i], &h);
    d.position[0] = x[i], d.position[2] = 0;
    d.position[1] = h - kDieRest - aboveSurface;
    d.velocity[0] = d.velocity[2] = 0;
    d.velocity[1] = -4;  // gravity brings it to exactly zero speed
  }
  return t;
}

TEST(Throws, ZeroSpeedBounceKeepsThePoseFinite) {
  const float apart[kDice] = {-150, 0, 150};
  DiceThrow t = StillDice(apart, -10);  // 10 below the surface: each touches at zero speed
  stepDicePhysics(&t, RecordCue);
  for (const DieBody& d : t.body) {
    EXPECT_TRUE(Finite(d));
    EXPECT_EQ(d.touchedBowl, 1);
  }
}

TEST(Throws, ZeroDistancePushKeepsThePoseFinite) {
  const float together[kDice] = {100, 100, 100};
  DiceThrow t = StillDice(together, 50);  // above the surface, all at one point
  stepDicePhysics(&t, RecordCue);
  for (const DieBody& d : t.body) EXPECT_TRUE(Finite(d));
}

}  // namespace
