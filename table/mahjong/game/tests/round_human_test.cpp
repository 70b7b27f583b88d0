// The local player at the table, driven by the pad: what its own-turn menu offers, the discard,
// riichi and kan choices, the call menu and the choice of the tiles a pon or chi uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/tests/round_fixture.h"

namespace {

constexpr int kBudget = 2000;  // frames
constexpr uint8_t kNoRules[4] = {};

// Seat 0 is the local player, the others play scripts.
struct HumanTable : RoundTable {
  explicit HumanTable(const uint8_t rules[4] = kNoRules)
      : RoundTable(1, rules, [](tg_jyantaku* t, int i) -> std::unique_ptr<Player> {
          if (i == 0) return std::make_unique<HumanPlayer>(t, i, nullptr);
          return std::make_unique<ScriptedSeat>(t, i);
        }) {
    pressCircle = false;
  }
  HumanPlayer& Human() { return static_cast<HumanPlayer&>(*seats[0]); }
  // One frame with the button down, one with it up.
  void Tap(int button) {
    pad[button].Update(true);
    Frame();
    pad[button].Update(false);
    Frame();
  }
  // Frames until the next tile has been thrown and the player's call menu is open or the answers
  // are being resolved.
  bool RunToAnswer() {
    for (int f = 0; f < kBudget && Answering(); ++f) Frame();
    for (int f = 0; f < kBudget; ++f, Frame()) {
      if (Answering()) return true;
    }
    return false;
  }
  bool Answering() const {
    return table.roundState == RoundFlow::kCallMenu || table.roundState == RoundFlow::kAnswers;
  }
  bool RonOffered() {
    return table.roundState == RoundFlow::kCallMenu && table.actionDialog->HasKind(kActRon);
  }
  // The offers of the open menu, in menu order.
  std::vector<int> Menu() {
    tgActionDialog& menu = *table.actionDialog;
    std::vector<int> kinds;
    for (int i = 0; i < menu.GetCount(); ++i) {
      menu.Open(i);
      kinds.push_back(menu.GetCursorKind());
    }
    menu.Open(0);
    return kinds;
  }
  // The kinds of the hand tiles in each group of the choice.
  std::vector<std::vector<int>> GroupKinds() {
    std::vector<std::vector<int>> kinds;
    for (const auto& group : Human().choice.groups) {
      kinds.emplace_back();
      for (int index : group) kinds.back().push_back(Human().hand.At(index)->Kind());
    }
    return kinds;
  }
  // Seat `discarder` is on turn with `hand` (its last tile the one it throws); seat 0 holds `human`.
  void StackDiscard(int discarder, const std::string& hand, const std::string& human, const std::string& draws = "") {
    std::string hands[4] = {human, "19m 19p 19s 1234567z", "19m 19p 19s 1234567z", "19m 19p 19s 1234567z"};
    hands[discarder] = hand;
    StackHand(hands, draws);
    table.dealer = table.turnSeat = discarder;
  }
};

void StackOwnTurn(HumanTable& r, const std::string& hand, int tilesLeft = 60) {
  const std::string hands[4] = {hand, "19m 19p 19s 1234567z", "19m 19p 19s 1234567z", "19m 19p 19s 1234567z"};
  r.StackHand(hands, "", tilesLeft);
}

const std::string kNothing = "147m 258p 369s 1234z 5z";    // nothing to declare
const std::string kReady = "123m 456m 789m 123p 5p 9s";    // riichi on 9s or 5p
const std::string kComplete = "234m 456m 678m 234p 5p 5p";  // the drawn 5p wins (all simples)

TEST(RoundHuman, OwnTurnOffers) {
  struct Case {
    const char* name;
    std::string hand;
    uint8_t bustRule;
    int points;
    int tilesLeft;
    std::vector<int> menu;  // empty: straight to the discard choice
  };
  const Case cases[] = {
      {"nothing to declare", kNothing, 0, 25000, 60, {}},
      {"a ready concealed hand", kReady, 0, 25000, 60, {kActRiichi, kActPass}},
      {"900 points under the bust rule", kReady, 0x04, 900, 60, {}},
      {"900 points without the bust rule", kReady, 0, 900, 60, {kActRiichi, kActPass}},
      {"3 tiles left", kReady, 0, 25000, 3, {}},
      {"4 tiles left", kReady, 0, 25000, 4, {kActRiichi, kActPass}},
      {"a winning draw", kComplete, 0, 25000, 60, {kActTsumo, kActPass}},
      {"a quad", "1111m 258p 369s 123z 4z", 0, 25000, 60, {kActKan, kActPass}},
      {"a quad with the wall empty", "1111m 258p 369s 123z 4z", 0, 25000, 0, {}},
      {"ten kinds of terminals and honours", "19m 19p 1s 12345z 234m 5p", 0, 25000, 60, {kActAbort, kActPass}},
      {"eight kinds", "19m 19p 1s 123z 2345m 56p", 0, 25000, 60, {}},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {0, 0, 0, c.bustRule};
      HumanTable r(rules);
      StackOwnTurn(r, c.hand, c.tilesLeft);
      r.Human().score = c.points;
      r.Frame();
      if (c.menu.empty()) {
        ASSERT_EQ(r.table.roundState, RoundFlow::kSelectDiscard) << c.name;
        EXPECT_EQ(r.Human().choice.positions.size(), 14u) << c.name;
        EXPECT_EQ(r.Human().choice.Chosen(), 13) << c.name << ": the drawn tile under the cursor";
        continue;
      }
      ASSERT_EQ(r.table.roundState, RoundFlow::kOwnTurnMenu) << c.name;
      EXPECT_EQ(r.Menu(), c.menu) << c.name;
    }
  });
}

