// The block game: two paddles at the ends of a wide field, two balls, blocks and item capsules.
// `TKdGame` owns everything and steps it once a frame; the objects reach it through `kdGame`.
// Game coordinates are integers (world scale 0.001): X along the field (paddles at -20000 and
// +20000), Z across it (walls at -6500 and +6500), Y height (negative up).
#pragma once

#include <cstdint>

#include "games/block/block_host.h"

class TKdGame;
class TBall;
class TBar;
struct FwRankTable;

extern TKdGame* kdGame;

enum KdState : int {
  KD_PLAY = 0, KD_FADE_IN = 1, KD_FADE_OUT = 2, KD_BUILD = 3, KD_CAMERA = 4, KD_OPENING = 5, KD_COUNT = 6,
  KD_PAUSE = 7, KD_CLEAR = 9, KD_FREE_CLEAR = 10, KD_ALL_CLEAR = 11, KD_GAME_OVER = 12, KD_WIN_1P = 13,
  KD_WIN_2P = 14, KD_RETRY = 15, KD_NEXT = 16, KD_END = 17,
};

constexpr int kKdBlocks = 170, kKdItems = 20, kKdStages = 30, kKdVersusStages = 10, kKdLayouts = 40;
constexpr int kKdMaxLives = 7;
constexpr int kKdMaxScore = 99999999;
constexpr int kKdMaxSeconds = 5999;
constexpr int kKdLaunchSpeed = 400;        // game units per frame
constexpr int kKdMaxBallSpeed = 2400;      // game units per frame: paddle hits stop speeding up here
constexpr int kKdWallZ = 6500, kKdPaddleX = 20000, kKdBallRadius = 500;

// Settings of a game (the setup pages' `gameSettings.block`).
struct KdSettings {
  std::int32_t mode = 0;       // 0 stages in order, 1 free stage, 2 versus
  std::int32_t freeStage = 0;  // 0..29
  std::int32_t vsStage = 0;    // 0..9, -1 random
  std::int32_t lives = 0;      // 0..2 for 3, 5, 7 (versus)
  std::int32_t items = 0;      // 0 on, 1 off, 2 double
  std::int32_t ballSpeed = 0;  // 0..3
  std::int32_t smash = 0;      // 0 on, 1 off, 2 double speed
};

// ---- Stage layouts -------------------------------------------------------------------------------

struct StageEntry {
  std::int32_t kind, column, row, level;
};
struct StageLayout {
  std::int32_t count;
  const StageEntry* entries;
};
// Layouts 0..29 are the stages, 30..39 the versus stages.
const StageLayout& kdLayout(int index);

// ---- Ball ----------------------------------------------------------------------------------------

class TBall {
 public:
  explicit TBall(int index);
  ~TBall();
  void Update();
  void Launch(int paddleVelocity);
  void SetState(int state);
  void SetPosition(int x, int z);
  void Move();
  int HitWalls(int& dx, int& dz);
  int HitPaddle(int paddle, int& dx, int& dz);
  int HitBall(int ball, int pushOther, int& dx, int& dz);
  int HitBlocks(int& dx, int& dz);
  void Lost(int side);
  int Catch(int paddle, int place);
  void FollowPaddle(int paddle);
  void PauseMotion(bool paused);

  int index;
  int model = 0, smashModel = 0;
  int trail[5] = {};
  int trailX[5] = {}, trailZ[5] = {};
  int spin = 0;
  int owner = 0;
  int state = 0;  // 0 waiting, 1 held left, 2 held right, 3 moving, 4 smashed
  int touch[2] = {};
  int lastBall = -1;
  int x = 0, z = 0;
  int vx = 0, vz = 0;
  int nextVx = 0, nextVz = 0;

 private:
  int HitSwing(int paddle, int& dx, int& dz);
  void SmashReflect(int paddle);
  void BallReflect(TBall& other, int cx, int cz, int pushOther);
  void SpeedUp();
  void ShowModel();
  void RemoveModels();
};

// ---- Paddle --------------------------------------------------------------------------------------

class TBar {
 public:
  TBar(int player, int model, int startEffect);
  virtual ~TBar();
  void Update();
  void SetEffect(int effect);
  int HoldBall(TBall* ball, int endSwing, int openCount);
  void ReleaseBall(int velocity);
  void SetPosition(int x, int z, int angle);
  void SetWidth(int width);
  void StartSwing(int swing);
  void EndSwing();
  int IsSwinging() const { return swing == 2 || swing == 3; }
  int SwingDirection() const;
  void PauseMotion(bool paused);

  int model = 0, smashModel = 0;
  int player;
  int limit = 0, width = 4000, thickness = 1000, speed = 600;
  int effect = 0;
  int angle = 0;
  int swing = 0, swingCount = 0, flashCount = 0;  // swingCount, flashCount: frames
  int newEffect = 0, requestedEffect = 0, previousEffect = 0;
  TBall* heldBall = nullptr;
  int x = 0, z = 0;
  int velocity = 0;  // game units this frame

 private:
  void ApplyEffect();
  void Flash();
  void Control();
  int StepLimit(int direction) const;
  void PushBalls();
  void SwingClear();
  void Light(float ambient);
};

// ---- Blocks, items, counts -----------------------------------------------------------------------

class TBlock {
 public:
  TBlock(int kind, int column, int row, int level, int appear);
  ~TBlock();
  int Update();
  int Hit(int hitter, int smashed);
  void Break();
  int CheckSupport();
  void PauseMotion(bool paused);

