/*
 * Holds the installed service pointer; setting it hands back the previous one.
 */
#include "sound/tonx/tonxplatform.h"

#include <utility>

namespace {
tonxPlatform* installed = nullptr;
}

tonxPlatform* tonxSetPlatform(tonxPlatform* platform) { return std::exchange(installed, platform); }
tonxPlatform* tonxGetPlatform() { return installed; }
