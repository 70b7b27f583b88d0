// The MANUAL mode: the topic menu with its four sub-lists, and the page frame that runs a page on
// the real field: set-up, lead-in, scripted walker, dice list events, texts, CIRCLE to go on and
// CROSS to leave.
#pragma once

#include <vector>

#include "games/dicer/manual/page_lines.h"
#include "games/dicer/manual/page_script.h"

constexpr int kManualLists = 5;  // list 0 the topics, 1..4 the topics' pages

struct ManualMenu {
  int list = 0;
  int cursor[kManualLists] = {};
  int openFrames = 0;    // frames: 0 to 35 since the list appeared
  int changeFrames = 0;  // frames: 34 down to 0 of a list change
  int targetList = 0, targetCursor = 0;
};

struct ManualRun {
  int kind = 0, part = 0;
  int frame = 0;          // frames since the part started
  bool finished = false;  // the part has shown everything and waits for CIRCLE
  bool frozen = false;    // this frame only: walkers and dice stand still
  int endCountdown = 0;   // frames
  bool ended = false;
  int scriptIndex[5] = {}, command[5] = {};
  int diceIndex = 0;
  int leadIn = 0;         // frames of the walker's drop-in still to go
  int live = 0;           // bit 0 playing, bit 2 lead-in
  int drawDelay = 0;      // frames
  int shownScore = 0;     // player 0's score as the score display shows it
  int fillCursor = 0;     // TRIAL's field fill: the cell (y * width + x) it looks at first
  ManualPageData data;
};

extern ManualMenu manualMenu;
extern ManualRun manualRun;

void MNinitMode();
// The page kind a row of a sub-list starts, -1 for a row this manual has no page for.
int ManualPageKind(int list, int cursor);
// The two lines the running page's text window shows this frame.
ManualLines ManualShownLines();
