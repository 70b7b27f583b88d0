// The cells of the HUD's parts sheet "m09_parts" (512 x 256) as the disc writer paints them: each
// source rectangle the HUD draws, with its label; a cell's fill colour is its placeholder colour by
// its index in this list, so the tests can tell the cells apart on a screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StgPart {
  int x, y, w, h;  // texels
  std::string label;
};
std::vector<StgPart> stgParts();
// The time's label, drawn under its digits (texels of the sheet).
struct StgCell {
  int x, y, w, h;
};
constexpr StgCell kStgTimeLabel{440, 0, 64, 20};
// The fill of part `index` (0xRRGGBB): the digits' one navy ground, shaded by digit; the other
// parts their sheet cell's placeholder colour at half brightness, so that the white label stands
// out on it.
constexpr std::uint32_t kStgDigitGround = 0x1E2C50;
std::uint32_t stgPartColour(int index);
// Indices in the list: the time digits, the result digits.
inline int stgTimeDigitPart(int d) { return 2 + 4 * d; }
inline int stgResultDigitPart(int d) { return 5 + 4 * d; }
