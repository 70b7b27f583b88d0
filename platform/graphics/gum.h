// The GUM library: matrix stacks for the GE's projection, view, model and texture matrices. The
// calls change the current matrix of the selected mode; sceGumUpdateMatrix (and every sceGumDrawArray)
// uploads the matrices changed since the last upload into the open display list.
//
// A call that multiplies (translate, rotate, scale, look-at, perspective, sceGumMultMatrix) applies
// its transform before the current matrix: current = T x current, T acting first on a point.
// Angles are radians, except the vertical field of view of sceGumPerspective, which is in degrees
// as the console's library takes it.
#pragma once

#include "platform/graphics/gum_types.h"

namespace sce {
// Matrix modes (also the matrix types of sceGuSetMatrix).
constexpr int kGuProjection = 0;
constexpr int kGuView = 1;
constexpr int kGuModel = 2;
constexpr int kGuTexture = 3;
// Depth of each matrix stack (entries besides the current matrix).
constexpr int kGumStackDepth = 32;
}  // namespace sce

void sceGumMatrixMode(int mode);
void sceGumLoadIdentity();
void sceGumLoadMatrix(const ScePspFMatrix4* m);
void sceGumStoreMatrix(ScePspFMatrix4* m);
void sceGumMultMatrix(const ScePspFMatrix4* m);
// Push fails silently on a full stack; pop on an empty stack keeps the current matrix.
void sceGumPushMatrix();
void sceGumPopMatrix();
void sceGumTranslate(const ScePspFVector3* v);
void sceGumScale(const ScePspFVector3* v);
void sceGumRotateX(float angle);
void sceGumRotateY(float angle);
void sceGumRotateZ(float angle);
// Rotations about x, then y, then z (three sceGumRotate calls in that order).
void sceGumRotateXYZ(const ScePspFVector3* v);
void sceGumRotateZYX(const ScePspFVector3* v);
void sceGumLookAt(const ScePspFVector3* eye, const ScePspFVector3* center, const ScePspFVector3* up);
void sceGumPerspective(float fovyDegrees, float aspect, float nearZ, float farZ);
void sceGumOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
// Inverse of an orthonormal transform (rotation and translation).
void sceGumFastInverse();
void sceGumUpdateMatrix();
void sceGumDrawArray(int prim, int vtype, int count, const void* indices, const void* vertices);

namespace platform::gum {
// Matrix helpers shared with the GU tests: out = a x b (b's transform after a's).
void multiply(ScePspFMatrix4* out, const ScePspFMatrix4& a, const ScePspFMatrix4& b);
ScePspFMatrix4 identity();
// Resets every stack to the identity (sceGuInit does it).
void reset();
}  // namespace platform::gum
