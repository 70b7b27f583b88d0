// The computer players. Thresholds mix the seat's character parameters with a per-position number
// h (HandHash), so the players vary without drawing random numbers; integer arithmetic throughout.
#include "table/daifugo/rules/daifugo_cpu.h"

#include <algorithm>
#include <functional>

namespace DaifugoCpu {
namespace {

// Worth of keeping a card, by value. ScoredAnswer multiplies it by kStrongerBonus for groups that
// stay in hand above the answer.
constexpr int kKeepWeight[15] = {0, 40, 41, 42, 44, 46, 48, 50, 52, 54, 56, 60, 65, 70, 75};
// The opposite scale, highest for low cards and 0 for a joker: how much a card wants to be got rid
// of.
constexpr int kDumpWeight[15] = {0, 70, 66, 62, 58, 54, 52, 50, 44, 38, 32, 24, 16, 8, 0};
// Here and in kWeakerCost the trick's card count comes first, then the other group's, both held to
// 1..4 by Clamp4, so index 0 is never read.
constexpr int kStrongerBonus[5][5] = {{}, {0, 4, 9, 14, 20}, {0, 3, 7, 11, 16}, {0, 2, 5, 8, 12}, {0, 1, 4, 6, 10}};
constexpr int kWeakerCost[5][5] = {{}, {0, 4, 3, 2, 1}, {0, 5, 4, 3, 2}, {0, 6, 5, 4, 3}, {0, 7, 6, 5, 4}};
// Indexed by card count 1..3, then by value; LeadCost settles larger groups before it looks here.
constexpr int kLeadCost[4][15] = {{},
                                  {0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 6, 6, 6, 6},
                                  {0, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 7, 7, 7, 7},
                                  {0, 3, 3, 3, 3, 5, 5, 5, 5, 5, 5, 8, 8, 8, 8}};

int Clamp4(int count) { return std::clamp(count, 1, 4); }

// Goes by the printed rank: the eight is value 6, or value 8 when inverted, since 14 - 8 is 6.
bool ShowsEight(const DaifugoPlay& play, const DaifugoRules& rules) {
  return !play.sequence && play.value >= 1 && play.value <= 13 && play.FaceRank(rules.inverted) == 8;
}

// The cards a play stands for (jokers last), for trying it on a table.
int CardsOf(const DaifugoPlay& play, DaifugoCard* cards) {
  int n = 0;
  if (play.sequence) {
    for (int v = play.value; v < play.value + play.length; ++v) cards[n++] = {v, std::max(play.SingleSuit(), 1)};
  } else {
    for (int suit = 1; suit <= 4; ++suit) {
      if (play.HasSuit(suit)) cards[n++] = {play.value, suit};
    }
  }
  for (int i = 0; i < play.jokers && n < 16; ++i) cards[n++] = {14, i + 1};
  return n;
}

bool CanReturnJoker(const DaifugoPlay& play, const DaifugoRules& rules) {
  if (play.sequence || play.value != 1) return false;
  if (rules.jokerReturn == 1) return play.HasSuit(kSpade);
  return rules.jokerReturn == 2 && SuitCount(play.suits) >= 3;
}

// The record's view for one decision.
struct Position {
  DaifugoGame& game;
  const DaifugoRules& rules;
  const DaifugoTable& table;
  DaifugoTable lead;  // the table emptied: plays judged as leads
  DaifugoSeat& seat;
  DaifugoPlay plays[kMaxPlays];
  // n counts the plays, s is the index of the first group after the runs, j the jokers in the
  // hand, h the hand's number 0..9 and x the result of table.OtherJokers. Runs fill plays from 0
  // to s - 1, groups follow, and the jokers come last.
  int n = 0, s = 0, j = 0, h = 0, x = 0;
  int next = -1, threat = -1;

  // The hand must be sorted for ListPlays. s and j read the list it fills, and FindThreat needs h,
  // so these steps keep their order.
  Position(DaifugoGame& g, int index)
      : game(g), rules(g.rules), table(g.table), lead(g.table), seat(g.seats[index]) {
    lead.ClearTrick();
    n = ListPlays(plays, seat.cards, seat.cardCount, table, rules, seat.style);
    while (s < n && plays[s].sequence) ++s;
    j = n > 0 && plays[n - 1].value == 14 ? plays[n - 1].jokers : 0;
    h = HandHash(seat.cards, seat.cardCount, table.topValue);
    x = table.OtherJokers(seat.cards, seat.cardCount);
    FindThreat(index);
  }

