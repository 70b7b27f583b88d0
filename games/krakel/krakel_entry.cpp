// The action game's entry: the launch word, the game data reset, the data directories and the
// loading archive, the menu system, and the two ways out (the launcher, or the online viewer with
// the archive's loading picture held on screen).
#include <cstring>

#include "engine/io/vlibfile.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/krakel_entry.h"
#include "games/krakel/npc/npc.h"
#include "games/krakel/room/room_run.h"
#include "games/krakel/save/kra_mc.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

const char kDataDir[] = "disc0:/PSP_GAME/USRDIR/krakel/data/";
const char kSoundDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/sound/";
const char kViewerPath[] = "disc0:/PSP_GAME/USRDIR/basic/htmlviewer.prx";
const char kOwnPath[] = "disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx";
const char kLoadingPicture[] = "nowloading.dat";

int gLaunchMode = kLaunchNormal;

vlibDataHandle LoadArchive(const char* name) {
  const vlibDataHandle handle = vlibDataLoad(name, 1);
  platform::logf("krakel: load %s: %s", name, vlibDataGetStatus(handle) == 0 ? "ready" : "failed");
  return handle;
}

// Holds the viewer's loading picture on screen. Only a whole picture is copied: a shorter entry
// would be read past its end, so it is skipped and the display stays as it is.
void HoldSitePicture() {
  const vlibDataHandle entry = vlibDataFind(kLoadingPicture, 0);
  std::int32_t bytes = 0;
  const void* picture = entry != 0 ? vlibDataGetPointer(entry, &bytes) : nullptr;
  if (picture == nullptr || bytes < std::int32_t(kNowLoadingSize)) {
    platform::logf("krakel: %s %s; no loading picture", kLoadingPicture, picture ? "is short" : "is missing");
    return;
  }
  vlibHoldPicture(picture);
}

// Starts the online viewer with this module's path, so that it can start the game again. The
// sound and the archive stay: the viewer replaces the module. Returns when the viewer cannot start.
void HandOverToViewer() {
  platform::logf("krakel: execWebViewer");
  vlibSetDataDir(kDataDir);
  LoadArchive("siteloadingpsp.arc");
  HoldSitePicture();
  static char argument[sizeof kOwnPath];
  std::memcpy(argument, kOwnPath, sizeof kOwnPath);
  SceKernelLoadExecParam param{16, sizeof kOwnPath, argument, nullptr};
  sceKernelLoadExec(kViewerPath, &param);
}

}  // namespace

int LaunchModeOf(const char* word) {
  if (word == nullptr) return kLaunchNormal;
  if (std::strcmp(word, "MULTI PLAY") == 0) return kLaunchMultiPlay;
  if (std::strcmp(word, "RETURN") == 0) return kLaunchReturn;
  return kLaunchNormal;
}

int GetLaunchMode() { return gLaunchMode; }

int KrakelAppMain(int argc, char** argv) {
  vlibInitialize();
  InitializeGameData();
  KraSaveInstallBattleHook();
  gLaunchMode = LaunchModeOf(argc >= 1 ? argv[0] : nullptr);
  platform::logf("krakel: launch mode %d", GetLaunchMode());
  vlibSetDataDir(kDataDir);
  const vlibDataHandle loading = LoadArchive("loading.arc");
  vlibSoundSetWaveDir(kSoundDir);
  BtlNpcInstall();
  RoomRunLoopsInstall();
  const int result = KraMenuTest();
  vlibDataUnload(loading);
  if (result == kMenuToViewer) {
    HandOverToViewer();
    return 0;
  }
  vlibSoundTerminate();
  vlibReturnToLauncher();
  return 0;
}
