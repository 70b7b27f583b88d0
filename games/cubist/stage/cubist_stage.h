// The cube puzzle's playfield: the game and its stages, the stage kinds and sections, the
// question readers, the cube wave, the player, the score record, the row loss and the task lists
// that drive a stage. World units: 100 per cell; times in frames (30 a second).
#pragma once

#include <cstdint>

#include "games/cubist/stage/question_format.h"

using cubist::kAdvantageCube;
using cubist::kAttackClasses;
using cubist::kAttackClassTable;
using cubist::kForbiddenCube;
using cubist::kMaxCells;
using cubist::kNormalClasses;
using cubist::kNormalClassTable;
using cubist::kNormalCube;
using cubist::QuestionClass;

class Stage;

// ---- Stage kinds and sections ---------------------------------------------------------------

struct Section {
  std::int16_t classIndex;  // -1 ends the list, -2 an empty entry
  std::int16_t count;       // questions (low byte used)
  std::int32_t reserved;
  std::int16_t continues;   // 1: the next section belongs to the same rise
  // Filled at start-up.
  std::int16_t depth;
  std::int16_t rows;
  std::int16_t firstQuestion;
  std::int16_t classCount;
};

struct StageKind {
  std::int8_t width;
  std::int8_t length;  // rows
  std::int8_t pad[2];
  Section* sections;
};

constexpr int kNormalKinds = 34;
constexpr int kAttackKinds = 10;
extern StageKind normalStageKinds[kNormalKinds + 1];
extern StageKind attackStageKinds[kAttackKinds + 1];

// Derives the section fields of both kind tables from the class tables.
void StageTablesPrepare();

// ---- Task lists -------------------------------------------------------------------------------

// A set of fixed-size slots over a caller's buffer; a slot is in use when its first 32-bit word
// is non-zero.
class CArray {
 public:
  void Attach(void* buffer, int count, int stride);
  std::uint8_t* begin_ = nullptr;
  std::uint8_t* end_ = nullptr;
  int stride_ = 0;
};

class CListHeader : public CArray {
 public:
  void ClearAll();
  void* NextUsed(void* after);
  void ReleaseAll();
};

class StageTaskListHeader : public CListHeader {};

// One task: its enable word first, then the callback it runs with the stage.
struct StageTaskList {
  std::int32_t enable;
  void (*callback)(Stage*);
  void Run(Stage* stage) const { callback(stage); }
};

// ---- Question readers -------------------------------------------------------------------------

class Question {
 public:
  virtual ~Question() = default;
  virtual int ClassCount(int c) const;
  virtual int ClassWidth(int c) const;
  virtual int ClassDepth(int c) const;
  // Decodes a record of `available` bytes into the grid for the reader's width and depth.
  void Decode(const std::uint8_t* record, std::size_t available);

  std::int8_t width = 0;
  std::int8_t depth = 0;
  std::int16_t cellCount = 0;
  std::int8_t codeLength = 0;
  std::uint8_t standard = 0;
  std::uint8_t grid[kMaxCells] = {};
};

class Question100Attack : public Question {
 public:
  int ClassWidth(int c) const override;
  int ClassDepth(int c) const override;
};

// A question file with its offset table.
struct QuestionFile {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  int count = 0;
  std::uint32_t* offsets = nullptr;  // count + 1 entries
  const std::uint8_t* first = nullptr;
};
extern QuestionFile normalQuestions;
extern QuestionFile attackQuestions;

// Builds a file's offset table over data already in memory (offsets from the engine heap).
void QuestionOffsetsBuild(QuestionFile* file, const std::uint8_t* data, std::size_t size);
void QuestionFilesLoad();
void QuestionTake(Stage* stage, int mirror);
void QuestionReadAttack(Question* reader, int question);
// Loads the recorded answer "ANS%03d.DAT" of a number into the replay buffer.
void question_100attack_ans(int number);
// The trigger bits 0x100 / 0x200 and the bits 0x400 / 0x800 of an answer file's button words
// trade places (the same exchange both ways).
std::uint32_t SwapAnswerBits(std::uint32_t word);
// Converts answer records (16 bytes each) into up to `room` pad records, clearing the rest;
// returns how many were read.
struct vlibPadPublished;
int CubistAnswerRecords(const std::uint8_t* data, std::size_t size, vlibPadPublished* out, int room);

