// The darts picture sheet's layout: ten pictures (five of 512 texels holding the full-screen
// cells, five of 256 holding the rest), the rectangle of every cell, the display cells' labels
// and which pictures are turned for the play camera. The module's cell table and the disc writer
// both build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/framework/sheet/sheetpack.h"

namespace darts {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 164;  // cells 0..163
constexpr int kBigSide = 512, kSmallSide = 256;  // texels

using SheetPlace = FwSheetPlace;
// Texels around a cell of the small pictures, filled with the cell's own edge.
int sheetGutter(int cell);
std::vector<SheetPlace> sheetLayout();
// The start confirmation's dialog cell, translucent across the screen below the lists.
constexpr int kSheetDialogCell = 35;
// A menu cell's placeholder colour (0xRRGGBB) and what it says ("" for frames, boxes, backgrounds;
// the button pictures 69..78 carry the framework's button names instead).
std::uint32_t sheetMenuColour(int cell);
std::string sheetMenuLabel(int cell);
// What a display cell (97..163) says.
std::string sheetHudLabel(int cell);
// The score panel (its heading and player numbers), the count-up's goal panel (two lines) and the
// cells drawn both as a word and over a score column (the winner, the places): their word takes
// the first part, the rest is a tint of the given alpha over the digits.
constexpr int kSheetScorePanel = 101, kSheetCountUpGoal = 102;
// Cricket's targets over the players' mark columns, upright: "20" to "15" and "BULL", each over
// its column 24 pixels apart.
constexpr int kSheetCricketTargets = 163;
constexpr int kSheetCricketTargetStep = 24;  // pixels
// The darts still in hand, one cell per player: a dart picture, not a word.
constexpr int kSheetDartIcon = 97;
constexpr int kSheetMarkWordPercent = 45, kSheetMarkTintAlpha = 90;
bool sheetColumnMark(int cell);
std::string sheetCountUpSecondLine();
// The head-up display's cells (97..162) are turned a quarter clockwise: their texts run down.
bool sheetTurned(int cell);

}  // namespace darts
