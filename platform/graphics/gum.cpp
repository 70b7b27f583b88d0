// The GUM matrix stacks and their upload into the display list.
#include "platform/graphics/gum.h"

#include <cmath>

#include "platform/graphics/gu.h"

namespace {

// The array has one slot more than the depth because slot 0 holds the starting matrix: a depth of
// 32 gives 33 entries and room for 32 pushes. Slots above top mean nothing until a push fills
// them.
struct Stack {
  ScePspFMatrix4 entries[sce::kGumStackDepth + 1];
  int top = 0;  // index of the current matrix
};

struct GumState {
  Stack stacks[4];
  int mode = sce::kGuProjection;
  unsigned dirty = 0;  // bit per matrix mode: changed since the last upload
};

// Built on first use with the identity in slot 0 of each stack, so matrix calls work even before a
// reset.
GumState& S() {
  static GumState s = [] {
    GumState g;
    for (Stack& st : g.stacks) st.entries[0] = platform::gum::identity();
    return g;
  }();
  return s;
}

ScePspFMatrix4& current() {
  Stack& st = S().stacks[S().mode];
  return st.entries[st.top];
}

void changed() { S().dirty |= 1u << S().mode; }

// current = t x current: t acts first on a point.
void apply(const ScePspFMatrix4& t) {
  // The current matrix may be both output and input here because multiply finishes its result in a
  // local before writing it out.
  platform::gum::multiply(&current(), t, current());
  changed();
}

// Steps from row x to the others, so the rows must stay declared in the order x, y, z, w with
// nothing between them.
float* at(ScePspFMatrix4& m, int row) { return &(&m.x)[row].x; }
const float* at(const ScePspFMatrix4& m, int row) { return &(&m.x)[row].x; }

ScePspFVector3 normalize(ScePspFVector3 v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return v;
  return {v.x / length, v.y / length, v.z / length};
}
ScePspFVector3 cross(const ScePspFVector3& a, const ScePspFVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const ScePspFVector3& a, const ScePspFVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

namespace platform::gum {

ScePspFMatrix4 identity() {
  ScePspFMatrix4 m{};
  m.x.x = m.y.y = m.z.z = m.w.w = 1.0f;
  return m;
}

void multiply(ScePspFMatrix4* out, const ScePspFMatrix4& a, const ScePspFMatrix4& b) {
  ScePspFMatrix4 r;
  for (int i = 0; i < 4; ++i) {
    const float* ai = at(a, i);
    float* ri = at(r, i);
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += ai[k] * at(b, k)[j];
      ri[j] = sum;
    }
  }
  *out = r;
}

void reset() {
  GumState& s = S();
  for (Stack& st : s.stacks) {
    st.top = 0;
    st.entries[0] = identity();
  }
  s.mode = sce::kGuProjection;
  s.dirty = 0;
}

}  // namespace platform::gum

void sceGumMatrixMode(int mode) {
  if (mode >= 0 && mode < 4) S().mode = mode;
}

void sceGumLoadIdentity() {
  current() = platform::gum::identity();
  changed();
}

void sceGumLoadMatrix(const ScePspFMatrix4* m) {
  if (!m) return;
  current() = *m;
  changed();
}

void sceGumStoreMatrix(ScePspFMatrix4* m) {
  if (m) *m = current();
}

void sceGumMultMatrix(const ScePspFMatrix4* m) {
  if (m) apply(*m);
}

void sceGumPushMatrix() {
  Stack& st = S().stacks[S().mode];
  if (st.top >= sce::kGumStackDepth) return;
  // The current matrix keeps its value, so a push sets no dirty bit; a pop may uncover a different
  // matrix and has to set one.
  st.entries[st.top + 1] = st.entries[st.top];
  ++st.top;
}

void sceGumPopMatrix() {
  Stack& st = S().stacks[S().mode];
  if (st.top == 0) return;
  --st.top;
  changed();
}

void sceGumTranslate(const ScePspFVector3* v) {
  if (!v) return;
  ScePspFMatrix4 t = platform::gum::identity();
  t.w = {v->x, v->y, v->z, 1.0f};
  apply(t);
}

void sceGumScale(const ScePspFVector3* v) {
  if (!v) return;
  ScePspFMatrix4 t = platform::gum::identity();
  t.x.x = v->x;
  t.y.y = v->y;
  t.z.z = v->z;
  apply(t);
}

void sceGumRotateX(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  ScePspFMatrix4 t = platform::gum::identity();
  t.y.y = c;
  t.y.z = s;
  t.z.y = -s;
  t.z.z = c;
  apply(t);
}

void sceGumRotateY(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  ScePspFMatrix4 t = platform::gum::identity();
  t.x.x = c;
  t.x.z = -s;
  t.z.x = s;
  t.z.z = c;
  apply(t);
}

void sceGumRotateZ(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  ScePspFMatrix4 t = platform::gum::identity();
  t.x.x = c;
  t.x.y = s;
  t.y.x = -s;
  t.y.y = c;
  apply(t);
}

// Each call puts its rotation in front of the current matrix. The result is Z x Y x X x current,
// so a point is turned about z first and about x last.
void sceGumRotateXYZ(const ScePspFVector3* v) {
  if (!v) return;
  sceGumRotateX(v->x);
  sceGumRotateY(v->y);
  sceGumRotateZ(v->z);
}

void sceGumRotateZYX(const ScePspFVector3* v) {
  if (!v) return;
  sceGumRotateZ(v->z);
  sceGumRotateY(v->y);
  sceGumRotateX(v->x);
}

// A view from eye towards center: x to the right, y up, looking down -z.
void sceGumLookAt(const ScePspFVector3* eye, const ScePspFVector3* center, const ScePspFVector3* up) {
  if (!eye || !center || !up) return;
  ScePspFVector3 forward = normalize({center->x - eye->x, center->y - eye->y, center->z - eye->z});
  ScePspFVector3 side = normalize(cross(forward, *up));
  ScePspFVector3 top = cross(side, forward);
  ScePspFMatrix4 t = platform::gum::identity();
  // The camera axes fill the columns, so multiplying a point yields its dot products with side,
  // top and -forward as view x, y and z. The w row moves the eye to the origin.
  t.x = {side.x, top.x, -forward.x, 0.0f};
  t.y = {side.y, top.y, -forward.y, 0.0f};
  t.z = {side.z, top.z, -forward.z, 0.0f};
  t.w = {-dot(side, *eye), -dot(top, *eye), dot(forward, *eye), 1.0f};
  apply(t);
}

void sceGumPerspective(float fovyDegrees, float aspect, float nearZ, float farZ) {
  float angle = fovyDegrees / 2.0f * (3.14159265358979f / 180.0f);
  float cotangent = std::cos(angle) / std::sin(angle);
  float depth = nearZ - farZ;
  // A zero aspect, equal planes or an angle of 0 degrees, whose cotangent is infinite, leave the
  // current matrix as it was.
  if (aspect == 0.0f || depth == 0.0f || !std::isfinite(cotangent)) return;
  ScePspFMatrix4 t{};
  t.x.x = cotangent / aspect;
  t.y.y = cotangent;
  // After the division by w = -z, the near plane lands on -1 and the far plane on 1. With near 1
  // and far 3, z.z is -2 and w.z is -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
  t.z.z = (farZ + nearZ) / depth;
  t.z.w = -1.0f;
  t.w.z = 2.0f * farZ * nearZ / depth;
  apply(t);
}

void sceGumOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) {
  float dx = right - left, dy = top - bottom, dz = farZ - nearZ;
  if (dx == 0.0f || dy == 0.0f || dz == 0.0f) return;
  ScePspFMatrix4 t = platform::gum::identity();
  // Each axis is scaled and shifted onto -1 to 1. With left 0 and right 480, x.x is 2 / 480 and
  // w.x is -1, so x = 480 lands on 1.
  t.x.x = 2.0f / dx;
  t.y.y = 2.0f / dy;
  t.z.z = -2.0f / dz;
  t.w = {-(right + left) / dx, -(top + bottom) / dy, -(farZ + nearZ) / dz, 1.0f};
  apply(t);
}

