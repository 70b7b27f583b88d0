// The dice puzzle's field rules: die codes and their turns, the dice records and the 12 x 12 cell
// grid with the dice state machine, the walkers, links with chains and the Happy One, the field
// reset, the TRIAL spawner and the game's one random stream. Pure logic: every call out to cues,
// effects and the modes goes through `fieldHooks`, and the mode tells the rules what they need
// through `fieldContext`.
#pragma once

#include <cstdint>

// ---- Units and sizes -------------------------------------------------------------------------
constexpr int kFieldCells = 12;          // cells per side of the grid, border included
constexpr float kCellUnits = 1000.0f;    // world units per cell
constexpr int kDiceRecords = 100;        // records the modes may use
constexpr int kNoDie = 100;              // the sentinel record; a cell's "no die"
constexpr int kDiceTable = 108;          // records 0 to 107 (sentinel, carried dice, previews)
constexpr int kWalkers = 5;
constexpr int kNoWalker = 5;
constexpr int kMaxCounter = 9999;        // vanish counters
constexpr int kMaxChain = 999;

// Die states (one value at a time) and the masks the rules test.
enum : std::uint32_t {
  kDieEmpty = 0,
  kDieStanding = 1,
  kDieRolling = 2,
  kDieSliding = 4,
  kDieSinkLate = 128,
  kDieSinkEarly = 256,
  kDieHappy = 1024,
  kDieRiseEarly = 2048,
  kDieRiseLate = 4096,
  kMaskLinkable = 0x1181,
  kMaskVanishing = 0x580,
  kMaskHappyable = 0x1001,
  kMaskOccupies = 0x1801,
  kMaskEnterable = 0x880,
  kMaskMoving = 0x6,
};

// Cell types (flag bits 0-3) and the arrival direction (bits 8-11).
enum : std::uint16_t {
  kCellFree = 0,
  kCellLeaving = 1,
  kCellArriving = 2,
  kCellWall = 3,
  kCellTypeMask = 0xF,
  kCellArrivalMask = 0xF00,
};

// Walker states.
enum : std::int32_t { kWalkerOut = 0, kWalkerNormal = 1, kWalkerCrushed = 128, kWalkerDown = 512 };

// The mode kinds the rules tell apart (the mode table's numbering).
enum : int { kFieldTrial = 1, kFieldBattle = 2, kFieldWars = 3, kFieldPuzzle = 4, kFieldManual = 5 };

// Words of the dice timing table, all in frames.
enum : int { kTimeVanish = 0, kTimeExtend = 1, kTimeHappy = 2, kTimeRise = 3, kTimeRiseDelay = 4 };

struct DiceRecord {
  float position[4];        // world units: x, height (grows downward, floor 0), z; then 1.0
  float rotation[4];        // radians about the model's x, y, z axes; then 0
  float display;            // brightness, written by the scene step
  std::int32_t colour;      // colour index, written by the scene step
  std::uint32_t state;      // one of the die states
  std::int32_t moveDir;     // 1 to 4 while moving
  std::int32_t cellX, cellY;  // cells, counted from 1
  std::uint16_t code;
  std::int32_t kind;        // 0 to 4
  std::int16_t mover;       // walker of the current move; kNoWalker for none
  std::int16_t linkOwner;   // player whose link made it vanish; kNoWalker for none
  std::int32_t chain;       // 0 to kMaxChain
  std::int32_t timer;       // frames, meaning per state
  float moveStartAngle;     // radians
  std::int32_t moveAxis;    // 0 to 2
  std::int32_t moveSense;   // +1 or -1
  float moveStartHeight;    // world units
  std::uint8_t reverse;     // 1 while a roll runs backward
};

struct FieldCell {
  std::int16_t die;      // record index; kNoDie for none
  std::uint16_t flags;   // type bits 0-3, arrival direction bits 8-11
};

struct WalkerRecord {
  float position[4];      // world units: x, height (0 floor, -1000 on a die), z; then 1.0
  float facing;           // radians
  float targetFacing;     // radians
  std::int32_t cellX, cellY;  // cells, counted from 1
  std::int32_t level;     // 0 floor, 1 on a die
  std::int32_t prevX, prevY;  // cells
  std::int32_t startLevel;
  std::int32_t life;      // 0 to 99
  std::int32_t speed;     // world units per frame
  std::int16_t dieUnder;  // record index; kNoDie for none
  std::int32_t pushCount;     // frames
  std::int32_t pushDir;
  std::int32_t dropCount;     // frames (counts two per blocked frame)
  std::int32_t pushSnapshot;  // frames
  std::int32_t knockTimer;    // frames
  std::int32_t computer;
  std::int32_t score;
  std::int32_t score2;
  std::int32_t vanished;
  std::int32_t vanishedFace[6];
  std::int32_t stepsLeft;
  std::int32_t chain;
  std::int32_t chainExtra;
  std::int32_t bestChain;
  std::int32_t fallCount;     // frames
  std::int32_t state;
  std::int32_t crushTimer;    // frames
  std::int32_t animation;
  std::int32_t shownAnimation;
  std::int32_t scriptAnimation;
  std::int32_t scriptFrames;  // frames
  std::int32_t idleCount;     // frames
  std::int32_t linkCount;
};

