/*
 * Keeps the state of the current trick and decides what may be played on it. Put records each play
 * and derives the top value, the shape, the card count and the locks; CanBeat then measures a play
 * summed up by PlayOfCards against them. The two Mark methods start from a hand instead and show
 * which of its cards could take part. Ordinary values run from 1 to 13 and jokers are 14, so a
 * reversed order is handled by mirroring each value v to 14 - v. The record of unseen cards
 * outlives the single trick.
 */
#include "table/daifugo/rules/daifugo_table.h"

#include <algorithm>
#include <cstring>

// Gives 13 in the usual order and 1 while elevenBackActive is set; otherEnd asks for the opposite
// end, so 13 becomes 1.
int DaifugoRules::TwoValue(bool otherEnd) const {
  int value = elevenBackActive ? 1 : 13;
  return otherEnd ? 14 - value : value;
}

bool DaifugoRules::IsForbiddenFinisher(DaifugoCard card, bool otherEnd) const {
  // A joker is settled by its own rule, so the checks on twos and eights do not reach it.
  if (card.IsJoker()) return noJokerFinish;
  if (noTwoFinish && card.value == TwoValue(otherEnd)) return true;
  return noEightFinish && FaceRank(card) == 8;
}

void DaifugoTable::Reset(const DaifugoRules& rules) {
  *this = DaifugoTable{};
  std::memset(unseen, 1, sizeof unseen);
  // Row 13 holds the jokers. With two in play, the entries for jokers 3 and 4 are cleared so that
  // they are not counted as still out.
  for (int suit = rules.jokerCount + 1; suit <= 4; ++suit) unseen[13][suit - 1] = 0;
}

// The play count and the unseen cards belong to the whole deal, so they are saved around the
// reset.
void DaifugoTable::ClearTrick() {
  int played = cardsPlayed;
  uint8_t seen[14][4];
  std::memcpy(seen, unseen, sizeof seen);
  *this = DaifugoTable{};
  cardsPlayed = played;
  std::memcpy(unseen, seen, sizeof seen);
}

// The bits are the ones SpecialOf sets, so both switches have to change together.
bool DaifugoTable::HasSpecial(int face) const {
  switch (face) {
    case 11: return special & 2;
    case 9: return special & 4;
    case 8: return special & 8;
    case 5: return special & 16;
    default: return false;
  }
}

int DaifugoTable::OtherJokers(const DaifugoCard* hand, int n) const {
  int others = unseen[13][0] + unseen[13][1] + unseen[13][2] + unseen[13][3];
  // Cards in the hand are still marked unseen, so its own jokers are taken off to leave those held
  // elsewhere.
  for (int i = 0; i < n; ++i) others -= hand[i].IsJoker();
  return std::max(others, 0);
}

bool DaifugoTable::JokerReturnOut(const DaifugoRules& rules) const {
  if (rules.jokerReturn == 1) return IsUnseen(1, kSpade);
  if (rules.jokerReturn == 2) return unseen[0][0] + unseen[0][1] + unseen[0][2] + unseen[0][3] > 2;
  return false;
}

static DaifugoBeat JokerReturn(const DaifugoPlay& play, const DaifugoRules& rules) {
  // Under rule 1 the lone spade is the exact answer, and a spade with other cards counts as too
  // many. Rule 2 asks for three suits without a joker.
  if (rules.jokerReturn == 1) {
    if (play.suits == SuitBit(kSpade) && play.jokers == 0) return kBeatExact;
    return play.HasSuit(kSpade) ? kBeatOver : kBeatNo;
  }
  return SuitCount(play.suits) == 3 && play.jokers == 0 ? kBeatExact : kBeatNo;
}

DaifugoBeat DaifugoTable::CanBeat(const DaifugoPlay& play, const DaifugoRules& rules, int spareJokers) const {
  if (trickPlays == 0) return kBeatExact;
  // Must come before the value test, where a card of value 1 would lose to the joker's 14.
  if (LoneJoker() && play.value == 1 && !play.sequence && rules.jokerReturn != 0) {
    return JokerReturn(play, rules);
  }
  // A run's value is its lowest card while topValue is the highest one played, so runs may not
  // overlap.
  if (topValue >= play.value) return kBeatNo;
  if ((play.sequence != 0) != (sequence != 0)) return kBeatNo;
  if (SuitLockActive(rules)) {
    // Jokers played alone may stand for the locked suits, so each of them counts as one.
    int locked = play.JokersOnly() ? play.CardCount() : SuitCount(play.suits & lockedSuits);
    if (locked < LockedSuitCount()) return kBeatNo;
  }
  if (NumberLockActive(rules) && play.value != nextValue) return kBeatNo;
  int count = play.CardCount();
  if (count == trickCardCount) return kBeatExact;
  if (count > trickCardCount) return kBeatOver;
  // Two cards and one spare joker can answer a trick of three, 2 + 1 being enough.
  if (count + spareJokers >= trickCardCount && !play.JokersOnly()) return kBeatWithJokers;
  return kBeatNo;
}

