/*
 * Loads GMO models, shares them between namesakes by cloning, and animates and draws them. Load
 * fetches the file and lets the model library build the model, which calls back into the hooks
 * here for memory and textures; gLoading tells those hooks which object is being served. Each
 * frame Prepare sets the world matrix, advances the motion and updates the model, then Draw
 * submits it with the current light's ambient colour. Release undoes a load and also runs at the
 * start of each Load and CopyFrom. The hooks must be installed before the first load.
 */
#include "engine/gu/vxgumodel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/gu/vxgulight.h"
#include "engine/io/vlibpicture.h"
#include "engine/qmx/qmxtexture.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"
#include "platform/graphics/model/gmo.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/kernel.h"

namespace vx::gu::d3 {

namespace {

// Draw modes of the model library: every part at its posed matrix, textured; culling kept or off.
constexpr int kModeNoCull = sce::kGmoDrawMatrices | sce::kGmoDrawPose;                    // 48
constexpr int kModeCull = sce::kGmoDrawMatrices | sce::kGmoDrawPose | sce::kGmoDrawCull;  // 56
constexpr std::uintptr_t kEmbeddedBase = 0x08820000;

// Borrowed pointers to live objects, searched by Load for a namesake to clone. When the table is
// full a new object still works but cannot be found for sharing.
ModelData* gRegistry[ModelData::kRegistrySize];
int gLive = 0;
bool gWorkAreas = false;
bool gHooks = false;
constinit heap::BlockAllocator gObjects{};
ModelData* gLoading = nullptr;  // the model whose textures the hooks are fetching
char gTextureDir[64];

// The model library's allocations: where each block starts for the library, and what the heap gave.
struct Track {
  // Null marks the entry as free.
  void* address;
  std::uint32_t size;
  void* heapBlock;
};
Track gTrack[ModelData::kTrackEntries];
int gTrackLive = 0, gTrackPeak = 0;
std::uint32_t gTrackBytes = 0;
constexpr std::uintptr_t kTrackAlign = 64;

// Asks for 64 bytes more than needed and rounds the start up to a multiple of 64: a block at
// 0x1010 is handed out as 0x1040, with its last byte still inside the allocation. Returns null
// when the heap or the table is exhausted.
void* trackedAlloc(unsigned int size) {
  for (Track& t : gTrack) {
    if (t.address) continue;
    void* block = vx::heap::New(std::size_t(size) + kTrackAlign);
    if (!block) return nullptr;
    auto at = (reinterpret_cast<std::uintptr_t>(block) + kTrackAlign - 1) & ~(kTrackAlign - 1);
    t = {reinterpret_cast<void*>(at), size, block};
    if (++gTrackLive > gTrackPeak) gTrackPeak = gTrackLive;
    // Counted in whole 64-byte units, so 100 bytes add 128. trackedFree must round the same way or
    // the total would drift.
    gTrackBytes += (size + kTrackAlign - 1) & ~std::uint32_t(kTrackAlign - 1);
    return t.address;
  }
  return nullptr;  // untracked memory could never be given back
}

// Null, misaligned and unknown pointers are ignored. The heap gets back `heapBlock`, since the
// address the library holds may lie inside that block.
void trackedFree(void* p) {
  if (!p || (reinterpret_cast<std::uintptr_t>(p) & (kTrackAlign - 1))) return;
  for (Track& t : gTrack) {
    if (t.address != p) continue;
    vx::heap::Delete(t.heapBlock);
    gTrackBytes -= (t.size + kTrackAlign - 1) & ~std::uint32_t(kTrackAlign - 1);
    --gTrackLive;
    t = {};
    return;
  }
}

void* videoAlloc(unsigned int size) { return vx::heap::AllocTexture(size); }
void videoFree(void* p) { vx::heap::FreeAny(p); }

// The picture of a texture the model names, loaded through the picture manager and waited for.
SceGimPicture* lookupTexture(const char* name) {
  char path[kVlibNameBytes];
  std::snprintf(path, sizeof path, "%s%s", gTextureDir, name);
  // Both extensions are four characters long, so the swap is done in place and the string's end
  // does not move.
  if (char* ext = std::strstr(path, ".tm2")) std::memcpy(ext, ".gim", 4);
  vlibPictureManager* manager = vlibPictureManager::Get();
  int index = manager ? manager->Load(path, path) : -1;
  vlibPicture* picture = index > 0 ? manager->GetPicture(index) : nullptr;
  if (!picture) return nullptr;
  // Marks the picture with the model being loaded, the same pointer that Release later passes to
  // ReleaseOwner.
  picture->owner = gLoading;
  // A frame at a time, so that the loader's per-frame upkeep hands the bytes over.
  while (!picture->texture.ready && picture->status == 2 && !vlibIsQuit()) {
    picture->Poll("vx::gu::d3::ModelData");
    // Tested again after Poll so that a picture that has just finished or failed does not cost
    // another frame of waiting.
    if (!picture->texture.ready && picture->status == 2) vlibWaitFrameTimed();
  }
  const qmxTexture& t = picture->texture;
  // The library can only use a ready GIM picture; for anything else it gets null.
  return t.state == kQmxTextureGim && t.ready ? static_cast<SceGimPicture*>(t.source) : nullptr;
}

// A texture carried inside the model file goes to the picture manager, which then owns it.
int nameTexture(const char* name, SceGimPicture* gim) {
  char key[kVlibNameBytes];
  std::snprintf(key, sizeof key, "%s", name);
  // The extension is cut off before the address suffix is added.
  if (char* dot = std::strrchr(key, '.')) *dot = 0;
  std::size_t length = std::strlen(key);
  // The picture's address makes the key distinct when different files carry textures of the same
  // name: a picture at 0x08820400 gives 0x400 >> 4, so the suffix is ">40". A long name leaves
  // less room and the suffix is cut short, never written past the buffer.
  std::snprintf(key + length, sizeof key - length, ">%x",
                unsigned((reinterpret_cast<std::uintptr_t>(gim) - kEmbeddedBase) >> 4));
  vlibPictureManager* manager = vlibPictureManager::Get();
  int index = manager ? manager->LoadFromPicture(key, gim) : -1;
  if (index <= 0) return 0;
  manager->GetPicture(index)->owner = gLoading;
  return 1;
}

bool PicturesReachPastVram(const SceGmoModel* model) {
  for (int i = 0; i < sceGmoModelGetTextureCount(model); ++i)
    if (qmxPictureReachesPastVram(sceGmoModelGetTexture(model, i))) return true;
  return false;
}

// The work areas are shared by all models; the flag lets each constructor and Load call this
// freely, and the last destructor gives them back.
void setUpWorkAreas() {
  if (gWorkAreas) return;
  sceGmoSetWorkArea(sce::kGmoAreaMemory, 0x100000, 4);
  sceGmoSetWorkArea(sce::kGmoAreaGe, 614400, 64);
  gWorkAreas = true;
}

}  // namespace

// ---- Objects ----------------------------------------------------------------------------------------

void* ModelData::operator new(std::size_t size) noexcept {
  // The pool is created at the first allocation. A derived class larger than ModelData gets null,
  // because the pool's blocks are sized for ModelData; as the operator is noexcept, the new
  // expression then yields null without running the constructor.
  if (!gObjects.initialised) gObjects.Create("ModelData", heap::vlibEngineSizes.modelData, sizeof(ModelData), 16);
  return size <= sizeof(ModelData) ? gObjects.Alloc() : nullptr;
}

void ModelData::operator delete(void* object) noexcept { gObjects.Free(object); }

ModelData::ModelData(const char* name, std::uint16_t layer) : Visible3d(4, name, layer) {
  motion.owner = this;
  std::memset(inlineTextures, 0, sizeof inlineTextures);
  // Takes the first free registry entry, such as one left by a destroyed object.
  for (ModelData*& entry : gRegistry) {
    if (entry) continue;
    entry = this;
    break;
  }
  vlibGu3dInit();
  if (!name) SetName("d3::ModelData");
  ++gLive;
  setUpWorkAreas();
}

ModelData::~ModelData() {
  for (ModelData*& entry : gRegistry)
    if (entry == this) entry = nullptr;
  // Inside a destructor this virtual call runs ModelData's own Release, not a derived override. It
  // comes before the work areas are given back, so the model is deleted while they still exist.
  Release();
  if (--gLive == 0 && gWorkAreas) {
    sceGmoReleaseWorkArea();
    gWorkAreas = false;
  }
  FreeTextureTable();
}

void ModelData::Release() {
  if (dataHandle) vlibDataRelease(dataHandle);
  dataHandle = 0;
  // The table must still be intact here, since its `referenced` flags say which picture references
  // to give back. It is reset only after the model is deleted.
  if (vlibPictureManager* manager = vlibPictureManager::Get()) {
    for (int i = 0; i < textureCount; ++i)
      if (textures[i].referenced) manager->Release(textures[i].picture);
    manager->ReleaseOwner(this);
  }
  sceGmoModelDelete(model);
  model = nullptr;
  FreeTextureTable();
}

// Leaves `textures` pointing at the zeroed inline array, so it is never null and a second call
// frees nothing.
void ModelData::FreeTextureTable() {
  if (textures != inlineTextures) vlibFree(textures);
  textures = inlineTextures;
  std::memset(inlineTextures, 0, sizeof inlineTextures);
  textureCount = 0;
}

// ---- Loading ----------------------------------------------------------------------------------------

int ModelData::Load(const char* name, int option) {
  // The old model goes first, so a failed load leaves the object empty and not showing its former
  // model.
  Release();
  if (!name || !*name) return 0;
  // A loaded namesake is cloned, which spares reading and parsing the file again.
  for (ModelData* other : gRegistry) {
    if (other && other != this && other->model && other->IsNamed(name)) {
      CopyFrom(*other);
      return model ? 1 : 0;
    }
  }
  setUpWorkAreas();
  vlibDataHandle handle = vlibDataFind(name, 0);
  if (!handle) handle = vlibDataLoad(name, 1);
  if (!handle || vlibDataGetStatus(handle) != 0) {
    Release();
    return 0;
  }
  std::int32_t size = 0;
  const void* data = vlibDataGetPointer(handle, &size);
  if (!data) {
    Release();
    return 0;
  }
  dataHandle = handle;  // holds the reference the pointer took
  fileData = data;
  fileSize = size;
  if (sceGmoCheckFile(data, std::size_t(size))) fileInfo = sceGmoParseHeader(data, std::size_t(size), option);
  int result = LoadModel(data, size, option);
  // A result of 0 means success. Only a model that loaded but has a badly placed picture is built
  // a second time.
  if (result == 0 && PicturesReachPastVram(model)) result = LoadModelInMainMemory(data, size, option);
  if (result != 0) {
    Release();
    return 0;
  }
  // The file is held only while the library builds the model. Zeroing the handle keeps Release
  // from giving it back twice.
  vlibDataRelease(dataHandle);
  dataHandle = 0;
  sceGmoModelSetDefaults(model);
  SetName(name);
  // No references are taken, as the pictures fetched during the load were already marked with this
  // object as owner.
  BuildTextureTable(false);
  // Index -1 selects none of the file's motions, so the model waits until a caller picks one.
  if (sceGmoModelGetMotionCount(model) > 0) PlayMotion(-1, false, 0.0f);
  return 1;
}

int ModelData::LoadModel(const void* data, std::int32_t size, int option) {
  model = sceGmoModelCreate();
  // The texture hooks run inside sceGmoModelLoad and take the owner from here, so it is set just
  // around that call.
  gLoading = this;
  int result = model ? sceGmoModelLoad(model, data, std::size_t(size), option) : sce::kGmoErrorMemory;
  gLoading = nullptr;
  return result;
}

// A picture inside the file placed so near the end of video memory that the GE would refuse it
// (and the rest of the frame's list with it): the model is built again with its pictures in main
// memory, where the GE draws them all the same.
int ModelData::LoadModelInMainMemory(const void* data, std::int32_t size, int option) {
  if (vlibPictureManager* manager = vlibPictureManager::Get()) manager->ReleaseOwner(this);
  sceGmoModelDelete(model);
  // The switch affects the whole heap, so the configured value is put back whether or not the
  // second load succeeds.
  const std::uint8_t placement = vlibModuleConfig.vramPlacement;
  vx::heap::SetVramEnabled(0);
  const int result = LoadModel(data, size, option);
  vx::heap::SetVramEnabled(placement);
  return result;
}

// `other` must be a different object, because Release empties this one before anything is copied.
// When cloning fails the object stays without a model.
void ModelData::CopyFrom(const ModelData& other) {
  Release();
  if (!other.model) return;
  model = sceGmoModelClone(other.model);
  if (!model) return;
  // The GE reads main memory without going through the CPU cache, so the freshly written clone
  // must be flushed before it is drawn.
  sceKernelDcacheWritebackInvalidateAll();
  VisibleState::Copy(state, other.state);
  // Marks all three parts so that the matrix is worked out anew from the copied values.
  state->dirty |= VisibleState::kDirtyRotation | VisibleState::kDirtyTranslation | VisibleState::kDirtyScale;
  fileData = other.fileData;
  fileSize = other.fileSize;
  fileInfo = other.fileInfo;
  BuildTextureTable(false);
  vlibPictureManager* manager = vlibPictureManager::Get();
  // The clone takes the source's picture indices with a reference of its own on each, so either
  // object can be released first.
  for (int i = 0; i < textureCount && i < other.textureCount; ++i) {
    textures[i].picture = other.textures[i].picture;
    textures[i].referenced = manager && manager->AddRef(textures[i].picture) > 0;
  }
}

void ModelData::BuildTextureTable(bool reference) {
  FreeTextureTable();
  int count = sceGmoModelGetTextureCount(model);
  // Up to four textures fit the inline array; a fifth moves the whole table to the heap. If that
  // allocation fails the table stays empty with a count of 0.
  if (count > kInlineTextures) {
    textures = static_cast<TextureEntry*>(vlibAlloc(sizeof(TextureEntry) * std::size_t(count)));
    if (!textures) {
      textures = inlineTextures;
      return;
    }
    std::memset(textures, 0, sizeof(TextureEntry) * std::size_t(count));
  }
  textureCount = count;
  vlibPictureManager* manager = vlibPictureManager::Get();
  for (int i = 0; i < count; ++i) {
    SceGimPicture* texture = sceGmoModelGetTexture(model, i);
    // The picture object is the surest match; the name is tried only when the manager does not
    // know the object.
    int index = texture && manager ? manager->FindByObject(texture) : -1;
    if (index < 0) index = vlibPictureManager::Find(sceGmoModelGetTextureName(model, i));
    textures[i].picture = index;
    // Set only when a reference was really taken, so that Release gives back exactly as many.
    textures[i].referenced = reference && manager && index > 0 && manager->AddRef(index) > 0;
  }
}

// ---- Frame ------------------------------------------------------------------------------------------

void ModelData::Prepare() {
  Visible3d::Prepare();
  if (!model) return;
  // Skipped when GetPartValue has already set this frame's matrix.
  if (!updatedThisFrame) sceGmoModelSetWorldMatrix(model, reinterpret_cast<const ScePspFMatrix4*>(&state->matrix));
  if (sceGmoModelGetMotionCount(model) > 0) {
    float step = float(vlibGetFrameInterval());
    motion.time += step;
    sceGmoModelAdvanceMotion(model, step);
  }
  // Needed even after GetPartValue's update, because the motion has moved on since. Clearing the
  // flag afterwards makes the next GetPartValue update again.
  sceGmoModelUpdate(model);
  updatedThisFrame = 0;
}

void ModelData::Draw() {
  Visible3d::Draw();
  if (!model) return;
  int mode = kModeCull;
  // Flag 0x10 keeps back-face culling; without it both sides of each surface are drawn.
  if (!(state->renderFlags & 0x10)) {
    sceGuDisable(sce::kGuCullFace);
    mode = kModeNoCull;
  }
  std::uint32_t alpha = state->colour >> 24;
  Light* light = vlibGuGetCurrentLight();
  std::uint32_t ambient = light ? light->ambientColour : 0xFFFFFF;
  sceGuEnable(sce::kGuClipPlanes);
  sceGuFrontFace(sce::kGuCw);
  sceGuShadeModel(sce::kGuSmooth);
  sceGuEnable(sce::kGuAlphaTest);
  sceGuAlphaFunc(sce::kGuGreater, 0, 0xFF);
  // The GE's depth grows towards the viewer, and "equal" must pass so that the second drawing
  // below can land on the depths laid down by the first.
  sceGuDepthFunc(sce::kGuGequal);
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  sceGuTexFilter(sce::kGuLinearMipmapLinear, sce::kGuLinear);
  sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgba);
  sceGuTexWrap(sce::kGuRepeat, sce::kGuRepeat);
  if (alpha != 255 && state->drawType > 4) {
    // Depth first, so that only the nearest translucent surface blends.
    sceGuDepthMask(0);
    // Alpha 1 is the least that can pass the greater-than-0 test above, so this pass writes depth
    // while adding almost no colour.
    sceGuAmbientColor(0x01000000);
    sceGmoModelDraw(model, mode | sce::kGmoDrawTextures);
    // Draw type 9 stops after the depth pass: the model hides what lies behind it without being
    // seen itself.
    if (state->drawType == 9) return;
    sceGuEnable(sce::kGuDepthTest);
  }
  // The light gives the colour and the drawable's own state the alpha: ambient 0x404040 with alpha
  // 0x80 becomes 0x80404040.
  sceGuAmbientColor((ambient & 0xFFFFFF) | alpha << 24);
  sceGmoModelDraw(model, mode | sce::kGmoDrawTextures);
}

