// The engine's binding of the 3D package: the one render context, started with the engine, the
// current render list that drawing code writes into, and thin wrappers over package calls.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmath.h"
#include "engine/qmx/qmxmodel.h"
#include "engine/qmx/qmxview.h"
#include "engine/qmx/qmxwrite.h"

namespace vlib::graphics {
class v3dLight;
}

qmxContext* vlibQmxGetContext();
void vlibQmxCreateContext();
void vlibQmxDestroyContext();
int vlibQmxBeginFrame();
int vlibQmxEndFrame();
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
// Makes the render state of the texture ids current on the render list (sort 1: sorted by depth,
// far first); the last state made current when none is found. Null when there is none at all.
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
