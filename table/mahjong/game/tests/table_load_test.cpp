// What a table is built from: the rule bytes and the seating of single and ad-hoc play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/kernel/kernel.h"
#include "table/engine/io/package.h"
#include "table/engine/tests/display_list.h"
#include "table/engine/text/text_sprite.h"
#include "table/mahjong/game/seats.h"
#include "table/mahjong/game/table.h"
#include "table/mahjong/game/table_setup.h"
#include "table/mahjong/game/tests/loaded_table.h"

namespace {

// Each case pairs four rule bytes with what they decode to. The red five counts fit two-bit
// options at bits 1, 3 and 5 of the first byte. For 0x12 | 0x60 = 0x72, a shift right by one gives
// 0x39, whose pairs from the low end are 1, 2 and 3; option 3 counts as none, hence {1, 2, 0}.
TEST(TableLoad, RuleBytes) {
  struct Case {
    const char* name;
    uint8_t rules[4];
    int redFives[3], wallRedByte, uma, yakitori;
  };
  const Case cases[] = {
      {"none", {0, 0, 0, 0}, {0, 0, 0}, 0x40, 0, 0},
      {"one per suit", {0x2a, 0, 0, 0}, {1, 1, 1}, 0x55, 0, 0},
      {"two circles, option 3 counts none", {0x12 | 0x60, 0, 0, 0}, {1, 2, 0}, 0x49, 0, 0},
      {"uma 2, yakitori 30,000", {0, 0x08, 0x18, 0}, {0, 0, 0}, 0x40, 2, -30000},
      {"yakitori 10,000", {0, 0, 0x08, 0}, {0, 0, 0}, 0x40, 0, -10000},
  };
  for (const Case& c : cases) {
    const TableRules r = ReadTableRules(c.rules);
    for (int suit = 0; suit < 3; ++suit) EXPECT_EQ(r.redFives[suit], c.redFives[suit]) << c.name << suit;
    // The wall's byte packs the decoded counts, not the raw options: two bits a suit from the low
    // end, over a constant 0x40. {1, 2, 0} gives 1 + 2 * 4 + 0x40 = 0x49, and no red fives leaves
    // 0x40.
    EXPECT_EQ(r.wallRedByte, c.wallRedByte) << c.name;
    EXPECT_EQ(r.uma, c.uma) << c.name;
    EXPECT_EQ(r.yakitoriPenalty, c.yakitori) << c.name;
  }
}

// Builds the han table from two opposite settings and compares them. A yaku that is switched off
// stays in the table with the value 0, so the indices of the others do not move.
TEST(TableLoad, LocalYakuOptionsSwitchTheirYakuOff) {
  const uint8_t allOff[4] = {0, 0, 0, 0};
  const uint8_t allOn[4] = {0x80, 0x80, 0x27, 0};
  int32_t off[kYakuCount], on[kYakuCount];
  BuildHanTable(ReadTableRules(allOff).yaku, off);
  BuildHanTable(ReadTableRules(allOn).yaku, on);
  for (int yaku : {22, 40, 43, 44, 45, 46, 47}) {
    EXPECT_EQ(off[yaku], 0) << yaku;
    EXPECT_NE(on[yaku], 0) << yaku;
  }
  const int kTanyao = 4;
  // The low byte holds two values: the low nibble for a closed hand, the high nibble for an open
  // one. 0x01 is one han closed and nothing open, 0x11 one han either way, so this option changes
  // the open value and never removes the yaku.
  EXPECT_EQ(off[kTanyao] & 0xff, 0x01) << "all simples closed only";
  EXPECT_EQ(on[kTanyao] & 0xff, 0x11);
}

TEST(TableLoad, SinglePlaySeatsComputersByCharacter) {
  // Characters run from 0 to 7: the 7 here is accepted, while 8 and -1 below are refused. Seat 0
  // is the local human whatever its character.
  const int32_t characters[4] = {2, 0, 5, 7};
  SeatPlan plan[4];
  ASSERT_TRUE(PlanSinglePlay(characters, plan));
  EXPECT_EQ(plan[0].kind, kSeatHuman);
  // Worked for seats 1 to 3: character 0 gives 1, 5 gives 5 mod 4 + 1 = 2, and 7 gives 3 + 1 = 4.
  // The 0 for seat 0 is a filler, since the loop starts at 1.
  const int kinds[4] = {0, 1, 2, 4};  // (c mod 4) + 1
  for (int seat = 1; seat < 4; ++seat) {
    EXPECT_EQ(plan[seat].kind, kSeatComputer) << seat;
    EXPECT_EQ(plan[seat].character, characters[seat]) << seat;
    EXPECT_EQ(plan[seat].pluginKind, kinds[seat]) << seat;
  }
  for (int bad : {8, -1}) {
    const int32_t wrong[4] = {0, 1, bad, 3};
    EXPECT_FALSE(PlanSinglePlay(wrong, plan)) << bad;
  }
}

// Plans the same four members once from each human's console. Only the kind may depend on the own
// seat; a character or member that differed would have the consoles playing different tables.
TEST(TableLoad, AdhocSeatsAreTheSameOnEveryConsole) {
  // Two humans (members 0 and 2) and two computers, seated out of member order.
  const uint8_t members[4] = {Member(2, true, 1), Member(0, false, 6), Member(3, true, 4), Member(1, false, 3)};
  const int humanSeats[2] = {2, 3};
  SeatPlan first[4];
  ASSERT_TRUE(PlanAdhoc(members, 2, first));
  // Seats 2 and 3 take turns as the own seat. With own = 2, seat 2 is the human and seat 3 the
  // ad-hoc human; with own = 3 they swap, and seats 0 and 1 remain ad-hoc computers in both plans.
  for (int own : humanSeats) {
    SeatPlan plan[4];
    ASSERT_TRUE(PlanAdhoc(members, own, plan));
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(plan[seat].character, first[seat].character) << own << seat;
      EXPECT_EQ(plan[seat].member, first[seat].member) << own << seat;
      const bool human = seat == 2 || seat == 3;
      const SeatKind expected = seat == own ? kSeatHuman : human ? kSeatAdhocHuman : kSeatAdhocComputer;
      EXPECT_EQ(plan[seat].kind, expected) << own << seat;
    }
  }
  EXPECT_EQ(first[0].pluginKind, 3) << "character 6 plays kind 6 mod 4 + 1";
  EXPECT_EQ(first[1].pluginKind, 4);
}

