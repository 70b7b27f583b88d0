// The GU library: the console's thin layer over the graphics engine (GE). Every call writes the GE
// command words of one piece of render state (or one drawing) into the display list being built;
// sceGuStart opens a list, sceGuFinish closes it, and a list of the direct kind is queued to the GE
// (sceGeListEnQueue) when it is opened and runs when it is finished.
//
// Three kinds of list, as on the console: a direct list (the frame's list, run by the GE), a call
// list (a sub-list ending in RET, called from another list with sceGuCallList) and a send list
// (queued by the caller). A call list may be opened while a direct list is open; finishing it
// returns to the list that was open before.
//
// Buffers (draw, display, depth) are given as offsets from the start of VRAM, as the console's
// library takes them; textures, CLUTs and lists are console addresses.
#pragma once

#include <cstdint>

#include "platform/graphics/gum_types.h"

namespace sce {
// List kinds of sceGuStart.
constexpr int kGuDirect = 0;
constexpr int kGuCall = 1;
constexpr int kGuSend = 2;

// Render states of sceGuEnable / sceGuDisable, in the library's numbering.
constexpr int kGuAlphaTest = 0;
constexpr int kGuDepthTest = 1;
constexpr int kGuScissorTest = 2;
constexpr int kGuStencilTest = 3;
constexpr int kGuBlend = 4;
constexpr int kGuCullFace = 5;
constexpr int kGuDither = 6;
constexpr int kGuFog = 7;
constexpr int kGuClipPlanes = 8;
constexpr int kGuTexture2D = 9;
constexpr int kGuLighting = 10;
constexpr int kGuLight0 = 11;  // 11..14: lights 0..3
constexpr int kGuLineSmooth = 15;
constexpr int kGuPatchCullFace = 16;
constexpr int kGuColorTest = 17;
constexpr int kGuColorLogicOp = 18;
constexpr int kGuFaceNormalReverse = 19;
constexpr int kGuPatchFace = 20;
constexpr int kGuFragment2X = 21;
constexpr int kGuStateCount = 22;

// Pixel formats (draw buffer, textures, CLUTs, image copies).
constexpr int kGuPsm5650 = 0;
constexpr int kGuPsm5551 = 1;
constexpr int kGuPsm4444 = 2;
constexpr int kGuPsm8888 = 3;
constexpr int kGuPsmT4 = 4;
constexpr int kGuPsmT8 = 5;
constexpr int kGuPsmT16 = 6;
constexpr int kGuPsmT32 = 7;

// Primitive kinds.
constexpr int kGuPoints = 0;
constexpr int kGuLines = 1;
constexpr int kGuLineStrip = 2;
constexpr int kGuTriangles = 3;
constexpr int kGuTriangleStrip = 4;
constexpr int kGuTriangleFan = 5;
constexpr int kGuSprites = 6;

// Vertex type fields (sceGuDrawArray): texture, colour, normal, position, weights, indices.
constexpr int kGuTexture8Bit = 1, kGuTexture16Bit = 2, kGuTexture32BitF = 3;
constexpr int kGuColor5650 = 4 << 2, kGuColor5551 = 5 << 2, kGuColor4444 = 6 << 2, kGuColor8888 = 7 << 2;
constexpr int kGuNormal8Bit = 1 << 5, kGuNormal16Bit = 2 << 5, kGuNormal32BitF = 3 << 5;
constexpr int kGuVertex8Bit = 1 << 7, kGuVertex16Bit = 2 << 7, kGuVertex32BitF = 3 << 7;
constexpr int kGuWeight8Bit = 1 << 9, kGuWeight16Bit = 2 << 9, kGuWeight32BitF = 3 << 9;
constexpr int kGuIndex8Bit = 1 << 11, kGuIndex16Bit = 2 << 11;
constexpr int kGuTransform2D = 1 << 23;  // positions are screen pixels ("through" mode)
constexpr int kGuTransform3D = 0;

// Test functions (alpha, depth, stencil; colour test uses the first four).
constexpr int kGuNever = 0, kGuAlways = 1, kGuEqual = 2, kGuNotEqual = 3;
constexpr int kGuLess = 4, kGuLequal = 5, kGuGreater = 6, kGuGequal = 7;

// Clear flags.
constexpr int kGuColorBufferBit = 1;
constexpr int kGuStencilBufferBit = 2;
constexpr int kGuDepthBufferBit = 4;

// Shading, front face, light kinds and components.
constexpr int kGuFlat = 0, kGuSmooth = 1;
constexpr int kGuCw = 0, kGuCcw = 1;
constexpr int kGuDirectional = 0, kGuPointLight = 1, kGuSpotLight = 2;
constexpr int kGuAmbient = 1, kGuDiffuse = 2, kGuSpecular = 4;
constexpr int kGuAmbientAndDiffuse = 3, kGuDiffuseAndSpecular = 6;
constexpr int kGuSingleColor = 0, kGuSeparateSpecularColor = 1;

// Texture functions, colour components, filters, wrap modes, level modes, map modes.
constexpr int kGuTfxModulate = 0, kGuTfxDecal = 1, kGuTfxBlend = 2, kGuTfxReplace = 3, kGuTfxAdd = 4;
constexpr int kGuTccRgb = 0, kGuTccRgba = 1;
constexpr int kGuNearest = 0, kGuLinear = 1;
constexpr int kGuNearestMipmapNearest = 4, kGuLinearMipmapNearest = 5;
constexpr int kGuNearestMipmapLinear = 6, kGuLinearMipmapLinear = 7;
constexpr int kGuRepeat = 0, kGuClamp = 1;
constexpr int kGuTextureAuto = 0, kGuTextureConst = 1, kGuTextureSlope = 2;
constexpr int kGuTextureCoords = 0, kGuTextureMatrix = 1, kGuEnvironmentMap = 2;

// Blend equations and factors.
constexpr int kGuAdd = 0, kGuSubtract = 1, kGuReverseSubtract = 2, kGuMin = 3, kGuMax = 4, kGuAbs = 5;
constexpr int kGuSrcColor = 0, kGuOneMinusSrcColor = 1, kGuSrcAlpha = 2, kGuOneMinusSrcAlpha = 3;
constexpr int kGuDstAlpha = 4, kGuOneMinusDstAlpha = 5, kGuFix = 10;
constexpr int kGuDstColor = 0, kGuOneMinusDstColor = 1;

// Stencil operations and logic operations (copy).
constexpr int kGuKeep = 0, kGuZero = 1, kGuReplace = 2, kGuInvert = 3, kGuIncr = 4, kGuDecr = 5;
constexpr int kGuCopy = 3;

// sceGuSync: what to wait for, and how.
constexpr int kGuSyncFinish = 0, kGuSyncSignal = 1, kGuSyncDone = 2, kGuSyncList = 3, kGuSyncSend = 4;
constexpr int kGuSyncWait = 0, kGuSyncNoWait = 1;

// sceGuSetCallback.
constexpr int kGuCallbackSignal = 1;
constexpr int kGuCallbackFinish = 4;
}  // namespace sce

