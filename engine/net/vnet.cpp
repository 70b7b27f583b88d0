// Loading and unloading of the platform's network utility modules (1 common, 2 ad-hoc).
#include "engine/net/vnet.h"

#include <initializer_list>

#include "platform/io/modules.h"

int vnetLoadModules() {
  for (int module : {1, 2}) {
    if (sceUtilityLoadNetModule(module) < 0) return -1;
  }
  return 0;
}

// No network object or thread exists yet, so only the modules are unloaded.
void vnetShutdown() {
  for (int module : {1, 2}) {
    if (sceUtilityUnloadNetModule(module) < 0) return;
  }
}
