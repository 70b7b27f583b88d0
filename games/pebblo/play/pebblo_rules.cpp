// The dice rules: hands, verdicts, stake limits and payouts.
#include "games/pebblo/play/pebblo_rules.h"

#include <algorithm>

namespace {

// Turns three sorted face indices into a hand, judges that hand, and derives the stake limits and
// payout multipliers from the table rules. A hand from evaluateHand goes to classifyBankerHand for
// the banker or compareWithBanker for a child, and the same hand code then picks the multiplier.
// No state is kept between calls; compareWithBanker alone writes back a throw count. Rule values
// are clamped again before they index a table, so a DiceRules not built by diceRulesFrom stays in
// range.
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The largest multiplier a child could win, by T; the largest a child could lose, by T mod 5.
constexpr int kWinLimit[10] = {2, 2, 2, 2, 2, 5, 10, 10, 3, 2};
constexpr int kLossLimit[5] = {5, 10, 10, 3, 2};

// Row playerCount - 2, column player. Shorter rows are padded with zeros, which would read as
// place 0, so the player index must stay below the player count.
constexpr int kSeats[7][kDiceMaxPlayers] = {
    {1, 6}, {1, 5, 7}, {1, 3, 4, 6}, {1, 2, 3, 5, 6}, {1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}};

bool IsTriple(int hand) { return hand >= HAND_111 && hand <= HAND_TRIPLE; }

// A triple of face index f under the triples rule r (T mod 5).
HandType TripleHand(int f, int r) {
  // Tested first so that 1-1-1 is also a point of 6 under this rule.
  if (r == 4) return HAND_POINT6;  // every triple counts as a point of 6
  if (f == 0) return r == 3 ? HAND_TRIPLE : HAND_111;
  if (f == 4) return r == 1 || r == 2 ? HAND_555 : HAND_TRIPLE;
  if (r != 2) return HAND_TRIPLE;
  constexpr HandType kByFace[6] = {HAND_111, HAND_222, HAND_333, HAND_444, HAND_555, HAND_666};
  return kByFace[f];
}

}  // namespace

DiceRules diceRulesFrom(const PebbloSettings& s) {
  DiceRules r;
  r.cpuMatch = s.cpuMatch == 1 ? 1 : 0;
  r.playerCount = r.cpuMatch == 1 ? 2 : Clamp(s.players, 2, kDiceMaxPlayers);
  r.startPoints = Clamp(s.startPoints, 0, 2);
  r.bankerChange = Clamp(s.bankerChange, 0, 1);
  r.throwLimit = Clamp(s.rerolls, 0, 2);
  r.outOfBowl = Clamp(s.outOfBowl, 0, 2);
  r.drawRule = Clamp(s.drawRule, 0, 2);
  r.payout123 = Clamp(s.payHifumi, 0, 1);
  r.payout456 = Clamp(s.payShigoro, 0, 1);
  r.payoutTriples = Clamp(s.payArashi, 0, 9);
  return r;
}

int startPointsValue(const DiceRules& rules) {
  constexpr int kPoints[3] = {100, 300, 500};
  return kPoints[Clamp(rules.startPoints, 0, 2)];
}

int throwAllowance(const DiceRules& rules) { return 3 - Clamp(rules.throwLimit, 0, 2); }

// Faces must be 0 to 5. HAND_OUT is never returned, and a face of 6 beside a pair would give 6 + 1
// = 7, which is HAND_123.
HandType evaluateHand(const std::int32_t faces[kDice], DiceRole role, const DiceRules& rules,
                      std::int32_t sorted[kDice]) {
  std::int32_t s[kDice] = {faces[0], faces[1], faces[2]};
  std::sort(s, s + kDice);
  std::copy(s, s + kDice, sorted);
  const bool banker = role == kRoleBanker;
  // The banker's 1-2-3 counts under every rule; payout123 decides only whether a child's does or
  // is no hand.
  if (s[0] == 0 && s[1] == 1 && s[2] == 2) return banker || rules.payout123 == 1 ? HAND_123 : HAND_NONE;
  if (s[0] == 3 && s[1] == 4 && s[2] == 5) return banker || rules.payout456 == 1 ? HAND_456 : HAND_NONE;
  const int t = Clamp(rules.payoutTriples, 0, 9);
  if (s[0] == s[2]) {
    if (!banker && t < 5) return HandType(s[0] + 1);  // a child's triple is a pair and a point
    return TripleHand(s[0], t % 5);
  }
  // Sorting leaves a pair at one end and the odd die at the other: indices 1, 1, 4 give a point of
  // 5.
  if (s[0] == s[1]) return HandType(s[2] + 1);
  if (s[1] == s[2]) return HandType(s[0] + 1);
  return HAND_NONE;
}

