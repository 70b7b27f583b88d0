#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "table/daifugo/rules/tests/fakes.h"

namespace {

class Flow : public ::testing::Test {
 protected:
  Flow() : game([] { return 77u; }, &display) {}

  void Start(std::function<void(DaifugoSettings&)> edit = nullptr) {
    DaifugoSettings settings;
    settings.playMode = 1;
    settings.characterIds = {0, 1, 2, 3};
    if (edit) edit(settings);
    game.Prepare(settings);
  }
  // Steps until `done` holds; false when it never does within the bound.
  bool StepUntil(const std::function<bool()>& done, int bound = 5000) {
    for (int i = 0; i < bound; ++i) {
      if (done()) return true;
      game.Step();
    }
    return done();
  }
  bool AtFirstTurn() {
    return StepUntil([&] { return (game.flowState == DaifugoGame::kHumanSelect ||
                                   game.flowState == DaifugoGame::kOtherTurn) && game.waitCounter == 0; });
  }
  void SetHand(int seat, std::vector<DaifugoCard> cards) {
    DaifugoSeat& s = game.seats[seat];
    std::fill(std::begin(s.cards), std::end(s.cards), DaifugoCard{});
    std::fill(std::begin(s.raised), std::end(s.raised), 0);
    std::copy(cards.begin(), cards.end(), s.cards);
    s.cardCount = static_cast<int>(cards.size());
  }
  // Seat `seat` plays its first `count` slots from a turn of its own.
  void PlayFirst(int seat, int count) {
    game.activeSeat = seat;
    for (int i = 0; i < count; ++i) game.seats[seat].raised[i] = 1;
    game.SetState(DaifugoGame::kPlayCards);
    game.ClearWait();
  }
  // Steps through the play until it hands the turn back or calls another state; the wait then set.
  int WaitAfterPlay() {
    StepUntil([&] { return game.flowState != DaifugoGame::kPlayCards; }, 20);
    return game.waitCounter;
  }

  FakeDisplay display;
  DaifugoGame game;
};

TEST_F(Flow, IntroWaitAndFirstTrickStartsAtTurnState) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return game.waitCounter == 110; }, 20));
  EXPECT_TRUE(display.Played(11));
  bool startOfTurnSeen = false;
  ASSERT_TRUE(StepUntil([&] {
    startOfTurnSeen |= game.flowState == 0 && game.subState == 4;
    return game.flowState == DaifugoGame::kHumanSelect || game.flowState == DaifugoGame::kOtherTurn;
  }));
  EXPECT_FALSE(startOfTurnSeen);
  ASSERT_EQ(game.stackDepth, 1);
  EXPECT_EQ(game.jStack[0].state, 0);
  EXPECT_EQ(game.jStack[0].subState, 5);
}

// A pass waits 40 frames, 2 once the local player is out, except between consoles, which keep
// the 40 so that every console shows the pass as long.
TEST_F(Flow, PassWaitsLessOnceTheLocalPlayerIsOut) {
  struct Case {
    bool out, networked;
    int wait;
  };
  for (const Case& c : {Case{false, false, 40}, Case{true, false, 2}, Case{true, true, 40}}) {
    Start();
    ASSERT_TRUE(AtFirstTurn());
    game.seats[0].finished = c.out;
    game.networked = c.networked;
    game.activeSeat = 1;
    game.SetState(DaifugoGame::kPass);
    game.Step();
    EXPECT_EQ(game.waitCounter, c.wait) << "out " << c.out << " networked " << c.networked;
    EXPECT_EQ(game.seats[1].speechLine, 2);
    EXPECT_TRUE(display.Played(7));
  }
}

