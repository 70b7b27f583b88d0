// Daifugo cards, hands, plays and the record's random generator: the small value types every other
// part of the rules works with.
#pragma once

#include <cstdint>
#include <functional>

// value 1..13 ordinary (1 the three .. 11 the king, 12 the ace, 13 the two), 14 a joker, 0 an empty
// slot; suit 1 spade, 2 heart, 3 diamond, 4 club.
struct DaifugoCard {
  int32_t value = 0;
  int32_t suit = 0;
  static constexpr int kJoker = 14;
  bool IsJoker() const { return value == kJoker; }
  bool operator==(const DaifugoCard&) const = default;
  // The rank printed on the card (1 the ace, 11 J, 12 Q, 13 K); jokers and empty slots unchanged.
  static int FaceRank(DaifugoCard card, bool inverted);
  // A revolution rewrites ordinary values so that "higher beats lower" holds unchanged.
  static void Invert(DaifugoCard& card);
  // One byte on the wire: value + 16 × suit, 0 for no card.
  uint8_t ToByte() const { return static_cast<uint8_t>(value + 16 * suit); }
  // False for a byte that names no card of the deck.
  static bool FromByte(uint8_t byte, DaifugoCard& card);
};

constexpr int kSpade = 1, kHeart = 2, kDiamond = 3, kClub = 4;
constexpr int SuitBit(int suit) { return 1 << (suit - 1); }
int SuitCount(int mask);

// Ascending by value, equal values by suit.
void SortCards(DaifugoCard* cards, int n);
// Drops the marked cards, keeps the others' order, clears marks and freed slots; the new count.
int CompactHand(DaifugoCard* cards, uint8_t* marks, int n);
// The last index holding the card, 0 when none.
int FindCard(const DaifugoCard* cards, int n, DaifugoCard card);
// Highest and lowest value ignoring jokers (the first card seeds both).
void CardValueRange(const DaifugoCard* cards, int n, int& highest, int& lowest);
// A small per-position number for the computer players' variety: 0..9.
int HandHash(const DaifugoCard* cards, int n, int seed);

// The lagged additive generator kept in the game record; every random choice of a game comes from
// it, so a host and its guests that replay the same choices stay identical.
class DaifugoRandom {
 public:
  // Microseconds of the local clock, used for a seed of 0.
  using Clock = std::function<uint32_t()>;
  explicit DaifugoRandom(Clock clock) : clock_(std::move(clock)) {}
  void Seed(uint32_t seed);
  // 0..n-1 (n taken as 16 bits).
  int Next(int n);

 private:
  Clock clock_;
  uint32_t words_[55] = {};
  int index_ = 0;
};

// A set of cards considered as one play: a group of one value or a run in one suit.
struct DaifugoPlay {
  int32_t value = 0;     // a sequence's lowest value
  int32_t length = 0;    // ordinary cards of a sequence, 0 for a group
  int32_t suits = 0;     // suit mask
  int32_t sequence = 0;
  int32_t jokers = 0;
  uint8_t noFinish = 0;  // may not be the last play of a hand
  uint8_t spare = 0;     // the computer player's mark

  static DaifugoPlay Make(int value, int sequence, int suit, int jokers);
  int CardCount() const { return sequence ? length + jokers : SuitCount(suits) + jokers; }
  void AddSuit(int suit) { suits |= SuitBit(suit); }
  void RemoveSuit(int suit) { suits &= ~SuitBit(suit); }
  bool HasSuit(int suit) const { return (suits & SuitBit(suit)) != 0; }
  int SingleSuit() const;
  void ExtendTo(int v);
  int FaceRank(bool inverted) const { return DaifugoCard::FaceRank({value, 1}, inverted); }
  bool JokersOnly() const { return jokers > 0 && (sequence ? length == 0 : suits == 0); }
};
