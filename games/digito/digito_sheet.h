// The number puzzle's picture sheet: ten pictures of 512 texels holding the menu cells in the
// puzzle's own numbering (the setup screens' shapes, the play screen's frame 15 and strip 16),
// and the menu picture "digito_menu01" with the play screen's windows, captions, digits, gauge
// and panel faces. The module's tables and the disc writer both build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/framework/sheetpack.h"

namespace digito {

constexpr int kSheetPictures = 10;
constexpr int kSheetCells = 100;  // cells 0..99
constexpr int kSheetSide = 512;   // texels

using SheetPlace = FwSheetPlace;
// Texels around every cell, filled with the cell's own edge so that the stretched frame, window,
// bar and box pieces filter only their own colours (the pictures have room for all of them).
int sheetGutter(int cell);
std::vector<SheetPlace> sheetLayout();
// The setup pages' frame around the game's picture (cells 7..14) and the lists' windows (cells
// 21..29), each one calm colour.
constexpr std::uint32_t kSheetFrame = 0xE0C060, kSheetWindow = 0x304878;
// The title's name picture, drawn at (112, 0).
constexpr int kSheetTitleCell = 4;
// The play screen's ground (cell 15) and the band along its bottom (cell 16), 0xRRGGBB.
constexpr std::uint32_t kSheetPlayGround = 0x1C4A3A, kSheetPlayBand = 0x10291F;

// The menu picture (512 by 256): a rectangle and what it shows.
struct MenuRect {
  int x, y, width, height;
  const char* label;
};
constexpr int kMenuWidth = 512, kMenuHeight = 256;
std::vector<MenuRect> menuRects();
// What the face of panel kind k (0..17) shows; the blank shows nothing.
const char* panelSymbol(int kind);
// The digit d (0..9): (17 d, 20), 17 by 18.
MenuRect menuDigit(int digit);

}  // namespace digito
