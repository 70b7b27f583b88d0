// The bowling play scene's flow: the start of a scene, the per-frame state machine through aiming,
// throwing, rolling and scoring, the rotation of the players over ten frames, the challenge of 30
// layouts on a stock of lives, and the pause menu.
#pragma once

#include "games/bowling/play/bowling_game.h"

constexpr float kAimStart = -33.0f, kAimLeft = -88.0f, kAimRight = 22.0f, kArrowOffset = 33.0f;  // lane units
constexpr int kMaxLives = 99;
constexpr int kTaskRows = 9;      // rows of the challenge menu
constexpr int kScrollMax = 21;    // tasks - rows
constexpr float kChaseUntilZ = 1000.0f, kRollEndZ = 1400.0f;  // lane units

// The lane camera: from behind the bowler toward the head pin's spot (0, 0, 930).
constexpr float kLaneEye[3] = {150, -180, -1600}, kLaneDirection[3] = {-150, 180, 2530};  // lane units
constexpr float kHeadPinSpot[3] = {0, 0, 930};
// The chase camera behind and above the ball, looking at the head pin's spot.
void chaseCamera(const float ball[3], float eye[3], float direction[3]);

// The scene's start with the settings' mode and player count (clamped to 1..5).
void bowlingEnterPlay(int challengeMode, int players);
// One frame of the play scene.
void PLrunGame();
// The triangle wave of the aiming gauges over 60 frames.
int triangleWave(int counter);
void moveAim();
// The model step's choices for this frame: which models show and where.
struct BowlingModelView {
  bool active;          // false hides every bowling model
  bool posed;           // false while paused: the ball, pins, character and arrow keep their pose
  int character;        // the one shown (the others hidden)
  float characterPosition[4], characterRotation[4];
  float arrowPosition[4], arrowRotation[4];
};
BowlingModelView bowlingModelView();
// The per-frame model step without the world: the ball's display when the models show and are posed.
void bowlingModelStep();
