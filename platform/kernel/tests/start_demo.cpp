// A minimal deliverable for the process start's tests: it draws a frame, reports its launch
// argument and where the console's clock stands in the log and runs until the frame limit, or
// returns at once with "exit N".
#include <cstdlib>
#include <cstring>

#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/scheduler.h"

namespace {

int demoMain(int argc, char** argv) {
  platform::logf("argc=%d argv0=%s priority=%d", argc, argc > 0 ? argv[0] : "", sceKernelGetThreadCurrentPriority());
  platform::logf("started at vcount %d, system time %lld us", sceDisplayGetVcount(),
                 static_cast<long long>(sceKernelGetSystemTimeWide()));
  if (argc > 1 && std::strcmp(argv[0], "exit") == 0) return std::atoi(argv[1]);
  platform::kernel::addAtExit([] { platform::logf("at-exit hook ran at vcount %d", sceDisplayGetVcount()); });
  auto* vram = static_cast<uint32_t*>(sceGeEdramGetAddr());
  for (int y = 0; y < 272; ++y)
    for (int x = 0; x < 512; ++x) vram[y * 512 + x] = 0xff000000u | (y < 136 ? 0x0000ffu : 0x00ff00u);
  sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
  for (;;) sceDisplayWaitVblankStartCB();
}

}  // namespace

const platform::ModuleRecord platformModule = {"start_demo", 40, 0x4000, 32 * 1024, demoMain};
