// The console's graphics engine (GE): display-list queue calls, signal and finish callbacks, and the
// command numbers and argument fields of the engine's published command set.
//
// A GE word is (command << 24) | argument, with a 24-bit argument. A float argument is the IEEE
// single with its lowest 8 bits dropped. Addresses are 28-bit: BASE carries address bits 24-27 in
// argument bits 16-19 and the address command carries the low 24 bits.
//
// On the host a list runs when it is enqueued or its stall address moves, in one deterministic pass
// up to its stall address or its END; signal and finish callbacks run on the calling thread.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

// ---- Queue calls --------------------------------------------------------------------------------

// Signal and finish handlers: the argument of the SIGNAL or FINISH command (low 16 bits) and the
// registered word.
using SceGeCallback = void (*)(int id, void* arg);

struct SceGeCallbackData {
  SceGeCallback signalFunc;
  void* signalArg;
  SceGeCallback finishFunc;
  void* finishArg;
};

// Optional argument of an enqueue: its size and a context block saved and restored around the list.
struct SceGeListArgs {
  SceSize size;
  struct SceGeContext* context;
};

// The engine's register state as sceGeSaveContext keeps it.
struct SceGeContext {
  uint32_t words[512];
};

namespace sce {
// sceGeListSync / sceGeDrawSync modes.
constexpr int kGeSyncWait = 0;
constexpr int kGeSyncPeek = 1;
// List states answered by the sync calls.
constexpr int kGeListCompleted = 0;
constexpr int kGeListQueued = 1;
constexpr int kGeListDrawing = 2;
constexpr int kGeListStalling = 3;
constexpr int kGeListCancelled = 4;
// GE result codes.
constexpr int kGeErrorInvalidId = static_cast<int>(0x80000100);
constexpr int kGeErrorInvalidArgument = static_cast<int>(0x80000107);
constexpr int kGeErrorInvalidPointer = static_cast<int>(0x80000103);
}  // namespace sce

// Adds a list at the end (or head) of the queue; stall null runs it to its end. Returns the list id.
int sceGeListEnQueue(const void* list, void* stall, int cbid, SceGeListArgs* arg);
int sceGeListEnQueueHead(const void* list, void* stall, int cbid, SceGeListArgs* arg);
int sceGeListDeQueue(int qid);
// Moves the stall address of a list; the newly allowed commands run now.
int sceGeListUpdateStallAddr(int qid, void* stall);
// The state of one list / of the whole queue (sce::kGeList...).
int sceGeListSync(int qid, int syncType);
int sceGeDrawSync(int syncType);
// Registers signal and finish handlers; returns the callback id used by the enqueue calls.
int sceGeSetCallback(SceGeCallbackData* cb);
int sceGeUnsetCallback(int cbid);
int sceGeSaveContext(SceGeContext* context);
int sceGeRestoreContext(const SceGeContext* context);

// ---- Command numbers ----------------------------------------------------------------------------
// Every command the interpreter knows is listed here; any other number ends its list with a logged
// error, as does an address outside the console's memory map or a list that runs past its command
// budget (a jump loop). Spline patches (kSpline) and the compressed texture formats are refused the
// same way.

