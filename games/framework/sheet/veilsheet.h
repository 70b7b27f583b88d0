// The menu picture sheet of the ninja and card modules in their own numbering (fwMenuCellsVeil):
// ten pictures, five of 512 texels holding one full-width cell each (the title and controls
// backgrounds, the setup band and dialog, the title strip), five of 256 packed with the rest. Both
// modules' cell tables and the sheet writer of their disc data build on it, so it depends on
// nothing but the standard library.
#pragma once

#include <vector>

#include "games/framework/sheet/sheetpack.h"

namespace veil {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 96;
constexpr int kBigSide = 512, kSmallSide = 256;  // texels

using SheetPlace = FwSheetPlace;
std::vector<SheetPlace> sheetLayout();

// The cells the screens show words or pictures on: the title's two name pictures, the setup
// pages' title, the scroll and arrow marks, the controls page's heading and its ten buttons.
constexpr int kSheetTitleLeft = 2, kSheetTitleRight = 3, kSheetPageTitle = 4;
constexpr int kSheetMarks = 49;  // up, down, left, right
constexpr int kSheetFirstButton = 53, kSheetButtons = 10;
constexpr int kSheetControlsHeading = 64;

}  // namespace veil
