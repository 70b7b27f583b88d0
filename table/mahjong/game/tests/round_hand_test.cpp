// Hands on a stacked wall between scripted seats: riichi, wins on a discard and on the own draw,
// abortive draws and the tenpai count of an exhaustive draw, played by the round flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "table/mahjong/game/tests/fake_round_link.h"
#include "table/mahjong/game/tests/round_fixture.h"

namespace {

// This bounds one RunTo call, about 33 seconds of the virtual clock at 16,667 µs a frame. A flow
// that never reaches the wanted state makes RunTo return false, so the test fails instead of
// hanging.
constexpr int kBudget = 2000;  // frames
constexpr int kRon = kDecideRon;

// Junk that waits on nothing, for seats that only pass.
const char* const kNoten = "147m 258p 369s 1234z";
// Ready on 6m or 9m with two dragon triplets (2 han), and ready on 1s or 4s with no yaku.
const char* const kTwoHan = "555z 666z 123p 11s 78m";
// Like the other two constants this holds thirteen tiles, the count of a seat that is not on turn.
// Seat 0 starts on turn, so where it has to act its hand text has a fourteenth tile at the end, at
// index 13.
const char* const kYakuless = "111m 456p 789s 11p 23s";

// Has the shape of RoundTable::SeatMaker. The tables here are built with it because r.Scripted(i)
// casts the seat to ScriptedSeat without checking its type.
std::unique_ptr<Player> Scripted(tg_jyantaku* t, int i) { return std::make_unique<ScriptedSeat>(t, i); }

// Gathers the point changes in seat order, so one comparison covers all four seats and a failure
// prints them together.
std::vector<int> Changes(const WinRecord& r) { return {r.changes[0], r.changes[1], r.changes[2], r.changes[3]}; }

// Seat 0 throws its 9m with a riichi word and is left with 123m 456p 789s 55z 13s, ready on 2s.
// The other seats pass, so what varies between the cases is the points, the bust rule, the tiles
// left in the wall and whether seat 0 has discarded before.
TEST(RoundExamples, RiichiDeclaration) {
  struct Case {
    const char* name;
    int points;
    bool bustRule;
    // StackHand moves the wall's next position so that this many live tiles remain. The cases sit
    // on both sides of the limit: 3 refuses the riichi and 4 allows it.
    int tilesLeft;
    bool discardedBefore;
    // The deposit counts sticks, not points: one stick is 1,000 points taken from the declarer's
    // score.
    int riichi, doubleRiichi, deposit;
  };
  const Case cases[] = {
      {"a first discard riichi without calls is double", 25000, false, 60, false, 1, 1, 1},
      {"after a discard it is a plain riichi", 25000, false, 60, true, 1, 0, 1},
      {"no riichi at 900 points under the bust rule", 900, true, 60, true, 0, 0, 0},
      {"900 points may riichi without the bust rule", 900, false, 60, true, 1, 0, 1},
      {"no riichi with 3 tiles left", 25000, false, 3, true, 0, 0, 0},
      {"4 tiles left still allow it", 25000, false, 4, true, 1, 0, 1},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      // Bit 0x04 of rule byte 3 switches the bust rule on.
      const uint8_t rules[4] = {0, 0, 0, static_cast<uint8_t>(c.bustRule ? 0x04 : 0)};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kNoten, kNoten, kNoten};
      r.StackHand(hands, "", c.tilesLeft);
      Player& p = *r.table.seat[0];
      p.score = c.points;
      if (c.discardedBefore) {
        // A 7z already lying in the discard row means the riichi tile is no longer the seat's
        // first discard, which rules out the double riichi.
        HaiEntry old;
        old.code = static_cast<HaiCode>(Tile("7z"));
        p.discards.Discard(old, false);
      }
      // The word joins the decision with the index of the tile to throw; 13 is the fourteenth
      // tile, the 9m. The refused cases send the same word, and the 9m must still be discarded,
      // only without riichi.
      r.Scripted(0).turns = {kDecideRiichi | 13};
      // The next draw comes only after the other seats have let the riichi tile pass. The stick
      // has to be checked this late, because a ron on the tile would keep it from being put down.
      ASSERT_TRUE(r.RunTo(RoundFlow::kDraw, kBudget)) << c.name;
      EXPECT_EQ(p.riichi, c.riichi) << c.name;
      EXPECT_EQ(p.doubleRiichi, c.doubleRiichi) << c.name;
      EXPECT_EQ(r.table.deposit, c.deposit) << c.name;
      // Without the bust rule the score may fall below zero: 900 points less one stick leaves
      // -100.
      EXPECT_EQ(p.score, c.points - 1000 * c.deposit) << c.name;
      // Reading the last entry suits both kinds of case: the 9m is at index 0 on an empty row and
      // at index 1 behind the 7z.
      EXPECT_EQ(p.discards.At(p.discards.GetCount() - 1)->Kind(), Tile("9m")) << c.name << ": the chosen tile goes";
    }
  });
}

