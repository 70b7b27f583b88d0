// Menu-sheet shapes of the modules with their own cell numbering.
#include "games/framework/menu/menusheet.h"

// Builds windows, bars, boxes and marks from cells of the kit's picture sheet, using Cell for
// parts placed by position alone and Stretch for parts drawn over a given width and height. An
// FwMenuCells table gives the first cell of its shapes for one numbering, and the draw functions
// add fixed offsets to that number, so the cells of a shape must be neighbours in the sheet.
// Functions with a selected flag turn it into white or grey through Flag. No state is kept between
// calls: position, colour and layer come from the arguments or from constants here.
const FwMenuCells fwMenuCellsKit{36, 45, 50, 53, {56, 59, 62}, -1, 65, 66, {67, 68}};
// The value after the braced three is box72; where a table has -1 there, fwDrawBox72 draws
// nothing.
const FwMenuCells fwMenuCellsTablespin{36, 45, 50, 53, {56, 59, 62}, 133, 65, 66, {67, 68}};
const FwMenuCells fwMenuCellsDigito{21, 82, 30, 33, {36, 39, 42}, -1, 45, 46, {47, 48}};
const FwMenuCells fwMenuCellsVeil{20, 29, 34, 37, {40, 43, 46}, 78, 49, 50, {51, 52}};

