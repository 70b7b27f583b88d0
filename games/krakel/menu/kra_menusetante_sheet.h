// Where the wager screen cuts its pieces from menu texture 7 ("menu_p03", texel rectangles as
// left, top, width, height), around the name entry's page labels there (rows 140 to 184), shared
// by the screen and the disc writer that draws them. The accessories' names are drawn glyph by
// glyph from the customization's copy of the name font, texture 14 ("kra_font2").
#pragma once

#include "games/krakel/menu/menu_sheets.h"

constexpr int kSheetAnte = 7, kAnteNameFont = 14;        // menu texture numbers
constexpr int kAnteSheetWidth = 256, kAnteSheetHeight = 256;  // texels

// Three frames of nine 16-texel cells (row by row: corner, edge, corner, side, centre, side, ...):
// the accessory panel plain and active, and the window round the chosen accessories. Corners keep
// their size, edges and the centre are stretched.
enum AnteFrame { kAnteFramePanel, kAnteFramePanelLit, kAnteFrameWager };
constexpr int kAnteFrameCell = 16;  // texels
constexpr SheetPiece AnteFrameCell(int frame, int cell) {
  return {3 * kAnteFrameCell * frame + kAnteFrameCell * (cell % 3), kAnteFrameCell * (cell / 3), kAnteFrameCell,
          kAnteFrameCell};
}
// The plate of one chosen accessory, stretched.
constexpr SheetPiece kAnteSlot = {144, 0, 48, 28};
// Rank marks lit and unlit, and the words before the two rows (the kind's rank, the room's need).
constexpr SheetPiece kAnteMarkLit = {208, 0, 12, 12}, kAnteMarkUnlit = {224, 0, 12, 12};
constexpr SheetPiece kAnteRowLabel[2] = {{208, 16, 36, 12}, {208, 32, 36, 12}};
// The decide box's choices, leave and decide, plain (row 48) and highlighted (row 80), and the
// decide highlight that fades over the decide choice.
constexpr SheetPiece kAnteChoice[2][2] = {{{0, 48, 72, 32}, {72, 48, 72, 32}}, {{0, 80, 72, 32}, {72, 80, 72, 32}}};
constexpr SheetPiece kAnteHighlight = {144, 48, 72, 32};
// The stock's digit strip (digit d 22 texels along), and the two cells after the digit ("/", "9":
// the stock out of the most a kind can hold).
constexpr int kAnteDigitCell = 22;  // texels
constexpr SheetPiece AnteDigit(int digit) { return {kAnteDigitCell * digit, 112, kAnteDigitCell, kAnteDigitCell}; }
constexpr SheetPiece kAnteStockTail[2] = {{216, 48, 22, 22}, {216, 80, 22, 22}};
// The owner labels by owner code (UTF-8), and where each lies.
inline constexpr const char* kAnteOwnerLabel[6] = {"ＡＬＬ", "レッドkrakler", "ブルーkrakler", "イエローkrakler",
                                                   "グリーンkrakler", "ピンクkrakler"};
constexpr SheetPiece AnteOwnerPiece(int code) { return {128 * (code / 3), 186 + 16 * (code % 3), 120, 14}; }
