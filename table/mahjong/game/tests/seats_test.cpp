// The decision protocol on real seat threads, the seat kinds and the seat list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "table/mahjong/game/opponents.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/tests/table_fixture.h"
#include "tools/pictures/canvas.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

using platform::kernel::runConsole;

// Polls like the round flow does, one frame of virtual time at a time.
bool AwaitFinished(Player& seat, int command) {
  // Sixty waits of 16667 microseconds give a command about one second to finish. A command that
  // never reports therefore ends in false instead of hanging the test, and one already finished
  // returns before the first delay.
  for (int frame = 0; frame < 60; ++frame) {
    if (seat.IsFinished(command)) return true;
    sceKernelDelayThread(16667);
  }
  return false;
}

// A seat whose decision lasts long enough to be caught running.
class SlowSeat : public Player {
 public:
  using Player::Player;
  // The wait has to happen here, while the SlowSeat part still exists: Decide runs on the seat's
  // thread and touches decided, which is gone once the base destructor starts.
  ~SlowSeat() override { AwaitDecision(); }
  int Decide(int command, int operand1, int) override {
    // 20000 microseconds outlast one polling frame of 16667, so a test that asks right after the
    // start finds the decision still running.
    sceKernelDelayThread(20000);
    ++decided;
    // The result encodes its request: command 2 with operand 7 gives 2007, so a test can read from
    // the action which request was answered.
    return command * 1000 + operand1;
  }
  int decided = 0;
};

TEST(SeatProtocol, StartDecideAndRestart) {
  std::vector<int> seen;
  runConsole([&] {
    TableFixture f;
    f.Seat(0, std::make_unique<SlowSeat>(&f.table, 0));
    f.SeatAll();
    // The cast relies on SeatAll() leaving the seat placed above where it is and filling only the
    // places still empty.
    SlowSeat& seat = static_cast<SlowSeat&>(*f.seats[0]);
    seen.push_back(seat.StartDecision({2, 7, 0}));  // not created yet
    seat.Create();
    seen.push_back(seat.StartDecision({2, 7, 0}));
    seen.push_back(seat.StartDecision({3, 1, 0}));  // still running
    seen.push_back(seat.IsFinished(2));
    seen.push_back(AwaitFinished(seat, 2));
    seen.push_back(seat.GetAction());
    // The turn request is expected to run command 2 with operand 9, which is why the action read
    // further down is 2009.
    seen.push_back(seat.RequestTurn(9));
    // This polls for the full sixty frames, because the seat is working on command 2. That time
    // also lets the decision end, so the next read gets its result.
    seen.push_back(AwaitFinished(seat, 3) ? 1 : 0);  // the wrong command never reports
    seen.push_back(seat.GetAction());
    seen.push_back(seat.decided);
    return 0;
  });
  // The refused starts show as -1 and leave no trace in the final count: two decisions ran, not
  // four.
  EXPECT_EQ(seen, (std::vector<int>{-1, 0, -1, 0, 1, 2007, 0, 0, 2009, 2}));
}

TEST(SeatProtocol, HumanWordIsClearedByTheFinishedTest) {
  std::vector<int> seen;
  runConsole([&] {
    TableFixture f;
    f.Seat(0, std::make_unique<HumanPlayer>(&f.table, 0, nullptr));
    f.SeatAll();
    auto& human = static_cast<HumanPlayer&>(*f.seats[0]);
    human.Create();
    // The word is left before the decision starts and is what the seat answers with: 0x104 comes
    // back as the action, and the interface word then reads 0.
    human.SetInterfaceWord(0x100 + 4);
    human.StartDecision({2, 5, 0});
    seen.push_back(AwaitFinished(human, 2));
    seen.push_back(human.GetAction());
    seen.push_back(human.GetInterfaceWord());
    human.StartDecision({3, 0, 0});  // no new word: the stale one must not answer
    seen.push_back(AwaitFinished(human, 3));
    // The second decision still finishes but yields 0. Had 0x104 survived the first one, it would
    // be repeated here.
    seen.push_back(human.GetAction());
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 0x104, 0, 1, 0}));
}

