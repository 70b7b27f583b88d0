/*
 * Encodes graphics-engine commands as 32-bit words, with the command number in the top byte and a
 * 24-bit argument below, and returns the pointer behind them so that calls can be chained. Values
 * wider than 24 bits are split, the high bits of an address or colour going into another word. The
 * file-level variables hold what later calls need again: scissor corners, the two map modes, depth
 * values and the open box blocks. They are not tied to a buffer, so lists written in turn share
 * them.
 */
#include "engine/qmx/qmxwrite.h"

#include <cstring>

namespace {

qmxScissorState gScissor;
uint32_t gMapMode, gProjectionMode;
int gDepthNear, gDepthFar, gDepthOffset;
qmxWord* gBoxStack[kQmxBoxDepth];
int gBoxTop;

// Integer logarithm: the position of the highest set bit (0 for 0 and 1).
uint32_t log2Floor(uint32_t n) {
  uint32_t r = 0;
  while (n >>= 1) ++r;
  return r;
}

qmxWord* matrixRows(qmxWord* p, uint32_t command, const qmxMatrix* m, int columns) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < columns; ++j) *p++ = qmxCmdF(command, m->m[i][j]);
  return p;
}

// The base word goes first because the address words hold only 24 bits. It is taken from
// vertexAddress alone, so the index data must share bits 24 to 27 with the vertices. A zero
// vertexType or indexAddress writes no word.
qmxWord* addressWords(qmxWord* p, uint32_t vertexType, uint32_t indexAddress, uint32_t vertexAddress) {
  if (vertexType) *p++ = qmxCmd(0x12, vertexType);
  *p++ = qmxBase(vertexAddress);
  if (indexAddress) *p++ = qmxCmd(0x02, indexAddress);
  *p++ = qmxCmd(0x01, vertexAddress);
  return p;
}

}  // namespace