// "流す" calls the hand off: it ends as a draw, and only on the seat's first turn.
TEST(RoundHuman, CallingTheHandOff) {
  OnConsole([] {
    HumanTable r;
    StackOwnTurn(r, "19m 19p 1s 12345z 234m 5p");
    r.Frame();
    ASSERT_EQ(r.Menu(), (std::vector<int>{kActAbort, kActPass}));
    r.Tap(Pad::kCircle);
    EXPECT_TRUE(r.RunTo(RoundFlow::kDrawBanner, kBudget));

    HumanTable later;
    StackOwnTurn(later, "19m 19p 1s 12345z 234m 5p");
    HaiEntry earlier;
    earlier.code = static_cast<HaiCode>(Tile("7p"));
    later.Human().discards.Discard(earlier, false);
    later.Frame();
    EXPECT_EQ(later.table.roundState, RoundFlow::kSelectDiscard) << "not after the first turn";
  });
}

TEST(RoundHuman, DiscardChoiceWrapsAndThrowsTheTileUnderTheCursor) {
  OnConsole([] {
    HumanTable r;
    StackOwnTurn(r, kNothing);
    r.Frame();
    HandChoice& choice = r.Human().choice;
    r.Tap(Pad::kLeft);
    EXPECT_EQ(choice.Chosen(), 12);
    r.Tap(Pad::kCross);
    EXPECT_EQ(choice.Chosen(), 13) << "cross goes back to the drawn tile";
    r.Tap(Pad::kRight);
    EXPECT_EQ(choice.Chosen(), 0) << "right wraps";
    r.Tap(Pad::kTriangle);
    EXPECT_EQ(r.table.roundState, RoundFlow::kSelectDiscard) << "no menu to go back to";
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kAnswers, kBudget));
    ASSERT_EQ(r.Human().discards.GetCount(), 1);
    EXPECT_EQ(r.Human().discards.At(0)->Kind(), Tile("1m"));
    EXPECT_EQ(r.Human().hand.GetCount(), 13);
  });
}

