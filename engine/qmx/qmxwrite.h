// Graphics-engine command writers: each takes the write pointer, writes one or a few command
// words and returns the pointer behind them. No writer checks for space; the caller owns the
// buffer. Addresses are console addresses (28 bits reach the hardware).
#pragma once

#include <cstdint>

#include "engine/qmx/qmxmath.h"

using qmxWord = uint32_t;

// Command word helpers.
inline qmxWord qmxCmd(uint32_t command, uint32_t argument) {
  return command << 24 | (argument & 0xFFFFFF);
}
qmxWord qmxFloatArg(float f);
inline qmxWord qmxCmdF(uint32_t command, float f) { return command << 24 | qmxFloatArg(f); }
inline qmxWord qmxBase(uint32_t address) { return 0x10000000 | (address & 0x0FFFFFFF) >> 8; }
uint32_t qmxAddressOf(const void* p);

// The package scissor state, shared with the view words.
struct qmxScissorState {
  uint32_t enabled;
  uint32_t left, top, right, bottom;
};
qmxScissorState& qmxScissor();
// The stored texture map and projection modes.
uint32_t qmxStoredMapMode();
uint32_t qmxStoredProjectionMode();
void qmxSetStoredMapModes(uint32_t mapMode, uint32_t projectionMode);

qmxWord* qmxWriteMaterialColours(qmxWord* p, uint32_t flags, uint32_t colour);
qmxWord* qmxWriteMaterialColour(qmxWord* p, uint32_t colour);
qmxWord* qmxWriteAmbient(qmxWord* p, uint32_t colour);
qmxWord* qmxWriteClutFormat(qmxWord* p, uint32_t format, uint32_t shift, uint32_t mask, uint32_t start);
qmxWord* qmxWriteClutLoad(qmxWord* p, uint32_t blocks, uint32_t address);
qmxWord* qmxWriteAlphaTest(qmxWord* p, uint32_t function, uint32_t reference, uint32_t mask);
qmxWord* qmxWriteLighting(qmxWord* p, uint32_t on);
qmxWord* qmxWriteTextureMapping(qmxWord* p, uint32_t on);
qmxWord* qmxWriteFogSwitch(qmxWord* p, uint32_t on);
qmxWord* qmxWriteDither(qmxWord* p, uint32_t on);
qmxWord* qmxWriteAlphaBlending(qmxWord* p, uint32_t on);
qmxWord* qmxWriteAlphaTestSwitch(qmxWord* p, uint32_t on);
qmxWord* qmxWriteDepthTest(qmxWord* p, uint32_t on);
qmxWord* qmxWriteStencilTest(qmxWord* p, uint32_t on);
qmxWord* qmxWriteLightEnable(qmxWord* p, int light, uint32_t on);
qmxWord* qmxWriteLightMode(qmxWord* p, uint32_t mode);
qmxWord* qmxWriteLightColour(qmxWord* p, int light, int kind, uint32_t colour);
qmxWord* qmxWriteLightPosition(qmxWord* p, int light, uint32_t type, int computation, const qmxVector* v);
qmxWord* qmxWriteSpot(qmxWord* p, int light, const qmxVector* direction, float exponent, float cutoff);
qmxWord* qmxWriteSpecularPower(qmxWord* p, float power);
qmxWord* qmxWriteScissorSwitch(qmxWord* p, bool on);
qmxWord* qmxWriteScissorState(qmxWord* p, int x, int y, int width, int height);
qmxWord* qmxWriteTextureFlush(qmxWord* p);
qmxWord* qmxWriteTextureMode(qmxWord* p, uint32_t format, uint32_t maxLevel, uint32_t sharedClut, uint32_t swizzle);
qmxWord* qmxWriteTextureLevel(qmxWord* p, int level, uint32_t width, uint32_t height, uint32_t bufferWidth,
                              uint32_t address);