// Drops the low 8 mantissa bits so that the value fits an argument: 1.0f is 0x3F800000 and becomes
// 0x3F8000.
qmxWord qmxFloatArg(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits >> 8;
}
uint32_t qmxAddressOf(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
qmxScissorState& qmxScissor() { return gScissor; }
uint32_t qmxStoredMapMode() { return gMapMode; }
uint32_t qmxStoredProjectionMode() { return gProjectionMode; }
// Records the modes without writing a word; the next map-mode writer combines its own value with
// them.
void qmxSetStoredMapModes(uint32_t mapMode, uint32_t projectionMode) {
  gMapMode = mapMode;
  gProjectionMode = projectionMode;
}

// Bits 1, 2 and 4 of flags pick the colours to set. The first also needs its top byte in a second
// word: 0x80FF4020 gives 0x55FF4020 and 0x58000080.
qmxWord* qmxWriteMaterialColours(qmxWord* p, uint32_t flags, uint32_t colour) {
  if (flags & 1) {
    *p++ = qmxCmd(0x55, colour);
    *p++ = qmxCmd(0x58, colour >> 24);
  }
  if (flags & 2) *p++ = qmxCmd(0x56, colour);
  if (flags & 4) *p++ = qmxCmd(0x57, colour);
  return p;
}
qmxWord* qmxWriteMaterialColour(qmxWord* p, uint32_t colour) {
  *p++ = qmxCmd(0x55, colour);
  *p++ = qmxCmd(0x58, colour >> 24);
  *p++ = qmxCmd(0x56, colour);
  *p++ = qmxCmd(0x57, colour);
  return p;
}
qmxWord* qmxWriteAmbient(qmxWord* p, uint32_t colour) {
  *p++ = qmxCmd(0x5C, colour);
  *p++ = qmxCmd(0x5D, colour >> 24);
  return p;
}
qmxWord* qmxWriteClutFormat(qmxWord* p, uint32_t format, uint32_t shift, uint32_t mask, uint32_t start) {
  *p++ = qmxCmd(0xC5, (format & 3) | (shift & 0x1F) << 2 | (mask & 0xFF) << 8 | (start & 0x1F) << 16);
  return p;
}
// The second word repeats the address shifted down by 8, which puts bits 24 to 27 at bits 16 to
// 19.
qmxWord* qmxWriteClutLoad(qmxWord* p, uint32_t blocks, uint32_t address) {
  *p++ = qmxCmd(0xB0, address);
  *p++ = qmxCmd(0xB1, address >> 8);
  *p++ = qmxCmd(0xC4, blocks);
  return p;
}
qmxWord* qmxWriteAlphaTest(qmxWord* p, uint32_t function, uint32_t reference, uint32_t mask) {
  *p++ = qmxCmd(0xDB, (function & 0xFF) | (reference & 0xFF) << 8 | (mask & 0xFF) << 16);
  return p;
}
qmxWord* qmxWriteLighting(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x17, on); return p; }
qmxWord* qmxWriteTextureMapping(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x1E, on); return p; }
qmxWord* qmxWriteFogSwitch(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x1F, on); return p; }
qmxWord* qmxWriteDither(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x20, on); return p; }
qmxWord* qmxWriteAlphaBlending(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x21, on); return p; }
qmxWord* qmxWriteAlphaTestSwitch(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x22, on); return p; }
qmxWord* qmxWriteDepthTest(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x23, on); return p; }
qmxWord* qmxWriteStencilTest(qmxWord* p, uint32_t on) { *p++ = qmxCmd(0x24, on); return p; }
// light runs from 0 to 3; a larger one would run into other commands, 6 for example giving 0x1E,
// the texture mapping switch.
qmxWord* qmxWriteLightEnable(qmxWord* p, int light, uint32_t on) {
  *p++ = qmxCmd(0x18 + light, on);
  return p;
}
qmxWord* qmxWriteLightMode(qmxWord* p, uint32_t mode) { *p++ = qmxCmd(0x5E, mode); return p; }
// Each light has three consecutive commands, so kind 2 of light 1 is 0x90 + 3 = 0x93.
qmxWord* qmxWriteLightColour(qmxWord* p, int light, int kind, uint32_t colour) {
  const uint32_t command = kind == 1 ? 0x8F : (kind == 2 ? 0x90 : 0x91);
  *p++ = qmxCmd(command + 3 * light, colour);
  return p;
}
qmxWord* qmxWriteLightPosition(qmxWord* p, int light, uint32_t type, int computation, const qmxVector* v) {
  *p++ = qmxCmdF(0x63 + 3 * light, v->x);
  *p++ = qmxCmdF(0x64 + 3 * light, v->y);
  *p++ = qmxCmdF(0x65 + 3 * light, v->z);
  *p++ = qmxCmd(0x5F + light, (type & 3) << 8 | (computation == 6 ? 1 : 0));
  return p;
}
qmxWord* qmxWriteSpot(qmxWord* p, int light, const qmxVector* direction, float exponent, float cutoff) {
  *p++ = qmxCmdF(0x87 + light, exponent);
  *p++ = qmxCmdF(0x8B + light, cutoff);
  *p++ = qmxCmdF(0x6F + 3 * light, direction->x);
  *p++ = qmxCmdF(0x70 + 3 * light, direction->y);
  *p++ = qmxCmdF(0x71 + 3 * light, direction->z);
  return p;
}
qmxWord* qmxWriteSpecularPower(qmxWord* p, float power) { *p++ = qmxCmdF(0x5B, power); return p; }
// Uses the corners last stored by qmxWriteScissorState, so that call comes first. A corner packs x
// in the low 10 bits and y above: left 10 and top 20 give 0xD400500A.
qmxWord* qmxWriteScissorSwitch(qmxWord* p, bool on) {
  gScissor.enabled = on;
  if (on) {
    *p++ = qmxCmd(0xD4, gScissor.left | gScissor.top << 10);
    *p++ = qmxCmd(0xD5, gScissor.right | gScissor.bottom << 10);
  } else {
    *p++ = 0xD4000000;
    *p++ = qmxCmd(0xD5, gScissor.right | (gScissor.bottom - 1) << 10);
  }
  return p;
}
// Only stores the rectangle and returns p unchanged; qmxWriteScissorSwitch writes it out. Right
// and bottom are inclusive, so x = 10 with width 100 ends at 109.
qmxWord* qmxWriteScissorState(qmxWord* p, int x, int y, int width, int height) {
  gScissor.left = x;
  gScissor.top = y;
  gScissor.right = x + width - 1;
  gScissor.bottom = y + height - 1;
  return p;
}
qmxWord* qmxWriteTextureFlush(qmxWord* p) { *p++ = 0xCB000000; return p; }
qmxWord* qmxWriteTextureMode(qmxWord* p, uint32_t format, uint32_t maxLevel, uint32_t sharedClut,
                             uint32_t swizzle) {
  *p++ = qmxCmd(0xC2, (swizzle & 1) | (sharedClut & 1) << 8 | (maxLevel & 7) << 16);
  *p++ = qmxCmd(0xC3, format);
  *p++ = 0xCB000000;
  return p;
}
// Sizes are stored as exponents, so 256 by 128 becomes 0x0708, and a size that is not a power of
// two is rounded down. Address bits 24 to 27 travel with the buffer width. level runs from 0 to 7.
qmxWord* qmxWriteTextureLevel(qmxWord* p, int level, uint32_t width, uint32_t height,
                              uint32_t bufferWidth, uint32_t address) {
  *p++ = qmxCmd(0xA0 + level, address);
  *p++ = qmxCmd(0xA8 + level, (address >> 24 & 0xF) << 16 | (bufferWidth & 0xFFFF));
  *p++ = qmxCmd(0xB8 + level, log2Floor(width) | log2Floor(height) << 8);
  *p++ = 0xCB000000;
  return p;
}
qmxWord* qmxWriteTextureFilter(qmxWord* p, uint32_t min, uint32_t mag) {
  *p++ = qmxCmd(0xC6, min | (mag & 1) << 8);
  return p;
}
qmxWord* qmxWriteTextureFunction(qmxWord* p, uint32_t function, uint32_t alpha, uint32_t doubling) {
  *p++ = qmxCmd(0xC9, function | (alpha & 1) << 8 | (doubling & 1) << 16);
  return p;
}
qmxWord* qmxWriteTextureWrap(qmxWord* p, uint32_t s, uint32_t t) {
  *p++ = qmxCmd(0xC7, s | (t & 1) << 8);
  return p;
}
qmxWord* qmxWriteTextureEnvColour(qmxWord* p, uint32_t colour) { *p++ = qmxCmd(0xCA, colour); return p; }
// Command 0xC0 carries both modes, so the stored projection mode is repeated here, or it would be
// reset. Map mode 1 with stored projection mode 2 gives 0xC0000201. qmxWriteProjectionMapMode does
// the same the other way round.
qmxWord* qmxWriteTextureMapMode(qmxWord* p, uint32_t mapMode, uint32_t shadeU, uint32_t shadeV) {
  *p++ = qmxCmd(0xC0, mapMode | (gProjectionMode & 3) << 8);
  *p++ = qmxCmd(0xC1, shadeU | (shadeV & 3) << 8);
  gMapMode = mapMode;
  return p;
}
qmxWord* qmxWriteProjectionMapMode(qmxWord* p, uint32_t projectionMode) {
  *p++ = qmxCmd(0xC0, gMapMode | (projectionMode & 3) << 8);
  gProjectionMode = projectionMode;
  return p;
}
qmxWord* qmxWriteTextureScale(qmxWord* p, float u, float v) {
  *p++ = qmxCmdF(0x48, u);
  *p++ = qmxCmdF(0x49, v);
  return p;
}
qmxWord* qmxWriteTextureOffset(qmxWord* p, float u, float v) {
  *p++ = qmxCmdF(0x4A, u);
  *p++ = qmxCmdF(0x4B, v);
  return p;
}
// Each matrix has a select command and, one number above it, a data command. The select word must
// come before the data, making 17 words for index 0 and 13 for the others.
qmxWord* qmxWriteMatrix(qmxWord* p, int index, const qmxMatrix* m) {
  static const uint32_t kSelect[4] = {0x3E, 0x3C, 0x3A, 0x40};
  const uint32_t select = kSelect[index & 3];
  *p++ = qmxCmd(select, 0);
  return matrixRows(p, select + 1, m, index == 0 ? 4 : 3);
}
// A bone matrix takes 12 data words, so bone 2 starts at 24.
qmxWord* qmxWriteBoneIndex(qmxWord* p, int bone) { *p++ = qmxCmd(0x2A, 12 * bone); return p; }
qmxWord* qmxWriteBoneData(qmxWord* p, const qmxMatrix* m) { return matrixRows(p, 0x2B, m, 3); }
qmxWord* qmxWriteBone(qmxWord* p, int bone, const qmxMatrix* m) {
  return qmxWriteBoneData(qmxWriteBoneIndex(p, bone), m);
}
// The count is cut to 16 bits, so a larger one wraps: 65537 would draw as 1.
qmxWord* qmxWritePrimitive(qmxWord* p, uint32_t primitive, uint32_t vertexType, uint32_t count,
                           uint32_t indexAddress, uint32_t vertexAddress) {
  p = addressWords(p, vertexType, indexAddress, vertexAddress);
  *p++ = qmxCmd(0x04, (count & 0xFFFF) | (primitive & 7) << 16);
  return p;
}
qmxWord* qmxWriteBezier(qmxWord* p, uint32_t vertexType, uint32_t u, uint32_t v, uint32_t indexAddress,
                        uint32_t vertexAddress) {
  p = addressWords(p, vertexType, indexAddress, vertexAddress);
  *p++ = qmxCmd(0x05, (u & 0xFF) | (v & 0xFF) << 8);
  return p;
}
qmxWord* qmxWriteSpline(qmxWord* p, uint32_t vertexType, uint32_t u, uint32_t v, uint32_t uEdge,
                        uint32_t vEdge, uint32_t indexAddress, uint32_t vertexAddress) {
  p = addressWords(p, vertexType, indexAddress, vertexAddress);
  *p++ = qmxCmd(0x06, (u & 0xFF) | (v & 0xFF) << 8 | (uEdge & 3) << 16 | (vEdge & 3) << 18);
  return p;
}
qmxWord* qmxWritePatchDivision(qmxWord* p, uint32_t s, uint32_t t) {
  *p++ = qmxCmd(0x36, (s & 0xFF) | (t & 0x7F) << 8);
  return p;
}
qmxWord* qmxWritePatchPrimitive(qmxWord* p, int kind) {
  *p++ = qmxCmd(0x37, kind == 4 ? 0 : (kind == 2 ? 1 : 2));
  return p;
}
// Stores both depths so that qmxWriteDepthOffset can write the range again. The scale is the
// midpoint minus near: near 50000 and far 10000 give a midpoint of 30000 and a scale of -20000.
// The offset moves only the centre.
qmxWord* qmxWriteDepthRange(qmxWord* p, int nearDepth, int farDepth) {
  gDepthNear = nearDepth;
  gDepthFar = farDepth;
  const int m = (nearDepth + farDepth) / 2;
  *p++ = qmxCmdF(0x44, static_cast<float>(m - nearDepth));
  *p++ = qmxCmdF(0x47, static_cast<float>(m + gDepthOffset));
  *p++ = qmxCmd(0xD6, farDepth & 0xFFFF);
  *p++ = qmxCmd(0xD7, nearDepth & 0xFFFF);
  return p;
}
// The offset shares a word with the midpoint, so the whole range is written again; before a range
// has been set, near and far are 0.
qmxWord* qmxWriteDepthOffset(qmxWord* p, int offset) {
  gDepthOffset = offset;
  return qmxWriteDepthRange(p, gDepthNear, gDepthFar);
}
qmxWord* qmxWriteScreenOffset(qmxWord* p, uint32_t x, uint32_t y) {
  *p++ = qmxCmd(0x4C, (x & 0xFFF) << 4);
  *p++ = qmxCmd(0x4D, (y & 0xFFF) << 4);
  return p;
}
// The y scale is negative, which flips the vertical axis: 480 by 272 gives scales of 240 and -136.
qmxWord* qmxWriteViewport(qmxWord* p, int centreX, int centreY, int width, int height) {
  *p++ = qmxCmdF(0x42, static_cast<float>(width / 2));
  *p++ = qmxCmdF(0x43, static_cast<float>(-height / 2));
  *p++ = qmxCmdF(0x45, static_cast<float>(centreX));
  *p++ = qmxCmdF(0x46, static_cast<float>(centreY));
  return p;
}
qmxWord* qmxWriteBlend(qmxWord* p, uint32_t equation, uint32_t source, uint32_t destination,
                       uint32_t fixedA, uint32_t fixedB) {
  *p++ = qmxCmd(0xDF, (source & 0xF) | (destination & 0xF) << 4 | (equation & 7) << 8);
  *p++ = qmxCmd(0xE0, fixedA);
  *p++ = qmxCmd(0xE1, fixedB);
  return p;
}
// The reciprocal of the span is stored, 0.01 for near 10 and far 110, so the two distances must
// differ.
qmxWord* qmxWriteFog(qmxWord* p, uint32_t colour, float nearDistance, float farDistance) {
  *p++ = qmxCmd(0xCF, colour);
  *p++ = qmxCmdF(0xCD, farDistance);
  *p++ = qmxCmdF(0xCE, 1.0f / (farDistance - nearDistance));
  return p;
}
qmxWord* qmxWriteColourMask(qmxWord* p, uint32_t mask) {
  *p++ = qmxCmd(0xE8, mask);
  *p++ = qmxCmd(0xE9, mask >> 24);
  return p;
}
qmxWord* qmxWriteStencilOp(qmxWord* p, uint32_t fail, uint32_t depthFail, uint32_t pass) {
  *p++ = qmxCmd(0xDD, (fail & 7) | (depthFail & 7) << 8 | (pass & 7) << 16);
  return p;
}
qmxWord* qmxWriteReturn(qmxWord* p) { *p++ = 0x0B000000; return p; }
// The base word must precede the call, which holds only the low 24 bits: 0x08900010 gives
// 0x10089000 and then 0x0A900010.
qmxWord* qmxWriteCall(qmxWord* p, uint32_t address) {
  *p++ = qmxBase(address);
  *p++ = qmxCmd(0x0A, address);
  return p;
}
qmxWord* qmxWriteJump(qmxWord* p, uint32_t address) {
  *p++ = qmxBase(address);
  *p++ = qmxCmd(0x08, address);
  return p;
}
qmxWord* qmxWriteEnd(qmxWord* p) { *p++ = 0x0C000000; return p; }
qmxWord* qmxWriteSignal(qmxWord* p, uint32_t signal, uint32_t value) {
  *p++ = qmxCmd(0x0E, (signal & 0xFF) << 16 | (value & 0xFFFF));
  *p++ = 0x0C000000;
  return p;
}
// The 11 is 8 bytes for the two jump words plus 3 to round up to a whole word. For 5 bytes the
// target is p + 16 bytes: 8 of jump, 5 of data, 3 of padding.
qmxWord* qmxWriteSkip(qmxWord* p, uint32_t bytes) {
  qmxWord* target = reinterpret_cast<qmxWord*>(reinterpret_cast<uint8_t*>(p) + ((bytes + 11) & ~3u));
  qmxWriteJump(p, qmxAddressOf(target));
  return target;
}
qmxWord* qmxWriteBoxBegin(qmxWord* p, uint32_t vertexType, uint32_t count, uint32_t indexAddress,
                          uint32_t vertexAddress) {
  if (gBoxTop == kQmxBoxDepth) return p;
  if (vertexType) *p++ = qmxCmd(0x12, vertexType);
  *p++ = qmxBase(vertexAddress);
  *p++ = qmxCmd(0x02, indexAddress);
  *p++ = qmxCmd(0x01, vertexAddress);
  *p++ = qmxCmd(0x07, count);
  // The reserved word stays unwritten until qmxWriteBoxEnd fills it, so the list must not run, nor
  // its buffer move, before then.
  gBoxStack[gBoxTop++] = p;
  return p + 1;
}
// Fills the word of the innermost open block and writes nothing at p. Only the low 24 bits of
// address are stored, and no base word is added for the rest.
qmxWord* qmxWriteBoxEnd(qmxWord* p, uint32_t address) {
  if (gBoxTop == 0) return p;
  *gBoxStack[--gBoxTop] = qmxCmd(0x09, address);
  return p;
}
