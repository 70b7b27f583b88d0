// The dice puzzle's game-control words and its game-state machine: which mode runs, the state the
// mode is in (idle, changing, sub menu, round start, play, pause), the round's frame counts and
// the pause handling the modes call from their play slot.
#pragma once

#include <cstdint>

struct ModeRecord;

// Game states.
enum : int {
  kStatePlay = 0,
  kStateIdle = 1,
  kStateChange = 2,
  kStateSubMenuEntry = 3,
  kStateSubMenu = 4,
  kStateRoundStart = 5,
  kStatePause = 6,
  kStateEnterNext = 7,
};

// Net roles and play states.
enum : int { kNetAlone = 0, kNetHost = 11, kNetClient = 12 };
enum : int { kPlayMenus = 0, kPlayRecording = 1, kPlayPlayback = 2 };

// Scene-mask values of play and pause.
constexpr int kSceneMaskPlay = 287;
constexpr int kSceneMaskPause = 280;
// roundPhase bits of the end-of-round phases, during which endPhaseFrames counts.
constexpr int kRoundEndBits = 0x920;
// Frames a round on a link runs before its pause can open.
constexpr int kLinkPauseGuardFrames = 10;

// Pad buttons of the player pad records.
enum : std::uint32_t {
  kPadSelect = 0x1,
  kPadStart = 0x8,
  kPadUp = 0x10,
  kPadRight = 0x20,
  kPadDown = 0x40,
  kPadLeft = 0x80,
  kPadCircle = 0x2000,
  kPadCross = 0x4000,
};

// One player's pad for a frame: held, newly pressed, released and repeat buttons, analog bytes.
struct PlayerPad {
  std::uint32_t held, pressed, released, repeat;
  std::uint8_t analogX, analogY;
};
constexpr int kPlayers = 5;
extern PlayerPad playerPads[kPlayers];

// Application words.
extern int launchMode;  // 0 normal, 2 "MULTI PLAY", 3 "RETURN" (0 again once mode 3 started)
extern int exitKind;    // 0 running, 1 to the launcher, 2 to the online viewer
extern int netRole;
extern char nickname[128];  // Shift-JIS, at most 28 bytes used
extern int frameCounter;    // displayed frames, plus the MANUAL's extra logic passes
extern int padWaitCount;    // frames without the lock-step data in the current 300-frame window
extern int linkSetup;
extern float colourPhase;   // 0 to 100, one step a frame end
extern int daySeed;

// Game-control words.
extern int modeKind;
extern int nextModeKind;
extern ModeRecord* modeRecord;
extern int gameState;
extern int changeStep;
extern int enterFlag;
extern int roundPhase;
extern int endPhaseFrames;  // frames
extern int playFrames;      // frames of the round
extern int holdFrames;      // frames still to hold playFrames
extern int pauseCursor;
extern std::uint8_t pauseShown;
extern int requestedModeKind;
extern int sceneMask;
extern int changeWait;  // frames
extern int playState;
extern int roundWalkers;   // the round's walker count
extern int roundSubPhase;

// The state machine.
void GameStep();
void GameBootInit();
void MODEchange();
void ModeRequestEnter(int flag);
void ModeEnterNext();
void ModeRequestApply();
int GameIsRunning();
int GameStateIsActive();
int GamePause(int noOpen);
void GameInit();
// The round start of the field, its dice and its walkers from the current mode record.
void RoundFieldReset();
void SetPlayState(int value);
int GetPlayState();
// Leaving BATTLE or WARS: the 103 die models and the five menu models at full alpha again, the
// main light reset and the burst's piece models hidden, so the next mode meets the scene whole.
void VersusExitScene();
// The HUD's view of the round's end: the end step (its values are single bits; the dimming is
// step 4's, the end without a winner, and stays over what follows it) and the step's frames.
void HudFollowEnd();
// The end-of-round dimming as the round's end stands this frame.
void EndScreenDim();
// The per-frame scene step by sceneMask (the scene code fills the field, dice and walkers).
void SceneStep();
