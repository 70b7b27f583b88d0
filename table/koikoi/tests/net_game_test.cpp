// The koi-koi network game over a fake link: two games, the host and the client, on one
// application, each publishing its record into a pair of buffers the other reads. The rules come
// from the packed byte, the codes each console writes follow the exchange's steps, the client picks
// its own dealer-draw card and that pick decides the dealer on both, both consoles build one table
// from the host's deal, the other portrait carries the other's nickname, a round counts once both
// have confirmed it, a paused console still answers the other's turn, a forged record from the
// other console ends the game on the network-error path, and a lost link ends it (with the message
// on the host, without on the client).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/io/tests/fixture.h"
#include "platform/kernel/scheduler.h"
#include "table/engine/app/koikoi_app.h"
#include "table/engine/tests/held_pad.h"
#include "table/koikoi/net/koikoi_net_game.h"

extern "C" const unsigned char kKoikoiPackage[];
extern "C" const unsigned int kKoikoiPackage_size;

namespace {

using platform::kernel::runConsole;
namespace in = platform::input;
namespace ex = exchange;

// ---- Two games over a fake link ----------------------------------------------------------------

const KoikoiScenes kScenes = {
    kKoikoiPackage, kKoikoiPackage + kKoikoiPackage_size, nullptr, nullptr, nullptr,
};

// The two consoles' buffers, and the codes each console published, one entry per change; a filter
// may rewrite what a console publishes.
struct Wire {
  std::array<uint8_t, ex::kBytes> records[2] = {};
  bool lost[2] = {};
  int state[2] = {10, 10};
  std::vector<int> codes[2];
  std::function<void(int, uint8_t*)> forge;
};

class FakeLink : public KoikoiLink {
 public:
  FakeLink(Wire& wire, int index) : wire_(wire), index_(index) {}
  void Update() override {
    if (wire_.state[index_] == KoikoiLink::kLeaving) wire_.state[index_] = KoikoiLink::kLeft;
  }
  int GetState() const override { return wire_.state[index_]; }
  void Sync() override {}
  void Send(const uint8_t* record) override {
    std::copy(record, record + ex::kBytes, wire_.records[index_].begin());
    if (wire_.forge) wire_.forge(index_, wire_.records[index_].data());
    std::vector<int>& codes = wire_.codes[index_];
    if (codes.empty() || codes.back() != record[ex::kCode]) codes.push_back(record[ex::kCode]);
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
      // Each console's lobby left the other's nickname as UTF-16.
      const char16_t* other = i == 0 ? u"ゲスト" : u"ホストさん";
      std::fill(std::begin(app.netName[1]), std::end(app.netName[1]), 0);
      for (int u = 0; other[u]; ++u) std::memcpy(app.netName[1] + 2 * u, &other[u], 2);
      games[i] = std::make_unique<AdhocGame>(&app, std::make_unique<FakeLink>(wire, i));
      games[i]->Load();
    }
  }
  // One frame of each console, the host first, with the buttons each holds (the consoles share the
  // application's pad: a press is seen by the console that reads it after a release).
  void Frame(uint32_t hostButtons, uint32_t clientButtons) {
    ConsoleFrame(0, hostButtons);
    ConsoleFrame(1, clientButtons);
  }
  // One frame of one console alone (the other falls behind).
  void ConsoleFrame(int console, uint32_t buttons) {
    held_pad::Hold(buttons);
    app.BeginFrame(true);
    app.SetListOpen(1);
    games[console]->Update();
    if (app.GetListOpen()) app.EndFrame();
  }
  // A frame of circles, pressed in turn by the host and the client.
  void Circles(int frame) { Frame(frame % 4 == 0 ? in::kCircle : 0, frame % 4 == 2 ? in::kCircle : 0); }
  // Frames of circles until `done`.
  bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int f = 0; f < frames && !done(); ++f) Circles(f);
    return done();
  }
  // The host waits for its dealer draw, then takes the card of the earliest month, which makes it
  // the dealer.
  bool HostTakesTheEarliestMonth() {
    AdhocGame& h = Host();
    for (int f = 0; f < 400 && h.FlowState() != AdhocGame::kHostPicking; ++f) Frame(0, 0);
    if (h.FlowState() != AdhocGame::kHostPicking) return false;
    int earliest = 0;
    for (int i = 1; i < 3; ++i)
      if (h.DealerDraw()->Card(i)->month < h.DealerDraw()->Card(earliest)->month) earliest = i;
    for (int i = 0; i < earliest; ++i) {
      Frame(in::kRight, 0);
      Frame(0, 0);
    }
    Frame(in::kCircle, 0);
    return true;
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

// From the hello to the first turn, each console writes the codes of the exchange in its order:
// the host's draw cards, both picks each answered by the other, the draw shown, the deal rebuilt
// and ready to play. The first turn then goes card played, draw, drawn card placed, turn over,
// each answered.
TEST_F(KoikoiNetGame, EachConsoleWritesTheExchangesCodesInOrder) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    // Until the second turn begins.
    ASSERT_TRUE(pair.RunUntil([&] { return pair.Host().FlowState() == SingleGame::kDealShow; }));
    const int dealer = pair.Host().HumanSeat() == 0 ? 0 : 1;  // the console
    ASSERT_TRUE(pair.RunUntil([&] { return pair.Host().current == 1 && pair.Host().FlowState() == SingleGame::kTurn; }));
    std::vector<int> host = {1, 3, 4, 5, 6, 7, 8, 9, 11}, client = {0, 4, 5, 6, 7, 9, 11};
    // A first turn cannot make a yaku: it passes (15, answered 16) and the player hands over (23).
    if (dealer == 0) {
      host.insert(host.end(), {12, 13, 14, 15, 23});
      client.insert(client.end(), {25, 13, 14, 16});
    } else {
      client.insert(client.end(), {12, 25, 13, 14, 15, 23});
      host.insert(host.end(), {26, 13, 14, 16});
    }
    EXPECT_EQ(pair.wire.codes[0], host);
    EXPECT_EQ(pair.wire.codes[1], client);
  });
}