TEST_F(Flow, PlayRevolutionAndElevenBackWaits) {
  struct Case {
    std::vector<DaifugoCard> hand;
    int count;
    bool localOut;
    int state;  // the state called after the play, 0 for the turn's end
    int wait;
  };
  const std::vector<Case> cases = {
      {{{4, 1}, {6, 2}}, 1, false, 0, 50},
      {{{4, 1}, {6, 2}}, 1, true, 0, 2},
      {{{5, 1}, {5, 2}, {5, 3}, {5, 4}, {7, 1}}, 4, false, DaifugoGame::kRevolution, 60},
      {{{9, 1}, {10, 2}}, 1, false, DaifugoGame::kElevenBack, 50},
      {{{9, 1}, {9, 2}, {9, 3}, {9, 4}, {10, 2}}, 4, false, DaifugoGame::kRevolution, 60},  // jacks: revolution only
  };
  for (const Case& c : cases) {
    Start([](DaifugoSettings& s) { s.choices[1] = 1; });  // revolutions also with jokers
    ASSERT_TRUE(AtFirstTurn());
    game.rules.elevenBack = 1;
    game.table.ClearTrick();
    game.seats[0].finished = c.localOut;
    SetHand(1, c.hand);
    PlayFirst(1, c.count);
    int wait = WaitAfterPlay();
    EXPECT_EQ(game.flowState, c.state);
    EXPECT_EQ(wait, c.wait);
    if (c.state == DaifugoGame::kRevolution) {
      ASSERT_TRUE(StepUntil([&] { return game.flowState == 0; }, 500));
      EXPECT_EQ(game.rules.inverted, 1);
      EXPECT_EQ(game.rules.elevenBackActive, 0);
      EXPECT_EQ(game.seats[1].cards[0].value, 14 - c.hand[4].value);
    }
  }
}

TEST_F(Flow, StartRules) {
  struct Case {
    int rule;
    bool firstGame;
    DaifugoCard card;  // whose holder leads; value 0: the seat of rank 4
  };
  const Case cases[] = {{1, true, {1, kSpade}},    {1, false, {}},          {2, true, {1, kDiamond}},
                        {2, false, {1, kDiamond}}, {3, true, {12, kHeart}}, {3, false, {12, kHeart}},
                        {0, false, {}}};
  for (const Case& c : cases) {
    Start([&](DaifugoSettings& s) { s.choices[8] = static_cast<uint8_t>(c.rule); });
    ASSERT_TRUE(StepUntil([&] { return game.flowState == DaifugoGame::kDeal && game.subState == 3; }));
    if (!c.firstGame) {
      game.firstGame = 0;
      game.rules.cardExchange = 0;
      const int ranks[4] = {2, 3, 4, 1};
      for (int i = 0; i < 4; ++i) game.seats[i].rank = ranks[i];
    }
    int expected = 2;
    for (int seat = 0; seat < 4 && c.card.value; ++seat) {
      for (int i = 0; i < game.seats[seat].cardCount; ++i) {
        if (game.seats[seat].cards[i] == c.card) expected = seat;
      }
    }
    ASSERT_TRUE(AtFirstTurn());
    EXPECT_EQ(game.activeSeat, expected) << "rule " << c.rule << " first " << c.firstGame;
    EXPECT_EQ(game.trickOwner, expected);
  }
}

// Start rule 0: each match's first leader is drawn from the game's random numbers (later games
// are led by the seat of rank 4, above).
TEST_F(Flow, StartRuleZeroDrawsTheFirstLeader) {
  std::set<int> leaders;
  for (int match = 0; match < 12; ++match) {
    Start([](DaifugoSettings& s) { s.choices[8] = 0; });
    ASSERT_TRUE(StepUntil([&] { return game.flowState == DaifugoGame::kDeal; }));
    ASSERT_TRUE(AtFirstTurn());
    EXPECT_EQ(game.trickOwner, game.activeSeat);
    leaders.insert(game.activeSeat);
  }
  EXPECT_GE(leaders.size(), 3u);
}

