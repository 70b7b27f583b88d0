/*
 * Turns render-state records into graphics command words, and prepares the light sets and material
 * edits behind them. Emitters take the write pointer and return it advanced, so calls chain and
 * the caller must provide the room. Several write nothing when their record is absent, which
 * leaves the earlier hardware state in force. qmxLightSetBuild takes its memory from the context
 * and derives the spot values that qmxEmitLights later reads. The material functions edit loaded
 * model chunks in place: rebinding a texture sets a changed byte, which AdvanceMaterials answers
 * with a new revision.
 */
#include "engine/qmx/qmxstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxprim.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/qmx/qmxview.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/memory.h"

namespace {

qmxWord* words(qmxWord* p, std::initializer_list<qmxWord> list) {
  for (qmxWord w : list) *p++ = w;
  return p;
}

uint32_t pack(const qmxVector& c) { return qmxColourPack(&c); }

float rgbLength(const qmxVector& c) { return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z); }

// `first` is the direction for type 0 and the position for types 1 and 2. Those two send a
// unit-length colour, because attenuation() carries the brightness instead; the pair must stay
// together. Colour (3, 0, 4) has length 5 and is sent as (0.6, 0, 0.8).
qmxWord* light(qmxWord* p, int i, uint32_t type, const qmxVector& first, const qmxVector& colour) {
  const float length = rgbLength(colour);
  qmxVector c = colour;
  if (type != 0) qmxVectorScale(&c, &colour, 1.0f / length);
  const uint32_t packed = pack(c);
  *p++ = qmxCmd(0x90 + 3 * i, packed);
  *p++ = qmxCmd(0x91 + 3 * i, packed);
  *p++ = qmxCmd(0x18 + i, 1);
  *p++ = qmxCmdF(0x63 + 3 * i, first.x);
  *p++ = qmxCmdF(0x64 + 3 * i, first.y);
  *p++ = qmxCmdF(0x65 + 3 * i, first.z);
  *p++ = qmxCmd(0x5F + i, type << 8 | 1);
  return p;
}

// Sets only the linear term, to 1 / length. With colour length 5 the term is 0.2, so at distance
// 10 the divisor is 2 and the light gives its original colour divided by 10.
qmxWord* attenuation(qmxWord* p, int i, const qmxVector& colour) {
  *p++ = qmxCmdF(0x7B + 3 * i, 0.0f);
  *p++ = qmxCmdF(0x7C + 3 * i, 1.0f / rgbLength(colour));
  *p++ = qmxCmdF(0x7D + 3 * i, 0.0f);
  return p;
}

// A count of 0 gives null without allocating, so callers must test the count beside the pointer to
// tell an empty list from a failed allocation.
template <class T>
T* newArray(qmxContext* c, uint32_t count, uint32_t unitsEach) {
  return count ? static_cast<T*>(qmxContextAlloc(c, count * unitsEach)) : nullptr;
}

// The level word's bias: sixteenths of a level, truncated toward zero, within a signed byte.
uint32_t levelBiasByte(float bias) {
  // A bias of -0.5 becomes -8, stored as 0xF8; a bias of 10 would be 160 and is held at 127. NaN
  // passes through the clamp, so the b == b test turns it into 0 before the integer conversion,
  // which is undefined for NaN.
  const float b = std::clamp(bias * 16.0f, -128.0f, 127.0f);
  return static_cast<uint32_t>(static_cast<int32_t>(b == b ? b : 0.0f)) & 0xFF;
}

// The value k of a layer's value set (its texture transform), or null when it has none.
uint8_t* layerParam(const qmxChunk* layer, int k) {
  if (!layer || !layer->HasSingle(1)) return nullptr;
  return layer->Slot(1)->Slot(k)->Payload();
}
int32_t getParam(const qmxChunk* layer, int k) {
  const uint8_t* p = layerParam(layer, k);
  int32_t v = 0;
  // Copied bytewise, so the payload needs no particular alignment.
  if (p) std::memcpy(&v, p, 4);
  return v;
}
int setParam(const qmxChunk* layer, int k, int32_t value) {
  uint8_t* p = layerParam(layer, k);
  if (!p) return 1;
  std::memcpy(p, &value, 4);
  return 0;
}

}  // namespace

