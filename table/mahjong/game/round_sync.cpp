/*
 * Converts the values the consoles share into a fixed-size byte block and back, refusing blocks
 * that fail its checks. A typed writer fills the words of a RoundSyncBlock and WriteSyncBlock
 * turns them into bytes; on arrival ReadSyncBlock checks the header, and the typed reader for that
 * kind then checks and unpacks the payload. The typed writers set neither kind nor phase, so the
 * caller must set both or the matching reader returns nothing. No state is kept between calls, and
 * a refused block yields an empty optional, never a partly filled value.
 */
#include "table/mahjong/game/round_sync.h"

#include "table/mahjong/game/player.h"

namespace {

constexpr uint8_t kLastState = 65;  // the highest round state a console reaches
constexpr int32_t kMaxPoints = 1000000;
constexpr int kHandTiles = 14;

bool KnownKind(uint8_t kind) {
  return kind == kSyncStep || kind == kSyncSeatDraw || kind == kSyncDealerRolls || kind == kSyncWallBreak ||
         kind == kSyncDeal || kind == kSyncHandValues || kind == kSyncOwnTurn || kind == kSyncAnswer ||
         kind == kSyncDrawnTile;
}

bool KnownPhase(uint8_t phase) {
  return phase == kSyncIdle || phase == kSyncReady || phase == kSyncPost || phase == kSyncAcknowledge || phase == kSyncConfirm ||
         phase == kSyncRelease || phase == kSyncClose;
}

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

bool ValidSlot(int slot) { return slot >= 0 && slot < 4; }

}  // namespace