// The portraits follow the hand: the seat on turn looks up, a winner is pleased and its payer
// dismayed, and at an exhaustive draw the tenpai seats are pleased; they animate every frame.
TEST(RoundExamples, PortraitsFollowTheHand) {
  OnConsole([] {
    const uint8_t rules[4] = {};
    {
      RoundTable r(1, rules, Scripted);
      r.GivePortraits();
      const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, kNoten, kNoten};
      r.StackHand(hands, "");
      r.Frame();
      EXPECT_EQ(r.Direction(0), RoundFlow::kPortraitOnTurn) << "the dealer's first turn";
      const int clock = r.table.seat[1]->GetPortrait()->GetClock();
      r.Frame();
      EXPECT_NE(r.table.seat[1]->GetPortrait()->GetClock(), clock) << "a frame animates every portrait";
      // Seat 0 has no script, so it throws its drawn 9m, one of the two tiles seat 1 waits on.
      // Seat 2 neither wins nor pays and therefore has to stay neutral.
      r.Scripted(1).answer = kRon;
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      EXPECT_EQ(r.Direction(1), RoundFlow::kPortraitPleased);
      EXPECT_EQ(r.Direction(0), RoundFlow::kPortraitDismayed);
      EXPECT_EQ(r.Direction(2), RoundFlow::kPortraitNeutral);
    }
    {
      RoundTable r(1, rules, Scripted);
      r.GivePortraits();
      const std::string hands[4] = {kNoten, kTwoHan, kYakuless, kNoten};
      r.StackHand(hands, "", 0);
      // StackHand leaves the state at kTurnStart with seat 0 on turn. Going to kNextTurn with no
      // live tiles left makes the flow find the wall empty, which leads to the exhaustive draw
      // without playing a whole hand. The later draw tests start the same way.
      r.table.roundState = RoundFlow::kNextTurn;
      ASSERT_TRUE(r.RunTo(RoundFlow::kDrawScores, kBudget));
      const int expected[4] = {RoundFlow::kPortraitDismayed, RoundFlow::kPortraitPleased, RoundFlow::kPortraitPleased,
                               RoundFlow::kPortraitDismayed};
      for (int s = 0; s < 4; ++s) EXPECT_EQ(r.Direction(s), expected[s]) << s;
    }
  });
}

// The dice roll with their sound and land with theirs; every deal step, draw, discard and call
// sounds a tile; each seat calls riichi, ron and tsumo in its character's voice, and the second
// winner of a double ron calls when its panel follows the first.
TEST(RoundExamples, SoundsOfTheHand) {
  OnConsole([] {
    const uint8_t rules[4] = {0, 0, 0, 0x10};  // double ron
    {
      RoundTable r(1, rules, Scripted);
      r.GivePortraits();
      Heard heard;
      heard.Listen(r.table);
      const std::string hands[4] = {kNoten, kNoten, kNoten, kNoten};
      r.StackHand(hands, "");
      // Replaces the kTurnStart that StackHand set, so that the flow rolls the dice and deals a
      // hand itself. Stopping at the next kTurnStart keeps later discards out of the tile count.
      r.table.roundState = RoundFlow::kNewHand;
      ASSERT_TRUE(r.RunTo(RoundFlow::kTurnStart, kBudget));
      EXPECT_TRUE(heard.InOrder({"s2", "s14", "e10"})) << "the dice roll, stop and land";
      EXPECT_EQ(heard.Count("e9"), 16) << "one tile sound per deal step";
    }
    {
      RoundTable r(1, rules, Scripted);
      r.GivePortraits();
      Heard heard;
      heard.Listen(r.table);
      // Seats 1 and 2 both wait on 6m and 9m, so the 9m that seat 0 throws gives two winners. The
      // hands are written as plain tile codes and not taken from the wall, so together they may
      // hold more than four of a kind, as with the 6z here.
      const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, "777z 666z 234s 22p 78m", kNoten};
      r.StackHand(hands, "");
      r.Scripted(0).turns = {kDecideRiichi | 13};
      r.Scripted(1).answer = kRon;
      r.Scripted(2).answer = kRon;
      // GivePortraits gives seat i character i, so the first number of a voice sound is also the
      // seat. The riichi call is heard even though the ron on its tile follows.
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      EXPECT_TRUE(heard.InOrder({"e9", "v0:4", "v1:3"})) << "the riichi tile, the riichi call, the first ron";
      EXPECT_EQ(heard.Count("v2:3"), 0) << "the second winner waits for its panel";
      // RunTo returns at once when the table is already in the wanted state. Passing through
      // kScoreMove first makes the second wait for kWinPanel stop at the second winner's panel and
      // not at the one still showing.
      ASSERT_TRUE(r.RunTo(RoundFlow::kScoreMove, kBudget));
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      EXPECT_EQ(heard.Count("v2:3"), 1);
    }
    {
      RoundTable r(1, rules, Scripted);
      r.GivePortraits();
      Heard heard;
      heard.Listen(r.table);
      const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, kNoten, kNoten};
      // Seat 0 throws a 9m that seat 1 lets pass, because its default answer is 0; seat 1 then
      // draws this second 9m and declares tsumo on it.
      r.StackHand(hands, "9m");
      r.Scripted(1).turns = {kDecideTsumo};
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      // InOrder steps past each sound it finds, so the two "e9" entries need two separate tile
      // sounds before the voice.
      EXPECT_TRUE(heard.InOrder({"e9", "e9", "v1:5"})) << "seat 0's discard, seat 1's draw, its tsumo";
    }
  });
}

