// The action game's record: its bytes after a reset, offset by offset as the save data holds
// them; the ranking of results; stage clears; the custom-part stock and its limit of 8 a kind;
// outside input (ids, heroes, kinds) read as none and writing nothing; the name font's pages.
#include "games/krakel/battle/gamedata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the whole record as raw bytes, so two copies compared before and after a call show a
// write to any byte of it, whichever field it belongs to.
std::vector<std::uint8_t> RecordBytes() {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&gGameData);
  return std::vector<std::uint8_t>(p, p + sizeof gGameData);
}

// Stores v lowest byte first, the order the record's words are compared in: -1 gives four 0xff
// bytes, 258 gives 02 01 00 00. The cast to unsigned comes before the shift so that a negative v
// does not drag its sign along.
void PutWord(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

// Each test starts from a freshly reset record. The order in SetUp matters: the fill has to come
// before the reset, or it would destroy the defaults it is meant to check.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A byte the reset forgets stays 0xAA and shows up in the byte comparison; over a zeroed
    // record such a gap would pass unnoticed.
    std::memset(&gGameData, 0xAA, sizeof gGameData);
    // The series wins lie outside the record and the reset leaves them alone, so without this call
    // the wins of one test would leak into the next.
    VsClearWins();
    InitializeGameData();
  }
};

TEST_F(GameDataTest, ResetWritesEveryDefaultAtItsSaveOffset) {
  // Everything not laid over below has to be zero after a reset, so a new field with another
  // default needs its own lines here.
  std::vector<std::uint8_t> expected(1052, 0);
  const std::uint8_t name[] = {0x83, 0x76, 0x83, 0x8c, 0x83, 0x43, 0x83, 0x84, 0x81, 0x5b};
  // Ten bytes of name from offset 0; the zeros up to 0x11 end it, which is what lets the getter's
  // result compare as a C string further down.
  std::memcpy(&expected[0], name, sizeof name);
  const std::uint8_t codes[] = {2, 9, 1, 3, 4, 1, 1, 0, 1, 6, 3, 1, 4, 6, 1, 5, 5, 0, 5, 5, 0, 5, 5, 0};
  std::memcpy(&expected[0x11], codes, sizeof codes);
  // Fifteen rows of three entries, 16 bytes an entry. Bytes 4 and 12 hold the characters of the
  // score and the time, where 0xff stands for nobody, because 0 is a real character. The last row
  // ends at 0x74 + 15 * 48 = 0x344, where the next table begins.
  for (int row = 0; row < 15; ++row)
    for (int e = 0; e < 3; ++e) {
      const std::size_t at = 0x74 + row * 48 + e * 16;
      expected[at + 4] = expected[at + 12] = 0xff;
    }
  for (int row = 0; row < 4; ++row)
    for (int e = 0; e < 3; ++e) {
      // These four rows start with a score of -1 instead of 0, so that a result of 0 still beats
      // an empty entry; ChallengeRowsTakeZeroAndCarryTheirRank depends on it.
      const std::size_t at = 0x344 + row * 48 + e * 16;
      PutWord(expected, at, -1);
      expected[at + 4] = expected[at + 12] = 0xff;
    }
  const std::vector<std::uint8_t> actual = RecordBytes();
  // Fatal on purpose: the loop below indexes expected with the size of actual, and a larger record
  // would read past its end.
  ASSERT_EQ(actual.size(), 1052u);
  // Stops at the first differing byte, whose offset names the field; one shifted field would
  // otherwise report hundreds of lines. The casts to int print numbers instead of characters.
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(int(actual[i]), int(expected[i])) << "byte 0x" << std::hex << i;
  EXPECT_STREQ(GameDataGetPlayerName(), "\x83\x76\x83\x8c\x83\x43\x83\x84\x81\x5b");
  std::uint8_t loaded[24] = {};
  GameDataLoadName(loaded);
  EXPECT_EQ(std::memcmp(loaded, codes, 24), 0);
}

// The reset reaches beyond the record: it empties the parts worn in battle too, but a series of
// battles goes on, so its wins must survive.
TEST_F(GameDataTest, ResetClearsTheBattlePartsButNotTheSeriesWins) {
  BtlSetPlayerCustom(2, 33);
  VsAddWin(1, 1);
  InitializeGameData();
  EXPECT_EQ(BtlGetPlayerCustom(2, 1), 0);
  EXPECT_EQ(VsGetWinCount(1, 1), 1);
}

