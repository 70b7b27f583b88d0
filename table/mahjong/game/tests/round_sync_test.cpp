// The ad-hoc sync block: its byte layout, and the checks that keep any value a console could not
// have written away from the round flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_sync.h"

namespace {

// Gives a block with its header set; the tests then fill the payload, either through a writer or
// by setting words directly to forge values a writer might not produce.
RoundSyncBlock Block(uint8_t kind, uint8_t phase, uint8_t step) { return RoundSyncBlock::Header(kind, phase, step); }

// Passes the full block size, so tests of a wrong length or a null pointer call ReadSyncBlock
// themselves.
std::optional<RoundSyncBlock> Read(const SyncBytes& bytes) { return ReadSyncBlock(bytes.data(), bytes.size()); }

// Three header bytes and four acknowledgements put the words at byte 7, each four bytes long with
// the low byte first. Word 19 therefore starts at 7 + 19 * 4 = 83, and -2 is stored as fe ff ff
// ff.
TEST(RoundSyncBlock, ByteLayout) {
  RoundSyncBlock block = Block(kSyncHandValues, kSyncPost, 8);
  block.acks[2] = 1;
  block.words[0] = 0x12345678;
  block.words[19] = -2;
  const SyncBytes bytes = WriteSyncBlock(block);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 8);
  EXPECT_EQ((std::vector<int>{bytes[3], bytes[4], bytes[5], bytes[6]}), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ((std::vector<int>{bytes[7], bytes[8], bytes[9], bytes[10]}), (std::vector<int>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ((std::vector<int>{bytes[83], bytes[84], bytes[85], bytes[86]}), (std::vector<int>{0xfe, 0xff, 0xff, 0xff}));
  // The twenty words end at 7 + 20 * 4 = 87; what is left of the block has to be written as zeros.
  for (size_t i = 87; i < kSyncBlockBytes; ++i) EXPECT_EQ(bytes[i], 0) << i;
  const auto back = Read(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->acks[2], 1);
  EXPECT_EQ(back->words[0], 0x12345678);
  EXPECT_EQ(back->words[19], -2);
}

TEST(RoundSyncBlock, HeadersNoConsoleWritesAreRefused) {
  struct Case { const char* name; int offset; uint8_t value; };
  const Case cases[] = {
      {"kind 6", 0, 6}, {"kind 10", 0, 10}, {"phase 6", 1, 6}, {"phase 7", 1, 7},
      {"a state past the last", 2, 66}, {"an acknowledgement of 2", 5, 2},
  };
  // Each case changes one byte of a block that is known to read, so a refusal can only come from
  // that byte. Offset 5 is the acknowledgement of slot 2.
  const SyncBytes good = WriteSyncBlock(Block(kSyncOwnTurn, kSyncPost, 9));
  ASSERT_TRUE(Read(good));
  for (const Case& c : cases) {
    SyncBytes forged = good;
    forged[c.offset] = c.value;
    EXPECT_FALSE(Read(forged)) << c.name;
  }
  // One byte short is already refused, and a null pointer is refused even with the right length.
  EXPECT_FALSE(ReadSyncBlock(good.data(), kSyncBlockBytes - 1)) << "a short block";
  EXPECT_FALSE(ReadSyncBlock(nullptr, kSyncBlockBytes));
}

// The points add up to 98000 and the two deposits bring 2000, which makes the 100000 the reader
// insists on. Changing a number here upsets that balance for every case built on it.
HandValues StartOfSouth() {
  HandValues v;
  v.roundIndex = 4;
  v.honba = 1;
  v.deposits = 2;
  const int32_t points[4] = {31000, 20000, 23000, 24000};
  for (int s = 0; s < 4; ++s) v.points[s] = points[s];
  return v;
}

TEST(RoundSyncBlock, HandValues) {
  RoundSyncBlock block = Block(kSyncHandValues, kSyncPost, 8);
  WriteHandValues(block, StartOfSouth());
  // Goes through the bytes as well, so the writer, the layout and the reader are covered together;
  // the forged cases below hand their block straight to the reader.
  const auto back = ReadHandValues(*Read(WriteSyncBlock(block)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->roundIndex, 4);
  EXPECT_EQ(back->honba, 1);
  EXPECT_EQ(back->deposits, 2);
  EXPECT_EQ(back->points[0], 31000);
  EXPECT_EQ(back->points[3], 24000);

  struct Case { const char* name; void (*forge)(HandValues&); };
  const Case cases[] = {
      {"round index 16", [](HandValues& v) { v.roundIndex = 16; }},
      {"round index -1", [](HandValues& v) { v.roundIndex = -1; }},
      {"negative honba", [](HandValues& v) { v.honba = -1; }},
      {"honba past the counter", [](HandValues& v) { v.honba = kMaxHonba + 1; }},
      {"negative deposits", [](HandValues& v) { v.deposits = -1, v.points[0] += 2000; }},
      {"points that do not add up", [](HandValues& v) { v.points[1] += 100; }},
      {"a deposit out of nowhere", [](HandValues& v) { v.deposits = 3; }},
      // Wrapped to 32 bits these would add up.
      {"points past any table", [](HandValues& v) {
         // The sums are done unsigned because signed overflow is undefined in C++.
         v.points[0] = int32_t(uint32_t(v.points[0]) + uint32_t(INT32_MAX));
         // INT32_MAX and INT32_MIN + 1 cancel out, so a 32-bit total would still come to 98000.
         // The reader has to add in a wider type or limit each score to refuse this.
         v.points[1] = int32_t(uint32_t(v.points[1]) + uint32_t(INT32_MIN + 1));
       }},
  };
  for (const Case& c : cases) {
    HandValues v = StartOfSouth();
    c.forge(v);
    RoundSyncBlock forged = Block(kSyncHandValues, kSyncPost, 8);
    WriteHandValues(forged, v);
    EXPECT_FALSE(ReadHandValues(forged)) << c.name;
  }
  // The values themselves are good here, so the refusal has to come from the block's kind.
  RoundSyncBlock notice = Block(kSyncStep, kSyncPost, 8);
  WriteHandValues(notice, StartOfSouth());
  EXPECT_FALSE(ReadHandValues(notice)) << "values only from a hand-values post";
}

// Tries all 36 pairs, which also shows that the two dice do not change places in the packed word.
TEST(RoundSyncBlock, Rolls) {
  for (int first = 1; first <= 6; ++first) {
    for (int second = 1; second <= 6; ++second) {
      const auto rolls = ReadRolls(PackRolls(first, second));
      ASSERT_TRUE(rolls);
      EXPECT_EQ(rolls->first, first);
      EXPECT_EQ(rolls->second, second);
    }
  }
  // A die of 0 or 7 on either side, a good pair with one extra bit, and a word with all bits set:
  // the reader has to check the whole word, not just the bits that hold the dice.
  const int32_t forged[] = {PackRolls(0, 3), PackRolls(7, 3), PackRolls(3, 0),
                            PackRolls(3, 7), PackRolls(3, 3) | 0x40, -1};
  for (int32_t word : forged) {
    EXPECT_FALSE(ReadRolls(word)) << word;
  }
}

// The deal's indexes lie byte by byte from payload byte 2, so that a console reads the wall the
// host sent whatever the word order; the dealer rolls name the dealer they carry.
TEST(RoundSyncBlock, DealAndDealerRolls) {
  DealOrder deal;
  deal.displayFlag = 1;
  // The values run down from 135 to 83 here, while the dead tiles run up from 0 to 13, so a
  // shifted or swapped byte shows in the comparisons. No index appears twice, lastLive included.
  for (int i = 0; i < DealOrder::kDealt; ++i) deal.dealt[i] = static_cast<uint8_t>(135 - i);
  for (int i = 0; i < DealOrder::kDead; ++i) deal.dead[i] = static_cast<uint8_t>(i);
  deal.lastLive = 77;
  RoundSyncBlock block = Block(kSyncDeal, kSyncPost, 6);
  WriteDealOrder(block, deal);
  const SyncBytes bytes = WriteSyncBlock(block);
  EXPECT_EQ(bytes[kSyncPayloadOffset], 0) << "byte 0 stays the exchange's own";
  EXPECT_EQ(bytes[kSyncPayloadOffset + 1], 1);
  EXPECT_EQ(bytes[kSyncPayloadOffset + 2], 135);
  // The 53 dealt indexes fill payload bytes 2 to 54 and the 14 dead ones bytes 55 to 68, which
  // leaves byte 69 for lastLive. The checks sit on both ends of each run, where an offset that is
  // off by one would show.
  EXPECT_EQ(bytes[kSyncPayloadOffset + 54], 135 - 52);
  EXPECT_EQ(bytes[kSyncPayloadOffset + 55], 0);
  EXPECT_EQ(bytes[kSyncPayloadOffset + 68], 13);
  EXPECT_EQ(bytes[kSyncPayloadOffset + 69], 77);
  const auto back = ReadDealOrder(*Read(bytes));
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::equal(std::begin(deal.dealt), std::end(deal.dealt), back->dealt));
  EXPECT_TRUE(std::equal(std::begin(deal.dead), std::end(deal.dead), back->dead));
  EXPECT_EQ(back->lastLive, 77);

  RoundSyncBlock dealer = Block(kSyncDealerRolls, kSyncPost, 3);
  // Counting round the table with seat 0 as one, 2 + 3 = 5 comes back to seat 0, and 1 + 6 = 7
  // from there ends at seat 2, the dealer given.
  WriteDealerRolls(dealer, {{{2, 3}, {1, 6}}, 2});  // the first roll names seat 0 to roll again
  const auto rolls = ReadDealerRolls(dealer);
  ASSERT_TRUE(rolls);
  EXPECT_EQ(rolls->rolls[1], std::make_pair(1, 6));
  EXPECT_EQ(rolls->dealer, 2);
}

// The seat draw: a player's pick of a wind position (its console's answer, phase 3), and every
// seat's number by slot, each seat once.
TEST(RoundSyncBlock, SeatDraw) {
  // Goes two past the last position: 4 and 5 are written but not read back as a pick. The stage
  // still reads in all six cases, so it does not depend on the pick being good.
  for (int position = 0; position < 6; ++position) {
    RoundSyncBlock pick = Block(kSyncSeatDraw, kSyncAcknowledge, 2);
    WriteSeatPick(pick, position);
    EXPECT_EQ(ReadSeatPick(pick).has_value(), position < 4) << position;
    EXPECT_EQ(SeatStage(pick), kSeatHumanDraws);
  }
  // The same kind of block carries picks, seat numbers and the table, so each reader must also
  // look at the phase.
  RoundSyncBlock posted = Block(kSyncSeatDraw, kSyncPost, 2);
  WriteSeatPick(posted, 1);
  EXPECT_FALSE(ReadSeatPick(posted)) << "the host's post is no pick";

  struct Case { int seats[4]; bool read; };
  // A full set of four seats, one with seat 1 twice and seat 2 left out, and one with a seat 4
  // that does not exist.
  const Case cases[] = {{{2, 0, 3, 1}, true}, {{0, 1, 1, 3}, false}, {{0, 1, 2, 4}, false}};
  for (const Case& c : cases) {
    RoundSyncBlock block = Block(kSyncSeatDraw, kSyncPost, 2);
    WriteSeatNumbers(block, c.seats);
    const auto seats = ReadSeatNumbers(block);
    ASSERT_EQ(seats.has_value(), c.read) << c.seats[3];
    if (seats) {
      // Only the first case gets this far, so its seats can be written out.
      EXPECT_EQ(*seats, (std::array<int, 4>{2, 0, 3, 1}));
    }
  }
  RoundSyncBlock pick = Block(kSyncSeatDraw, kSyncAcknowledge, 2);
  WriteSeatPick(pick, 2);
  EXPECT_FALSE(ReadSeatNumbers(pick)) << "a pick hands out no seats";
}

TEST(RoundSyncBlock, SeatDrawTable) {
  // Marks a wind that no player has drawn. It may stand in several places at once, while a
  // player's number may appear only once.
  constexpr int kFree = SeatTable::kFreeWind;
  struct Case {
    const char* what;
    SeatTable table;
    bool read;
  };
  // The winds must be 0 to 3 with none repeated, and an owner is a player from 0 to 3 or kFree.
  // Each refused table breaks one of these rules and keeps the others.
  const Case cases[] = {
      {"winds and owners", {{2, 0, 3, 1}, {kFree, 1, kFree, 0}}, true},
      {"all face down", {{0, 1, 2, 3}, {kFree, kFree, kFree, kFree}}, true},
      {"a wind twice", {{2, 0, 2, 1}, {kFree, kFree, kFree, kFree}}, false},
      {"no such wind", {{4, 0, 3, 1}, {kFree, kFree, kFree, kFree}}, false},
      {"one player, two tiles", {{2, 0, 3, 1}, {1, 1, kFree, kFree}}, false},
      {"no such player", {{2, 0, 3, 1}, {4, kFree, kFree, kFree}}, false},
  };
  for (const Case& c : cases) {
    RoundSyncBlock block = Block(kSyncSeatDraw, kSyncPost, 2);
    WriteSeatTable(block, kSeatHumanDraws, c.table);
    const auto table = ReadSeatTable(block);
    ASSERT_EQ(table.has_value(), c.read) << c.what;
    if (table) {
      EXPECT_EQ(table->winds, c.table.winds) << c.what;
      EXPECT_EQ(table->owners, c.table.owners) << c.what;
    }
    // Checked for good and bad tables alike: taking a table for seat numbers would seat the
    // players before the draw is over.
    EXPECT_FALSE(ReadSeatNumbers(block)) << c.what << ": the table hands out no seats";
  }
  // The table is the good first case each time, so the stage alone decides here and in the next
  // loop. Together with kSeatHumanDraws above, four stages carry a table.
  for (uint8_t stage : {kSeatArrangement, kSeatAutomaticDraws, kSeatAllDrawn}) {
    RoundSyncBlock block = Block(kSyncSeatDraw, kSyncPost, 2);
    WriteSeatTable(block, stage, cases[0].table);
    EXPECT_TRUE(ReadSeatTable(block)) << int{stage};
  }
  for (uint8_t stage : {kSeatNumbersStage, kSeatFinishing}) {
    RoundSyncBlock block = Block(kSyncSeatDraw, kSyncPost, 2);
    WriteSeatTable(block, stage, cases[0].table);
    EXPECT_FALSE(ReadSeatTable(block)) << int{stage} << ": no table at this stage";
  }
  RoundSyncBlock pick = Block(kSyncSeatDraw, kSyncAcknowledge, 2);
  WriteSeatPick(pick, 2);
  EXPECT_FALSE(ReadSeatTable(pick)) << "a pick is no table";
  // Stage and table are good, which leaves the phase as the reason to refuse.
  RoundSyncBlock acknowledged = Block(kSyncSeatDraw, kSyncAcknowledge, 2);
  WriteSeatTable(acknowledged, kSeatHumanDraws, cases[0].table);
  EXPECT_FALSE(ReadSeatTable(acknowledged)) << "only a posted table";
}

TEST(RoundSyncBlock, DrawnTile) {
  // The tile is payload byte 0 alone: the rest of the word keeps what the block held before.
  struct Case { int32_t word; bool read; };
  // Plain tiles run from 0 to 33, and the red flag is accepted on 13 and 22 but not on 12. 0x80
  // lies inside the tile's byte and spoils it; 0x100 lies outside, so 0x100 | 3 reads as tile 3.
  const Case cases[] = {{0, true}, {33, true}, {13 | kHaiRed, true}, {34, false}, {0x3f, false},
                        {12 | kHaiRed, false}, {0x80 | 3, false}, {0x100 | 3, true}, {-256 | 22 | kHaiRed, true}};
  for (const Case& c : cases) {
    RoundSyncBlock block = Block(kSyncDrawnTile, kSyncPost, 39);
    block.words[0] = c.word;
    const auto tile = ReadDrawnTile(block);
    EXPECT_EQ(tile.has_value(), c.read) << c.word;
    if (tile) {
      // The reader must return the red flag along with the tile, but nothing from the upper bytes:
      // -256 | 22 | kHaiRed gives 22 | kHaiRed.
      EXPECT_EQ(*tile, c.word & 0xff);
    }
  }
  RoundSyncBlock acknowledgement = Block(kSyncDrawnTile, kSyncAcknowledge, 39);
  EXPECT_FALSE(ReadDrawnTile(acknowledgement)) << "a client's acknowledgement carries no tile";
}

TEST(RoundSyncBlock, DecisionsOnlyFromAPostedDecision) {
  struct Case { int32_t word; bool turn; bool answer; };
  // A decision is one flag plus an argument that the flag permits: a discard goes up to 13, a kan
  // on the own turn up to 33, and tsumo or ron take none. Two flags together are refused. A bare
  // kDecideKan is good in both places, as kind 0 on the own turn and as a call in an answer; a
  // bare 0 is good only as an answer.
  const Case cases[] = {
      {kDecideDiscard | 13, true, false}, {kDecideDiscard | 14, false, false}, {kDecideRiichi | 0, true, false},
      {kDecideKan | 33, true, false},     {kDecideKan, true, true},            {kDecideKan | 34, false, false},
      {kDecideTsumo, true, false},
      {kDecideTsumo | 1, false, false},   {kDecideAbortiveDraw, true, false},  {0, false, true},
      {kDecideRon, false, true},          {kDecideRon | 1, false, false},      {kDecidePon | 1, false, true},
      {kDecideChiMiddle | 1, false, true}, {kDecideChiLow | kDecideChiHigh, false, false}, {-1, false, false},
      {kDecideDiscard | kDecideRiichi, false, false},
  };
  for (const Case& c : cases) {
    RoundSyncBlock turn = Block(kSyncOwnTurn, kSyncPost, 9);
    RoundSyncBlock answer = Block(kSyncAnswer, kSyncPost, 20);
    // The same word goes into both blocks, so every case also shows that neither reader accepts
    // what belongs to the other.
    turn.words[3] = answer.words[3] = c.word;
    EXPECT_EQ(ReadTurnDecision(turn, 3).has_value(), c.turn) << std::hex << c.word;
    EXPECT_EQ(ReadAnswer(answer, 3).has_value(), c.answer) << std::hex << c.word;
  }
  RoundSyncBlock turn = Block(kSyncOwnTurn, kSyncPost, 9);
  // The decision is put in slot 1 to show that the slot asked for is the one read. Slot 4 has a
  // word in the block but no seat, so it must be refused.
  turn.words[1] = kDecideTsumo;
  EXPECT_TRUE(ReadTurnDecision(turn, 1));
  EXPECT_FALSE(ReadTurnDecision(turn, 4)) << "slots 0-3";
  // Each of these differs from the accepted block in one header field: the kind, the phase or the
  // step. The decision put into them is one that reads from a proper block, so the header alone
  // must refuse it.
  const RoundSyncBlock others[] = {Block(kSyncAnswer, kSyncPost, 9), Block(kSyncOwnTurn, kSyncConfirm, 9),
                                   Block(kSyncOwnTurn, kSyncPost, 15)};
  for (const RoundSyncBlock& other : others) {
    RoundSyncBlock b = other;
    b.words[1] = kDecideTsumo;
    EXPECT_FALSE(ReadTurnDecision(b, 1)) << int(b.kind) << " " << int(b.phase) << " " << int(b.step);
  }
}

}  // namespace