// Whether every tile of the hand lies face up (laid open) or face down.
bool LaidOpen(const Player& p, bool up) {
  // A tile that is still standing fails whichever side is asked for, so a false result does not
  // tell standing tiles from tiles lying the other way up.
  for (int i = 0; i < p.hand.GetCount(); ++i)
    if (p.hand.At(i)->FaceUp() != up || p.hand.At(i)->Standing()) return false;
  // An empty hand counts as not laid open; otherwise a seat without tiles would pass either check.
  return p.hand.GetCount() > 0;
}

// A winner lays its hand open, each winner of a double ron; at an exhaustive draw the tenpai
// hands are laid open and the others face down.
TEST(RoundExamples, HandsAreLaidOpen) {
  OnConsole([] {
    const uint8_t doubleRon[4] = {0, 0, 0, 0x10};
    {
      RoundTable r(1, doubleRon, Scripted);
      const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, "777z 666z 234s 22p 78m", kNoten};
      r.StackHand(hands, "");
      r.Scripted(1).answer = kRon;
      r.Scripted(2).answer = kRon;
      // This is the first winner's panel, so both hands must already be open before the second
      // winner's panel comes.
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      EXPECT_TRUE(LaidOpen(*r.seats[1], true));
      EXPECT_TRUE(LaidOpen(*r.seats[2], true));
      EXPECT_FALSE(LaidOpen(*r.seats[3], true)) << "a seat that did not win keeps its hand";
    }
    {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {kNoten, kTwoHan, kYakuless, kNoten};
      r.StackHand(hands, "", 0);
      r.table.roundState = RoundFlow::kNextTurn;
      ASSERT_TRUE(r.RunTo(RoundFlow::kDrawScores, kBudget));
      const bool tenpai[4] = {false, true, true, false};
      // The expected value is passed on as the wanted side, so a noten hand must really lie face
      // down; merely not being open is not enough.
      for (int s = 0; s < 4; ++s) EXPECT_TRUE(LaidOpen(*r.seats[s], tenpai[s])) << s;
    }
  });
}

// "役満の複合": big three dragons, all honours and four concealed triplets on a single wait pay
// three yakuman with the option, one without it.
TEST(RoundExamples, CombinedYakumanFollowTheOption) {
  OnConsole([] {
    // A non-dealer's yakuman by ron is worth 32,000, so three of them cost the discarder 96,000.
    // Bit 0x20 of rule byte 1 switches the option.
    for (const auto& [option, paid] : {std::pair{true, 96000}, std::pair{false, 32000}}) {
      const uint8_t rules[4] = {0, static_cast<uint8_t>(option ? 0x20 : 0), 0, 0};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"123m 456p 789s 44s 13s 2z", "555z 666z 777z 111z 2z", kNoten, kNoten};
      r.StackHand(hands, "");
      // Seat 0 throws its fourteenth tile, the 2z, which completes the pair seat 1 is waiting for
      // beside its four honour triplets.
      r.Scripted(1).answer = kRon;
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      ASSERT_EQ(r.table.winRecords.size(), 1u);
      EXPECT_EQ(r.table.winRecords[0].changes[0], -paid) << option;
    }
  });
}

// Seat 0 declares riichi with the 9m and seat 1 wins on that very tile. The declaration is then
// undone: no riichi flag, no stick on the table and no 1,000 points taken, so the winner's payment
// is the only movement of points.
TEST(RoundExamples, RonOnARiichiTileLeavesNoDeposit) {
  OnConsole([] {
    const uint8_t rules[4] = {};
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, kNoten, kNoten};
    r.StackHand(hands, "");
    r.Scripted(0).turns = {kDecideRiichi | 13};
    r.Scripted(1).answer = kRon;
    ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
    ASSERT_EQ(r.table.winRecords.size(), 1u);
    const WinRecord& win = r.table.winRecords[0];
    EXPECT_EQ(win.winner, 1);
    EXPECT_EQ(win.deposits, 0);
    EXPECT_EQ(r.table.deposit, 0);
    EXPECT_EQ(r.table.seat[0]->riichi, 0);
    EXPECT_EQ(r.table.seat[0]->score, 25000) << "no stick was put down";
    EXPECT_LT(win.changes[0], 0);
    // Only discarder and winner take part and there is no stick to collect, so the two changes
    // cancel out.
    EXPECT_EQ(win.changes[0] + win.changes[1], 0);
    // The win record holds the changes before they are settled; running on to the next hand lets
    // the scores be checked after the points have moved.
    ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget));
    EXPECT_EQ(r.table.seat[0]->score + r.table.seat[1]->score, 50000);
    EXPECT_EQ(r.table.dealer, 1) << "a non-dealer win passes the deal";
  });
}