// ---- Cube wave ----------------------------------------------------------------------------------

struct Cube {
  float x, y, z, w;
  float roll[4];
  float scale[3];
  std::int32_t unused0;
  std::int32_t index;
  std::int32_t unused1;
  std::int32_t present;  // 0 gone, 2 present
  std::int32_t counter;  // frames in the current state
  std::int32_t kind;     // 0 normal, 1 advantage, 2 forbidden
  std::int32_t phase;    // quarter turns made, 0..3
  std::int32_t state;    // 0 rolling, 1 resting, 2 falling off, 3 captured
  std::int32_t pattern;
  std::int32_t dropFlag;
};

struct CubeWave {
  Stage* stage;
  Cube cubes[100];
  std::int16_t rowsRolled, firstRowCell, width, depth, cubeCount;
  float angle, turnAngle, rollY, rollZ;  // radians; world units
  std::uint8_t cleanWave, liveCount, normalRemaining, forbiddenRemaining, turns, standard, captured;
  std::int32_t speed;
  std::int16_t counter;  // frames
  std::uint8_t phase;    // 0 rolling, 1 pausing
  std::uint8_t accelerate;
  std::int32_t pauseFrames;  // frames
  float rollSpeed;           // radians a frame
  std::int32_t onlyForbidden;
  std::uint8_t capturing;
};

struct CubeSpeedEntry {
  std::int32_t pauseFrames;
  float rollSpeed;
};
void CubeWaveReset(CubeWave* wave, Stage* stage);
void CubeWaveSetSpeed(CubeWave* wave, int speed);
const CubeSpeedEntry& CubeWaveSpeedEntry(const CubeWave* wave);
void CubeWaveApplySpeed(CubeWave* wave);
void CubeWaveStart(CubeWave* wave);
void CubeWaveStep(CubeWave* wave);
void CubeWaveDraw(CubeWave* wave);

void StageClearOldMarks(Stage* stage);
void StageClearFlaggedMarks(Stage* stage, int flags);
void StageClearSpentMarks(Stage* stage);
void StageSpendMarks(Stage* stage);

// ---- Player -------------------------------------------------------------------------------------

class Player {
 public:
  virtual ~Player() = default;
  Stage* stage = nullptr;
  float x = 0, y = 0, z = 0;
  float facing = 0;  // radians
  std::int16_t column = 0, row = 0, cell = 0;
  float moveSpeed = 0;  // world units a frame
  std::uint8_t state = 4;
  std::int16_t markedCell = -1;
  std::int32_t stateFrames = 0;
  float fallY = 0;
  std::int32_t freeFall = 0;
  float heightOffset = 0;
};
extern float walkFactor;

void PlayerInit(Player* player);
void SetStart(Player* player);
void PlayerStep(Player* player);
void Draw(Player* player);
void PlayerSetIdle(Player* player);
void PlayerSetState(Player* player, int state);
void PlayerStartFall(Player* player);
void PlayerRunOver(Player* player);

// ---- Score record -------------------------------------------------------------------------------

struct ScoreRecord {
  float score;
  float bonus2000Count;
  float bonus10000Count;
  float bonus15000Count;
  float questionCount;
  float unused;
  float intelligence;
};
void CubistScoreReset(ScoreRecord* record);
void CubistScoreCounters(ScoreRecord* record, const Stage* stage);
void CubistScoreCompute(ScoreRecord* record, const Stage* stage);
float Get(const ScoreRecord* record);
// The curve and its option factors for a score (the value the stage truncates).
float CubistIntelligence(std::uint32_t score, int guideMark, int speed);

// ---- Row loss -----------------------------------------------------------------------------------

class Falldown1p {
 public:
  virtual ~Falldown1p() = default;
  void Drop();
  void Step();
  Stage* stage = nullptr;
  float spinX = 0, spinY = 0, speed = 0, fallen = 0;
  std::int32_t unused = 0;
  std::int32_t pieceCount = 0;
  struct Piece {
    float x, y, z, w;
  } pieces[45] = {};
  struct Turn {
    float tilt, zero, turn, w;
  } turns[45] = {};
};

// ---- Game and stage -----------------------------------------------------------------------------

class Game {
 public:
  virtual ~Game();
  std::int16_t unused = 0;
  Stage* stages[4] = {};
};
void GameCreateStages(Game* game);