// Decides the shape only. Suits and gaps are not looked at, so a 5 and a 9 of different suits also
// return true, and IsLegalPlay goes on to IsRun.
bool IsSequenceLead(const DaifugoCard* sorted, int n, const DaifugoRules& rules) {
  if (n < 2 || !rules.straightsAllowed) return false;
  // A lone card with a joker is a pair, not a run: only a different ordinary second card, or one
  // card with two jokers, makes a sequence.
  if (sorted[1].value != sorted[0].value && !sorted[1].IsJoker()) return true;
  return n == 3 && sorted[1].IsJoker() && !sorted[0].IsJoker();
}

DaifugoPlay PlayOfCards(const DaifugoCard* sorted, int n, bool sequence) {
  DaifugoPlay play;
  play.sequence = sequence;
  play.value = n > 0 ? sorted[0].value : 0;
  for (int i = 0; i < n; ++i) {
    if (sorted[i].IsJoker()) {
      ++play.jokers;
      continue;
    }
    play.AddSuit(sorted[i].suit);
    if (sequence) play.length = sorted[i].value - play.value + 1;
  }
  // Length runs from the lowest to the highest ordinary card, so jokers inside gaps are already
  // part of it and only those beyond are counted. 5, 7 and a joker give length 3 and no jokers; 5,
  // 6 and a joker give 2 and 1.
  if (sequence) play.jokers = n - play.length;
  return play;
}

// Jokers stand in the gaps they fill, so a drawn run reads in order.
static void PlaceSequenceJokers(DaifugoCard* cards, int n) {
  DaifugoCard ordered[DaifugoTable::kTrickCards];
  int ordinary = 0;
  while (ordinary < n && !cards[ordinary].IsJoker()) ++ordinary;
  int nextOrdinary = 0, nextJoker = ordinary;
  for (int i = 0, value = cards[0].value; i < n; ++i, ++value) {
    // For 5, 7 and a joker, value 6 does not match the 7, so the joker goes between them. With no
    // jokers left, the ordinary cards simply follow.
    bool fits = nextOrdinary < ordinary && (cards[nextOrdinary].value == value || nextJoker == n);
    ordered[i] = fits ? cards[nextOrdinary++] : cards[nextJoker++];
  }
  std::copy(ordered, ordered + n, cards);
}

static int SpecialOf(const DaifugoCard* cards, int n, const DaifugoRules& rules) {
  int special = 0;
  for (int i = 0; i < n; ++i) {
    switch (rules.FaceRank(cards[i])) {
      case 11: special |= 2; break;
      case 9: special |= 4; break;
      case 8: special |= 8; break;
      case 5: special |= 16; break;
      default: break;
    }
  }
  return special;
}

// Without lockFlag the cards are only counted and marked as seen, and the trick stays untouched.
void DaifugoTable::Put(const DaifugoCard* cards, int n, const DaifugoRules& rules, bool lockFlag) {
  for (int i = 0; i < n; ++i) {
    if (cards[i].value >= 1 && cards[i].value <= 14) unseen[cards[i].value - 1][cards[i].suit - 1] = 0;
  }
  cardsPlayed += n;
  if (!lockFlag) return;
  n = std::min(n, kTrickCards - trickCardsUsed);
  DaifugoCard* play = trickCards + trickCardsUsed;
  int* tints = trickTints + trickCardsUsed;
  std::copy(cards, cards + n, play);
  SortCards(play, n);
  std::fill(tints, tints + n, kTintNone);
  trickCardsUsed += n;
  lastPlayCount = n;
  special = SpecialOf(play, n, rules);
  int oldTop = topValue;
  previousValue = topValue;
  previousSuits = playSuits;
  // The first play fixes the shape for the whole trick.
  if (trickPlays == 0) sequence = IsSequenceLead(play, n, rules);
  // Whatever follows a joker's 14 is a return, which gets its own mark instead of its card value.
  // A run's top includes its jokers: 5, 6 and a joker give 5 + 2 = 7.
  topValue = oldTop == 14 ? kReturned : play[0].value + (sequence ? n - 1 : 0);
  trickCardCount = n;
  ++trickPlays;
  if (rules.jokerReturn == 2 && topValue == kReturned) trickCardCount = 1;
  // Has to follow the updates above, since IsRevolution reads the new top value, count and last
  // play.
  if (IsRevolution(rules)) ++revolutions;
  playSuits = 0;
  for (int i = 0; i < n; ++i) {
    if (!play[i].IsJoker()) playSuits |= SuitBit(play[i].suit);
  }
  if (trickPlays >= 2 && topValue <= 13) {
    if (rules.suitLockMode == 2 && playSuits == previousSuits) {
      lockedSuits = playSuits;
      if (suitLockStart == 0) suitLockStart = trickPlays;
      std::fill(tints, tints + n, kTintSuitLock);
    }
    // For runs the lowest card is compared with the previous highest: 7-8-9 on 4-5-6 locks the
    // numbers, and the next play must start at 10.
    if (rules.numberLock == 1 && play[0].value == previousValue + 1) {
      nextValue = topValue + 1;
      if (numberLockStart == 0) numberLockStart = trickPlays;
      for (int i = 0; i < n; ++i) tints[i] = tints[i] == kTintSuitLock ? kTintBothLocks : kTintNumberLock;
    }
  }
  if (sequence) PlaceSequenceJokers(play, n);
}

