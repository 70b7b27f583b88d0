// The dice module's picture sheet layout: ten pictures (five of 512 texels for the full-screen
// cells, five of 256 for the rest); the framework's menu cells keep the sizes of the shared
// placeholder sheet, the table overlay's cells (96..212) the sizes the overlay draws them at.
// The module's cell table and the disc writer both build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/framework/sheetpack.h"

namespace pebblo {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 232;  // cells 0..231
constexpr int kBigSide = 512, kSmallSide = 256;  // texels

using SheetPlace = FwSheetPlace;
std::vector<SheetPlace> sheetLayout();
// Whether a cell belongs to the table overlay, and what it says there ("" for plain shapes).
bool sheetOverlayCell(int cell);
std::string sheetOverlayLabel(int cell);
// The words written straight on a window's ground (no box of their own), and those of them that are
// a menu's highlighted line.
bool sheetWindowWord(int cell);
bool sheetLitWord(int cell);

}  // namespace pebblo
