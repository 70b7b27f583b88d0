// The frame building blocks and the hand-over to the launcher.
#include "table/engine/draw/frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "table/engine/io/package.h"
#include "table/engine/save/save_hi_score.h"

namespace table_frame {

namespace {

// Frames opened here are recorded into this one list: BeginFrame restarts it from its beginning,
// and EndFrame blocks until the graphics engine has finished with it, so the next frame can
// overwrite it. SetupDisplay has to run before any of them. ReturnToLauncher bypasses the list and
// copies pixels straight into video memory, where they stay on screen while the launcher loads.
alignas(16) uint32_t gList[kListBytes / 4];

// The empty launch argument: 128 bytes of zeros, of which the one terminating zero is passed.
char gArgument[128];

}  // namespace

void SetupDisplay(bool emptyFrame) {
  sceGuInit();
  sceGuStart(sce::kGuDirect, gList);
  sceGuDrawBuffer(sce::kGuPsm8888, nullptr, 512);
  sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
  sceGuDepthBuffer(reinterpret_cast<void*>(0x110000), 512);
  // Centres the screen in the 4096-unit drawing space: x = 2048 - 240 = 1808 lands on screen
  // column 0.
  sceGuOffset(2048 - 240, 2048 - 136);
  sceGuViewport(2048, 2048, 480, 272);
  sceGuScissor(0, 0, 480, 272);
  sceGuEnable(sce::kGuScissorTest);
  sceGuClearColor(0);
  sceGuColor(0xFFFFFFFF);
  EndFrame();
  if (emptyFrame) {
    BeginFrame(false);
    EndFrame();
    sceDisplayWaitVblankStart();
    sceGuSwapBuffers();
  }
  sceGuDisplay(1);
}

void BeginFrame(bool clear) {
  sceGuStart(sce::kGuDirect, gList);
  if (clear) sceGuClear(sce::kGuColorBufferBit | sce::kGuStencilBufferBit | sce::kGuDepthBufferBit);
}

void EndFrame() {
  sceGuFinish();
  sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
}

void WaitVblankAndSwap() {
  sceDisplayWaitVblankStartCB();
  sceGuSwapBuffers();
}

void EmptyFrame(bool clear) {
  BeginFrame(clear);
  EndFrame();
  WaitVblankAndSwap();
}

void BootSaveStart(SaveHiScore& scene) {
  EmptyFrame(true);
  scene.StartLoad();
}

bool BootSaveFrame(SaveHiScore& scene) {
  BeginFrame(true);
  EndFrame();
  // Runs after the list is closed, because the scene opens one of its own.
  scene.Update();
  WaitVblankAndSwap();
  return scene.IsDone();
}

void ReturnToLauncher() {
  std::memset(gArgument, 0, sizeof gArgument);
  std::vector<uint8_t> image(kNowLoadingBytes, 0);
  {
    PackageFile file;  // a missing picture ends its wait after a few seconds
    // The smaller size bounds the copy: a longer file is cut off, a shorter one leaves the
    // remaining pixels black.
    if (file.LoadFile(kNowLoadingPath) && file.GetData())
      std::memcpy(image.data(), file.GetData(), std::min(file.GetSize(), kNowLoadingBytes));
  }
  void* vram = sceGeEdramGetAddr();
  sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
  std::memcpy(vram, image.data(), kNowLoadingBytes);
  // The copied pixels may still sit in the CPU's data cache, which the display hardware does not
  // read.
  sceKernelDcacheWritebackRange(vram, kNowLoadingBytes);
  sceDisplayWaitVblankStart();
  sceDisplaySetHoldMode(1);
  SceKernelLoadExecParam param{16, 1, gArgument, nullptr};
  sceKernelLoadExec(kLauncherPath, &param);
}

}  // namespace table_frame
