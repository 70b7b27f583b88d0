#include "engine/graphics/v3dmodeldata.h"

#include <cstring>

#include "engine/graphics/v3dpackage.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

struct GraveyardEntry {
  v3dModelData* object;
  std::uint32_t frame;
};
GraveyardEntry gGraveyard[v3dModelData::kGraveyardSize] = {};

std::uint32_t FramesSince(std::uint32_t frame) {
  return (static_cast<std::uint32_t>(vlibGetFrameCount()) - frame) & 0x7FFFFFFFu;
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
  vlibFree(restLocal_);
  vlibFree(restWorld_);
  restLocal_ = restWorld_ = nullptr;
  if (file_ != nullptr && data_ == file_) data_ = nullptr;
  vlibFree(file_);
  file_ = nullptr;
}

void v3dModelData::ReleaseTextures() {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  for (int i = 0; i < textureCount_; ++i) {
    if (textures_[i] > 0 && registry != nullptr) registry->Release(textures_[i]);
  }
  if (textures_ != textureSlots_) vlibFree(textures_);
  textures_ = textureSlots_;
  textureCount_ = 0;
}

int v3dModelData::Destroy() {
  SweepGraveyard();
  if (DrawnRecently()) {
    for (GraveyardEntry& entry : gGraveyard) {
      if (entry.object == nullptr) {
        entry = {this, lastDrawn_};
        return 0;
      }
    }
  }
  delete this;
  return 0;
}

void v3dModelData::SweepGraveyard() {
  for (GraveyardEntry& entry : gGraveyard) {
    if (entry.object != nullptr && FramesSince(entry.frame) > 2) {
      v3dModelData* object = entry.object;
      entry.object = nullptr;
      delete object;
    }
  }
}

int v3dModelData::GraveyardCount() {
  int n = 0;
  for (const GraveyardEntry& entry : gGraveyard) n += entry.object != nullptr;
  return n;
}

int v3dModelData::Load(const char* fileName) {
  FreeBuffers();
  bound_ = 0;
  RequestLoad(fileName);
  while (GetLoadStatus() == 2) vlibWaitFrameTimed();
  return GetLoadStatus() == 0 ? 1 : 0;
}

int v3dModelData::GetLoadStatus() {
  if (file_ == nullptr) return 1;
  if (loadStatus_ != 0) return loadStatus_;
  if (texturesLoaded_) return 0;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  registry->Refresh();
  for (int i = 0; i < textureCount_; ++i) {
    if (!registry->IsReady(textures_[i])) {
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
  std::uint32_t size = dataSize_;
  void* loaded = TakeData();
  auto* copy = static_cast<qmxModelFile*>(vlibAlloc(size));
  if (copy != nullptr) std::memcpy(copy, loaded, size);
  vlibDataUnload(loadRequest_);
  loadRequest_ = 0;
  data_ = copy;
  dataSize_ = size;
  file_ = copy;
  if (copy == nullptr || qmxModelCheckHeader(copy) != 0 || qmxModelFix(copy, size) != 0 ||
      !EnterTextureNames()) {
    loadStatus_ = 1;
    return;
  }
  materialCount_ = qmxModel::MaterialCount(file_);
  loadStatus_ = 0;
}

int v3dModelData::EnterTextureNames() {
  ReleaseTextures();
  int count = qmxModelTextureCount(file_);
  if (count <= 0) return 1;
  if (count > kInlineTextures) {
    textures_ = static_cast<std::int32_t*>(vlibAlloc(sizeof(std::int32_t) * count));
    if (textures_ == nullptr) {
      textures_ = textureSlots_;
      return 0;
    }
  }
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  for (int i = 0; i < count; ++i) {
    const char* name = qmxModelTextureName(file_, i);
    textures_[i] = name != nullptr ? registry->Load(name, nullptr) : 0;
  }
  textureCount_ = count;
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
    const qmxMatrix* local = GetRestLocalMatrices();
    restWorld_ = static_cast<qmxMatrix*>(vlibAlloc(sizeof(qmxMatrix) * GetNodeCount()));
    if (restWorld_ != nullptr && local != nullptr) qmxModelWorldMatrices(file_, restWorld_, local);
  }
  return restWorld_;
}

qmxMatrix* v3dModelData::GetNodeMatrix(int n, qmxMatrix* out) {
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
  if (status != 0 || (bound_ && registry->generation == registryGeneration_)) return;
  bound_ = static_cast<std::uint8_t>(registry->Bind(file_));
  registryGeneration_ = registry->generation;
}

void v3dModelData::Draw(std::int32_t /*drawType*/, std::uint32_t /*flagBits*/,
                        std::uint32_t /*alphaCut*/, const qmxMatrix* matrix,
                        const qmxMatrix* palette, float alphaFactor) {
  if (alphaFactor < 0.0078125f || file_ == nullptr || matrix == nullptr) return;
  if (!bound_) BindTextures();
  vlibQmxDrawModel(vlibQmxGetRenderList(), file_, palette, matrix);
  MarkDrawn();
}

void v3dModelData::GetBoundingSphere(qmxVector* centre, float* radius) const {
  if (file_ == nullptr) return;
  qmxModelBounds(file_, centre, radius);
}

void v3dModelData::MarkDrawn() { lastDrawn_ = static_cast<std::uint32_t>(vlibGetFrameCount()); }

}  // namespace vlib::graphics
