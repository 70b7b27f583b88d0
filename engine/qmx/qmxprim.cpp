/*
 * Turns primitives into display-list words, with the caller's vertices copied into the list
 * itself. The 2D functions differ only in what they pass to inline2D; the strips copy their arrays
 * through stripData and let forEachStrip cut them into primitives, and boxes and circles are built
 * as line strips. Billboards work as a small state machine: begin, basis, a texture rectangle for
 * textured batches, then draws that skip matrix and colour words already in force. Scale, offset,
 * basis and billboard state are file-wide, so they carry over from one list to the next until set
 * again.
 */
#include "engine/qmx/qmxprim.h"

#include <cmath>
#include <cstring>

#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"

namespace {

// Applied by inline2D to x, y and z of a 2D position, the corners of the depth clear included;
// texture coordinates do not pass through them.
qmxVector gScale = {1, 1, 1, 1}, gOffset = {0, 0, 0, 0};
// Rows that turn a billboard quad towards the camera, before the division by its divisor. After
// qmxPrimReset they are zero, which would shrink a quad to a point, so a basis must be set before
// drawing.
qmxVector gBasis[3];

struct BillboardState {
  bool textured;
  // qmxBillboardBegin clears this for a textured batch and qmxBillboardTexRect fills it, so a
  // textured batch must choose its rectangle before the first draw.
  uint32_t quad;  // cached address of the current quad's vertices
  // Divisor of the matrix that qmxBillboardDraw wrote last. 0 marks that no written matrix can be
  // reused, so a billboard's own d must not be 0.
  float divisor;
  uint32_t colour;
  bool colourWritten;  // a colour of 0 (transparent black) is a colour too, not "none"
} gBillboard;

// Unit sphere as a Bezier patch: 4 control points from pole to pole (a half circle with 4/3
// tangent offsets) by 7 round the axis (two such half circles), indexed u fastest.
constexpr int kSphereU = 4, kSphereV = 7;
// Halfway along the curve the Bezier weights are 1/8, 3/8, 3/8, 1/8, so the radius is 3/8 * 4/3 +
// 3/8 * 4/3 = 1 and y is 0: the surface meets the unit sphere at the equator.
constexpr float kProfile[kSphereU][2] = {{0, 1}, {4.0f / 3, 1}, {4.0f / 3, -1}, {0, -1}};  // radius, y
// The two half circles share the point (-1, 0), and the last point repeats the first to close the
// ring; hence 7 points rather than 8.
constexpr float kRound[kSphereV][2] = {{1, 0}, {1, 4.0f / 3}, {-1, 4.0f / 3}, {-1, 0},
                                       {-1, -4.0f / 3}, {1, -4.0f / 3}, {1, 0}};  // x, z

// Read-only vertex constants.
struct alignas(16) Constants {
  float clearRect[2][4];
  float texturedQuad[4][5];  // u, v, x, y, z
  float plainQuad[4][3];     // x, y, z
  qmxVector axisColours[3];
  // Corner numbers as cornerOf makes them. The first ten walk the four edges at low z, one edge
  // across, and the four at high z; the last three pairs are the remaining edges along z, which
  // makes 12 edges.
  uint8_t boxEdges[16];
  // Breaks at 10, 12 and 14 keep the pairs in boxEdges apart: forEachStrip yields one strip of 10
  // vertices and three of 2.
  uint8_t boxBreaks[16];
  float sphere[kSphereU * kSphereV][3];
  uint8_t sphereIndices[kSphereU * kSphereV];
};

constexpr Constants makeConstants() {
  Constants c{{{0, 0, 0, 1}, {480, 272, 0, 1}},
              {{0, 0, -0.5f, -0.5f, 0}, {1, 0, 0.5f, -0.5f, 0}, {0, 1, -0.5f, 0.5f, 0}, {1, 1, 0.5f, 0.5f, 0}},
              {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
              {{1, 0.25f, 0.25f, 1}, {0.25f, 1, 0.25f, 1}, {0.25f, 0.25f, 1, 1}},
              {0, 1, 3, 2, 0, 4, 5, 7, 6, 4, 2, 6, 3, 7, 1, 5},
              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0},
              {},
              {}};
  for (int v = 0; v < kSphereV; ++v)
    for (int u = 0; u < kSphereU; ++u) {
      const int k = v * kSphereU + u;
      // The profile's radius is swept about the y axis by the ring's x and z. For u = 1 and v = 1
      // the control point is (4/3, 1, 16/9).
      c.sphere[k][0] = kProfile[u][0] * kRound[v][0];
      c.sphere[k][1] = kProfile[u][1];
      c.sphere[k][2] = kProfile[u][0] * kRound[v][1];
      c.sphereIndices[k] = uint8_t(k);
    }
  return c;
}
// Display lists hold addresses into this table, so it needs static storage and must stay unchanged
// while a list can still be read.
const Constants kConstants = makeConstants();

constexpr uint32_t kClearColour = 0;

// Truncated to a 16-bit integer; values beyond its range (or NaN) are held at the range's ends
// rather than converted, which is undefined for out-of-range floats.
int16_t to16(float v) {
  // NaN fails every comparison, so the negated test catches it here together with values that are
  // too low.
  if (!(v > -32768.0f)) return -32768;
  if (v > 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}
// Truncation is towards zero and comes after scale and offset: 101 * 0.5 + 0.25 = 50.75 gives 50,
// and -0.75 gives 0.
int16_t coord(float v, float scale, float offset) { return to16(v * scale + offset); }

// One through-mode vertex: 16-bit texture, 8888 colour and 16-bit position, each when present,
// padded to the vertex size.
struct Layout2D {
  bool texture, colour;
  // Texture takes 4 bytes, colour 4 and position 6. With a colour the size is rounded up to a
  // multiple of 4, so 10 becomes 12 and 14 becomes 16; without one, 6 and 10 stand.
  uint32_t size() const { return colour ? (texture ? 16 : 12) : (texture ? 10 : 6); }
  // The type bits must describe the same elements, in the same order, as inline2D writes: texture,
  // colour, position.
  uint32_t vertexType() const { return 0x800100 | (texture ? 2 : 0) | (colour ? 0x1C : 0); }
};

void put(uint8_t*& d, const void* value, uint32_t bytes) {
  std::memcpy(d, value, bytes);
  d += bytes;
}

// Texture switch (and the material colour when there are no vertex colours), then the inline
// vertices inside a skip and the primitive.
qmxWord* inline2D(qmxWord* p, uint32_t primitive, int count, const qmxVector* pos, const float* uv,
                  const uint32_t* colours, uint32_t colour) {
  const Layout2D layout{uv != nullptr, colours != nullptr};
  // The single colour goes out as two commands, the second carrying the top byte: 0x80FF0000 sends
  // 0x80 there.
  if (!colours) {
    *p++ = qmxCmd(0x55, colour);
    *p++ = qmxCmd(0x58, colour >> 24);
  }
  *p++ = uv ? 0x1E000001 : 0x1E000000;
  // The vertices start two words on, behind the words of the skip. This offset must agree with
  // what qmxWriteSkip puts in front of the space it reserves.
  qmxWord* data = p + 2;
  qmxWord* after = qmxWriteSkip(p, layout.size() * count);
  for (int i = 0; i < count; ++i) {
    uint8_t* d = reinterpret_cast<uint8_t*>(data) + i * layout.size();
    // Coloured layouts end in two padding bytes that no element fills; clearing first gives them a
    // defined value.
    std::memset(d, 0, layout.size());
    if (uv) {
      const int16_t t[2] = {to16(uv[2 * i]), to16(uv[2 * i + 1])};
      put(d, t, 4);
    }
    if (colours) put(d, &colours[i], 4);
    const int16_t xyz[3] = {coord(pos[i].x, gScale.x, gOffset.x), coord(pos[i].y, gScale.y, gOffset.y),
                            coord(pos[i].z, gScale.z, gOffset.z)};
    put(d, xyz, 6);
  }
  return qmxWritePrimitive(after, primitive, layout.vertexType(), count, 0, qmxCached(data));
}

// ---- 3D strips ------------------------------------------------------------------------------------

struct StripArrays {
  // Only positions are required. A null in any of the other arrays removes that element from the
  // type, the size and the copied data alike.
  const qmxVector* positions;
  const qmxVector* normals;
  const qmxVector* colours;
  const float* uv;
  uint32_t vertexType() const { return 0x180 | (uv ? 3 : 0) | (colours ? 0x1C : 0) | (normals ? 0x60 : 0); }
  // Must equal the bytes stripData writes per vertex, since strips are addressed by it: texture
  // coordinates and normals give 12 + 8 + 12 = 32.
  uint32_t vertexSize() const { return 12 + (uv ? 8 : 0) + (colours ? 4 : 0) + (normals ? 12 : 0); }
};

// The inline vertices of all strips behind a skip; `address` receives their cached address.
qmxWord* stripData(qmxWord* p, int count, const StripArrays& a, uint32_t* address) {
  qmxWord* data = p + 2;
  p = qmxWriteSkip(p, a.vertexSize() * count);
  uint8_t* d = reinterpret_cast<uint8_t*>(data);
  for (int i = 0; i < count; ++i) {
    if (a.uv) put(d, &a.uv[2 * i], 8);
    if (a.colours) {
      // Colours arrive as four floats but are stored as one 32-bit word, which is why they count
      // only 4 bytes in vertexSize.
      const uint32_t packed = qmxColourPack(&a.colours[i]);
      put(d, &packed, 4);
    }
    if (a.normals) put(d, &a.normals[i], 12);
    // Twelve bytes cover x, y and z; the fourth component is left behind.
    put(d, &a.positions[i], 12);
  }
  *address = qmxCached(data);
  return p;
}

// Calls emit(first, n) for each strip of at least `least` vertices. A strip ends before a vertex
// whose break byte is non-zero once it holds `least` vertices; the next one starts `least` - 1
// vertices before the first vertex after that with a zero break byte.
template <class Emit>
void forEachStrip(int count, const uint8_t* breaks, int least, Emit emit) {
  // With `least` 3, 8 vertices and a break at 4, this emits (0, 4) and then (3, 5). The triangles
  // ending at 2, 3, 5, 6 and 7 survive and only the one ending at 4 is lost. The second strip
  // starts at an odd vertex, which reverses its winding, so the callers depend on culling being
  // off.
  for (int start = 0; start < count;) {
    int end = start;
    while (end < count && !(breaks && end - start >= least && breaks[end])) ++end;
    // Too few vertices for one primitive, such as two for triangles, emit nothing.
    if (end - start >= least) emit(start, end - start);
    if (end >= count) return;
    // The scan stops short of `count` only when `breaks` is given, so it needs no null test from
    // here on.
    int resume = end;
    while (resume < count && breaks[resume]) ++resume;
    // Stepping back lets the first good vertex complete a primitive with the ones before it.
    // `resume` lies beyond `end`, so `start` still moves forward and the loop ends, even when the
    // breaks run to the last vertex.
    start = resume - (least - 1);
  }
}

// Lighting when normals are given, texture mapping when coordinates are given (with texture
// scale 1 and offset 0), culling off.
qmxWord* stripSwitches(qmxWord* p, const StripArrays& a) {
  *p++ = 0x17000000 | (a.normals ? 1 : 0);
  *p++ = 0x1E000000 | (a.uv ? 1 : 0);
  *p++ = 0x1D000000;
  if (a.uv) *p++ = 0x483F8000, *p++ = 0x493F8000, *p++ = 0x4A000000, *p++ = 0x4B000000;
  return p;
}

qmxWord* triangleStrips(qmxWord* p, int count, const StripArrays& a, const uint8_t* breaks, bool clip,
                        const qmxMatrix* clipMatrix) {
  uint32_t address;
  // The vertices are copied once and the strips are windows into that copy, so vertices shared by
  // neighbouring strips are not stored twice.
  p = stripData(p, count, a, &address);
  const uint32_t type = a.vertexType(), size = a.vertexSize();
  forEachStrip(count, breaks, 3, [&](int first, int n) {
    const uint32_t at = address + first * size;
    p = clip ? qmxDrawPrimitive(p, clipMatrix, 4, type, n, 0, at) : qmxWritePrimitive(p, 4, type, n, 0, at);
  });
  return p;
}

// Null still writes the identity; leaving the words out would keep whatever matrix an earlier draw
// had set.
qmxWord* worldMatrix(qmxWord* p, const qmxMatrix* world) {
  return qmxWriteMatrix(p, 2, world ? world : qmxMatrixIdentityConst());
}

// White material colours for strips without vertex colours; vertex colours stand for themselves.
qmxWord* whiteUnlessColoured(qmxWord* p, const qmxVector* colours) {
  return colours ? p : qmxWriteMaterialColour(p, 0xFFFFFFFF);
}

qmxWord* boxOutline(qmxWord* p, const qmxVector corners[8]) {
  qmxVector edge[16];
  // Expands the 8 corners into strip order. The array may live on the stack because stripData
  // copies it into the list before the call returns.
  for (int i = 0; i < 16; ++i) edge[i] = corners[kConstants.boxEdges[i]];
  return qmxDrawLineStrip3D(p, 16, edge, nullptr, nullptr, nullptr, kConstants.boxBreaks);
}

// Bits 0, 1 and 2 of i choose the positive side in x, y and z: corner 5 is (+x, -y, +z). boxEdges
// relies on this numbering.
qmxVector cornerOf(int i, const qmxVector& centre, const qmxVector& half) {
  return {centre.x + (i & 1 ? half.x : -half.x), centre.y + (i & 2 ? half.y : -half.y),
          centre.z + (i & 4 ? half.z : -half.z), 1};
}

// Dividing both basis and position by d treats (x, y, z, d) as a homogeneous point: d = 2 and x =
// 10 place the quad at 5 and at half its size.
qmxWord* billboardMatrix(qmxWord* p, const qmxBillboard* b) {
  const float d = b->d;
  qmxMatrix m;
  for (int r = 0; r < 3; ++r) {
    const qmxVector& row = gBasis[r];
    if (d == 1.0f) m.m[r][0] = row.x, m.m[r][1] = row.y, m.m[r][2] = row.z;
    else m.m[r][0] = row.x / d, m.m[r][1] = row.y / d, m.m[r][2] = row.z / d;
    m.m[r][3] = 0;
  }
  if (b->d == 1.0f) m.m[3][0] = b->x, m.m[3][1] = b->y, m.m[3][2] = b->z;
  else m.m[3][0] = b->x / b->d, m.m[3][1] = b->y / b->d, m.m[3][2] = b->z / b->d;
  m.m[3][3] = 1;
  return qmxWriteMatrix(p, 2, &m);
}

}  // namespace

void qmxSet2DScale(float x, float y, float z, float h) { gScale = {x, y, z, h}; }
void qmxSet2DOffset(float x, float y, float z, float h) { gOffset = {x, y, z, h}; }

void qmxPrimReset() {
  qmxSet2DScale(1, 1, 1, 1);
  qmxSet2DOffset(0, 0, 0, 0);
  for (qmxVector& row : gBasis) row = {};
}

// In this group of functions the two numbers given to inline2D are the primitive kind and its
// vertex count; null for texture coordinates or colours selects the smaller vertex layout.
qmxWord* qmxDrawPoint2D(qmxWord* p, const qmxVector* position, uint32_t colour) {
  return inline2D(p, 0, 1, position, nullptr, nullptr, colour);
}
qmxWord* qmxDrawTexturedPoint2D(qmxWord* p, const qmxVector* position, const float uv[2], uint32_t colour) {
  return inline2D(p, 0, 1, position, uv, nullptr, colour);
}
qmxWord* qmxDrawLine2D(qmxWord* p, const qmxVector positions[2], uint32_t colour) {
  return inline2D(p, 1, 2, positions, nullptr, nullptr, colour);
}
qmxWord* qmxDrawTexturedLine2D(qmxWord* p, const qmxVector positions[2], const float uv[4], uint32_t colour) {
  return inline2D(p, 1, 2, positions, uv, nullptr, colour);
}
// The final 0 is not read: inline2D uses its single colour only when no colour array is passed.
qmxWord* qmxDrawColouredLine2D(qmxWord* p, const qmxVector positions[2], const uint32_t colours[2]) {
  return inline2D(p, 1, 2, positions, nullptr, colours, 0);
}
qmxWord* qmxDrawColouredTexturedLine2D(qmxWord* p, const qmxVector positions[2], const float uv[4],
                                       const uint32_t colours[2]) {
  return inline2D(p, 1, 2, positions, uv, colours, 0);
}
qmxWord* qmxDrawTriangle2D(qmxWord* p, const qmxVector positions[3], uint32_t colour) {
  return inline2D(p, 3, 3, positions, nullptr, nullptr, colour);
}
qmxWord* qmxDrawTexturedTriangle2D(qmxWord* p, const qmxVector positions[3], const float uv[6], uint32_t colour) {
  return inline2D(p, 3, 3, positions, uv, nullptr, colour);
}
qmxWord* qmxDrawColouredTriangle2D(qmxWord* p, const qmxVector positions[3], const uint32_t colours[3]) {
  return inline2D(p, 3, 3, positions, nullptr, colours, 0);
}
qmxWord* qmxDrawColouredTexturedTriangle2D(qmxWord* p, const qmxVector positions[3], const float uv[6],
                                           const uint32_t colours[3]) {
  return inline2D(p, 3, 3, positions, uv, colours, 0);
}
qmxWord* qmxDrawSprite2D(qmxWord* p, const qmxVector positions[2], uint32_t colour) {
  return inline2D(p, 6, 2, positions, nullptr, nullptr, colour);
}
qmxWord* qmxDrawTexturedSprite2D(qmxWord* p, const qmxVector positions[2], const float uv[4], uint32_t colour) {
  return inline2D(p, 6, 2, positions, uv, nullptr, colour);
}

qmxWord* qmxEmitDepthClear(qmxWord* p) {
  *p++ = 0xD3000401;
  // The corners go through the 2D scale and offset like any sprite, so the rectangle spans 480 by
  // 272, at depth 0, only while these are 1 and 0.
  const qmxVector corners[2] = {{kConstants.clearRect[0][0], kConstants.clearRect[0][1], 0, 1},
                                {kConstants.clearRect[1][0], kConstants.clearRect[1][1], 0, 1}};
  p = qmxDrawSprite2D(p, corners, kClearColour);
  *p++ = 0xD3000700;
  return p;
}

qmxWord* qmxBillboardBegin(qmxWord* p, const qmxRenderList* l, bool textured) {
  p = qmxEmitViewState(p, l);
  if (l->fog) p = qmxEmitFog(p, l);
  gBillboard.textured = textured;
  if (textured) gBillboard.quad = 0;
  *p++ = 0x17000000;
  *p++ = 0x1E000000 | (textured ? 1 : 0);
  // A plain batch sets its vertex base here once; a textured one leaves that to
  // qmxBillboardTexRect, which knows where its quad lies.
  if (textured) {
    *p++ = 0x483F8000, *p++ = 0x493F8000, *p++ = 0x4A000000, *p++ = 0x4B000000, *p++ = 0xC0000000;
  } else {
    *p++ = qmxBase(qmxCached(kConstants.plainQuad));
  }
  *p++ = textured ? 0x12000183 : 0x12000180;
  *p++ = 0x1D000000;
  // Other draws write the same world matrix and material colour without touching this state.
  // Forgetting both here makes the first draw write them again; for the same reason no such draw
  // may come between the billboards of a batch.
  gBillboard.divisor = 0;
  gBillboard.colour = 0;
  gBillboard.colourWritten = false;
  return p;
}

void qmxBillboardBasisScaled(const qmxRenderList* l, float xScale, float yScale) {
  const qmxMatrix& cam = l->view->camera;
  for (int r = 0; r < 3; ++r) gBasis[r] = {cam.m[r][0], cam.m[r][1], cam.m[r][2], 0};
  // The quad lies in its own x and y, so scaling the first two rows sets width and height; the
  // third row needs no scale.
  qmxVectorScale(&gBasis[0], &gBasis[0], xScale);
  qmxVectorScale(&gBasis[1], &gBasis[1], yScale);
  // The matrix in the list was built from the old basis, so the next draw has to write a full one.
  gBillboard.divisor = 0;
}
void qmxBillboardBasis(const qmxRenderList* l) { qmxBillboardBasisScaled(l, 1.0f, 1.0f); }

// For textured batches: r holds u and v of one corner, then of the opposite one. Plain draws rely
// on the base written at begin, which this would replace.
qmxWord* qmxBillboardTexRect(qmxWord* p, const float r[4]) {
  if (r[0] == 0 && r[1] == 0 && r[2] == 1 && r[3] == 1) {
    gBillboard.quad = qmxCached(kConstants.texturedQuad);
  } else {
    qmxWord* data = p + 2;
    // Four vertices of five floats, 20 bytes each. Every partial rectangle gets its own copy in
    // the list, so billboards drawn earlier keep theirs.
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
  // With the same divisor the nine basis values still hold, and only the three translation values
  // are replaced.
  if (b->d == gBillboard.divisor) {
    *p++ = 0x3A000009;
    *p++ = qmxCmdF(0x3B, b->x / b->d);
    *p++ = qmxCmdF(0x3B, b->y / b->d);
    *p++ = qmxCmdF(0x3B, b->z / b->d);
  } else {
    p = billboardMatrix(p, b);
    gBillboard.divisor = b->d;
  }
  // No colour means opaque white.
  const uint32_t packed = colour ? qmxColourPack(colour) : 0xFFFFFFFF;
  if (packed != gBillboard.colour || !gBillboard.colourWritten) {
    *p++ = qmxCmd(0x55, packed);
    *p++ = qmxCmd(0x58, packed >> 24);
    gBillboard.colour = packed;
    gBillboard.colourWritten = true;
  }
  *p++ = qmxCmd(0x01, gBillboard.textured ? gBillboard.quad : qmxCached(kConstants.plainQuad));
  *p++ = 0x04040004;
  return p;
}

// Adds no words: the switches, matrix and colour of the last billboard stay in force for whatever
// follows.
qmxWord* qmxBillboardEnd(qmxWord* p) { return p; }

qmxWord* qmxDrawStrip3D(qmxWord* p, int count, const qmxVector* positions, const qmxVector* normals,
                        const qmxVector* colours, const float* uv, const uint8_t* breaks, bool clip,
                        const qmxMatrix* clipMatrix) {
  // World matrix and material colour are not written here; the caller sets them beforehand.
  const StripArrays a{positions, normals, colours, uv};
  p = stripSwitches(p, a);
  return triangleStrips(p, count, a, breaks, clip, clipMatrix);
}

qmxWord* qmxDrawMappedStrip3D(qmxWord* p, int count, const qmxVector* positions, const qmxVector* colours,
                              const qmxVector* normals, const uint8_t* breaks, bool clip, const qmxMatrix* clipMatrix) {
  // This function takes colours before normals, while StripArrays and qmxDrawStrip3D have normals
  // first. Both are the same pointer type, so a mix-up would compile.
  const StripArrays a{positions, normals, colours, nullptr};
  *p++ = 0x17000000;
  *p++ = 0x1E000000 | (normals ? 1 : 0);
  *p++ = 0x1D000000;
  if (normals) {  // texture coordinates generated from the normals through an identity matrix
    p = qmxWriteMatrix(p, 3, qmxMatrixIdentityConst());
    p = qmxWriteTextureMapMode(p, 1, 0, 0);
    p = qmxWriteProjectionMapMode(p, 3);
    p = qmxWriteTextureScale(p, 1, 1);
    p = qmxWriteTextureOffset(p, 0, 0);
  }
  p = triangleStrips(p, count, a, breaks, clip, clipMatrix);
  // Later strips may bring their own texture coordinates, so the mapping mode is put back, with or
  // without normals. The matrix, scale and projection mode written above stay.
  return qmxWriteTextureMapMode(p, 0, 0, 0);
}

qmxWord* qmxDrawLineStrip3D(qmxWord* p, int count, const qmxVector* positions, const qmxVector* normals,
                            const qmxVector* colours, const float* uv, const uint8_t* breaks) {
  const StripArrays a{positions, normals, colours, uv};
  p = stripSwitches(p, a);
  uint32_t address;
  p = stripData(p, count, a, &address);
  const uint32_t type = a.vertexType(), size = a.vertexSize();
  forEachStrip(count, breaks, 2,
               [&](int first, int n) { p = qmxWritePrimitive(p, 2, type, n, 0, address + first * size); });
  return p;
}

qmxWord* qmxDrawMappedStripWhite(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                                 const qmxVector* colours, const qmxVector* normals, const uint8_t* breaks) {
  p = worldMatrix(whiteUnlessColoured(p, colours), world);
  return qmxDrawMappedStrip3D(p, count, positions, colours, normals, breaks, false, nullptr);
}
qmxWord* qmxDrawMappedStripColour(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                                  const qmxVector* colours, const qmxVector* normals, const uint8_t* breaks,
                                  uint32_t colour) {
  // Unlike the white form, this writes the material colour even when per-vertex colours are given.
  p = worldMatrix(qmxWriteMaterialColour(p, colour), world);
  return qmxDrawMappedStrip3D(p, count, positions, colours, normals, breaks, false, nullptr);
}
qmxWord* qmxDrawLineStripWhite(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                               const qmxVector* colours, const uint8_t* breaks) {
  p = worldMatrix(whiteUnlessColoured(p, colours), world);
  return qmxDrawLineStrip3D(p, count, positions, nullptr, colours, nullptr, breaks);
}
qmxWord* qmxDrawLineStripColour(qmxWord* p, const qmxMatrix* world, int count, const qmxVector* positions,
                                const qmxVector* colours, const uint8_t* breaks, uint32_t colour) {
  p = worldMatrix(qmxWriteMaterialColour(p, colour), world);
  return qmxDrawLineStrip3D(p, count, positions, nullptr, colours, nullptr, breaks);
}

qmxWord* qmxDrawAxisCircles(qmxWord* p, const qmxMatrix* world, const qmxVector* centre, float radius) {
  constexpr float kStep = 3.14159265f / 4;
  p = worldMatrix(p, world);
  for (int plane = 0; plane < 3; ++plane) {  // XZ, XY, YZ
    qmxVector v[10];
    v[0] = {centre->x, centre->y, centre->z, 1};
    // Nine points at steps of 45 degrees: the ninth repeats the first and closes the circle with
    // eight segments, while v[0] adds the spoke from the centre.
    for (int k = 0; k < 9; ++k) {
      const float c = radius * std::cos(k * kStep), s = radius * std::sin(k * kStep);
      const float d[3][3] = {{c, 0, s}, {c, s, 0}, {0, c, s}};
      v[k + 1] = {centre->x + d[plane][0], centre->y + d[plane][1], centre->z + d[plane][2], 1};
    }
    p = qmxWriteMaterialColour(p, qmxColourPack(&kConstants.axisColours[plane]));
    p = qmxDrawLineStrip3D(p, 10, v, nullptr, nullptr, nullptr, nullptr);
  }
  return p;
}

qmxWord* qmxDrawBox(qmxWord* p, const qmxMatrix* world, const qmxVector* centre, const qmxVector* half,
                    uint32_t colour) {
  qmxVector corners[8];
  for (int i = 0; i < 8; ++i) corners[i] = cornerOf(i, *centre, *half);
  p = worldMatrix(qmxWriteMaterialColour(p, colour), world);
  return boxOutline(p, corners);
}

qmxWord* qmxDrawBoxMatrix(qmxWord* p, const qmxMatrix* box, const qmxMatrix* second, uint32_t colour) {
  const qmxVector origin = {0, 0, 0, 1}, unit = {1, 1, 1, 0};
  qmxVector corners[8];
  // Half extents of 1 put the corners at -1 and 1, so the cube is 2 long on each side before the
  // matrix is applied.
  for (int i = 0; i < 8; ++i) corners[i] = cornerOf(i, origin, unit);
  qmxMatrix world = *box;
  if (second) qmxMatrixMultiply(&world, second, box);
  p = worldMatrix(qmxWriteMaterialColour(p, colour), &world);
  return boxOutline(p, corners);
}

qmxWord* qmxDrawSphere(qmxWord* p, const qmxVector* centre, uint32_t colour, float radius) {
  qmxMatrix world{};
  // The control points describe a unit sphere, so the radius goes on the diagonal and the centre
  // in the last row. The list then refers to the points in kConstants instead of copying them.
  world.m[0][0] = world.m[1][1] = world.m[2][2] = radius;
  world.m[3][0] = centre->x, world.m[3][1] = centre->y, world.m[3][2] = centre->z, world.m[3][3] = 1;
  p = qmxWriteMatrix(p, 2, &world);
  p = qmxWriteMaterialColour(p, colour);
  *p++ = 0x1E000001;
  *p++ = 0x17000001;
  return qmxWriteBezier(p, 0x980, kSphereU, kSphereV, qmxCached(kConstants.sphereIndices),
                        qmxCached(kConstants.sphere));
}
