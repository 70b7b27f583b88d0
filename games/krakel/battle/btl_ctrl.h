// The character control: each frame's step of a character by its action state (walking, dying,
// stage clear pose and exit, warps, flights), its walking speed, motions, death and kill score.
#pragma once

#include <cstdint>

struct SprObj;

// Action states the character control gives (the others belong to the button actions, skills
// and revenants).
constexpr int kActNeutral = 0;
constexpr int kActLift = 1;
constexpr int kActStun = 5;
constexpr int kActDrop = 6;
constexpr int kActJump = 7;
constexpr int kActDying = 18;
constexpr int kActHit = 21;
constexpr int kActTriumph = 26;
constexpr int kActExitLast = 28;
constexpr int kActExitFirst = 32;
constexpr int kActPause = 37;
constexpr int kActWarpSink = 50;
constexpr int kActWarpRise = 51;
constexpr int kActClearPose = 52;
constexpr int kActDeath = 53;
constexpr int kActLast = 54;

// One frame of a sprite object; 0. Characters (kinds 0..10) run their state; every object takes
// part in the battle-wide checks of the stage clear and the boss battles.
int BtlCtrlProc(void* obj);

// Lowers timer 0 by a frame; true once it has run out.
bool BtlCtrlTimerDone(SprObj* obj);
// Back to the neutral state with motion 0 and timers 0 and 1 cleared.
void BtlCtrlToNeutral(SprObj* obj);
SprObj* BtlCharaFind(int slot);
// The slot's character, not its revenant; null otherwise.
SprObj* BtlCharaGet(int slot);
void BtlCharaDie(SprObj* obj, int lifeState);
void BtlCharaCrush(int slot);
// Outside network versus, the score for defeating a character of a slot other than 0.
void BtlCtrlKillScore(const SprObj* obj);
int BtlCtrlBaseScore(int chara, int mode);
// A bomb lands on the character: it is stunned (unless its state or cell spares it); -1 when it
// was lifting a bomb, which sends the landing one back.
int BtlCharaTryStun(SprObj* obj);
void BtlCharaSkillDone(int slot);
void SprObjUpdateSpeed(SprObj* obj);
// Changes the character's motion; a motion its model lacks is not stored (but 13..15).
void UpdateAct(SprObj* obj, int motion);
// The walk's choice of motion, moving or with a direction given.
void BtlCtrlWalkMotion(SprObj* obj, bool moving);
// The lift's raise: the held bomb's height (1/4096 cell, negative up) with timer 0 at `timer`.
int BtlCtrlLiftHeight(int chara, int timer);
// Timer 0 of the lift (half frames) and the carried bomb's height after it (1/4096 cell).
int BtlCtrlLiftTime(int chara);
int BtlCtrlCarryHeight(int chara);
// Timer 0 of state 18 by character, half frames.
int BtlCtrlDyingTime(int chara);
// A pop-up message at the character's cell.
void BtlCtrlMessage(const SprObj* obj, int id);

// What the control asks of the character's model. Empty entries do nothing and a model without
// motions answers 0 motions.
struct BtlMotionPlay;
struct BtlCharaModelIf {
  int (*motionCount)(const SprObj* obj);
  void (*play)(const SprObj* obj, int motion, const BtlMotionPlay& how);
  float (*motionTime)(const SprObj* obj);  // seconds
  void (*scaleTurn)(const SprObj* obj, float scale, float turn);  // turn: radians
  void (*alpha)(const SprObj* obj, float alpha);
};
void BtlCharaSetModelIf(const BtlCharaModelIf* model);  // null: the battle's models
float BtlCharaMotionTime(const SprObj* obj);
void BtlCharaSetScaleTurn(const SprObj* obj, float scale, float turn);

// Parts built later: button actions, skills, revenants, blasts, pop-ups and the camera. Each
// stays empty (does nothing, answers 0) until its part installs it.
struct BtlCtrlHooks {
  void (*buttons)(SprObj* obj, std::uint16_t word);      // state 0's button actions
  void (*stateStep)(SprObj* obj, std::uint16_t word);    // states of the actions and skills
  int (*hitTest)(SprObj* obj);                           // 1 when a blast reaches the character
  void (*contacts)(SprObj* obj);                          // touching others, picking up items
  int (*blastChains)(int col, int row, int* chara, int* bomb);  // 1 when a blast lies there
  void (*revenant)(SprObj* obj);                          // a slot 0..4 becomes its revenant
  void (*message)(int id, int col, int row);
  void (*cameraMode)(int mode);
  void (*removeEffects)();                                // messages, bombs and blasts go
  void (*stopAll)();                                      // remaining bombs and items stop
  void (*dropItems)(SprObj* obj);                         // network versus: a defeated one's items
};
void BtlCtrlSetHooks(const BtlCtrlHooks* hooks);  // null empties every one
const BtlCtrlHooks& BtlCtrlGetHooks();
// Installs the control as the battle loop's object step.
void BtlCtrlInstall();
