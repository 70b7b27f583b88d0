// The three-dice bowl game's rules: how three faces make a hand for the banker or a child, how a
// banker's hand ends the round or hands it to the children, how a child's hand meets the
// banker's, the stake limits and the payouts, all under the table rules chosen on the setup
// pages. Pure functions of their arguments, so that every table of cases runs without a world.
#pragma once

#include <cstdint>

#include "games/framework/setup/settings.h"

constexpr int kDiceMaxPlayers = 8;
constexpr int kDice = 3;
constexpr int kFaceOut = 6;  // the face index of the die that left the bowl

enum HandType : int {
  HAND_NONE = 0,
  HAND_POINT1 = 1,  // 1..6: a pair and the odd die's face value
  HAND_POINT6 = 6,
  HAND_123 = 7,
  HAND_456 = 8,
  HAND_111 = 9,
  HAND_222 = 10,  // 10..14: 2-2-2 .. 6-6-6 paid by face value; 13 also 5-5-5 paid five times
  HAND_333 = 11,
  HAND_444 = 12,
  HAND_555 = 13,
  HAND_666 = 14,
  HAND_TRIPLE = 15,
  HAND_OUT = 16,
  kHandCount = 17,
};

enum DiceRole : int { kRoleBanker = 0, kRoleChild = 1 };

// What classifyBankerHand and compareWithBanker decide.
enum DiceVerdict : int {
  kThrowAgain = 0,
  kBankerWinsAll = 1,
  kBankerLosesAll = 2,
  kChildWins = 3,
  kChildLoses = 4,
  kDraw = 5,
  kChildrenThrow = 6,
};

// The table rules, each clamped into its range when read from the setup pages' record, so that
// no value out of range ever indexes a table.
struct DiceRules {
  std::int32_t playerCount = 2;    // 2..8
  std::int32_t cpuMatch = 0;       // 1: player 1 is the computer (and playerCount is 2)
  std::int32_t startPoints = 0;    // 0..2: 100, 300, 500 points
  std::int32_t bankerChange = 0;   // 0 when the banker loses, 1 every round
  std::int32_t throwLimit = 0;     // 0..2: 3, 2 or 1 throws
  std::int32_t outOfBowl = 0;      // 0 never, 1 below 6 of 100, 2 below 11 of 100
  std::int32_t drawRule = 0;       // 0 draw, 1 the child throws again, 2 the banker wins
  std::int32_t payout123 = 0;      // 1: anybody's 1-2-3 loses double
  std::int32_t payout456 = 0;      // 1: anybody's 4-5-6 wins double
  std::int32_t payoutTriples = 0;  // T 0..9
};
DiceRules diceRulesFrom(const PebbloSettings& settings);

// Points every player starts with (and a top-up adds).
int startPointsValue(const DiceRules& rules);
// Throws a player may take to get a hand.
int throwAllowance(const DiceRules& rules);

// The hand of three face indices (0..5 the faces one to six); `sorted` receives them ascending.
HandType evaluateHand(const std::int32_t faces[kDice], DiceRole role, const DiceRules& rules,
                      std::int32_t sorted[kDice]);
DiceVerdict classifyBankerHand(int hand);
// The banker's hand is a point of 2 to 5 here. A tie under drawRule 1 gives kThrowAgain and sets
// *throwsLeft to a fresh allowance plus the one the flow counts off before the next throw.
DiceVerdict compareWithBanker(int childHand, int bankerHand, const DiceRules& rules, std::int32_t* throwsLeft);

// Stake limits; points of the banker and of the child.
bool bankerCanCover(const DiceRules& rules, int bankerPoints);
bool childCanStake(const DiceRules& rules, int childPoints);
int maxBet(const DiceRules& rules, int bankerPoints, int childPoints);

// Multipliers of a stake: the banker winning or losing against every child, a child winning.
int bankerPayoutMultiplier(const DiceRules& rules, int bankerHand);
int bankerLossMultiplier(int bankerHand);
int childPayoutMultiplier(const DiceRules& rules, int childHand);
// A losing child's amount (negative): double for the child's own 1-2-3.
int childLossAmount(int childHand, int bet);

// The place (0..7) round the bowl of each player; places 0..3 are on the left side.
int seatPlace(int playerCount, int player);
bool seatOnLeft(int playerCount, int player);
