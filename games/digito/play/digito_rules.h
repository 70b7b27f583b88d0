// The number puzzle's rules without a world: panels and their grids, the input rules, the
// evaluation and zero check, the boards with their refill timers and the zero-board generator,
// the clock, time bonus and score of a run, the rankings and the save block. What the player sees
// and hears goes through `DigitoView`, so the rules run the same in the module and in the tests.
#pragma once

#include <cstdint>

#include "games/framework/setup/settings.h"

// Panel kinds: 0..9 digits, then the operators, then the blank board cell.
enum : int {
  kPlus = 10, kMinus = 11, kTimes = 12, kDivide = 13, kOpen = 14, kClose = 15, kEquals = 16, kBlank = 17,
  kPanelKinds = 18,
};
// Grids.
enum : int { kGridBoard = 0, kGridOps = 1, kGridExpr = 2 };
constexpr int kBoardCells = 36, kBoardColumns = 9, kBoardRows = 4, kOpCells = 8, kExprSlots = 14;
constexpr int kPanelSlots = 60;
// Panel animation states.
enum : int {
  kAnimAppear = 0, kAnimFadeIn = 1, kAnimMoving = 2, kAnimIdle = 3, kAnimVanish = 4, kAnimFlyMiss = 5,
  kAnimFlyEnd = 6, kAnimDone = 7,
};
// Panel starts of `AddPanel`.
enum : int { kStartShown = 0, kStartFadeIn = 1, kStartAppear = 2 };
// Modes.
enum : int { kEndless = 0, kChallenge = 1 };

constexpr int kFullTime = 5400;     // frames: three minutes
constexpr int kOneMinute = 1800;    // frames
constexpr int kMoveFrames = 5;      // frames a moving panel takes to leave its place
constexpr int kMarkFrames = 15;     // frames an answer mark stands
constexpr int kScoreMax = 9999999;

// Sound effects of the module's table.
enum : int {
  kSeMenuMove = 0, kSeMenuConfirm = 1, kSeMenuCancel = 2, kSeOneMinute = 3, kSeNextBoard = 4, kSePause = 5,
  kSeCursor = 6, kSePanel = 7, kSeLaid = 8, kSeFly = 9, kSeRefused = 10, kSeWindow = 11, kSeCorrect = 12,
  kSeMiss = 16, kSeCount = 17,
};

class TDigitoGame;

struct DigitoPanel {
  std::int32_t used;      // 0 for a free slot of the table
  std::int32_t kind;      // 0..17
  std::int32_t grid;      // kGrid*
  std::int32_t position;  // index within its grid
  std::int32_t target;    // grid position it moves to; -1 when not moving
  std::int32_t home;      // the board cell a digit came from
  float value;            // working storage of the evaluation
  std::int32_t anim;      // kAnim*
  std::int32_t counter;   // frames in the animation state
  std::int32_t selected, lit, turned;
  float flyVelocity[4];   // world units a frame while it flies away (x, y, z, unused)

  int TryPlace(TDigitoGame& game, int slot);
  int CanPlaceDigit(const TDigitoGame& game, int slot) const;
  int CanPlaceOperator(TDigitoGame& game, int slot) const;
  int TakeBack(TDigitoGame& game);
};

// Up to 20 panel pointers of one evaluation.
struct DigitoStack {
  static constexpr int kDepth = 20;
  int count = 0;
  DigitoPanel* entry[kDepth] = {};
  int Push(DigitoPanel* panel);
  DigitoPanel* Pop();
};

// What the rules show and play; the module's scene and the tests' recorder implement it.
class DigitoView {
 public:
  virtual ~DigitoView() = default;
  virtual void Sound(int se) = 0;
  // Correct (type 0) or miss (1) mark at an expression slot.
  virtual void AnswerMark(int type, int slot) = 0;
  // The cursor jumped to another grid or cell.
  virtual void CursorMoved() {}
  // Music 0 menus, 1 play; stopped and freed.
  virtual void Music(int) {}
  virtual void StopMusic() {}
  // The records changed: the module saves them (a run entered, a challenge quit with a new problem).
  virtual void Save() {}
};

