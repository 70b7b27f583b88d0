// The koi-koi network game over a fake link: two games, the host and the client, on one
// application, each publishing its record into a pair of buffers the other reads. The rules come
// from the packed byte, both consoles build one table from the host's deal, a forged or broken
// record from the other console ends the game on the network-error path, and a lost link ends it
// (with the message on the host, without on the client). The message channel underneath delivers
// in order, one message at a time, and refuses sequences that skip.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/koikoi_app.h"
#include "table/engine/tests/held_pad.h"
#include "table/koikoi/koikoi_net_game.h"

extern "C" const unsigned char kKoikoiPackage[];
extern "C" const unsigned int kKoikoiPackage_size;

namespace {

using platform::kernel::runConsole;
namespace in = platform::input;
namespace ex = exchange;
using Record = MessageChannel::Record;

// ---- The message channel ---------------------------------------------------------------------

Record Message(int code, uint8_t payload = 0) {
  Record r{};
  r[ex::kCode] = uint8_t(code);
  r[ex::kPlayIndex] = payload;
  return r;
}

// Exchanges between two channels, a then b, `frames` times.
void Swap(MessageChannel& a, MessageChannel& b, Record& ra, Record& rb, int frames) {
  for (int f = 0; f < frames; ++f) {
    a.Exchange(rb[ex::kMark] ? rb.data() : nullptr, ra);
    b.Exchange(ra.data(), rb);
  }
}

TEST(KoikoiMessages, ArriveInOrderOneAtATimeAndOnlyOnce) {
  MessageChannel a, b;
  Record ra{}, rb{};
  for (int i = 0; i < 300; ++i) a.Post(Message(ex::kPlayed, uint8_t(i)));  // the sequence wraps past 255
  Swap(a, b, ra, rb, 2000);
  for (int i = 0; i < 300; ++i) {
    const uint8_t* m = b.Peek(ex::kPlayed);
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(m[ex::kPlayIndex], uint8_t(i));
    b.Pop();
  }
  EXPECT_EQ(b.PeekAny(), nullptr);
  EXPECT_TRUE(a.Idle());
  EXPECT_FALSE(a.Broken() || b.Broken());
}

TEST(KoikoiMessages, TheNextWaitsForTheAcknowledgement) {
  MessageChannel a, b;
  Record ra{}, rb{};
  a.Post(Message(ex::kPlayed, 1));
  a.Post(Message(ex::kPlayed, 2));
  // The receiver's record is not published yet: the first message stays out, the second waits.
  for (int f = 0; f < 5; ++f) a.Exchange(nullptr, ra);
  EXPECT_EQ(ra[ex::kPlayIndex], 1);
  EXPECT_FALSE(a.Idle());
  Swap(a, b, ra, rb, 3);
  EXPECT_TRUE(a.Idle());
}

TEST(KoikoiMessages, ASkippedSequenceOrAnUnexpectedCodeBreaksTheChannel) {
  MessageChannel b;
  Record own{}, forged = Message(ex::kPlayed);
  forged[ex::kMark] = ex::kGameMark;
  forged[ex::kSequence] = 3;
  EXPECT_FALSE(b.Exchange(forged.data(), own));
  EXPECT_TRUE(b.Broken());

  MessageChannel c;
  forged[ex::kSequence] = 1;
  EXPECT_TRUE(c.Exchange(forged.data(), own));
  EXPECT_EQ(c.Peek(ex::kDrawn), nullptr);
  EXPECT_TRUE(c.Broken());
}

TEST(KoikoiMessages, TheLobbysRecordIsNotAMessage) {
  MessageChannel b;
  Record own{}, lobby{};
  lobby[0] = 1;
  lobby[ex::kSequence] = 16;
  EXPECT_TRUE(b.Exchange(lobby.data(), own));
  EXPECT_EQ(b.PeekAny(), nullptr);
  EXPECT_FALSE(b.Broken());
}

// ---- Two games over a fake link ----------------------------------------------------------------

const KoikoiScenes kScenes = {
    kKoikoiPackage, kKoikoiPackage + kKoikoiPackage_size, nullptr, nullptr, nullptr,
};

// The two consoles' buffers; a filter may rewrite what the host publishes.
struct Wire {
  std::array<uint8_t, ex::kBytes> records[2] = {};
  bool lost[2] = {};
  int state[2] = {10, 10};
  std::function<void(uint8_t*)> forge;
};

class FakeLink : public KoikoiLink {
 public:
  FakeLink(Wire& wire, int index) : wire_(wire), index_(index) {}
  void Update() override {}
  int GetState() const override { return wire_.state[index_]; }
  void Sync() override {}
  void Send(const uint8_t* record) override {
    std::copy(record, record + ex::kBytes, wire_.records[index_].begin());
    if (index_ == 0 && wire_.forge) wire_.forge(wire_.records[0].data());
  }
  const uint8_t* GetMember(int index) override { return wire_.records[index].data(); }
  int GetLocalIndex() const override { return index_; }
  bool IsMemberLost(int index) override { return wire_.lost[index]; }
  void SetControlFlag(int) override {}
  void Leave() override { wire_.state[index_] = KoikoiLink::kLeaving; }

