#include "engine/graphics/v3dpackage.h"

#include <new>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxdraw.h"
#include "engine/qmx/qmxprim.h"
#include "engine/qmx/qmxstate.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"

namespace {

qmxContext* gContext = nullptr;
qmxRenderList* gRenderList = nullptr;
qmxRenderState* gLastState = nullptr;
vlib::graphics::v3dLight* gSystemLight = nullptr;

// The open segment: its kind, its render list and the write pointer the writers advance.
struct OpenSegment {
  int kind;
  qmxRenderList* list;
  qmxWord* write;
};
OpenSegment gSegment = {kQmxSegmentLayerFirst, nullptr, nullptr};

// The package's words for a record of another size than it was built with: a package library of
// another build is linked.
constexpr char kBuildMismatch[] =
    "パッケージバージョン qmx_package_version 050121-stable-050826 : 致命的エラー\n"
    "リリース版のアプリケーションに、デバッグ版または\n"
    "異なるビルドのライブラリがリンクされています。\n"
    "リンクするライブラリを修正してください。\n";

// Nothing can be drawn with a package that would write past its record: the module stops here.
[[noreturn]] void Halt() {
  for (;;) vlibDelay(1000000);
}

// Starts the package in the new record over the engine's package work buffer (two frame buffers'
// worth), with the engine's texture registry and system light.
bool PackageCheck(qmxContext* context) {
  if (!vlibQmxCheckContextSize(sizeof(qmxContext))) Halt();
  void* work = vx::heap::PackageWorkBuffer();
  if (work == nullptr) return false;
  qmxPackageVectorInit();
  qmxContextInit(context, qmxAddressOf(work), 2 * vx::heap::vlibEngineSizes.packageWorkBuffer, 2);
  vlibTextureRegistryStart(kTextureRegistryCapacity);
  gSystemLight = new vlib::graphics::v3dLight(0);
  gSystemLight->SetName("SystemLight");
  qmxSet2DOffset(0.0f, 0.0f, 0.0f, 0.0f);
  return true;
}

}  // namespace

bool vlibQmxCheckContextSize(int recordSize) {
  if (qmxContextSize(nullptr) == recordSize) return true;
  qmxFatalPrint("%s", kBuildMismatch);
  return false;
}

qmxContext* vlibQmxGetContext() {
  if (gContext == nullptr) vlibQmxCreateContext();
  return gContext;
}

bool vlibQmxHasContext() { return gContext != nullptr; }

void vlibQmxCreateContext() {
  if (gContext != nullptr) return;
  auto* context = static_cast<qmxContext*>(vlibAlloc(sizeof(qmxContext)));
  if (context == nullptr) return;
  if (!PackageCheck(context)) {
    vlibFree(context);
    return;
  }
  gContext = context;
  vlib::graphics::v3dModel::CreateAllocator();
  vlib::graphics::v3dModelData::CreateAllocator();
}

void vlibQmxDestroyContext() {
  if (gContext == nullptr) return;
  // Parked model data hold buffers of this run's heap, which goes with the run: swept by the next
  // run, they would be freed into that run's heap, over blocks it has handed out since.
  vlib::graphics::v3dModelData::EmptyGraveyard();
  vlib::graphics::vlibObjMan().Clear();
  delete gSystemLight;
  gSystemLight = nullptr;
  if (vlibTextureRegistry* registry = vlibTextureRegistryGet()) registry->Destroy();
  qmxContextReleaseCaches(gContext);
  vlibFree(gContext);
  gContext = nullptr;
  gRenderList = nullptr;
  gSegment.write = nullptr;
}

// Render lists and segments live in the frame's memory: none survives a frame start or end.
int vlibQmxBeginFrame() {
  gRenderList = nullptr;
  gSegment.write = nullptr;
  gLastState = nullptr;
  return gContext != nullptr ? qmxContextBeginFrame(gContext) : 0;
}

int vlibQmxEndFrame() {
  gRenderList = nullptr;
  gSegment.write = nullptr;
  return gContext != nullptr && qmxContextEndFrame(gContext) == 9 ? 9 : 0;
}

std::uint32_t vlibQmxFreeBytes() { return gContext != nullptr ? qmxContextFreeBytes(gContext) : 0; }

std::uint32_t vlibQmxOverflowBytes() {
  return gContext != nullptr ? qmxContextOverflowBytes(gContext) : 0;
}

const qmxLightSet* vlibQmxBuildLightSet(const qmxLightDesc* desc) {
  return gContext != nullptr ? qmxLightSetBuild(gContext, desc) : nullptr;
}

void vlibQmxResetCaches() {
  if (gContext != nullptr) qmxContextResetCaches(gContext);
}

void vlibQmxEnableVram(int on) { vlibHeapEnableVram(on); }

qmxRenderList* vlibQmxNewRenderList(float depthValue) {
  return gContext != nullptr ? qmxContextNewRenderList(gContext, depthValue) : nullptr;
}