qmxWord* qmxWriteTextureFilter(qmxWord* p, uint32_t min, uint32_t mag);
qmxWord* qmxWriteTextureFunction(qmxWord* p, uint32_t function, uint32_t alpha, uint32_t doubling);
qmxWord* qmxWriteTextureWrap(qmxWord* p, uint32_t s, uint32_t t);
qmxWord* qmxWriteTextureEnvColour(qmxWord* p, uint32_t colour);
qmxWord* qmxWriteTextureMapMode(qmxWord* p, uint32_t mapMode, uint32_t shadeU, uint32_t shadeV);
qmxWord* qmxWriteProjectionMapMode(qmxWord* p, uint32_t projectionMode);
qmxWord* qmxWriteTextureScale(qmxWord* p, float u, float v);
qmxWord* qmxWriteTextureOffset(qmxWord* p, float u, float v);
// index 0 projection (16 data words), 1 view, 2 world, 3 texture generation (12 each).
qmxWord* qmxWriteMatrix(qmxWord* p, int index, const qmxMatrix* m);
qmxWord* qmxWriteBoneIndex(qmxWord* p, int bone);
qmxWord* qmxWriteBoneData(qmxWord* p, const qmxMatrix* m);
qmxWord* qmxWriteBone(qmxWord* p, int bone, const qmxMatrix* m);
qmxWord* qmxWritePrimitive(qmxWord* p, uint32_t primitive, uint32_t vertexType, uint32_t count,
                           uint32_t indexAddress, uint32_t vertexAddress);
qmxWord* qmxWriteBezier(qmxWord* p, uint32_t vertexType, uint32_t u, uint32_t v, uint32_t indexAddress,
                        uint32_t vertexAddress);
qmxWord* qmxWriteSpline(qmxWord* p, uint32_t vertexType, uint32_t u, uint32_t v, uint32_t uEdge,
                        uint32_t vEdge, uint32_t indexAddress, uint32_t vertexAddress);
qmxWord* qmxWritePatchDivision(qmxWord* p, uint32_t s, uint32_t t);
qmxWord* qmxWritePatchPrimitive(qmxWord* p, int kind);
qmxWord* qmxWriteDepthRange(qmxWord* p, int nearDepth, int farDepth);
qmxWord* qmxWriteDepthOffset(qmxWord* p, int offset);
qmxWord* qmxWriteScreenOffset(qmxWord* p, uint32_t x, uint32_t y);
qmxWord* qmxWriteViewport(qmxWord* p, int centreX, int centreY, int width, int height);
qmxWord* qmxWriteBlend(qmxWord* p, uint32_t equation, uint32_t source, uint32_t destination,
                       uint32_t fixedA, uint32_t fixedB);
qmxWord* qmxWriteFog(qmxWord* p, uint32_t colour, float nearDistance, float farDistance);
qmxWord* qmxWriteColourMask(qmxWord* p, uint32_t mask);
qmxWord* qmxWriteStencilOp(qmxWord* p, uint32_t fail, uint32_t depthFail, uint32_t pass);
qmxWord* qmxWriteReturn(qmxWord* p);
qmxWord* qmxWriteCall(qmxWord* p, uint32_t address);
qmxWord* qmxWriteJump(qmxWord* p, uint32_t address);
qmxWord* qmxWriteEnd(qmxWord* p);
qmxWord* qmxWriteSignal(qmxWord* p, uint32_t signal, uint32_t value);
// A jump over n bytes of inline data; returns the jump target (the data starts at the return
// value of the jump words, p + 2).
qmxWord* qmxWriteSkip(qmxWord* p, uint32_t bytes);
// Bounding-box block: begin reserves the conditional jump word; end fills it. The box stack holds
// kQmxBoxDepth open blocks; a begin beyond it or an end without a begin writes nothing.
constexpr int kQmxBoxDepth = 8;
qmxWord* qmxWriteBoxBegin(qmxWord* p, uint32_t vertexType, uint32_t count, uint32_t indexAddress,
                          uint32_t vertexAddress);
qmxWord* qmxWriteBoxEnd(qmxWord* p, uint32_t address);