  int model = 0;
  int column = 0, row = 0, level = 0;
  int state = 0;  // 0 waiting to return, 1 on the floor, 2 stacked, 3 falling, 4 hit, 5 vanishing
  int kind = 0;
  int hitsLeft = 1;
  int hitter = -1;
  int timer = 0;        // frames
  int appearCount = 0;  // frames
  float alpha = 1;
  int x = 0, z = 0, y = 0;

 private:
  void Setup(int kind, int column, int row, int level, int appear);
  void Place();
  void SetModel(int id);
};

class TItem {
 public:
  TItem(int column, int row, int player, int second);
  ~TItem();
  int Update();
  int CheckCatch(int paddle);
  void PauseMotion(bool paused);

  int x = 0, z = 0;
  int kind = 0;
  int state = 0;      // 0 waiting, 1 flying
  int direction = 1;  // 1 towards -X, 3 towards +X
  int waitCount = 0;  // frames
  int model = 0;
};

class TCount {
 public:
  explicit TCount(int player);
  ~TCount();
  int Update();
  void PauseMotion(bool paused);

  int x = 0, z = 0, y = 0;
  int player;
  int figure = 2;
  int frameCount = 0;  // frames
  int model = 0;

 private:
  void Follow();
};

// ---- Display -------------------------------------------------------------------------------------

class TMessage {
 public:
  explicit TMessage(int kind) : kind(kind) {}
  void Update();
  void Draw() const;
  void Close() { state = 2; }
  void SetKind(int k) { kind = k; }
  int state = 0;  // 0 sliding in, 1 shown, 2 sliding out, 3 gone
  int kind;
  int offset = 480;  // pixels
};

class TMenuWindow {
 public:
  explicit TMenuWindow(int kind);
  int Update();
  int Result() const { return result; }
  int kind;
  int state = 0;  // 0 opening, 1 choosing, 2 closing, 3 confirmation opening, 4 confirming, 5 closing it
  int counter = 0;  // frames
  int result = -1;
  int cursor = 0;
  int confirmCursor = 1;  // 0 yes, 1 no
  int lastItem;

 private:
  void Choose();
  void Confirm();
  void Decide(int r);
  void Draw() const;
  bool ShowsConfirmation() const;
};

void drawScoreBoard(KdHost& host, int score);
void drawLifeBoard(KdHost& host, int player, int mode, int lives);

// ---- The game ------------------------------------------------------------------------------------

class TKdGame {
 public:
  TKdGame(KdHost& host, const KdSettings& settings);
  virtual ~TKdGame();
  void SetupStage(int withLives);
  void NextStage();
  int Step();
  void CheckEnd();
  void AddScore(int points);
  void AddLife(int player);
  int LoseLife(int player);
  void ResetScore();
  void AddBlock(int kind, int column, int row, int level, int appear);
  void AddItem(int column, int row, int player, int second);
  void OpenCount(int player);
  void CloseCount(int player);
  int IsPlaying() const { return state == KD_PLAY; }
  int IsStageMode() const { return mode == 0; }
  void PauseObjects(int pause);
  void UpdateHud();
  void DrawHud();
  int UpdateRanking();
  int TryRanking(int table, int line);
  void InsertRanking(int table, int line);
  void ClearStage();
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

  KdHost& host;
  KdSettings settings;
  int state = KD_FADE_IN;
  int mode = 0;
  int stage = 0;
  int lives[2] = {};
  int score = 0;
  int seconds = 0;
  int frames = 0;      // frames of the current second
  int stateCount = 0;  // frames
  int buildColumn = 0;
  int ballCount = 2;
  int keptEffect[2] = {};
  float camEye[3] = {}, camRx = 0, camRy = 0;
  TBar* paddles[2] = {};
  TBall* balls[2] = {};
  TBlock* blocks[kKdBlocks] = {};
  TItem* items[kKdItems] = {};
  TMessage* message = nullptr;
  TMenuWindow* menu = nullptr;
  TCount* counts[2] = {};
  int fieldModel = 0;

 private:
  void StepPlay();
  void StepFadeIn();
  void StepFadeOut(int kind);
  void StepBuild();
  void StepCamera();
  void StepOpening();
  void StepCount();
  void StepPause();
  void StepResult(int menuKind, int autoClose, int minFrames);
  void UpdateCounts();
  void UpdateBlocks();
  void UpdateItems();
  void EndWith(int jingle, int next, int panel);
  void SetState(int s);
  void OpenMessage(int kind);
  void CloseResultPanel();
  void DeleteBlocks();
};

// Camera: the overview (0) or the play view (1), and the move between them (t 0..1).
void setupKdCamera(TKdGame* game, int playView);
void moveKdCamera(TKdGame* game, float t);

// ---- Ranking -------------------------------------------------------------------------------------

// The default saved table (score, stage, seconds per line) written at start-up.
void initKdRanking(FwRankTable* table);
constexpr int kKdSaveBytes = 60;
// The saved block of table 0, little-endian.
void kdPackRanking(const FwRankTable& table, std::uint8_t out[kKdSaveBytes]);
// Takes a read block only when every line is in range; 0 (table unchanged) otherwise.
int kdUnpackRanking(const std::uint8_t in[kKdSaveBytes], FwRankTable* table);
