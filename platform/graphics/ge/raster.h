// The rasteriser: screen-space primitives to fragments, and the per-fragment pipeline (texturing,
// fog, alpha, colour, stencil and depth tests, blending, logic op, dithering, masks, clear mode).
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/texture.h"

namespace platform::ge {

// A vertex after transform and projection. x, y in pixels of the drawing area (screen offset
// removed), z in depth units, rhw = 1 / clip w (1 in through mode). s, t, q: texture coordinates
// over the level-0 texture (texel = s / q * width). Colours 0..255.
struct ScreenVertex {
  float x, y, z, rhw;
  float s, t, q;
  float c[4];
  float sc[3];
  float fog;  // 1: no fog, 0: fog colour
};

struct RasterSetup;
// Writes a run of n fragments from (x0, y) rightwards: their depths and finished colours.
using SpanWriter = void (*)(const RasterSetup& r, int x0, int y, const int* z, const uint32_t* src, int n);

// Everything a primitive needs, read from the registers once per primitive.
struct RasterSetup {
  // Target buffers.
  uint8_t* colour;
  uint16_t* depth;
  int stride, depthStride, format;  // format 0 5650, 1 5551, 2 4444, 3 8888
  int left, top, right, bottom;     // inclusive clip rectangle (scissor, region and buffer bounds)
  bool clear;
  uint32_t clearFlags;
  bool through;
  bool gouraud;
  // Tests.
  bool depthTest, depthWrite, alphaTest, colourTest, stencilTest;
  uint32_t depthFunc, minDepth, maxDepth;
  uint32_t alphaFunc, alphaRef, alphaMask;
  uint32_t colourFunc, colourRef, colourMask;
  uint32_t stencilFunc, stencilRef, stencilMask, stencilFail, stencilDepthFail, stencilPass;
  // Colour stages.
  bool textured, fog, blend, logic, dither, secondary;
  uint32_t fogColour;
  uint32_t blendEq, blendSrc, blendDst, fixA, fixB;
  uint32_t logicOp;
  uint32_t writeMask;  // 0xAABBGGRR bits that are kept from the buffer
  int8_t ditherMatrix[16];
  uint32_t texFunction, envColour;
  bool texAlpha, texDouble;
  bool nearest;      // texture sampled with the nearest filter from level 0 only
  Sampler sample;    // level 0 with its filter when the level of detail changes neither, else null
  SpanSampler sampleSpan;  // the same over a run of fragments
  // Level 0's texels along a row, where sampleSpan is set: a run whose texel centres fall on its
  // pixel centres takes them as they are, whichever the filter.
  RowSampler sampleRow;
  bool alphaBlend;   // the usual source alpha / one minus source alpha blend
  bool plain;        // no alpha, colour, stencil or depth test, logic op or write mask
  SpanWriter writeSpan;  // the fragment pipeline for this state, chosen once
  // The same for a run of opaque colours, which the source-alpha blend leaves as they are.
  SpanWriter writeOpaqueSpan;
  bool earlyDepth;       // a fragment failing the depth test leaves no trace, so it needs no shading
  TextureSetup texture;
};

// Reads the registers into a setup; false with error set when a buffer or texture lies outside
// the memory map.
bool prepareRaster(const State& s, bool through, RasterSetup& r, std::string& error);
// The console address of the colour buffer the registers name.
uint32_t colourBufferAddress(const State& s);
// The pixels a sprite between two corners covers (inclusive); false when it covers none.
bool spritePixels(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b, int& minX, int& minY, int& maxX,
                  int& maxY);

void drawTriangle(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
// Axis-aligned rectangle between two corners; colour, depth and fog of the second.
void drawSprite(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b);
void drawLine(const RasterSetup& r, const ScreenVertex& a, const ScreenVertex& b);
void drawPoint(const RasterSetup& r, const ScreenVertex& a);

}  // namespace platform::ge