// The record's state picks where the image words come from; the function, wrap, colour and filter
// words follow whatever the state.
qmxWord* qmxEmitTexture(qmxWord* p, qmxTexture* t) {
  if (t->state == kQmxTextureTim2) {
    const uint32_t n = std::min<uint32_t>(t->geCount, kQmxTextureWords);
    for (uint32_t i = 0; i < n; ++i) *p++ = t->geWords[i];
  } else if (t->state == kQmxTextureGim && t->source) {
    SceGimPicture* picture = static_cast<SceGimPicture*>(t->source);
    // The step is taken on each emission, not each frame: a picture texture emitted twice in a
    // frame plays at double speed.
    sceGimPictureAdvance(picture, 1.0f / 60.0f);
    p = qmxCompileTextures(p, picture);
  }
  p = qmxWriteTextureFunction(p, t->function, t->alpha, t->doubling);
  p = qmxWriteTextureWrap(p, t->wrapS, t->wrapT);
  p = qmxWriteTextureEnvColour(p, t->envColour);
  p = qmxWriteTextureFilter(p, t->minFilter, t->magFilter);
  // A single-level texture skips the level mode, bias and slope words. The bias byte sits in bits
  // 16 to 23 above the mode.
  if (t->levels >= 2) {
    *p++ = qmxCmd(0xC8, t->levelMode | levelBiasByte(t->levelBias) << 16);
    *p++ = qmxCmdF(0xD0, t->slope);
  }
  return p;
}

qmxWord* qmxEmitClut(qmxWord* p, const qmxClut* clut, uint32_t frame) {
  if (clut->state != 2) return p;
  p = qmxWriteClutFormat(p, clut->format, 0, 0xFF, 0);
  // Palettes of a record lie back to back, so frame 2 of a 64-byte palette starts 128 bytes in.
  // The frame is not checked here and must be below clut->count.
  const uint32_t address = platform::memory::toConsole(clut->data) + frame * clut->bytes;
  return qmxWriteClutLoad(p, clut->units, address);
}

qmxWord* qmxEmitMeshTexture(qmxWord* p, const qmxContext* c, const qmxRenderState* s, uint32_t n) {
  // A negative id means no texture. This test also guards the table index below.
  if (n >= s->idCount || s->ids[n] < 0 || uint32_t(s->ids[n]) >= c->textureCount) return p;
  const qmxTextureBinding& b = static_cast<const qmxTextureBinding*>(c->textureTable)[s->ids[n]];
  if (b.clut) p = qmxEmitClut(p, reinterpret_cast<const qmxClut*>(uintptr_t{b.clut}), b.frame);
  if (b.texture) p = qmxEmitTexture(p, reinterpret_cast<qmxTexture*>(uintptr_t{b.texture}));
  return p;
}

qmxWord* qmxEmitFog(qmxWord* p, const qmxRenderList* l) {
  if (!l->fog) return words(p, {0x1F000000});
  p = qmxWriteFog(p, l->fog->colour, l->fog->nearDistance, l->fog->farDistance);
  return words(p, {0x1F000001});
}

// Directional, point and spot lights share four slots in that order, and the surplus is dropped:
// with three directional, two point and one spot light, slot 3 takes the first point light and the
// last two are lost.
qmxWord* qmxEmitLights(qmxWord* p, const qmxRenderList* l) {
  int i = 0;
  if (const qmxLightSet* s = l->lights) {
    for (uint32_t k = 0; k < s->directionalCount && i < 4; ++k, ++i)
      p = light(p, i, 0, s->directional[k].direction, s->directional[k].colour);
    for (uint32_t k = 0; k < s->pointCount && i < 4; ++k, ++i) {
      p = light(p, i, 1, s->point[k].position, s->point[k].colour);
      p = attenuation(p, i, s->point[k].colour);
    }
    for (uint32_t k = 0; k < s->spotCount && i < 4; ++k, ++i) {
      const qmxSpotLight& spot = s->spot[k];
      p = light(p, i, 2, spot.position, spot.colour);
      p = qmxWriteSpot(p, i, &spot.direction, spot.spread * spot.spread, spot.cosOuter);
      p = attenuation(p, i, spot.colour);
    }
  }
  // Unused slots are switched off explicitly, or lights from an earlier list would stay on. A list
  // with no light set switches off all four.
  for (; i < 4; ++i) *p++ = qmxCmd(0x18 + i, 0);
  return p;
}

