// The celebration behind the field when a round or a match ends: 2D fireworks (kinds 1 and 2),
// falling star trails (kind 3) and star trails over turning stardust (kind 4). All of it lives in
// fixed tables, draws through `endEffectOutput` on the back layer and draws its random numbers
// from the output's generator; it runs for as long as its owner calls the update.
#pragma once

constexpr int kFireworkShells = 6, kStarTrails = 19, kTrailPoints = 6, kStardustPieces = 200;

struct FireworkShell {
  int active = 0;
  int launchPoint = 0;  // 0 to 5, the shell's own index
  int colour = 0;       // 0 to 11, row of the hue table
  float time = 0.0f;    // 0 at launch
  float speed = 0.0f;   // time per frame
  int rings = 2;        // 2 to 5
  int soundPlayed = 0;
};

struct StarTrail {
  float x[kTrailPoints], y[kTrailPoints];  // pixels, centred on the screen's centre; 0 the head
  float fallSpeed;  // pixels per frame
  float width;      // sprite scale
  float twist;      // radians
  int stepCounter;  // frames since the tail last moved up, 0 to 3
  int entered;      // 1 once the head was inside the view box
};

struct StardustPiece {
  float baseX, baseY;  // pixels, centred
  float phase, phaseStep;  // radians, radians per frame
  float scale;
  int brightness;  // 0 to 55
};

struct EndEffects {
  int kind = 0;
  int launchTimer = 0;  // frames since the last launch try
  const float* launchX = nullptr;
  const float* launchY = nullptr;
  float starAngle = 0.0f, starAngleStep = 0.0f;  // radians, radians per frame
  FireworkShell shells[kFireworkShells];
  StarTrail trails[kStarTrails];
  StardustPiece dust[kStardustPieces];
};
extern EndEffects endEffects;

struct EndEffectOutput {
  // One sprite of a common sheet 2 cell on the back layer.
  void (*draw)(int cell, const float colour[4], float x, float y, float width, float height, float scale,
               float angle) = nullptr;
  int (*random)(int n) = nullptr;  // 0 to n - 1
  void (*cue)(int cue) = nullptr;
};
extern EndEffectOutput endEffectOutput;

void EndEffectStart(int kind);
// One frame of the current kind; the mode kind decides the launch rhythm (WARS its own) and
// whether bursts sound (never in TRIAL).
void EndEffectUpdate(int modeKind);
