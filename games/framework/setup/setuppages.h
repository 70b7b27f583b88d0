// The template games' page look, shared by darts, dice gambling, ninja, card and bowling: which
// lists each page shows and where, drawn over the setup screens' frame.
#pragma once

#include "games/framework/setup/setupdraw.h"

struct FwTemplateLook {
  const FwMenuCells* cells;
  FwFrameCells frame;
  int dialogCell;                 // the start confirmation's dialog cell
  const char* const* topLabels;   // three entries
  const char* const* itemLabels;
  int itemCount;
  int itemPage[4];                // the page each item opens
  int confirmPage;
  // The labels of value page p (and its count); the sub-item value page draws itself.
  void (*values)(int page, const char* const** labels, int* count);
  void (*subValues)();            // null: the game has no sub-item value page
  void (*summary)(float offset);
};
void setupDrawTemplate(const FwTemplateLook& look);
// The card game's count of wins (0), losses (1) or draws (2), capped at 999, in full-width digits.
char* cardCountText(int which, char* out, int size);