const float fwMenuNormal[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float fwMenuGrey[4] = {0.7f, 0.7f, 0.7f, 1.0f};

namespace {

constexpr float kCorner = 8.0f;       // pixels: the window's corner size
constexpr float kTitledCorner = 16.0f;
constexpr float kTitleBand = 40.0f;   // pixels: the titled window's band height
constexpr float kBarHeight = 24.0f;
constexpr float kBarCap = 16.0f, kBarJoint = 8.0f;
constexpr int kTitledWindow = 73;
constexpr int kDigitoAlphaBox = 30;
constexpr int kTablespinPlainBox = 108;
constexpr int kVerticalBar = 185;
constexpr int kGauge = 188;
constexpr float kVerticalCap = 6.0f;

void Cell(int cell, const float* colour, int layer, float x, float y) {
  vlibPictureSheet::DrawCellColored(kitSheet, cell, colour, layer, x, y);
}
void Stretch(int cell, const float* colour, int layer, float x, float y, float width, float height) {
  vlibPictureSheet::DrawCellSized(kitSheet, cell, colour, layer, x, y, width, height);
}
const float* Flag(int selected) { return selected ? fwMenuNormal : fwMenuGrey; }

}  // namespace

void fwDrawWindow(const FwMenuCells& cells, const kitRect* r, int layer) { fwDrawWindowColoured(cells, r, fwMenuNormal, layer); }

// The corners sit on the rectangle's four ends and the stretched parts fill what is left. A window
// of 100 by 60 has its right corners at x + 92, horizontal edges 84 wide and vertical edges 44
// high. Both sides must be at least 16 pixels, or the stretched sizes turn negative.
void fwDrawWindowColoured(const FwMenuCells& cells, const kitRect* r, const float* colour, int layer) {
  const int c = cells.window;
  const float k = kCorner, right = r->x + r->width - k, bottom = r->y + r->height - k;
  Cell(c, colour, layer, r->x, r->y);
  Cell(c + 1, colour, layer, right, r->y);
  Cell(c + 2, colour, layer, r->x, bottom);
  Cell(c + 3, colour, layer, right, bottom);
  // The offsets follow the sheet's order (top 4, bottom 5, left 6, right 7, centre 8), not the
  // order of these calls.
  Stretch(c + 4, colour, layer, r->x + k, r->y, r->width - 2 * k, k);
  Stretch(c + 6, colour, layer, r->x, r->y + k, k, r->height - 2 * k);
  Stretch(c + 8, colour, layer, r->x + k, r->y + k, r->width - 2 * k, r->height - 2 * k);
  Stretch(c + 7, colour, layer, right, r->y + k, k, r->height - 2 * k);
  Stretch(c + 5, colour, layer, r->x + k, bottom, r->width - 2 * k, k);
}

void fwDrawBar(const FwMenuCells& cells, int layer, float x1, float x2, float x3, float y) {
  fwDrawBarCells(cells.bar, fwMenuNormal, layer, x1, x2, x3, y);
}

// x1, x2 and x3 are the left edges of the left cap, the joint and the right cap, not widths. With
// 10, 100 and 200 the first stretch starts at 26 and is 74 wide, and the second starts at 108 and
// is 92 wide, so they end exactly where the next piece begins.
void fwDrawBarCells(int b, const float* colour, int layer, float x1, float x2, float x3, float y) {
  Cell(b, colour, layer, x1, y);
  Stretch(b + 1, colour, layer, x1 + kBarCap, y, x2 - x1 - kBarCap, kBarHeight);
  Cell(b + 2, colour, layer, x2, y);
  Stretch(b + 3, colour, layer, x2 + kBarJoint, y, x3 - x2 - kBarJoint, kBarHeight);
  Cell(b + 4, colour, layer, x3, y);
}

// The rectangle's own height is not read; the height argument sizes the middle. With cap 16 and
// width 100 the middle is 68 wide from x + 16 and the right cap starts at x + 84.
void fwDrawBox(int first, float cap, float height, const kitRect* r, const float* colour, int layer) {
  Cell(first, colour, layer, r->x, r->y);
  Stretch(first + 1, colour, layer, r->x + cap, r->y, r->width - 2 * cap, height);
  Cell(first + 2, colour, layer, r->x + r->width - cap, r->y);
}

void fwDrawBoxFlag(const FwMenuCells& cells, const kitRect* r, int selected, int layer) {
  fwDrawBox(cells.boxFlag, 16, 24, r, Flag(selected), layer);
}
void fwDrawBoxPlain(const FwMenuCells& cells, const kitRect* r, int layer) {
  fwDrawBox(cells.boxPlain, 16, 24, r, fwMenuNormal, layer);
}
void fwDrawBox40(const FwMenuCells& cells, int kind, const kitRect* r, int selected, int layer) {
  // kind indexes the three entries of box40, so a value outside 0..2 draws nothing instead of
  // reading past them.
  if (kind < 0 || kind > 2) return;
  fwDrawBox(cells.box40[kind], 8, 40, r, Flag(selected), layer);
}
void fwDrawBox72(const FwMenuCells& cells, const kitRect* r, int selected, int layer) {
  if (cells.box72 < 0) return;
  fwDrawBox(cells.box72, 8, 72, r, Flag(selected), layer);
}
void fwDrawMarkTop(const FwMenuCells& cells, int layer, float x) { Cell(cells.markTop, fwMenuNormal, layer, x, 36); }
void fwDrawMarkBottom(const FwMenuCells& cells, int layer, float x) {
  Cell(cells.markBottom, fwMenuNormal, layer, x, 231);
}
void fwDrawFreeMark(const FwMenuCells& cells, int which, int layer, float x, float y) {
  if (which < 0 || which > 1) return;
  Cell(cells.freeMarks[which], fwMenuNormal, layer, x, y);
}

void fwDrawTitledWindow(const kitRect* r, int selected, int layer) {
  const float* colour = Flag(selected);
  const int c = kTitledWindow;
  // The top row is 40 high while the sides are 16 wide and the bottom row 16 high. In a window 100
  // high the middle row runs from y + 40 for 44 pixels and meets the bottom row at y + 84, so the
  // height must be at least 56.
  const float k = kTitledCorner, band = kTitleBand, right = r->x + r->width - k, bottom = r->y + r->height - k;
  Cell(c, colour, layer, r->x, r->y);
  Cell(c + 1, colour, layer, right, r->y);
  Cell(c + 2, colour, layer, r->x, bottom);
  Cell(c + 3, colour, layer, right, bottom);
  Stretch(c + 4, colour, layer, r->x + k, r->y, r->width - 2 * k, band);
  Stretch(c + 6, colour, layer, r->x, r->y + band, k, r->height - band - k);
  Stretch(c + 8, colour, layer, r->x + k, r->y + band, r->width - 2 * k, r->height - band - k);
  Stretch(c + 7, colour, layer, right, r->y + band, k, r->height - band - k);
  Stretch(c + 5, colour, layer, r->x + k, bottom, r->width - 2 * k, k);
}

void fwDrawTitledWindowNormal(const kitRect* r, int layer) { fwDrawTitledWindow(r, 1, layer); }

void fwDrawBoxAlpha(const kitRect* r, int selected, float alpha, int layer) {
  // Red, green and blue follow the flag, while the flag colour's own alpha of 1.0 gives way to the
  // caller's.
  float colour[4] = {Flag(selected)[0], Flag(selected)[1], Flag(selected)[2], alpha};
  fwDrawBox(kDigitoAlphaBox, 16, 24, r, colour, layer);
}

void fwDrawTablespinPlainBox(const kitRect* r, int layer) { fwDrawBox(kTablespinPlainBox, 10, 24, r, fwMenuNormal, layer); }

void fwDrawVerticalBar(float x, float y, float width, float height, int layer) {
  Cell(kVerticalBar, fwMenuNormal, layer, x, y);
  // The width applies to the middle part alone. A bar 100 high has 88 pixels of middle from y + 6
  // and its lower cap at y + 94.
  Stretch(kVerticalBar + 1, fwMenuNormal, layer, x, y + kVerticalCap, width, height - 2 * kVerticalCap);
  Cell(kVerticalBar + 2, fwMenuNormal, layer, x, y + height - kVerticalCap);
}

void fwDrawGauge(float percent, float x, float y, float width, float height, int layer) {
  // The top edge moves and the bottom stays: 25 percent of a height of 80 fills 20 pixels from y +
  // 60 down. percent is not limited here, so a value above 100 would reach above y.
  const float filled = height * percent / 100.0f;
  Stretch(kGauge, fwMenuNormal, layer, x, y + height - filled, width, filled);
}
