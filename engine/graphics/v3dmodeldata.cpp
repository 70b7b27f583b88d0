/*
 * Keeps a package model file in a buffer of its own, rewrites its layer records to suit each draw,
 * and delays its deletion while display lists may still read it. OnLoaded copies, checks and fixes
 * up the file and enters its textures in the registry; GetLoadStatus then answers 2 until none of
 * them is pending. Draw binds the textures, applies the layer state and sends the model to the
 * render list. Those writes go into the one buffer that all models sharing this data draw from, so
 * the original records are saved first and the last applied state is cached. Destroy parks
 * recently drawn data in a global graveyard, which later constructions and destructions sweep.
 */
#include "engine/graphics/v3dmodeldata.h"

#include <cstring>

#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxmaterial.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxwrite.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/memory.h"

namespace vlib::graphics {

namespace {

// A model data waiting to be deleted and the frame it was last drawn in; a null object marks a
// free slot.
struct GraveyardEntry {
  v3dModelData* object;
  std::uint32_t frame;
};
GraveyardEntry gGraveyard[v3dModelData::kGraveyardSize] = {};

std::uint32_t FramesSince(std::uint32_t frame) {
  // Unsigned subtraction and the 31-bit mask keep the distance right when the counter wraps: from
  // frame 0x7FFFFFFE to frame 5 gives 7.
  return (static_cast<std::uint32_t>(vlibGetFrameCount()) - frame) & 0x7FFFFFFFu;
}

// A picture that failed to load, or an index the registry could not give, never becomes ready:
// waiting on it would hold the model's load for ever, so it is not waited for.
bool TexturePending(vlibTextureRegistry* registry, int index) {
  if (registry->IsReady(index)) return false;
  const vlibPicture* picture = registry->GetPicture(index);
  return picture != nullptr && picture->status != 1;
}

vx::heap::BlockAllocator& Allocator() {
  static vx::heap::BlockAllocator allocator;
  if (!allocator.initialised) {
    allocator.Create("v3dModelData", 230, sizeof(v3dModelData), 16);
  }
  return allocator;
}

}  // namespace

void v3dModelData::CreateAllocator() { Allocator(); }
void* v3dModelData::operator new(std::size_t) { return Allocator().Alloc(); }
void v3dModelData::operator delete(void* object) { Allocator().Free(object); }

// The remembered registry generation starts far from the current one, so the first draw binds.
v3dModelData::v3dModelData()
    : registryGeneration_(vlibTextureRegistryGet()->generation + 10000),
      lastDrawn_(static_cast<std::uint32_t>(vlibGetFrameCount()) - 10000u) {
  // Sweeping here as well frees parked data when models are only being created. The last-drawn
  // frame above starts 10000 frames back, so that a new object does not look freshly drawn.
  SweepGraveyard();
}

bool v3dModelData::DrawnRecently() const { return FramesSince(lastDrawn_) < kListFrames; }

v3dModelData::~v3dModelData() {
  // A display list may still point into the buffer: the engine skips drawing meanwhile.
  if (DrawnRecently()) vlibRequestFrameSkip(kSkipFrames);
  ReleaseTextures();
  FreeBuffers();
}

void v3dModelData::FreeBuffers() {
  vlibFree(savedValues_);
  savedValues_ = nullptr;
  // The saved layers lie either in the inline room or in a heap block, and only the latter may be
  // freed. A null pointer afterwards makes SaveLayers capture the next file's records.
  if (savedLayers_ != savedRoom_) vlibFree(savedLayers_);
  savedLayers_ = nullptr;
  savedCount_ = 0;
  modified_ = 0;
  vlibFree(restLocal_);
  vlibFree(restWorld_);
  restLocal_ = restWorld_ = nullptr;
  // OnLoaded points data_ and file_ at the same block, so the second pointer is cleared before the
  // block goes.
  if (file_ != nullptr && data_ == file_) data_ = nullptr;
  vlibFree(file_);
  file_ = nullptr;
}

void v3dModelData::ReleaseTextures() {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  for (int i = 0; i < textureCount_; ++i) {
    // Index 0 marks a texture without a name, which holds nothing in the registry.
    if (textures_[i] > 0 && registry != nullptr) registry->Release(textures_[i]);
  }
  if (textures_ != textureSlots_) vlibFree(textures_);
  // Going back to the inline slots with a count of 0 keeps textures_ valid and makes a second call
  // harmless.
  textures_ = textureSlots_;
  textureCount_ = 0;
}

int v3dModelData::Destroy() {
  // Sweeping first may free a slot for this object.
  SweepGraveyard();
  if (DrawnRecently()) {
    for (GraveyardEntry& entry : gGraveyard) {
      if (entry.object == nullptr) {
        entry = {this, lastDrawn_};
        return 0;
      }
    }
  }
  // Data not drawn recently is deleted at once, and so is data that finds the graveyard full; in
  // that case the destructor asks for the frame skip instead.
  delete this;
  return 0;
}

void v3dModelData::SweepGraveyard() {
  for (GraveyardEntry& entry : gGraveyard) {
    // Data last drawn in frame 100 stays through frame 102 and goes with the first sweep from
    // frame 103 on.
    if (entry.object != nullptr && FramesSince(entry.frame) > 2) {
      v3dModelData* object = entry.object;
      // The slot is emptied before the delete, so nothing running during destruction can find the
      // object and delete it again.
      entry.object = nullptr;
      delete object;
    }
  }
}

// Deletes parked data whatever its age; for data drawn recently the destructor still requests a
// frame skip.
void v3dModelData::EmptyGraveyard() {
  for (GraveyardEntry& entry : gGraveyard) {
    v3dModelData* object = entry.object;
    entry.object = nullptr;
    delete object;
  }
}

int v3dModelData::GraveyardCount() {
  int n = 0;
  for (const GraveyardEntry& entry : gGraveyard) n += entry.object != nullptr;
  return n;
}

// Blocks the caller while textures are pending. The result runs opposite to GetLoadStatus: 1 means
// ready here, where the status is 0.
int v3dModelData::Load(const char* fileName) {
  FreeBuffers();
  // Without this the next Draw would take the new file's textures as already bound.
  bound_ = 0;
  RequestLoad(fileName);
  while (GetLoadStatus() == 2) vlibWaitFrameTimed();
  return GetLoadStatus() == 0 ? 1 : 0;
}

// Returns 0 when ready, 1 when there is no usable file and 2 while a texture is pending. Once the
// textures have been found ready, texturesLoaded_ keeps the registry from being asked again until
// new names are entered.
int v3dModelData::GetLoadStatus() {
  if (file_ == nullptr) return 1;
  if (loadStatus_ != 0) return loadStatus_;
  if (texturesLoaded_) return 0;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  registry->Refresh();
  for (int i = 0; i < textureCount_; ++i) {
    if (TexturePending(registry, textures_[i])) {
      texturesLoaded_ = 0;
      return 2;
    }
  }
  texturesLoaded_ = 1;
  return 0;
}

// The file is copied into a buffer of the engine's own, so that the data handle can go.
void v3dModelData::OnLoaded() {
  FreeBuffers();
  // The size is kept in a local because the base's fields are set anew below, after the loaded
  // block has been taken over.
  std::uint32_t size = dataSize_;
  void* loaded = TakeData();
  auto* copy = static_cast<qmxModelFile*>(vlibAlloc(size));
  if (copy != nullptr) std::memcpy(copy, loaded, size);
  // The unload has to follow the copy, which reads from the loaded block.
  vlibDataUnload(loadRequest_);
  loadRequest_ = 0;
  data_ = copy;
  dataSize_ = size;
  // The checks below stop at the first failure, and their order matters: the fix-up needs a valid
  // header, and the texture names are read from the fixed-up file.
  file_ = copy;
  // The header check reads a whole file header: a shorter file is refused before it.
  if (copy == nullptr || size < sizeof(qmxModelFile) || qmxModelCheckHeader(copy) != 0 ||
      qmxModelFix(copy, size) != 0 ||
      !EnterTextureNames()) {
    // A buffer that is not a fixed-up model would be read as one by every query: none is kept.
    FreeBuffers();
    loadStatus_ = 1;
    return;
  }
  materialCount_ = qmxModel::MaterialCount(file_);
  loadStatus_ = 0;
}

int v3dModelData::EnterTextureNames() {
  ReleaseTextures();
  int count = qmxModelTextureCount(file_);
  // A model without textures is a success, not a failure, and keeps a count of 0.
  if (count <= 0) return 1;
  if (count > kInlineTextures) {
    textures_ = static_cast<std::int32_t*>(vlibAlloc(sizeof(std::int32_t) * count));
    if (textures_ == nullptr) {
      // textures_ must not stay null, since later code takes it to be either the inline slots or a
      // real block.
      textures_ = textureSlots_;
      return 0;
    }
  }
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  for (int i = 0; i < count; ++i) {
    const char* name = qmxModelTextureName(file_, i);
    // A missing name keeps its place with index 0, so slot i goes on matching texture i of the
    // file.
    textures_[i] = name != nullptr ? registry->Load(name, nullptr) : 0;
  }
  textureCount_ = count;
  // New names mean new loads, so GetLoadStatus has to poll again.
  texturesLoaded_ = 0;
  return 1;
}

int v3dModelData::GetTextureCount() const { return file_ ? qmxModelTextureCount(file_) : 0; }
int v3dModelData::GetMaterialCount() const { return file_ ? qmxModel::MaterialCount(file_) : 0; }
int v3dModelData::GetNodeCount() const { return file_ ? qmxModel::NodeCount(file_) : 0; }

const char* v3dModelData::GetNodeName(int id) const {
  return file_ ? qmxModelIdName(file_, id) : "";
}

int v3dModelData::FindNode(const char* name) const {
  if (file_ == nullptr || name == nullptr || name[0] == '\0') return -1;
  return qmxModelNameId(file_, name);
}

// Built on first use and kept until FreeBuffers. A failed allocation leaves the pointer null, so
// the next call tries again.
const qmxMatrix* v3dModelData::GetRestLocalMatrices() {
  if (file_ == nullptr) return nullptr;
  if (restLocal_ == nullptr) {
    restLocal_ = static_cast<qmxMatrix*>(vlibAlloc(sizeof(qmxMatrix) * GetNodeCount()));
    if (restLocal_ != nullptr) qmxModelCopyBaseMatrices(file_, restLocal_);
  }
  return restLocal_;
}

const qmxMatrix* v3dModelData::GetRestWorldMatrices() {
  if (file_ == nullptr) return nullptr;
  if (restWorld_ == nullptr) {
    // The world matrices are derived from the local ones, so asking for them may build both
    // arrays.
    const qmxMatrix* local = GetRestLocalMatrices();
    restWorld_ = static_cast<qmxMatrix*>(vlibAlloc(sizeof(qmxMatrix) * GetNodeCount()));
    if (restWorld_ != nullptr && local != nullptr) qmxModelWorldMatrices(file_, restWorld_, local);
  }
  return restWorld_;
}

qmxMatrix* v3dModelData::GetNodeMatrix(int n, qmxMatrix* out) {
  // A null result is what makes v3dModel::GetBoneMatrix fall back to identity.
  if (out == nullptr || file_ == nullptr || n < 0 || n >= GetNodeCount()) return nullptr;
  const qmxMatrix* world = GetRestWorldMatrices();
  if (world == nullptr) return nullptr;
  *out = world[n];
  return out;
}

void v3dModelData::BindTextures() {
  materialCount_ = GetMaterialCount();
  int status = GetLoadStatus();
  if (status != 0 || file_ == nullptr) bound_ = 0;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  // Binding waits until the textures are ready and is repeated only when the registry has moved
  // on: bound at generation 7 with the registry at 8, the file is bound again.
  if (status != 0 || (bound_ && registry->generation == registryGeneration_)) return;
  // A bind that returns 0 leaves bound_ clear, so the next Draw tries again.
  bound_ = static_cast<std::uint8_t>(registry->Bind(file_));
  registryGeneration_ = registry->generation;
}

namespace {

// Layer record fields the draw overrides.
constexpr int kLayerBlend = 36;
// These are byte offsets into a layer's payload. The blend, texture name and texture index are
// read as 32-bit words; the alpha test, depth test and flags are single bytes.
constexpr int kLayerAlphaTest = 46;
constexpr int kLayerDepthTest = 47;
constexpr int kLayerFlags = 51;
constexpr int kLayerTextureName = 24;
constexpr int kLayerTextureIndex = 28;
// Material payload fields that make the compiler build the group again.
constexpr int kMaterialCounter = 8;
constexpr int kMaterialChanged = 12;

// Indexed by draw type. ApplyLayerState overrides a layer's blend only with values above 2, so
// type 5 forces 16 on each layer while type 1, with 2, leaves each layer its saved blend. The
// entry for type 8 is not applied, because Draw restores the layers instead.
constexpr std::int32_t kBlendOfDrawType[10] = {0, 2, 16, 17, 18, 16, 17, 18, 0, 17};

// The counter is 16 bits wide and wraps from 65535 to 0. It is copied in and out because the
// payload is only a byte pointer.
void MarkChanged(const qmxChunk* material) {
  std::uint8_t* payload = material->Payload();
  std::uint16_t counter;
  std::memcpy(&counter, payload + kMaterialCounter, 2);
  ++counter;
  std::memcpy(payload + kMaterialCounter, &counter, 2);
  payload[kMaterialChanged] = 1;
}

std::uint32_t Word(const std::uint8_t* record, int offset) {
  std::uint32_t w;
  std::memcpy(&w, record + offset, 4);
  return w;
}

// The node state every translucent draw shares: white with the draw's alpha, drawn.
alignas(16) qmxOverride gSharedNodeState = {{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, {}, 0.1f, 1, 1, {}};

}  // namespace

// Calls visit(material, layer record, layer index in file order) for every layer.
template <typename Visit>
void v3dModelData::ForEachLayer(Visit visit) {
  const qmxChunkModel* root = qmxModel::Root(file_);
  // The index runs on across materials: after a first material with two layers, the second one's
  // layers start at 2. SaveLayers and its users rely on this order to match a record with its
  // saved copy.
  int index = 0;
  for (std::uint32_t m = 0; m < root->MaterialsCount(); ++m) {
    const auto* material = static_cast<const qmxChunkMaterial*>(root->Materials(m));
    for (std::uint32_t l = 0; l < material->LayersCount(); ++l) {
      visit(material, material->Layers(l)->Payload(), index++);
    }
  }
}

void v3dModelData::SaveLayers() {
  // The records are captured once per file, before the first override; saving again later would
  // take overridden values for the originals.
  if (savedLayers_ != nullptr || file_ == nullptr) return;
  int count = 0;
  ForEachLayer([&](const qmxChunk*, std::uint8_t*, int) { ++count; });
  if (count == 0) return;
  // Small models use the room inside the object, larger ones a heap block that FreeBuffers
  // returns.
  savedLayers_ = count <= kInlineLayers
                     ? savedRoom_
                     : static_cast<std::uint8_t*>(vlibAlloc(std::size_t(count) * kLayerBytes));
  if (savedLayers_ == nullptr) return;
  savedCount_ = count;
  ForEachLayer([&](const qmxChunk*, std::uint8_t* record, int i) {
    std::memcpy(savedLayers_ + i * kLayerBytes, record, kLayerBytes);
  });
}

void v3dModelData::ApplyLayerState(std::int32_t blend, std::int32_t flagBits,
                                   std::uint8_t alphaCut) {
  if (file_ == nullptr || GetMaterialCount() == 0) return;
  // Repeated draws with the same state stop here and leave the file untouched, so its materials
  // are not marked for rebuilding.
  if (blend == cacheBlend_ && flagBits == cacheFlags_ && alphaCut == cacheAlphaCut_) return;
  SaveLayers();
  if (savedLayers_ == nullptr) return;
  // The cache is updated only once the originals are saved; otherwise a failed allocation would
  // make the next call believe the state had been applied.
  cacheBlend_ = blend;
  cacheFlags_ = flagBits;
  cacheAlphaCut_ = alphaCut;
  bool any = false;
  ForEachLayer([&](const qmxChunk* material, std::uint8_t* record, int i) {
    const std::uint8_t* saved = savedLayers_ + i * kLayerBytes;
    std::uint32_t wanted = blend > 2 ? std::uint32_t(blend) : Word(saved, kLayerBlend);
    bool changed = Word(record, kLayerBlend) != wanted;
    std::memcpy(record + kLayerBlend, &wanted, 4);
    // The draw's bits are combined with the saved flags, not the current ones, so they do not pile
    // up: with 1 saved, a pass with 15 gives 15 and a following one with 0 gives 1 again.
    std::uint8_t flags = static_cast<std::uint8_t>(flagBits | saved[kLayerFlags]);
    changed |= record[kLayerFlags] != flags;
    record[kLayerFlags] = flags;
    std::uint8_t alphaTest = alphaCut ? 63 : record[kLayerAlphaTest];
    std::uint8_t depthTest = alphaCut ? 20 : 0;
    changed |= record[kLayerAlphaTest] != alphaTest || record[kLayerDepthTest] != depthTest;
    record[kLayerAlphaTest] = alphaTest;
    record[kLayerDepthTest] = depthTest;
    if (changed) {
      MarkChanged(material);
      any = true;
    }
  });
  // The materials are advanced once for the whole pass, and only if a byte really changed.
  // modified_ tells RestoreLayers that there is something to undo.
  if (any) {
    qmxModel::AdvanceMaterials(file_);
    modified_ = 1;
  }
}

// Only the blend word goes back; the other overridden bytes keep their last values.
void v3dModelData::RestoreLayers() {
  if (savedLayers_ == nullptr || !modified_) return;
  ForEachLayer([&](const qmxChunk* material, std::uint8_t* record, int i) {
    const std::uint8_t* saved = savedLayers_ + i * kLayerBytes;
    // Layers that already have their own blend are skipped, so their material is not marked for
    // nothing.
    if (Word(record, kLayerBlend) == Word(saved, kLayerBlend)) return;
    std::memcpy(record + kLayerBlend, saved + kLayerBlend, 4);
    MarkChanged(material);
  });
  qmxModel::AdvanceMaterials(file_);
  // Draw never passes a blend of -1, so the next ApplyLayerState cannot match the cache and is
  // sure to run.
  cacheBlend_ = -1;
  cacheFlags_ = -1;
  cacheAlphaCut_ = 1;
  modified_ = 0;
}

// Translucent draws point every node's draw state at the shared record for the draw.
void v3dModelData::DrawWithNodeState(const qmxMatrix* matrix, const qmxMatrix* palette,
                                     float alphaFactor) {
  const qmxChunkModel* root = qmxModel::Root(file_);
  std::uint32_t nodes = root->NodesCount();
  std::uint32_t room[64];
  // Up to 64 nodes the saved payloads fit on the stack. A larger model needs a heap block, and if
  // that fails it is not drawn at all.
  std::uint32_t* saved = nodes <= 64 ? room : static_cast<std::uint32_t*>(vlibAlloc(4 * nodes));
  if (saved == nullptr) return;
  gSharedNodeState.colour[3] = alphaFactor;
  for (std::uint32_t i = 0; i < nodes; ++i) {
    const qmxChunk* node = root->Nodes(i);
    // A node without children reads the shared empty node, which must stay untouched.
    auto* state = node->Count() > 0 ? const_cast<qmxChunk*>(node->Slot(0)) : nullptr;
    // The old payload is kept before it is overwritten, as it is the only link to the node's own
    // draw state.
    saved[i] = state != nullptr ? state->payload : 0;
    if (state != nullptr) state->payload = qmxAddressOf(&gSharedNodeState);
  }
  vlibQmxDrawModel(vlibQmxGetRenderList(), file_, palette, matrix);
  // The file gets its own node states back straight after the draw, so opaque draws and other
  // models sharing the data do not pick up this alpha. The test on Count must match the one in the
  // first loop.
  for (std::uint32_t i = 0; i < nodes; ++i) {
    const qmxChunk* node = root->Nodes(i);
    if (node->Count() > 0) const_cast<qmxChunk*>(node->Slot(0))->payload = saved[i];
  }
  if (saved != room) vlibFree(saved);
}

void v3dModelData::Draw(std::int32_t drawType, std::uint32_t flagBits, std::uint32_t alphaCut,
                        const qmxMatrix* matrix, const qmxMatrix* palette, float alphaFactor) {
  if (alphaFactor < 0.0078125f || file_ == nullptr || matrix == nullptr) return;
  // A draw type outside 0 to 9 counts as blend 2, which leaves the layers their saved blend.
  std::int32_t blend = drawType >= 0 && drawType < 10 ? kBlendOfDrawType[drawType] : 2;
  if (!bound_) BindTextures();
  cacheAlpha_ = alphaFactor;
  auto cut = static_cast<std::uint8_t>(alphaCut != 0);
  if (drawType >= 5 && drawType <= 7) {
    // A depth pass first, with colour and alpha writes blocked.
    ApplyLayerState(blend, 15, cut);
    vlibQmxDrawModel(vlibQmxGetRenderList(), file_, palette, matrix);
  }
  if (drawType == 8) {
    // Type 8 draws with the blend stored in the file, so earlier overrides are undone instead of
    // new ones being applied.
    RestoreLayers();
  } else {
    // After a depth pass this also lifts the write block, because the flags are rebuilt from the
    // saved ones.
    ApplyLayerState(blend, static_cast<std::int32_t>(flagBits), cut);
  }
  // Only a translucent draw needs the shared node state; at full alpha the file's own node states
  // are used.
  if (alphaFactor < 1.0f) {
    DrawWithNodeState(matrix, palette, alphaFactor);
  } else {
    vlibQmxDrawModel(vlibQmxGetRenderList(), file_, palette, matrix);
  }
  // Destroy and the destructor go by this frame number to decide whether a display list may still
  // use the buffer.
  MarkDrawn();
}

void v3dModelData::GetBoundingSphere(qmxVector* centre, float* radius) const {
  // Without a file the outputs are left as they were, so callers should set them beforehand.
  if (file_ == nullptr) return;
  qmxModelBounds(file_, centre, radius);
}

void v3dModelData::MarkDrawn() { lastDrawn_ = static_cast<std::uint32_t>(vlibGetFrameCount()); }

void v3dModelData::SetMaterialTexture(const char* name, std::int32_t textureIndex) {
  // Binding comes first because it works on the same file: done afterwards, it could replace the
  // index written below.
  BindTextures();
  if (file_ == nullptr || name == nullptr) return;
  bool any = false;
  ForEachLayer([&](const qmxChunk* material, std::uint8_t* record, int) {
    const char* layerName =
        static_cast<const char*>(platform::memory::fromConsole(Word(record, kLayerTextureName)));
    if (layerName == nullptr || std::strcmp(layerName, name) != 0) return;
    // A layer that already has this index is passed over, so setting the same texture every frame
    // causes no rebuilding.
    if (static_cast<std::int32_t>(Word(record, kLayerTextureIndex)) == textureIndex) return;
    std::memcpy(record + kLayerTextureIndex, &textureIndex, 4);
    MarkChanged(material);
    any = true;
  });
  if (any) qmxModel::AdvanceMaterials(file_);
}

// Copies the texture list and binding state but not the file buffer. Returns null when the memory
// for a long texture list cannot be had.
v3dModelData* v3dModelData::CloneModelData() const {
  auto* clone = new v3dModelData;
  if (clone == nullptr) return nullptr;
  if (textureCount_ > kInlineTextures) {
    clone->textures_ =
        static_cast<std::int32_t*>(vlibAlloc(sizeof(std::int32_t) * std::size_t(textureCount_)));
    if (clone->textures_ == nullptr) {
      // The clone goes back to its inline slots before the delete, so its destructor finds a
      // valid, empty list.
      clone->textures_ = clone->textureSlots_;
      delete clone;
      return nullptr;
    }
  }
  // Each texture is held once more under its name, so either copy may be dropped first.
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  for (int i = 0; i < textureCount_; ++i) {
    const char* name = registry->GetName(textures_[i]);
    clone->textures_[i] = name != nullptr ? registry->Load(name, nullptr) : 0;
  }
  clone->textureCount_ = textureCount_;
  clone->bound_ = bound_;
  clone->registryGeneration_ = registryGeneration_;
  clone->materialCount_ = materialCount_;
  clone->cacheAlpha_ = cacheAlpha_;
  clone->texturesLoaded_ = texturesLoaded_;
  return clone;
}

void v3dModelData::ForceSecondLayersBlend() {
  if (file_ == nullptr) return;
  const qmxChunkModel* root = qmxModel::Root(file_);
  for (std::uint32_t m = 0; m < root->MaterialsCount(); ++m) {
    const auto* material = static_cast<const qmxChunkMaterial*>(root->Materials(m));
    if (material->LayersCount() < 2) continue;
    const std::uint32_t one = 1;
    // Starts at 1 to leave the first layer's blend alone. Called before the layers are saved, the
    // new blend becomes part of the saved state; called after, the next state that is applied
    // writes over it.
    for (std::uint32_t l = 1; l < material->LayersCount(); ++l) {
      std::memcpy(material->Layers(l)->Payload() + kLayerBlend, &one, 4);
    }
    MarkChanged(material);
  }
}

// The offset stays in place: writing the saved value straight back would make the call do nothing.
void v3dModelData::OffsetSavedValues(float x) {
  if (file_ == nullptr) return;
  const qmxChunkModel* root = qmxModel::Root(file_);
  std::uint32_t groups = root->MaterialsCount();
  if (groups == 0) return;
  // The starting values are read once, from the first four bytes of each material's payload, and
  // serve as the base for all later calls.
  if (savedValues_ == nullptr) {
    savedValues_ = static_cast<float*>(vlibAlloc(sizeof(float) * groups));
    if (savedValues_ == nullptr) return;
    for (std::uint32_t m = 0; m < groups; ++m) {
      std::memcpy(&savedValues_[m], root->Materials(m)->Payload(), 4);
    }
  }
  for (std::uint32_t m = 0; m < groups; ++m) {
    // Offsets count from the saved value and do not add up: with 10 saved, calls with 2 and then 3
    // give 12 and 13, and a call with 0 brings 10 back.
    float value = savedValues_[m] + x;
    std::memcpy(root->Materials(m)->Payload(), &value, 4);
  }
}

// After the reset the next draw applies its layer state afresh, as after RestoreLayers.
void v3dModelData::DebugPrintLayers() {
  v3dText* text = vlibTextGetDefault();
  if (text != nullptr) {
    for (int g = 0; g < GetMaterialCount(); ++g) {
      // The printed values belong to the whole object, so each material gives the same line.
      text->PrintfDebug("%f %d %d %d\n", cacheAlpha_, cacheBlend_, cacheFlags_, cacheAlphaCut_);
    }
  }
  cacheAlpha_ = 1.0f;
  cacheBlend_ = -1;
  cacheFlags_ = -1;
  cacheAlphaCut_ = 1;
}

}  // namespace vlib::graphics
