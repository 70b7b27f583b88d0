// The launcher executable: AppMain (after the engine's start-up) runs the carousel, then hands the
// console over to the chosen program with its launch argument, the loading picture held on screen.
// A refused hand-over brings the carousel back.
#include <cstring>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsystem.h"
#include "launcher/launcher.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

const char kDataDir[] = "disc0:/PSP_GAME/USRDIR/topmenu/data/";
const char kArchive[] = "topmenu_psp.arc";
const char kLoadingEntry[] = "nowloading.dat";

// Puts the archive's loading picture on screen and holds the display on it. A missing or short
// entry keeps the current display: copying a short one would read past its end.
void ShowLoadingPicture() {
  platform::logf("now loading read start\n");
  const vlibDataHandle entry = vlibDataFind(kLoadingEntry, 0);
  std::int32_t size = 0;
  const void* picture = entry != 0 ? vlibDataGetPointer(entry, &size) : nullptr;
  if (picture == nullptr) return;
  if (size < std::int32_t(kNowLoadingSize)) {
    platform::logf("%s holds %d bytes, fewer than %u; the display stays\n", kLoadingEntry, int(size),
                   unsigned(kNowLoadingSize));
    return;
  }
  vlibHoldPicture(picture);
}

// Hands the console over to the chosen program; returns only with the error of a refused load.
int HandOver() {
  const char* argument = gLauncher.modeWord != nullptr ? gLauncher.modeWord : kLaunchEmpty;
  const std::uint32_t length = launchArgumentLength(argument);
  ShowLoadingPicture();
  platform::logf("moduleName = (%s)\n", gLauncher.modulePath);
  SceKernelLoadExecParam param{16, length, const_cast<char*>(argument), nullptr};
  return sceKernelLoadExec(gLauncher.modulePath, &param);
}

// A refused hand-over (the game is not on the disc, or would not start) leaves the player in the
// launcher: the display is released from the loading picture, the engine's services serve again,
// and the system's error dialog names the code before the carousel opens once more. The system
// data was saved before the hand-over, so the carousel comes back at the chosen entry.
void ReportRefusedHandOver(vlib::graphics::v3dWorld* world, int error) {
  platform::logf("the hand-over to %s was refused (0x%08X); back to the carousel\n", gLauncher.modulePath,
                 unsigned(error));
  sceDisplaySetHoldMode(0);
  vlibSystemState.quit.store(0);
  vlibMessageDialogStart(std::uint32_t(error));
  while (vlibMessageDialogState() != 0) {
    world->IsSkipped();
    world->Step();
  }
}

}  // namespace

int AppMain(int, char**) {
  std::strncpy(gLauncher.dataDir, kDataDir, sizeof gLauncher.dataDir - 1);
  platform::logf("Enter topmenu\n");
  vlibInitialize();
  vlibSetDataDir(gLauncher.dataDir);
  vlibSoundSetWaveDir(gLauncher.dataDir);
  vlibDataLoad(kArchive, 1);
  int refused = 0;
  for (;;) {
    auto* world = new vlib::graphics::v3dWorld();
    gLauncher.modeWord = nullptr;
    int sounds[kLauncherSounds];
    launcherSoundLoad(sounds);
    if (refused < 0) ReportRefusedHandOver(world, refused);
    int cursor = 0;
    execLauncher(world, sounds, &cursor);
    launcherSoundRelease(sounds);
    vlibObjectRelease(world);
    vlibSoundTerminate();
    refused = HandOver();
  }
}

// A quit while the engine starts returns here with the quit flag raised, rather than ending the
// program at once.
bool vlibQuitReturnsToCaller() { return true; }

const platform::ModuleRecord platformModule = {"entry", 64, 0x4000, 64 * 1024, vlibMain};
