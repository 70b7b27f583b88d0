// The platform model library: models read from GMO files in memory, posed by keyed motions and
// drawn through the GU library into the open display list.
//
// File format (all numbers little-endian; offsets count from the start of the file):
//
//   File header, 16 bytes:
//     0  char[4] magic "GMO\0"
//     4  u16     version (1)
//     6  u16     model count (1..64)
//     8  u32     file size in bytes (must not exceed the bytes given)
//    12  u32     offset of the model table: model count x u32 offsets of model headers
//   Model header, 32 bytes:
//     0  u32 part count (1..256)       4  u32 offset of the part records
//     8  u32 texture count (0..64)    12  u32 offset of the texture records
//    16  u32 motion count (0..64)     20  u32 offset of the motion records
//    24  u32 reserved (0)             28  u32 reserved (0)
//   Part record, 112 bytes (a node of the hierarchy with its mesh; parents come first):
//     0  char[16] name (NUL-terminated)
//    16  float[16] local matrix, row by row, translation in row 3
//    80  i32 parent part (-1: the model's root)
//    84  i32 texture (-1: untextured)
//    88  u32 GE vertex type (no weights, morphs, indices or 2D transform; position present)
//    92  u32 primitive (3 triangles, 4 strip, 5 fan)
//    96  u32 vertex count (0: a node without mesh)
//   100  u32 offset of the vertices
//   104  u32 vertex bytes (count x the type's vertex size)
//   108  u32 reserved (0)
//   Texture record, 40 bytes:
//     0  char[32] name (NUL-terminated), looked up through the texture hook
//    32  u32 offset of an embedded picture (GIM or TIM2), 0 when none
//    36  u32 size of the embedded picture (0 when none)
//   Motion record, 32 bytes:
//     0  char[16] name     16 float length in frames (> 0)
//    20  u32 key count (0..256)   24 u32 offset of the key records   28 u32 reserved (0)
//   Key record (one animated part), 32 bytes:
//     0  char[16] name     16 u32 part index   20 u32 frame count (1..4096)
//    24  u32 offset of the frames   28 u32 reserved (0)
//   Frame, 28 bytes: float time (frames, strictly increasing), float[3] translation,
//     float[3] rotation (radians about x, then y, then z). A keyed part's local matrix becomes
//     rotation x translation at the motion's time, linearly interpolated between frames.
//
// Everything read from a file is checked (every count, offset and size) before use; a damaged
// file is refused with an error code and nothing outside the given bytes is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/gum_types.h"

struct SceGimPicture;
struct SceGmoModel;

namespace sce {
constexpr int kGmoErrorArgument = static_cast<int>(0x80020001);
constexpr int kGmoErrorFormat = static_cast<int>(0x80020002);  // damaged or unsupported file
constexpr int kGmoErrorMemory = static_cast<int>(0x80020003);  // a hook or a work area gave nothing
constexpr int kGmoMaxModels = 64;
constexpr int kGmoMaxParts = 256;
constexpr int kGmoMaxTextures = 64;
constexpr int kGmoMaxMotions = 64;
constexpr int kGmoMaxKeys = 256;
constexpr int kGmoMaxFrames = 4096;
constexpr int kGmoNameBytes = 16;
constexpr int kGmoTextureNameBytes = 32;

// Draw mode bits of sceGmoModelDraw.
constexpr int kGmoDrawTextures = 0x01;  // bind each part's texture (otherwise untextured)
constexpr int kGmoDrawCull = 0x08;      // leave face culling on (otherwise it is turned off)
constexpr int kGmoDrawMatrices = 0x10;  // load each part's world matrix as the GE model matrix
constexpr int kGmoDrawPose = 0x20;      // with kGmoDrawMatrices: each part's posed matrix, else the world matrix

// Work areas of sceGmoSetWorkArea.
constexpr int kGmoAreaMemory = 0;  // records, through the memory hooks
constexpr int kGmoAreaGe = 1;      // vertices the GE reads, through the video memory hooks
}  // namespace sce

