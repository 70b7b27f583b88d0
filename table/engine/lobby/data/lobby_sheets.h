// The cells the lobby cuts from its configuration scene's two pictures, each in a colour of its
// own so that a screen probe tells them apart (ABGR). Written by lobby_sheets for the test modules.
#pragma once

#include <cstdint>

namespace lobby_sheets {

constexpr int kSheetSize = 256;                    // pixels, both pictures
constexpr uint32_t kTiles = 0xFF506070;            // panel sheet: background tiles 42 x 42 at (0, 0)
constexpr uint32_t kSlotBackground = 0xFF30C030;   // panel sheet: 45 x 45 at (0, 178)
constexpr uint32_t kArrows[4] = {0xFF00C0FF, 0xFF0060FF, 0xFFFFC000, 0xFFFF6000};  // x 0, 20, 80, 100; y 236
constexpr int kArrowX[4] = {0, 20, 80, 100};
constexpr uint32_t kSlotFrame = 0xFF2020C0;        // icon sheet: 44 x 44 frame at (0, 213)
constexpr uint32_t kButtonIcons[2] = {0xFF00FFFF, 0xFFFF00FF};  // 14 x 14 at (45 + 15 k, 213)
constexpr uint32_t kBusyIcons[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF};  // 20 x 20 at (75 + 20 k, 213)

}  // namespace lobby_sheets
