// The launch protocol: the table of module paths by slot and the launch words with their length.
#include <cstring>

#include "launcher/launcher.h"

namespace {

// Supplies what a hand-over needs: a module path for each slot, the launch words, and the shared
// record that carries the player's choice. A static constructor fills the path table before
// AppMain runs, execLauncher copies one path into gLauncher, and the hand-over passes the chosen
// word along with its length.
const char* const kModulePaths[kLauncherSlots - 1] = {
    "disc0:/PSP_GAME/USRDIR/dicer/src/dicer.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/cubist/src/cubist.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/pebblo/src/pebblo.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/block/src/block.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/veilrunner/src/veilrunner.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/party/src/fiesta.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/digito/src/digito.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/card/src/card.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/bowling/src/bowling.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/shooting/src/shooting.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/tablespin/src/tablespin.qmx.prx",
    "disc0:/PSP_GAME/USRDIR/tgShogi/tgShogi.prx",
    "disc0:/PSP_GAME/USRDIR/tgReversi/tgReversi.prx",
    "disc0:/PSP_GAME/USRDIR/tgMajyan/tgMajyan.prx",
    "disc0:/PSP_GAME/USRDIR/tgKoikoi/tgKoikoi.prx",
    "disc0:/PSP_GAME/USRDIR/tgDaifugo/tgDaifugo.prx",
};

// The static initialiser's copy: the 18 paths, then the null online-viewer entry.
struct ModuleTableFill {
  ModuleTableFill() {
    for (int i = 0; i < kLauncherSlots - 1; ++i) launcherModuleTable[i] = kModulePaths[i];
    launcherModuleTable[kLauncherSlots - 1] = nullptr;
  }
};

}  // namespace

const char* launcherModuleTable[kLauncherSlots];
static ModuleTableFill gModuleTableFill;

const char kLaunchNormal[] = "NORMAL\0";
const char kLaunchMultiPlay[] = "MULTI PLAY\0";
const char kLaunchReturn[] = "RETURN\0";
const char kLaunchEmpty[] = "\0";

launcherGlobals gLauncher;

// NORMAL stops the scan at i = 6 and gives 7; the empty word stops at once and gives 1. The block
// must not be null and must hold two adjacent NULs, or the scan runs past its end.
std::uint32_t launchArgumentLength(const char* block) {
  std::uint32_t i = 0;
  while (!(block[i] == '\0' && block[i + 1] == '\0')) ++i;
  return i + 1;
}