// Seats 1 and 2 both answer ron to seat 0's 9m. With the option both get a record; without it only
// seat 1 does, the first in turn after the discarder. The stick lying on the table goes to the
// first winner alone.
TEST(RoundExamples, DoubleRon) {
  struct Case { bool option; size_t records; };
  OnConsole([] {
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
      const uint8_t rules[4] = {0, 0, 0, static_cast<uint8_t>(c.option ? 0x10 : 0)};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, "777z 666z 234s 22p 78m", kNoten};
      r.StackHand(hands, "");
      // The stick is put on the table without charging a seat, so the points in play are 4 x
      // 25,000 + 1,000 = 101,000. The total at the end reaches that sum only if the stick is paid
      // out exactly once.
      r.table.deposit = 1;
      r.Scripted(1).answer = kRon;
      r.Scripted(2).answer = kRon;
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
      const std::vector<WinRecord>& records = r.table.winRecords;
      ASSERT_EQ(records.size(), c.records);
      EXPECT_EQ(records[0].winner, 1) << "turn order from the discarder";
      EXPECT_EQ(records[0].deposits, 1);
      // The winner receives what the discarder pays plus 1,000 for the stick.
      EXPECT_EQ(records[0].changes[1], -records[0].changes[0] + 1000);
      if (c.records == 2) {
        EXPECT_EQ(records[1].winner, 2);
        EXPECT_EQ(records[1].deposits, 0);
        EXPECT_EQ(records[1].changes[2], -records[1].changes[0]) << "the second winner gets no deposits";
      }
      ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget));
      int total = 0;
      for (Player* p : r.table.seat) total += p->score;
      EXPECT_EQ(total, 101000) << "the deposit joined the points";
    }
  });
}

// Three ron answers to one discard end the hand without a winner, even with the double-ron option
// on. No points are recorded, the dealer stays and the honba count rises by one.
TEST(RoundExamples, ThreeRonsAreAnAbortiveDrawEvenWhenFuriten) {
  OnConsole([] {
    const uint8_t rules[4] = {0, 0, 0, 0x10};
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, kTwoHan, kNoten};
    r.StackHand(hands, "");
    // Seat 3 answers ron as well, although its hand waits on nothing. The answers are what counts
    // towards the abortive draw, not whether each hand could win.
    for (int s = 1; s < 4; ++s) r.Scripted(s).answer = kRon;
    ASSERT_TRUE(r.RunTo(RoundFlow::kThreeRons, kBudget));
    EXPECT_TRUE(r.table.winRecords.empty());
    ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget));
    EXPECT_EQ(r.table.honba, 1);
    EXPECT_EQ(r.table.dealer, 0) << "the dealer keeps the deal";
  });
}

// Seat 0 throws its 1z, and the three stacked draws give seats 1 to 3 a 1z each, which they throw
// in turn because they have no script. The fourth one ends the hand with no win recorded, although
// seat 0 answers ron.
TEST(RoundExamples, FourthEastDiscardIsAnAbortiveDrawEvenAgainstARon) {
  OnConsole([] {
    const uint8_t rules[4] = {};
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"123m 456p 789s 55z 23s 1z", kNoten, kNoten, kNoten};
    r.StackHand(hands, "1z 1z 1z");
    r.Scripted(0).answer = kRon;
    ASSERT_TRUE(r.RunTo(52, kBudget));
    EXPECT_EQ(r.table.firstDiscardCount, 4);
    EXPECT_TRUE(r.table.winRecords.empty());
    for (Player* p : r.table.seat) EXPECT_EQ(p->discards.At(0)->Kind(), Tile("1z"));
  });
}

// Seat 1 lets seat 0's 9m pass and wins on the 9m it draws. The test checks how the shares relate
// and not their amounts: the dealer pays more than the others, the other two pay alike, and the
// four changes add up to zero.
TEST(RoundExamples, TsumoPaysFromEverySeat) {
  OnConsole([] {
    const uint8_t rules[4] = {};
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, kNoten, kNoten};
    r.StackHand(hands, "9m");
    // Two honba counters are set beforehand so that their return to zero after a non-dealer's win
    // can be seen.
    r.table.honba = 2;
    r.Scripted(1).turns = {kDecideTsumo};
    ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget));
    ASSERT_EQ(r.table.winRecords.size(), 1u);
    const WinRecord& win = r.table.winRecords[0];
    EXPECT_EQ(win.winner, 1);
    EXPECT_EQ(win.selfDrawn, 1);
    EXPECT_LT(win.changes[0], win.changes[2]) << "the dealer pays the larger share";
    EXPECT_EQ(win.changes[2], win.changes[3]);
    EXPECT_EQ(win.changes[0] + win.changes[1] + win.changes[2] + win.changes[3], 0);
    // Payments are whole hundreds, with the honba share included.
    EXPECT_EQ(win.changes[2] % 100, 0);
    ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget));
    EXPECT_EQ(r.table.honba, 0);
    EXPECT_EQ(r.table.dealer, 1);
  });
}

// Seat 1 completes its hand with the 4s but falls short of the two-han minimum, which bit 0x80 of
// rule byte 2 sets. The declared tsumo ends the hand without a win record, and the scores stay as
// they were.
TEST(RoundExamples, ATsumoThatDoesNotEvaluateMovesNoPoints) {
  OnConsole([] {
    const uint8_t rules[4] = {0, 0, 0x80, 0};  // two han at least: the self-draw alone is one
    RoundTable r(1, rules, Scripted);
    const std::string hands[4] = {"147m 258p 369s 1234z 7z", kYakuless, kNoten, kNoten};
    r.StackHand(hands, "4s");
    r.Scripted(1).turns = {kDecideTsumo};
    ASSERT_TRUE(r.RunTo(RoundFlow::kTsumo, kBudget));
    // A single frame must lead from the tsumo straight to the end of the hand, with no win panel
    // in between.
    r.Frame();
    EXPECT_EQ(r.table.roundState, RoundFlow::kEndOfHand);
    EXPECT_TRUE(r.table.winRecords.empty());
    ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget));
    for (Player* p : r.table.seat) EXPECT_EQ(p->score, 25000);
  });
}

