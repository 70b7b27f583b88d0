// The package model file ("QMX_BIN"): header check, the fix-up of every offset into a pointer in
// place and back, the display lists compiled at fix-up, and the model-level data access.
//
// The file is outside input. Before either conversion the whole tree is checked against the
// buffer's size: every offset and table lies inside the buffer, no word is converted twice (which
// also refuses cycles and shared records), names end inside the buffer, the records the runtime
// reads by position are large enough, and no word written after fix-up (display lists, draw-list
// tables, material and layer values) lies on structure, on another written word or on data the
// runtime reads. A refused file is left exactly as it was.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxchunk.h"
#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxwrite.h"

constexpr uint32_t kQmxModelVersion = 0x00100001;
constexpr uint32_t kQmxChunkTypeModel = 82;

struct qmxModelFile {
  char magic[8];  // "QMX_BIN"
  uint32_t version;
  uint32_t state;  // 0 offsets, 1 pointers
  qmxChunk root;
};
static_assert(sizeof(qmxModelFile) == 32);

// The root's payload.
struct qmxModelPayload {
  float centre[3];
  float radius;
  uint32_t baseMatrices;  // one 64-byte matrix per node
  uint32_t restPose;      // one 64-byte matrix per node
  uint32_t textureNames;  // table of N name pointers
  uint32_t ids;           // M u16 identifiers
  uint32_t idNames;       // table of M name pointers
  uint32_t word;
  uint32_t reserved;
  uint16_t textureCount;  // N
  uint16_t idCount;       // M
};
static_assert(sizeof(qmxModelPayload) == 48);

// A primitive's payload as the list compiler reads it.
struct qmxPrimitivePayload {
  uint32_t vertexType;
  uint32_t count;
  uint32_t indexAddress;
  uint32_t indexFlag;
  uint32_t vertexAddress;
  uint32_t vertexFlag;
  uint32_t reserved[3];
  uint8_t pad;
  uint8_t kind;  // +37
  uint8_t pad2[2];
};
static_assert(sizeof(qmxPrimitivePayload) == 40);

// The display-list area (payload of root slot 7).
struct qmxListArea {
  uint32_t words;  // pointer to the word buffer
  uint32_t count;  // number of words
};

int qmxModelCheckHeader(const void* file);
bool qmxChunkTypeAccepted(uint32_t code);
// Brings a buffer of `size` bytes into state 0 (offsets) or 1 (pointers). 0 done or nothing to
// do; 3 bad header, a type code of 90 or more with a payload, or a damaged tree; 4 wrong version
// or a rejected type code. On any failure the buffer is unchanged.
int qmxModelSetState(void* file, uint32_t size, uint32_t state);
int qmxModelFix(void* file, uint32_t size);
int qmxModelUnfix(void* file, uint32_t size);
// The display-list passes: compile every primitive group's lists into the area, or zero it.
void qmxModelCompileLists(qmxModelFile* file);
void qmxModelClearLists(qmxModelFile* file);
// Writes the group's display lists from the cursor and returns the cursor behind them.
qmxWord* qmxCompilePrimitiveLists(const qmxChunk* group, qmxWord* cursor);

// Model-level access (pointer form).
namespace qmxModel {
const qmxChunkModel* Root(const qmxModelFile* file);
const qmxModelPayload* Payload(const qmxModelFile* file);
int NodeCount(const qmxModelFile* file);
int MaterialCount(const qmxModelFile* file);
const qmxChunkMaterial* Material(const qmxModelFile* file, int i);
}  // namespace qmxModel
namespace qmxMaterial {
int LayerCount(const qmxChunkMaterial* material);
const qmxChunkLayer* Layer(const qmxChunkMaterial* material, int i);
}  // namespace qmxMaterial

const qmxMatrix* qmxModelNodeBaseMatrix(const qmxModelFile* file, int i);
const qmxMatrix* qmxModelRestPoseMatrix(const qmxModelFile* file, int i);
int qmxModelTextureCount(const qmxModelFile* file);
const char* qmxModelTextureName(const qmxModelFile* file, int i);
int qmxModelFindTexture(const qmxModelFile* file, const char* name);
uint32_t qmxModelWord(const qmxModelFile* file);
const char* qmxModelIdName(const qmxModelFile* file, int id);
int qmxModelNameId(const qmxModelFile* file, const char* name);
void qmxModelCopyBaseMatrices(const qmxModelFile* file, qmxMatrix* out);
void qmxModelWorldMatrices(const qmxModelFile* file, qmxMatrix* world, const qmxMatrix* local);
void qmxModelBounds(const qmxModelFile* file, qmxVector* centre, float* radius);
void qmxModelAddMaterialValue(qmxModelFile* file, int i, float d);
void qmxModelAddMaterialValues(qmxModelFile* file, float d);
