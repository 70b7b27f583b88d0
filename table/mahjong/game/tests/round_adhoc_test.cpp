// Ad-hoc play: tables joined by a link that hands every member's block to every other, stepped
// together frame by frame, each followed by its network poll as the ad-hoc table does.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "table/mahjong/game/opponents.h"
#include "table/mahjong/game/tests/fake_round_link.h"
#include "table/mahjong/game/tests/round_fixture.h"

namespace {

constexpr uint8_t kNoRules[4] = {};
constexpr uint8_t kWareme[4] = {0, 0x10, 0, 0};  // the broken seat pays double
constexpr int kThrowers[4] = {};

struct AdhocGame {
  LinkBoard board;
  std::vector<std::unique_ptr<RoundTable>> tables;
  std::vector<std::unique_ptr<FakeRoundLink>> links;

  // `consoles` tables of computer seats (or of the maker's seats); the board counts `members`.
  explicit AdhocGame(int consoles, int members = -1, const RoundTable::SeatMaker& make = nullptr,
                     const uint8_t* rules = kNoRules)
      : AdhocGame(consoles, members, make ? [make](int) { return make; } : SeatMakers(nullptr), rules) {}
  // Console m's seats come from makers(m).
  using SeatMakers = std::function<RoundTable::SeatMaker(int)>;
  AdhocGame(int consoles, int members, const SeatMakers& makers, const uint8_t* rules) {
    board.members = members < 0 ? consoles : members;
    for (int m = 0; m < consoles; ++m) {
      tables.push_back(makers ? std::make_unique<RoundTable>(100 + m, rules, makers(m))
                              : std::make_unique<RoundTable>(100 + m, rules, kThrowers));
      links.push_back(std::make_unique<FakeRoundLink>(board, m));
      tg_jyantaku& t = Table(m);
      t.link = links[m].get();
      t.localMember = m;
      for (int i = 0; i < 4; ++i) tables[m]->seats[i]->adhocNumber = i;
    }
  }
  tg_jyantaku& Table(int m) { return tables[m]->table; }
  RoundSyncBlock Posted(int m) const { return *ReadSyncBlock(board.blocks[m].data(), kSyncBlockBytes); }
  void Frame() {
    for (auto& t : tables) {
      t->Frame();
      RoundFlow::SyncNetwork(t->table);
    }
  }
  // Frames until every table has reached the state; a table that has waits there.
  bool RunAllTo(int32_t state, int budget) {
    for (int f = 0; f < budget; ++f) {
      bool all = true;
      for (auto& t : tables) {
        if (t->table.roundState == state) continue;
        all = false;
        t->Frame();
        RoundFlow::SyncNetwork(t->table);
      }
      if (all) return true;
    }
    return false;
  }
  // Every table about to start a hand: a shuffled wall, the seats' decision threads running.
  void AtHandStart() {
    for (auto& rt : tables) {
      rt->wall.Shuffle(++rt->table.handsPlayed);
      for (auto& seat : rt->seats) {
        if (seat->GetState() == J_Thread::kNone) seat->Create();
      }
      rt->table.countdown = 0;
      rt->table.roundState = 7;
    }
  }
  // Every table about to seat its players the same way (the winds as listed) and then to decide
  // the dealer; the tables' own random draws differ.
  void AtSeatDrawEnd() {
    for (auto& rt : tables) {
      for (auto& seat : rt->seats) {
        if (seat->GetState() == J_Thread::kNone) seat->Create();
        seat->score = tg_jyantaku::kStartingPoints;
      }
      for (int i = 0; i < 4; ++i) rt->table.bagime.drawnWind[i] = i;
      rt->table.subStep = 8;
      rt->table.countdown = 0;
      rt->table.roundState = RoundFlow::kSeatDraw;
    }
  }
  void SetState(int32_t state) {
    for (auto& rt : tables) rt->table.roundState = state;
  }
  // The seats drawn, the client (console 1) about to enter an exchange from `state` at `subStep`.
  RoundTable& ClientEntering(int32_t state, int32_t subStep) {
    AtSeatDrawEnd();
    RoundTable& client = *tables[1];
    client.table.roundState = state;
    client.table.subStep = subStep;
    client.table.countdown = 0;
    return client;
  }
};

// A deal of the wall's positions in order.
DealOrder InOrderDeal() {
  DealOrder deal;
  for (int i = 0; i < DealOrder::kDealt; ++i) deal.dealt[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < DealOrder::kDead; ++i) deal.dead[i] = static_cast<uint8_t>(DealOrder::kDealt + i);
  deal.lastLive = DealOrder::kDealt + DealOrder::kDead;
  return deal;
}

SyncBytes Block(uint8_t kind, uint8_t phase, uint8_t step, int ackMember = -1) {
  RoundSyncBlock block = RoundSyncBlock::Header(kind, phase, step);
  if (ackMember >= 0) block.acks[ackMember] = 1;
  return WriteSyncBlock(block);
}

TEST(RoundAdhoc, EveryClientTakesTheHostsHandValues) {
  OnConsole([] {
    AdhocGame game(4);
    tg_jyantaku& host = game.Table(0);
    host.roundIndex = 5;
    host.honba = 2;
    host.deposit = 1;
    const int32_t points[4] = {30000, 20000, 24000, 25000};
    for (int s = 0; s < 4; ++s) game.tables[0]->seats[s]->score = points[s];
    game.AtHandStart();
    ASSERT_TRUE(game.RunAllTo(RoundFlow::kTurnStart, 300));
    for (int m = 1; m < 4; ++m) {
      const tg_jyantaku& client = game.Table(m);
      EXPECT_EQ(client.roundIndex, 5);
      EXPECT_EQ(client.honba, 2);
      EXPECT_EQ(client.deposit, 1);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(game.tables[m]->seats[s]->score, points[s]) << m << " seat " << s;
    }
    EXPECT_EQ(game.Posted(0).step, RoundFlow::kTurnStart);
  });
}

TEST(RoundAdhoc, HostMirrorsOneAcknowledgementAFrame) {
  OnConsole([] {
    AdhocGame game(1, 4);
    for (int m = 1; m < 4; ++m) game.board.blocks[m] = Block(kSyncHandValues, kSyncAcknowledge, 8, m);
    game.AtHandStart();
    for (int f = 0; f < 100 && !game.Posted(0).acks[1]; ++f) game.Frame();
    for (int m = 1; m < 4; ++m) {
      ASSERT_EQ(game.Posted(0).acks[m], 1) << m;
      if (m < 3) {
        EXPECT_EQ(game.Posted(0).acks[m + 1], 0) << m;
      }
      EXPECT_EQ(game.Table(0).roundState, RoundFlow::kAwaitHandStart);
      game.Frame();
    }
    EXPECT_EQ(game.Table(0).roundState, RoundFlow::kTurnStart);
  });
}

// The client sets out only once the host has seen it start, and the host only once the client has.
TEST(RoundAdhoc, GameStartsWhenEveryConsoleHasStarted) {
  OnConsole([] {
    AdhocGame game(2);
    game.SetState(RoundFlow::kNewGame);
    bool clientEarly = false;
    for (int f = 0; f < 300 && game.Table(1).roundState < RoundFlow::kSeatDraw; ++f) {
      game.Frame();
      const RoundSyncBlock host = game.Posted(0);
      clientEarly |= game.Table(1).roundState == RoundFlow::kSeatDraw && !(host.phase == kSyncPost && host.step == 1);
    }
    EXPECT_FALSE(clientEarly);
    EXPECT_EQ(game.Table(1).roundState, RoundFlow::kSeatDraw);
    EXPECT_EQ(game.Table(0).roundState, RoundFlow::kSeatDraw);
  });
}

// Every wait of the host completes at once when it plays alone, holds on a silent member and
// goes on when that member is lost.
TEST(RoundAdhoc, HostWaitsOnlyForPresentMembers) {
  OnConsole([] {
    AdhocGame alone(1);
    alone.SetState(RoundFlow::kNewGame);
    EXPECT_TRUE(alone.RunAllTo(RoundFlow::kTurnStart, 2000));

    for (int32_t wait : {53, 54, 55, 56}) {
      AdhocGame game(1, 2);
      game.SetState(wait);
      game.Frame();
      EXPECT_EQ(game.Table(0).roundState, wait);
      game.board.lost[1] = true;
      game.Frame();
      EXPECT_EQ(game.Table(0).roundState, RoundFlow::kEndOfHand) << wait;
    }
  });
}

// After an abortive draw (the client at once, the host after its countdown) and after the
// results, the client ends the hand only after the host has released it.
TEST(RoundAdhoc, ConsolesMeetAfterDrawsAndResults) {
  OnConsole([] {
    for (int32_t state : {49, 54, 56}) {
      AdhocGame game(2);
      game.SetState(state);
      for (int m = 0; m < 2; ++m) game.Table(m).countdown = game.Table(m).countdownReload = 10;
      bool clientEarly = false;
      bool hostEnded = false;
      for (int f = 0; f < 100 && game.Table(1).roundState != RoundFlow::kEndOfHand; ++f) {
        game.Frame();
        hostEnded |= game.Table(0).roundState == RoundFlow::kEndOfHand;
        clientEarly |= game.Table(1).roundState == RoundFlow::kEndOfHand && game.Posted(0).step < 57;
      }
      EXPECT_FALSE(clientEarly) << state;
      EXPECT_TRUE(hostEnded) << state;
      EXPECT_EQ(game.Table(1).roundState, RoundFlow::kEndOfHand) << state;
      if (state == 49) {
        EXPECT_EQ(game.Table(0).honba + game.Table(1).honba, 2);
      }
    }
  });
}

std::vector<int> HandCodes(const Player& p) {
  std::vector<int> codes;
  for (int i = 0; i < p.hand.GetCount(); ++i) codes.push_back(p.hand.At(i)->code);
  return codes;
}

// The host's rolls, wall break and deal reach the client: from the dealer decision to the first
// turn both tables show the same dice and dealer and hold the same hands and dead wall.
TEST(RoundAdhoc, ClientDealsTheHostsWall) {
  OnConsole([] {
    AdhocGame game(2, -1, RoundTable::SeatMaker(), kWareme);
    game.AtSeatDrawEnd();
    ASSERT_TRUE(game.RunAllTo(RoundFlow::kTurnStart, 5000))
        << game.Table(0).roundState << " " << game.Table(1).roundState;
    const tg_jyantaku& host = game.Table(0);
    const tg_jyantaku& client = game.Table(1);
    EXPECT_EQ(client.dealer, host.dealer);
    EXPECT_EQ(client.saikoro.dice[0], host.saikoro.dice[0]);
    EXPECT_EQ(client.saikoro.dice[1], host.saikoro.dice[1]);
    EXPECT_GE(host.brokenSeat, 0);
    EXPECT_EQ(client.brokenSeat, host.brokenSeat);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(HandCodes(*client.seat[s]), HandCodes(*host.seat[s])) << s;
    for (int p = YamaHai::kLiveEnd; p < YamaHai::kTiles; ++p) {
      EXPECT_EQ(game.tables[1]->wall.At(p).code, game.tables[0]->wall.At(p).code) << p;
    }
    EXPECT_EQ(client.wall->next, host.wall->next);
  });
}

// The host hands out the dealer's rolls, the wall break and the deal with payload byte 0 at 0 and
// releases them by setting it to 2, still as a post; a client answers with its acknowledgement
// and byte 0 at 0 and goes on only on that release (a drawn tile's release, phase 5, is not one).
TEST(RoundAdhoc, RollsWallBreakAndDealAreReleasedInTheirFirstPayloadByte) {
  struct Exchange {
    const char* what;
    int32_t enterState;
    int32_t subStep;
    RoundSyncBlock host;
  };
  std::vector<Exchange> exchanges;
  RoundSyncBlock rolls = RoundSyncBlock::Header(kSyncDealerRolls, kSyncPost, RoundFlow::kDealerDecision);
  WriteDealerRolls(rolls, {{{1, 1}, {1, 1}}, 2});
  exchanges.push_back({"the dealer's rolls", RoundFlow::kDealerDecision, 0, rolls});
  RoundSyncBlock wallBreak = RoundSyncBlock::Header(kSyncWallBreak, kSyncPost, 5);
  WriteWallBreak(wallBreak, {{3, 4}, -1});
  exchanges.push_back({"the wall break", RoundFlow::kNewHand, 0, wallBreak});
  DealOrder deal = InOrderDeal();
  RoundSyncBlock dealt = RoundSyncBlock::Header(kSyncDeal, kSyncPost, RoundFlow::kDeal);
  WriteDealOrder(dealt, deal);
  exchanges.push_back({"the deal", 5, 4, dealt});

  OnConsole([&] {
    for (const Exchange& e : exchanges) {
      AdhocGame game(2);
      RoundTable& client = game.ClientEntering(e.enterState, e.subStep);
      auto frames = [&](const RoundSyncBlock& host) {
        game.board.blocks[0] = WriteSyncBlock(host);
        for (int f = 0; f < 10; ++f) {
          client.Frame();
          RoundFlow::SyncNetwork(client.table);
        }
      };
      frames(e.host);
      const RoundSyncBlock answer = game.Posted(1);
      EXPECT_EQ(answer.kind, e.host.kind) << e.what;
      EXPECT_EQ(answer.phase, kSyncAcknowledge) << e.what;
      EXPECT_EQ(answer.step, e.host.step) << e.what;
      EXPECT_EQ(answer.acks[1], 1) << e.what;
      EXPECT_EQ(PayloadByte(answer, 0), 0) << e.what;
      EXPECT_FALSE(client.table.exchanged) << e.what << ": held until the host releases it";

      RoundSyncBlock phaseFive = e.host;
      phaseFive.phase = kSyncRelease;
      frames(phaseFive);
      EXPECT_FALSE(client.table.exchanged) << e.what << ": a release of another kind";

      RoundSyncBlock released = e.host;
      SetPayloadByte(released, 0, 2);
      frames(released);
      EXPECT_TRUE(client.table.exchanged) << e.what;
      EXPECT_NE(client.table.roundState, RoundFlow::kFinished) << e.what;
    }
  });
}

// A turn begins only once every console has reached it: a client shows step 9 and goes on when
// the host's step is 9 or later; the host goes on only when every present client shows step 9,
// and then shows its own.
TEST(RoundAdhoc, ATurnStartsWhenEveryConsoleHasReachedIt) {
  const std::string hands[4] = {"147m 258p 369s 1234z 3m", "123m 456p 789s 11z", "33m 147p 258p 369s 12z",
                                "33m 147p 258p 369s 12z"};
  OnConsole([&] {
    AdhocGame host(1, 2);
    host.tables[0]->StackHand(hands, "");
    host.board.blocks[1] = Block(kSyncDrawnTile, kSyncAcknowledge, RoundFlow::kDraw, 1);
    for (int f = 0; f < 10; ++f) host.Frame();
    EXPECT_EQ(host.Table(0).roundState, RoundFlow::kTurnStart) << "the client is still at the draw";
    EXPECT_NE(host.Posted(0).step, RoundFlow::kTurnStart);
    host.board.blocks[1] = Block(kSyncDrawnTile, kSyncAcknowledge, RoundFlow::kTurnStart, 1);
    host.Frame();
    host.Frame();
    EXPECT_EQ(host.Table(0).roundState, RoundFlow::kAwaitTurn);
    EXPECT_EQ(host.Posted(0).step, RoundFlow::kTurnStart);

    AdhocGame game(2);
    RoundTable& client = *game.tables[1];
    client.StackHand(hands, "");
    auto frames = [&](uint8_t hostStep) {
      game.board.blocks[0] = Block(kSyncHandValues, kSyncPost, hostStep);
      for (int f = 0; f < 10; ++f) {
        client.Frame();
        RoundFlow::SyncNetwork(client.table);
      }
    };
    frames(RoundFlow::kAwaitHandStart);
    EXPECT_EQ(client.table.roundState, RoundFlow::kTurnStart) << "the host has not reached the turn";
    EXPECT_EQ(game.Posted(1).step, RoundFlow::kTurnStart);
    frames(RoundFlow::kTurnStart);
    EXPECT_EQ(client.table.roundState, RoundFlow::kAwaitTurn);
  });
}

// A client refuses values that no console could hand out: the game ends as a lost connection.
TEST(RoundAdhoc, ForgedValuesEndTheGame) {
  struct Forgery {
    const char* what;
    int32_t enterState;  // the client enters the exchange from here
    int32_t subStep;
    RoundSyncBlock host;
  };
  auto block = [](uint8_t kind, uint8_t step) { return RoundSyncBlock::Header(kind, kSyncPost, step); };
  std::vector<Forgery> forgeries;
  RoundSyncBlock wrongDealer = block(kSyncDealerRolls, RoundFlow::kDealerDecision);
  WriteDealerRolls(wrongDealer, {{{1, 1}, {1, 1}}, 3});  // the dice name seat 2
  forgeries.push_back({"dealer the dice do not name", RoundFlow::kDealerDecision, 0, wrongDealer});
  RoundSyncBlock seven = block(kSyncWallBreak, 5);
  SetPayloadByte(seven, 1, static_cast<uint8_t>(PackRolls(7, 1)));
  forgeries.push_back({"a die of 7", RoundFlow::kNewHand, 4, seven});
  RoundSyncBlock broken = block(kSyncWallBreak, 5);
  WriteWallBreak(broken, {{3, 4}, 2});  // these rules break no seat
  forgeries.push_back({"a broken seat the rules do not give", RoundFlow::kNewHand, 4, broken});
  DealOrder deal = InOrderDeal();
  deal.dead[3] = 7;
  RoundSyncBlock twice = block(kSyncDeal, RoundFlow::kDeal);
  WriteDealOrder(twice, deal);
  forgeries.push_back({"a tile dealt twice", 5, 4, twice});
  RoundSyncBlock flag = block(kSyncDeal, RoundFlow::kDeal);
  SetPayloadByte(flag, 1, 2);
  forgeries.push_back({"display flag 2", 5, 4, flag});

  RoundSyncBlock table = block(kSyncSeatDraw, RoundFlow::kSeatDraw);
  WriteSeatTable(table, kSeatArrangement, {{2, 0, 3, 1}, {1, 1, SeatTable::kFreeWind, SeatTable::kFreeWind}});
  forgeries.push_back({"a seat-draw table giving one player two tiles", RoundFlow::kSeatDraw, 1, table});

  RoundSyncBlock seats = block(kSyncSeatDraw, RoundFlow::kSeatDraw);
  const int seatTwice[4] = {0, 1, 1, 3};
  WriteSeatNumbers(seats, seatTwice);
  forgeries.push_back({"a seat given twice", RoundFlow::kSeatDraw, 7, seats});

  OnConsole([&] {
    for (const Forgery& f : forgeries) {
      AdhocGame game(2);
      RoundTable& client = game.ClientEntering(f.enterState, f.subStep);
      game.board.blocks[0] = WriteSyncBlock(f.host);
      for (int frame = 0; frame < 5 && client.table.roundState < RoundFlow::kLeaving; ++frame) {
        client.Frame();
        RoundFlow::SyncNetwork(client.table);
      }
      EXPECT_EQ(client.table.roundState, RoundFlow::kFinished) << f.what;
      EXPECT_EQ(game.links[1]->leaves, 1) << f.what;
    }
  });
}

// A block no console writes ends the game as a lost connection: leave, then finished once the
// link has left; the flow does nothing more.
TEST(RoundAdhoc, ForgedBlockEndsTheGame) {
  struct Forgery {
    const char* what;
    int byte;
    uint8_t value;
  };
  const Forgery forgeries[] = {{"unknown kind", 0, 6}, {"unknown phase", 1, 7}, {"step past the last", 2, 66},
                               {"acknowledgement 2", 4, 2}};
  OnConsole([&] {
    for (const Forgery& f : forgeries) {
      AdhocGame game(1, 2);
      game.AtHandStart();
      game.board.blocks[1][f.byte] = f.value;
      game.Frame();
      EXPECT_EQ(game.Table(0).roundState, RoundFlow::kLeaving) << f.what;
      EXPECT_EQ(game.links[0]->leaves, 1) << f.what;
      game.Frame();
      game.Frame();
      EXPECT_EQ(game.Table(0).roundState, RoundFlow::kFinished) << f.what;
      EXPECT_EQ(game.links[0]->leaves, 1) << f.what;
    }
  });
}

TEST(RoundAdhoc, HandValuesThatDoNotAddUpEndTheGame) {
  OnConsole([] {
    AdhocGame game(2);
    game.AtHandStart();
    game.tables[0]->seats[0]->score = 26000;  // 101,000 on the table
    for (int f = 0; f < 300 && game.Table(1).roundState != RoundFlow::kFinished; ++f) game.Frame();
    EXPECT_EQ(game.Table(1).roundState, RoundFlow::kFinished);
    EXPECT_EQ(game.links[1]->leaves, 1);
  });
}

TEST(RoundAdhoc, LostConnectionLeavesAndAnErrorDialogHoldsTheFlow) {
  OnConsole([] {
    AdhocGame game(1, 2);
    game.AtHandStart();
    game.links[0]->state = RoundLink::kErrorDialog;
    game.board.blocks[1] = Block(kSyncStep, kSyncPost, 40);
    for (int f = 0; f < 5; ++f) game.Frame();
    EXPECT_EQ(game.Table(0).roundState, 7);
    EXPECT_EQ(game.Table(0).mirrors[1].step, 0);

    game.links[0]->state = RoundLink::kDisconnected;
    game.Frame();
    EXPECT_EQ(game.Table(0).roundState, RoundFlow::kLeaving);
    EXPECT_EQ(game.links[0]->leaves, 1);
  });
}

// The seat of a console that dropped out is played by its computer player; during a hand that
// player is told the hand (its seat wind), outside one it is only marked.
TEST(RoundAdhoc, LostMembersSeatIsTakenOver) {
  OnConsole([] {
    for (int32_t state : {8, 20, 39, 60}) {
      AdhocGame game(1, 2, [](tg_jyantaku* t, int i) -> std::unique_ptr<Player> {
        if (i == 2) return std::make_unique<AdhocHumanPlayer>(t, i, 0, nullptr, "");
        return std::make_unique<NPCPlayer>(t, i, 0);
      });
      tg_jyantaku& host = game.Table(0);
      host.seat[2]->adhocNumber = 1;
      host.seat[1]->adhocNumber = 2;
      host.seat[2]->Create();
      host.dealer = 3;
      host.roundState = state;
      RoundFlow::SyncNetwork(host);
      EXPECT_FALSE(host.players.IsComputer(2)) << state;
      game.board.lost[1] = true;
      RoundFlow::SyncNetwork(host);
      EXPECT_TRUE(host.players.IsComputer(2)) << state;
      auto* player = static_cast<Opponent*>(static_cast<AdhocHumanPlayer*>(host.seat[2])->GetPlugIn());
      EXPECT_EQ(player->seatWind, state <= 39 ? 3 : 0) << state;
    }
  });
}

TEST(RoundAdhoc, GameEndLeavesTheSession) {
  OnConsole([] {
    AdhocGame game(1);
    game.SetState(RoundFlow::kRanking);
    game.Frame();
    EXPECT_EQ(game.links[0]->controlFlag, 0);
    EXPECT_TRUE(game.RunAllTo(RoundFlow::kFinished, 10));
    EXPECT_EQ(game.links[0]->leaves, 1);
  });
}

// What a console holds when a hand ends: every seat's points, the hand's records and the tiles
// drawn from the wall, in order.
struct HandEnd {
  std::vector<int32_t> points;
  std::vector<int32_t> winners;
  std::vector<int> drawn;
  bool operator==(const HandEnd& o) const { return points == o.points && winners == o.winners && drawn == o.drawn; }
};

HandEnd HandEndOf(RoundTable& rt) {
  HandEnd end;
  for (int s = 0; s < 4; ++s) end.points.push_back(rt.table.seat[s]->score);
  for (const WinRecord& r : rt.table.winRecords) end.winners.push_back(r.winner);
  for (int p = 0; p < rt.wall.next; ++p) end.drawn.push_back(rt.wall.At(p).code & 0x7f);
  return end;
}

// The seats of console `member` of `consoles`: seat i below `consoles` is the local player of
// console i, which every other console plays as that member's seat; the host decides the computer
// seats (characters 2 and 3).
RoundTable::SeatMaker ConsoleSeats(int consoles, int member) {
  return [consoles, member](tg_jyantaku* t, int i) -> std::unique_ptr<Player> {
    if (i == member && i < consoles) return std::make_unique<HumanPlayer>(t, i, nullptr);
    if (i < consoles) return std::make_unique<AdhocHumanPlayer>(t, i, 2 * i, nullptr, "");
    return std::make_unique<AdhocNPCPlayer>(t, i, NPCPlayer::KindForCharacter(i));
  };
}

// Frames of every console not yet finished, all in the same frame time, until `until` holds or
// the budget runs out; after each console's frame, `seen` looks at it.
void RunConsoles(AdhocGame& game, int budget, const std::function<bool()>& until,
                 const std::function<void(int)>& seen = nullptr) {
  for (int f = 0; f < budget && !until(); ++f) {
    for (size_t m = 0; m < game.tables.size(); ++m) {
      RoundTable& rt = *game.tables[m];
      if (rt.table.roundState == RoundFlow::kFinished) continue;
      rt.Step();
      RoundFlow::SyncNetwork(rt.table);
      if (seen) seen(static_cast<int>(m));
    }
    sceKernelDelayThread(RoundTable::kFrame);
  }
}

// The consoles each play from the start of a game, the seat draw first, to the end of the
// session, or of hand `hands` when it is above 0: every tile drawn, every own-turn decision and
// every answer to a discard crosses the link, and all end every hand with the same points, records
// and drawn tiles, and the game with the same seats and ranking.
void PlayTheSameGame(int consoles, size_t hands) {
  OnConsole([consoles, hands] {
    AdhocGame game(consoles, -1, [consoles](int m) { return ConsoleSeats(consoles, m); }, kNoRules);
    // Short waits between the automatic steps keep the game to a few thousand frames.
    for (int m = 0; m < consoles; ++m) game.Table(m).stepDelay = 4;
    game.SetState(RoundFlow::kNewGame);
    std::vector<std::vector<HandEnd>> ends(consoles);
    std::vector<int32_t> before(consoles);
    auto finished = [&] {
      for (int m = 0; m < consoles; ++m) {
        const bool done = hands > 0 ? ends[m].size() >= hands : game.Table(m).roundState == RoundFlow::kFinished;
        if (!done) return false;
      }
      return true;
    };
    RunConsoles(game, 200000, finished, [&](int m) {
      const int32_t state = game.Table(m).roundState;
      if (state == RoundFlow::kEndOfHand && before[m] != RoundFlow::kEndOfHand) {
        ends[m].push_back(HandEndOf(*game.tables[m]));
      }
      before[m] = state;
    });
    ASSERT_TRUE(finished()) << consoles;
    ASSERT_GE(ends[0].size(), hands > 0 ? hands : 4u) << consoles;
    const tg_jyantaku& host = game.Table(0);
    for (int m = 1; m < consoles; ++m) {
      const tg_jyantaku& client = game.Table(m);
      for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(client.players.FindById(slot)->GetSeat(), host.players.FindById(slot)->GetSeat()) << m;
      }
      ASSERT_EQ(ends[m].size(), ends[0].size()) << m;
      for (size_t h = 0; h < ends[0].size(); ++h) EXPECT_TRUE(ends[m][h] == ends[0][h]) << m << " hand " << h;
      if (hands > 0) continue;
      ASSERT_EQ(host.ranking.size(), 4u);
      ASSERT_EQ(client.ranking.size(), 4u);
      for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(client.ranking[r].seat, host.ranking[r].seat) << m << " rank " << r;
        EXPECT_EQ(client.ranking[r].finalScore, host.ranking[r].finalScore) << m << " rank " << r;
      }
    }
  });
}