// A repeated seat necessarily leaves another one empty, as there are four members for four seats.
// The character range is checked for humans and computers alike.
TEST(TableLoad, AdhocSeatingWithAnEmptySeatIsRefused) {
  struct Case { const char* name; uint8_t members[4]; };
  const Case cases[] = {
      {"seat 1 twice, seat 3 empty", {Member(0, true, 0), Member(1, false, 1), Member(2, false, 2), Member(1, false, 3)}},
      {"human of character 9", {Member(0, true, 0), Member(1, true, 9), Member(2, false, 2), Member(3, false, 3)}},
      {"computer of character -1", {Member(0, true, 0), Member(1, false, 1), Member(2, false, -1), Member(3, false, 3)}},
  };
  for (const Case& c : cases) {
    SeatPlan plan[4] = {};
    // 42 is no valid character, so it survives only if nothing was written. In the last two cases
    // seat 3 has a valid member of character 3, which would replace the 42 if seats were filled
    // before the whole plan had been checked.
    plan[3].character = 42;
    EXPECT_FALSE(PlanAdhoc(c.members, 0, plan)) << c.name;
    EXPECT_EQ(plan[3].character, 42) << c.name << ": a refused seating leaves the plan alone";
  }
}

// The listing order is not the numeric one: 11 precedes 1, 44 precedes 16, and 41 falls between 43
// and 46. YakuBefore is handed to std::sort, so it must stay a strict weak ordering.
TEST(TableLoad, YakuListOrder) {
  struct Case { std::vector<int> yaku, listed; };
  const Case cases[] = {
      {{42, 0, 22, 5}, {0, 5, 22, 42}},
      {{1, 11}, {11, 1}},            // double riichi before one-shot
      {{27, 28, 44, 16}, {44, 16, 28, 27}},
      {{47, 46, 41, 43, 45}, {45, 43, 41, 46, 47}},
  };
  // Taken by value because the sort rearranges the case's own list.
  for (Case c : cases) {
    std::sort(c.yaku.begin(), c.yaku.end(), tg_jyantaku::YakuBefore);
    EXPECT_EQ(c.yaku, c.listed);
  }
}