// One frame of the pad: held and newly pressed buttons; absent when the read failed.
struct DigitoPad {
  bool valid = false;
  std::uint32_t held = 0, pressed = 0;
};
enum : std::uint32_t {
  kPadStart = 0x0008, kPadUp = 0x0010, kPadRight = 0x0020, kPadDown = 0x0040, kPadLeft = 0x0080, kPadL = 0x0100,
  kPadR = 0x0200, kPadTriangle = 0x1000, kPadCircle = 0x2000, kPadCross = 0x4000,
};

// The pause (kind 0) or result (1) menu with its quit confirmation.
struct DigitoMenuWindow {
  std::int32_t kind = 0, phase = 0, counter = 0, result = -1, item = 0, confirm = 1;
  bool ranked = false;
  // One frame; 0 once the window has closed.
  int Step(const DigitoPad& pad, DigitoView* view);
  float Alpha() const;
};

// A timed message window: kind 0 start, 1 problem solved, 2 special.
struct DigitoMessage {
  std::int32_t kind = 0, phase = 0, counter = 0;
  int Step(const DigitoPad& pad);
  float Alpha() const;
};

// One run's rules state (the play states of the game object build on it).
class TDigitoGame {
 public:
  explicit TDigitoGame(DigitoView* view, DigitoSettings* settings = nullptr) : records(settings), view_(view) {}
  virtual ~TDigitoGame() = default;

  // ---- settings and run ----
  std::int32_t state = 1;
  std::int32_t mode = kEndless;
  std::int32_t number = 0;            // challenge problem or endless level number, 0..99
  std::int32_t boardLevel = 0, opLevel = 0;
  std::int32_t answers = 0;
  std::int32_t timeLeft = kFullTime;  // frames
  std::int32_t pendingTime = 0;       // frames still to add (positive) or take (negative)
  std::int32_t score = 0;
  std::int32_t counterStop = 0, levelMax = 0;
  std::int32_t runKind = 0;           // challenge: 0 continued, 1 ranked, 2 ranked past problem 100
  std::int32_t zeroFlag = 0;
  std::int32_t lives = 0;
  std::int32_t elapsedSeconds = 0, secondFrames = 0;  // seconds 0..5999; frames 0..29

  // ---- cursor and grids ----
  std::int32_t cursorGrid = kGridBoard, opRow = 0, opColumn = 0, boardRow = 0, boardColumn = 0;
  std::int32_t exprLength = 0;
  std::int32_t opened = 0, closed = 0;
  std::int32_t ops[kOpCells], board[kBoardCells], expr[kExprSlots], refill[kBoardCells];  // -1 empty / idle
  const std::int32_t* mask = nullptr;
  DigitoPanel panels[kPanelSlots] = {};

  // ---- play states ----
  std::int32_t savedState = 0;
  std::int32_t stateFrames = 0;      // frames in the state
  std::int32_t dealt = 0;            // cells laid; -1 a pause before dealing
  std::int32_t messageKind = 0;
  std::int32_t repeat = 0;           // frames a cursor key has been held
  std::int32_t markFrames = 0;       // frames left of the answer mark
  std::int32_t cursorShown = 0;
  std::int32_t missMarks = 0;        // life marks standing (challenge)
  std::int32_t rankResult = 0;       // what the rankings took of the finished run
  DigitoMenuWindow menu;
  DigitoMessage message;
  bool menuOpen = false, messageOpen = false;
  DigitoSettings* records = nullptr; // the settings record: rankings and the stored problem

