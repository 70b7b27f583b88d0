// The party tools' engine host: FiHost answered by the engine's world, files, pictures, pad and
// sound. One instance lives for the whole module.
#pragma once

#include "games/fiesta/world/fiesta_host.h"

namespace fiesta {

// Creates the module's world; the host owns it until it is deleted.
FiHost* NewWorldHost();
void DeleteWorldHost(FiHost* host);

}  // namespace fiesta
