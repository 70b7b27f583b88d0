// The local player's turn and exchange choice: which slots may join the selection, whether a
// selection is a play the table accepts, and the forbidden-finishing check.
#include <algorithm>

#include "table/daifugo/rules/daifugo_game.h"

namespace {

int CountJokers(const DaifugoCard* cards, int n) {
  return static_cast<int>(std::count_if(cards, cards + n, [](const DaifugoCard& c) { return c.IsJoker(); }));
}

// Ordinary cards of one suit with distinct values inside `length` values from the lowest.
bool IsRun(const DaifugoCard* sorted, int n) {
  // Expects jokers sorted to the end, because the first `ordinary` slots are read as the ordinary
  // cards. Jokers alone make no run, as nothing would fix its suit or its start.
  int ordinary = n - CountJokers(sorted, n);
  if (n < 3 || ordinary == 0) return false;
  for (int i = 1; i < ordinary; ++i) {
    if (sorted[i].suit != sorted[0].suit || sorted[i].value == sorted[i - 1].value) return false;
  }
  // The ordinary cards must span fewer than n values so that jokers can fill the gaps, and the run
  // may not pass 13. 5, 7 and a joker pass, since 7 - 5 is below 3 and 5 + 2 is 7; 12, 13 and a
  // joker fail, since 12 + 2 is 14.
  return sorted[ordinary - 1].value - sorted[0].value < n && sorted[0].value + n - 1 <= 13;
}

bool IsGroup(const DaifugoCard* sorted, int n) {
  int ordinary = n - CountJokers(sorted, n);
  // Jokers alone leave nothing to compare, so they count as a group of any size.
  return n >= 1 && std::all_of(sorted, sorted + ordinary, [&](const DaifugoCard& c) { return c.value == sorted[0].value; });
}

bool HasCard(const DaifugoSeat& seat, DaifugoCard card) {
  return std::find(seat.cards, seat.cards + seat.cardCount, card) != seat.cards + seat.cardCount;
}

}  // namespace

// Writes the cards in slot order and returns their number. The caller's array must hold every
// raised card, and CanSelectCard keeps one slot more for the card it tries.
int DaifugoGame::RaisedCards(int seat, DaifugoCard* cards) const {
  int n = 0;
  for (int i = 0; i < seats[seat].cardCount; ++i) {
    if (seats[seat].raised[i]) cards[n++] = seats[seat].cards[i];
  }
  return n;
}

// The first play of a trick picks its own shape, while a later one must follow the shape the table
// holds. Two different cards led together are taken for a sequence and then refused by IsRun,
// which needs three.
bool DaifugoGame::IsLegalPlay(const DaifugoCard* cards, int n) const {
  if (n <= 0 || n > 16) return false;
  DaifugoCard sorted[16];
  std::copy(cards, cards + n, sorted);
  SortCards(sorted, n);
  bool sequence = table.IsEmpty() ? IsSequenceLead(sorted, n, rules) : table.sequence != 0;
  if (sequence ? !IsRun(sorted, n) : !IsGroup(sorted, n)) return false;
  if (table.IsEmpty()) return true;
  // No spare jokers are offered because the chosen ones are already counted. Only an exact match
  // is accepted, so a play with too many cards is refused too.
  return table.CanBeat(PlayOfCards(sorted, n, sequence), rules, 0) == kBeatExact;
}

// Plays the cards on a copy, so the real trick and its counters stay as they are. The final
// argument makes Put update the trick, which IsRevolution reads.
bool DaifugoGame::WouldBeRevolution(const DaifugoCard* cards, int n) const {
  DaifugoTable trial = table;
  trial.Put(cards, n, rules, true);
  return trial.IsRevolution(rules);
}

