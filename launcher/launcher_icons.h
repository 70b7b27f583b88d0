// The save dialog's pictures of the launcher's system data (PNG), written by the build.
#pragma once

#include <cstdint>

extern const std::uint8_t launcherSaveIcon[];
extern const std::uint32_t launcherSaveIconSize;  // bytes
extern const std::uint8_t launcherSaveBackground[];
extern const std::uint32_t launcherSaveBackgroundSize;  // bytes