// The host picks its card, then the client its own (the host's pick skipped): the cards' months
// decide the dealer, the same on both consoles, for either card the client takes.
TEST_F(KoikoiNetGame, TheClientsOwnPickDecidesTheDealerOnBoth) {
  for (int rights = 0; rights < 2; ++rights) WithApp([rights](App& app) {
    SCOPED_TRACE(rights);
    Pair pair(app, 0x00);
    AdhocGame &h = pair.Host(), &c = pair.Client();
    ASSERT_TRUE(pair.RunUntil([&] { return h.FlowState() == AdhocGame::kHostPicking; }, 400)) << h.FlowState();
    // Circles from the helper would pick for both; here each press is one console's.
    for (int f = 0; f < 3; ++f) pair.Frame(0, 0);
    pair.Frame(in::kCircle, 0);
    for (int f = 0; f < 3 && c.FlowState() != AdhocGame::kClientPicking; ++f) pair.Frame(0, 0);
    ASSERT_EQ(c.FlowState(), AdhocGame::kClientPicking);
    for (int f = 0; f < 3; ++f) pair.Frame(0, 0);
    EXPECT_EQ(c.FlowState(), AdhocGame::kClientPicking) << "the client waits for its own pick";
    ASSERT_NE(h.DealerDraw(), nullptr);
    const int hostPick = h.DealerDraw()->Pick(true);
    EXPECT_EQ(c.DealerDraw()->Pick(true), hostPick);
    for (int r = 0; r < rights; ++r) {
      pair.Frame(0, in::kRight);
      pair.Frame(0, 0);
    }
    pair.Frame(0, in::kCircle);
    const int clientPick = c.DealerDraw()->Pick(false);
    EXPECT_EQ(clientPick, (hostPick + 1 + rights) % 3);
    for (int f = 0; f < 3; ++f) pair.Frame(0, 0);
    ASSERT_EQ(h.FlowState(), AdhocGame::kDrawRevealed);
    EXPECT_EQ(h.DealerDraw()->Pick(false), clientPick) << "the host shows the client's card";
    const bool hostDeals = h.DealerDraw()->Card(hostPick)->month < h.DealerDraw()->Card(clientPick)->month;
    ASSERT_TRUE(pair.RunUntil([&] { return h.FlowState() >= SingleGame::kDeal && c.FlowState() >= SingleGame::kDeal; }, 600));
    EXPECT_EQ(h.HumanSeat(), hostDeals ? 0 : 1);
    EXPECT_EQ(c.HumanSeat(), hostDeals ? 1 : 0);
  });
}

