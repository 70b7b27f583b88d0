// Fakes for the daifugo record's display and a legality check written apart from the rules code,
// shared by the flow, match and network tests.
#pragma once

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "table/daifugo/rules/daifugo_game.h"

// Records what the game asks of its display. Icons, moods and speech keep the latest value for
// each slot, which must be 0 to 3, while effects keep their whole history in order.
class FakeDisplay : public DaifugoDisplay {
 public:
  void SetIcon(int slot, int character) override { icons[slot] = character; }
  void SetMood(int slot, int mood) override { moods[slot] = mood; }
  void AnimateIcons() override { ++animations; }
  void SetSpeechText(int slot, const std::string& text) override { speech[slot] = text; }
  void SetNames(const std::array<std::string, 4>& all) override { names = all; }
  void PlayEffect(int effect) override { effects.push_back(effect); }
  // True if the effect came at any time since the list was last cleared, so a test about one play
  // clears effects first.
  bool Played(int effect) const { return std::count(effects.begin(), effects.end(), effect) > 0; }

  std::array<int, 4> icons{}, moods{};
  std::array<std::string, 4> speech, names;
  std::vector<int> effects;
  int animations = 0;
};

// Whether `cards` may go on `table` under `rules`: kind, count, strictly higher or a joker return,
// and the locks. Written from the rules of play, not from the library's helpers.
inline bool TestLegal(const DaifugoTable& table, const DaifugoRules& rules, std::vector<DaifugoCard> cards) {
  // Jokers have the highest value, 14, and so sort last; the first `ordinary` entries are the
  // other cards.
  std::sort(cards.begin(), cards.end(), [](auto a, auto b) { return a.value != b.value ? a.value < b.value : a.suit < b.suit; });
  int n = static_cast<int>(cards.size());
  if (n == 0) return false;
  int jokers = static_cast<int>(std::count_if(cards.begin(), cards.end(), [](auto c) { return c.value == 14; }));
  int ordinary = n - jokers;
  // With only jokers the range is empty and this is true, so jokers alone count as a group.
  bool sameValue = std::all_of(cards.begin(), cards.begin() + ordinary, [&](auto c) { return c.value == cards[0].value; });
  bool run = false;
  if (rules.straightsAllowed && n >= 3 && ordinary >= 1) {
    bool oneSuit = std::all_of(cards.begin(), cards.begin() + ordinary, [&](auto c) { return c.suit == cards[0].suit; });
    bool distinct = true;
    for (int i = 1; i < ordinary; ++i) distinct &= cards[i].value != cards[i - 1].value;
    // Jokers fill the gaps or lengthen the run upwards: 5, 7 and a joker pass, as 7 - 5 = 2 is
    // below 3. The run may not go past 13, so 12, 13 and a joker fail with 12 + 2 = 14.
    run = oneSuit && distinct && cards[ordinary - 1].value - cards[0].value < n && cards[0].value + n - 1 <= 13;
  }
  bool leadRun = run && !(ordinary >= 2 && sameValue);
  if (table.trickPlays == 0) return sameValue || leadRun;
  int low = cards[0].value;
  // This has to come before the count and height checks: three threes answer a single card, and
  // their value 1 is below the joker's 14.
  if (table.topValue == 14 && table.trickCardCount == 1 && low == 1 && rules.jokerReturn) {
    if (rules.jokerReturn == 1) return n == 1 && cards[0].suit == 1;
    return n == 3 && jokers == 0 && sameValue;
  }
  if (n != table.trickCardCount) return false;
  // One card with two jokers is both a group and a run, so the kind on the table decides how it is
  // taken.
  if (table.sequence ? !leadRun : !sameValue) return false;
  // No look at rules.inverted is needed, because a revolution rewrites the card values themselves
  // as 14 minus the value.
  if (low <= table.topValue) return false;
  if (rules.numberLock && table.nextValue && low != table.nextValue) return false;
  if (rules.suitLockMode && table.lockedSuits) {
    // Jokers alone need one card for each locked suit.
    if (ordinary == 0) return n >= __builtin_popcount(table.lockedSuits);
    int suits = 0;
    for (int i = 0; i < ordinary; ++i) suits |= 1 << (cards[i].suit - 1);
    if ((suits & table.lockedSuits) != table.lockedSuits) return false;
  }
  return true;
}

