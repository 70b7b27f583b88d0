// The round flow's rules one case at a time: payments, the end of a hand, the ranking, the
// countdown, the hand set-up and a stacked wall that the seats play out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/scheduler.h"
#include "table/mahjong/game/tests/round_fixture.h"
#include "table/mahjong/game/tests/table_fixture.h"

namespace {

using platform::kernel::runConsole;

// Puts the four changes in a vector so that one comparison covers all seats and a failure prints
// them together.
std::vector<int> Changes(const WinRecord& r) { return {r.changes[0], r.changes[1], r.changes[2], r.changes[3]}; }

TEST(RoundExamples, Payments) {
  struct Case {
    const char* name;
    bool selfDrawn;
    // The payer is -1 for a self-draw, and a brokenSeat of -1 switches the wall-break rule off.
    // The base excludes honba and deposits, which the payment functions add.
    int winner, payer, dealer, brokenSeat, honba, deposit, base;
    std::vector<int> changes;
  };
  // Only the base is doubled for the wall-break seat, not the honba: 3900 * 2 + 2 * 300 = 8400. On
  // a self-draw of 8000 with 2 honba the dealer pays 4000 + 200 and the others 2000 + 200, and the
  // winner gets 8600 plus the 1000 deposit. A quarter of 1000 is 250, which is rounded up to 300.
  const Case cases[] = {
      {"ron from the wall-break seat pays double", false, 1, 2, 0, 2, 1, 0, 3900, {0, 8400, -8400, 0}},
      {"the deposits go to the winner", false, 3, 0, 0, -1, 0, 2, 1000, {-1000, 0, 0, 3000}},
      {"non-dealer tsumo of 8,000 with 2 honba", true, 1, -1, 0, -1, 2, 1, 8000, {-4200, 9600, -2200, -2200}},
      {"1,000 by tsumo rounds the quarters up", true, 2, -1, 0, -1, 0, 0, 1000, {-500, -300, 1100, -300}},
      {"dealer tsumo of 12,000", true, 3, -1, 3, -1, 1, 0, 12000, {-4100, -4100, -4100, 12300}},
      {"a wall-break payer of a tsumo pays twice its share", true, 1, -1, 0, 2, 0, 0, 8000, {-4000, 10000, -4000, -2000}},
      {"a wall-break winner of a tsumo takes double", true, 2, -1, 0, 2, 0, 0, 2000, {-2000, -1000, 4000, -1000}},
  };
  for (const Case& c : cases) {
    tg_jyantaku t;
    t.dealer = c.dealer;
    t.brokenSeat = c.brokenSeat;
    t.honba = c.honba;
    t.deposit = c.deposit;
    WinRecord r;
    r.winner = c.winner;
    if (c.selfDrawn) {
      RoundFlow::PayOnSelfDraw(t, r, c.base);
    } else {
      RoundFlow::PayOnDiscard(t, r, c.payer, c.base);
    }
    EXPECT_EQ(Changes(r), c.changes) << c.name;
    // Paying out clears the deposits, which is what keeps a second winner from getting them again.
    EXPECT_EQ(t.deposit, 0) << c.name;
  }
}

TEST(RoundExamples, DoubleRonTheDepositsGoToTheFirst) {
  tg_jyantaku t;
  t.deposit = 1;
  WinRecord first, second;
  first.winner = 1;
  second.winner = 2;
  // The order of the two calls decides who takes the deposit: the first winner gets 2000 + 1000,
  // and the second finds the deposit at 0.
  RoundFlow::PayOnDiscard(t, first, 0, 2000);
  RoundFlow::PayOnDiscard(t, second, 0, 1000);
  EXPECT_EQ(Changes(first), (std::vector<int>{-2000, 3000, 0, 0}));
  EXPECT_EQ(Changes(second), (std::vector<int>{-1000, 0, 1000, 0}));
}

TEST(RoundExamples, TenpaiPayments) {
  struct Case { bool tenpai[4]; std::vector<int> changes; };
  // 3000 points change hands in all, split evenly within each side: with two tenpai seats each
  // gets 1500 and each of the others pays 1500. Nothing is paid when no seat or every seat is
  // tenpai.
  const Case cases[] = {
      {{false, true, false, false}, {-1000, 3000, -1000, -1000}},
      {{true, false, true, false}, {1500, -1500, 1500, -1500}},
      {{true, true, false, true}, {1000, 1000, -3000, 1000}},
      {{false, false, false, false}, {0, 0, 0, 0}},
      {{true, true, true, true}, {0, 0, 0, 0}},
  };
  TableFixture f;
  f.SeatAll();
  for (const Case& c : cases) {
    const WinRecord r = RoundFlow::TenpaiPayments(f.table, c.tenpai);
    EXPECT_EQ(Changes(r), c.changes);
    // A winner of -1 marks the record of an exhaustive draw, the same value that EndOfHand tells
    // apart from a win.
    EXPECT_EQ(r.winner, -1);
    // Both outcomes are stored as non-zero values, 1 for tenpai and 2 for not, so the field cannot
    // be read as a bool.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(r.tenpai[s], c.tenpai[s] ? 1 : 2);
  }
}

TEST(RoundExamples, EndOfHand) {
  struct Case {
    const char* name;
    int winner;  // -2 no record (a draw); -1 the exhaustive-draw record
    int roundIndex, honba, dealer, firstDealer;
    bool lastHand, dealPasses, southToo, continueOption;
    int next, roundAfter, honbaAfter, dealerAfter;
  };
  // The next state is 4 where play goes on and 59 where the game ends. In the first case seat 2
  // wins against dealer 1: the honba falls from 3 to 0, the round index goes from 1 to 2 and the
  // deal moves to seat 2. From seat 3 the deal wraps round to seat 0.
  const Case cases[] = {
      {"a non-dealer win at honba 3 resets it and passes the deal", 2, 1, 3, 1, 0, false, true, false, false, 4, 2, 0, 2},
      {"a dealer win adds a honba and keeps the deal", 1, 1, 0, 1, 0, false, false, false, false, 4, 1, 1, 1},
      {"an exhaustive draw leaves the honba to its result", -1, 0, 2, 0, 0, false, true, false, false, 4, 1, 2, 1},
      {"an abortive draw keeps the deal", -2, 2, 1, 2, 0, false, false, false, false, 4, 2, 1, 2},
      {"the dealer wins the last east-only hand: the game ends", 3, 3, 0, 3, 0, true, false, false, false, 59, 3, 0, 3},
      {"the continue option plays on", 3, 3, 0, 3, 0, true, true, false, true, 4, 3, 1, 3},
      {"the fourth east hand passing ends an east-only game", 0, 3, 0, 3, 0, true, true, false, false, 59, 0, 0, 0},
      {"a half game goes on into the south", 0, 3, 0, 3, 0, false, true, true, false, 4, 4, 0, 0},
  };
  for (const Case& c : cases) {
    tg_jyantaku t;
    t.roundIndex = c.roundIndex;
    t.honba = c.honba;
    t.dealer = c.dealer;
    t.firstDealer = c.firstDealer;
    t.lastHand = c.lastHand;
    t.dealPasses = c.dealPasses;
    t.ruleBytes[0] = c.southToo;
    // Bit 0x20 of rule byte 3 is the continue option, which lets a dealer's win in the last hand
    // lead to another hand.
    t.ruleBytes[3] = c.continueOption ? 0x20 : 0;
    // For -2 the record list stays empty, which is how EndOfHand sees an abortive draw.
    if (c.winner >= -1) {
      WinRecord r;
      r.winner = c.winner;
      t.winRecords.push_back(r);
    }
    // The call itself moves the round, honba and dealer on, so the checks below must come after
    // it.
    EXPECT_EQ(RoundFlow::EndOfHand(t), c.next) << c.name;
    EXPECT_EQ(t.roundIndex, c.roundAfter) << c.name;
    EXPECT_EQ(t.honba, c.honbaAfter) << c.name;
    EXPECT_EQ(t.dealer, c.dealerAfter) << c.name;
  }
}

TEST(RoundExamples, BustEndsTheGameOnlyWithItsOption) {
  tg_jyantaku t;
  t.bust = 1;
  EXPECT_EQ(RoundFlow::EndOfHand(t), RoundFlow::kNewHand);
  // The bust flag alone lets play go on; bit 0x04 of rule byte 3 makes it end the game. The second
  // call gets the table as the first one left it.
  t.ruleBytes[3] = 0x04;
  EXPECT_EQ(RoundFlow::EndOfHand(t), RoundFlow::kRanking);
}

TEST(RoundExamples, Ranking) {
  struct Case {
    const char* name;
    int points[4];
    int firstDealer, uma, penalty;
    bool neverWon[4];
    std::vector<int> seats;   // by rank
    std::vector<int> finals;  // by rank
  };
  // Finals are points less 30,000, with 20,000 more for rank 1: 40,000 gives 30,000. Uma 10-20
  // then adds 20,000, 10,000, -10,000 and -20,000 by rank. In the last case seat 2 ranks with
  // 30,000 - 10,000 = 20,000, ahead of seat 3 on the tie, and rank 1 gains the 10,000: 26,000 -
  // 10,000 + 10,000 = 26,000.
  const Case cases[] = {
      {"ties rank the seat nearer the first dealer", {25000, 25000, 25000, 25000}, 2, 0, 0, {},
       {2, 3, 0, 1}, {15000, -5000, -5000, -5000}},
      {"without uma rank 1 gets points - 10,000", {40000, 30000, 20000, 10000}, 0, 0, 0, {}, {0, 1, 2, 3},
       {30000, 0, -10000, -20000}},
      {"uma 10-20", {40000, 30000, 20000, 10000}, 0, 2, 0, {}, {0, 1, 2, 3}, {50000, 10000, -20000, -40000}},
      {"a never-won seat ranks by points less the penalty", {24000, 26000, 30000, 20000}, 0, 0, -10000,
       {false, false, true, false}, {1, 0, 2, 3}, {26000, -6000, -10000, -10000}},
  };
  for (const Case& c : cases) {
    TableFixture f;
    f.SeatAll();
    tg_jyantaku& t = f.table;
    t.firstDealer = c.firstDealer;
    t.uma = c.uma;
    t.yakitoriPenalty = c.penalty;
    for (int s = 0; s < 4; ++s) {
      t.seat[s]->score = c.points[s];
      t.neverWon[s] = c.neverWon[s];
    }
    RoundFlow::RankFinal(t);
    std::vector<int> seats, finals;
    int sum = 0;
    for (const RankEntry& e : t.ranking) {
      seats.push_back(e.seat);
      finals.push_back(e.finalScore);
      sum += e.finalScore;
      // The ranking also overwrites each seat's score with its final, so the points held before
      // are gone after the call.
      EXPECT_EQ(t.seat[e.seat]->score, e.finalScore) << c.name;
    }
    EXPECT_EQ(seats, c.seats) << c.name;
    EXPECT_EQ(finals, c.finals) << c.name;
    // What the other seats lose goes to rank 1, so the finals cancel out except for a penalty on
    // rank 1 itself. In all four cases they add up to 0.
    EXPECT_EQ(sum, t.ranking[0].penalty) << c.name;
  }
}

TEST(RoundExamples, CountdownOfFiveEndsOnTheSixthFrame) {
  // The function counts this variable down in place. Five calls use it up, the sixth reports the
  // end, and later calls go on reporting it.
  int32_t countdown = 5;
  std::vector<bool> expired;
  for (int frame = 0; frame < 7; ++frame) expired.push_back(RoundFlow::CountdownExpired(countdown));
  EXPECT_EQ(expired, (std::vector<bool>{false, false, false, false, false, true, true}));
  int32_t negative = -1;
  EXPECT_TRUE(RoundFlow::CountdownExpired(negative));
}

TEST(RoundExamples, MinimumHan) {
  struct Case { int option; bool lastHand; int roundIndex, honba, han; };
  // Option 2 asks for two han only in the last hand. Option 3 asks for them at round index 5 but
  // not at 4, and option 4 at honba 5 but not at 4.
  const Case cases[] = {{0, true, 7, 9, 1}, {1, false, 0, 0, 2}, {2, true, 3, 0, 2}, {2, false, 3, 0, 1},
                        {3, false, 4, 0, 1}, {3, false, 5, 0, 2}, {4, false, 0, 5, 2}, {4, false, 0, 4, 1}};
  for (const Case& c : cases) {
    tg_jyantaku t;
    // The option is split over two bytes: its lowest bit is bit 7 of byte 2 and the rest starts at
    // bit 0 of byte 3. Option 3 gives 0x80 and 1, option 4 gives 0 and 2.
    t.ruleBytes[2] = static_cast<uint8_t>((c.option & 1) << 7);
    t.ruleBytes[3] = static_cast<uint8_t>(c.option >> 1);
    t.ApplyRuleBytes();
    t.lastHand = c.lastHand;
    t.roundIndex = c.roundIndex;
    t.honba = c.honba;
    EXPECT_EQ(RoundFlow::MinimumHan(t), c.han) << c.option << " " << c.roundIndex << " " << c.honba;
  }
}

// Frames from state `from` until the flow leaves it.
int FramesIn(RoundTable& r, int32_t from) {
  // Counts the frame that leaves the state as well, and gives 0 if the flow is not in it at the
  // start. The cap turns a stuck flow into a wrong count instead of an endless loop.
  int frames = 0;
  while (r.table.roundState == from && frames < 10000) r.Frame(), ++frames;
  return frames;
}

// Kept apart from its test because the ASSERT macros return without a value, which a lambda
// returning an int to runConsole cannot do.
void PlaySetUp() {
    const uint8_t rules[4] = {};
    const int kinds[4] = {1, 2, 3, 4};
    RoundTable r(3, rules, kinds);
    tg_jyantaku& t = r.table;
    ASSERT_TRUE(r.RunTo(RoundFlow::kSeatDraw, 100));
    // Countdown 5, the row, then four draws one step delay apart and a wait of 8 delays.
    const int seatDraw = FramesIn(r, RoundFlow::kSeatDraw);
    // The countdown of 5 takes 6 frames. With a step delay of 30 the sum is 6 + 124 + 1 + 240 + 1
    // = 372.
    EXPECT_EQ(seatDraw, 6 + 4 * (t.stepDelay + 1) + 1 + 8 * t.stepDelay + 1);
    std::vector<int> winds;
    for (int i = 0; i < 4; ++i) winds.push_back(t.players.GetPlayer(i)->GetSeat());
    EXPECT_EQ(winds, (std::vector<int>{0, 1, 2, 3})) << "the list is in seat order";
    for (int s = 0; s < 4; ++s) EXPECT_EQ(t.seat[s], t.players.GetPlayer(s));
    ASSERT_TRUE(r.RunTo(RoundFlow::kDeal, 2000));
    EXPECT_EQ(t.dealer, t.firstDealer);
    int steps = 0, previous = 0;
    // A step is any frame that moves the wall position, however many tiles it takes. The 53 tiles
    // are four hands of 13 and the dealer's fourteenth, dealt in 16 steps.
    while (t.roundState == RoundFlow::kDeal) {
      r.Frame();
      if (t.wall->next != previous) ++steps, previous = t.wall->next;
    }
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(t.wall->next, 53);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(t.seat[s]->hand.GetCount(), s == t.dealer ? 14 : 13) << s;
    }
}