// The 3,000 points are split among the tenpai seats and paid by the others. With seats 1 and 2
// ready each gets 1,500 and each noten seat pays 1,500; with seat 1 alone it gets 3,000 and the
// other three pay 1,000 each.
TEST(RoundExamples, ExhaustiveDrawCountsTenpai) {
  struct Case { const char* name; int twoHanOption; std::vector<int> changes; };
  const Case cases[] = {
      {"two tenpai seats share 3,000", 0, {-1500, 1500, 1500, -1500}},
      {"a yakuless tenpai under the two-han minimum is noten", 1, {-1000, 3000, -1000, -1000}},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      // Shifting the option by 7 gives 0x80, the two-han minimum. Under it seat 2, which is ready
      // but has no yaku, counts as noten.
      const uint8_t rules[4] = {0, 0, static_cast<uint8_t>(c.twoHanOption << 7), 0};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {kNoten, kTwoHan, kYakuless, kNoten};
      r.StackHand(hands, "", 0);
      r.table.roundState = RoundFlow::kNextTurn;
      ASSERT_TRUE(r.RunTo(RoundFlow::kDrawBanner, kBudget)) << c.name;
      // A draw leaves a record too; it carries the tenpai payments in the same changes array as a
      // win.
      ASSERT_EQ(r.table.winRecords.size(), 1u);
      EXPECT_EQ(Changes(r.table.winRecords[0]), c.changes) << c.name;
      ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget));
      EXPECT_EQ(r.table.honba, 1) << c.name;
      EXPECT_EQ(r.table.seat[1]->score, 25000 + c.changes[1]) << c.name;
    }
  });
}

// With "流し満貫" a seat whose discards are all terminals and honours, none called away, is paid a
// mangan as by self-draw when the wall runs out, and nobody pays for tenpai.
TEST(RoundExamples, NagashiAtTheExhaustiveDraw) {
  struct Case {
    const char* name;
    // Bit 0x40 of byte 1 is the nagashi option and bit 0x10 of byte 3 the double-ron option.
    uint8_t ruleByte1, ruleByte3;
    std::vector<int> terminalRows;  // seats whose discards are all terminals and honours
    bool calledAway;                // seat 1's last discard was called
    int32_t reached;
    // A lone -1 stands for the record of an ordinary draw, which has no winner. An empty list
    // means the records are not looked at, as in the abortive draw.
    std::vector<int> winners;
    // A mangan by self-draw brings a non-dealer 4,000 from the dealer and 2,000 from each other
    // seat, 8,000 in all; the dealer gets 4,000 from each of the three, 12,000 in all.
    std::vector<int> changes;  // of the first record
    int dealerAfter, honbaAfter;
  };
  const Case cases[] = {
      {"a non-dealer's nagashi", 0x40, 0, {1}, false, RoundFlow::kNagashiPanel, {1}, {-4000, 8000, -2000, -2000}, 1, 0},
      {"the dealer's nagashi keeps the deal", 0x40, 0, {0}, false, RoundFlow::kNagashiPanel, {0},
       {12000, -4000, -4000, -4000}, 0, 1},
      {"a discard called away spoils it", 0x40, 0, {1}, true, RoundFlow::kDrawBanner, {-1}, {-1000, 3000, -1000, -1000},
       1, 1},
      {"without the option the tenpai count", 0, 0, {1}, false, RoundFlow::kDrawBanner, {-1},
       {-1000, 3000, -1000, -1000}, 1, 1},
      {"two of them, the first from the dealer only", 0x40, 0, {2, 1}, false, RoundFlow::kNagashiPanel, {1},
       {-4000, 8000, -2000, -2000}, 1, 0},
      {"two of them with the double-ron option", 0x40, 0x10, {2, 1}, false, RoundFlow::kNagashiPanel, {1, 2},
       {-4000, 8000, -2000, -2000}, 1, 0},
      {"three of them with it: abortive draw 3", 0x40, 0x10, {1, 2, 3}, false, RoundFlow::kThreeRons, {}, {}, 0, 1},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {0, c.ruleByte1, 0, c.ruleByte3};
      RoundTable r(1, rules, Scripted);
      // Seat 1 is tenpai, so a tenpai count would pay it 3,000. That makes it visible whether the
      // nagashi payment replaced the count.
      const std::string hands[4] = {kNoten, kTwoHan, kNoten, kNoten};
      r.StackHand(hands, "", 0);
      for (int s = 0; s < 4; ++s) {
        // The list is only searched, so its order has no effect: {2, 1} still gives the winners 1,
        // 2. A seat that is not listed gets a 5m in its row, and that one tile rules out the
        // nagashi.
        const bool terminals = std::find(c.terminalRows.begin(), c.terminalRows.end(), s) != c.terminalRows.end();
        for (int code : ParseTiles(terminals ? "19m 1z 9p" : "19m 5m 9p")) {
          HaiEntry e;
          e.code = static_cast<HaiCode>(code);
          r.table.seat[s]->discards.Discard(e, false);
        }
      }
      if (c.calledAway) r.table.seat[1]->discards.MarkLastCalled();
      r.table.roundState = RoundFlow::kNextTurn;
      ASSERT_TRUE(r.RunTo(c.reached, kBudget)) << c.name;
      const std::vector<WinRecord>& records = r.table.winRecords;
      if (!c.winners.empty()) {
        ASSERT_EQ(records.size(), c.winners.size()) << c.name;
        for (size_t w = 0; w < records.size(); ++w) EXPECT_EQ(records[w].winner, c.winners[w]) << c.name;
        EXPECT_EQ(Changes(records[0]), c.changes) << c.name;
        if (c.winners[0] >= 0) {
          EXPECT_EQ(records[0].yaku, (std::vector<std::pair<int32_t, int32_t>>{{kNagashi, 5}})) << c.name;
        }
      }
      // Notes each state once as it changes, from the first panel to the next hand, so that the
      // whole path can be compared and not just its end.
      std::vector<int32_t> states{r.table.roundState};
      for (int f = 0; f < kBudget && r.table.roundState != RoundFlow::kNewHand; ++f) {
        r.Frame();
        if (r.table.roundState != states.back()) states.push_back(r.table.roundState);
      }
      ASSERT_EQ(states.back(), RoundFlow::kNewHand) << c.name;
      if (c.reached == RoundFlow::kNagashiPanel) {
        std::vector<int32_t> want;
        // One winner gives 43, 44, 58, 4 and two winners give 43, 44, 43, 44, 58, 4. A detour
        // through the tenpai count would add a state and break the match.
        for (size_t w = 0; w < c.winners.size(); ++w) want.insert(want.end(), {43, 44});
        want.insert(want.end(), {58, 4});
        EXPECT_EQ(states, want) << c.name << ": each record's panel and points, no tenpai count";
      }
      EXPECT_EQ(r.table.dealer, c.dealerAfter) << c.name;
      EXPECT_EQ(r.table.honba, c.honbaAfter) << c.name;
      int total = 0;
      for (Player* p : r.table.seat) total += p->score;
      EXPECT_EQ(total, 100000) << c.name;
      if (!c.changes.empty()) {
        // The changes cover the first record only. With two winners seat 1 also pays 2,000 towards
        // seat 2's mangan: 25,000 + 8,000 - 2,000 = 31,000.
        EXPECT_EQ(r.table.seat[1]->score, 25000 + c.changes[1] + (c.winners.size() > 1 ? -2000 : 0)) << c.name;
      }
    }
  });
}

