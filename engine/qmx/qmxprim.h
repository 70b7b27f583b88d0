// Immediate primitives written inline into the display list: screen-space (through-mode)
// points, lines, triangles and sprites, camera-facing billboard quads, 3D triangle and line strips
// from caller arrays, and debug shapes (axis circles, boxes, a sphere). Every function takes the
// write pointer inside an open draw item and returns the pointer behind its words; inline vertex
// data sits behind a jump over it.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"

struct qmxBillboard {
  float x, y, z, d;  // position and divisor
};

void qmxSet2DScale(float x, float y, float z, float h);
void qmxSet2DOffset(float x, float y, float z, float h);

// The package's start-up state: 2D scale 1, offset 0, billboard basis zero.
void qmxPrimReset();

// 2D primitives: positions (x, y, z) are scaled and offset, then truncated to 16 bits; texture
// coordinates are texels truncated to 16 bits. The one-colour forms write it as the material
// colour; the coloured forms take a packed colour per vertex.
qmxWord* qmxDrawPoint2D(qmxWord* p, const qmxVector* position, uint32_t colour);
qmxWord* qmxDrawTexturedPoint2D(qmxWord* p, const qmxVector* position, const float uv[2], uint32_t colour);
qmxWord* qmxDrawLine2D(qmxWord* p, const qmxVector positions[2], uint32_t colour);
qmxWord* qmxDrawTexturedLine2D(qmxWord* p, const qmxVector positions[2], const float uv[4], uint32_t colour);
qmxWord* qmxDrawColouredLine2D(qmxWord* p, const qmxVector positions[2], const uint32_t colours[2]);
qmxWord* qmxDrawColouredTexturedLine2D(qmxWord* p, const qmxVector positions[2], const float uv[4],
                                       const uint32_t colours[2]);
qmxWord* qmxDrawTriangle2D(qmxWord* p, const qmxVector positions[3], uint32_t colour);
qmxWord* qmxDrawTexturedTriangle2D(qmxWord* p, const qmxVector positions[3], const float uv[6], uint32_t colour);
qmxWord* qmxDrawColouredTriangle2D(qmxWord* p, const qmxVector positions[3], const uint32_t colours[3]);
qmxWord* qmxDrawColouredTexturedTriangle2D(qmxWord* p, const qmxVector positions[3], const float uv[6],
                                           const uint32_t colours[3]);
qmxWord* qmxDrawSprite2D(qmxWord* p, const qmxVector positions[2], uint32_t colour);
qmxWord* qmxDrawTexturedSprite2D(qmxWord* p, const qmxVector positions[2], const float uv[4], uint32_t colour);
// A depth-only clear of the whole screen (clear mode around a full-screen sprite).
qmxWord* qmxEmitDepthClear(qmxWord* p);

// Billboards: begin (view, fog, state words), basis from the view's camera matrix, an optional
// texture rectangle, then one quad per billboard.
qmxWord* qmxBillboardBegin(qmxWord* p, const qmxRenderList* l, bool textured);
void qmxBillboardBasis(const qmxRenderList* l);
void qmxBillboardBasisScaled(const qmxRenderList* l, float xScale, float yScale);
qmxWord* qmxBillboardTexRect(qmxWord* p, const float rect[4]);
qmxWord* qmxBillboardDraw(qmxWord* p, const qmxBillboard* b, const qmxVector* colour);
qmxWord* qmxBillboardEnd(qmxWord* p);

// 3D strips from caller arrays (all optional but the positions; uv holds two floats a vertex).
// With break bytes (one a vertex) the vertices are cut into several strips: a strip of at least
// three vertices (two for lines) ends before a vertex whose byte is non-zero, which drops the
// triangle (segment) ending there. With the clip flag, triangle strips go through the software
// clipper with the clip matrix.
qmxWord* qmxDrawStrip3D(qmxWord* p, int count, const qmxVector* positions, const qmxVector* normals,
                        const qmxVector* colours, const float* uv, const uint8_t* breaks, bool clip,
                        const qmxMatrix* clipMatrix);
// Strips environment-mapped from their normals.
qmxWord* qmxDrawMappedStrip3D(qmxWord* p, int count, const qmxVector* positions, const qmxVector* colours,
                              const qmxVector* normals, const uint8_t* breaks, bool clip, const qmxMatrix* clipMatrix);
qmxWord* qmxDrawLineStrip3D(qmxWord* p, int count, const qmxVector* positions, const qmxVector* normals,
                            const qmxVector* colours, const float* uv, const uint8_t* breaks);
// Material colours and world matrix (null: the identity), then the strip, unclipped. The white
// forms write white material colours only when no per-vertex colours are given.
qmxWord* qmxDrawMappedStripWhite(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                                 const qmxVector* colours, const qmxVector* normals, const uint8_t* breaks);
qmxWord* qmxDrawMappedStripColour(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                                  const qmxVector* colours, const qmxVector* normals, const uint8_t* breaks,
                                  uint32_t colour);
qmxWord* qmxDrawLineStripWhite(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                               const qmxVector* colours, const uint8_t* breaks);
qmxWord* qmxDrawLineStripColour(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                                const qmxVector* colours, const uint8_t* breaks, uint32_t colour);

// Debug shapes. Colours are packed 0xAABBGGRR.
// Circles in the XZ, XY and YZ planes, each a line strip from the centre round the circle.
qmxWord* qmxDrawAxisCircles(qmxWord* p, const qmxMatrix* world, const qmxVector* centre, float radius);
qmxWord* qmxDrawBox(qmxWord* p, const qmxMatrix* world, const qmxVector* centre, const qmxVector* half,
                    uint32_t colour);
// The unit cube's outline placed by the box matrix, then by `second` when given.
qmxWord* qmxDrawBoxMatrix(qmxWord* p, const qmxMatrix* box, const qmxMatrix* second, uint32_t colour);
// A Bezier sphere of 4 by 7 control points.
qmxWord* qmxDrawSphere(qmxWord* p, const qmxVector* centre, uint32_t colour, float radius);
