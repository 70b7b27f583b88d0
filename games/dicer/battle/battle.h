// BATTLE's rules apart from the screen: the two rows of face-right squares, the flights of won
// faces and the marks of lost ones, the reach flags, the crush transfer, the judge of a round,
// the series wins, the walker speeds and the mode's dice spawner. Pure logic over the field
// records; cues, screen projection and the host log go through `battleHooks`.
#pragma once

constexpr int kBattlePlayers = 2;
constexpr int kSquares = 6;
constexpr int kSquareBlocked = 7;
constexpr int kGainEffects = 10;
constexpr int kRightsFlightFrames = 120;   // frames of a won face's flight
constexpr int kRemovalFrames = 60;         // frames of a lost face's mark
constexpr int kBattleRoundFrames = 5400;   // frames: three minutes
constexpr int kFirstCountdown = 150, kNextCountdown = 90;  // frames
constexpr int kHudVisibleCountdown = 90;   // frames left from which the HUD shows
constexpr int kMaxWins = 99;
constexpr int kBattleSpeedLevels = 6;
constexpr int kDefaultSquares = 4, kMinSquares = 3;
enum : int { kBattleNoResult = -1, kBattleWin1 = 0, kBattleWin2 = 1, kBattleDraw = 5 };

struct GainEffect {
  int framesLeft, totalFrames;  // frames
  float start[2], target[2];    // screen pixels
  int face;                     // 0: free
  int player;
  int square;                   // 1..6
  bool last;                    // fills the player's last empty square
};
struct RemovalMark {
  int framesLeft;  // frames
  int face;
};

// Square words: 0 empty, 7 blocked, +f owned, -f won and still flying.
struct BattleRights {
  int count[kBattlePlayers] = {kDefaultSquares, kDefaultSquares};
  int square[kBattlePlayers][kSquares + 1] = {};  // indices 1..6
  int reach[kBattlePlayers] = {};
  GainEffect gains[kGainEffects] = {};
  RemovalMark marks[kBattlePlayers][kSquares] = {};
};
extern BattleRights battleRights;

struct BattleHooks {
  void (*cue)(int cue, int player) = nullptr;
  void (*project)(int cellX, int cellY, float* screen) = nullptr;  // a cell's top to screen pixels
  void (*rightChanged)(int player, int face, int square, bool gained) = nullptr;
  void (*crushNote)(int mover) = nullptr;
};
extern BattleHooks battleHooks;

// ---- Face rights ------------------------------------------------------------------------------
int BattleSquareCount(int count);  // 3..6, anything else 4
void BTrightsReset();
float BattleSquareX(int player, int square);  // screen pixels of square 1..6
constexpr float kSquareY = 28.0f;              // screen pixels
int BTrightClaim(int n, int face);
int BTrightIndex(int n, int face);
void BTrightTake(int n, int i);
void BTrightClear(int n, int i);
void BTrightEffectStart(int cellX, int cellY, int face, int i, int n, int frames);
void BTlinkRights(int die, int n, int face, int frames);
// A die showing `face` crushed player n's walker in cell (x, y).
void BTcrushTransfer(int n, int face, int mover, int cellX, int cellY);
bool BTrightsFull(int n);
void BTreachUpdate(int n);
void BTrightEffectsReset();
// One frame of the flights and marks; a paused game holds them.
void BTrightEffectsStep(bool paused);
int BTownedSum(int n);

// ---- Judge ------------------------------------------------------------------------------------
int BTfillWinner();
int BTjudge();
bool BTisPerfect(int result);
// The end of a round: a full row (or both) or, at time up, the judge alone, which never gives PERFECT.
struct BattleRoundEnd {
  int result;
  bool perfect;
};
BattleRoundEnd BTroundEnd(bool timeUp);
// The winner's series count after a round, stopping at 99.
int BattleWinAdd(int wins);

// ---- Menu values ------------------------------------------------------------------------------
// A setting after RIGHT (+1) or LEFT (-1) on a side's panel: the left side raises with RIGHT, the
// right side with LEFT; the value stays within lo..hi. Values from elsewhere are clamped first.
int BattleSettingStep(int value, int lo, int hi, int side, int pad);
// The next colour of a side (0..4) that never equals the other side's.
int BattleColourNext(int own, int other);

// ---- Speeds and the spawner -------------------------------------------------------------------
int BTspeedValue(int level);  // world units per frame; the level clamped into 0..5
// One frame of the mode's spawner at round frame t; true when a die was placed.
bool BTdiceSpawn(int t);