TEST(RoundAdhoc, TwoConsolesPlayTheSameGame) { PlayTheSameGame(2, 0); }
// Four consoles, a local player on each: two hands.
TEST(RoundAdhoc, FourConsolesPlayTheSameHands) { PlayTheSameGame(4, 2); }

// The client's console vanishes in the middle of a hand: it has lost the connection and leaves
// (states 64, 65); the host no longer receives it, hands its seat to the computer player and
// plays the game to its end.
TEST(RoundAdhoc, APeerThatVanishesMidHandIsPlayedByTheHost) {
  OnConsole([] {
    AdhocGame game(2, -1, [](int m) { return ConsoleSeats(2, m); }, kNoRules);
    game.SetState(RoundFlow::kNewGame);
    tg_jyantaku& host = game.Table(0);
    tg_jyantaku& client = game.Table(1);
    RunConsoles(game, 100000, [&] { return host.roundState >= RoundFlow::kTurnStart && host.wall->next > 70; });
    ASSERT_GT(host.wall->next, 70);
    ASSERT_LE(host.roundState, RoundFlow::kDraw);
    game.board.lost[1] = true;
    game.links[1]->state = RoundLink::kDisconnected;
    RunConsoles(game, 200000, [&] { return host.roundState == RoundFlow::kFinished; });
    EXPECT_EQ(client.roundState, RoundFlow::kFinished);
    EXPECT_EQ(game.links[1]->leaves, 1);
    EXPECT_TRUE(host.players.IsComputer(host.players.IndexOf(host.players.FindById(1))));
    ASSERT_EQ(host.roundState, RoundFlow::kFinished);
    ASSERT_EQ(host.ranking.size(), 4u);
  });
}

