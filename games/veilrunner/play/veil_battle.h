// The ninja battle's rules: the entrance and count-down, the race of the lord against his
// pursuers, the enemies climbing out of the eight holes on their timelines, the hammer and its
// delayed strikes, the decoy's stun, the pause menu, the finish and the result. The rules own no
// scene object: every model, motion, sound and pad read goes through VeilBattleHost, so that a
// battle runs without a world (the tests and the benchmark drive it with a model clock of their own).
#pragma once

#include <cstdint>

constexpr int kVeilHoles = 8;
constexpr int kVeilEffects = 8;
constexpr int kVeilStrikes = 3;
constexpr std::int32_t kVeilLordStart = 504000;  // road units
constexpr std::int32_t kVeilGoal = 1468799;      // the lord wins once past it
constexpr std::int32_t kVeilLeg = 96480;         // road units between milestones
constexpr std::int32_t kVeilSpeed = 179;         // road units per tick, lord and pursuers
constexpr std::int32_t kVeilPassJump = 7200;     // road units a passing enemy puts the pursuers forward
constexpr std::int32_t kVeilPassSpeed = 4;       // road units per tick each passing enemy adds
constexpr std::int32_t kVeilStrikeDelay = 20;    // ticks from a press to its strike
constexpr std::int32_t kVeilStunTicks = 180;
constexpr std::int32_t kVeilSparkIdle = 26;      // sparkLife of a hole without spark; also its full life (ticks)
constexpr float kVeilClipFrames = 260.0f;        // the cover and lift clip, motion frames

enum VeilState : int {
  kVeilEntrance = 0, kVeilPlay = 1, kVeilPauseMenu = 2, kVeilPauseClosing = 3, kVeilPauseOpening = 4,
  kVeilFinish = 5, kVeilResult = 6,
};
enum VeilOutcome : int { kVeilRunning = 0, kVeilWon = 1, kVeilLost = 2 };
enum VeilAction : int { kVeilIdle = 0, kVeilSwing = 3, kVeilSwing2 = 4, kVeilStunned = 6 };
// The heroine's motions.
enum : int {
  kHeroIdle = 0, kHeroWin = 1, kHeroLose = 2, kHeroSwing = 3, kHeroSwing2 = 4, kHeroEntrance = 5, kHeroStun = 6,
};
// The enemy's motions (normal and decoy models alike).
enum : int { kEnemyStand = 0, kEnemyKnocked = 1, kEnemyJump = 2 };

// Pad bits the battle reads.
constexpr std::uint32_t kVeilPadStart = 0x0008, kVeilPadUp = 0x0010, kVeilPadRight = 0x0020, kVeilPadDown = 0x0040,
                        kVeilPadLeft = 0x0080, kVeilPadTriangle = 0x1000, kVeilPadCircle = 0x2000,
                        kVeilPadCross = 0x4000, kVeilPadSquare = 0x8000;

// The models the rules animate. Each kind but the heroine and the penalty mark has eight, by hole
// (effects by slot).
enum class VeilModel : int { Cover, Lift, Enemy, Decoy, Helmet, Heroine, Effect, Penalty };

// One motion request: motion `motion` over [start, end] seconds (end < 0: the motion's length),
// `speed` motion frames per tick, looped or not, blended in over `blend` seconds.
struct VeilClip {
  std::int32_t motion = 0;
  float start = 0.0f, end = -1.0f;  // seconds
  float speed = 1.0f;
  bool loop = false;
  float blend = 0.0f;               // seconds
};

class veil_btlMain;

class VeilBattleHost {
 public:
  virtual ~VeilBattleHost() = default;
  virtual int Vcount() = 0;                          // vertical blanks at the start of this frame
  virtual bool ReadPad(std::uint32_t* pressed) = 0;  // false: no pad record this frame
  virtual void Se(int entry) = 0;                    // the battle's sound-effect table
  virtual void BgmStop() = 0;
  virtual void Play(VeilModel model, int index, const VeilClip& clip) = 0;
  virtual float Time(VeilModel model, int index) = 0;    // seconds into the current motion
  virtual int Current(VeilModel model, int index) = 0;   // the current motion
  virtual float Length(VeilModel model, int motion) = 0; // seconds
  virtual void Show(VeilModel model, int index, bool shown) = 0;  // enters or leaves the world
  virtual void SetPlayCamera(int difficulty) = 0;
  virtual void AttachModels(const veil_btlMain& battle) = 0;  // models on their joints
  virtual void SparkCreate(int hole) = 0;
  virtual void SparkShow(int hole) = 0;
  virtual void SparkRemove(int hole) = 0;
  virtual void Trace(const char* line) = 0;          // the battle's log lines
};

