// The number puzzle's picture sheet: ten pictures of 512 texels holding the menu cells in the
// puzzle's own numbering (the setup screens' shapes, the play screen's frame 15 and strip 16),
// and the menu picture "digito_menu01" with the play screen's windows, captions, digits, gauge
// and panel faces. The module's tables and the disc writer both build on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/framework/sheet/sheetpack.h"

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
// The setup pages' screen frame: a band along the top (cell 19 at the origin) under the game's
// name plate (cell 5 at (8, 0)), the help line's band (17) along the bottom, and the picture of
// the game (cell 6) inside the small frame.
constexpr int kSheetTopBandCell = 19, kSheetNamePlateCell = 5, kSheetSetupPictureCell = 6;
constexpr int kSheetTopBandHeight = 32, kSheetNamePlateWidth = 168, kSheetNamePlateHeight = 26;  // texels
// The start question's plate (cell 20, drawn at (0, 184)): clear left of x 136, under the
// question, its two choices and their arrows.
constexpr int kSheetQuestionCell = 20, kSheetQuestionHeight = 52, kSheetQuestionLeft = 136;  // texels
// The summary panel, a window with a header band (cells 73..81: corners, band, bottom edge, sides,
// centre): the header and a thin rim in one blue, the body dark.
constexpr int kSheetPanelFirst = 73, kSheetPanelHeader = 40, kSheetPanelRim = 3;  // texels
// The ranking's mark in place of the newest entry's rank number.
constexpr int kSheetNewestMark = 87;
// 0xRRGGBB: the bands along the setup pages' edges and under the title; the title's ground, the
// name plate and the panel's header and rim; the panel's body.
constexpr std::uint32_t kSheetBand = 0x18305E, kSheetBlue = 0x2850A0, kSheetPanelBody = 0x203C68;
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
