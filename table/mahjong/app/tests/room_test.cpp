// The ad-hoc table's records: what a console announces, how the host seats the members, what each
// console keeps of the seating and builds its table from, and the peer bytes that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_room.h"
#include "table/mahjong/app/mahjong_rules.h"
#include "table/mahjong/game/table.h"
#include "table/mahjong/game/table_setup.h"

namespace {

using namespace mahjong_room;

const uint8_t kDefaultRules[4] = {0xAB, 0x62, 0x60, 0x38};

std::vector<uint16_t> Units(const Name& name) {
  std::vector<uint16_t> units(kNameBytes / 2);
  std::memcpy(units.data(), name.data(), kNameBytes);
  return units;
}

TEST(MahjongRoom, NicknamesLongerThanFiveCharactersEndInAnEllipsis) {
  const struct {
    const char* nickname;
    std::vector<uint16_t> units;
  } cases[] = {
      {"", {0, 0, 0, 0, 0, 0, 0}},
      {"ABCDE", {'A', 'B', 'C', 'D', 'E', 0, 0}},
      {"ABCDEF", {'A', 'B', 'C', 'D', 'E', 0x2026, 0}},
      {"ABCDEFGHIJKL", {'A', 'B', 'C', 'D', 'E', 0x2026, 0}},
      {"さくらもちこ", {0x3055, 0x304F, 0x3089, 0x3082, 0x3061, 0x2026, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Units(WriteNickname(c.nickname)), c.units) << c.nickname;
}

TEST(MahjongRoom, OwnRecordCarriesCharacterNameAndRules) {
  const OwnBytes bytes = WriteOwnRecord(6, "ABCDEFG", kDefaultRules);
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(bytes[15], 0);
  EXPECT_EQ(bytes[16], 0xAB);
  EXPECT_EQ(bytes[19], 0x38);
  const std::optional<OwnRecord> read = ReadOwnRecord(bytes.data(), kOwnRecordBytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->character, 6);
  EXPECT_EQ(read->name, WriteNickname("ABCDEFG"));
  EXPECT_EQ(std::memcmp(read->rules, kDefaultRules, 4), 0);
}

// A peer's record that is short, names a ninth character or a rule value no option has is refused.
TEST(MahjongRoom, BadOwnRecordsAreRefused) {
  const OwnBytes good = WriteOwnRecord(7, "peer", kDefaultRules);
  ASSERT_TRUE(ReadOwnRecord(good.data(), kOwnRecordBytes));
  EXPECT_FALSE(ReadOwnRecord(good.data(), kOwnRecordBytes - 1));
  EXPECT_FALSE(ReadOwnRecord(nullptr, kOwnRecordBytes));
  OwnBytes character = good;
  character[0] = 8;
  EXPECT_FALSE(ReadOwnRecord(character.data(), kOwnRecordBytes));
  OwnBytes rules = good;
  rules[16] |= 3 << 1;  // three red character fives
  int option[kRuleCount];
  ASSERT_FALSE(UnpackRuleOptions(&rules[16], option));
  EXPECT_FALSE(ReadOwnRecord(rules.data(), kOwnRecordBytes));
}

int DrawFive() { return 13; }  // 13 % 8 = 5

// Two members: the host and the guest in seats 0 and 1 as humans, the other two computers of the
// drawn character; the record survives the bytes.
TEST(MahjongRoom, HostSeatsMembersAndFillsTheRestWithComputers) {
  OwnRecord members[2];
  members[0] = *ReadOwnRecord(WriteOwnRecord(3, "host", kDefaultRules).data(), kOwnRecordBytes);
  members[1] = *ReadOwnRecord(WriteOwnRecord(7, "guest", kDefaultRules).data(), kOwnRecordBytes);
  const StartRecord record = SeatMembers(members, 2, DrawFive);
  EXPECT_EQ(record.kind, kSeating);
  const uint8_t expected[4] = {0x13, 0x37, 0x45, 0x65};
  EXPECT_EQ(std::memcmp(record.seats, expected, 4), 0);
  EXPECT_EQ(record.names[1], WriteNickname("guest"));
  EXPECT_EQ(record.names[2], Name{});
  const StartBytes bytes = WriteStartRecord(record);
  EXPECT_EQ(bytes[0], kSeating);
  EXPECT_EQ(bytes[2], 0x37);
  EXPECT_EQ(bytes[5 + kNameBytes], 'g');
  const std::optional<StartRecord> read = ReadStartRecord(bytes.data(), kStartRecordBytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::memcmp(read->seats, expected, 4), 0);
  EXPECT_EQ(read->names[0], WriteNickname("host"));
}

TEST(MahjongRoom, BadStartRecordsAreRefused) {
  OwnRecord host;
  const StartBytes good = WriteStartRecord(SeatMembers(&host, 1, DrawFive));
  ASSERT_TRUE(ReadStartRecord(good.data(), kStartRecordBytes));
  EXPECT_FALSE(ReadStartRecord(good.data(), kStartRecordBytes - 1));
  const struct {
    const char* what;
    int at;
    uint8_t value;
  } cases[] = {{"unknown kind", 0, 3},
               {"seat 1 named twice", 3, 0x25},
               {"character 8", 2, 0x28},
               {"character 15 of a human", 1, 0x1F},
               {"bit 7 set", 4, 0xE5}};
  for (const auto& c : cases) {
    StartBytes bad = good;
    bad[c.at] = c.value;
    EXPECT_FALSE(ReadStartRecord(bad.data(), kStartRecordBytes)) << c.what;
  }
  // A guest's acknowledgement carries no seating to check.
  StartBytes ack{};
  ack[0] = kAcknowledged;
  std::memset(&ack[1], kEmptySeat, 4);
  EXPECT_TRUE(ReadStartRecord(ack.data(), kStartRecordBytes));
}

// Every console keeps its own seat first; the table it builds has the seats in member order, its
// own a human, the other console's a remote human, the rest computers.
TEST(MahjongRoom, EachConsoleKeepsItsOwnSeatFirstAndBuildsTheSameTable) {
  OwnRecord members[2];
  members[0].character = 3;
  members[1].character = 7;
  members[1].name = WriteNickname("guest");
  const StartRecord record = SeatMembers(members, 2, DrawFive);
  for (int own = 0; own < 2; ++own) {
    MahjongScenes scenes{};
    tg_App app(scenes);
    std::copy(kDefaultRules, kDefaultRules + 4, app.rules);
    TakeSeating(record, own, app);
    EXPECT_EQ(app.ownSeat, own);
    EXPECT_EQ(app.member[0], record.seats[own]);
    EXPECT_EQ(app.member[1], record.seats[(own + 1) & 3]);
    EXPECT_EQ(std::memcmp(app.memberName[1 - own], record.names[1].data(), kNameBytes), 0) << own;
    const TableSettings settings = AdhocTableSettings(app);
    EXPECT_TRUE(settings.adhoc);
    EXPECT_EQ(settings.ownSeat, own);
    EXPECT_EQ(std::memcmp(settings.memberBytes, record.seats, 4), 0) << own;
    EXPECT_EQ(std::memcmp(settings.rules, kDefaultRules, 4), 0);
    SeatPlan plan[4];
    ASSERT_TRUE(PlanAdhoc(settings.memberBytes, settings.ownSeat, plan));
    EXPECT_EQ(plan[own].kind, kSeatHuman);
    EXPECT_EQ(plan[1 - own].kind, kSeatAdhocHuman);
    EXPECT_EQ(plan[1 - own].character, members[1 - own].character);
    EXPECT_EQ(plan[2].kind, kSeatAdhocComputer);
    EXPECT_EQ(plan[3].character, 5);
  }
}

}  // namespace
