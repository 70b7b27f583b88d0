// The platform modules of a table game.
#include "table/engine/system/platform_modules.h"

#include "platform/io/modules.h"

// Loads four modules through the manager, whose destructor unloads them, while the two network
// modules are loaded directly and need UnloadNetModules.
bool LoadPlatformModules(ModuleManager* modules) {
  modules->LoadKernelModule("disc0:/PSP_GAME/USRDIR/kmodule/audiocodec.prx");
  modules->LoadKernelModule("disc0:/PSP_GAME/USRDIR/kmodule/sc_sascore.prx");
  modules->LoadUserModule("disc0:/PSP_GAME/USRDIR/module/libfont.prx");
  modules->LoadUserModule("disc0:/PSP_GAME/USRDIR/module/libatrac3plus.prx");
  // Module 2 is not tried when module 1 fails.
  return sceUtilityLoadNetModule(1) >= 0 && sceUtilityLoadNetModule(2) >= 0;
}

void UnloadNetModules() {
  sceUtilityUnloadNetModule(2);
  sceUtilityUnloadNetModule(1);
}
