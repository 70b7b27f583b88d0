#include "engine/qmx/qmxprim.h"

#include <cstring>

#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"

namespace {

qmxVector gScale = {1, 1, 1, 1}, gOffset = {0, 0, 0, 0};
qmxVector gBasis[3];

struct BillboardState {
  bool textured;
  uint32_t quad;  // cached address of the current quad's vertices
  float divisor;
  uint32_t colour;
} gBillboard;

// Read-only vertex constants.
struct alignas(16) Constants {
  float texturedQuad[4][5];  // u, v, x, y, z
  float plainQuad[4][3];     // x, y, z
};
const Constants kConstants = {
    {{0, 0, -0.5f, -0.5f, 0}, {1, 0, 0.5f, -0.5f, 0}, {0, 1, -0.5f, 0.5f, 0}, {1, 1, 0.5f, 0.5f, 0}},
    {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}};

int16_t coord(float v, float scale, float offset) { return static_cast<int16_t>(v * scale + offset); }

void putPosition(uint8_t*& d, const qmxVector& v) {
  const int16_t xyz[3] = {coord(v.x, gScale.x, gOffset.x), coord(v.y, gScale.y, gOffset.y),
                          coord(v.z, gScale.z, gOffset.z)};
  std::memcpy(d, xyz, 6);
  d += 6;
}
void putTexture(uint8_t*& d, float u, float v) {
  const int16_t uv[2] = {static_cast<int16_t>(u), static_cast<int16_t>(v)};
  std::memcpy(d, uv, 4);
  d += 4;
}

// Colour words, texture switch, then the inline vertices inside a skip and the primitive.
qmxWord* inline2D(qmxWord* p, uint32_t primitive, int count, const qmxVector* pos, const float* uv,
                  uint32_t colour) {
  const uint32_t size = uv ? 10 : 6;
  *p++ = qmxCmd(0x55, colour);
  *p++ = qmxCmd(0x58, colour >> 24);
  *p++ = uv ? 0x1E000001 : 0x1E000000;
  qmxWord* data = p + 2;
  qmxWord* after = qmxWriteSkip(p, size * count);
  uint8_t* d = reinterpret_cast<uint8_t*>(data);
  for (int i = 0; i < count; ++i) {
    if (uv) putTexture(d, uv[2 * i], uv[2 * i + 1]);
    putPosition(d, pos[i]);
  }
  return qmxWritePrimitive(after, primitive, uv ? 0x800102 : 0x800100, count, 0, qmxCached(data));
}

qmxWord* billboardMatrix(qmxWord* p, const qmxBillboard* b) {
  const float k = b->d == 1.0f ? 1.0f : 1.0f / b->d;
  qmxMatrix m;
  for (int r = 0; r < 3; ++r) {
    qmxVector row = gBasis[r];
    if (b->d != 1.0f) qmxVectorScale(&row, &row, k);
    m.m[r][0] = row.x, m.m[r][1] = row.y, m.m[r][2] = row.z, m.m[r][3] = 0;
  }
  if (b->d == 1.0f) m.m[3][0] = b->x, m.m[3][1] = b->y, m.m[3][2] = b->z;
  else m.m[3][0] = b->x / b->d, m.m[3][1] = b->y / b->d, m.m[3][2] = b->z / b->d;
  m.m[3][3] = 1;
  return qmxWriteMatrix(p, 2, &m);
}

}  // namespace

void qmxSet2DScale(float x, float y, float z, float h) { gScale = {x, y, z, h}; }
void qmxSet2DOffset(float x, float y, float z, float h) { gOffset = {x, y, z, h}; }