TEST(RoundHuman, RiichiThroughTheMenu) {
  OnConsole([] {
    HumanTable r;
    StackOwnTurn(r, kReady);
    r.Frame();
    r.Tap(Pad::kCross);
    ASSERT_EQ(r.table.roundState, RoundFlow::kSelectDiscard) << "cross passes the menu";
    r.Tap(Pad::kTriangle);
    ASSERT_EQ(r.table.roundState, RoundFlow::kOwnTurnMenu) << "triangle goes back to the offers";
    r.Tap(Pad::kCircle);
    ASSERT_EQ(r.table.roundState, RoundFlow::kSelectRiichiDiscard);
    std::vector<int32_t> riichiDiscards;
    r.Human().GetDiscardChoices(riichiDiscards);
    EXPECT_EQ(r.Human().choice.positions, riichiDiscards);
    ASSERT_EQ(riichiDiscards.size(), 2u);
    r.Tap(Pad::kRight);
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kDraw, kBudget));
    EXPECT_EQ(r.Human().riichi, 1);
    EXPECT_EQ(r.Human().doubleRiichi, 1) << "the first discard without calls";
    EXPECT_EQ(r.Human().score, 24000);
    EXPECT_EQ(r.table.deposit, 1);
    EXPECT_EQ(r.Human().discards.At(0)->Kind(), Tile("9s"));
  });
}

TEST(RoundHuman, InRiichiTheDrawnTileGoesUnlessItWinsOrMakesAKan) {
  OnConsole([] {
    HumanTable r;
    StackOwnTurn(r, kReady);
    r.Human().riichi = 1;
    r.Frame();
    EXPECT_EQ(r.table.roundState, RoundFlow::kAwaitTurn) << "no input asked for";
    ASSERT_TRUE(r.RunTo(RoundFlow::kAnswers, kBudget));
    EXPECT_EQ(r.Human().discards.At(0)->Kind(), Tile("9s"));

    HumanTable w;
    StackOwnTurn(w, kComplete);
    w.Human().riichi = 1;
    w.Frame();
    ASSERT_EQ(w.Menu(), (std::vector<int>{kActTsumo, kActPass}));
    w.Tap(Pad::kCross);
    ASSERT_EQ(w.table.roundState, RoundFlow::kSelectDiscard);
    EXPECT_EQ(w.Human().choice.positions, std::vector<int32_t>{13}) << "a passed win still throws the drawn tile";
    w.Tap(Pad::kLeft);
    w.Tap(Pad::kCircle);
    ASSERT_TRUE(w.RunTo(RoundFlow::kAnswers, kBudget));
    EXPECT_EQ(w.Human().discards.At(0)->Kind(), Tile("5p"));
  });
}

TEST(RoundHuman, TsumoThroughTheMenuWins) {
  OnConsole([] {
    HumanTable r;
    StackOwnTurn(r, kComplete);
    r.Frame();
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
    ASSERT_EQ(r.table.winRecords.size(), 1u);
    EXPECT_EQ(r.table.winRecords[0].winner, 0);
    EXPECT_TRUE(r.table.winRecords[0].selfDrawn);
    // Triangle turns the win window between its yaku and the winning hand; circle goes on to the
    // points, and the next window opens on its yaku again.
    EXPECT_EQ(r.table.winPage, 0);
    r.Tap(Pad::kTriangle);
    EXPECT_EQ(r.table.winPage, 1);
    r.Tap(Pad::kTriangle);
    EXPECT_EQ(r.table.winPage, 0);
    r.Tap(Pad::kTriangle);
    r.Tap(Pad::kCircle);
    EXPECT_EQ(r.table.roundState, RoundFlow::kScoreMove);
    EXPECT_EQ(r.table.winPage, 0);
  });
}

