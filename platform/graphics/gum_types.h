// Vector and matrix records of the GU and GUM libraries. Matrices are four rows (x, y, z, w);
// points are row vectors multiplied from the left, so the w row holds the translation.
#pragma once

struct ScePspFVector3 {
  float x, y, z;
};
struct alignas(16) ScePspFVector4 {
  float x, y, z, w;
};
struct alignas(16) ScePspFMatrix4 {
  ScePspFVector4 x, y, z, w;
};
struct ScePspIVector4 {
  int x, y, z, w;
};
struct ScePspIMatrix4 {
  ScePspIVector4 x, y, z, w;
};
