// The bowling picture sheet's layout and placeholder labels.
#include "games/bowling/hud/bowling_sheet.h"

#include "games/bowling/hud/bowling_hud.h"
#include "tools/fwsheet/fwsheet.h"

namespace bowling {
namespace {

constexpr int kBigSide = 512, kSmallSide = 256;  // texels
constexpr int kFirstSmall = 5, kLastSmall = 7;   // pictures of the small menu cells

// The display cells' rectangles as the display draws them.
void PlaceHud(std::vector<SheetPlace>& p) {
  const auto at = [&p](int cell, int picture, int x, int y, int w, int h, int flip = 0) {
    p[std::size_t(cell)] = {picture, x, y, w, h, flip};
  };
  at(94, 8, 0, 0, 112, 24);
  at(95, 8, 0, 24, 112, 24);
  const int players[5][2] = {{0, 96}, {56, 96}, {0, 120}, {56, 120}, {0, 144}};
  for (int i = 0; i < 5; ++i) at(98 + i, 8, players[i][0], players[i][1], 56, 24);
  at(103, 8, 56, 144, 56, 24);
  for (int k = 1; k <= 5; ++k) at(104 + k, 8, 112, 24 * k, 200, 24);
  at(111, 8, 80, 168, 200, 24);
  at(112, 8, 312, 0, 200, 24);
  at(114, 8, 312, 48, 200, 24);
  at(115, 8, 312, 72, 200, 24);
  at(117, 8, 312, 120, 200, 24);
  at(118, 8, 312, 144, 200, 24);
  for (int i = 0; i < 3; ++i) at(119 + i, 8, 0, 168 + 24 * i, 80, 24);
  for (int d = 0; d < 10; ++d) at(122 + d, 8, 80 + 16 * d, 192, 16, 24);
  at(132, 8, 240, 192, 16, 24);
  for (int d = 0; d < 10; ++d) at(133 + d, 8, 80 + 16 * d, 220, 16, 12);
  for (int k = 0; k < 4; ++k) at(143 + k, 8, 240 + 16 * k, 220, 16, 12);
  for (int d = 0; d < 10; ++d) at(147 + d, 8, 322 + 10 * d, 232, 10, 16);
  at(157, 8, 322, 194, 88, 36);
  at(161, 8, 411, 169, 41, 54);
  at(162, 8, 453, 169, 59, 59);
  at(163, 8, 455, 230, 7, 7);
  for (int f = 0; f < 4; ++f) at(164 + f, 8, 382, 168, 18, 18, f);
  at(168, 8, 393, 168, 12, 18);
  at(169, 8, 393, 168, 12, 18, 2);
  at(170, 8, 382, 179, 18, 12);
  at(171, 8, 382, 179, 18, 12, 1);
  at(172, 8, 393, 179, 12, 12);
  at(173, 8, 82, 234, 116, 20);
  at(174, 8, 200, 234, 112, 16);
  at(175, 8, 257, 194, 64, 24);
  at(176, 8, 480, 232, 24, 16);
  at(177, 8, 480, 232, 24, 16, 2);
  at(178, 8, 0, 240, 32, 16, 2);
  at(184, 9, 0, 0, 459, 248);
  for (int k = 0; k < 9; ++k) at(185 + k, 9, 48 + 34 * k, 0, 35, 250);
  at(194, 9, 354, 0, 52, 250);
  at(195, 9, 406, 0, 53, 250);
  at(196, 10, 0, 0, 286, 43);
  at(197, 10, 1, 44, 8, 8);
  at(198, 10, 11, 44, 217, 5);
}

// The menu cells at the placeholder sheet's sizes: full-screen cells in pictures 0..4 (the dialog
// under the cell before it), the rest on shelves, tallest first, in pictures 5..7.
void PlaceMenu(std::vector<SheetPlace>& places) {
  const std::vector<tools::fwsheet::Place> framework = tools::fwsheet::layout();
  std::vector<tools::fwsheet::Place> menu(kMenuCells);
  for (int n = 0; n < kMenuCells; ++n) menu[std::size_t(n)] = framework[std::size_t(frameworkCellOf(n))];
  std::vector<int> small;
  for (int n = 0; n < kMenuCells; ++n)
    if (menu[std::size_t(n)].width != 480) small.push_back(n);
  const auto size = [&menu](int n) { return FwCellSize{menu[std::size_t(n)].width, menu[std::size_t(n)].height}; };
  fwPackShelves(small, size, {kSmallSide, kFirstSmall, kLastSmall + 1, FwShelfOrder::tallestFirst, sheetGutter}, menu);
  for (int n = 0; n < kMenuCells; ++n) {
    const tools::fwsheet::Place& m = menu[std::size_t(n)];
    places[std::size_t(n)] = {m.picture, m.x, m.y, m.width, m.height, 0};
  }
}

}  // namespace

int frameworkCellOf(int menuCell) { return menuCell >= 3 && menuCell <= 34 ? menuCell + 1 : menuCell; }

int sheetGutter(int cell) {
  static const std::vector<tools::fwsheet::Place> framework = tools::fwsheet::layout();
  return cell < kMenuCells && framework[std::size_t(frameworkCellOf(cell))].width != 480 ? 1 : 0;
}

std::vector<SheetPlace> sheetLayout() {
  std::vector<SheetPlace> places(kSheetCells);
  // Display numbers without a rectangle: small squares along the top of picture 10.
  for (int n = kMenuCells; n < kSheetCells; ++n) places[std::size_t(n)] = {10, 300 + 8 * (n - kMenuCells) % 208, 0, 8, 8, 0};
  PlaceMenu(places);
  PlaceHud(places);
  return places;
}

int sheetPictureWidth(int picture) { return picture < kFirstSmall || picture >= kPartsPicture ? kBigSide : kSmallSide; }

int sheetPictureHeight(int picture) {
  if (picture < kFirstSmall) return kBigSide;
  if (picture < kPartsPicture) return kSmallSide;
  return picture == 10 ? 64 : kSmallSide;
}

std::string sheetPictureFile(int picture) {
  if (picture == 8) return "m08_parts.gim";
  if (picture == 9) return "m08_parts2.gim";
  if (picture == 10) return "m08_parts3.gim";
  return "sheet" + std::to_string(picture) + ".gim";
}

std::uint32_t sheetHudColour(int cell) {
  if (cell >= 164 && cell <= 172) return 0x304878;  // the menu window
  if (cell == 184 || (cell >= 185 && cell <= 195)) return 0xF0F0E8;  // the score sheet
  if (cell == 163) return 0xF0F0F0;                 // pin dot
  if (cell == 162) return 0x203040;                 // pin map plate
  // The numbers a player reads, one style each: the sheet's digits, marks and running totals as
  // printed on its paper; the big digits (frame, roll, lives, streak) and the lives' ball on the
  // pin map's dark ground.
  if (cell >= 133 && cell <= 156) return 0xF0F0E8;
  if ((cell >= 122 && cell <= 132) || cell == kCellLives) return 0x203040;
  return tools::fwsheet::cellColour(cell);
}

std::string sheetHudLabel(int cell) {
  static const char* const kFixed[][2] = {
      {"94", "READY"}, {"95", "FRAME"}, {"103", "TH"}, {"105", "GUTTER"}, {"106", "SPARE"}, {"107", "STRIKE"},
      {"108", "DOUBLE"}, {"109", "TURKEY"}, {"111", "CHALLENGE OVER"}, {"112", "PRESS ○"},
      {"114", "SELECT A TASK"}, {"115", "CLEARED"}, {"117", "FAILED"}, {"118", "ALL CLEARED"},
      {"119", "PAUSE"}, {"120", "RESTART"}, {"121", "QUIT"}, {"132", "-"}, {"143", "X"}, {"144", "/"},
      {"145", "-"}, {"146", "G"}, {"157", "TOP"}, {"161", ""}, {"173", ""}, {"174", ""}, {"175", "CLEAR"},
      {"176", "▲"}, {"177", "▲"}, {"178", "●"}, {"196", "DIRECTION / CURVE / POWER"}};
  for (const auto& f : kFixed)
    if (std::to_string(cell) == f[0]) return f[1];
  if (cell >= 98 && cell <= 102) return "P" + std::to_string(cell - 97);
  if (cell >= 122 && cell <= 131) return std::to_string(cell - 122);
  if (cell >= 133 && cell <= 142) return std::to_string(cell - 133);
  if (cell >= 147 && cell <= 156) return std::to_string(cell - 147);
  return "";
}

}  // namespace bowling