// Traced: 500 leads, 700 of character 1 goes above it, the second 700 stops below its equal, and
// 300 finds three better entries and is dropped. A comparison that let equals pass would put
// character 2 first.
TEST_F(GameDataTest, EqualScoresKeepTheOlderAheadAndTheFourthFallsOut) {
  const struct {
    std::int32_t score;
    int character;
  } results[] = {{500, 0}, {700, 1}, {700, 2}, {300, 3}};
  for (const auto& r : results) GameDataRecordResult(0, 4, r.score, 0, r.character, 0);
  const GameDataRow* row = GameDataGetRankEntry(0, 4);
  ASSERT_NE(row, nullptr);
  const int scores[3] = {700, 700, 500}, characters[3] = {1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row->entry[i].score, scores[i]) << i;
    EXPECT_EQ(row->entry[i].scoreCharacter, characters[i]) << i;
    EXPECT_EQ(row->entry[i].timeCharacter, 0xff) << "no time left: the time list stays empty";
  }
}

// An entry holds two unrelated results, the n-th best score and the n-th longest time left, each
// with its own character. Here character 1 leads by 900 points while character 0 leads with 3600
// against 1200, so an insertion into one list must not move the other.
TEST_F(GameDataTest, TimeListRanksIndependentlyOfScores) {
  GameDataRecordResult(0, 0, 100, 3600, 0, 0);
  GameDataRecordResult(0, 0, 900, 1200, 1, 0);
  GameDataRecordResult(0, 0, 0, -5, 2, 0);  // no score, no time limit: nothing recorded
  const GameDataRow& row = *GameDataGetRankEntry(0, 0);
  EXPECT_EQ(row.entry[0].score, 900);
  EXPECT_EQ(row.entry[0].scoreCharacter, 1);
  EXPECT_EQ(row.entry[0].time, 3600);
  EXPECT_EQ(row.entry[0].timeCharacter, 0);
  EXPECT_EQ(row.entry[1].time, 1200);
  EXPECT_EQ(row.entry[1].timeCharacter, 1);
  EXPECT_EQ(row.entry[2].scoreCharacter, 0xff);
  EXPECT_EQ(row.entry[2].timeCharacter, 0xff);
}

// In mode 2 several game types share a row: 15 to 17 use row 0, 18 and 20 row 1, 21 and 38 row 2,
// and type 3 also lands in row 2. The recorder takes the type, but the getter takes the row.
TEST_F(GameDataTest, ChallengeRowsTakeZeroAndCarryTheirRank) {
  const struct {
    int gameType, row;
  } cases[] = {{15, 0}, {17, 0}, {18, 1}, {20, 1}, {21, 2}, {38, 2}, {3, 2}};
  for (const auto& c : cases) {
    // Types 15 and 17 fill the same row, so without a reset the second zero would take entry 1 and
    // the check for -1 there would fail.
    InitializeGameData();
    GameDataRecordResult(2, c.gameType, 0, 0, 4, 6);
    const GameDataRow& row = *GameDataGetRankEntry(2, c.row);
    EXPECT_EQ(row.entry[0].score, 0) << "type " << c.gameType;
    EXPECT_EQ(row.entry[0].scoreCharacter, 4) << "type " << c.gameType;
    EXPECT_EQ(row.entry[0].rank, 6) << "type " << c.gameType;
    EXPECT_EQ(row.entry[1].score, -1) << "type " << c.gameType;
  }
  InitializeGameData();
  GameDataRecordResult(2, 16, 50, 0, 1, 5);
  // 80 goes in above 50, so the older entry has to move as a whole; moving the score alone would
  // leave rank 3 beside it.
  GameDataRecordResult(2, 16, 80, 0, 2, 3);
  const GameDataRow& row = *GameDataGetRankEntry(2, 0);
  EXPECT_EQ(row.entry[1].score, 50);
  EXPECT_EQ(row.entry[1].scoreCharacter, 1);
  EXPECT_EQ(row.entry[1].rank, 5) << "the rank moves down with its score";
}

