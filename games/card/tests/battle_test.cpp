// The card battle's rules, turn flow and timing, on the fake host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "games/card/play/card_record.h"
#include "games/card/tests/card_fixture.h"

namespace {

// Card indexes: stars x 3 + kind, player 2's 12 higher.
constexpr int Card(int player, int kind, int stars) { return player * 12 + stars * 3 + kind; }

TEST(CardRules, RuleWordDecodes) {
  struct Case {
    int mode, time, set;
    int levels, limit;
  };
  const Case cases[] = {{0, 0, 0, 4, 150}, {1, 1, 0, 4, 90}, {0, 2, 1, 3, kCardNoLimit}, {1, 2, 1, 3, -1},
                        {4, 5, 4, 4, 90}};  // settings beyond two bits wrap (modulo 4)
  // The last case wraps to mode 0, time 5 % 4 = 1 and set 0, hence four levels and 90 frames.
  for (const Case& c : cases) {
    const CardRules r = cardDecodeRules(cardRuleWord(c.mode, c.time, c.set));
    EXPECT_EQ(r.levels, c.levels) << c.mode << c.time << c.set;
    EXPECT_EQ(r.timeLimit, c.limit) << c.mode << c.time << c.set;
    EXPECT_EQ(r.mode, c.mode % 4);
    EXPECT_EQ(r.PerPlayer(), c.levels * 3);
  }
  // Two bits a setting with the mode lowest: 1 + 8 + 16 = 25.
  EXPECT_EQ(cardRuleWord(1, 2, 1), 1 | 2 << 2 | 1 << 4);
}

TEST(CardRules, ShuffleAndFirstDealFromSeedOne) {
  Match m(cardRuleWord(0, 0, 0), 1);
  // The exact order is pinned, so a change in how the shuffle uses its random numbers fails here
  // first.
  const std::int32_t row1[12] = {7, 8, 1, 4, 2, 9, 6, 10, 11, 0, 3, 5};
  const std::int32_t row2[12] = {13, 14, 18, 21, 22, 19, 23, 12, 17, 20, 15, 16};
  EXPECT_TRUE(std::equal(row1, row1 + 12, m.b.deck[0]));
  EXPECT_TRUE(std::equal(row2, row2 + 12, m.b.deck[1]));
  EXPECT_EQ(m.b.cardsLeft, 12);
  m.ToPlay();
  ASSERT_TRUE(m.Until([&] { return m.b.flow != kCardDeal; }));
  // The top three cards leave each deck. Player 1's 0, 3, 5 keep their order, so the top card 5
  // lies in slot 2; player 2's 20, 15, 16 come out reversed, the top card 16 in slot 0.
  const std::int32_t hand1[3] = {0, 3, 5}, hand2[3] = {16, 15, 20};
  EXPECT_TRUE(std::equal(hand1, hand1 + 3, m.b.hand[0]));
  EXPECT_TRUE(std::equal(hand2, hand2 + 3, m.b.hand[1]));
  struct Want {
    int card, kind, stars;
  };
  // Card 20 is player 2's index 8: 8 % 3 = 2 is paper, 8 / 3 = 2 stars.
  for (const Want& w : {Want{0, kCardRock, 0}, {3, kCardRock, 1}, {5, kCardPaper, 1}, {16, kCardScissors, 1},
                        {15, kCardRock, 1}, {20, kCardPaper, 2}}) {
    EXPECT_EQ(m.b.cards[w.card].kind, w.kind) << w.card;
    EXPECT_EQ(m.b.cards[w.card].stars, w.stars) << w.card;
  }
  // `cardsLeft` counts one player's deck, not both: 12 - 3 = 9.
  EXPECT_EQ(m.b.cardsLeft, 9);
  for (int p = 0; p < 2; ++p) {
    for (int pos = 0; pos < 9; ++pos) EXPECT_NE(m.b.deck[p][pos], -1);
    for (int pos = 9; pos < 12; ++pos) EXPECT_EQ(m.b.deck[p][pos], -1);
  }
  EXPECT_EQ(m.host.Count(kCardSeDeal), 6);
}

TEST(CardRules, NineCardSetsUseIndexesBelowNine) {
  for (std::uint32_t seed : {1u, 7u, 12345u}) {
    Match m(cardRuleWord(0, 0, 1), seed);
    EXPECT_EQ(m.b.cardsLeft, 9);
    for (int p = 0; p < 2; ++p) {
      std::set<int> seen(m.b.deck[p], m.b.deck[p] + 9);
      // Nine different values whose lowest is 12p and highest 12p + 8 leave room for neither a gap
      // nor a duplicate.
      EXPECT_EQ(seen.size(), 9u);
      EXPECT_EQ(*seen.begin(), 12 * p);
      EXPECT_EQ(*seen.rbegin(), 12 * p + 8);
      for (int pos = 9; pos < 12; ++pos) EXPECT_EQ(m.b.deck[p][pos], -1);
    }
  }
}

TEST(CardRules, JudgeTable) {
  // Equals (b - a + 3) % 3: paper (2) against rock (0) gives 1, a win for player 1.
  const int table[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_EQ(cardJudge(a, b), table[a][b]) << a << " vs " << b;
}

// One turn played from the given hands to its end; both players pick slot 0.
struct TurnCase {
  int card1, card2;
  // `result` uses the numbers of `cardJudge`; the points are the totals after this single turn.
  int result, points1, points2;
};

// A win is worth the product of both cards' stars: paper with 2 against rock with 3 gives 6. In
// the last case 1 x 3 would be 3, but a draw gives nothing.
TEST(CardRules, TurnScoresProductOfStars) {
  const TurnCase cases[] = {
      {Card(0, kCardRock, 3), Card(1, kCardScissors, 0), 1, 0, 0},   // a win worth nothing
      {Card(0, kCardPaper, 2), Card(1, kCardRock, 3), 1, 6, 0},
      {Card(0, kCardScissors, 3), Card(1, kCardRock, 2), 2, 0, 6},
      {Card(0, kCardPaper, 1), Card(1, kCardPaper, 3), 0, 0, 0},
  };
  for (const TurnCase& c : cases) {
    // Two players without a limit: the turn depends on the presses alone, with no computer draw
    // and no timer.
    Match m(cardRuleWord(1, 2, 0));
    const std::int32_t p1[3] = {c.card1, Card(0, kCardRock, 0), -1}, p2[3] = {c.card2, Card(1, kCardRock, 0), -1};
    setHands(&m.b, p1, p2);
    m.Frame();  // entry
    // LEFT picks player 1's slot 0 and SQUARE player 2's slot 0.
    m.Frame(kCardPadLeft | kCardPadSquare);
    ASSERT_TRUE(m.Until([&] { return m.b.flow != kCardInput && m.b.flow != kCardTurnEnd; }));
    EXPECT_EQ(m.b.turnResult, c.result);
    EXPECT_EQ(m.b.points[0], c.points1);
    EXPECT_EQ(m.b.points[1], c.points2);
    // The displayed score has to catch up with the real one before the turn end is left.
    EXPECT_EQ(m.b.shownPoints[0], c.points1);
    EXPECT_EQ(m.b.shownPoints[1], c.points2);
    EXPECT_EQ(m.b.turnsWon[0], c.result == 1 ? 1 : 0);
    EXPECT_EQ(m.b.turnsWon[1], c.result == 2 ? 1 : 0);
    EXPECT_EQ(m.b.turnsDrawn, c.result == 0 ? 1 : 0);
    EXPECT_EQ(m.b.hand[0][0], -1);
    EXPECT_EQ(m.b.hand[1][0], -1);
    // Piles are indexed by pair, so the first win or draw lands in pair 0.
    const std::int32_t* pile = c.result == 0 ? m.b.drawPile[0] : m.b.winPile[c.result - 1][0];
    // Player 1's card comes first in the pair even when player 2 wins it.
    EXPECT_EQ(pile[0], c.card1);
    EXPECT_EQ(pile[1], c.card2);
    // Counting up: one count sound per point but the last; a draw has none, nor a flash.
    EXPECT_EQ(m.host.Count(kCardSeCount), std::max(c.points1 + c.points2 - 1, 0));
    EXPECT_EQ(m.host.highlights.empty(), c.result == 0);
    EXPECT_EQ(m.host.Count(kCardSeWin1), c.result == 1 ? 1 : 0);
    EXPECT_EQ(m.host.Count(kCardSeWin2), c.result == 2 ? 1 : 0);
  }
}

TEST(CardRules, WinnersPilesAndDrawPileFillInPairOrder) {
  Match m(cardRuleWord(1, 2, 0));
  // Three draws: rock against rock, and so on.
  const int drawAnchors[3][2] = {{301, 302}, {305, 306}, {309, 310}};
  for (int turn = 0; turn < 3; ++turn) {
    // Equal kinds with 0 and 1 stars: the stars play no part in who wins.
    const std::int32_t p1[3] = {Card(0, turn, 0), -1, -1}, p2[3] = {Card(1, turn, 1), -1, -1};
    setHands(&m.b, p1, p2);
    m.Frame();
    m.Frame(kCardPadLeft | kCardPadSquare);
    ASSERT_TRUE(m.Until([&] { return m.b.flow != kCardInput && m.b.flow != kCardTurnEnd; }));
    // Pairs of the draw pile start four anchors apart: 301, 305, 309.
    EXPECT_EQ(anchorNumber(m.b.cards[Card(0, turn, 0)].anchor), drawAnchors[turn][0]);
    EXPECT_EQ(anchorNumber(m.b.cards[Card(1, turn, 1)].anchor), drawAnchors[turn][1]);
    EXPECT_EQ(m.b.drawPile[turn][0], Card(0, turn, 0));
  }
  // Player 2's first two wins: pairs 226/227, then 224/225.
  for (int turn = 0; turn < 2; ++turn) {
    // Paper beats rock, so both turns go to player 2.
    const std::int32_t p1[3] = {Card(0, kCardRock, turn + 1), -1, -1}, p2[3] = {Card(1, kCardPaper, turn), -1, -1};
    setHands(&m.b, p1, p2);
    m.Frame();
    m.Frame(kCardPadLeft | kCardPadSquare);
    ASSERT_TRUE(m.Until([&] { return m.b.flow != kCardInput && m.b.flow != kCardTurnEnd; }));
    EXPECT_EQ(anchorNumber(m.b.cards[Card(0, kCardRock, turn + 1)].anchor), 226 - 2 * turn);
    EXPECT_EQ(anchorNumber(m.b.cards[Card(1, kCardPaper, turn)].anchor), 227 - 2 * turn);
  }
  // The first win is worth nothing because the paper has no stars; the second adds 1 x 2 = 2.
  EXPECT_EQ(m.b.points[1], 0 * 1 + 1 * 2);
}

TEST(CardRules, TravelArrivesOnSignChangeAndFillsSlotOnArrival) {
  struct Case {
    float speed;
    int steps;  // 10 units (deck 100 to hand 101): ceil-ish of 10 / speed, plus one on an exact landing
  };
  // At speed 3 the card stands at 9 of 10 units after three steps and passes the target on the
  // fourth. At speed 1 it lies exactly on the target after ten steps, which is not yet past it, so
  // the eleventh step arrives.
  for (const Case& c : {Case{1, 11}, Case{3, 4}, Case{4, 3}}) {
    Match m(cardRuleWord(1, 2, 0));
    const int card = m.b.deck[0][11];
    std::int32_t* from = &m.b.deck[0][11];
    m.b.StartMove(card, 101, &m.b.hand[0][0], from, c.speed);
    EXPECT_FLOAT_EQ(m.b.cards[card].velocity.x, c.speed);
    EXPECT_FLOAT_EQ(m.b.cards[card].velocity.y, 0);
    for (int step = 1; step < c.steps; ++step) {
      EXPECT_FALSE(m.b.StepMoves()) << "speed " << c.speed << " step " << step;
      // While travelling, the card stays in its source slot and the destination stays empty. Both
      // change on arrival, so a card is in one slot at a time.
      EXPECT_EQ(m.b.hand[0][0], -1);
      EXPECT_EQ(*from, card);
    }
    EXPECT_TRUE(m.b.StepMoves()) << "speed " << c.speed;
    EXPECT_EQ(m.b.hand[0][0], card);
    EXPECT_EQ(*from, -1);
    EXPECT_EQ(m.b.cards[card].anchor, 101);
    EXPECT_EQ(m.b.cards[card].moving, 0);
  }
}

TEST(CardRules, TravelOfNoLengthStillArrives) {
  Match m(cardRuleWord(1, 2, 0));
  const int card = m.b.deck[0][11];
  // Card and target share anchor 100, so there is no direction to travel in and no sign that could
  // change. The move still has to finish, or whatever waits for it would not go on.
  m.b.StartMove(card, 100, &m.b.hand[0][0], &m.b.deck[0][11], 3);
  EXPECT_TRUE(m.b.StepMoves());
  EXPECT_EQ(m.b.hand[0][0], card);
}

TEST(CardRules, DealAndAwardSpeeds) {
  Match m(cardRuleWord(1, 2, 0));
  m.ToPlay();
  m.Frame();  // the deal starts
  // Cards 5 and 0 are the ones that the pinned seed 1 order deals to slots 2 and 0, so a changed
  // shuffle affects this test too.
  const int dealtCard = 5;  // to player 1's slot 2: deck 100 to hand 103, 30 units
  EXPECT_FLOAT_EQ(m.b.cards[dealtCard].velocity.x, 3.0f);
  ASSERT_TRUE(m.Until([&] { return m.b.flow == kCardInput; }));
  m.Frame();
  m.Frame(kCardPadLeft | kCardPadSquare);
  ASSERT_TRUE(m.Until([&] { return m.b.sub == 1 && m.b.flow == kCardTurnEnd; }));
  const int c1 = 0;  // player 1's slot 0, off to a pile
  const CardVec v = m.b.cards[c1].velocity;
  // The way to a pile may run along several axes, so the length of the velocity is compared and
  // not one component.
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 4.0f, 1e-4);
}

// Frames of one turn's input phase from its entry, with `press` on input frame `at` (0 none).
struct InputRun {
  std::vector<int> ticks;  // input frames on which the timer sounded
  int frames;              // input frames until the phase ended
};
// `at` counts from 0, which is the entry frame, and -1 matches no frame. The cap of 1000 ends the
// loop for a phase that would wait forever; a result of 1000 therefore means that the phase did
// not end.
InputRun runInput(Match& m, std::uint32_t press, int at) {
  m.ToPlay();
  m.Until([&] { return m.b.flow == kCardInput; });
  // Taken before the entry frame, so the entry is tick 1 and the 30th countdown frame, with 120
  // left, is tick 31.
  const int start = m.host.frame;
  int frames = 0;
  while (m.b.flow == kCardInput && frames < 1000) {
    m.Frame(frames == at ? press : 0);
    ++frames;
  }
  InputRun run{{}, frames};
  for (int f : m.host.SoundFrames(kCardSeTick)) run.ticks.push_back(f - start);
  return run;
}

TEST(CardInput, FiveSecondTimerSoundsEachSecondAndDefaultsApply) {
  Match m(cardRuleWord(1, 0, 0));
  const InputRun run = runInput(m, 0, -1);
  // Entry, 150 ticks (sounds at 120, 90, 60, 30, 0 left), the time-up frame, the end.
  EXPECT_EQ(run.ticks, (std::vector<int>{31, 61, 91, 121, 151}));
  EXPECT_EQ(run.frames, 153);
  // With all slots filled, player 1 falls back to the lowest slot and player 2 to the highest.
  EXPECT_EQ(m.b.chosen[0], 0);
  EXPECT_EQ(m.b.chosen[1], 2);
}

TEST(CardInput, DefaultsSkipEmptySlots) {
  Match m(cardRuleWord(1, 1, 0));
  // The empty slots sit where each search begins: player 1 goes up from slot 0 to 1, player 2 down
  // from slot 2 to 1.
  const std::int32_t p1[3] = {-1, 4, 7}, p2[3] = {13, 16, -1};
  setHands(&m.b, p1, p2);
  while (m.b.flow == kCardInput) m.Frame(kCardPadLeft);  // LEFT on an empty slot is ignored
  EXPECT_EQ(m.b.chosen[0], 1);
  EXPECT_EQ(m.b.chosen[1], 1);
}

TEST(CardInput, LaterPressReplacesEarlierWithinTheLimit) {
  Match m(cardRuleWord(1, 1, 0));
  const std::int32_t p1[3] = {1, 4, 7}, p2[3] = {13, 16, 19};
  setHands(&m.b, p1, p2);
  m.Frame();
  m.Frame(kCardPadLeft | kCardPadCircle);
  // Replaces slots 0 and 2 by 2 and 0. A choice is not final before the time is up.
  m.Frame(kCardPadRight | kCardPadSquare);
  EXPECT_EQ(m.b.flow, kCardInput);  // a limit always runs out
  while (m.b.flow == kCardInput) m.Frame();
  EXPECT_EQ(m.b.chosen[0], 2);
  EXPECT_EQ(m.b.chosen[1], 0);
}

TEST(CardInput, NoLimitEndsTwoFramesAfterBothChose) {
  Match m(cardRuleWord(1, 2, 0));
  const InputRun run = runInput(m, kCardPadUp | kCardPadCross, 5);
  EXPECT_TRUE(run.ticks.empty());
  // Five frames without a press, the entry among them, then the press frame and two more.
  EXPECT_EQ(run.frames, 5 + 1 + 2);
  EXPECT_EQ(m.b.chosen[0], 1);
  EXPECT_EQ(m.b.chosen[1], 1);
}

TEST(CardInput, NoLimitWaitsWhileOnlyOneChose) {
  Match m(cardRuleWord(1, 2, 0));
  const InputRun run = runInput(m, kCardPadUp, 5);
  // 1000 is the cap in `runInput`: the phase was still waiting for player 2.
  EXPECT_EQ(run.frames, 1000);
}

TEST(CardInput, ComputerDrawsEachInputFrameButNotOnFailedPadReads) {
  Match m(cardRuleWord(0, 1, 0));
  m.ToPlay();
  m.Until([&] { return m.b.flow == kCardInput; });
  m.Frame();  // entry: nothing read
  // Emptied here so that just the ten frames below are counted.
  randDraws.clear();
  for (int i = 0; i < 10; ++i) m.Frame();
  // One draw a frame, going on although player 1 has not chosen.
  EXPECT_EQ(randDraws, std::vector<int>(10, 3));
  // A failed pad read skips the computer's choice as well, so no random number is used up on such
  // a frame.
  m.host.padFails = true;
  randDraws.clear();
  for (int i = 0; i < 10; ++i) m.Frame(kCardPadLeft);
  EXPECT_TRUE(randDraws.empty());
}

TEST(CardInput, ComputerPicksItsDrawUnlessThatSlotIsEmpty) {
  Match m(cardRuleWord(0, 2, 0));
  // Player 2's slot 1 is empty, the very slot that the first scripted draw asks for.
  const std::int32_t p1[3] = {1, 4, 7}, p2[3] = {13, -1, 19};
  setHands(&m.b, p1, p2);
  m.Frame();
  scriptedRand = [](int) { return 1u; };  // the empty slot: no pick, the phase goes on
  m.Frame(kCardPadLeft);
  EXPECT_EQ(m.b.chosen[1], -1);
  EXPECT_EQ(m.b.timer, kCardNoLimit);
  scriptedRand = [](int) { return 2u; };
  m.Frame();
  EXPECT_EQ(m.b.chosen[1], 2);
  // Player 1's LEFT from the frame before still stands, so this pick completes both choices and
  // the timer drops from no limit to 0, which is how a phase without a limit ends.
  EXPECT_EQ(m.b.timer, 0);
  // The script is shared by all tests and would steer the draws of later ones.
  scriptedRand = nullptr;
}

// Turns counted by the trace, and whether each came with a prompt.
int turnsTraced(const FakeHost& host) {
  // `rfind` from position 0 can match just at the start of the line, which makes it a prefix test.
  return int(std::count_if(host.traces.begin(), host.traces.end(),
                           [](const std::string& l) { return l.rfind("card: turn ", 0) == 0; }));
}

TEST(CardMatch, TwelveOrNineTurnsTheLastWithoutPromptOrTimer) {
  struct Case {
    int set, turns;
  };
  for (const Case& c : {Case{0, 12}, Case{1, 9}}) {
    Match m(cardRuleWord(0, 0, c.set));
    m.Play();
    EXPECT_EQ(turnsTraced(m.host), c.turns);
    // On the last turn each hand holds one card, so there is nothing to choose: twelve turns give
    // 11 prompts and 55 timer sounds, nine give 8 and 40. Player 1 presses nothing, so each timer
    // runs its full 150 frames.
    EXPECT_EQ(m.host.Count(kCardSePrompt), c.turns - 1);
    // Five timer sounds a turn but the last.
    EXPECT_EQ(m.host.Count(kCardSeTick), 5 * (c.turns - 1));
    EXPECT_EQ(m.b.turnsWon[0] + m.b.turnsWon[1] + m.b.turnsDrawn, c.turns);
    EXPECT_TRUE(m.b.AllHandsEmpty());
  }
}

TEST(CardMatch, WithoutPressesPlayerOnePlaysItsLowestSlot) {
  Match m(cardRuleWord(0, 0, 0));
  m.Play();
  for (const std::string& line : m.host.traces)
    if (line.rfind("card: turn ", 0) == 0) {
      int turn, s1, s2;
      // Has to stop the test on a mismatch, since the slot numbers would be read without a value.
      ASSERT_EQ(std::sscanf(line.c_str(), "card: turn %d slots %d %d", &turn, &s1, &s2), 3);
      // Slot 0 empties each turn and is refilled, until the last turns.
      EXPECT_LE(s1, turn <= 10 ? 0 : 2) << line;
    }
}

struct ResultCase {
  int points1, points2, won1, won2;
  // Also selects the record counter; 0 is a draw.
  int winner;
};

TEST(CardMatch, WinnerByPointsThenTurnsElseDraw) {
  // In the first two cases the turns won favour the loser, which shows that points come first.
  // Turns decide at 4 to 4 points, and equal turns as well give a draw.
  const ResultCase cases[] = {{5, 3, 1, 4, 1}, {3, 5, 4, 1, 2}, {4, 4, 3, 2, 1}, {4, 4, 2, 3, 2}, {4, 4, 2, 2, 0}};
  for (const ResultCase& c : cases) {
    // The counters are module globals that outlive a `Match`, so an earlier case would otherwise
    // be counted too.
    cardRecordReset();
    Match m(cardRuleWord(0, 0, 0));
    m.b.state = kCardPlay;
    // State and flow are set by hand to judge chosen scores without playing a match.
    m.b.flow = kCardResult;
    m.b.points[0] = c.points1, m.b.points[1] = c.points2;
    m.b.turnsWon[0] = c.won1, m.b.turnsWon[1] = c.won2;
    m.Until([&] { return m.b.result.step == 3; });
    EXPECT_EQ(m.b.winner, c.winner);
    EXPECT_EQ(cardRecordCount(cardRecordOfWinner(c.winner)), 1);
    // Together with the line before: the right counter went up by one and the others stayed at 0.
    EXPECT_EQ(cardRecordCount(kCardWins) + cardRecordCount(kCardLosses) + cardRecordCount(kCardDraws), 1);
    EXPECT_EQ(m.host.Count(kCardSeMatch1), c.winner == 1 ? 1 : 0);
    EXPECT_EQ(m.host.Count(kCardSeMatch2), c.winner == 2 ? 1 : 0);
    EXPECT_EQ(m.host.bgmStops, c.winner == 0 ? 0 : 1);  // a draw keeps the music
  }
}

TEST(CardMatch, CountersStopAt999) {
  cardRecordReset();
  // Two adds more than it takes to reach the maximum, so a counter that ran on would show 1001.
  for (int i = 0; i < 1001; ++i) cardRecordAdd(kCardDraws);
  EXPECT_EQ(cardRecordCount(kCardDraws), 999);
  EXPECT_EQ(cardRecordCount(kCardWins), 0);
}

TEST(CardTiming, PromptShowsFor92Frames) {
  Match m(cardRuleWord(0, 0, 0));
  m.ToPlay();
  m.Until([&] { return m.b.flow == kCardPrompt; });
  int visible = 0;
  while (m.b.flow == kCardPrompt) {
    m.Frame();
    // `visible` is 0 or 1, so the sum counts frames. The expected 92 is two more than
    // `kCardPromptFrames`; the constant alone does not give the length on screen.
    visible += m.b.prompt.visible;
  }
  EXPECT_EQ(visible, 92);
}

TEST(CardTiming, ResultBannerStepsThenHeldButton) {
  Match m(cardRuleWord(0, 0, 0));
  m.b.state = kCardPlay;
  m.b.flow = kCardResult;
  m.b.points[0] = 3;
  int frames[4] = {};
  for (int i = 0; i < 1000 && m.b.result.step != 3; ++i) {
    m.Frame(0, kCardPadCircle);  // held early: no effect
    // Counted under the step that the frame ends in, so the frame that changes the step goes to
    // the next one; hence the tolerance of one below.
    ++frames[m.b.result.step];
  }
  EXPECT_NEAR(frames[1], 90, 1);
  EXPECT_NEAR(frames[2], 30, 1);
  EXPECT_EQ(m.b.result.x, 72);
  // Far longer than the 150 frames of `kCardBannerShow`, so from here on a missing button is the
  // one thing that holds the banner.
  for (int i = 0; i < 400; ++i) m.Frame();
  EXPECT_EQ(m.b.result.step, 3);  // nothing held: it waits
  m.Frame(0, kCardPadCross);      // not one of the buttons
  EXPECT_EQ(m.b.result.step, 3);
  m.Frame(0, kCardPadTriangle);
  m.Frame();
  EXPECT_EQ(m.b.state, kCardExit);
  EXPECT_EQ(m.b.result.visible, 0);
}

TEST(CardTiming, ResultBannerWaits150FramesBeforeTheButton) {
  Match m(cardRuleWord(0, 0, 0));
  m.b.state = kCardPlay;
  m.b.flow = kCardResult;
  m.Until([&] { return m.b.result.step == 3; });
  int frames = 0;
  while (m.b.result.step == 3 && frames < 1000) {
    // Held from the first frame of step 3, so the count is the shortest time that the banner can
    // stay.
    m.Frame(0, kCardPadCircle);
    ++frames;
  }
  EXPECT_NEAR(frames, 151, 1);
}

TEST(CardTiming, OpeningLasts260FramesOrEndsAfterAButton) {
  struct Case {
    int pressAt;  // frame from which CIRCLE is held, -1 never
    int frames;
  };
  // With CIRCLE held from frame 40 the opening ends 61 frames later, at 101. Held from frame 10 it
  // has no effect until frame 31, so the end comes at 31 + 61 = 92.
  for (const Case& c : {Case{-1, 260}, Case{40, 40 + 61}, Case{10, 31 + 61}}) {
    Match m(cardRuleWord(0, 0, 0));
    int frames = 0;
    while (m.b.state == kCardOpening && frames < 1000) {
      m.Frame(0, c.pressAt >= 0 && frames >= c.pressAt ? kCardPadCircle : 0);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.pressAt;
    EXPECT_EQ(m.host.cameras, std::vector<std::string>{"play"});
    EXPECT_EQ(m.b.fade, 1.0f);
    // The table appears 30 frames before the end, the length of `kCardFadeFrames`: at 230, 71 and
    // 62 in the three cases.
    EXPECT_EQ(m.host.tableFrame, c.frames - 30);
  }
}

TEST(CardTiming, ExitFadeLasts31Frames) {
  Match m(cardRuleWord(0, 0, 0));
  m.b.state = kCardExit;
  int frames = 0;
  // Above the largest fade value, so the first comparison holds and each later frame has to be
  // darker than the one before.
  float last = 2;
  while (m.b.finished == 0 && frames < 100) {
    m.Frame();
    EXPECT_LT(m.b.fade, last);
    last = m.b.fade;
    ++frames;
  }
  // One more than `kCardFadeFrames`: 30 steps from clear to black have 31 values with both ends.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(m.b.fade, 0.0f);
}

TEST(CardPause, OnlyAgainstTheComputerAndFreezesTheMatch) {
  for (int mode : {0, 1}) {
    Match m(cardRuleWord(mode, 0, 0));
    m.ToPlay();
    m.Until([&] { return m.b.flow == kCardInput; });
    m.Frame();
    const int timer = m.b.timer;
    m.Frame(kCardPadStart);
    if (mode == 1) {
      EXPECT_EQ(m.b.state, kCardPlay);
      continue;
    }
    EXPECT_EQ(m.b.state, kCardPauseOpening);
    randDraws.clear();
    for (int i = 0; i < 50; ++i) m.Frame();
    EXPECT_EQ(m.b.state, kCardPauseMenu);
    // `timer` was read before START, so the frame of the press does not count down either.
    EXPECT_EQ(m.b.timer, timer);
    EXPECT_TRUE(randDraws.empty());
    m.Frame(kCardPadDown);
    EXPECT_EQ(m.b.cursor, 1);
    // Moves the cursor from 1 back to 0, the entry that continues the match.
    m.Frame(kCardPadUp);
    m.Frame(kCardPadCircle);  // continue
    m.Frame();
    EXPECT_EQ(m.b.state, kCardPlay);
    // The first "play" comes from the end of the opening, the second from leaving the pause.
    EXPECT_EQ(m.host.cameras, (std::vector<std::string>{"play", "pause", "play"}));
  }
}

TEST(CardPause, StartIgnoredUnderTheResultBanner) {
  Match m(cardRuleWord(0, 0, 0));
  m.b.state = kCardPlay;
  m.b.flow = kCardResult;
  // The banner has to be on screen first, as it is the visible result that this test covers.
  m.Until([&] { return m.b.result.visible == 1; });
  m.Frame(kCardPadStart);
  EXPECT_EQ(m.b.state, kCardPlay);
}

TEST(CardPause, QuitEndsAfterTheFadeAndKeepsCounters) {
  cardRecordReset();
  // A win recorded beforehand shows that quitting neither adds to the counters nor clears them.
  cardRecordAdd(kCardWins);
  Match m(cardRuleWord(0, 0, 0));
  m.ToPlay();
  m.Until([&] { return m.b.flow == kCardInput; });
  m.Frame(kCardPadStart);
  // Takes the pause from its opening to the menu, the state in which DOWN moves the cursor.
  m.Frame();
  m.Frame(kCardPadDown);
  m.Frame(kCardPadCircle);
  // Quitting goes straight to the exit on the frame of the press, with no closing step between.
  EXPECT_EQ(m.b.state, kCardExit);
  int frames = 0;
  while (m.b.finished == 0 && frames < 100) {
    m.Frame();
    ++frames;
  }
  // The same length as the fade after a finished match, since both leave through `kCardExit`.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(cardRecordCount(kCardWins), 1);
  EXPECT_EQ(cardRecordCount(kCardLosses), 0);
  EXPECT_EQ(cardRecordCount(kCardDraws), 0);
}

}  // namespace