// Bit 0x40 of rule byte 2 lets a tenpai dealer stay after an exhaustive draw. In the other cases
// the deal and the round index both move on to 1, while the honba count rises in all three.
TEST(RoundExamples, DealerKeepsTheDealInTenpaiOnlyWithTheOption) {
  struct Case { const char* name; uint8_t option; const char* dealerHand; int dealerAfter; };
  const Case cases[] = {
      {"tenpai with the option", 0x40, kTwoHan, 0},
      {"tenpai without the option", 0, kTwoHan, 1},
      {"noten with the option", 0x40, kNoten, 1},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {0, 0, c.option, 0};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {c.dealerHand, kNoten, kNoten, kNoten};
      r.StackHand(hands, "", 0);
      r.table.roundState = RoundFlow::kNextTurn;
      ASSERT_TRUE(r.RunTo(RoundFlow::kNewHand, kBudget)) << c.name;
      EXPECT_EQ(r.table.dealer, c.dealerAfter) << c.name;
      EXPECT_EQ(r.table.roundIndex, c.dealerAfter) << c.name;
      EXPECT_EQ(r.table.honba, 1) << c.name;
    }
  });
}

// Seat 0 deals; `winner` draws its winning tile (or the wall is empty) with the dealer at a
// run of `streak` wins.
TEST(RoundExamples, DealerWinStreak) {
  struct Case { const char* name; int winner; int streak; int streakAfter; bool eightInARow; };
  const Case cases[] = {
      {"the dealer's eighth win is a yakuman", 0, 7, 8, true},
      {"the dealer's third win", 0, 2, 3, false},
      {"another seat's win ends the run", 1, 5, 0, false},
      {"a draw ends the run", -1, 5, 0, false},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string dealerWins[4] = {"123m 456p 789s 55z 13s 2s", kNoten, kNoten, kNoten};
      const std::string otherWins[4] = {"123m 456p 789s 55z 13s 9m", kTwoHan, kNoten, kNoten};
      // The dealer's own hand is complete from the start, its 2s filling 13s. In the other hand
      // seat 0 throws a 9m that seat 1 passes before drawing the stacked 9m. The draw case uses an
      // empty wall.
      r.StackHand(c.winner == 0 ? dealerWins : otherWins, "9m", c.winner < 0 ? 0 : 60);
      r.table.seat[0]->dealerStreak = c.streak;
      YakuRuleOptions options{};
      options.parenchan = true;  // "八連荘" on
      int32_t han[kYakuCount];
      BuildHanTable(options, han);
      // Replaces the han values that the constructor built with the default options.
      for (int y = 0; y < kYakuCount; ++y) r.table.rules.han[y] = static_cast<int16_t>(han[y]);
      if (c.winner >= 0) r.Scripted(c.winner).turns = {kDecideTsumo};
      if (c.winner < 0) r.table.roundState = RoundFlow::kNextTurn;
      ASSERT_TRUE(r.RunTo(c.winner < 0 ? RoundFlow::kDrawBanner : RoundFlow::kWinPanel, kBudget)) << c.name;
      EXPECT_EQ(r.table.seat[0]->dealerStreak, c.streakAfter) << c.name;
      // A draw has no winning hand whose yaku could be looked through.
      if (c.winner < 0) continue;
      ASSERT_EQ(r.table.winRecords.size(), 1u) << c.name;
      bool eight = false;
      for (const auto& yaku : r.table.winRecords[0].yaku) eight |= yaku.first == kParenchan;
      EXPECT_EQ(eight, c.eightInARow) << c.name;
    }
  });
}