TEST(SeatProtocol, SeatsWithoutADecision) {
  std::vector<int> seen;
  runConsole([&] {
    // Member 1 plays the client and member 0 the host; the same three seats are built afresh for
    // both.
    for (int member : {1, 0}) {
      TableFixture f;
      f.table.localMember = member;
      f.Seat(0, std::make_unique<NPCPlayer>(&f.table, 0, 9));
      f.Seat(1, std::make_unique<AdhocNPCPlayer>(&f.table, 1, 0));
      f.Seat(2, std::make_unique<AdhocHumanPlayer>(&f.table, 2, 0, nullptr, ""));
      f.SeatAll();
      f.Hand(0, "123456789m1234p", "");
      // Seat 0 answers -1 in both rounds, so its discard index falls back to this cursor and reads
      // 3 each time.
      f.seats[0]->hand.SetCursor(3);
      for (int i = 0; i < 3; ++i) {
        f.seats[i]->Create();
        f.seats[i]->StartDecision({2, -1, 0});
        AwaitFinished(*f.seats[i], 2);
        seen.push_back(f.seats[i]->GetAction());
      }
      seen.push_back(f.seats[0]->GetDiscardIndex());
    }
    return 0;
  });
  // Client: all -1; host: `None` and the stand-by `Ombrel` discard the drawn tile.
  EXPECT_EQ(seen, (std::vector<int>{-1, -1, -1, 3, -1, 0x10d, 0x10d, 3}));
}