// The other portrait's label is the other's nickname, not its character's name.
TEST_F(KoikoiNetGame, TheOtherPlayerIsLabelledByItsNickname) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    FontFace font(0);
    const struct {
      AdhocGame* game;
      const char* nickname;  // Shift-JIS
      const char* character;
    } cases[] = {{&pair.Host(), "\x83Q\x83X\x83g", "\x83" "A\x83T\x83~"},  // ゲスト, not アサミ (character 1)
                 {&pair.Client(), "\x83z\x83X\x83g\x82\xB3\x82\xF1", "\x83n\x83W\x83\x81"}};  // ホストさん, not ハジメ
    for (const auto& c : cases) {
      fontTexture nickname, character;
      nickname.SetText(font, c.nickname, 24);
      character.SetText(font, c.character, 24);
      const IRect& shown = c.game->OpponentLabel().GetExtent();
      EXPECT_GT(shown.width, 0);
      EXPECT_EQ(shown.width, nickname.GetExtent().width);
      EXPECT_NE(shown.width, character.GetExtent().width);
    }
  });
}

// Without and with the hand-three redeal (the host alone is dealt it and both see the notice).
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

// A round's result counts once both consoles have confirmed it: the first to press waits. The
// round is short and the host deals, so that it mostly ends by the dealer's privilege after the
// client's last card.
TEST_F(KoikoiNetGame, TheRoundEndsWhenBothConfirmIt) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    AdhocGame &h = pair.Host(), &c = pair.Client();
    auto shown = [](AdhocGame& g) { return g.FlowState() >= SingleGame::kRoundOver; };
    // The host takes the card of the earliest month and deals, so the client plays the round's
    // last card and the host answers a round ended by the dealer's privilege.
    ASSERT_TRUE(pair.HostTakesTheEarliestMonth());
    // A short round: at the first turn both consoles put the same eight cards of each hand away.
    ASSERT_TRUE(pair.RunUntil([&] { return h.FlowState() == SingleGame::kDealShow && c.FlowState() == SingleGame::kDealShow; }));
    ASSERT_EQ(h.HumanSeat(), 0);
    for (int f = 0; f < 300 && !(h.FlowState() == SingleGame::kTurn && c.FlowState() == SingleGame::kTurn); ++f) pair.Frame(0, 0);
    ASSERT_EQ(h.FlowState(), SingleGame::kTurn);
    for (AdhocGame* g : {&h, &c}) {
      for (FudaList& hand : g->hands) hand.resize(2);
      g->Human().SetTurn(TPlayerBase::kPlayCard, 2, 0);
    }
    // Right then circle stops at the first yaku.
    for (int f = 0; f < 3000 && !shown(h) && !shown(c); ++f) {
      const uint32_t press = f % 8 < 4 ? in::kRight : in::kCircle;
      pair.Frame(f % 4 == 0 ? press : 0, f % 4 == 2 ? press : 0);
    }
    // Until each console has seen the other show the result.
    for (int f = 0; f < 10 || (f < 60 && !(shown(h) && shown(c))); ++f) pair.Frame(0, 0);
    ASSERT_EQ(h.FlowState(), SingleGame::kRoundOver);
    ASSERT_EQ(c.FlowState(), SingleGame::kRoundOver);
    pair.Frame(in::kCircle, 0);
    for (int f = 0; f < 30; ++f) pair.Frame(0, 0);
    EXPECT_EQ(h.FlowState(), AdhocGame::kRoundAgreed);
    EXPECT_EQ(h.Round(), 1) << "the host waits for the client's confirmation";
    EXPECT_EQ(c.FlowState(), SingleGame::kRoundOver);
    pair.Frame(0, in::kCircle);
    for (int f = 0; f < 5; ++f) pair.Frame(0, 0);
    EXPECT_EQ(h.Round(), 2);
    EXPECT_EQ(c.Round(), 2);
    EXPECT_EQ(h.Total(true), c.Total(false));
    EXPECT_EQ(h.Total(false), c.Total(true));
    EXPECT_GT(h.Total(true) + h.Total(false), 0);
  });
}