// Mode 1, modes outside the range, and types the mode has no row for must leave all bytes as they
// were. The getter answers null for such rows, so callers have to test its result before using it.
TEST_F(GameDataTest, OtherModesAndTypesRecordNothing) {
  const struct {
    int mode, gameType;
  } cases[] = {{1, 3}, {0, 15}, {0, -1}, {3, 2}, {-1, 0}};
  const std::vector<std::uint8_t> before = RecordBytes();
  for (const auto& c : cases) {
    GameDataRecordResult(c.mode, c.gameType, 1000, 1000, 0, 1);
    EXPECT_EQ(RecordBytes(), before) << "mode " << c.mode << " type " << c.gameType;
  }
  EXPECT_EQ(GameDataGetRankEntry(0, 15), nullptr);
  EXPECT_EQ(GameDataGetRankEntry(2, 4), nullptr);
  EXPECT_EQ(GameDataGetRankEntry(1, 0), nullptr);
  EXPECT_EQ(GameDataGetRankEntry(0, -1), nullptr);
}

// Each character has one word. Stages 0 to 4 use bits 0 to 4 and stages 5 to 14 use bits 0 to 9,
// so stage 14 sets bit 14 - 5 = 9, and clearing stage 5 also makes stage 0 read as clear. The word
// alone cannot tell the two apart.
TEST_F(GameDataTest, StagesFiveApartShareABitOfTheCharactersWord) {
  GameDataSetStageClear(5, 7);
  EXPECT_NE(GameDataIsStageClear(0, 7), 0);
  EXPECT_NE(GameDataIsStageClear(5, 7), 0);
  EXPECT_EQ(GameDataIsStageClear(1, 7), 0);
  EXPECT_EQ(GameDataIsStageClear(5, 6), 0) << "another character's word";
  GameDataSetStageClear(14, 9);
  EXPECT_EQ(gGameData.stageClear[9], 1u << 9);
  const std::vector<std::uint8_t> before = RecordBytes();
  // Stages end at 14 and characters at 9; an unchecked character would write past the ten words
  // into the fields behind them.
  for (int stage : {-1, 15, 38}) GameDataSetStageClear(stage, 0);
  for (int character : {-1, 10, 31}) GameDataSetStageClear(0, character);
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_EQ(GameDataIsStageClear(15, 9), 0);
  EXPECT_EQ(GameDataIsStageClear(0, 10), 0);
}

// Group 0 needs stages 0 to 4 from characters 0 to 4, group 1 stages 5 to 14 from characters 5 to
// 9. The shared bits do no harm here because the two groups look at different characters' words.
TEST_F(GameDataTest, GroupClearNeedsEveryWordOfTheGroup) {
  EXPECT_EQ(GameDataIsGroupClear(0), 0);
  for (int stage = 0; stage < 5; ++stage)
    for (int character = 0; character < 5; ++character) GameDataSetStageClear(stage, character);
  EXPECT_EQ(GameDataIsGroupClear(0), 1);
  EXPECT_EQ(GameDataIsGroupClear(1), 0);
  // Leaves out one bit of 50, bit 9 in character 8's word, so a check that skipped a word or
  // tested only the low five bits would answer too early.
  for (int stage = 5; stage < 15; ++stage)
    for (int character = 5; character < 10; ++character)
      if (!(stage == 14 && character == 8)) GameDataSetStageClear(stage, character);
  EXPECT_EQ(GameDataIsGroupClear(1), 0) << "one stage of one word missing";
  GameDataSetStageClear(14, 8);
  EXPECT_EQ(GameDataIsGroupClear(1), 1);
  EXPECT_EQ(GameDataIsGroupClear(2), 0);
  EXPECT_EQ(GameDataIsGroupClear(-1), 0);
}

