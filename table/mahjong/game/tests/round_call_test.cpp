// Calls and kans on a stacked wall between scripted seats: who gets a discard, what the caller
// takes, the replacement tiles and kan dora, and the limits of four kans.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "table/mahjong/game/tests/round_fixture.h"

namespace {

constexpr int kBudget = 2000;  // frames

// Passed to RoundTable as its seat factory, so that all four seats are ScriptedSeat objects. The
// tests reach them through r.Scripted(i) to set their answers and turns before running any frames.
std::unique_ptr<Player> Scripted(tg_jyantaku* t, int i) { return std::make_unique<ScriptedSeat>(t, i); }

// Sorts the kinds so that a meld compares equal whatever order its tiles were laid in. The
// expected meld strings are therefore written in ascending order.
std::vector<int> Kinds(const tgHaiList& list) {
  std::vector<int> kinds;
  for (int i = 0; i < list.GetCount(); ++i) kinds.push_back(list.At(i)->Kind());
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

// Frames until seat 0's discard has been answered and the next turn has begun.
bool RunToNextTurn(RoundTable& r) {
  // Passing through the answers state first makes the turn start found afterwards the one that
  // follows the discard. If the first run fails, the second is not tried.
  return r.RunTo(RoundFlow::kAnswers, kBudget) && r.RunTo(RoundFlow::kTurnStart, kBudget);
}

// Seat 0 has no script, and its fourteenth tile, the 3m, is the discard every case turns on. The
// four hands can spell more than four 3m between them, so the stacked wall is not a real tile set.
TEST(RoundExamples, WhoGetsTheDiscard) {
  struct Case {
    const char* name;
    std::string seat1;  // hand of the seat after the discarder
    int answers[3];     // of seats 1-3
    int caller;         // -1 none: seat 1 draws
    int meldKind;
    std::string meld;
  };
  // Holds tiles on both sides of the 3m: 45m makes the low chi 345m and 12m the high chi 123m. It
  // has no 3m itself, so a pon from this seat cannot be made.
  const std::string chiHand = "12m 45m 147p 258s 369s";
  // An answer of 0 is a pass. A chi answer names one shape and no other is put in its place: with
  // 12m 46m the low chi fails for want of the 5m, although 123m could be made.
  const Case cases[] = {
      {"chi with the called tile lowest", chiHand, {kDecideChiLow, 0, 0}, 1, kNakiChi, "345m"},
      {"chi with the called tile highest", chiHand, {kDecideChiHigh, 0, 0}, 1, kNakiChi, "123m"},
      {"pon before chi", chiHand, {kDecideChiLow, 0, kDecidePon}, 3, kNakiPon, "333m"},
      {"kan before pon", chiHand, {kDecideChiLow, kDecideKan, kDecidePon}, 2, kNakiOpenKan, "3333m"},
      {"chi only by the seat after the discarder", chiHand, {0, kDecideChiLow, 0}, -1, 0, ""},
      {"a chi the hand cannot make is a pass", "19m 147p 258s 369s 12z", {kDecideChiLow, 0, 0}, -1, 0, ""},
      {"a chi shape the hand does not hold is a pass", "12m 46m 147p 258s 369s", {kDecideChiLow, 0, 0}, -1, 0, ""},
      {"a pon without two of the kind is a pass", chiHand, {kDecidePon, 0, 0}, -1, 0, ""},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"147m 258p 369s 1234z 3m", c.seat1, "333m 147p 258p 369s 1z",
                                    "33m 147p 258p 369s 12z"};
      r.StackHand(hands, "");
      for (int s = 1; s < 4; ++s) r.Scripted(s).answer = c.answers[s - 1];
      // Read after the stacking and before the first frame, so that later differences count only
      // tiles drawn in play.
      const int next = r.wall.next;
      ASSERT_TRUE(RunToNextTurn(r)) << c.name;
      tg_jyantaku& t = r.table;
      if (c.caller < 0) {
        EXPECT_EQ(t.turnSeat, 1) << c.name;
        // Seat 0's fourteenth tile came with the stacked hand, so the one tile taken since is seat
        // 1's.
        EXPECT_EQ(r.wall.next, next + 1) << c.name << ": seat 1 drew";
        for (Player* p : t.seat) EXPECT_EQ(p->melds.GetCount(), 0) << c.name;
        continue;
      }
      Player& caller = *t.seat[c.caller];
      EXPECT_EQ(t.turnSeat, c.caller) << c.name;
      // Must stop the case on failure, because the lines below read meld 0.
      ASSERT_EQ(caller.melds.GetCount(), 1) << c.name;
      EXPECT_EQ(caller.melds.GetMeld(0).GetKind(), c.meldKind) << c.name;
      std::vector<int> want = ParseTiles(c.meld);
      EXPECT_EQ(Kinds(caller.melds.GetMeld(0)), want) << c.name;
      EXPECT_EQ(t.seat[0]->discards.GetCalledCount(), 1) << c.name;
      EXPECT_EQ(t.callCount, 1) << c.name;
      const bool kan = c.meldKind == kNakiOpenKan;
      EXPECT_EQ(r.wall.next, next) << c.name << ": a call draws nothing from the live wall";
      // A meld counts as three tiles even when it is a kan. A pon leaves 13 - 2 = 11 in the hand;
      // an open kan leaves 13 - 3 = 10 and the replacement tile brings it back to 11.
      EXPECT_EQ(caller.hand.GetCount() + 3, 14) << c.name << ": the caller holds a full hand before its discard";
      EXPECT_EQ(r.wall.replacementDraws, kan ? 1 : 0) << c.name;
    }
  });
}

