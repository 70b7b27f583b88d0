// The console's display services and the graphics memory queries. The display shows 480x272 pixels
// from a frame buffer in VRAM or main memory; the vertical blank comes 59.94 times a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kernel/types.h"

namespace sce {

constexpr int kDisplayWidth = 480;
constexpr int kDisplayHeight = 272;
// Pixel formats of a frame buffer.
constexpr int kPixel5650 = 0;
constexpr int kPixel5551 = 1;
constexpr int kPixel4444 = 2;
constexpr int kPixel8888 = 3;
// When a new frame buffer takes effect.
constexpr int kSetBufImmediate = 0;
constexpr int kSetBufNextFrame = 1;

}  // namespace sce

int sceDisplaySetMode(int mode, int width, int height);
int sceDisplayGetMode(int* mode, int* width, int* height);
int sceDisplaySetFrameBuf(void* topaddr, int bufferWidth, int pixelFormat, int sync);
int sceDisplayGetFrameBuf(void** topaddr, int* bufferWidth, int* pixelFormat, int sync);
int sceDisplayWaitVblankStart();
int sceDisplayWaitVblankStartCB();
int sceDisplayWaitVblank();
int sceDisplayWaitVblankCB();
int sceDisplayIsVblank();
int sceDisplayGetVcount();
int sceDisplayGetCurrentHcount();
int sceDisplayGetAccumulatedHcount();
int sceDisplaySetHoldMode(int hold);

// Graphics memory: its console address and size.
void* sceGeEdramGetAddr();
SceSize sceGeEdramGetSize();

// Which frames a headless run rasterises. Drawing into a buffer the display has shown (or been
// given) is skipped and kept by the graphics engine; every other target is drawn, and display lists
// run in full either way, so the game sees the same state and timing. Whatever reads a display
// buffer (a screenshot, sceDisplayGetFrameBuf, a block transfer or a texture from one) first has the
// drawing kept for it replayed, so it finds what drawing every frame would have left there; what the
// program's own code wrote into a display buffer while drawing into it was kept shows as it wrote it,
// without the drawing kept there before.
// A program that reads the shown frame itself declares it first (readsShownFrames in screen.h), and
// then every frame is drawn. After a read of a display buffer that no screenshot plans for
// (sceDisplayGetFrameBuf, a block transfer or a texture from one, an undeclared frame read at a
// vertical blank with no screenshot) every frame is drawn until such reads have stopped for half a
// second: the program may read the buffer again through the address it was given, and an afterimage
// effect reads every frame while it lasts.
namespace platform::display {

// Starts skipping for a headless run whose screenshots fall at these vertical blanks. With the
// environment variable COLLECTION_DRAW_ALL=1 (a diagnostic switch) the run still draws every frame.
void drawOnlyForScreenshots(const std::vector<int64_t>& screenshotVblanks);
// The bytes of the display buffer starting at this console address when drawing into it is skipped
// now; 0 when a draw there must rasterise.
size_t skippedBuffer(uint32_t address);
// A read of console memory [address, address + bytes) by a path the display cannot plan for.
void noteRead(uint32_t address, size_t bytes);
// Whether the run skips frames now (false while a read pauses skipping, or when never started).
// The end of a run ends skipping and forgets the display buffers.
bool skipping();

// The drawing the graphics engine kept for display buffers: bringUpToDate replays it into the
// buffers that [address, address + bytes) meets, before something reads them; forget drops it all
// at the end of a run.
struct KeptDrawing {
  void (*bringUpToDate)(uint32_t address, size_t bytes);
  void (*forget)();
};
void setKeptDrawing(KeptDrawing kept);

}  // namespace platform::display
