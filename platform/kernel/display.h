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
// given) is skipped unless a screenshot is due within a few vertical blanks; every other target is
// drawn, and display lists run in full either way, so the game sees the same state and timing.
// A frame is drawn when a screenshot is due within half a second.
// A program that reads the shown frame itself declares it first (readsShownFrames in screen.h), and
// then every frame is drawn. A read of a display buffer that cannot be foreseen (sceDisplayGetFrameBuf,
// a block transfer or a texture from one, an undeclared frame read at a vertical blank with no
// screenshot) pauses skipping: every frame is drawn until such reads have stopped for half a second
// (an afterimage effect reads every frame while it lasts).
namespace platform::display {

// Starts skipping for a headless run whose screenshots fall at these vertical blanks (none: nothing
// on a display buffer is drawn). With the environment variable COLLECTION_DRAW_ALL=1 (a diagnostic
// switch) the run still draws every frame.
void drawOnlyForScreenshots(const std::vector<int64_t>& screenshotVblanks);
// Whether drawing into a colour buffer starting at this console address must rasterise now.
bool mustDraw(uint32_t address);
// A read of console memory [address, address + bytes) by a path the display cannot plan for.
void noteRead(uint32_t address, size_t bytes);
// Whether the run skips frames now (false while a read pauses skipping, or when never started).
// The end of a run ends skipping and forgets the display buffers.
bool skipping();

}  // namespace platform::display
