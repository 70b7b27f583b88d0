#include "engine/graphics/v3dworld.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dpackage.h"
#include "engine/graphics/v3dtext.h"
#include "engine/gu/vlibgu.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"

namespace vlib::graphics {

namespace {

vlib3dFrameList* gFrameLists[vlib3dFrameList::kRegistrySize] = {};
v3dWorld* gCurrentWorld = nullptr;
bool gPassRunning = false;
int gRenderDepth = 0;

// Translucent draw type 1 below this alpha, and not drawn at all below the visible alpha.
constexpr float kOpaqueAlpha = 0.984375f;
constexpr float kVisibleAlpha = 0.0078125f;
// The world draws priority -1 after every other layer band but 17.
constexpr int kLastPriority = 16;

int CompareKeys(const void* left, const void* right) {
  const auto* a = static_cast<const v3dDrawKey*>(left);
  const auto* b = static_cast<const v3dDrawKey*>(right);
  if (a->sortValue != b->sortValue) return a->sortValue < b->sortValue ? -1 : 1;
  if (a->depth != b->depth) return a->depth < b->depth ? -1 : 1;
  return a->slot < b->slot ? -1 : 1;
}

std::uint8_t ColourByte(float component, float scale) {
  int value = static_cast<int>(component * scale);
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The product by which a camera takes its screen matrix from a view: viewport x projection x view
// (the package's product applies its second argument first).
void ScreenMatrixOf(const qmxViewRecord* view, qmxMatrix* out) {
  qmxMatrix viewProjection;
  qmxMatrixMultiply(&viewProjection, &view->blendProjection, &view->view);
  qmxMatrixMultiply(out, &view->blendViewport, &viewProjection);
}

// The layer's default draw state in its first and last segment.
void WriteLayerState() {
  for (int kind : {kQmxSegmentLayerFirst, kQmxSegmentLayerLast}) {
    vlibQmxBeginSegment(kind, nullptr, 0.0f);
    vlibQmxWriteDrawState(2, 0, 1);
    vlibQmxEndSegment();
  }
}

}  // namespace

v3dFrame* v3dShownFrame(vlibObject* object) {
  if (!vlibObjectIsValid(object)) return nullptr;
  auto* frame = dynamic_cast<v3dFrame*>(object);
  if (frame == nullptr || frame->GetDrawType() == 0 || frame->hidden_) return nullptr;
  return frame;
}

v3dWorld* v3dCurrentWorld() { return gCurrentWorld; }

v3dLight* v3dSystemLight() { return vlibQmxSystemLight(); }

// ---- Frame list ----------------------------------------------------------------------------------

vlib3dFrameList::vlib3dFrameList() {
  for (vlib3dFrameList*& entry : gFrameLists) {
    if (entry == nullptr) {
      entry = this;
      break;
    }
  }
}

vlib3dFrameList::~vlib3dFrameList() {
  for (vlib3dFrameList*& entry : gFrameLists) {
    if (entry == this) entry = nullptr;
  }
  Clear();
}

vlib3dFrameList* vlib3dFrameList::RegistryEntry(int index) {
  return index >= 0 && index < kRegistrySize ? gFrameLists[index] : nullptr;
}

int vlib3dFrameList::GetLoadStatus() {
  if (!vlibObjectIsValid(this)) return 1;
  for (int i = 0; i < count_; ++i) {
    if (vlibObjectIsValid(slots_[i]) && slots_[i]->GetLoadStatus() == 2) return 2;
  }
  return 0;
}

int vlib3dFrameList::AddFrame(vlibObject* object) {
  if (object == nullptr) return 0;
  int retained = vlibObjectRetain(object);
  bool present = std::find(slots_, slots_ + extent_, object) != slots_ + extent_;
  if (present || count_ >= kSlots) return vlibObjectRelease(object);
  slots_[count_] = object;
  ++count_;
  ++extent_;
  return retained;
}

void vlib3dFrameList::RemoveFrame(vlibObject* object) {
  for (int i = 0; i < extent_; ++i) {
    if (slots_[i] == object) {
      // The count is settled before the release: a frame destroyed by it detaches itself from
      // every list, which compacts this one.
      slots_[i] = nullptr;
      --count_;
      vlibObjectRelease(object);
      break;
    }
  }
  Compact();
}

void vlib3dFrameList::Detach(vlibObject* object) {
  for (int i = 0; i < extent_; ++i) {
    if (slots_[i] == object) {
      slots_[i] = nullptr;
      --count_;
    }
  }
  Compact();
}

void vlib3dFrameList::Compact() {
  int gap = 0;
  while (gap < extent_ && slots_[gap] != nullptr) ++gap;
  if (gap == extent_) return;
  int kept = gap;
  for (int i = gap + 1; i < extent_; ++i) {
    if (slots_[i] != nullptr) slots_[kept++] = slots_[i];
  }
  std::fill(slots_ + kept, slots_ + extent_, nullptr);
  count_ = kept;
  extent_ = kept;
}

// Every slot is emptied before the first release, because a frame destroyed by a release
// detaches itself from every list and so compacts this one under the loop.
void vlib3dFrameList::Clear() {
  vlibObject* held[kSlots];
  int n = extent_;
  std::copy(slots_, slots_ + n, held);
  std::fill(slots_, slots_ + n, nullptr);
  // No slot is in use any more; a stale extent would make later adds run past the slots.
  count_ = 0;
  extent_ = 0;
  for (int i = 0; i < n; ++i) vlibObjectRelease(held[i]);
}

void vlib3dFrameList::DetachFromAll(vlibObject* object) {
  for (vlib3dFrameList* list : gFrameLists) {
    if (list != nullptr) list->Detach(object);
  }
}

// ---- Layer table ---------------------------------------------------------------------------------

v3dLayerTable* v3dLayerTable::Make() {
  auto* table = static_cast<v3dLayerTable*>(vlibAlloc(sizeof(v3dLayerTable)));
  table->views = static_cast<v3dViewEntry*>(vlibAlloc(sizeof(v3dViewEntry) * kViews));
  table->layers = static_cast<v3dLayerEntry*>(vlibAlloc(sizeof(v3dLayerEntry) * kLayers));
  for (int i = 0; i < kViews; ++i) table->views[i] = {nullptr, 0, nullptr};
  for (int i = 0; i < kLayers; ++i) table->SetLayer(i, 0, 0.0f);
  table->currentLayer = 0;
  table->currentView = 0;
  return table;
}

void v3dLayerTable::Free(v3dLayerTable* table) {
  if (table == nullptr) return;
  vlibFree(table->views);
  vlibFree(table->layers);
  vlibFree(table);
}

void v3dLayerTable::SetView(int n, v3dCamera* camera, std::uint8_t mirror) {
  if (n < 0 || n >= kViews) return;
  views[n] = {camera, mirror, nullptr};
}

// Depth layers exist for 0 to 17 only; other numbers are ignored.
void v3dLayerTable::SetLayer(int n, std::int32_t view, float offset) {
  if (n < 0 || n >= kLayers) return;
  layers[n] = {view, static_cast<float>(n) + offset, nullptr};
}

// ---- World ---------------------------------------------------------------------------------------

v3dWorld::v3dWorld() {
  SetName("world");
  vlibQmxGetContext();
  defaultLight_ = v3dSystemLight();
  defaultCamera_ = new v3dCamera();
  defaultCamera_->SetName("defaultCamera");
  camera_ = defaultCamera_;
  vlibObjectRetain(defaultCamera_);
  qmxMatrixIdentity(&screenMatrix_);
  SetClearColor(0.0f, 0.0f, 0.1f, 0.0f);
  layers_ = v3dLayerTable::Make();
  // Made here so that every world shows the same default text from its first update on.
  vlibTextGetDefault();
}

v3dWorld::~v3dWorld() {
  if (gCurrentWorld == this) gCurrentWorld = nullptr;
  v3dLayerTable::Free(layers_);
  layers_ = nullptr;
  if (vlibObjectRelease(camera_) == 0 && camera_ == defaultCamera_) defaultCamera_ = nullptr;
  camera_ = nullptr;
  if (defaultCamera_ != nullptr) {
    delete defaultCamera_;
    defaultCamera_ = nullptr;
  }
  // The system light is never released by a world except for the reference SetLight took.
  vlibObjectRelease(light_);
  light_ = nullptr;
  vlibObjectRelease(defaultText_);
  defaultText_ = nullptr;
}

// Components above 1 (or below 0) clamp to their byte instead of spilling into the next one.
void v3dWorld::SetClearColor(float r, float g, float b, float a) {
  std::uint32_t rgba = ColourByte(r, 255.0f) | ColourByte(g, 255.0f) << 8 |
                       ColourByte(b, 255.0f) << 16 |
                       static_cast<std::uint32_t>(ColourByte(a, 128.0f)) << 24;
  vlibSetClearColor(rgba);
}

void v3dWorld::SetLayerDepth(int n, std::int32_t view, float offset) {
  layers_->SetLayer(n, view, offset);
}

void v3dWorld::SetLayerCamera(int n, v3dCamera* camera, std::uint8_t mirror) {
  layers_->SetView(n, camera != nullptr ? camera : camera_, mirror);
}

void v3dWorld::SetLight(v3dLight* light) {
  if (light != nullptr) vlibObjectRetain(light);
  vlibObjectRelease(light_);
  light_ = light;
}

// The new camera is held before the old one is let go, so that setting the camera in use again
// cannot destroy it on the way.
int v3dWorld::SetCamera(v3dCamera* camera) {
  v3dCamera* next = camera != nullptr ? camera : defaultCamera_;
  vlibObjectRetain(next);
  vlibObjectRelease(camera_);
  camera_ = next;
  return next != nullptr ? next->refCount_ : 0;
}

void v3dWorld::SetViewport(int x, int y, int width, int height) {
  if (camera_ != nullptr) camera_->SetViewport(x, y, width, height);
}

void v3dWorld::TransformPoint(qmxVector* out, const qmxVector* point, const qmxMatrix* matrix) const {
  if (out == nullptr || camera_ == nullptr) return;
  qmxVector p = {0.0f, 0.0f, 0.0f, 1.0f};
  if (point != nullptr) p = {point->x, point->y, point->z, 1.0f};
  camera_->ProjectPoint(&p, out, matrix);
}

// Layers outside 0 to 17 have no entry; drawing then stays in the current layer.
void v3dWorld::EnsureLayer(int n) {
  if (n < 0 || n >= v3dLayerTable::kLayers) return;
  MakeLayerReady(n);
  layers_->currentLayer = n;
}

void v3dWorld::MakeLayerReady(int n) {
  v3dLayerEntry& layer = layers_->layers[n];
  if (layer.renderList == nullptr) {
    layer.renderList = vlibQmxNewRenderList(layer.depthValue);
    BuildView(layer.view, static_cast<qmxRenderList*>(layer.renderList));
  }
  vlibQmxSetRenderList(static_cast<qmxRenderList*>(layer.renderList));
}

// The mirrored view uses the camera's matrix with its y vector negated.
void v3dWorld::BuildView(int v, qmxRenderList* list) {
  if (v < 0 || v >= v3dLayerTable::kViews) return;
  v3dViewEntry& view = layers_->views[v];
  if (view.viewRecord == nullptr && view.camera != nullptr) {
    qmxMatrix matrix = *view.camera->GetViewMatrix();
    if (view.mirror) {
      for (float& e : matrix.m[1]) e = -e;
    }
    const qmxViewRecord* record = vlibQmxSetupView(
        reinterpret_cast<const qmxCameraParams*>(&view.camera->viewParams_), &matrix);
    if (v == 0 && record != nullptr) {
      view.camera->UpdateCombinedMatrix(&record->view, &record->blendProjection,
                                        &record->blendViewport);
    }
    view.viewRecord = const_cast<qmxViewRecord*>(record);
  }
  if (view.viewRecord != nullptr && list != nullptr) {
    qmxRenderListSetView(list, static_cast<const qmxViewRecord*>(view.viewRecord));
  }
  layers_->currentView = v;
}

const void* v3dWorld::GetCurrentView() const {
  return layers_->views[layers_->currentView].viewRecord;
}

int v3dWorld::IsSkipped() { return vlibIsFrameSkipped(); }

// While frames are skipped the pass still ends in a frame sync, which counts the skip down;
// without it a loop of IsSkipped and Step would never leave the skip.
int v3dWorld::Step() {
  if (vlibIsFrameSkipped()) {
    vlibFrameSync(2);
    return 1;
  }
  UpdateFrames();
  return Render();
}

int v3dWorld::UpdateFrames() {
  vlibTimingMark(1);
  WaitLoaded();
  gCurrentWorld = this;
  if (gPassRunning) {
    // An update inside a running pass updates every frame, shown or not.
    for (int i = 0; i < count_; ++i) {
      if (!vlibObjectIsValid(slots_[i])) continue;
      if (auto* frame = dynamic_cast<v3dFrame*>(slots_[i])) frame->FrameUpdate();
    }
  } else {
    gPassRunning = true;
    if (defaultText_ == nullptr) {
      defaultText_ = vlibTextGetDefault();
      if (defaultText_ != nullptr) {
        AddFrame(defaultText_);
        vlibObjectRetain(defaultText_);
      }
    }
    int count = count_;
    for (int i = 0; i < count; ++i) {
      v3dFrame* frame = v3dShownFrame(slots_[i]);
      if (frame == nullptr) continue;
      if (frame->light_ != nullptr) frame->light_->Apply();
      frame->FrameUpdate();
    }
    if (v3dLight* light = GetLight()) light->Apply();
    gPassRunning = false;
  }
  return camera_ != nullptr ? camera_->Apply() : 0;
}

int v3dWorld::BuildDrawKeys(v3dDrawKey* keys) const {
  int n = 0;
  for (int i = 0; i < count_; ++i) {
    v3dFrame* frame = v3dShownFrame(slots_[i]);
    if (frame == nullptr) continue;
    float alpha = static_cast<float>(frame->GetAlphaByte()) / 255.0f;
    if (alpha < kVisibleAlpha) continue;
    int kind = frame->GetDrawType();
    if (kind == 1 && alpha < kOpaqueAlpha) kind = 2;
    int priority = frame->priority_ == -1 ? kLastPriority : frame->priority_;
    keys[n++] = {frame->viewDepth_, static_cast<std::uint16_t>(priority * 100 + kind),
                 static_cast<std::uint16_t>(i)};
  }
  std::qsort(keys, n, sizeof(v3dDrawKey), CompareKeys);
  return n;
}

// Each new priority opens its depth layer with the default draw state at its first and last
// segment; each light change binds the light to the layer's render list.
void v3dWorld::DrawKeys(const v3dDrawKey* keys, int count) {
  v3dLight* fallback = GetLight();
  v3dLight* boundLight = nullptr;
  int remembered = -2;
  for (int k = 0; k < count; ++k) {
    auto* frame = static_cast<v3dFrame*>(slots_[keys[k].slot]);
    int priority = frame->priority_;
    if (priority == -1) {
      remembered = -1;
      boundLight = nullptr;
      frame->Draw();
      continue;
    }
    if (priority != remembered) {
      // Only priorities 0 to 17 name a depth layer; others draw into the current render list.
      if (priority >= 0 && priority < v3dLayerTable::kLayers) MakeLayerReady(priority);
      layers_->currentLayer = priority;
      WriteLayerState();
      boundLight = nullptr;
    }
    v3dLight* light = frame->light_ != nullptr ? frame->light_ : fallback;
    if (light != boundLight && light != nullptr) {
      light->Bind(nullptr);
      boundLight = light;
    }
    frame->Draw();
    remembered = priority;
  }
}

int v3dWorld::Render() {
  vlibTimingMark(2);
  if (gRenderDepth == 0) {
    gPassRunning = true;
    if (layers_ == nullptr) layers_ = v3dLayerTable::Make();
    for (int i = 0; i < v3dLayerTable::kViews; ++i) layers_->views[i].viewRecord = nullptr;
    for (int i = 0; i < v3dLayerTable::kLayers; ++i) layers_->layers[i].renderList = nullptr;
    layers_->currentLayer = 0;
    vlibQmxBeginFrame();
  }
  ++gRenderDepth;
  gCurrentWorld = this;
  layers_->SetView(0, camera_, 0);
  layers_->SetView(1, camera_, 1);
  layers_->currentLayer = -1;
  EnsureLayer(8);
  if (const auto* view = static_cast<const qmxViewRecord*>(GetCurrentView())) {
    ScreenMatrixOf(view, &screenMatrix_);
  }
  if (camera_ != nullptr) camera_->AfterScreenMatrix();
  v3dDrawKey keys[kSlots];
  DrawKeys(keys, BuildDrawKeys(keys));
  EnsureLayer(16);
  --gRenderDepth;
  vlibQmxEndFrame();
  vlibFrameSync(2);
  gPassRunning = false;
  // Nothing of the frame's textures stays placed: the next frame lays its caches out anew.
  vlibQmxResetCaches();
  return 0;
}

}  // namespace vlib::graphics