// Seat 0 declares riichi on its 7z and seat 3 is in riichi already; seat 2 may pon the 7z before
// seat 0 draws its winning 2s in the same go-round. The pon ends both riichi seats' one-shot chance
// and no other seat's.
TEST(RoundExamples, ACallEndsTheOneShotChanceOfEveryRiichi) {
  OnConsole([] {
    for (const bool pon : {true, false}) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"123m 456p 789s 55z 13s 7z", "147m 258p 369s 1234z", "77z 147m 258p 369s 12z",
                                    "147m 258p 369s 1234z"};
      // The draws after seat 0's discard. After a pon seat 2 discards without drawing, seat 3
      // draws the 1z and seat 0 the 2s. Without it seats 1, 2 and 3 each draw a 1z first, so it
      // takes three fillers to bring the 2s to seat 0.
      r.StackHand(hands, pon ? "1z 2s" : "1z 1z 1z 2s");
      r.table.seat[3]->riichi = 1;
      // The low bits of the riichi word are an index into the hand: 13 is the fourteenth tile, the
      // 7z. What stays, 123m 456p 789s 55z 13s, waits on the 2s that the second word then wins
      // with.
      r.Scripted(0).turns = {kDecideRiichi | 13, kDecideTsumo};
      if (pon) r.Scripted(2).answer = kDecidePon;
      ASSERT_TRUE(r.RunTo(RoundFlow::kAnswers, kBudget));
      ASSERT_TRUE(r.RunTo(RoundFlow::kTurnStart, kBudget));
      const tg_jyantaku& t = r.table;
      ASSERT_EQ(t.seat[2]->melds.GetCount(), pon ? 1 : 0);
      // The flag is read at the turn start right after the answers, before seat 0's winning draw,
      // so only the call can have set it.
      EXPECT_EQ(t.seat[0]->turnFlag, pon ? 1 : 0) << "pon " << pon;
      EXPECT_EQ(t.seat[3]->turnFlag, pon ? 1 : 0) << "pon " << pon;
      EXPECT_EQ(t.seat[1]->turnFlag, 0) << "pon " << pon;
      EXPECT_EQ(t.seat[2]->turnFlag, 0) << "pon " << pon;
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget)) << "pon " << pon;
      ASSERT_EQ(t.winRecords.size(), 1u);
      EXPECT_EQ(t.winRecords[0].winner, 0);
      bool ippatsu = false;
      for (const auto& yaku : t.winRecords[0].yaku) ippatsu |= yaku.first == kIppatsu;
      EXPECT_EQ(ippatsu, !pon) << "pon " << pon;
    }
  });
}

TEST(RoundExamples, TheCallerDiscardsWithoutADraw) {
  OnConsole([] {
    const uint8_t rules[4] = {};
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"147m 258p 369s 1234z 7z", "123m 456p 789s 11z 55p", "77z 147m 258p 369s 12z",
                                  "147m 258p 369s 1234z"};
    r.StackHand(hands, "");
    r.Scripted(2).answer = kDecidePon;
    // Seat 2's first turn is the one after its pon, where neither a win nor a riichi may be
    // declared.
    r.Scripted(2).turns = {kDecideTsumo, kDecideRiichi | 0};
    const int next = r.wall.next;
    ASSERT_TRUE(RunToNextTurn(r));
    ASSERT_EQ(r.table.turnSeat, 2);
    // Stops when the caller has discarded and the turn has moved on, but before the next seat
    // takes its tile, so wall.next must still be unchanged.
    ASSERT_TRUE(r.RunTo(RoundFlow::kDraw, kBudget));
    Player& caller = *r.table.seat[2];
    EXPECT_EQ(r.wall.next, next) << "the pon drew no tile";
    // 13 tiles less two for the pon and one discarded.
    EXPECT_EQ(caller.hand.GetCount(), 10);
    EXPECT_EQ(caller.discards.GetCount(), 1) << "a tsumo word after a call is a discard";
    EXPECT_EQ(caller.riichi, 0);
    EXPECT_EQ(r.table.turnSeat, 3) << "the turn goes on from the caller";
    EXPECT_EQ(r.table.seat[1]->hand.GetCount(), 13) << "the skipped seat never drew";
  });
}

