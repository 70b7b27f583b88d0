// The colours of the placeholder pictures' pieces: piece i of a picture (in the order the disc
// writer lists them) is filled with PieceColour(i), so that a screenshot shows which piece is where.
#pragma once

#include <cstdint>

namespace fiesta_data {

struct Rgb {
  int r, g, b;
};

inline Rgb PieceColour(int i) {
  const Rgb hues[12] = {{230, 90, 90},  {90, 200, 90},  {90, 130, 240}, {240, 200, 60},
                        {200, 100, 230}, {60, 210, 210}, {250, 150, 60}, {160, 220, 120},
                        {240, 120, 180}, {120, 160, 200}, {200, 180, 140}, {170, 120, 90}};
  const Rgb c = hues[i % 12];
  const int shade = (i / 12) % 3 * 20;
  return {c.r - shade, c.g - shade, c.b - shade};
}

}  // namespace fiesta_data