// Under the rules where a card names the first leader, a computer that holds it shows it in its
// hidden hand (the last slot for the ace of hearts, the first for the ace of spades) until the
// lead is taken; the local player's own hand is not marked.
TEST_F(Flow, TheLeadersCardShowsInAComputersHand) {
  struct Case {
    int rule;
    DaifugoCard card;
  };
  for (const Case& c : {Case{1, {1, kSpade}}, Case{3, {12, kHeart}}}) {
    for (int holder : {2, 0}) {
      SCOPED_TRACE(testing::Message() << "rule " << c.rule << " holder " << holder);
      Start([&](DaifugoSettings& s) { s.choices[8] = static_cast<uint8_t>(c.rule); });
      ASSERT_TRUE(StepUntil([&] { return game.flowState == DaifugoGame::kDeal && game.subState == 3; }));
      int seat = -1, slot = -1;
      for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < game.seats[i].cardCount; ++k) {
          if (game.seats[i].cards[k] == c.card) seat = i, slot = k;
        }
      }
      ASSERT_GE(seat, 0);
      std::swap(game.seats[seat].cards[slot], game.seats[holder].cards[0]);
      ASSERT_TRUE(StepUntil([&] { return game.flowState == DaifugoGame::kChooseLeader && game.subState == 1; }, 200));
      const DaifugoSeat& s = game.seats[holder];
      if (holder == 0) {
        EXPECT_EQ(std::count(s.tint, s.tint + s.cardCount, kTintSelected), 0);
      } else {
        const int shown = c.rule == 3 ? s.cardCount - 1 : 0;
        EXPECT_TRUE(s.cards[shown] == c.card);
        EXPECT_EQ(s.faceKnown[shown], 1);
        EXPECT_EQ(s.tint[shown], kTintSelected);
      }
      ASSERT_TRUE(AtFirstTurn());
      EXPECT_EQ(game.activeSeat, holder);
      EXPECT_EQ(std::count(s.tint, s.tint + s.cardCount, kTintSelected), 0) << "the mark goes with the lead";
    }
  }
}

// A seat that finishes first or second looks pleased, a later one dismayed; when the game ends,
// the seat left holding cards and a fallen capital look dismayed.
TEST_F(Flow, MoodsOfTheFinishers) {
  for (int before : {0, 1, 2}) {
    SCOPED_TRACE(before);
    Start();
    ASSERT_TRUE(AtFirstTurn());
    game.table.ClearTrick();
    game.finishCount = before;
    for (int k = 0; k < before; ++k) game.seats[2 + k].finished = 1, game.seats[2 + k].rank = 11 + k;
    SetHand(1, {{5, 1}});
    PlayFirst(1, 1);
    ASSERT_TRUE(StepUntil([&] { return game.flowState == 0; }, 500));
    EXPECT_EQ(game.seats[1].rank, 11 + before);
    EXPECT_EQ(display.moods[game.seats[1].slot], before < 2 ? 1 : 2);
  }
  Start();
  ASSERT_TRUE(AtFirstTurn());
  for (int i : {0, 1, 2}) game.seats[i].finished = 1;
  game.seats[0].rank = 11;
  game.seats[1].rank = 21;
  game.seats[2].rank = 12;
  display.moods = {};
  game.SetState(DaifugoGame::kEndGame);
  game.ClearWait();
  game.Step();
  EXPECT_EQ(display.moods, (std::array<int, 4>{0, 2, 0, 2}));
}

