// PUZZLE's stage sets over the tables the stage generator writes at build time: the fixed stages'
// builder, the TODAY records' builder and the selected stage's build.
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/puzzle/stage_data.h"

const PuzzleStage& PuzzleFixedStage(int stage) {
  return kGeneratedStages[stage >= 1 && stage <= kPuzzleStages ? stage - 1 : 0];
}

const std::uint8_t* PuzzleTodayRecord(int record) {
  return kGeneratedToday[record >= 1 && record <= kTodayRecords ? record - 1 : 0];
}

void PZbuildFixed(int stage) { PuzzleBuild(PuzzleFixedStage(stage)); }
void PZbuildToday(int record) { PuzzleBuild(PuzzleDecodeRecord(PuzzleTodayRecord(record))); }

void PuzzleBuildSelected() {
  if (puzzle.set == 1)
    PZbuildToday(puzzle.today[puzzle.stage >= 1 && puzzle.stage <= kTodayStages ? puzzle.stage - 1 : 0]);
  else
    PZbuildFixed(puzzle.stage);
  puzzle.shownResult = PuzzleSelectedResult();
}
