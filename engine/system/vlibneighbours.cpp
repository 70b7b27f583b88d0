// Stand-ins for the calls the start-up, frame pacing and shutdown make into engine units that are
// not part of this library yet. Each is a weak definition: the unit's own definition replaces it
// wherever that unit is linked.
#include "engine/system/vlibneighbours.h"

#include "engine/system/vlibsystem.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"

#define VLIB_STANDIN __attribute__((weak))

namespace {

constexpr std::uint32_t kFrameBufferBytes = 512 * 272 * 4;
int gDrawBuffer = 0;

}  // namespace

// Pictures and textures: none.
VLIB_STANDIN void vlibPictureInit() {}
VLIB_STANDIN void vlibPictureTerm() {}
VLIB_STANDIN int vlibTextureRefresh() { return 1; }

// Graphics frame: two 32-bit frame buffers at the start of graphics memory, shown in turn; the
// frame end paces and swaps without drawing.
VLIB_STANDIN void vlibGuInit() {
  sceDisplaySetMode(0, sce::kDisplayWidth, sce::kDisplayHeight);
  sceDisplaySetFrameBuf(sceGeEdramGetAddr(), 512, sce::kPixel8888, sce::kSetBufNextFrame);
  gDrawBuffer = 1;
}
VLIB_STANDIN void vlibGuTerm() {}
VLIB_STANDIN void vlibGuEndFrame(bool) {
  vlibVblankWait();
  auto* base = static_cast<std::uint8_t*>(sceGeEdramGetAddr());
  sceDisplaySetFrameBuf(base + gDrawBuffer * kFrameBufferBytes, 512, sce::kPixel8888,
                        sce::kSetBufNextFrame);
  gDrawBuffer ^= 1;
}
VLIB_STANDIN void vlibGuBeginFrame(bool) {}
VLIB_STANDIN int vlibHasFrameCallback() { return 0; }

// 3D package and text: nothing to set up.
VLIB_STANDIN void vlibQmxCreateContext() {}
VLIB_STANDIN void vlibQmxDestroyContext() {}
VLIB_STANDIN void vlibTextInit() {}
VLIB_STANDIN void vlibTextTerm() {}

// Sound: silent.
VLIB_STANDIN void vlibSoundInit() {}
VLIB_STANDIN void vlibSoundUpdate() {}
VLIB_STANDIN void vlibSoundShutdown() {}

// Scene objects: none registered.
VLIB_STANDIN int vlibObjManUpdateAll() { return 0; }
