// The small games' scene machine: the current and next scene, the run / enter / sub-menu / leave
// states with their fade counter, the scene records the states call, and the two draw passes
// around each step. One machine per module; its form comes from the module record.
#pragma once

#include <cstdint>

// Scene numbers shared by every small game.
enum : int {
  kSceneTitle = 0,
  kSceneSetup = 1,
  kScenePlay = 2,
  kSceneControls = 3,
  kSceneCredits = 4,
  kSceneStartUp = 5,
  kSceneExit = 6,
  kSceneExit7 = 7,  // the exit of block, shooting and digito
  kSceneCount = 8,
};

// Machine states.
enum : int {
  kStateRun = 0,
  kStateInit = 1,     // GAME_INIT_MODE: switch to the next scene
  kStateLeave = 2,    // GAME_EXIT_MODE: fade out, then leave
  kStateEnter = 3,
  kStateSubMenu = 4,  // GAME_SUBMENU
  kStateStart = 5,
};
constexpr int kFadeSteps = 10;  // the fade counter runs 0 to 10, one step a pass

// The three machine forms.
enum class FwMachine : int {
  Twelve,    // darts, tablespin, pebblo, bowling: twelve slots, exit scene 6
  SixExit7,  // block, shooting, digito
  SixExit6,  // veilrunner, card
};

// What differs between the modules of one form.
struct FwMachineRules {
  FwMachine form = FwMachine::Twelve;
  bool requestVariant = false;    // tablespin: pending scene requests, run and hold counters
  bool playLeavesAtOnce = false;  // leaving play skips the fade (darts, tablespin, pebblo, bowling, shooting)
  bool fadeInPlay = true;         // six-slot: the fade counter rises in play too (not block, digito)
  bool shootingAlpha = false;     // shooting's first-draw alpha rule
  enum Logs : int { Darts, Pebblo, Silent, Veil } logs = Silent;
};

using SceneCallback = void (*)();

// One scene's callbacks. Twelve-slot form: 1 enter, 2 sub-menu step, 3 start step, 4 run step,
// 5 every pass, 6 after 2 and 4, 7 end of pass, 8 second draw, 9 first draw, 10 leave (0 and 11
// unused). Six-slot form: 0 enter, 1 step, 2 second draw, 3 first draw, 4 leave (5 unused).
struct GameSceneRecord {
  SceneCallback slot[12];
};
enum : int {
  kSlotEnter12 = 1, kSlotSubMenu = 2, kSlotStart = 3, kSlotRun = 4, kSlotEvery = 5, kSlotAfter = 6,
  kSlotEndOfPass = 7, kSlotDrawSecond12 = 8, kSlotDrawFirst12 = 9, kSlotLeave12 = 10,
};
enum : int { kSlotEnter6 = 0, kSlotStep6 = 1, kSlotDrawSecond6 = 2, kSlotDrawFirst6 = 3, kSlotLeave6 = 4 };

struct GameLoopState {
  std::int32_t currentScene;
  std::int32_t nextScene;     // the switch stores the scene left here
  std::int32_t state;
  std::int32_t fadeCounter;   // 0..10
  GameSceneRecord* record;    // null before the first switch
  std::int32_t enterMark;     // 1 after initGame, 2 after an enter step
  std::int32_t sceneLight;    // twelve-slot form; tablespin keeps one bit per light set
  std::int32_t pendingScene;  // tablespin: -1 when no request is pending
  std::int32_t runFrames;     // tablespin: passes in the run state since initGame
  std::int32_t holdCounter;   // tablespin
};

extern GameLoopState gameLoop;
extern GameSceneRecord sceneTable[kSceneCount];

// The module's machine: its rules, each scene's set-up (null: none) and the scene-light update
// that a leave runs once (twelve-slot form; may be null). Also puts the machine in its start
// state: GAME_INIT_MODE towards the start-up scene 5 from scene 1.
struct FwSceneSetups {
  SceneCallback setup[kSceneCount];
};
void fwMachineInstall(const FwMachineRules* rules, const FwSceneSetups* setups, SceneCallback lightUpdate);
const FwMachineRules& fwMachineRules();
// The exit scene of the form: 7 for block, shooting and digito, 6 otherwise.
int fwExitScene();

void emptySceneCallback();
// Fills every slot with the empty callback.
void fwClearRecord(GameSceneRecord* record);

void playGame();
void setGameScene(int scene);
void enterExitMode();
void initGame();
void requestScene();
// The six-slot forms' draw pair (the twelve-slot form draws through the kit's pair).
void fwDrawFirst();
void fwDrawSecond();
// Shooting: whether play's game object exists (its first-draw alpha is 0 before it does).
void fwSetPlayObjectQuery(bool (*exists)());