// The stock and the worn parts of a kind together stay at most 8.
TEST_F(GameDataTest, AddingAPartStopsAtEightOfAKind) {
  const struct {
    int kind;
    std::int8_t stock;
    std::vector<int> worn;  // part ids worn by heroes 0, 1, ...
    int stockAfter, newAfter;
  } cases[] = {
      {1, 5, {6, 7}, 6, 1},          // 7 held: added
      {1, 6, {6, 7}, 6, 0},          // 8 held: nothing changes
      {1, 8, {}, 8, 0},              // 8 in stock
      {1, 7, {}, 8, 1},
      {0, 7, {}, 8, 1},              // empty slots are no parts of kind 0
      {6, 7, {31}, 7, 0},            // kind 6 is id 31 alone
      {15, 0, {40, 40, 40}, 1, 1},
  };
  for (const auto& c : cases) {
    // Clears the worn parts and the new flags of the case before, which would otherwise count
    // towards the limit or hide a missing flag.
    InitializeGameData();
    // Written directly because GameDataAddCustomParts would raise the new flag as well, and
    // newAfter could then no longer show whether the one call under test added anything.
    gGameData.partStock[c.kind] = c.stock;
    for (std::size_t hero = 0; hero < c.worn.size(); ++hero) GameDataSetCustomSlot(int(hero), c.worn[hero]);
    GameDataAddCustomParts(c.kind);
    EXPECT_EQ(GameDataGetPartsStock(c.kind), c.stockAfter) << "kind " << c.kind << " stock " << int(c.stock);
    EXPECT_EQ(GameDataGetPartsNew(c.kind), c.newAfter) << "kind " << c.kind << " stock " << int(c.stock);
  }
}

// The second subtraction meets an empty stock and must leave 0, not -1, since the stock is a
// signed byte and a negative count would upset the limit of 8.
TEST_F(GameDataTest, SubtractingStopsAtZero) {
  GameDataAddCustomParts(3);
  GameDataSubCustomParts(3);
  GameDataSubCustomParts(3);
  EXPECT_EQ(GameDataGetPartsStock(3), 0);
  EXPECT_EQ(GameDataGetPartsNew(3), 1) << "the flag stays for the records screen";
}

