// Where the room screens cut their pieces from their picture sheet, menu texture 16 (menu_p09),
// shared by the screens and the disc writer that draws it (texel rectangles as left, top, width,
// height). Plates, frames, buttons and the rule plates' labels come plain and lit; the labels are
// words in the font.
#pragma once

#include "games/krakel/menu/menu_sheets.h"

constexpr int kSheetRoom = 16;                                // menu texture number
constexpr int kRoomSheetWidth = 512, kRoomSheetHeight = 256;  // texels

// A plate (rule plates, list rows): left cap, middle (stretched) and right cap, plain; the lit
// ones 48 texels right. The ante plate's well under its level marks, plain and lit, between two
// middles.
constexpr SheetPiece kRoomPlatePiece[2][3] = {{{0, 144, 16, 32}, {16, 144, 16, 32}, {32, 144, 16, 32}},
                                              {{48, 144, 16, 32}, {64, 144, 16, 32}, {80, 144, 16, 32}}};
constexpr int kRoomPlateCap = 16;  // texels and pixels
constexpr SheetPiece kRoomPlateWell[2] = {{96, 144, 60, 32}, {160, 144, 60, 32}};
// A member cell's frame, nine 16-texel cells (row by row: corner, edge, corner, side, centre,
// side, ...), plain and lit.
constexpr int kRoomCellFrameCell = 16;  // texels
constexpr SheetPiece RoomCellFrame(int lit, int cell) {
  return {240 + 48 * lit + kRoomCellFrameCell * (cell % 3), 144 + kRoomCellFrameCell * (cell / 3), kRoomCellFrameCell,
          kRoomCellFrameCell};
}
// A button's left cap, middle and right cap: plain on one row, lit on the next.
constexpr SheetPiece kRoomButton[2][3] = {{{128, 0, 29, 40}, {160, 0, 59, 40}, {222, 0, 29, 40}},
                                          {{128, 40, 29, 40}, {160, 40, 59, 40}, {222, 40, 29, 40}}};
// Labels: the rule plates' two, the confirm step's accept and leave, the lobby's start and leave.
enum RoomLabel { kRoomLabelNormal, kRoomLabelAnte, kRoomLabelOk, kRoomLabelBack, kRoomLabelStart, kRoomLabelLeave };
constexpr int kRoomLabels = 6;
constexpr SheetPiece kRoomLabelPiece[kRoomLabels] = {{256, 0, 160, 20},  {256, 20, 64, 20}, {256, 40, 48, 20},
                                                     {320, 40, 64, 20},  {256, 60, 80, 20}, {336, 60, 80, 20}};
// The rule plates' words highlighted, and their icons plain and lit (normal, ante).
constexpr SheetPiece kRoomRuleWordLit[2] = {{256, 200, 160, 20}, {256, 220, 64, 20}};
constexpr SheetPiece RoomRuleIcon(int rule, int lit) { return {24 * rule + 48 * lit, 180, 20, 20}; }
// Level marks: bright, half lit, dark; a column of three images 20 texels apart.
constexpr SheetPiece RoomMarkPiece(int image) { return {0, 80 + 20 * image, 22, 20}; }
// The lobby's badges: the host's, the cell numbers 1..5, the occupied mark.
constexpr SheetPiece kRoomHostBadge = {32, 80, 40, 16};
constexpr SheetPiece RoomCellNumber(int cell) { return {80 + 20 * cell, 80, 16, 16}; }
constexpr SheetPiece kRoomOccupied = {184, 80, 24, 24};
// The mark beside a confirm choice, and the list frame's corner and edge.
constexpr SheetPiece kRoomConfirmMark = {216, 80, 32, 48};
constexpr SheetPiece kRoomFrameCorner = {256, 80, 8, 8}, kRoomFrameEdge = {272, 80, 8, 8};
