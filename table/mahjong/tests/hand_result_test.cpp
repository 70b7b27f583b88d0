/*
 * Checks the value of a win: fu and their items, han, limit level and payment. A test first
 * changes the fixture's seat, rules, dora or situation, then calls Evaluate, which fills the rule
 * han, loads melds and hand, binds the result and scores it. The tests then read the result's
 * fields, and a payment of -1 means no win. On a win the stored han is 2 higher than the yaku
 * give, which WinningHan takes off again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "table/mahjong/tests/win_fixture.h"

namespace {

// Pinfu hand: 23m waits on 1m and 4m; no other yaku with 1m.
constexpr const char* kPinfuHand = "23m456p789s234s55p";

TEST(HandResult, ConcealedPinfuRonIsThirtyFu) {
  // Seat 0 is the dealer in the fixture, so the same hand is paid six times the basic value there
  // and four times elsewhere.
  for (int seat : {1, 0}) {
    WinFixture f;
    f.SetSeat(seat);
    EXPECT_EQ(f.Evaluate(kPinfuHand, "1m", false), seat == 0 ? 1500 : 1000);
    EXPECT_EQ(f.WinningHan(), 1);
    EXPECT_EQ(f.result.fu, 30);
    // The basic value is fu times 2 to the power of han + 2: 30 x 8 = 240. Four times that is 960,
    // paid as 1000, and six times is 1440, paid as 1500.
    EXPECT_EQ(f.result.rawPayment, seat == 0 ? 1440 : 960);  // basic 240
    EXPECT_EQ(f.result.limitLevel, 0);
    ASSERT_EQ(f.result.fuItemCount, 2);
    EXPECT_EQ(f.result.fuItems[0], 20);
    // The low byte of an item is its fu: 0x0a adds 10 to the base of 20.
    EXPECT_EQ(f.result.fuItems[1], 0x10a);
  }
}

TEST(HandResult, PinfuTsumoIsTwentyFu) {
  WinFixture f;
  // The payment is the whole sum rounded once: 320 x 4 = 1280 becomes 1300. It is not rounded for
  // each payer.
  EXPECT_EQ(f.Evaluate(kPinfuHand, "1m", true), 1300);  // 2 han: basic 320
  EXPECT_EQ(f.result.fu, 20);
  EXPECT_EQ(f.result.fuItemCount, 1);
}

TEST(HandResult, SevenPairsIsTwentyFiveFu) {
  WinFixture f;
  EXPECT_EQ(f.Evaluate("1133m5577p99s112z", "2z", false), 1600);  // 25 x 16 x 4
  // The 5 fu of the second item bring the base to 25, and this shape is not rounded up to 30.
  EXPECT_EQ(f.result.fu, 25);
  EXPECT_EQ(f.result.fuItems[1], 0x605);
}

struct FuCase {
  const char* name;
  const char* hand;
  const char* melds;
  const char* win;
  bool tsumo;
  int rinshan;
  int fu;
  // The items in the order they are counted, with the base of 20 first; their low bytes add up to
  // the fu before rounding up to ten.
  std::vector<int32_t> items;
};

void PrintTo(const FuCase& c, std::ostream* os) { *os << c.name; }

class FuTable : public testing::TestWithParam<FuCase> {};

TEST_P(FuTable, CountsTheItems) {
  const FuCase& c = GetParam();
  WinFixture f;
  f.info.wallTilesLeft = 0;  // every hand has a yaku: the last tile
  // Set before Evaluate, which leaves it alone; with it a tsumo gets no 2 fu item, as the last row
  // shows.
  f.situation->rinshan = c.rinshan;
  ASSERT_GT(f.Evaluate(c.hand, c.win, c.tsumo, c.melds), 0);
  EXPECT_EQ(f.result.fu, c.fu);
  EXPECT_EQ(std::vector<int32_t>(f.result.fuItems, f.result.fuItems + f.result.fuItemCount), c.items);
}

// Set and pair items carry the tile kind above the fu byte: 0x840 + 22 is an open triplet of 5s,
// 0x900 + 28 the pair of south, the seat's own wind. MeldedKans adds 20 + 16 + 16 = 52, which
// rounds up to 60. SingleWaitOnADragon adds 20 + 10 + 8 + 2 + 2 = 42, which gives 50. An open ron
// with nothing but the base gets the item 0x70a, which lifts it to 30.
INSTANTIATE_TEST_SUITE_P(
    Hands, FuTable,
    testing::Values(
        FuCase{"OpenRunsTwoSided", "456p789s55p23s", "chi 123m", "4s", false, 0, 30, {20, 0x70a}},
        FuCase{"OpenTsumo", "456p789s55p23s", "chi 123m", "4s", true, 0, 30, {20, 0x202}},
        FuCase{"EdgeWait", "456p789s55p12s", "chi 789m", "3s", false, 0, 30, {20, 0x302}},
        FuCase{"EdgeWaitEightNine", "456p123s55p89s", "chi 789m", "7s", false, 0, 30, {20, 0x302}},
        FuCase{"SevenEightIsTwoSided", "456p123s55p78s", "chi 789m", "9s", false, 0, 30, {20, 0x70a}},
        FuCase{"ClosedWaitAndTerminalTriplet", "111m456p789s35s55p", "", "4s", false, 0, 40,
               {20, 0x10a, (0x800 << 8) + 8, 0x402}},
        FuCase{"SingleWaitOnADragon", "123m456p789s111s5z", "", "5z", false, 0, 50,
               {20, 0x10a, ((0x800 + 18) << 8) + 8, 0x502, ((0x900 + 31) << 8) + 2}},
        FuCase{"ShanponRonIsAnOpenTriplet", "123m456p789s55s22z", "", "5s", false, 0, 40,
               {20, 0x10a, ((0x840 + 22) << 8) + 2, ((0x900 + 28) << 8) + 2}},
        FuCase{"ShanponTsumoIsConcealed", "123m456p789s55s22z", "", "5s", true, 0, 30,
               {20, 0x202, ((0x800 + 22) << 8) + 4, ((0x900 + 28) << 8) + 2}},
        FuCase{"MeldedKans", "456p23s55p", "kan 1z; ankan 5m", "4s", false, 0, 60,
               {20, ((0x8c0 + 27) << 8) + 16, ((0x880 + 4) << 8) + 16}},
        FuCase{"ReplacementTileHasNoTsumoFu", "13m456p789s55p", "kan 9p", "2m", true, 1, 40,
               {20, ((0x8c0 + 17) << 8) + 16, 0x402}}),
    [](const testing::TestParamInfo<FuCase>& info) { return info.param.name; });

}  // namespace

namespace {

// One closed-wait hand (13m waits on 2m) scored with riichi and dora only: 40 fu on a discard.
constexpr const char* kPlain = "13m456p789s234s55p";

struct LimitCase {
  std::vector<const char*> dora;  // dora kinds; 5p counts three, 4s and 6p one each
  // Riichi and dora together: one 5p entry and one 6p entry give 1 + 3 + 1 = 5.
  int han;
  int level;
  int payment;
};

class Limits : public testing::TestWithParam<LimitCase> {};

TEST_P(Limits, FollowTheHan) {
  const LimitCase& c = GetParam();
  WinFixture f;
  f.situation->riichi = 1;
  f.info.doraCount = static_cast<int>(c.dora.size());
  // A kind listed twice counts twice, so two entries of 5p give 6 han.
  for (size_t i = 0; i < c.dora.size(); ++i) f.info.doraKinds[i] = Tile(c.dora[i]);
  EXPECT_EQ(f.Evaluate(kPlain, "2m", false), c.payment);
  EXPECT_EQ(f.WinningHan(), c.han);
  EXPECT_EQ(f.result.fu, 40);
  EXPECT_EQ(f.result.limitLevel, c.level);
}

// The rows sit on both sides of each step: 5 and 6, 7 and 8, 10 and 11, 12 and 13 han. Han from
// dora stop at level 5, so 16 han still pay a single yakuman.
INSTANTIATE_TEST_SUITE_P(Hands, Limits,
                         testing::Values(LimitCase{{"4s"}, 2, 0, 2600},  // 40 x 16 x 4 = 2560
                                         LimitCase{{"5p"}, 4, 1, 8000},  // 40 x 64 = 2560: mangan
                                         LimitCase{{"5p", "6p"}, 5, 1, 8000},
                                         LimitCase{{"5p", "4s", "6p"}, 6, 2, 12000},
                                         LimitCase{{"5p", "5p"}, 7, 2, 12000},
                                         LimitCase{{"5p", "5p", "4s"}, 8, 3, 16000},
                                         LimitCase{{"5p", "5p", "5p"}, 10, 3, 16000},
                                         LimitCase{{"5p", "5p", "5p", "4s"}, 11, 4, 24000},
                                         LimitCase{{"5p", "5p", "5p", "4s", "6p"}, 12, 4, 24000},
                                         LimitCase{{"5p", "5p", "5p", "5p"}, 13, 5, 32000},
                                         LimitCase{{"5p", "5p", "5p", "5p", "5p"}, 16, 5, 32000}));

TEST(HandResult, FourHanThirtyFuIs1920AndNotAMangan) {
  for (uint8_t roundUp : {0, 1}) {
    WinFixture f;
    // The basic value is 30 x 64 = 1920, just below the mangan's 2000. Without the rule 7680 is
    // rounded to 7700; with it the hand is lifted to a full mangan and its level changes too.
    f.rules.roundUp1920 = roundUp;
    f.situation->riichi = 1;
    f.info.doraKinds[0] = Tile("6p");
    // riichi, pinfu, all simples and one dora
    const int payment = f.Evaluate("23m456p678s234s55p", "4m", false);
    EXPECT_EQ(f.WinningHan(), 4);
    EXPECT_EQ(f.result.fu, 30);
    EXPECT_EQ(payment, roundUp ? 8000 : 7700);
    EXPECT_EQ(f.result.rawPayment, roundUp ? 8000 : 7680);
    EXPECT_EQ(f.result.limitLevel, roundUp ? 1 : 0);
  }
}

TEST(HandResult, DealerPaysSixTimesTheBasicValue) {
  WinFixture f;
  f.SetSeat(0);
  f.situation->riichi = 1;
  f.info.doraKinds[0] = Tile("5p");
  // Riichi and three dora make 4 han with 40 fu; the basic 2560 is capped at 2000, and 2000 x 6 =
  // 12000.
  EXPECT_EQ(f.Evaluate(kPlain, "2m", false), 12000);
}

TEST(HandResult, TwoYakumanAreADoubleYakumanOnlyWithTheOption) {
  for (int multiple : {1, 0}) {
    WinFixture f;
    // This switch lives in the result and not in the rules, so it has to survive Bind and the
    // scoring.
    f.result.multipleYakuman = multiple;
    // big three dragons and all honours
    const int payment = f.Evaluate("555z666z777z11z22z", "2z", false);
    // The han are 26 with either setting, plus the 2 that a winning result carries; the switch
    // changes only level and payment.
    EXPECT_EQ(f.result.han, 26 + 2);
    EXPECT_EQ(f.result.limitLevel, multiple ? 6 : 5);
    EXPECT_EQ(f.result.rawPayment, (multiple ? 16000 : 8000) * 4);
    EXPECT_EQ(payment, multiple ? 64000 : 32000);
  }
  // The names are Shift_JIS bytes, written as escapes so that the comparison does not depend on
  // the encoding of the source.
  EXPECT_STREQ(LimitName(6), "\x83\x5f\x83\x75\x83\x8b\x96\xf0\x96\x9e");  // ダブル役満
}

TEST(HandResult, ThirteenOrphansScoresAlone) {
  WinFixture f;
  f.situation->riichi = 1;
  f.info.doraKinds[0] = Tile("9m");
  // Loaded once by itself to look at the wait table; Evaluate clears the analyzer and loads the
  // hand again.
  f.Load("19m19p19s1234567z");
  int waits = 0;
  for (const WaitMask& m : f.situation->waitTable) waits += m.Any();
  EXPECT_EQ(waits, 13);
  EXPECT_EQ(f.Evaluate("19m19p19s1234567z", "9m", false), 32000);
  // Riichi and the two nines of characters would add han, but next to a yakuman they are dropped.
  EXPECT_EQ((f.Yaku()), (std::map<int, int>{{kKokushi, 13}}));
  EXPECT_STREQ(YakuName(kKokushi), "\x8d\x91\x8e\x6d\x96\xb3\x91\x6f");  // 国士無双
  // The shape has no decomposition into sets, so -1 must not be used as an index into the
  // patterns.
  EXPECT_EQ(f.result.chosenPattern, -1);
  EXPECT_EQ(f.result.fu, 20);
}

TEST(HandResult, DoraAloneDoesNotWin) {
  WinFixture f;
  f.info.doraKinds[0] = Tile("5p");
  EXPECT_EQ(f.Evaluate("13m456p789s55p", "2m", false, "pon 9p"), -1);
  EXPECT_EQ(f.result.han, 0);
  // The dora entry stays filled although the hand does not win, so a reader has to check the
  // payment before trusting the list.
  EXPECT_EQ(f.result.yakuHan[kDora], 3);
}

TEST(HandResult, MinimumOfTwoHanLeavesDoraOut) {
  struct Case {
    bool riichi, pinfu;
    bool wins;
  } cases[] = {{true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    WinFixture f;
    // Riichi and one dora make 2 han, but only riichi counts toward the minimum, so the plain hand
    // fails. Pinfu brings the second han that counts, and the dora then adds a third.
    f.info.minimumHan = 2;
    f.situation->riichi = c.riichi;
    f.info.doraKinds[0] = Tile("4s");
    const int payment = c.pinfu ? f.Evaluate("23m456p789s234s55p", "1m", false) : f.Evaluate(kPlain, "2m", false);
    EXPECT_EQ(payment > 0, c.wins);
    // The hand that fails the minimum still reports its 2 han.
    EXPECT_EQ(f.WinningHan(), c.pinfu ? 3 : 2);
  }
}

TEST(HandResult, WinningTileThatCompletesNothingScoresNothing) {
  WinFixture f;
  // With riichi set a yaku would be there, so the failure comes from the tile alone.
  f.situation->riichi = 1;
  EXPECT_EQ(f.Evaluate(kPlain, "5m", false), -1);
  EXPECT_EQ(f.result.han, 0);
  EXPECT_TRUE(f.Yaku().empty());
}

// 11123m reads as a triplet of ones with 23m waiting, or a pair of ones with a run and a
// second pair; both give riichi alone, and the triplet reading has more fu.
TEST(HandResult, EqualHanTakesTheDecompositionWithMoreFu) {
  WinFixture f;
  f.situation->riichi = 1;
  ASSERT_GT(f.Evaluate("11123m456p789s99s", "1m", false), 0);
  EXPECT_EQ(f.WinningHan(), 1);
  // Valid as an index because this win comes from a stored pattern; the pattern describes the hand
  // before the winning tile.
  const HandPattern& chosen = f.situation->analyzer.patterns[f.result.chosenPattern];
  EXPECT_EQ(chosen.tripletCount, 1);
  EXPECT_EQ(chosen.sideCount, 1);
  EXPECT_EQ(std::vector<int32_t>(f.result.fuItems, f.result.fuItems + f.result.fuItemCount),
            (std::vector<int32_t>{20, 0x10a, (0x800 << 8) + 8}));
  // The items add up to 20 + 10 + 8 = 38, rounded up to 40.
  EXPECT_EQ(f.result.fu, 40);
}

TEST(HandResult, NagashiManganIsAManganWithoutAHand) {
  for (int seat : {1, 0}) {
    WinFixture f;
    f.SetSeat(seat);
    // Mode 2 pays without regard to the hand: this one has no yaku on a discard, yet it gets a
    // mangan.
    f.situation->mode = 2;
    EXPECT_EQ(f.Evaluate(kPlain, "2m", false), seat == 0 ? 12000 : 8000);
    EXPECT_EQ(f.result.limitLevel, 1);
    EXPECT_EQ(f.result.fu, 20);
  }
}

TEST(HandResult, DiscardTestUsesTheGivenAnalyzerAsARon) {
  WinFixture f;
  f.Load(kPinfuHand);
  f.situation->tsumoMarker = 0;  // ignored: a test on a discard is a ron
  // A copy is passed in, so the scoring reads this analyzer and not the one in the situation.
  auto hand = std::make_unique<HandAnalyzer>(f.situation->analyzer);
  f.result.Bind(&f.info, f.situation.get(), Tile("4m"));
  // This test goes past Evaluate, so the rule han must be filled here before EvaluateWin reads
  // them.
  f.ApplyOptions();
  EXPECT_EQ(f.result.EvaluateWin(hand.get()), 1);
  EXPECT_EQ(f.result.tsumo, 0);
  EXPECT_EQ(f.result.fu, 30);
  EXPECT_EQ(f.result.payment, 1000);
}

TEST(HandResult, LimitNames) {
  EXPECT_STREQ(LimitName(1), "\x96\x9e\x8a\xd1");                  // 満貫
  EXPECT_STREQ(LimitName(10), "\x82\x55\x94\x7b\x96\xf0\x96\x9e");  // ６倍役満
  // Names exist for levels 1 to 10; both neighbours give null, so a hand below mangan has no name
  // to print.
  EXPECT_EQ(LimitName(0), nullptr);
  EXPECT_EQ(LimitName(11), nullptr);
}

TEST(HandResult, MinimumHanOption) {
  struct Case {
    int option;
    bool lastHand;
    int roundIndex, honba;
    // Option 2 asks for two han in the last hand, option 3 from round index 5 and option 4 from 5
    // honba; the rows test each side of the step. Options 0, 5 and 7 stay at 1 even with the other
    // values high.
    int minimum;
  } cases[] = {
      {0, true, 7, 9, 1},  {1, false, 0, 0, 2}, {2, true, 0, 0, 2},  {2, false, 7, 0, 1},
      {3, false, 4, 0, 1}, {3, false, 5, 0, 2}, {4, false, 0, 4, 1}, {4, false, 0, 5, 2},
      {5, true, 7, 9, 1},  {7, true, 7, 9, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MinimumHanFor(c.option, c.lastHand, c.roundIndex, c.honba), c.minimum) << c.option;
  }
}

}  // namespace

namespace {

// 2223456677788m won on 6m by tsumo reads as runs with pinfu and one pair of identical runs,
// or with the triplets 222m and 777m, three concealed triplets with the shanpon tsumo; both
// make 11 han and the triplets have more fu. The yaku listed are those of the reading scored.
TEST(HandResult, YakuListFollowsTheDecompositionScored) {
  WinFixture f;
  f.situation->riichi = 1;
  ASSERT_GT(f.Evaluate("2223456677788m", "6m", true), 0);
  EXPECT_EQ(f.WinningHan(), 11);
  // The fu are 20, 2 for the tsumo and 4 for each of the three concealed triplets: 34, rounded up
  // to 40.
  EXPECT_EQ(f.result.fu, 40);
  const std::map<int, int> expected{{kRiichi, 1}, {kTanyao, 1}, {kMenzenTsumo, 1}, {kSanankou, 2},
                                    {kChinitsu, 6}};
  EXPECT_EQ(f.Yaku(), expected);
  const HandPattern& chosen = f.situation->analyzer.patterns[f.result.chosenPattern];
  // The pattern holds 222m and 777m plus two pairs; the winning 6m turns one pair into the third
  // triplet.
  EXPECT_EQ(chosen.tripletCount, 2);
  EXPECT_EQ(chosen.pairCount, 2);
  int listed = 0;
  for (int16_t h : f.result.yakuHan) listed += h;
  // Entries left over from the other reading, such as pinfu, would make this sum too high.
  EXPECT_EQ(listed, f.WinningHan());
}

}  // namespace