// A client waiting for the host's decision of a computer seat takes it from a posted decision
// block alone: an acknowledgement, an answer block or another step leaves the seat's word as it is.
TEST(RoundAdhoc, ClientTakesATurnDecisionOnlyFromAPostedDecision) {
  const RoundSyncBlock others[] = {RoundSyncBlock::Header(kSyncOwnTurn, kSyncConfirm, 9),
                                   RoundSyncBlock::Header(kSyncAnswer, kSyncPost, 9),
                                   RoundSyncBlock::Header(kSyncOwnTurn, kSyncPost, 15)};
  constexpr int32_t kWord = kDecideDiscard | 3;
  OnConsole([&] {
    AdhocGame game(2);
    RoundTable& client = *game.tables[1];
    const std::string hands[4] = {"147m 258p 369s 1234z 3m", "123m 456p 789s 11z", "33m 147p 258p 369s 12z",
                                  "33m 147p 258p 369s 12z"};
    client.StackHand(hands, "");
    auto step = [&](const RoundSyncBlock& host) {
      RoundSyncBlock forged = host;
      forged.words[0] = kWord;
      game.board.blocks[0] = WriteSyncBlock(forged);
      for (int f = 0; f < 20; ++f) {
        client.Frame();
        RoundFlow::SyncNetwork(client.table);
      }
    };
    for (const RoundSyncBlock& other : others) {
      step(other);
      EXPECT_EQ(client.table.roundState, RoundFlow::kAwaitTurn) << int{other.kind} << " " << int{other.phase};
      EXPECT_NE(client.seats[0]->GetAction(), kWord);
    }
    step(RoundSyncBlock::Header(kSyncOwnTurn, kSyncPost, 9));
    EXPECT_EQ(client.seats[0]->GetAction(), kWord);
    EXPECT_EQ(game.Posted(1).phase, kSyncConfirm);
  });
}