// Checks the rule on last cards, not whether the play beats the table. The cards passed in must be
// the raised ones, because what stays in the hand is read from the raised marks.
bool DaifugoGame::PlayAllowed(const DaifugoCard* cards, int n) const {
  const DaifugoSeat& seat = seats[localSeat];
  bool allForbidden = std::all_of(seat.cards, seat.cards + seat.cardCount,
                                  [&](const DaifugoCard& c) { return rules.IsForbiddenFinisher(c); });
  // A hand made up of forbidden finishers could never leave a permitted card behind, so the check
  // is waived for it.
  if (allForbidden || (rules.startRule == 2 && FirstPlayOfGame())) return true;
  bool empties = n == seat.cardCount;
  if (empties) {
    return std::none_of(cards, cards + n, [&](const DaifugoCard& c) { return rules.IsForbiddenFinisher(c); });
  }
  // A revolution turns the order round, so the cards left over are judged by the order that will
  // hold after this play. At least one of them must still be a permitted finisher.
  bool otherEnd = WouldBeRevolution(cards, n);
  for (int i = 0; i < seat.cardCount; ++i) {
    if (!seat.raised[i] && !rules.IsForbiddenFinisher(seat.cards[i], otherEnd)) return true;
  }
  return false;
}

bool DaifugoGame::HumanCanPlay() const {
  const DaifugoSeat& seat = seats[localSeat];
  if (table.IsEmpty()) return !IsStuckWithForbidden(localSeat);
  const DaifugoCard* hand = seat.cards;
  int n = seat.cardCount;
  // The used cards are taken to be the first ones in the hand. The play is fine if it uses up the
  // hand or leaves at least one card that may finish.
  auto restFinishes = [&](int used) {
    return used == n || std::any_of(hand + used, hand + n, [&](const DaifugoCard& c) { return !rules.IsForbiddenFinisher(c); });
  };
  // Just the lowest slots are looked at here and in the next case, so the hand must be sorted from
  // the weakest card up.
  if (table.LoneJoker() && rules.jokerReturn == 1) return n > 0 && hand[0] == DaifugoCard{1, kSpade} && restFinishes(1);
  if (table.LoneJoker() && rules.jokerReturn == 2) {
    return n >= 3 && hand[0].value == 1 && hand[1].value == 1 && hand[2].value == 1 && restFinishes(3);
  }
  int c = table.trickCardCount;
  // With as many cards as the trick asks for, any play empties the hand, so a single forbidden
  // card rules out playing.
  if (n == c && rules.noJokerFinish) {
    for (int i = 0; i < n; ++i) {
      bool eight = rules.noEightFinish && rules.FaceRank(hand[i]) == 8;
      if (hand[i].value >= rules.ForbiddenFromValue() || eight) return false;
    }
  }
  if (IsStuckWithForbidden(localSeat)) return false;
  uint8_t marks[16];
  for (int i = 0; i < n; ++i) {
    if (hand[i].value <= table.topValue) continue;
    int found = table.sequence ? table.MarkSequenceCards(hand, n, rules, hand[i].value, hand[i].suit, marks)
                               : table.MarkGroupCards(hand, n, rules, hand[i].value, marks);
    // The marks show every card that could take part, which may be more than the trick needs;
    // fewer than c cannot answer it.
    if (found < c) continue;
    // When exactly c cards are marked the play is forced, so the unmarked cards are what remains,
    // and one of them must be a permitted finisher.
    if (!(rules.noTwoFinish && found == c && n > c)) return true;
    for (int k = 0; k < n; ++k) {
      if (!marks[k] && !rules.IsForbiddenFinisher(hand[k])) return true;
    }
  }
  return false;
}

