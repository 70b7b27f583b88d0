// The shooting game's rules and play states: the weekly keys and wave tables, the enemy manager,
// the ships and shots, the game object with its eight states, the HUD objects and the best-score
// block. Everything runs on the main thread, one step per frame (30 a second); the world, the 2D
// layer and the sound are reached only through StgWorld.
#pragma once

#include <cstdint>

#include "games/shooting/play/stg_world.h"

// Pad bits.
constexpr std::uint32_t kStgStart = 0x0008, kStgUp = 0x0010, kStgRight = 0x0020, kStgDown = 0x0040,
                        kStgLeft = 0x0080, kStgL = 0x0100, kStgR = 0x0200, kStgTriangle = 0x1000,
                        kStgCircle = 0x2000, kStgCross = 0x4000, kStgSquare = 0x8000;

struct StgPad {
  std::uint32_t held, pressed;
};

// SE indices.
enum : int {
  kSeShipFire = 0, kSeEnemyFire = 1, kSeEnemyDown1 = 2, kSeEnemyHurt = 5, kSeShipHit = 6,
  kSeOpening = 7, kSeReEntry = 8, kSeWaveClear = 9, kSeTimeUp = 10, kSeResult = 11,
  kSeConfirm = 12, kSeCancel = 13, kSeCursor = 14, kSePause = 15,
};
constexpr int kStgSeCount = 16;

constexpr int kEnemies = 12;           // per wave
constexpr int kWaves = 15;             // per cycle
constexpr int kFormations = 15;
constexpr int kKeyRows = 30;
constexpr int kShells = 15;
constexpr int kShipShots = 4;
constexpr int kHitEffects = 14;
constexpr int kScoreCap = 99999999;
constexpr int kOneMinuteFrames = 1800, kThreeMinuteFrames = 5400;
constexpr int kWavePauseFrames = 60;    // frames of pause between waves (61 updates)
constexpr int kFadeFrames = 10;

// ---- Weekly keys and tables ---------------------------------------------------------------------
struct StgWeekKeys {
  std::int32_t key1, key2, key3;  // 0..29, 0..29, 0..1
};
extern StgWeekKeys weekKeys;
extern std::uint32_t stgSavedSeed;  // seconds of the day at start-up; the host's in net play
// The keys from this week's Sunday, Wednesday and Saturday day of the month.
StgWeekKeys stgKeysFromDays(int sunday, int wednesday, int saturday);
// At start-up: the saved seed from the clock and the keys of this week.
void makeWeekKeys();

int stgFormation(int key1, int wave);  // 1..15
int stgStrength(int key2, int wave);   // 1..3
int stgFormationGroups(int formation);
int stgPathLength(int formation);      // frames at speed 1
// Difficulty by elapsed play frames, and its speed and firing table.
int stgLevel(int elapsedFrames);
struct StgLevelRule {
  float speed;
  std::int32_t firstShot, secondShot;  // ages in frames; -1 never
  std::int32_t chance;                 // per cent
};
const StgLevelRule& stgLevelRule(int level);
// Frames a group waits before the next starts: ceil(5 / speed).
int stgGroupInterval(float speed);
// Whole degrees from +z toward +x for a shell from (dx, dz) away; 0 when dz is 0 and dx is 0.
int stgAimAngle(float dx, float dz);

// ---- Shots and ships ----------------------------------------------------------------------------
class StgShot {
 public:
  StgShot(StgWorld* world, int kind);
  ~StgShot();
  void Clear();
  int Launch(const float position[3], int angle);
  void Update();
  bool IsFree() const { return state == 0; }
  bool IsFlying() const { return state == 2; }

  std::int32_t state = 0;  // 0 free, 1 launched this frame, 2 flying, 3 ended
  std::int32_t kind;       // 0, 1 the ships' shots, 2 enemy shell
  std::int32_t heading = 0;
  float velocity[3] = {};
  float position[3] = {};

 private:
  void Place(const float at[3], int angle);
  void TestHits(float move[3]);
  StgWorld* world_;
  int model_;
};