// ---- Queries ----------------------------------------------------------------------------------------

int ModelData::GetPartCount() const { return sceGmoModelGetPartCount(model); }
const char* ModelData::GetPartName(int part) const { return sceGmoModelGetPartName(model, part); }
int ModelData::FindPart(const char* name) const { return sceGmoModelFindPart(model, name); }

// The first call in a frame brings the matrix and parts up to date without advancing the motion;
// further calls before Prepare reuse that result.
const ScePspFMatrix4* ModelData::GetPartValue(int part) {
  if (!model) return nullptr;
  if (!updatedThisFrame) {
    state->Update();
    sceGmoModelSetWorldMatrix(model, reinterpret_cast<const ScePspFMatrix4*>(&state->matrix));
    sceGmoModelUpdate(model);
    updatedThisFrame = 1;
  }
  return sceGmoModelGetPartMatrix(model, part);
}

int ModelData::GetTextureCount() const { return model ? textureCount : 0; }

const char* ModelData::GetTextureName(int texture) const {
  if (!model || texture < 0 || texture >= textureCount) return nullptr;
  vlibPictureManager* manager = vlibPictureManager::Get();
  int index = textures[texture].picture;
  // The manager's name comes first, so a replaced texture reports the name of its new picture.
  if (manager && manager->IsReal(index)) return manager->GetPicture(index)->name.CStr();
  return sceGmoModelGetTextureName(model, texture);
}