// Whether the chosen cards can grow, with the seat's other cards and jokers, into a run of
// `length` cards (0: any length from 3) that the table accepts.
bool DaifugoGame::SequenceCompletable(int seat, const DaifugoCard* chosen, int n, int length) const {
  const DaifugoSeat& s = seats[seat];
  int chosenJokers = CountJokers(chosen, n);
  int handJokers = CountJokers(s.cards, s.cardCount);
  // If only jokers are chosen these keep their start values, so every suit is tried and neither
  // bound rejects a start or an end.
  int lowest = 14, highest = 0, suit = 0;
  for (int i = 0; i < n; ++i) {
    if (chosen[i].IsJoker()) continue;
    if (suit && (chosen[i].suit != suit)) return false;
    suit = chosen[i].suit;
    lowest = std::min(lowest, chosen[i].value);
    highest = std::max(highest, chosen[i].value);
  }
  for (int suitTry = 1; suitTry <= 4; ++suitTry) {
    if (suit && suitTry != suit) continue;
    if (table.SuitLockActive(rules) && table.lockedSuits != SuitBit(suitTry)) continue;
    // For a sequence topValue is the highest card on the table, so after 4-5-6 a run has to start
    // at 7 or above. The last start is 11, as 11-12-13 is the shortest run that ends at 13.
    for (int start = table.topValue + 1; start <= 11; ++start) {
      if (start > lowest || (table.NumberLockActive(rules) && start != table.nextValue)) continue;
      // A run is named by its lowest card, which must be an ordinary one.
      if (!HasCard(s, {start, suitTry})) continue;
      for (int len = std::max(3, length); len <= (length ? length : 13 - start + 1); ++len) {
        int end = start + len - 1;
        if (end > 13 || highest > end || n > len) continue;
        int held = 0;
        for (int v = start; v <= end; ++v) {
          held += HasCard(s, {v, suitTry});
        }
        // Hand jokers cover the values the seat lacks. With 5 and 7 chosen, no 6 and one joker,
        // start 5 and length 3 give 2 + 1, which is enough.
        if (held + handJokers >= len && chosenJokers <= len - (n - chosenJokers)) return true;
      }
    }
  }
  return false;
}

bool DaifugoGame::GroupSelectable(int seat, const DaifugoCard* chosen, int n, int b) const {
  const DaifugoSeat& s = seats[seat];
  // The cards are sorted, so the first names the group's value; it is 14 when only jokers are
  // chosen.
  int value = chosen[0].value;
  if (n > b || table.topValue >= value || !IsGroup(chosen, n)) return false;
  uint8_t marks[16];
  if (table.MarkGroupCards(s.cards, s.cardCount, rules, value, marks) < b) return false;
  if (!table.SuitLockActive(rules)) return true;
  int loose = 0;
  for (int i = 0; i < n; ++i) {
    loose += chosen[i].IsJoker() || (table.lockedSuits & SuitBit(chosen[i].suit)) == 0;
  }
  // Loose cards may take only the places the locked suits leave over. With three cards to play and
  // two suits locked, one joker or card of another suit fits and a second is refused.
  return loose <= b - table.LockedSuitCount() || value == 14;
}

// Tests the raised cards together with this slot. A selection that is still too small passes as
// long as it can grow into a play, so the finished one must still go through IsLegalPlay.
bool DaifugoGame::CanSelectCard(int slot) const {
  const DaifugoSeat& seat = seats[localSeat];
  if (slot < 0 || slot >= seat.cardCount || seat.raised[slot]) return false;
  if (flowState == kHumanGive) return true;
  DaifugoCard chosen[17];
  int n = RaisedCards(localSeat, chosen);
  chosen[n++] = seat.cards[slot];
  SortCards(chosen, n);
  int b = table.LoneJoker() && rules.jokerReturn == 2 ? 3 : table.trickCardCount;
  bool allJokers = CountJokers(chosen, n) == n;
  if (table.IsEmpty()) {
    return IsGroup(chosen, n) || (rules.straightsAllowed && SequenceCompletable(localSeat, chosen, n, 0));
  }
  if (table.LoneJoker() && rules.jokerReturn == 2) {
    return n <= 3 && std::all_of(chosen, chosen + n, [](const DaifugoCard& c) { return c.value == 1; });
  }
  if (table.LoneJoker() && rules.jokerReturn == 1) return n == 1 && chosen[0] == DaifugoCard{1, kSpade};
  if (table.sequence) return n <= b && (allJokers || SequenceCompletable(localSeat, chosen, n, b));
  return GroupSelectable(localSeat, chosen, n, b);
}

// Swaps only between no tint and the blocked tint, leaving other tints alone. The answer depends
// on the raised cards, so it must run again after each change to them.
void DaifugoGame::RefreshBlockedTints() {
  DaifugoSeat& seat = seats[localSeat];
  for (int i = 0; i < seat.cardCount; ++i) {
    if (seat.raised[i]) continue;
    bool blocked = !CanSelectCard(i);
    if (blocked && seat.tint[i] == kTintNone) seat.tint[i] = kTintBlocked;
    if (!blocked && seat.tint[i] == kTintBlocked) seat.tint[i] = kTintNone;
  }
}