// Memory hooks. Null restores the default (the user partition).
using SceGmoAlloc = void* (*)(unsigned int size);
using SceGmoFree = void (*)(void* p);
void sceGmoSetMemoryHooks(SceGmoAlloc alloc, SceGmoFree free);
void sceGmoSetVideoMemoryHooks(SceGmoAlloc alloc, SceGmoFree free);
// Texture hooks: `lookup` gives the picture of a texture the file names (null: untextured; the
// model never frees it); `name` is told of every picture made from a texture embedded in the file
// and returns 1 when it takes the picture over (the library then never frees it), else 0.
using SceGmoTextureLookup = SceGimPicture* (*)(const char* name);
using SceGmoTextureName = int (*)(const char* name, SceGimPicture* picture);
void sceGmoSetTextureHooks(SceGmoTextureLookup lookup, SceGmoTextureName name);

// Limits what a work area may hold at once (bytes) and the alignment of its blocks; allocations
// beyond the limit fail. 0 or an error.
int sceGmoSetWorkArea(int area, unsigned int size, unsigned int alignment);
// Lifts both limits again.
void sceGmoReleaseWorkArea();
// Bytes a work area holds now.
unsigned int sceGmoGetWorkAreaUsed(int area);

// 1 when the bytes are a GMO file this library reads in full (every record checked), else 0.
int sceGmoCheckFile(const void* data, size_t size);
// The model count of an accepted file whose model `index` exists, else an error.
int sceGmoParseHeader(const void* data, size_t size, int index);

// An empty model; null when memory runs out.
SceGmoModel* sceGmoModelCreate();
// Reads model `index` of a file into the model (the bytes are copied). 0 or an error (the model
// is then empty). The texture hooks run during the call.
int sceGmoModelLoad(SceGmoModel* model, const void* data, size_t size, int index);
// A separate model sharing the source's geometry, textures and motions; its pose, world matrix,
// motion and texture replacements are its own. Null when memory runs out.
SceGmoModel* sceGmoModelClone(const SceGmoModel* source);
void sceGmoModelDelete(SceGmoModel* model);
// World matrix identity, no motion, speed 1, loop off, no range.
void sceGmoModelSetDefaults(SceGmoModel* model);
void sceGmoModelSetWorldMatrix(SceGmoModel* model, const ScePspFMatrix4* matrix);

// Motions: select one (-1 or out of range: none) at a start time in frames.
int sceGmoModelSetMotion(SceGmoModel* model, int motion, float startTime);
int sceGmoModelGetMotion(const SceGmoModel* model);
void sceGmoModelSetMotionLoop(SceGmoModel* model, int loop);
// Limits the motion to [start, end] (start <= end); start = end = 0 lifts the limit.
void sceGmoModelSetMotionRange(SceGmoModel* model, float start, float end);
// Frames per frame; negative runs the motion backwards.
void sceGmoModelSetMotionSpeed(SceGmoModel* model, float speed);
// Moves the motion time on by step x speed: past an end it wraps (loop) or stops at the end.
// The motion time afterwards.
float sceGmoModelAdvanceMotion(SceGmoModel* model, float step);
float sceGmoModelGetMotionTime(const SceGmoModel* model);

// Poses the parts from the motion and computes their world matrices.
void sceGmoModelUpdate(SceGmoModel* model);
// Writes the model into the open display list (mode: sce::kGmoDraw* bits).
void sceGmoModelDraw(const SceGmoModel* model, int mode);

// Parts: count, name, index by name (-1), world matrix of the last update (null out of range).
int sceGmoModelGetPartCount(const SceGmoModel* model);
const char* sceGmoModelGetPartName(const SceGmoModel* model, int part);
int sceGmoModelFindPart(const SceGmoModel* model, const char* name);
const ScePspFMatrix4* sceGmoModelGetPartMatrix(const SceGmoModel* model, int part);
// Textures: count, the name the file gives, the picture in use (null: none), and a replacement
// picture for one texture (0 or an error; the model does not own it).
int sceGmoModelGetTextureCount(const SceGmoModel* model);
const char* sceGmoModelGetTextureName(const SceGmoModel* model, int texture);
SceGimPicture* sceGmoModelGetTexture(const SceGmoModel* model, int texture);
int sceGmoModelSetTexture(SceGmoModel* model, int texture, SceGimPicture* picture);
// Motions: count, name, length in frames, key count and key names (null or 0 out of range).
int sceGmoModelGetMotionCount(const SceGmoModel* model);
const char* sceGmoModelGetMotionName(const SceGmoModel* model, int motion);
float sceGmoModelGetMotionLength(const SceGmoModel* model, int motion);
int sceGmoModelGetKeyCount(const SceGmoModel* model, int motion);
const char* sceGmoModelGetKeyName(const SceGmoModel* model, int motion, int key);
