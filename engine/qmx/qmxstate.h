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

// One entry of the engine's texture table, as the render context reads it.
struct qmxTexture;
struct qmxClut;
// 16 bytes of console addresses, as the engine's texture registry keeps its table.
struct qmxTextureBinding {
  uint32_t word;     // the entry's texture name
  uint32_t texture;  // qmxTexture, or 0
  uint32_t clut;     // qmxClut, or 0
  uint32_t frame;
};
static_assert(sizeof(qmxTextureBinding) == 16);
// Texture and CLUT words of a texture record; they belong with the package textures
// (qmxtexture.cpp), which replace these weak definitions (which write nothing).
qmxWord* qmxEmitTexture(qmxWord* p, qmxTexture* texture);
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