// Matches the current name or the one in the file, so a texture can still be found by its original
// name after a replacement. The first match wins.
int ModelData::FindTexture(const char* name) const {
  for (int i = 0; name && i < GetTextureCount(); ++i) {
    const char* own = GetTextureName(i);
    const char* file = sceGmoModelGetTextureName(model, i);
    if ((own && std::strcmp(own, name) == 0) || (file && std::strcmp(file, name) == 0)) return i;
  }
  return -1;
}

int ModelData::ReplaceTexture(int texture, int pictureIndex) {
  if (!model || texture < 0 || texture >= textureCount) return 0;
  vlibPictureManager* manager = vlibPictureManager::Get();
  vlibPicture* picture = manager && pictureIndex > 0 ? manager->GetPicture(pictureIndex) : nullptr;
  if (!picture || picture->texture.state != kQmxTextureGim || !picture->texture.source) return 0;
  TextureEntry& entry = textures[texture];
  // Only the first replacement is recorded, so later ones do not overwrite the model's own
  // texture.
  if (!entry.replaced) entry.replaced = sceGmoModelGetTexture(model, texture);
  // The table holds the new picture so that it outlives its use by this model.
  if (manager->AddRef(pictureIndex) < 0) return 0;
  // The old reference goes only after the new one is taken, so replacing a picture with itself
  // cannot drop its last reference.
  if (entry.referenced) manager->Release(entry.picture);
  entry.picture = pictureIndex;
  entry.referenced = 1;
  sceGmoModelSetTexture(model, texture, static_cast<SceGimPicture*>(picture->texture.source));
  return 1;
}

