// The stage tables the stage generator writes at build time (see data/dicer_stage_gen.cpp): the
// 100 fixed stages, the 120 TODAY records, and, for the tests, each stage's shortest solution as
// the solver played it.
#pragma once

#include <cstdint>

#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/puzzle/solver.h"

extern const PuzzleStage kGeneratedStages[kPuzzleStages];
extern const std::uint8_t kGeneratedToday[kTodayRecords][kTodayRecordBytes];

// Stage s's moves are kStageMoves[first .. first + count).
struct StageSolution {
  int first, count;
  int steps;
};
extern const StageSolution kFixedSolutions[kPuzzleStages];
extern const StageSolution kTodaySolutions[kTodayRecords];
extern const PuzzleMove kStageMoves[];
