// Where the open room's versus screens cut the plate of their shared base (RoomScreen::Plate) from
// menu texture 4 ("YN_part", texel rectangles as left, top, width, height), beside the yes/no
// dialog's pieces there, shared by the screens and the disc writer that draws them.
#pragma once

#include "games/krakel/menu/menu_sheets.h"

constexpr int kSheetRoomPlate = 4;  // menu texture number
// A plate's left cap, middle (stretched) and right cap side by side, so that a stretched piece
// blends at its ends into the plate's own texels; plain, the lit ones 40 texels right, all right
// of the dialog frame's pieces (x 0 to 40). The caps are drawn 12 pixels wide at the plate's
// height.
constexpr SheetPiece kRoomBasePlate[3] = {{48, 96, 12, 32}, {60, 96, 8, 32}, {68, 96, 12, 32}};
constexpr int kRoomBasePlateLitShift = 40, kRoomBasePlateCap = 12;  // texels, pixels
