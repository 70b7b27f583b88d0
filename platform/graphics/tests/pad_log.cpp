// pad_log: a deliverable for the window tests. It opens the window (through the GU start), logs the
// pad's button word whenever it changes, and ends through its exit callback when the system's quit
// request comes (the window's close button).
#include <cstdint>

#include "platform/graphics/gu.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/system/ctrl.h"

namespace {

bool exitRequested = false;

int onExit(int, int, void*) {
  platform::logf("pad_log: exit callback");
  exitRequested = true;
  return 0;
}

int padLogMain(int, char**) {
  sceKernelRegisterExitCallback(sceKernelCreateCallback("exit", onExit, nullptr));
  sceGuInit();
  sceGuDisplay(1);
  uint32_t last = 0;
  while (!exitRequested) {
    sceDisplayWaitVblankStartCB();
    SceCtrlData pad{};
    sceCtrlPeekBufferPositive(&pad, 1);
    if (pad.Buttons != last) platform::logf("pad_log: pad %08X", pad.Buttons);
    last = pad.Buttons;
  }
  platform::logf("pad_log: ends");
  sceKernelExitGame();
}

}  // namespace

const platform::ModuleRecord platformModule = {"pad_log", 32, 0, 64 * 1024, padLogMain};
