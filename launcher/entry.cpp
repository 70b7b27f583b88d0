// The launcher executable: AppMain (after the engine's start-up) runs the carousel, then hands the
// console over to the chosen program with its launch argument, the loading picture held on screen.
#include <cstring>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibsystem.h"
#include "launcher/launcher.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

const char kDataDir[] = "disc0:/PSP_GAME/USRDIR/topmenu/data/";
const char kArchive[] = "topmenu_psp.arc";
const char kLoadingEntry[] = "nowloading.dat";
constexpr std::uint32_t kLoadingBytes = 512 * 272 * 4;  // bytes: a raw 8888 frame, 512 pixels a row

// Puts the archive's loading picture on screen and holds the display on it. A missing or short
// entry keeps the current display: copying a short one would read past its end.
void ShowLoadingPicture() {
  platform::logf("now loading read start\n");
  const vlibDataHandle entry = vlibDataFind(kLoadingEntry, 0);
  std::int32_t size = 0;
  const void* picture = entry != 0 ? vlibDataGetPointer(entry, &size) : nullptr;
  if (picture == nullptr) return;
  if (size < std::int32_t(kLoadingBytes)) {
    platform::logf("%s holds %d bytes, fewer than %u; the display stays\n", kLoadingEntry, int(size),
                   unsigned(kLoadingBytes));
    return;
  }
  void* vram = sceGeEdramGetAddr();
  sceDisplaySetFrameBuf(vram, 512, sce::kPixel8888, sce::kSetBufNextFrame);
  std::memcpy(vram, picture, kLoadingBytes);
  sceKernelDcacheWritebackRange(vram, kLoadingBytes);
  sceDisplayWaitVblankStart();
  sceDisplaySetHoldMode(1);
}

}  // namespace

int AppMain(int, char**) {
  std::strncpy(gLauncher.dataDir, kDataDir, sizeof gLauncher.dataDir - 1);
  platform::logf("Enter topmenu\n");
  vlibInitialize();
  vlibSetDataDir(gLauncher.dataDir);
  vlibSoundSetWaveDir(gLauncher.dataDir);
  auto* world = new vlib::graphics::v3dWorld();
  gLauncher.modeWord = nullptr;
  vlibDataLoad(kArchive, 1);
  int sounds[kLauncherSounds];
  launcherSoundLoad(sounds);
  int cursor = 0;
  execLauncher(world, sounds, &cursor);
  launcherSoundRelease(sounds);
  vlibObjectRelease(world);
  vlibSoundTerminate();

  const char* argument = gLauncher.modeWord != nullptr ? gLauncher.modeWord : kLaunchEmpty;
  const std::uint32_t length = launchArgumentLength(argument);
  ShowLoadingPicture();
  platform::logf("moduleName = (%s)\n", gLauncher.modulePath);
  SceKernelLoadExecParam param{16, length, const_cast<char*>(argument), nullptr};
  sceKernelLoadExec(gLauncher.modulePath, &param);
  return 0;
}

const platform::ModuleRecord platformModule = {"entry", 64, 0x4000, 64 * 1024, vlibMain};
