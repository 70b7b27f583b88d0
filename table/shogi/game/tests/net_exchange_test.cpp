#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/game/net_exchange.h"
#include "table/shogi/game/node_clock.h"

namespace shogi {
namespace {

struct ManualClock : ClockSource {
  int64_t micros = 0;  // microseconds
  int64_t NowMicros() override { return micros; }
};

// No think is started in a network game: a start is a fault.
struct NoRunner : ThinkRunner {
  int Start() override {
    ADD_FAILURE() << "a think started in a network game";
    return 0;
  }
  void Wait() override {}
};

// One console: its match against the other console (player kind 6) and its exchange.
struct Console {
  NodeClock thinkClock{100};
  std::unique_ptr<ShogiSearch> search = std::make_unique<ShogiSearch>(thinkClock, nullptr, 5);
  NoRunner runner;
  std::unique_ptr<ShogiMatch> match;
  NetExchange exchange;
  NetMoveRecord own;
  std::vector<int> sent;  // each message published, in order

  Console(ManualClock& clock, int side, bool host) : exchange(side, host) {
    match = std::make_unique<ShogiMatch>(*search, runner, clock);
    ShogiEngine& e = match->Engine();
    e.playerKind[side] = 0;
    e.playerKind[1 - side] = 6;
    e.SetupHandicap(0, 0);
    e.engineFirst = side == 1 ? 1 : 0;
    match->Begin();
    own = exchange.Start(*match);
    sent.push_back(own.message);
  }
  NetExchange::Event Step(const NetMoveRecord& other) {
    const NetExchange::Result r = exchange.Step(*match, own, other);
    if (r.publish && (sent.empty() || sent.back() != own.message)) sent.push_back(own.message);
    return r.event;
  }
  // The player plays the first legal move.
  void Move() {
    auto list = std::make_unique<MoveList>();
    MoveGen::LegalMoves(*list, match->Engine().position);
    ASSERT_GT(list->count, 0);
    match->CommitMove((*list)[0]);
    exchange.Announce(*match, own);
    sent.push_back(own.message);
  }
};

struct Link {
  explicit Link(int hostSide = 0) : host{clock, hostSide, true}, guest{clock, 1 - hostSide, false} {}
  ManualClock clock;
  Console host, guest;
  // One frame: each console sees the record the other published in the previous frame.
  void Frame() {
    const NetMoveRecord h = host.own, g = guest.own;
    host.Step(g);
    guest.Step(h);
    clock.micros += 16683;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

TEST(NetExchange, FirstMoverSendsTurnTheOtherWaits) {
  Link l;
  EXPECT_EQ(l.host.match->State(), kPlayerToMove);
  EXPECT_EQ(l.host.own.message, kNetTurn);
  EXPECT_EQ(l.guest.match->State(), kNetWaitingState);
  EXPECT_EQ(l.guest.own.message, kNetWaiting);
}

TEST(NetExchange, MoveGoesSevenEightSixNine) {
  Link l;
  l.Frames(3);
  l.host.Move();
  EXPECT_EQ(l.host.match->State(), kNetMovedState);
  l.Frames(4);
  EXPECT_EQ(l.host.sent, (std::vector<int>{9, 7, 6}));
  EXPECT_EQ(l.guest.sent, (std::vector<int>{6, 8, 9}));
  EXPECT_EQ(l.guest.match->State(), kPlayerToMove);
  EXPECT_EQ(l.host.match->State(), kNetWaitingState);
  EXPECT_EQ(l.guest.match->Engine().historyCount, 1);
  EXPECT_TRUE(SameMove(l.guest.match->Engine().history[0], l.host.match->Engine().history[0]));
  // Many frames later the move is still applied once, and the guest's running clock shows.
  l.Frames(200);
  EXPECT_EQ(l.guest.match->Engine().historyCount, 1);
  EXPECT_GT(l.guest.own.seconds, 0);
  EXPECT_EQ(l.host.match->Engine().engineClock[1], l.guest.own.seconds);
  // The guest answers; the turn comes back to the host.
  l.guest.Move();
  l.Frames(4);
  EXPECT_EQ(l.host.match->State(), kPlayerToMove);
  EXPECT_EQ(l.host.match->Engine().historyCount, 2);
}

TEST(NetExchange, ResignationEndsBothGames) {
  Link l;
  l.Frames(2);
  l.host.Move();
  l.Frames(4);
  l.guest.match->Resign();
  l.guest.exchange.Announce(*l.guest.match, l.guest.own);
  EXPECT_EQ(l.guest.own.message, kNetGameOver);
  l.Frames(3);
  const ShogiEngine& h = l.host.match->Engine();
  const ShogiEngine& g = l.guest.match->Engine();
  EXPECT_EQ(l.host.match->State(), kNoGame);
  ASSERT_EQ(h.historyCount, 2);
  ASSERT_EQ(g.historyCount, 2);
  EXPECT_EQ(h.history[1].special, kResigned);
  EXPECT_EQ(h.history[1].side, 1);
  EXPECT_EQ(h.winner, 0);
  EXPECT_EQ(g.winner, 0);
}

TEST(NetExchange, QuitIsAcknowledgedBeforeLeaving) {
  Link l;
  l.Frames(2);
  l.guest.exchange.RequestQuit(l.guest.own);
  const NetMoveRecord quit = l.guest.own;
  EXPECT_EQ(l.guest.Step(l.host.own), NetExchange::kNoEvent);  // nothing until 12 comes back
  EXPECT_EQ(l.host.Step(quit), NetExchange::kPeerQuit);
  EXPECT_EQ(l.host.own.message, kNetQuitAck);
  EXPECT_EQ(l.host.Step(quit), NetExchange::kNoEvent);  // the notice opens once
  EXPECT_EQ(l.guest.Step(l.host.own), NetExchange::kQuitDone);
}

// Records of the other console that cannot follow this console's history.
// The guest takes the other face than the host's, and only once the host has decided.
TEST(NetExchange, GuestRouletteFollowsTheHostsDecision) {
  struct Case {
    int face;
    bool decided;
    std::optional<int> guest;
  } cases[] = {{0, false, std::nullopt}, {1, false, std::nullopt}, {0, true, 1}, {1, true, 0}};
  for (const Case& c : cases) {
    NetMoveRecord host;
    PutHostRoulette(host, c.face, c.decided);
    const NetRecordBytes bytes = WriteNetRecord(host);
    const std::optional<NetMoveRecord> wire = ReadNetRecord(bytes.data(), bytes.size());
    ASSERT_TRUE(wire);
    EXPECT_EQ(GuestRouletteFace(*wire), c.guest) << c.face << " " << c.decided;
  }
}

// A guest that reaches its roulette after the host's has ended, while the host already plays,
// still reads the host's decision from the host's game records and takes the other side; the
// guest's own records never claim one.
TEST(NetExchange, LateGuestLearnsItsSideFromTheHostsGame) {
  for (int hostSide : {0, 1}) {
    Link l(hostSide);
    EXPECT_EQ(GuestRouletteFace(l.host.own), 1 - hostSide) << hostSide;
    Console& first = hostSide == 0 ? l.host : l.guest;
    Console& second = hostSide == 0 ? l.guest : l.host;
    l.Frames(2);
    first.Move();
    l.Frames(4);
    second.Move();
    l.Frames(4);
    ASSERT_EQ(l.host.match->Engine().historyCount, 2) << hostSide;
    EXPECT_EQ(GuestRouletteFace(l.host.own), 1 - hostSide) << hostSide;
    EXPECT_EQ(GuestRouletteFace(l.guest.own), std::nullopt) << hostSide;
  }
}

TEST(NetExchange, OutOfStepRecordsAreALostLink) {
  struct Case {
    const char* what;
    int message, sequenceAhead;
    bool legalMove;
    NetExchange::Event event;
  } cases[] = {
      {"a legal next move", kNetMoved, 1, true, NetExchange::kNoEvent},
      {"a move two ahead", kNetMoved, 2, true, NetExchange::kOutOfStep},
      {"an illegal move", kNetMoved, 1, false, NetExchange::kOutOfStep},
      {"a turn claiming a new move", kNetTurn, 1, true, NetExchange::kOutOfStep},
      {"an unknown message", 42, 1, true, NetExchange::kNoEvent},
  };
  for (const Case& c : cases) {
    Link l;
    ShogiEngine& g = l.guest.match->Engine();
    auto list = std::make_unique<MoveList>();
    MoveGen::LegalMoves(*list, g.position);
    NetMoveRecord other;
    other.message = c.message;
    other.sequence = c.sequenceAhead;
    other.move = (*list)[0];
    if (!c.legalMove) other.move.to = 0;
    EXPECT_EQ(l.guest.Step(other), c.event) << c.what;
    EXPECT_EQ(g.historyCount, c.event == NetExchange::kNoEvent && c.message == kNetMoved ? 1 : 0) << c.what;
  }
}

TEST(NetExchange, OtherClockIsClampedWhileWaiting) {
  Link l;
  NetMoveRecord other;
  other.message = kNetTurn;
  for (int seconds : {-5, 400000}) {
    other.seconds = seconds;
    l.guest.Step(other);
    EXPECT_EQ(l.guest.match->Engine().engineClock[0], seconds < 0 ? 0 : kMaxShownSeconds);
  }
}

TEST(NetExchange, BothConsolesDrawAtTheMoveLimit) {
  Link l;
  for (Console* c : {&l.host, &l.guest}) {
    c->match->Engine().historyCount = NetExchange::kMoveLimit;
    c->own.sequence = NetExchange::kMoveLimit;
  }
  NetMoveRecord idle;
  EXPECT_EQ(l.host.Step(idle), NetExchange::kDrawn);
  EXPECT_EQ(l.guest.Step(idle), NetExchange::kDrawn);
  EXPECT_EQ(l.host.match->State(), kNoGame);
  EXPECT_EQ(l.host.Step(idle), NetExchange::kNoEvent);  // once
}

}  // namespace
}  // namespace shogi
