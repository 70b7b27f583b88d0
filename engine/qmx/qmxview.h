// View set-up from camera parameters, box tests against the view frustum and the guard band, the
// view depth used as a sort key, and the software triangle clipper.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"

struct qmxCameraParams {
  float nearPlane, farPlane;
  float left, right, bottom, top;  // extents at the near plane
  float depthNear, depthFar;       // Dn (GE maximum depth), Df (minimum)
  float x0, x1, y0, y1;            // viewport in screen pixels
  float offsetX, offsetY;          // screen offset
};

struct qmxViewRecord {
  qmxMatrix blendScreen, blendClip, blendViewport;
  qmxMatrix view;
  qmxMatrix blendProjection;
  qmxMatrix unused;
  qmxMatrix guardProjection, guardClip, guardViewport;
  qmxMatrix frustumProjection, frustumClip, frustumViewport;
  qmxMatrix frustumPlanes, guardPlanes;
  qmxMatrix depth;
  qmxMatrix camera;
  qmxVector forward;
  qmxMatrix geView, geProjection;
  uint16_t scissorX, scissorY, scissorWidth, scissorHeight;
  float depthNear, depthFar;
};
// The record takes 74 units of frame memory.
static_assert(sizeof(qmxViewRecord) == 74 * 16);

const qmxViewRecord* qmxSetupView(qmxContext* c, const qmxCameraParams* params, const qmxMatrix* view);
// The orthographic form: each volume is the box of its extents between the near and far planes.
// It has no side planes, so the sphere test does not apply to it.
const qmxViewRecord* qmxSetupViewOrtho(qmxContext* c, const qmxCameraParams* params, const qmxMatrix* view);
inline const qmxMatrix* qmxViewGetView(const qmxViewRecord* v) { return &v->view; }
inline const qmxMatrix* qmxViewGetProjection(const qmxViewRecord* v) { return &v->frustumProjection; }
inline const qmxMatrix* qmxViewGetViewport(const qmxViewRecord* v) { return &v->frustumViewport; }
inline const qmxMatrix* qmxViewGetCamera(const qmxViewRecord* v) { return &v->camera; }
// 0 culled, 1 inside the guard band, 2 straddling it.
int qmxBoxTest(const qmxViewRecord* v, const qmxMatrix* box);
int qmxSkinBoxTest(const qmxViewRecord* v, const uint16_t* remap, const uint8_t* skin, const qmxMatrix* world,
                   const qmxMatrix* palette);
float qmxViewDepth(const qmxViewRecord* v, const qmxVector* point);
// A sphere against the side planes and the near and far planes: 0 outside, 1 inside the guard
// band, 2 straddling; the view depth of the centre is stored when `depth` is given and the sphere
// is not outside.
int qmxSphereTest(const qmxViewRecord* v, const qmxVector* centre, float* depth, float radius);
// Clip-or-emit: for unweighted, unmorphed vertices outside through mode, primitive types above 6
// write nothing and float-positioned triangle lists and strips go through the software clipper;
// everything else is written plainly.
qmxWord* qmxDrawPrimitive(qmxWord* p, const qmxMatrix* clip, uint32_t primitive, uint32_t vertexType,
                          uint32_t count, uint32_t indexAddress, uint32_t vertexAddress);
// The software clipper for triangle lists (3) and strips (4) against the clip matrix's volume.
qmxWord* qmxClipTriangles(qmxWord* p, const qmxMatrix* clip, uint32_t primitive, uint32_t vertexType,
                          uint32_t count, uint32_t indexAddress, uint32_t vertexAddress);

// True for the vertex types the clipper takes: float positions, no weights, no morphing, not
// through mode. Others are always written plainly (clipping would misread them).
bool qmxClipsVertexType(uint32_t vertexType);

struct qmxVertexLayoutInfo {
  uint32_t size;        // bytes of one input vertex
  uint32_t outputType;  // vertex type of clipped data
  uint32_t alignment;
};
qmxVertexLayoutInfo qmxVertexLayout(uint32_t vertexType);
