/*
 * Checks the engine's matrix, angle and vector routines against results worked out by hand. The
 * rotation tests start from an identity matrix, let the routine under test turn it, and push a
 * point through the result with a local multiply, so a wrong sign, axis or order shows up as a
 * misplaced point. Other tests compare matrix elements or scalar results directly. The look-at
 * test instead uses the engine's own transform to carry world points into view space.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibmath.h"

namespace {

vlibMatrix Identity() {
  vlibMatrix m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  return m;
}

// Treats p as a column vector and m as column-major: element (row, k) is m[k * 4 + row], so a
// translation sits in m[12] to m[14].
vlibVec4 Apply(const vlibMatrix& m, vlibVec4 p) {
  const float v[4] = {p.x, p.y, p.z, p.w};
  float r[4] = {};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k) r[row] += m.m[k * 4 + row] * v[k];
  return {r[0], r[1], r[2], r[3]};
}

// Leaves w uncompared.
void ExpectNear(vlibVec4 a, vlibVec4 b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

const float kHalfPi = 1.57079632679f;

}  // namespace

TEST(Math, RotationsMapAxesRightHanded) {
  vlibMatrix z = Identity();
  vlibMatRotateZ(&z, kHalfPi);
  ExpectNear(Apply(z, {1, 0, 0, 1}), {0, 1, 0, 1});
  vlibMatrix x = Identity();
  vlibMatRotateX(&x, kHalfPi);
  ExpectNear(Apply(x, {0, 1, 0, 1}), {0, 0, 1, 1});
  vlibMatrix y = Identity();
  vlibMatRotateY(&y, kHalfPi);
  ExpectNear(Apply(y, {0, 0, 1, 1}), {1, 0, 0, 1});
}

TEST(Math, WrappedAnglesTurnTheShortWay) {
  vlibMatrix a = Identity(), b = Identity();
  // 270 degrees wraps to -90, so the wrapped call must build the same matrix as the raw call given
  // -90 directly.
  vlibMatRotateX(&a, 3 * kHalfPi);
  vlibMatRotateXRaw(&b, -kHalfPi);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-6f);
  EXPECT_NEAR(vlibWrapAngle(3 * kHalfPi), -kHalfPi, 1e-6f);
  EXPECT_NEAR(vlibWrapAngle(-3 * kHalfPi), kHalfPi, 1e-6f);
  // Both ends of the range come back exactly as given; neither is folded onto the other.
  EXPECT_EQ(vlibWrapAngle(kVlibPi), kVlibPi);
  EXPECT_EQ(vlibWrapAngle(-kVlibPi), -kVlibPi);
  // The exact bits matter: each constant is one float step above the float nearest to pi or two
  // pi.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kVlibPi), 0x40490FDCu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kVlib2Pi), 0x40C90FDCu);
}

TEST(Math, EulerOrderAndPreRotation) {
  vlibMatrix a = Identity(), b = Identity();
  vlibVec3 onlyX{0.7f, 0, 0};
  vlibMatRotateXYZ(&a, &onlyX);
  vlibMatRotateX(&b, 0.7f);
  // Exact equality: the zero y and z angles may not add even a rounding error.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]);
  // z acts first, then y, then x: (1,0,0) -z90-> (0,1,0) -y90-> (0,1,0) -x90-> (0,0,1).
  vlibMatrix r = Identity();
  vlibVec3 angles{kHalfPi, kHalfPi, kHalfPi};
  vlibMatRotateXYZ(&r, &angles);
  ExpectNear(Apply(r, {1, 0, 0, 1}), {0, 0, 1, 1});
  // Pre-rotation applies the rotation after the matrix: a translation is rotated too.
  vlibMatrix t = Identity();
  t.m[12] = 1;
  vlibVec3 z90{0, 0, kHalfPi};
  vlibMatrix post, pre;
  vlibMatRotateXYZCopy(&post, &t, &z90);
  vlibMatPreRotateXYZCopy(&pre, &t, &z90);
  ExpectNear(Apply(post, {0, 0, 0, 1}), {1, 0, 0, 1});
  ExpectNear(Apply(pre, {0, 0, 0, 1}), {0, 1, 0, 1});
}

TEST(Math, FinitenessAndDistance) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  vlibVec4 v{1, 2, nan, 0};
  EXPECT_EQ(vlibVec4IsFinite(&v), 0);
  // Close to the largest float but still finite, so size alone must not fail the check.
  vlibVec4 ok{1, 2, -3.4e38f, 0};
  EXPECT_EQ(vlibVec4IsFinite(&ok), 1);
  vlibVec3 v3{-inf, 0, 0};
  EXPECT_EQ(vlibVec3IsFinite(&v3), 0);
  vlibMatrix m = Identity();
  EXPECT_EQ(vlibMatIsFinite(&m), 1);
  m.m[14] = inf;
  EXPECT_EQ(vlibMatIsFinite(&m), 0);
  // The differences 3, 4, 0 give 5; the very different w values must not count.
  vlibVec4 a{1, 2, 3, 100}, b{4, 6, 3, -7};
  EXPECT_FLOAT_EQ(vlibVecDistance(&a, &b), 5.0f);
}

namespace {

// A camera at (3, 4, 5) looking along -x with +y up: the eye becomes the origin, the point ahead
// lies on +z, the side of +z (right of up crossed with forward) on +x and above it on +y.
TEST(EngineMath, LookAtPutsTheEyeAtTheOriginLookingAlongZ) {
  // Forward has length 2, yet the point 2 units ahead must land at z = 2, not 4, so its length
  // must not scale the view.
  const qmxVector eye = {3, 4, 5, 1}, forward = {-2, 0, 0, 0}, up = {0, 1, 0, 0};
  qmxMatrix view;
  vlibMatLookAt(&view, &eye, &forward, &up);
  const struct {
    qmxVector world, seen;
  } cases[] = {{{3, 4, 5, 1}, {0, 0, 0}}, {{1, 4, 5, 1}, {0, 0, 2}}, {{3, 4, 6, 1}, {1, 0, 0}}, {{3, 7, 5, 1}, {0, 3, 0}}};
  for (const auto& c : cases) {
    qmxVector v;
    qmxVectorTransform(&v, &view, &c.world);
    EXPECT_NEAR(v.x, c.seen.x, 1e-5f) << c.world.x << " " << c.world.y << " " << c.world.z;
    EXPECT_NEAR(v.y, c.seen.y, 1e-5f);
    EXPECT_NEAR(v.z, c.seen.z, 1e-5f);
  }
}

}  // namespace