// ---- Set-up and lists ----------------------------------------------------------------------------
void sceGuInit();
void sceGuTerm();
// Opens a list of the kind (sce::kGuDirect, kGuCall, kGuSend) at `list` (16-byte aligned is best).
void sceGuStart(int kind, void* list);
// Closes the open list; returns its size in bytes. A direct list runs now.
int sceGuFinish();
int sceGuFinishId(unsigned int id);
// Waits for (mode sce::kGuSyncWait) or peeks at (kGuSyncNoWait) the GE; returns the queue's state.
int sceGuSync(int mode, int what);
// Bytes written into the open list so far.
int sceGuCheckList();
// Takes `size` bytes (rounded up to 4) inside the open list, jumped over by the GE.
void* sceGuGetMemory(int size);
// Calls a call list from the open list.
void sceGuCallList(const void* list);
// Writes one command word (a raw argument or a float argument).
void sceGuSendCommandi(int command, int argument);
void sceGuSendCommandf(int command, float argument);
// Handlers of the FINISH and SIGNAL commands; returns the previous one.
using SceGuCallback = void (*)(int);
SceGuCallback sceGuSetCallback(int which, SceGuCallback callback);

// ---- Buffers and display --------------------------------------------------------------------------
void sceGuDrawBuffer(int psm, void* fbp, int fbw);
void sceGuDispBuffer(int width, int height, void* dbp, int dbw);
void sceGuDepthBuffer(void* zbp, int zbw);
// Exchanges the draw and display buffers; returns the new draw buffer (an offset into VRAM).
void* sceGuSwapBuffers();
// Display on (1) or off (0); returns the previous state.
int sceGuDisplay(int on);
// Screen offset of the drawing area inside the GE's 4096 x 4096 space.
void sceGuOffset(unsigned int x, unsigned int y);
void sceGuViewport(int cx, int cy, int width, int height);
void sceGuDepthRange(int nearZ, int farZ);
void sceGuDepthOffset(unsigned int offset);
void sceGuScissor(int x, int y, int width, int height);

