// The console's display services and the graphics memory queries. The display shows 480x272 pixels
// from a frame buffer in VRAM or main memory; the vertical blank comes 59.94 times a second.
#pragma once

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