qmxRenderList* vlibQmxGetRenderList() { return gRenderList; }
void vlibQmxSetRenderList(qmxRenderList* list) { gRenderList = list; }

const qmxViewRecord* vlibQmxSetupView(const qmxCameraParams* params, const qmxMatrix* view) {
  return gContext != nullptr ? qmxSetupView(gContext, params, view) : nullptr;
}

int vlibQmxDrawModel(qmxRenderList* list, const qmxModelFile* model, const qmxMatrix* palette,
                     const qmxMatrix* matrix) {
  if (list == nullptr || model == nullptr) return 13;
  return qmxContextDrawModel(list, model, palette, matrix, nullptr);
}

qmxWord* vlibQmxBeginSegment(int kind, qmxRenderList* list, float depth) {
  if (list == nullptr) list = gRenderList;
  qmxWord* write = nullptr;
  if (list != nullptr) {
    switch (kind) {
      case kQmxSegmentLayerFirst: write = qmxContextBeginLayerFirst(list); break;
      case kQmxSegmentDepthItem: write = qmxContextBeginDepthItem(list, depth); break;
      case kQmxSegmentLayerLast: write = qmxContextBeginLayerLast(list); break;
      default: break;
    }
  }
  gSegment = {kind, list, write};
  return write;
}

void vlibQmxEndSegment() {
  qmxWord* end = gSegment.write;
  gSegment.write = nullptr;
  if (end == nullptr) return;
  switch (gSegment.kind) {
    case kQmxSegmentLayerFirst: qmxContextEndLayerFirst(gSegment.list, end); break;
    case kQmxSegmentDepthItem: qmxContextEndDepthItem(gSegment.list, end); break;
    case kQmxSegmentLayerLast: qmxContextEndLayerLast(gSegment.list, end); break;
    default: break;
  }
}

qmxWord* vlibQmxGetWritePointer() { return gSegment.write; }
void vlibQmxSetWritePointer(qmxWord* p) { gSegment.write = p; }

void vlibQmxWriteDrawState(std::uint32_t blendType, std::uint32_t flags, int depthTest) {
  // Colour write masks by flags & 7: bit 0 masks blue, bit 1 green, bit 2 red.
  static constexpr std::uint32_t kColourMasks[8] = {0xE8000000, 0xE8FF0000, 0xE800FF00,
                                                    0xE8FFFF00, 0xE80000FF, 0xE8FF00FF,
                                                    0xE800FFFF, 0xE8FFFFFF};
  qmxWord* p = gSegment.write;
  if (p == nullptr) return;
  p = qmxEmitBlend(p, blendType);
  *p++ = kColourMasks[flags & 7];
  *p++ = flags & 8 ? 0xE90000FFu : 0xE9000000u;
  *p++ = flags & 0x10 ? 0xE7000001u : 0xE7000000u;
  *p++ = depthTest ? 0xDE000007u : 0xDE000001u;
  *p++ = 0xDB000001u;
  *p++ = 0x1D000000u;
  gSegment.write = p;
}

qmxRenderState* vlibQmxFindState(qmxRenderList* list, const std::int32_t* ids, std::uint32_t count,
                                 int sort, float priority) {
  if (list == nullptr) return nullptr;
  const std::uint32_t order = sort == 1 ? 1 : 0;
  const qmxRenderStateKey key = {priority, ids != nullptr ? count : 0, ids, order, order, 0};
  qmxRenderState* state = qmxRenderListFindState(list, &key);
  if (state == nullptr) state = gLastState;
  gLastState = state;
  return state;
}

qmxRenderState* vlibQmxUseState(qmxRenderList* list, const std::int32_t* ids, std::uint32_t count,
                                int sort, float priority) {
  qmxRenderState* state = vlibQmxFindState(list, ids, count, sort, priority);
  if (state != nullptr) qmxRenderListSetState(list, state);
  return state;
}

void vlibQmxWriteDepthMode(std::uint32_t mode) {
  // (depth write, depth test) of each mode.
  static constexpr std::uint32_t kModes[6][2] = {{0, 7}, {0, 7}, {1, 7}, {0, 1}, {1, 1}, {0, 0}};
  qmxWord* p = gSegment.write;
  if (p == nullptr || mode < 0x100 || mode > 0x105) return;
  const std::uint32_t* m = kModes[mode - 0x100];
  *p++ = 0xE7000000u + m[0];
  *p++ = 0xDE000000u + m[1];
  gSegment.write = p;
}

void vlibQmxWriteBlendPreset(std::uint32_t preset) {
  static constexpr std::uint32_t kPresets[10] = {0, 2, 16, 17, 18, 16, 17, 18, 2, 1};
  if (gSegment.write == nullptr || preset > 9) return;
  gSegment.write = qmxEmitBlend(gSegment.write, kPresets[preset]);
}

void vlibQmxEndFrameAndSync() {
  vlibQmxEndFrame();
  vlibFrameSync(2);
}

vlib::graphics::v3dLight* vlibQmxSystemLight() {
  vlibQmxGetContext();
  return gSystemLight;
}