TEST_F(Flow, CapitalFall) {
  for (bool playOn : {false, true}) {
    Start();
    ASSERT_TRUE(AtFirstTurn());
    game.rules.capitalFall = 1;
    game.rules.playOnAfterFall = playOn;
    const int ranks[4] = {3, 2, 1, 4};
    for (int i = 0; i < 4; ++i) game.seats[i].rank = ranks[i];
    game.table.ClearTrick();
    SetHand(1, {{5, 1}});
    SetHand(2, {{3, 1}, {7, 2}, {8, 3}});
    int playedBefore = game.table.cardsPlayed;
    PlayFirst(1, 1);
    ASSERT_TRUE(StepUntil([&] { return game.flowState == 0; }, 500));
    EXPECT_EQ(game.seats[1].rank, 11);
    EXPECT_EQ(game.seats[2].rank, 21);
    EXPECT_EQ(game.seats[2].finished, playOn ? 0 : 1);
    EXPECT_EQ(game.table.cardsPlayed, playedBefore + 1 + (playOn ? 0 : 3));
    EXPECT_EQ(game.seats[2].tint[0], playOn ? kTintNone : kTintDumped);
  }
  // The last game's first finishing first again: nobody falls.
  Start();
  ASSERT_TRUE(AtFirstTurn());
  game.rules.capitalFall = 1;
  const int ranks[4] = {3, 1, 2, 4};
  for (int i = 0; i < 4; ++i) game.seats[i].rank = ranks[i];
  game.table.ClearTrick();
  SetHand(1, {{5, 1}});
  PlayFirst(1, 1);
  ASSERT_TRUE(StepUntil([&] { return game.flowState == 0; }, 500));
  for (int i = 0; i < 4; ++i) EXPECT_NE(game.seats[i].rank, 21);
}

TEST_F(Flow, SeatOrderAfterAGame) {
  struct Case {
    int choice;            // row 18: 0 ascending, 1 descending, 2 none
    int ranks[4];          // ranks of seats 0..3 afterwards
  };
  const Case cases[] = {{0, {2, 3, 4, 1}}, {1, {2, 1, 4, 3}}, {2, {2, 4, 1, 3}}};
  for (const Case& c : cases) {
    Start([&](DaifugoSettings& s) { s.choices[18] = static_cast<uint8_t>(c.choice); });
    ASSERT_TRUE(AtFirstTurn());
    const int before[4] = {2, 4, 1, 3};
    for (int i = 0; i < 4; ++i) game.seats[i].rank = before[i], game.seats[i].score = 10 * before[i];
    game.ResetState(0);
    game.subState = 7;
    game.Step();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(game.seats[i].rank, c.ranks[i]) << "order " << c.choice << " seat " << i;
      EXPECT_EQ(game.seats[i].score, 10 * c.ranks[i]);  // seats move whole
    }
    EXPECT_EQ(game.seats[0].handVisible, 1);
  }
}

TEST_F(Flow, PassLockNeverSkipsTheTrickOwner) {
  Start([](DaifugoSettings& s) { s.choices[21] = 1; });
  ASSERT_TRUE(AtFirstTurn());
  ASSERT_EQ(game.rules.passLock, 1);
  game.table.ClearTrick();
  const DaifugoCard low[] = {{2, 1}};
  game.table.Put(low, 1, game.rules, true);
  for (int i = 0; i < 4; ++i) game.seats[i].passLocked = 1, game.seats[i].finished = 0;
  game.trickOwner = 2;
  game.activeSeat = 1;
  game.trickOver = 0;
  game.ResetState(0);
  game.subState = 6;
  game.Step();
  EXPECT_EQ(game.activeSeat, 2) << game.flowState << "/" << game.subState;
  EXPECT_EQ(game.trickOver, 1);

  game.seats[2].passLocked = 0;
  game.seats[3].passLocked = 1;
  game.trickOwner = 0;
  game.activeSeat = 2;
  game.trickOver = 0;
  game.ResetState(0);
  game.subState = 6;
  game.ClearWait();
  game.Step();
  EXPECT_EQ(game.activeSeat, 0);  // seat 3 skipped
}