// Koi-koi closes the yaku panel at once on the console that called it, while it waits for the
// other console to hear the call: the panel must not hang over the table into the next turn.
TEST_F(KoikoiNetGame, CallingKoikoiClosesThePanelWhileTheOtherHearsIt) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    AdhocGame &h = pair.Host(), &c = pair.Client();
    ASSERT_TRUE(pair.HostTakesTheEarliestMonth());
    ASSERT_TRUE(pair.RunUntil([&] { return h.FlowState() == SingleGame::kTurn && c.FlowState() == SingleGame::kTurn; }));
    ASSERT_EQ(h.HumanSeat(), 0);
    // Ten chaff already taken by the host's seat: its first turn ends on a yaku whatever it plays.
    // Both consoles take the same cards, by number (the client's deck is in its own order), out
    // of the deck and the client's hand.
    std::vector<int> taken;
    for (const FudaList* from : {&h.deck, &h.hands[1]})
      for (const TFuda* card : *from)
        if (card->kind == kChaff && taken.size() < 10) taken.push_back(card->card);
    ASSERT_EQ(taken.size(), 10u);
    for (AdhocGame* g : {&h, &c}) {
      FudaList& pile = g->piles[0][kChaff];
      for (FudaList* from : {&g->deck, &g->hands[1]})
        for (auto it = from->begin(); it != from->end();) {
          if (std::find(taken.begin(), taken.end(), (*it)->card) == taken.end()) {
            ++it;
            continue;
          }
          pile.push_back(*it);
          it = from->erase(it);
        }
      ASSERT_EQ(pile.size(), 10u);
    }
    EXPECT_EQ(h.deck.size(), c.deck.size());
    ASSERT_TRUE(pair.RunUntil([&] { return h.FlowState() == SingleGame::kAskKoikoi; }, 600)) << h.FlowState();
    ASSERT_FALSE(c.ErrorShown());
    EXPECT_EQ(h.PanelShown(), SingleGame::kAsk);
    // The cursor starts on koi-koi; the client falls behind while the host calls it.
    pair.ConsoleFrame(0, 0);
    pair.ConsoleFrame(0, in::kCircle);
    for (int f = 0; f < 5; ++f) {
      pair.ConsoleFrame(0, 0);
      ASSERT_EQ(h.FlowState(), AdhocGame::kTurnEndAwaited);
      EXPECT_EQ(h.PanelShown(), SingleGame::kNoPanel) << "frame " << f << ": the yaku panel is still open";
    }
    EXPECT_EQ(pair.wire.records[0][ex::kTurnEnd], SingleGame::kTurnKoikoi);
    // The client hears the call and shows it; the turn passes on both.
    for (int f = 0; f < 5; ++f) pair.Frame(0, 0);
    EXPECT_EQ(c.PanelShown(), SingleGame::kComputerCalls);
    EXPECT_EQ(h.PanelShown(), SingleGame::kNoPanel);
    EXPECT_EQ(h.current, 1);
  });
}

// The first turn starts only once both consoles have laid out the deal: the console that is ready
// first waits for the other however far behind it runs.
TEST_F(KoikoiNetGame, TheFirstTurnWaitsUntilBothConsolesAreReady) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    int first = -1;
    for (int f = 0; f < 3000 && first < 0; ++f) {
      for (int console = 0; console < 2 && first < 0; ++console) {
        pair.ConsoleFrame(console, f % 4 == 2 * console ? in::kCircle : 0);
        if (pair.games[console]->FlowState() == AdhocGame::kReadyToPlay) first = console;
      }
    }
    ASSERT_GE(first, 0);
    ASSERT_NE(pair.wire.records[1 - first][ex::kCode], ex::kReady);
    for (int f = 0; f < 10; ++f) pair.ConsoleFrame(first, 0);
    EXPECT_EQ(pair.games[first]->FlowState(), AdhocGame::kReadyToPlay) << "a turn began before the other was ready";
    ASSERT_TRUE(pair.RunUntil([&] {
      return pair.Host().FlowState() == SingleGame::kTurn && pair.Client().FlowState() == SingleGame::kTurn;
    }, 600));
  });
}

