/*
 * Vector and matrix maths for row vectors: a vector is multiplied from the left, row 3 of a matrix
 * holds the translation, and a product applies its right-hand factor last. Matrix results that
 * depend on several input elements are built in a local and then copied, so output and input may
 * be the same object, which the chained rotations rely on. There are two rotation sets, the plain
 * one and the one in qmxvu, which differ in direction about x and z. A shared constant table, a
 * message printer and a data cache writeback complete the code.
 */
#include "engine/qmx/qmxmath.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "platform/kernel/kernel.h"

namespace {

const qmxMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// Static, so it reads as zeros until qmxVfpuInit has run.
qmxVfpuConstants gVfpu;

// NaN clamps to 0, so the byte conversion that follows is always defined.
float clamp01(float v) { return v > 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f; }

// Row i of the 3x3 rotation of one set, rows 0-2 as the tables give them.
void axisRotation(qmxMatrix* r, int axis, float c, float s) {
  *r = kIdentity;
  // With row vectors these signs turn y by +angle but x and z by -angle: a quarter turn about z
  // takes (1, 0, 0) to (0, -1, 0). rotateSecond negates the sine to undo that.
  if (axis == 0) {
    r->m[1][1] = c; r->m[1][2] = -s; r->m[2][1] = s; r->m[2][2] = c;
  } else if (axis == 1) {
    r->m[0][0] = c; r->m[0][2] = -s; r->m[2][0] = s; r->m[2][2] = c;
  } else {
    r->m[0][0] = c; r->m[0][1] = -s; r->m[1][0] = s; r->m[1][1] = c;
  }
}

// out = m x R for the first set (maths library sine and cosine).
void rotateFirst(qmxMatrix* out, const qmxMatrix* m, int axis, float angle) {
  qmxMatrix r;
  axisRotation(&r, axis, std::cos(angle), std::sin(angle));
  // qmxMatrixMultiply applies its third argument first, so the turn comes after whatever m does.
  qmxMatrixMultiply(out, &r, m);
}

// The vector unit set works in quarter turns; about x and z it turns the other way.
void rotateSecond(qmxMatrix* out, const qmxMatrix* m, int axis, float angle) {
  // The angle goes to quarter turns and back to radians: pi becomes 2, then pi again. Rounding may
  // make the last bits differ from the first set.
  const float q = angle * (2.0f / static_cast<float>(M_PI));
  const float a = q * static_cast<float>(M_PI) / 2.0f;
  const float s = std::sin(a);
  qmxMatrix r;
  // The negated sine gives all three axes the same handedness: a quarter turn about z takes (1, 0,
  // 0) to (0, 1, 0).
  axisRotation(&r, axis, std::cos(a), axis == 1 ? s : -s);
  qmxMatrixMultiply(out, &r, m);
}

void rotateOrder(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles, const int order[3]) {
  const float a[3] = {angles->x, angles->y, angles->z};
  qmxMatrix t = *m;
  // order lists axes from first applied to last, and also indexes the angles, so each axis gets
  // its own angle whatever the sequence.
  for (int i = 0; i < 3; ++i) rotateSecond(&t, &t, order[i], a[order[i]]);
  *out = t;
}

}  // namespace

