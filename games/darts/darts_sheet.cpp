// The darts picture sheet's layout and placeholder contents.
#include "games/darts/darts_sheet.h"

#include "tools/fwsheet/fwpalette.h"

namespace darts {
namespace {

// Sizes of the framework's menu cells (title, window, bars, boxes, buttons), drawn at their own size
// where a screen draws them unstretched: the setup frame's corners are 8 pixels, its inner picture
// fits inside them, and the start confirmation's dialog spans the screen below the lists.
FwCellSize MenuCellSize(int n) {
  if (n == 1 || n == 16 || n == 34) return {480, 272};
  if (n == kSheetDialogCell) return {480, 56};
  if (n == 7) return {52, 48};
  if (fwSetupFramePiece(n)) return kFwSetupFramePieceSize;
  if (n >= 17 && n <= 31) return {32, 16};
  if (n == 2) return {64, 16};
  if (n >= 3 && n <= 6) return {160, 64};
  if (n >= 36 && n <= 44) return {8, 8};
  if (n == 47) return {8, 24};
  if (n >= 45 && n <= 55) return {16, 24};
  if (n >= 56 && n <= 64) return {8, 40};
  if (n == 80) return {160, 24};
  if (n == 92) return {128, 24};
  if (n == 90 || n == 91 || (n >= 65 && n <= 68)) return {16, 16};
  return {32, 32};
}

// The display cells at the size the display draws them (screen pixels).
FwCellSize HudCellSize(int n) {
  if (n <= 100) return {47, 24};                                // dart icons 97..100
  if (n == 101) return {137, 224};
  if (n == 102) return {32, 88};
  if (n <= 112) return {16, 11};                                // score digits
  if (n == 114) return {6, 22};
  if (n <= 127) return {16, 16};                                // digits, signs, blank
  if (n == 128) return {24, 112};
  if (n <= 132) return {16, 112};                               // rule names, game over
  if (n == 133) return {16, 136};
  if (n == 134) return {16, 88};
  if (n == 135) return {16, 64};
  if (n == 136) return {16, 56};
  if (n <= 140) return {16, 40};                                // player labels
  if (n == 141) return {16, 96};
  if (n == 143 || n == 144) return {24, 127};
  if (n == 145 || n == 146) return {16, 56};
  if (n <= 149) return {24, 80};                                // pause items
  if (n == 150) return {16, 116};
  if (n <= 154) return {16, 90};                                // places
  if (n == 160) return {20, 135};
  if (n == 161) return {20, 61};
  if (n == 162) return {24, 152};
  if (n == kSheetCricketTargets) return {14, 168};
  return {16, 135};                                             // ring labels 142, 155..159
}

FwCellSize CellSize(int n) { return n >= 97 ? HudCellSize(n) : MenuCellSize(n); }

// Texts of the display cells that are not digits.
std::string HudLabel(int n) {
  switch (n) {
    case 101: return "SCORE";
    case 102: return "500 TO WIN";
    case 113: return "";
    case 114: return "";
    case 125: return "+";
    case 126: return "-";
    case 127: return "";
    case 128: return "START";
    case 129: return "ZERO-ONE";
    case 130: return "COUNT-UP";
    case 131: return "CRICKET";
    case 132: return "OVER";
    case 133: return "PRESS KEY";
    case 134: return "ROUND";
    case 135: return "PLAYER";
    case 136: return "GAME";
    case 141: return "TARGET";
    case 142: return "SINGLE";
    case 143: return "DRAW";
    case 144: return "OUT";
    case 145: return "MARKS";
    case 146: return "POINTS";
    case 147: return "PAUSE";
    case 148: return "QUIT";
    case 149: return "CONTINUE";
    case 150: return "WINNER";
    case 155: return "SINGLE";
    case 156: return "DOUBLE";
    case 157: return "TREBLE";
    case 158: return "BULL";
    case 159: return "D-BULL";
    case 160: return "NO SCORE";
    case 161: return "BUST";
    case 162: return "NO SCORE";
    default: break;
  }
  if (n >= 97 && n <= 100) return "P" + std::to_string(n - 96);
  if (n >= 103 && n <= 112) return std::to_string(n - 103);
  if (n >= 115 && n <= 124) return std::to_string(n - 115);
  if (n >= 137 && n <= 140) return std::to_string(n - 136);
  if (n >= 151 && n <= 154) return std::to_string(n - 150) + "ST";
  return std::to_string(n);
}

}  // namespace

std::uint32_t sheetMenuColour(int cell) {
  if (const std::uint32_t shape = tools::fwsheet::menuShapeColour(cell)) return shape;
  if (cell == 1 || cell == 2 || cell == 3 || cell == 6) return 0x203070;   // title cards
  if (cell == 4 || cell == 5) return 0x2A4A7A;                            // the name on the background
  if (cell == 7) return 0x181818;                                        // the board icon's rim
  if (cell == 16) return 0x2A4A7A;                                       // background
  if (cell >= 17 && cell <= 31) return 0x1A2A4A;                         // its strip
  if (cell == 32) return 0x102040;                                       // help line band
  if (cell == 34) return 0xE0C060;                                       // the screen frame's rim
  if (cell == kSheetDialogCell) return 0x000000;
  return 0x405060;
}

// Menu cells that say something where the player looks; shapes and backgrounds say nothing.
std::string sheetMenuLabel(int n) {
  switch (n) {
    case 1: return "ダーツ";
    case 2: case 4: case 6: return "DARTS";
    case 5: return "ダーツ";
    case 65: return "▲";
    case 66: return "▼";
    case 67: return "◀";
    case 68: return "▶";
    case 80: return "操作説明";
    case 92: return "スタッフ";
    default: break;
  }
  return "";
}

// The full-screen cells take the big pictures in order; the rest are packed on shelves, tallest
// first, into the small pictures, each in a gutter that the writer fills with its own edge.
std::vector<SheetPlace> sheetLayout() {
  return fwPackSheet(kSheetCells, kSheetPictures, kSmallSide, CellSize, nullptr, FwShelfOrder::tallestFirst,
                     sheetGutter);
}

int sheetGutter(int) { return 1; }

std::string sheetHudLabel(int cell) { return HudLabel(cell); }

bool sheetTurned(int cell) { return cell >= 97; }

bool sheetColumnMark(int cell) { return cell >= 150 && cell <= 154; }

std::string sheetCountUpSecondLine() { return "10 ROUNDS"; }

}  // namespace darts