class Stage {
 public:
  Stage(Game* game, int playerIndex);
  virtual ~Stage();
  void Init(Game* game);
  void Start(int stageNumber);
  void NextStage();
  void NextBlock();
  int GetFinalQNumber();
  void RunUpdateTasks();
  void RunDrawTasks();

  std::int32_t playerIndex = 0;
  std::int32_t questionDone = 0;
  std::int32_t settleFrames = 0;  // frames
  std::int32_t questionsStarted = 0;
  std::int32_t clearFrames = 0;   // frames
  std::int32_t inputLocked = 0;
  std::int32_t endPending = 0;
  std::int32_t waveRows = 0;
  std::int32_t riseProgress = 0;
  std::int32_t riseWords[99] = {};
  float riseBase = 0;
  std::int32_t riseStep = 0, riseCounter = 0, rowsRisen = 0, rowsToRise = 0, unusedRise = 0;
  std::int32_t savedRows = 0;
  float savedFront = 0;
  std::int32_t forbiddenPenalty = 0;
  std::int32_t nextBlockStep = 0;
  std::int32_t notFirstStage = 0;
  std::int16_t gameOverArmed = 0, gameOverPending = 0, firstStageMark = 0;
  std::int32_t count2000 = 0, count10000 = 0, count15000 = 0;
  std::uint8_t questionsTaken = 0;
  Game* game = nullptr;
  StageTaskListHeader* updateHeader = nullptr;
  StageTaskList updateTasks[8] = {};
  StageTaskListHeader* drawHeader = nullptr;
  StageTaskList drawTasks[4] = {};
  float xMin = 0, unusedA = 0, zFront = 0, unusedB = 0, xMax = 0, stageDepth = 0, zBack = 0;
  std::int16_t width = 0, depthFactor = 0, rows = 0;
  std::uint8_t risenRows = 0, sectionLeft = 0;
  std::int16_t firstCell = 0;
  std::uint8_t cells[1000][4] = {};  // mark kind, origin, timer, flags
  StageKind* stageKinds = nullptr;
  ScoreRecord* scoreRecord = nullptr;
  std::uint8_t stageState = 0, stageKind = 0, sectionIndex = 255, sectionsTaken = 0,
               sectionsAdvanced = 0;
  std::int32_t listEndReached = 0;
  std::uint16_t waitFrames = 0;
  Section* section = nullptr;
  CubeWave* wave = nullptr;
  std::uint8_t falling = 0;
  Falldown1p* falldown = nullptr;
  float fallOffset = 0;
  Question question;
  Question100Attack attackReader;
  std::int16_t questionNumber = 0;
  std::uint8_t reversed = 0, attackQuestion = 0;
  Player* player = nullptr;
  std::uint32_t score = 0;
  std::uint32_t intelligence = 0;
  std::uint16_t unusedWord = 0;
  std::uint8_t escapedCubes = 0;
  std::int16_t advanceZ = 0, advanceFrames = 0;
  std::uint8_t widthCopy = 0;
};

// Update task slots and draw task slots of a stage.
enum UpdateTask {
  kTaskSectionRise = 0, kTaskQuestionFlow, kTaskWaveFinished, kTaskRowAdvance, kTaskRowLoss,
  kTaskGameOverMove, kTaskWaveStep, kTaskPlayerStep
};
enum DrawTask { kDrawMarks = 0, kDrawWave, kDrawPlayer, kDrawRowLoss };

// Stage progression (sections, clears, the end of a game).
void stage_MoveStageStart(Stage* stage);
void StageWaveFinishedCheck(Stage* stage);
void StageRowAdvance(Stage* stage);
void StageGameOverMove(Stage* stage);
void StageDrawMarks(Stage* stage);
void StageSectionStep(Stage* stage);
void StageSectionInPlay(Stage* stage);
void StageTasksIdle(Stage* stage);
void StageClearBonus(Stage* stage);
void StageStartPullBack(Stage* stage);
void StageClearCells(Stage* stage);
bool StageReadyForQuestion(const Stage* stage);
bool StageAtListEnd();
void StageEndGame(Stage* stage);
// Enters a result into a records list; returns its 1-based place, 199 when not entered.
int StageRecordStage(std::uint32_t score, int speed, int intelligence, int perfect);
int StageRecordSurvival(std::uint32_t score, int stage, int playTime, int perfect);