// A play nothing can answer ends the trick at once: the player who made it keeps the lead and the
// others are never asked. An eight under the eight-cut rule and a group of jokers are such plays.
TEST_F(Flow, UnbeatablePlayKeepsTheLeadAndEndsTheTrick) {
  struct Case {
    const char* name;
    bool eightCut;
    int jokers;  // in the deck
    std::vector<DaifugoCard> play;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"eight, cut on", true, 2, {{6, kHeart}}, true},
      {"eight, cut off", false, 2, {{6, kHeart}}, false},
      {"pair of eights, cut on", true, 2, {{6, kHeart}, {6, kSpade}}, true},
      {"seven, cut on", true, 2, {{5, kHeart}}, false},
      {"two jokers", false, 2, {{14, 1}, {14, 2}}, true},
      {"lone joker", false, 2, {{14, 1}}, false},
      {"pair of twos", false, 2, {{13, kHeart}, {13, kSpade}}, false},
      {"pair of twos, no jokers", false, 0, {{13, kHeart}, {13, kSpade}}, true},
  };
  for (const Case& c : cases) {
    Start();
    game.Step();  // the new match's restart, before the previous case's turn state is taken for its first
    ASSERT_TRUE(AtFirstTurn());
    game.rules.eightCut = c.eightCut;
    game.rules.jokerCount = c.jokers;
    game.rules.jokerReturn = 1;
    game.table.ClearTrick();
    game.table.Put(c.play.data(), static_cast<int>(c.play.size()), game.rules, true);
    for (DaifugoSeat& seat : game.seats) seat.finished = 0, seat.passLocked = 0;
    game.trickOwner = 1;
    game.activeSeat = 1;
    game.trickOver = 0;
    game.ResetState(0);
    game.subState = 6;
    game.Step();
    EXPECT_EQ(game.activeSeat, c.ends ? 1 : 2) << c.name;
    EXPECT_EQ(game.trickOver, c.ends ? 1 : 0) << c.name;
    if (!c.ends) continue;
    // The next turn opens on a cleared table, with the same player to lead.
    ASSERT_TRUE(StepUntil([&] { return game.flowState != 0; }, 100)) << c.name;
    EXPECT_EQ(game.table.trickPlays, 0) << c.name;
    EXPECT_EQ(game.activeSeat, 1) << c.name;
  }
}

// The lock sound plays once, on the play that locks the suit: not on a play in another suit, not
// again on a later play in the locked suit, and never without the lock rule.
TEST_F(Flow, TheSuitLockSoundPlaysWhenASuitLocks) {
  struct Case {
    const char* name;
    int lockMode;
    std::vector<DaifugoCard> before;  // plays already on the table, one card each
    DaifugoCard play;
    bool sound;
  };
  const std::vector<Case> cases = {
      {"same suit locks", 2, {{3, kHeart}}, {5, kHeart}, true},
      {"another suit", 2, {{3, kHeart}}, {5, kSpade}, false},
      {"already locked", 2, {{2, kHeart}, {3, kHeart}}, {5, kHeart}, false},
      {"no lock rule", 0, {{3, kHeart}}, {5, kHeart}, false},
  };
  for (const Case& c : cases) {
    Start();
    game.Step();
    ASSERT_TRUE(AtFirstTurn());
    game.rules.suitLockMode = c.lockMode;
    game.table.ClearTrick();
    for (const DaifugoCard& card : c.before) game.table.Put(&card, 1, game.rules, true);
    SetHand(1, {c.play, {12, kClub}});
    display.effects.clear();
    PlayFirst(1, 1);
    WaitAfterPlay();
    EXPECT_TRUE(display.Played(10)) << c.name << ": the play's own sound";
    EXPECT_EQ(display.Played(6), c.sound) << c.name;
  }
}

// A jack's reversal lasts its trick: clearing the table turns the order back, and a clear
// without one changes nothing.
TEST_F(Flow, ClearingTheTableEndsAJacksReversal) {
  for (bool active : {true, false}) {
    Start();
    game.Step();
    ASSERT_TRUE(AtFirstTurn());
    game.rules.elevenBack = 1;
    game.rules.elevenBackActive = active;
    game.rules.inverted = active;
    game.trickOver = 1;
    game.ResetState(0);
    game.subState = 4;
    game.ClearWait();
    game.Step();
    EXPECT_EQ(game.flowState == DaifugoGame::kElevenBack, active) << "active " << active;
    ASSERT_TRUE(StepUntil([&] { return game.flowState == DaifugoGame::kHumanSelect ||
                                       game.flowState == DaifugoGame::kOtherTurn; }, 500)) << "active " << active;
    EXPECT_EQ(game.rules.elevenBackActive, 0) << "active " << active;
    EXPECT_EQ(game.rules.inverted, 0) << "active " << active;
    EXPECT_EQ(game.trickOver, 0);
  }
}