// The host gathers every seat's answer to a discard: a silent member holds it, a lost member's
// seat answers as its seat object does here, a posted answer is taken and a word no console
// writes ends the game.
TEST(RoundAdhoc, HostGathersTheAnswersOfPresentMembers) {
  struct Case {
    const char* what;
    bool lost;
    int32_t word;  // member 1's posted answer; -1 for none
    int32_t state;
  };
  const Case cases[] = {{"silent", false, -1, RoundFlow::kGatherAnswers},
                        {"lost", true, -1, RoundFlow::kAnswers},
                        {"pass", false, 0, RoundFlow::kConfirmAnswers},
                        {"pon and discard bits", false, kDecidePon | kDecideDiscard, RoundFlow::kFinished}};
  OnConsole([&] {
    for (const Case& c : cases) {
      AdhocGame game(1, 2, [](tg_jyantaku* t, int i) -> std::unique_ptr<Player> {
        if (i == 2) return std::make_unique<AdhocHumanPlayer>(t, i, 0, nullptr, "");
        return std::make_unique<NPCPlayer>(t, i, 0);
      });
      RoundTable& host = *game.tables[0];
      host.seats[2]->adhocNumber = 1;
      host.seats[1]->adhocNumber = 2;
      const std::string hands[4] = {"147m 258p 369s 1234z 3m", "123m 456p 789s 11z", "33m 147p 258p 369s 12z",
                                    "33m 147p 258p 369s 12z"};
      host.StackHand(hands, "");
      game.board.blocks[1] = Block(kSyncOwnTurn, kSyncConfirm, RoundFlow::kTurnStart);  // seat 0's discard is seen
      for (int f = 0; f < 300 && host.table.roundState != RoundFlow::kGatherAnswers; ++f) game.Frame();
      ASSERT_EQ(host.table.roundState, RoundFlow::kGatherAnswers) << c.what;
      if (c.word >= 0) {
        RoundSyncBlock answer = RoundSyncBlock::Header(kSyncAnswer, kSyncPost, RoundFlow::kGatherAnswers);
        answer.words[1] = c.word;
        game.board.blocks[1] = WriteSyncBlock(answer);
      }
      game.board.lost[1] = c.lost;
      for (int f = 0; f < 30 && host.table.roundState != c.state; ++f) game.Frame();
      EXPECT_EQ(host.table.roundState, c.state) << c.what;
      if (c.state == RoundFlow::kConfirmAnswers) {
        EXPECT_EQ(game.Posted(0).words[1], c.word) << c.what;
        EXPECT_EQ(game.Posted(0).step, RoundFlow::kConfirmAnswers) << c.what;
      }
    }
  });
}