class veil_btlMain {
 public:
  virtual ~veil_btlMain() = default;

  // Resets every field for a new battle under the host; models stay with the host.
  int Init(VeilBattleHost* host, int difficulty);
  int Update();

  std::int32_t difficulty = 0;
  std::int32_t state = kVeilEntrance;
  std::int32_t now = 0, previous = 0;  // vertical blanks
  std::int32_t elapsed = 0;            // vertical blanks of this frame

  std::int32_t holeActive[kVeilHoles] = {}, holeKind[kVeilHoles] = {}, holeStage[kVeilHoles] = {};
  std::int32_t holeTimer[kVeilHoles] = {};        // ticks in the current stage
  float hitStartFrame[kVeilHoles] = {}, hitEndFrame[kVeilHoles] = {};  // motion frames
  std::uint8_t holeDecoy[kVeilHoles] = {};
  std::int32_t enemyMotion[kVeilHoles] = {}, enemyState[kVeilHoles] = {};
  std::int32_t sparkLife[kVeilHoles] = {};        // ticks
  std::uint8_t sparkLive[kVeilHoles] = {};        // the hole has a spark
  std::uint8_t sparkShown[kVeilHoles] = {};       // the hole's spark is in the world
  std::int32_t effectState[kVeilEffects] = {}, effectMotion[kVeilEffects] = {};
  std::int32_t strikeCode[kVeilStrikes] = {}, strikeTimer[kVeilStrikes] = {};  // timer in ticks

  std::int32_t lordPos = kVeilLordStart, pursuerPos = 0;  // road units
  std::int32_t lordSpeed = kVeilSpeed, pursuerBaseSpeed = kVeilSpeed;  // road units per tick
  std::int32_t passedCount = 0, raceStage = 0, maxActive = 3, activeCount = 0, spawnCount = 0;
  std::int32_t outcome = kVeilRunning;

  std::int32_t playerAction = kVeilIdle, facing = 0;
  std::uint8_t penaltyActive = 0;
  std::int32_t penaltyTimer = kVeilStunTicks;  // ticks
  std::int32_t inputCode = 0;
  std::uint8_t pauseRequest = 0;

  std::int32_t entranceTicks = 0, entranceStep = 0;  // ticks
  std::uint8_t entranceSoundDone = 0, playCameraSet = 0, countdownShown = 0;
  std::int32_t countdownTicks = 0, countdownIndex = 0;  // ticks
  std::int32_t pauseCursor = 0;
  float fadeAlpha = 0.0f;
  std::int32_t finishFrames = 0, resultFrames = 0;  // frames
  std::uint8_t resultPoseDone = 0;
  std::int32_t iconLevel = 0, iconHold = 48;  // hold in ticks
  std::int32_t lordIconFrame = 0, lordIconTimer = 0, pursuerIconFrame = 0, pursuerIconTimer = 0;  // ticks
  std::int32_t playFrames = 0, playTicks = 0;  // frames and ticks of play, for the log
  std::uint8_t quit = 0;

  // Enemies allowed at once, by difficulty and race stage.
  static int MaxActive(int difficulty, int stage);
  // Ticks of a hole's stage under its kind (kind 4 from the hole's own knock-down frames).
  int StageTicks(int hole, int kind, int stage) const;

 private:
  void ReadInput();
  void Entrance();
  void PlayStep();
  void Finish();
  void Result();
  void PauseOpening();
  void PauseMenu();
  void PauseClosing();
  void StepIcons();
  void StepRace();
  void Spawn();
  void EnemyUpdate();
  void EnterStage(int hole);
  void EmptyHole(int hole);
  void StageSection(int hole, float* start, float* end, float* speed) const;
  void Hammer();
  void Press();
  void Strike(int code);
  void Hit(int hole);
  void StartEffect(int hole, int kind);
  void EffectUpdate();
  void SparkUpdate();
  void Freeze();
  void ModelRestart();
  void Decided();
  void Log(const char* format, ...);

  VeilBattleHost* host_ = nullptr;
};