TEST(RoundExamples, SeatDrawDealerAndDeal) {
  runConsole([] {
    PlaySetUp();
    return 0;
  });
}

// A computer that throws what it drew decides at once; its turn still lasts the step delay after
// the decision is ready, and only that long.
void PlayComputerTurns() {
    const uint8_t rules[4] = {};
    const int kinds[4] = {0, 0, 0, 0};
    for (int delay : {30, 4}) {
      RoundTable r(5, rules, kinds);
      r.table.stepDelay = delay;
      // Seat 0 throws the 5z, its fourteenth tile. The other hands play no part, since the loop
      // below stops before anyone can answer the discard.
      const std::string hands[4] = {"147m 258p 369s 1234z 5z", "19m 19p 19s 1234567z", "19m 19p 19s 1234567z",
                                    "19m 19p 19s 1234567z"};
      r.StackHand(hands, "");
      r.Frame();
      ASSERT_EQ(r.table.roundState, RoundFlow::kAwaitTurn);
      int readyFrames = 0, frames = 0;
      while (r.table.roundState == RoundFlow::kAwaitTurn && frames < 1000) {
        // Asked before the frame runs, so the frame that applies the decision is counted too: a
        // delay of 4 gives 5 ready frames.
        readyFrames += r.table.seat[0]->Query2() ? 1 : 0;
        r.Frame();
        ++frames;
      }
      EXPECT_EQ(r.table.roundState, RoundFlow::kApplyTurn) << delay;
      EXPECT_EQ(readyFrames, delay + 1) << "frames the ready decision waits with a delay of " << delay;
    }
}

