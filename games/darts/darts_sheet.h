// The darts picture sheet's layout: ten pictures (five of 512 texels holding the full-screen
// cells, five of 256 holding the rest), the rectangle of every cell, the display cells' labels
// and which pictures are turned for the play camera. The module's cell table and the disc writer
// both build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace darts {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 163;  // cells 0..162
constexpr int kBigSide = 512, kSmallSide = 256;  // texels

struct SheetPlace {
  int picture;
  int x, y, width, height;  // texels
};
std::vector<SheetPlace> sheetLayout();
// What a display cell (97..162) says; the menu cells are the framework's placeholders.
std::string sheetHudLabel(int cell);
// The head-up display's cells (97..162) are turned a quarter clockwise: their texts run down.
bool sheetTurned(int cell);

}  // namespace darts