namespace platform::ge::cmd {

constexpr uint8_t kNop = 0x00;
constexpr uint8_t kVertexAddress = 0x01;   // low 24 bits of the vertex array (BASE, OFFSET added)
constexpr uint8_t kIndexAddress = 0x02;    // low 24 bits of the index array
constexpr uint8_t kPrimitive = 0x04;       // count (bits 0-15) | type << 16 (PrimitiveType)
constexpr uint8_t kBezier = 0x05;          // u count | v count << 8
constexpr uint8_t kSpline = 0x06;          // u count | v count << 8 | u edge << 16 | v edge << 18
constexpr uint8_t kBoundingBox = 0x07;     // vertex count of the box (sets the box result)
constexpr uint8_t kJump = 0x08;            // low 24 bits of the target
constexpr uint8_t kBoxJump = 0x09;         // jump when the last bounding box was outside the view
constexpr uint8_t kCall = 0x0A;
constexpr uint8_t kReturn = 0x0B;
constexpr uint8_t kEnd = 0x0C;
constexpr uint8_t kSignal = 0x0E;          // behaviour << 16 | value (the next word is END)
constexpr uint8_t kFinish = 0x0F;          // value in bits 0-15 (the next word is END)
constexpr uint8_t kBase = 0x10;            // address bits 24-27 in argument bits 16-19
constexpr uint8_t kVertexType = 0x12;      // see vtype below
constexpr uint8_t kOffsetAddress = 0x13;   // offset = argument << 8
constexpr uint8_t kOrigin = 0x14;          // offset = address of this word
constexpr uint8_t kRegion1 = 0x15;         // drawing region left | top << 10
constexpr uint8_t kRegion2 = 0x16;         // drawing region right | bottom << 10 (inclusive)
constexpr uint8_t kLightingEnable = 0x17;
constexpr uint8_t kLightEnable0 = 0x18;    // + light 0..3
constexpr uint8_t kClipEnable = 0x1C;      // depth clamp / clipping
constexpr uint8_t kCullEnable = 0x1D;
constexpr uint8_t kTextureEnable = 0x1E;
constexpr uint8_t kFogEnable = 0x1F;
constexpr uint8_t kDitherEnable = 0x20;
constexpr uint8_t kBlendEnable = 0x21;
constexpr uint8_t kAlphaTestEnable = 0x22;
constexpr uint8_t kDepthTestEnable = 0x23;
constexpr uint8_t kStencilTestEnable = 0x24;
constexpr uint8_t kAntiAliasEnable = 0x25;
constexpr uint8_t kPatchCullEnable = 0x26;
constexpr uint8_t kColourTestEnable = 0x27;
constexpr uint8_t kLogicOpEnable = 0x28;
constexpr uint8_t kBoneNumber = 0x2A;      // index of the next bone float (12 per bone)
constexpr uint8_t kBoneData = 0x2B;
constexpr uint8_t kMorphWeight0 = 0x2C;    // + morph target 0..7 (float)
constexpr uint8_t kPatchDivision = 0x36;   // s | t << 8
constexpr uint8_t kPatchPrimitive = 0x37;  // 0 triangles, 1 lines, 2 points
constexpr uint8_t kPatchFacing = 0x38;
constexpr uint8_t kWorldNumber = 0x3A;
constexpr uint8_t kWorldData = 0x3B;       // 12 floats: rows x, y, z, w, first three components
constexpr uint8_t kViewNumber = 0x3C;
constexpr uint8_t kViewData = 0x3D;        // 12 floats
constexpr uint8_t kProjectionNumber = 0x3E;
constexpr uint8_t kProjectionData = 0x3F;  // 16 floats
constexpr uint8_t kTexGenNumber = 0x40;
constexpr uint8_t kTexGenData = 0x41;      // 12 floats
constexpr uint8_t kViewportScaleX = 0x42;  // floats
constexpr uint8_t kViewportScaleY = 0x43;
constexpr uint8_t kViewportScaleZ = 0x44;
constexpr uint8_t kViewportCentreX = 0x45;
constexpr uint8_t kViewportCentreY = 0x46;
constexpr uint8_t kViewportCentreZ = 0x47;
constexpr uint8_t kTexScaleU = 0x48;       // floats
constexpr uint8_t kTexScaleV = 0x49;
constexpr uint8_t kTexOffsetU = 0x4A;
constexpr uint8_t kTexOffsetV = 0x4B;
constexpr uint8_t kScreenOffsetX = 0x4C;   // 12.4 fixed point
constexpr uint8_t kScreenOffsetY = 0x4D;
constexpr uint8_t kShadeMode = 0x50;       // 0 flat, 1 Gouraud
constexpr uint8_t kReverseNormal = 0x51;
constexpr uint8_t kMaterialSource = 0x53;  // bit 0 ambient, 1 diffuse, 2 specular from the vertex colour
constexpr uint8_t kMaterialEmissive = 0x54;
constexpr uint8_t kMaterialAmbient = 0x55;
constexpr uint8_t kMaterialDiffuse = 0x56;
constexpr uint8_t kMaterialSpecular = 0x57;
constexpr uint8_t kMaterialAlpha = 0x58;
constexpr uint8_t kSpecularPower = 0x5B;   // float
constexpr uint8_t kAmbientColour = 0x5C;
constexpr uint8_t kAmbientAlpha = 0x5D;
constexpr uint8_t kLightMode = 0x5E;       // 0 single colour, 1 separate specular
constexpr uint8_t kLightType0 = 0x5F;      // + light: computation (bits 0-1) | type << 8
constexpr uint8_t kLightPosition0 = 0x63;  // + 3 * light: x, y, z (floats)
constexpr uint8_t kLightDirection0 = 0x6F; // + 3 * light: x, y, z
constexpr uint8_t kLightAttenuation0 = 0x7B;  // + 3 * light: constant, linear, quadratic
constexpr uint8_t kSpotExponent0 = 0x87;   // + light
constexpr uint8_t kSpotCutoff0 = 0x8B;     // + light
constexpr uint8_t kLightAmbient0 = 0x8F;   // + 3 * light: ambient, diffuse, specular colours
constexpr uint8_t kLightDiffuse0 = 0x90;
constexpr uint8_t kLightSpecular0 = 0x91;
constexpr uint8_t kCullFace = 0x9B;        // 0: faces clockwise in the view (y up) are culled; 1: counter-clockwise
constexpr uint8_t kFrameBufferAddress = 0x9C;  // low 24 bits
constexpr uint8_t kFrameBufferWidth = 0x9D;    // width | address bits 24-31 << 16
constexpr uint8_t kDepthBufferAddress = 0x9E;
constexpr uint8_t kDepthBufferWidth = 0x9F;
constexpr uint8_t kTextureAddress0 = 0xA0;     // + level: low 24 bits
constexpr uint8_t kTextureBufferWidth0 = 0xA8; // + level: width | address bits 24-27 << 16
constexpr uint8_t kClutAddress = 0xB0;         // low 24 bits
constexpr uint8_t kClutAddressUpper = 0xB1;    // address bits 24-27 << 16
constexpr uint8_t kTransferSource = 0xB2;
constexpr uint8_t kTransferSourceWidth = 0xB3; // stride | address bits 24-31 << 16
constexpr uint8_t kTransferDestination = 0xB4;
constexpr uint8_t kTransferDestinationWidth = 0xB5;
constexpr uint8_t kTextureSize0 = 0xB8;        // + level: log2 width | log2 height << 8
constexpr uint8_t kTextureMapMode = 0xC0;      // map mode | projection mode << 8
constexpr uint8_t kTextureShadeLights = 0xC1;  // u light | v light << 8 (environment map)
constexpr uint8_t kTextureMode = 0xC2;         // swizzle | shared CLUT << 8 | max level << 16
constexpr uint8_t kTextureFormat = 0xC3;
constexpr uint8_t kClutLoad = 0xC4;            // number of 32-byte blocks
constexpr uint8_t kClutFormat = 0xC5;          // format | shift << 2 | mask << 8 | start << 16
constexpr uint8_t kTextureFilter = 0xC6;       // min | mag << 8
constexpr uint8_t kTextureWrap = 0xC7;         // s | t << 8: 0 repeat, 1 clamp
constexpr uint8_t kTextureLevel = 0xC8;        // mode | bias (signed 4.4) << 16
constexpr uint8_t kTextureFunction = 0xC9;     // function | RGBA << 8 | doubling << 16
constexpr uint8_t kTextureEnvColour = 0xCA;
constexpr uint8_t kTextureFlush = 0xCB;
constexpr uint8_t kTextureSync = 0xCC;
constexpr uint8_t kFogFar = 0xCD;              // float
constexpr uint8_t kFogRange = 0xCE;            // float 1 / (far - near)
constexpr uint8_t kFogColour = 0xCF;
constexpr uint8_t kTextureSlope = 0xD0;        // float
constexpr uint8_t kFrameBufferFormat = 0xD2;   // 0 5650, 1 5551, 2 4444, 3 8888
constexpr uint8_t kClearMode = 0xD3;           // on | flags << 8 (ClearFlag)
constexpr uint8_t kScissor1 = 0xD4;            // left | top << 10
constexpr uint8_t kScissor2 = 0xD5;            // right | bottom << 10 (inclusive)
constexpr uint8_t kMinDepth = 0xD6;
constexpr uint8_t kMaxDepth = 0xD7;
constexpr uint8_t kColourTest = 0xD8;          // 0 never, 1 always, 2 equal, 3 not equal
constexpr uint8_t kColourReference = 0xD9;
constexpr uint8_t kColourTestMask = 0xDA;
constexpr uint8_t kAlphaTest = 0xDB;           // function | reference << 8 | mask << 16
constexpr uint8_t kStencilTest = 0xDC;         // function | reference << 8 | mask << 16
constexpr uint8_t kStencilOp = 0xDD;           // fail | depth fail << 8 | pass << 16
constexpr uint8_t kDepthTest = 0xDE;           // function
constexpr uint8_t kBlendMode = 0xDF;           // source | destination << 4 | equation << 8
constexpr uint8_t kBlendFixedA = 0xE0;
constexpr uint8_t kBlendFixedB = 0xE1;
constexpr uint8_t kDither0 = 0xE2;             // + row 0..3: four signed 4-bit values
constexpr uint8_t kLogicOp = 0xE6;
constexpr uint8_t kDepthWriteDisable = 0xE7;
constexpr uint8_t kColourMask = 0xE8;          // RGB bits that are not written
constexpr uint8_t kAlphaMask = 0xE9;           // alpha bits that are not written
constexpr uint8_t kTransferStart = 0xEA;       // bit 0: 32-bit pixels
constexpr uint8_t kTransferSourcePosition = 0xEB;       // x | y << 10
constexpr uint8_t kTransferDestinationPosition = 0xEC;  // x | y << 10
constexpr uint8_t kTransferSize = 0xEE;        // (width - 1) | (height - 1) << 10

}  // namespace platform::ge::cmd