 private:
  Wire& wire_;
  int index_;
};

struct Pair {
  Pair(App& app, int packedRules) : app(app) {
    app.netRuleWord = packedRules;
    for (int i = 0; i < 2; ++i) {
      app.netOwnIndex = uint8_t(i);
      app.netSeat[0] = uint8_t(i);
      app.netSeat[1] = uint8_t(1 - i);
      games[i] = std::make_unique<AdhocGame>(&app, std::make_unique<FakeLink>(wire, i));
      games[i]->Load();
    }
  }
  // One frame of each console, the host first, with the buttons each holds (the consoles share the
  // application's pad: a press is seen by the console that reads it after a release).
  void Frame(uint32_t hostButtons, uint32_t clientButtons) {
    for (auto& g : games) {
      held_pad::Hold(g.get() == games[0].get() ? hostButtons : clientButtons);
      app.BeginFrame(true);
      app.SetListOpen(1);
      g->Update();
      if (app.GetListOpen()) app.EndFrame();
    }
  }
  // A frame of circles, pressed in turn by the host and the client.
  void Circles(int frame) { Frame(frame % 4 == 0 ? in::kCircle : 0, frame % 4 == 2 ? in::kCircle : 0); }
  // Frames of circles until `done`.
  bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int f = 0; f < frames && !done(); ++f) Circles(f);
    return done();
  }
  AdhocGame& Host() { return *games[0]; }
  AdhocGame& Client() { return *games[1]; }

  App& app;
  Wire wire;
  std::unique_ptr<AdhocGame> games[2];
};

std::vector<int> Numbers(const FudaList& list) {
  std::vector<int> numbers;
  for (const TFuda* c : list) numbers.push_back(c->card);
  return numbers;
}

class KoikoiNetGame : public iotest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    held_pad::Hold(0);
  }
  void WithApp(const std::function<void(App&)>& body) {
    runConsole([&] {
      App app(kScenes);
      app.Init();
      body(app);
      app.Term();
      return 0;
    });
  }
};

TEST_F(KoikoiNetGame, PackedRulesAndOneTableOnBothConsoles) {
  WithApp([](App& app) {
    Pair pair(app, 0x2A);
    for (auto& g : pair.games) {
      EXPECT_EQ(g->RoundCount(), 12);
      const RuleSwitches& s = g->switches;
      EXPECT_EQ(std::vector<int>({s.handThree, s.rainFourBrights, s.viewing, s.rainWashes, s.cupAsChaff}),
                std::vector<int>({0, 0, 1, 0, 1}));
    }
    EXPECT_TRUE(pair.Host().IsHost());
    EXPECT_FALSE(pair.Client().IsHost());
    ASSERT_TRUE(pair.RunUntil([&] {
      return pair.Host().FlowState() == SingleGame::kTurn && pair.Client().FlowState() == SingleGame::kTurn;
    }));
    // Seat 0 is the dealer on both: one dealer, and the same cards in every place.
    EXPECT_NE(pair.Host().HumanSeat(), pair.Client().HumanSeat());
    for (int seat = 0; seat < 2; ++seat)
      EXPECT_EQ(Numbers(pair.Host().hands[seat]), Numbers(pair.Client().hands[seat])) << seat;
    EXPECT_EQ(Numbers(pair.Host().field.cards), Numbers(pair.Client().field.cards));
    EXPECT_EQ(pair.Host().deck.size(), pair.Client().deck.size());
    EXPECT_FALSE(pair.Host().ErrorShown() || pair.Client().ErrorShown());
  });
}

