// The ninja and card modules' sheet: their numbering's shapes drawn in the framework's calm
// colours and words, so that both games' title, setup and controls screens read as the others do.
#include "games/framework/sheet/veilsheet.h"

#include "tools/fwsheet/fwpalette.h"
#include "tools/fwsheet/fwsheet.h"

namespace tools::fwsheet {
namespace {

// The framework's cell of the same shape (whose colour and words the cell takes), -1 for a cell
// of the veil numbering's own (the pictures, backgrounds, band, dialog and strip).
int FrameworkShape(int cell) {
  if (cell >= 6 && cell <= 13) return 8;             // the setup frame
  if (cell >= 20 && cell <= 28) return 36;           // windows
  if (cell == 31) return 47;                         // the bar's joint
  if (cell >= 29 && cell <= 33) return 45;           // bars
  if ((cell >= 34 && cell <= 48) || (cell >= 78 && cell <= 80)) return 50;  // entry boxes
  if (cell >= veil::kSheetMarks && cell < veil::kSheetMarks + 4) return 65 + cell - veil::kSheetMarks;
  if (cell >= veil::kSheetFirstButton && cell < veil::kSheetFirstButton + veil::kSheetButtons)
    return 69 + cell - veil::kSheetFirstButton;
  if (cell == veil::kSheetControlsHeading) return 80;
  return -1;
}

// The title's name written large on the background's own slate, the strip under it and the help
// line's band one darker shade, the setup and controls pages' grounds a shade of the same.
std::uint32_t VeilColour(int cell) {
  constexpr int kBackground = 14, kHelpBand = 15, kSetupBand = 16, kPageGround = 17, kTitleStrip = 19;
  if (cell == kBackground || cell == veil::kSheetTitleLeft || cell == veil::kSheetTitleRight) return 0x2A3A5A;
  if (cell == kTitleStrip || cell == kHelpBand) return 0x1A2438;
  if (cell == kSetupBand || cell == kPageGround) return 0x23406A;
  const int shape = FrameworkShape(cell);
  const std::uint32_t calm = shape < 0 ? 0 : menuShapeColour(shape);
  return calm != 0 ? calm : cellColour(cell);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> writeVeilSheet(const char* fontPath, const std::string& firstWord,
                                                      const std::string& secondWord, const CellPicture& picture) {
  SheetLayout sheet;
  for (int p = 0; p < veil::kSheetPictures; ++p)
    sheet.sides.push_back(p < veil::kSheetPictures / 2 ? veil::kBigSide : veil::kSmallSide);
  sheet.places = veil::sheetLayout();
  const auto words = [&](int cell) -> std::string {
    if (cell == veil::kSheetTitleLeft) return firstWord;
    if (cell == veil::kSheetTitleRight) return secondWord;
    if (cell == veil::kSheetPageTitle) return firstWord + " " + secondWord;
    const int shape = FrameworkShape(cell);
    return shape < 0 ? "" : frameworkWords(shape);
  };
  return writeSheet(fontPath, sheet, words, VeilColour, picture);
}

}  // namespace tools::fwsheet