class StgPlayer {
 public:
  StgPlayer(StgWorld* world, int index);
  ~StgPlayer();
  void Reset();
  void Start();
  int Update(const StgPad& pad);
  void Hit();
  bool IsTargetable(bool body) const { return state == 2 && !(body && invincible); }
  void Freeze();
  void SetPaused(bool paused);

  std::int32_t index;
  std::int32_t state = 0;  // 0 inactive, 1 entering, 2 playing, 3 knocked out
  std::int32_t invincible = 0;
  std::int32_t counter = 0;     // frames
  std::int32_t knockSpeed = 0;  // hundredths of a unit per frame
  std::int32_t knockDecay = 0;  // hundredths per frame per frame
  std::int32_t aim = 0;         // degrees
  std::int32_t pending = 0;
  std::int32_t direction = 0;
  std::int32_t repeat = 0;      // frames
  StgShot* shots[kShipShots] = {};
  float position[3] = {};

 private:
  void Place(const float at[3], int angle);
  void Move(std::uint32_t held);
  int AimAndFire(std::uint32_t held);
  void Blink();
  void KnockedOut();
  StgWorld* world_;
  int model_;
};

// ---- Enemies ------------------------------------------------------------------------------------
class StgEnemy {
 public:
  void Spawn(StgWorld* world, int kind, int hp, int group, int node);
  bool IsFlying() const { return state == 2; }
  void Hide(StgWorld* world);
  void ReleaseModel(StgWorld* world);

  std::int32_t state = 0;  // 0 free, 1 spawned, 2 flying, 3 dying
  std::int32_t kind = -1;
  std::int32_t hp = 0, strength = 0, group = 0, node = 0;
  std::int32_t age = 0;  // frames since spawn; fade frames while dying
  std::int32_t model = -1;
  float position[3] = {};
};

class StgEnemyManager {
 public:
  explicit StgEnemyManager(StgWorld* world);
  ~StgEnemyManager();
  void Reset();
  void NextWave();
  int Update();
  void HitEnemy(int index, int ship);
  void SetPaused(bool paused);
  void Shoot(const float position[3], int angle);

  std::int32_t state = 0;  // 0 idle, 1 spawning and flying, 2 pause between waves
  std::int32_t wave = -1;
  std::int32_t timer = 0;  // frames
  std::int32_t remaining = 0, perGroup = 0, groups = 0, launched = 0;
  std::int32_t lightIndex = 0;
  std::int32_t level = 0;
  float speed = 1.0f;
  std::int32_t groupFormation[kEnemies];
  std::int32_t groupLife[kEnemies];  // frames; 0 remove now, -1 removed
  std::uint8_t paused = 0;
  StgWeekKeys tableKeys{};
  StgShot* shells[kShells] = {};
  std::int32_t groupModels[kEnemies];
  StgEnemy enemy[kEnemies];

 private:
  void StartGroup();
  void StopGroupMotions();
  void UpdateEnemy(StgEnemy& e);
  void FireAtNearest(const StgEnemy& e);
  StgWorld* world_;
};
// Copies weekKeys into the manager's tables and logs them.
void SetTableKey(StgEnemyManager* manager);

// ---- HUD objects --------------------------------------------------------------------------------
// Seconds shown for the frames left: (frames + 29) / 30.
int stgTimeShown(int framesLeft);
// Hit ratio in tenths of a per cent: hits x 1000 / appeared, 0 when nobody appeared.
int stgHitRatio(int hits, int appeared);
// Grade 0 (best) .. 6 by score and limit (0 one minute, 1 three minutes).
int stgGrade(int score, int timeLimit);
void drawTimeLeft(StgWorld* world, int framesLeft);
void drawScoreBox(StgWorld* world, int ship, int score);

class StgTelop {
 public:
  explicit StgTelop(int kind) { SetKind(kind); }
  void SetKind(int kind);
  int Step(StgWorld* world);
  std::int32_t kind = 0, phase = 0, count = 0, hold = 0;  // hold in frames
  std::int32_t slide = 0;                                 // pixels
};