// The cases fit a simple rule: ids 1 to 30 come five to a kind, (id - 1) / 5, so 16 gives 3, and
// from 31 on each id is a kind of its own, id - 25, so 40 gives 15. Id 0, no part, shares kind 0
// with real parts.
TEST_F(GameDataTest, PartKindsAndTheTable) {
  const struct {
    int id, kind, slot, owner, rank;
  } cases[] = {{0, 0, 2, 0, 0},  {1, 0, 0, 0, 1},  {5, 0, 0, 0, 1},  {6, 1, 0, 0, 2},  {16, 3, 2, 0, 2},
               {30, 5, 2, 0, 1}, {31, 6, 0, 1, 1}, {34, 9, 1, 3, 3}, {40, 15, 1, 4, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(GameDataGetPartsKind(c.id), c.kind) << "id " << c.id;
    EXPECT_EQ(CusPartsGetSlot(c.id), c.slot) << "id " << c.id;
    EXPECT_EQ(CusPartsGetOwner(c.id), c.owner) << "id " << c.id;
    EXPECT_EQ(CusPartsGetRank(c.id), c.rank) << "id " << c.id;
  }
  EXPECT_STREQ(CusPartsGetBone(17), "none");
  EXPECT_STREQ(CusPartsGetModel(24), "men_cus_p17.qms.psp.qmr");
  EXPECT_STREQ(CusPartsGetName(34), "\x87\x44");
  EXPECT_STREQ(CusPartsGetName(38), "\x87\x45\x87\x46");
  EXPECT_EQ(CusPartsGetColour(39), 4);
  // Not the inverse of GameDataGetPartsKind: it answers the id just before the kind's first one.
  // Kind 1 gives 5 although its ids start at 6, and kind 15 gives 39 although id 40 belongs to it.
  const int kindIds[][2] = {{0, 0}, {1, 5}, {6, 30}, {7, 31}, {15, 39}};
  for (const auto& k : kindIds) EXPECT_EQ(CusPartsKindToId(k[0]), k[1]) << "kind " << k[0];
}

// No call here names a slot when putting a part on: the slot comes from the part's table entry,
// and the record keeps three slots a hero at hero * 3 + slot, so hero 2 slot 1 is index 7.
TEST_F(GameDataTest, WornPartsGoToTheirTableSlot) {
  GameDataSetCustomSlot(2, 32);  // slot 1
  GameDataSetCustomSlot(2, 7);   // slot 0
  EXPECT_EQ(GameDataGetCustomSlot(2, 0), 7);
  EXPECT_EQ(GameDataGetCustomSlot(2, 1), 32);
  EXPECT_EQ(gGameData.equipped[2 * 3 + 1], 32);
  // The id only picks the slot to empty, so part 32 comes off although 36 is given.
  GameDataClearCustomSlot(2, 36);  // another part of slot 1
  EXPECT_EQ(GameDataGetCustomSlot(2, 1), 0);
  BtlSetPlayerCustom(4, 40);
  EXPECT_EQ(BtlGetPlayerCustom(4, 1), 40);
  BtlSetPlayerCustom(4, 0);  // no part: slot 2 untouched
  EXPECT_EQ(BtlGetPlayerCustom(4, 2), 0);
  BtlClearPlayerCustom();
  EXPECT_EQ(BtlGetPlayerCustom(4, 1), 0);
}

// Ids, heroes, players, slots and kinds from a save or a peer: out of range they read as none
// and write nothing.
TEST_F(GameDataTest, OutsideInputReadsAsNoneAndWritesNothing) {
  // 41 is the first id past the table; 127 and -128 are the ends of a signed byte.
  for (int id : {-1, 41, 127, -128}) {
    EXPECT_EQ(GameDataGetPartsKind(id), 0) << id;
    EXPECT_STREQ(CusPartsGetModel(id), CusPartsGetModel(0)) << id;
  }
  const std::vector<std::uint8_t> before = RecordBytes();
  GameDataSetCustomSlot(0, 41);
  GameDataSetCustomSlot(5, 3);
  GameDataSetCustomSlot(-1, 3);
  GameDataClearCustomSlot(0, -3);
  GameDataAddCustomParts(16);
  GameDataAddCustomParts(-1);
  GameDataSubCustomParts(16);
  // The wager's place runs from 0 to 2, so the id is wrong here, and the place in the next two
  // calls.
  GameDataSetAnte(41, 0);
  GameDataSetAnte(3, 3);
  GameDataSetAnte(3, -1);
  EXPECT_EQ(RecordBytes(), before);
  for (int player : {-1, 5, 6}) BtlSetPlayerCustom(player, 33);
  BtlSetPlayerCustom(0, 41);
  // Each index is wrong once while the other is right, so a check on only one of them would be
  // caught.
  for (const int wrong : {-1, 5}) {
    VsAddWin(wrong, 0);
    VsAddWin(0, wrong);
  }
  // The battle tables sit side by side: a write past one would show in the other.
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      // Parts have three slots a player while wins have five battles a member, so the shared loop
      // must stop earlier for the parts.
      if (j < 3) {
        EXPECT_EQ(BtlGetPlayerCustom(i, j), 0) << "player " << i << " slot " << j;
      }
      EXPECT_EQ(VsGetWinCount(i, j), 0) << "member " << i << " battle " << j;
    }
  }
  EXPECT_EQ(RecordBytes(), before);
  EXPECT_EQ(GameDataGetPartsStock(16), 0);
  EXPECT_EQ(GameDataGetPartsNew(-1), 0);
  EXPECT_EQ(GameDataGetCustomSlot(0, 3), 0);
  EXPECT_EQ(GameDataGetCustomSlot(5, 0), 0);
  EXPECT_EQ(BtlGetPlayerCustom(0, 3), 0);
  EXPECT_EQ(GameDataGetAnte(3), 0);
  EXPECT_EQ(GameDataGetVsResult(2), 0);
  EXPECT_EQ(CusPartsKindToId(16), 0);
  // A damaged save's worn part and wager read as none.
  gGameData.equipped[0] = 99;
  gGameData.ante[1] = -7;
  EXPECT_EQ(GameDataGetCustomSlot(0, 0), 0);
  EXPECT_EQ(GameDataGetAnte(1), 0);
}

// Of 24 letters the first 16 stay, A to P. Writing the shorter name AB afterwards has to clear the
// old D at index 3 too, or leftovers would stay in the save.
TEST_F(GameDataTest, NameIsReadAndWrittenUpToSixteenBytes) {
  const char longName[] = "ABCDEFGHIJKLMNOPQRSTUVWX";
  GameDataSetPlayerName(longName);
  EXPECT_STREQ(GameDataGetPlayerName(), "ABCDEFGHIJKLMNOP");
  GameDataSetPlayerName("AB");
  EXPECT_EQ(gGameData.name[3], 0) << "the rest is cleared";
  std::memset(gGameData.name, 'Z', sizeof gGameData.name);  // a save without the terminator
  EXPECT_EQ(std::strlen(GameDataGetPlayerName()), 16u);
}

