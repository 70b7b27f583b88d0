#include "engine/qmx/qmxview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kGuardLow = 64.0f, kGuardHigh = 4031.9375f;

float lerp(float a, float b, float g) { return a + (b - a) * g; }

// Frustum value at screen coordinate s, with screen a..b mapped onto lo..hi.
float atScreen(float s, float a, float b, float lo, float hi) { return ((s - a) * hi + (b - s) * lo) / (b - a); }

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

qmxMatrix viewport(float s0x, float s0y, float s1x, float s1y, float d0, float d1, float ex, float ey) {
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

}  // namespace

const qmxViewRecord* qmxSetupView(qmxContext* c, const qmxCameraParams* in, const qmxMatrix* view) {
  qmxViewRecord* v = qmxContextNew<qmxViewRecord>(c);
  if (!v) return nullptr;
  qmxCameraParams p = *in;
  v->view = *view;
  if (p.x1 < p.x0 + 0.5f) {
    const float m = (p.x0 + p.x1) / 2;
    p.x0 = m - 0.25f, p.x1 = m + 0.25f;
  }
  if (p.y1 < p.y0 + 0.5f) {
    const float m = (p.y0 + p.y1) / 2;
    p.y0 = m - 0.25f, p.y1 = m + 0.25f;
  }
  const float w = p.nearPlane * 0.0001f;
  if (p.right < p.left + w) {
    const float m = (p.left + p.right) / 2;
    p.left = m - w / 2, p.right = m + w / 2;
  }
  if (p.top < p.bottom + w) {
    const float m = (p.bottom + p.top) / 2;
    p.bottom = m - w / 2, p.top = m + w / 2;
  }
  const float sx0 = p.x0 + p.offsetX, sx1 = p.x1 + p.offsetX, sy0 = p.y0 + p.offsetY, sy1 = p.y1 + p.offsetY;
  const float gx0 = atScreen(kGuardLow, sx0, sx1, p.left, p.right), gx1 = atScreen(kGuardHigh, sx0, sx1, p.left, p.right);
  const float gy0 = atScreen(kGuardLow, sy0, sy1, p.bottom, p.top), gy1 = atScreen(kGuardHigh, sy0, sy1, p.bottom, p.top);
  const float ex = (p.x1 - p.x0) / ((p.x1 - p.x0) + 2.0f), ey = (p.y1 - p.y0) / ((p.y1 - p.y0) + 2.0f);
  const float n = p.nearPlane, f = p.farPlane;

  v->guardProjection = perspective(n, f, gx0, gx1, gy0, gy1, ex, ey);
  v->guardViewport = viewport(kGuardLow, kGuardLow, kGuardHigh, kGuardHigh, p.depthNear, p.depthFar, ex, ey);
  v->guardClip = then(*view, v->guardProjection);
  v->frustumProjection = perspective(n, f, p.left, p.right, p.bottom, p.top, ex, ey);
  v->frustumViewport = viewport(sx0, sy0, sx1, sy1, p.depthNear, p.depthFar, ex, ey);
  v->frustumClip = then(*view, v->frustumProjection);
  const float g = c->guardBlend;
  v->blendProjection = perspective(n, f, lerp(p.left, gx0, g), lerp(p.right, gx1, g), lerp(p.bottom, gy0, g),
                                   lerp(p.top, gy1, g), ex, ey);
  v->blendViewport = viewport(lerp(sx0, kGuardLow, g), lerp(sy0, kGuardLow, g), lerp(sx1, kGuardHigh, g),
                              lerp(sy1, kGuardHigh, g), p.depthNear, p.depthFar, ex, ey);
  v->blendClip = then(*view, v->blendProjection);
  v->blendScreen = then(v->blendClip, v->blendViewport);

  qmxMatrix depth{};
  depth.m[2][0] = 1, depth.m[2][1] = -1, depth.m[2][2] = 1 / (f - n);
  depth.m[3][0] = -n, depth.m[3][1] = f, depth.m[3][2] = -n / (f - n), depth.m[3][3] = 1;
  v->depth = then(*view, depth);

  qmxMatrix flip;
  qmxMatrixIdentity(&flip);
  flip.m[1][1] = flip.m[2][2] = -1;
  v->geView = then(*view, flip);
  v->geProjection = then(flip, v->frustumProjection);
  v->scissorX = uint16_t(p.x0);
  v->scissorY = uint16_t(p.y0);
  v->scissorWidth = uint16_t(p.x1 - p.x0 + 1);
  v->scissorHeight = uint16_t(p.y1 - p.y0 + 1);
  v->depthNear = p.depthNear;
  v->depthFar = p.depthFar;
  qmxMatrixInverse(&v->camera, view);
  const qmxVector third = {v->camera.m[2][0], v->camera.m[2][1], v->camera.m[2][2], 0};
  qmxVectorNormalize(&v->forward, &third);
  qmxVectorNeg(&v->forward, &v->forward);
  return v;
}

int qmxBoxTest(const qmxViewRecord* v, const qmxMatrix* box) {
  const qmxMatrix cull = then(*box, v->frustumClip);
  uint32_t all = 63;
  for (int i = 0; i < 8 && all; ++i) {
    const qmxVector corner = {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1};
    qmxVector q;
    qmxVectorTransform(&q, &cull, &corner);
    const uint32_t code = (q.h < q.x) | (q.x < -q.h) << 1 | (q.h < q.y) << 2 | (q.y < -q.h) << 3 |
                          (q.h < q.z) << 4 | (q.z < -q.h) << 5;
    all &= code;
  }
  if (all) return 0;
  const qmxMatrix guard = then(*box, v->guardClip);
  for (int i = 0; i < 8; ++i) {
    const qmxVector corner = {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1};
    qmxVector q;
    qmxVectorTransform(&q, &guard, &corner);
    const float s = std::fabs(q.h);
    if (s < std::fabs(q.x) || s < std::fabs(q.y) || s < std::fabs(q.z)) return 2;
  }
  return 1;
}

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
  if (bones == 0) return 0;
  qmxMatrix m = *world;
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

