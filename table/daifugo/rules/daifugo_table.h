// The house rules in force and the current trick: what may be played on what, the locks, the
// revolution and the inversion of the order.
#pragma once

#include <cstdint>

#include "table/daifugo/rules/daifugo_cards.h"

// Colour kinds of a hand slot or trick card, as the play scene draws them.
enum DaifugoTint : int32_t {
  kTintNone = 0,
  kTintPlayed = 3,
  kTintDumped = 4,
  kTintBlocked = 5,
  kTintSelected = 6,
  kTintElevenFlash = 6,
  kTintBothLocks = 7,
  kTintNumberLock = 8,
  kTintSuitLock = 9,
  kTintRevolution = 10,
};

struct DaifugoRules {
  int32_t jokerCount = 1;
  int32_t jokerReturn = 0;  // 0 none, 1 the three of spades, 2 three threes
  uint8_t noJokerFinish = 1;
  uint8_t noTwoFinish = 0;
  uint8_t noEightFinish = 0;
  uint8_t straightsAllowed = 1;
  int32_t straightRevolution = 1;
  uint8_t revolutionAllowed = 1;
  uint8_t revolutionWithoutJoker = 0;
  uint8_t keepRevolution = 0;
  int32_t startRule = 0;
  uint8_t clearOnFinish = 1;
  int32_t seatOrder = 0;  // 0 stay, 1 ascending, 2 descending
  uint8_t capitalFall = 0;
  uint8_t playOnAfterFall = 0;
  uint8_t passLock = 0;
  uint8_t eightCut = 0;
  uint8_t elevenBack = 0;
  int32_t suitLockMode = 0;  // 0 or 2
  int32_t numberLock = 0;
  uint8_t cardExchange = 1;
  uint8_t keepJokersOut = 0;
  int32_t playerCount = 4;
  // State beside the rules that every rule test reads.
  uint8_t inverted = 0;
  uint8_t elevenBackActive = 0;

  int FaceRank(DaifugoCard card) const { return DaifugoCard::FaceRank(card, inverted); }
  // The value noTwoFinish forbids (or, with otherEnd, the card at the other end of the order).
  int TwoValue(bool otherEnd) const;
  // Values at or above it cannot finish a hand.
  int ForbiddenFromValue() const { return noJokerFinish ? 14 - noTwoFinish : 15; }
  bool IsForbiddenFinisher(DaifugoCard card, bool otherEnd = false) const;
};

// Result of DaifugoTable::CanBeat.
enum DaifugoBeat { kBeatNo = 0, kBeatExact = 1, kBeatOver = 2, kBeatWithJokers = 3 };

struct DaifugoTable {
  static constexpr int kTrickCards = 55;
  static constexpr int kReturned = 20;  // the joker was returned: nothing beats the table
  int32_t topValue = 0;
  int32_t previousValue = 0;
  int32_t sequence = 0;
  int32_t trickCardCount = 0;
  int32_t trickPlays = 0;
  int32_t revolutions = 0;
  int32_t playSuits = 0;
  int32_t previousSuits = 0;
  int32_t nextValue = 0;
  int32_t lockedSuits = 0;
  int32_t numberLockStart = 0;
  int32_t suitLockStart = 0;
  int32_t special = 0;  // face ranks in the last play: 2 jack, 4 nine, 8 eight, 16 five
  int32_t trickCardsUsed = 0;  // entries of trickCards in use
  int32_t lastPlayCount = 0;   // cards of the last play, the last entries in use
  int32_t cardsPlayed = 0;
  uint8_t unseen[14][4] = {};
  DaifugoCard trickCards[kTrickCards] = {};
  int32_t trickTints[kTrickCards] = {};

  void Reset(const DaifugoRules& rules);
  // Between tricks: the trick fields go, what has been seen this game stays.
  void ClearTrick();
  bool IsEmpty() const { return trickPlays == 0; }
  bool HasSpecial(int face) const;
  bool IsUnseen(int value, int suit) const { return unseen[value - 1][suit - 1] != 0; }
  int LockedSuitCount() const { return SuitCount(lockedSuits); }
  bool NumberLockActive(const DaifugoRules& rules) const { return rules.numberLock && nextValue != 0; }
  bool SuitLockActive(const DaifugoRules& rules) const { return rules.suitLockMode && lockedSuits != 0; }
  bool LoneJoker() const { return topValue == 14 && trickCardCount == 1; }
  int OtherJokers(const DaifugoCard* hand, int n) const;
  bool JokerReturnOut(const DaifugoRules& rules) const;

  DaifugoBeat CanBeat(const DaifugoPlay& play, const DaifugoRules& rules, int spareJokers) const;
  // A real play (lockFlag) becomes the trick; without it the cards only count as seen.
  void Put(const DaifugoCard* cards, int n, const DaifugoRules& rules, bool lockFlag);
  bool IsRevolution(const DaifugoRules& rules) const;
  // The table's part of a revolution or eleven-back.
  void Invert(const DaifugoRules& rules);
  // Cards of the hand that can make a group of `value` under the locks, marked; their number.
  int MarkGroupCards(const DaifugoCard* hand, int n, const DaifugoRules& rules, int value,
                     uint8_t* marks) const;
  // The length of the run from `value` in `suit` the hand can make (jokers fill gaps), marked.
  int MarkSequenceCards(const DaifugoCard* hand, int n, const DaifugoRules& rules, int value, int suit,
                        uint8_t* marks) const;
  // The cards of the last play.
  const DaifugoCard* LastPlay(int& n) const;
};

// Whether these cards, sorted, as the first play of a trick form a sequence.
bool IsSequenceLead(const DaifugoCard* sorted, int n, const DaifugoRules& rules);
// The play that a set of cards makes (jokers counted apart), sorted copy given.
DaifugoPlay PlayOfCards(const DaifugoCard* sorted, int n, bool sequence);