// The dice timings of a round (frames: V, E, H, U, Q, then three the modes read): the normal set,
// and the slow one of the manual and of TRIAL's demonstrations, which play at half speed.
extern const int kDiceTimingNormal[8];
extern const int kDiceTimingSlow[8];

// What the rules read of the current mode and round; the mode fills it.
struct FieldContext {
  int modeKind = 0;
  int manualPage = 0;        // MANUAL page kind 0 to 8
  int width = 0, height = 0;  // playable cells
  int walkers = 0;           // walkers in play
  int diceRecords = 0;       // records in use
  int startDice = 0;         // dice placed at the round start
  int walkerSpeed = 0;       // default speed, world units per frame
  int timing[5] = {240, 35, 60, 45, 25};  // frames: V, E, H, U, Q
  int frame = 0;             // frames since the round started
  bool demonstration = false;  // the TRIAL demonstration plays
  bool roundEnding = false;    // the end of the round runs
  int roundPhase = 1;
  std::uint32_t padHeld[kWalkers] = {};  // held buttons per player
  int activePlayers = 0;     // written by the walker update
  // TRIAL settings the spawner reads.
  int limited = 0;
  int firstLevel = 1, lastLevel = 100;
  int level = 1;
  int spawnInterval = 200;   // frames
  int spawnB = 20, spawnC = 20;  // dice: the low and high counts of LIMITED
  int spawnModeA = 0, spawnModeB = 0;
  int spawnSeconds = 0;      // seconds
  int levelCap = 0;
  int musicState = 0;        // TRIAL music: 1 asks for the hurry music, 5 for the normal one
};

// Every call out of the rules; a slot left empty does nothing (or answers 0).
struct FieldHooks {
  void (*print)(const char* text) = nullptr;
  void (*sePlay)(int cue) = nullptr;
  void (*sePlayAt)(int cue, int player) = nullptr;
  void (*pillarStart)(const float* position) = nullptr;
  void (*smokeStart)(int die) = nullptr;
  void (*sparkStart)(const float* position, int delayFrames) = nullptr;
  void (*happyEffectStart)(int die) = nullptr;
  void (*chainPopup)(int player, int kind) = nullptr;
  void (*scorePopup)(int die, int a, int b, int player) = nullptr;
  void (*chainAdded)(int player, int die) = nullptr;
  void (*linkRights)(int die, int player, int face, int frames) = nullptr;  // BTlinkRights
  void (*attackSend)(int die, int amount, int player, int target) = nullptr;  // WRattackSend
  void (*attackFromDie)(int die, int walker) = nullptr;                     // WRattackFromDie
  void (*groupKeep)(int die, int size) = nullptr;  // WRgroupKeep: a group joining vanishing dice
  void (*heal)(int player) = nullptr;                                      // WRheal
  int (*pendingLife)(int player) = nullptr;                                // WARS life change
  void (*crushWars)(int walker, int mover) = nullptr;     // ComCrushNoteWars, WRcrushDamage
  void (*crushBattle)(int walker, int face, int mover) = nullptr;  // face rights, ComCrushNoteBattle
  void (*comStep)(int walker) = nullptr;
  void (*comFrameBegin)() = nullptr;
  void (*comFrameEnd)() = nullptr;
  void (*lifeStep)() = nullptr;                    // WARS per-frame life step
  void (*placeStartDice)() = nullptr;              // WRplaceStartDice
  void (*placeWalker)(int walker) = nullptr;       // WRplaceWalker
  int (*playerSpeed)(int player) = nullptr;        // TRplayerSpeed / BTplayerSpeed
  int (*demoSpawn)() = nullptr;                    // the demonstration's spawn schedule
  // A stand-in for the random stream: a search that plays ahead leaves the round's own untouched.
  int (*random)(int n) = nullptr;
};

extern FieldContext fieldContext;
struct TrialGameSettings;
// A TRIAL round's level, spawn and cap rules, from its settings record, into the context.
void FieldContextSettings(FieldContext& c, const TrialGameSettings& s);
extern FieldHooks fieldHooks;
extern DiceRecord diceRecords[kDiceTable];
extern FieldCell fieldCells[kFieldCells][kFieldCells];
extern WalkerRecord walkers[kWalkers];
extern std::uint8_t stealMarks[kWalkers];

