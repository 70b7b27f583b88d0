// The bowling play state shared by the play scene, the rack, the physics, the models and the
// head-up display: the play record, the five score sheets, the pin rack and grid, the bodies of
// the ball and the pins, and the ball's display state. The world around them (pad, sounds,
// cameras, motions, the scene machine, trace lines) answers through BowlingHost, so that the game
// runs without a world. One game at a time; everything runs on the main thread.
#pragma once

#include <cstdint>

constexpr int kBowlingMaxPlayers = 5;
constexpr int kBowlingFrames = 10;
constexpr int kBowlingPins = 10;
constexpr int kBowlingBodies = 11;  // 0 the ball, 1..10 pin index 0..9
constexpr int kBowlingTasks = 30;
constexpr int kGridSide = 7;
constexpr int kGridCells = kGridSide * kGridSide;

enum BowlingState : int {
  NEW_GAME = 0,
  CHALLENGE_START = 1,
  CHALLENGE_SELECT = 2,
  CHALLENGE_TASK_START = 3,
  CHALLENGE_ROLL_START = 4,
  CHALLENGE_JUDGE = 5,
  CHALLENGE_ALL_CLEAR = 6,
  CHALLENGE_OVER = 7,
  CHALLENGE_SUCCESS = 8,
  CHALLENGE_FAILURE = 9,
  FRAME_START = 10,
  ROLL_START = 11,
  READY = 12,
  AIM_DIRECTION = 13,
  AIM_CURVE = 14,
  AIM_POWER = 15,
  THROW = 18,
  ROLLING = 19,
  ROLL_SCORED = 20,
  ROLL_RESULT = 21,
  NEXT_PLAYER = 22,
  SCORE_SHEET = 23,
  LEAVE = 25,
};

// Marks of a roll on the score sheet; 0..9 are the pins knocked down.
enum FrameMark : int {
  kMarkNone = -1,
  kMarkStrike = 10,
  kMarkSpare = 11,
  kMarkGutter = 12,       // on a later roll of the frame
  kMarkFirstGutter = 13,  // on the first roll
  kMarkNoRoll = 14,       // the second roll of frames 1-9 after a strike
};

// Captions after a roll.
enum RollResult : int {
  kResultNone = 0, kResultGutter = 2, kResultSpare = 3, kResultStrike = 4, kResultDouble = 5,
  kResultTurkey = 6, kResultMore = 7,
};

// Effect cues (entries of the module's 13-entry table).
enum : int {
  kSeRelease = 0, kSeGutter = 1, kSePinFall = 2, kSeCursor = 4, kSeConfirm = 5, kSePause = 6, kSeReady = 7,
  kSeTaskCleared = 8, kSeTaskFailed = 9, kSeFinished = 10, kSeChallengeOver = 11, kSeRefused = 12,
};

// Pad bits the play scene reads.
constexpr std::uint32_t kBowlPadStart = 0x0008, kBowlPadUp = 0x0010, kBowlPadDown = 0x0040, kBowlPadL = 0x0100,
                        kBowlPadR = 0x0200, kBowlPadCircle = 0x2000;

constexpr int kThrowReleaseFrames = 38;  // frames of the throw motion before the ball leaves the hand
constexpr int kMotionStand = 0, kMotionThrow = 1;  // character motions
constexpr int kPinMotionStanding = 0, kPinMotionWobble = 6;  // pin motions; 1..4 are the falls

