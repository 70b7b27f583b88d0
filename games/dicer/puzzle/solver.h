// A solver of PUZZLE stages over the field rules themselves: it plays the walker cell by cell,
// frame by frame, through the same walker and dice code the mode runs, and searches the settled
// fields it reaches by the steps they cost. A solution is a list of pad moves that plays back in
// the game exactly as it played here.
#pragma once

#include <cstdint>
#include <vector>

#include "games/dicer/field/field.h"
#include "games/dicer/puzzle/puzzle.h"

// One pad move of walker 0: the direction (1 UP, 2 RIGHT, 3 DOWN, 4 LEFT) held for `hold` frames,
// then nothing pressed for `wait` frames, by which time the field has settled.
struct PuzzleMove {
  std::int8_t direction;
  std::uint8_t hold;   // frames
  std::uint16_t wait;  // frames
};

struct PuzzleSolution {
  int steps = 0;  // the steps the moves cost
  std::vector<PuzzleMove> moves;
  int lastFace = 0, lastCount = 0;  // the face and size of the link that cleared the field
};

struct PuzzleSearchLimits {
  int maxSteps = 12;
  int maxFields = 20000;  // settled fields looked at before giving up
};

// The shortest solution of a stage, in steps; false when none is found within the limits.
bool PuzzleSolve(const PuzzleStage& stage, const PuzzleSearchLimits& limits, PuzzleSolution& out);

// A walk of walker 0 one cell in a direction (1 UP, 2 RIGHT, 3 DOWN, 4 LEFT), held until the
// walker is about at the next cell's centre or a die it rolls or pushes starts to move, then the
// field left to settle: the move as played, the steps it cost, whether it cleared the field.
struct PuzzleWalked {
  PuzzleMove move;
  int cost;
  bool cleared;
  int face, count;  // the biggest link the move made (0 for none)
};
PuzzleWalked PuzzleWalk(int direction);
// A whole PUZZLE field kept and put back, for the searches over moves.
// Only the records a stage can use and the sentinel change in PUZZLE.
struct PuzzleFieldCopy {
  DiceRecord dice[kPuzzleDice];
  DiceRecord sentinel;
  FieldCell cells[kFieldCells][kFieldCells];
  WalkerRecord walker;
  FieldContext context;
  void Save();
  void Restore() const;
};

// One frame of a PUZZLE round as the mode runs it: the end test, the walker with the held pad, the
// dice. Returns the end test's kind (16 cleared, 32 out of steps, 0 playing).
int PuzzleFrame(std::uint32_t padHeld);
// The stage built afresh with its own step limit and the moves played through `PuzzleFrame`: the
// round's end kind (0 when the moves leave it still playing).
int PuzzlePlay(const PuzzleStage& stage, const PuzzleMove* moves, int count);