// ---- Codes (dice.cpp) -------------------------------------------------------------------------
constexpr int kDieTop(std::uint16_t code) { return (code >> 8) & 0xF; }
extern const std::uint16_t kOrientationTable[4][6];
std::uint16_t nextState(std::uint16_t code, int direction);
std::uint16_t DiceRandomOrientation(int v);
// The model rotation entry of a code: angles in quarter turns, the angle rolls 2 and 4 turn, sense.
struct RotationEntry {
  std::int8_t angles[3];
  std::int8_t axis;
  std::int8_t sense;
};
const RotationEntry& DiceRotationEntry(std::uint16_t code);

// ---- Cells and dice (dice.cpp) -------------------------------------------------------------
FieldCell& CellAt(int x, int y);        // a wall cell outside the grid
DiceRecord& DieRecord(int n);           // the sentinel for anything outside 0-107
int CellType(int x, int y);
void FieldCellSetType(int x, int y, int type);
void FieldCellClearType(int x, int y);
void FieldCellClearTypeAt(int x, int y);
void FieldCellSetNoDie(int x, int y);
void FieldCellClear(int x, int y);
void FieldCellSetArrival(int x, int y, int direction);
void FieldCellClearArrival(int x, int y);
int DiceUsed();                          // the mode's record count, 0 to 100
void DicePlace(int n, int x, int y, std::uint16_t code, int kind);
void DiceSetup(int n, int x, int y, std::uint16_t code, int kind);
void DiceClear(int n);
void DiceInitAll();
bool DiceTryPlace(int n, int x, int y, std::uint16_t code, int kind);
int DiceAlloc(int x, int y, std::uint16_t code, int kind);
void DicePut(int x, int y, std::uint16_t code, int kind);
int DiceCountState(std::uint32_t mask);
std::uint64_t FieldDigest();  // cells, dice and walkers hashed
void DiceUpdateAll();
void DiceMoveStart(int n, int walker, int direction, std::uint32_t state);
void DiceRollStart(int n, int walker, int direction);
void DiceSlideStart(int n, int walker, int direction);
void DiceRollReverse(int n);
void DiceArrive(int n, int x, int y, std::uint16_t code);
bool DiceCanSlideOn(int n, int mover, int direction);
bool DiceJoinVanish(int n, int player);
void DiceChainAdd(int player, int n);
float MoveFrames(int walker);            // D: frames of a one-cell move by that walker
int FieldTime(int word);                 // a word of the dice timing table, frames
bool FieldModeIs(int kind, int manualPage);  // the mode, or the MANUAL page that follows it
void FieldCue(int cue);
extern const int kStepX[5];
extern const int kStepY[5];

// ---- Walkers (walkers.cpp) ------------------------------------------------------------------
void WalkerInitAll();
void WalkerPlace(int n, int x, int y, int direction);
void WalkerPlaceCell(int n, int x, int y);
void PuzzleSetStart(int x, int y, int steps);
void WalkerSetFacing(int n, int code, bool immediate);
void WalkerSetScriptCell(int n, int animation, int frames);
void WalkerSteerTo(int n, float x, float z);
bool WalkerAt(int x, int y);
bool WalkerNear(int x, int y, int d);
bool WalkerIsEnclosed(int n);
int WalkerOnDie(int die);
void WalkerUpdateAll();
void WalkerKnockDown(int n);
void WalkerBlock(int n);
void WalkerCrushCheck(int die);
void WalkerRideRoll(int die);
void WalkerRideSlide(int die);
void WalkerDropOff(int die);
void WalkerLiftOnRise(int die);
void WalkerKeepInCell(int n, int x, int y);

// ---- Links (links.cpp) ----------------------------------------------------------------------
int LinkResolve(int player, int die);
int LinkGroupCollect(int die, int face);
extern int linkGroup[kDiceRecords];
bool HappyOneCheck(int die);
int HappyOneVanish(int player);
bool LinkStealCheck(int player, int die, int face);
void LinkScore(int die, int player, int a, int b, bool popup);
int DiceLinkFace(int die);

// ---- Field reset, random stream and spawner (spawner.cpp) -------------------------------------
void FieldReset();
void FieldSetCell(int x, int y, int type);
void RandomSeed(std::uint32_t seed);
int RandomInt(int n);
std::uint16_t SpawnTableGet(int row, int column);
struct LevelRow {
  std::uint16_t interval, minimum, step;  // frames
  std::uint16_t low, high;                // dice on the field
  std::uint16_t quota;                    // dice to make vanish
};
constexpr int kLevelRows = 101;
extern LevelRow levelTable[kLevelRows];
struct SpawnerState {
  std::uint16_t interval;  // frames; 0xFFFF: off
  std::int64_t sinceLast;  // frames
  std::int64_t quota;      // dice
  int row;
};
extern SpawnerState spawner;
void SpawnLevelStart();
void SpawnLevelUp(int caption);
bool TRcanLevelUp();
bool DiceSpawn();
void SpawnQuotaUse();
// A demonstration's spawn: a die of the spawn table's code (row, column) rises at cell
// (x + 1, y + 1) in the first empty record; false when it cannot.
bool DemoSpawnPlace(int x, int y, int row, int column);
