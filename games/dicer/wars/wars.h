// WARS's rules apart from the screen: the attacks a vanishing group shares among the other
// standing players, crush damage and Happy One healing through each player's pending life change,
// the life step that spends it, the knock-down flight, the end of a round and the match, the
// start cells and facings of the five slots and the mode's dice spawner. Pure logic over the field
// records; the host log and the life popups go through `warsHooks`.
#pragma once

#include "games/dicer/field/field.h"

constexpr int kWarsSlots = 5;
constexpr int kWarsMaxLife = 99;
constexpr int kWarsMaxDamage = 98;
constexpr int kWarsDamageTick = 6;                     // frames per life point of damage
constexpr int kWarsHealPeriod = 16, kWarsHealPhase = 3;  // frames: a life point of healing at frame = 3 mod 16
constexpr int kWarsPopupBlink = 24;                    // frames: low-life popups show every other 24
constexpr int kWarsLowLife = 10;
constexpr int kWarsEndDelay = 75;                      // frames
constexpr int kWarsRoundFrames = 5400;                 // frames: 180 seconds
constexpr int kWarsTimeLimit = 180;                    // seconds
constexpr int kWarsMatchWins = 3;
constexpr int kWarsFlightFrames = 90;                  // frames of the knock-down flight
constexpr float kWarsFlightEnd[2] = {-5000.0f, 2000.0f};  // world units: x, z where the flight ends
constexpr int kWarsMinPlayers = 2, kWarsSpeedLevels = 4;
enum : int { kWarsNobody = 0, kWarsHuman = 1, kWarsCom = 2 };
// How GameEndStart is asked to end a round: no end yet, one standing, none standing, time up.
enum : int { kWarsGoOn = 0, kWarsEndWinner = 2, kWarsEndDraw = 4, kWarsEndTimeUp = 8 };

struct WarsRound {
  int playerCount = 5;                        // 2..5: slots 0 .. count-1 take part
  int speedLevel = 2;                         // 0..3
  int kinds[kWarsSlots] = {kWarsHuman};
  int pending[kWarsSlots] = {};               // life points: below 0 damage, above 0 healing still to come
  int wins[kWarsSlots] = {};
  int endDelay = kWarsEndDelay;               // frames
  // A group that joined dice already vanishing made no attack when it linked: its first die keeps
  // the group's size and attacks when it disappears (or when a die rolls onto it). The dice record
  // has no word for it, so the rules keep it here, per record.
  int groupSize[kDiceTable] = {};
  float flight[kWarsSlots][3] = {};           // world units per frame: x, height, z of a knock-down flight
};
extern WarsRound warsRound;

struct WarsHooks {
  // A shot carries the damage to its target; 0 when none could start and the damage counts at once.
  int (*shotStart)(int die, int attacker, int target, int damage) = nullptr;
  void (*attack)(int attacker, int target, int damage) = nullptr;  // damage sent to target
  void (*damage)(int player, int amount) = nullptr;                // taken into the pending change
  void (*crush)(int victim, int damage) = nullptr;
  void (*heal)(int player) = nullptr;
  void (*knockDown)(int player) = nullptr;
  void (*popup)(int player, int life) = nullptr;                    // show the life over the walker
};
extern WarsHooks warsHooks;

int WarsPlayerCount();                     // the count clamped into 2..5
bool WarsStanding(int n);                  // a slot in play that is not knocked down
int WarsStandingCount();
// Queues `value` shared among the standing players other than the attacker and the spared one
// (kNoWalker: nobody spared); the damage each receives, 0 when none.
int WRattackSend(int die, int value, int attacker, int spared);
void WRgroupKeep(int die, int size);
void WRattackFromDie(int die, int spared);
void WRcrushDamage(int die, int n);
// A shot reached its target: the damage joins the pending change, which the life step spends.
void WRshotLands(int target, int damage);
void WRheal(int n);
// One frame of the life change at round frame `frame`.
void WRlifeStep(int frame);
// One frame of the flights of knocked-down walkers; the time-up flight starts lower.
void WRknockDownFlight(bool timeUp);
int WRroundWinner();   // kNoWalker when no standing player leads alone
int WRfindWinner();    // kNoWalker when nobody has three wins
// One play frame's end check at round frame `frame`: one of the end kinds.
int WRendCheck(int frame);
void WRstartCell(int slot, int width, int height, int& x, int& y);
float WRfacing(int slot);  // radians
void WRplaceStartDice();
void WRplaceWalker(int i);
void WRslotsSetup();
bool WRcellIsolated(int x, int y);
// One frame of the mode's spawner; true when a die was placed.
bool WRdiceSpawn();
void WRroundReset();
