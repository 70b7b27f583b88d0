// The throw of three dice into the bowl: the result is drawn before the dice move, so the
// simulation only makes them fly in, tumble, bounce off the sloped wall and off each other, and
// turn into a rest orientation that shows the drawn face. A die whose target is the out face is
// pushed out of the bowl and rests on the table on any face. No world: the module pushes the
// bodies to its models.
#pragma once

#include <cstdint>

#include "games/pebblo/play/pebblo_rules.h"

struct DieBody {
  float position[4];      // world units; y grows downwards, the bowl axis is x = z = 0; fourth 1
  float rotation[4];      // radians about x, y, z, from `angle`; fourth 0
  std::int32_t angle[3];  // whole degrees, 0..359
  std::int32_t restPose;  // 0..71
  std::int32_t settleCount;  // frames: -1 tumbling, 9..1 turning into the rest pose, 0 at rest
  float velocity[4];      // world units per frame; fourth 1
  std::int32_t spin[3];   // degrees per frame
  std::int32_t settleDelta[3];  // degrees per frame while settling
  std::int32_t touchedBowl;
};

constexpr float kBowlOutside = 277.0f;  // world units from the axis
constexpr float kDieRest = 75.0f;       // a die's centre above a surface; also the dice's contact distance
constexpr float kTableY = -75.0f;       // a die's centre on the table outside the bowl
constexpr int kRestPoses = 72;          // 12 for each face value, in face order

struct DiceThrow {
  DieBody body[kDice];
  std::int32_t target[kDice];  // face indices 0..5, kFaceOut for the die that leaves the bowl
  bool running;
  bool outSoundPlayed;
};

// Sound cues of the throw.
constexpr int kCueThrow = 10, kCueOutOfBowl = 12;
using DiceCue = void (*)(int cue);

// The die model's faces: the local axis (0 x, 1 y, 2 z) and its sign that carries face value v
// (index v - 1), so that each rest orientation, applied as x after y after z, turns its face to
// world -y (up).
struct DieFaceAxis {
  int axis, sign;
};
constexpr DieFaceAxis kDieFaceAxes[6] = {{1, -1}, {2, -1}, {0, 1}, {0, -1}, {2, 1}, {1, 1}};
constexpr float kDieHalf = 37.5f;  // world units: the dice touch at kDieRest between centres

// The surface height (world units, negative upwards) at a distance from the axis; false outside.
bool bowlSurface(float r, float* height);
// The angle about the axis of a point, 0 on the axis's plane x = 0.
float bowlTheta(float x, float z);
// Rest orientation k (0..71) in degrees; its face value is k / 12 + 1.
void restPoseAngles(int k, std::int32_t out[3]);

// The dice's start; the caller draws the result afterwards and writes it to `target`.
void startDiceThrow(DiceThrow* t, DiceCue cue);
void stepDicePhysics(DiceThrow* t, DiceCue cue);
void chooseRestPose(DieBody* die, bool anyFace, int targetFace);
bool diceAtRest(const DiceThrow& t);
void forceDiceRest(DiceThrow* t);