// Points into the table's own storage, so ClearTrick wipes what the pointer shows.
const DaifugoCard* DaifugoTable::LastPlay(int& n) const {
  n = lastPlayCount;
  return trickCards + trickCardsUsed - lastPlayCount;
}

bool DaifugoTable::IsRevolution(const DaifugoRules& rules) const {
  if (!rules.revolutionAllowed || trickPlays == 0 || topValue == kReturned) return false;
  // Groups need four cards; runs need four as well and the straightRevolution rule.
  if (sequence ? !(rules.straightRevolution && trickCardCount >= 4) : trickCardCount < 4) return false;
  if (!rules.revolutionWithoutJoker) return true;
  int n = 0;
  const DaifugoCard* play = LastPlay(n);
  return std::none_of(play, play + n, [](const DaifugoCard& c) { return c.IsJoker(); });
}

void DaifugoTable::Invert(const DaifugoRules& rules) {
  for (int i = 0; i < trickCardsUsed; ++i) DaifugoCard::Invert(trickCards[i]);
  // Value 7 is its own mirror and the joker row stays where it is, so six swaps are enough.
  for (int v = 1; v <= 6; ++v) std::swap(unseen[v - 1], unseen[13 - v]);
  if (topValue != 0 && topValue != 14 && topValue != kReturned) {
    topValue = 14 - topValue;
    // Mirroring turns the highest card of a run into its lowest. After 5-6-7 the top of 7 stays 7,
    // and adding 2 gives 9, the top of 7-8-9.
    if (sequence) topValue += trickCardCount - 1;
  }
  if (rules.numberLock && nextValue > 0) {
    nextValue = topValue + 1;
    previousValue = topValue - 1;
  } else {
    previousValue = 0;
  }
}

// Marks every card that could join a group of this value, jokers included, and returns how many
// there are. That may exceed the trick's count, so callers compare.
int DaifugoTable::MarkGroupCards(const DaifugoCard* hand, int n, const DaifugoRules& rules, int value,
                                 uint8_t* marks) const {
  std::fill(marks, marks + n, 0);
  if (NumberLockActive(rules) && value != nextValue) return 0;
  int marked = 0, jokers = 0, settled = 0;
  // A previous play with a joker locks fewer suits than it has cards, and the places left over are
  // open to other suits.
  bool freeCards = LockedSuitCount() < trickCardCount;
  for (int i = 0; i < n; ++i) {
    if (hand[i].IsJoker()) {
      marks[i] = 1;
      ++jokers;
    } else if (hand[i].value == value) {
      bool locked = (lockedSuits & SuitBit(hand[i].suit)) != 0;
      if (locked) settled |= SuitBit(hand[i].suit);
      marks[i] = !SuitLockActive(rules) || locked || freeCards;
    }
    marked += marks[i];
  }
  if (!SuitLockActive(rules)) return marked;
  // Each locked suit must be held as a real card of this value; a joker cannot stand in for it.
  // Only a group made of jokers alone is measured by their number.
  bool allSettled = value == 14 ? jokers >= LockedSuitCount() : settled == lockedSuits;
  if (!allSettled) {
    std::fill(marks, marks + n, 0);
    return 0;
  }
  return marked;
}

int DaifugoTable::MarkSequenceCards(const DaifugoCard* hand, int n, const DaifugoRules& rules, int value,
                                    int suit, uint8_t* marks) const {
  std::fill(marks, marks + n, 0);
  if (NumberLockActive(rules) && value != nextValue) return 0;
  if (SuitLockActive(rules) && lockedSuits != SuitBit(suit)) return 0;
  int length = 0;
  // Runs stop at the strongest ordinary value: a joker stands for an ordinary card only.
  for (int v = value; v <= 13; ++v) {
    // An ordinary card is preferred and a joker is used up only where one is lacking. From value
    // 5, a hand with 5, 7 and one joker reaches length 3 and stops at 8.
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
      if (!marks[i] && hand[i].value == v && hand[i].suit == suit) found = i;
    }
    for (int i = n - 1; i >= 0 && found < 0; --i) {
      if (!marks[i] && hand[i].IsJoker()) found = i;
    }
    if (found < 0) break;
    marks[found] = 1;
    ++length;
  }
  return length;
}