TEST_F(Flow, ExchangeTakesTheStrongestCards) {
  for (bool jokersOut : {false, true}) {
    Start([&](DaifugoSettings& s) { s.choices[20] = jokersOut; });
    ASSERT_TRUE(AtFirstTurn());
    const int ranks[4] = {2, 1, 4, 3};  // local 富豪: chooses one card to give
    for (int i = 0; i < 4; ++i) game.seats[i].rank = ranks[i];
    SetHand(0, {{2, 1}, {3, 1}, {4, 1}});
    SetHand(1, {{1, 2}, {4, 4}, {7, 1}});  // gives back its weak singles
    SetHand(2, {{1, 3}, {5, 3}, {11, 3}, {12, 3}, {14, 1}});
    SetHand(3, {{1, 4}, {6, 4}, {13, 4}});
    game.firstGame = 0;
    game.ResetState(0);
    game.subState = 2;
    game.Step();
    ASSERT_TRUE(StepUntil([&] { return game.flowState == DaifugoGame::kHumanGive; }, 500))
        << game.flowState << "/" << game.subState << " " << game.stackDepth;
    game.HumanGiveSelect(0);
    ASSERT_TRUE(StepUntil([&] { return game.exchanging == 0 && game.flowState != DaifugoGame::kExchange; }, 500));
    auto holds = [&](int seat, DaifugoCard card) {
      const DaifugoSeat& s = game.seats[seat];
      return std::find(s.cards, s.cards + s.cardCount, card) != s.cards + s.cardCount;
    };
    if (jokersOut) {
      EXPECT_TRUE(holds(1, {11, 3}) && holds(1, {12, 3}));
      EXPECT_TRUE(holds(2, {14, 1}));
    } else {
      EXPECT_TRUE(holds(1, {12, 3}) && holds(1, {14, 1}));
    }
    EXPECT_TRUE(holds(0, {13, 4}));  // 貧民's strongest to the 富豪
    EXPECT_TRUE(holds(3, {2, 1}));   // and the local choice back
    EXPECT_EQ(game.seats[0].cardCount, 3);
    EXPECT_EQ(game.seats[2].cardCount, 5);
    EXPECT_TRUE(holds(2, {4, 4}) && holds(2, {7, 1}));  // the three is kept for a joker return
  }
}

TEST_F(Flow, StackStaysInsideItsEntries) {
  Start();
  for (int i = 0; i < 12; ++i) game.SetRet(DaifugoGame::kPass);
  EXPECT_EQ(game.stackDepth, DaifugoGame::kStackDepth);
  game.ResetState(DaifugoGame::kPass);
  game.PopRet();
  EXPECT_EQ(game.flowState, 0);
  EXPECT_EQ(game.stackDepth, 0);
}

TEST_F(Flow, LocalSelectionRefusesForbiddenFinish) {
  Start();
  ASSERT_TRUE(AtFirstTurn());
  game.rules.noJokerFinish = 1;
  game.rules.noTwoFinish = 1;
  game.table.ClearTrick();
  SetHand(0, {{4, 1}, {13, 2}});
  game.activeSeat = 0;
  game.SetState(DaifugoGame::kHumanTurn);
  game.ClearWait();
  game.Step();
  ASSERT_EQ(game.flowState, DaifugoGame::kHumanSelect);
  game.HumanSelect(0);
  game.HumanSelect(0);  // leading the four would leave only the two
  EXPECT_EQ(game.flowState, DaifugoGame::kHumanSelect);
  EXPECT_TRUE(display.Played(3));
  game.HumanSelect(1);
  game.HumanSelect(1);
  EXPECT_EQ(game.flowState, DaifugoGame::kPlayCards);
}

}  // namespace