TEST(RoundHuman, SeveralKansAreChosenByTheirTiles) {
  OnConsole([] {
    HumanTable r;
    StackOwnTurn(r, "1111m 2222p 369s 12z 4z");
    r.Frame();
    r.Tap(Pad::kCircle);
    ASSERT_EQ(r.table.roundState, RoundFlow::kSelectKan);
    EXPECT_EQ(r.GroupKinds(), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {10, 10, 10, 10}}));
    r.Tap(Pad::kLeft);
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kConcealedKanAnswers, kBudget));
    ASSERT_EQ(r.Human().melds.GetCount(), 1);
    EXPECT_EQ(r.Human().melds.GetMeld(0).GetKind(), kNakiConcealedKan);
    EXPECT_EQ(r.Human().melds.GetMeld(0).At(0)->Kind(), Tile("2p")) << "left wrapped to the second kan";
  });
}

// The seat draw: the pointer under the face-down winds moves with left and right over the tiles
// still lying there, and circle takes the one above it.
TEST(RoundHuman, SeatDrawPointer) {
  struct Case {
    const char* name;
    int taken;  // a position another player has taken, -1 none
    std::vector<int> taps;
    int position;  // whose wind the player draws
  };
  const Case cases[] = {
      {"circle takes the tile above the pointer", -1, {Pad::kCircle}, 0},
      {"right moves it on", -1, {Pad::kRight, Pad::kCircle}, 1},
      {"left wraps to the last", -1, {Pad::kLeft, Pad::kCircle}, 3},
      {"it steps over a taken tile", 1, {Pad::kRight, Pad::kCircle}, 2},
      {"left steps over one too", 3, {Pad::kLeft, Pad::kCircle}, 2},
      {"it leaves a taken tile by itself", 0, {Pad::kCircle}, 1},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      HumanTable r;
      r.table.roundState = RoundFlow::kSeatDraw;
      r.table.subStep = 0;
      r.table.countdown = 0;
      r.Frame();
      ASSERT_EQ(r.table.subStep, 1) << c.name;
      if (c.taken >= 0) r.table.bagime.windTaken[c.taken] = 1;
      r.Frame();
      for (int button : c.taps) r.Tap(button);
      EXPECT_EQ(r.table.bagime.humanPicked, 1) << c.name;
      EXPECT_EQ(r.table.bagime.drawnWind[0], r.table.bagime.windRow[c.position]) << c.name;
      EXPECT_EQ(r.table.bagime.windTaken[c.position], 1) << c.name;
    }
  });
}

TEST(RoundHuman, CallMenuOffers) {
  struct Case {
    const char* name;
    int discarder;
    std::string discard;  // the discarder's hand, thrown tile last
    std::string human;
    std::vector<int> menu;  // empty: no menu, the answers are resolved at once
    bool waitDiscarded = false;  // the player has thrown a 5p before (else a 9s)
  };
  const std::string thrower = "19m 19p 19s 123456z ";
  const Case cases[] = {
      {"chi from the seat before", 3, thrower + "3m", "1245m 147p 258s 369s", {kActChi, kActPass}},
      {"no chi from another seat", 2, thrower + "3m", "1245m 147p 258s 369s", {}},
      {"pon and kan", 1, thrower + "5p", "550p 147m 258s 369s 12z", {kActKan, kActPon, kActPass}},
      {"four tiles, two of the kind: no chi", 3, thrower + "3m", "1233m", {kActPon, kActPass}},
      {"ron on a wait with a yaku", 2, thrower + "5p", "234m 456m 678m 234p 5p", {kActRon, kActPass}},
      {"no ron without a yaku", 2, thrower + "5p", "123m 456m 789p 123p 5p", {}},
      {"no ron on an own discarded wait", 2, thrower + "5p", "234m 456m 678m 234p 5p", {}, true},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      HumanTable r;
      r.StackDiscard(c.discarder, c.discard, c.human);
      // A thrown tile ends the first go-around's wins for the player.
      HaiEntry thrown;
      thrown.code = static_cast<HaiCode>(Tile(c.waitDiscarded ? "5p" : "9s"));
      r.Human().discards.Discard(thrown, false);
      ASSERT_TRUE(r.RunToAnswer()) << c.name;
      if (c.menu.empty()) {
        EXPECT_NE(r.table.roundState, RoundFlow::kCallMenu) << c.name;
        EXPECT_EQ(r.table.actionDialog->GetCount(), 0) << c.name;
        continue;
      }
      ASSERT_EQ(r.table.roundState, RoundFlow::kCallMenu) << c.name;
      EXPECT_EQ(r.Menu(), c.menu) << c.name;
    }
  });
}