void qmxVectorZero(qmxVector* out) { *out = {0, 0, 0, 0}; }
void qmxVectorSet(qmxVector* out, float x, float y, float z, float h) { *out = {x, y, z, h}; }
void qmxVectorCopy(qmxVector* out, const qmxVector* v) { *out = *v; }
// Exact comparison with no tolerance: NaN makes vectors unequal, while 0 and -0 match.
bool qmxVectorEqual(const qmxVector* a, const qmxVector* b) {
  return a->x == b->x && a->y == b->y && a->z == b->z && a->h == b->h;
}
void qmxVectorAdd(qmxVector* out, const qmxVector* a, const qmxVector* b) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->h + b->h};
}
void qmxVectorSub(qmxVector* out, const qmxVector* a, const qmxVector* b) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->h - b->h};
}
void qmxVectorMul(qmxVector* out, const qmxVector* a, const qmxVector* b) {
  *out = {a->x * b->x, a->y * b->y, a->z * b->z, a->h * b->h};
}
void qmxVectorNeg(qmxVector* out, const qmxVector* v) { *out = {-v->x, -v->y, -v->z, -v->h}; }
void qmxVectorScale(qmxVector* out, const qmxVector* v, float s) {
  *out = {v->x * s, v->y * s, v->z * s, v->h * s};
}
// h passes through unscaled, so a point with h = 1 stays a point.
void qmxVectorScale3(qmxVector* out, const qmxVector* v, float s) {
  *out = {v->x * s, v->y * s, v->z * s, v->h};
}
// t is the weight of a, not of b: t = 1 returns a and t = 0 returns b.
void qmxVectorLerp(qmxVector* out, const qmxVector* a, const qmxVector* b, float t) {
  const float u = 1.0f - t;
  *out = {a->x * t + b->x * u, a->y * t + b->y * u, a->z * t + b->z * u, a->h * t + b->h * u};
}
void qmxVectorClamp(qmxVector* out, const qmxVector* v, float low, float high) {
  // fmax returns its other operand for NaN, so NaN components come out as low.
  auto c = [&](float f) { return std::fmin(std::fmax(f, low), high); };
  *out = {c(v->x), c(v->y), c(v->z), c(v->h)};
}
void qmxVectorCross(qmxVector* out, const qmxVector* a, const qmxVector* b) {
  *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 0.0f};
}
// h takes no part, so length and normalisation also cover x, y and z only.
float qmxVectorDot(const qmxVector* a, const qmxVector* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}
float qmxVectorLength(const qmxVector* v) { return std::sqrt(qmxVectorDot(v, v)); }
// v must not have zero length, since the code divides by it. h is always written as 0.
void qmxVectorNormalize(qmxVector* out, const qmxVector* v) {
  const float k = 1.0f / std::sqrt(qmxVectorDot(v, v));
  *out = {v->x * k, v->y * k, v->z * k, 0.0f};
}
// Conversion truncates toward zero, so -1.7 gives -1. Components must fit in an int32_t, as the
// cast is undefined otherwise.
void qmxVectorToInt(int32_t out[4], const qmxVector* v) {
  out[0] = static_cast<int32_t>(v->x); out[1] = static_cast<int32_t>(v->y);
  out[2] = static_cast<int32_t>(v->z); out[3] = static_cast<int32_t>(v->h);
}
// Fixed point with four fraction bits: 1.5 becomes 24. Anything finer than 1/16 is cut off toward
// zero.
void qmxVectorToFixed4(int32_t out[4], const qmxVector* v) {
  out[0] = static_cast<int32_t>(v->x * 16.0f); out[1] = static_cast<int32_t>(v->y * 16.0f);
  out[2] = static_cast<int32_t>(v->z * 16.0f); out[3] = static_cast<int32_t>(v->h * 16.0f);
}
void qmxVectorFromInt(qmxVector* out, const int32_t v[4]) {
  *out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
          static_cast<float>(v[3])};
}
void qmxVectorFromFixed4(qmxVector* out, const int32_t v[4]) {
  qmxVectorFromInt(out, v);
  // Undoes qmxVectorToFixed4: 24 becomes 1.5.
  qmxVectorScale(out, out, 1.0f / 16.0f);
}
uint32_t qmxColourPack(const qmxVector* v) {
  // Clamping first keeps each component within its own byte. The product is truncated, not
  // rounded: {1, 0.5, 0, 1} packs to 0xFF007FFF, with x in the lowest byte.
  auto b = [](float f) { return static_cast<uint32_t>(clamp01(f) * 255.0f); };
  return b(v->x) | b(v->y) << 8 | b(v->z) << 16 | b(v->h) << 24;
}
void qmxVectorTransform(qmxVector* out, const qmxMatrix* m, const qmxVector* v) {
  // Copied before any result is stored, so out may be v.
  const float in[4] = {v->x, v->y, v->z, v->h};
  float r[4];
  for (int j = 0; j < 4; ++j) {
    r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
  }
  *out = {r[0], r[1], r[2], r[3]};
}
// Transforms v, divides by the resulting h and stores x and y with four fraction bits. Returns the
// divided z as a float.
float qmxVectorProject(int32_t out[4], const qmxMatrix* m, const qmxVector* v, int mode) {
  qmxVector p;
  qmxVectorTransform(&p, m, v);
  // The transformed h must not be zero.
  const float k = 1.0f / p.h;
  const float x = p.x * k, y = p.y * k, z = p.z * k;
  out[0] = static_cast<int32_t>(x * 16.0f);
  out[1] = static_cast<int32_t>(y * 16.0f);
  // Mode 0 stores depth and h in the same fixed point, mode 1 as truncated whole numbers; with
  // other modes out[2] and out[3] are not written.
  if (mode == 0) {
    out[2] = static_cast<int32_t>(z * 16.0f);
    out[3] = static_cast<int32_t>(p.h * 16.0f);
  } else if (mode == 1) {
    out[2] = static_cast<int32_t>(z);
    out[3] = static_cast<int32_t>(p.h);
  }
  return z;
}

