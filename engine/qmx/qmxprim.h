// Immediate primitives written inline into the display list: screen-space (through-mode)
// points, lines, triangles and sprites, and camera-facing billboard quads.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"

struct qmxBillboard {
  float x, y, z, d;  // position and divisor
};

void qmxSet2DScale(float x, float y, float z, float h);
void qmxSet2DOffset(float x, float y, float z, float h);

// 2D primitives: positions (x, y, z) are scaled and offset, then truncated to 16 bits.
qmxWord* qmxDrawPoint2D(qmxWord* p, const qmxVector* position, uint32_t colour);
qmxWord* qmxDrawLine2D(qmxWord* p, const qmxVector positions[2], uint32_t colour);
qmxWord* qmxDrawTriangle2D(qmxWord* p, const qmxVector positions[3], uint32_t colour);
qmxWord* qmxDrawTexturedTriangle2D(qmxWord* p, const qmxVector positions[3], const float uv[6], uint32_t colour);
qmxWord* qmxDrawSprite2D(qmxWord* p, const qmxVector positions[2], uint32_t colour);
qmxWord* qmxDrawTexturedSprite2D(qmxWord* p, const qmxVector positions[2], const float uv[4], uint32_t colour);

// Billboards: begin (view, fog, state words), basis from the view's camera matrix, an optional
// texture rectangle, then one quad per billboard.
qmxWord* qmxBillboardBegin(qmxWord* p, const qmxRenderList* l, bool textured);
void qmxBillboardBasis(const qmxRenderList* l);
void qmxBillboardBasisScaled(const qmxRenderList* l, float xScale, float yScale);
qmxWord* qmxBillboardTexRect(qmxWord* p, const float rect[4]);
qmxWord* qmxBillboardDraw(qmxWord* p, const qmxBillboard* b, const qmxVector* colour);
qmxWord* qmxBillboardEnd(qmxWord* p);
