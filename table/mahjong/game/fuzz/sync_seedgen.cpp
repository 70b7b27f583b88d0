// Writes the seeds of the sync block fuzzer: the blocks a game posts, written by the codec.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_sync.h"

namespace {

// Replaces the file with the block's encoded bytes, creating its directories first. A stream that
// has failed by the check ends the process with status 1, so callers get no result to test.
void Write(const std::filesystem::path& file, const RoundSyncBlock& block) {
  std::filesystem::create_directories(file.parent_path());
  const SyncBytes bytes = WriteSyncBlock(block);
  // Binary mode, since a byte 0x0A in the block would become two on platforms that translate line
  // ends.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "sync_seedgen: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

}  // namespace

// Each block starts as a header, then takes its payload, if it has one, from a codec writer or by
// direct words before Write stores it under DIR.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sync_seedgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  RoundSyncBlock start = RoundSyncBlock::Header(kSyncStep, kSyncAcknowledge, 1);
  Write(dir / "start", start);
  RoundSyncBlock hand = RoundSyncBlock::Header(kSyncHandValues, kSyncPost, 8);
  HandValues values;
  values.roundIndex = 5;
  values.honba = 2;
  values.deposits = 1;
  // The points sum to 99000, and the one deposit of 1000 brings the table to 100000.
  const int32_t points[4] = {30000, 24000, 21000, 24000};
  for (int s = 0; s < 4; ++s) values.points[s] = points[s];
  WriteHandValues(hand, values);
  hand.acks[1] = 1;
  Write(dir / "hand_values", hand);
  RoundSyncBlock dealer = RoundSyncBlock::Header(kSyncDealerRolls, kSyncPost, 3);
  WriteDealerRolls(dealer, {{{2, 3}, {1, 6}}, 2});
  Write(dir / "dealer_rolls", dealer);
  RoundSyncBlock wallBreak = RoundSyncBlock::Header(kSyncWallBreak, kSyncPost, 5);
  WriteWallBreak(wallBreak, {{3, 6}, 0});
  Write(dir / "wall_break", wallBreak);
  RoundSyncBlock dealBlock = RoundSyncBlock::Header(kSyncDeal, kSyncPost, 6);
  DealOrder deal;
  // Each position holds its own index. The dealt, dead (from 122) and last live (121) ranges name
  // different tiles, as YamaHai::SetOrder demands, while kDealt is at most 121.
  for (int i = 0; i < DealOrder::kDealt; ++i) deal.dealt[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < DealOrder::kDead; ++i) deal.dead[i] = static_cast<uint8_t>(122 + i);
  deal.lastLive = 121;
  WriteDealOrder(dealBlock, deal);
  Write(dir / "deal", dealBlock);
  // The seat draw gets three seeds because its blocks carry three payloads: a pick, the seat
  // numbers and a seat table.
  RoundSyncBlock pick = RoundSyncBlock::Header(kSyncSeatDraw, kSyncAcknowledge, 2);
  WriteSeatPick(pick, 3);
  Write(dir / "seat_pick", pick);
  RoundSyncBlock seats = RoundSyncBlock::Header(kSyncSeatDraw, kSyncPost, 2);
  const int seatBySlot[4] = {1, 3, 0, 2};
  WriteSeatNumbers(seats, seatBySlot);
  Write(dir / "seat_numbers", seats);
  RoundSyncBlock table = RoundSyncBlock::Header(kSyncSeatDraw, kSyncPost, 2);
  WriteSeatTable(table, kSeatHumanDraws, {{2, 0, 3, 1}, {SeatTable::kFreeWind, 1, SeatTable::kFreeWind, 0}});
  Write(dir / "seat_table", table);
  RoundSyncBlock drawn = RoundSyncBlock::Header(kSyncDrawnTile, kSyncPost, 39);
  // Kind 13 is one of the three in kRedFiveKinds, so YamaHai::Init can produce this code with its
  // red bit.
  drawn.words[0] = 13 | kHaiRed;
  Write(dir / "drawn_tile", drawn);
  RoundSyncBlock turn = RoundSyncBlock::Header(kSyncOwnTurn, kSyncPost, 9);
  turn.words[2] = kDecideRiichi | 13;
  Write(dir / "own_turn", turn);
  RoundSyncBlock answer = RoundSyncBlock::Header(kSyncAnswer, kSyncPost, 20);
  answer.words[1] = kDecideChiMiddle | 1;
  Write(dir / "answer", answer);
  return 0;
}