void qmxMatrixZero(qmxMatrix* out) { *out = qmxMatrix{}; }
void qmxMatrixIdentity(qmxMatrix* out) { *out = kIdentity; }
const qmxMatrix* qmxMatrixIdentityConst() { return &kIdentity; }
void qmxMatrixCopy(qmxMatrix* out, const qmxMatrix* m) { *out = *m; }
// Exact comparison; one NaN element makes even a matrix and itself unequal.
bool qmxMatrixEqual(const qmxMatrix* a, const qmxMatrix* b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (a->m[i][j] != b->m[i][j]) return false;
  return true;
}
void qmxMatrixFromRows(qmxMatrix* out, const qmxVector* r0, const qmxVector* r1, const qmxVector* r2,
                       const qmxVector* r3) {
  const qmxVector* rows[4] = {r0, r1, r2, r3};
  qmxMatrix t;
  for (int i = 0; i < 4; ++i) t.m[i][0] = rows[i]->x, t.m[i][1] = rows[i]->y, t.m[i][2] = rows[i]->z, t.m[i][3] = rows[i]->h;
  *out = t;
}
void qmxMatrixTranspose(qmxMatrix* out, const qmxMatrix* m) {
  qmxMatrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = m->m[j][i];
  *out = t;
}
// In row-vector terms the result is b x a: a vector goes through b first, then a. Callers that
// pass a new transform as a therefore append it.
void qmxMatrixMultiply(qmxMatrix* out, const qmxMatrix* a, const qmxMatrix* b) {
  qmxMatrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      t.m[i][j] = b->m[i][0] * a->m[0][j] + b->m[i][1] * a->m[1][j] + b->m[i][2] * a->m[2][j] +
                  b->m[i][3] * a->m[3][j];
  *out = t;
}
void qmxMatrixTranslate(qmxMatrix* out, const qmxMatrix* m, const qmxVector* v) {
  *out = *m;
  // Moves along the axes of m's output space: v is not turned or scaled by m, and v->h is ignored.
  out->m[3][0] += v->x; out->m[3][1] += v->y; out->m[3][2] += v->z;
}
// Scaling rows applies the scale before m. Row 3 is included, so v->h scales the translation.
void qmxMatrixScaleRows(qmxMatrix* out, const qmxMatrix* m, const qmxVector* v) {
  const float s[4] = {v->x, v->y, v->z, v->h};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = m->m[i][j] * s[i];
}
void qmxMatrixScaleRows3(qmxMatrix* out, const qmxMatrix* m, const qmxVector* v) {
  const float s[4] = {v->x, v->y, v->z, 1.0f};
  qmxMatrix t = *m;
  // Stops before row 3, so the translation keeps its value and v->h is not used.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = m->m[i][j] * s[i];
  *out = t;
}
// Inverts an affine matrix: the fourth column is not read but taken as 0, 0, 0, 1, so a projection
// cannot go through here. The upper 3x3 part must have a nonzero determinant.
void qmxMatrixInverse(qmxMatrix* out, const qmxMatrix* m) {
  const qmxVector r0 = {m->m[0][0], m->m[0][1], m->m[0][2], 0};
  const qmxVector r1 = {m->m[1][0], m->m[1][1], m->m[1][2], 0};
  const qmxVector r2 = {m->m[2][0], m->m[2][1], m->m[2][2], 0};
  qmxVector c0, c1, c2;
  qmxVectorCross(&c0, &r1, &r2);
  qmxVectorCross(&c1, &r2, &r0);
  qmxVectorCross(&c2, &r0, &r1);
  // c2 is r0 x r1, so its dot product with r2 is the determinant.
  const float k = 1.0f / qmxVectorDot(&c2, &r2);
  // The inverse's rows are the cofactor columns: element (i, j) = c_j[i] / det.
  qmxMatrix t;
  const qmxVector* c[3] = {&c0, &c1, &c2};
  for (int i = 0; i < 3; ++i) {
    const float col[3] = {c[0]->x, c[1]->x, c[2]->x};
    const float coly[3] = {c[0]->y, c[1]->y, c[2]->y};
    const float colz[3] = {c[0]->z, c[1]->z, c[2]->z};
    const float* src = i == 0 ? col : (i == 1 ? coly : colz);
    t.m[i][0] = src[0] * k; t.m[i][1] = src[1] * k; t.m[i][2] = src[2] * k; t.m[i][3] = 0.0f;
  }
  const float tx = m->m[3][0], ty = m->m[3][1], tz = m->m[3][2];
  // The old translation, taken through the inverted 3x3 part and negated, so that the original's
  // origin maps back to zero.
  for (int j = 0; j < 3; ++j) t.m[3][j] = -(tx * t.m[0][j] + ty * t.m[1][j] + tz * t.m[2][j]);
  t.m[3][3] = 1.0f;
  *out = t;
}
// Cheaper inverse that transposes the 3x3 part instead of dividing by a determinant. It holds only
// if the first three rows are of unit length and perpendicular; for a scaled matrix use
// qmxMatrixInverse.
void qmxMatrixInverseRigid(qmxMatrix* out, const qmxMatrix* m) {
  qmxMatrix t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t.m[i][j] = m->m[j][i];
    t.m[i][3] = 0.0f;
  }
  for (int i = 0; i < 3; ++i)
    t.m[3][i] = -(m->m[3][0] * m->m[i][0] + m->m[3][1] * m->m[i][1] + m->m[3][2] * m->m[i][2]);
  t.m[3][3] = 1.0f;
  *out = t;
}
void qmxMatrixRotateX(qmxMatrix* out, const qmxMatrix* m, float a) { rotateFirst(out, m, 0, a); }
void qmxMatrixRotateY(qmxMatrix* out, const qmxMatrix* m, float a) { rotateFirst(out, m, 1, a); }
void qmxMatrixRotateZ(qmxMatrix* out, const qmxMatrix* m, float a) { rotateFirst(out, m, 2, a); }
// Turns about z first, then y, then x, all after m. The qmxvu function of the same name turns the
// other way about x and z, so the two are not interchangeable.
void qmxMatrixRotateZYX(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles) {
  qmxMatrix t;
  rotateFirst(&t, m, 2, angles->z);
  rotateFirst(&t, &t, 1, angles->y);
  rotateFirst(out, &t, 0, angles->x);
}
// Builds the camera's placement in the world, with forward as its +z axis, and inverts it to get
// the view matrix. up need not be perpendicular to forward or of unit length, but must not be
// parallel to it, or right would have zero length.
void qmxMatrixLookAt(qmxMatrix* out, const qmxVector* eye, const qmxVector* forward,
                     const qmxVector* up) {
  qmxVector right, dir, upAxis;
  qmxVectorCross(&right, up, forward);
  qmxVectorNormalize(&right, &right);
  qmxVectorNormalize(&dir, forward);
  // Recomputed from two perpendicular unit vectors, so it needs no normalising and replaces the
  // caller's rough up.
  qmxVectorCross(&upAxis, &dir, &right);
  const qmxVector row3 = {eye->x, eye->y, eye->z, 1.0f};
  qmxMatrix camera;
  qmxMatrixFromRows(&camera, &right, &upAxis, &dir, &row3);
  qmxMatrixInverse(out, &camera);
}