class StgPauseMenu {
 public:
  int Step(StgWorld* world, std::uint32_t pressed);
  std::int32_t phase = 0, count = 0, choice = -1, cursor = 0;
};

class StgResult {
 public:
  StgResult(int twoPlayers, int newRecord) : twoPlayers(twoPlayers), newRecord(newRecord) {}
  int Step(StgWorld* world, std::uint32_t pressed);
  void Draw(StgWorld* world) const;
  std::int32_t twoPlayers, newRecord;
  std::int32_t phase = 0, count = 0;
};

class StgHitEffect {
 public:
  StgHitEffect(StgWorld* world, const float position[3]);
  ~StgHitEffect();
  int Step();
  void SetPaused(bool paused);
  std::int32_t state = 2, count = 0;

 private:
  StgWorld* world_;
  int particle_;
};

class StgBonusPopup {
 public:
  explicit StgBonusPopup(const float at[3]);
  int Step(StgWorld* world);
  std::int32_t phase = 1, count = 0;
  float position[3];
};

// ---- Best scores --------------------------------------------------------------------------------
// Four little-endian words: score and date of the one-minute limit, then of the three-minute one.
constexpr int kStgRecordBytes = 16;
struct StgBestRecords {
  std::int32_t score[2];
  std::uint32_t date[2];  // year x 65536 + month x 256 + day
};
extern StgBestRecords stgBestRecords;
void stgPackRecords(const StgBestRecords& records, std::uint8_t out[kStgRecordBytes]);
// Takes a read block only when every entry is sound (score 0..99999999, a real date with a
// score); returns false and leaves `records` alone otherwise.
bool stgUnpackRecords(const std::uint8_t in[kStgRecordBytes], StgBestRecords* records);
// "２００７．０３．１５" in Shift-JIS.
char* formatDateCode(std::uint32_t date, char* out, int size);

// ---- The game object ----------------------------------------------------------------------------
enum : int {
  STG_RESET = 0, STG_PLAY = 1, STG_PAUSE = 2, STG_FADE_IN = 3, STG_FADE_OUT = 4, STG_OPENING = 5,
  STG_TIME_UP = 6, STG_END = 7,
};

class TStgGame {
 public:
  // timeLimit 0 one minute, 1 three minutes; today's packed date for a new record.
  TStgGame(StgWorld* world, int twoPlayers, int timeLimit, std::uint32_t today);
  virtual ~TStgGame();
  void Reset();
  int Step(const StgPad pads[2]);
  void DrawHud();
  void PauseObjects(bool enemiesOnly, bool paused);
  int ElapsedFrames() const;
  void AddHit(const float position[3], int ship, bool waveCleared);
  // A digest of the simulation's state (ships, shots, enemies, scores, time) to compare consoles.
  std::uint32_t Digest() const;

  std::int32_t state = STG_RESET;
  std::int32_t exitKind = 0;
  std::int32_t twoPlayers;
  std::int32_t timeLimit;
  std::int32_t framesLeft = 0;
  std::int32_t score[2] = {};
  std::int32_t hits[2] = {};
  std::int32_t enemiesAppeared = 0;
  std::int32_t fadeCount = 0;
  std::int32_t runFrames = 0;  // frames of opening and play, the framework's run counter
  std::uint32_t today;
  StgPauseMenu* pauseMenu = nullptr;
  StgTelop* telop = nullptr;
  bool timeDisplay = false;
  bool scoreBox[2] = {};
  StgResult* result = nullptr;
  StgBonusPopup* bonusPopup = nullptr;
  StgHitEffect* hitEffects[kHitEffects] = {};
  StgPlayer* players[2] = {};
  StgEnemyManager* enemies = nullptr;

 private:
  void DrawHudAndEffects();
  void UpdateEffects();
  int StepFadeIn();
  int StepOpening(const StgPad pads[2]);
  int StepPlay(const StgPad pads[2]);
  int StepPause(std::uint32_t pressed);
  int StepFadeOut();
  int StepTimeUp(std::uint32_t pressed);
  void UpdateShips(const StgPad pads[2]);
  StgWorld* world_;
};
extern TStgGame* stgGame;
