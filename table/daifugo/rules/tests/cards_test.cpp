/*
 * Checks the building blocks under a daifugo game: the seeded random numbers, the card encodings
 * and hand helpers, the deal, the mapping from lobby settings to rules, and the scoring. Games
 * here get a fixed clock function and no display, and are driven through their methods directly
 * instead of being stepped. The settings tests turn row choices into rules through ApplySettings,
 * mostly by way of RulesFrom, and compare the resulting fields. Expected numbers are literal, so a
 * change to the generator, the byte layout or the point table shows up as a failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "table/daifugo/rules/daifugo_game.h"
#include "table/engine/lobby/lobby.h"

namespace {

TEST(Random, SeedOneGivesTheWorkedSequence) {
  // The seed is nonzero, so the clock is not needed and none is given.
  DaifugoRandom random(nullptr);
  random.Seed(1);
  const int expected[] = {1, 22, 2, 38, 49, 3, 62, 70};
  for (int value : expected) EXPECT_EQ(random.Next(100), value);
}

TEST(Random, RangeEdges) {
  DaifugoRandom random([] { return 12345u; });
  random.Seed(7);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(random.Next(1), 0);
    // The range n runs from 1 to 200, ten times over in the 2000 rounds. The extra draw from a
    // range of 1 must give 0, its only value.
    int n = 1 + i % 200;
    int value = random.Next(n);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, n);
  }
}

TEST(Random, SeedZeroTakesTheClock) {
  DaifugoRandom fromClock([] { return 424242u; });
  DaifugoRandom explicitSeed(nullptr);
  fromClock.Seed(0);
  explicitSeed.Seed(424242u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(fromClock.Next(1000), explicitSeed.Next(1000));
}

TEST(Cards, FaceRank) {
  struct Case {
    int value;
    bool inverted;
    int face;
  };
  // Values 1 to 13 are in order of strength from three to two, so the face is value + 2, less 13
  // when that passes 13: 12 gives 14 - 13 = 1, the ace. Inverted, the value is first taken as 14 -
  // value: 1 becomes 13, a two, and 8 becomes 6, an eight. The empty card 0 and the joker 14 stay
  // as they are.
  const Case cases[] = {{1, false, 3},  {6, false, 8}, {11, false, 13}, {12, false, 1}, {13, false, 2},
                        {14, false, 14}, {0, false, 0}, {1, true, 2},    {8, true, 8},   {14, true, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(DaifugoCard::FaceRank({c.value, 1}, c.inverted), c.face) << c.value << " " << c.inverted;
  }
}

TEST(Cards, WireBytes) {
  // The suit is in the high four bits and the value in the low four: 4 * 16 + 13 = 77.
  EXPECT_EQ((DaifugoCard{13, 4}.ToByte()), 77);
  EXPECT_EQ((DaifugoCard{14, 1}.ToByte()), 30);
  EXPECT_EQ((DaifugoCard{14, 2}.ToByte()), 46);
  DaifugoCard card;
  ASSERT_TRUE(DaifugoCard::FromByte(77, card));
  EXPECT_EQ(card, (DaifugoCard{13, 4}));
  // Each of these has a suit outside 1 to 4 or a value outside 1 to 14: 16 is suit 1 with value 0,
  // and 0x1F is suit 1 with value 15.
  for (int byte : {0, 15, 16, 0x50, 0x1F, 0xFF}) EXPECT_FALSE(DaifugoCard::FromByte(byte, card)) << byte;
}

TEST(Cards, HandHashAndHandOperations) {
  DaifugoCard hand[] = {{1, 1}, {5, 2}, {14, 1}};
  EXPECT_EQ(HandHash(hand, 3, 0), 2);
  DaifugoCard cards[] = {{9, 2}, {14, 1}, {3, 4}, {3, 1}, {12, 3}};
  SortCards(cards, 5);
  const DaifugoCard sorted[] = {{3, 1}, {3, 4}, {9, 2}, {12, 3}, {14, 1}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cards[i], sorted[i]);
  int high = 0, low = 0;
  // The joker is left out of the range, so the high end is 12 although a 14 is in the hand.
  CardValueRange(cards, 5, high, low);
  EXPECT_EQ(high, 12);
  EXPECT_EQ(low, 3);
  // The marks drop slots 1 and 3. The cards kept close up in their old order, the freed tail
  // becomes empty cards, and the marks are cleared so that they cannot apply to the moved cards.
  uint8_t marks[5] = {0, 1, 0, 1, 0};
  EXPECT_EQ(CompactHand(cards, marks, 5), 3);
  EXPECT_EQ(cards[1], (DaifugoCard{9, 2}));
  EXPECT_EQ(cards[3], DaifugoCard{});
  EXPECT_EQ(marks[1], 0);
}

TEST(Cards, DealGivesEveryCardOnce) {
  for (int jokers : {0, 1, 2}) {
    DaifugoGame game([] { return 99u; }, nullptr);
    game.rules.jokerCount = jokers;
    game.random.Seed(5 + jokers);
    game.Deal();
    std::multiset<int> counts;
    std::set<int> bytes;
    for (const DaifugoSeat& seat : game.seats) {
      counts.insert(seat.cardCount);
      for (int i = 0; i < seat.cardCount; ++i) bytes.insert(seat.cards[i].ToByte());
    }
    // The set merges equal cards. The seat counts below add up to 14 * jokers + 13 * (4 - jokers)
    // = 52 + jokers, so a set of that same size means no card was dealt twice.
    EXPECT_EQ(static_cast<int>(bytes.size()), 52 + jokers);
    EXPECT_EQ(counts.count(14), static_cast<size_t>(jokers)) << jokers;
    EXPECT_EQ(counts.count(13), static_cast<size_t>(4 - jokers)) << jokers;
  }
}

// Gives the rules that result from {row, choice} pairs; rows not listed keep the default choice of
// DaifugoSettings. The rules are returned by value, so they outlive the local game.
DaifugoRules RulesFrom(std::initializer_list<std::pair<int, int>> choices) {
  DaifugoSettings settings;
  for (auto [row, choice] : choices) settings.choices[row] = static_cast<uint8_t>(choice);
  DaifugoGame game([] { return 1u; }, nullptr);
  game.ApplySettings(settings);
  return game.rules;
}

// A choice number is not the rule's value. Row 5 gives one joker by default, two for choice 1 and
// none for choice 2, so each mapping is checked on the rule field.
TEST(Settings, EveryRowMapped) {
  DaifugoRules first = RulesFrom({});
  EXPECT_EQ(first.revolutionAllowed, 1);
  EXPECT_EQ(first.revolutionWithoutJoker, 1);
  EXPECT_EQ(first.straightsAllowed, 1);
  EXPECT_EQ(first.straightRevolution, 1);
  EXPECT_EQ(first.keepRevolution, 0);
  EXPECT_EQ(first.jokerCount, 1);
  EXPECT_EQ(first.noJokerFinish, 1);
  EXPECT_EQ(first.jokerReturn, 2);
  EXPECT_EQ(first.startRule, 0);
  EXPECT_EQ(first.eightCut, 1);
  EXPECT_EQ(first.noEightFinish, 1);
  EXPECT_EQ(first.noTwoFinish, 1);
  EXPECT_EQ(first.clearOnFinish, 1);
  EXPECT_EQ(first.suitLockMode, 2);
  EXPECT_EQ(first.numberLock, 1);
  EXPECT_EQ(first.elevenBack, 1);
  EXPECT_EQ(first.capitalFall, 1);
  EXPECT_EQ(first.playOnAfterFall, 1);
  EXPECT_EQ(first.seatOrder, 1);
  EXPECT_EQ(first.cardExchange, 1);
  EXPECT_EQ(first.keepJokersOut, 0);
  EXPECT_EQ(first.passLock, 0);

  // Rows 10 and 11, the eight and two finishes, are left out here; ForcedRules covers them.
  DaifugoRules last = RulesFrom({{1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 3}, {9, 1},
                                 {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 2}, {19, 1},
                                 {20, 1}, {21, 1}});
  EXPECT_EQ(last.revolutionAllowed, 0);
  EXPECT_EQ(last.straightsAllowed, 0);
  EXPECT_EQ(last.straightRevolution, 0);
  EXPECT_EQ(last.keepRevolution, 1);
  EXPECT_EQ(last.jokerCount, 2);
  EXPECT_EQ(last.noJokerFinish, 0);
  EXPECT_EQ(last.jokerReturn, 0);
  EXPECT_EQ(last.startRule, 3);
  EXPECT_EQ(last.eightCut, 0);
  EXPECT_EQ(last.clearOnFinish, 0);
  EXPECT_EQ(last.suitLockMode, 0);
  EXPECT_EQ(last.numberLock, 0);
  EXPECT_EQ(last.elevenBack, 0);
  EXPECT_EQ(last.capitalFall, 0);
  EXPECT_EQ(last.playOnAfterFall, 0);
  EXPECT_EQ(last.seatOrder, 0);
  EXPECT_EQ(last.cardExchange, 0);
  EXPECT_EQ(last.keepJokersOut, 1);
  EXPECT_EQ(last.passLock, 1);
  EXPECT_EQ(RulesFrom({{1, 1}}).revolutionWithoutJoker, 0);
  EXPECT_EQ(RulesFrom({{5, 2}}).jokerCount, 0);
  EXPECT_EQ(RulesFrom({{7, 1}}).jokerReturn, 1);
  EXPECT_EQ(RulesFrom({{18, 1}}).seatOrder, 2);
}

// The finish bans nest, which matches DaifugoRules::ForbiddenFromValue: it reads noTwoFinish only
// while noJokerFinish is set.
TEST(Settings, ForcedRules) {
  struct Case {
    std::initializer_list<std::pair<int, int>> choices;
    int noJoker, noTwo, noEight;
  };
  const Case cases[] = {
      {{{5, 2}, {6, 1}}, 1, 1, 1},           // no jokers: the joker finish is forbidden anyway
      {{{6, 1}}, 0, 0, 0},                   // joker finish allowed: two and eight rows have no effect
      {{{9, 1}}, 1, 1, 0},                   // the eight finish needs the 8-cut
      {{{11, 1}}, 1, 0, 0},                  // ... and the two finish
      {{{10, 1}}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    DaifugoRules rules = RulesFrom(c.choices);
    EXPECT_EQ(rules.noJokerFinish, c.noJoker);
    EXPECT_EQ(rules.noTwoFinish, c.noTwo);
    EXPECT_EQ(rules.noEightFinish, c.noEight);
  }
}

TEST(Settings, ChoiceBeyondItsRowTakesTheDefault) {
  DaifugoSettings settings;
  // A clamp to the last choice would not pass: row 8 would then give start rule 3 instead of 0.
  settings.choices.fill(200);
  DaifugoGame game([] { return 1u; }, nullptr);
  game.ApplySettings(settings);
  EXPECT_EQ(game.totalRounds, 3);
  EXPECT_EQ(game.rules.jokerCount, 1);
  EXPECT_EQ(game.rules.startRule, 0);
  EXPECT_EQ(game.rules.seatOrder, 1);
}

TEST(Settings, BlockLayoutIsTheLobbys) {
  DaifugoSettings settings;
  settings.playMode = 2;
  settings.characterIds = {0, 3, 5, 7};
  settings.choices[0] = 2;
  settings.choices[21] = 1;
  settings.enabled[4] = 1;
  settings.startMember = 3;
  uint8_t bytes[DaifugoSettings::kBytes];
  settings.Write(bytes);
  EXPECT_EQ(bytes[0], 2);
  // The second character id, 3, is expected four bytes into the seat area, so entries there are
  // not packed one byte apart.
  EXPECT_EQ(bytes[lobby_settings::kDaifugoSeats + 4], 3);
  EXPECT_EQ(bytes[lobby_settings::kDaifugoValues], 2);
  EXPECT_EQ(bytes[lobby_settings::kDaifugoValues + 21], 1);
  EXPECT_EQ(bytes[lobby_settings::kDaifugoFlags + 4], 1);
  EXPECT_EQ(bytes[lobby_settings::kDaifugoStart], 3);
  DaifugoSettings back = DaifugoSettings::Read(bytes);
  EXPECT_EQ(back.characterIds, settings.characterIds);
  EXPECT_EQ(back.choices, settings.choices);
  EXPECT_EQ(back.startMember, 3);
  DaifugoGame game([] { return 1u; }, nullptr);
  game.ApplySettings(back);
  // Choice 2 of row 0 means ten rounds, so this also shows that the choices still take effect
  // after the trip through bytes.
  EXPECT_EQ(game.totalRounds, 10);
}

TEST(Scoring, FirstFinisherTakesTheOthersCards) {
  DaifugoGame game([] { return 1u; }, nullptr);
  const int cards[4] = {0, 5, 3, 7};
  for (int i = 0; i < 4; ++i) game.seats[i].cardCount = cards[i];
  game.ScoreFinish(0, 1);
  // First place is worth 50, plus one point for each card the others still hold: 50 + 5 + 3 + 7 =
  // 65. Each of the others loses its own card count.
  EXPECT_EQ(game.seats[0].score, 65);
  EXPECT_EQ(game.seats[1].score, -5);
  EXPECT_EQ(game.seats[2].score, -3);
  EXPECT_EQ(game.seats[3].score, -7);
}

TEST(Scoring, TiesShareAStanding) {
  DaifugoGame game([] { return 1u; }, nullptr);
  const int scores[4] = {65, 65, 10, -5};
  for (int i = 0; i < 4; ++i) game.seats[i].score = scores[i];
  game.UpdateStandings();
  // The two seats at 65 share standing 1, and the next seat takes 3, not 2.
  const int standings[4] = {1, 1, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(game.seats[i].standing, standings[i]);
}

TEST(Scoring, PlacesBalance) {
  DaifugoGame game([] { return 1u; }, nullptr);
  // The hands are empty, so only the place points count, and 50 + 20 - 20 - 50 leaves the four
  // seats at zero in total.
  for (int place = 1; place <= 4; ++place) game.ScoreFinish(place - 1, place);
  EXPECT_EQ(game.seats[0].score, 50);
  EXPECT_EQ(game.seats[1].score, 20);
  EXPECT_EQ(game.seats[2].score, -20);
  EXPECT_EQ(game.seats[3].score, -50);
}

}  // namespace