// Seat 0 deals and wins on seat 1's 9m, alone or after seat 2 in a double ron: the dealer's run
// goes on, every losing seat's ends.
TEST(RoundExamples, ADealerWinByRonKeepsItsRun) {
  struct Case { const char* name; bool doubleRon; };
  OnConsole([] {
    for (const Case c : {Case{"ron alone", false}, Case{"double ron", true}}) {
      const uint8_t rules[4] = {0, 0, 0, 0x10};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"555z 666z 123p 11s 78m 4z", "147m 258p 369s 123z",
                                    c.doubleRon ? "777z 234s 456s 22p 78m" : kNoten, kNoten};
      r.StackHand(hands, "9m");
      // All four start from a run of 2, so both outcomes show: the dealer's becomes 3 and a
      // loser's drops to 0.
      for (int s = 0; s < 4; ++s) r.table.seat[s]->dealerStreak = 2;
      r.Scripted(0).answer = kRon;
      if (c.doubleRon) r.Scripted(2).answer = kRon;
      ASSERT_TRUE(r.RunTo(RoundFlow::kWinPanel, kBudget)) << c.name;
      ASSERT_EQ(r.table.winRecords.size(), c.doubleRon ? 2u : 1u) << c.name;
      const WinRecord& dealer = r.table.winRecords.back();  // in turn order from the discarder, seat 0 last
      EXPECT_EQ(dealer.winner, 0) << c.name;
      EXPECT_GT(dealer.changes[0], 0) << c.name;
      EXPECT_EQ(dealer.changes[1], -dealer.changes[0]) << c.name << ": seat 1 paid";
      EXPECT_EQ(r.table.seat[0]->dealerStreak, 3) << c.name;
      EXPECT_EQ(r.table.seat[1]->dealerStreak, 0) << c.name;
      EXPECT_EQ(r.table.seat[3]->dealerStreak, 0) << c.name;
      // In the double ron seat 2 is a winner itself, so the rule for losing seats is not checked
      // on it.
      if (!c.doubleRon) EXPECT_EQ(r.table.seat[2]->dealerStreak, 0) << c.name;
    }
  });
}

// Seat 2 waits on 6m and 9m, passes seat 0's 9m, then answers ron to seat 1's 6m, discards what
// it draws and answers ron to seat 3's 9m.
TEST(RoundExamples, APassedRonIsFuritenUntilTheSeatsTurnOrForTheHandInRiichi) {
  struct Case { const char* name; bool riichi; bool wins; };
  const Case cases[] = {
      {"its own discard ends the furiten", false, true},
      {"in riichi it lasts for the hand", true, false},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      const std::string hands[4] = {"147p 258p 369s 1234z 9m", kNoten, kTwoHan, kNoten};
      r.StackHand(hands, "6m 1s 9m");
      Player& p = *r.table.seat[2];
      if (c.riichi) {
        // Seat 2 does not declare riichi during this hand, so both the flag and the matching log
        // entry are set by hand.
        p.riichi = 1;
        r.table.actionLog.push_back({static_cast<uint8_t>(Tile("4s")), 2, ActionLogEntry::kRiichi});
      }
      // One answer for each of the four discards: pass the 9m, ron on the 6m, nothing on its own
      // 1s, ron on the last 9m. The second is refused in both cases because of the passed 9m.
      r.Scripted(2).answers = {0, kRon, 0, kRon};
      while (r.table.turnSeat != 3 && r.frames < kBudget) r.Frame();
      // The flow enters kAnswers after earlier discards too. Waiting for turn seat 3 first makes
      // this stop at the fourth discard and not at seat 0's.
      ASSERT_TRUE(r.RunTo(RoundFlow::kAnswers, kBudget)) << "seat 3 discards";
      while (r.table.roundState == RoundFlow::kAnswers) r.Frame();
      EXPECT_EQ(r.table.roundState == RoundFlow::kWinPanel, c.wins) << c.name;
      EXPECT_EQ(r.table.seat[1]->discards.At(0)->Kind(), Tile("6m")) << c.name << ": the 6m was not won on";
      if (c.wins) {
        ASSERT_EQ(r.table.winRecords.size(), 1u);
        EXPECT_EQ(r.table.winRecords[0].winner, 2);
        EXPECT_LT(r.table.winRecords[0].changes[3], 0) << "seat 3's 9m";
      }
    }
  });
}