TEST_F(GameDataTest, FlagsTalliesAndWagers) {
  SetNameEntryDone(7);
  EXPECT_EQ(IsNameEntryDone(), 1);
  SetNameEntryDone(0);
  EXPECT_EQ(IsNameEntryDone(), 0);
  SetFirstDirectDone();
  EXPECT_EQ(gGameData.firstDirectDone, 1);
  EXPECT_EQ(IsFirstDirectDone(), 1);
  GameDataCountVsResult(0);
  // Result 3 counts into the same tally as 1, so that one reads 2 below; result 0 has its own.
  GameDataCountVsResult(3);
  GameDataCountVsResult(1);
  EXPECT_EQ(GameDataGetVsResult(0), 1);
  EXPECT_EQ(GameDataGetVsResult(1), 2);
  gGameData.vsWins = INT32_MAX;
  GameDataCountVsResult(0);
  EXPECT_EQ(GameDataGetVsResult(0), INT32_MAX) << "a count at the top does not wrap";
  GameDataSetAnte(33, 2);
  EXPECT_EQ(GameDataGetAnte(2), 33);
  GameDataClearAnte();
  EXPECT_EQ(GameDataGetAnte(2), 0);
  VsAddWin(4, 3);
  VsAddWin(4, 3);
  EXPECT_EQ(VsGetWinCount(4, 3), 2);
  VsClearWins();
  EXPECT_EQ(VsGetWinCount(4, 3), 0);
}

// Within a page's main range the index is the trail byte less the range's first: 0x82 0x79 gives
// 0x79 - 0x60 = 25. Pages 0 and 6 append single characters after their range, such as 0x5b at 10.
// On page 4 trail 0x7f has no character but keeps its place, so 0x80 gives 64 and not 63.
TEST(NameFont, EachPageMapsItsCharacters) {
  const struct {
    std::uint8_t lead, trail;
    int page, index;
  } cases[] = {
      {0x82, 0x4f, 0, 0},  {0x82, 0x58, 0, 9},  {0x81, 0x5b, 0, 10}, {0x81, 0x40, 0, 11},
      {0x82, 0x60, 1, 0},  {0x82, 0x79, 1, 25}, {0x82, 0x81, 2, 0},  {0x82, 0x9a, 2, 25},
      {0x82, 0x9f, 3, 0},  {0x82, 0xf1, 3, 82}, {0x83, 0x40, 4, 0},  {0x83, 0x94, 4, 84},
      {0x83, 0x80, 4, 64}, {0x87, 0x40, 5, 0},  {0x87, 0x49, 5, 9},  {0x81, 0x44, 6, 0},
      {0x81, 0x49, 6, 5},  {0x81, 0x5e, 6, 6},  {0x81, 0x66, 6, 7},  {0x81, 0x7b, 6, 8},
      {0x81, 0x7c, 6, 9},  {0x81, 0x95, 6, 10},
  };
  for (const auto& c : cases) {
    int out[3] = {-1, -1, -1};
    GetNameFontChar(c.lead, c.trail, out);
    EXPECT_EQ(out[0], c.page) << std::hex << int(c.lead) << int(c.trail);
    EXPECT_EQ(out[1], c.index) << std::hex << int(c.lead) << int(c.trail);
    EXPECT_EQ(out[2], 0);
  }
}

// Most of these pairs sit directly beside a range, such as 0x4e below 0x4f and 0x59 above 0x58, to
// catch a bound that is off by one. Since refused input writes nothing, a caller has to preset the
// output to recognise it.
TEST(NameFont, OtherCharactersLeaveTheOutputUntouched) {
  const std::uint8_t others[][2] = {{'A', 0},    {0x00, 0x41}, {0x82, 0x4e}, {0x82, 0x59}, {0x82, 0x9b},
                                    {0x82, 0xf2}, {0x83, 0x7f}, {0x83, 0x95}, {0x87, 0x4a}, {0x81, 0x43},
                                    {0x81, 0x96}, {0x88, 0x9f}};
  for (const auto& o : others) {
    int out[3] = {7, 8, 9};
    GetNameFontChar(o[0], o[1], out);
    EXPECT_TRUE(out[0] == 7 && out[1] == 8 && out[2] == 9) << std::hex << int(o[0]) << " " << int(o[1]);
  }
}

}  // namespace