// Without and with the hand-three redeal (the host alone decides it and tells the client).
TEST_F(KoikoiNetGame, TurnsKeepBothTablesEqual) {
  for (int rules : {0x00, 0x04}) WithApp([rules](App& app) {
    SCOPED_TRACE(rules);
    Pair pair(app, rules);
    // Circles play whatever is under the cursors. Whenever both consoles wait for the same turn
    // after cards were played, their tables must be one.
    size_t lastCards = 20;
    int compared = 0;  // turns
    for (int f = 0; f < 3000 && pair.Host().Round() == 1 && compared < 6; ++f) {
      pair.Circles(f);
      AdhocGame &h = pair.Host(), &c = pair.Client();
      if (h.FlowState() != SingleGame::kTurn || c.FlowState() != SingleGame::kTurn || h.current != c.current) continue;
      const size_t cards = h.hands[0].size() + h.hands[1].size();
      if (cards == lastCards) continue;
      lastCards = cards;
      ++compared;
      for (int seat = 0; seat < 2; ++seat) {
        ASSERT_EQ(Numbers(h.hands[seat]), Numbers(c.hands[seat])) << seat;
        for (int kind = 0; kind < kKindCount; ++kind) ASSERT_EQ(Numbers(h.piles[seat][kind]), Numbers(c.piles[seat][kind]));
      }
      ASSERT_EQ(Numbers(h.field.cards), Numbers(c.field.cards));
      ASSERT_EQ(h.deck.size(), c.deck.size());
    }
    EXPECT_GE(compared, 5);
    EXPECT_FALSE(pair.Host().ErrorShown() || pair.Client().ErrorShown());
  });
}

// What the host sends, forged on its way: the client takes none of it and ends on the error path.
TEST_F(KoikoiNetGame, AForgedRecordEndsTheClientsGame) {
  struct Case {
    const char* what;
    std::function<void(uint8_t*)> forge;
  };
  const Case cases[] = {
      {"dealer byte out of range", [](uint8_t* r) { if (r[ex::kCode] == ex::kDealer) r[ex::kPick] = 7; }},
      {"a deal card twice", [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kHand1] = r[ex::kHand0]; }},
      {"a deal card beyond the deck", [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kFieldCards] = 200; }},
      {"an unknown code", [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kCode] = 99; }},
      {"a skipped sequence", [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kSequence] += 2; }},
  };
  for (const Case& c : cases) {
    WithApp([&](App& app) {
      Pair pair(app, 0x00);
      pair.wire.forge = c.forge;
      ASSERT_TRUE(pair.RunUntil([&] { return pair.Client().ErrorShown(); })) << c.what;
      EXPECT_EQ(pair.Client().FlowState(), AdhocGame::kNetError) << c.what;
      EXPECT_NE(pair.Client().FlowState(), SingleGame::kTurn) << c.what;
      EXPECT_EQ(pair.wire.state[1], KoikoiLink::kLeaving) << c.what;
    });
  }
}

// A game count of 3 (bits 0-1) names no match length: such rules end the game before it starts.
TEST_F(KoikoiNetGame, RulesOfAFourthGameCountAreRefused) {
  WithApp([](App& app) {
    Pair pair(app, 0x03);
    pair.Frame(0, 0);
    for (auto& g : pair.games) {
      EXPECT_TRUE(g->ErrorShown());
      EXPECT_EQ(g->FlowState(), AdhocGame::kNetError);
    }
  });
}

TEST_F(KoikoiNetGame, ALostLinkEndsTheGameWithTheMessageOnTheHostOnly) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    ASSERT_TRUE(pair.RunUntil([&] { return pair.Client().FlowState() >= SingleGame::kDealShow; }));
    pair.wire.lost[1] = true;
    pair.wire.state[1] = KoikoiLink::kLost;
    pair.Frame(0, 0);
    EXPECT_TRUE(pair.Host().ErrorShown());
    EXPECT_EQ(pair.Host().FlowState(), AdhocGame::kNetError);
    EXPECT_FALSE(pair.Client().ErrorShown());
    EXPECT_EQ(pair.Client().Step(), 4) << "the client fades out for the title";
  });
}

TEST_F(KoikoiNetGame, QuittingThroughThePauseDialogShowsTheOtherTheNotice) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    ASSERT_TRUE(pair.RunUntil([&] { return pair.Client().FlowState() >= SingleGame::kTurn; }));
    // The client's pause dialog chose to quit.
    pair.Client().SetStep(4);
    EXPECT_EQ(pair.Client().FlowState(), SingleGame::kQuitting);
    for (int f = 0; f < 5; ++f) pair.Frame(0, 0);
    EXPECT_EQ(pair.Host().FlowState(), SingleGame::kOtherQuit);
    EXPECT_EQ(pair.Host().MatchEnd().GetPage(), GameEndDialog::kOpponentEnded);
    EXPECT_FALSE(pair.Host().ErrorShown());
    EXPECT_EQ(pair.Client().FlowState(), SingleGame::kLeaving) << "the client left once its message was taken";
    EXPECT_EQ(pair.Client().Step(), 4);
    // Circle closes the notice and the host fades out for the title.
    pair.Frame(in::kCircle, 0);
    EXPECT_EQ(pair.Host().FlowState(), SingleGame::kLeaving);
    EXPECT_EQ(pair.Host().Step(), 4);
  });
}

}  // namespace
