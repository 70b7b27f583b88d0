// PUZZLE's mode flow counters, shared by the flow (puzzle_mode.cpp) and its screens
// (puzzle_screens.cpp), and the screens' drawing steps.
#pragma once

#include "games/dicer/field/field.h"

namespace vlib::graphics {
class v2dBase;
}

// The stage select looks at the field from preset kind 4; a starting stage slides the eye to the
// round's view (the mode record's preset) as the panel takes its in-round layout.
constexpr int kPuzzleSelectPreset = 4;

struct PuzzleFlow {
  int selectFrames = 0;     // frames since the stage select was entered
  bool starting = false;
  int startCountdown = 0;   // frames
  int entrance = 0, caption = 0;  // frames
  int endCounter = 0;       // frames
  // Each die's cell and vanishing at the last look, for the log.
  int seenX[kDiceRecords] = {}, seenY[kDiceRecords] = {};
  bool seenVanishing[kDiceRecords] = {};
};
extern PuzzleFlow puzzleFlow;

// The overlays the mode record switches between: the stage select, a stage starting, the round.
void PZselectOverlay(vlib::graphics::v2dBase* layer);
void PZstartOverlay(vlib::graphics::v2dBase* layer);
void PZroundOverlay(vlib::graphics::v2dBase* layer);
// The panel of the stage select at its frame n; the play layout at start countdown s (0 in play).
void PZdrawSelectPanel(int n);
void PZdrawPlayPanel(int s);
// The step gauge; entrance > 0 fills it over the walker's drop-in.
void PZdrawStepGauge(int entrance);
// The ready phase's "STAGE" caption at caption counter k.
void PZstageCaption(int k);
