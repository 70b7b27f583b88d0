// Where the versus character select and the versus result cut their pieces (texel rectangles as
// left, top, width, height), shared by the screens and the disc writer that draws the sheets.
// The character select draws from menu texture 63 ("menu_p11"), which only its texture set loads;
// the result from the free parts of menu texture 11 ("menu_p06", whose plates and labels the
// options draw: the band right of the plates above the labels, and the rows below the labels).
#pragma once

#include "games/krakel/menu/menu_sheets.h"

// The character select.
constexpr int kSheetLineup = 63;                                  // menu texture number
constexpr int kLineupSheetWidth = 512, kLineupSheetHeight = 256;  // texels
// A grid cell's panel of character id 0..9: the heroes (5..9) on the top row, the plain
// characters below, by base id left to right (red, blue, yellow, green, pink).
constexpr SheetPiece LineupPanelPiece(int chara) { return {60 * (chara % 5), chara >= 5 ? 0 : 60, 58, 58}; }
// The cursor frame, hollow, stretched over a cell and its ripples.
constexpr SheetPiece kLineupCursor = {300, 0, 58, 58};
// A pick slot's plate, the mark of a slot not picked yet, and slot k's number (k 0..4).
constexpr SheetPiece kLineupSlot = {300, 60, 58, 52}, kLineupEmpty = {360, 60, 40, 40};
constexpr SheetPiece LineupSlotNumber(int k) { return {362 + 18 * k, 2, 16, 16}; }
// The ready (0) and leave (1) buttons, plain and lit.
constexpr SheetPiece LineupButtonPiece(int button, bool lit) { return {180 * button + (lit ? 90 : 0), 120, 88, 40}; }

// The result.
constexpr int kSheetResult = 11;  // menu texture number ("menu_p06", kSheetWidth by kSheetHeight)
// A battle icon of character id 0..9; -1 the empty icon.
constexpr SheetPiece ResultIconPiece(int chara) { return {132 + 34 * (chara + 1), 2, 34, 34}; }
// The background plate, stretched over the screen.
constexpr SheetPiece kResultBack = {2, 229, 16, 16};
// A row's frame of nine cells (the corner and the edges drawn mirrored where they face the other
// way), the name plate's cap (mirrored at its right end) and middle, and the band under the icons.
constexpr SheetPiece kResultCorner = {20, 229, 8, 8}, kResultEdge = {30, 229, 8, 8}, kResultSide = {40, 229, 8, 8},
                     kResultCentre = {50, 229, 8, 8};
constexpr SheetPiece kResultNameCap = {60, 229, 8, 24}, kResultNameMiddle = {70, 229, 32, 24};
constexpr SheetPiece kResultBand = {104, 229, 40, 24};