// A round ended by the dealer's privilege is shown only once the other console has answered the
// turn's end: a console whose other runs behind waits for it.
TEST_F(KoikoiNetGame, ThePrivilegeEndsTheRoundOnlyOnceTheOtherHasHeardIt) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    AdhocGame &h = pair.Host(), &c = pair.Client();
    // The host takes the card of the earliest month and deals; two cards in each hand make a
    // round of four turns too short for a yaku.
    ASSERT_TRUE(pair.HostTakesTheEarliestMonth());
    ASSERT_TRUE(pair.RunUntil([&] { return h.FlowState() == SingleGame::kTurn && c.FlowState() == SingleGame::kTurn; }));
    for (AdhocGame* g : {&h, &c}) {
      for (FudaList& hand : g->hands) hand.resize(2);
      g->Human().SetTurn(TPlayerBase::kPlayCard, 2, 0);
    }
    // Until one console writes the privilege; then that console alone runs on.
    auto privilege = [&](int console) {
      const auto& r = pair.wire.records[console];
      return r[ex::kCode] == ex::kTurnOver && r[ex::kTurnEnd] == SingleGame::kTurnPrivilege;
    };
    int ender = -1;
    for (int f = 0; f < 3000 && ender < 0; ++f) {
      for (int console = 0; console < 2 && ender < 0; ++console) {
        pair.ConsoleFrame(console, f % 4 == 2 * console ? in::kCircle : 0);
        if (privilege(console)) ender = console;
      }
    }
    ASSERT_GE(ender, 0) << "the round never ended by the privilege";
    AdhocGame& g = *pair.games[ender];
    for (int f = 0; f < 10; ++f) pair.ConsoleFrame(ender, 0);
    EXPECT_EQ(g.FlowState(), AdhocGame::kTurnEndAwaited) << "shown before the other heard the turn's end";
    for (int f = 0; f < 10; ++f) pair.Frame(0, 0);
    EXPECT_EQ(h.FlowState(), SingleGame::kRoundOver);
    EXPECT_EQ(c.FlowState(), SingleGame::kRoundOver);
  });
}

// The host pauses while the client plays: the host's flow answers behind the dialog (it takes the
// card, draws and sends the drawn card), so the client's turn ends with both tables equal.
TEST_F(KoikoiNetGame, APauseDoesNotStopTheOtherPlayersTurn) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    AdhocGame &h = pair.Host(), &c = pair.Client();
    auto clientsTurn = [&] {
      return h.FlowState() == SingleGame::kTurn && c.FlowState() == SingleGame::kTurn && c.current == c.HumanSeat();
    };
    // The first turns, with circles, until the client is to play.
    ASSERT_TRUE(pair.RunUntil(clientsTurn));
    pair.Frame(0, 0);
    pair.Frame(in::kStart, 0);
    ASSERT_EQ(h.Step(), 3) << "the host's pause dialog is open";
    const size_t cards = c.hands[c.current].size();
    // Until the client's turn has passed its draw (or the turn has gone to the host).
    for (int f = 0; f < 600 && c.FlowState() < SingleGame::kDetect && c.current == c.HumanSeat(); ++f)
      pair.Frame(0, f % 4 == 0 ? in::kCircle : 0);
    EXPECT_EQ(h.Step(), 3) << "still paused";
    EXPECT_LT(c.hands[c.HumanSeat()].size(), cards);
    EXPECT_TRUE(c.FlowState() >= SingleGame::kDetect || c.current != c.HumanSeat())
        << c.FlowState() << ": the client's draw comes from the paused host";
    EXPECT_EQ(h.deck.size(), c.deck.size());
    EXPECT_EQ(Numbers(h.field.cards), Numbers(c.field.cards));
  });
}

// What one console sends, forged on its way: the other takes none of it and ends on the error path.
TEST_F(KoikoiNetGame, AForgedRecordEndsTheOthersGame) {
  struct Case {
    const char* what;
    int from;  // the console whose record is forged
    std::function<void(uint8_t*)> forge;
  };
  const Case cases[] = {
      {"dealer-draw card beyond the deck", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kDrawCardsSent) r[ex::kDrawCards] = 200; }},
      {"two dealer-draw cards of one month", 0,
       [](uint8_t* r) { if (r[ex::kCode] == ex::kDrawCardsSent) r[ex::kDrawCards + 1] = uint8_t(r[ex::kDrawCards] + 1); }},
      {"host's pick out of range", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kHostPick) r[ex::kPick] = 7; }},
      {"client's pick out of range", 1, [](uint8_t* r) { if (r[ex::kCode] == ex::kClientPick) r[ex::kPick] = 3; }},
      {"a deal card twice", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kHand1] = r[ex::kHand0]; }},
      {"a deal card beyond the deck", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kFieldCards] = 200; }},
      {"an unknown code", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kDeal) r[ex::kCode] = 99; }},
      {"a hand index beyond the hand", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kPlayed) r[ex::kPlayIndex] = 10; }},
      {"a turn end of no kind", 0, [](uint8_t* r) { if (r[ex::kCode] == ex::kTurnOver) r[ex::kTurnEnd] = 9; }},
  };
  for (const Case& c : cases) {
    WithApp([&](App& app) {
      Pair pair(app, 0x00);
      pair.wire.forge = [&](int index, uint8_t* r) {
        if (index == c.from) c.forge(r);
      };
      AdhocGame& reader = *pair.games[1 - c.from];
      // Either console may play first: run until the forged record has been read.
      ASSERT_TRUE(pair.RunUntil([&] { return reader.ErrorShown(); }, 4000)) << c.what;
      EXPECT_EQ(reader.FlowState(), AdhocGame::kNetError) << c.what;
      EXPECT_NE(pair.wire.state[1 - c.from], 10) << c.what << ": the network is left";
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
    pair.Frame(0, 0);
    EXPECT_FALSE(pair.Client().ErrorShown());
    EXPECT_EQ(pair.Client().Step(), 4) << "the client fades out for the title";
  });
}