DiceVerdict classifyBankerHand(int hand) {
  if (hand == HAND_POINT1 || hand == HAND_123 || hand == HAND_OUT) return kBankerLosesAll;
  if (hand >= 2 && hand <= 5) return kChildrenThrow;
  if (hand == HAND_POINT6 || hand == HAND_456 || IsTriple(hand)) return kBankerWinsAll;
  return kThrowAgain;
}

DiceVerdict compareWithBanker(int childHand, int bankerHand, const DiceRules& rules, std::int32_t* throwsLeft) {
  if (childHand == HAND_POINT1 || childHand == HAND_123 || childHand == HAND_OUT) return kChildLoses;
  if (childHand == HAND_POINT6 || childHand == HAND_456 || IsTriple(childHand)) return kChildWins;
  if (childHand < 2 || childHand > 5) return kThrowAgain;
  if (childHand > bankerHand) return kChildWins;
  if (childHand < bankerHand) return kChildLoses;
  switch (Clamp(rules.drawRule, 0, 2)) {
    case 0: return kDraw;
    case 2: return kChildLoses;
    // This is the only path that writes *throwsLeft: with throwLimit 1 the allowance is 2, so it
    // becomes 3.
    default: *throwsLeft = throwAllowance(rules) + 1; return kThrowAgain;
  }
}

bool bankerCanCover(const DiceRules& rules, int bankerPoints) {
  const int t = Clamp(rules.payoutTriples, 0, 9);
  // True exactly when the banker's share in maxBet is at least 1: eight players at T 6 need 7 * 10
  // = 70 points.
  return bankerPoints / ((Clamp(rules.playerCount, 2, kDiceMaxPlayers) - 1) * kWinLimit[t]) > 0;
}

bool childCanStake(const DiceRules& rules, int childPoints) {
  return childPoints / kLossLimit[Clamp(rules.payoutTriples, 0, 9) % 5] > 0;
}

// Four players at T 0, banker 300, child 100: 300 / (3 * 2) = 50 and 100 / 5 = 20, so the limit is
// 20. Negative points give 0.
int maxBet(const DiceRules& rules, int bankerPoints, int childPoints) {
  const int t = Clamp(rules.payoutTriples, 0, 9);
  const int byBanker = bankerPoints / ((Clamp(rules.playerCount, 2, kDiceMaxPlayers) - 1) * kWinLimit[t]);
  return std::max(0, std::min(byBanker, childPoints / kLossLimit[t % 5]));
}

int bankerPayoutMultiplier(const DiceRules& rules, int hand) {
  if (hand == HAND_456) return 2;
  if (hand == HAND_111) return Clamp(rules.payoutTriples, 0, 9) % 5 == 0 ? 5 : 10;
  // Relies on these enum values being consecutive: HAND_444 is 12, so 12 - 10 + 2 pays 4.
  if (hand >= HAND_222 && hand <= HAND_666) return hand - HAND_222 + 2;
  if (hand == HAND_TRIPLE) return 3;
  return 1;
}

int bankerLossMultiplier(int hand) { return hand == HAND_123 ? 2 : 1; }

int childPayoutMultiplier(const DiceRules& rules, int hand) {
  // evaluateHand gives a child HAND_111 only from T 5 up, so T 5 is the one case paying 5.
  if (hand == HAND_111) return Clamp(rules.payoutTriples, 0, 9) == 5 ? 5 : 10;
  return bankerPayoutMultiplier(rules, hand);
}

int childLossAmount(int hand, int bet) { return hand == HAND_123 ? -2 * bet : -bet; }

int seatPlace(int playerCount, int player) {
  const int n = Clamp(playerCount, 2, kDiceMaxPlayers);
  return kSeats[n - 2][Clamp(player, 0, n - 1)];
}

bool seatOnLeft(int playerCount, int player) { return seatPlace(playerCount, player) < 4; }
