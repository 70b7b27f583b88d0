// Robbing an own kan on a stacked wall: who may win on the kan tile, what the winner is paid, that
// a robbed kan is not made, and that an unrobbed one gets its replacement tile; the local player's
// rob menu; and the abortive draws, the one declared on the own turn among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/tests/round_fixture.h"

namespace {

constexpr int kBudget = 2000;  // frames

// Seat 0 (the dealer, on turn) holds a pon of 5p and draws the fourth: its kan is added to the pon.
const char* const kAddedKanHand = "123m 456m 789m 1z 5p";
// Ready on 5p alone (a closed wait) with a straight in bamboo.
const char* const kRobsOn5p = "46p 123s 456s 789s 22z";
// Ready on 5p alone with two terminal triplets, no other yaku.
const char* const kAlsoOn5p = "46p 111s 999s 234m 33z";
const char* const kNoten = "147m 258p 369s 1234z";
// Seat 0 holds four 1m (its last tile the fourth) for a concealed kan.
const char* const kQuadHand = "111m 234p 567p 88s 55p 1m";
// Thirteen orphans waiting on 1m alone, with a pair of 9m, 1p or 9p.
const char* const kOrphans[3] = {"9m 19p 19s 1234567z 9m", "9m 19p 19s 1234567z 1p", "9m 19p 19s 1234567z 9p"};
// Waits on 1m or 4m: no thirteen orphans.
const char* const kOrdinaryOn1m = "23m 456p 789p 123s 55s";

std::unique_ptr<Player> Scripted(tg_jyantaku* t, int i) { return std::make_unique<ScriptedSeat>(t, i); }

void GivePon(Player& p, const std::string& kind) {
  HaiEntry tiles[3];
  for (HaiEntry& e : tiles) e.code = static_cast<HaiCode>(Tile(kind));
  tiles[2].SetOwner(p.melds.GetDirection() + 2);  // called from the seat opposite
  p.melds.AddPon(tiles[0], tiles[1], tiles[2]);
}

bool HasYaku(const WinRecord& r, int yaku) {
  return std::any_of(r.yaku.begin(), r.yaku.end(), [yaku](const auto& y) { return y.first == yaku; });
}

// The round states a table passes through from now until `until` (or the budget runs out), each
// once as it is entered.
std::vector<int32_t> StatesUntil(RoundTable& r, int32_t until) {
  std::vector<int32_t> seen{r.table.roundState};
  for (int f = 0; f < kBudget && r.table.roundState != until; ++f) {
    r.Frame();
    if (r.table.roundState != seen.back()) seen.push_back(r.table.roundState);
  }
  return seen;
}

// The kan seat's first states after its own decision: up to the win panel or to its next turn.
std::vector<int32_t> AfterTheKan(RoundTable& r) {
  EXPECT_TRUE(r.RunTo(RoundFlow::kApplyTurn, kBudget));
  std::vector<int32_t> seen{r.table.roundState};
  for (int f = 0; f < kBudget; ++f) {
    r.Frame();
    const int32_t s = r.table.roundState;
    if (s != seen.back()) seen.push_back(s);
    if (s == RoundFlow::kWinPanel || s == RoundFlow::kTurnStart || s == RoundFlow::kThreeRons) break;
  }
  return seen;
}

void ExpectKanNotMade(const RoundTable& r, int handTiles, int meldKind) {
  const Player& k = *r.table.seat[0];
  EXPECT_EQ(k.hand.GetCount(), handTiles) << "the kan seat holds its tiles again";
  EXPECT_EQ(k.melds.GetCount(), meldKind == kNakiNone ? 0 : 1);
  if (meldKind != kNakiNone && k.melds.GetCount() == 1) {
    EXPECT_EQ(k.melds.GetMeld(0).GetKind(), meldKind);
  }
  EXPECT_EQ(r.wall.replacementDraws, 0) << "no replacement tile";
  EXPECT_EQ(r.wall.doraCount, 1) << "no kan indicator";
  EXPECT_EQ(r.table.kanTotal, 0);
}

void ExpectKanMade(const RoundTable& r, int meldKind) {
  const Player& k = *r.table.seat[0];
  ASSERT_EQ(k.melds.GetCount(), 1);
  EXPECT_EQ(k.melds.GetMeld(0).GetKind(), meldKind);
  EXPECT_EQ(r.wall.replacementDraws, 1);
  EXPECT_EQ(r.table.drawnTile, Tile("8p")) << "the tile at 134";
  EXPECT_EQ(k.hand.At(k.hand.GetCount() - 1)->Kind(), Tile("8p"));
  EXPECT_EQ(r.table.turnSeat, 0) << "the kan seat plays on";
  EXPECT_TRUE(r.table.winRecords.empty());
}

TEST(RoundExamples, RobbingAnAddedKan) {
  struct Case {
    const char* name;
    std::string seat1, seat2;
    int answer1, answer2;
    bool seat2ThrewThe5p;
    uint8_t ruleByte3;
    std::vector<int> winners;  // in record order; none: the kan is made
  };
  const Case cases[] = {
      {"a ready seat robs", kNoten, kRobsOn5p, 0, kDecideRon, false, 0, {2}},
      {"a seat that threw the kind before is furiten", kNoten, kRobsOn5p, 0, kDecideRon, true, 0, {}},
      {"a ron of a hand not waiting on the tile is a pass", kNoten, kRobsOn5p, kDecideRon, 0, false, 0, {}},
      {"two robbers, one win without the double-ron option", kAlsoOn5p, kRobsOn5p, kDecideRon, kDecideRon, false, 0,
       {1}},
      {"two robbers, two wins with it", kAlsoOn5p, kRobsOn5p, kDecideRon, kDecideRon, false, 0x10, {1, 2}},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {0, 0, 0, c.ruleByte3};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {kAddedKanHand, c.seat1, c.seat2, kNoten};
      r.StackHand(hands, "");
      GivePon(*r.table.seat[0], "5p");
      r.wall.At(134).code = static_cast<HaiCode>(Tile("8p"));
      if (c.seat2ThrewThe5p) {
        HaiEntry old;
        old.code = static_cast<HaiCode>(Tile("5p"));
        r.table.seat[2]->discards.Discard(old, false);
      }
      r.Scripted(0).turns = {kDecideKan | Tile("5p")};
      r.Scripted(1).answer = c.answer1;
      r.Scripted(2).answer = c.answer2;
      const std::vector<int32_t> states = AfterTheKan(r);
      if (c.winners.empty()) {
        EXPECT_EQ(states, (std::vector<int32_t>{16, 33, 9})) << c.name;
        ExpectKanMade(r, kNakiAddedKan);
        continue;
      }
      EXPECT_EQ(states, (std::vector<int32_t>{16, 33, 41})) << c.name;
      const std::vector<WinRecord>& records = r.table.winRecords;
      ASSERT_EQ(records.size(), c.winners.size()) << c.name;
      int paid = 0;
      for (size_t w = 0; w < records.size(); ++w) {
        const WinRecord& win = records[w];
        EXPECT_EQ(win.winner, c.winners[w]) << c.name;
        EXPECT_EQ(win.selfDrawn, 0) << c.name;
        EXPECT_TRUE(HasYaku(win, kChankan)) << c.name << ": robbing the kan is a yaku";
        EXPECT_EQ(win.changes[win.winner], -win.changes[0]) << c.name << ": the kan seat pays alone";
        paid -= win.changes[0];
        const ActionLogEntry& logged = r.table.actionLog[r.table.actionLog.size() - records.size() + w];
        EXPECT_EQ(logged.kind, ActionLogEntry::kRobAddedKan) << c.name;
        EXPECT_EQ(HaiKind(logged.tile), Tile("5p")) << c.name;
      }
      EXPECT_GT(paid, 0) << c.name;
      if (c.winners == std::vector<int>{2}) {
        EXPECT_TRUE(HasYaku(records[0], kIttsu)) << c.name;
        EXPECT_EQ(records[0].han, 3) << c.name;
        EXPECT_EQ(records[0].fu, 40) << c.name;
        EXPECT_EQ(records[0].changes[2], 5200) << c.name << ": 3 han 40 fu from the dealer";
      }
      ExpectKanNotMade(r, 11, kNakiPon);
      ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget)) << c.name;
      int total = 0;
      for (Player* p : r.table.seat) total += p->score;
      EXPECT_EQ(total, 100000) << c.name;
      EXPECT_EQ(r.table.seat[0]->score, 25000 - paid) << c.name;
    }
  });
}