TEST_F(LoadedTable, SinglePlayBuildsEveryPartAndSeat) {
  TableSettings settings;
  const int32_t characters[4] = {0, 4, 1, 6};
  std::copy(characters, characters + 4, settings.seatCharacter);
  ASSERT_TRUE(table.Load(package, face, settings));
  EXPECT_TRUE(table.haiSprite && table.haiSpriteMini && table.drawList && table.actionDialog);
  ASSERT_NE(table.wall, nullptr);
  EXPECT_EQ(table.wall->tiles[0].Kind(), 0) << "the wall holds its tiles";
  // The casts check the concrete class made for each seat, which the Player pointer alone does not
  // show.
  EXPECT_NE(dynamic_cast<HumanPlayer*>(table.seat[0]), nullptr);
  EXPECT_EQ(table.human, table.seat[0]);
  for (int s = 0; s < 4; ++s) {
    ASSERT_NE(table.seat[s], nullptr) << s;
    // The player list and the seat array must hold the same objects in the same order, so that an
    // index means the same seat in both.
    EXPECT_EQ(table.players.GetPlayer(s), table.seat[s]) << s;
    EXPECT_EQ(table.seat[s]->score, tg_jyantaku::kStartingPoints) << s;
    EXPECT_EQ(table.seat[s]->GetCharacter(), characters[s]) << s;
    if (s > 0) {
      EXPECT_NE(dynamic_cast<NPCPlayer*>(table.seat[s]), nullptr) << s;
    }
  }
  // Seats are 0 to 3, so -1 says that nobody has the turn just after loading.
  EXPECT_EQ(table.turnSeat, -1);
  EXPECT_EQ(table.rules.han[4] & 0xf0, 0) << "all simples closed only with the option off";
}

// The nicknames of the other consoles' players label their seats in Shift-JIS, the shortened
// name's "…" included; the local player is "あなた" and a computer seat its character's name.
TEST(TableLoad, NicknamesInShiftJis) {
  struct Case { std::vector<uint16_t> units; std::string sjis; };
  const Case cases[] = {
      {{u'タ', u'ロ', u'ウ'}, "\x83\x5e\x83\x8d\x83\x45"},
      {{u'A', u'b', u'c', u'd', u'e', u'\u2026'}, "Abcde\x81\x63"},
      {{u'\u0e01'}, "?"},  // no place in the font's code
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The field is always seven units, padded with zeros. The longest case fills six, "Abcde" and
    // the ellipsis, and leaves one zero as its end; the empty name is seven zeros. In the result
    // those six units take 5 + 2 = 7 bytes.
    std::vector<uint16_t> field(c.units);
    field.resize(7, 0);
    EXPECT_EQ(NicknameSjis(field.data(), 7), c.sjis);
  }
}

TEST_F(LoadedTable, RemotePlayersShowTheirNicknames) {
  TableSettings settings;
  settings.adhoc = true;
  const uint8_t members[4] = {Member(0, true, 1), Member(1, true, 2), Member(2, false, 3), Member(3, false, 4)};
  std::copy(members, members + 4, settings.memberBytes);
  const char16_t name[] = u"タロウ";
  // Six bytes are the three UTF-16 units without their terminator, so the name's end relies on the
  // zeros already in the field.
  std::memcpy(settings.memberNames[1], name, 6);
  settings.ownSeat = 0;
  ASSERT_TRUE(table.Load(package, face, settings));
  fontTexture expected;
  const std::string taro = "\x83\x5e\x83\x8d\x83\x45";
  expected.SetText(face, taro.c_str());
  const fontTexture* remote = table.seat[1]->GetNameLabel();
  ASSERT_NE(remote, nullptr);
  // The labels are compared by drawn width, using one made from the expected Shift-JIS text. The
  // check for a width above zero is needed too, since two empty labels would also match.
  EXPECT_EQ(remote->GetExtent().width, expected.GetExtent().width) << "the member's nickname";
  EXPECT_GT(remote->GetExtent().width, 0);
  fontTexture you;
  you.SetText(face, "\x82\xa0\x82\xc8\x82\xbd");  // "あなた"
  EXPECT_EQ(table.seat[0]->GetNameLabel()->GetExtent().width, you.GetExtent().width);
  // A computer seat has no text of its own: both getters return the same label object.
  EXPECT_EQ(table.seat[2]->GetNameLabel(), table.seat[2]->GetCharacterLabel());
}

