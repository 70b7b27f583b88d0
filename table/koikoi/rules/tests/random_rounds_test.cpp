// Whole rounds between two computer players through the shared turn rules, from many seeds and
// rule settings: the cards stay accounted for, the field stays within its rows, captures match,
// every answer is legal, and each round ends as the rules say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "table/engine/app/koikoi_app.h"
#include "table/engine/system/pad.h"
#include "table/koikoi/rules/play_table.h"

namespace {

// Totals over all seeds. The test reads them at the end to prove that the random rounds really
// reached the branches the checks cover.
struct Tally {
  int wins = 0, privileges = 0, stacksTaken = 0, choices = 0, redeals = 0;
};

// Plays one round for one seed. Nothing here resets the table between rounds, so the test builds a
// new runner for each seed.
class RoundRunner {
 public:
  explicit RoundRunner(unsigned seed) : seed_(seed) {
    // Seeding comes first because the switches and then both players' weights are drawn from
    // std::rand. Another call in between would change the set-up that a seed number stands for.
    std::srand(seed);
    RuleSwitches& s = table_.switches;
    s.handThree = std::rand() & 1, s.rainFourBrights = std::rand() & 1, s.viewing = std::rand() & 1;
    s.rainWashes = std::rand() & 1, s.cupAsChaff = std::rand() & 1;
    for (TNPCPlayer& p : npc_) p.weights.Setup(std::rand() % 8);
  }

  void Play(Tally& tally) {
    Deal(tally);
    table_.BeginRound(npc_[0]);
    // One hand card goes each turn, so the hands run out long before 40 turns. The bound turns a
    // round that never ends into a failure instead of a hang.
    for (int turn = 0; turn < 40; ++turn) {
      const int seat = table_.current;
      TNPCPlayer& p = npc_[seat];
      table_.PointPlayer(p, seat);
      FudaList& hand = table_.hands[seat];
      p.SetTurn(0, static_cast<int>(hand.size()), 0);
      p.Select(pad_, app_);
      // The index must be known to lie inside the hand before hand[p.result] reads it, as the
      // vector does not check it.
      ASSERT_TRUE(p.result >= 0 && p.result < static_cast<int>(hand.size())) << Where() << "hand index " << p.result;
      TFuda* played = hand[p.result];
      hand.erase(hand.begin() + p.result);
      // Collects what both landings take. The cards reach the piles only after the drawn card has
      // landed as well.
      std::vector<TFuda*> captured;
      Land(played, p, TPlayerBase::kChoosePlayedMatch, captured, tally);
      TFuda* drawn = CardList::PopBack(table_.deck);
      ASSERT_NE(drawn, nullptr) << Where();
      drawn->faceDown = 0;
      Land(drawn, p, TPlayerBase::kChooseDrawnMatch, captured, tally);
      for (TFuda* c : captured) table_.AddCaptures(c);
      table_.CompactAfterTurn();
      CheckCardsAccountedFor();
      ASSERT_LE(table_.field.slots.size(), 16u) << Where();
      // A fatal assertion inside Land or CheckCardsAccountedFor returns from that function only,
      // so Play has to look for the failure itself and stop.
      if (HasFailure()) return;
      const bool made = table_.DetectYaku();
      // With an empty hand there is no turn left to play for, so a yaku ends the round without
      // asking the player.
      if (made && (hand.empty() || !p.WantsKoikoi())) {
        EXPECT_GT(table_.yaku[seat].RoundPoints(), 0) << Where() << "a win without points";
        ++tally.wins;
        return;
      }
      if (!made && table_.hands[0].empty() && table_.hands[1].empty()) {
        // A turn uses one hand card and one deck card, so the deck must run out together with the
        // two hands.
        EXPECT_TRUE(table_.deck.empty()) << Where();
        // Detection does not set this flag, so it is set here on seat 0, the dealer. RoundPoints
        // then gives 10 whatever else the record holds.
        table_.yaku[0].dealersPrivilege = 1;
        EXPECT_EQ(table_.yaku[0].RoundPoints(), 10) << Where();
        ++tally.privileges;
        return;
      }
      table_.current = 1 - seat;
    }
    ADD_FAILURE() << Where() << "the round did not end";
  }

 private:
  static bool HasFailure() { return ::testing::Test::HasFailure(); }
  std::string Where() const { return "seed " + std::to_string(seed_) + ": "; }

  // Deals until the table accepts the cards. Passing true confirms any redeal that needs a
  // request, so none is left open. A failure here leaves only Deal, and Play stops at its own
  // check later.
  void Deal(Tally& tally) {
    for (int deals = 0; deals < 1000; ++deals) {
      table_.DealCards();
      if (!table_.NeedsRedeal(0, 1, true)) return;
      ++tally.redeals;
    }
    FAIL() << Where() << "no deal without a redeal";
  }