// Every legal play of a hand as slot lists (the slots of one subset of the hand each).
inline std::vector<std::vector<int>> LegalPlays(const DaifugoGame& game, int seat) {
  const DaifugoSeat& s = game.seats[seat];
  std::vector<std::vector<int>> plays;
  bool lead = game.table.trickPlays == 0;
  for (int mask = 1; mask < (1 << s.cardCount); ++mask) {
    int size = __builtin_popcount(mask);
    // Drops most subsets before the full check. An answer has as many cards as the trick, except
    // that three threes may return a lone joker; leads are tried up to six cards.
    if (lead ? size > 6 : (size != game.table.trickCardCount && size != 3)) continue;
    std::vector<DaifugoCard> cards;
    std::vector<int> slots;
    for (int i = 0; i < s.cardCount; ++i) {
      if (mask & (1 << i)) cards.push_back(s.cards[i]), slots.push_back(i);
    }
    if (TestLegal(game.table, game.rules, cards)) plays.push_back(slots);
  }
  return plays;
}

// The local player: a random legal play through the selection buttons, or a pass.
class RandomPlayer {
 public:
  explicit RandomPlayer(std::mt19937& rng) : rng_(rng) {}

  // Meant to be called between steps; it does nothing unless the game waits for the local player.
  // An answer is passed one time in four even when a play exists, but a lead cannot be passed.
  void Act(DaifugoGame& game) {
    if (game.flowState == DaifugoGame::kHumanGive) return Give(game);
    if (game.flowState == DaifugoGame::kConfirmPass) return game.ConfirmPassButton();
    if (game.flowState == DaifugoGame::kResult && !game.matchOver) return game.Continue();
    if (game.flowState != DaifugoGame::kHumanSelect || game.waitCounter) return;
    auto plays = LegalPlays(game, 0);
    std::shuffle(plays.begin(), plays.end(), rng_);
    bool lead = game.table.IsEmpty();
    if (!lead && (plays.empty() || rng_() % 4 == 0)) return game.HumanSelect(DaifugoGame::kSelectPass);
    for (const auto& slots : plays) {
      game.HumanSelect(DaifugoGame::kClear);
      for (int slot : slots) {
        // Pressing a raised slot submits the selection, so slots that are already up are skipped.
        if (!game.seats[0].raised[slot]) game.HumanSelect(slot);
        if (game.flowState != DaifugoGame::kHumanSelect) return;
      }
      // On a lead the game cannot tell when the selection is complete, so a second press on a
      // raised card plays it.
      if (lead) game.HumanSelect(slots[0]);
      if (game.flowState != DaifugoGame::kHumanSelect) return;
      // Still selecting means the game refused the cards, for instance for a forbidden finish,
      // which TestLegal does not check.
      ++refused;
    }
    if (!lead) return game.HumanSelect(DaifugoGame::kSelectPass);
    ++stuckLeads;  // every lead refused (forbidden finishing): the test fails below
  }

  int refused = 0, stuckLeads = 0;

 private:
  // Presses different slots in random order until the game leaves the giving state, so the number
  // of cards to give need not be known here.
  void Give(DaifugoGame& game) {
    std::vector<int> slots(game.seats[0].cardCount);
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) slots[i] = i;
    std::shuffle(slots.begin(), slots.end(), rng_);
    for (int slot : slots) {
      if (game.flowState != DaifugoGame::kHumanGive) return;
      game.HumanGiveSelect(slot);
    }
  }
  // Shared with the caller, not copied, so the generator must outlive the player.
  std::mt19937& rng_;
};
