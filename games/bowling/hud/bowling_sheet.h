// The bowling picture sheet's layout: eleven pictures. Pictures 0..7 hold the framework's menu
// cells (0..93) at the placeholder sheet's sizes, the five full-screen ones in pictures 0..4 and
// the rest packed into 5..7; pictures 8..10 ("m08_parts.gim", "m08_parts2.gim", "m08_parts3.gim")
// hold the play display's cells at their own rectangles. Display numbers the play never draws get
// a small square of picture 10. The module's cell table, the disc writer and the checker build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bowling {

constexpr int kSheetPictures = 11;
constexpr int kSheetCells = 199;  // cells 0..198
constexpr int kMenuCells = 94;    // cells 0..93
// Bowling numbers the title's pictures, the setup screen's background, strip, frame and dialog
// (cells 3..34) one below the framework's: the framework's cell of the same shape.
int frameworkCellOf(int menuCell);
constexpr int kPartsPicture = 8;
// The placeholder music "Bowl_BGM": these notes (hertz), half a second each, looping.
constexpr double kTuneNotes[4] = {196, 247, 294, 247};

struct SheetPlace {
  int picture;
  int x, y, width, height;  // texels
  int flip;                 // 0 none, 1 mirror x, 2 mirror y, 3 both
};
std::vector<SheetPlace> sheetLayout();
// Texels around a menu cell of the small pictures (5..7), filled with the cell's own edge so that
// the stretched frame, window, bar and box pieces filter only their own colours.
int sheetGutter(int cell);
// A picture's side lengths (texels) and its file name.
int sheetPictureWidth(int picture);
int sheetPictureHeight(int picture);
std::string sheetPictureFile(int picture);
// A display cell's placeholder colour (0xRRGGBB) and what it says ("" for plain shapes).
std::uint32_t sheetHudColour(int cell);
std::string sheetHudLabel(int cell);

}  // namespace bowling