void sceGumFastInverse() {
  ScePspFMatrix4& m = current();
  ScePspFMatrix4 r = platform::gum::identity();
  // The rotation part transposed; the translation taken back through it.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) at(r, i)[j] = at(m, j)[i];
  // Needs the transposed rows of r from the loop above and still reads m, so m is overwritten only
  // afterwards. Without rotation, a translation of (1, 2, 3) becomes (-1, -2, -3).
  for (int j = 0; j < 3; ++j) at(r, 3)[j] = -(m.w.x * at(r, 0)[j] + m.w.y * at(r, 1)[j] + m.w.z * at(r, 2)[j]);
  m = r;
  changed();
}

void sceGumUpdateMatrix() {
  GumState& s = S();
  for (int mode = 0; mode < 4; ++mode) {
    if (!(s.dirty >> mode & 1)) continue;
    const Stack& st = s.stacks[mode];
    // The mode number is also the GE matrix type. Only the top of a changed stack goes out, and a
    // display list must be open to receive it.
    sceGuSetMatrix(mode, &st.entries[st.top]);
  }
  s.dirty = 0;
}

void sceGumDrawArray(int prim, int vtype, int count, const void* indices, const void* vertices) {
  sceGumUpdateMatrix();
  sceGuDrawArray(prim, vtype, count, indices, vertices);
}