// The menus sound as the player works them: a move, a confirmation, a cancel; the called tile
// and the caller's voice follow the call.
TEST(RoundHuman, MenusAndCallsSound) {
  OnConsole([] {
    HumanTable r;
    r.GivePortraits();
    Heard heard;
    heard.Listen(r.table);
    r.StackDiscard(3, "19m 19p 19s 123456z 3m", "12345m 147p 258s 36s");
    ASSERT_TRUE(r.RunTo(RoundFlow::kCallMenu, 60));
    heard.sounds.clear();
    r.Tap(Pad::kDown);
    r.Tap(Pad::kUp);
    r.Tap(Pad::kCircle);
    r.Tap(Pad::kRight);
    EXPECT_EQ(heard.sounds, (std::vector<std::string>{"e3", "e3", "e4", "e3"}));
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kSelectDiscard, kBudget));
    EXPECT_TRUE(heard.InOrder({"e9", "v0:1"})) << "the chi's tile and the call";
    heard.sounds.clear();
    r.Tap(Pad::kLeft);
    r.Tap(Pad::kCross);
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kAnswers, kBudget));
    EXPECT_TRUE(heard.InOrder({"e3", "e3", "e9"})) << "moves, back to the drawn tile, the discard";

    HumanTable passing;
    Heard passed;
    passed.Listen(passing.table);
    passing.StackDiscard(3, "19m 19p 19s 123456z 3m", "12345m 147p 258s 36s");
    ASSERT_TRUE(passing.RunTo(RoundFlow::kCallMenu, 60));
    passing.Tap(Pad::kCross);
    EXPECT_EQ(passed.Count("e5"), 1) << "cross passes with the cancel sound";
  });
}

TEST(RoundHuman, ChiPairsInRunOrder) {
  OnConsole([] {
    HumanTable r;
    r.StackDiscard(3, "19m 19p 19s 123456z 3m", "12345m 147p 258s 36s");
    ASSERT_TRUE(r.RunTo(RoundFlow::kCallMenu, 60));
    r.Tap(Pad::kCircle);
    ASSERT_EQ(r.table.roundState, RoundFlow::kChooseChi);
    EXPECT_EQ(r.GroupKinds(), (std::vector<std::vector<int>>{{0, 1}, {1, 3}, {3, 4}}));
    r.Tap(Pad::kRight);
    r.Tap(Pad::kCircle);
    ASSERT_TRUE(r.RunTo(RoundFlow::kSelectDiscard, kBudget));
    ASSERT_EQ(r.Human().melds.GetCount(), 1);
    std::vector<int> meld;
    for (int i = 0; i < 3; ++i) meld.push_back(r.Human().melds.GetMeld(0).At(i)->Kind());
    std::sort(meld.begin(), meld.end());
    EXPECT_EQ(meld, (std::vector<int>{1, 2, 3})) << "2-4 with the called 3";
    for (int position : r.Human().choice.positions) {
      EXPECT_NE(r.Human().hand.At(position)->Kind(), Tile("3m")) << "the called kind cannot go back at once";
    }
  });
}