TEST(RoundExamples, RobbingAConcealedKan) {
  struct Case {
    const char* name;
    std::string seat1;
    int winner;  // -1: the kan is made
  };
  const Case cases[] = {
      {"thirteen orphans robs", kOrphans[0], 1},
      {"an ordinary hand waiting on the kind may not", kOrdinaryOn1m, -1},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {kQuadHand, c.seat1, kNoten, kNoten};
      r.StackHand(hands, "");
      r.wall.At(134).code = static_cast<HaiCode>(Tile("8p"));
      r.Scripted(0).turns = {kDecideKan | Tile("1m")};
      r.Scripted(1).answer = kDecideRon;
      const std::vector<int32_t> states = AfterTheKan(r);
      if (c.winner < 0) {
        EXPECT_EQ(states, (std::vector<int32_t>{16, 28, 9})) << c.name;
        ExpectKanMade(r, kNakiConcealedKan);
        continue;
      }
      EXPECT_EQ(states, (std::vector<int32_t>{16, 28, 41})) << c.name;
      ASSERT_EQ(r.table.winRecords.size(), 1u) << c.name;
      const WinRecord& win = r.table.winRecords[0];
      EXPECT_EQ(win.winner, c.winner) << c.name;
      EXPECT_TRUE(HasYaku(win, kKokushi)) << c.name;
      EXPECT_FALSE(HasYaku(win, kChankan)) << c.name << ": a concealed kan gives no robbing yaku";
      EXPECT_EQ(win.changes[1], 32000) << c.name;
      EXPECT_EQ(win.changes[0], -32000) << c.name;
      EXPECT_EQ(r.table.actionLog.back().kind, ActionLogEntry::kRon) << c.name;
      ExpectKanNotMade(r, 14, kNakiNone);
    }
  });
}

