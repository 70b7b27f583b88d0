#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console_buffer.h"
#include "engine/qmx/qmxsample.h"
#include "tools/qmx/qmxwriter.h"

namespace {

struct Fixture {
  ConsoleBuffer buffer;
  const qmxMotionFile* file;
  explicit Fixture(const std::vector<uint8_t>& bytes) : buffer(bytes) {
    EXPECT_EQ(qmxMotionRelocate(buffer.data(), buffer.size()), 0);
    file = reinterpret_cast<const qmxMotionFile*>(buffer.data());
  }
};

std::vector<uint8_t> twoKeys(uint16_t flags) {
  qmxtool::Motion m(10.0f, flags);
  m.AddTrack("a").Key(2, {0, 0, 0}, qmxtool::QuatY(0), {1, 1, 1}).Key(4, {10, 20, 30}, qmxtool::QuatY(1.0f), {2, 2, 2});
  m.AddTrack("empty");
  return m.Write();
}

TEST(QmxSample, BeforeTheFirstKeyGivesItsValuesExactly) {
  Fixture f(twoKeys(0x04));
  qmxBonePose poses[2] = {};
  poses[1].translation = {7, 7, 7, 7};
  qmxMotionSamplePose(f.file, poses, 0x111, -5.0f);
  EXPECT_EQ(poses[0].translation.x, 0.0f);
  EXPECT_EQ(poses[0].rotation.h, 1.0f);
  EXPECT_EQ(poses[0].scale.x, 1.0f);
  EXPECT_EQ(poses[1].translation.x, 7.0f);  // a track without keys is not written
  qmxMotionSamplePose(f.file, poses, 0x111, 99.0f);
  EXPECT_EQ(poses[0].translation.y, 20.0f);  // after the last key
}

// Between keys the search gives the key before the time, on tracks of every length.
TEST(QmxSample, KeySearchGivesTheKeyAtOrBeforeTheTime) {
  for (int n : {2, 3, 4, 9, 17}) {
    qmxtool::Motion m(float(n), 0x04);
    qmxtool::Track& t = m.AddTrack("t");
    for (int k = 0; k < n; ++k) t.Key(float(k), {float(k), 0, 0}, qmxtool::QuatY(0));
    Fixture f(m.Write());
    const qmxMotionTrackEntry* track = qmxMotionTrack(f.file, 0);
    const uint16_t* rows = reinterpret_cast<const uint16_t*>(uintptr_t(track->rows));
    for (int k = 0; k < n; ++k) {
      for (float dt : {0.25f, 0.75f}) {
        const int want = std::min(k, n - 1);
        EXPECT_EQ(qmxMotionFindKey(f.file, track, float(k) + dt), rows + f.file->rowStride * want)
            << n << " keys, t " << float(k) + dt;
      }
    }
  }
}

// The key search reads only its own track's rows, whatever the times: with a NaN sample time or
// NaN key times a one- or two-key track gives its first row, and the next track's rows (a key at
// 100) play no part.
TEST(QmxSample, KeySearchStaysInsideItsTrack) {
  qmxtool::Motion m(10.0f, 0x04);
  m.AddTrack("one").Key(0, {0, 0, 0}, qmxtool::QuatY(0));
  m.AddTrack("nan").Key(NAN, {0, 0, 0}, qmxtool::QuatY(0)).Key(NAN, {1, 1, 1}, qmxtool::QuatY(1));
  m.AddTrack("after").Key(100, {0, 0, 0}, qmxtool::QuatY(0)).Key(200, {1, 1, 1}, qmxtool::QuatY(1));
  Fixture f(m.Write());
  const qmxMotionTrackEntry* one = qmxMotionTrack(f.file, 0);
  const qmxMotionTrackEntry* nan = qmxMotionTrack(f.file, 1);
  auto first = [](const qmxMotionTrackEntry* t) { return reinterpret_cast<const uint16_t*>(uintptr_t(t->rows)); };
  EXPECT_EQ(qmxMotionFindKey(f.file, one, NAN), first(one));
  EXPECT_EQ(qmxMotionFindKey(f.file, nan, 5.0f), first(nan));
  EXPECT_EQ(qmxMotionFindKey(f.file, nan, NAN), first(nan));
}

TEST(QmxSample, StepModeTakesTheNextKeyAtOneHalf) {
  Fixture f(twoKeys(0x04));
  qmxBonePose pose;
  qmxMotionSamplePose(f.file, &pose, 0x000, 3.0f);  // c = 0.5
  EXPECT_EQ(pose.translation.x, 10.0f);
  EXPECT_EQ(pose.scale.x, 2.0f);
  qmxMotionSamplePose(f.file, &pose, 0x000, 2.99f);  // c slightly above 0.5
  EXPECT_EQ(pose.translation.x, 0.0f);
  qmxMotionSamplePose(f.file, &pose, 0x111, 3.0f);
  EXPECT_FLOAT_EQ(pose.translation.z, 15.0f);
  EXPECT_NEAR(pose.rotation.y, std::sin(0.25f), 1e-5f);
  qmxMotionSamplePose(f.file, &pose, 0x333, 3.5f);  // hold
  EXPECT_EQ(pose.translation.x, 0.0f);
}

TEST(QmxSample, PackedValuesDecodeWithScaleAndBias) {
  qmxtool::Motion m(10.0f, 0x04 | 0x01 | 0x08 | 0x10);
  m.SetPacking({100, 100, 100, 1}, {5, 0, 0, 0}, {4, 4, 4, 1}, {0, 0, 0, 0});
  m.AddTrack("a").Key(0, {55, -50, 0}, qmxtool::QuatX(0.5f), {2, 1, 3});
  Fixture f(m.Write());
  qmxBonePose pose;
  qmxMotionSamplePose(f.file, &pose, 0x111, 0.0f);
  EXPECT_NEAR(pose.translation.x, 55.0f, 0.01f);
  EXPECT_NEAR(pose.translation.y, -50.0f, 0.01f);
  EXPECT_NEAR(pose.rotation.x, std::sin(0.25f), 1e-4f);
  EXPECT_NEAR(pose.scale.z, 3.0f, 0.001f);
}

TEST(QmxSample, CubicFallsBackToLinearWithoutTangents) {
  Fixture plain(twoKeys(0x04));
  qmxBonePose a, b;
  qmxMotionSamplePose(plain.file, &a, 0x222, 2.7f);
  qmxMotionSamplePose(plain.file, &b, 0x111, 2.7f);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  // With (zero) tangents the cubic translation is the Hermite blend of the two keys.
  Fixture cubic(twoKeys(0x00));
  qmxMotionSamplePose(cubic.file, &a, 0x222, 3.0f);
  EXPECT_NEAR(a.translation.x, 5.0f, 1e-4f);
  // A quarter of the way (c = 0.75) the current key weighs h01 = 0.84375, the next h00 = 0.15625.
  qmxMotionSamplePose(cubic.file, &a, 0x222, 2.5f);
  EXPECT_NEAR(a.translation.x, 1.5625f, 1e-4f);
  EXPECT_NEAR(a.scale.x, 1.15625f, 1e-4f);
}

TEST(QmxSample, BlendWeightsTheHeldPoseAndPaletteSkipsFreeSlots) {
  Fixture f(twoKeys(0x04));
  qmxBonePose poses[2] = {};
  poses[0].translation = {100, 0, 0, 0};
  poses[0].rotation = {0, 0, 0, 1};
  poses[0].scale = {1, 1, 1, 1};
  poses[1].translation = {7, 7, 7, 7};
  qmxMotionBlendPose(f.file, poses, 0x111, 4.0f, 0.25f);
  EXPECT_FLOAT_EQ(poses[0].translation.x, 100 * 0.25f + 10 * 0.75f);
  EXPECT_EQ(poses[1].translation.x, 7.0f);

  qmxMatrix palette[3];
  palette[2].m[0][0] = 42;
  poses[1].rotation = {0, 0, 0, 1};
  poses[1].scale = {1, 1, 1, 1};
  const uint16_t list[] = {2, 0xFFFF, 1};
  qmxBonePalette(poses, palette, list);
  EXPECT_EQ(palette[1].m[3][0], 7.0f);
  EXPECT_EQ(palette[1].m[0][0], 1.0f);
  EXPECT_EQ(palette[2].m[0][0], 42.0f);
}

TEST(QmxSample, RotationModesAndTheShortArc) {
  // Two keys whose quaternions have a negative dot product.
  qmxtool::Motion m(1.0f);
  const qmxtool::Vec4 q0 = qmxtool::QuatY(0.2f);
  qmxtool::Vec4 q1 = qmxtool::QuatY(0.6f);
  for (float& c : q1) c = -c;
  m.AddTrack("a").Key(0, {0, 0, 0}, q0).Key(1, {0, 0, 0}, q1);
  Fixture f(m.Write());
  qmxBonePose pose;
  qmxMotionSamplePose(f.file, &pose, 0x010, 0.5f);
  EXPECT_NEAR(std::fabs(pose.rotation.y), std::sin(0.2f), 1e-4f);  // half way on the short arc
  // The cubic mode (with tangents stored) takes the keys' signs as they are: the long arc.
  qmxtool::Motion withTangents(1.0f, 0x00);
  withTangents.AddTrack("a").Key(0, {0, 0, 0}, q0).Key(1, {0, 0, 0}, q1);
  Fixture g(withTangents.Write());
  qmxMotionSamplePose(g.file, &pose, 0x020, 0.5f);
  EXPECT_GT(std::fabs(pose.rotation.y), 0.5f);
}

// Motion A: track "a" at x = 0 (rotation 0), track "b" at x = 1. Motion B: track "a" at x = 10
// (rotation 1.0 about y) and nothing more, so B lacks track 1.
struct TwoMotions {
  Fixture a{motion(0.0f, 0.0f, true)}, b{motion(10.0f, 1.0f, false)};
  static std::vector<uint8_t> motion(float x, float angle, bool second) {
    qmxtool::Motion m(10.0f);
    m.AddTrack("a").Key(0, {x, 0, 0}, qmxtool::QuatY(angle)).Key(10, {x + 10, 0, 0}, qmxtool::QuatY(angle));
    if (second) m.AddTrack("b").Key(0, {1, 0, 0}, qmxtool::QuatY(0));
    return m.Write();
  }
};

qmxBonePose poseAt(float x) { return {{x, x, x, x}, {0, 0, 0, 1}, {1, 1, 1, 1}}; }

TEST(QmxSample, CrossfadeWeightsTheFirstMotion) {
  TwoMotions m;
  const struct {
    float u, x, angle;
  } cases[] = {{1.0f, 0, 0}, {0.5f, 5, 0.5f}, {0.0f, 10, 1.0f}};
  for (const auto& c : cases) {
    qmxBonePose poses[2] = {poseAt(-1), poseAt(-1)};
    qmxMotionCrossfadePose(m.a.file, m.b.file, poses, 0x111, 0.0f, 0.0f, c.u);
    EXPECT_NEAR(poses[0].translation.x, c.x, 1e-5f) << c.u;
    EXPECT_NEAR(poses[0].rotation.y, std::sin(c.angle / 2), 1e-5f) << c.u;
    EXPECT_EQ(poses[1].translation.x, 1.0f) << "a track B lacks takes A's pose";
  }
  // Times per motion: A at 5 (x = 5), B at 0 (x = 10).
  qmxBonePose pose = poseAt(-1);
  EXPECT_TRUE(qmxMotionCrossfade(m.a.file, m.b.file, 0, &pose, 0x111, 5.0f, 0.0f, 0.5f));
  EXPECT_FLOAT_EQ(pose.translation.x, 7.5f);
  // Only B has the track (crossfading the other way round): B's pose; neither: unchanged.
  EXPECT_TRUE(qmxMotionCrossfade(m.b.file, m.a.file, 1, &pose, 0x111, 0, 0, 0.5f));
  EXPECT_EQ(pose.translation.x, 1.0f);
  pose = poseAt(-1);
  EXPECT_FALSE(qmxMotionCrossfade(m.b.file, m.b.file, 1, &pose, 0x111, 0, 0, 0.5f));
  EXPECT_EQ(pose.translation.x, -1.0f);
}

TEST(QmxSample, PerTrackTimesAndWeights) {
  TwoMotions m;
  const float timesA[] = {2, 0}, timesB[] = {4, 0}, weights[] = {0.25f, 0.5f};
  qmxBonePose poses[2];
  qmxMotionCrossfadePoseT(m.a.file, m.b.file, poses, 0x111, timesA, timesB, 0.5f);
  EXPECT_FLOAT_EQ(poses[0].translation.x, (2 + 14) / 2.0f);
  qmxMotionCrossfadePoseW(m.a.file, m.b.file, poses, 0x111, 0, 0, weights);
  EXPECT_FLOAT_EQ(poses[0].translation.x, 10 * 0.75f);
  qmxMotionCrossfadePoseTW(m.a.file, m.b.file, poses, 0x111, timesA, timesB, weights);
  EXPECT_FLOAT_EQ(poses[0].translation.x, 2 * 0.25f + 14 * 0.75f);

  // Blends into held poses: the weight is the held pose's share.
  qmxBonePose held[2] = {poseAt(100), poseAt(100)};
  qmxMotionBlendPoseW(m.a.file, held, 0x111, 0.0f, weights);
  EXPECT_FLOAT_EQ(held[0].translation.x, 25.0f);
  EXPECT_FLOAT_EQ(held[1].translation.x, 50.5f);
  const float times[] = {4, 0};
  qmxBonePose heldT[2] = {poseAt(100), poseAt(100)};
  qmxMotionBlendPoseT(m.a.file, heldT, 0x111, times, 0.5f);
  EXPECT_FLOAT_EQ(heldT[0].translation.x, 52.0f);
  qmxBonePose heldTW[2] = {poseAt(100), poseAt(100)};
  qmxMotionBlendPoseTW(m.a.file, heldTW, 0x111, times, weights);
  EXPECT_FLOAT_EQ(heldTW[0].translation.x, 25.0f + 4 * 0.75f);
  // Track b of motion B is missing: the held pose stays.
  qmxBonePose heldB[2] = {poseAt(100), poseAt(100)};
  qmxMotionBlendPoseW(m.b.file, heldB, 0x111, 0.0f, weights);
  EXPECT_EQ(heldB[1].translation.x, 100.0f);
  EXPECT_EQ(qmxMotionTrackKeys(qmxMotionTrack(m.a.file, 0)), 2);
}

TEST(QmxSample, AccumulateKeepsRotationsInOneHemisphereAndMixNormalises) {
  const float s = std::sin(0.3f), c = std::cos(0.3f);
  qmxBonePose a[2] = {{{1, 2, 3, 0}, {0, s, 0, c}, {1, 1, 1, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 1}, {2, 2, 2, 2}}};
  qmxBonePose b[2] = {{{3, 2, 1, 0}, {0, -s, 0, -c}, {3, 3, 3, 3}}, {{4, 0, 0, 0}, {0, 0, 0, -1}, {4, 4, 4, 4}}};
  qmxBonePose acc[2];
  qmxPoseZero(acc, 2);
  EXPECT_EQ(acc[1].scale.x, 0.0f);
  qmxPoseAccumulate(acc, a, 2, 0.5f);
  qmxPoseAccumulate(acc, b, 2, 0.5f);
  // -q is the same rotation as q: it is subtracted, so the sum is q again, not zero.
  EXPECT_FLOAT_EQ(acc[0].rotation.y, s);
  EXPECT_FLOAT_EQ(acc[0].rotation.h, c);
  EXPECT_FLOAT_EQ(acc[0].translation.x, 2.0f);
  EXPECT_FLOAT_EQ(acc[1].scale.y, 3.0f);

  const qmxBonePose* sets[] = {a, b};
  const float weights[] = {0.25f, 0.75f};
  qmxBonePose mixed[2];
  qmxPoseMix(mixed, sets, weights, 2, 2);
  EXPECT_FLOAT_EQ(mixed[0].translation.x, 0.25f + 2.25f);
  EXPECT_FLOAT_EQ(mixed[1].translation.x, 3.0f);
  EXPECT_FLOAT_EQ(mixed[0].rotation.y, s);  // normalised
  EXPECT_FLOAT_EQ(mixed[1].rotation.h, 1.0f);

  const float perPoseA[] = {1, 0}, perPoseB[] = {0, 1};
  const float* each[] = {perPoseA, perPoseB};
  qmxPoseMixEach(mixed, sets, each, 2, 2);
  EXPECT_FLOAT_EQ(mixed[0].translation.x, 1.0f);
  EXPECT_FLOAT_EQ(mixed[1].translation.x, 4.0f);
  EXPECT_FLOAT_EQ(mixed[1].scale.x, 4.0f);
  const float pair[] = {2, 3};
  qmxPoseZero(acc, 2);
  qmxPoseAccumulateEach(acc, a, 2, pair);
  EXPECT_FLOAT_EQ(acc[0].translation.z, 6.0f);
  EXPECT_FLOAT_EQ(acc[1].scale.z, 6.0f);
  qmxPoseNormalize(acc, 2);
  EXPECT_FLOAT_EQ(acc[1].rotation.h, 1.0f);
}

qmxVector quatY(float angle) { return {0, std::sin(angle / 2), 0, std::cos(angle / 2)}; }
qmxVector negated(const qmxVector& q) { return {-q.x, -q.y, -q.z, -q.h}; }

TEST(QmxSample, QuaternionInterpolations) {
  const qmxVector a = quatY(0.4f), b = negated(quatY(1.2f));
  qmxVector out;
  const float d = qmxQuatLerpAligned(&out, &a, &b, 0.5f);
  EXPECT_FLOAT_EQ(d, -std::cos(0.4f));  // the dot before the alignment
  EXPECT_FLOAT_EQ(out.y, (-std::sin(0.2f) - std::sin(0.6f)) / 2);  // not normalised
  // Without the flip the slerp runs from a to b itself, the arc of pi - 0.4 in half angle
  // backwards from a's 0.2, so the rotation swings the long way round.
  qmxQuatSlerpNoFlip(&out, &a, &b, 0.5f);
  EXPECT_NEAR(out.y, std::sin(0.2f - (3.14159265f - 0.4f) / 2), 1e-5f);
  EXPECT_NEAR(qmxQuatDot(&out, &out), 1.0f, 1e-6f);
  // Near quaternions (|d| > 0.9) are lerped and normalised.
  const qmxVector c = quatY(0.5f);
  qmxQuatSlerpNoFlip(&out, &a, &c, 0.5f);
  EXPECT_NEAR(out.y, std::sin(0.225f), 1e-4f);
  EXPECT_NEAR(qmxQuatDot(&out, &out), 1.0f, 1e-6f);

  // Squad with one tangent object pulls toward it; equal but distinct tangent objects interpolate
  // between them first and end at the same rotation.
  const qmxVector q0 = quatY(0), q1 = quatY(2.0f), t = quatY(1.6f), t2 = quatY(1.6f);
  qmxVector same, pair, plain;
  qmxQuatSquad(&same, &q0, &q1, &t, &t, 0.5f);
  qmxQuatSquad(&pair, &q0, &q1, &t, &t2, 0.5f);
  qmxQuatSlerpNoFlip(&plain, &q0, &q1, 0.5f);
  EXPECT_NEAR(same.y, std::sin((1.0f * 0.5f + 1.6f * 0.5f) / 2), 1e-4f);
  EXPECT_NEAR(pair.y, same.y, 1e-5f);
  EXPECT_GT(same.y, plain.y);
  const qmxVector bad = {std::nanf(""), 0, 0, 1};
  qmxQuatSquad(&out, &q0, &q1, &bad, &bad, 0.5f);
  EXPECT_TRUE(std::isnan(out.x));  // a NaN tangent is not taken as one shared control point
}

TEST(QmxSample, QuaternionLogExpAndConversions) {
  const qmxVector q = {0.1f, 0.7f, -0.3f, 0.6f};
  qmxVector unit, log, back;
  qmxQuatNormalize(&unit, &q);
  qmxQuatLog(&log, &unit);
  EXPECT_EQ(log.h, 0.0f);
  qmxQuatExp(&back, &log);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((&back.x)[i], (&unit.x)[i], 1e-5f);
  const qmxVector identity = {0, 0, 0, 1};
  qmxQuatLog(&log, &identity);
  EXPECT_EQ(log.x, 0.0f);

  // Evenly spaced rotations about one axis: the inner control point is the middle one.
  const qmxVector p = quatY(0.2f), m = quatY(0.7f), n = quatY(1.2f);
  qmxQuatSquadInner(&back, &p, &m, &n);
  EXPECT_NEAR(back.y, m.y, 1e-5f);
  EXPECT_NEAR(back.h, m.h, 1e-5f);

  // Matrix to quaternion and back, through every branch (trace, then x, y, z largest).
  const qmxVector rotations[] = {unit, {0.995f, 0.0998f, 0, 0}, {0, 0.995f, 0.0998f, 0}, {0.0998f, 0, 0.995f, 0}};
  for (const qmxVector& r : rotations) {
    qmxVector rn, got;
    qmxQuatNormalize(&rn, &r);
    qmxMatrix mat;
    const qmxVector zero = {0, 0, 0, 1};
    qmxMatrixFromPose(&mat, &rn, &zero);
    qmxQuatFromMatrix(&got, &mat);
    EXPECT_NEAR(std::fabs(qmxQuatDot(&got, &rn)), 1.0f, 1e-5f) << rn.x << " " << rn.y;
  }

  // Euler angles: x first, then y, then z, as the vector-unit matrix rotations in that order.
  const qmxVector angles = {0.3f, -0.8f, 1.1f, 0};
  qmxVector e;
  qmxQuatFromEuler(&e, &angles);
  qmxMatrix fromQuat, expected;
  const qmxVector origin = {0, 0, 0, 1};
  qmxMatrixFromPose(&fromQuat, &e, &origin);
  qmxvu::qmxMatrixRotateXYZ(&expected, qmxMatrixIdentityConst(), &angles);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fromQuat.m[r][k], expected.m[r][k], 1e-5f) << r << k;
}

}  // namespace
