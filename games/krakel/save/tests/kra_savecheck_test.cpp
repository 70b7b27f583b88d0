// The loaded record's check: a record the game can write passes, and each kind of damage (size,
// a name without its terminator, counts, flags, part ids and slots, record characters, ranks,
// versus counts) is refused at the edge of its range.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/save/kra_savecheck.h"

namespace {

// A record with every kind of field set as play sets it: a name, clears, stock, worn parts,
// results, versus counts, wagers and both flags.
GameData FullRecord() {
  // The setters below work on the global record, so it is reset first; otherwise stock and results
  // from an earlier call would add up. The caller gets a copy and can damage it freely.
  InitializeGameData();
  GameDataSetStageClear(3, 2);
  GameDataSetStageClear(12, 7);
  // Eight additions bring kind 4 to a stock of 8, the most the game holds; StoredLayout reads that
  // count back.
  for (int i = 0; i < 8; ++i) GameDataAddCustomParts(4);
  GameDataAddCustomParts(15);
  GameDataSetCustomSlot(1, 33);
  GameDataSetCustomSlot(4, 2);
  GameDataRecordResult(0, 5, 12000, 900, 3, 0);
  GameDataRecordResult(2, 16, 800, 0, 9, 6);
  gGameData.vsWins = 12;
  gGameData.vsLosses = 7;
  gGameData.ante[1] = 30;
  SetFirstDirectDone();
  SetNameEntryDone(1);
  return gGameData;
}

std::vector<std::uint8_t> Bytes(const GameData& d) {
  // Sized by the struct, so a changed GameData shows up in the size assertion of StoredLayout.
  std::vector<std::uint8_t> b(sizeof d);
  std::memcpy(b.data(), &d, sizeof d);
  return b;
}

// `change` spoils one field of an otherwise acceptable record, so a refusal can only come from
// that field.
struct Case {
  const char* what;
  std::function<void(GameData&)> change;
  bool accepted;
};

}  // namespace

TEST(SaveCheck, RecordsTheGameWritesPass) {
  InitializeGameData();
  const std::vector<std::uint8_t> fresh = Bytes(gGameData);
  EXPECT_TRUE(KraGameDataCheck(fresh.data(), fresh.size())) << "the defaults";
  const std::vector<std::uint8_t> full = Bytes(FullRecord());
  EXPECT_TRUE(KraGameDataCheck(full.data(), full.size())) << "a record with every field set";
}

TEST(SaveCheck, OnlyTheRecordsSizeIsRead) {
  std::vector<std::uint8_t> bytes = Bytes(FullRecord());
  // One byte either side of the record, nothing at all, and the four extra bytes that a load's
  // buffer has room for.
  for (std::size_t size : {std::size_t(0), kKraSaveBytes - 1, kKraSaveBytes + 1, kKraSaveBytes + 4}) {
    bytes.resize(size);
    EXPECT_FALSE(KraGameDataCheck(bytes.data(), size)) << size << " bytes";
  }
  // The size is right here, so only the null test can refuse it.
  EXPECT_FALSE(KraGameDataCheck(nullptr, kKraSaveBytes));
}

