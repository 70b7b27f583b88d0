#include <gtest/gtest.h>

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
}

}  // namespace
