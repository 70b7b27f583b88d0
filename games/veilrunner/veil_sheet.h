// The ninja module's menu picture sheet in its own numbering (fwMenuCellsVeil): ten pictures,
// five of 512 texels holding one full-width cell each (the title and controls backgrounds, the
// setup band and dialog, the title strip), five of 256 packed with the rest. The module's cell
// table and the disc writer both build on it.
#pragma once

#include <string>
#include <vector>

namespace veil {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 96;
constexpr int kBigSide = 512, kSmallSide = 256;  // texels

struct SheetPlace {
  int picture;
  int x, y, width, height;  // texels
};
std::vector<SheetPlace> sheetLayout();
// What the cell shows the player: a button's name on the controls rows, else its number.
std::string sheetLabel(int cell);

}  // namespace veil
