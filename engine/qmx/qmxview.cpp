/*
 * Builds a per-view record in context memory from camera parameters and a view matrix, then
 * classifies boxes and spheres against it. Set-up derives the visible frustum, a wider volume
 * reaching fixed guard limits on the screen, and a blend of the two, each as projection, viewport
 * and combined clip matrix. The tests read that record: the frustum decides what is culled, then
 * the guard volume decides whether the rest fits whole. Skinned boxes are merged into one box and
 * take the same path. Set-up returns null when the record cannot be allocated, and the tests
 * expect a non-null one.
 */
#include "engine/qmx/qmxview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Screen limits of the guard volume, shared by x and y; the high one is 1/16 below 4032.
constexpr float kGuardLow = 64.0f, kGuardHigh = 4031.9375f;

float lerp(float a, float b, float g) { return a + (b - a) * g; }

// Frustum value at screen coordinate s, with screen a..b mapped onto lo..hi.
float atScreen(float s, float a, float b, float lo, float hi) { return ((s - a) * hi + (b - s) * lo) / (b - a); }

// Maps the extents to -ex..ex and -ey..ey, near to -1 and far to 1. The view looks along +z,
// because h receives the view z. With n = 1 and f = 3, depth is 2z - 3: z = 1 gives -1 over h = 1,
// z = 3 gives 3 over h = 3.
qmxMatrix perspective(float n, float f, float l, float r, float b, float t, float ex, float ey) {
  qmxMatrix m{};
  m.m[0][0] = n * (-2 * ex) / (l - r);
  m.m[2][0] = (l * ex - r * (-ex)) / (l - r);
  m.m[1][1] = n * (-2 * ey) / (b - t);
  m.m[2][1] = (b * ey - t * (-ey)) / (b - t);
  m.m[2][2] = ((-1) * n - 1 * f) / (n - f);
  m.m[3][2] = n * f * (1 - (-1)) / (n - f);
  m.m[2][3] = 1;
  return m;
}

// Undoes the ex, ey scale: -ex lands on s0x and ex on s1x. It must get the same ex and ey as the
// projection it is paired with, or the picture changes size.
qmxMatrix viewport(float s0x, float s0y, float s1x, float s1y, float d0, float d1, float ex, float ey) {
  // Both depth ends move inwards by 1/4096 of the range: 65535..0 becomes about 65519..16.
  const float n0 = d0 - (d0 - d1) / 4096, n1 = d1 + (d0 - d1) / 4096;
  qmxMatrix m{};
  m.m[0][0] = (s0x - s1x) / (-2 * ex);
  m.m[3][0] = ((-ex) * s1x - ex * s0x) / (-2 * ex);
  m.m[1][1] = (s0y - s1y) / (-2 * ey);
  m.m[3][1] = ((-ey) * s1y - ey * s0y) / (-2 * ey);
  m.m[2][2] = (n0 - n1) / (-2);
  m.m[3][2] = ((-1) * n1 - 1 * n0) / (-2);
  m.m[3][3] = 1;
  return m;
}

// a then b.
qmxMatrix then(const qmxMatrix& a, const qmxMatrix& b) {
  qmxMatrix r;
  qmxMatrixMultiply(&r, &b, &a);
  return r;
}

// The affine map of the box [l, r] x [b, t] x [n, f] onto the target cube.
qmxMatrix orthographic(float n, float f, float l, float r, float b, float t, float ex, float ey) {
  qmxMatrix m{};
  m.m[0][0] = 2 * ex / (r - l);
  m.m[3][0] = -ex * (r + l) / (r - l);
  m.m[1][1] = 2 * ey / (t - b);
  m.m[3][1] = -ey * (t + b) / (t - b);
  m.m[2][2] = 2 / (f - n);
  m.m[3][2] = -(f + n) / (f - n);
  m.m[3][3] = 1;
  return m;
}

using Projection = qmxMatrix (*)(float n, float f, float l, float r, float b, float t, float ex, float ey);

// Keeps later divisions by hi - lo away from zero. A range that is too narrow or reversed is
// replaced by one of width `least` about its midpoint: 10..10 with 0.5 becomes 9.75..10.25.
void widen(float& lo, float& hi, float least) {
  if (hi >= lo + least) return;
  const float m = (lo + hi) / 2;
  lo = m - least / 2, hi = m + least / 2;
}

// The four planes through the eye and consecutive corners of the extents at the near plane, as
// the columns of a matrix (inside positive), prefixed with the view.
qmxMatrix sidePlanes(const qmxMatrix& view, float n, float l, float r, float b, float t) {
  // The corner order makes the cross products point inwards; reversing it would flip every sign
  // the sphere test relies on. The transformed x, y, z, h are the bottom, right, top and left
  // planes.
  const qmxVector corners[4] = {{l, b, n, 0}, {r, b, n, 0}, {r, t, n, 0}, {l, t, n, 0}};
  qmxMatrix planes{};
  for (int i = 0; i < 4; ++i) {
    qmxVector normal;
    qmxVectorCross(&normal, &corners[i], &corners[(i + 1) % 4]);
    // Unit normals make the results distances, comparable with a radius as long as the view does
    // not scale.
    qmxVectorNormalize(&normal, &normal);
    planes.m[0][i] = normal.x, planes.m[1][i] = normal.y, planes.m[2][i] = normal.z;
  }
  return then(view, planes);
}