// The local player in seat 2 may rob seat 0's added kan through its menu of ron and pass.
struct RobTable : RoundTable {
  RobTable()
      : RoundTable(1, kRules, [](tg_jyantaku* t, int i) -> std::unique_ptr<Player> {
          if (i == 2) return std::make_unique<HumanPlayer>(t, i, nullptr);
          return std::make_unique<ScriptedSeat>(t, i);
        }) {
    pressCircle = false;
  }
  // A press and a release, the states entered meanwhile appended to `seen`.
  void Tap(int button, std::vector<int32_t>& seen) {
    for (bool down : {true, false}) {
      pad[button].Update(down);
      Frame();
      if (table.roundState != seen.back()) seen.push_back(table.roundState);
    }
  }
  static constexpr uint8_t kRules[4] = {};
};

TEST(RoundHuman, RobMenuOnAnAddedKan) {
  struct Case {
    const char* name;
    bool threwThe5p;
    std::vector<int> taps;  // once the menu is open
    bool menu;
    bool robbed;
  };
  const Case cases[] = {
      {"ron on the menu robs", false, {Pad::kCircle}, true, true},
      {"pass on the menu lets the kan stand", false, {Pad::kDown, Pad::kCircle}, true, false},
      {"down wraps back to ron", false, {Pad::kDown, Pad::kDown, Pad::kCircle}, true, true},
      {"cross passes", false, {Pad::kCross}, true, false},
      {"no menu for a player who threw the kind", true, {}, false, false},
  };
  // A 5p another seat threw since the player's last turn, which it let pass.
  const Case passedBy = {"no menu after a 5p passed by since the player's turn", false, {}, false, false};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(passedBy);
  OnConsole([&] {
    for (const Case& c : all) {
      RobTable r;
      const std::string hands[4] = {kAddedKanHand, kNoten, kRobsOn5p, kNoten};
      r.StackHand(hands, "");
      GivePon(*r.table.seat[0], "5p");
      r.wall.At(134).code = static_cast<HaiCode>(Tile("8p"));
      if (c.threwThe5p) {
        HaiEntry old;
        old.code = static_cast<HaiCode>(Tile("5p"));
        r.table.seat[2]->discards.Discard(old, false);
      }
      if (c.name == passedBy.name) {
        r.table.actionLog.push_back({static_cast<uint8_t>(Tile("9m")), 2, ActionLogEntry::kDiscard});
        r.table.actionLog.push_back({static_cast<uint8_t>(Tile("5p")), 3, ActionLogEntry::kDiscard});
      }
      r.Scripted(0).turns = {kDecideKan | Tile("5p")};
      ASSERT_TRUE(r.RunTo(RoundFlow::kApplyTurn, kBudget)) << c.name;
      r.Frame();
      if (!c.menu) {
        EXPECT_NE(r.table.roundState, RoundFlow::kRobAddedKanMenu) << c.name;
        ASSERT_TRUE(r.RunTo(RoundFlow::kTurnStart, kBudget)) << c.name;
        ExpectKanMade(r, kNakiAddedKan);
        continue;
      }
      ASSERT_EQ(r.table.roundState, RoundFlow::kRobAddedKanMenu) << c.name;
      tgActionDialog& menu = *r.table.actionDialog;
      ASSERT_EQ(menu.GetCount(), 2) << c.name;
      EXPECT_TRUE(menu.HasKind(kActRon) && menu.HasKind(kActPass)) << c.name;
      EXPECT_EQ(menu.GetCursorKind(), kActRon) << c.name;
      std::vector<int32_t> states{r.table.roundState};
      for (int button : c.taps) r.Tap(button, states);
      const std::vector<int32_t> rest = StatesUntil(r, c.robbed ? RoundFlow::kWinPanel : RoundFlow::kTurnStart);
      states.insert(states.end(), rest.begin() + 1, rest.end());
      EXPECT_EQ(states, (std::vector<int32_t>{34, 33, c.robbed ? 41 : 9})) << c.name;
      if (c.robbed) {
        ASSERT_EQ(r.table.winRecords.size(), 1u) << c.name;
        EXPECT_EQ(r.table.winRecords[0].winner, 2) << c.name;
        ExpectKanNotMade(r, 11, kNakiPon);
      } else {
        ExpectKanMade(r, kNakiAddedKan);
      }
    }
  });
}

