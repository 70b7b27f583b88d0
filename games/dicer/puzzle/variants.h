// How the stage tables are made from the two given problems (see stages.cpp).
#pragma once

#include "games/dicer/puzzle/puzzle.h"

struct PuzzleVariant {
  int base;        // 0 stage 1, 1 stage 2
  int turns;       // quarter turns about the field's centre
  int dx, dy;      // cells, after the turns
  int extraSteps;  // steps beyond the base's limit
};

bool PuzzleVariantFits(const PuzzleVariant& v);
PuzzleStage PuzzleVariantStage(const PuzzleVariant& v);
// A direction (1 UP, 2 RIGHT, 3 DOWN, 4 LEFT) after that many quarter turns.
int PuzzleTurnDirection(int direction, int turns);
const PuzzleVariant& PuzzleFixedVariant(int stage);
const PuzzleVariant& PuzzleTodayVariant(int record);