TEST(SaveCheck, FieldsAtTheEdgesOfTheirRanges) {
  // Most limits come in pairs, the last accepted value and the first refused one, such as stock 9
  // and 10 or rank 6 and 7. Worn parts are addressed as hero times 3 plus slot; adding 1 to the
  // slot modulo 3 puts part 33 where it doesn't belong, whatever slot the part table gives it.
  const Case cases[] = {
      {"name terminated in its last byte", [](GameData& d) { std::memset(d.name, 'A', 16), d.name[16] = 0; }, true},
      {"name without terminator", [](GameData& d) { std::memset(d.name, 'A', sizeof d.name); }, false},
      {"stock 9 (tolerated)", [](GameData& d) { d.partStock[3] = 9; }, true},
      {"stock 10", [](GameData& d) { d.partStock[3] = 10; }, false},
      {"stock -1", [](GameData& d) { d.partStock[15] = -1; }, false},
      {"new flag 2", [](GameData& d) { d.partNew[0] = 2; }, false},
      {"first-battle flag 2", [](GameData& d) { d.firstDirectDone = 2; }, false},
      {"name-entered flag 0xff", [](GameData& d) { d.nameEntered = 0xff; }, false},
      {"worn slot 0xff (empty)", [](GameData& d) { d.equipped[7] = -1; }, true},
      {"worn part 40 in its slot", [](GameData& d) { d.equipped[3 * 3 + CusPartsGetSlot(40)] = 40; }, true},
      {"worn part 41", [](GameData& d) { d.equipped[0] = 41; }, false},
      {"worn part -2", [](GameData& d) { d.equipped[0] = -2; }, false},
      {"worn part in another slot", [](GameData& d) { d.equipped[1 * 3 + (CusPartsGetSlot(33) + 1) % 3] = 33; }, false},
      {"score character 9", [](GameData& d) { d.stageRecords[14].entry[2].scoreCharacter = 9; }, true},
      {"score character 10", [](GameData& d) { d.stageRecords[14].entry[2].scoreCharacter = 10; }, false},
      {"time character 0xfe", [](GameData& d) { d.stageRecords[0].entry[0].timeCharacter = 0xfe; }, false},
      {"challenge character 10", [](GameData& d) { d.challengeRecords[3].entry[1].scoreCharacter = 10; }, false},
      {"rank 6", [](GameData& d) { d.challengeRecords[0].entry[0].rank = 6; }, true},
      {"rank 7", [](GameData& d) { d.challengeRecords[0].entry[0].rank = 7; }, false},
      {"wins negative", [](GameData& d) { d.vsWins = -1; }, false},
      {"losses negative", [](GameData& d) { d.vsLosses = INT32_MIN; }, false},
      {"wins at the top", [](GameData& d) { d.vsWins = INT32_MAX; }, true},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that no damage carries over to the next.
    GameData d = FullRecord();
    c.change(d);
    const std::vector<std::uint8_t> bytes = Bytes(d);
    EXPECT_EQ(KraGameDataCheck(bytes.data(), bytes.size()), c.accepted) << c.what;
  }
}

// The stored form is the record byte for byte at the offsets other tools and saves rely on.
TEST(SaveCheck, StoredLayout) {
  GameData d = FullRecord();
  const std::vector<std::uint8_t> b = Bytes(d);
  ASSERT_EQ(b.size(), 1052u);
  // Two bytes per character with one bit per stage: character 2 starts at 0x2a + 4, and stage 3
  // sets the value 8.
  EXPECT_EQ(b[0x2a + 2 * 2], 1u << 3) << "stage 3 of character 2";
  EXPECT_EQ(b[0x3e + 4], 8) << "stock of kind 4";
  EXPECT_EQ(b[0x4e + 15], 1) << "kind 15 obtained";
  EXPECT_EQ(b[0x5e + 1 * 3 + CusPartsGetSlot(33)], 33) << "hero 1 wears part 33";
  // The low byte of a little-endian count; vsWins is 12, so the bytes above it are zero and aren't
  // looked at.
  EXPECT_EQ(b[0x404], 12);
  EXPECT_EQ(b[0x408], 7);
  // ante[1] lies four bytes after ante[0], which starts at 0x40c.
  EXPECT_EQ(b[0x40c + 4], 30);
  EXPECT_EQ(b[0x418], 1);
  EXPECT_EQ(b[0x419], 1);
  const std::uint8_t* challenge = &b[0x344];  // row 0: game types 15-17
  // The score is put together low byte first: 800 is 0x320, stored as 0x20 and then 0x03. It comes
  // from the second result in FullRecord, as do the character 9 and rank 6 below.
  EXPECT_EQ(challenge[0] | challenge[1] << 8, 800);
  EXPECT_EQ(challenge[4], 9);
  EXPECT_EQ(challenge[13], 6);
}
