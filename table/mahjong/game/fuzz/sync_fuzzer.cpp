// The sync block's readers on any bytes: a block that reads writes back the same header and
// payload, and every value a reader accepts lies in the range the flow can apply.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_sync.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckHandValues(const RoundSyncBlock& block) {
  const auto values = ReadHandValues(block);
  if (!values) return;
  Check(values->roundIndex >= 0 && values->roundIndex <= 15);
  Check(values->honba >= 0 && values->honba <= kMaxHonba && values->deposits >= 0);
  int64_t total = int64_t{1000} * values->deposits;
  for (int32_t p : values->points) total += p;
  Check(total == kTablePoints);
}

void CheckDecisions(const RoundSyncBlock& block) {
  for (int slot = 0; slot < 4; ++slot) {
    if (const auto word = ReadTurnDecision(block, slot)) {
      Check(block.kind == kSyncOwnTurn && block.phase == kSyncPost && block.step == 9);
      const int low = *word & 0xff;
      Check(*word & (kDecideDiscard | kDecideRiichi | kDecideKan | kDecideTsumo | kDecideAbortiveDraw));
      Check(low < 34);
    }
    if (const auto word = ReadAnswer(block, slot)) {
      Check(block.kind == kSyncAnswer && *word >= 0 && *word <= kDecideRon);
    }
  }
}

// The start-of-hand values: dice are dice, the dealer is the one the rolls name, a broken seat
// is a seat or none, the deal's display flag a bit.
void CheckStartValues(const RoundSyncBlock& block) {
  auto die = [](int d) { return d >= 1 && d <= 6; };
  if (const auto rolls = ReadDealerRolls(block)) {
    for (const auto& roll : rolls->rolls) Check(die(roll.first) && die(roll.second));
    const int roller = (rolls->rolls[0].first + rolls->rolls[0].second - 1) & 3;
    Check(rolls->dealer == ((rolls->rolls[1].first + rolls->rolls[1].second + roller - 1) & 3));
  }
  if (const auto values = ReadWallBreak(block)) {
    Check(die(values->roll.first) && die(values->roll.second));
    Check(values->brokenSeat >= -1 && values->brokenSeat <= 3);
  }
  if (const auto deal = ReadDealOrder(block)) Check(deal->displayFlag <= 1);
  if (const auto pick = ReadSeatPick(block)) Check(*pick >= 0 && *pick <= 3);
  if (const auto table = ReadSeatTable(block)) {
    int winds = 0, owners = 0;
    for (int p = 0; p < 4; ++p) {
      winds |= 1 << table->winds[p];
      if (table->owners[p] == SeatTable::kFreeWind) continue;
      Check(table->owners[p] >= 0 && table->owners[p] <= 3 && !(owners >> table->owners[p] & 1));
      owners |= 1 << table->owners[p];
    }
    Check(winds == 0xf);
  }
  if (const auto seats = ReadSeatNumbers(block)) {
    int seen = 0;
    for (int seat : *seats) seen |= 1 << seat;
    Check(seen == 0xf);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto block = ReadSyncBlock(data, size);
  if (!block) return 0;
  const SyncBytes again = WriteSyncBlock(*block);
  // The unused tail is not kept; the rest must read back as sent.
  Check(std::memcmp(again.data(), data, kSyncPayloadOffset + 4 * kSyncWords) == 0);
  CheckHandValues(*block);
  CheckDecisions(*block);
  CheckStartValues(*block);
  if (const auto rolls = ReadRolls(block->words[0])) {
    Check(rolls->first >= 1 && rolls->first <= 6 && rolls->second >= 1 && rolls->second <= 6);
  }
  if (const auto tile = ReadDrawnTile(*block)) Check(HaiKind(*tile) < 34);
  return 0;
}
