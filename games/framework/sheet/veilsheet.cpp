// The ninja and card sheet's cell sizes and places.
#include "games/framework/sheet/veilsheet.h"

namespace veil {
namespace {

FwCellSize CellSize(int n) {
  if (n == 14 || n == 17) return {480, 272};     // title and controls backgrounds
  if (n == 16) return {480, 96};                 // the setup screens' moving band
  if (n == 18) return {480, 56};                 // the start confirmation's dialog
  if (n == 19) return {480, 16};                 // the title strip
  if (n == 2 || n == 3) return {112, 96};        // title pictures
  if (n == 4) return {152, 40};                  // page title
  if (n == 5) return {56, 48};
  if (n >= 6 && n <= 13) return {8, 8};          // the setup frame's corners and edges
  if (n >= 20 && n <= 28) return {8, 8};         // window
  if (n == 31) return {8, 24};                   // bar joint
  if (n >= 29 && n <= 39) return {16, 24};       // bar, boxes of 16 / 24
  if (n >= 40 && n <= 48) return {8, 40};        // boxes of 8 / 40
  if (n >= 49 && n <= 52) return {16, 16};       // marks
  if (n == 64) return {160, 24};                 // the controls heading
  if (n >= 78 && n <= 80) return {8, 72};        // boxes of 8 / 72
  // The controls page writes each row's text 20 below its button's corner: the button is a tag
  // above its line.
  if (n >= kSheetFirstButton && n < kSheetFirstButton + kSheetButtons) return {40, 18};
  return {32, 32};
}

}  // namespace

std::vector<SheetPlace> sheetLayout() { return fwPackSheet(kSheetCells, kSheetPictures, kSmallSide, CellSize); }

}  // namespace veil
