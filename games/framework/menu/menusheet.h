// The menu sheets' shapes in the modules that number their cells apart from the game kit
// (table tennis, the number puzzle, the ninja game and the card game): nine-part windows, bars
// with a joint, three-part boxes, scroll and arrow marks, and the extra shapes of table tennis
// and the number puzzle. Every shape queues cells of the kit's picture sheet.
#pragma once

#include "engine/kit/kitsheet.h"

// The first cell of each shape in one module's menu sheet (-1: the module has none).
struct FwMenuCells {
  int window;       // nine cells: corners, top, bottom, left, right edges, centre
  int bar;          // five cells: left cap, first stretch, joint, second stretch, right cap
  int boxFlag;      // three cells, cap 16, height 24, normal or grey
  int boxPlain;     // three cells, cap 16, height 24, normal colour
  int box40[3];     // three kinds of three cells, cap 8, height 40, normal or grey
  int box72;        // three cells, cap 8, height 72, normal or grey
  int markTop, markBottom;  // scroll marks at y 36 and y 231
  int freeMarks[2];         // arrow marks of the start confirmation
};
extern const FwMenuCells fwMenuCellsKit;        // darts, bowling
extern const FwMenuCells fwMenuCellsTablespin;
extern const FwMenuCells fwMenuCellsDigito;
extern const FwMenuCells fwMenuCellsVeil;       // veilrunner and card

extern const float fwMenuNormal[4];  // opaque white
extern const float fwMenuGrey[4];    // 0.7 grey

void fwDrawWindow(const FwMenuCells& cells, const kitRect* rect, int layer);
// The same window with every part in one colour.
void fwDrawWindowColoured(const FwMenuCells& cells, const kitRect* rect, const float* colour, int layer);
void fwDrawBar(const FwMenuCells& cells, int layer, float x1, float x2, float x3, float y);
// A bar with a joint from five cells starting at `first`, in one colour.
void fwDrawBarCells(int first, const float* colour, int layer, float x1, float x2, float x3, float y);
// A three-part box from `first`: caps of `cap` pixels, the middle `height` pixels high.
void fwDrawBox(int first, float cap, float height, const kitRect* rect, const float* colour, int layer);
void fwDrawBoxFlag(const FwMenuCells& cells, const kitRect* rect, int selected, int layer);
void fwDrawBoxPlain(const FwMenuCells& cells, const kitRect* rect, int layer);
void fwDrawBox40(const FwMenuCells& cells, int kind, const kitRect* rect, int selected, int layer);
void fwDrawBox72(const FwMenuCells& cells, const kitRect* rect, int selected, int layer);
void fwDrawMarkTop(const FwMenuCells& cells, int layer, float x);
void fwDrawMarkBottom(const FwMenuCells& cells, int layer, float x);
void fwDrawFreeMark(const FwMenuCells& cells, int which, int layer, float x, float y);

// Number puzzle: the titled window (cells 73-81) in the normal or grey colour, its normal-colour
// entry, and the flagged box with the caller's alpha.
void fwDrawTitledWindow(const kitRect* rect, int selected, int layer);
void fwDrawTitledWindowNormal(const kitRect* rect, int layer);
void fwDrawBoxAlpha(const kitRect* rect, int selected, float alpha, int layer);
// Table tennis: the plain box of cells 108-110, the vertical bar 185-187 and the gauge 188
// filled from the bottom to `percent` of its height.
void fwDrawTablespinPlainBox(const kitRect* rect, int layer);
void fwDrawVerticalBar(float x, float y, float width, float height, int layer);
void fwDrawGauge(float percent, float x, float y, float width, float height, int layer);
