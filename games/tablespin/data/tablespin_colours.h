// The fill colours of the table-tennis sheet (0xRRGGBB), shared by the disc's generator and the
// checker that reads the screens: the title and the setup pages on one deep green ground with a
// darker band along the bottom, the game's name as lettering on that ground, the setup pages'
// picture a ball on a green table in a wooden frame, and every caption and digit of the play
// overlay on one navy ground with the players' labels and markers in their colours (1P blue, the
// opponent red). The digits' navy steps its blue by 2 per digit, too little for the eye and enough
// for the checker to tell which digit a screen shows.
#pragma once

#include <cstdint>

#include "tools/fwsheet/fwsheet.h"

namespace tablespin_data {

constexpr std::uint32_t kGround = 0x14503C, kBand = 0x0E3A2B, kTable = 0x1E8C46, kWood = 0x6B4A2B;
constexpr std::uint32_t kNavy = 0x1C2B48, kBlue1P = 0x2D5BD6, kRed2P = 0xC8452E;

inline std::uint32_t cellColour(int cell) {
  if (cell == 4 || cell == 5 || cell == 16 || cell == 34) return kGround;
  if (cell == 2 || cell == 6 || cell == 32 || (cell >= 17 && cell <= 31)) return kBand;
  if (cell == 7) return kTable;
  if (cell >= 8 && cell <= 15) return kWood;
  if (cell >= 143 && cell <= 152) return kNavy + 2 * std::uint32_t(cell - 143);
  if (cell >= 171 && cell <= 180) return kNavy + 2 * std::uint32_t(cell - 171);
  if (cell == 157 || cell == 158 || cell == 159) return kNavy + 2 * std::uint32_t(cell - 157);
  if (cell == 154 || cell == 183) return kBlue1P;
  if (cell == 155 || cell == 156 || cell == 170 || cell == 184) return kRed2P;
  if ((cell >= 153 && cell <= 163) || (cell >= 181 && cell <= 188)) return kNavy;
  return tools::fwsheet::frameworkColour(cell);
}

}  // namespace tablespin_data
