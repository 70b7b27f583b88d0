// WARS's attack shots: for each target of an attack a shot leaves the screen point of the die that
// attacked, swings out to one side, speeds in to the target's walker and only then hands the damage
// on. The pool of 100 shots and their per-frame step; the screen projection, the hit cue and the
// landing go through `shotHooks`, the drawing lives with the WARS screens.
#pragma once

constexpr int kShots = 100;
constexpr int kShotTrail = 8;          // points
constexpr int kShotTrailRecords = 30;  // records from this one on fly without a trail
constexpr int kShotSwingSteps = 15, kShotFlightSteps = 40;  // update calls
constexpr int kShotAfterHit = 25;      // update calls a record stays busy after its hit
constexpr float kShotMaxScale = 3.0f;

enum : int { kShotFree = 0, kShotWaiting = 1, kShotFlying = 2, kShotArriving = 3, kShotHit = 4, kShotStarted = 5, kShotSetUp = 6 };

struct AttackShot {
  float position[2];              // screen pixels of the head
  float trail[kShotTrail][2];     // screen pixels of the head in the last flight steps, newest first
  float start[2];                 // screen pixels
  int counter;                    // update calls: the wait before the flight, then since the hit
  int state;
  int attacker, target;           // players; 5 for none
  int damage;                     // life points
  int trailLength;                // trail steps drawn
  float scale;                    // sprite size factor
  float whiteness;                // 0 the attacker's colour, 1 or more white
  float progress;                 // flight steps, 0..40
};
extern AttackShot attackShots[kShots];

struct ShotHooks {
  void (*project)(const float* world, float* screen) = nullptr;  // world units to screen pixels
  void (*cue)(int cue) = nullptr;
  void (*land)(int target, int damage) = nullptr;
};
extern ShotHooks shotHooks;

void AttackFlyReset();
// 1 when a free record took the shot; 0, changing nothing, when all are busy.
int AttackFlyStart(int die, int attacker, int target, int damage);
void AttackFlyUpdate();