qmxViewRecord* buildView(qmxContext* c, const qmxCameraParams* in, const qmxMatrix* view, bool perspectiveView) {
  qmxViewRecord* v = qmxContextNew<qmxViewRecord>(c);
  if (!v) return nullptr;
  const Projection project = perspectiveView ? perspective : orthographic;
  qmxCameraParams p = *in;
  v->view = *view;
  widen(p.x0, p.x1, 0.5f);
  widen(p.y0, p.y1, 0.5f);
  // Orthographic extents are divided by as given, so they must not be empty.
  if (perspectiveView) {
    widen(p.left, p.right, p.nearPlane * 0.0001f);
    widen(p.bottom, p.top, p.nearPlane * 0.0001f);
  }
  const float sx0 = p.x0 + p.offsetX, sx1 = p.x1 + p.offsetX, sy0 = p.y0 + p.offsetY, sy1 = p.y1 + p.offsetY;
  // Extends the extents linearly to the guard limits: with screen 1808..2287 showing -1..1, screen
  // 64 lies at -3967 / 479, about -8.28.
  const float gx0 = atScreen(kGuardLow, sx0, sx1, p.left, p.right), gx1 = atScreen(kGuardHigh, sx0, sx1, p.left, p.right);
  const float gy0 = atScreen(kGuardLow, sy0, sy1, p.bottom, p.top), gy1 = atScreen(kGuardHigh, sy0, sy1, p.bottom, p.top);
  // Shrinking the image below the unit cube leaves one pixel of room on each side before the
  // frustum's clip limit: a span of 479 gives 479 / 481.
  const float ex = (p.x1 - p.x0) / ((p.x1 - p.x0) + 2.0f), ey = (p.y1 - p.y0) / ((p.y1 - p.y0) + 2.0f);
  const float n = p.nearPlane, f = p.farPlane;

  v->guardProjection = project(n, f, gx0, gx1, gy0, gy1, ex, ey);
  v->guardViewport = viewport(kGuardLow, kGuardLow, kGuardHigh, kGuardHigh, p.depthNear, p.depthFar, ex, ey);
  v->guardClip = then(*view, v->guardProjection);
  v->frustumProjection = project(n, f, p.left, p.right, p.bottom, p.top, ex, ey);
  v->frustumViewport = viewport(sx0, sy0, sx1, sy1, p.depthNear, p.depthFar, ex, ey);
  v->frustumClip = then(*view, v->frustumProjection);
  // 0 gives the frustum, 1 the guard volume; extents and screen limits must be blended by the same
  // amount to stay matched.
  const float g = c->guardBlend;
  v->blendProjection = project(n, f, lerp(p.left, gx0, g), lerp(p.right, gx1, g), lerp(p.bottom, gy0, g),
                               lerp(p.top, gy1, g), ex, ey);
  v->blendViewport = viewport(lerp(sx0, kGuardLow, g), lerp(sy0, kGuardLow, g), lerp(sx1, kGuardHigh, g),
                              lerp(sy1, kGuardHigh, g), p.depthNear, p.depthFar, ex, ey);
  v->blendClip = then(*view, v->blendProjection);
  v->blendScreen = then(v->blendClip, v->blendViewport);
  if (perspectiveView) {
    v->frustumPlanes = sidePlanes(*view, n, p.left, p.right, p.bottom, p.top);
    v->guardPlanes = sidePlanes(*view, n, gx0, gx1, gy0, gy1);
  }
  // For a view depth z this yields x = z - n, y = f - z and a z that runs from 0 at the near plane
  // to 1 at the far plane.
  qmxMatrix depth{};
  depth.m[2][0] = 1, depth.m[2][1] = -1, depth.m[2][2] = 1 / (f - n);
  depth.m[3][0] = -n, depth.m[3][1] = f, depth.m[3][2] = -n / (f - n), depth.m[3][3] = 1;
  v->depth = then(*view, depth);

  // The flip is its own inverse, so geView followed by geProjection equals frustumClip.
  qmxMatrix flip;
  qmxMatrixIdentity(&flip);
  flip.m[1][1] = flip.m[2][2] = -1;
  v->geView = then(*view, flip);
  v->geProjection = then(flip, v->frustumProjection);
  v->scissorX = uint16_t(p.x0);
  v->scissorY = uint16_t(p.y0);
  // The viewport's ends are inclusive: 0..479 is 480 pixels wide. The screen offset is left out
  // here.
  v->scissorWidth = uint16_t(p.x1 - p.x0 + 1);
  v->scissorHeight = uint16_t(p.y1 - p.y0 + 1);
  v->depthNear = p.depthNear;
  v->depthFar = p.depthFar;
  qmxMatrixInverse(&v->camera, view);
  // The camera's third row is the world direction in which view depth grows; the stored vector is
  // its negation.
  const qmxVector third = {v->camera.m[2][0], v->camera.m[2][1], v->camera.m[2][2], 0};
  qmxVectorNormalize(&v->forward, &third);
  qmxVectorNeg(&v->forward, &v->forward);
  return v;
}

}  // namespace