  // Reads mode, start choice and stored problem from the records when asked (the first run).
  void Reset(int readSettings);
  // One frame of the run; 0 once it has ended.
  int Step(const DigitoPad& pad);
  void HandleInput(const DigitoPad& pad, int restricted);
  int IsRankedRun() const { return mode == kEndless || runKind != 0; }
  void EndlessAfterAnswer();
  void ChallengeAfterAnswer();
  void FreePanels();
  void RunOver();
  void StepAnswer(const DigitoPad& pad);
  void StepBoardChange();

  // ---- panels and grids ----
  int ParenState() const { return !opened ? 0 : closed ? 2 : 1; }
  void OpenParen() { opened = 1; }
  void CloseParen() { closed = 1; }
  void ResetParen() { opened = closed = 0; }
  std::int32_t* Grid(int grid);
  DigitoPanel* PanelAt(int grid, int position);
  void SetGridEntry(int panel, int grid, int position);
  // The index of the new panel, -1 when all 60 slots are taken.
  int AddPanel(int kind, int grid, int position, int start);
  void DeletePanel(int index);
  // One frame of a panel's animation; 0 once it has finished (state 7).
  int StepPanel(int index);
  void StepPanels();
  // Starts a panel flying away (kAnimFlyMiss or kAnimFlyEnd) in a direction of its own: a tilt
  // and then a turn drawn from the generator, with the fly sound.
  void StartFly(DigitoPanel& panel, int anim);
  int PanelCount() const;
  void CheckAnswer(int slot);
  void EmptyGrids();
  void MakeOperators();
  // The panel under the cursor, null when its cell is empty.
  DigitoPanel* CursorPanel();
  void CursorToOps();
  void CursorToBoard();

  // ---- boards ----
  void SetLevels(int level);
  void LayCell(int cell);
  int RandomDigit();
  void UpdateBoard(int refillAllowed);
  int ProblemSolved() const;
  int StartCell() const;

  // ---- the run ----
  void Clock(int play);
  void SetTimeChange(int miss);
  void MovePendingTime();
  void AddScore();
  int SlotsBeforeEquals() const;

  DigitoView* view() const { return view_; }

 private:
  DigitoView* view_;
};

// Evaluation over the expression row: the result panel, or null when it cannot be evaluated.
DigitoPanel* EvalExpression(TDigitoGame& game, int& position);
DigitoPanel* ReduceSum(DigitoStack& stack);
DigitoPanel* EvalQuotient(TDigitoGame& game, DigitoPanel* numerator, DigitoPanel* denominator, int& position);

// ---- boards and generator ----
// The 36 cells of a mode's level: 1 digit cell, -1 blank the cursor visits, 0 blank it skips.
const std::int32_t* digitoMask(int mode, int level);
int challengeLevel(int problem);
extern std::int32_t digitoCellValues[kBoardCells];  // -1 empty
extern std::int32_t digitoCellCursor;
extern std::int32_t digitoNumbers[6];
extern std::int32_t digitoOpCodes[5];               // 0 plus, 1 minus, 2 times, 3 divide
extern std::int32_t digitoZeroChecks;               // CheckZero calls since the counter was cleared
void SetupChallengeBoard(int level);
void MakeZeroGroup(int cells, int kinds, int n);
int TryDigit(int i, int kinds, int n);
int TryOperator(int i, int kinds, int n);
int CheckZero(int n);
float EvalTerm(int n, int& p);

// ---- rankings and save block ----
// Enters a finished run into the settings record's rankings; bit 0: the today ranking took it,
// bit 1: the best ranking or the stored problem changed (the caller saves).
constexpr int kEnteredToday = 1, kEnteredBest = 2;
int enterRanking(DigitoSettings* records, const TDigitoGame& game);
constexpr int kSaveBytes = 124;
void packSave(const DigitoSettings& records, std::uint8_t* out);
// Takes the block's values into the records, each checked: a problem outside 0..99 becomes 0, an
// entry whose values are out of range becomes empty.
void unpackSave(const std::uint8_t* in, DigitoSettings* records);