TEST(SeatProtocol, DecisionTests) {
  // The flags stand in the order of the got and want arrays below; a new flag has to be added at
  // the same place in all three.
  struct Case { const char* name; int request, word; bool kan, ownKan, ron, pon, chi, discard, riichi, tsumo; };
  const Case cases[] = {
      {"kan on a discard", 3, 0x400, true, true, false, false, false, false, false, false},
      {"own kan of a kind", 2, 0x400 + 5, false, true, false, false, false, false, false, false},
      {"0x400 on the own turn", 2, 0x400, false, true, false, false, false, false, false, false},
      {"kan word with a kind after a notice", 3, 0x405, false, true, false, false, false, false, false, false},
      {"ron", 3, 0x80000, false, false, true, false, false, false, false, false},
      {"ron plus a tile", 3, 0x80000 + 7, false, false, false, false, false, false, false, false},
      {"ron on the own turn", 2, 0x80000, false, false, false, false, false, false, false, false},
      {"pon", 3, 0x2000, false, false, false, true, false, false, false, false},
      {"pon read after an own turn", 2, 0x2000, false, false, false, false, false, false, false, false},
      {"chi middle", 3, 0x10000, false, false, false, false, true, false, false, false},
      {"riichi discard", 2, 0x200 + 3, false, false, false, false, false, false, true, false},
      {"discard", 2, 0x100 + 13, false, false, false, false, false, true, false, false},
      {"tsumo", 2, 0x800, false, false, false, false, false, false, false, true},
      {"no decision", 3, -1, false, false, false, false, false, false, false, false},
      {"negative", 2, -0x7ffff, false, false, false, false, false, false, false, false},
  };
  std::vector<std::string> wrong;
  runConsole([&] {
    TableFixture g;
    g.SeatAll();
    Player& s = *g.seats[0];
    s.Create();
    for (const Case& c : cases) {
      // The request matters as much as the word: 0x2000 counts as a pon after command 3 but not
      // after command 2. The decision must be over before its action is replaced, hence the wait.
      s.StartDecision({c.request, 0, 0});
      AwaitFinished(s, c.request);
      s.SetAction(c.word);
      const bool got[] = {s.ChoseKan(), s.ChoseOwnKan(), s.ChoseRon(), s.ChosePon(), s.ChoseChi(),
                          s.ChoseDiscard(), s.ChoseRiichi(), s.ChoseTsumo()};
      const bool want[] = {c.kan, c.ownKan, c.ron, c.pon, c.chi, c.discard, c.riichi, c.tsumo};
      if (!std::equal(got, got + 8, want)) wrong.push_back(c.name);
    }
    return 0;
  });
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list. It names the first failing case only.
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST(SeatProtocol, DiscardIndexFallsBackToTheMarkedTile) {
  TableFixture f;
  f.SeatAll();
  f.Hand(0, "1234567891234m", "");
  Player& p = *f.seats[0];
  p.hand.SetCursor(6);
  struct Case { int word, index, tile; };
  // The hand holds positions 0 to 12. Word 0x102 names tile 2 directly, while 13 and 14 lie past
  // the end, so the index becomes the marked 6 although the decision tile still reports the number
  // asked for.
  const Case cases[] = {{0x100 + 2, 2, 2}, {-1, 6, -1}, {0x100 + 14, 6, 14}, {0x100 + 13, 6, 13}};
  for (const Case& c : cases) {
    p.SetAction(c.word);
    EXPECT_EQ(p.GetDiscardIndex(), c.index) << c.word;
    EXPECT_EQ(p.GetDecisionTile(), c.tile) << c.word;
  }
}

// A seat that relies on the base to await its decision; the count outlives it.
int decisionsEnded = 0;
// Unlike SlowSeat it has no destructor that waits, so the wait under test has to come from Player.
// Decide touches no member of its own class.
class LeavingSeat : public Player {
 public:
  using Player::Player;
  int Decide(int, int, int) override {
    sceKernelDelayThread(20000);
    // Counted after the delay, so the count shows a decision that ran to its end and not merely
    // one that began.
    ++decisionsEnded;
    return 0;
  }
};

TEST(SeatProtocol, DeletingADecidingSeatAwaitsIt) {
  // The counter is a global and keeps its value when the test is repeated in one process.
  decisionsEnded = 0;
  int state = -1;
  runConsole([&] {
    TableFixture f;
    f.SeatAll();
    auto* seat = new LeavingSeat(&f.table, 0);
    seat->Create();
    seat->StartDecision({2, 1, 0});
    state = seat->GetState();
    delete seat;  // waits for the decision rather than cut it off or free the seat under it
    return 0;
  });
  EXPECT_EQ(state, J_Thread::kRunning);
  EXPECT_EQ(decisionsEnded, 1);
}

TEST(SeatList, NotifyAllAddressesEverySeat) {
  std::vector<int> operands, words;
  runConsole([&] {
    TableFixture f;
    for (int i = 0; i < 4; ++i) f.Seat(i, std::make_unique<SlowSeat>(&f.table, i));
    f.SeatAll();
    for (auto& s : f.seats) s->Create();
    // Seat 1 is the one acting, with a pon of tile 31; all four seats receive the same event word
    // but their own operand.
    f.table.players.NotifyAll(1, PlayerList::kPon, 31);
    for (auto& s : f.seats) {
      operands.push_back(s->GetRequest().operand1);
      words.push_back(s->GetRequest().operand2);
    }
    while (!f.table.players.AllFinished(3)) sceKernelDelayThread(16667);
    return 0;
  });
  // The high half is the receiver's distance from the acting seat, the low half the acting seat's
  // distance from the receiver, both modulo 4. Seat 0 gets 3 and 1, seat 1 itself gets 0.
  EXPECT_EQ(operands, (std::vector<int>{3 << 16 | 1, 0, 1 << 16 | 3, 2 << 16 | 2}));
  EXPECT_EQ(words, (std::vector<int>{0x2000 + 31, 0x2000 + 31, 0x2000 + 31, 0x2000 + 31}));
  const int tile = 0x44;
  // Types 6 and 7 share one word, and the last two carry no tile, so 0x44 is absent from them.
  const int want[] = {0x144, 0x244, 0x2044, 0x4044, 0x8044, 0x10044, 0x20044, 0x20044, 0x40044, 0x80044, 0x800, 0x1000};
  for (int type = 0; type < 12; ++type) EXPECT_EQ(PlayerList::EventWord(type, tile), want[type]) << type;
}

TEST(SeatList, ResetPortraitsFacesForwardAndClearsTheLists) {
  runConsole([&] {
    TableFixture f;
    f.SeatAll();
    std::vector<ppk::Member> sheets;
    for (int c = 1; c <= 4; ++c) sheets.push_back({"public/image/char0" + std::to_string(c) + ".gim", tools::pictures::Canvas(160, 120).Gim()});
    const std::vector<uint8_t> bytes = ppk::WritePackage(sheets, 1);
    Package pictures;
    EXPECT_TRUE(pictures.Open(bytes.data(), bytes.data() + bytes.size()));
    for (int s = 0; s < 4; ++s) {
      f.seats[s]->SetCharacter(s == 2 ? nullptr : &pictures, nullptr, s, 0xFFFFFFFF);
      // Turned away from 0 first, so that a 0 after the reset can only come from the reset.
      if (TCharactor* portrait = f.seats[s]->GetPortrait()) portrait->SetDirection(3);
    }
    f.Hand(1, "123m 456p 789s 11z 2z");
    f.Discard(1, "5z");
    f.table.players.ResetPortraits();
    for (int s : {0, 1, 3}) EXPECT_EQ(f.seats[s]->GetPortrait()->GetDirection(), 0) << s;
    EXPECT_EQ(f.seats[2]->GetPortrait(), nullptr) << "a seat without portrait is only reset";
    EXPECT_EQ(f.seats[1]->hand.GetCount(), 0);
    EXPECT_EQ(f.seats[1]->discards.GetCount(), 0);
    return 0;
  });
}

TEST(SeatList, NumberingViewAndKinds) {
  runConsole([&] {
    TableFixture f;
    // The 5 goes through KindForCharacter here but is passed unchanged to the remote seat below;
    // the expected plug-ins differ, Tassik here and Hesper there.
    f.Seat(0, std::make_unique<NPCPlayer>(&f.table, 0, NPCPlayer::KindForCharacter(5)));
    f.Seat(1, std::make_unique<AdhocHumanPlayer>(&f.table, 1, 5, nullptr, ""));
    f.SeatAll();
    PlayerList& list = f.table.players;
    Player extra(&f.table, 4);
    // A fifth player is refused with -1 and the count stays at four.
    EXPECT_EQ(list.Add(&extra), -1);
    EXPECT_EQ(list.GetCount(), 4);

    list.SetViewSeat(2);
    std::vector<int> views;
    for (int i = 0; i < 4; ++i) views.push_back(list.GetPlayer(i)->GetViewPosition());
    // A seat's position is its distance from the view seat: seat 0 seen from seat 2 is (0 - 2)
    // modulo 4 = 2.
    EXPECT_EQ(views, (std::vector<int>{2, 3, 0, 1}));
    list.Renumber();
    EXPECT_EQ(list.viewSeat, 2) << "no human: the stored view seat stays";
    // GetPlayer wraps a negative index round to the last seat, whereas IsComputer(-1) below
    // answers false.
    EXPECT_EQ(list.GetPlayer(-1), list.GetPlayer(3));

    f.seats[0]->Create();
    f.seats[1]->Create();
    auto* npc = static_cast<NPCPlayer*>(f.seats[0].get());
    auto* remote = static_cast<AdhocHumanPlayer*>(f.seats[1].get());
    EXPECT_NE(dynamic_cast<Tassik*>(npc->GetPlugIn()), nullptr);
    EXPECT_NE(dynamic_cast<Hesper*>(remote->GetPlugIn()), nullptr);
    EXPECT_TRUE(list.IsComputer(0));
    EXPECT_FALSE(list.IsComputer(1));
    EXPECT_FALSE(list.IsComputer(-1));
    remote->SetTakenOver();
    // A seat taken over counts as a computer and still as an ad hoc human, so the two questions do
    // not exclude each other.
    EXPECT_TRUE(list.IsComputer(1));
    EXPECT_TRUE(list.IsAdhocHuman(1));
    EXPECT_FALSE(list.IsComputer(2));
    f.seats[3]->adhocNumber = 2;
    // The search goes by adhocNumber and not by place in the list: number 2 finds seat 3.
    EXPECT_EQ(list.FindById(2), f.seats[3].get());
    EXPECT_EQ(list.FindById(5), nullptr);
    // Ends the two seats this test created, while the console is still running.
    f.seats[0]->TerminateDelete();
    f.seats[1]->TerminateDelete();
    return 0;
  });
}

}  // namespace