qmxWord* qmxEmitAmbient(qmxWord* p, const qmxRenderList* l) {
  // The ambient colour lives in the light set, so without one the previous ambient stays.
  if (!l->lights) return p;
  return qmxWriteAmbient(p, pack(l->lights->ambient));
}

qmxWord* qmxEmitViewState(qmxWord* p, const qmxRenderList* l) {
  const qmxViewRecord* v = l->view;
  if (!v) return p;
  p = qmxWriteMatrix(p, 1, &v->geView);
  p = qmxWriteMatrix(p, 0, &v->geProjection);
  // The viewport scale is on the matrix diagonal and its centre in the fourth row.
  const qmxMatrix& vp = v->frustumViewport;
  *p++ = qmxCmdF(0x42, vp.m[0][0]);
  *p++ = qmxCmdF(0x43, vp.m[1][1]);
  *p++ = qmxCmdF(0x44, vp.m[2][2]);
  *p++ = qmxCmdF(0x45, vp.m[3][0]);
  *p++ = qmxCmdF(0x46, vp.m[3][1]);
  *p++ = qmxCmdF(0x47, vp.m[3][2]);
  *p++ = qmxCmd(0xD6, static_cast<uint32_t>(v->depthFar) & 0xFFFF);
  *p++ = qmxCmd(0xD7, static_cast<uint32_t>(v->depthNear) & 0xFFFF);
  const uint32_t x = v->scissorX, y = v->scissorY;
  // The hardware takes inclusive edges: x 0 with width 480 ends at 479.
  const uint32_t r = x + v->scissorWidth - 1, b = y + v->scissorHeight - 1;
  *p++ = qmxCmd(0xD4, x | y << 10);
  *p++ = qmxCmd(0xD5, r | b << 10);
  // The shared scissor record receives the same inclusive edges as the two words above; keep both
  // in step.
  qmxScissorState& s = qmxScissor();
  s = {1, x, y, r, b};
  return p;
}

// Code 0 keeps the blend in force, and an unlisted code falls back to the default blend. The
// others write the mode and both fixed colours, so no colour from an earlier blend remains.
qmxWord* qmxEmitBlend(qmxWord* p, uint32_t code) {
  switch (code) {
    case 0: return p;
    case 1: return words(p, {0xDF0000AA, 0xE0000000, 0xE1FFFFFF});
    case 2: return words(p, {0xDF0000AA, 0xE0FFFFFF, 0xE1000000});
    case 17: return words(p, {0xDF0000A2, 0xE0000000, 0xE1FFFFFF});
    case 18: return words(p, {0xDF0002A2, 0xE0000000, 0xE1FFFFFF});
    case 32: return words(p, {0xDF000054, 0xE0000000, 0xE1000000});
    case 33: return words(p, {0xDF0000A4, 0xE0000000, 0xE1FFFFFF});
    case 34: return words(p, {0xDF0002A4, 0xE0000000, 0xE1FFFFFF});
    default: return qmxEmitDefaultBlend(p);
  }
}

qmxWord* qmxEmitDefaultBlend(qmxWord* p) { return words(p, {0xDF000032, 0xE0000000, 0xE1000000}); }

qmxWord* qmxEmitDefaultState(qmxWord* p) {
  p = qmxEmitDefaultBlend(p);
  // The last two words open the scissor to 480 by 272: 0x43DDF is 479 | 271 << 10. The shared
  // scissor record is not touched here.
  return words(p, {0x21000001, 0x22000001, 0xDBFF0006, 0x23000001, 0xDE000007, 0x24000000, 0x1D000000, 0x1F000000,
                   0x27000000, 0x28000000, 0x1E000000, 0xD4000000, 0xD5043DDF});
}