namespace qmxvu {
void qmxMatrixRotateX(qmxMatrix* out, const qmxMatrix* m, float a) { rotateSecond(out, m, 0, a); }
void qmxMatrixRotateY(qmxMatrix* out, const qmxMatrix* m, float a) { rotateSecond(out, m, 1, a); }
void qmxMatrixRotateZ(qmxMatrix* out, const qmxMatrix* m, float a) { rotateSecond(out, m, 2, a); }
// Generates one function per axis order. The numbers are axis indices, 0 for x to 2 for z, in the
// order in which the turns are applied.
#define QMX_ORDER(name, a, b, c)                                                     \
  void name(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles) {           \
    static const int order[3] = {a, b, c};                                           \
    rotateOrder(out, m, angles, order);                                              \
  }
QMX_ORDER(qmxMatrixRotateZYX, 2, 1, 0)
QMX_ORDER(qmxMatrixRotateZXY, 2, 0, 1)
QMX_ORDER(qmxMatrixRotateXYZ, 0, 1, 2)
QMX_ORDER(qmxMatrixRotateXZY, 0, 2, 1)
QMX_ORDER(qmxMatrixRotateYXZ, 1, 0, 2)
QMX_ORDER(qmxMatrixRotateYZX, 1, 2, 0)
#undef QMX_ORDER
}  // namespace qmxvu

// Must run before qmxVfpuGet's values are used.
void qmxVfpuInit() {
  gVfpu.zero = {0, 0, 0, 0};
  gVfpu.unitH = {0, 0, 0, 1};
  gVfpu.s255 = 255.0f;
  gVfpu.halfPi = static_cast<float>(M_PI / 2.0);
  gVfpu.twoOverPi = static_cast<float>(2.0 / M_PI);
}
const qmxVfpuConstants& qmxVfpuGet() { return gVfpu; }

// Prints only: it returns 0 to the caller and does not stop the program.
int qmxFatalPrint(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Bounded by the buffer, so longer messages are cut to 1023 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stdout);
  // Pushes the text out at once, so that it is not lost if the program ends abnormally afterwards.
  std::fflush(stdout);
  return 0;
}

// Writes back the whole data cache, not a range, so that memory holds what the CPU has written.
void qmxDcacheWriteback() { sceKernelDcacheWritebackAll(); }
