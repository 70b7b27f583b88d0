// Where the room screens cut their pieces from their picture sheet, menu texture 16 (menu_p09),
// shared by the screens and the disc writer that draws it (texel rectangles as left, top, width,
// height). Plates and buttons come plain and lit; the labels are words in the font.
#pragma once

#include "games/krakel/menu/menu_sheets.h"

constexpr int kSheetRoom = 16;                                // menu texture number
constexpr int kRoomSheetWidth = 512, kRoomSheetHeight = 256;  // texels

// A plate (rule plates, list rows, member cells), drawn stretched: plain, lit.
constexpr SheetPiece kRoomPlate[2] = {{0, 0, 64, 32}, {64, 0, 64, 32}};
// A button's left cap, middle and right cap: plain on one row, lit on the next.
constexpr SheetPiece kRoomButton[2][3] = {{{128, 0, 29, 40}, {160, 0, 59, 40}, {222, 0, 29, 40}},
                                          {{128, 40, 29, 40}, {160, 40, 59, 40}, {222, 40, 29, 40}}};
// Labels: the rule plates' two, the confirm step's accept and leave, the lobby's start and leave.
enum RoomLabel { kRoomLabelNormal, kRoomLabelAnte, kRoomLabelOk, kRoomLabelBack, kRoomLabelStart, kRoomLabelLeave };
constexpr int kRoomLabels = 6;
constexpr SheetPiece kRoomLabelPiece[kRoomLabels] = {{256, 0, 160, 20},  {256, 20, 64, 20}, {256, 40, 48, 20},
                                                     {320, 40, 64, 20},  {256, 60, 80, 20}, {336, 60, 80, 20}};
// Level marks: bright, half lit, dark; a column of three images 20 texels apart.
constexpr SheetPiece RoomMarkPiece(int image) { return {0, 80 + 20 * image, 22, 20}; }
// The lobby's badges: the host's, the cell numbers 1..5, the occupied mark.
constexpr SheetPiece kRoomHostBadge = {32, 80, 40, 16};
constexpr SheetPiece RoomCellNumber(int cell) { return {80 + 20 * cell, 80, 16, 16}; }
constexpr SheetPiece kRoomOccupied = {184, 80, 24, 24};
// The mark beside a confirm choice, and the list frame's corner and edge.
constexpr SheetPiece kRoomConfirmMark = {216, 80, 32, 48};
constexpr SheetPiece kRoomFrameCorner = {256, 80, 8, 8}, kRoomFrameEdge = {272, 80, 8, 8};