int ModelData::ReplaceTextureByName(const char* name, int pictureIndex) {
  // An unknown name gives index -1, which ReplaceTexture refuses with 0.
  return ReplaceTexture(FindTexture(name), pictureIndex);
}

// ---- Motions ----------------------------------------------------------------------------------------

void ModelData::PlayMotion(int index, bool loop, float startTime) {
  if (!model) return;
  motion.previous = motion.current;
  motion.previousTime = motion.time;
  // An index outside the file's motions becomes -1.
  motion.current = index >= 0 && index < GetMotionCount() ? index : -1;
  // Counts the time played since this call, so it starts at 0 even when `startTime` is not.
  motion.time = 0.0f;
  sceGmoModelSetMotion(model, motion.current, startTime);
  // Range and speed are reset so that nothing set by an earlier PlayMotionRange carries over.
  sceGmoModelSetMotionRange(model, 0.0f, 0.0f);
  sceGmoModelSetMotionSpeed(model, 1.0f);
  sceGmoModelSetMotionLoop(model, loop ? 1 : 0);
}

void ModelData::PlayMotionRange(int index, float time, float speed, float a, float b) {
  if (!model) return;
  // Must come first, because PlayMotion resets the range and speed set below.
  PlayMotion(index, true, time);
  // The order of `a` and `b` and the sign of `speed` combine: 30 to 10 at speed 2 plays the range
  // 10..30 at -2, while 30 to 10 at -2 plays it forwards at 2.
  bool backwards = (a > b && speed > 0.0f) || (a <= b && speed < 0.0f);
  sceGmoModelSetMotionRange(model, a < b ? a : b, a < b ? b : a);
  sceGmoModelSetMotionSpeed(model, backwards ? -std::fabs(speed) : std::fabs(speed));
}

