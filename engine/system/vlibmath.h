// The engine drawing layer's matrix rotations (column-major 4x4 float matrices, column vectors),
// angle wrapping, finiteness tests and distance.
#pragma once

#include <cstdint>

struct qmxMatrix;
struct qmxVector;

struct vlibVec3 {
  float x, y, z;
};
struct vlibVec4 {
  float x, y, z, w;
};
// 16 floats, column by column; the last column holds the translation.
struct vlibMatrix {
  float m[16];
};

// 2*pi and pi as the engine stores them, one step above the nearest floats.
extern const float kVlib2Pi;
extern const float kVlibPi;

float vlibWrapAngle(float a);
void vlibVec3WrapAngles(vlibVec3* v);

void vlibMatRotateXRaw(vlibMatrix* m, float a);
void vlibMatRotateYRaw(vlibMatrix* m, float a);
void vlibMatRotateZRaw(vlibMatrix* m, float a);
void vlibMatRotateXYZRaw(vlibMatrix* m, const vlibVec3* angles);
void vlibMatRotateX(vlibMatrix* m, float a);
void vlibMatRotateY(vlibMatrix* m, float a);
void vlibMatRotateZ(vlibMatrix* m, float a);
void vlibMatRotateXYZ(vlibMatrix* m, const vlibVec3* angles);
void vlibMatRotateXCopy(vlibMatrix* out, const vlibMatrix* in, float a);
void vlibMatRotateYCopy(vlibMatrix* out, const vlibMatrix* in, float a);
void vlibMatRotateZCopy(vlibMatrix* out, const vlibMatrix* in, float a);
void vlibMatRotateXYZCopy(vlibMatrix* out, const vlibMatrix* in, const vlibVec3* angles);
void vlibMatPreRotateXYZ(vlibMatrix* m, const vlibVec3* angles);
void vlibMatPreRotateXYZCopy(vlibMatrix* out, const vlibMatrix* in, const vlibVec3* angles);

// The view matrix of a camera at eye looking along forward, up giving its roll; the 3D package's.
void vlibMatLookAt(qmxMatrix* out, const qmxVector* eye, const qmxVector* forward, const qmxVector* up);

float vlibVecDistance(const vlibVec4* a, const vlibVec4* b);
int vlibVec3IsFinite(const vlibVec3* v);
int vlibVec4IsFinite(const vlibVec4* v);
int vlibMatIsFinite(const vlibMatrix* m);

// The vector unit's convention values the engine's vector code relies on.
struct vlibVfpuConstants {
  float s255, halfPi, twoOverPi, zero;
  vlibVec4 zeroVector, unitW;
};
void vlibVfpuInit();
const vlibVfpuConstants& vlibVfpuGet();