TEST(RoundExamples, ComputerTurnsTakeTheStepDelay) {
  runConsole([] {
    PlayComputerTurns();
    return 0;
  });
}

TEST(RoundExamples, LastHandFlag) {
  struct Case { bool southToo; int roundIndex, dealer, firstDealer; bool last; };
  // The last hand needs round index 3, or 7 with the south round, and the deal at the seat just
  // before the first dealer. With first dealer 2 that is seat 1, so dealer 2 at index 3 does not
  // qualify.
  const Case cases[] = {{false, 3, 1, 2, true}, {false, 3, 2, 2, false}, {false, 7, 1, 2, false},
                        {true, 7, 3, 0, true}, {true, 3, 3, 0, false}, {false, 2, 3, 0, false}};
  runConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {static_cast<uint8_t>(c.southToo), 0, 0, 0};
      const int kinds[4] = {0, 0, 0, 0};
      RoundTable r(1, rules, kinds);
      r.table.roundIndex = c.roundIndex;
      r.table.dealer = c.dealer;
      r.table.firstDealer = c.firstDealer;
      // Entering the new-hand state directly lets a single frame work out the flag from the fields
      // set above.
      r.table.roundState = RoundFlow::kNewHand;
      r.Frame();
      EXPECT_EQ(r.table.lastHand, c.last) << c.roundIndex << " " << c.dealer;
    }
    return 0;
  });
}

TEST(RoundExamples, UnusedStatesChangeNothing) {
  // Update has no way out of these states, so a flow that entered one would stay there. A number
  // that is given a handler has to leave this list.
  for (int32_t state : {30, 35, 57, 63, 65, 70}) {
    tg_jyantaku t;
    t.roundState = state;
    RoundFlow::Update(t, 0);
    RoundFlow::Update(t, 1);
    EXPECT_EQ(t.roundState, state);
  }
}

}  // namespace
