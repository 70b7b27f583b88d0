// The engine's binding of the 3D package: the one render context, started with the engine, the
// current render list that drawing code writes into, and thin wrappers over package calls.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxstate.h"
#include "engine/qmx/qmxview.h"
#include "engine/qmx/qmxwrite.h"

namespace vlib::graphics {
class v3dLight;
}

// The build check of the package start-up: true when the package's context record has the size
// the engine allocates (recordSize); otherwise the package's fatal text is printed.
bool vlibQmxCheckContextSize(int recordSize);
qmxContext* vlibQmxGetContext();
// True once the package has started (vlibQmxGetContext would start it).
bool vlibQmxHasContext();
// Starts the package once: the context record (a package of another build stops the module), the
// engine's texture registry and system light.
void vlibQmxCreateContext();
// Shuts the package down: scene objects, system light, texture registry, the context's caches.
void vlibQmxDestroyContext();
int vlibQmxBeginFrame();
int vlibQmxEndFrame();
// Free frame memory between the write pointer and the top / how far they have crossed; 0 without
// a context.
std::uint32_t vlibQmxFreeBytes();
std::uint32_t vlibQmxOverflowBytes();
const qmxLightSet* vlibQmxBuildLightSet(const qmxLightDesc* desc);
// Frees every block of the context's texture and colour-table caches.
void vlibQmxResetCaches();
void vlibQmxEnableVram(int on);
qmxRenderList* vlibQmxNewRenderList(float depthValue);
qmxRenderList* vlibQmxGetRenderList();
void vlibQmxSetRenderList(qmxRenderList* list);
const qmxViewRecord* vlibQmxSetupView(const qmxCameraParams* params, const qmxMatrix* view);
int vlibQmxDrawModel(qmxRenderList* list, const qmxModelFile* model, const qmxMatrix* palette,
                     const qmxMatrix* matrix);
// Segments of a render list. Drawing code opens one, writes its words at the current write
// pointer (the writers below, or package writers through Get/SetWritePointer) and closes it; the
// package orders the segments when it ends the frame: a layer's first segment, its depth items in
// the order of their render state, its last segment.
enum vlibQmxSegmentKind : int {
  kQmxSegmentLayerFirst = 0,
  kQmxSegmentDepthItem = 1,
  kQmxSegmentLayerLast = 2,
};
// Opens a segment of the kind in the render list (null: the current one) at the depth (depth items
// only) and makes its write pointer current. Null, with nothing opened, without a render list, for
// an unknown kind or when frame memory is short.
qmxWord* vlibQmxBeginSegment(int kind, qmxRenderList* list, float depth);
// Closes the open segment at the current write pointer with the end call of its kind; the current
// write pointer is cleared. Nothing is closed while the pointer is null.
void vlibQmxEndSegment();
qmxWord* vlibQmxGetWritePointer();
void vlibQmxSetWritePointer(qmxWord* p);
// The writers write at the current write pointer and advance it; nothing while it is null.
// Draw-state words: the blend of the blend type, colour, alpha and depth write masks from the
// flags, the depth test (greater or equal, or always), alpha test always, culling off.
void vlibQmxWriteDrawState(std::uint32_t blendType, std::uint32_t flags, int depthTest);
// The render state of the texture ids on the render list (sort 1: sorted by depth, far first); the
// last state found when the list gives none. Null when there is none at all.
qmxRenderState* vlibQmxFindState(qmxRenderList* list, const std::int32_t* ids, std::uint32_t count,
                                 int sort, float priority);
// vlibQmxFindState, and the state found is made current on the render list.
qmxRenderState* vlibQmxUseState(qmxRenderList* list, const std::int32_t* ids, std::uint32_t count,
                                int sort, float priority);
// The depth write mask and depth test words of a depth mode 0x100 to 0x105 (other modes write
// nothing).
void vlibQmxWriteDepthMode(std::uint32_t mode);
// The blend words of the blend type of a preset 0 to 9 (other presets write nothing).
void vlibQmxWriteBlendPreset(std::uint32_t preset);
// Ends the package frame and the display frame without drawing a world.
void vlibQmxEndFrameAndSync();
// The engine's system light "SystemLight", made with the context.
vlib::graphics::v3dLight* vlibQmxSystemLight();