TEST(RoundExamples, NoCallOnTheLastTile) {
  OnConsole([] {
    const uint8_t rules[4] = {};
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"147m 258p 369s 1234z 3m", "12m 45m 147p 258s 369s", "147m 258p 369s 1234z",
                                  "33m 147p 258p 369s 12z"};
    // The 0 leaves no live tile to draw after the deal. Seat 3 holds the same 33m that makes a pon
    // in WhoGetsTheDiscard, so only the empty wall can stop the call here.
    r.StackHand(hands, "", 0);
    r.Scripted(3).answer = kDecidePon;
    ASSERT_TRUE(r.RunTo(RoundFlow::kDrawBanner, kBudget));
    EXPECT_EQ(r.table.seat[3]->melds.GetCount(), 0);
  });
}

TEST(RoundExamples, ReplacementTilesAndKanDora) {
  struct Case { int option; int doraCount; bool uraRecorded; };
  OnConsole([] {
    // Three kans add three dora indicators to the first, giving 4, under options 1 and 2, and none
    // under option 0. Only option 2 also records the ura indicators.
    for (const Case c : {Case{0, 1, false}, Case{1, 4, false}, Case{2, 4, true}}) {
      const uint8_t rules[4] = {0, static_cast<uint8_t>(c.option), 0, 0};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"1111m 2222m 3333m 4m 7z", "147m 258p 369s 1234z", "147m 258p 369s 1234z",
                                    "147m 258p 369s 1234z"};
      r.StackHand(hands, "");
      // Replacement tiles come from the end of the wall in pairs, the lower position of each pair
      // first: 134, 135, then 132. The 8p at 133 would be the fourth and must not show up in the
      // draws.
      r.wall.At(134).code = static_cast<HaiCode>(Tile("5p"));
      r.wall.At(135).code = static_cast<HaiCode>(Tile("6p"));
      r.wall.At(132).code = static_cast<HaiCode>(Tile("7p"));
      r.wall.At(133).code = static_cast<HaiCode>(Tile("8p"));
      r.wall.At(127).code = static_cast<HaiCode>(Tile("9s"));  // the second ura indicator
      r.Scripted(0).turns = {kDecideKan | Tile("1m"), kDecideKan | Tile("2m"), kDecideKan | Tile("3m")};
      std::vector<int> drawn;
      // The frame runs before the state is looked at, so the 7z dealt with the hand is not
      // recorded, only the tile that each kan brings. With the script used up seat 0 discards, and
      // the change of turnSeat ends the loop.
      while (r.table.turnSeat == 0 && r.frames < kBudget) {
        r.Frame();
        if (r.table.roundState == RoundFlow::kTurnStart) drawn.push_back(r.table.drawnTile);
      }
      EXPECT_EQ(drawn, (std::vector<int>{Tile("5p"), Tile("6p"), Tile("7p")})) << "positions 134, 135, 132";
      Player& p = *r.table.seat[0];
      EXPECT_EQ(p.melds.GetCount(), 3);
      EXPECT_EQ(r.table.kanTotal, 3);
      EXPECT_EQ(r.wall.doraCount, c.doraCount) << c.option;
      EXPECT_EQ(r.wall.uraDoraIndicators[1].code == Tile("9s"), c.uraRecorded) << c.option;
      EXPECT_EQ(r.wall.last, YamaHai::kLiveEnd) << "kans do not shorten the live wall";
    }
  });
}

TEST(RoundExamples, FourKans) {
  struct Case { const char* name; int otherKans; int ownKans; int32_t reached; int melds; };
  const Case cases[] = {
      {"four kans by two seats end the hand", 3, 0, 49, 1},
      {"four kans by one seat play on", 0, 3, RoundFlow::kDraw, 1},
      {"no fifth kan: the drawn tile goes", 4, 0, RoundFlow::kDraw, 0},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"1111m 147p 258s 369s 7z", "147m 258p 369s 1234z", "147m 258p 369s 1234z",
                                    "147m 258p 369s 1234z"};
      r.StackHand(hands, "");
      // The earlier kans exist only as counters and no melds are laid for them. The two seat
      // counts, the total and the replacement draws must agree, as the flow takes its limits from
      // them.
      r.table.kanCount[1] = c.otherKans;
      r.table.kanCount[0] = c.ownKans;
      r.table.kanTotal = c.otherKans + c.ownKans;
      r.wall.replacementDraws = r.table.kanTotal;
      r.Scripted(0).turns = {kDecideKan | Tile("1m")};
      ASSERT_TRUE(r.RunTo(c.reached, kBudget)) << c.name;
      EXPECT_EQ(r.table.seat[0]->melds.GetCount(), c.melds) << c.name;
      // Matters most in the last case, which starts at 4: a fifth kan would take it to 5.
      EXPECT_LE(r.wall.replacementDraws, 4) << c.name;
    }
  });
}

}  // namespace