TEST(RoundHuman, PonWithARedFiveLetsThePlayerChooseTheTiles) {
  struct Case {
    const char* name;
    int pair;  // taps of right before circle
    bool redInMeld;
  };
  const Case cases[] = {{"the plain fives", 0, false}, {"with the red five", 1, true}};
  OnConsole([&] {
    for (const Case& c : cases) {
      HumanTable r;
      r.StackDiscard(2, "19m 19p 19s 123456z 5p", "550p 147m 258s 369s 12z");
      ASSERT_TRUE(r.RunTo(RoundFlow::kCallMenu, 60)) << c.name;
      r.Tap(Pad::kDown);
      r.Tap(Pad::kCircle);
      ASSERT_EQ(r.table.roundState, RoundFlow::kChoosePon) << c.name;
      ASSERT_EQ(r.Human().choice.groups.size(), 2u) << c.name;
      for (int i = 0; i < c.pair; ++i) r.Tap(Pad::kRight);
      r.Tap(Pad::kCircle);
      ASSERT_TRUE(r.RunTo(RoundFlow::kSelectDiscard, kBudget)) << c.name;
      ASSERT_EQ(r.Human().melds.GetCount(), 1) << c.name;
      bool red = false;
      for (int i = 0; i < 3; ++i) red |= (r.Human().melds.GetMeld(0).At(i)->code & kHaiRed) != 0;
      EXPECT_EQ(red, c.redInMeld) << c.name;
    }
    HumanTable plain;
    plain.StackDiscard(2, "19m 19p 19s 123456z 5p", "55p 147m 258s 369s 123z");
    ASSERT_TRUE(plain.RunTo(RoundFlow::kCallMenu, 60));
    plain.pad[Pad::kCircle].Update(true);
    plain.Frame();
    EXPECT_EQ(plain.table.roundState, RoundFlow::kAnswers) << "two fives: no tile choice";
    plain.pad[Pad::kCircle].Update(false);
    ASSERT_TRUE(plain.RunTo(RoundFlow::kSelectDiscard, kBudget));
    EXPECT_EQ(plain.Human().melds.GetCount(), 1);
  });
}

// Seat 2 throws 5p, seat 3 draws and throws another 5p, then the player draws 9m and throws it,
// and seat 1 draws and throws a third 5p.
TEST(RoundHuman, PassingARonBindsThePlayer) {
  struct Case {
    const char* name;
    bool riichi;
    bool offeredAgain;  // on seat 1's 5p
  };
  const Case cases[] = {{"until its next turn", false, true}, {"in riichi for the hand", true, false}};
  OnConsole([&] {
    for (const Case& c : cases) {
      HumanTable r;
      r.StackDiscard(2, "19m 19p 19s 123456z 5p", "234m 456m 678m 234p 5p", "5p 9m 5p");
      r.Human().riichi = c.riichi;
      ASSERT_TRUE(r.RunToAnswer()) << c.name;
      ASSERT_EQ(r.Menu(), (std::vector<int>{kActRon, kActPass})) << c.name;
      r.Tap(Pad::kCross);
      // Seat 3 throws the second 5p: no ron is offered (out of riichi the chi is, and passed).
      ASSERT_TRUE(r.RunToAnswer()) << c.name;
      EXPECT_FALSE(r.RonOffered()) << c.name << ": ron offered again at once";
      if (r.table.roundState == RoundFlow::kCallMenu) r.Tap(Pad::kCross);
      if (!c.riichi) {
        ASSERT_TRUE(r.RunTo(RoundFlow::kOwnTurnMenu, kBudget)) << c.name;
        r.Tap(Pad::kCross);
        r.Tap(Pad::kCircle);  // throws the drawn 9m
      }
      for (int f = 0; f < kBudget && r.table.turnSeat != 1; ++f) r.Frame();
      ASSERT_TRUE(r.RunToAnswer()) << c.name;
      EXPECT_EQ(r.table.discardTile, Tile("5p")) << c.name;
      EXPECT_EQ(r.RonOffered(), c.offeredAgain) << c.name;
    }
  });
}

}  // namespace