// The seat draw on two consoles, a player on each, both pressing circle in the same frames: the
// client shows the host's table as it fills (the same winds where the host shows them, the same
// player on each tile), its player's first tile goes to the host's player, who chose it in the
// same frame, and it draws another; both end with the same tiles for every player. The host's
// posts go by its stages: the arrangement, the players' draws, the computers' draws, all drawn,
// the seats and the finish.
TEST(RoundAdhoc, ClientShowsTheHostsSeatDrawTable) {
  OnConsole([] {
    AdhocGame game(2, -1, [](int m) { return ConsoleSeats(2, m); }, kNoRules);
    for (auto& rt : game.tables) {
      for (auto& seat : rt->seats) {
        if (seat->GetState() == J_Thread::kNone) seat->Create();
      }
      rt->table.stepDelay = 4;
      rt->table.countdown = 0;
      rt->table.subStep = 0;
      rt->table.roundState = RoundFlow::kSeatDraw;
    }
    tg_jyantaku& host = game.Table(0);
    tg_jyantaku& client = game.Table(1);
    // The wind each console shows a player (by slot id) to hold, -1 none.
    auto windOf = [](const tg_jyantaku& t, int slot) {
      const Player* seat = t.players.FindById(slot);
      return seat ? t.bagime.drawnWind[t.players.IndexOf(seat)] : -2;
    };
    bool differs = false, refused = false;
    int clientPicked = 0;
    // The stages the host's posts go through, and the phases of the client's answers, each once.
    std::vector<int> hostStages, clientPhases;
    auto note = [](std::vector<int>& seen, int value) {
      if (seen.empty() || seen.back() != value) seen.push_back(value);
    };
    RunConsoles(game, 2000, [&] { return client.roundState == RoundFlow::kDealerDecision; }, [&](int m) {
      const RoundSyncBlock posted = game.Posted(m);
      if (posted.kind == kSyncSeatDraw && m == 0) note(hostStages, SeatStage(posted));
      if (posted.kind == kSyncSeatDraw && m == 1) note(clientPhases, posted.phase);
      // (The host sorts its seats by wind as it leaves the draw.)
      if (m != 1 || client.roundState != RoundFlow::kSeatDraw || host.roundState != RoundFlow::kSeatDraw ||
          !client.bagime.seatTableSeen) {
        return;
      }
      for (int p = 0; p < 4; ++p) {
        differs |= client.bagime.windRow[p] != host.bagime.windRow[p];
        differs |= client.bagime.windTaken[p] && !host.bagime.windTaken[p];
      }
      for (int slot = 0; slot < 4; ++slot) differs |= windOf(client, slot) >= 0 && windOf(client, slot) != windOf(host, slot);
      refused |= clientPicked && !client.bagime.humanPicked;
      clientPicked = client.bagime.humanPicked;
    });
    ASSERT_EQ(client.roundState, RoundFlow::kDealerDecision);
    EXPECT_EQ(hostStages, (std::vector<int>{kSeatArrangement, kSeatHumanDraws, kSeatAutomaticDraws, kSeatAllDrawn,
                                            kSeatNumbersStage, kSeatFinishing}));
    // The arrangement taken (4), ready for the draws (1), then its picks, "all drawn" and the seats
    // taken (3).
    EXPECT_EQ(clientPhases, (std::vector<int>{kSyncConfirm, kSyncReady, kSyncAcknowledge}));
    EXPECT_FALSE(differs) << "the client showed a tile the host did not";
    EXPECT_TRUE(refused) << "the tile both players chose went to the host's";
    for (int p = 0; p < 4; ++p) EXPECT_EQ(client.bagime.windTaken[p], 1) << p;
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(client.players.FindById(slot)->GetSeat(), host.players.FindById(slot)->GetSeat()) << slot;
    }
    // A seat's number is the wind its player drew.
    EXPECT_EQ(host.players.FindById(0)->GetSeat(), host.bagime.windRow[0]) << "the host's player took the first tile";
    EXPECT_EQ(host.players.FindById(1)->GetSeat(), host.bagime.windRow[1]) << "the client's player drew the next one";
  });
}

