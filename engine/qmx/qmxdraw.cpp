#include "engine/qmx/qmxdraw.h"

#include <cstring>

#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxview.h"

namespace {

struct DrawRecord {
  qmxRenderList* list;
  const qmxModelFile* model;
  const qmxMatrix* palette;
  const qmxMatrix* world;
  const qmxChunk* instance;
  const qmxOverride* override;
  const qmxAnimTimes* times;
  qmxMorphList morphs[5];
  qmxMatrix node, nodeClip;
  bool drawn;
};

template <class T>
const T* at(uint32_t address) {
  return reinterpret_cast<const T*>(static_cast<uintptr_t>(address));
}

// a then b.
qmxMatrix then(const qmxMatrix& a, const qmxMatrix& b) {
  qmxMatrix r;
  qmxMatrixMultiply(&r, &b, &a);
  return r;
}

qmxWord* worldUpload(qmxWord* p, const qmxMatrix& m) { return qmxWriteMatrix(p, 2, &m); }

qmxWord* morphWords(qmxWord* p, const qmxMorphList& list) {
  for (uint32_t i = 0; i < 8; ++i) *p++ = qmxCmd(0x2C + i, 0);
  for (uint32_t k = 0; k < list.count; ++k) *p++ = qmxCmdF(0x2D + list.pairs[k].index, list.pairs[k].weight);
  return p;
}

// Starts a matrix list at the aligned write pointer; null when frame memory is short.
qmxWord* beginMatrixList(qmxContext* c, uint32_t bytes) {
  if (!qmxContextRoom(c, bytes + 16)) return nullptr;
  c->write = reinterpret_cast<qmxWord*>((reinterpret_cast<uintptr_t>(c->write) + 3) & ~uintptr_t(3));
  return c->write;
}
void endMatrixList(qmxContext* c, qmxWord* p) {
  *p++ = 0x0B000000;
  c->write = p;
}

struct GroupInfo {
  const qmxMatrix* groupMatrix;  // node matrix or bone world matrix
  const qmxMatrix* clip;
  uint32_t matrixList;           // cached address of d
  int state;                     // clip state the group starts from
  bool skinned;
  const qmxChunk* testedBounds;  // the bounds already tested for the rigid part
  bool groupTest;                // rigid groups test their own bounds
  uint8_t flags;                 // flag byte of the rigid or bone group
};

// Calls of one block's layer lists and display lists.
qmxWord* blockCalls(qmxWord* p, const qmxMaterialBinding* b, const uint8_t* map, const uint32_t* lists) {
  for (uint32_t l = 0; l < b->layerCount; ++l) {
    if (map[l] == 0xFF) continue;
    p = qmxWriteCall(p, b->layerLists[l]);
    p = qmxWriteCall(p, lists[map[l]] & 0x3FFFFFFF);
  }
  return p;
}

qmxWord* clippedCalls(qmxWord* p, const qmxMaterialBinding* b, const uint8_t* map, const qmxChunk* set,
                      const qmxMatrix* clip) {
  for (uint32_t l = 0; l < b->layerCount; ++l) {
    if (map[l] == 0xFF) continue;
    p = qmxWriteCall(p, b->layerLists[l]);
    const qmxChunk* list = set->ListItem(0, map[l]);
    for (uint32_t k = 0; k < list->ListCount(0); ++k) {
      const qmxPrimitivePayload* prim = list->ListItem(0, k)->Payload<qmxPrimitivePayload>();
      // The count is the PRIM word's 16-bit field, as the compiled list writes it.
      p = qmxDrawPrimitive(p, clip, prim->kind, prim->vertexType, prim->count & 0xFFFF,
                           prim->indexFlag ? prim->indexAddress : 0, prim->vertexFlag ? prim->vertexAddress : 0);
    }
  }
  return p;
}

// Bytes a block's calls can take (64 bits: a file's counts may ask for more than 4 GB).
uint64_t blockBytes(const qmxMaterialBinding* b, const qmxChunk* set, bool clipped) {
  uint64_t words = 16 * b->layerCount;
  // A clipped triangle takes at most a skip, nine inline vertices of ten words and four words.
  if (clipped)
    for (uint32_t i = 0; i < set->ListCount(0); ++i)
      for (uint32_t k = 0; k < set->ListItem(0, i)->ListCount(0); ++k)
        words += 8 + 100 * (set->ListItem(0, i)->ListItem(0, k)->Payload<qmxPrimitivePayload>()->count & 0xFFFF);
  return 4 * words;
}

bool room(qmxContext* c, uint64_t bytes) { return bytes <= UINT32_MAX && qmxContextRoom(c, uint32_t(bytes)); }

// Depth of a block's centre (the translation row of its bounds) placed by `m`.
qmxVector blockCentre(const qmxChunk* set, const qmxMatrix& m) {
  qmxVector centre = {m.m[3][0], m.m[3][1], m.m[3][2], 1};
  if (set->HasSingle(1)) {
    const qmxMatrix& box = *set->Slot(1)->Payload<qmxMatrix>();
    const qmxVector row = {box.m[3][0], box.m[3][1], box.m[3][2], 1};
    qmxVectorTransform(&centre, &m, &row);
  }
  return centre;
}

// The animated variant of a primitive group, drawn when animation times are given for a group
// that morphs (flag bits 0-1): blocks are tested as the group flag bits 2-3 say (4 no test, depth
// from the world matrix; 8 no test; 12 the group matrix; 0 the node matrix unless the box was the
// rigid part's) while state 2 holds and bit 0 of the times' mask is clear, and every drawn block
// calls its compiled lists: this variant never clips.
void qmxContextDrawMeshAnimated(DrawRecord& r, const qmxChunk* groupChunk, const GroupInfo& g,
                           const qmxMaterialBinding* b, const uint8_t* map, int s) {
  qmxRenderList* l = r.list;
  qmxContext* c = l->context;
  const uint32_t how = g.flags & 12;
  const qmxMatrix& placed = how == 0 ? r.node : *g.groupMatrix;
  const bool test = s == 2 && !(r.times->mask & 1) && (how == 0 || how == 12);
  const auto drawnBlock = [&](const qmxChunk* set) {
    const bool tested = how == 0 && set->Slot(1) == g.testedBounds;
    if (!test || tested || !set->HasSingle(1)) return true;
    const qmxMatrix box = then(*set->Slot(1)->Payload<qmxMatrix>(), placed);
    return qmxBoxTest(l->view, &box) != 0;
  };
  const auto lists = [](const qmxChunk* set) { return at<uint32_t>(*set->Payload<uint32_t>()); };
  qmxDrawQueue* q = b->state->queue;
  const uint32_t sets = groupChunk->ListCount(1);
  if (!b->sorted) {
    // The call to d as its own state segment, then one plain item with the calls of every block.
    if (!room(c, 4ull * 16 * b->layerCount * sets + 128)) return;
    qmxWord* p = nullptr;
    for (uint32_t k = 0; k < sets; ++k) {
      const qmxChunk* set = groupChunk->ListItem(1, k);
      if (!drawnBlock(set)) continue;
      if (!p) {
        p = qmxQueueBeginState(q, 0, 0, b->baseList);
        if (!p) return;
        qmxQueueEnd(q, qmxWriteCall(p, g.matrixList));
        p = qmxQueueBeginPlain(q, 0);
        if (!p) return;
      }
      p = blockCalls(p, b, map, lists(set));
    }
    if (!p) return;
    qmxQueueEnd(q, p);
    r.drawn = true;
    return;
  }
  for (uint32_t k = 0; k < sets; ++k) {
    const qmxChunk* set = groupChunk->ListItem(1, k);
    if (!drawnBlock(set)) continue;
    const qmxVector centre = how == 4 ? qmxVector{r.world->m[3][0], r.world->m[3][1], r.world->m[3][2], 1}
                                      : blockCentre(set, placed);
    if (!room(c, blockBytes(b, set, false) + 64)) return;
    qmxWord* p = qmxQueueBeginState(q, qmxSortKey(qmxViewDepth(l->view, &centre)), 0, b->baseList);
    if (!p) return;
    p = qmxWriteCall(p, g.matrixList);
    qmxQueueEnd(q, blockCalls(p, b, map, lists(set)));
    r.drawn = true;
  }
}

// One primitive group in any of its three forms (rigid, one-bone, GE-skinned); the group record
// says which tests, clipping and depth apply.
void qmxContextDrawMesh(DrawRecord& r, const qmxChunk* groupChunk, const GroupInfo& g) {
  qmxRenderList* l = r.list;
  qmxContext* c = l->context;
  const uint8_t* gp = groupChunk->Payload();
  int16_t materialIndex;
  std::memcpy(&materialIndex, gp + 12, 2);
  const uint8_t* map = at<uint8_t>(*reinterpret_cast<const uint32_t*>(gp + 8));
  qmxMaterialBinding* b = qmxMaterialBind(l, qmxModel::Material(r.model, materialIndex), r.override);
  if (!b) return;
  int s = g.state;
  if (g.groupTest && s == 2 && groupChunk->HasSingle(2) && groupChunk->Slot(2) != g.testedBounds) {
    const qmxMatrix box = then(*groupChunk->Slot(2)->Payload<qmxMatrix>(), *g.groupMatrix);
    const int t = qmxBoxTest(l->view, &box);
    if (t == 0) return;
    s = c->partClipping ? t : 1;
  }
  if (!g.skinned && s == 2 && !c->partClipping) s = 1;
  if (g.skinned) s = 1;
  if ((g.flags & 3) && r.times) return qmxContextDrawMeshAnimated(r, groupChunk, g, b, map, s);
  qmxDrawQueue* q = b->state->queue;
  const uint32_t sets = groupChunk->ListCount(1);
  auto blockState = [&](const qmxChunk* set) {
    if (s != 2 || !set->HasSingle(1)) return s;
    const qmxMatrix box = then(*set->Slot(1)->Payload<qmxMatrix>(), *g.groupMatrix);
    return qmxBoxTest(l->view, &box);
  };
  if (!b->sorted) {
    uint64_t bytes = 16;
    for (uint32_t k = 0; k < sets; ++k) bytes += blockBytes(b, groupChunk->ListItem(1, k), s == 2);
    if (!room(c, bytes + 64)) return;
    // The item is opened at the first drawn block, so a group whose blocks are all culled
    // writes nothing.
    qmxWord* p = nullptr;
    for (uint32_t k = 0; k < sets; ++k) {
      const qmxChunk* set = groupChunk->ListItem(1, k);
      const int t = blockState(set);
      if (t == 0) continue;
      if (!p) {
        p = qmxQueueBeginState(q, 0, 0, b->baseList);
        if (!p) return;
        p = qmxWriteCall(p, g.matrixList);
      }
      const uint32_t* lists = at<uint32_t>(*set->Payload<uint32_t>());
      p = t == 2 ? clippedCalls(p, b, map, set, g.clip) : blockCalls(p, b, map, lists);
    }
    if (!p) return;
    qmxQueueEnd(q, p);
    r.drawn = true;
    return;
  }
  for (uint32_t k = 0; k < sets; ++k) {
    const qmxChunk* set = groupChunk->ListItem(1, k);
    const int t = blockState(set);
    if (t == 0) continue;
    const qmxVector centre = g.skinned ? qmxVector{r.world->m[3][0], r.world->m[3][1], r.world->m[3][2], 1}
                                       : blockCentre(set, *g.groupMatrix);
    if (!room(c, blockBytes(b, set, t == 2) + 64)) return;
    qmxWord* p = qmxQueueBeginState(q, qmxSortKey(qmxViewDepth(l->view, &centre)), 0, b->baseList);
    if (!p) return;
    p = qmxWriteCall(p, g.matrixList);
    const uint32_t* lists = at<uint32_t>(*set->Payload<uint32_t>());
    p = t == 2 ? clippedCalls(p, b, map, set, g.clip) : blockCalls(p, b, map, lists);
    qmxQueueEnd(q, p);
    r.drawn = true;
  }
}

void drawGroups(DrawRecord& r, const qmxChunk* list, const GroupInfo& g) {
  for (uint32_t k = 0; k < list->Count(); ++k) qmxContextDrawMesh(r, list->Items() + k, g);
}

void qmxDrawRigidBlock(DrawRecord& r, const qmxChunk* part, int s) {
  qmxContext* c = r.list->context;
  const qmxChunk* bounds = part->Slot(0);
  if (s == 2 && bounds->payload) {
    const qmxMatrix box = then(*bounds->Payload<qmxMatrix>(), r.node);
    s = qmxBoxTest(r.list->view, &box);
    if (s == 0) return;
  }
  for (uint32_t gi = 0; gi < part->ListCount(1); ++gi) {
    const qmxChunk* group = part->ListItem(1, gi);
    const uint8_t flags = group->payload ? group->Payload()[0] : 0;
    qmxWord* p = beginMatrixList(c, 4 * (13 + 16));
    if (!p) return;
    const uint32_t d = qmxCached(p);
    p = worldUpload(p, r.node);
    if (flags & 2) p = morphWords(p, r.morphs[0]);
    endMatrixList(c, p);
    drawGroups(r, group->Slot(0), {&r.node, &r.nodeClip, d, s, false, bounds, true, flags});
  }
}

void qmxDrawSkinnedBlock(DrawRecord& r, const qmxChunk* part, int s) {
  qmxContext* c = r.list->context;
  const uint8_t* skin = part->Payload();
  const uint16_t* remap = at<uint16_t>(*r.instance->Payload<uint32_t>());
  if (s == 2) {
    s = qmxSkinBoxTest(r.list->view, remap, skin, r.world, r.palette);
    if (s == 0) return;
  }
  const qmxMatrix* bind = at<qmxMatrix>(*reinterpret_cast<const uint32_t*>(skin));
  for (uint32_t gi = 0; gi < part->ListCount(0); ++gi) {
    const qmxChunk* group = part->ListItem(0, gi);
    const uint8_t* gp = group->Payload();
    const uint16_t* bones = at<uint16_t>(*reinterpret_cast<const uint32_t*>(gp));
    const uint8_t count = gp[4], flags = gp[5];
    if (flags & 8) {
      const qmxMatrix bone = then(r.palette[remap[bones[0]]], *r.world);
      const qmxMatrix clip = then(bone, r.list->view->blendClip);
      qmxWord* p = beginMatrixList(c, 4 * (13 + 16));
      if (!p) return;
      const uint32_t d = qmxCached(p);
      p = worldUpload(p, bone);
      if (flags & 2) p = morphWords(p, r.morphs[0]);
      endMatrixList(c, p);
      drawGroups(r, group->Slot(0), {&bone, &clip, d, c->partClipping ? s : 1, false, nullptr, false, flags});
      continue;
    }
    qmxWord* p = beginMatrixList(c, 4 * (13 * count + 13 + 16));
    if (!p) return;
    const uint32_t d = qmxCached(p);
    for (uint32_t i = 0; i < count; ++i) {
      const qmxMatrix m = then(bind[bones[i]], r.palette[remap[bones[i]]]);
      p = qmxWriteBone(p, int(i), &m);
    }
    p = worldUpload(p, *r.world);
    if (flags & 2) p = morphWords(p, r.morphs[0]);
    endMatrixList(c, p);
    drawGroups(r, group->Slot(0), {r.world, nullptr, d, 1, true, nullptr, false, flags});
  }
}

}  // namespace