  // A played or drawn card: it captures the slot the rules give (asking the player between two),
  // or lies down on the field.
  void Land(TFuda* card, TNPCPlayer& p, int mode, std::vector<TFuda*>& captured, Tally& tally) {
    const int month = card->month;
    TFuda* match = nullptr;
    switch (table_.LandingFor(month)) {
      case PlayTable::Landing::kField: {
        int x = 0, y = 0;
        // The free position has to be read before Add, which takes it. The card must then lie at
        // that same place.
        table_.field.NextFreePosition(x, y);
        table_.field.Add(card);
        EXPECT_EQ(card->x, x) << Where() << "the card lies where it flew";
        EXPECT_EQ(card->y, y) << Where();
        return;
      }
      case PlayTable::Landing::kChoose: {
        ++tally.choices;
        TFuda* both[2];
        ASSERT_TRUE(table_.field.MatchCards(month, both));
        p.drawMatchA = both[0];
        // The second choice is looked up with the flag true, the same value TakeMatch gets below
        // when the answer is 1.
        p.drawMatchB = table_.field.slots[table_.field.FindMonth(month, true)];
        p.SetTurn(mode, 2, 0);
        p.Select(pad_, app_);
        ASSERT_TRUE(p.result == 0 || p.result == 1) << Where() << "match answer " << p.result;
        match = table_.TakeMatch(month, p.result != 0);
        break;
      }
      case PlayTable::Landing::kFirst: match = table_.TakeMatch(month, false); break;
    }
    ASSERT_NE(match, nullptr) << Where();
    EXPECT_EQ(match->month, month) << Where();
    // One slot can hold a stack of several cards, and taking the slot captures them all, so each
    // member's month is checked.
    if (auto* stack = dynamic_cast<TBa3Fuda*>(match)) {
      ++tally.stacksTaken;
      for (TFuda* c : stack->members) EXPECT_EQ(c->month, month) << Where();
    }
    captured.push_back(card);
    captured.push_back(match);
  }

  // Counts each card by number across deck, hands, field and piles. It must run after AddCaptures,
  // since cards still waiting in the captured list are in none of these places.
  void CheckCardsAccountedFor() {
    int seen[kCardCount] = {};
    auto count = [&](const FudaList& list) {
      for (const TFuda* c : list) ++seen[c->card];
    };
    count(table_.deck);
    for (const FudaList& hand : table_.hands) count(hand);
    for (const TFuda* slot : table_.field.slots) {
      // A stack is counted by its members and an empty slot is passed over.
      if (const auto* stack = dynamic_cast<const TBa3Fuda*>(slot))
        for (const TFuda* c : stack->members) ++seen[c->card];
      else if (slot)
        ++seen[slot->card];
    }
    bool cupInPiles = false;
    for (const auto& seatPiles : table_.piles)
      for (const FudaList& pile : seatPiles)
        for (const TFuda* c : pile) cupInPiles |= c->card == cards::kSakeCup, ++seen[c->card];
    for (int c = 0; c < kCardCount; ++c) {
      // With cupAsChaff on, a captured sake cup lies in the animal pile and in the chaff pile, so
      // it is seen twice. Anywhere else it is seen once.
      const int expected = c == cards::kSakeCup && cupInPiles && table_.switches.cupAsChaff ? 2 : 1;
      EXPECT_EQ(seen[c], expected) << Where() << "card " << c;
    }
  }

  unsigned seed_;
  PlayTable table_;
  TNPCPlayer npc_[2];
  Pad pad_{0, 0};
  App app_{KoikoiScenes{}};
};

}  // namespace

TEST(RandomRounds, CardsRulesAndAnswersHoldFromDealToScore) {
  Tally tally;
  // Stops at the first seed that fails, so the messages name one round only.
  for (unsigned seed = 1; seed <= 1500 && !::testing::Test::HasFailure(); ++seed) RoundRunner(seed).Play(tally);
  // A round that runs to its end adds one to exactly one of these two counters, so a round cut
  // short shows up in the sum.
  EXPECT_EQ(tally.wins + tally.privileges, 1500);
  // The rounds reached the cases the checks are about. (Computers that stop on their first yaku
  // almost never leave a round to the dealer's privilege: that ending has its own tests.)
  EXPECT_GT(tally.stacksTaken, 0);
  // If no round ever offered a choice between two slots, the checks in that branch would pass
  // without having run.
  EXPECT_GT(tally.choices, 0);
  EXPECT_GT(tally.redeals, 0);
  std::printf("%d wins, %d by the dealer's privilege, %d stacks taken, %d choices, %d redeals\n", tally.wins,
              tally.privileges, tally.stacksTaken, tally.choices, tally.redeals);
}
