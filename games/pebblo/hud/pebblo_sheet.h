// The dice module's picture sheet layout: ten pictures (five of 512 texels for the full-screen
// cells, five of 256 for the rest); the framework's menu cells keep the sizes of the shared
// placeholder sheet, the table overlay's cells (96..212) the sizes the overlay draws them at.
// The module's cell table and the disc writer both build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/framework/sheet/sheetpack.h"

namespace pebblo {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 232;  // cells 0..231
constexpr int kBigSide = 512, kSmallSide = 256;  // texels

using SheetPlace = FwSheetPlace;
// Texels around a cell of the small pictures, filled with the cell's own edge.
int sheetGutter(int cell);
std::vector<SheetPlace> sheetLayout();
// The table's two message windows (cells 214..222 and 223..231, nine pieces each: the corners,
// the top and bottom edges, the left and right edges, the centre): one frame of a dark line, a
// lacquer red band and a gold line around a parchment ground that the dark words read on.
constexpr int kSheetWindow = 214, kSheetWindowPieces = 9, kSheetWindows = 2;
constexpr std::uint32_t kSheetWindowLine = 0x301010, kSheetWindowBand = 0xA02828, kSheetWindowGold = 0xE0B040;
constexpr std::uint32_t kSheetWindowGround = 0xE8D4A0;
// The colour (0xRRGGBB) of texel (u, v) of a window piece (0..8) of 8 x 8 texels; 0 for the
// transparent tip of a rounded corner.
std::uint32_t sheetWindowTexel(int piece, int u, int v);
// Whether a cell belongs to the table overlay, and what it says there ("" for plain shapes).
bool sheetOverlayCell(int cell);
std::string sheetOverlayLabel(int cell);
// The words written straight on a window's ground (no box of their own), and those of them that are
// a menu's highlighted line.
bool sheetWindowWord(int cell);
bool sheetLitWord(int cell);

}  // namespace pebblo