int qmxContextDrawModel(qmxRenderList* l, const qmxModelFile* model, const qmxMatrix* palette,
                        const qmxMatrix* world, const qmxAnimTimes* times) {
  if (!l->view) return 13;
  const qmxChunkModel* root = qmxModel::Root(model);
  int s = 2;
  if (!palette) {
    if (root->HasSingle(4)) {
      const qmxMatrix box = then(*root->Slot(4)->Payload<qmxMatrix>(), *world);
      s = qmxBoxTest(l->view, &box);
      if (s == 0) return 13;
    }
    palette = qmxModelRestPoseMatrix(model, 0);
  }
  if (root->NodesCount() == 0) return 13;
  DrawRecord r{};
  r.list = l;
  r.model = model;
  r.palette = palette;
  r.world = world;
  r.times = times;
  for (uint32_t n = 0; n < root->NodesCount(); ++n) {
    const qmxChunkNode* node = qmxView<qmxChunkNode>(root->Nodes(n));
    r.override = node->HasOverride() ? node->OverrideChunk()->Payload<qmxOverride>() : nullptr;
    if (r.override && !r.override->drawn) continue;
    if (node->InstancesCount() == 0) continue;
    r.node = then(palette[n], *world);
    r.nodeClip = then(r.node, l->view->blendClip);
    for (uint32_t i = 0; i < node->InstancesCount(); ++i) {
      r.instance = node->Instances(i);
      const uint8_t* ip = r.instance->Payload();
      if (!ip[8]) continue;
      int16_t meshIndex;
      std::memcpy(&meshIndex, ip + 4, 2);
      const qmxChunkMesh* mesh = qmxView<qmxChunkMesh>(root->Meshes(meshIndex));
      // Lists of an instance without weight entries start empty, not with another's weights.
      std::memset(r.morphs, 0, sizeof r.morphs);
      qmxPartMorphWeights(r.instance, times, r.morphs);
      if (mesh->HasPart1()) qmxDrawRigidBlock(r, mesh->Part1Chunk(), s);
      if (mesh->HasPart0()) qmxDrawSkinnedBlock(r, mesh->Part0Chunk(), s);
    }
  }
  return r.drawn ? 0 : 13;
}
