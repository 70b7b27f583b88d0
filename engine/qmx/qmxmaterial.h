// Material display-list compiler: a material becomes one base list (lights, fog, view) and one
// list per texture layer (texture, blend, colours, tests, culling, texture transform and mapping),
// kept in a binding found again through a 256-bucket hash per render list.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxchunk.h"
#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"

struct qmxMaterialBinding {
  uint32_t hash;
  qmxMaterialBinding* next;
  qmxMaterialBinding* previous;
  qmxRenderState* state;
  uint32_t stateWord;
  uint32_t sorted;
  uint32_t layerCount;
  uint32_t* layerLists;  // cached addresses
  uint32_t baseList;     // cached address
  const qmxViewRecord* view;
  const qmxLightSet* lights;
  const qmxFogRecord* fog;
  const qmxChunk* material;
  uint16_t revision;
};

// A node's override record (payload of its slot 0).
struct qmxOverride {
  float colour[4];
  float mode;  // 1.0: add the colour
  float pad[3];
  float priority;
  uint8_t apply;  // +36
  uint8_t drawn;  // +37
  uint8_t pad2[10];
};
static_assert(sizeof(qmxOverride) == 48);

struct qmxFogDesc {
  qmxVector colour;
  float d0, t0, d1, t1;
};

// Bucket links: insert the binding right after `other`; unlink it and insert it after `other`.
void qmxBindingInsertAfter(qmxMaterialBinding* b, qmxMaterialBinding* other);
void qmxBindingMoveAfter(qmxMaterialBinding* b, qmxMaterialBinding* other);

qmxRenderState* qmxRenderListStateForMaterial(qmxRenderList* l, const qmxChunk* material,
                                              const qmxOverride* override);
// The binding for the render list, compiled when needed; null when frame memory is short.
qmxMaterialBinding* qmxMaterialBind(qmxRenderList* l, const qmxChunk* material, const qmxOverride* override);
bool qmxCompileMaterial(qmxMaterialBinding* b, qmxRenderList* l, const qmxOverride* override);
// Texture image and CLUT words of a GIM picture's current frame (with frame blending, the current
// and the next frame as levels 0 and 1); nothing without a picture.
struct SceGimPicture;
qmxWord* qmxCompileTextures(qmxWord* p, const SceGimPicture* picture);
void qmxFogInit(qmxFogDesc* fog);
const qmxFogRecord* qmxFogCompile(qmxContext* c, const qmxFogDesc* fog);