  // Fewer than 4 cards (h even) or 5 (h odd) make a seat a threat. The next seat has priority;
  // otherwise the last one found counts. With limit 5 and following hands of 6, 4 and 2 cards, the
  // third seat is the threat.
  void FindThreat(int index) {
    int limit = h % 2 + 4;
    for (int k = 1; k < 4; ++k) {
      int other = (index + k) % 4;
      const DaifugoSeat& o = game.seats[other];
      if (o.finished || o.passLocked) continue;
      if (next < 0) next = other;
      if (o.cardCount < limit) threat = other;
      if (other == next && o.cardCount < limit) break;
    }
  }
  int NextCards() const { return next >= 0 ? game.seats[next].cardCount : 0; }
  int Beaters(const DaifugoPlay& play, const DaifugoTable& on) const {
    return CountBeaters(play, on, rules, seat.cards, seat.cardCount);
  }
  int LeadBeaters(const DaifugoPlay& play) const { return Beaters(play, lead); }
  bool Many() const { return j ? n > 3 : n > 2; }
  // Callers add 5 and compare with AverageValue: daring 10 and h 4 give 14 / 3 = 4, so a
  // revolution is acceptable while the other cards average 9 or less.
  int Daring() const { return (h % 5 + seat.daring) / 3; }
  bool IsJokers(int i) const { return plays[i].value == 14 && !plays[i].sequence; }
  bool StraightRevolutionLength(const DaifugoPlay& play) const {
    return play.sequence && rules.straightRevolution && play.CardCount() >= 4;
  }
  bool IsForbiddenTwo(const DaifugoPlay& play) const {
    return rules.noTwoFinish && !play.sequence && play.value == rules.TwoValue(false);
  }
  // Whether playing it leaves nothing but jokers while finishing with a joker is forbidden.
  bool LeavesOnlyJokers(const DaifugoPlay& play) const {
    return rules.noJokerFinish && j > 0 && seat.cardCount - (play.CardCount() - play.jokers) == j && play.jokers == 0;
  }
  bool ReturnOut() const { return x > 0 && table.JokerReturnOut(rules); }
};

// Sets the number of jokers, it does not add to it. A run may not pass 13: 10..12 takes one joker
// but comes back unchanged when asked to take two.
DaifugoPlay WithJokers(DaifugoPlay play, int jokers) {
  if (play.sequence && play.value + play.length + jokers - 1 > 13) return play;
  play.jokers = jokers;
  return play;
}

// Keeps `count` cards of a group (or the lowest of a sequence).
DaifugoPlay Cut(DaifugoPlay play, const DaifugoTable& table, const DaifugoRules& rules, int count) {
  if (play.CardCount() > count) DropCards(play, table, rules, play.CardCount() - count);
  return play;
}

DaifugoPlay Lead(Position& p);
DaifugoPlay AnswerSequence(Position& p);
DaifugoPlay AnswerRevolution(Position& p);
DaifugoPlay AnswerJoker(Position& p);
DaifugoPlay AnswerGroup(Position& p);

}  // namespace

// Picks runs suit by suit, takes their cards out of the groups, and lists what is left as one
// group for each value. The hand must be sorted, because runs are found by comparing neighbours.
// The result holds the runs by lowest value, then the groups by value, jokers last; the other
// methods depend on that order.
int ListPlays(DaifugoPlay* plays, const DaifugoCard* hand, int count, const DaifugoTable& table,
              const DaifugoRules& rules, int level) {
  DaifugoPlay groups[15];
  int suitValues[5][16], suitCount[5] = {};
  for (int v = 1; v <= 14; ++v) groups[v] = DaifugoPlay::Make(v, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const DaifugoCard& card = hand[i];
    if (card.value < 1 || card.value > 14) continue;
    if (card.IsJoker()) {
      ++groups[14].jokers;
      continue;
    }
    groups[card.value].AddSuit(card.suit);
    suitValues[card.suit][suitCount[card.suit]++] = card.value;
  }
  auto size = [&](int v) { return groups[v].CardCount(); };
  int t0 = (HandHash(hand, count, 1) % 5 + level) / 4 - 2;
  int remaining = count;
  DaifugoPlay sequences[kMaxPlays];
  int found = 0;
  for (int suit = 1; suit <= 4 && rules.straightsAllowed; ++suit) {
    int* values = suitValues[suit];
    for (int start = 0; start < suitCount[suit];) {
      int end = start;
      while (end + 1 < suitCount[suit] && values[end + 1] == values[end] + 1) ++end;
      // links is one less than the run's card count. breakCost counts the partners the run's cards
      // would leave behind, in the groups as earlier runs have left them.
      int links = end - start, breakCost = 0, largest = 0;
      bool eight = false;
      for (int i = start; i <= end; ++i) {
        breakCost += size(values[i]) - 1;
        largest = std::max(largest, size(values[i]));
        eight |= rules.eightCut && rules.FaceRank({values[i], suit}) == 8;
      }
      // The run is taken only if breakCost stays below t. Five cards on an empty table with t0 = 1
      // give 4 + 1 + 1 = 6, so up to five partners may be left behind.
      int t = links + t0 + (table.IsEmpty() ? 1 : (table.trickCardCount < largest ? 2 : 0)) + (table.sequence ? 2 : 0);
      // A run of all the remaining cards is taken only for a lead or against another run, and in
      // the second case not with an eight that cuts.
      bool wholeHand = links + 1 == remaining;
      bool allowed = !wholeHand || table.IsEmpty() || (table.sequence && !eight);
      // A run of three ending in 13 is refused, which keeps the 13 in its group. A longer one
      // gives up its 13 below and still has three cards.
      bool topTwo = values[end] == 13 && links + 1 <= 3;
      if (links >= 2 && allowed && breakCost < t && !topTwo && found < kMaxPlays) {
        int low = values[start], high = values[end];
        if (high == 13) --high;
        // One end card returns to its group if it has a partner there, the top one first: 3..7
        // with a second 7 becomes 3..6.
        if (high - low + 1 > 3) {
          if (size(high) >= 2) {
            --high;
          } else if (size(low) >= 2) {
            ++low;
          }
        }
        DaifugoPlay run = DaifugoPlay::Make(low, 1, suit, 0);
        run.ExtendTo(high);
        // Each card must be listed once, and the suits still to come must see the reduced group
        // sizes.
        for (int v = low; v <= high; ++v) groups[v].RemoveSuit(suit);
        remaining -= high - low + 1;
        sequences[found++] = run;
      }
      start = end + 1;
    }
  }
  std::sort(sequences, sequences + found, [](const DaifugoPlay& a, const DaifugoPlay& b) {
    return a.value != b.value ? a.value < b.value : a.suits < b.suits;
  });
  int n = std::copy(sequences, sequences + found, plays) - plays;
  for (int v = 1; v <= 14 && n < kMaxPlays; ++v) {
    DaifugoPlay& g = groups[v];
    if (g.CardCount() == 0) continue;
    g.noFinish = (v == 14 && rules.noJokerFinish) || (rules.noTwoFinish && v == rules.TwoValue(false)) ||
                 (rules.noEightFinish && v < 14 && rules.FaceRank({v, 1}) == 8);
    plays[n++] = g;
  }
  return n;
}

// Estimates how many groups the other players could still form to beat this play. The play and
// then the seat's hand go onto a copy of the table, and the copy's unseen cards are counted.
// Callers treat 0 as a sure winner, which is what runs and a cutting eight return.
int CountBeaters(const DaifugoPlay& play, const DaifugoTable& table, const DaifugoRules& rules,
                 const DaifugoCard* hand, int count) {
  if (play.sequence || (rules.eightCut && ShowsEight(play, rules))) return 0;
  DaifugoTable copy = table;
  DaifugoCard cards[16];
  int n = CardsOf(play, cards);
  if (n == 0) return 0;
  copy.Put(cards, n, rules, true);
  copy.Put(hand, count, rules, false);
  if (play.JokersOnly()) return play.jokers == 1 && copy.JokerReturnOut(rules) ? 1 : 0;
  int u = copy.unseen[13][0] + copy.unseen[13][1] + copy.unseen[13][2] + copy.unseen[13][3];
  int need = play.CardCount();
  // The play itself may turn the order, and then the values below it are the ones that beat it.
  bool down = copy.IsRevolution(rules) || (rules.elevenBack && copy.HasSpecial(11));
  bool numberLock = copy.NumberLockActive(rules);
  int groups = 0;
  for (int v = down ? play.value - 1 : play.value + 1; down ? v >= 1 : v <= 13; v += down ? -1 : 1) {
    if (numberLock && v != copy.nextValue) continue;
    int q = 0, lockedUnseen = 0;
    for (int suit = 1; suit <= 4; ++suit) {
      q += copy.IsUnseen(v, suit);
      lockedUnseen += copy.IsUnseen(v, suit) && (copy.lockedSuits & SuitBit(suit));
    }
    // Under a suit lock a value yields one group at most, and only if all the locked suits are
    // unseen; jokers may fill the rest.
    if (copy.SuitLockActive(rules)) {
      if (lockedUnseen < copy.LockedSuitCount()) continue;
      if (q >= need) {
        ++groups;
      } else if (q + u >= need) {
        ++groups;
        u -= need - q;
      }
      continue;
    }
    // Whole groups first, then one completed with jokers, which are used up. For a pair with three
    // cards and one joker unseen, 3 / 2 = 1, the odd card plus the joker makes 2, and u drops to
    // 0.
    groups += q / need;
    int r = q % need;
    if (r > 0 && r + u >= need) {
      ++groups;
      u -= need - r;
    }
  }
  if (!numberLock || copy.nextValue == 14) groups += u / need;
  return groups;
}

// Average over the ordinary cards outside one play, rounded down, 0 if there are none. A pair of 4
// and the run 6..8 give (8 + 21) / 5 = 5. A low average favours a revolution, which makes low
// cards high.
int AverageValue(const DaifugoPlay* plays, int n, int skipped) {
  int sum = 0, cards = 0;
  for (int i = 0; i < n; ++i) {
    const DaifugoPlay& p = plays[i];
    if (i == skipped || (!p.sequence && p.value == 14)) continue;
    if (p.sequence) {
      for (int v = p.value; v < p.value + p.length; ++v) sum += v;
      cards += p.length;
    } else {
      sum += p.value * SuitCount(p.suits);
      cards += SuitCount(p.suits);
    }
  }
  return cards ? sum / cards : 0;
}

// Removes m cards in place. A run loses its jokers first and then its top, so its low end stays; a
// group loses ordinary cards first and jokers last.
void DropCards(DaifugoPlay& play, const DaifugoTable& table, const DaifugoRules& rules, int m) {
  if (play.sequence) {
    bool topEight = rules.FaceRank({play.value + play.length - 1, 1}) == 8;
    for (; m > 0 && play.jokers > 0; --m) --play.jokers;
    // Here the low card goes instead of the top one, so that the eight is played and does not stay
    // behind as a card that may not finish.
    if (m == 1 && rules.noEightFinish && topEight) {
      ++play.value;
      --play.length;
      return;
    }
    play.length -= std::min(m, play.length);
    return;
  }
  // Suits not in table.playSuits go first, which keeps the matching ones: spade, heart and club
  // against a club lose the spade before anything else.
  if (rules.suitLockMode) {
    for (int suit = 1; suit <= 4 && m > 0; ++suit) {
      if (play.HasSuit(suit) && !(table.playSuits & SuitBit(suit))) play.RemoveSuit(suit), --m;
    }
  }
  for (int suit = 1; suit <= 4 && m > 0; ++suit) {
    if (play.HasSuit(suit)) play.RemoveSuit(suit), --m;
  }
  for (; m > 0 && play.jokers > 0; --m) --play.jokers;
  if (play.JokersOnly()) play.value = 14;  // what is left plays as jokers
}

// Brings a play to the trick's size after CanBeat. A pair against three cards gets 3 - 2 = 1
// joker, an oversized play loses its surplus, and an exact one stays as it is.
void FitCount(DaifugoPlay& play, const DaifugoTable& table, const DaifugoRules& rules, int k, int trickCount) {
  if (k == kBeatWithJokers) play.jokers = trickCount - (play.CardCount() - play.jokers);
  if (k == kBeatOver) DropCards(play, table, rules, play.CardCount() - trickCount);
}

// Marks are added and never cleared, so PickGiveCards can mark several plays in one array. Jokers
// are matched by number, not by suit.
void MarkCards(const DaifugoPlay& play, const DaifugoCard* hand, uint8_t* marks, int count) {
  int jokers = play.jokers;
  for (int i = 0; i < count; ++i) {
    const DaifugoCard& card = hand[i];
    if (card.IsJoker()) {
      if (jokers > 0 && !marks[i]) marks[i] = 1, --jokers;
      continue;
    }
    bool in = play.sequence ? card.suit == play.SingleSuit() && card.value >= play.value &&
                                  card.value < play.value + play.length
                            : card.value == play.value && play.HasSuit(card.suit);
    if (in) marks[i] = 1;
  }
}

// raised needs 16 entries. Returns 0 when cards are marked to be played and 1 for a pass, which is
// what an empty choice means throughout.
int ChoosePlay(DaifugoGame& game, uint8_t* raised) {
  std::fill(raised, raised + 16, 0);
  Position p(game, game.activeSeat);
  DaifugoPlay choice;
  if (p.n > 0 && !game.IsStuckWithForbidden(game.activeSeat)) {
    if (game.table.IsEmpty()) {
      choice = Lead(p);
    } else if (game.table.topValue == DaifugoTable::kReturned) {
      choice = {};
    } else if (game.table.sequence) {
      choice = AnswerSequence(p);
    } else if (game.table.LoneJoker()) {
      // A lone joker can be answered by returning it, so this test has to come before the one for
      // jokers on top, which passes.
      choice = AnswerJoker(p);
    } else if (game.table.topValue == 14) {
      choice = {};
    } else if (game.table.trickCardCount >= 4 && game.rules.revolutionAllowed) {
      choice = AnswerRevolution(p);
    } else {
      choice = AnswerGroup(p);
    }
  }
  if (choice.CardCount() == 0) return 1;
  MarkCards(choice, p.seat.cards, raised, p.seat.cardCount);
  return 0;
}

namespace {

// L[1] leads if nothing beats it and L[0] may finish afterwards, if it is a two that may not
// finish, or if it has four cards. Otherwise L[0] goes unless L[1] looks strong enough.
DaifugoPlay LeadTwoPlays(Position& p) {
  DaifugoPlay* L = p.plays;
  int b = p.LeadBeaters(L[1]);
  bool fourCards = L[1].CardCount() == 4;
  if ((b == 0 && !L[0].noFinish) || p.IsForbiddenTwo(L[1]) || fourCards) {
    DaifugoPlay c = L[1];
    // A revolution would turn L[0] from value 1 into 13, a two that may not finish. To avoid one,
    // a group of four leads a single card and a long run three.
    if (p.rules.noTwoFinish && !L[0].sequence && L[0].value == 1 && p.rules.revolutionAllowed) {
      if (!c.sequence && c.CardCount() == 4) c = Cut(c, p.lead, p.rules, 1);
      if (p.StraightRevolutionLength(c)) c = Cut(c, p.lead, p.rules, 3);
    }
    return c;
  }
  bool l0Beaten = p.LeadBeaters(L[0]) > 0;
  bool eager = b < L[1].CardCount() && (2 * p.h + 5 < p.seat.talk || p.h % 3 == 0);
  if (l0Beaten && (eager || fourCards)) return L[1];
  // If only the unseen jokers beat this single card, L[0] can answer the joker, so the risk is
  // worth taking.
  if (!L[1].sequence && L[1].CardCount() == 1 && b == p.x && CanReturnJoker(L[0], p.rules)) return L[1];
  return L[0];
}

// L[1] is the jokers. With a return rule, L[0] takes them along; if jokers may not finish, a run
// or a sure group first holds back one ordinary card, so three of a kind and one joker lead two
// cards plus the joker. Without that rule the jokers lead alone.
DaifugoPlay LeadTwoWithJokers(Position& p) {
  DaifugoPlay* L = p.plays;
  if (p.rules.jokerReturn) {
    if (!p.rules.noJokerFinish) return WithJokers(L[0], p.j);
    bool sure = !L[0].sequence && L[0].CardCount() >= 2 && p.LeadBeaters(L[0]) == 0;
    if (L[0].sequence || sure) return WithJokers(Cut(L[0], p.lead, p.rules, L[0].CardCount() - 1), p.j);
  }
  return L[1];
}

DaifugoPlay LeadThreeWithJokers(Position& p) {
  DaifugoPlay* L = p.plays;
  DaifugoPlay c = WithJokers(L[1], p.j);
  // Four cards would be a revolution and turn L[0] from 1 into 13, so a pair with two jokers is
  // cut to one card plus both.
  if (p.rules.noTwoFinish && L[0].value == 1 && L[1].CardCount() + p.j > 3) {
    c = L[1].CardCount() == 1 ? WithJokers(L[1], 1) : WithJokers(Cut(L[1], p.lead, p.rules, 1), p.j);
  }
  bool jokersSure = p.LeadBeaters(L[2]) == 0;
  bool weak = !L[1].sequence && p.LeadBeaters(L[1]) > 0 && (L[1].CardCount() < 4 || jokersSure) &&
              !p.IsForbiddenTwo(L[1]);
  if (weak || L[0].noFinish) {
    c = WithJokers(L[0], p.j);
    // Jokers are not spent on a play that can still be beaten. If they win as a lead and match
    // L[1] in number, L[1] goes first, as they can answer at that size.
    if (!L[0].sequence && c.CardCount() < 4 && p.LeadBeaters(c) > 0) {
      c = L[0];
      if (jokersSure && p.j == L[1].CardCount()) c = L[1];
    }
  }
  return c;
}

// Lower costs lead earlier. LeadGeneral accepts only costs below 10, so the 10 for a first play
// marked spare holds it back.
int LeadCost(const Position& p, int i) {
  const DaifugoPlay& play = p.plays[i];
  int count = play.CardCount();
  int cost;
  if (play.sequence) {
    cost = p.StraightRevolutionLength(play) ? 9 : 3;
  } else if (count >= 4) {
    cost = 9;
  } else if (i == 0 && play.spare) {
    cost = 10;
  } else {
    cost = kLeadCost[count][play.value];
    if (p.rules.eightCut && ShowsEight(play, p.rules)) cost = 5 + count;
  }
  // While other jokers are out, cards that can return one become dearer to lead: the single spade
  // of value 1 goes from 0 to 0 + 6 - 1 = 5.
  if (play.value == 1 && cost < 10 && p.x > 0) {
    if (p.rules.jokerReturn == 1 && play.HasSuit(kSpade)) cost = play.sequence ? 6 : cost + 6 - count;
    if (p.rules.jokerReturn == 2 && !play.sequence && count == 3) cost = 7;
  }
  return cost;
}

DaifugoPlay LeadGeneral(Position& p) {
  DaifugoPlay* L = p.plays;
  int n = p.n;
  int sure = 0;
  for (int i = p.s; i < n; ++i) {
    int b = p.LeadBeaters(L[i]);
    if (b == 0) {
      sure += p.rules.eightCut && ShowsEight(L[i], p.rules) ? 2 : 3;
    } else if (b < L[i].CardCount() || p.IsJokers(i)) {
      sure += 1;
    }
  }
  // With enough winners the first play is saved for the end. talk 9 and h 3 give 5 - 12 / 4 = 2,
  // so one sure group, worth 3, is enough.
  if (sure > std::max(0, 5 - (p.h % 5 + p.seat.talk) / 4)) L[0].spare = 1;
  DaifugoPlay choice;
  bool revolution = false;
  int u = 0, weakestSure = -1, weakestTriple = -1, weakestEight = -1;
  // Going from strong to weak takes the strongest acceptable revolution, while the weakest indices
  // end on the lowest group that qualifies.
  for (int k = n - 1; k >= 0; --k) {
    const DaifugoPlay& play = L[k];
    int a = AverageValue(L, n, k);
    bool big = (!play.sequence && play.CardCount() >= 4) || p.StraightRevolutionLength(play);
    if (!revolution && p.rules.revolutionAllowed && big && p.Daring() + p.j / 2 + 5 >= a && !p.IsJokers(k)) {
      choice = play;
      revolution = true;
    }
    if (!revolution && p.j && p.rules.revolutionAllowed && !p.rules.revolutionWithoutJoker &&
        p.Daring() + 3 >= a && !p.IsJokers(k)) {
      if (play.sequence && play.length + p.j >= 4) {
        // WithJokers leaves a run unchanged if it would pass 13, so the size is checked again.
        DaifugoPlay topped = WithJokers(play, std::max(0, 4 - play.length));
        if (topped.CardCount() >= 4) choice = topped, revolution = true;
      } else if (!play.sequence && play.CardCount() + p.j > 3 && play.CardCount() < 4) {
        choice = WithJokers(play, 4 - play.CardCount());
        revolution = true;
      }
    }
    if (play.sequence) continue;
    if (p.LeadBeaters(play) == 0) ++u, weakestSure = k;
    bool returnThrees = play.value == 1 && p.rules.jokerReturn == 2 && p.x > 0;
    if (play.CardCount() == 3 && play.value < 12 && !returnThrees) weakestTriple = k;
    if (p.rules.eightCut && ShowsEight(play, p.rules)) weakestEight = k;
  }
  bool lastTwo = p.game.IsLastTwo();
  // With at most one play besides the unbeatable groups, leading the winners first keeps the lead
  // until that one play is left.
  if (u > 0 && (n - u < 2 || (lastTwo && L[weakestSure].CardCount() + p.NextCards() < p.h % 2 + 4))) {
    return L[weakestSure];
  }
  bool chosen = revolution;
  // With few plays a run leads at once: h 1 and no spare mark give 1 + 0 + 4 = 5, so it does so up
  // to five plays.
  if (p.s == 0 || p.h % 3 + L[0].spare + 4 < n || revolution || p.StraightRevolutionLength(L[0])) {
    if (weakestEight >= 0 && p.h % 2 - L[weakestEight].CardCount() + 4 >= n) return L[weakestEight];
    if (!chosen && weakestTriple >= 0 && p.h % 2 + 3 >= n) return L[weakestTriple];
    // If the strongest ordinary play is likely to win, a play of the same size leads, so that the
    // strong one can answer in that trick.
    if (!chosen && (n == 3 || (n == 4 && p.j))) {
      DaifugoPlay judged = p.j && !p.IsJokers(2) ? WithJokers(L[2], p.j) : L[2];
      int b = p.LeadBeaters(judged);
      if (b == 0 || (b < judged.CardCount() && (2 * p.h < p.seat.talk || p.h % 3 == 0))) {
        if (judged.CardCount() == L[0].CardCount() && !lastTwo) return L[0];
        if (judged.CardCount() == L[1].CardCount()) return L[1];
      }
    }
  } else {
    return L[0];
  }
  if (chosen) return choice;
  int best = -1, bestCost = 10;
  for (int i = 0; i < n; ++i) {
    int cost = LeadCost(p, i);
    if (cost < bestCost) best = i, bestCost = cost;
  }
  // Someone must lead: with every play held back, the weakest goes.
  return best >= 0 ? L[best] : L[0];
}

// Start rule 2: the first lead of a game must hold the three of diamonds.
DaifugoPlay LeadDiamond(Position& p, DaifugoPlay choice) {
  for (int i = 0; i < p.n; ++i) {
    DaifugoPlay play = p.plays[i];
    bool holds = play.value == 1 && (play.sequence ? play.SingleSuit() == kDiamond : play.HasSuit(kDiamond));
    if (!holds) continue;
    // Leading all four would give away the means to return a joker. Rule 2 keeps the other three
    // back, rule 1 just the spade.
    if (!play.sequence && SuitCount(play.suits) == 4) {
      if (p.rules.jokerReturn == 2) play.suits = SuitBit(kDiamond);
      if (p.rules.jokerReturn == 1) play.RemoveSuit(kSpade);
    }
    bool big = (!play.sequence && play.CardCount() >= 4) || p.StraightRevolutionLength(play);
    // High remaining cards would suffer from a revolution, so the play shrinks to three. A run
    // loses its top (1..4 becomes 1..3) and a group never loses its diamond, so the required card
    // stays in.
    if (p.rules.revolutionAllowed && big && p.j / 2 + p.Daring() + 5 < AverageValue(p.plays, p.n, i)) {
      play = play.sequence ? Cut(play, p.lead, p.rules, 3) : play;
      if (!play.sequence) {
        play.jokers = 0;
        for (int suit = 4; suit >= 1 && play.CardCount() > 3; --suit) {
          if (suit != kDiamond && play.HasSuit(suit)) play.RemoveSuit(suit);
        }
      }
    }
    return play;
  }
  return choice;
}

// The number of plays picks the method, as short hands are planned to the end. The start rule
// comes last because it overrides whatever was chosen.
DaifugoPlay Lead(Position& p) {
  DaifugoPlay* L = p.plays;
  const DaifugoRules& r = p.rules;
  DaifugoPlay choice;
  if (p.n == 1) {
    choice = L[0];
  } else if (p.n == 2 && p.j == 0) {
    choice = LeadTwoPlays(p);
  } else if (p.n == 2) {
    choice = LeadTwoWithJokers(p);
  } else if (p.n == 3 && p.j) {
    choice = LeadThreeWithJokers(p);
  } else if ((p.n == 3 || (p.n == 4 && p.j)) && r.noEightFinish && L[2].noFinish && (L[0].noFinish || L[1].noFinish)) {
    // At least two of these plays may not finish, so one of the lower two goes now, before it can
    // become the last.
    choice = L[1].noFinish ? L[1] : L[0];
  } else {
    choice = LeadGeneral(p);
  }
  if (r.startRule == 2 && p.table.cardsPlayed == 0) choice = LeadDiamond(p, choice);
  return choice;
}

bool WouldRevolt(const Position& p, int k) {
  const DaifugoRules& r = p.rules;
  if (!r.revolutionAllowed) return false;
  if (r.revolutionWithoutJoker && k == kBeatWithJokers) return false;
  return p.table.sequence ? r.straightRevolution && p.table.trickCardCount >= 4 : p.table.trickCardCount >= 4;
}

// A play that would leave only jokers under noJokerFinish goes with one card swapped for the joker.
bool SwapForJoker(const Position& p, DaifugoPlay& play, int k, int handLimit) {
  // A limit of 15 always passes, since h is at most 9. The play keeps its size: the joker goes out
  // and one ordinary card stays to finish with. On false the play is unchanged.
  if (!(k == kBeatExact && p.j == 1 && p.h < handLimit)) return false;
  DropCards(play, p.table, p.rules, 1);
  play.jokers = 1;
  return true;
}

// Tries runs from the lowest up. One that makes no revolution is played at once; a revolution is
// only remembered, a later one replacing it, and is used if no plain answer turns up.
DaifugoPlay AnswerSequence(Position& p) {
  DaifugoPlay candidate;
  for (int i = 0; i < p.s; ++i) {
    DaifugoPlay play = p.plays[i];
    int k = p.table.CanBeat(play, p.rules, p.j);
    if (k == kBeatNo) continue;
    FitCount(play, p.table, p.rules, k, p.table.trickCardCount);
    bool guard = p.rules.noTwoFinish && !p.Many() &&
                 ((i == 0 && p.n > 1 && p.plays[1].noFinish) || (i == 1 && p.plays[0].noFinish));
    if (!WouldRevolt(p, k)) {
      if (p.LeavesOnlyJokers(play)) {
        if (SwapForJoker(p, play, k, 7)) return play;
        continue;
      }
      if (!guard) return play;
      continue;
    }
    if (p.Daring() + 5 < AverageValue(p.plays, p.n, i) && p.Many()) continue;
    if (p.LeavesOnlyJokers(play)) {
      if (SwapForJoker(p, play, k, 15)) candidate = play;
      continue;
    }
    // The revolution would turn the 1 in plays[1] into 13, a two that may not finish, so this run
    // is held.
    bool keep = p.rules.noTwoFinish && !p.Many() && i == 0 && p.n > 1 && p.plays[1].value == 1;
    if (!keep) candidate = play;
  }
  return candidate;
}

// Works from the strongest group down and skips runs. High remaining cards rule a revolution out,
// unless few plays are left and going out matters more.
DaifugoPlay AnswerRevolution(Position& p) {
  for (int i = p.n - 1; i >= p.s; --i) {
    DaifugoPlay play = p.plays[i];
    int k = p.table.CanBeat(play, p.rules, p.j);
    if (k == kBeatNo || (k == kBeatWithJokers && p.rules.revolutionWithoutJoker)) continue;
    if (p.Daring() + 5 < AverageValue(p.plays, p.n, i) && p.Many()) continue;
    FitCount(play, p.table, p.rules, k, p.table.trickCardCount);
    if (p.LeavesOnlyJokers(play) && !SwapForJoker(p, play, k, 5)) continue;
    bool guard = p.rules.noTwoFinish && !p.Many() && p.IsForbiddenTwo(play);
    if (!guard) return play;
  }
  return {};
}

DaifugoPlay AnswerJoker(Position& p) {
  const DaifugoSeat& seat = p.seat;
  int ownerCards = p.game.seats[p.game.trickOwner].cardCount;
  DaifugoPlay play;
  int used = 0;
  // The hand is sorted, so cards of value 1 stand first and three comparisons are enough.
  if (p.rules.jokerReturn == 2 && seat.cardCount >= 3 && seat.cards[0].value == 1 && seat.cards[1].value == 1 &&
      seat.cards[2].value == 1) {
    bool hold = (p.h > 8 && p.x > 0 && seat.cardCount > 5 && ownerCards > 3) ||
                (p.rules.elevenBackActive && p.h < 7);
    if (hold) return {};
    play = DaifugoPlay::Make(1, 0, 0, 0);
    for (int i = 0; i < 3; ++i) play.AddSuit(seat.cards[i].suit);
    used = 3;
  } else if (p.rules.jokerReturn == 1 && seat.cardCount >= 1 && seat.cards[0] == DaifugoCard{1, kSpade}) {
    if (p.h == 7 && p.x > 0 && seat.cardCount > 3 && ownerCards > 3) return {};
    play = DaifugoPlay::Make(1, 0, kSpade, 0);
    used = 1;
  } else {
    return {};
  }
  // The return is refused if no card left after it may finish. If it empties the hand, the flag
  // starts false and the play goes out.
  bool restForbidden = used < seat.cardCount;
  for (int i = used; i < seat.cardCount; ++i) restForbidden &= p.rules.IsForbiddenFinisher(seat.cards[i]);
  return restForbidden ? DaifugoPlay{} : play;
}

// The scored answer: every group that can beat the trick is weighed by what playing it gains
// against what holding it is worth; the best score above 0 plays.
// More candidates for the scored answer: a strong group near the end of the list gives up cards
// as a group of their own, and a run's top (or bottom) card may answer alone. Returns where the
// scoring starts: a split group before `from` is scored too.
int WidenCandidates(Position& p, int from, bool exactFound) {
  // Edits p.plays and p.n, so afterwards the list is no longer ordered by value and the jokers
  // need not be last.
  const DaifugoTable& t = p.table;
  const DaifugoRules& r = p.rules;
  int c = t.trickCardCount;
  int split = -1;
  for (int i = p.s; i < p.n && r.eightCut && split < 0; ++i) {
    if (ShowsEight(p.plays[i], r) && p.plays[i].CardCount() > c) split = i;
  }
  for (int i = p.n - 1; i >= p.s && split < 0; --i) {
    const DaifugoPlay& g = p.plays[i];
    int cards = SuitCount(g.suits);
    bool strong = (g.value > 8 && cards > 2) || (g.value > 10 && cards > 1);
    if (g.value < 14 && cards > c && p.n - i < (p.j ? 4 : 3) && strong) split = i;
  }
  if (split >= 0 && p.n < kMaxPlays) {
    DaifugoPlay& g = p.plays[split];
    int cards = SuitCount(g.suits);
    // Four cards become two pairs; three give up one or two. lost then collects exactly the suits
    // that Cut removed.
    int lose = cards == 4 ? 2 : 1;
    if (cards == 3 && ((r.suitLockMode && c == 1) || (!r.suitLockMode && p.h % 2))) lose = 2;
    DaifugoPlay kept = Cut(g, t, r, cards - lose);
    DaifugoPlay lost = DaifugoPlay::Make(g.value, 0, 0, 0);
    lost.suits = g.suits & ~kept.suits;
    g = kept;
    p.plays[p.n++] = lost;
    from = std::min(from, split);
  }
  if (p.s == 0 || exactFound || p.n >= kMaxPlays) return from;
  const DaifugoPlay* top = &p.plays[0];
  for (int i = 1; i < p.s; ++i) {
    if (p.plays[i].value + p.plays[i].length > top->value + top->length) top = &p.plays[i];
  }
  int high = top->value + top->length - 1;
  if (p.StraightRevolutionLength(*top) || high <= 9 || (high <= t.topValue && top->value <= t.topValue)) return from;
  // A run of three that starts above the table gives its low card and keeps the higher two: 10..12
  // over an 8 offers the 10. Any other run gives its top.
  int value = top->length == 3 && top->value > t.topValue ? top->value : high;
  for (int i = p.s; i < p.n; ++i) {
    // Joining a group of the same value lets the card help answer larger tricks too.
    if (p.plays[i].value == value && !p.plays[i].sequence) {
      p.plays[i].AddSuit(top->SingleSuit());
      return from;
    }
  }
  p.plays[p.n++] = DaifugoPlay::Make(value, 0, top->SingleSuit(), 0);
  return from;
}

DaifugoPlay ScoredAnswer(Position& p, int from, bool exactFound) {
  from = WidenCandidates(p, from, exactFound);
  const DaifugoTable& t = p.table;
  const DaifugoRules& r = p.rules;
  int c = Clamp4(t.trickCardCount);
  DaifugoPlay best;
  int bestScore = 0;
  int lastLeadBeaters = p.LeadBeaters(p.plays[p.n - 1]);
  for (int i = from; i < p.n; ++i) {
    DaifugoPlay play = p.plays[i];
    int k = t.CanBeat(play, r, p.j);
    if (k == kBeatNo || play.sequence) continue;
    if (k == kBeatWithJokers && r.eightCut && ShowsEight(play, r)) continue;
    FitCount(play, t, r, k, t.trickCardCount);
    if (play.CardCount() != t.trickCardCount) continue;
    int v = std::clamp(play.value, 1, 14), a = p.plays[i].CardCount();
    int score = 25 * p.seat.talk + 6 * p.h, hold = 0;
    // Beaters on the trick as it stands; compared below with LeadBeaters, which judges the same
    // play on an emptied table.
    int onTable = p.Beaters(play, t);
    if (k == kBeatWithJokers) {
      int extra = lastLeadBeaters == 0 ? 6 : (r.jokerReturn == 1 ? 1 : 4);
      // Jokers on weak cards that can be beaten cost most: a single of value 3, one beater and
      // extra 4 give 62 * (3 * 1 * 4 + 4) = 992. With no beaters only extra remains.
      hold += kDumpWeight[v] * ((4 - Clamp4(a)) * onTable * (onTable + 1) * (onTable + 1) + extra);
    } else if (k == kBeatOver) {
      hold += kDumpWeight[v] * (3 * onTable * onTable + t.trickCardCount - a + 2);
    }
    if (p.threat >= 0) {
      score += p.game.finishCount == 0 || p.game.IsLastTwo() ? 128 : 96;
      if (p.threat == p.game.trickOwner) score += (p.seat.talk + 40) * kKeepWeight[std::clamp(t.topValue, 1, 14)] / 8;
      if (r.capitalFall && p.seat.rank == 1) score += kDumpWeight[v] * (p.seat.talk + 25);
    }
    if (p.game.IsLastTwo() && p.NextCards() < p.h % 2 + 4) score += 8192;
    // If fewer groups beat the play now than would beat it as a lead, the present trick is the
    // better moment for it.
    if ((r.numberLock || r.suitLockMode) && !p.game.IsLastTwo()) {
      int lead = p.LeadBeaters(play);
      if (onTable < t.trickCardCount && onTable < lead) {
        score += 1024;
      } else if (onTable < lead) {
        score += 16;
      }
    }
    if (r.elevenBackActive) {
      if (play.jokers > 0 && onTable < p.LeadBeaters(play)) {
        score += 1536;
      } else if (r.jokerReturn == 1 && p.x > 0 && v == 13 && play.HasSuit(kSpade)) {
        hold += 128;
      } else {
        score += 256 * v;
      }
    }
    if (play.jokers > 0 && onTable > 0) hold += r.jokerReturn == 2 ? 16 * p.h + 96 : 32 * p.h + 256;
    if (p.seat.rank == 21) score += 256;
    bool needsJokers = k == kBeatWithJokers;
    // Weaker groups left behind count against the answer, equal or stronger ones for it. Against a
    // single, a lone 3 costs 4 * 62 = 248 and a lone 12 adds 4 * 65 = 260.
    for (int g = p.s; g < p.n; ++g) {
      if (g == i) continue;
      const DaifugoPlay& other = p.plays[g];
      int b = Clamp4(other.CardCount()), leadBeaters = p.LeadBeaters(other);
      if (leadBeaters == 0) score += 144;
      // The jokers join this comparison only if the answer uses none and they could be beaten as a
      // lead; otherwise they are valued separately below.
      if (!p.IsJokers(g) || (!needsJokers && leadBeaters > 0)) {
        if (other.value < v) {
          hold += kWeakerCost[c][b] * kDumpWeight[other.value];
        } else {
          score += kStrongerBonus[c][b] * kKeepWeight[other.value];
        }
        continue;
      }
      // The jokers kept back: what they are worth once this answer has taken its share.
      DaifugoPlay left = other;
      if (needsJokers) left.jokers -= play.jokers;
      if (left.jokers <= 0) continue;
      int beaters = needsJokers ? p.Beaters(left, t) : leadBeaters;
      if (beaters == 0) {
        score += kStrongerBonus[c][Clamp4(left.jokers)] * kKeepWeight[14];
      } else if (r.jokerReturn == 2) {
        score += kStrongerBonus[c][1] * 60;
      }
    }
    int total = score - hold;
    // Ties go to the later candidate when h is above 4, and then even a total of 0 can play.
    // Negative totals never do.
    if (total > bestScore || (total == bestScore && p.h > 4)) {
      best = play;
      bestScore = total;
    }
  }
  return best;
}

// Play i fitted to the trick, or an empty play when it cannot beat it.
DaifugoPlay Fitted(const Position& p, int i, int* result = nullptr) {
  DaifugoPlay play = p.plays[i];
  int k = p.table.CanBeat(play, p.rules, p.j);
  if (result) *result = k;
  if (k == kBeatNo || play.sequence) return {};
  FitCount(play, p.table, p.rules, k, p.table.trickCardCount);
  return play;
}

// Tries plays in order; a play is dropped when `drop` says so.
DaifugoPlay TryInOrder(const Position& p, std::initializer_list<std::pair<int, std::function<bool(const DaifugoPlay&, int)>>> tries) {
  for (const auto& [index, drop] : tries) {
    if (index < 0 || index >= p.n) continue;
    int k = 0;
    DaifugoPlay play = Fitted(p, index, &k);
    if (play.CardCount() && !drop(play, k)) return play;
  }
  return {};
}

// An exact fit empties the hand. Splitting a group is judged by value and surplus: with talk 5 and
// h 5, a pair of 8 against a single passes if it can be beaten, as 8 + 3 < 12.
DaifugoPlay AnswerOnePlay(Position& p, int pIndex, int k) {
  DaifugoPlay play = Fitted(p, pIndex);
  if (k == kBeatExact) return p.rules.elevenBackActive && p.IsForbiddenTwo(play) ? DaifugoPlay{} : play;
  if (k == kBeatWithJokers) return {};
  int extra = p.plays[pIndex].CardCount() - p.table.trickCardCount;
  bool weak = p.Beaters(play, p.table) > 0 && play.value + 3 * extra < 13 - (p.seat.talk + p.h) / 10;
  return weak ? DaifugoPlay{} : play;
}

DaifugoPlay AnswerTwoPlays(Position& p, int pIndex, int k) {
  const DaifugoPlay* L = p.plays;
  const DaifugoTable& t = p.table;
  int c = t.trickCardCount;
  if (pIndex == 0) {
    int k1 = t.CanBeat(L[1], p.rules, 0);
    bool l1Fits = k1 == kBeatExact || k1 == kBeatOver;
    // Jokers may not come last, so they go now: alone if nothing beats them, else with L[0]. Cut
    // drops ordinary cards first, so a pair plus a joker against a pair plays one card and the
    // joker and keeps one to finish.
    if (p.j && p.rules.noJokerFinish) {
      if (k != kBeatExact || p.j >= c || p.LeadBeaters(L[0]) > 0) {
        if (l1Fits && p.Beaters(Fitted(p, 1), t) == 0) return Fitted(p, 1);
        DaifugoPlay all = Cut(WithJokers(L[0], p.j), t, p.rules, c);
        // Cutting may leave the jokers alone, which a number lock refuses.
        return t.CanBeat(all, p.rules, 0) == kBeatExact ? all : Fitted(p, 0);
      }
      return Fitted(p, 0);
    }
    // L[1] goes first if nothing beats it or it may not finish, provided L[0] can end the hand.
    // Otherwise an L[1] that may not finish makes the seat pass.
    if (l1Fits && (p.Beaters(Fitted(p, 1), t) == 0 || L[1].noFinish) && !L[0].noFinish) return Fitted(p, 1);
    return L[1].noFinish ? DaifugoPlay{} : Fitted(p, 0);
  }
  DaifugoPlay play = Fitted(p, 1);
  if (k == kBeatWithJokers || L[0].noFinish) return {};
  int b = p.Beaters(play, t);
  // A beatable answer is held back, unless L[1] may not finish or only a joker that L[0] can
  // return would beat it.
  bool beaten = b > 0 && (b >= c || (2 * p.h + 5 >= p.seat.talk && p.h % 3 != 0)) && !L[1].noFinish;
  bool returnChance = c == 1 && b == p.x && CanReturnJoker(L[0], p.rules);
  bool lowRest = p.j == 0 || (L[0].value + L[0].CardCount() <= 7 - (p.seat.talk + p.h) / 12 &&
                              (p.rules.jokerReturn != 2 || 2 * p.h + 9 >= p.seat.talk));
  return beaten && !returnChance && lowRest ? DaifugoPlay{} : play;
}

// Three plays of which the answer needs jokers.
DaifugoPlay AnswerThreeWithJokers(Position& p, int pIndex) {
  const DaifugoPlay* L = p.plays;
  int c = p.table.trickCardCount;
  auto weakTest = [&](const DaifugoPlay& play) {
    int b = p.Beaters(play, p.table);
    return b > 0 && (p.LeadBeaters(L[2]) == 0 || (b >= c && c < 3) || (2 * p.h + 5 >= p.seat.talk && p.h % 3 != 1));
  };
  // A weak L[0] gives way to L[1] only if that needs jokers too; otherwise the seat passes.
  if (pIndex == 0) {
    DaifugoPlay play = Fitted(p, 0);
    if (!weakTest(play) && !L[1].noFinish) return play;
    int k1 = p.table.CanBeat(L[1], p.rules, p.j);
    if (k1 != kBeatWithJokers) return {};
  }
  DaifugoPlay play = Fitted(p, 1);
  bool drop = (weakTest(play) && play.value != 13) || L[0].noFinish;
  return drop ? DaifugoPlay{} : play;
}

DaifugoPlay AnswerGroup(Position& p) {
  const DaifugoTable& t = p.table;
  const DaifugoRules& r = p.rules;
  const DaifugoPlay* L = p.plays;
  int pIndex = -1, k = kBeatNo;
  // An exact fit without jokers is looked for first, so that no group is split and no joker spent
  // while one exists.
  for (int i = p.s; i < p.n && pIndex < 0; ++i) {
    if (t.CanBeat(L[i], r, 0) == kBeatExact) pIndex = i, k = kBeatExact;
  }
  for (int i = p.s; i < p.n && pIndex < 0; ++i) {
    int beat = t.CanBeat(L[i], r, p.j);
    if (beat != kBeatNo) pIndex = i, k = beat;
  }
  if (pIndex < 0) return {};
  if (p.n == 1) return AnswerOnePlay(p, pIndex, k);
  if (p.n == 2) return AnswerTwoPlays(p, pIndex, k);
  bool three = p.n == 3;
  int c = t.trickCardCount;
  auto beatenOften = [&](const DaifugoPlay& play, int) { return p.Beaters(play, t) >= p.h % 2 + 1; };
  auto lastJokers = [&](const DaifugoPlay& play, int) {
    return p.Beaters(play, t) > 0 && (r.jokerReturn == 1 || p.h > 7);
  };
  auto weakFirst = [&](const DaifugoPlay& play, int result) {
    return result == kBeatWithJokers && p.Beaters(play, t) > 0 && p.LeadBeaters(L[2]) == 0;
  };
  if (three && k == kBeatWithJokers && pIndex <= 1) return AnswerThreeWithJokers(p, pIndex);
  // L[1] may not finish, so L[0] is not offered: either L[1] goes or the jokers do.
  if (three && k == kBeatExact && p.j && L[1].noFinish) return TryInOrder(p, {{1, beatenOften}, {2, lastJokers}});
  if (k != kBeatExact || !p.j || !(L[0].noFinish || L[1].noFinish) || !three) {
    if ((three || (p.n == 4 && p.j)) && r.noEightFinish && L[2].noFinish && (L[0].noFinish || L[1].noFinish)) {
      return TryInOrder(p, {{L[1].noFinish ? 1 : 0, weakFirst}, {2, beatenOften}});
    }
    if (pIndex == 1 && (three || (p.n == 4 && p.j))) {
      DaifugoPlay play = Fitted(p, 1);
      if (p.Beaters(play, t) < c) return play;
    }
    return ScoredAnswer(p, pIndex, k == kBeatExact);
  }
  // Reached only when L[0] may not finish and L[1] may, so L[0] is tried first and the jokers
  // after it.
  return TryInOrder(p, {{0, weakFirst}, {2, lastJokers}});
}

bool ReturnThrees(const DaifugoPlay& play, const DaifugoRules& rules) {
  if (rules.jokerCount == 0 || play.sequence || play.value != 1) return false;
  return rules.jokerReturn == 2 || (rules.jokerReturn == 1 && play.HasSuit(kSpade));
}

}  // namespace

// Chooses from the same runs and groups the seat would play, so that giving breaks up little.
// flags needs 16 entries. Jokers, cutting eights and cards that return a joker are left out of the
// pairs and singles considered.
void PickGiveCards(DaifugoGame& game, uint8_t* flags, int seatIndex, int n) {
  DaifugoSeat& seat = game.seats[seatIndex];
  const DaifugoRules& r = game.rules;
  std::fill(flags, flags + 16, 0);
  DaifugoPlay L[kMaxPlays];
  int count = ListPlays(L, seat.cards, seat.cardCount, game.table, r, seat.style);
  int s = 0;
  while (s < count && L[s].sequence) ++s;
  auto excluded = [&](const DaifugoPlay& play) {
    return play.value == 14 || ReturnThrees(play, r) || (r.eightCut && ShowsEight(play, r));
  };
  int pair = -1;
  for (int size = 2; size <= 4 && pair < 0; ++size) {
    for (int i = s; i < count && pair < 0; ++i) {
      if (L[i].CardCount() == size && !excluded(L[i])) pair = i;
    }
  }
  int singles[2], found = 0;
  auto isSingle = [&](int i) { return L[i].CardCount() == 1 && !excluded(L[i]); };
  for (int i = s; i < count && found < 2; ++i) {
    if (!isSingle(i)) continue;
    if (r.startRule == 2 && L[i].value == 1 && L[i].HasSuit(kDiamond)) continue;
    bool lowWithNeighbour = false;
    // Low singles close together are kept where the order can turn, as they then become high. The
    // second pass takes them if singles are still short.
    if (L[i].value <= 2 && (r.revolutionAllowed || r.elevenBack)) {
      for (int k = i + 1; k < count; ++k) lowWithNeighbour |= isSingle(k) && L[k].value <= L[i].value + 2;
    }
    if (!lowWithNeighbour) singles[found++] = i;
  }
  for (int i = s; i < count && found < 2; ++i) {
    if (isSingle(i) && (found == 0 || singles[0] != i)) singles[found++] = i;
  }
  DaifugoPlay give[2];
  int gives = 0;
  int nonSequence = count - s;
  auto cut = [&](DaifugoPlay play, int m) { return Cut(play, game.table, r, m); };
  if (nonSequence <= 1 || (s > 0 && pair < 0 && found < n)) {
    give[gives++] = cut(L[0], n);
  } else if (pair >= 0 && found > 0) {
    int average = found == 2 ? (L[singles[0]].value + L[singles[1]].value) / 2 : L[singles[0]].value;
    // A triple adds one card to the single, but a plain pair is given whole and the single stays.
    if (n == 2 && found == 1) {
      give[gives++] = L[singles[0]];
      give[gives++] = L[pair].CardCount() > 2 ? cut(L[pair], 1) : L[pair];
      if (L[pair].CardCount() <= 2) gives = 1, give[0] = L[pair];
    } else if (L[pair].value - 4 * n + 12 < average) {
      give[gives++] = cut(L[pair], n);
    } else {
      for (int i = 0; i < std::min(found, n); ++i) give[gives++] = L[singles[i]];
    }
  } else if (found > 0) {
    for (int i = 0; i < std::min(found, n); ++i) give[gives++] = L[singles[i]];
  } else if (pair >= 0) {
    give[gives++] = cut(L[pair], n);
  } else {
    give[gives++] = cut(L[0], n);
    if (count > 1 && give[0].CardCount() < n) give[gives++] = cut(L[1], n - give[0].CardCount());
  }
  for (int i = 0; i < gives; ++i) {
    DaifugoPlay play = give[i];
    // Jokers are not marked through a play; if that leaves too few marks, the last loop fills up
    // from the weakest card.
    play.jokers = 0;
    MarkCards(play, seat.cards, flags, seat.cardCount);
  }
  // Exactly n cards change hands: surplus marks go from the top, a shortfall is made up with the
  // weakest cards left.
  int marked = static_cast<int>(std::count(flags, flags + seat.cardCount, 1));
  for (int i = seat.cardCount - 1; i >= 0 && marked > n; --i) {
    if (flags[i]) flags[i] = 0, --marked;
  }
  for (int i = 0; i < seat.cardCount && marked < n; ++i) {
    if (!flags[i]) flags[i] = 1, ++marked;
  }
}

void ChooseGiveCards(DaifugoGame& game, uint8_t* flags, int seat) {
  PickGiveCards(game, flags, seat, game.ForcedGiveCount(game.seats[seat].rank));
}

// Returns 3 for a revolution, 4 for a lock that began with this play, 1 for a chance remark and 0
// for silence.
int PlayRemark(DaifugoGame& game) {
  const DaifugoTable& t = game.table;
  const DaifugoRules& r = game.rules;
  const DaifugoSeat& seat = game.seats[game.activeSeat];
  if (t.IsRevolution(r)) return 3;
  bool lockStarted = (t.suitLockStart != 0 && t.suitLockStart == t.trickPlays) ||
                     (t.numberLockStart != 0 && t.numberLockStart == t.trickPlays);
  bool eightEnds = r.eightCut && t.HasSpecial(8);
  if (lockStarted && !eightEnds) return 4;
  if (seat.rank == 21) return 0;
  int v = t.topValue, e = 36;
  if (v <= 4) e = 6;
  else if (v <= 7) e = 8;
  else if (v <= 9) e = 18;
  else if (v <= 11) e = 20;
  if (eightEnds) e = 40;
  int c = t.trickCardCount;
  // talk 5, value 12 and a pair give 5 + 36 + 6 = 47, so draws 0..40 of 60 bring a remark. The
  // draw advances the game's generator, so a replay must make this call at the same point.
  return game.random.Next(60) + 6 < seat.talk + e + c * (c + 1) ? 1 : 0;
}

}  // namespace DaifugoCpu
