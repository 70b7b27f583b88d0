/*
 * Checks the matrix and vector routines of qmxmath.h against hand-worked values and against each
 * other, such as a matrix times its inverse giving the identity. Matrices here act on row vectors,
 * so a translation sits in row 3. Two sets of rotation functions are covered, the global ones and
 * those in qmxvu, which differ in the sign of their turns about X and Z. The tests share two small
 * helpers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/qmx/qmxmath.h"

namespace {

// Starting from the identity keeps the 3x3 part neutral and m[3][3] at 1; only the offsets in row
// 3 change.
qmxMatrix translation(float x, float y, float z) {
  qmxMatrix m;
  qmxMatrixIdentity(&m);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// The tolerance is absolute, which suits the small values used here. EXPECT rather than ASSERT
// lets the loops go on, so one run reports all differing elements by row and column.
void expectNear(const qmxMatrix& a, const qmxMatrix& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << i << "," << j;
}

TEST(QmxMath, ColourPackClampsAndTruncates) {
  // x lands in the lowest byte and h in the highest. 1.5 clamps to 1 and gives FF, 0.5 * 255 =
  // 127.5 truncates to 7F where rounding would give 80, and -1 clamps to 00.
  const qmxVector v = {1.5f, 0.5f, -1.0f, 1.0f};
  EXPECT_EQ(qmxColourPack(&v), 0xFF007FFFu);
}

TEST(QmxMath, MultiplyAppliesSecondOperandFirst) {
  qmxMatrix a = translation(1, 2, 3), out;
  qmxMatrixRotateZ(&a, &a, 0.3f);
  qmxMatrixMultiply(&out, &a, qmxMatrixIdentityConst());
  expectNear(out, a);
  qmxMatrixMultiply(&out, qmxMatrixIdentityConst(), &a);
  expectNear(out, a);
  const qmxMatrix t1 = translation(1, 2, 3), t2 = translation(10, 20, 30);
  qmxMatrixMultiply(&out, &t1, &t2);
  expectNear(out, translation(11, 22, 33));
  // out = b x a: scaling b by 2 then translating by a moves the translation of b too.
  qmxMatrix s;
  qmxMatrixIdentity(&s);
  s.m[0][0] = s.m[1][1] = s.m[2][2] = 2;
  const qmxMatrix tb = translation(1, 0, 0);
  qmxMatrixMultiply(&out, &s, &tb);  // tb then s
  // The opposite order would leave the offset at 1, so this value tells the two orders apart.
  EXPECT_FLOAT_EQ(out.m[3][0], 2.0f);
}

TEST(QmxMath, TransformUsesRowThreeAsTranslation) {
  const qmxMatrix m = translation(10, 20, 30);
  const qmxVector v = {1, 2, 3, 1};
  qmxVector out;
  qmxVectorTransform(&out, &m, &v);
  EXPECT_EQ(out.x, 11);
  EXPECT_EQ(out.y, 22);
  EXPECT_EQ(out.z, 33);
  EXPECT_EQ(out.h, 1);
}

TEST(QmxMath, InverseOfScaleAndTranslation) {
  qmxMatrix m = translation(2, 0, 0), inv;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 2;
  qmxMatrixInverse(&inv, &m);
  // x' = 2x + 2 inverts to x = 0.5x' - 1, hence an offset of -1 rather than -2.
  qmxMatrix want = translation(-1, 0, 0);
  want.m[0][0] = want.m[1][1] = want.m[2][2] = 0.5f;
  expectNear(inv, want);
  // A general affine matrix times its inverse is the identity.
  qmxMatrix r = translation(3, -4, 5), prod;
  qmxMatrixRotateX(&r, &r, 0.7f);
  qmxMatrixRotateY(&r, &r, -1.1f);
  // With the axes no longer perpendicular, merely transposing the 3x3 part would not invert this
  // matrix.
  r.m[1][0] += 0.4f;  // a shear
  qmxMatrixInverse(&inv, &r);
  qmxMatrixMultiply(&prod, &inv, &r);
  expectNear(prod, *qmxMatrixIdentityConst());
  qmxMatrix rigid = translation(3, -4, 5);
  const qmxVector angles = {0.2f, 0.4f, 0.6f, 0};
  qmxMatrixRotateZYX(&rigid, &rigid, &angles);
  qmxMatrixInverseRigid(&inv, &rigid);
  qmxMatrixMultiply(&prod, &inv, &rigid);
  expectNear(prod, *qmxMatrixIdentityConst());
}

TEST(QmxMath, LerpWeightsFirstOperandAndFixedPointTruncates) {
  const qmxVector a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
  qmxVector out;
  // The weight belongs to a: 1 yields a and 0 yields b, the reverse of the common lerp convention.
  qmxVectorLerp(&out, &a, &b, 1);
  EXPECT_TRUE(qmxVectorEqual(&out, &a));
  qmxVectorLerp(&out, &a, &b, 0);
  EXPECT_TRUE(qmxVectorEqual(&out, &b));
  int32_t fixed[4];
  // Four fractional bits: 1.99 * 16 = 31.84 becomes 31, and -31.84 becomes -31 because truncation
  // goes toward zero, where a floor would give -32. Going back, 31 / 16 = 1.9375.
  const qmxVector v = {1.99f, -1.99f, 0, 0};
  qmxVectorToFixed4(fixed, &v);
  EXPECT_EQ(fixed[0], 31);
  EXPECT_EQ(fixed[1], -31);
  const int32_t in[4] = {31, 0, 0, 0};
  qmxVectorFromFixed4(&out, in);
  EXPECT_FLOAT_EQ(out.x, 1.9375f);
}

TEST(QmxMath, ProjectModeTwoWritesOnlyXY) {
  const qmxMatrix m = translation(1, 2, 3);
  const qmxVector v = {0, 0, 0, 1};
  // The 7s are sentinels that reveal stray writes. The point becomes (1, 2, 3, 1), and x and y
  // come out in sixteenths as 16 and 32, while mode 1 also stores z and h unscaled.
  int32_t out[4] = {7, 7, 7, 7};
  qmxVectorProject(out, &m, &v, 2);
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[1], 32);
  EXPECT_EQ(out[2], 7);
  EXPECT_EQ(out[3], 7);
  qmxVectorProject(out, &m, &v, 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 1);
}

TEST(QmxMath, TheTwoSetsTurnOppositeWaysAboutXAndZ) {
  const float a = 0.5f;
  qmxMatrix first, second;
  qmxMatrixRotateZ(&first, qmxMatrixIdentityConst(), a);
  qmxvu::qmxMatrixRotateZ(&second, qmxMatrixIdentityConst(), a);
  EXPECT_NEAR(first.m[0][1], -std::sin(a), 1e-6f);
  EXPECT_NEAR(second.m[0][1], std::sin(a), 1e-6f);
  qmxMatrixRotateX(&first, qmxMatrixIdentityConst(), a);
  qmxvu::qmxMatrixRotateX(&second, qmxMatrixIdentityConst(), a);
  // This pins only the opposite signs, not which set is positive; the Y turns below must agree
  // completely.
  EXPECT_NEAR(first.m[1][2], -second.m[1][2], 1e-6f);
  qmxMatrixRotateY(&first, qmxMatrixIdentityConst(), a);
  qmxvu::qmxMatrixRotateY(&second, qmxMatrixIdentityConst(), a);
  expectNear(first, second);
  // Orders: XYZ applies x first.
  const qmxVector angles = {0.3f, 0.5f, 0.7f, 0};
  qmxMatrix byOrder, byHand;
  qmxvu::qmxMatrixRotateXYZ(&byOrder, qmxMatrixIdentityConst(), &angles);
  qmxvu::qmxMatrixRotateX(&byHand, qmxMatrixIdentityConst(), 0.3f);
  qmxvu::qmxMatrixRotateY(&byHand, &byHand, 0.5f);
  qmxvu::qmxMatrixRotateZ(&byHand, &byHand, 0.7f);
  expectNear(byOrder, byHand);
}

// Every Euler order equals its three single-axis turns applied in the named order.
TEST(QmxMath, EulerOrdersComposeTheirAxesInNamedOrder) {
  using Rotate = void (*)(qmxMatrix*, const qmxMatrix*, float);
  using RotateAll = void (*)(qmxMatrix*, const qmxMatrix*, const qmxVector*);
  const Rotate firstAxes[3] = {qmxMatrixRotateX, qmxMatrixRotateY, qmxMatrixRotateZ};
  const Rotate vuAxes[3] = {qmxvu::qmxMatrixRotateX, qmxvu::qmxMatrixRotateY, qmxvu::qmxMatrixRotateZ};
  struct Case {
    const char* name;
    RotateAll rotate;
    const Rotate* axes;
    // Axis indices in order of application, 0 for x to 2 for z; they index both axes and angle.
    int order[3];
  };
  const Case cases[] = {
      {"first ZYX", qmxMatrixRotateZYX, firstAxes, {2, 1, 0}},
      {"ZYX", qmxvu::qmxMatrixRotateZYX, vuAxes, {2, 1, 0}},
      {"ZXY", qmxvu::qmxMatrixRotateZXY, vuAxes, {2, 0, 1}},
      {"XYZ", qmxvu::qmxMatrixRotateXYZ, vuAxes, {0, 1, 2}},
      {"XZY", qmxvu::qmxMatrixRotateXZY, vuAxes, {0, 2, 1}},
      {"YXZ", qmxvu::qmxMatrixRotateYXZ, vuAxes, {1, 0, 2}},
      {"YZX", qmxvu::qmxMatrixRotateYZX, vuAxes, {1, 2, 0}},
  };
  // Three different angles, one negative, make a swapped axis or a wrong sign show up.
  const qmxVector angles = {0.3f, -0.5f, 0.9f, 0};
  const float angle[3] = {angles.x, angles.y, angles.z};
  const qmxMatrix start = translation(1, 2, 3);
  for (const Case& c : cases) {
    qmxMatrix byOrder, byHand = start;
    c.rotate(&byOrder, &start, &angles);
    // For {2, 1, 0} this turns 0.9 about z, then -0.5 about y, then 0.3 about x, accumulating in
    // place.
    for (int axis : c.order) c.axes[axis](&byHand, &byHand, angle[axis]);
    // Must precede the comparison, whose failures would otherwise not say which case they came
    // from.
    SCOPED_TRACE(c.name);
    expectNear(byOrder, byHand);
  }
}

TEST(QmxMath, RowOperationsKeepWhatTheyDoNotTouch) {
  qmxMatrix m = translation(1, 2, 3), out;
  // A value other than 1 shows whether an operation keeps, scales or resets this element.
  m.m[3][3] = 5;
  const qmxVector v = {2, 3, 4, 10};
  qmxMatrixTranslate(&out, &m, &v);
  EXPECT_EQ(out.m[3][0], 3);
  EXPECT_EQ(out.m[3][2], 7);
  EXPECT_EQ(out.m[3][3], 5);  // h of row 3 kept
  qmxMatrixScaleRows3(&out, &m, &v);
  EXPECT_EQ(out.m[1][1], 3);
  EXPECT_EQ(out.m[2][2], 4);
  EXPECT_EQ(out.m[3][1], 2);  // row 3 copied
  qmxMatrixScaleRows(&out, &m, &v);
  EXPECT_EQ(out.m[3][1], 20);
  EXPECT_EQ(out.m[3][3], 50);
  // Length uses x, y and z only: sqrt(9 + 16) = 5. The 9 in h shows how it is treated: normalizing
  // writes 0, Scale3 keeps it, and clamping limits it to 4.
  const qmxVector w = {3, 0, 4, 9};
  qmxVector n;
  qmxVectorNormalize(&n, &w);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  EXPECT_EQ(n.h, 0);
  EXPECT_FLOAT_EQ(qmxVectorLength(&w), 5);
  qmxVectorScale3(&n, &w, 2);
  EXPECT_EQ(n.h, 9);
  qmxVectorClamp(&n, &w, 1, 4);
  EXPECT_TRUE(n.x == 3 && n.y == 1 && n.z == 4 && n.h == 4);
}

TEST(QmxMath, LookAtViewsAlongPlusZ) {
  // The eye is 10 behind the origin, so the origin lands at view z = +10. With y up, world +x
  // stays on the positive x side.
  const qmxVector eye = {0, 0, -10, 1}, forward = {0, 0, 1, 0}, up = {0, 1, 0, 0};
  qmxMatrix view;
  qmxMatrixLookAt(&view, &eye, &forward, &up);
  const qmxVector origin = {0, 0, 0, 1}, right = {1, 0, 0, 1};
  qmxVector v;
  qmxVectorTransform(&v, &view, &origin);
  EXPECT_NEAR(v.z, 10, 1e-5f);
  qmxVectorTransform(&v, &view, &right);
  EXPECT_NEAR(v.x, 1, 1e-5f);
}

}  // namespace
