// Whole matches under random house rules: three computer seats and a random legal chooser for the
// local seat, checked for legality, card conservation, scores and termination.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "table/daifugo/rules/tests/fakes.h"

namespace {

// Each entry is the number of choices of one settings row and is used as a divisor, so it must not
// be 0. An entry of 3 yields a choice of 0, 1 or 2.
constexpr uint8_t kRowChoices[22] = {4, 3, 2, 2, 2, 3, 2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2};

DaifugoSettings RandomSettings(std::mt19937& rng) {
  DaifugoSettings settings;
  settings.playMode = 1;
  for (int row = 0; row < 22; ++row) settings.choices[row] = static_cast<uint8_t>(rng() % kRowChoices[row]);
  // This replaces the value the loop has already drawn for row 0. Both draws advance the
  // generator, so removing either one changes the settings and matches that follow.
  settings.choices[0] = static_cast<uint8_t>(rng() % 2);  // 3 or 5 games keep the run short
  for (int seat = 0; seat < 4; ++seat) settings.characterIds[seat] = static_cast<int>(rng() % 8);
  return settings;
}

struct Checker {
  // Must run before the game steps, while the cards of the coming play still lie raised in the
  // active seat's hand and the table still shows what they have to beat.
  void BeforeStep(const DaifugoGame& game) {
    if (game.flowState == DaifugoGame::kPlayCards && game.subState == 1 && game.waitCounter == 0) CheckPlay(game);
    if ((game.flowState == DaifugoGame::kHumanTurn || game.flowState == DaifugoGame::kOtherTurn) && !game.exchanging) {
      CheckCards(game);
    }
    EXPECT_LE(game.stackDepth, 3);
    maxDepth = std::max(maxDepth, game.stackDepth);
    // The result state can last for several steps. Remembering the round number makes its scores
    // be summed and its game be counted once.
    if (game.flowState == DaifugoGame::kResult && game.roundNumber != scoredRound) {
      scoredRound = game.roundNumber;
      int sum = 0;
      for (const DaifugoSeat& seat : game.seats) sum += seat.score;
      EXPECT_EQ(sum, 0) << "round " << game.roundNumber;
      ++games;
    }
  }

  void CheckPlay(const DaifugoGame& game) {
    const DaifugoSeat& seat = game.seats[game.activeSeat];
    std::vector<DaifugoCard> cards;
    for (int i = 0; i < seat.cardCount; ++i) {
      if (seat.raised[i]) cards.push_back(seat.cards[i]);
    }
    ++plays;
    std::string shown, hand;
    for (int i = 0; i < seat.cardCount; ++i) hand += " " + std::to_string(seat.cards[i].value) + "/" + std::to_string(seat.cards[i].suit);
    for (const DaifugoCard& card : cards) shown += " " + std::to_string(card.value) + "/" + std::to_string(card.suit);
    EXPECT_TRUE(TestLegal(game.table, game.rules, cards))
        << "seat " << game.activeSeat << " plays" << shown << " on top " << game.table.topValue << " of "
        << game.table.trickCardCount << (game.table.sequence ? " in a run" : "") << ", next " << game.table.nextValue
        << ", locked " << game.table.lockedSuits << ", return " << game.rules.jokerReturn << ", hand" << hand;
    // Only the local seat is held to the finisher rule, and the very first play is exempt under
    // start rule 2.
    if (game.activeSeat != 0 || (game.rules.startRule == 2 && game.table.cardsPlayed == 0)) return;
    // The local seat never finishes with, nor keeps only, forbidden finishers (unless it held only them).
    bool onlyForbidden = true;
    for (int i = 0; i < seat.cardCount; ++i) onlyForbidden &= game.rules.IsForbiddenFinisher(seat.cards[i]);
    if (onlyForbidden) return;
    // When the raised cards are the whole hand, this play finishes the seat, and a single
    // forbidden card among them fails the check.
    if (static_cast<int>(cards.size()) == seat.cardCount) {
      for (const DaifugoCard& card : cards) EXPECT_FALSE(game.rules.IsForbiddenFinisher(card));
    }
  }

  void CheckCards(const DaifugoGame& game) {
    std::map<int, int> seen;
    for (const DaifugoSeat& seat : game.seats) {
      for (int i = 0; i < 16; ++i) {
        if (i < seat.cardCount) {
          ++seen[seat.cards[i].ToByte()];
          EXPECT_TRUE(seat.cards[i].value >= 1 && seat.cards[i].value <= 14);
        } else {
          // Slots past the card count must be cleared, not merely ignored.
          EXPECT_EQ(seat.cards[i].value, 0);
        }
      }
    }
    int inHands = 0;
    for (auto [card, count] : seen) {
      EXPECT_EQ(count, 1) << "card " << card << " doubled";
      inHands += count;
    }
    // A card that the table still calls unseen must be in some hand. The scan also covers all four
    // suits of value 14, so jokers that are not in the deck must not be reported as unseen.
    int unseenOutside = 0;
    for (int v = 1; v <= 14; ++v) {
      for (int s = 1; s <= 4; ++s) {
        if (game.table.IsUnseen(v, s) && !seen.count(DaifugoCard{v, s}.ToByte())) ++unseenOutside;
      }
    }
    EXPECT_EQ(unseenOutside, 0) << "a card left the game";
    // Dumped cards stay in their seat's hand and also count as played, so they are subtracted
    // once. With two jokers, 20 cards in hands, 4 of them dumped, and 38 played give 20 + 38 - 4 =
    // 54.
    EXPECT_EQ(inHands + game.table.cardsPlayed - DumpedCards(game), 52 + game.rules.jokerCount);
  }

  static int DumpedCards(const DaifugoGame& game) {
    int dumped = 0;
    for (const DaifugoSeat& seat : game.seats) {
      if (seat.rank == 21 && seat.finished) dumped += seat.cardCount;
    }
    return dumped;
  }

  int plays = 0, games = 0, maxDepth = 0, scoredRound = 0;
};

TEST(RandomMatches, LegalConservedBalancedAndFinished) {
  std::mt19937 rng(2024);
  int totalPlays = 0;
  for (int match = 0; match < 100; ++match) {
    uint32_t seed = rng();
    DaifugoSettings settings = RandomSettings(rng);
    FakeDisplay display;
    // Setting the lowest bit keeps the seed odd and therefore never zero: 0 becomes 1, and 6
    // becomes 7.
    DaifugoGame game([seed] { return seed | 1; }, &display);
    game.Prepare(settings);
    RandomPlayer player(rng);
    Checker checker;
    int steps = 0;
    constexpr int kStepBound = 400000;
    while (!(game.matchOver && game.flowState == DaifugoGame::kResult) && steps < kStepBound) {
      checker.BeforeStep(game);
      player.Act(game);
      game.Step();
      ++steps;
      // Stops at the first bad step, so one fault does not repeat its message for thousands of
      // steps. The assertion after the loop then names the match.
      if (::testing::Test::HasFailure()) break;
    }
    ASSERT_LT(steps, kStepBound) << "match " << match << " did not end; state " << game.flowState << "/" << game.subState;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "match " << match;
    // The loop ends as soon as the last result appears, before the checker sees it. A match of 3
    // rounds therefore counts 2 games.
    EXPECT_EQ(checker.games, game.totalRounds - 1);
    EXPECT_EQ(player.stuckLeads, 0);
    totalPlays += checker.plays;
  }
  // Guards against passing without testing much: 100 matches must average more than 10 checked
  // plays.
  EXPECT_GT(totalPlays, 1000);
}

}  // namespace
