// Where the customization screen cuts its pieces from its picture sheet, menu texture 17
// ("menu_p10", texel rectangles as left, top, width, height), shared by the screen and the disc
// writer that draws the sheet; and the name font it draws the parts' names in, texture 14
// ("kra_font2": the name entry's glyphs at their cells, and the circled digits after them).
#pragma once

#include "games/krakel/menu/menu_sheets.h"

constexpr int kSheetCustom = 17, kCustomNameFont = 14;  // menu texture numbers
constexpr int kCustomSheetWidth = 256, kCustomSheetHeight = 256;  // texels

// A row's plate: left cap, middle (stretched) and right cap, plain; the lit ones 48 texels right.
constexpr SheetPiece kPieceCusPlate[3] = {{0, 0, 16, 32}, {16, 0, 16, 32}, {32, 0, 16, 32}};
constexpr int kPieceCusLitShift = 48;
// The heroes' icons in the screen's order (red, blue, green, yellow, pink), 34 by 34.
constexpr SheetPiece CusIconPiece(int hero) { return {36 * hero, 40, 34, 34}; }
// The leave and save buttons, plain; the lit ones 32 texels lower.
constexpr SheetPiece kPieceCusButton[2] = {{0, 80, 80, 30}, {80, 80, 80, 30}};
constexpr int kPieceCusButtonLitShift = 32;
// A rank star, the mark of the cursor part's slot and the marks of the worn lines.
constexpr SheetPiece kPieceCusStar = {0, 144, 12, 12}, kPieceCusCursorMark = {16, 144, 8, 8},
                     kPieceCusWornMark = {28, 144, 6, 6};
// The owner labels by colour code (UTF-8): 0 "ＡＬＬ", then the heroes red, yellow, blue, pink,
// green; and where each lies.
inline constexpr const char* kCusOwnerLabel[6] = {"ＡＬＬ", "レッドkrakler", "イエローkrakler", "ブルーkrakler",
                                                  "ピンクkrakler", "グリーンkrakler"};
constexpr SheetPiece CusOwnerPiece(int code) { return {0, 160 + 16 * code, 120, 14}; }