// Copies the description's lights, so its arrays may go afterwards. Returns null when an
// allocation fails; the counts are filled in only once all needed arrays exist.
const qmxLightSet* qmxLightSetBuild(qmxContext* c, const qmxLightDesc* d) {
  qmxLightSet* s = qmxContextNew<qmxLightSet>(c);
  if (!s) return nullptr;
  s->context = c;
  s->ambient = d->ambient;
  s->directional = newArray<qmxDirectionalLight>(c, d->directionalCount, 2);
  s->point = newArray<qmxPointLight>(c, d->pointCount, 2);
  s->spot = newArray<qmxSpotLight>(c, d->spotCount, 4);
  if ((d->directionalCount && !s->directional) || (d->pointCount && !s->point) || (d->spotCount && !s->spot))
    return nullptr;
  s->directionalCount = d->directionalCount;
  s->pointCount = d->pointCount;
  s->spotCount = d->spotCount;
  for (uint32_t i = 0; i < d->directionalCount; ++i) {
    qmxVectorNormalize(&s->directional[i].direction, &d->directional[i].direction);
    s->directional[i].colour = d->directional[i].colour;
  }
  for (uint32_t i = 0; i < d->pointCount; ++i) s->point[i] = d->point[i];
  for (uint32_t i = 0; i < d->spotCount; ++i) {
    const qmxSpotLightDesc& in = d->spot[i];
    qmxSpotLight& out = s->spot[i];
    out.position = in.position;
    qmxVectorNormalize(&out.direction, &in.direction);
    out.colour = in.colour;
    // The limits stay 0.001 inside 0 and a right angle, which keeps both the cosine and the sine
    // of the outer angle above zero.
    const float outer = std::clamp(in.outer, 0.001f, 1.5697963f);
    // The inner angle is held to 95% of the outer so that the cosines below differ. With both
    // given as 1.0, inner becomes 0.95 and spread is 1 / (0.5817 - 0.5403), about 24.2.
    const float inner = std::min(std::clamp(in.inner, 0.001f, 1.5697963f), 0.95f * outer);
    out.cosOuter = std::cos(outer);
    out.spread = 1.0f / (std::cos(inner) - out.cosOuter);
    out.cosOuterSquared = out.cosOuter * out.cosOuter;
    out.invSinOuter = 1.0f / std::sin(outer);
  }
  return s;
}

void qmxLightDescInit(qmxLightDesc* d) { *d = qmxLightDesc{}; }

int qmxPackageVectorInit() {
  qmxVfpuInit();
  qmxPrimReset();
  return 0;
}

namespace qmxModel {
// Payload byte 12 is the changed mark and bytes 8 and 9 a 16-bit revision that wraps from 65535 to
// 0. The mark is not cleared here, so a marked material advances on every call.
int AdvanceMaterials(qmxModelFile* file) {
  for (int i = 0; i < MaterialCount(file); ++i) {
    uint8_t* p = Material(file, i)->Payload();
    if (!p || !p[12]) continue;
    uint16_t revision;
    std::memcpy(&revision, p + 8, 2);
    ++revision;
    std::memcpy(p + 8, &revision, 2);
  }
  return 0;
}
}  // namespace qmxModel

int qmxModelRebindTexture(qmxModelFile* file, const uint8_t* texture) {
  for (int i = 0; i < qmxModel::MaterialCount(file); ++i) {
    const qmxChunkMaterial* m = qmxModel::Material(file, i);
    bool changed = false;
    for (uint32_t k = 0; k < m->ListCount(0); ++k) {
      const qmxChunk* layer = m->ListItem(0, k);
      for (uint32_t e = 0; e < layer->ListCount(3); ++e) {
        qmxChunk* entry = const_cast<qmxChunk*>(layer->ListItem(3, e));
        const uint8_t* record = entry->Payload();
        if (!record || record[65] != texture[65]) continue;
        // The entry now refers to the caller's record itself, not a copy, so that record must live
        // as long as the model uses it.
        entry->payload = qmxAddressOf(texture);
        changed = true;
      }
    }
    if (changed) m->Payload()[12] = 1;
  }
  return 0;
}

// Parameters count from 1 and the stored values from 0. Each is the raw first four bytes of the
// value, read as an integer without conversion.
int32_t qmxLayerGetParam1(const qmxChunk* layer) { return getParam(layer, 0); }
int32_t qmxLayerGetParam2(const qmxChunk* layer) { return getParam(layer, 1); }
int32_t qmxLayerGetParam3(const qmxChunk* layer) { return getParam(layer, 2); }
int qmxLayerSetParam1(const qmxChunk* layer, int32_t value) { return setParam(layer, 0, value); }
int qmxLayerSetParam2(const qmxChunk* layer, int32_t value) { return setParam(layer, 1, value); }
int qmxLayerSetParam3(const qmxChunk* layer, int32_t value) { return setParam(layer, 2, value); }
