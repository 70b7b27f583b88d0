// Render-state records turned into command words: the default frame state, blend modes, fog,
// the four hardware lights, ambient colour and view state; the light set built from the engine's
// light description; material revisions.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxmodel.h"

struct qmxFogRecord {
  float nearDistance, farDistance;
  uint32_t unused[2];
  uint32_t colour;
  uint32_t zero;
};

struct qmxDirectionalLight {
  qmxVector direction, colour;
};
struct qmxPointLight {
  qmxVector position, colour;
};
struct qmxSpotLightDesc {
  qmxVector position, direction, colour;
  float inner, outer, unused[2];
};
struct qmxSpotLight {
  qmxVector position, direction, colour;
  float cosOuter, spread, cosOuterSquared, invSinOuter;
};

struct qmxLightDesc {
  qmxVector ambient;
  uint32_t directionalCount;
  const qmxDirectionalLight* directional;
  uint32_t pointCount;
  const qmxPointLight* point;
  uint32_t spotCount;
  const qmxSpotLightDesc* spot;
};

struct qmxLightSet {
  qmxVector ambient;
  uint32_t directionalCount;
  qmxDirectionalLight* directional;
  uint32_t pointCount;
  qmxPointLight* point;
  uint32_t spotCount;
  qmxSpotLight* spot;
  qmxContext* context;
};

struct qmxTexture;
struct qmxClut;
// One entry of the engine's texture table, as the render context reads it.
// 16 bytes of console addresses, as the engine's texture registry keeps its table.
struct qmxTextureBinding {
  uint32_t word;     // the entry's texture name
  uint32_t texture;  // qmxTexture, or 0
  uint32_t clut;     // qmxClut, or 0
  uint32_t frame;
};
static_assert(sizeof(qmxTextureBinding) == 16);
// Texture image and parameter words of a texture record; a picture texture's frame sequence
// moves on by one vertical blank first.
qmxWord* qmxEmitTexture(qmxWord* p, qmxTexture* texture);
// CLUT words of palette frame `frame`; nothing unless the record is ready (state 2).
qmxWord* qmxEmitClut(qmxWord* p, const qmxClut* clut, uint32_t frame);
// CLUT then texture words of the binding of texture id n of the state.
qmxWord* qmxEmitMeshTexture(qmxWord* p, const qmxContext* c, const qmxRenderState* s, uint32_t n);

qmxWord* qmxEmitFog(qmxWord* p, const qmxRenderList* l);
qmxWord* qmxEmitLights(qmxWord* p, const qmxRenderList* l);
qmxWord* qmxEmitAmbient(qmxWord* p, const qmxRenderList* l);
qmxWord* qmxEmitViewState(qmxWord* p, const qmxRenderList* l);
qmxWord* qmxEmitBlend(qmxWord* p, uint32_t code);
qmxWord* qmxEmitDefaultBlend(qmxWord* p);
qmxWord* qmxEmitDefaultState(qmxWord* p);
const qmxLightSet* qmxLightSetBuild(qmxContext* c, const qmxLightDesc* desc);
void qmxLightDescInit(qmxLightDesc* desc);
int qmxPackageVectorInit();

namespace qmxModel {
int AdvanceMaterials(qmxModelFile* file);
}
// Points every texture-mapping entry of every layer whose record carries the id byte (+65) of
// `texture` at that record, and marks the material changed. Returns 0.
int qmxModelRebindTexture(qmxModelFile* file, const uint8_t* texture);

// The three integer parameters of a layer: the first words of its value set's values. A get gives
// 0 and a set returns 1 when the layer or the value is absent; a set returns 0 when stored.
int32_t qmxLayerGetParam1(const qmxChunk* layer);
int32_t qmxLayerGetParam2(const qmxChunk* layer);
int32_t qmxLayerGetParam3(const qmxChunk* layer);
int qmxLayerSetParam1(const qmxChunk* layer, int32_t value);
int qmxLayerSetParam2(const qmxChunk* layer, int32_t value);
int qmxLayerSetParam3(const qmxChunk* layer, int32_t value);