// The seats are handed out only once every console has every tile shown taken: a client says
// "all drawn" only when the host's table has no face-down tile left, and the host keeps its seat
// numbers back until each present client has said it (a lagging client would lose the last draws).
TEST(RoundAdhoc, SeatsWaitUntilEveryConsoleShowsEveryTileTaken) {
  constexpr int kFree = SeatTable::kFreeWind;
  auto hostTable = [](int owner0, int owner1, int owner2, int owner3) {
    RoundSyncBlock block = RoundSyncBlock::Header(kSyncSeatDraw, kSyncPost, RoundFlow::kSeatDraw);
    WriteSeatTable(block, kSeatAutomaticDraws, {{2, 0, 3, 1}, {owner0, owner1, owner2, owner3}});
    return WriteSyncBlock(block);
  };
  auto clientAnswer = [](uint8_t stage) {
    RoundSyncBlock block = RoundSyncBlock::Header(kSyncSeatDraw, kSyncAcknowledge, RoundFlow::kSeatDraw);
    SetPayloadByte(block, 0, stage);
    return WriteSyncBlock(block);
  };
  OnConsole([&] {
    AdhocGame game(2);
    RoundTable& client = game.ClientEntering(RoundFlow::kSeatDraw, 4);
    auto clientFrames = [&](int n) {
      for (int f = 0; f < n; ++f) {
        client.Frame();
        RoundFlow::SyncNetwork(client.table);
      }
    };
    // Every tile but the third taken (the last one among them).
    game.board.blocks[0] = hostTable(0, 1, kFree, 2);
    clientFrames(3);
    EXPECT_EQ(client.table.bagime.windTaken[3], 1);
    EXPECT_NE(SeatStage(game.Posted(1)), kSeatAllDrawn) << "a tile is still face down";
    game.board.blocks[0] = hostTable(0, 1, 3, 2);
    clientFrames(2);
    EXPECT_EQ(SeatStage(game.Posted(1)), kSeatAllDrawn);

    RoundTable& host = *game.tables[0];
    host.table.subStep = 6;
    auto hostFrames = [&](int n) {
      for (int f = 0; f < n; ++f) {
        host.Frame();
        RoundFlow::SyncNetwork(host.table);
      }
    };
    game.board.blocks[1] = clientAnswer(kSeatHumanDraws);
    hostFrames(3);
    EXPECT_EQ(host.table.subStep, 6);
    EXPECT_NE(SeatStage(game.Posted(0)), kSeatNumbersStage) << "the client has not shown every tile taken";
    game.board.blocks[1] = clientAnswer(kSeatAllDrawn);
    hostFrames(2);  // the answer is read after the frame's step
    EXPECT_EQ(SeatStage(game.Posted(0)), kSeatNumbersStage);
  });
}

