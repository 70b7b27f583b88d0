/*
 * Turns card values into printed ranks, keeps hands sorted and compact, and supplies the game's
 * random numbers and the arithmetic of plays. Hands are plain arrays with a count, edited in
 * place. DaifugoRandom carries its state from call to call, so Seed must come before the first
 * Next, and a replay needs the same draws in the same order.
 */
#include "table/daifugo/rules/daifugo_cards.h"

#include <bit>

// Value 1 gives 3, 11 gives 13 and 12 gives 1. Inverted, a 13 is first turned back into 1 and so
// reads 3.
int DaifugoCard::FaceRank(DaifugoCard card, bool inverted) {
  int v = card.value;
  if (v == 0 || v == 14 || v == 15) return v;
  if (inverted) v = 14 - v;
  return v < 12 ? v + 2 : v - 11;
}

void DaifugoCard::Invert(DaifugoCard& card) {
  if (card.value >= 1 && card.value <= 13) card.value = 14 - card.value;
}

bool DaifugoCard::FromByte(uint8_t byte, DaifugoCard& card) {
  card = {byte % 16, byte / 16};
  return card.value >= 1 && card.value <= 14 && card.suit >= 1 && card.suit <= 4;
}

int SuitCount(int mask) { return std::popcount(static_cast<unsigned>(mask & 15)); }

static bool Before(const DaifugoCard& a, const DaifugoCard& b) {
  return a.value != b.value ? a.value < b.value : a.suit < b.suit;
}

// Insertion sort over gaps 3, 2 and 1; the last pass alone guarantees the order, the wider ones
// shorten its moves.
void SortCards(DaifugoCard* cards, int n) {
  for (int gap : {3, 2, 1}) {
    for (int i = gap; i < n; ++i) {
      DaifugoCard held = cards[i];
      int j = i;
      for (; j >= gap && Before(held, cards[j - gap]); j -= gap) cards[j] = cards[j - gap];
      cards[j] = held;
    }
  }
}

int CompactHand(DaifugoCard* cards, uint8_t* marks, int n) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (!marks[i]) cards[kept++] = cards[i];
    marks[i] = 0;
  }
  for (int i = kept; i < n; ++i) cards[i] = {};
  return kept;
}

int FindCard(const DaifugoCard* cards, int n, DaifugoCard card) {
  int found = 0;
  for (int i = 0; i < n; ++i) {
    if (cards[i] == card) found = i;
  }
  return found;
}

void CardValueRange(const DaifugoCard* cards, int n, int& highest, int& lowest) {
  highest = lowest = n > 0 ? cards[0].value : 0;
  for (int i = 0; i < n; ++i) {
    if (cards[i].IsJoker()) continue;
    if (cards[i].value > highest) highest = cards[i].value;
    if (cards[i].value < lowest) lowest = cards[i].value;
  }
}

int HandHash(const DaifugoCard* cards, int n, int seed) {
  int sum = seed;
  for (int i = 0; i < n; ++i) sum += cards[i].value + (2 * i + 1) * cards[i].suit;
  // Adding 10 keeps a negative sum within 0..9: -3 becomes 7.
  return ((sum % 10) + 10) % 10;
}

void DaifugoRandom::Seed(uint32_t seed) {
  if (seed == 0) seed = clock_ ? clock_() : 0;
  words_[0] = seed;
  for (int i = 1; i < 55; ++i) words_[i] = words_[i - 1] * 75311421u + 1u;
  index_ = 0;
}

int DaifugoRandom::Next(int n) {
  words_[index_] += words_[(index_ + 24) % 55];
  index_ = (index_ + 1) % 55;
  uint32_t range = static_cast<uint16_t>(n);
  // Scales the word's high half to the range: n = 60 with 0x8000 gives 30.
  return static_cast<int>((range * (words_[index_] >> 16)) >> 16);
}

DaifugoPlay DaifugoPlay::Make(int value, int sequence, int suit, int jokers) {
  DaifugoPlay play;
  play.value = value;
  play.sequence = sequence;
  play.jokers = jokers;
  if (suit != 0) play.AddSuit(suit);
  play.length = sequence && value != 0 ? 1 : 0;
  return play;
}

int DaifugoPlay::SingleSuit() const {
  switch (suits & 15) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
  }
}

// Never shortens the run: 5..6 extended to 3 becomes 3..6, extended to 8 it becomes 5..8.
void DaifugoPlay::ExtendTo(int v) {
  if (v < value) {
    length += value - v;
    value = v;
  } else if (v >= value + length) {
    length = v - value + 1;
  }
}