// ---- States --------------------------------------------------------------------------------------
void sceGuEnable(int state);
void sceGuDisable(int state);
// Bit n set when state n is on.
int sceGuGetAllStatus();
void sceGuSetAllStatus(int status);
int sceGuGetStatus(int state);

// ---- Colours, lighting and material ---------------------------------------------------------------
void sceGuColor(unsigned int color);  // ambient, diffuse and specular material colour and alpha
void sceGuMaterial(int components, unsigned int color);
void sceGuModelColor(unsigned int emissive, unsigned int ambient, unsigned int diffuse, unsigned int specular);
void sceGuColorMaterial(int components);  // material components taken from the vertex colour
void sceGuAmbient(unsigned int color);       // ambient light
void sceGuAmbientColor(unsigned int color);  // material ambient colour and alpha
void sceGuSpecular(float power);
void sceGuLightMode(int mode);
void sceGuLight(int light, int type, int components, const ScePspFVector3* position);
void sceGuLightColor(int light, int component, unsigned int color);
void sceGuLightAtt(int light, float constant, float linear, float quadratic);
void sceGuLightSpot(int light, const ScePspFVector3* direction, float exponent, float cutoff);
void sceGuShadeModel(int mode);
void sceGuFrontFace(int order);
void sceGuFog(float nearZ, float farZ, unsigned int color);

// ---- Tests and blending ---------------------------------------------------------------------------
void sceGuColorFunc(int func, unsigned int color, unsigned int mask);
void sceGuAlphaFunc(int func, int value, int mask);
void sceGuStencilFunc(int func, int ref, int mask);
void sceGuStencilOp(int fail, int zfail, int zpass);
void sceGuDepthFunc(int func);
void sceGuDepthMask(int mask);  // 1: depth writes off
void sceGuBlendFunc(int op, int src, int dest, unsigned int srcfix, unsigned int destfix);
void sceGuLogicalOp(int op);
void sceGuPixelMask(unsigned int mask);  // bits set are not written (0xAABBGGRR)
void sceGuSetDither(const ScePspIMatrix4* matrix);

// ---- Textures --------------------------------------------------------------------------------------
void sceGuTexMode(int tpsm, int maxmips, int sharedClut, int swizzle);
void sceGuTexImage(int level, int width, int height, int tbw, const void* tbp);
void sceGuTexFunc(int tfx, int tcc);
void sceGuTexFilter(int min, int mag);
void sceGuTexWrap(int u, int v);
void sceGuTexEnvColor(unsigned int color);
void sceGuTexLevelMode(int mode, float bias);
void sceGuTexSlope(float slope);
void sceGuTexOffset(float u, float v);
void sceGuTexScale(float u, float v);
void sceGuTexMapMode(int mode, unsigned int lightU, unsigned int lightV);
void sceGuTexProjMapMode(int mode);
void sceGuTexFlush();
void sceGuTexSync();
void sceGuClutMode(int cpsm, int shift, int mask, int start);
// Loads `blocks` 32-byte blocks of colour table from `cbp`.
void sceGuClutLoad(int blocks, const void* cbp);

// ---- Clearing and drawing --------------------------------------------------------------------------
void sceGuClearColor(unsigned int color);
void sceGuClearDepth(unsigned int depth);
void sceGuClearStencil(unsigned int stencil);
void sceGuClear(int flags);
void sceGuDrawArray(int prim, int vtype, int count, const void* indices, const void* vertices);
// n primitives of `count` vertices each, one after another in the arrays.
void sceGuDrawArrayN(int prim, int vtype, int count, int n, const void* indices, const void* vertices);
// Sprite mode: a sprite covers tw x th texels and sw x sh pixels.
void sceGuSpriteMode(int tw, int th, int sw, int sh);
// One sprite of the sprite mode at (x, y, z) from texel (u, v); flip bit 0 mirrors u, bit 1 v.
void sceGuDrawSprite(int x, int y, int z, int u, int v, int flip, int rotation);
// Copies a rectangle of pixels between two buffers with the GE's transfer unit.
void sceGuCopyImage(int psm, int sx, int sy, int width, int height, int srcw, const void* src, int dx, int dy,
                    int destw, void* dest);
// Uploads one of the GE's matrices (0 projection, 1 view, 2 model, 3 texture generation).
void sceGuSetMatrix(int type, const ScePspFMatrix4* matrix);
