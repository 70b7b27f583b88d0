// The calm colours of the small games' shared menu shapes (the setup frame, windows, bars, entry
// boxes, marks and buttons), so the words drawn on them read. Header only: the games' own sheet
// tables use it without the sheet writer.
#pragma once

#include <cstdint>

namespace tools::fwsheet {

// 0xRRGGBB of a shape cell, 0 for any other cell.
constexpr std::uint32_t menuShapeColour(int cell) {
  if (cell >= 8 && cell <= 15) return 0xE0C060;   // the setup frame
  if (cell >= 36 && cell <= 44) return 0x304878;  // windows
  if (cell == 47) return 0xD0D8F0;                // the bar's joint
  if (cell >= 45 && cell <= 49) return 0x406090;  // bars
  if (cell >= 50 && cell <= 64) return 0x2F6FC0;  // entry boxes
  if (cell >= 65 && cell <= 68) return 0xF0D040;  // marks and arrows
  if (cell >= 69 && cell <= 78) return 0x505050;  // buttons
  return 0;
}

}  // namespace tools::fwsheet