// Words go out lowest byte first whatever the console's own byte order: 0x01020304 becomes 04 03
// 02 01. The unsigned copy makes the shifts plain bit moves for negative values too.
SyncBytes WriteSyncBlock(const RoundSyncBlock& block) {
  SyncBytes bytes{};
  bytes[0] = block.kind;
  bytes[1] = block.phase;
  bytes[2] = block.step;
  for (int m = 0; m < 4; ++m) bytes[3 + m] = block.acks[m];
  for (int w = 0; w < kSyncWords; ++w) {
    const uint32_t word = static_cast<uint32_t>(block.words[w]);
    for (int b = 0; b < 4; ++b) bytes[kSyncPayloadOffset + 4 * w + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  return bytes;
}

// Accepts one exact size and tests kind, phase, step and the four acknowledgements, which must be
// 0 or 1. The payload words are taken as they are, because their meaning depends on the kind; the
// typed readers judge them.
std::optional<RoundSyncBlock> ReadSyncBlock(const uint8_t* data, size_t size) {
  if (!data || size != kSyncBlockBytes) return std::nullopt;
  RoundSyncBlock block;
  block.kind = data[0];
  block.phase = data[1];
  block.step = data[2];
  if (!KnownKind(block.kind) || !KnownPhase(block.phase) || block.step > kLastState) return std::nullopt;
  for (int m = 0; m < 4; ++m) {
    block.acks[m] = data[3 + m];
    if (block.acks[m] > 1) return std::nullopt;
  }
  for (int w = 0; w < kSyncWords; ++w) {
    uint32_t word = 0;
    // Runs from the highest byte down, so that the byte at the lowest address ends in the lowest
    // bits, the reverse of WriteSyncBlock.
    for (int b = 3; b >= 0; --b) word = word << 8 | data[kSyncPayloadOffset + 4 * w + b];
    block.words[w] = static_cast<int32_t>(word);
  }
  return block;
}

void WriteHandValues(RoundSyncBlock& block, const HandValues& values) {
  block.words[0] = values.roundIndex;
  block.words[1] = values.honba;
  block.words[2] = values.deposits;
  for (int s = 0; s < 4; ++s) block.words[3 + s] = values.points[s];
}

// Besides the range of each field, the sum must hold: points only move between seats or lie on the
// table as deposits of 1000. With two deposits the four scores must therefore add up to
// kTablePoints less 2000. A single score may be negative.
std::optional<HandValues> ReadHandValues(const RoundSyncBlock& block) {
  if (block.kind != kSyncHandValues || block.phase != kSyncPost) return std::nullopt;
  HandValues v;
  v.roundIndex = block.words[0];
  v.honba = block.words[1];
  v.deposits = block.words[2];
  if (!InRange(v.roundIndex, 0, 15) || !InRange(v.honba, 0, kMaxHonba)) return std::nullopt;
  if (!InRange(v.deposits, 0, kTablePoints / 1000)) return std::nullopt;
  int64_t total = int64_t{1000} * v.deposits;
  for (int s = 0; s < 4; ++s) {
    v.points[s] = block.words[3 + s];
    if (!InRange(v.points[s], -kMaxPoints, kMaxPoints)) return std::nullopt;
    total += v.points[s];
  }
  if (total != kTablePoints) return std::nullopt;
  return v;
}

// Three bits for each die, the first lowest: 3 and 5 give 3 + 40 = 43. The result stays below 64
// and so fits a payload byte.
int32_t PackRolls(int first, int second) { return first | second << 3; }

std::optional<std::pair<int, int>> ReadRolls(int32_t word) {
  const int first = word & 7, second = word >> 3 & 7;
  // A set bit above the lower six refuses the word, as do 0 and 7, which fit three bits but are no
  // die faces.
  if ((word & ~0x3f) != 0 || !InRange(first, 1, 6) || !InRange(second, 1, 6)) return std::nullopt;
  return std::make_pair(first, second);
}

// Numbers the payload bytes in the order WriteSyncBlock sends them: index 6 is the third byte of
// word 1, found by a shift of 16. The index must stay below four times kSyncWords.
uint8_t PayloadByte(const RoundSyncBlock& block, int index) {
  return static_cast<uint8_t>(static_cast<uint32_t>(block.words[index / 4]) >> (8 * (index % 4)));
}

void SetPayloadByte(RoundSyncBlock& block, int index, uint8_t value) {
  const int shift = 8 * (index % 4);
  uint32_t word = static_cast<uint32_t>(block.words[index / 4]);
  // The old byte is cleared first, so a value can be written over an earlier one while the other
  // three bytes of the word keep theirs.
  word = (word & ~(0xffu << shift)) | uint32_t{value} << shift;
  block.words[index / 4] = static_cast<int32_t>(word);
}

void WriteDealerRolls(RoundSyncBlock& block, const DealerRolls& rolls) {
  for (int r = 0; r < 2; ++r) {
    SetPayloadByte(block, 1 + r, static_cast<uint8_t>(PackRolls(rolls.rolls[r].first, rolls.rolls[r].second)));
  }
  SetPayloadByte(block, 3, static_cast<uint8_t>(rolls.dealer));
}

std::optional<DealerRolls> ReadDealerRolls(const RoundSyncBlock& block) {
  if (block.kind != kSyncDealerRolls) return std::nullopt;
  DealerRolls rolls;
  for (int r = 0; r < 2; ++r) {
    const auto roll = ReadRolls(PayloadByte(block, 1 + r));
    if (!roll) return std::nullopt;
    rolls.rolls[r] = *roll;
  }
  // The first roll counts round the seats to the one that rolls again: 3 and 5 make 8, and (8 - 1)
  // & 3 is seat 3.
  const int roller = (rolls.rolls[0].first + rolls.rolls[0].second - 1) & 3;
  rolls.dealer = PayloadByte(block, 3);
  // The dealer sent must agree with the one its dice give. With roller 3 and a second roll of 2
  // and 2, (4 + 3 - 1) & 3 makes seat 2 the dealer, and another value refuses the block.
  if (rolls.dealer != ((rolls.rolls[1].first + rolls.rolls[1].second + roller - 1) & 3)) return std::nullopt;
  return rolls;
}

void WriteWallBreak(RoundSyncBlock& block, const WallBreak& values) {
  SetPayloadByte(block, 1, static_cast<uint8_t>(PackRolls(values.roll.first, values.roll.second)));
  // A broken seat of -1 becomes 0xff in the byte; ReadWallBreak turns it back into -1.
  SetPayloadByte(block, 2, static_cast<uint8_t>(values.brokenSeat));
}

std::optional<WallBreak> ReadWallBreak(const RoundSyncBlock& block) {
  if (block.kind != kSyncWallBreak) return std::nullopt;
  const auto roll = ReadRolls(PayloadByte(block, 1));
  const int seat = PayloadByte(block, 2);
  if (!roll || (seat > 3 && seat != 0xff)) return std::nullopt;
  return WallBreak{*roll, seat == 0xff ? -1 : seat};
}

namespace {
// Each offset follows from the length of the part before it, so writer and reader stay in step if
// a count changes. The last live tile's byte must still lie within the payload.
constexpr int kDealtByte = 2, kDeadByte = kDealtByte + DealOrder::kDealt, kLastLiveByte = kDeadByte + DealOrder::kDead;
}  // namespace

void WriteDealOrder(RoundSyncBlock& block, const DealOrder& deal) {
  SetPayloadByte(block, 1, deal.displayFlag);
  for (int i = 0; i < DealOrder::kDealt; ++i) SetPayloadByte(block, kDealtByte + i, deal.dealt[i]);
  for (int i = 0; i < DealOrder::kDead; ++i) SetPayloadByte(block, kDeadByte + i, deal.dead[i]);
  SetPayloadByte(block, kLastLiveByte, deal.lastLive);
}

// Tests the kind and that the display flag is 0 or 1. The tile bytes are handed on as received, so
// their values are for the caller to judge.
std::optional<DealOrder> ReadDealOrder(const RoundSyncBlock& block) {
  if (block.kind != kSyncDeal || PayloadByte(block, 1) > 1) return std::nullopt;
  DealOrder deal;
  deal.displayFlag = PayloadByte(block, 1);
  for (int i = 0; i < DealOrder::kDealt; ++i) deal.dealt[i] = PayloadByte(block, kDealtByte + i);
  for (int i = 0; i < DealOrder::kDead; ++i) deal.dead[i] = PayloadByte(block, kDeadByte + i);
  deal.lastLive = PayloadByte(block, kLastLiveByte);
  return deal;
}

namespace {
// Byte 0 holds the stage, then come the pick, four winds, four owners and four seat numbers. The
// ranges do not overlap, so writing one leaves the others in the block intact.
constexpr int kPickByte = 1, kWindsByte = 2, kOwnersByte = 6, kSeatNumbersByte = 10;
}  // namespace

// Byte 0 counts as a stage in a seat-draw block alone; for another kind the result is 0, whatever
// its payload holds.
uint8_t SeatStage(const RoundSyncBlock& block) { return block.kind == kSyncSeatDraw ? PayloadByte(block, 0) : 0; }

void WriteSeatTable(RoundSyncBlock& block, uint8_t stage, const SeatTable& table) {
  SetPayloadByte(block, 0, stage);
  for (int p = 0; p < 4; ++p) {
    SetPayloadByte(block, kWindsByte + p, static_cast<uint8_t>(table.winds[p]));
    SetPayloadByte(block, kOwnersByte + p, static_cast<uint8_t>(table.owners[p]));
  }
}

bool IsSeatTablePost(const RoundSyncBlock& block) {
  const uint8_t stage = SeatStage(block);
  return block.phase == kSyncPost && (stage == kSeatArrangement || stage == kSeatHumanDraws ||
                                      stage == kSeatAutomaticDraws || stage == kSeatAllDrawn);
}

std::optional<SeatTable> ReadSeatTable(const RoundSyncBlock& block) {
  if (!IsSeatTablePost(block)) return std::nullopt;
  SeatTable table;
  int winds = 0, owners = 0;
  for (int p = 0; p < 4; ++p) {
    table.winds[p] = PayloadByte(block, kWindsByte + p);
    table.owners[p] = PayloadByte(block, kOwnersByte + p);
    // The range test comes before the shift. The mask collects the winds met so far: after 2 and 0
    // it is 5, so a second 2 is refused. Four positions that pass hold each wind exactly once.
    if (table.winds[p] > 3 || (winds >> table.winds[p] & 1)) return std::nullopt;
    winds |= 1 << table.winds[p];
    // The free mark is tested first and skips the range and repeat checks, so several positions
    // may be free while a member can own only one.
    if (table.owners[p] == SeatTable::kFreeWind) continue;
    if (table.owners[p] > 3 || (owners >> table.owners[p] & 1)) return std::nullopt;
    owners |= 1 << table.owners[p];
  }
  return table;
}

void WriteSeatPick(RoundSyncBlock& block, int position) {
  SetPayloadByte(block, 0, kSeatHumanDraws);
  SetPayloadByte(block, kPickByte, static_cast<uint8_t>(position));
}

// A human's pick shares its stage with one of the table posts; the acknowledge phase is what tells
// it from them.
bool IsSeatPick(const RoundSyncBlock& block) {
  return block.phase == kSyncAcknowledge && SeatStage(block) == kSeatHumanDraws;
}

std::optional<int> ReadSeatPick(const RoundSyncBlock& block) {
  if (!IsSeatPick(block)) return std::nullopt;
  const int position = PayloadByte(block, kPickByte);
  if (position > 3) return std::nullopt;
  return position;
}

void WriteSeatNumbers(RoundSyncBlock& block, const int seatBySlot[4]) {
  SetPayloadByte(block, 0, kSeatNumbersStage);
  for (int slot = 0; slot < 4; ++slot) {
    SetPayloadByte(block, kSeatNumbersByte + slot, static_cast<uint8_t>(seatBySlot[slot]));
  }
}

std::optional<std::array<int, 4>> ReadSeatNumbers(const RoundSyncBlock& block) {
  if (SeatStage(block) != kSeatNumbersStage) return std::nullopt;
  std::array<int, 4> seats{};
  bool seen[4] = {};
  for (int slot = 0; slot < 4; ++slot) {
    seats[slot] = PayloadByte(block, kSeatNumbersByte + slot);
    // The range test must come first, as the value then indexes the array. Four different values
    // from 0 to 3 give every slot its own seat.
    if (seats[slot] > 3 || seen[seats[slot]]) return std::nullopt;
    seen[seats[slot]] = true;
  }
  return seats;
}

// Reads the low byte of word 0 and ignores the rest of the word. A code with bits outside the kind
// and the red flag is refused, and so is a kind from 34 up.
std::optional<int> ReadDrawnTile(const RoundSyncBlock& block) {
  if (block.kind != kSyncDrawnTile || block.phase != kSyncPost) return std::nullopt;
  const int code = block.words[0] & 0xff;
  const int kind = HaiKind(code);
  const bool red = code & kHaiRed;
  if ((code & ~(kHaiKindMask | kHaiRed)) != 0 || kind >= 34) return std::nullopt;
  // The red flag fits only the fifth tile of each run of nine kinds: 4, 9 + 4 and 18 + 4.
  if (red && kind != 4 && kind != 13 && kind != 22) return std::nullopt;
  return code;
}

// The word in the slot holds the action above its low byte and the action's operand in it. The
// operand is checked by action: a discard or riichi takes 0 to 13, a kan a kind up to 33, and the
// other two must leave it zero. An unknown action falls through to the refusal.
std::optional<int32_t> ReadTurnDecision(const RoundSyncBlock& block, int slot) {
  if (block.kind != kSyncOwnTurn || block.phase != kSyncPost || block.step != 9 || !ValidSlot(slot)) {
    return std::nullopt;
  }
  const int32_t word = block.words[slot];
  const int32_t low = word & 0xff;
  switch (word & ~0xff) {
    case kDecideDiscard:
    case kDecideRiichi: if (low < kHandTiles) return word; break;
    case kDecideKan: if (low < 34) return word; break;
    case kDecideTsumo:
    case kDecideAbortiveDraw: if (low == 0) return word; break;
    default: break;
  }
  return std::nullopt;
}

std::optional<int32_t> ReadAnswer(const RoundSyncBlock& block, int slot) {
  if (block.kind != kSyncAnswer || block.phase != kSyncPost || !ValidSlot(slot)) return std::nullopt;
  const int32_t word = block.words[slot];
  // Bit 0 is split off as a variant of the answer, which only pon and the three chi forms may
  // carry. Word 0 is accepted and word 1 refused; kDecidePon with the bit set passes, while
  // kDecideRon with it does not.
  switch (word & ~1) {
    case 0:
    case kDecideKan:
    case kDecideRon: if ((word & 1) == 0) return word; break;
    case kDecidePon:
    case kDecideChiLow:
    case kDecideChiHigh:
    case kDecideChiMiddle: return word;
    default: break;
  }
  return std::nullopt;
}
