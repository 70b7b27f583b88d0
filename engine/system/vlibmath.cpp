// Matrix rotations about the axes with wrapped angles, finiteness tests and distance.
#include "engine/system/vlibmath.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/qmx/qmxmath.h"

// Builds axis rotations and multiplies them into a caller's matrix, as m x R for the Rotate calls
// and R x m for the PreRotate calls. Angles are first wrapped to between -pi and pi, except in the
// Raw calls, which use them as given. The Copy calls copy the input and then work in place on the
// output. Products are built in a local array, so the output may also be an operand.
const float kVlib2Pi = std::bit_cast<float>(0x40C90FDCu);
const float kVlibPi = std::bit_cast<float>(0x40490FDCu);

namespace {

// out = a x b for column-major matrices (column vectors).
void Multiply(float* out, const float* a, const float* b) {
  float r[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = sum;
    }
  }
  std::memcpy(out, r, sizeof r);
}

void Identity(float* m) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// A column is four floats, so indexes 5 and 6 lie in column 1: a quarter turn gives c = 0 and s =
// 1, taking the y axis to z.
void Rx(float* r, float a) {
  float c = std::cos(a), s = std::sin(a);
  Identity(r);
  r[5] = c; r[6] = s;
  r[9] = -s; r[10] = c;
}

void Ry(float* r, float a) {
  float c = std::cos(a), s = std::sin(a);
  Identity(r);
  r[0] = c; r[2] = -s;
  r[8] = s; r[10] = c;
}

void Rz(float* r, float a) {
  float c = std::cos(a), s = std::sin(a);
  Identity(r);
  r[0] = c; r[1] = s;
  r[4] = -s; r[5] = c;
}

// The result is Rx x Ry x Rz, so a column vector is turned about z first, then y, then x.
void RotationXYZ(float* r, const vlibVec3& angles) {
  float x[16], y[16], z[16];
  Rx(x, angles.x);
  Ry(y, angles.y);
  Rz(z, angles.z);
  Multiply(r, x, y);
  Multiply(r, r, z);
}

// The rotation acts before whatever m already does. R has no translation, so m's last column stays
// as it was.
void PostMultiply(vlibMatrix* m, void (*make)(float*, float), float a) {
  float r[16];
  make(r, a);
  Multiply(m->m, m->m, r);
}

vlibVec3 Wrapped(const vlibVec3* v) {
  return {vlibWrapAngle(v->x), vlibWrapAngle(v->y), vlibWrapAngle(v->z)};
}

// Drops the sign bit and compares with the largest finite float; infinities and NaNs have larger
// bit patterns.
bool Finite(float f) { return (std::bit_cast<std::uint32_t>(f) & 0x7fffffffu) <= 0x7F7FFFFFu; }

vlibVfpuConstants gVfpu;

}  // namespace

// fmod keeps the sign of a, so one correction by a full turn is enough: 4.0 becomes about -2.283,
// and 7.0 becomes about 0.717 with no correction. An infinite or NaN angle comes out as NaN.
float vlibWrapAngle(float a) {
  float r = std::fmod(a, kVlib2Pi);
  if (a < 0.0f) {
    if (r < -kVlibPi) r = static_cast<float>(static_cast<double>(r) + static_cast<double>(kVlib2Pi));
  } else if (r > kVlibPi) {
    r = static_cast<float>(static_cast<double>(r) - static_cast<double>(kVlib2Pi));
  }
  return r;
}

void vlibVec3WrapAngles(vlibVec3* v) { *v = Wrapped(v); }

void vlibMatRotateXRaw(vlibMatrix* m, float a) { PostMultiply(m, Rx, a); }
void vlibMatRotateYRaw(vlibMatrix* m, float a) { PostMultiply(m, Ry, a); }
void vlibMatRotateZRaw(vlibMatrix* m, float a) { PostMultiply(m, Rz, a); }

void vlibMatRotateXYZRaw(vlibMatrix* m, const vlibVec3* angles) {
  float r[16];
  RotationXYZ(r, *angles);
  Multiply(m->m, m->m, r);
}

void vlibMatRotateX(vlibMatrix* m, float a) { vlibMatRotateXRaw(m, vlibWrapAngle(a)); }
void vlibMatRotateY(vlibMatrix* m, float a) { vlibMatRotateYRaw(m, vlibWrapAngle(a)); }
void vlibMatRotateZ(vlibMatrix* m, float a) { vlibMatRotateZRaw(m, vlibWrapAngle(a)); }

void vlibMatRotateXYZ(vlibMatrix* m, const vlibVec3* angles) {
  vlibVec3 w = Wrapped(angles);
  vlibMatRotateXYZRaw(m, &w);
}

void vlibMatRotateXCopy(vlibMatrix* out, const vlibMatrix* in, float a) {
  *out = *in;
  vlibMatRotateX(out, a);
}
void vlibMatRotateYCopy(vlibMatrix* out, const vlibMatrix* in, float a) {
  *out = *in;
  vlibMatRotateY(out, a);
}
void vlibMatRotateZCopy(vlibMatrix* out, const vlibMatrix* in, float a) {
  *out = *in;
  vlibMatRotateZ(out, a);
}
void vlibMatRotateXYZCopy(vlibMatrix* out, const vlibMatrix* in, const vlibVec3* angles) {
  *out = *in;
  vlibMatRotateXYZ(out, angles);
}

// With R on the left, m's translation is turned too, unlike in vlibMatRotateXYZ.
void vlibMatPreRotateXYZ(vlibMatrix* m, const vlibVec3* angles) {
  float r[16];
  RotationXYZ(r, Wrapped(angles));
  Multiply(m->m, r, m->m);
}

void vlibMatPreRotateXYZCopy(vlibMatrix* out, const vlibMatrix* in, const vlibVec3* angles) {
  *out = *in;
  vlibMatPreRotateXYZ(out, angles);
}

void vlibMatLookAt(qmxMatrix* out, const qmxVector* eye, const qmxVector* forward, const qmxVector* up) {
  qmxMatrixLookAt(out, eye, forward, up);
}

// Leaves w out: (0, 0, 0) to (3, 4, 0) gives 5 whatever the w values.
float vlibVecDistance(const vlibVec4* a, const vlibVec4* b) {
  float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int vlibVec3IsFinite(const vlibVec3* v) { return Finite(v->x) && Finite(v->y) && Finite(v->z); }
int vlibVec4IsFinite(const vlibVec4* v) {
  return Finite(v->x) && Finite(v->y) && Finite(v->z) && Finite(v->w);
}

int vlibMatIsFinite(const vlibMatrix* m) {
  for (int col = 0; col < 4; ++col) {
    vlibVec4 v{m->m[col * 4], m->m[col * 4 + 1], m->m[col * 4 + 2], m->m[col * 4 + 3]};
    if (!vlibVec4IsFinite(&v)) return 0;
  }
  return 1;
}

// Must run before vlibVfpuGet is used, since the static record holds zeros until then.
void vlibVfpuInit() {
  gVfpu = {255.0f, 1.5707963f, 0.63661977f, 0.0f, {0, 0, 0, 0}, {0, 0, 0, 1}};
}

const vlibVfpuConstants& vlibVfpuGet() { return gVfpu; }