// A player who quits stays on the network until the other console has answered its message, so
// that the other is shown the notice and not a lost connection, however far behind it runs.
TEST_F(KoikoiNetGame, AQuitterLeavesOnlyOnceTheOtherHasItsMessage) {
  WithApp([](App& app) {
    Pair pair(app, 0x00);
    ASSERT_TRUE(pair.RunUntil([&] { return pair.Client().FlowState() >= SingleGame::kTurn; }));
    pair.Client().SetStep(4);
    for (int f = 0; f < 10; ++f) pair.ConsoleFrame(1, 0);
    EXPECT_EQ(pair.wire.codes[1].back(), ex::kLeaving);
    EXPECT_EQ(pair.wire.state[1], 10) << "the client left before the host had its message";
    EXPECT_EQ(pair.Client().FlowState(), SingleGame::kQuitting);
    for (int f = 0; f < 3; ++f) pair.Frame(0, 0);
    EXPECT_EQ(pair.Host().FlowState(), SingleGame::kOtherQuit);
    EXPECT_EQ(pair.wire.state[1], KoikoiLink::kLeft);
  });
}

// A player who quits over a link that has failed (before or after the other had its message)
// still leaves it and fades out for the title.
TEST_F(KoikoiNetGame, AQuitterWhoseLinkFailsStillLeaves) {
  for (bool answered : {false, true}) WithApp([answered](App& app) {
    SCOPED_TRACE(answered);
    Pair pair(app, 0x00);
    ASSERT_TRUE(pair.RunUntil([&] { return pair.Client().FlowState() >= SingleGame::kTurn; }));
    pair.Client().SetStep(4);
    pair.ConsoleFrame(1, 0);
    if (answered) pair.ConsoleFrame(0, 0);
    pair.wire.state[1] = KoikoiLink::kLost;
    for (int f = 0; f < 10; ++f) pair.ConsoleFrame(1, 0);
    EXPECT_EQ(pair.wire.state[1], KoikoiLink::kLeft);
    EXPECT_EQ(pair.Client().FlowState(), SingleGame::kLeaving);
    EXPECT_EQ(pair.Client().Step(), 4);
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
    EXPECT_EQ(pair.wire.codes[1].back(), ex::kLeaving);
    EXPECT_EQ(pair.wire.codes[0].back(), ex::kLeaveHeard);
    EXPECT_EQ(pair.Host().FlowState(), SingleGame::kOtherQuit);
    EXPECT_EQ(pair.Host().MatchEnd().GetPage(), GameEndDialog::kOpponentEnded);
    EXPECT_FALSE(pair.Host().ErrorShown());
    EXPECT_EQ(pair.Client().FlowState(), SingleGame::kLeaving) << "the client left once its message was answered";
    EXPECT_EQ(pair.Client().Step(), 4);
    // The match is over: START opens no pause menu over the notice.
    pair.Frame(in::kStart, 0);
    EXPECT_EQ(pair.Host().Step(), 2);
    // Circle closes the notice and the host fades out for the title.
    pair.Frame(in::kCircle, 0);
    pair.Frame(0, 0);
    EXPECT_EQ(pair.Host().FlowState(), SingleGame::kLeaving);
    EXPECT_EQ(pair.Host().Step(), 4);
  });
}

}  // namespace