struct BowlingPlay {
  std::int32_t state = -1;
  std::int32_t counter = 0;        // frames of the current state's wait or blink
  std::int32_t challenge = 0;
  std::int32_t character = 0;
  std::int32_t players = 1;        // 1..5, clamped from the settings
  std::int32_t frame = 0;          // 0..9, 10 after the last player's tenth frame
  std::int32_t player = 0;
  std::int32_t roll = 0;           // 0..2
  std::int32_t knocked[3] = {};
  std::int32_t result = 0;         // RollResult
  std::int32_t streak[kBowlingMaxPlayers] = {};
  std::int32_t throwCounter = 0;   // frames since the throw was confirmed
  std::int32_t released = 0;
  std::int32_t gutter = 0;
  std::int32_t scoredGutter = 0;   // the gutter flag the last scored roll was marked with
  float aim = -33.0f;              // lane units, -88..22
  float arrowX = 0.0f;             // lane units, aim + 33
  float arrowTurn = 0.0f;          // radians
  std::int32_t direction = 0;      // -15..15
  std::int32_t curve = 0;          // -15..15
  std::int32_t power = 0;          // 0..31
  std::int32_t paused = 0;
  std::int32_t pauseCursor = 0;
  std::int32_t lives = 3;
  std::int32_t taskCleared[kBowlingTasks] = {};
  std::int32_t taskClearedBefore[kBowlingTasks] = {};
  std::int32_t scroll = 0;         // 0..21
  std::int32_t cursorRow = 0;      // 0..8
  std::int32_t modelsActive = 0;   // the play models are shown
};

// Per player and frame: the marks of rolls 1..3 and the running total; -1 until set.
struct BowlingScoreSheet {
  std::int32_t entry[kBowlingMaxPlayers][kBowlingFrames][4];
};

struct PinPosition {
  float v[4];  // x, y, z (lane units) and a carried fourth component
};

struct PinRack {
  PinPosition rest[kBowlingPins];
  PinPosition position[kBowlingPins];
  std::int32_t count = 10;
  std::int32_t down[kBowlingPins] = {};
};

struct PinGrid {
  std::int32_t cell[kGridCells];      // 1-based pin index standing on a spot, 0 none; cell = 7 row + column
  std::int32_t snapshot[kGridCells];  // the grid at the start of the roll
};

struct BowlingBody {
  float position[4];      // lane units
  float velocity[4];      // lane units per frame
  float acceleration[4];  // lane units per frame per frame
  float radius;           // lane units
  float mass;             // radius cubed (pins), twice that (the ball)
};

// The ball as drawn: its matrix (translation in elements 12..14), the translation remembered by
// the model step, the body's velocity copied each frame, and its roll and spin (degrees 0..360).
struct BallDisplay {
  float matrix[16];
  float position[4];   // lane units
  float velocity[4];   // lane units per frame
  float rollAngle;
  float spinAngle;
};

// What the game asks of the world around it.
class BowlingHost {
 public:
  virtual ~BowlingHost() = default;
  virtual std::uint32_t Held() = 0;
  virtual std::uint32_t Pressed() = 0;
  virtual void Se(int cue) = 0;
  virtual void SeStopAll() = 0;
  virtual void Bgm(int cue) = 0;   // -1 stops the music
  virtual void LaneCamera() = 0;
  virtual void ChaseCamera(const float ball[4]) = 0;
  // The throwing character plays a motion from `from` to `to` (seconds); looped plays all of it.
  virtual void CharacterMotion(int character, int motion, bool looped, float from, float to) = 0;
  virtual void ArrowMotion(float from, float to) = 0;
  virtual float ArrowTime() = 0;   // seconds
  virtual void PinMotion(int pin, int motion, float sectionEnd) = 0;
  // Pauses or resumes the motions of the throwing character and of the pins.
  virtual void PauseMotions(bool paused) = 0;
  // The hand node's matrix times the character's; false when the character has no hand node.
  virtual bool HandMatrix(int character, float matrix[16]) = 0;
  virtual void BallMatrix(const float matrix[16]) = 0;
  virtual void LeaveToTitle() = 0;
  virtual void Trace(const char* line) = 0;
};

extern BowlingPlay bowlingPlay;
extern BowlingScoreSheet bowlingSheet;
extern PinRack pinRack;
extern PinGrid pinGrid;
extern BowlingBody bowlingBodies[kBowlingBodies];
extern BallDisplay ballDisplay;

void bowlingSetHost(BowlingHost* host);
BowlingHost& bowlingHost();
// A trace line through the host, formatted as printf.
void bowlingTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
