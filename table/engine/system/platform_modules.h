// The platform modules every table game loads at start-up: the audio codec and the SAS core into
// the kernel partition, the font library and the ATRAC3plus decoder as user modules, and the two
// network modules.
#pragma once

#include "table/engine/system/module_manager.h"

// Loads the four platform modules (failures are not checked) and the network modules 1 and 2:
// false when a network module could not be loaded (the module then ends with status 0).
bool LoadPlatformModules(ModuleManager* modules);
// Unloads the network modules 2 and then 1.
void UnloadNetModules();
