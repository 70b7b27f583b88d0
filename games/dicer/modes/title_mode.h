// The dice puzzle's way in: the logo picture before the opening movie, and the title select
// (the START screen with its animated words, then the list that leads into the game alone, over
// the link, to the online viewer or back to the launcher).
#pragma once

#include "games/dicer/app/modes.h"

// The title select's record outlives the mode, so that coming back from the main menu slides the
// list in again with the cursor where it was.
struct SelectState {
  int state;       // 0 list, 1 START screen, 2 fading to the list, 3 sliding the list out
  int preDelay;    // frames: 0 to 60 before the START screen's timeline runs
  int timeline;    // frames: 0 to 90 of the START screen
  int cycle;       // frames since the timeline reached its end (the words' animation)
  int inputLock;   // frames START, CIRCLE and CROSS are ignored
  int fade;        // frames left of the fade to the list
  int subMenu;     // 0 the main list, 2 the multi list
  int cursor;      // main list 0 to 4
  int subCursor;   // multi list 0, 1 or 3
  int menuFrames;  // frames: up from 0 in the list, down from 33 while it slides out
};
extern SelectState selectState;
extern int logoFrames;  // frames since the logo mode started

void SEinitMode();
void SEresetSubMenu();
void SEinitSubMenu();
void SErunSubMenu();
void SEsetHelp();
void SEdraw(vlib::graphics::v2dBase* layer);

void LogoInitMode();
void LogoInitSubMenu();
void LogoRunSubMenu();
void LogoDraw(vlib::graphics::v2dBase* layer);
// The logo picture's alpha at frame n of the mode.
float LogoAlpha(int n);

// The START screen's word animation: the frame (0 to 9) of the words at a cycle, and the height
// in pixels of word w (0 to 2) at that cycle (19 unless it is flipping).
int TitleWordFrame(int cycle);
float TitleWordHeight(int word, int cycle);
