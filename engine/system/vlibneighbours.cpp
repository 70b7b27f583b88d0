// Stand-ins for the calls the start-up, frame pacing and shutdown make into engine units that are
// not part of this library yet. Each is a weak definition: the unit's own definition replaces it
// wherever that unit is linked.
#include "engine/system/vlibneighbours.h"

#include "engine/system/vlibsystem.h"
#include "platform/io/modules.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"

#define VLIB_STANDIN __attribute__((weak))

namespace {

constexpr std::uint32_t kFrameBufferBytes = 512 * 272 * 4;
int gDrawBuffer = 0;

}  // namespace

// Loader and files: nothing is loaded in the background.
VLIB_STANDIN void vlibLoaderStart() {}
VLIB_STANDIN void vlibLoaderStop() {}
VLIB_STANDIN int vlibLoaderReady(int) { return 1; }
VLIB_STANDIN void vlibDataUpdate() {}
VLIB_STANDIN int vlibPrepareDevice(const char*) { return 0; }

// Loads and starts a platform module, retrying every second until it starts or the quit flag is
// raised (then -1).
VLIB_STANDIN int vlibLoadKernelModule(const char* path, unsigned char kernel) {
  SceKernelLMOption option{20, kernel ? 1 : 2, kernel ? 1 : 2, 0, 0, 1, {0, 0}};
  while (!vlibIsQuit()) {
    SceUID id = sceKernelLoadModule(path, 0, &option);
    if (id >= 0 && sceKernelStartModule(id, 0, nullptr, nullptr, nullptr) >= 0) return id;
    if (id >= 0) sceKernelUnloadModule(id);
    sceKernelDelayThreadCB(1000000);
  }
  return -1;
}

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