qmxWord* qmxDrawPoint2D(qmxWord* p, const qmxVector* position, uint32_t colour) {
  return inline2D(p, 0, 1, position, nullptr, colour);
}
qmxWord* qmxDrawLine2D(qmxWord* p, const qmxVector positions[2], uint32_t colour) {
  return inline2D(p, 1, 2, positions, nullptr, colour);
}
qmxWord* qmxDrawTriangle2D(qmxWord* p, const qmxVector positions[3], uint32_t colour) {
  return inline2D(p, 3, 3, positions, nullptr, colour);
}
qmxWord* qmxDrawTexturedTriangle2D(qmxWord* p, const qmxVector positions[3], const float uv[6], uint32_t colour) {
  return inline2D(p, 3, 3, positions, uv, colour);
}
qmxWord* qmxDrawSprite2D(qmxWord* p, const qmxVector positions[2], uint32_t colour) {
  return inline2D(p, 6, 2, positions, nullptr, colour);
}
qmxWord* qmxDrawTexturedSprite2D(qmxWord* p, const qmxVector positions[2], const float uv[4], uint32_t colour) {
  return inline2D(p, 6, 2, positions, uv, colour);
}

qmxWord* qmxBillboardBegin(qmxWord* p, const qmxRenderList* l, bool textured) {
  p = qmxEmitViewState(p, l);
  if (l->fog) p = qmxEmitFog(p, l);
  gBillboard.textured = textured;
  if (textured) gBillboard.quad = 0;
  *p++ = 0x17000000;
  *p++ = 0x1E000000 | (textured ? 1 : 0);
  if (textured) {
    *p++ = 0x483F8000, *p++ = 0x493F8000, *p++ = 0x4A000000, *p++ = 0x4B000000, *p++ = 0xC0000000;
  } else {
    *p++ = qmxBase(qmxCached(kConstants.plainQuad));
  }
  *p++ = textured ? 0x12000183 : 0x12000180;
  *p++ = 0x1D000000;
  gBillboard.divisor = 0;
  gBillboard.colour = 0;
  return p;
}

void qmxBillboardBasisScaled(const qmxRenderList* l, float xScale, float yScale) {
  const qmxMatrix& cam = l->view->camera;
  for (int r = 0; r < 3; ++r) gBasis[r] = {cam.m[r][0], cam.m[r][1], cam.m[r][2], 0};
  qmxVectorScale(&gBasis[0], &gBasis[0], xScale);
  qmxVectorScale(&gBasis[1], &gBasis[1], yScale);
  gBillboard.divisor = 0;
}
void qmxBillboardBasis(const qmxRenderList* l) { qmxBillboardBasisScaled(l, 1.0f, 1.0f); }

qmxWord* qmxBillboardTexRect(qmxWord* p, const float r[4]) {
  if (r[0] == 0 && r[1] == 0 && r[2] == 1 && r[3] == 1) {
    gBillboard.quad = qmxCached(kConstants.texturedQuad);
  } else {
    qmxWord* data = p + 2;
    p = qmxWriteSkip(p, 4 * 20);
    const float quad[4][5] = {{r[0], r[1], -0.5f, -0.5f, 0}, {r[2], r[1], 0.5f, -0.5f, 0},
                              {r[0], r[3], -0.5f, 0.5f, 0}, {r[2], r[3], 0.5f, 0.5f, 0}};
    std::memcpy(data, quad, sizeof quad);
    gBillboard.quad = qmxCached(data);
  }
  *p++ = qmxBase(gBillboard.quad);
  return p;
}

qmxWord* qmxBillboardDraw(qmxWord* p, const qmxBillboard* b, const qmxVector* colour) {
  if (b->d == gBillboard.divisor) {
    *p++ = 0x3A000009;
    *p++ = qmxCmdF(0x3B, b->x / b->d);
    *p++ = qmxCmdF(0x3B, b->y / b->d);
    *p++ = qmxCmdF(0x3B, b->z / b->d);
  } else {
    p = billboardMatrix(p, b);
    gBillboard.divisor = b->d;
  }
  const uint32_t packed = colour ? qmxColourPack(colour) : 0xFFFFFFFF;
  if (packed != gBillboard.colour) {
    *p++ = qmxCmd(0x55, packed);
    *p++ = qmxCmd(0x58, packed >> 24);
    gBillboard.colour = packed;
  }
  *p++ = qmxCmd(0x01, gBillboard.textured ? gBillboard.quad : qmxCached(kConstants.plainQuad));
  *p++ = 0x04040004;
  return p;
}

qmxWord* qmxBillboardEnd(qmxWord* p) { return p; }