// Stands in for the application's save: it counts the frames it is stepped and ends when told.
struct CountingSave : BestScoreSave {
  void Start(int32_t points) override { started.push_back(points); }
  void Step() override { ++steps; }
  bool IsDone() const override { return done; }
  // Holds the points of each Start call, so its size also tells how many saves were begun.
  std::vector<int32_t> started;
  int steps = 0;
  bool done = false;
};

// Circle on the ranking: a single game with the record's settings whose finals beat the best
// keeps them and waits in the save step for the save; anything else goes straight to the question.
TEST(RoundExamples, ANewBestIsSavedBeforeThePlayAgainQuestion) {
  struct Case { const char* name; int finalScore, best; uint8_t record; bool adhoc, saves; int after; };
  const Case cases[] = {
      {"a better final", 30000, 29900, 1, false, true, 30000},
      {"an equal final is no record", 30000, 30000, 1, false, false, 30000},
      {"a worse final", -5000, 100, 1, false, false, 100},
      {"settings that set no record", 30000, 29900, 0, false, false, 29900},
      {"an ad-hoc game sets no record", 30000, 29900, 1, true, false, 29900},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      LinkBoard board;
      FakeRoundLink link(board, 0);
      CountingSave save;
      // Having a link is what makes the game an ad-hoc one; otherwise the table keeps none.
      if (c.adhoc) r.table.link = &link;
      r.table.bestSave = &save;
      r.table.scoreRecord = c.record;
      r.table.human = r.table.seat[2];
      r.table.bestScore = c.best;
      r.table.seat[2]->score = c.finalScore;
      // Starts on the other choice, so that the later check for 0 proves the question resets it.
      r.table.continueChoice = 1;
      r.table.roundState = RoundFlow::kResult;
      while (r.table.roundState == RoundFlow::kResult && r.frames < 10) r.Frame();
      const int expected = c.adhoc ? RoundFlow::kLeaving : c.saves ? RoundFlow::kSavingBest : RoundFlow::kContinueMenu;
      EXPECT_EQ(r.table.roundState, expected) << c.name;
      EXPECT_EQ(r.table.bestScore, c.after) << c.name;
      EXPECT_EQ(save.started, c.saves ? std::vector<int32_t>{c.finalScore} : std::vector<int32_t>{}) << c.name;
      if (!c.saves) continue;
      // Circle is still pressed on every other frame here, so this also shows that the button
      // cannot skip the save.
      for (int f = 0; f < 20; ++f) r.Frame();
      EXPECT_EQ(r.table.roundState, RoundFlow::kSavingBest) << c.name << ": the question waits for the save";
      save.done = true;
      r.Frame();
      EXPECT_EQ(r.table.roundState, RoundFlow::kContinueMenu) << c.name;
      EXPECT_EQ(r.table.continueChoice, 0) << c.name << ": the question opens on playing again";
      EXPECT_EQ(save.started.size(), 1u) << c.name << ": one save";
    }
  });
}

}  // namespace

namespace {

// The play-again question answers each key with its sound: the cursor's, the confirmation's, or
// going back's; a frame with no key plays nothing.
TEST(RoundExamples, ThePlayAgainQuestionPlaysItsSounds) {
  struct Case {
    const char* name;
    int button;  // -1: none pressed
    int32_t choiceBefore;
    std::vector<int> effects;
    int32_t choiceAfter;
    int32_t state;
  };
  const Case cases[] = {
      {"up moves the cursor", Pad::kUp, 0, {RoundFlow::kEffectCursor}, 1, RoundFlow::kContinueMenu},
      {"down moves it back", Pad::kDown, 1, {RoundFlow::kEffectCursor}, 0, RoundFlow::kContinueMenu},
      {"circle on play again", Pad::kCircle, 0, {RoundFlow::kEffectConfirm}, 0, RoundFlow::kNewGame},
      {"circle on end", Pad::kCircle, 1, {RoundFlow::kEffectConfirm}, 1, RoundFlow::kFinished},
      {"cross ends", Pad::kCross, 0, {RoundFlow::kEffectBack}, 0, RoundFlow::kFinished},
      {"no key", -1, 0, {}, 0, RoundFlow::kContinueMenu},
  };
  OnConsole([&] {
    for (const Case& c : cases) {
      const uint8_t rules[4] = {};
      RoundTable r(1, rules, Scripted);
      // Step would otherwise update circle itself, and on frame 0 with "not pressed", wiping out
      // the press made below before the flow could read it.
      r.pressCircle = false;
      std::vector<int> effects;
      r.table.playEffect = [&](int effect) { effects.push_back(effect); };
      r.table.continueChoice = c.choiceBefore;
      r.table.roundState = RoundFlow::kContinueMenu;
      if (c.button >= 0) r.pad[c.button].Update(true);
      // One step without the frame's wait is enough: the question is answered in the flow itself,
      // and no hand was stacked, so no seat threads were started.
      r.Step();
      // The whole list is compared, so a sound played twice or an extra one fails as well as a
      // missing one.
      EXPECT_EQ(effects, c.effects) << c.name;
      EXPECT_EQ(r.table.continueChoice, c.choiceAfter) << c.name;
      EXPECT_EQ(r.table.roundState, c.state) << c.name;
    }
  });
}

}  // namespace