void DaifugoGame::ClearSelection(int index) {
  DaifugoSeat& seat = seats[index];
  std::fill(std::begin(seat.raised), std::end(seat.raised), 0);
  std::fill(std::begin(seat.tint), std::end(seat.tint), kTintNone);
}

// ClearSelection drops this card as well, so a cleared or refused selection has to call this again
// afterwards.
void DaifugoGame::PreselectDiamond() {
  if (rules.startRule != 2 || !FirstPlayOfGame()) return;
  DaifugoSeat& seat = seats[localSeat];
  for (int i = 0; i < seat.cardCount; ++i) {
    if (seat.cards[i] == DaifugoCard{1, kDiamond}) seat.raised[i] = 1, seat.tint[i] = kTintSelected;
  }
}

void DaifugoGame::HumanTurn() {
  DaifugoSeat& seat = seats[localSeat];
  if (HumanCanPlay()) {
    seat.speechLine = table.IsEmpty() ? 1 : 0;
    // A negative cursor is a parked one: 5 is stored as -11 and comes back as 5. The hand may have
    // shrunk meanwhile, hence the clamp.
    if (cursor < 0) cursor += 16;
    cursor = std::min(cursor, seat.cardCount - 1);
    PreselectDiamond();
    RefreshBlockedTints();
    SetState(kHumanSelect);
    Wait(4);
    return;
  }
  if (networked) {
    SetState(kConfirmPass);
    seat.speechLine = 2;
    return;
  }
  // Marks the pass as forced, in contrast to the one chosen in HumanSelect.
  chosePass_ = false;
  SetState(kPass);
  Pass();
}

// A refused selection is cleared and the state stays at kHumanSelect, so the player can choose
// again.
void DaifugoGame::ConfirmHumanPlay(bool leading) {
  DaifugoCard cards[16];
  int n = RaisedCards(localSeat, cards);
  if (!IsLegalPlay(cards, n) || !PlayAllowed(cards, n)) {
    PlaySe(3);
    ClearSelection(localSeat);
    PreselectDiamond();
    RefreshBlockedTints();
    return;
  }
  if (cursor >= 0) cursor -= 16;
  SetState(kPlayCards);
  if (leading) {
    PlayCards();
  } else {
    Wait(4);
  }
}

void DaifugoGame::HumanSelect(int slot) {
  if (flowState != kHumanSelect) return;
  DaifugoSeat& seat = seats[localSeat];
  bool leading = table.IsEmpty();
  if (slot == kSelectPass) {
    if (leading) return;
    ClearSelection(localSeat);
    if (cursor >= 0) cursor -= 16;
    chosePass_ = true;
    SetState(kPass);
    Pass();
    return;
  }
  DaifugoCard cards[16];
  int n = RaisedCards(localSeat, cards);
  if (slot == kClear) {
    if (n == 0) return;
    ClearSelection(localSeat);
    PreselectDiamond();
    RefreshBlockedTints();
    PlaySe(9);
    return;
  }
  if (slot < 0 || slot >= seat.cardCount) return;
  if (seat.raised[slot]) {
    // The leader decides how many cards to play, so touching a raised card again is what confirms
    // the lead.
    if (leading && IsLegalPlay(cards, n)) return ConfirmHumanPlay(true);
    PlaySe(9);
    return;
  }
  if (!CanSelectCard(slot)) {
    PlaySe(3);
    return;
  }
  seat.raised[slot] = 1;
  cards[n++] = seat.cards[slot];
  // Four is the fewest cards IsRevolution accepts, so smaller selections skip the trial.
  int tint = n >= 4 && WouldBeRevolution(cards, n) ? kTintRevolution : kTintSelected;
  for (int i = 0; i < seat.cardCount; ++i) {
    if (seat.raised[i]) seat.tint[i] = tint;
  }
  // Answering a lone joker with three cards needs 2 on top of the trick's count of 1. Once the
  // needed number is reached, a follower's play is confirmed without another touch.
  if (leading || n < table.trickCardCount + (table.LoneJoker() && rules.jokerReturn == 2 ? 2 : 0)) {
    RefreshBlockedTints();
    PlaySe(9);
    return;
  }
  ConfirmHumanPlay(false);
}
