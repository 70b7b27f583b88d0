/*
 * Turns a material chunk into GE display lists and keeps the result for reuse. qmxMaterialBind
 * looks in the render list's hash buckets for a binding made with the same material, revision,
 * view, lights and fog; on a miss it gets a render state and has qmxCompileMaterial write one base
 * list, then one list per layer, at the context's write pointer. Because those pointers are part
 * of the key, view, lights and fog must be set on the render list before binding. Picture textures
 * and fog records are compiled by separate entry points that share the same word writers.
 */
#include "engine/qmx/qmxmaterial.h"

#include <algorithm>
#include <cstring>

#include "engine/qmx/qmxanim.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"
#include "engine/qmx/qmxvram.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/memory.h"

namespace {

// Layer record fields.
struct LayerRecord {
  // Not owned. The readers below copy bytes out with memcpy because offsets need not be aligned;
  // nothing checks the length, so the payload must reach byte 54, the highest offset compileLayer
  // reads.
  const uint8_t* p;
  float f32(int at) const {
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
  int32_t i32(int at) const {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
  uint8_t u8(int at) const { return p[at]; }
};

// A test reference from a float of the file: x 255 and truncated, kept within a byte (a value
// out of range, or NaN, must not reach the integer conversion).
uint32_t referenceByte(float f) {
  const float v = f * 255.0f;
  // 0.5 gives 127.5 and so 127. NaN fails the first comparison and becomes 0.
  return v >= 0.0f ? (v < 255.0f ? static_cast<uint32_t>(v) : 255u) : 0u;
}

// Translates the low four bits of a layer's test byte into the low bits of that test's word.
// Callers mask the index with 15, so it stays inside the table.
const uint8_t kCompare[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2};

// Bytes 8 and 9 of the material payload. Changing them makes cached bindings miss, which forces a
// recompile.
uint16_t revisionOf(const qmxChunk* m) {
  uint16_t r;
  std::memcpy(&r, m->Payload() + 8, 2);
  return r;
}

// Only the low byte picks the bucket, so the two folds bring the upper bytes down into it:
// 0x01020300 becomes 0x01020402, then 0x01030606, bucket 6 instead of 0. Different inputs can
// still give equal sums, which is why qmxMaterialBind compares every field as well.
uint32_t bindingHash(const qmxRenderList* l, const qmxChunk* m) {
  uint32_t h = qmxAddressOf(l->view) + qmxAddressOf(l->lights) + qmxAddressOf(l->fog) + qmxAddressOf(m) +
               revisionOf(m);
  h += h / 65536;
  h += h / 256;
  return h;
}

// Maps the stored value linearly: 0.9 gives power 0 and 1.0 gives about 5.
qmxWord* specular(qmxWord* p, const LayerRecord& layer) {
  return qmxWriteSpecularPower(p, (layer.f32(12) - 0.9f) * 50.0f);
}

// The words of one texture layer (steps 2 to 14 of the compile).
qmxWord* compileLayer(qmxWord* p, qmxRenderList* l, const qmxChunk* layerChunk, const qmxOverride* o,
                      const qmxRenderState* state, uint32_t& slot) {
  // Words are written without a bounds check; the room was reserved by qmxCompileMaterial.
  const LayerRecord layer{layerChunk->Payload()};
  const qmxContext* c = l->context;
  if (layer.i32(28) < 0) {
    *p++ = 0x1E000000;
  } else {
    // slot advances only for textured layers, so it counts them in the order in which
    // qmxRenderListStateForMaterial gathers their ids.
    p = qmxEmitMeshTexture(p, c, state, slot++);
    *p++ = 0x1E000001;
  }
  p = qmxEmitBlend(p, uint32_t(layer.i32(36)));

  float a[4] = {0, 0, 0, 1};
  bool emissive = false, hasColour = false;
  // The animated colour is evaluated at a fixed 0.0f and baked into the list. The second vector's
  // first component must be exactly 1.0 to select the emissive path.
  if (layerChunk->HasSingle(0)) {
    const qmxChunk* node = layerChunk->Slot(0);
    float b[4] = {0, 0, 0, 0};
    qmxAnimVector(node->Slot(0), a, 0.0f);
    qmxAnimVector(node->Slot(1), b, 0.0f);
    emissive = b[0] == 1.0f;
    hasColour = true;
  }
  // Mode 1.0 adds to the layer's colour and forces the emissive path; any other mode replaces the
  // colour and leaves emissive as the layer set it. Sums above 1 are clamped later by
  // qmxColourPack.
  if (o && o->apply) {
    if (o->mode == 1.0f) {
      for (int k = 0; k < 4; ++k) a[k] += o->colour[k];
      emissive = true;
    } else {
      for (int k = 0; k < 4; ++k) a[k] = o->colour[k];
    }
    hasColour = true;
  }
  const qmxVector av = {a[0], a[1], a[2], a[3]};
  const uint32_t colour = qmxColourPack(&av);
  const uint8_t mode = layer.u8(50);
  // True when there is a colour that is not emissive. It then goes into the 0x55 word with its top
  // byte in 0x58; an emissive colour goes into 0x54 instead.
  const bool plainColour = hasColour && !emissive;
  if (plainColour) {
    *p++ = 0x54000000;
    *p++ = qmxCmd(0x55, colour);
    *p++ = qmxCmd(0x58, colour >> 24);
    if (mode == 0) *p++ = 0x57000000, *p++ = 0x56000000;
    else if (mode == 1) *p++ = 0x57000000, *p++ = qmxCmd(0x56, colour);
    else if (mode == 2) *p++ = qmxCmd(0x57, colour), *p++ = 0x56000000, p = specular(p, layer);
  } else {
    *p++ = emissive ? qmxCmd(0x54, colour) : 0x54000000;
    if (mode == 0) *p++ = 0x57000000, *p++ = 0x56000000;
    else if (mode == 1) *p++ = 0x57000000;
    else if (mode == 2) *p++ = 0x56000000, p = specular(p, layer);
  }
  if (mode == 0) {
    *p++ = 0x5CFFFFFF;
    *p++ = 0x5D0000FF;
  } else if (layer.u8(54)) {
    // Depends on the render list's lights, one reason why they belong to the binding's key.
    p = qmxEmitAmbient(p, l);
  } else {
    *p++ = 0x5C000000;
    *p++ = 0x5D0000FF;
  }
  *p++ = 0x17000001;
  *p++ = plainColour ? 0x53000000 : (0x53000001 | (mode == 1 ? 2 : 0) | (mode == 2 ? 4 : 0));

  const uint8_t flags = layer.u8(51);
  *p++ = 0xE7000000 | (flags >> 4 & 1);
  // Each of the low three flag bits opens one byte of the mask, and either bit of 0x28 opens the
  // top byte: flags 0x09 give 0xFF0000FF.
  uint32_t mask = 0;
  if (flags & 1) mask |= 0xFF;
  if (flags & 2) mask |= 0xFF00;
  if (flags & 4) mask |= 0xFF0000;
  if (flags & 0x28) mask |= 0xFF000000;
  p = qmxWriteColourMask(p, mask);
  // A zero byte emits nothing, leaving this test as earlier words set it. Otherwise the reference
  // sits in bits 8 to 15: 0.5 contributes 0x7F00.
  if (layer.u8(45)) {
    const uint32_t ref = referenceByte(layer.f32(16));
    *p++ = 0xDB000000 | kCompare[layer.u8(45) & 15] | ref << 8 | 0xFF << 16;
    *p++ = 0x22000001;
  }
  if (layer.u8(47)) {
    *p++ = 0xDE000000 | kCompare[layer.u8(47) & 15];
    *p++ = 0x23000001;
  }
  if (layer.u8(53)) {
    const uint32_t ref = referenceByte(layer.f32(40));
    *p++ = 0xDC000000 | kCompare[layer.u8(53) & 15] | ref << 8 | 0xFF << 16;
    *p++ = 0x24000001;
  }
  switch (layer.u8(48)) {
    case 0: *p++ = 0x1D000000; break;
    case 1: *p++ = 0x1D000001, *p++ = 0x9B000000; break;
    case 2: *p++ = 0x1D000001, *p++ = 0x9B000001; break;
    default: break;
  }
  // Without a fog record on the list no word is written at all, whatever the layer's byte says.
  if (l->fog) *p++ = 0x1F000000 | (layer.u8(49) != 0);

  if (layerChunk->HasSingle(1)) {
    const qmxChunk* t = layerChunk->Slot(1);
    float offset[4], scale[4];
    qmxAnimVector(t->Slot(0), offset, 0.0f);
    qmxAnimVector(t->Slot(1), scale, 0.0f);
    p = qmxWriteTextureScale(p, scale[0], scale[1]);
    // The offset is divided by the scale, so 0.5 at scale 2 is written as 0.25. Both scales must
    // be nonzero.
    p = qmxWriteTextureOffset(p, offset[0] / scale[0], offset[1] / scale[1]);
  } else {
    *p++ = 0x483F8000, *p++ = 0x493F8000, *p++ = 0x4A000000, *p++ = 0x4B000000;
  }

  // environmentMap records the mapping chosen by the latest compiled layer: 0 without an item, 2
  // for kinds 1 and 2. Other kinds leave it, and the mapping words, untouched.
  qmxContext* ctx = l->context;
  if (layerChunk->ListCount(3) == 0) {
    *p++ = 0xC0000000 | (ctx->projection & 3) << 8;
    *p++ = 0xC1000000;
    ctx->environmentMap = 0;
  } else {
    const uint8_t* item = layerChunk->ListItem(3, 0)->Payload();
    const uint8_t kind = item[65];
    if (kind == 1 || kind == 2) {
      qmxVector u, v;
      if (kind == 1 && l->view) {
        // Columns 0 and 1 of the view's rotation are the camera's x and y axes in world space, so
        // the mapping follows the camera.
        const qmxMatrix& m = l->view->view;
        u = {m.m[0][0], m.m[1][0], m.m[2][0], 0};
        v = {m.m[0][1], m.m[1][1], m.m[2][1], 0};
      } else {
        // Also taken by kind 1 when the list has no view. The stored order is reversed: u starts
        // at byte 16, v at byte 0.
        float f[6];
        std::memcpy(f, item + 16, 12);
        std::memcpy(f + 3, item, 12);
        u = {f[0], f[1], f[2], 0};
        v = {f[3], f[4], f[5], 0};
      }
      *p++ = qmxCmdF(0x69, u.x), *p++ = qmxCmdF(0x6A, u.y), *p++ = qmxCmdF(0x6B, u.z), *p++ = 0x61000000;
      *p++ = qmxCmdF(0x6C, v.x), *p++ = qmxCmdF(0x6D, v.y), *p++ = qmxCmdF(0x6E, v.z), *p++ = 0x62000000;
      *p++ = 0x1A000000, *p++ = 0x1B000000;
      ctx->environmentMap = 2;
      *p++ = 0xC0000002 | (ctx->projection & 3) << 8;
      *p++ = 0xC1000302;
    }
  }
  *p++ = 0x0B000000;
  return p;
}

// Frame f of n frames, wrapped into 0..n-1.
int wrapFrame(int f, int n) {
  if (n <= 0) return 0;
  // The remainder keeps the sign of f, so frame -1 of 4 gives -1 and is lifted to 3.
  const int r = f % n;
  return r < 0 ? r + n : r;
}

uint32_t log2Pow2(uint32_t n) {
  uint32_t r = 0;
  // Counts halvings down to 1: a rounded size of 128 gives 7.
  for (uint32_t p = qmxNextPow2(n); p > 1; p >>= 1) ++r;
  return r;
}

// The table holds all levels of frame 0, then those of frame 1: with 3 levels, frame 2 level 1 is
// entry 7. The result is a console address, as the GE words need, not a host pointer.
uint32_t levelAddress(const SceGimImage& image, int frame, int level) {
  return platform::memory::toConsole(image.address[frame * image.levels + level]);
}

// A level's buffer width: its width rounded up to the pitch alignment (in texels).
uint32_t alignedWidth(const SceGimImage& image, uint32_t width) {
  // Converts the alignment from bytes to texels: 16 bytes at 8 bpp is 16 texels, so width 100
  // becomes 112. The minimum of 1 keeps the division below defined when a texel is wider than the
  // alignment.
  const uint32_t align = image.bpp > 0 ? std::max<uint32_t>(uint32_t(image.pitchAlign) * 8 / image.bpp, 1) : 1;
  return (width + align - 1) / align * align;
}

// Level n of a texture: address, buffer width and the sizes as powers of two.
qmxWord* levelWords(qmxWord* p, int n, uint32_t address, uint32_t bufferWidth, uint32_t logW, uint32_t logH) {
  *p++ = qmxCmd(0xA0 + n, address);
  *p++ = qmxCmd(0xA8 + n, (address >> 24 & 0xF) << 16 | (bufferWidth & 0xFFFF));
  *p++ = qmxCmd(0xB8 + n, logW | logH << 8);
  return qmxWriteTextureFlush(p);
}

// maxLevel is the highest level index, not the count: 8 levels pass 7, which just fills its three
// bits.
qmxWord* textureMode(qmxWord* p, const SceGimImage& image, uint32_t shared, uint32_t maxLevel) {
  *p++ = qmxCmd(0xC2, (image.order & 1) | (shared & 1) << 8 | (maxLevel & 7) << 16);
  *p++ = qmxCmd(0xC3, image.format);
  return qmxWriteTextureFlush(p);
}

// The current and the next image frame as levels 0 and 1, for the GE to blend.
qmxWord* blendedFrames(qmxWord* p, const SceGimPicture& picture) {
  const SceGimImage& image = *picture.image;
  p = textureMode(p, image, picture.levelMode >> 3 & 1, 1);
  const int frames[2] = {wrapFrame(picture.imageFrame, image.frames), wrapFrame(picture.nextImageFrame, image.frames)};
  const uint32_t w = image.width, h = image.height;
  // Both levels take level 0 of their frame, so they have the same size, unlike a chain that
  // shrinks.
  for (int k = 0; k < 2; ++k)
    p = levelWords(p, k, levelAddress(image, frames[k], 0), alignedWidth(image, w), log2Pow2(w), log2Pow2(h));
  return p;
}

// Every level of the current image frame.
qmxWord* frameLevels(qmxWord* p, const SceGimPicture& picture) {
  const SceGimImage& image = *picture.image;
  // Eight is the most the three-bit level field can express. levelAddress still steps by the
  // unclamped count, so frames are found correctly in longer chains.
  const int levels = std::clamp(image.levels, 1, 8);
  p = textureMode(p, image, picture.levelMode >> 2 & 1, levels - 1);
  const int frame = wrapFrame(picture.imageFrame, image.frames);
  uint32_t w = image.width, pw = qmxNextPow2(image.width), ph = qmxNextPow2(image.height);
  for (int i = 0; i < levels; ++i) {
    p = levelWords(p, i, levelAddress(image, frame, i), alignedWidth(image, w), log2Pow2(pw), log2Pow2(ph));
    // Only level type 1 shrinks; other types repeat the first size. Rounding up keeps sizes at 1
    // or more: 5, 3, 2, 1.
    if (image.levelType == 1) w = (w + 1) / 2, pw = (pw + 1) / 2, ph = (ph + 1) / 2;
  }
  return p;
}

// The palette words; with frame blending the CLUT holds the current frame's palette followed by
// the next frame's.
qmxWord* paletteWords(qmxWord* p, const SceGimPicture& picture) {
  const SceGimImage& palette = *picture.palette;
  p = qmxWriteClutFormat(p, palette.format, picture.clutShift, picture.clutMask, picture.clutStart);
  const int current = wrapFrame(picture.paletteFrame, palette.frames);
  const uint32_t here = levelAddress(palette, current, 0);
  if (!picture.frameBlend) return qmxWriteClutLoad(p, picture.clutBlocks, here);
  // Units are 32 bytes: 16 entries at 32 bpp are 64 bytes, 2 units.
  const uint32_t units = uint32_t(palette.width) / 16 * (palette.bpp == 32 ? 2 : 1);
  // When the next frame directly follows the current one, a single load of double length brings in
  // both.
  if (palette.levels == 1 && picture.nextPaletteFrame == picture.paletteFrame + 1 && units <= 16)
    return qmxWriteClutLoad(p, 2 * units, here);
  const uint32_t next = levelAddress(palette, wrapFrame(picture.nextPaletteFrame, palette.frames), 0);
  // Order matters. Starting one palette early puts the next palette in the second half; the load
  // after it then overwrites the first half with the current one. With 2 units, 4 are loaded from
  // next - 64, then 2 from here.
  p = qmxWriteClutLoad(p, 2 * units, next - 32 * units);
  return qmxWriteClutLoad(p, units, here);
}

}  // namespace

qmxWord* qmxCompileTextures(qmxWord* p, const SceGimPicture* picture) {
  if (!picture || !picture->image) return p;
  const SceGimImage& image = *picture->image;
  // Mode 0 uses frame 0, level 0, whatever the picture's current frame is.
  if (picture->levelMode == 0) {
    *p++ = qmxCmd(0xC2, image.order);
    *p++ = qmxCmd(0xC3, image.format);
    p = qmxWriteTextureLevel(p, 0, image.width, image.height, picture->bufferWidth, levelAddress(image, 0, 0));
  } else {
    p = picture->frameBlend ? blendedFrames(p, *picture) : frameLevels(p, *picture);
  }
  return picture->palette ? paletteWords(p, *picture) : p;
}

// The links form a ring, so other must already be linked, if only to itself. b takes over other's
// old neighbour before that link is overwritten.
void qmxBindingInsertAfter(qmxMaterialBinding* b, qmxMaterialBinding* other) {
  b->next = other->next;
  b->previous = other;
  other->next->previous = b;
  other->next = b;
}

// b must not be other: unlinking it first would leave nothing valid to insert after.
void qmxBindingMoveAfter(qmxMaterialBinding* b, qmxMaterialBinding* other) {
  b->previous->next = b->next;
  b->next->previous = b->previous;
  qmxBindingInsertAfter(b, other);
}

// Builds the lookup key from the payload's priority, plus the override's, and the ids of up to 64
// textured layers. The key points at the local ids array, so it is valid only during the call.
qmxRenderState* qmxRenderListStateForMaterial(qmxRenderList* l, const qmxChunk* m, const qmxOverride* o) {
  const uint8_t* p = m->Payload();
  float priority;
  std::memcpy(&priority, p, 4);
  if (o) priority += o->priority;
  int32_t ids[64];
  uint32_t n = 0;
  for (uint32_t i = 0; i < m->ListCount(0) && n < 64; ++i) {
    int32_t id;
    std::memcpy(&id, m->ListItem(0, i)->Payload() + 28, 4);
    if (id != -1) ids[n++] = id;
  }
  uint32_t argument;
  std::memcpy(&argument, p + 4, 4);
  const qmxRenderStateKey key{priority, n, ids, p[10], p[11], argument};
  return qmxRenderListFindState(l, &key);
}

qmxMaterialBinding* qmxMaterialBind(qmxRenderList* l, const qmxChunk* m, const qmxOverride* o) {
  // An override that neither applies a colour nor shifts the priority compiles to the same words
  // as none, so it may use the cache. Other overrides get a fresh binding on each call.
  const bool shared = !o || (!o->apply && o->priority == 0.0f);
  const uint32_t h = bindingHash(l, m);
  // A reference into the bucket table, so assigning head changes the bucket itself.
  qmxMaterialBinding*& head = l->bindingBuckets[h & 0xFF];
  if (shared && head) {
    qmxMaterialBinding* b = head;
    do {
      if (b->hash == h && b->material == m && b->revision == revisionOf(m) && b->view == l->view &&
          b->lights == l->lights && b->fog == l->fog) {
        // Recently used bindings are thus found first; the old head becomes the last one visited.
        if (b != head) {  // move it right after the head and make it the head
          qmxBindingMoveAfter(b, head);
          head = b;
        }
        return b;
      }
      b = b->next;
    } while (b != head);
  }
  qmxContext* c = l->context;
  qmxMaterialBinding* b = qmxContextNew<qmxMaterialBinding>(c);
  if (!b) return nullptr;
  b->hash = shared ? h : 0;
  // Linked to itself, b is a valid ring of one and can become the head of an empty bucket.
  b->next = b->previous = b;
  b->state = qmxRenderListStateForMaterial(l, m, o);
  b->sorted = m->Payload()[10] != 0;
  b->layerCount = m->ListCount(0);
  // Bytes rounded up to 16-byte blocks, plus one: 5 layers need 20 bytes and ask for 3 blocks.
  b->layerLists = static_cast<uint32_t*>(qmxContextAlloc(c, (b->layerCount * 4 + 15) / 16 + 1));
  b->view = l->view;
  b->lights = l->lights;
  b->fog = l->fog;
  b->material = m;
  b->revision = revisionOf(m);
  // Failing here, before linking, keeps incomplete bindings out of the bucket. The state must
  // exist already because compiling the layers reads it.
  if (!b->state || !b->layerLists || !qmxCompileMaterial(b, l, o)) return nullptr;
  if (shared) {
    if (head) qmxBindingInsertAfter(b, head);
    head = b;
  }
  return b;
}

bool qmxCompileMaterial(qmxMaterialBinding* b, qmxRenderList* l, const qmxOverride* o) {
  qmxContext* c = l->context;
  // Upper bound of the words: the base list and, per layer, the texture words and the rest.
  if (!qmxContextRoom(c, 4 * (160 + 160 * b->layerCount))) return false;
  // Rounds the write position up to a word boundary.
  qmxWord* p = reinterpret_cast<qmxWord*>((reinterpret_cast<uintptr_t>(c->write) + 3) & ~uintptr_t(3));
  b->baseList = qmxCached(p);
  p = qmxEmitLights(p, l);
  p = qmxEmitFog(p, l);
  p = qmxEmitViewState(p, l);
  *p++ = 0x0B000000;
  // Shared by all layers so that texture slots keep counting from one layer to the next.
  uint32_t slot = 0;
  for (uint32_t i = 0; i < b->layerCount; ++i) {
    b->layerLists[i] = qmxCached(p);
    p = compileLayer(p, l, b->material->ListItem(0, i), o, b->state, slot);
  }
  // Moved only once all lists are complete, so nothing called above may write at c->write for
  // itself.
  c->write = p;
  return true;
}

// Leaves t0 and t1 equal; they must be made different before qmxFogCompile, which divides by their
// difference.
void qmxFogInit(qmxFogDesc* fog) { *fog = {{0, 0, 0, 1}, 0, 0, 0, 0}; }

const qmxFogRecord* qmxFogCompile(qmxContext* c, const qmxFogDesc* d) {
  qmxFogRecord* r = qmxContextNew<qmxFogRecord>(c);
  if (!r) return nullptr;
  r->colour = qmxColourPack(&d->colour) & 0xFFFFFF;
  // Extends the line through (t0, d0) and (t1, d1) to t = 0 and t = 1. With d 10 and 20 at t 0.25
  // and 0.75 the slope is 20, so near is 5 and far is 25.
  const float slope = (d->d1 - d->d0) / (d->t1 - d->t0);
  r->nearDistance = d->d0 + (0 - d->t0) * slope;
  r->farDistance = d->d1 + (1 - d->t1) * slope;
  return r;
}