// Seat 0 is given twice, so seat 1 stays empty and the plan is refused. Load must then report
// failure with no seat pointer set and no player in the list.
TEST_F(LoadedTable, RefusedSeatingBuildsNoSeat) {
  TableSettings settings;
  settings.adhoc = true;
  const uint8_t twice[4] = {Member(0, true, 0), Member(0, false, 1), Member(2, false, 2), Member(3, false, 3)};
  std::copy(twice, twice + 4, settings.memberBytes);
  EXPECT_FALSE(table.Load(package, face, settings));
  for (Player* seat : table.seat) EXPECT_EQ(seat, nullptr);
  EXPECT_EQ(table.players.GetCount(), 0);
}

}  // namespace

namespace {

// What a table holds of console memory (pictures, text textures, seat threads) is given back when
// it goes: ten tables built, loaded and deleted leave the free memory as the first one found it.
// A text holder loaded again replaces its texts rather than keeping a second set.
TEST_F(LoadedTable, LoadAndDeleteGiveBackTheirMemory) {
  TableSettings settings;
  const int32_t characters[4] = {0, 4, 1, 6};
  std::copy(characters, characters + 4, settings.seatCharacter);
  // The table dies at the end of each call, so a measurement taken outside sees only what was left
  // behind. A failed assertion in here leaves the lambda, not the whole test.
  auto cycle = [&] {
    auto t = std::make_unique<tg_jyantaku>();
    ASSERT_TRUE(t->Load(package, face, settings));
  };
  cycle();  // the font's and the package's first-use state
  const SceSize before = sceKernelTotalFreeMemSize();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(sceKernelTotalFreeMemSize(), before);

  WindowTexts texts;
  texts.Load(face);
  // Measured after the first load, because that one rightly takes memory. A second load that kept
  // the old texts as well would lower the figure.
  const SceSize once = sceKernelTotalFreeMemSize();
  texts.Load(face);
  EXPECT_EQ(sceKernelTotalFreeMemSize(), once) << "a second load keeps one set of texts";
  dlgReturnTitle question;
  question.Load(package, face);
  const SceSize asked = sceKernelTotalFreeMemSize();
  question.Load(package, face);
  EXPECT_EQ(sceKernelTotalFreeMemSize(), asked) << "the question's picture and text once";
}

}  // namespace

namespace {

// A package whose pictures the picture library refuses (every one of them is no picture): the
// table still loads every seat, and every round state draws without them.
TEST(TableLoad, RefusedPicturesDrawNothingAndTheTableStillDraws) {
  ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT));
  FontLib lib;
  std::vector<ppk::Member> members;
  for (auto& [name, bytes] : mahjong_members::Members()) {
    // Only members with ".gim" in their name are spoilt, with 64 equal bytes; the rest stay whole,
    // so a failure comes from the pictures alone.
    const bool picture = name.find(".gim") != std::string::npos;
    members.push_back({name, picture ? std::vector<uint8_t>(64, 0x5a) : bytes});
  }
  const std::vector<uint8_t> bytes = ppk::WritePackage(members, 1);
  // The package is opened on pointers into bytes. Locals are destroyed in reverse order, so bytes,
  // declared earlier, outlives both the package and the table.
  Package package;
  ASSERT_TRUE(package.Open(bytes.data(), bytes.data() + bytes.size()));
  FontFace face{0};
  tg_jyantaku table;
  TableSettings settings;
  ASSERT_TRUE(table.Load(package, face, settings));
  for (Player* seat : table.seat) ASSERT_NE(seat, nullptr);
  for (int state = 0; state <= 65; ++state) {
    // Setting the state directly reaches all 66 values without playing a round, so Draw must cope
    // with a state whose usual preparation never ran.
    table.roundState = state;
    RecordList([&] { table.Draw(); });
  }
  table.roundState = 9;
  EXPECT_FALSE(RecordList([&] { table.Draw(); }).sprites.empty()) << "the texts and boxes still show";
}

}  // namespace
