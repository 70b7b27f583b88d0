/*
 * Checks which yaku a win is credited with and how many han each one brings. Two tables drive most
 * of it: one of hands with their expected yaku, and one of hands scored with a local-rule option
 * on and off. Each row gets a fresh WinFixture, changes it, calls Evaluate and compares the whole
 * yaku map, so an extra yaku fails as much as a missing one. Changes must come before Evaluate,
 * which copies the options into the rule han and then loads and scores the hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "table/mahjong/tests/win_fixture.h"

namespace {

using Yakus = std::map<int, int>;
using Setup = std::function<void(WinFixture&)>;

struct YakuCase {
  const char* name;
  const char* hand;
  const char* melds;
  const char* win;
  bool tsumo;
  // Runs before Evaluate and may be empty. Tiles loaded here, the tsumo marker and the rule han
  // would be lost, because Evaluate sets them anew; tsumo has its own field for that reason.
  Setup setup;
  std::map<int, int> yaku;  // yaku number -> han
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the bytes of the
// struct.
void PrintTo(const YakuCase& c, std::ostream* os) { *os << c.name; }

// The value 1 is plain riichi; the DoubleRiichi row sets 2 itself.
void Riichi(WinFixture& f) { f.situation->riichi = 1; }

// One closed-wait hand without any yaku of its own: 13m waits on 2m.
constexpr const char* kPlain = "13m456p789s234s55p";
// Ten tiles, one set short: a row using it must add one meld, which also opens the hand unless it
// is a concealed kan.
constexpr const char* kPlainOpen = "13m456p789s55p";

// Hand and melds make thirteen tiles without the winning one, with a kan counted as three:
// Suukantsu holds a single 7p beside four kans. The fixture's seat is south in the east round, so
// a row that needs the dealer or another seat sets it. Where a shape brings a second yaku with it,
// the row lists both, as with toitoi beside honroutou.
const YakuCase kCases[] = {
    {"Riichi", kPlain, "", "2m", false, Riichi, {{kRiichi, 1}}},
    {"Ippatsu", kPlain, "", "2m", false, [](WinFixture& f) { Riichi(f); f.situation->ippatsu = 1; },
     {{kRiichi, 1}, {kIppatsu, 1}}},
    {"Pinfu", "23m456p789s234s55p", "", "1m", false, nullptr, {{kPinfu, 1}}},
    {"Iipeikou", "112233m456p79s99p", "", "8s", false, nullptr, {{kIipeikou, 1}}},
    {"Tanyao", "234m456p678s22p35s", "", "4s", false, nullptr, {{kTanyao, 1}}},
    {"TanyaoOpen", "456p678s22p35s", "chi 234m", "4s", false, nullptr, {{kTanyao, 1}}},
    {"YakuhaiDragon", "234m456p78s99p", "pon 5z", "6s", false, nullptr, {{kYakuhai, 1}}},
    {"YakuhaiDoubleEast", "234m456p78s99p", "pon 1z", "6s", false, [](WinFixture& f) { f.SetSeat(0); },
     {{kYakuhai, 2}}},
    {"YakuhaiConcealedTriplet", "234m456p78s555z99p", "", "6s", false, nullptr, {{kYakuhai, 1}}},
    {"MenzenTsumo", kPlain, "", "2m", true, nullptr, {{kMenzenTsumo, 1}}},
    {"Haitei", kPlainOpen, "pon 9p", "2m", true, [](WinFixture& f) { f.info.wallTilesLeft = 0; },
     {{kHaitei, 1}}},
    {"Houtei", kPlainOpen, "pon 9p", "2m", false, [](WinFixture& f) { f.info.wallTilesLeft = 0; },
     {{kHoutei, 1}}},
    {"Rinshan", kPlainOpen, "kan 9p", "2m", true,
     [](WinFixture& f) { f.situation->rinshan = 0x101; f.info.wallTilesLeft = 0; }, {{kRinshan, 1}}},
    {"Chankan", kPlainOpen, "pon 9p", "2m", false, [](WinFixture& f) { f.result.chankan = 1; },
     {{kChankan, 1}}},
    {"DoubleRiichi", kPlain, "", "2m", false, [](WinFixture& f) { f.situation->riichi = 2; },
     {{kDoubleRiichi, 2}}},
    {"Chiitoitsu", "1133m5577p99s112z", "", "2z", false, nullptr, {{kChiitoitsu, 2}}},
    {"Chanta", "123m789p789s11z12s", "", "3s", false, nullptr, {{kChanta, 2}}},
    {"Ittsu", "123456789m22p46s", "", "5s", false, nullptr, {{kIttsu, 2}}},
    {"IttsuOpen", "456789m22p46s", "chi 123m", "5s", false, nullptr, {{kIttsu, 1}}},
    {"SanshokuDoujun", "123m123p123s55p79s", "", "8s", false, nullptr, {{kSanshokuDoujun, 2}}},
    {"SanshokuDoukou", "222m222p22s55z456m", "", "2s", false, nullptr, {{kSanshokuDoukou, 2}}},
    {"SanshokuDoukouNeedsAllThreeSuits", "222m222s555z99m78p", "", "9p", false, nullptr,
     {{kYakuhai, 1}, {kSanankou, 2}}},
    // The run of triplets is found after a triplet that starts none.
    {"SanrenkouAfterAnotherTriplet", "111m222p333p5z", "pon 4p", "5z", false, nullptr,
     {{kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}}},
    {"Toitoi", "111m444s33p66s", "pon 9p", "3p", false, nullptr, {{kToitoi, 2}}},
    {"Sanankou", "111m444s777p23m55s", "", "4m", false, nullptr, {{kSanankou, 2}}},
    {"SanankouShanponTsumo", "111m444s234m55s77p", "", "7p", true, nullptr,
     {{kSanankou, 2}, {kMenzenTsumo, 1}}},
    {"Sankantsu", "23m55s", "kan 9p; kan 1s; ankan 5m", "4m", false, nullptr, {{kSankantsu, 2}}},
    {"Shousangen", "555z666z77z123m45p", "", "3p", false, nullptr, {{kShousangen, 2}, {kYakuhai, 2}}},
    {"Honroutou", "999p333z99s44z", "pon 1m", "9s", false, nullptr, {{kHonroutou, 2}, {kToitoi, 2}}},
    {"Sanrenkou", "333m444m55z79p", "pon 2m", "8p", false, nullptr, {{kSanrenkou, 2}}},
    {"Ryanpeikou", "223344m556677p9s", "", "9s", false, nullptr, {{kRyanpeikou, 3}}},
    {"Honitsu", "123m456m99m333z78m", "", "6m", false, nullptr, {{kHonitsu, 3}}},
    {"Junchan", "123m789m789p99s12s", "", "3s", false, nullptr, {{kJunchan, 3}}},
    // The seven-pairs reading (single 7p, a simple) is judged before the runs reading; it must
    // not spoil the outside hand of the runs.
    {"JunchanAfterASevenPairsReading", "112233m1178899p", "", "7p", false, nullptr,
     {{kRyanpeikou, 3}, {kJunchan, 3}}},
    {"Chinitsu", "111m234m678m99m45m", "", "3m", false, nullptr, {{kChinitsu, 6}}},
    {"Renhou", kPlain, "", "2m", false,
     [](WinFixture& f) {
       // Seat 2 has not discarded yet while seats 0 and 1 have once each, so the ron comes in the
       // first go-around before its own first turn.
       f.SetSeat(2);
       f.info.firstGoAround = 1;
       f.info.discardCounts[0] = f.info.discardCounts[1] = 1;
       f.info.discardCounts[2] = f.info.discardCounts[3] = 0;
     },
     {{kRenhou, 13}}},
    {"RenhouOverOrdinaryYakuStandsAlone", kPlain, "", "2m", false,
     [](WinFixture& f) {
       // Riichi would add a han, but a yakuman pushes the ordinary yaku out: the total is 13 and
       // not 14.
       Riichi(f);
       f.SetSeat(2);
       f.info.firstGoAround = 1;
       f.info.discardCounts[0] = f.info.discardCounts[1] = 1;
       f.info.discardCounts[2] = f.info.discardCounts[3] = 0;
     },
     {{kRenhou, 13}}},
    {"RenhouBesideAYakumanIsDropped", "555z666z777z123m4p", "", "4p", false,
     [](WinFixture& f) {
       // Same early ron as above, now with three dragon triplets. The hand's own yakuman stays and
       // renhou goes, so the total is 13 and not 26.
       f.SetSeat(2);
       f.info.firstGoAround = 1;
       f.info.discardCounts[0] = f.info.discardCounts[1] = 1;
       f.info.discardCounts[2] = f.info.discardCounts[3] = 0;
     },
     {{kDaisangen, 13}}},
    // 26 or more han of ordinary yaku outweigh a yakuman; dora alone never do.
    {"OrdinaryYakuOutweighAYakuman", kPlain, "", "2m", false,
     [](WinFixture& f) {
       Riichi(f);
       f.SetSeat(0);
       f.situation->eightInARow = 1;
       // Lets the ura dora after the first count as well; without it there would be one instead of
       // five.
       f.rules.kanUraDora = 1;
       f.info.doraCount = 5;
       // The hand has three 5p with its pair and run, and ten entries name that kind: 3 x 10 = 30
       // han. With riichi that makes 31, so the yakuman from eightInARow gives way.
       for (int j = 0; j < 5; ++j) f.info.doraKinds[j] = f.info.uraDoraKinds[j] = Tile("5p");
     },
     {{kRiichi, 1}, {kDora, 30}}},
    {"DoraAloneDoNotOutweighAYakuman", kPlain, "", "2m", false,
     [](WinFixture& f) {
       f.SetSeat(0);
       f.situation->eightInARow = 1;
       f.info.doraCount = 5;
       // Five entries on three tiles give 15 han. There is no riichi and no other ordinary yaku
       // here, so the yakuman stands and the dora are left out of the list.
       for (int j = 0; j < 5; ++j) f.info.doraKinds[j] = Tile("5p");
     },
     {{kParenchan, 13}}},
    {"Tenhou", kPlain, "", "2m", true,
     [](WinFixture& f) {
       f.SetSeat(0);
       f.info.firstGoAround = 1;
       // Nobody has discarded, so the dealer wins with the first tiles. The concealed tsumo,
       // otherwise worth a han, is dropped beside the yakuman.
       for (int& n : f.info.discardCounts) n = 0;
     },
     {{kTenhou, 13}}},
    {"ChiihouTsumo", kPlain, "", "2m", true,
     [](WinFixture& f) {
       f.info.firstGoAround = 1;
       // The same empty table as for tenhou; only the seat, 1 from the fixture, makes it chiihou.
       for (int& n : f.info.discardCounts) n = 0;
     },
     {{kChiihou, 13}}},
    {"ChiihouOnTheFirstDiscard", kPlain, "", "2m", false,
     [](WinFixture& f) {
       f.info.firstGoAround = 1;
       for (int& n : f.info.discardCounts) n = 0;
       // The dealer's first discard is the one on the table, and seat 1 takes it. That gives
       // chiihou, while seat 2 with two discards lying out gets renhou.
       f.info.discardCounts[0] = 1;
     },
     {{kChiihou, 13}}},
    {"Daisangen", "555z666z777z123m4p", "", "4p", false, nullptr, {{kDaisangen, 13}}},
    {"Tsuuiisou", "111z555z666z33z44z", "", "4z", false, nullptr, {{kTsuuiisou, 13}}},
    {"Suushiihou", "111z222z333z44z55m", "", "4z", false, nullptr, {{kSuushiihou, 13}}},
    {"ShousuushiiIsAlsoSuushiihou", "111z222z33z44z567m", "", "3z", false, nullptr, {{kSuushiihou, 13}}},
    {"Chinroutou", "111m999m111p99p11s", "", "1s", false, nullptr, {{kChinroutou, 13}}},
    {"Suukantsu", "7p", "kan 1m; kan 9p; ankan 5s; kan 3z", "7p", false, nullptr, {{kSuukantsu, 13}}},
    {"Ryuuiisou", "234s666s888s22s66z", "", "6z", false, nullptr, {{kRyuuiisou, 13}}},
    {"Suuankou", "111m333p555s777s9p", "", "9p", false, nullptr, {{kSuuankou, 13}}},
    {"Kokushi", "19m19p19s1234567z", "", "1m", false,
     [](WinFixture& f) {
       Riichi(f);
       // Riichi and a dora that the hand holds are set to show that neither is listed beside the
       // yakuman.
       f.info.doraKinds[0] = Tile("1m");
     },
     {{kKokushi, 13}}},
    {"Chuuren", "1112345678999m", "", "5m", false, nullptr, {{kChuuren, 13}}},
    {"ShiisanBudou", "147m258p369s1234z", "", "1z", true,
     [](WinFixture& f) { f.situation->thirteenUnconnected = 1; }, {{kShiisanBudou, 13}}},
    {"Daisharin", "2233445566778p", "", "8p", false, nullptr, {{kDaisharin, 13}}},
    {"Nagashi", kPlain, "", "2m", true, [](WinFixture& f) { f.situation->mode = 2; }, {{kNagashi, 5}}},
    {"Dora", kPlain, "", "2m", false,
     [](WinFixture& f) {
       Riichi(f);
       // The entry names the dora tile itself, not the one before it, so the three 5p of the hand
       // count. Riichi supplies the yaku without which dora do not win.
       f.info.doraKinds[0] = Tile("5p");
     },
     {{kRiichi, 1}, {kDora, 3}}},
    {"Suurenkou", "222m333m444m9p", "pon 1m", "9p", false, nullptr, {{kSuurenkou, 13}}},
    {"IsshokuSanjun", "123m55p78s", "chi 123m; chi 123m", "6s", false, nullptr, {{kIsshokuSanjun, 1}}},
    {"IsshokuYonjun", "111122223333m5p", "", "5p", false, nullptr,
     {{kIsshokuYonjun, 13}}},
    {"Hyakumangoku", "999m888m789m77m66m", "", "6m", false, nullptr, {{kHyakumangoku, 13}}},
    // Every tile of a meld counts toward the sum: 27 for the pon of nines here, 107 in all.
    {"HyakumangokuWithAPon", "888m789m77m66m", "pon 9m", "6m", false, nullptr, {{kHyakumangoku, 13}}},
    {"Parenchan", kPlain, "", "2m", false,
     [](WinFixture& f) {
       f.SetSeat(0);
       f.situation->eightInARow = 1;
       // Set to show that riichi is dropped beside the yakuman.
       Riichi(f);
     },
     {{kParenchan, 13}}},
    {"ParenchanOnNagashi", kPlain, "", "2m", true,
     [](WinFixture& f) {
       f.situation->mode = 2;
       // The seat stays at 1, so in this mode the yakuman also goes to a seat that is not the
       // dealer. The 5 han of nagashi are dropped.
       f.situation->eightInARow = 1;
     },
     {{kParenchan, 13}}},
};

class YakuTable : public testing::TestWithParam<YakuCase> {};

TEST_P(YakuTable, FindsExactlyTheseYaku) {
  const YakuCase& c = GetParam();
  WinFixture f;
  // Rows with nullptr have an empty function, and calling that would throw.
  if (c.setup) c.setup(f);
  const int payment = f.Evaluate(c.hand, c.win, c.tsumo, c.melds);
  EXPECT_GT(payment, 0);
  EXPECT_EQ(f.Yaku(), c.yaku);
  int total = 0;
  for (auto [yaku, han] : c.yaku) total += han;
  // Compares the total with the list, so han that are counted without being listed are noticed.
  EXPECT_EQ(f.WinningHan(), total);
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Hands, YakuTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<YakuCase>& info) { return info.param.name; });

}  // namespace

namespace {

// One local-rule option: the hand scored with the option on and with it off.
struct OptionCase {
  const char* name;
  // A pointer to the member lets one test body switch any of the options; the others stay on as
  // the fixture sets them.
  bool YakuRuleOptions::*option;
  const char* hand;
  const char* melds;
  const char* win;
  std::map<int, int> on;
  std::map<int, int> off;  // empty: the hand does not win
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// The off column shows what the same tiles fall back to: Daisharin becomes 6 + 3 + 1 + 1 = 11
// ordinary han. The sanrenko option also governs three identical runs, and surenko four. Rows with
// equal columns show that the option does not stretch the yaku past its suit or into the winds.
const OptionCase kOptionCases[] = {
    {"Kuitan", &YakuRuleOptions::kuitan, "456p678s22p35s", "chi 234m", "4s", {{kTanyao, 1}}, {}},
    {"KuitanConcealed", &YakuRuleOptions::kuitan, "234m456p678s22p35s", "", "4s", {{kTanyao, 1}},
     {{kTanyao, 1}}},
    {"Hyakumangoku", &YakuRuleOptions::hyakumangoku, "999m888m789m77m66m", "", "6m", {{kHyakumangoku, 13}},
     {{kChinitsu, 6}}},
    {"Daisharin", &YakuRuleOptions::daisharin, "2233445566778p", "", "8p", {{kDaisharin, 13}},
     {{kChinitsu, 6}, {kRyanpeikou, 3}, {kTanyao, 1}, {kPinfu, 1}}},
    {"Sanrenkou", &YakuRuleOptions::sanrenko, "333m444m55z79p", "pon 2m", "8p", {{kSanrenkou, 2}}, {}},
    {"SanrenkouNotInTheWinds", &YakuRuleOptions::sanrenko, "111222333z5z", "pon 9m", "5z",
     {{kYakuhai, 2}, {kToitoi, 2}, {kSanankou, 2}, {kHonroutou, 2}, {kHonitsu, 2}},
     {{kYakuhai, 2}, {kToitoi, 2}, {kSanankou, 2}, {kHonroutou, 2}, {kHonitsu, 2}}},
    {"IsshokuSanjun", &YakuRuleOptions::sanrenko, "123m55p78s", "chi 123m; chi 123m", "6s",
     {{kIsshokuSanjun, 1}}, {}},
    {"Suurenkou", &YakuRuleOptions::surenko, "222m333m444m9p", "pon 1m", "9p", {{kSuurenkou, 13}},
     {{kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}}},
    // Four triplets in a row run up to the nines, and never on past them into another suit or the winds.
    {"SuurenkouUpToTheNines", &YakuRuleOptions::surenko, "666777888m5z", "pon 9m", "5z", {{kSuurenkou, 13}},
     {{kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}, {kHonitsu, 2}}},
    {"SuurenkouStaysInOneSuit", &YakuRuleOptions::surenko, "777888999m5z", "pon 1p", "5z",
     {{kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}}, {{kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}}},
    {"SuurenkouNotIntoTheWinds", &YakuRuleOptions::surenko, "777888999s5z", "pon 1z", "5z",
     {{kYakuhai, 1}, {kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}, {kHonitsu, 2}},
     {{kYakuhai, 1}, {kSanrenkou, 2}, {kToitoi, 2}, {kSanankou, 2}, {kHonitsu, 2}}},
    {"IsshokuYonjun", &YakuRuleOptions::surenko, "111122223333m5p", "", "5p", {{kIsshokuYonjun, 13}},
     {{kSanankou, 2}, {kSanrenkou, 2}}},
};

class YakuOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(YakuOptions, SwitchTheirYakuOnAndOff) {
  const OptionCase& c = GetParam();
  for (bool on : {true, false}) {
    WinFixture f;
    // Must precede Evaluate, which builds the rule han from the options; a change afterwards would
    // have no effect on this win.
    f.options.*c.option = on;
    const int payment = f.Evaluate(c.hand, c.win, false, c.melds);
    const std::map<int, int>& expected = on ? c.on : c.off;
    EXPECT_EQ(payment > 0, !expected.empty()) << (on ? "on" : "off");
    // The list is compared for a win only, since a hand that does not win can leave entries in it.
    if (payment > 0) {
      EXPECT_EQ(f.Yaku(), expected) << (on ? "on" : "off");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, YakuOptions, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

TEST(YakuOptions, EightInARowCountsOnlyWithItsOption) {
  for (bool on : {true, false}) {
    WinFixture f;
    f.options.parenchan = on;
    f.SetSeat(0);
    f.situation->eightInARow = 1;
    // Gives the hand a yaku of its own, so with the option off it still wins, and with it on
    // riichi has to disappear.
    f.situation->riichi = 1;
    f.Evaluate(kPlain, "2m", false);
    const Yakus expected = on ? Yakus{{kParenchan, 13}} : Yakus{{kRiichi, 1}};
    EXPECT_EQ(f.Yaku(), expected);
  }
}

TEST(YakuOptions, PinfuOnTsumoFollowsTheRule) {
  for (uint8_t on : {1, 0}) {
    WinFixture f;
    // This rule is set directly and survives Evaluate, which rewrites the rule han and no other
    // rule.
    f.rules.pinfuOnTsumo = on;
    f.Evaluate("23m456p789s234s55p", "1m", true);
    const Yakus expected = on ? Yakus{{kPinfu, 1}, {kMenzenTsumo, 1}} : Yakus{{kMenzenTsumo, 1}};
    EXPECT_EQ(f.Yaku(), expected);
    // With pinfu the tsumo adds no fu and 20 stay; without it 20 + 2 = 22 is rounded up to 30.
    EXPECT_EQ(f.result.fu, on ? 20 : 30);
  }
}

// Dora rules: the ura indicator needs riichi and the rule, a second ura indicator also the
// kan-ura rule, and red fives count only with their rule.
TEST(YakuOptions, DoraRules) {
  struct Case {
    uint8_t ura, kanUra, red;
    int riichi;
    int dora;
  } cases[] = {
      {1, 0, 0, 1, 2},  // the dora and the first ura indicator
      {0, 0, 0, 1, 1},
      {1, 0, 0, 0, 1},  // no riichi: no ura
      {1, 1, 0, 1, 4},  // second ura indicator (2m) counted too
      {1, 1, 1, 1, 5},  // plus the red five
      {0, 0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    WinFixture f;
    f.rules.uraDora = c.ura;
    f.rules.kanUraDora = c.kanUra;
    f.rules.redDora = c.red;
    f.situation->riichi = c.riichi;
    // One count serves both lists, so two ura entries stand beside the two dora entries.
    f.info.doraCount = 2;
    f.info.doraKinds[0] = Tile("9s");     // one tile
    f.info.doraKinds[1] = Tile("1z");     // none
    f.info.uraDoraKinds[0] = Tile("4m");  // one tile
    f.info.uraDoraKinds[1] = Tile("1p");  // the pair: two
    // The 0 is a red 5p, which adds one where its rule is on. The fifth row counts 1 for 9s, 1 for
    // 4m, 2 for the pair of 1p and 1 for the red five. The hand is also pinfu, so the rows without
    // riichi have a yaku too.
    f.Evaluate("234m067p789s11p23s", "4s", false);
    // The switches of the row are printed in a line, so a failure shows which combination went
    // wrong.
    EXPECT_EQ(f.result.yakuHan[kDora], c.dora) << int(c.ura) << int(c.kanUra) << int(c.red) << c.riichi;
  }
}

}  // namespace
