// The package's vector and matrix library. Points are row vectors (p x M) with the translation in
// row 3; angles are radians. The first set's single-axis rotations are the global ones; the vector
// unit set (namespace qmxvu) turns the other way about x and z and adds the six Euler orders.
#pragma once

#include <cstdint>

struct alignas(16) qmxVector {
  float x, y, z, h;
};
struct alignas(16) qmxMatrix {
  float m[4][4];
};

void qmxVectorZero(qmxVector* out);
void qmxVectorSet(qmxVector* out, float x, float y, float z, float h);
void qmxVectorCopy(qmxVector* out, const qmxVector* v);
bool qmxVectorEqual(const qmxVector* a, const qmxVector* b);
void qmxVectorAdd(qmxVector* out, const qmxVector* a, const qmxVector* b);
void qmxVectorSub(qmxVector* out, const qmxVector* a, const qmxVector* b);
void qmxVectorMul(qmxVector* out, const qmxVector* a, const qmxVector* b);
void qmxVectorNeg(qmxVector* out, const qmxVector* v);
void qmxVectorScale(qmxVector* out, const qmxVector* v, float s);
void qmxVectorScale3(qmxVector* out, const qmxVector* v, float s);
// a x t + b x (1 - t): t weights the first operand.
void qmxVectorLerp(qmxVector* out, const qmxVector* a, const qmxVector* b, float t);
void qmxVectorClamp(qmxVector* out, const qmxVector* v, float low, float high);
void qmxVectorCross(qmxVector* out, const qmxVector* a, const qmxVector* b);
float qmxVectorDot(const qmxVector* a, const qmxVector* b);
float qmxVectorLength(const qmxVector* v);
void qmxVectorNormalize(qmxVector* out, const qmxVector* v);
void qmxVectorToInt(int32_t out[4], const qmxVector* v);
void qmxVectorToFixed4(int32_t out[4], const qmxVector* v);
void qmxVectorFromInt(qmxVector* out, const int32_t v[4]);
void qmxVectorFromFixed4(qmxVector* out, const int32_t v[4]);
uint32_t qmxColourPack(const qmxVector* v);
void qmxVectorTransform(qmxVector* out, const qmxMatrix* m, const qmxVector* v);
float qmxVectorProject(int32_t out[4], const qmxMatrix* m, const qmxVector* v, int mode);

void qmxMatrixZero(qmxMatrix* out);
void qmxMatrixIdentity(qmxMatrix* out);
const qmxMatrix* qmxMatrixIdentityConst();
void qmxMatrixCopy(qmxMatrix* out, const qmxMatrix* m);
bool qmxMatrixEqual(const qmxMatrix* a, const qmxMatrix* b);
void qmxMatrixFromRows(qmxMatrix* out, const qmxVector* r0, const qmxVector* r1, const qmxVector* r2,
                       const qmxVector* r3);
void qmxMatrixTranspose(qmxMatrix* out, const qmxMatrix* m);
// out = b x a: the transform of b followed by that of a. out may be a or b.
void qmxMatrixMultiply(qmxMatrix* out, const qmxMatrix* a, const qmxMatrix* b);
void qmxMatrixTranslate(qmxMatrix* out, const qmxMatrix* m, const qmxVector* v);
void qmxMatrixScaleRows(qmxMatrix* out, const qmxMatrix* m, const qmxVector* v);
void qmxMatrixScaleRows3(qmxMatrix* out, const qmxMatrix* m, const qmxVector* v);
void qmxMatrixInverse(qmxMatrix* out, const qmxMatrix* m);
void qmxMatrixInverseRigid(qmxMatrix* out, const qmxMatrix* m);
// out = m x R.
void qmxMatrixRotateX(qmxMatrix* out, const qmxMatrix* m, float angle);
void qmxMatrixRotateY(qmxMatrix* out, const qmxMatrix* m, float angle);
void qmxMatrixRotateZ(qmxMatrix* out, const qmxMatrix* m, float angle);
// out = m x Rz(z) x Ry(y) x Rx(x).
void qmxMatrixRotateZYX(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
void qmxMatrixLookAt(qmxMatrix* out, const qmxVector* eye, const qmxVector* forward, const qmxVector* up);

namespace qmxvu {
void qmxMatrixRotateX(qmxMatrix* out, const qmxMatrix* m, float angle);
void qmxMatrixRotateY(qmxMatrix* out, const qmxMatrix* m, float angle);
void qmxMatrixRotateZ(qmxMatrix* out, const qmxMatrix* m, float angle);
// out = m x R1 x R2 x R3, the first named axis applied first.
void qmxMatrixRotateZYX(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
void qmxMatrixRotateZXY(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
void qmxMatrixRotateXYZ(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
void qmxMatrixRotateXZY(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
void qmxMatrixRotateYXZ(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
void qmxMatrixRotateYZX(qmxMatrix* out, const qmxMatrix* m, const qmxVector* angles);
}  // namespace qmxvu

// The vector unit's convention values.
struct qmxVfpuConstants {
  qmxVector zero, unitH;
  float s255, halfPi, twoOverPi;
};
void qmxVfpuInit();
const qmxVfpuConstants& qmxVfpuGet();
// Prints the formatted text (at most 1,023 characters, the rest cut) and flushes; returns 0.
int qmxFatalPrint(const char* format, ...);
void qmxDcacheWriteback();
