// The OPTION screen: two pages over the current backdrop, page 0 with "<MEMORY STICK>", SOUND
// (the SE and BGM volumes) and EXIT, page 1 with SAVE, LOAD, AUTO SAVE, DELETE and EXIT. The
// settings live in the option record the save block keeps.
#pragma once

#include "games/dicer/app/modes.h"
#include "games/dicer/screens/font.h"

struct OptionState {
  int page;           // 0 or 1
  int cursor[2];      // page 0: 0 to 2, page 1: 0 to 4 (the last is EXIT)
  int editing;        // 1 while SOUND or AUTO SAVE is being changed
  int soundCursor;    // 0 SE, 1 BGM
  int openFrames;     // frames: 0 to 30 since the page appeared
  int changeFrames;   // frames: 29 down to 0 of a page change
  int targetPage, targetCursor;
};
extern OptionState optionState;

void OptionInitMode();
void OptionInitSubMenu();
void OptionRunSubMenu();
void OptionAddPrintMenu(vlib::graphics::v2dBase* layer);
void OptionExit();
// The option record's volumes applied to the engine (and the music's to the movie player too),
// each logged with the engine's value 0 to 127.
void SeVolumeApply();
void BgmVolumeApply();

// The row offsets in pixels of rows 0 to 3 at slide value v.
void OptionSlideOffsets(int v, float out[4]);
// The sub-menus' row colour: preset 0 pulsing for what is current, else a dimmed preset.
ColorF MenuChoiceColour(bool current, int otherPreset);
// A sub-menu's outlined font text with cell size w x h.
void MenuText(const char* text, float x, float y, float w, float h, const ColorF& c, float spacing);
// The offset of one row (any row number: the MANUAL's lists have five).
float OptionSlideOffset(int v, int row);