// Every abortive draw ends the hand with one more honba and without a win; the dealer keeps the
// deal except after a draw declared on the own turn, which is settled as an exhaustive draw.
TEST(RoundExamples, AbortiveDraws) {
  struct Case {
    const char* name;
    uint8_t ruleByte3;
    std::string hands[4];
    std::vector<int> turns;  // seat 0's
    int answer;              // of seats 1-3
    int riichiBefore;
    int32_t reached;
    std::vector<int> changes;  // of the draw's record; empty: none
    int dealerAfter;
  };
  const std::string kTenpai = "555z 666z 123p 11s 78m";  // ready on 6m or 9m
  const Case cases[] = {
      {"declared on the own turn: tenpai payments", 0, {"147m 258p 369s 1234z 5z", kTenpai, kNoten, kNoten},
       {kDecideAbortiveDraw}, 0, 0, RoundFlow::kDrawBanner, {-1000, 3000, -1000, -1000}, 1},
      {"four riichi with the option", 0x08, {"123m 456p 789s 55z 13s 9m", kNoten, kNoten, kNoten},
       {kDecideRiichi | 13}, 0, 3, 50, {}, 0},
      {"four riichi without it play on", 0, {"123m 456p 789s 55z 13s 9m", kNoten, kNoten, kNoten},
       {kDecideRiichi | 13}, 0, 3, RoundFlow::kDraw, {}, -1},
      {"three thirteen-orphans hands answer a concealed kan", 0,
       {kQuadHand, kOrphans[0], kOrphans[1], kOrphans[2]}, {kDecideKan | Tile("1m")}, kDecideRon, 0,
       RoundFlow::kThreeRons, {}, 0},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {0, 0, 0, c.ruleByte3};
      RoundTable r(1, rules, Scripted);
      r.StackHand(c.hands, "");
      r.table.riichiCount = c.riichiBefore;
      r.Scripted(0).turns = {c.turns.begin(), c.turns.end()};
      for (int s = 1; s < 4; ++s) r.Scripted(s).answer = c.answer;
      const int next = r.wall.next;
      ASSERT_TRUE(r.RunTo(c.reached, kBudget)) << c.name;
      EXPECT_EQ(r.wall.next, next) << c.name << ": on seat 0's first turn";
      if (c.dealerAfter < 0) continue;
      if (c.changes.empty()) {
        EXPECT_TRUE(r.table.winRecords.empty()) << c.name;
      } else {
        ASSERT_EQ(r.table.winRecords.size(), 1u) << c.name;
        const WinRecord& draw = r.table.winRecords[0];
        EXPECT_EQ(draw.winner, -1) << c.name;
        EXPECT_EQ((std::vector<int>{draw.changes[0], draw.changes[1], draw.changes[2], draw.changes[3]}), c.changes)
            << c.name;
      }
      ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget)) << c.name;
      EXPECT_EQ(r.table.honba, 1) << c.name;
      EXPECT_EQ(r.table.dealer, c.dealerAfter) << c.name;
    }
  });
}

}  // namespace
