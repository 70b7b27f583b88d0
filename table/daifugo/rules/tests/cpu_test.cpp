/*
 * Checks the computer player's decisions: which cards it plays, how it counts the cards that could
 * beat a play, how it divides a hand into plays, what it gives away in the exchange and what it
 * remarks. Most tests set up a Position, replace hands or the table, and read the answer from the
 * flags that ChoosePlay sets on the hand's slots. Rules that Put reads, such as the suit lock,
 * have to be set before Table is called. Seeded generators keep the random rounds repeatable.
 */
#include <gtest/gtest.h>

#include <set>

#include "table/daifugo/rules/daifugo_cpu.h"
#include "table/daifugo/rules/tests/fakes.h"

namespace {

// A record in mid-game with seat 1 (a computer character) to act.
struct Position {
  // Declared before the game, which is given its address: members are built in this order and
  // destroyed in reverse, so the display outlives the game.
  FakeDisplay display;
  DaifugoGame game{[] { return 3u; }, &display};

  Position() {
    // Reset marks the deck as unseen. Without it the unseen table holds zeros and CountBeaters
    // would find nothing left to beat a play.
    game.table.Reset(game.rules);
    game.activeSeat = game.trickOwner = 1;
    for (int i = 0; i < 4; ++i) {
      game.seats[i].talk = 5, game.seats[i].daring = 5, game.seats[i].style = 10;
      Hand(i, {{2, 1}, {6, 2}, {8, 3}, {10, 4}});
    }
  }
  // Replaces a seat's hand. The old slots are emptied first so that a shorter hand leaves no stale
  // cards behind, and the cards are sorted, so callers may list them in any order.
  void Hand(int seat, std::vector<DaifugoCard> cards) {
    DaifugoSeat& s = game.seats[seat];
    std::fill(std::begin(s.cards), std::end(s.cards), DaifugoCard{});
    SortCards(cards.data(), static_cast<int>(cards.size()));
    std::copy(cards.begin(), cards.end(), s.cards);
    s.cardCount = static_cast<int>(cards.size());
  }
  // Passes the lock flag as true, so the cards become the trick to beat instead of only counting
  // as seen.
  void Table(std::vector<DaifugoCard> cards) {
    game.table.Put(cards.data(), static_cast<int>(cards.size()), game.rules, true);
  }
  // Returns the cards ChoosePlay raised, in hand order; an empty list means a pass or no lead.
  // Flags are read against seat 1, so activeSeat has to stay 1.
  std::vector<DaifugoCard> Choose(int* result = nullptr) {
    uint8_t raised[16] = {};
    int r = DaifugoCpu::ChoosePlay(game, raised);
    if (result) *result = r;
    std::vector<DaifugoCard> chosen;
    for (int i = 0; i < game.seats[1].cardCount; ++i) {
      if (raised[i]) chosen.push_back(game.seats[1].cards[i]);
    }
    return chosen;
  }
};

TEST(Cpu, SameInputSameChoiceAndNoRandomDraw) {
  std::mt19937 rng(9);
  for (int round = 0; round < 200; ++round) {
    Position p;
    p.game.random.Seed(11);
    DaifugoGame deal([] { return 5u; }, nullptr);
    // Setting the low bit keeps the seed from being 0, which would take the fixed clock and repeat
    // one deal.
    deal.random.Seed(rng() | 1);
    deal.Deal();
    for (int i = 0; i < 4; ++i) {
      SortCards(deal.seats[i].cards, deal.seats[i].cardCount);
      p.Hand(i, std::vector<DaifugoCard>(deal.seats[i].cards, deal.seats[i].cards + deal.seats[i].cardCount));
    }
    // Odd rounds answer a single card of value 1 to 10; even rounds lead.
    if (round % 2) p.Table({{static_cast<int>(rng() % 10) + 1, 1}});
    auto first = p.Choose();
    auto second = p.Choose();
    EXPECT_EQ(first, second);
    // A generator with the same seed that nobody has used: had ChoosePlay drawn a number, the next
    // draws would differ.
    DaifugoRandom untouched(nullptr);
    untouched.Seed(11);
    EXPECT_EQ(p.game.random.Next(1000), untouched.Next(1000));
    if (!first.empty()) {
      EXPECT_TRUE(TestLegal(p.game.table, p.game.rules, first));
    }
  }
}

TEST(Cpu, CountBeaters) {
  Position p;
  const DaifugoCard hand[] = {{3, 1}};
  DaifugoPlay run = DaifugoPlay::Make(3, 1, kHeart, 0);
  run.ExtendTo(5);
  // A run counts no beaters, although the hearts of values 4 to 6 are still unseen.
  EXPECT_EQ(DaifugoCpu::CountBeaters(run, p.game.table, p.game.rules, hand, 1), 0);

  p.game.rules.jokerReturn = 1;
  DaifugoPlay joker = DaifugoPlay::Make(14, 0, 0, 1);
  EXPECT_EQ(DaifugoCpu::CountBeaters(joker, p.game.table, p.game.rules, hand, 1), 1);
  p.game.table.unseen[0][kSpade - 1] = 0;  // the three of spades has been played
  EXPECT_EQ(DaifugoCpu::CountBeaters(joker, p.game.table, p.game.rules, hand, 1), 0);
  const DaifugoCard withThree[] = {{1, kSpade}};
  p.game.table.unseen[0][kSpade - 1] = 1;
  EXPECT_EQ(DaifugoCpu::CountBeaters(joker, p.game.table, p.game.rules, withThree, 1), 0);  // own cards count as seen

  // A single ace (value 12): the unseen twos and the joker beat it.
  Position q;
  const DaifugoCard own[] = {{12, 1}};
  DaifugoPlay ace = DaifugoPlay::Make(12, 0, kSpade, 0);
  // Four twos and the one joker of the default rules make 5. The other aces are equal, not higher,
  // and do not count.
  EXPECT_EQ(DaifugoCpu::CountBeaters(ace, q.game.table, q.game.rules, own, 1), 5);
}

// With both bans on, values from 14 - 1 = 13 up cannot finish a hand, so leading either the two or
// the joker would leave a forbidden last card.
TEST(Cpu, StuckWithForbiddenFinishersNeverLeads) {
  Position p;
  p.game.rules.noJokerFinish = p.game.rules.noTwoFinish = 1;
  p.Hand(1, {{14, 1}, {13, 2}});
  int result = 0;
  EXPECT_TRUE(p.Choose(&result).empty());
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(p.game.IsStuckWithForbidden(1));
}

TEST(Cpu, LastPlayThatBeatsExactlyFinishes) {
  Position p;
  p.Table({{3, 1}, {3, 2}});
  p.Hand(1, {{8, 3}, {8, 4}});
  EXPECT_EQ(p.Choose(), (std::vector<DaifugoCard>{{8, 3}, {8, 4}}));
  // A single that beats the table exactly also goes.
  Position single;
  single.Table({{5, 1}});
  single.Hand(1, {{9, 2}});
  EXPECT_EQ(single.Choose(), (std::vector<DaifugoCard>{{9, 2}}));
}

// Answering a single with a pair of eights under eightCut, a ten beating it exactly first: the
// pair splits into a kept heart and a lost spade that score alike. The kept one lies before the
// ten, so scoring starts there and wins a tie while h <= 4; from h 5 the later candidate does.
TEST(Cpu, SplitEightBeforeTheFirstBeaterIsScored) {
  std::set<bool> tieBreaks;
  // The suits of the ten and the ace vary only to move the hash, so that the 16 hands fall on both
  // sides of the tie.
  for (int ten = 1; ten <= 4; ++ten) {
    for (int suit = 1; suit <= 4; ++suit) {
      Position p;
      p.game.rules.eightCut = 1;
      p.Table({{3, kDiamond}});
      p.Hand(1, {{6, kSpade}, {6, kHeart}, {8, ten}, {10, kClub}, {12, suit}});
      int h = HandHash(p.game.seats[1].cards, p.game.seats[1].cardCount, p.game.table.topValue);
      tieBreaks.insert(h <= 4);
      EXPECT_EQ(p.Choose(), (std::vector<DaifugoCard>{{6, h <= 4 ? kHeart : kSpade}})) << "h " << h;
    }
  }
  EXPECT_EQ(tieBreaks.size(), 2u);  // both sides of the tie were played
}

TEST(Cpu, ListPlaysSplitsRunsAndGroups) {
  Position p;
  const DaifugoCard hand[] = {{3, 2}, {4, 2}, {5, 2}, {7, 1}, {7, 3}, {14, 1}};
  DaifugoPlay plays[DaifugoCpu::kMaxPlays];
  int n = DaifugoCpu::ListPlays(plays, hand, 6, p.game.table, p.game.rules, 10);
  // The three plays are the run 3 to 5, the pair of sevens and the joker by itself. Without
  // straights the run falls apart into three singles, which makes 5.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(plays[0].sequence, 1);
  EXPECT_EQ(plays[0].value, 3);
  EXPECT_EQ(plays[0].CardCount(), 3);
  EXPECT_EQ(plays[1].value, 7);
  EXPECT_EQ(plays[1].CardCount(), 2);
  EXPECT_EQ(plays[2].value, 14);
  EXPECT_EQ(plays[2].noFinish, p.game.rules.noJokerFinish);
  p.game.rules.straightsAllowed = 0;
  EXPECT_EQ(DaifugoCpu::ListPlays(plays, hand, 6, p.game.table, p.game.rules, 10), 5);
}

TEST(Cpu, GiveCardsAreExactlyN) {
  std::mt19937 rng(4);
  for (int round = 0; round < 100; ++round) {
    DaifugoGame game([] { return 5u; }, nullptr);
    game.random.Seed(rng() | 1);
    game.table.Reset(game.rules);
    game.Deal();
    for (int n : {1, 2}) {
      for (int seat = 0; seat < 4; ++seat) {
        SortCards(game.seats[seat].cards, game.seats[seat].cardCount);
        uint8_t flags[16] = {};
        DaifugoCpu::PickGiveCards(game, flags, seat, n);
        // Counting over all 16 flags, with the check below that slots past the hand stay 0, shows
        // that the n flags are on real cards.
        EXPECT_EQ(std::count(flags, flags + 16, 1), n);
        for (int i = game.seats[seat].cardCount; i < 16; ++i) EXPECT_EQ(flags[i], 0);
      }
    }
  }
}

TEST(Cpu, Remarks) {
  Position p;
  p.game.rules.revolutionAllowed = 1;
  p.Table({{5, 1}, {5, 2}, {5, 3}, {5, 4}});
  EXPECT_EQ(DaifugoCpu::PlayRemark(p.game), 3);
  Position lock;
  lock.game.rules.suitLockMode = 2;
  lock.Table({{3, 1}});
  // The second play in the same suit sets the lock, and the remark is about that.
  lock.Table({{4, 1}});
  EXPECT_EQ(DaifugoCpu::PlayRemark(lock.game), 4);
  Position fallen;
  // Rank 21 is the fallen capital's; that seat gets remark 0.
  fallen.game.seats[1].rank = 21;
  fallen.Table({{3, 1}});
  EXPECT_EQ(DaifugoCpu::PlayRemark(fallen.game), 0);
}

}  // namespace
