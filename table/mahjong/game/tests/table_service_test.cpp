// The table service's commands and the seat's own tile queries, on a table record of plain seats.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "table/mahjong/game/table_service.h"
#include "table/mahjong/game/tests/table_fixture.h"

namespace {

// Four plain seats with every yaku option on. The turn rests with seat 3, which no test asks for,
// so a win asked for by seats 0 to 2 is valued as one on a discard.
class TableServiceTest : public ::testing::Test {
 protected:
  TableServiceTest() {
    f.SeatAll();
    int32_t han[kYakuCount];
    BuildHanTable({true, true, true, true, true, true}, han);
    // Keeps the low byte alone, the closed and open han nibbles.
    for (int i = 0; i < kYakuCount; ++i) f.table.rules.han[i] = static_cast<int16_t>(han[i] & 0xff);
    f.table.turnSeat = 3;
  }
  // Calls the service as the given seat. The argument's meaning depends on the command: a seat
  // counted from the asking one, or a tile code. Commands that answer by return value need no out
  // pointer.
  int Ask(int seat, int command, int argument = 0, const SeatTiles* record = nullptr, void* out = nullptr) {
    return TableService(f.table, *f.seats[seat], command, argument, record, out);
  }
  TableFixture f;
};

TEST_F(TableServiceTest, SeatRecords) {
  f.Hand(0, "123m456p789s1122z", "5z");
  f.Hand(2, "1112223334445m");
  f.Pon(2, "7z", 1);
  f.Chi(2, "4s", "56s");
  SeatTiles r;
  // Seat 0 asks for the seat two places on, which is seat 2. Tile codes run 0 to 8 for m, 9 to 17
  // for p, 18 to 26 for s and 27 to 33 for z, so 7z is 33 and 4s is 21.
  ASSERT_EQ(Ask(0, 1, 2, nullptr, &r), 1);
  EXPECT_EQ(r.w[SeatTiles::kHandCount], 0) << "another seat's hand stays hidden";
  EXPECT_EQ(r.w[SeatTiles::kPonCount], 1);
  EXPECT_EQ(r.w[SeatTiles::kPon], 33);
  // The three tiles of one pon lie four words apart, not side by side.
  for (int t = 0; t < 3; ++t) EXPECT_EQ(r.w[SeatTiles::kPonTiles + 4 * t], 33);
  EXPECT_EQ(r.w[SeatTiles::kChiCount], 1);
  EXPECT_EQ(r.w[SeatTiles::kChi], 21) << "the lowest tile";
  EXPECT_EQ(r.w[SeatTiles::kChiCalled], 21);
  EXPECT_EQ(r.w[SeatTiles::kChiOwn1], 22) << "called first: the hand gave tiles 1 and 2";
  EXPECT_EQ(r.w[SeatTiles::kChiOwn2], 23);

  ASSERT_EQ(Ask(0, 1, 0, nullptr, &r), 1);
  EXPECT_EQ(r.w[SeatTiles::kHandCount], 13) << "the marked drawn tile is left out";
  // The thirteenth tile, 2z, is 28. The drawn 5z would be 31 in the next word, which must stay 0.
  EXPECT_EQ(r.w[12], 28);
  EXPECT_EQ(r.w[13], 0);
  ASSERT_EQ(Ask(2, 1, 0, nullptr, &r), 1);
  EXPECT_EQ(r.w[SeatTiles::kHandCount], 13);
}

// The text gives 16 tiles and the cursor marks one of them, so 15 would qualify for 14 words.
// Filling the record with -1 first shows that the chi count is really written.
TEST_F(TableServiceTest, AnOverfullHandKeepsToItsFourteenWords) {
  f.Hand(0, "1112223334445556m");
  f.seats[0]->hand.SetCursor(3);
  SeatTiles r;
  std::fill(std::begin(r.w), std::end(r.w), -1);
  ASSERT_EQ(Ask(0, 1, 0, nullptr, &r), 1);
  EXPECT_EQ(r.w[SeatTiles::kHandCount], 14) << "the count word is not overwritten by a tile";
  EXPECT_EQ(r.w[SeatTiles::kChiCount], 0);
}

TEST_F(TableServiceTest, DoraListAndVisibleTiles) {
  int32_t list[5] = {-7, -7, -7, -7, -7};
  EXPECT_EQ(Ask(0, 3, 0, nullptr, list), 0);
  EXPECT_EQ(list[0], -7) << "nothing turned: untouched";
  f.Dora("9m4z7z5p");
  EXPECT_EQ(Ask(0, 3, 0, nullptr, list), 4);
  // An indicator names the next tile, wrapping within its group: 9m gives 1m (0), 4z gives 1z
  // (27), 7z gives 5z (31), and 5p simply gives 6p (14).
  EXPECT_EQ(std::vector<int>(list, list + 4), (std::vector<int>{0, 27, 31, 14}));

  f.Discard(1, "5z");
  f.seats[1]->discards.MarkLastCalled();
  f.Pon(0, "5z", 1);
  // One tile in the discards plus three in the pon make 4.
  EXPECT_EQ(Ask(2, 12, 31), 4 + 0) << "the called discard and the pon";
  f.Dora("5z");
  EXPECT_EQ(Ask(2, 12, 31), 5) << "and a turned indicator";
  // Tile codes end at 33, so 34 and 63 count as 0.
  EXPECT_EQ(Ask(2, 12, 34), 0);
  EXPECT_EQ(Ask(2, 12, 63), 0);
}

TEST_F(TableServiceTest, SimpleAnswers) {
  f.seats[1]->score = 31000;
  EXPECT_EQ(Ask(0, 4, 1), 31000);
  // Seats are relative to the asker: 2 + 3 = 5, and 5 mod 4 is seat 1, the same seat as in the
  // line before.
  EXPECT_EQ(Ask(2, 4, 3), 31000);
  f.wall.next = 100;
  EXPECT_EQ(Ask(0, 11), 23);
  for (int c : {7, 13, 14, 17}) EXPECT_EQ(Ask(0, c), 0) << c;
  EXPECT_EQ(Ask(0, 8), 100);
  EXPECT_EQ(Ask(0, 16), 1);
  for (int c : {0, 2, 5, 6, 15, 18, 20, -1}) EXPECT_EQ(Ask(0, c), -1) << c;
}

TEST_F(TableServiceTest, FirstTurnThirteenUnconnected) {
  f.Hand(0, "147m258p36s11234z");
  // The hand has one pair, and tiles of the same suit are at least three apart, so no two could
  // belong to one run.
  EXPECT_EQ(Ask(0, 19), 1);
  f.table.callCount = 1;
  EXPECT_EQ(Ask(0, 19), 0) << "after a call";
  f.table.callCount = 0;
  f.Discard(0, "9s");
  EXPECT_EQ(Ask(0, 19), 0) << "after the first discard";
  // Seats 1 and 2 have no discards and the call count is back to 0, so only the shape of their
  // hands can refuse them.
  f.Hand(1, "146m258p36s11234z");
  EXPECT_EQ(Ask(1, 19), 0) << "4 and 6 too close";
  f.Hand(2, "147m258p36s11224z");
  EXPECT_EQ(Ask(2, 19), 0) << "two pairs";
}

TEST_F(TableServiceTest, WaitsAndWinValue) {
  f.Hand(0, "234m456p678s234s5p", "9m");
  SeatTiles ready;
  Ask(0, 1, 0, nullptr, &ready);
  int32_t waits[34];
  // The 9s expose any word left unwritten: all 34 must be set, in the failing case below as well.
  std::fill(std::begin(waits), std::end(waits), 9);
  ASSERT_EQ(Ask(0, 9, 0, &ready, waits), 1);
  for (int k = 0; k < 34; ++k) EXPECT_EQ(waits[k] != 0, k == 13) << k;

  SeatTiles scattered = ready;
  // Two lone honours replace 2m and 5p. One tile cannot pair both, so the hand waits on nothing.
  scattered.w[0] = 27, scattered.w[4] = 30;
  std::fill(std::begin(waits), std::end(waits), 9);
  EXPECT_EQ(Ask(0, 9, 0, &scattered, waits), 0);
  EXPECT_TRUE(std::all_of(std::begin(waits), std::end(waits), [](int w) { return w == 0; }));

  // Without a record the seat's own hand is used, leaving out the drawn 9m; what remains runs from
  // 2 to 8.
  EXPECT_GT(Ask(0, 10, 13), 0) << "all simples on a discard";
  EXPECT_GT(Ask(0, 10, 13, &ready), 0);
  EXPECT_EQ(Ask(0, 10, 0), 0) << "not a wait";
  EXPECT_EQ(Ask(0, 10, 13, &scattered), 0) << "not ready";
  f.Hand(1, "123m456p789s99m33z");
  EXPECT_EQ(Ask(1, 10, 8), 0) << "no yaku on a discard";
  EXPECT_EQ(Ask(1, 10, 40), 0);
}

// Low, high and middle say where the called tile stands in the run. 3z fails although 1z and 2z
// are held, as honours form no runs, and 1p fails although its code 9 follows 8m and 9m (7 and 8),
// as a run may not cross suits.
TEST(SeatQueries, ChiShapes) {
  TableFixture f;
  f.SeatAll();
  Player& p = *f.seats[0];
  f.Hand(0, "12m78p12z89m");
  struct Case { const char* tile; bool any, low, high, middle; };
  const Case cases[] = {{"3m", true, false, true, false}, {"9p", true, false, true, false},
                        {"6p", true, true, false, false}, {"3z", false, false, false, false},
                        {"1p", false, false, false, false}, {"7m", true, true, false, false}};
  for (const Case& c : cases) {
    const int t = Tile(c.tile);
    EXPECT_EQ(p.CanChi(t), c.any) << c.tile;
    EXPECT_EQ(p.CanChiLow(t), c.low) << c.tile;
    EXPECT_EQ(p.CanChiHigh(t), c.high) << c.tile;
    EXPECT_EQ(p.CanChiMiddle(t), c.middle) << c.tile;
  }
}

TEST(SeatQueries, DiscardChoicesAndLiveWaits) {
  TableFixture f;
  f.SeatAll();
  Player& p = *f.seats[0];
  std::vector<int32_t> out;
  f.Hand(0, "123m456p789s11z55z", "7z");
  ASSERT_TRUE(p.GetDiscardChoices(out));
  // The choices are positions in the hand, not tile codes: 13 is the place of the drawn 7z, whose
  // code is 33.
  EXPECT_EQ(out, (std::vector<int32_t>{13}));
  f.Discard(0, "5z");
  EXPECT_FALSE(p.GetDiscardChoices(out)) << "a wait lies in the own discards";
  f.seats[0]->discards.Clear();
  f.Hand(0, "123m456p789s11z55z", "5z");
  EXPECT_FALSE(p.GetDiscardChoices(out)) << "every discard's tile completes its own hand";

  f.Hand(0, "123m456p789s11z55z");
  f.Discard(1, "1z1z");
  f.Discard(2, "5z5z");
  // Two copies in the hand and two in the discards account for all four of each wait, so neither
  // can still come. Clearing seat 2 frees 5z only.
  EXPECT_FALSE(p.HasLiveWait({27, 31}));
  f.seats[2]->discards.Clear();
  EXPECT_TRUE(p.HasLiveWait({27, 31}));
  EXPECT_FALSE(p.HasLiveWait({27}));
}

TEST(SeatQueries, WaitsAfterTheDeal) {
  TableFixture f;
  f.SeatAll();
  Player& p = *f.seats[0];
  f.Hand(0, "123m456p789s11z55z", "5z");
  // The pon is there to show that UpdateWaits looks at neither melds nor the drawn tile.
  f.Pon(0, "7z", 1);
  p.UpdateWaits();
  EXPECT_EQ(p.Waits(), (std::vector<int32_t>{27, 31})) << "13 tiles, no melds";
  EXPECT_TRUE(p.IsWaitingOn(31));
  // 65 must not be folded back to 31.
  EXPECT_FALSE(p.IsWaitingOn(31 + 34));
  EXPECT_TRUE(p.DrawnTileWins());
}

TEST(SeatQueries, KanChoicesAndWaits) {
  TableFixture f;
  f.SeatAll();
  Player& p = *f.seats[0];
  f.Hand(0, "1111m234p567s78s", "5z");
  f.Pon(0, "5z", 1);
  p.BuildKanChoices();
  // Each pair is a kind and a tile code: kind 0 is the four 1m held in the hand, kind 1 the drawn
  // 5z added to the pon.
  EXPECT_EQ(p.KanChoices(), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 31}}));
  EXPECT_FALSE(p.CanDeclareRiichi()) << "an open pon";

  f.seats[0]->melds.Clear();
  f.Hand(0, "1113m234p567s789s", "1m");
  EXPECT_FALSE(p.KanKeepsWaits(0)) << "1113 waits on 2 and 3; the kan leaves only 3";
  f.Hand(0, "2224m567p567s789s", "2m");
  // 2224 waits on 3 (as 22 and 24) and on 4 (as 222 and 4). With all four 2s in the kan only the 4
  // is left, so the waits change.
  EXPECT_FALSE(p.KanKeepsWaits(1));
  f.Hand(0, "5556m123p456s789s", "5m");
  EXPECT_FALSE(p.KanKeepsWaits(4)) << "4, 6 and 7 before, 6 after";
  f.Hand(0, "111m23p456s789s99s", "1m");
  EXPECT_TRUE(p.KanKeepsWaits(0)) << "a set beside a run wait keeps 1 and 4 pin";
  EXPECT_TRUE(p.CanDeclareRiichi());
}

}  // namespace
