// The setup screens' shared drawing: the screen frame, the page lists (plain, scrolling ring and
// sub-item values), the summary panel's rows, the start confirmation and the help line. Labels
// are UTF-8 source texts, drawn in Shift-JIS; the highlighted entry is white, the others grey.
#pragma once

#include "engine/kit/kitsheet.h"
#include "games/framework/menu/menusheet.h"

constexpr int kSetupLayer = 1;  // draw priority of every setup drawing

// Where a list lies: its window, its boxes (x, width, first y, pitch) and its labels (centre x,
// offset below the box top, character cell in pixels). boxKind -1 takes the 16/24 box, 0..2 the
// three kinds of 8/40 boxes.
struct FwListPlace {
  kitRect window;
  float boxX, boxWidth, firstY, pitch;
  float labelX, labelDy, labelCell;
  int boxKind;
};
extern const FwListPlace kSetupTopList, kSetupItemList, kSetupValueList, kSetupSubValueList;
extern const FwListPlace kSetupTopList4;  // a top list of four entries (block, number puzzle, net games)
constexpr int kSetupRingRows = 5;    // rows a scrolling list shows
constexpr float kSetupScrollMarkX = 275.0f;

// The screen frame's cells: the full cell at the origin, the band at y 240, the title cell T at
// (8, 0) with its corners T + 2..5, edges T + 6..9 and inner cell T + 1.
struct FwFrameCells {
  int full, band, title;
};
void setupDrawFrame(const FwFrameCells& frame);
// The character size (pixels) at which the Shift-JIS text fits `room` pixels: `cell`, or smaller
// when the text at `cell` (full-width characters a cell wide, others half) is wider.
float setupFitText(const char* sjis, float cell, float room);
// A list of `count` labels with the entry `highlight` in white (-1: none).
void setupDrawList(const FwMenuCells& cells, const FwListPlace& place, const char* const* labels, int count,
                   int highlight);
// drawOptionListScroll: at most five rows; above five entries a ring around the cursor with its
// highlight row and the scroll marks.
void setupDrawScrollList(const FwMenuCells& cells, const FwListPlace& place, int cursor, int row, int count,
                         const char* const* labels);
// The label of ring row i (0..4) for the cursor on highlight row `row` of n entries.
int setupRingLabel(int cursor, int row, int i, int n);
// One panel row: a bar from x1 to x3 with its joint at x2, label left of the joint, value right
// of it (value null: a heading, drawn without a bar), all shifted right by `offset`.
struct FwPanelBar {
  float x1, x2, x3;
};
extern const FwPanelBar kSetupPanelBar;
// The summary panel's rows lie 20 pixels apart, and every panel ends above the start
// confirmation's dialog, which covers the screen from y 184 down to the help line.
constexpr float kSetupPanelPitch = 20.0f;
constexpr float kSetupDialogTop = 184.0f;
void setupDrawPanelRow(const FwMenuCells& cells, const FwPanelBar& bar, float y, const char* label, const char* value,
                       float offset);
// drawStartConfirm: the dialog cell, the question, "はい" and "いいえ" with the choice highlighted,
// the arrows.
void setupDrawStartConfirm(const FwMenuCells& cells, int dialogCell);
// The same dialog with another question (Shift-JIS) and choice (0 "はい", 1 "いいえ").
void setupDrawQuestion(const FwMenuCells& cells, int dialogCell, const char* question, int choice);
// The background of the darts form: cell `back` at the origin, then 15 strip cells from `strip`
// at y 256 (strip -1: cell back + 1 stretched over the strip).
void setupDrawStripBackground(int back, int strip);
// Advances the help line one step and draws it.
void setupDrawHelpLine();
// A Shift-JIS text in a colour at (x, y) with square character cells of `cell` pixels; centred
// on x when `centred`.
void setupText(const char* sjis, const float* colour, float x, float y, float cell, bool centred);
