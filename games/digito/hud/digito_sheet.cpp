// The number puzzle's sheet layout and the menu picture's rectangles.
#include "games/digito/hud/digito_sheet.h"

namespace digito {
namespace {

// Cells at the size the screens draw them unstretched: the backgrounds and the play frame span the
// screen, window and frame parts (the setup frame's corners and edges 7..14 too) are 8 texels, bars
// and boxes 16 by 24. The setup pages' own pieces take the room their places leave them: the top
// band and the name plate on it, the picture filling the small frame, the start question's plate,
// and the summary panel's 16-texel pieces, its top corners as tall as its header band.
FwCellSize CellSize(int n) {
  if (n == 1 || n == 15) return {480, 256};
  if (n == 2 || n == 16) return {480, 16};
  if (n == kSheetTitleCell) return {256, 64};
  if (n == kSheetNamePlateCell) return {kSheetNamePlateWidth, kSheetNamePlateHeight};
  if (n == kSheetSetupPictureCell) return {57, 52};  // from (11, 53), over the inner half of the frame's edges
  if (n == kSheetTopBandCell) return {480, kSheetTopBandHeight};
  if (n == kSheetQuestionCell) return {480, kSheetQuestionHeight};
  if (n == kSheetPanelFirst || n == kSheetPanelFirst + 1 || n == kSheetPanelFirst + 4) return {16, kSheetPanelHeader};
  if (n >= kSheetPanelFirst && n <= kSheetPanelFirst + 8) return {16, 16};
  if (n == kSheetNewestMark) return {24, 16};
  if ((n >= 7 && n <= 14) || (n >= 17 && n <= 29)) return {8, 8};
  if (n >= 30 && n <= 35) return {16, 24};
  if (n >= 36 && n <= 44) return {8, 40};
  if (n >= 82 && n <= 86) return {16, 24};
  if (n >= 45 && n <= 48) return {16, 16};
  return {32, 32};
}

}  // namespace

int sheetGutter(int) { return 1; }

// Shelves filled left to right, top to bottom, one picture after another, each cell in its gutter.
std::vector<SheetPlace> sheetLayout() {
  std::vector<int> cells;
  for (int n = 0; n < kSheetCells; ++n) cells.push_back(n);
  std::vector<SheetPlace> places(kSheetCells);
  fwPackShelves(cells, CellSize, {kSheetSide, 0, kSheetPictures, FwShelfOrder::byNumber, sheetGutter}, places);
  return places;
}

std::vector<MenuRect> menuRects() {
  return {{0, 0, 52, 20, "LEVEL"},       {52, 0, 52, 20, "SCORE"},         {104, 0, 52, 20, "TIME"},
          {156, 0, 52, 20, "QUESTION"},  {210, 0, 100, 24, "CONTINUE"},    {310, 0, 100, 24, "RETRY"},
          {410, 0, 100, 24, "QUIT"},     {171, 20, 10, 12, ""},            {185, 20, 10, 12, ""},
          {0, 38, 144, 74, "START"},     {144, 38, 140, 74, "CLEAR"},      {0, 112, 256, 74, "EXCELLENT"},
          {0, 186, 276, 66, "RESULT"},   {276, 186, 160, 66, "PAUSE"},     {438, 186, 24, 24, ""}};
}

const char* panelSymbol(int kind) {
  static const char* const kSymbols[18] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                           "+", "-", "x", "/", "(", ")", "=", ""};
  return kSymbols[kind];
}

MenuRect menuDigit(int digit) { return {17 * digit, 20, 17, 18, ""}; }

}  // namespace digito
