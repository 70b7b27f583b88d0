// PUZZLE's rules without a world: the stage sets and their builders, the result rule, the day's
// list, the stage select's cursor and set switch, and the round's clear and failure test. The mode
// (screens, scene, sound) sits on top and reads and writes `puzzle`.
#pragma once

#include <cstdint>

constexpr int kPuzzleStages = 100;       // the fixed set
constexpr int kTodayRecords = 120;       // TODAY records, numbered 1 to 120
constexpr int kTodayStages = 10;         // stages in the day's list
constexpr int kTodayRecordBytes = 27;
constexpr int kPuzzleDice = 9;           // dice a stage may hold
constexpr int kPuzzleSide = 7;           // cells per side of the PUZZLE field
constexpr int kPuzzleMaxSteps = 20;      // the step gauge's cells
constexpr int kPuzzleWalkerSpeed = 130;  // world units per frame

// The 24 codes an orientation byte picks from: four rotations per top face.
extern const std::uint16_t kPuzzleCodes[24];
// TODAY record r (1 to 120), 27 bytes; record 1 for numbers outside.
const std::uint8_t* PuzzleTodayRecord(int record);

// A stage as the builders see it; coordinates count from 0 inside the 7 x 7 field.
struct PuzzleDie {
  std::int8_t x, y;
  std::uint16_t code;
  std::int8_t kind;  // 0 to 4
};
struct PuzzleStage {
  std::uint8_t floor[kPuzzleSide];  // bit x of byte y: floor (clear: hole)
  PuzzleDie dice[kPuzzleDice];
  int diceCount;
  int startX, startY;
  int steps;
  int hintFace, hintCount;  // face 0: no hint
};

struct PuzzleState {
  int stage = 1;       // 1 to stage count
  int set = 0;         // 0 the fixed set, 1 TODAY'S puzzle
  int stageCount = kPuzzleStages;
  int listTop = 1;
  int remembered[2] = {1, 1};
  int today[kTodayStages] = {};
  int fixedResults[kPuzzleStages] = {};
  int todayResults[kTodayRecords] = {};
  int shownResult = 0;
  int hintFace = 0, hintCount = 0;
  int stepTotal = 0;
  int repeatCount = 0;  // frames
  int lastDirection = 0;
  bool reloadPending = false;
  int reloadCountdown = 0;  // frames
};
extern PuzzleState puzzle;

// Stage s's group and case: stage 10 is case 0 of group 0, stage 100 case 0 of group 9.
struct StageCase {
  int group, caseNumber;
};
StageCase PuzzleStageCase(int stage);
const PuzzleStage& PuzzleFixedStage(int stage);  // 1 to 100; stage 1 outside
PuzzleStage PuzzleDecodeRecord(const std::uint8_t* record);
// The inverse for a TODAY stage: kinds other than 4 are written as 0, the hint is dropped.
void PuzzleEncodeRecord(const PuzzleStage& s, std::uint8_t* record);

// A better result replaces a worse: -k cleared with k steps left, 2 with none, 0 never cleared.
int PuzzleResultMerge(int old, int stepsLeft);
void PZreset(std::uint32_t dateValue);
void PuzzleSetHint(int face, int count);
// The field, dice, walker and hint of a stage; the mode's record count from its dice.
void PuzzleBuild(const PuzzleStage& s);
void PZbuildFixed(int stage);
void PZbuildToday(int record);
void PuzzleBuildSelected();  // the selected stage of the current set; its result shown
int PuzzleSelectedResult();
// A held direction of the stage select (1 UP, 2 RIGHT, 3 DOWN, 4 LEFT; 0 none): true when the
// cursor moved (the caller cues and reloads).
bool PuzzleCursorStep(int direction);
void PuzzleSwitchSet();
// The round's start: walker 0 at full life and PUZZLE's speed, idle.
void PuzzleRoundStart();
// The round's end test: 16 cleared (every die vanishing or gone), 32 out of steps, 0 still playing.
int PuzzleEndKind();
// The same test, a clear's result stored for the selected stage.
int PuzzleRoundCheck();