int ModelData::GetMotionCount() const { return sceGmoModelGetMotionCount(model); }
float ModelData::GetMotionLength(int m) const { return sceGmoModelGetMotionLength(model, m); }
int ModelData::GetMotionKeyCount(int m) const { return sceGmoModelGetKeyCount(model, m); }
const char* ModelData::GetMotionKeyName(int m, int key) const { return sceGmoModelGetKeyName(model, m, key); }

// Returns the first key of that name, or -1 when there is none or `name` is null.
int ModelData::FindMotionKey(int m, const char* name) const {
  for (int k = 0; name && k < GetMotionKeyCount(m); ++k)
    if (std::strcmp(GetMotionKeyName(m, k), name) == 0) return k;
  return -1;
}

// ---- Module -----------------------------------------------------------------------------------------

void ModelData::SetTextureDirectory(const char* directory) {
  // Names are appended directly, so the directory must end with its own separator. Anything beyond
  // 63 characters is cut off.
  std::snprintf(gTextureDir, sizeof gTextureDir, "%s", directory ? directory : "");
}

int ModelData::LiveCount() { return gLive; }

// Null outputs are skipped. The peak never falls, and the bytes are the rounded sizes without the
// extra alignment room.
void ModelData::TrackStats(int* live, int* peak, std::uint32_t* bytes) {
  if (live) *live = gTrackLive;
  if (peak) *peak = gTrackPeak;
  if (bytes) *bytes = gTrackBytes;
}

}  // namespace vx::gu::d3

// Calling this again while the hooks are installed does nothing.
void vlibGuModelInit() {
  if (vx::gu::d3::gHooks) return;
  sceGmoSetMemoryHooks(vx::gu::d3::trackedAlloc, vx::gu::d3::trackedFree);
  sceGmoSetVideoMemoryHooks(vx::gu::d3::videoAlloc, vx::gu::d3::videoFree);
  sceGmoSetTextureHooks(vx::gu::d3::lookupTexture, vx::gu::d3::nameTexture);
  vx::gu::d3::gHooks = true;
}

// Models should be gone by now: blocks from trackedAlloc can only be returned through trackedFree,
// which knows where each heap block really starts.
void vlibGuModelTerm() {
  if (!vx::gu::d3::gHooks) return;
  sceGmoSetMemoryHooks(nullptr, nullptr);
  sceGmoSetVideoMemoryHooks(nullptr, nullptr);
  sceGmoSetTextureHooks(nullptr, nullptr);
  vx::gu::d3::gHooks = false;
}
