// The setup pages' frame colour of the shooting sheet (0xRRGGBB), shared by the disc's generator
// and the checker that reads the setup page.
#pragma once

#include <cstdint>

namespace shooting_data {

constexpr std::uint32_t kSetupFrame = 0x5A6A8A;

}  // namespace shooting_data
