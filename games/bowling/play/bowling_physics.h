// One roll's physics: the ball's launch from the aim, curve and power; the ball and the pins as
// spheres on the lane's x-z plane with a swept contact test and an impulse with restitution; pins
// that fall when struck hard enough; the drawn ball that rolls, spins and drops into a gutter.
// Stepped once per frame; nothing here counts seconds.
#pragma once

#include "games/bowling/play/bowling_game.h"

constexpr float kBallRadius = 18.0f, kPinRadius = 5.0f;  // lane units
constexpr float kFallSpeed = 6.0f;                       // lane units per frame: faster falls
constexpr float kGutterX = 55.0f, kGutterBallX = 70.0f;  // lane units
constexpr float kDeckHalfWidth = 85.0f, kDeckNear = 900.0f, kDeckFar = 1200.0f;  // lane units

extern float contactRestitution;  // 0.95
extern float wallRestitution;     // 0.5

void createPhysicsBodies();
void freePhysicsBodies();
void launchBall();
void stepPhysics();
int Collision(BowlingBody* a, BowlingBody* b);
void knockPin(int pin);
void clampPinToDeck(BowlingBody* body, float restitution);
void moveBody(BowlingBody* body, bool isPin);
// The ball's display: after release it rolls on by the display velocity; before, it follows the
// hand of the throwing character.
void UpdateBallMove();
void attachBallToHand();
const float* getBallPosition();
// The ball's part of the per-frame model step: remember the drawn position, the release effect,
// then the roll or the hand.
void updateBallDisplay();