namespace platform::ge {

// Builds one command word.
constexpr uint32_t word(uint8_t command, uint32_t argument) {
  return uint32_t(command) << 24 | (argument & 0xFFFFFF);
}
// The float argument of a command (the single's top 24 bits).
inline uint32_t floatArgument(float f) {
  uint32_t bits;
  __builtin_memcpy(&bits, &f, 4);
  return bits >> 8;
}

// Primitive types (kPrimitive bits 16-18).
enum PrimitiveType : uint32_t {
  kPoints = 0,
  kLines = 1,
  kLineStrip = 2,
  kTriangles = 3,
  kTriangleStrip = 4,
  kTriangleFan = 5,
  kSprites = 6,
};

// Vertex type word (kVertexType). Order in memory: weights, texture coordinates, colour, normal,
// position, each aligned to its own component size.
namespace vtype {
constexpr uint32_t kTexture8 = 1, kTexture16 = 2, kTextureFloat = 3;  // bits 0-1
constexpr uint32_t kColour5650 = 4 << 2, kColour5551 = 5 << 2, kColour4444 = 6 << 2, kColour8888 = 7 << 2;
constexpr uint32_t kNormal8 = 1 << 5, kNormal16 = 2 << 5, kNormalFloat = 3 << 5;
constexpr uint32_t kVertex8 = 1 << 7, kVertex16 = 2 << 7, kVertexFloat = 3 << 7;
constexpr uint32_t kWeight8 = 1 << 9, kWeight16 = 2 << 9, kWeightFloat = 3 << 9;
constexpr uint32_t kIndex8 = 1 << 11, kIndex16 = 2 << 11;
constexpr uint32_t weights(int n) { return uint32_t(n - 1) << 14; }  // 1 to 8
constexpr uint32_t morphs(int n) { return uint32_t(n - 1) << 18; }   // 1 to 8
constexpr uint32_t kThrough = 1u << 23;  // 2D: positions are screen pixels, no transform or lighting
}  // namespace vtype

// Pixel formats of textures (kTextureFormat) and buffers.
enum TextureFormat : uint32_t {
  kTex5650 = 0, kTex5551 = 1, kTex4444 = 2, kTex8888 = 3,
  kTexT4 = 4, kTexT8 = 5, kTexT16 = 6, kTexT32 = 7,
  kTexDxt1 = 8, kTexDxt3 = 9, kTexDxt5 = 10,
};

// Test functions of the depth, alpha and stencil tests: the fragment value (depth, alpha) or the
// reference (stencil) compared with the buffer value or reference. Larger depth is nearer.
enum TestFunction : uint32_t {
  kNever = 0, kAlways = 1, kEqual = 2, kNotEqual = 3, kLess = 4, kLessEqual = 5, kGreater = 6, kGreaterEqual = 7,
};

enum StencilOperation : uint32_t {
  kKeep = 0, kZero = 1, kReplace = 2, kInvert = 3, kIncrement = 4, kDecrement = 5,
};

// Blend equations and factors (kBlendMode). Source factors 0 and 1 read the destination colour,
// destination factors 0 and 1 the source colour; kFixed uses kBlendFixedA / kBlendFixedB.
enum BlendEquation : uint32_t {
  kAdd = 0, kSubtract = 1, kReverseSubtract = 2, kMin = 3, kMax = 4, kAbs = 5,
};
enum BlendFactor : uint32_t {
  kOtherColour = 0, kOneMinusOtherColour = 1, kSourceAlpha = 2, kOneMinusSourceAlpha = 3,
  kDestinationAlpha = 4, kOneMinusDestinationAlpha = 5, kDoubleSourceAlpha = 6,
  kOneMinusDoubleSourceAlpha = 7, kDoubleDestinationAlpha = 8, kOneMinusDoubleDestinationAlpha = 9,
  kFixed = 10,
};

// Texture functions (kTextureFunction bits 0-2).
enum TextureFunction : uint32_t {
  kTexModulate = 0, kTexDecal = 1, kTexBlend = 2, kTexReplace = 3, kTexAdd = 4,
};

// Texture filters (kTextureFilter): nearest, linear, and the mip-mapped minifying filters.
enum TextureFilter : uint32_t {
  kNearest = 0, kLinear = 1, kNearestMipNearest = 4, kLinearMipNearest = 5,
  kNearestMipLinear = 6, kLinearMipLinear = 7,
};

// Texture map modes (kTextureMapMode bits 0-1) and projection sources (bits 8-9).
enum TextureMapMode : uint32_t { kMapUv = 0, kMapProjection = 1, kMapEnvironment = 2 };
enum ProjectionSource : uint32_t { kFromPosition = 0, kFromUv = 1, kFromNormalizedNormal = 2, kFromNormal = 3 };

// Clear mode flags (kClearMode bits 8-10).
namespace clear {
constexpr uint32_t kColour = 1, kStencil = 2, kDepth = 4;
}

// Signal behaviours (kSignal bits 16-23).
enum SignalBehaviour : uint32_t { kSignalSuspend = 1, kSignalContinue = 2 };

}  // namespace platform::ge
