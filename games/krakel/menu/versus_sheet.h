// Where the versus character select, the versus rule screen and the versus result cut their pieces
// (texel rectangles as left, top, width, height), shared by the screens and the disc writer that
// draws the sheets. The character select draws from the upper half of menu texture 63
// ("menu_p11"), the rule screen from its lower half; the result from the free parts of menu texture 11 ("menu_p06", whose plates and labels the
// options draw: the band right of the plates above the labels, and the rows below the labels).
#pragma once

#include "games/krakel/menu/menu_sheets.h"

// The character select.
constexpr int kSheetLineup = 63;                                  // menu texture number
constexpr int kLineupSheetWidth = 512, kLineupSheetHeight = 512;  // texels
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

// The rule screen. Each picture has a plain form and a lit one (the row under the cursor).
// Row r's caption (r 0..6), 160 by 18 texels, the lit one beside the plain.
constexpr SheetPiece RuleCaptionPiece(int row, bool lit) { return {lit ? 168 : 0, 258 + 22 * row, 160, 18}; }
// A digit 0..9 or the colon (10) of the wins and the time, 12 by 18; the lit ones on the next row.
constexpr int kRuleColon = 10;
constexpr SheetPiece RuleGlyphPiece(int glyph, bool lit) { return {336 + 14 * glyph, lit ? 278 : 258, 12, 18}; }
// The switch's on and off pictures and the time's no-limit mark, 40 by 18.
constexpr SheetPiece RuleSwitchPiece(bool on, bool lit) { return {on ? 336 : 380, lit ? 320 : 300, 40, 18}; }
constexpr SheetPiece RuleNoLimitPiece(bool lit) { return {424, lit ? 320 : 300, 40, 18}; }
// One wager icon (18 by 18, drawn once per ante level) and the no-wager mark (40 by 18).
constexpr SheetPiece RuleWagerPiece(bool lit) { return {lit ? 358 : 336, 342, 18, 18}; }
constexpr SheetPiece RuleNoWagerPiece(bool lit) { return {lit ? 424 : 380, 342, 40, 18}; }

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
