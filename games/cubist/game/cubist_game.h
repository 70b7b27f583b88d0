// The cube puzzle's application object and its global game words: launch mode, results, the
// per-player words of one game, and the save record the menus and the stages read (kept in
// memory with its defaults; the Memory Stick copy belongs to the save screens).
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v3dWorld;
}

class Stage;
class Game;

// The application object: one per run.
class DUZAZOVIZav {
 public:
  virtual ~DUZAZOVIZav() = default;
  std::int32_t running = 0;
  Stage* stages[4] = {};
  std::int32_t viewSlot[3] = {};
  std::int32_t localPlayer = 0;
  std::int32_t commonQuestionDone = 0;
  std::int32_t startFlag = 0;
  std::int32_t playMode = 0;  // 0 stage mode, 1 100ATTACK, 2 Survival or versus
};

extern DUZAZOVIZav* gApp;
extern Game* gGame;
extern vlib::graphics::v3dWorld* gWorld;

// Game state words (all start at zero).
extern std::int32_t launchMode;    // 0 normal, 2 "MULTI PLAY", 3 "RETURN"
extern std::int32_t exitTarget;    // 2: leave to the online viewer
extern std::int32_t titleResult;   // 1: the menus ask to leave the module
extern std::int32_t gameResult;    // 0 running, 1 game over, 5 quit, 10 all stages cleared
extern std::int32_t startStage;
extern std::int32_t playerFinished[4];
extern std::int32_t finishWait;    // frames (30 a second) after all but one player finished
extern std::int32_t resultScreen;
extern std::int32_t captionCode;
extern std::int32_t captionFrames;  // frames (30 a second) the caption still shows
extern std::int32_t netPlay;
extern std::int32_t demoMode;
extern std::int32_t playerCount;
extern std::int32_t stageOverride;  // -5: none
extern char playerName[21];         // Shift-JIS, at most 20 bytes and a zero

// Shared words of the stage tasks, the pad and the display.
extern std::int32_t stageInPlay;         // 1 while a question is in play
extern std::int32_t captureFinishFrame;  // frames (30 a second): 30, or 20 during a replay
extern std::int32_t finalChooser;        // player index that draws the questions
extern std::int32_t finalHistory[10];    // the last ten questions drawn
extern std::int32_t lastQuestionCleared;
extern std::int32_t attackResult;        // 100ATTACK result word
extern std::int32_t attackGiveUp;        // 2 once the 100ATTACK run is given up
extern std::int32_t attackGiveUpTimer;   // frames (30 a second)
extern std::int32_t winBannerFrames;     // frames the versus win banner has shown
extern std::int32_t randomSeedWord;      // -1 until the first question seeds the generator
extern std::int32_t chosenAttackStage;   // the chosen 100ATTACK question 0..99
extern std::int32_t gameOverValue;       // intelligence shown by the game-over screen
extern std::int32_t lastResult[5];       // score, intelligence, stage, perfect count, play time
extern std::int32_t newRecordStage, newRecordSurvival;

// Records-list entries of the save record.
struct StageRecordEntry {
  std::uint32_t score;
  std::int32_t speed;
  std::int32_t intelligence;
  std::int32_t perfect;
};
struct SurvivalRecordEntry {
  std::uint32_t score;
  std::int32_t stage;     // stage kind + 4
  std::int32_t playTime;  // 1/60 s
  std::int32_t perfect;
};

// The save record: options, choices and the records of three modes. On the Memory Stick it is
// 5,824 bytes in its own field order (cubist_save.h); in memory the records lists are kept as
// entries.
struct CubistSaveRecord {
  std::int32_t keyMap[4];       // button codes of mark, capture, bomb, accelerate
  std::int32_t guideMark;       // 0 off, 1 on
  std::int32_t bgmLevel;        // 0..8
  std::int32_t seLevel;         // 0..8
  std::int32_t stageChoice;     // stage-mode stage 0..8
  std::int32_t highestStage;    // highest stage LEVEL offers, 0..8
  std::int32_t speedSetting;    // stage-mode speed 0..3
  std::int32_t autoSave;        // 1 save after a game
  std::int32_t characterIndex;  // 0..8
  std::int32_t cpuStage;        // Survival stage 0..5
  std::int32_t cameraRow;       // 0..2
  std::int32_t keyType;         // 0..3, A to D
  std::int32_t versusLevel;     // 0 Easy, 1 Normal, 2 Hard
  std::int32_t versusSpeed;     // Survival speed 0..3
  std::int32_t attackRecords[100];  // turn counts of the best answers, 0 none
  StageRecordEntry stageRecords[100];
  SurvivalRecordEntry survivalRecords[100];
};
extern CubistSaveRecord saveRecord;

// The speed the intelligence factor reads (the speed of the game in play).
extern std::int32_t speedSetting;

// The chosen mode: entry 1 of the menu columns (0 100ATTACK, 1 stage mode, 2 Survival / versus).
std::int32_t& chosenMode();

// Save record defaults (options and choices; records cleared).
void CubistResetOptions();