// A computer seat of the ad-hoc table that plays a script on the host (the other consoles take its
// decisions from the host's blocks): own-turn words in order, then it throws what it drew.
class ScriptedAdhocSeat : public AdhocNPCPlayer {
 public:
  ScriptedAdhocSeat(tg_jyantaku* t, int i) : AdhocNPCPlayer(t, i, 0) {}
  int Decide(int command, int, int) override {
    if (!IsHostConsole(*this)) return -1;
    if (command != kRequestTurn) return 0;
    if (turns.empty()) return kDecideDiscard | (hand.GetCount() - 1);
    const int word = turns.front();
    turns.pop_front();
    return word;
  }
  std::deque<int> turns;
};

// Two consoles: seat 0 (the dealer, a computer decided on the host) declares a kan, added to its
// pon of 5p or of its four 1m; seat 1 is the player of console 1, who robs it through the rob menu
// when its hand may; seat 2 is the host's player. Both consoles pass through the same exchange
// (31, 32, 33 after an added kan, 26, 27, 28 after a concealed one) and end with the same win, or
// with the same replacement tile after the meeting of state 36.
TEST(RoundAdhoc, TwoConsolesAgreeOnAKan) {
  struct Case {
    const char* name;
    bool concealed;
    std::string seat1;
    bool robbed;
    int32_t points;  // the robber's
  };
  const Case cases[] = {
      {"an added kan robbed by the client's player", false, "46p 123s 456s 789s 22z", true, 5200},
      {"an added kan nobody can rob", false, "147m 258p 369s 1234z", false, 0},
      {"a concealed kan robbed by thirteen orphans", true, "9m 19p 19s 1234567z 9m", true, 32000},
      {"a concealed kan an ordinary hand may not rob", true, "23m 456p 789p 123s 55s", false, 0},
  };
  auto makers = [](int m) -> RoundTable::SeatMaker {
    return [m](tg_jyantaku* t, int i) -> std::unique_ptr<Player> {
      const int member = i == 1 ? 1 : 0;  // seat 1 plays on console 1, seat 2 on the host
      if ((i == 1 || i == 2) && member == m) return std::make_unique<HumanPlayer>(t, i, nullptr);
      if (i == 1 || i == 2) return std::make_unique<AdhocHumanPlayer>(t, i, 2, nullptr, "");
      return std::make_unique<ScriptedAdhocSeat>(t, i);
    };
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      AdhocGame game(2, -1, makers, kNoRules);
      const std::string kanHand = c.concealed ? "111m 234p 567p 88s 55p 1m" : "123m 456m 789m 1z 5p";
      const std::string hands[4] = {kanHand, c.seat1, "147m 258p 369s 1234z", "147m 258p 369s 1234z"};
      for (auto& rt : game.tables) {
        const int slots[4] = {2, 1, 0, 3};
        for (int i = 0; i < 4; ++i) rt->seats[i]->adhocNumber = slots[i];
        rt->StackHand(hands, "");
        if (!c.concealed) {
          HaiEntry pon[3];
          for (HaiEntry& e : pon) e.code = static_cast<HaiCode>(Tile("5p"));
          pon[2].SetOwner(2);
          rt->seats[0]->melds.AddPon(pon[0], pon[1], pon[2]);
        }
        rt->wall.At(134).code = static_cast<HaiCode>(Tile("8p"));
        static_cast<ScriptedAdhocSeat&>(*rt->seats[0]).turns = {kDecideKan | Tile(c.concealed ? "1m" : "5p")};
      }
      std::vector<std::vector<int32_t>> states(2, std::vector<int32_t>{RoundFlow::kTurnStart});
      const int32_t end = c.robbed ? RoundFlow::kWinPanel : RoundFlow::kTurnStart;
      auto ended = [&](const std::vector<int32_t>& seen) { return seen.size() > 2 && seen.back() == end; };
      auto done = [&] { return ended(states[0]) && ended(states[1]); };
      RunConsoles(game, 3000, done, [&](int m) {
        const int32_t s = game.Table(m).roundState;
        if (s != states[m].back() && !ended(states[m])) states[m].push_back(s);
      });
      ASSERT_TRUE(done()) << c.name << ": " << game.Table(0).roundState << " " << game.Table(1).roundState;
      // The decision is shared at the turn's start (14, 15); then the kan's answers.
      const int32_t gather = c.concealed ? RoundFlow::kGatherConcealedKan : RoundFlow::kGatherAddedKan;
      const int32_t menu = c.concealed ? RoundFlow::kRobConcealedKanMenu : RoundFlow::kRobAddedKanMenu;
      const int32_t after = c.robbed ? RoundFlow::kWinPanel : RoundFlow::kAwaitReplacement;
      std::vector<int32_t> host = {9, 14, 15, 16, gather, gather + 1, gather + 2, after};
      std::vector<int32_t> client = {9, 14, 15, 16};
      if (c.robbed) client.push_back(menu);
      client.insert(client.end(), {gather, gather + 1, gather + 2, after});
      if (!c.robbed) host.push_back(RoundFlow::kTurnStart), client.push_back(RoundFlow::kTurnStart);
      EXPECT_EQ(states[0], host) << c.name;
      EXPECT_EQ(states[1], client) << c.name;
      for (int m = 0; m < 2; ++m) {
        const tg_jyantaku& t = game.Table(m);
        const Player& kanSeat = *t.seat[0];
        const int meld = c.robbed ? (c.concealed ? kNakiNone : kNakiPon) : (c.concealed ? kNakiConcealedKan : kNakiAddedKan);
        ASSERT_EQ(kanSeat.melds.GetCount(), meld == kNakiNone ? 0 : 1) << c.name << " " << m;
        if (meld != kNakiNone) {
          EXPECT_EQ(kanSeat.melds.GetMeld(0).GetKind(), meld) << c.name << " " << m;
        }
        EXPECT_EQ(t.wall->replacementDraws, c.robbed ? 0 : 1) << c.name << " " << m;
        if (!c.robbed) {
          EXPECT_EQ(t.drawnTile, Tile("8p")) << c.name << " " << m;
          EXPECT_TRUE(t.winRecords.empty()) << c.name << " " << m;
          continue;
        }
        ASSERT_EQ(t.winRecords.size(), 1u) << c.name << " " << m;
        EXPECT_EQ(t.winRecords[0].winner, 1) << c.name << " " << m;
        EXPECT_EQ(t.winRecords[0].changes[1], c.points) << c.name << " " << m;
        EXPECT_EQ(t.winRecords[0].changes[0], -c.points) << c.name << " " << m;
      }
    }
  });
}

}  // namespace