const qmxViewRecord* qmxSetupView(qmxContext* c, const qmxCameraParams* params, const qmxMatrix* view) {
  return buildView(c, params, view, true);
}
const qmxViewRecord* qmxSetupViewOrtho(qmxContext* c, const qmxCameraParams* params, const qmxMatrix* view) {
  return buildView(c, params, view, false);
}

// `box` carries the cube -1..1 onto the box to be tested.
int qmxBoxTest(const qmxViewRecord* v, const qmxMatrix* box) {
  const qmxMatrix cull = then(*box, v->frustumClip);
  uint32_t all = 63;
  for (int i = 0; i < 8 && all; ++i) {
    const qmxVector corner = {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1};
    qmxVector q;
    qmxVectorTransform(&q, &cull, &corner);
    const uint32_t code = (q.h < q.x) | (q.x < -q.h) << 1 | (q.h < q.y) << 2 | (q.y < -q.h) << 3 |
                          (q.h < q.z) << 4 | (q.z < -q.h) << 5;
    // A bit survives only if all eight corners lie beyond that same plane, so a box outside the
    // frustum near an edge may still be kept.
    all &= code;
  }
  if (all) return 0;
  const qmxMatrix guard = then(*box, v->guardClip);
  for (int i = 0; i < 8; ++i) {
    const qmxVector corner = {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1};
    qmxVector q;
    qmxVectorTransform(&q, &guard, &corner);
    const float s = std::fabs(q.h);
    // Corners behind the eye have negative h, yet the z comparison catches them: with n = 1, f =
    // 101 and view z = -10, |z| is 12.22 against |h| = 10.
    if (s < std::fabs(q.x) || s < std::fabs(q.y) || s < std::fabs(q.z)) return 2;
  }
  return 1;
}

// Bounds the posed bone boxes with one axis-aligned box in the space `world` maps from, which may
// be looser than the boxes themselves. `remap` gives the palette entry of each box.
int qmxSkinBoxTest(const qmxViewRecord* v, const uint16_t* remap, const uint8_t* skin, const qmxMatrix* world,
                   const qmxMatrix* palette) {
  uint32_t boxes;
  uint16_t bones;
  std::memcpy(&boxes, skin + 4, 4);
  std::memcpy(&bones, skin + 14, 2);
  const qmxMatrix* box = reinterpret_cast<const qmxMatrix*>(static_cast<uintptr_t>(boxes));
  qmxVector lo = {1e30f, 1e30f, 1e30f, 0}, hi = {-1e30f, -1e30f, -1e30f, 0};
  for (int b = 0; b < bones; ++b) {
    const qmxMatrix m = then(box[b], palette[remap[b]]);
    for (int i = 0; i < 8; ++i) {
      const qmxVector corner = {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1};
      qmxVector q;
      qmxVectorTransform(&q, &m, &corner);
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z), 0};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z), 0};
    }
  }
  // Without bones the bounds are still inverted at 1e30 and must not be used.
  if (bones == 0) return 0;
  qmxMatrix m = *world;
  // Scaling the axes by half sizes and moving the origin to the centre gives the cube form the box
  // test expects: 2..6 becomes half 2, centre 4.
  const float half[3] = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < 4; ++j) m.m[r][j] = world->m[r][j] * half[r];
  const qmxVector centre = {(hi.x + lo.x) / 2, (hi.y + lo.y) / 2, (hi.z + lo.z) / 2, 1};
  qmxVector wc;
  qmxVectorTransform(&wc, world, &centre);
  m.m[3][0] = wc.x, m.m[3][1] = wc.y, m.m[3][2] = wc.z, m.m[3][3] = wc.h;
  return qmxBoxTest(v, &m);
}

float qmxViewDepth(const qmxViewRecord* v, const qmxVector* point) {
  qmxVector q;
  qmxVectorTransform(&q, &v->depth, point);
  return q.z;
}


int qmxSphereTest(const qmxViewRecord* v, const qmxVector* centre, float* depth, float radius) {
  const qmxVector c = {centre->x, centre->y, centre->z, 1};
  qmxVector side, d, guard;
  qmxVectorTransform(&side, &v->frustumPlanes, &c);
  if (side.x < -radius || side.y < -radius || side.z < -radius || side.h < -radius) return 0;
  qmxVectorTransform(&d, &v->depth, &c);
  if (d.x < -radius || d.y < -radius) return 0;
  // Written only once the sphere is known not to be outside; it can fall below 0 or above 1 when
  // the centre lies beyond the near or far plane.
  if (depth) *depth = d.z;
  qmxVectorTransform(&guard, &v->guardPlanes, &c);
  // Every distance must exceed the radius, so a sphere just touching a plane counts as straddling.
  const bool inside = d.x > radius && d.y > radius && guard.x > radius && guard.y > radius && guard.z > radius &&
                      guard.h > radius;
  return inside ? 1 : 2;
}
